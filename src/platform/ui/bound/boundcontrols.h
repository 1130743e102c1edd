// Controls bound to a field of a data source's current record: text boxes, check boxes and list
// combos. Each shows the field of the current record, sets DataChanged when the user changes it,
// and gives its value back when the data source writes the record.
#pragma once

#include "platform/db/db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QStandardItemModel;
class QTableView;

namespace ui {

class DataSource;

class BoundControl {
public:
    virtual ~BoundControl();

    DataSource* dataSource() const { return source_; }
    // Binds to Source (null unbinds) and shows its current record.
    void setDataSource(DataSource* source);
    QString DataField() const { return dataField_; }
    void setDataField(const QString& field) { dataField_ = field; }
    bool DataChanged() const { return dataChanged_; }
    void setDataChanged(bool changed) { dataChanged_ = changed; }

    // Shows Value (Null when the source has no current record); clears DataChanged.
    void showValue(const QVariant& value, int fieldType);
    // The value to write into a field of FieldType; db::Error 3421 when the input cannot be read
    // as that type (a text where a number or a date is expected).
    virtual QVariant valueFor(int fieldType) const = 0;

protected:
    virtual void display(const QVariant& value, int fieldType) = 0;

private:
    QPointer<DataSource> sourceGuard_;
    DataSource* source_ = nullptr;
    QString dataField_;
    bool dataChanged_ = false;
};

// Text of a field value as the bound controls and the grids show it: dates dd/mm/yyyy, numbers with
// the workstation's decimal separator, Yes/No as -1/0.
QString displayText(const QVariant& value, int fieldType);
// Reads Text typed by the user as a value of FieldType: empty gives Null (an empty text for a text
// field), numbers with either decimal separator, dates dd/mm/yyyy (or yy) with an optional time of
// day (hh:mm or hh:mm:ss, as the controls show it). Throws db::Error 3421.
QVariant parseTyped(const QString& text, int fieldType, const QString& fieldName);

class BoundTextBox : public QLineEdit, public BoundControl {
    Q_OBJECT
public:
    explicit BoundTextBox(QWidget* parent = nullptr, const QString& name = QString());
    QVariant valueFor(int fieldType) const override;

protected:
    void display(const QVariant& value, int fieldType) override;
};

// Several lines of text bound to a memo field (notes, descriptions): the same contract as the
// bound text box.
class BoundMemo : public QPlainTextEdit, public BoundControl {
    Q_OBJECT
public:
    explicit BoundMemo(QWidget* parent = nullptr, const QString& name = QString());
    QVariant valueFor(int fieldType) const override;

protected:
    void display(const QVariant& value, int fieldType) override;

private:
    bool showing_ = false;
};

class BoundCheckBox : public QCheckBox, public BoundControl {
    Q_OBJECT
public:
    explicit BoundCheckBox(QWidget* parent = nullptr, const QString& name = QString());
    QVariant valueFor(int fieldType) const override;   // -1 / 0

protected:
    void display(const QVariant& value, int fieldType) override;
};

// A list combo: rows of several columns (given tab-separated, or read from a row source), the
// first column shown, the bound column written to the bound field. Typing a letter goes to the
// first row beginning with it (without regard to case); F4 opens the list.
class BoundListCombo : public QComboBox, public BoundControl {
    Q_OBJECT
public:
    // Two kinds of combos tell unsaved input apart differently (see Dirty).
    enum class Kind { DataBound, List };

    explicit BoundListCombo(QWidget* parent = nullptr, const QString& name = QString());

    Kind kind() const { return kind_; }
    void setKind(Kind kind) { kind_ = kind; }

    // Rows given by the program: "code\tlabel\t...".
    void AddItem(const QString& tabSeparatedRow);
    void Clear();
    int ListCount() const { return count(); }

    // A row source: every record of Source, the columns ListFields (the first shown), the value
    // of BoundColumn written to the bound field. Choosing a row moves Source to its record.
    // Null releases the row source (the list empties).
    void setRowSource(DataSource* source, const QStringList& listFields = {},
                      const QString& boundColumn = QString());
    DataSource* RowSource() const { return rowSource_; }
    // Reads the rows of the row source again.
    void ReFill();

    // Column (0-based) of the chosen row; Col/setCol pick the column ColText reads.
    int Col() const { return col_; }
    void setCol(int col) { col_ = col; }
    QString ColText() const { return columnText(currentIndex(), col_); }
    QString columnText(int row, int column) const;
    int ColumnCount() const { return columnCount_; }
    // Width of a column of the list, in twips; ListWidth of the whole list.
    void setColWidth(int column, int twips);
    void setListWidth(int twips);

    // The bound value of the chosen row (Null when none).
    QVariant BoundText() const;
    QVariant valueFor(int fieldType) const override;

protected:
    void display(const QVariant& value, int fieldType) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addRow(const QStringList& cells, const QVariant& bound);
    void onActivated(int row);

    Kind kind_ = Kind::DataBound;
    QPointer<DataSource> rowSource_;
    QStringList listFields_;
    QString boundColumn_;
    QVector<QVariant> bound_;
    int col_ = 0;
    int columnCount_ = 1;
    QTableView* popup_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    bool filling_ = false;
};

}  // namespace ui
