/*
 * Shows a data source's recordset in a table and keeps the two on the same record, while the
 * program addresses cells through a pointer (col_, row_) counted from 1, with row 0 meaning the
 * header. GridModel holds the cells and column settings and loads rows on demand, so code that
 * needs a given row fetches up to it first. A move by the user goes through currentChanged, which
 * writes the row left and then moves the source; a move of the source comes back through
 * onReposition. The flags restoring_ and following_ keep these two paths from answering each
 * other, and forwardingKey_ does the same for keys passed between grid and cell editor. Printing
 * and export load the remaining rows first, then walk the visible columns.
 */
#include "platform/ui/bound/boundgrid.h"

#include "platform/ui/keys.h"

#include "platform/ui/bound/datasource.h"
#include "platform/ui/bound/gridmodel.h"

#include <QApplication>
#include <QChildEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QTimer>

namespace ui {

namespace {

// One grid unit of column width, in twips.
constexpr double TwipsPerGridUnit = 121.75;

// Holds the one service that PrintSheet calls. It is built on first use with the preview dialog as
// default, and returned by reference so that installPrintService can replace it in place.
PrintService& printService()
{
    static PrintService service = [](BoundGrid& grid) {
        QPrinter printer(QPrinter::HighResolution);
        // The preview and its page setup open on the grid's orientation.
        printer.setPageOrientation(grid.printSettings().orientation == 2 ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
        QPrintPreviewDialog preview(&printer, grid.window());
        // The preview asks for its pages through this signal, possibly several times, so the sheet
        // is drawn afresh on each request. The grid is captured by reference, which holds because
        // exec does not return before the dialog closes.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &grid,
                         [&grid](QPrinter* p) { grid.printTo(*p); });
        preview.exec();
        return true;
    };
    return service;
}

// The cell editors by cell type: a number cell takes digits, a sign and one decimal separator (either
// one: the value is read with both), an integer cell digits and a sign, a date cell digits and
// slashes. Text and columns of other types take anything.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(BoundGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class picks the editor from the cell's value; one that is not a line edit is
        // handed back as it is, since the patterns below apply to typed text only.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return editor;
        QString pattern;
        // Model columns count from 0 and the grid's from 1, hence the + 1.
        switch (grid_->CellTypeOf(index.column() + 1)) {
        // Spaces are let through as digit grouping, so "-1 234,5" can be typed; a second separator
        // cannot.
        case CellTypeFloat:
        case CellTypeNumber: pattern = QStringLiteral("[-+]?[0-9 ]*([.,][0-9]*)?"); break;
        case CellTypeInteger: pattern = QStringLiteral("[-+]?[0-9 ]*"); break;
        // Each further part is optional and nested in the one before, so every half-typed state
        // such as "12/0" is accepted on the way to "05/03/2024 14:30". Only the shape is checked
        // here: 99/99/9999 passes too, and it is left to the reading of the value to refuse it.
        case CellTypeDate:
            pattern = QStringLiteral("[0-9]{0,2}(/[0-9]{0,2}(/[0-9]{0,4}( [0-9]{0,2}(:[0-9]{0,2}(:[0-9]{0,2})?)?)?)?)?");
            break;
        default: break;
        }
        if (!pattern.isEmpty())
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), line));
        return editor;
    }

private:
    // Not owned: the grid is the delegate's parent and deletes it.
    BoundGrid* grid_;
};

}  // namespace

// Swaps the print service and hands back the former one, so a caller can put it back afterwards.
// On a first call that is the preview service, because printService() builds it before the
// assignment.
PrintService installPrintService(PrintService service)
{
    PrintService former = printService();
    printService() = std::move(service);
    return former;
}

// ---------------------------------------------------------------------------------------------

BoundGrid::BoundGrid(QWidget* parent, const QString& name) : QTableView(parent)
{
    setObjectName(name);
    model_ = new GridModel(this);
    setModel(model_);
    setItemDelegate(new CellDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setHighlightSections(false);
    // A click on a column header is reported as row 0, and one on a row header as column 0, the
    // same numbering the cell pointer uses for headers.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        emit Click(section + 1, 0);
    });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        emit Click(0, section + 1);
    });
    // A cell editor is a child of the viewport: once it is ready (polished, after the view has
    // given it its delegate), the grid watches its keys, so the window sees them as the grid's.
    viewport()->installEventFilter(this);
}

BoundGrid::~BoundGrid() = default;

// Drops the connections to the former source before taking the new one, so a source no longer
// shown cannot move this grid. With null the model is emptied and nothing is connected.
void BoundGrid::setDataSource(DataSource* source)
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (!source) {
        model_->reset(nullptr);
        return;
    }
    connect(source, &DataSource::Reposition, this, &BoundGrid::onReposition);
    connect(source, &DataSource::recordsetReplaced, this, &BoundGrid::onRecordsetReplaced);
    // A move or a refresh of the source first writes the row being edited, so no input is lost.
    connect(source, &DataSource::Validate, this, [this](int* action, bool*) {
        // The grid itself is moving the source from currentChanged, which has already written the
        // row being left.
        if (following_)
            return;
        if (!writePendingRow())
            *action = vbDataActionCancel;
    });
    // The order matters: the rows must be in the model before onReposition can select the current
    // record among them.
    onRecordsetReplaced();
    onReposition();
}

void BoundGrid::onRecordsetReplaced()
{
    // Read before the reset, which takes away the current index that ActiveCol looks at. Without
    // columns ActiveCol gives 0, and the column kept is then 1.
    const int keepCol = std::max(1, ActiveCol());
    // Changes of the current cell caused by the reset are not the user's: no LeaveCell is raised
    // and the source is not moved.
    restoring_ = true;
    model_->reset(source_ ? source_->Recordset() : nullptr);
    restoring_ = false;
    col_ = keepCol;
}

// Brings the current cell to the source's record. It does nothing while the grid itself moves the
// source, or when the recordset is before its first or after its last record.
void BoundGrid::onReposition()
{
    if (following_ || !source_ || !source_->Recordset())
        return;
    auto rs = source_->Recordset();
    if (rs->Eof() || rs->Bof())
        return;
    const int pos = rs->AbsolutePosition();
    if (pos < 0)
        return;
    // Positions count from 0 and fetchUpTo takes a number of rows: position 7 needs 8 rows loaded.
    // If the model still ends before that row, the current cell stays where it is.
    model_->fetchUpTo(pos + 1);
    if (pos >= model_->rowCount())
        return;
    // The user stays in the same column from record to record; with no current cell the column
    // last remembered in col_ is used, cut to the columns that exist.
    int col = currentIndex().isValid() ? currentIndex().column() : std::max(0, col_ - 1);
    col = std::min(col, std::max(0, model_->columnCount() - 1));
    restoring_ = true;
    setCurrentIndex(model_->index(pos, col));
    restoring_ = false;
}

int BoundGrid::MaxCols() const { return model_->columnCount(); }
void BoundGrid::setMaxCols(int cols)
{
    // The view keeps widths and hidden states of its own, so they are set again for each column
    // after the number changes.
    model_->setColumnCount(cols);
    for (int c = 1; c <= cols; ++c)
        applyColumn(c);
}

// Counts the rows loaded so far; totalRows loads the rest first and gives the full number.
int BoundGrid::MaxRows() const { return model_->rowCount(); }
void BoundGrid::setMaxRows(int rows)
{
    // The rows of a bound grid come from its recordset, so a number other than 0 is ignored there;
    // 0 empties the list.
    if (model_->bound()) {
        if (rows == 0)
            model_->clearRows();
        return;
    }
    model_->setUnboundRows(rows);
}

void BoundGrid::fetchAll() { model_->fetchAll(); }
int BoundGrid::totalRows()
{
    model_->fetchAll();
    return model_->rowCount();
}

// Guards a getter and declares column for the return statement that follows it. A column outside 1
// to the column count returns the default value of the function's type, an empty text for the
// getters here.
#define KX_COLUMN(col) \
    if ((col) < 1 || (col) > model_->columnCount()) \
        return {};   \
    const auto& column = model_->column((col) - 1);

QString BoundGrid::DataField(int col) const { KX_COLUMN(col) return column.field; }
void BoundGrid::setDataField(int col, const QString& field)
{
    if (col < 1 || col > model_->columnCount())
        return;
    model_->setColumnField(col - 1, field, source_ ? source_->Recordset() : nullptr);
}
QString BoundGrid::ColHeaderText(int col) const { KX_COLUMN(col) return column.header; }
void BoundGrid::setColHeaderText(int col, const QString& text)
{
    if (col < 1 || col > model_->columnCount())
        return;
    model_->setColumnHeader(col - 1, text);
}
int BoundGrid::CellTypeOf(int col) const
{
    if (col < 1 || col > model_->columnCount())
        return CellTypeEdit;
    return model_->column(col - 1).type;
}
void BoundGrid::setCellTypeOf(int col, int type)
{
    if (col < 1 || col > model_->columnCount())
        return;
    model_->setColumnType(col - 1, type);
}
int BoundGrid::TypeFloatDecimalPlaces(int col) const
{
    if (col < 1 || col > model_->columnCount())
        return 0;
    return model_->column(col - 1).decimals;
}
void BoundGrid::setTypeFloatDecimalPlaces(int col, int decimals)
{
    if (col >= 1 && col <= model_->columnCount())
        model_->setColumnDecimals(col - 1, decimals);
}
QChar BoundGrid::decimalChar(int col) const
{
    if (col < 1 || col > model_->columnCount())
        return QChar('.');
    return model_->column(col - 1).decimal;
}
void BoundGrid::setDecimalChar(int col, QChar separator)
{
    if (col >= 1 && col <= model_->columnCount())
        model_->setColumnDecimal(col - 1, separator);
}
double BoundGrid::ColWidth(int col) const
{
    if (col < 1 || col > model_->columnCount())
        return 0;
    return model_->column(col - 1).width;
}
void BoundGrid::setColWidth(int col, double units)
{
    if (col < 1 || col > model_->columnCount())
        return;
    model_->setColumnWidth(col - 1, units);
    applyColumn(col);
}
// A width of 0 or less hides a column just as the hidden flag does, the same rule applyColumn
// follows.
bool BoundGrid::ColHidden(int col) const
{
    if (col < 1 || col > model_->columnCount())
        return false;
    return model_->column(col - 1).hidden || model_->column(col - 1).width <= 0;
}
void BoundGrid::setColHidden(int col, bool hidden)
{
    if (col < 1 || col > model_->columnCount())
        return;
    model_->setColumnHidden(col - 1, hidden);
    applyColumn(col);
}
bool BoundGrid::ColLocked(int col) const
{
    if (col < 1 || col > model_->columnCount())
        return false;
    return model_->column(col - 1).locked;
}
void BoundGrid::setColLocked(int col, bool locked)
{
    if (col >= 1 && col <= model_->columnCount())
        model_->setColumnLocked(col - 1, locked);
}
bool BoundGrid::headerItalic(int col) const
{
    if (col < 1 || col > model_->columnCount())
        return false;
    return model_->column(col - 1).italic;
}
void BoundGrid::setHeaderItalic(int col, bool italic)
{
    if (col < 1 || col > model_->columnCount())
        return;
    model_->setColumnItalic(col - 1, italic);
}
#undef KX_COLUMN

// Carries a column's settings from the model to the view. The caller must have checked col, which
// is not tested here.
void BoundGrid::applyColumn(int col)
{
    const auto& c = model_->column(col - 1);
    const bool hide = c.hidden || c.width <= 0;
    setColumnHidden(col - 1, hide);
    // At 96 dots per inch a pixel is 15 twips, so a width of 10 units gives 10 * 121.75 / 15 =
    // 81.17, rounded to 81 pixels. A very narrow column keeps at least one pixel and remains
    // visible.
    if (!hide)
        setColumnWidth(col - 1, std::max(1, int(std::lround(c.width * TwipsPerGridUnit / 15.0))));
}

// --- the current cell pointer ----------------------------------------------------------------

QString BoundGrid::Text() const
{
    // Row 0 reads the column's header and a negative row reads as empty; from row 1 on the pointer
    // means a data row.
    if (row_ == 0)
        return ColHeaderText(col_);
    if (row_ < 0)
        return QString();
    // Reading a cell may have to load its row first, which changes the model though not what the
    // grid stands for; hence the cast in a const method.
    const_cast<GridModel*>(model_)->fetchUpTo(row_);
    return model_->cellText(row_ - 1, col_ - 1);
}

void BoundGrid::setText(const QString& text)
{
    if (row_ == 0) {
        setColHeaderText(col_, text);
        return;
    }
    if (row_ < 0)
        return;
    model_->fetchUpTo(row_);
    model_->setCell(row_ - 1, col_ - 1, text, false);
}

QVariant BoundGrid::Value() const
{
    if (row_ <= 0)
        return Text();
    const_cast<GridModel*>(model_)->fetchUpTo(row_);
    return model_->cellValue(row_ - 1, col_ - 1);
}

void BoundGrid::setValue(const QVariant& value)
{
    // Headers hold text only, so the value is turned into text and setText sorts out the header
    // row from negative rows.
    if (row_ <= 0) {
        setText(value.toString());
        return;
    }
    model_->fetchUpTo(row_);
    model_->setCell(row_ - 1, col_ - 1, value, false);
}

bool BoundGrid::Lock() const
{
    // On the header row, or with no row, the lock is that of the whole column; setLock makes the
    // same distinction.
    if (row_ <= 0)
        return ColLocked(col_);
    return model_->cellLocked(row_ - 1, col_ - 1);
}

void BoundGrid::setLock(bool lock)
{
    if (row_ <= 0) {
        setColLocked(col_, lock);
        return;
    }
    model_->fetchUpTo(row_);
    if (row_ <= model_->rowCount() && col_ >= 1)
        model_->setCellLock(row_ - 1, col_ - 1, lock);
}

bool BoundGrid::FontItalic() const { return row_ == 0 ? headerItalic(col_) : false; }
void BoundGrid::setFontItalic(bool italic)
{
    if (row_ == 0)
        setHeaderItalic(col_, italic);
}

bool BoundGrid::FontBold() const
{
    if (row_ <= 0)
        return false;
    // A style holds only what was set for the cell: a bold that was never set counts as not bold,
    // and ForeColor falls back on the palette's text colour.
    const auto s = model_->cellStyle(row_ - 1, col_ - 1);
    return s.bold && *s.bold;
}

void BoundGrid::setFontBold(bool bold)
{
    if (row_ <= 0)
        return;
    model_->fetchUpTo(row_);
    if (row_ > model_->rowCount())
        return;
    model_->setOwnBold(row_ - 1, col_, bold);
}

QColor BoundGrid::ForeColor() const
{
    if (row_ <= 0)
        return QColor();
    const auto s = model_->cellStyle(row_ - 1, col_ - 1);
    return s.fore ? *s.fore : palette().color(QPalette::Text);
}

void BoundGrid::setForeColor(const QColor& color)
{
    if (row_ <= 0)
        return;
    model_->fetchUpTo(row_);
    if (row_ > model_->rowCount())
        return;
    model_->setOwnForeColor(row_ - 1, col_, color);
}

bool BoundGrid::IsBlockSelected() const
{
    // The flag is needed beside the count because a block of a single cell, selected by
    // setAction(2), has just one selected index and would otherwise not count as a block.
    return blockSelected_ || selectionModel()->selectedIndexes().size() > 1;
}

namespace {

// The first range of a selection in the order it was made.
QItemSelectionRange firstRange(const QItemSelectionModel* model)
{
    const QItemSelection selection = model->selection();
    // An empty selection gives an invalid range, which the callers turn into row 0 or false.
    return selection.isEmpty() ? QItemSelectionRange() : selection.first();
}

}  // namespace

// First row of the block counted from 1, or 0 without a block; SelBlockRow2 gives the last. A
// block over model rows 1 to 3 reads as 2 and 4.
int BoundGrid::SelBlockRow() const
{
    if (!IsBlockSelected())
        return 0;
    const QItemSelectionRange r = firstRange(selectionModel());
    return r.isValid() ? r.top() + 1 : 0;
}

int BoundGrid::SelBlockRow2() const
{
    if (!IsBlockSelected())
        return 0;
    const QItemSelectionRange r = firstRange(selectionModel());
    return r.isValid() ? r.bottom() + 1 : 0;
}

bool BoundGrid::SelBlockWholeRows() const
{
    if (!IsBlockSelected())
        return false;
    // The block covers whole rows when its first range runs from the first column to the last,
    // hidden columns included.
    const QItemSelectionRange r = firstRange(selectionModel());
    return r.isValid() && r.left() == 0 && r.right() == model_->columnCount() - 1;
}

bool BoundGrid::RowHidden() const
{
    return row_ >= 1 && isRowHidden(row_ - 1);
}

void BoundGrid::setRowHidden(bool hidden)
{
    if (row_ < 1)
        return;
    model_->fetchUpTo(row_);
    if (row_ <= model_->rowCount())
        QTableView::setRowHidden(row_ - 1, hidden);
}

int BoundGrid::LeftCol() const
{
    // The column under the left edge of the viewport, so it follows horizontal scrolling. columnAt
    // gives -1 when no column lies there, and column 1 is returned.
    const int c = columnAt(0);
    return c < 0 ? 1 : c + 1;
}

bool BoundGrid::EditMode() const
{
    return state() == QAbstractItemView::EditingState;
}

void BoundGrid::setEditMode(bool on)
{
    const QModelIndex i = currentIndex();
    if (on && i.isValid() && state() != QAbstractItemView::EditingState)
        edit(i);
    else if (!on && state() == QAbstractItemView::EditingState)
        setCurrentIndex(i);   // commits and closes the editor
}

// Runs a command on the cell pointer: 0 makes its cell the active one, 2 selects a block, 5
// deletes rows, 14 takes the selection away. Other numbers do nothing.
void BoundGrid::setAction(int action)
{
    switch (action) {
    case 0:
        SetActiveCell(col_, row_);
        break;
    case 2: {
        // The two corners may come in either order: rows 5 and 2 give r1 = 2 and r2 = 5. Row 0 is
        // raised to 1, and columns past the last are cut off, whereas a block reaching past the
        // last row is not selected at all.
        const int r1 = std::max(1, std::min(row_, row2_)), r2 = std::max(row_, row2_);
        const int c1 = std::max(1, std::min(col_, col2_)), c2 = std::min(MaxCols(), std::max(col_, col2_));
        model_->fetchUpTo(r2);
        if (r2 > model_->rowCount() || c2 < c1)
            return;
        // Stays in force after the call, so the user can go on selecting blocks until action 14
        // sets single selection again.
        setSelectionMode(QAbstractItemView::ContiguousSelection);
        selectionModel()->select(QItemSelection(model_->index(r1 - 1, c1 - 1), model_->index(r2 - 1, c2 - 1)),
                                 QItemSelectionModel::ClearAndSelect);
        blockSelected_ = true;
        break;
    }
    case 5: {
        // The rows of the block when there is one, else Row; from the last, so numbers hold.
        QList<int> rows;
        if (IsBlockSelected()) {
            // A block several columns wide has one index per cell, so each row is taken once only.
            for (const QModelIndex& i : selectionModel()->selectedIndexes())
                if (!rows.contains(i.row()))
                    rows.append(i.row());
        } else if (row_ >= 1 && row_ <= model_->rowCount()) {
            rows.append(row_ - 1);
        }
        // With rows 2 and 5 to delete, 5 goes first and 2 still names the same row.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        for (int r : std::as_const(rows)) {
            if (model_->bound()) {
                // Without a recordset the record cannot be deleted, so its row stays in the grid
                // as well.
                if (!source_ || !source_->Recordset())
                    continue;
                auto rs = source_->Recordset();
                rs->setAbsolutePosition(r);
                rs->Delete();
            }
            model_->removeRow(r);
        }
        if (!rows.isEmpty())
            changeMade_ = true;
        break;
    }
    case 14:
        clearSelection();
        setSelectionMode(QAbstractItemView::SingleSelection);
        blockSelected_ = false;
        break;
    default:
        break;
    }
}

void BoundGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    emit GotFocus();
}

// --- the active cell ---------------------------------------------------------------------------

int BoundGrid::ActiveCol() const
{
    const QModelIndex i = currentIndex();
    // With no current cell the remembered column is given, at least 1; 0 means the grid has no
    // columns.
    return i.isValid() ? i.column() + 1 : (model_->columnCount() > 0 ? std::max(1, col_) : 0);
}

int BoundGrid::ActiveRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

void BoundGrid::SetActiveCell(int col, int row)
{
    if (col < 1 || col > model_->columnCount())
        return;
    // The column is remembered even when row is below 1 or past the end. A later reposition with
    // no current cell then lands in it.
    col_ = col;
    if (row < 1)
        return;
    model_->fetchUpTo(row);
    if (row > model_->rowCount())
        return;
    setCurrentIndex(model_->index(row - 1, col - 1));
}

void BoundGrid::setRedraw(bool redraw)
{
    redraw_ = redraw;
    setUpdatesEnabled(redraw);
}

void BoundGrid::setRowFillHook(std::function<void(RowFill&)> hook)
{
    model_->setFillHook(std::move(hook));
}

void BoundGrid::refillRows() { model_->refill(); }

// Writes the changed rows to the recordset and returns false at the first one that fails, leaving
// the rows after it untried. The error is reported through the source, and changeMade_ is cleared
// only when all went through.
bool BoundGrid::writePendingRow()
{
    // A cell still being typed in counts as changed.
    if (state() == QAbstractItemView::EditingState) {
        // The text in an open editor is not in the model yet, so it is committed before the list
        // of pending rows is read. The editor is recognised as the focused widget inside the
        // viewport.
        QWidget* editor = QApplication::focusWidget();
        if (editor && viewport()->isAncestorOf(editor))
            commitData(editor);
    }
    for (int r : model_->pendingRows()) {
        if (!source_ || !source_->Recordset())
            return false;
        auto rs = source_->Recordset();
        // Taken for each row before it is written, so the position can be put back after success
        // and failure alike. A negative one means there is no record to go back to.
        const int position = rs->AbsolutePosition();
        try {
            model_->writeRow(r, *rs);
        } catch (const db::Error& e) {
            source_->reportError(e);
            if (position >= 0)
                rs->setAbsolutePosition(position);
            return false;
        }
        // The source stays on the record it was on.
        if (position >= 0)
            rs->setAbsolutePosition(position);
    }
    changeMade_ = false;
    return true;
}

// --- events ------------------------------------------------------------------------------------

void BoundGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Kept up to date even for moves the grid makes itself, since the return below skips only the
    // events, the writing and the move of the source.
    if (current.isValid())
        col_ = current.column() + 1;
    if (restoring_)
        return;
    if (previous.isValid() && current.isValid() && previous != current) {
        bool cancel = false;
        emit LeaveCell(previous.column() + 1, previous.row() + 1, current.column() + 1, current.row() + 1, &cancel);
        // A listener of LeaveCell can keep the user in the cell. The way back runs under
        // restoring_, so it raises no second LeaveCell, and the return comes before anything is
        // written or moved.
        if (cancel) {
            restoring_ = true;
            setCurrentIndex(previous);
            restoring_ = false;
            return;
        }
    }
    if (!current.isValid())
        return;
    if (previous.isValid() && previous.row() != current.row() && model_->hasPending(previous.row())) {
        // Leaving a changed row writes it; when the write fails the user goes back to the row.
        bool ok = true;
        try {
            if (source_ && source_->Recordset())
                model_->writeRow(previous.row(), *source_->Recordset());
        } catch (const db::Error& e) {
            ok = false;
            source_->reportError(e);
        }
        if (!ok) {
            const QPersistentModelIndex back(previous);
            // The jump back waits until the event now being handled is over, so that the view does
            // not finish its own move on top of it. The persistent index follows its row
            // meanwhile, and turns invalid if the row is removed.
            QTimer::singleShot(0, this, [this, back] {
                if (back.isValid()) {
                    restoring_ = true;
                    setCurrentIndex(back);
                    restoring_ = false;
                }
            });
            return;
        }
        // Other rows may still hold unwritten changes, so the flag falls only when none is left.
        if (!model_->anyPending())
            changeMade_ = false;
    }
    // Moving between columns of one row leaves the source alone. On a new row following_ is set
    // around the move, so the grid neither answers the Reposition it causes nor writes rows again
    // from Validate.
    if (source_ && source_->Recordset() && (!previous.isValid() || previous.row() != current.row())) {
        following_ = true;
        const bool moved = source_->setAbsolutePosition(current.row());
        following_ = false;
        if (!moved && previous.isValid()) {
            // The window refused the move (Validate, or input it could not write): the grid stays
            // on the record the source is on.
            const QPersistentModelIndex back(previous);
            QTimer::singleShot(0, this, [this, back] {
                if (back.isValid()) {
                    restoring_ = true;
                    setCurrentIndex(back);
                    restoring_ = false;
                }
            });
        }
    }
}

void BoundGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
}

// Raises KeyDown and then KeyPress, and returns true when a listener has swallowed the key by
// setting its code to 0. A swallowed KeyDown raises no KeyPress. A changed character comes back in
// replaced: a listener turning 97 into 65 makes "a" arrive as "A". Another non-zero code set in
// KeyDown has no effect.
bool BoundGrid::raiseKeyDownAndPress(QKeyEvent* event, QString* replaced)
{
    int vk = keyCode(*event);
    if (vk != 0) {
        emit KeyDown(&vk, shiftState(*event));
        if (vk == 0)
            return true;
    }
    const int typed = keyAscii(*event);
    if (typed != 0) {
        int ascii = typed;
        emit KeyPress(&ascii);
        if (ascii == 0)
            return true;
        if (ascii != typed)
            *replaced = QString(QChar(ascii));
    }
    return false;
}

namespace {

// The key event a window put in place of another: the character it gave, and for the control
// characters the key that types them, so that the editor or the view acts on it.
QKeyEvent replacedKey(const QKeyEvent* event, const QString& text)
{
    int key = event->key();
    switch (text.at(0).unicode()) {
    case 13: key = Qt::Key_Return; break;
    case 8: key = Qt::Key_Backspace; break;
    case 27: key = Qt::Key_Escape; break;
    default: break;
    }
    // Control is taken off so that the new character is typed as text and not read as a shortcut;
    // type, repeat flag and count stay those of the original key.
    return QKeyEvent(event->type(), key, event->modifiers() & ~Qt::ControlModifier, text, event->isAutoRepeat(),
                     event->count());
}

}  // namespace

void BoundGrid::keyPressEvent(QKeyEvent* event)
{
    // A key the cell editor did not take comes up to the grid: it was raised already.
    QWidget* focus = QApplication::focusWidget();
    const bool fromEditor = focus && focus != this && viewport()->isAncestorOf(focus);
    if (forwardingKey_ || fromEditor) {
        QTableView::keyPressEvent(event);
        return;
    }
    QString replaced;
    // A swallowed key is accepted, so it does not travel on to the parent widget.
    if (raiseKeyDownAndPress(event, &replaced)) {
        event->accept();
        return;
    }
    // The view may open an editor and hand it the key: the editor must not raise it again.
    forwardingKey_ = true;
    if (!replaced.isNull()) {
        QKeyEvent other = replacedKey(event, replaced);
        QTableView::keyPressEvent(&other);
    } else {
        QTableView::keyPressEvent(event);
    }
    forwardingKey_ = false;
}

void BoundGrid::keyReleaseEvent(QKeyEvent* event)
{
    QWidget* focus = QApplication::focusWidget();
    const bool fromEditor = focus && focus != this && viewport()->isAncestorOf(focus);
    const int vk = keyCode(*event);
    // The release of a key in a cell editor has been raised by eventFilter already; when it comes
    // up to the grid it only goes on to the base class.
    if (vk != 0 && !fromEditor)
        emit KeyUp(vk, shiftState(*event));
    QTableView::keyReleaseEvent(event);
}

bool BoundGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport()) {
        if (event->type() == QEvent::ChildPolished) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            // Qt calls the filter installed last first, so the grid sees an editor's keys before
            // the delegate does and can swallow Enter or Escape.
            if (child && child->isWidgetType())
                child->installEventFilter(this);
        }
        return QTableView::eventFilter(watched, event);
    }
    auto* editor = qobject_cast<QWidget*>(watched);
    if (editor && editor != viewport() && viewport()->isAncestorOf(editor)) {
        if (event->type() == QEvent::KeyPress && !forwardingKey_) {
            auto* key = static_cast<QKeyEvent*>(event);
            QString replaced;
            if (raiseKeyDownAndPress(key, &replaced))
                return true;
            if (!replaced.isNull()) {
                QKeyEvent other = replacedKey(key, replaced);
                // The event sent passes through this filter again, and up to keyPressEvent if the
                // editor ignores it; the flag keeps both from raising the key a second time. The
                // original key is then dropped by returning true.
                forwardingKey_ = true;
                QCoreApplication::sendEvent(editor, &other);
                forwardingKey_ = false;
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int vk = keyCode(*key);
            if (vk != 0)
                emit KeyUp(vk, shiftState(*key));
        }
        return false;   // the editor and its delegate go on with the key
    }
    return QTableView::eventFilter(watched, event);
}

void BoundGrid::mousePressEvent(QMouseEvent* event)
{
    // Looked up before the base class acts, because making the cell current may scroll the table
    // under the mouse.
    const QModelIndex i = indexAt(event->position().toPoint());
    // A right click is reported with 0, 0 outside the cells. It does not reach the base class, so
    // the current cell and the selection stay as they are.
    if (event->button() == Qt::RightButton) {
        emit RightClick(i.isValid() ? i.column() + 1 : 0, i.isValid() ? i.row() + 1 : 0);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
    // Comes after the base class has moved the current cell, so a listener finds the clicked cell
    // active, with LeaveCell already raised.
    if (i.isValid())
        emit Click(i.column() + 1, i.row() + 1);
}

void BoundGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    // Raised before the base class, which may open the cell's editor on a double click.
    if (i.isValid())
        emit DblClick(i.column() + 1, i.row() + 1);
    QTableView::mouseDoubleClickEvent(event);
}

// --- printing and export ---------------------------------------------------------------------

bool BoundGrid::PrintSheet()
{
    return printService()(*this);
}

// Draws the whole grid on the printer and returns the number of pages, or 0 when painting cannot
// start. Widths are kept in grid units and turned into printer pixels by one common factor.
int BoundGrid::printTo(QPrinter& printer)
{
    fetchAll();
    printer.setPageOrientation(print_.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter p;
    if (!p.begin(&printer))
        return 0;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());

    // Visible columns, with their share of the width; a table wider than the page is scaled down.
    QVector<int> cols;
    QVector<double> widths;
    const int rowHeaderCol = print_.rowHeaders ? 1 : 0;
    double total = 0;
    if (rowHeaderCol) {
        // The row numbers take a column of 5 units at index 0 of widths; the text and colour lists
        // of each row must begin with it too.
        widths.append(5);
        total += 5;
    }
    for (int c = 1; c <= MaxCols(); ++c) {
        if (ColHidden(c))
            continue;
        cols.append(c);
        widths.append(ColWidth(c));
        total += ColWidth(c);
    }
    const double dpiScale = printer.resolution() / 96.0;
    double unitPx = TwipsPerGridUnit / 15.0 * dpiScale;
    // At 600 dots per inch a unit is 121.75 / 15 * 6.25 = 50.7 pixels. A table of 100 units then
    // needs 5073; on an area 4500 wide the unit shrinks to 45, and all columns keep their
    // proportions. A narrower table is not stretched.
    if (total * unitPx > area.width())
        unitPx = area.width() / total;

    QFont font = this->font();
    // Print is never smaller than 7 points. A font sized in pixels reports -1 here and so prints
    // at 7.
    font.setPointSizeF(std::max(7.0, font.pointSizeF()));
    // Set on the painter before measuring, so the row height comes out in the printer's pixels and
    // not the screen's.
    p.setFont(font);
    const int rowH = int(p.fontMetrics().height() * 1.4);
    const int headerH = print_.colHeaders ? rowH : 0;
    const int rowsPerPage = std::max(1, (area.height() - headerH) / rowH);
    const int nRows = MaxRows();
    // Rounded up: 45 rows at 20 a page give (45 + 19) / 20 = 3 pages. An empty grid still gives
    // one page, with its headers if they are on.
    const int pages = std::max(1, (nRows + rowsPerPage - 1) / rowsPerPage);
    const QColor ink = Qt::black;

    auto drawRow = [&](int y, const QStringList& texts, bool header, const QVector<std::optional<QColor>>& colors) {
        double x = 0;
        for (int k = 0; k < widths.size(); ++k) {
            const QRectF cell(x, y, widths[k] * unitPx, rowH);
            QFont f = font;
            f.setBold(header);
            p.setFont(f);
            // value(k) gives an empty colour past the end of the list, so the header row can pass
            // no colours and is drawn in black.
            p.setPen(print_.color && colors.value(k) ? *colors.value(k) : ink);
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, texts.value(k));
            if (print_.gridLines) {
                p.setPen(QPen(Qt::gray, 0));
                p.drawRect(cell);
            }
            x += widths[k] * unitPx;
        }
    };

    for (int page = 0; page < pages; ++page) {
        // The painter opens the first page itself; a new one is needed only from the second on.
        if (page > 0)
            printer.newPage();
        int y = 0;
        if (print_.colHeaders) {
            QStringList h;
            if (rowHeaderCol)
                h.append(QString());
            for (int c : std::as_const(cols))
                h.append(ColHeaderText(c));
            drawRow(y, h, true, {});
            y += rowH;
        }
        const int first = page * rowsPerPage;
        const int last = std::min(nRows, first + rowsPerPage);
        for (int r = first; r < last; ++r) {
            QStringList t;
            QVector<std::optional<QColor>> colors;
            if (rowHeaderCol) {
                t.append(QString::number(r + 1));
                colors.append(std::nullopt);
            }
            for (int c : std::as_const(cols)) {
                QString s = model_->cellText(r, c - 1);
                if (CellTypeOf(c) == CellTypeCheckBox)
                    s = s == QLatin1String("1") ? QStringLiteral("X") : QString();
                t.append(s);
                colors.append(model_->cellStyle(r, c - 1).fore);
            }
            drawRow(y, t, false, colors);
            y += rowH;
        }
        if (print_.border) {
            p.setPen(QPen(ink, 0));
            double w = 0;
            for (double u : std::as_const(widths))
                w += u * unitPx;
            // The frame encloses the rows drawn on this page, so on a last page partly filled it
            // ends below the last row.
            p.drawRect(QRectF(0, 0, w, y));
        }
    }
    p.end();
    return pages;
}

// Gives the visible columns as rows of values, the header texts first. Numbers all leave as
// double, and empty cells as invalid values, so the receiver has few types to handle.
QVector<QVector<QVariant>> BoundGrid::exportRows()
{
    fetchAll();
    QVector<QVector<QVariant>> out;
    QVector<int> cols;
    QVector<QVariant> header;
    for (int c = 1; c <= MaxCols(); ++c) {
        if (ColHidden(c))
            continue;
        cols.append(c);
        header.append(ColHeaderText(c));
    }
    out.append(header);
    for (int r = 0; r < MaxRows(); ++r) {
        QVector<QVariant> line;
        for (int c : std::as_const(cols)) {
            const QVariant v = model_->cellValue(r, c - 1);
            const int type = CellTypeOf(c);
            if (!v.isValid() || v.isNull()) {
                line.append(QVariant());
            } else if (v.typeId() == QMetaType::QString) {
                line.append(v);
            } else if (type == CellTypeDate) {
                line.append(v.toDateTime());
            } else if (type == CellTypeFloat || type == CellTypeNumber) {
                line.append(v.toDouble());
            } else if (type == CellTypeInteger) {
                // Rounded to the nearest whole number, halves away from zero: 2.5 gives 3.
                line.append(double(std::llround(v.toDouble())));
            } else if (type == CellTypeCheckBox) {
                // Any non-zero value counts as checked, so a Yes held as -1 leaves as 1.
                line.append(v.toInt() != 0 ? 1.0 : 0.0);
            } else if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
                line.append(v.toDateTime());
            } else {
                // A value of another type in a column without a type of its own leaves as the text
                // the grid shows.
                line.append(model_->cellText(r, c - 1));
            }
        }
        out.append(line);
    }
    return out;
}

}  // namespace ui
