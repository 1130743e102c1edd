// Rows written by field name: defaults fill the fields not named, a refused row leaves nothing
// behind and the writer goes on with the next row.
#include "data/databases.h"
#include "data/names.h"
#include "data/rows.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(RowWriter, DefaultsRefusedRowsAndNulls)
{
    QTemporaryDir dir;
    auto database = data::createQuoteDatabase(dir.filePath(QStringLiteral("Q.MDB")));
    {
        data::RowWriter companies(*database, data::TSOC::Table);
        companies.add({{data::TSOC::CODE, QStringLiteral("ABC")}, {data::TSOC::LIB, QStringLiteral("Société ABC")}});
        EXPECT_THROW(companies.add({{data::TSOC::CODE, QStringLiteral("TOOLONG")}}), db::Error);
        // A second row under the same key is refused by the key.
        EXPECT_THROW(companies.add({{data::TSOC::CODE, QStringLiteral("abc")}}), db::Error);
        companies.add({{data::TSOC::CODE, QStringLiteral("XYZ")}, {data::TSOC::LIB, QVariant()}});
    }
    auto rs = database->OpenRecordset(QStringLiteral("select * from TSOC order by TSOC_CODE"), db::dbOpenSnapshot);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->value(data::TSOC::CODE).toString(), QStringLiteral("ABC"));
    // The deactivation mark takes its default, False.
    EXPECT_EQ(rs->value(data::TSOC::Desactive).toInt(), 0);
    EXPECT_TRUE(rs->value(data::TSOC::NSEQ).isNull());
    rs->MoveNext();
    EXPECT_EQ(rs->value(data::TSOC::CODE).toString(), QStringLiteral("XYZ"));
    EXPECT_TRUE(rs->value(data::TSOC::LIB).isNull());
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
}

TEST(RowWriter, UnknownFieldIsAnError)
{
    QTemporaryDir dir;
    auto database = data::createQuoteDatabase(dir.filePath(QStringLiteral("Q.MDB")));
    try {
        data::addRow(*database, data::TSOC::Table, {{QStringLiteral("TSOC_NOPE"), 1}});
        FAIL() << "a row with an unknown field was written";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), 3265);
    }
    auto rs = database->OpenRecordset(QStringLiteral("select * from TSOC"), db::dbOpenSnapshot);
    EXPECT_TRUE(rs->Eof());
}

}  // namespace
