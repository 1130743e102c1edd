// The list grid of the working windows: a table view over a data source's recordset (rows read
// as they come into view, so a long table opens at once and a jump to its end reads only the
// rows shown there), one field per column, or unbound rows the program fills itself.
//
// Columns and rows count from 1 as the windows address them: row 0 is the header row, column 0
// the row-header column, and row -1 addresses a whole column. A "current cell pointer" (Col, Row)
// lets the windows read and write cells, header texts and column settings as they always did;
// the active cell is the one the user is on.
//
// Editing: a changed row is written into its record when the user leaves the row (or when the
// program calls writePendingRow); a failure is reported through the data source's Error event and
// the input is kept on the row.
#pragma once

#include "platform/db/db.h"
#include "platform/ui/bound/datasource.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <optional>

class QPrinter;

namespace ui {


class GridModel;

// Cell types of a column, with the codes the windows test.
enum CellType : int {
    CellTypeDate = 0,
    CellTypeEdit = 1,
    CellTypeFloat = 2,
    CellTypeInteger = 3,
    CellTypeCheckBox = 10,
    CellTypeNumber = 13,
};

// What the per-row fill hook sees and sets for one row, once, when the row is first shown (the
// result is kept until the row is read again).
class RowFill {
public:
    int row() const { return row_; }                      // 1-based
    QVariant field(const QString& name) const;            // any field of the record; Null if absent
    QVariant value(int col) const;                        // the column's value
    void setValue(int col, const QVariant& value);        // computed columns
    void setForeColor(int col, const QColor& color);      // col -1: the whole row
    void setBackColor(int col, const QColor& color);
    void setBold(int col, bool bold);

private:
    friend class GridModel;
    int row_ = 0;
    const QVector<QVariant>* record_ = nullptr;
    const QStringList* fieldNames_ = nullptr;
    QVector<QVariant>* values_ = nullptr;
    struct Style { std::optional<QColor> fore, back; std::optional<bool> bold; };
    QHash<int, Style>* styles_ = nullptr;
    const GridModel* model_ = nullptr;
};

class BoundGrid : public QTableView {
    Q_OBJECT
public:
    explicit BoundGrid(QWidget* parent = nullptr, const QString& name = QString());
    ~BoundGrid() override;

    // --- binding and columns -------------------------------------------------------------
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    int MaxCols() const;
    void setMaxCols(int cols);
    // Rows: the rows in the grid. A bound grid holds the first rows of its source until it is
    // asked for more (scrolled to its end, a row beyond them asked for), then all of them; only
    // the rows shown or asked for are read. Unbound grids: setting the count adds empty rows or
    // drops rows; bound grids: 0 empties the grid until the next refresh of its source.
    int MaxRows() const;
    void setMaxRows(int rows);
    // Reads every remaining row of the source (printing and export need them all).
    void fetchAll();
    // The whole number of rows (reads them all).
    int totalRows();

    QString DataField(int col) const;
    void setDataField(int col, const QString& field);
    QString ColHeaderText(int col) const;
    void setColHeaderText(int col, const QString& text);
    int CellTypeOf(int col) const;
    void setCellTypeOf(int col, int type);
    int TypeFloatDecimalPlaces(int col) const;
    void setTypeFloatDecimalPlaces(int col, int decimals);
    // The decimal separator of float and number columns (the workstation's by default).
    QChar decimalChar(int col) const;
    void setDecimalChar(int col, QChar separator);
    // Column width in grid units (one unit = 121.75 twips); 0 hides the column.
    double ColWidth(int col) const;
    void setColWidth(int col, double units);
    bool ColHidden(int col) const;
    void setColHidden(int col, bool hidden);
    bool ColLocked(int col) const;
    void setColLocked(int col, bool locked);
    bool headerItalic(int col) const;
    void setHeaderItalic(int col, bool italic);
    // A whole grid protected: locked cells cannot be edited.
    bool Protect() const { return protect_; }
    void setProtect(bool protect) { protect_ = protect; }

    // --- the current cell pointer ----------------------------------------------------------
    int Col() const { return col_; }
    void setCol(int col) { col_ = col; }
    int Row() const { return row_; }
    void setRow(int row) { row_ = row; }
    // At (Col, Row): row 0 the header text, else the cell's text as shown.
    QString Text() const;
    void setText(const QString& text);
    QVariant Value() const;
    void setValue(const QVariant& value);
    // At (Col, -1): the column's cell type; at (Col, Row): the column's.
    int CellType() const { return CellTypeOf(col_); }
    void setCellType(int type) { setCellTypeOf(col_, type); }
    bool Lock() const;
    void setLock(bool lock);
    // At (Col, 0): italics of the header; at a cell: bold of that cell.
    bool FontItalic() const;
    void setFontItalic(bool italic);
    bool FontBold() const;
    void setFontBold(bool bold);
    QColor ForeColor() const;
    void setForeColor(const QColor& color);   // Col -1: the whole row
    // The other corner of a block (Col, Row)-(Col2, Row2).
    int Col2() const { return col2_; }
    void setCol2(int col) { col2_ = col; }
    int Row2() const { return row2_; }
    void setRow2(int row) { row2_ = row; }
    bool IsBlockSelected() const;
    // The first and last rows (from 1) of the first block selected, however it was selected (the
    // program's block, a row header, the mouse dragged over cells, Shift with the arrows); 0 when
    // no block is selected. Whether that block spans every column (whole rows).
    int SelBlockRow() const;
    int SelBlockRow2() const;
    bool SelBlockWholeRows() const;
    // At Row: the row hidden from view (it stays in MaxRows).
    bool RowHidden() const;
    void setRowHidden(bool hidden);
    // The first column shown at the left edge.
    int LeftCol() const;
    // Actions: 0 makes (Col, Row) the active cell; 2 selects the block (Col, Row)-(Col2, Row2);
    // 5 deletes the selected block's rows, or Row (a bound grid deletes their records); 14 clears
    // the block selection.
    void setAction(int action);
    // Opens the active cell for typing (true) or closes it.
    bool EditMode() const;
    void setEditMode(bool on);
    bool EditModePermanent() const { return editModePermanent_; }
    void setEditModePermanent(bool on) { editModePermanent_ = on; }

    // --- the active cell -------------------------------------------------------------------
    int ActiveCol() const;
    int ActiveRow() const;
    void SetActiveCell(int col, int row);

    // --- drawing and modes -----------------------------------------------------------------
    bool Redraw() const { return redraw_; }
    void setRedraw(bool redraw);
    bool VirtualMode() const { return virtualMode_; }
    void setVirtualMode(bool on) { virtualMode_ = on; }
    int VirtualMaxRows() const { return virtualMaxRows_; }
    void setVirtualMaxRows(int rows) { virtualMaxRows_ = rows; }
    bool ChangeMade() const { return changeMade_; }
    void setChangeMade(bool changed) { changeMade_ = changed; }
    QString TextTip() const { return toolTip(); }

    // Per-row fill hook (computed columns, colours); run once per row read.
    void setRowFillHook(std::function<void(RowFill&)> hook);
    // Forgets the hook's results, so that they are computed again.
    void refillRows();

    // Writes the active row's pending changes now; false when the write failed (reported).
    bool writePendingRow();

    // --- printing --------------------------------------------------------------------------
    struct PrintSettings {
        bool border = true;
        bool colHeaders = true;
        bool rowHeaders = false;
        int orientation = 2;   // 1 portrait, 2 landscape
        bool gridLines = true;
        bool color = false;
        bool shadows = false;
        int type = 0;          // 0 all pages
    };
    PrintSettings& printSettings() { return print_; }
    // Paints every row on Printer, page after page (column headers repeated on each page);
    // returns the number of pages.
    int printTo(QPrinter& printer);
    // The print operation: the print service (preview, printer choice) receives the grid.
    bool PrintSheet();

    // --- export ----------------------------------------------------------------------------
    // The visible columns: the header row, then every row's values.
    QVector<QVector<QVariant>> exportRows();

signals:
    void Click(int col, int row);
    void DblClick(int col, int row);
    void RightClick(int col, int row);
    // The key events come from the grid and from the editor of a cell being typed in alike.
    // KeyDown: Windows virtual-key code (0 swallows the key), shift state 1 Shift, 2 Ctrl, 4 Alt.
    // KeyPress: the character code (Enter 13, Backspace 8, Escape 27 and Ctrl+letter 1-26
    // included); 0 swallows the key, another code replaces it.
    void KeyDown(int* keyCode, int shift);
    void KeyPress(int* keyAscii);
    void KeyUp(int keyCode, int shift);
    void LeaveCell(int col, int row, int newCol, int newRow, bool* cancel);
    // A cell changed by the user (typed, ticked); never raised by what the program writes.
    void Change(int col, int row);
    void GotFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class GridModel;
    friend class GridDelegate;
    // KeyDown then KeyPress for a key pressed in the grid or in a cell editor; true when the
    // window swallowed the key. *replaced receives the character the window put in its place.
    bool raiseKeyDownAndPress(QKeyEvent* event, QString* replaced);
    void onReposition();
    void onRecordsetReplaced();
    void applyColumn(int col);

    GridModel* model_;
    QPointer<DataSource> source_;
    int col_ = 1;
    int row_ = 1;
    int col2_ = 1;
    int row2_ = 1;
    bool blockSelected_ = false;
    bool editModePermanent_ = false;
    bool protect_ = true;
    bool redraw_ = true;
    bool virtualMode_ = false;
    int virtualMaxRows_ = -1;
    bool changeMade_ = false;
    bool following_ = false;   // moving the source to follow the active row
    bool restoring_ = false;
    bool forwardingKey_ = false;   // a key the grid already raised, on its way to the editor
    PrintSettings print_;
};

// The print service: the program shows a preview with the printer choice; tests install a
// service that prints to a PDF file. The default service shows the preview.
using PrintService = std::function<bool(BoundGrid& grid)>;
PrintService installPrintService(PrintService service);   // returns the former one

}  // namespace ui
