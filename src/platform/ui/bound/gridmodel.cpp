#include "platform/ui/bound/gridmodel.h"

#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"

#include <QFont>
#include <QLocale>

namespace ui {

namespace {

constexpr int FetchChunk = 256;

QChar defaultDecimal()
{
    const QString p = QLocale().decimalPoint();
    return p.isEmpty() ? QChar('.') : p.at(0);
}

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
    if (col >= 1 && col <= values_->size() && values_->at(col - 1).isValid())
        return values_->at(col - 1);
    return model_ ? model_->cellValue(row_ - 1, col - 1) : QVariant();
}
void RowFill::setValue(int col, const QVariant& value)
{
    if (col >= 1 && col <= values_->size())
        (*values_)[col - 1] = value;
}
void RowFill::setForeColor(int col, const QColor& color) { (*styles_)[col <= 0 ? -1 : col].fore = color; }
void RowFill::setBackColor(int col, const QColor& color) { (*styles_)[col <= 0 ? -1 : col].back = color; }
void RowFill::setBold(int col, bool bold) { (*styles_)[col <= 0 ? -1 : col].bold = bold; }

// ---------------------------------------------------------------------------------------------

GridModel::GridModel(BoundGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows.size()); }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns.size()); }

void GridModel::setColumnCount(int cols)
{
    cols = std::max(0, cols);
    if (cols == columns.size())
        return;
    beginResetModel();
    const QChar dec = defaultDecimal();
    while (columns.size() < cols) {
        Column c;
        c.decimal = dec;
        columns.append(c);
    }
    columns.resize(cols);
    for (RowData& r : rows)
        r.values.resize(cols);
    mapFields();
    endResetModel();
}

void GridModel::mapFields()
{
    for (Column& c : columns) {
        c.fieldIndex = -1;
        if (!c.field.isEmpty()) {
            for (int k = 0; k < fieldNames_.size(); ++k)
                if (fieldNames_.at(k).compare(c.field, Qt::CaseInsensitive) == 0) {
                    c.fieldIndex = k;
                    break;
                }
        }
        if (!c.typeSet) {
            // Without a column setting, the field's own type; no field known yet: text.
            c.type = c.fieldIndex >= 0 ? cellTypeOfField(fieldTypes_.value(c.fieldIndex, db::dbText)) : CellTypeEdit;
            if (!c.decimalsSet)
                c.decimals = c.type == CellTypeFloat ? -1 : 2;
        }
    }
    for (RowData& r : rows)
        r.filled = false;
}

void GridModel::reset(db::RecordsetPtr recordset)
{
    beginResetModel();
    rows.clear();
    walker_.reset();
    atEnd_ = true;
    boundMode_ = bool(recordset);
    fieldNames_.clear();
    fieldTypes_.clear();
    if (recordset) {
        for (const db::Field& f : recordset->FieldDefs()) {
            fieldNames_.append(f.Name);
            fieldTypes_.append(f.Type);
        }
        // The copy reads ahead on its own, so the source's current record never moves.
        walker_ = recordset->Clone();
        if (!(walker_->Bof() && walker_->Eof())) {
            walker_->MoveFirst();
            atEnd_ = walker_->Eof();
        }
    }
    mapFields();
    endResetModel();
}

void GridModel::clearRows()
{
    beginResetModel();
    rows.clear();
    walker_.reset();
    atEnd_ = true;
    endResetModel();
}

void GridModel::setUnboundRows(int count)
{
    count = std::max(0, count);
    if (count == rows.size())
        return;
    if (count > rows.size()) {
        beginInsertRows({}, int(rows.size()), count - 1);
        while (rows.size() < count) {
            RowData r;
            r.values.resize(columns.size());
            r.filled = true;
            rows.append(r);
        }
        endInsertRows();
    } else {
        beginRemoveRows({}, count, int(rows.size()) - 1);
        rows.resize(count);
        endRemoveRows();
    }
}

bool GridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && walker_ && !atEnd_;
}

void GridModel::readRecord(RowData& r)
{
    const int n = int(fieldNames_.size());
    r.record.resize(n);
    for (int k = 0; k < n; ++k)
        r.record[k] = walker_->value(k);
    // Bound columns read the record itself; values holds only what the program or the fill hook
    // put in a row, so a long list keeps one copy of its data.
    r.values.clear();
}

void GridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    QVector<RowData> batch;
    batch.reserve(FetchChunk);
    while (!atEnd_ && batch.size() < FetchChunk) {
        RowData r;
        readRecord(r);
        batch.append(std::move(r));
        walker_->MoveNext();
        atEnd_ = walker_->Eof();
    }
    if (batch.isEmpty())
        return;
    beginInsertRows({}, int(rows.size()), int(rows.size() + batch.size()) - 1);
    rows.append(std::move(batch));
    endInsertRows();
}

bool GridModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rows.size())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    rows.remove(row, count);
    endRemoveRows();
    return true;
}

void GridModel::fetchUpTo(int count)
{
    while (rows.size() < count && canFetchMore({}))
        fetchMore({});
}

void GridModel::fetchAll()
{
    while (canFetchMore({}))
        fetchMore({});
}

void GridModel::runFill(int row, RowData& r)
{
    r.filled = true;
    r.fillStyles.clear();
    if (!fillHook)
        return;
    if (r.values.size() < columns.size())
        r.values.resize(columns.size());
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
    RowData& r = rows[row];
    if (!r.filled)
        runFill(row, r);
    return r;
}

void GridModel::refill()
{
    for (RowData& r : rows)
        r.filled = false;
    if (!rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows.size()) - 1, int(columns.size()) - 1));
}

QVariant GridModel::cellValue(int row, int col) const
{
    if (row < 0 || row >= rows.size() || col < 0 || col >= columns.size())
        return QVariant();
    RowData& r = const_cast<GridModel*>(this)->rowData(row);
    auto p = r.pending.constFind(col);
    if (p != r.pending.constEnd())
        return *p;
    if (col < r.values.size() && r.values.at(col).isValid())
        return r.values.at(col);
    const int field = columns[col].fieldIndex;
    return field >= 0 ? r.record.value(field) : QVariant();
}

QString GridModel::cellText(int row, int col) const
{
    const QVariant v = cellValue(row, col);
    if (isNull(v))
        return QString();
    const Column& c = columns[col];
    const bool typedText = v.typeId() == QMetaType::QString;
    switch (c.type) {
    case CellTypeDate:
        return typedText ? v.toString() : displayText(v, db::dbDate);
    case CellTypeFloat:
    case CellTypeNumber: {
        if (typedText)
            return v.toString();
        QString s = c.decimals < 0 ? QString::number(v.toDouble(), 'g', 15)
                                   : QString::number(v.toDouble(), 'f', c.decimals);
        return s.replace(QLatin1Char('.'), c.decimal);
    }
    case CellTypeInteger:
        return typedText ? v.toString() : QString::number(qint64(std::llround(v.toDouble())));
    case CellTypeCheckBox:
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
    if (row < 0 || row >= rows.size())
        return s;
    RowData& r = const_cast<GridModel*>(this)->rowData(row);
    auto merge = [&s](const QHash<int, Style>& h, int key) {
        auto it = h.constFind(key);
        if (it == h.constEnd())
            return;
        if (it->fore) s.fore = it->fore;
        if (it->back) s.back = it->back;
        if (it->bold) s.bold = it->bold;
    };
    merge(r.fillStyles, -1);
    merge(r.fillStyles, col + 1);
    merge(r.ownStyles, -1);
    merge(r.ownStyles, col + 1);
    return s;
}

bool GridModel::cellLocked(int row, int col) const
{
    if (col < 0 || col >= columns.size())
        return true;
    if (row >= 0 && row < rows.size()) {
        auto it = rows[row].locks.constFind(col);
        if (it != rows[row].locks.constEnd())
            return *it;
    }
    return columns[col].locked;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row(), col = index.column();
    const Column& c = columns[col];
    switch (role) {
    case Qt::DisplayRole:
        return c.type == CellTypeCheckBox ? QVariant() : QVariant(cellText(row, col));
    case Qt::EditRole:
        return cellText(row, col);
    case Qt::CheckStateRole:
        if (c.type == CellTypeCheckBox)
            return cellText(row, col) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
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
    bool editable = !(grid_->Protect() && cellLocked(index.row(), index.column()));
    if (editable && grid_->dataSource() && grid_->dataSource()->ReadOnly())
        editable = false;
    if (editable) {
        if (columns[index.column()].type == CellTypeCheckBox)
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
        setCell(index.row(), index.column(), on ? -1 : 0, true);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    setCell(index.row(), index.column(), value.toString(), true);
    return true;
}

void GridModel::setCell(int row, int col, const QVariant& value, bool byUser)
{
    if (row < 0 || row >= rows.size() || col < 0 || col >= columns.size())
        return;
    RowData& r = rowData(row);
    if (bound() && columns[col].fieldIndex >= 0) {
        if (cellText(row, col) == QVariant(value).toString() && !r.pending.contains(col)
            && columns[col].type != CellTypeCheckBox)
            return;
        r.pending.insert(col, value);
        grid_->setChangeMade(true);
    } else {
        if (r.values.size() < columns.size())
            r.values.resize(columns.size());
        r.values[col] = value;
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
    RowData& r = rows[row];
    if (r.pending.isEmpty())
        return;
    rs.setAbsolutePosition(row);
    rs.Edit();
    try {
        for (auto it = r.pending.constBegin(); it != r.pending.constEnd(); ++it) {
            const Column& c = columns[it.key()];
            const int type = fieldTypes_.value(c.fieldIndex, db::dbText);
            QVariant v = it.value();
            if (v.typeId() == QMetaType::QString)
                v = parseTyped(v.toString(), type, c.field);
            else if (type == db::dbBoolean)
                v = v.toInt() != 0 ? -1 : 0;
            rs.setValue(fieldNames_.at(c.fieldIndex), v);
        }
        rs.Update();
    } catch (...) {
        if (rs.EditMode() != db::dbEditNone)
            rs.CancelUpdate();
        throw;
    }
    // Read the record back as the database keeps it.
    const int n = int(fieldNames_.size());
    for (int k = 0; k < n; ++k)
        r.record[k] = rs.value(k);
    for (int c = 0; c < columns.size() && c < r.values.size(); ++c)
        if (columns[c].fieldIndex >= 0)
            r.values[c] = QVariant();
    r.pending.clear();
    r.filled = false;
    emitRowChanged(row);
}

void GridModel::emitRowChanged(int row)
{
    if (row >= 0 && row < rows.size() && !columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(columns.size()) - 1));
}

void GridModel::emitHeaderChanged(int col)
{
    emit headerDataChanged(Qt::Horizontal, col, col);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return columns[section].header;
    if (role == Qt::FontRole && columns[section].italic) {
        QFont f = grid_->font();
        f.setItalic(true);
        return f;
    }
    return QVariant();
}

}  // namespace ui
