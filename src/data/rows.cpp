/*
 * Writes rows by two routes. RowWriter keeps one table recordset open for its lifetime and adds
 * rows singly; insertRows bypasses recordsets and sends multi-row INSERT statements with bound
 * parameters.
 */
#include "data/rows.h"

#include <algorithm>

namespace data {

RowWriter::RowWriter(db::Database& database, const QString& table)
    : rs_(database.OpenRecordset(table, db::dbOpenTable))
{
}

RowWriter::~RowWriter()
{
    if (rs_)
        rs_->Close();
}

RowWriter& RowWriter::add(const RowValues& row)
{
    rs_->AddNew();
    try {
        for (const FieldValue& v : row)
            rs_->setValue(v.first, v.second);
        rs_->Update();
    } catch (...) {
        // Drops the half-filled row before passing the error on, so the recordset is not left in
        // the middle of an add.
        rs_->CancelUpdate();
        throw;
    }
    return *this;
}

void addRow(db::Database& database, const QString& table, const RowValues& row)
{
    RowWriter(database, table).add(row);
}

void insertRows(db::Database& database, const QString& table, const QStringList& fields, const QVector<QVariantList>& rows)
{
    if (rows.isEmpty() || fields.isEmpty())
        return;
    // Under the engine's limit of bound values per statement.
    const int perStatement = std::max(1, 900 / int(fields.size()));
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, fields.join(QStringLiteral(", ")));
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i)
        marks << QStringLiteral("?");
    const QString one = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    for (int start = 0; start < rows.size(); start += perStatement) {
        const int n = std::min(perStatement, int(rows.size()) - start);
        QStringList tuples;
        QVariantList params;
        for (int r = start; r < start + n; ++r) {
            tuples << one;
            // Marks are matched by position, so each row needs exactly one value per field, in the
            // order of fields.
            params += rows[r];
        }
        database.Execute(head + tuples.join(QStringLiteral(", ")), db::dbFailOnError, params);
    }
}

}  // namespace data
