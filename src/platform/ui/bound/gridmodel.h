// The table model behind BoundGrid: rows read from a copy of the data source's recordset as the
// view asks for them, values formatted by the column's cell type, pending edits kept per row until
// the row is written. Internal to the bound controls.
#pragma once

#include "platform/ui/bound/boundgrid.h"

#include <QAbstractTableModel>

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
    struct RowData {
        QVector<QVariant> record;          // every field of the record
        QVector<QVariant> values;          // per column
        QHash<int, Style> fillStyles;      // from the fill hook (key -1: the whole row)
        QHash<int, Style> ownStyles;       // set by the program
        QHash<int, QVariant> pending;      // per column: edits not written yet
        QHash<int, bool> locks;            // per column: cell locks
        bool filled = false;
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
    void fetchUpTo(int rows);                 // makes sure the first Rows rows are read
    void fetchAll();
    void setColumnCount(int cols);
    void mapFields();

    QVector<Column> columns;
    QVector<RowData> rows;
    std::function<void(RowFill&)> fillHook;

    RowData& rowData(int row);                // 0-based; runs the fill hook once
    QVariant cellValue(int row, int col) const;   // pending value first
    QString cellText(int row, int col) const;
    Style cellStyle(int row, int col) const;
    bool cellLocked(int row, int col) const;
    // Sets a cell as the user or the program writes it: bound field columns keep it pending.
    void setCell(int row, int col, const QVariant& value, bool byUser);
    // Writes Row's pending values into its record; throws db::Error.
    void writeRow(int row, db::Recordset& rs);
    void refill();
    void emitRowChanged(int row);
    void emitHeaderChanged(int col);

private:
    void readRecord(RowData& r);
    void runFill(int row, RowData& r);

    BoundGrid* grid_;
    db::RecordsetPtr walker_;
    bool atEnd_ = true;
    bool boundMode_ = false;
    QStringList fieldNames_;
    QVector<int> fieldTypes_;
};

}  // namespace ui
