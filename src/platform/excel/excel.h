// The spreadsheet the program drives: the subset of Excel's object model it calls (Application,
// Workbooks, Workbook, Worksheets, Names, Range), with Excel's names and constants, implemented
// over LibreOffice Calc in an office process of its own (quitting the spreadsheet never touches the
// quote text, which lives in the Writer process).
//
// Values travel as QVariant: an invalid QVariant is an empty cell; numbers are double; texts
// QString; a number whose format is a date reads as QDateTime (midnight for whole days). Formulas
// are computed by the spreadsheet; data is written as values or texts, never as formulas.
//
// Every failure raises excel::Error with a description a user can act on.
#pragma once

#include "platform/sys/error.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <stdexcept>

namespace excel {

// The spreadsheet's failure; number 1004, Excel's application-defined error.
class Error : public sys::PlatformError {
public:
    explicit Error(const QString& description) : sys::PlatformError(1004, description) {}
};

// Excel's constants, with Excel's values.
enum XlWindowState : int { xlNormal = -4143, xlMinimized = -4140, xlMaximized = -4137 };
enum XlFileFormat : int {
    xlWorkbookNormal = -4143,   // the workbook's own format
    xlExcel8 = 56,              // Excel 97 workbook (.xls)
    xlTemplate8 = 17,           // Excel 97 template (.xlt)
    xlOpenXMLWorkbook = 51,
    xlOpenDocumentSpreadsheet = 60,
};
enum XlSheetVisibility : int { xlSheetVisible = -1, xlSheetHidden = 0, xlSheetVeryHidden = 2 };
enum XlCellType : int { xlCellTypeLastCell = 11 };

namespace detail {
struct AppState;
struct BookState;
}   // namespace detail

class Worksheet;

class Range {
public:
    Range() = default;
    bool isNull() const { return !book_; }

    int Row() const;       // 1-based, of the first cell
    int Column() const;
    int rowCount() const;
    int columnCount() const;
    QString Address() const;            // "$B$12" style
    class Worksheet Worksheet() const;

    // The first cell's computed value (number, text, date; invalid when empty, or an error value).
    QVariant Value() const;
    // A number (int, double) is written as a number, a date as its serial with a date format, a
    // text as text (also "=..." or "00042"): never a formula.
    void setValue(const QVariant& value) const;
    // As typed by a French user: "2,5" and "1 250,50" become numbers, "17/12/2024" a date, "50%" a
    // percentage; any other text stays text ("=..." included). ActiveCell.FormulaR1C1 = text.
    void enter(const QString& text) const;
    // Displayed text of the first cell.
    QString Text() const;
    QString Formula() const;            // the first cell's formula ("" for a constant)
    // Puts a formula in the first cell (English function names, A1 references). For building
    // templates only: data from the databases is never written as a formula.
    void setFormula(const QString& formula) const;

    // Every cell, row by row (bulk read over the pipe).
    QVector<QVector<QVariant>> Values() const;
    void setValues(const QVector<QVector<QVariant>>& rows) const;

    Range Cells(int row, int column) const;   // relative, 1-based
    Range SpecialCells(int type) const;        // xlCellTypeLastCell: last used cell of the sheet
    void Select() const;                       // also commits a cell entry the user left pending
    void ClearContents() const;

private:
    friend class Worksheet;
    friend class Name;
    friend class Names;
    friend class OLEObjects;
    friend class Application;
    static Range make(std::shared_ptr<detail::BookState> book, const QString& sheet, int r1, int c1, int r2, int c2);
    std::shared_ptr<detail::BookState> book_;
    QString sheetName_;
    int row1_ = 0, col1_ = 0, row2_ = 0, col2_ = 0;   // 0-based inclusive
};

// The controls of a sheet (Excel's OLEObjects): the check boxes a calculation template carries
// (row boxes "CHK_nnn", display switches "MSK_..."). OLEType is xlOLEControl for them.
enum XlOLEType : int { xlOLELink = 0, xlOLEEmbed = 1, xlOLEControl = 2 };

class OLEObject {
public:
    QString Name() const { return name_; }
    int OLEType() const { return xlOLEControl; }
    bool Value() const;             // Object.Value: ticked
    void setValue(bool ticked) const;

private:
    friend class OLEObjects;
    std::shared_ptr<detail::BookState> book_;
    QString sheet_;
    QString name_;
};

class OLEObjects {
public:
    int Count() const;
    OLEObject Item(int index) const;              // 1-based, in the sheet's drawing order
    OLEObject Item(const QString& name) const;    // exact name first, then without regard to case
    OLEObject operator()(int index) const { return Item(index); }
    OLEObject operator()(const QString& name) const { return Item(name); }
    // A check box over the cell (templates and fixtures).
    OLEObject AddCheckBox(const QString& name, bool ticked, const class Range& at) const;

private:
    friend class Worksheet;
    std::shared_ptr<detail::BookState> book_;
    QString sheet_;
};

class Worksheet {
public:
    Worksheet() = default;
    bool isNull() const { return !book_; }
    QString Name() const;
    void setName(const QString& name);
    int Index() const;                  // 1-based, tab order
    void Activate();
    void Select() { Activate(); }
    int Visible() const;                // xlSheetVisible / xlSheetHidden
    void setVisible(int visibility);    // Error when it would hide the last visible sheet
    // An address ("B12", "A1:C3") or a name that the sheet can see (its own names first, then the
    // workbook's names lying on this sheet); Error otherwise, as Excel refuses a name of another
    // sheet.
    class Range Range(const QString& addressOrName) const;
    class Range Cells(int row, int column) const;   // 1-based
    class Range UsedRange() const;
    class OLEObjects OLEObjects() const;

private:
    friend class Worksheets;
    friend class Workbook;
    friend class Range;
    std::shared_ptr<detail::BookState> book_;
    QString name_;
};

class Worksheets {
public:
    int Count() const;
    Worksheet Item(int index) const;            // 1-based, tab order
    Worksheet Item(const QString& name) const;  // without regard to case
    Worksheet operator()(int index) const { return Item(index); }
    Worksheet operator()(const QString& name) const { return Item(name); }
    QStringList names() const;                  // tab order
    Worksheet Add(const QString& name) const;   // at the end

private:
    friend class Workbook;
    std::shared_ptr<detail::BookState> book_;
};

// A name defined in the workbook: global ("NUMDEV") or of a sheet ("Calcul!NUMDEV").
class Name {
public:
    QString name() const { return name_; }    // Name: as Excel shows it, NAME or Sheet!NAME
    QString RefersTo() const;                 // "=Calcul!$B$2"
    QString RefersToR1C1() const;             // "=Calcul!R2C2"
    bool hasRange() const;                    // refers to cells (not a constant or a formula)
    class Range RefersToRange() const;        // Error when it refers to no cell

private:
    friend class Names;
    std::shared_ptr<detail::BookState> book_;
    QString name_;        // Excel form
    QString sheet_;       // owning sheet for a sheet name, "" for a global one
    QString localName_;   // name without the sheet
};

class Names {
public:
    int Count() const;
    Name Item(int index) const;            // 1-based
    Name Item(const QString& name) const;  // Excel form, without regard to case
    Name operator()(int index) const { return Item(index); }
    Name operator()(const QString& name) const { return Item(name); }
    bool exists(const QString& name) const;
    // Adds a global name over a range (fixtures and templates).
    void Add(const QString& name, const class Range& refersTo) const;

private:
    friend class Workbook;
    std::shared_ptr<detail::BookState> book_;
};

class Workbook {
public:
    Workbook() = default;
    bool isNull() const { return !book_; }
    QString Name() const;       // "Untitled 1" style before the first save
    QString FullName() const;
    QString Path() const;
    int FileFormat() const;     // xlExcel8, xlTemplate8 ... (a workbook made on a template: xlExcel8)
    bool Saved() const;
    void setSaved(bool saved);
    // Opened for reading only (asked so, or the file was held by another user): Save refuses.
    bool ReadOnly() const;
    bool isOpen() const;
    void Activate();
    void Save();
    // Replaces an existing file; without a format: ".xls"/".xlt" names give Excel 97, others the
    // workbook's own format.
    void SaveAs(const QString& fileName, int fileFormat = xlWorkbookNormal);
    void Close(bool saveChanges = false);
    class Worksheets Worksheets() const;
    class Worksheets Sheets() const { return Worksheets(); }
    class Names Names() const;
    Worksheet ActiveSheet() const;
    void Calculate();           // recomputes every formula

    bool operator==(const Workbook& o) const { return book_ == o.book_; }

private:
    friend class Workbooks;
    friend class Application;
    std::shared_ptr<detail::BookState> book_;
};

class Workbooks {
public:
    int Count() const;
    Workbook Item(int index) const;
    Workbook Item(const QString& name) const;   // by Name, without regard to case
    Workbook operator()(int index) const { return Item(index); }
    Workbook operator()(const QString& name) const { return Item(name); }
    // A file another user holds opens read-only (heldBy); a lock that an office of this program
    // left beside the file when it stopped is removed first.
    Workbook Open(const QString& fileName, bool readOnly = false);
    // The user who has the workbook file open elsewhere, named by the office's lock beside it; ""
    // when nobody does (Excel's WriteReservedBy, asked before the file is opened or replaced).
    static QString heldBy(const QString& fileName);
    // Blank, or a new untitled workbook on a template (.xlt): the template stays unchanged.
    Workbook Add(const QString& templatePath = {});
    void Close();   // closes every workbook of this application without saving

private:
    friend class Application;
    std::shared_ptr<detail::AppState> app_;
};

class Application {
public:
    Application() = default;    // Nothing
    // Starts Excel: the program's Calc process (started when needed), invisible.
    static Application create();
    bool isNothing() const { return !app_; }
    explicit operator bool() const { return !isNothing(); }

    class Workbooks Workbooks() const;
    Workbook ActiveWorkbook() const;     // Error when none
    Worksheet ActiveSheet() const;
    // The cell the user or the program selected last in the active workbook (first cell of it).
    Range ActiveCell() const;
    // Brings the spreadsheet's window in front.
    void Activate();
    bool Visible() const;
    void setVisible(bool visible);
    int WindowState() const;
    void setWindowState(int state);
    // Window geometry in points, of the active workbook's window.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double points);
    void setTop(double points);
    void setWidth(double points);
    void setHeight(double points);
    void Calculate();
    // Off: the windows of the open workbooks keep their picture while the program writes many
    // cells, and show every change at once when it is turned on again.
    bool ScreenUpdating() const;
    void setScreenUpdating(bool on);
    // Closes this application's workbooks without saving and ends the spreadsheet process when
    // nothing else is open in it.
    void Quit();
    qint64 processId() const;

private:
    std::shared_ptr<detail::AppState> app_;
};

}   // namespace excel
