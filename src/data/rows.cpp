#include "data/rows.h"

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
        rs_->CancelUpdate();
        throw;
    }
    return *this;
}

void addRow(db::Database& database, const QString& table, const RowValues& row)
{
    RowWriter(database, table).add(row);
}

}  // namespace data
