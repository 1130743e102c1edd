// The table model behind BoundGrid. Bound: the number of rows comes from the data source's
// recordset (its first rows at once, all of them at the first fetch), and the values of a row are
// read from a copy of the recordset only when the row is shown or asked for, a few rows at a
// time; rows read and left untouched are forgotten again when many were read, so a long list
// holds only what was lately shown. Values are formatted by the column's cell type; pending
// edits are kept per row until the row is written. Unbound: rows the program fills itself.
//
// The columns and rows are held here alone and changed through the setters below, each of which
// tells the view what changed. Internal to the bound controls.
#pragma once

#include "platform/ui/bound/boundgrid.h"

#include <QAbstractTableModel>

#include <map>

namespace ui {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Style = RowFill::Style;

    struct Column {
        QString field;
        QString header;
        int type = CellTypeEdit;
        // The window set the cell type: otherwise a bound column takes the type of its field.
        bool typeSet = false;
        // Decimals of a float or number column; -1: as many as the value has.
        int decimals = 2;
        bool decimalsSet = false;
        QChar decimal;
        double width = 8.0;
        bool hidden = false;
        bool locked = false;
        bool italic = false;
        int fieldIndex = -1;   // in the recordset, -1 when the column has no field
    };

    explicit GridModel(BoundGrid* grid);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    bool bound() const { return bool(walker_) || boundMode_; }
    void reset(db::RecordsetPtr recordset);   // null: unbound (or bound and empty)
    void clearRows();
    void setUnboundRows(int rows);
    void fetchUpTo(int rows);                 // makes sure the first Rows rows are in the grid
    void fetchAll();
    void setColumnCount(int cols);

    // --- columns (0-based); each setter tells the view ----------------------------------
    const Column& column(int col) const { return columns_[col]; }
    void setColumnField(int col, const QString& field, db::RecordsetPtr recordset);
    void setColumnHeader(int col, const QString& text);
    void setColumnType(int col, int type);
    void setColumnDecimals(int col, int decimals);
    void setColumnDecimal(int col, QChar separator);
    void setColumnWidth(int col, double units);
    void setColumnHidden(int col, bool hidden);
    void setColumnLocked(int col, bool locked);
    void setColumnItalic(int col, bool italic);

    // --- rows (0-based) ------------------------------------------------------------------
    std::function<void(RowFill&)> fillHook;
    void setFillHook(std::function<void(RowFill&)> hook);
    QVariant cellValue(int row, int col) const;   // pending value first
    QString cellText(int row, int col) const;
    Style cellStyle(int row, int col) const;
    bool cellLocked(int row, int col) const;
    void setCellLock(int row, int col, bool lock);
    // The program's own styles of a cell (col 0: the whole row; columns count from 1 here).
    void setOwnBold(int row, int col, bool bold);
    void setOwnForeColor(int row, int col, const QColor& color);
    // Sets a cell as the user or the program writes it: bound field columns keep it pending.
    void setCell(int row, int col, const QVariant& value, bool byUser);
    bool hasPending(int row) const;
    bool anyPending() const;
    QList<int> pendingRows() const;
    // Writes Row's pending values into its record; throws db::Error.
    void writeRow(int row, db::Recordset& rs);
    void refill();
    void emitRowChanged(int row);

private:
    struct RowData {
        QVector<QVariant> record;          // every field of the record
        QVector<QVariant> values;          // per column: set by the program or the fill hook
        QHash<int, Style> fillStyles;      // from the fill hook (key -1: the whole row)
        QHash<int, Style> ownStyles;       // set by the program
        QHash<int, QVariant> pending;      // per column: edits not written yet
        QHash<int, bool> locks;            // per column: cell locks
        bool read = false;                 // the record was read
        bool filled = false;               // the fill hook ran
        bool kept = false;                 // holds what the program set: never forgotten
    };

    RowData& rowData(int row);                // 0-based; reads the record, runs the fill hook once
    RowData& rowSlot(int row);                // the row's data, created empty
    void readRows(int row);
    void forgetFarRows(int near);
    void mapFields();
    void runFill(int row, RowData& r);
    void emitHeaderChanged(int col);

    BoundGrid* grid_;
    QVector<Column> columns_;
    std::map<int, RowData> rows_;             // rows read or changed, by row
    int rowCount_ = 0;                        // rows in the grid
    int total_ = 0;                           // rows of the recordset (bound)
    db::RecordsetPtr walker_;
    int walkerAt_ = -1;                       // the copy's position, when known
    bool boundMode_ = false;
    QStringList fieldNames_;
    QVector<int> fieldTypes_;
};

}  // namespace ui
