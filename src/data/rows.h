// Writing rows into a table by field name, through a table recordset, so that every value passes
// the engine's checks (declared sizes, types) exactly as the program's own writes do. Used by the
// demo suite and by test fixtures.
#pragma once

#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <utility>

namespace data {

using FieldValue = std::pair<QString, QVariant>;  // field name, value (invalid QVariant = Null)
using RowValues = QVector<FieldValue>;

class RowWriter {
public:
    RowWriter(db::Database& database, const QString& table);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Adds one row; fields not named keep their default value (or Null).
    RowWriter& add(const RowValues& row);

private:
    db::RecordsetPtr rs_;
};

// One row, when only one is needed.
void addRow(db::Database& database, const QString& table, const RowValues& row);

// Many rows of the same fields written by a few statements of many rows each (a work table
// rebuilt from rows computed in memory), every value a bound parameter; the caller holds the
// transaction. Values are checked against the fields as any statement's are.
void insertRows(db::Database& database, const QString& table, const QStringList& fields, const QVector<QVariantList>& rows);

}  // namespace data
