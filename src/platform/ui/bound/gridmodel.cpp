/*
 * Serves a grid's cells from three layers per row: edits waiting to be written, values set by the
 * program or the fill hook, and a record read through a clone of the recordset. data() asks
 * cellText, then cellValue, then rowData, which reads a chunk of records and runs the hook on
 * demand. reset must come first for a bound grid, as it makes the clone and the field list that
 * columns are mapped to. setData passes input to setCell, which holds it pending for a field
 * column until writeRow puts it into the caller's recordset. Rows and columns count from 0, but
 * fill hooks, styles and Change count from 1.
 */
#include "platform/ui/bound/gridmodel.h"

#include "platform/sys/system.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"

#include <QFont>

namespace ui {

namespace {

// Rows a grid shows before its first fetch, rows of values read at once, and how many rows read
// and left untouched it keeps.
constexpr int FirstRows = 256;
constexpr int ReadChunk = 64;
constexpr int KeptRows = 2048;

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// The cell type a column bound to a field of this type shows it with, when the window sets none:
// dates as dates and numbers as numbers, so that the list tools treat them so; everything else
// as text.
int cellTypeOfField(int fieldType)
{
    switch (fieldType) {
    case db::dbDate: return CellTypeDate;
    case db::dbByte:
    case db::dbInteger:
    case db::dbLong: return CellTypeInteger;
    case db::dbSingle:
    case db::dbDouble:
    case db::dbCurrency: return CellTypeFloat;
    default: return CellTypeEdit;
    }
}

}  // namespace

QVariant RowFill::field(const QString& name) const
{
    // An exact match is tried first, so names that differ only in case still find their own field.
    // A name found neither way gives an invalid value, as does any name in an unbound grid, whose
    // field list is empty.
    const int i = int(fieldNames_->indexOf(name, 0));
    if (i >= 0)
        return record_->value(i);
    for (int k = 0; k < fieldNames_->size(); ++k)
        if (fieldNames_->at(k).compare(name, Qt::CaseInsensitive) == 0)
            return record_->value(k);
    return QVariant();
}

QVariant RowFill::value(int col) const
{
    // A value already set on this row wins, so a hook can set column 3 and then compute column 4
    // from it. Otherwise cellValue answers with the pending edit or the record's field. That call
    // comes back to rowData, which finds the row marked as filled and does not start the hook
    // again.
    if (col >= 1 && col <= values_->size() && values_->at(col - 1).isValid())
        return values_->at(col - 1);
    return model_ ? model_->cellValue(row_ - 1, col - 1) : QVariant();
}
void RowFill::setValue(int col, const QVariant& value)
{
    // Columns outside the grid are ignored. Setting an invalid QVariant takes the value away
    // again, and the record's field shows through.
    if (col >= 1 && col <= values_->size())
        (*values_)[col - 1] = value;
}
// Styles are keyed by the 1-based column, and 0 or less means the whole row under key -1.
// cellStyle looks them up with the same keys.
void RowFill::setForeColor(int col, const QColor& color) { (*styles_)[col <= 0 ? -1 : col].fore = color; }
void RowFill::setBackColor(int col, const QColor& color) { (*styles_)[col <= 0 ? -1 : col].back = color; }
void RowFill::setBold(int col, bool bold) { (*styles_)[col <= 0 ? -1 : col].bold = bold; }

// ---------------------------------------------------------------------------------------------

GridModel::GridModel(BoundGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

// A table has no child rows, so any valid parent has none.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowCount_; }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

void GridModel::setColumnCount(int cols)
{
    cols = std::max(0, cols);
    // The same count returns early because a model reset makes views drop their selection and
    // current cell.
    if (cols == columns_.size())
        return;
    beginResetModel();
    const QChar dec = sys::decimalSeparator();
    // Only columns added here get the system's decimal separator; existing ones keep theirs. After
    // this loop the resize can only cut columns off.
    while (columns_.size() < cols) {
        Column c;
        c.decimal = dec;
        columns_.append(c);
    }
    columns_.resize(cols);
    // Values beyond the last column go, so a column added there later does not show them. Rows
    // that are too short are left alone, since runFill and setCell lengthen them before writing.
    for (auto& [row, r] : rows_)
        if (r.values.size() > cols)
            r.values.resize(cols);
    mapFields();
    endResetModel();
}

void GridModel::mapFields()
{
    for (Column& c : columns_) {
        // Mapping starts afresh, so a column whose field is not in the current recordset ends at
        // -1 and shows only set values. With names differing only in case, the first one wins.
        c.fieldIndex = -1;
        if (!c.field.isEmpty()) {
            for (int k = 0; k < fieldNames_.size(); ++k)
                if (fieldNames_.at(k).compare(c.field, Qt::CaseInsensitive) == 0) {
                    c.fieldIndex = k;
                    break;
                }
        }
        // A type the window set is left as it is, decimals included. Otherwise a double field
        // gives a float column with -1 decimals, so 2.125 shows whole instead of being cut to two
        // places.
        if (!c.typeSet) {
            // Without a column setting, the field's own type; no field known yet: text.
            c.type = c.fieldIndex >= 0 ? cellTypeOfField(fieldTypes_.value(c.fieldIndex, db::dbText)) : CellTypeEdit;
            if (!c.decimalsSet)
                c.decimals = c.type == CellTypeFloat ? -1 : 2;
        }
    }
    // Hook results may depend on the fields and columns just mapped, so each stored row is filled
    // again when next asked for.
    for (auto& [row, r] : rows_)
        r.filled = false;
}

void GridModel::setColumnField(int col, const QString& field, db::RecordsetPtr recordset)
{
    // The column setters index columns_ directly, so col must be an existing column. The reset
    // below drops all row data, including pending edits, locks and the program's styles.
    columns_[col].field = field;
    // The rows are read again so that the column shows its field.
    reset(std::move(recordset));
}

void GridModel::setColumnHeader(int col, const QString& text)
{
    columns_[col].header = text;
    emitHeaderChanged(col);
}

void GridModel::setColumnType(int col, int type)
{
    columns_[col].type = type;
    columns_[col].typeSet = true;   // the window's own choice: the field's type no longer applies
    refill();
}

void GridModel::setColumnDecimals(int col, int decimals)
{
    // Decimals affect only the text made from a value, so the rows need no refill, just a repaint.
    // decimalsSet keeps mapFields from choosing them again.
    columns_[col].decimals = decimals;
    columns_[col].decimalsSet = true;
    // With no rows, rowCount_ - 1 would be -1 and the signal would carry an invalid index.
    if (rowCount_ > 0)
        emit dataChanged(index(0, col), index(rowCount_ - 1, col));
}

void GridModel::setColumnDecimal(int col, QChar separator)
{
    columns_[col].decimal = separator;
    if (rowCount_ > 0)
        emit dataChanged(index(0, col), index(rowCount_ - 1, col));
}

void GridModel::setColumnWidth(int col, double units) { columns_[col].width = units; }
void GridModel::setColumnHidden(int col, bool hidden) { columns_[col].hidden = hidden; }

void GridModel::setColumnLocked(int col, bool locked)
{
    columns_[col].locked = locked;
    if (rowCount_ > 0)
        emit dataChanged(index(0, col), index(rowCount_ - 1, col), {});
}

void GridModel::setColumnItalic(int col, bool italic)
{
    columns_[col].italic = italic;
    emitHeaderChanged(col);
}

void GridModel::reset(db::RecordsetPtr recordset)
{
    // Everything down to endResetModel happens inside one reset, so the view never asks for rows
    // while the counts, clone and field list disagree.
    beginResetModel();
    rows_.clear();
    rowCount_ = 0;
    total_ = 0;
    walker_.reset();
    walkerAt_ = -1;
    boundMode_ = bool(recordset);
    fieldNames_.clear();
    fieldTypes_.clear();
    if (recordset) {
        // A field's place in this list is also its index in fieldTypes_, in RowData::record and in
        // the recordset's value(k). The order must stay the same in all of them.
        for (const db::Field& f : recordset->FieldDefs()) {
            fieldNames_.append(f.Name);
            fieldTypes_.append(f.Type);
        }
        // The copy reads the rows on its own, so the source's current record never moves.
        walker_ = recordset->Clone();
        total_ = walker_->RecordCount();
        // Of 1000 records the grid first shows 256 rows while total_ stays 1000, and canFetchMore
        // reports the rest.
        rowCount_ = std::min(total_, FirstRows);
    }
    // Needs the names and types gathered above, and must run before the view asks for cells, as it
    // decides the cell types.
    mapFields();
    endResetModel();
}

void GridModel::clearRows()
{
    // Unlike a reset with null, this keeps the field names, the column mapping and boundMode_, so
    // bound() still gives the same answer for a grid emptied this way.
    beginResetModel();
    rows_.clear();
    rowCount_ = 0;
    total_ = 0;
    walker_.reset();
    walkerAt_ = -1;
    endResetModel();
}

void GridModel::setUnboundRows(int count)
{
    count = std::max(0, count);
    if (count == rowCount_)
        return;
    if (count > rowCount_) {
        // Both ends of the range are inclusive: growing from 3 to 5 rows announces rows 3 and 4.
        // No row data is made here; rowSlot creates it on first use.
        beginInsertRows({}, rowCount_, count - 1);
        rowCount_ = count;
        endInsertRows();
    } else {
        beginRemoveRows({}, count, rowCount_ - 1);
        // The map is ordered by row, so everything from the first removed row to the end can be
        // erased at once, with the edits and styles of those rows.
        rows_.erase(rows_.lower_bound(count), rows_.end());
        rowCount_ = count;
        endRemoveRows();
    }
}

bool GridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && walker_ && rowCount_ < total_;
}

// The rest of the rows come in one step: only their number is known, their values are read as
// they are shown, and the view lays itself out and paints once.
void GridModel::fetchMore(const QModelIndex& parent)
{
    // fetchUpTo and fetchAll call this without checking first. With nothing left to fetch the
    // range would end before it starts, which beginInsertRows does not accept.
    if (!canFetchMore(parent))
        return;
    beginInsertRows({}, rowCount_, total_ - 1);
    rowCount_ = total_;
    endInsertRows();
}

void GridModel::fetchUpTo(int count)
{
    if (walker_ && count > total_) {
        // Rows the recordset gained since (added through the source) join the grid.
        total_ = walker_->RecordCount();
    }
    // Any shortfall brings in all the remaining rows: asking for 300 with 256 shown and 1000
    // records gives 1000. If the recordset has fewer than count, the grid stops at its total.
    if (count > rowCount_)
        fetchMore({});
}

void GridModel::fetchAll()
{
    fetchMore({});
}

bool GridModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount_)
        return false;
    beginRemoveRows({}, row, row + count - 1);
    std::map<int, RowData> kept;
    // Map keys cannot be changed in place, so the map is rebuilt. Removing 3 rows from row 2 drops
    // rows 2 to 4, and row 5 becomes row 2 with its edits, locks and styles.
    for (auto& [r, data] : rows_) {
        if (r < row)
            kept.emplace(r, std::move(data));
        else if (r >= row + count)
            kept.emplace(r - count, std::move(data));
    }
    rows_ = std::move(kept);
    rowCount_ -= count;
    // Keeps the rows not fetched yet reachable: with 256 of 1000 shown, removing one leaves 255 of
    // 999. The total never falls below the rows in the grid.
    if (walker_)
        total_ = std::max(rowCount_, total_ - count);
    // Row numbers after the removed ones have shifted, so the next read must position the copy
    // again.
    walkerAt_ = -1;
    endRemoveRows();
    return true;
}

GridModel::RowData& GridModel::rowSlot(int row)
{
    auto it = rows_.find(row);
    if (it == rows_.end()) {
        // An unbound row starts as read and filled because there is no record to fetch. A bound
        // one starts as neither, which makes rowData load it.
        RowData r;
        // Unbound rows hold what the program writes; the fill hook runs on them at a refill only.
        r.read = !walker_;
        r.filled = !walker_;
        it = rows_.emplace(row, std::move(r)).first;
    }
    return it->second;
}

// Reads the records of a few rows from `row` on (the ones not read yet).
void GridModel::readRows(int row)
{
    // Done before any slot of this chunk is taken, since it erases map entries and would leave
    // references to them dangling.
    forgetFarRows(row);
    const int n = int(fieldNames_.size());
    // Asking for row 0 reads rows 0 to 63; asking for row 250 of 256 reads only the last six.
    const int end = std::min(rowCount_, row + ReadChunk);
    for (int r = row; r < end; ++r) {
        RowData& d = rowSlot(r);
        if (d.read)
            continue;
        try {
            // Moving to a row by number is needed only when the copy is not already there. In a
            // run of unread rows, MoveNext below keeps it in step; rows skipped above as already
            // read break the run.
            if (walkerAt_ != r)
                walker_->setAbsolutePosition(r);
            walkerAt_ = r;
            d.record.resize(n);
            for (int k = 0; k < n; ++k)
                d.record[k] = walker_->value(k);
        } catch (const db::Error&) {
            // A record deleted by another user shows empty.
            d.record.fill(QVariant(), n);
        }
        // Set even when reading failed, so a row that cannot be read is not tried again at every
        // paint.
        d.read = true;
        d.filled = false;
        // No step after the last row of the chunk, which could take the copy past its final
        // record.
        if (r + 1 < end) {
            try {
                walker_->MoveNext();
                walkerAt_ = r + 1;
            } catch (const db::Error&) {
                // An unknown position makes the next row be found by its number.
                walkerAt_ = -1;
            }
        }
    }
}

// A long list keeps only the rows near the one being read, and those holding the program's own
// settings or pending input.
void GridModel::forgetFarRows(int near)
{
    if (!walker_ || int(rows_.size()) < KeptRows)
        return;
    for (auto it = rows_.begin(); it != rows_.end();) {
        const RowData& r = it->second;
        // Only rows that can be rebuilt from the recordset and the hook may go. Input, locks, own
        // styles and kept values exist nowhere else.
        const bool plain = !r.kept && r.pending.isEmpty() && r.ownStyles.isEmpty() && r.locks.isEmpty();
        // KeptRows / 4 is 512: once 2048 rows are held, a read at row 3000 keeps plain rows 2488
        // to 3512 and drops the others.
        if (plain && std::abs(it->first - near) > KeptRows / 4)
            it = rows_.erase(it);
        else
            ++it;
    }
}

void GridModel::runFill(int row, RowData& r)
{
    // Marked before the hook runs: the hook may read cells of its own row, and with the flag still
    // false each read would start the hook again without end.
    r.filled = true;
    r.fillStyles.clear();
    // Clears what an earlier run of the hook left. A kept row holds the program's values in this
    // same list, so there nothing is cleared and the hook writes over it.
    if (!r.kept)
        r.values.clear();
    if (!fillHook)
        return;
    // RowFill::setValue ignores columns beyond the list's size, so the list must cover every
    // column before the hook starts.
    if (r.values.size() < columns_.size())
        r.values.resize(columns_.size());
    // Holds plain pointers into this row and the model, so a hook must not keep it after
    // returning.
    RowFill f;
    f.row_ = row + 1;
    f.record_ = &r.record;
    f.fieldNames_ = &fieldNames_;
    f.values_ = &r.values;
    f.styles_ = &r.fillStyles;
    f.model_ = this;
    fillHook(f);
}

GridModel::RowData& GridModel::rowData(int row)
{
    // The reference returned lasts only until the row is erased, and reading a distant row can do
    // that. Callers should finish with it before asking for other rows.
    RowData* r = &rowSlot(row);
    if (!r->read) {
        readRows(row);
        r = &rowSlot(row);
    }
    if (!r->filled)
        runFill(row, *r);
    return *r;
}

void GridModel::setFillHook(std::function<void(RowFill&)> hook)
{
    // An empty hook is allowed: the refill then makes rows that are not kept lose the old hook's
    // values and styles.
    fillHook = std::move(hook);
    refill();
}

void GridModel::refill()
{
    // Rows without data are created first. Left to later they would start as filled, and the hook
    // would never run on them.
    if (!walker_ && !boundMode_)
        for (int row = 0; row < rowCount_; ++row)
            rowSlot(row);
    for (auto& [row, r] : rows_)
        r.filled = false;
    if (rowCount_ > 0 && !columns_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount_ - 1, int(columns_.size()) - 1));
}

QVariant GridModel::cellValue(int row, int col) const
{
    if (row < 0 || row >= rowCount_ || col < 0 || col >= columns_.size())
        return QVariant();
    // Reading a cell may load records and run the hook, which changes the cache but not the grid's
    // contents as seen from outside; hence the cast in a const method.
    RowData& r = const_cast<GridModel*>(this)->rowData(row);
    auto p = r.pending.constFind(col);
    if (p != r.pending.constEnd())
        return *p;
    // An invalid entry means nothing was set for this column, so the record's field is used.
    if (col < r.values.size() && r.values.at(col).isValid())
        return r.values.at(col);
    const int field = columns_[col].fieldIndex;
    return field >= 0 ? r.record.value(field) : QVariant();
}
QString GridModel::cellText(int row, int col) const
{
    const QVariant v = cellValue(row, col);
    if (isNull(v))
        return QString();
    const Column& c = columns_[col];
    // Text the user typed waits as a string and is shown exactly as typed, not reformatted, until
    // writeRow turns it into the field's type.
    const bool typedText = v.typeId() == QMetaType::QString;
    switch (c.type) {
    case CellTypeDate:
        return typedText ? v.toString() : displayText(v, db::dbDate);
    case CellTypeFloat:
    case CellTypeNumber: {
        if (typedText)
            return v.toString();
        // 1234.5 with two decimals and a comma gives 1234,50; with -1 it gives 1234,5. Fifteen
        // significant digits hide binary noise, so 0.1 + 0.2 shows as 0,3.
        QString s = c.decimals < 0 ? QString::number(v.toDouble(), 'g', 15)
                                   : QString::number(v.toDouble(), 'f', c.decimals);
        return s.replace(QLatin1Char('.'), c.decimal);
    }
    case CellTypeInteger:
        // Halves round away from zero: 2.5 shows as 3 and -2.5 as -3.
        return typedText ? v.toString() : QString::number(qint64(std::llround(v.toDouble())));
    case CellTypeCheckBox:
        // Both forms end as "1" or "0", which data() compares for the check state. A null value
        // has already returned empty text, which shows as unchecked.
        if (typedText) {
            const QString u = v.toString().trimmed().toUpper();
            return (u == "1" || u == "-1" || u == "VRAI" || u == "TRUE" || u == "OUI") ? QStringLiteral("1")
                                                                                       : QStringLiteral("0");
        }
        return v.toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return displayText(v, db::dbText);
    }
}

GridModel::Style GridModel::cellStyle(int row, int col) const
{
    Style s;
    if (row < 0 || row >= rowCount_)
        return s;
    RowData& r = const_cast<GridModel*>(this)->rowData(row);
    // Copies only what a style sets, so a later layer can change the colour and leave an earlier
    // layer's bold in place.
    auto merge = [&s](const QHash<int, Style>& h, int key) {
        auto it = h.constFind(key);
        if (it == h.constEnd())
            return;
        if (it->fore) s.fore = it->fore;
        if (it->back) s.back = it->back;
        if (it->bold) s.bold = it->bold;
    };
    // Later layers win: the hook's row, the hook's cell, the program's row, the program's cell. A
    // row the program sets to not bold therefore overrides a cell the hook made bold.
    merge(r.fillStyles, -1);
    merge(r.fillStyles, col + 1);
    merge(r.ownStyles, -1);
    merge(r.ownStyles, col + 1);
    return s;
}

bool GridModel::cellLocked(int row, int col) const
{
    if (col < 0 || col >= columns_.size())
        return true;
    // Looked up without creating the row, so checking flags does not load records. A cell's own
    // lock, set or cleared, comes before the column's.
    auto r = rows_.find(row);
    if (r != rows_.end()) {
        auto it = r->second.locks.constFind(col);
        if (it != r->second.locks.constEnd())
            return *it;
    }
    return columns_[col].locked;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row(), col = index.column();
    const Column& c = columns_[col];
    switch (role) {
    case Qt::DisplayRole:
        // A check box column gives no display text, or the view would draw 1 or 0 beside the box.
        return c.type == CellTypeCheckBox ? QVariant() : QVariant(cellText(row, col));
    case Qt::EditRole:
        return cellText(row, col);
    case Qt::CheckStateRole:
        if (c.type == CellTypeCheckBox)
            return cellText(row, col) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
        // Views draw a check box for any valid value here, so other columns must return an invalid
        // one.
        return QVariant();
    case Qt::TextAlignmentRole:
        if (c.type == CellTypeFloat || c.type == CellTypeInteger || c.type == CellTypeNumber)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::ForegroundRole: {
        const Style s = cellStyle(row, col);
        return s.fore ? QVariant(*s.fore) : QVariant();
    }
    case Qt::BackgroundRole: {
        const Style s = cellStyle(row, col);
        return s.back ? QVariant(*s.back) : QVariant();
    }
    case Qt::FontRole: {
        const Style s = cellStyle(row, col);
        if (s.bold && *s.bold) {
            QFont f = grid_->font();
            f.setBold(true);
            return f;
        }
        return QVariant();
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Locks count only while the grid is protected. A read-only data source blocks every cell,
    // locked or not.
    bool editable = !(grid_->Protect() && cellLocked(index.row(), index.column()));
    if (editable && grid_->dataSource() && grid_->dataSource()->ReadOnly())
        editable = false;
    if (editable) {
        if (columns_[index.column()].type == CellTypeCheckBox)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    if (role == Qt::CheckStateRole) {
        const bool on = value.toInt() == Qt::Checked;
        // A ticked box is stored as -1, the same form writeRow uses for boolean fields.
        setCell(index.row(), index.column(), on ? -1 : 0, true);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    // Editor input stays a string; parsing waits for writeRow, where the field's type is known.
    setCell(index.row(), index.column(), value.toString(), true);
    return true;
}

void GridModel::setCell(int row, int col, const QVariant& value, bool byUser)
{
    if (row < 0 || row >= rowCount_ || col < 0 || col >= columns_.size())
        return;
    // cellText below asks for this same row, which is now read and filled, so nothing is loaded
    // and the reference stays good.
    RowData& r = rowData(row);
    if (bound() && columns_[col].fieldIndex >= 0) {
        // Leaving an editor without a change must not create an edit. A field of 12.504 shown as
        // 12,50 comes back as 12,50, and storing that would round the record. Once an edit is
        // pending, each new value replaces it, even one equal to the text shown. Check boxes are
        // left out because their text is 1 or 0 while the value written is -1 or 0.
        if (cellText(row, col) == QVariant(value).toString() && !r.pending.contains(col)
            && columns_[col].type != CellTypeCheckBox)
            return;
        r.pending.insert(col, value);
        grid_->setChangeMade(true);
    } else {
        if (r.values.size() < columns_.size())
            r.values.resize(columns_.size());
        r.values[col] = value;
        // Makes the row survive forgetFarRows and keeps its values when the hook runs again.
        r.kept = true;
        if (byUser)
            grid_->setChangeMade(true);
    }
    emit dataChanged(index(row, col), index(row, col));
    // Change tells the window of the user's own edits; what the program writes raises nothing,
    // so a handler may write other cells of the row without being called again.
    if (byUser)
        emit grid_->Change(col + 1, row + 1);
}

void GridModel::writeRow(int row, db::Recordset& rs)
{
    auto found = rows_.find(row);
    if (found == rows_.end() || found->second.pending.isEmpty())
        return;
    RowData& r = found->second;
    // The row number is used as the record's position, so rs must list its records in the same
    // order as the grid.
    rs.setAbsolutePosition(row);
    rs.Edit();
    try {
        for (auto it = r.pending.constBegin(); it != r.pending.constEnd(); ++it) {
            const Column& c = columns_[it.key()];
            const int type = fieldTypes_.value(c.fieldIndex, db::dbText);
            QVariant v = it.value();
            // Typed text is converted by the field's type. Other values pass as they are, except
            // that a boolean becomes -1 for anything but zero.
            if (v.typeId() == QMetaType::QString)
                v = parseTyped(v.toString(), type, c.field);
            else if (type == db::dbBoolean)
                v = v.toInt() != 0 ? -1 : 0;
            rs.setValue(fieldNames_.at(c.fieldIndex), v);
        }
        rs.Update();
    } catch (...) {
        // Ends the edit left open on the recordset before passing the error on. The pending values
        // are still in place, so the user's input is not lost.
        if (rs.EditMode() != db::dbEditNone)
            rs.CancelUpdate();
        throw;
    }
    // Read the record back as the database keeps it.
    const int n = int(fieldNames_.size());
    for (int k = 0; k < n; ++k)
        r.record[k] = rs.value(k);
    // A value set over a field column would hide the record just read back, so it is removed.
    // Columns without a field keep theirs.
    for (int c = 0; c < columns_.size() && c < r.values.size(); ++c)
        if (columns_[c].fieldIndex >= 0)
            r.values[c] = QVariant();
    // Cleared only after the update and the reading back have succeeded.
    r.pending.clear();
    // The hook may compute from fields that have just changed.
    r.filled = false;
    walkerAt_ = -1;
    emitRowChanged(row);
}

bool GridModel::hasPending(int row) const
{
    auto it = rows_.find(row);
    return it != rows_.end() && !it->second.pending.isEmpty();
}

bool GridModel::anyPending() const
{
    for (const auto& [row, r] : rows_)
        if (!r.pending.isEmpty())
            return true;
    return false;
}

QList<int> GridModel::pendingRows() const
{
    QList<int> out;
    // The map is ordered, so the rows come out in ascending order.
    for (const auto& [row, r] : rows_)
        if (!r.pending.isEmpty())
            out.append(row);
    return out;
}

void GridModel::setCellLock(int row, int col, bool lock)
{
    if (row < 0 || row >= rowCount_ || col < 0)
        return;
    // Locks are keyed by the 0-based column, unlike styles. One for a column not there yet is
    // stored, but the view is told only about existing columns.
    rowSlot(row).locks.insert(col, lock);
    if (col < columns_.size())
        emit dataChanged(index(row, col), index(row, col), {});
}

void GridModel::setOwnBold(int row, int col, bool bold)
{
    if (row < 0 || row >= rowCount_)
        return;
    rowSlot(row).ownStyles[col <= 0 ? -1 : col].bold = bold;
    // The style may belong to the whole row, so the whole row is repainted.
    emitRowChanged(row);
}

void GridModel::setOwnForeColor(int row, int col, const QColor& color)
{
    if (row < 0 || row >= rowCount_)
        return;
    rowSlot(row).ownStyles[col <= 0 ? -1 : col].fore = color;
    emitRowChanged(row);
}

void GridModel::emitRowChanged(int row)
{
    // An empty grid or a row outside it has no valid index to report, so nothing is sent.
    if (row >= 0 && row < rowCount_ && !columns_.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

void GridModel::emitHeaderChanged(int col)
{
    emit headerDataChanged(Qt::Horizontal, col, col);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers show numbers from 1, as Change reports them.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columns_.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return columns_[section].header;
    if (role == Qt::FontRole && columns_[section].italic) {
        QFont f = grid_->font();
        f.setItalic(true);
        return f;
    }
    return QVariant();
}

}  // namespace ui
