// The report engine: report model files (".rpt") in the program's own description format, their
// data read from the suite's databases, record-selection formulas, sorts, and the printing of the
// report on a Qt printer (preview, a chosen printer, a PDF file).
//
// A model file is a JSON document (the README says how a user writes one):
//
//   { "format": "korvanex-report 1",
//     "orientation": "portrait" | "landscape",  "margins": 10,           (millimetres)
//     "font": { "name": "Liberation Sans", "size": 9 },
//     "tables": [ "TMP_RENTA" ],                 records come from the first table
//     "selection": "{TMP_RENTA.TREN_MONTANT} > 0",   the model's own selection (optional)
//     "sort": [ "TMP_RENTA.TREN_DATE" ],         the model's own sort (optional)
//     "formulas": [ { "name": "Titre", "text": "\"Devis émis\"" } ],
//     "sections": [ { "kind": "pageHeader", "height": 12, "objects": [ ... ] },
//                   { "kind": "groupHeader", "field": "TMP_RENTA.TREN_SOC", ... },
//                   { "kind": "detail", ... }, { "kind": "groupFooter", ... },
//                   { "kind": "reportFooter", ... }, { "kind": "pageFooter", ... } ] }
//
// Objects of a section, placed in millimetres from the section's top-left corner ("x", "y",
// "width", "height"; "align" left, right or center; "bold"; "size" in points; "font"):
//   { "kind": "text", "text": "N° devis" }                  a text object (kind 2)
//   { "kind": "field", "field": "TMP_RENTA.TREN_MONTANT", "mask": "# ### ##0.00" }
//   { "kind": "formula", "name": "Titre" }                   the value of a formula field
//   { "kind": "sum", "field": "...", "mask": "..." }         sum over the group or the report
//   { "kind": "count" }                                      records of the group or the report
//   { "kind": "special", "value": "date" | "page" | "pages" }
//
// A formula's text is made of double-quoted literals and field references {Table.Field} joined
// by "+" or "&". A selection formula is made of comparisons {Table.Field} <op> literal (op one of
// = <> < > <= >=; a literal is a number, a quoted text or a date #mm/dd/yyyy#) joined by "and" and
// "or", with parentheses; it becomes a WHERE clause whose values are bound parameters and whose
// names are checked against the table's fields. Anything else is refused with a report::Error.
#pragma once

#include "platform/sys/error.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace report {

// The report engine's failure, in French like the program's messages; number 20500.
class Error : public sys::PlatformError {
public:
    explicit Error(const QString& description) : sys::PlatformError(20500, description) {}
};

// Kinds of report objects, with the engine's values.
enum ObjectKind : int { FieldObject = 1, TextObject = 2, FormulaObject = 3, SumObject = 4, CountObject = 5, SpecialObject = 6 };
// Kind of a formula field (every formula of a model is a formula field).
constexpr int FormulaFieldKind = 2;

struct ReportObject {
    int kind = TextObject;
    QString text;          // text objects: the text; fields and sums: "Table.Field"; formulas: the name; specials: the value
    QString mask;          // number or date mask
    QString fontName;      // empty: the report's font
    int charset = 0;       // kept as given; texts are Unicode
    double size = 0;       // points; 0: the report's size
    bool bold = false;
    int align = 0;         // 0 left, 1 right, 2 center
    double x = 0, y = 0, width = 40, height = 5;   // millimetres
};

struct Section {
    enum Kind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, ReportFooter, PageFooter };
    Kind kind = Detail;
    QString field;         // groups: "Table.Field" the group breaks on
    double height = 5;     // millimetres
    QVector<ReportObject> objects;
};

struct FormulaField {
    QString name;
    QString text;
    int kind = FormulaFieldKind;
};

struct DatabaseTable {
    QString name;
    QString location;      // local path of the database file; empty: none given
    // A statement (in the suite's dialect) whose rows the report reads under the table's name,
    // in its own connection to Location, in place of a table or saved query of that name; empty:
    // the file's own table or query.
    QString statement;
};

// Writes a value with a mask (numbers and dates); the program installs its own number forms.
using Formatter = std::function<QString(const QVariant& value, const QString& mask)>;

class Report {
public:
    // Reads a model file; an Error names the file and what is wrong in it.
    static std::unique_ptr<Report> open(const QString& localPath);
    static std::unique_ptr<Report> fromJson(const QByteArray& json, const QString& nameForMessages);

    QVector<Section>& sections() { return sections_; }
    QVector<FormulaField>& formulaFields() { return formulas_; }
    QVector<DatabaseTable>& tables() { return tables_; }

    // The names of the fields of table `index` (0-based), read from its location; empty when the
    // table has no location or cannot be read.
    QStringList fieldNames(int index);

    // The record selection (an Error when its form is refused; names are checked at fetch).
    void setRecordSelectionFormula(const QString& formula);
    QString recordSelectionFormula() const { return selection_; }
    // Adds a sort field ("Table.Field"), ascending unless told.
    void addSortField(const QString& tableField, bool ascending = true);
    QStringList sortFields() const;

    void setFormatter(Formatter f) { formatter_ = std::move(f); }
    QString orientation() const { return landscape_ ? QStringLiteral("landscape") : QStringLiteral("portrait"); }

    // Reads the records of the first table (selection, sort), checking every name against its
    // fields, and evaluates the formulas: an Error when something cannot be read.
    void fetch();
    int recordCount() const { return int(rows_.size()); }

    // Prints the fetched report on the printer (fetching first when not done); returns the number of
    // pages printed.
    int render(QPrinter& printer);
    // Sets the printer's page orientation to the model's.
    void preparePrinter(QPrinter& printer) const;

private:
    struct Row {
        QVector<QVariant> values;
    };
    struct Condition;
    struct Placed;
    int column(const QString& tableField, bool* ok = nullptr) const;
    QString formulaValue(const FormulaField& f, const Row* row) const;
    QString valueText(const ReportObject& o, const Row* row, const QVector<double>* sums, int count, int page,
                      int pages) const;
    QString format(const QVariant& v, const QString& mask) const;

    QString name_;
    bool landscape_ = false;
    double margins_ = 10;
    QString fontName_ = QStringLiteral("Liberation Sans");
    double fontSize_ = 9;
    QVector<Section> sections_;
    QVector<FormulaField> formulas_;
    QVector<DatabaseTable> tables_;
    QString modelSelection_;
    QString selection_;
    QStringList modelSort_;
    QStringList sort_;
    QVector<bool> sortAscending_;
    Formatter formatter_;

    bool fetched_ = false;
    QStringList columns_;
    QVector<Row> rows_;
};

// The printers the reports go to. The program prints on the workstation's printers; tests install
// printers that write PDF files.
class PrinterService {
public:
    virtual ~PrinterService() = default;
    // Prints on the default printer without any dialog; an Error when there is none.
    virtual void printDefault(Report& report) = 0;
    // Shows the print dialog (printer, its setup, pages, copies) owned by Parent and prints;
    // false when the user cancels.
    virtual bool printWithDialog(Report& report, QWidget* parent) = 0;
};

PrinterService& printers();
// Installs Service and returns the one it replaces.
std::unique_ptr<PrinterService> installPrinters(std::unique_ptr<PrinterService> service);

// Parsing of the two formula forms, for the callers that check a text before giving it.
// A selection formula turned into a WHERE text with "?" markers and its values, once the field
// names are checked by `column` (an Error for a name that is not a field of the first table).
struct Where {
    QString sql;
    QVariantList params;
};
Where selectionToWhere(const QString& formula, const QString& table, const QStringList& fields);

}  // namespace report
