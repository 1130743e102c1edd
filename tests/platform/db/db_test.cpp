// Databases: files, table definitions, structure changes, saved queries, statements,
// transactions, errors and the quoting functions.
#include "fixture.h"

#include "platform/db/backend.h"
#include "support/log_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>
#include <stdexcept>

#include <sqlite3.h>

using namespace db;
using kxtest::DbTest;

namespace {

// Adds one ready-made customer table to the common fixture, which supplies create, path, field and
// index. Most tests below start from this table and count on its exact contents.
class DatabaseTest : public DbTest {
protected:
    // Leaves two rows: DUP, valid, 1500.5, and MAR, not valid, 200; their telephone and creation
    // date stay Null. Many tests count these rows or pick one through TCLI_VALIDE, so changing
    // them changes expected results far below. It creates test.mdb, so a test can call it only
    // once.
    DatabasePtr makeCustomers()
    {
        DatabasePtr d = create();
        TableDef t = d->CreateTableDef(QStringLiteral("TCLI"));
        t.AppendField(field(QStringLiteral("TCLI_CODE"), dbText, 10));
        t.AppendField(field(QStringLiteral("TCLI_NOM"), dbText, 40));
        t.AppendField(field(QStringLiteral("TCLI_TEL"), dbText, 20));
        t.AppendField(field(QStringLiteral("TCLI_CA"), dbDouble));
        t.AppendField(field(QStringLiteral("TCLI_VALIDE"), dbBoolean));
        t.AppendField(field(QStringLiteral("TCLI_DATCRE"), dbDate));
        t.AppendIndex(index(QStringLiteral("PrimaryKey"), {QStringLiteral("TCLI_CODE")}, true));
        // Neither primary nor unique, so two customers may share a name. The index test relies on
        // this when it gives both rows the same one.
        t.AppendIndex(index(QStringLiteral("NTX_NOM"), {QStringLiteral("TCLI_NOM")}));
        // Until this call the definition is only an object in memory; Append creates the table,
        // after which the inserts can run.
        d->TableDefs().Append(t);
        d->Execute(QStringLiteral("INSERT INTO TCLI (TCLI_CODE, TCLI_NOM, TCLI_CA, TCLI_VALIDE) VALUES ('DUP', 'Dupont', 1500.5, True)"));
        d->Execute(QStringLiteral("INSERT INTO TCLI (TCLI_CODE, TCLI_NOM, TCLI_CA, TCLI_VALIDE) VALUES ('MAR', 'Martin', 200, False)"));
        return d;
    }
};

TEST_F(DatabaseTest, OpenReportsMissingFilesAndNonDatabases)
{
    EXPECT_DB_ERROR(DBEngine::OpenDatabase(path(QStringLiteral("absent.mdb"))), 3024);
    QFile f(path(QStringLiteral("texte.mdb")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Ceci n'est pas une base de données, mais un texte assez long pour le montrer.\n");
    // Closing flushes the text to the disk; otherwise the engine could meet an empty file instead
    // of one with the wrong content.
    f.close();
    // Written out instead of using the macro because the description is checked as well as the
    // number: the user must be told which file is at fault.
    try {
        DBEngine::OpenDatabase(path(QStringLiteral("texte.mdb")));
        ADD_FAILURE() << "a text file opened as a database";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 3343);
        EXPECT_TRUE(e.description().contains(QStringLiteral("texte.mdb")));
    }
}

TEST_F(DatabaseTest, CreateRefusesAnExistingFileAndNamesItself)
{
    DatabasePtr d = create();
    // The name is the absolute path, however the file was given. Another object can thus be opened
    // on it without knowing the current folder.
    EXPECT_EQ(d->Name(), QFileInfo(path(QStringLiteral("test.mdb"))).absoluteFilePath());
    EXPECT_EQ(d->Version(), QStringLiteral("4.0"));
    // The same default name a second time: an existing file is refused, not overwritten.
    EXPECT_DB_ERROR(create(), 3204);
    EXPECT_DB_ERROR(DBEngine::CreateDatabase(path(QStringLiteral("nowhere/x.mdb"))), 3044);
    d->Close();
    EXPECT_FALSE(d->isOpen());
    // This database has no TCLI table, so 3420 and not 3078 shows that the closed state is tested
    // before the statement is looked at.
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("delete * from TCLI")), 3420);
    DBEngine::Idle(dbFreeLocks);  // harmless at any time
}

TEST_F(DatabaseTest, TableDefsListTablesWithTheirFieldsAndIndexes)
{
    DatabasePtr d = makeCustomers();
    // A reference to the collection that belongs to d, so a later Refresh through it is seen here,
    // and d must outlive it.
    TableDefCollection& defs = d->TableDefs();
    ASSERT_EQ(defs.Count(), 1);  // the hidden description tables are not listed
    EXPECT_EQ(defs[0].Name(), QStringLiteral("TCLI"));
    // Exists ignores case, as lookups by name do; ExistsExact is there for callers who need the
    // spelling as stored.
    EXPECT_TRUE(defs.Exists(QStringLiteral("tcli")));
    EXPECT_TRUE(defs.ExistsExact(QStringLiteral("TCLI")));
    EXPECT_FALSE(defs.ExistsExact(QStringLiteral("tcli")));
    // The hidden tables are kept out of lookups by name as well as out of the count.
    EXPECT_FALSE(defs.Exists(QStringLiteral("MSysKxFields")));

    const TableDef& t = defs[QStringLiteral("tcli")];
    ASSERT_EQ(t.Fields().size(), 6);
    EXPECT_EQ(t.field(QStringLiteral("TCLI_TEL")).Type, dbText);
    EXPECT_EQ(t.field(QStringLiteral("TCLI_TEL")).Size, 20);
    EXPECT_EQ(t.field(QStringLiteral("TCLI_VALIDE")).Type, dbBoolean);
    EXPECT_EQ(t.field(QStringLiteral("TCLI_DATCRE")).Type, dbDate);
    // Positions count from zero in the order of appending: code 0, name 1, telephone 2, turnover
    // 3.
    EXPECT_EQ(t.Fields()[3].OrdinalPosition, 3);
    // A missing index gives a null pointer, whereas a missing field or table raises 3265. Code
    // that looks up an index has to test the pointer.
    ASSERT_NE(t.index(QStringLiteral("PrimaryKey")), nullptr);
    EXPECT_TRUE(t.index(QStringLiteral("PrimaryKey"))->Primary);
    ASSERT_NE(t.index(QStringLiteral("NTX_NOM")), nullptr);
    EXPECT_EQ(t.index(QStringLiteral("NTX_NOM"))->Fields, QStringList{QStringLiteral("TCLI_NOM")});
    EXPECT_DB_ERROR(t.field(QStringLiteral("TCLI_ABSENT")), 3265);
    EXPECT_DB_ERROR(defs[QStringLiteral("TABSENT")], 3265);

    // A table made elsewhere appears after Refresh (and by name at once).
    d->Execute(QStringLiteral("CREATE TABLE TAUTRE (A INTEGER, B VARCHAR(12))"));
    EXPECT_TRUE(defs.Exists(QStringLiteral("TAUTRE")));
    // The length comes from the VARCHAR(12) of the statement, as this table was not described
    // through a TableDef.
    EXPECT_EQ(defs[QStringLiteral("TAUTRE")].field(QStringLiteral("B")).Size, 12);
    defs.Refresh();
    // Only after Refresh does the count include the table made by the statement: TCLI and TAUTRE.
    EXPECT_EQ(defs.Count(), 2);
}

TEST_F(DatabaseTest, TheDescriptionsSurviveReopening)
{
    {
        // Nothing closes this database explicitly; leaving the block drops the last reference, and
        // the file is then opened afresh below.
        DatabasePtr d = create();
        TableDef t = d->CreateTableDef(QStringLiteral("TSOC"));
        Field code = field(QStringLiteral("TSOC_CODE"), dbText, 3);
        // Settings that differ from a plain text field, so that a description lost on the way to
        // the file would show after reopening.
        code.AllowZeroLength = false;
        code.Required = true;
        t.AppendField(code);
        Field lib = field(QStringLiteral("TSOC_LIB"), dbText, 255);
        // A default is the text of an expression: these are two quote characters that stand for an
        // empty string, not an empty QString.
        lib.DefaultValue = QStringLiteral("\"\"");
        t.AppendField(lib);
        t.AppendField(field(QStringLiteral("TSOC_NSEQ"), dbLong));
        t.AppendField(field(QStringLiteral("TSOC_NOTE"), dbMemo));
        t.AppendIndex(index(QStringLiteral("PrimaryKey"), {QStringLiteral("TSOC_CODE")}, true));
        d->TableDefs().Append(t);
    }
    // What follows can only come from the file. Text of a given size and memo, for instance, must
    // still be told apart.
    DatabasePtr d = DBEngine::OpenDatabase(path(QStringLiteral("test.mdb")));
    const TableDef& t = d->TableDefs()[QStringLiteral("TSOC")];
    EXPECT_EQ(t.field(QStringLiteral("TSOC_CODE")).Size, 3);
    EXPECT_FALSE(t.field(QStringLiteral("TSOC_CODE")).AllowZeroLength);
    EXPECT_TRUE(t.field(QStringLiteral("TSOC_CODE")).Required);
    EXPECT_EQ(t.field(QStringLiteral("TSOC_LIB")).DefaultValue.toString(), QStringLiteral("\"\""));
    EXPECT_EQ(t.field(QStringLiteral("TSOC_NOTE")).Type, dbMemo);
    EXPECT_EQ(t.field(QStringLiteral("TSOC_NSEQ")).Type, dbLong);
}

TEST_F(DatabaseTest, AppendingATableTwiceOrWithBadFieldsFails)
{
    DatabasePtr d = makeCustomers();
    // Spelled in small letters to show that table names clash whatever their case. CreateTableDef
    // itself accepts the name; the clash is found by Append.
    TableDef again = d->CreateTableDef(QStringLiteral("tcli"));
    again.AppendField(field(QStringLiteral("X"), dbLong));
    EXPECT_DB_ERROR(d->TableDefs().Append(again), 3010);
    TableDef empty = d->CreateTableDef(QStringLiteral("TVIDE"));
    // A table needs at least one field, and this too is checked only when it is appended.
    EXPECT_DB_ERROR(d->TableDefs().Append(empty), 3264);
    TableDef twice = d->CreateTableDef(QStringLiteral("TDOUBLE"));
    twice.AppendField(field(QStringLiteral("A"), dbLong));
    // A double field is refused at once, while the definition is still in memory, and again
    // without regard to case.
    EXPECT_DB_ERROR(twice.AppendField(field(QStringLiteral("a"), dbText)), 3191);
    TableDef badIndex = d->CreateTableDef(QStringLiteral("TIDX"));
    badIndex.AppendField(field(QStringLiteral("A"), dbLong));
    // Here the unknown field B goes unnoticed: a definition in memory may receive its indexes
    // before all its fields, so the names are checked when the table is appended.
    badIndex.AppendIndex(index(QStringLiteral("I"), {QStringLiteral("B")}));
    EXPECT_DB_ERROR(d->TableDefs().Append(badIndex), 3265);
    EXPECT_FALSE(d->TableDefs().Exists(QStringLiteral("TIDX")));  // all or nothing
}

// Every type the structure update adds to a table that already has rows.
TEST_F(DatabaseTest, AddingAFieldToAFilledTableWorksForEveryType)
{
    // One field to add, with the value expected on rows that existed before it. An invalid
    // QVariant means no default, or Null when read.
    struct Case {
        const char* name;
        int type;
        int size;
        int attributes;
        QVariant defaultValue;
        QVariant expectedOnOldRows;
    };
    // The cases build on each other, since each adds its field to the same table. The counter
    // comes last so that its rebuild has all the other types to carry over.
    const Case cases[] = {
        {"F_BOOL", dbBoolean, 0, 0, QStringLiteral("False"), 0},
        {"F_LONG", dbLong, 0, 0, QVariant(), QVariant()},
        {"F_INT", dbInteger, 0, 0, 0, 0},
        {"F_DBL", dbDouble, 0, 0, QVariant(), QVariant()},
        {"F_CUR", dbCurrency, 0, 0, QVariant(), QVariant()},
        {"F_DATE", dbDate, 0, 0, QVariant(), QVariant()},
        {"F_TEXT", dbText, 255, 0, QStringLiteral("\"\""), QStringLiteral("")},
        {"F_MEMO", dbMemo, 0, 0, QVariant(), QVariant()},
        {"F_AUTO", dbLong, 0, dbAutoIncrField, QVariant(), 1},
    };
    DatabasePtr d = makeCustomers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Appending to a definition taken from the database's own collection changes the table at
        // once, with no call to Append on the collection.
        TableDef& t = d->TableDefs()[QStringLiteral("TCLI")];
        Field f = field(QString::fromLatin1(c.name), c.type, c.size, c.attributes);
        // F_TEXT shows the default being evaluated: the two quote characters become an empty
        // string on the old rows, while F_LONG, without a default, leaves them Null.
        f.DefaultValue = c.defaultValue;
        t.AppendField(f);
        EXPECT_TRUE(t.hasField(QString::fromLatin1(c.name)));
        d->TableDefs().Refresh();
        // Looked up again after Refresh, so the checks bear on what was stored and not on the
        // definition just changed in memory.
        const TableDef& again = d->TableDefs()[QStringLiteral("TCLI")];
        ASSERT_TRUE(again.hasField(QString::fromLatin1(c.name)));
        EXPECT_EQ(again.field(QString::fromLatin1(c.name)).Type, c.type);
        RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TCLI order by TCLI_CODE"));
        ASSERT_EQ(rs->RecordCount(), 2);
        // The recordset opens on DUP, the first code in order. For F_AUTO this row must read 1, as
        // the counter numbers the rows already present.
        EXPECT_EQ(rs->value(QStringLiteral("TCLI_NOM")).toString(), QStringLiteral("Dupont"));
        EXPECT_EQ(rs->value(QString::fromLatin1(c.name)), c.expectedOnOldRows);
    }
    // The rebuild for the counter kept the rows, the indexes and the sizes.
    const TableDef& t = d->TableDefs()[QStringLiteral("TCLI")];
    EXPECT_TRUE(t.field(QStringLiteral("F_AUTO")).isAutoIncrement());
    EXPECT_EQ(t.field(QStringLiteral("TCLI_TEL")).Size, 20);
    ASSERT_NE(t.index(QStringLiteral("PrimaryKey")), nullptr);
    // The primary key must still refuse a duplicate after the rebuild, not merely be listed among
    // the indexes.
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("INSERT INTO TCLI (TCLI_CODE) VALUES ('DUP')")), 3022);
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TCLI"));
    rs->AddNew();
    rs->setValue(QStringLiteral("TCLI_CODE"), QStringLiteral("NEW"));
    rs->Update();
    // Update does not leave the recordset on the new row, so the bookmark of the last change is
    // used to reach it.
    rs->setBookmark(rs->LastModified());
    // The two old rows took 1 and 2 when the counter was added, so the new one gets 3.
    EXPECT_EQ(rs->value(QStringLiteral("F_AUTO")).toInt(), 3);
    EXPECT_EQ(rs->value(QStringLiteral("F_BOOL")).toInt(), 0);
    // A table can hold only one counter. The next line shows that an existing field name is
    // refused on a live table too, whatever its case.
    EXPECT_DB_ERROR(d->TableDefs()[QStringLiteral("TCLI")].AppendField(field(QStringLiteral("F_AUTO2"), dbLong, 0, dbAutoIncrField)), 3000);
    EXPECT_DB_ERROR(d->TableDefs()[QStringLiteral("TCLI")].AppendField(field(QStringLiteral("tcli_nom"), dbText)), 3191);
}

TEST_F(DatabaseTest, AnAutoNumberWithAnotherDeclaredKeyKeepsThatKeyUnique)
{
    DatabasePtr d = create();
    TableDef t = d->CreateTableDef(QStringLiteral("TVIS"));
    // The counter is not part of the declared key. The table must therefore number its rows and,
    // separately, keep the pair of client code and number unique.
    t.AppendField(field(QStringLiteral("TVIS_NumLig"), dbLong, 0, dbAutoIncrField));
    t.AppendField(field(QStringLiteral("TVIS_CODCLI"), dbText, 10));
    t.AppendField(field(QStringLiteral("TVIS_NUM"), dbLong));
    t.AppendIndex(index(QStringLiteral("PrimaryKey"), {QStringLiteral("TVIS_CODCLI"), QStringLiteral("TVIS_NUM")}, true));
    d->TableDefs().Append(t);
    d->Execute(QStringLiteral("INSERT INTO TVIS (TVIS_CODCLI, TVIS_NUM) VALUES ('A', 1)"));
    d->Execute(QStringLiteral("INSERT INTO TVIS (TVIS_CODCLI, TVIS_NUM) VALUES ('A', 2)"));
    // Key text is compared without case, so a with 2 collides with the row A with 2.
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("INSERT INTO TVIS (TVIS_CODCLI, TVIS_NUM) VALUES ('a', 2)")), 3022);
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TVIS order by TVIS_NumLig"));
    rs->MoveLast();
    EXPECT_EQ(rs->value(QStringLiteral("TVIS_NumLig")).toInt(), 2);
    // Counters never reuse a number, even after the last row went.
    d->Execute(QStringLiteral("delete * from TVIS where TVIS_NUM = 2"));
    // The next number is 3: neither the deleted row's 2 is given again, nor did the refused insert
    // above use one up.
    d->Execute(QStringLiteral("INSERT INTO TVIS (TVIS_CODCLI, TVIS_NUM) VALUES ('B', 1)"));
    // Runs the query again so that the recordset takes in the deletion and the insertion made
    // since it was opened.
    rs->Requery();
    rs->MoveLast();
    EXPECT_EQ(rs->value(QStringLiteral("TVIS_NumLig")).toInt(), 3);
    // The declared index is still the one reported as primary, although the table also has a
    // counter.
    EXPECT_TRUE(d->TableDefs()[QStringLiteral("TVIS")].index(QStringLiteral("PrimaryKey"))->Primary);
}

TEST_F(DatabaseTest, AnIndexAppendedToAnExistingTableIsUsedAndNamed)
{
    DatabasePtr d = makeCustomers();
    // A definition from the live collection, so each AppendIndex below acts on the file
    // immediately.
    TableDef& t = d->TableDefs()[QStringLiteral("TCLI")];
    t.AppendIndex(index(QStringLiteral("NTX_TEL"), {QStringLiteral("TCLI_TEL")}));
    EXPECT_NE(t.index(QStringLiteral("NTX_TEL")), nullptr);
    // A name already used gives 3284, and a second primary key 3283 even under a new name.
    EXPECT_DB_ERROR(t.AppendIndex(index(QStringLiteral("NTX_TEL"), {QStringLiteral("TCLI_TEL")})), 3284);
    EXPECT_DB_ERROR(t.AppendIndex(index(QStringLiteral("PK2"), {QStringLiteral("TCLI_TEL")}, true)), 3283);
    // A unique index over duplicates is refused and leaves nothing behind.
    d->Execute(QStringLiteral("UPDATE TCLI SET TCLI_NOM = 'Même'"));
    // The last two arguments ask for a unique index that is not primary. Both rows now hold the
    // same name, so building it fails as a duplicate insert would.
    EXPECT_DB_ERROR(t.AppendIndex(index(QStringLiteral("NTX_NOMU"), {QStringLiteral("TCLI_NOM")}, false, true)), 3022);
    d->TableDefs().Refresh();
    // Checked after Refresh, so that neither the file nor the definition in memory can still carry
    // the refused index.
    EXPECT_EQ(d->TableDefs()[QStringLiteral("TCLI")].index(QStringLiteral("NTX_NOMU")), nullptr);
}

TEST_F(DatabaseTest, DroppingATableForgetsItsDescription)
{
    DatabasePtr d = makeCustomers();
    // Goes by name and removes the stored description with the table. A second call raises 3265,
    // unlike DeleteQueryDef, which accepts a missing name.
    d->TableDefs().Delete(QStringLiteral("TCLI"));
    EXPECT_FALSE(d->TableDefs().Exists(QStringLiteral("TCLI")));
    EXPECT_DB_ERROR(d->TableDefs().Delete(QStringLiteral("TCLI")), 3265);
    // The same name again, with a single field and no index. If anything of the old description
    // had stayed, the old fields or PrimaryKey would turn up here.
    TableDef t = d->CreateTableDef(QStringLiteral("TCLI"));
    t.AppendField(field(QStringLiteral("TCLI_CODE"), dbText, 5));
    d->TableDefs().Append(t);
    d->TableDefs().Refresh();
    EXPECT_EQ(d->TableDefs()[QStringLiteral("TCLI")].Fields().size(), 1);
    EXPECT_EQ(d->TableDefs()[QStringLiteral("TCLI")].index(QStringLiteral("PrimaryKey")), nullptr);
}

TEST_F(DatabaseTest, SavedQueriesAreKeptAsTextAndAsAView)
{
    DatabasePtr d = makeCustomers();
    // Uses the & operator and the True constant, so the stored view has to give these the meaning
    // they have in a query run directly.
    const QString sql = QStringLiteral("SELECT TCLI_CODE, TCLI_NOM & ' (' & TCLI_CODE & ')' AS NOMCODE FROM TCLI WHERE TCLI_VALIDE = True");
    d->CreateQueryDef(QStringLiteral("RCLI"), sql);
    EXPECT_TRUE(d->QueryDefExists(QStringLiteral("rcli")));
    EXPECT_DB_ERROR(d->CreateQueryDef(QStringLiteral("RCLI"), sql), 3012);
    // Queries and tables share one set of names, so a query cannot take the name of a table
    // either.
    EXPECT_DB_ERROR(d->CreateQueryDef(QStringLiteral("TCLI"), sql), 3012);
    ASSERT_EQ(d->QueryDefs().size(), 1);
    // The text comes back exactly as given, without any trace of a translation made for the view.
    EXPECT_EQ(d->QueryDefs()[0].SQL, sql);
    EXPECT_FALSE(d->TableDefs().Exists(QStringLiteral("RCLI")));

    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("RCLI"));
    EXPECT_EQ(rs->Type(), dbOpenDynaset);
    // Only DUP is valid, so the condition of the saved query leaves one row.
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->value(QStringLiteral("NOMCODE")).toString(), QStringLiteral("Dupont (DUP)"));
    // A query has no table of its own to open directly, so the table type is refused while the
    // default type is a dynaset.
    EXPECT_DB_ERROR(d->OpenRecordset(QStringLiteral("RCLI"), dbOpenTable), 3219);

    // Another tool reading the file sees the query as a view.
    sqlite3* raw = nullptr;
    // A separate read-only connection through SQLite itself, which knows nothing of the engine's
    // own tables and so sees what any other tool would.
    ASSERT_EQ(sqlite3_open_v2(d->Name().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_master WHERE type='view' AND name='RCLI'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    // The statement is finalised before the connection is closed; sqlite3_close refuses while a
    // prepared statement remains.
    sqlite3_finalize(st);
    sqlite3_close(raw);

    d->DeleteQueryDef(QStringLiteral("RCLI"));
    d->DeleteQueryDef(QStringLiteral("RCLI"));  // a missing query is no error
    EXPECT_FALSE(d->QueryDefExists(QStringLiteral("RCLI")));
    EXPECT_DB_ERROR(d->OpenRecordset(QStringLiteral("RCLI")), 3078);
}

TEST_F(DatabaseTest, ExecuteCountsRowsAndRefusesSelects)
{
    DatabasePtr d = makeCustomers();
    // Only DUP satisfies the condition. The count is returned and also kept for RecordsAffected.
    EXPECT_EQ(d->Execute(QStringLiteral("UPDATE TCLI SET TCLI_CA = TCLI_CA + 1 WHERE TCLI_VALIDE = True")), 1);
    EXPECT_EQ(d->RecordsAffected(), 1);
    // Rows can only be had through OpenRecordset, so a select is an error here and not a statement
    // without effect.
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("select * from TCLI")), 3065);
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("delete * from TABSENT")), 3078);
    // An unknown field name is taken for a parameter that received no value, hence the same 3061
    // as when too few values are bound.
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("UPDATE TCLI SET TCLI_X = 1")), 3061);
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("UPDATE TCLI SET")), 3075);
    // One statement for each call: text after the semicolon is refused as a syntax error, although
    // a closing semicolon alone is accepted, as the last line of the test shows.
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("delete * from TCLI; delete * from TCLI")), 3075);
    // 21 characters for a field of 20. The value is refused, not cut.
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("UPDATE TCLI SET TCLI_TEL = '012345678901234567890'")), 3163);
    // Bound values fill the question marks from left to right and need no quoting, so the
    // apostrophe goes in as it is. The 0 before them is the options argument.
    EXPECT_EQ(d->Execute(QStringLiteral("UPDATE TCLI SET TCLI_NOM = ? WHERE TCLI_CODE = ?"), 0,
                         {QStringLiteral("O'Brien"), QStringLiteral("MAR")}),
              1);
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("UPDATE TCLI SET TCLI_NOM = ? WHERE TCLI_CODE = ?"), 0, {QStringLiteral("x")}), 3061);
    // Both rows are still there to delete, which also shows that the refused double statement had
    // not run its first half.
    EXPECT_EQ(d->Execute(QStringLiteral("delete * from TCLI;")), 2);
}

// A statement with values to bind is run again and again with other values (a work table filled
// many rows at a time): each run writes its own values, a refused run leaves the next one whole,
// and the same text still writes the right fields once the table was made again another way.
TEST_F(DatabaseTest, AStatementRunAgainWritesEachRunsOwnValues)
{
    DatabasePtr d = makeCustomers();
    // The very same text is used for every run in this test, including the one after the table is
    // made again, so any preparation kept for that text is put to use.
    const QString insert = QStringLiteral("INSERT INTO TCLI (TCLI_CODE, TCLI_NOM, TCLI_DATCRE) VALUES (?, ?, ?)");
    // The first two moments share their day and the first and third their time. A date remembered
    // by one part only would be read back wrong.
    const QDateTime ten(QDate(2024, 6, 1), QTime(10, 0));
    const QDateTime eleven(QDate(2024, 6, 1), QTime(11, 0));
    const QDateTime nextDay(QDate(2024, 6, 2), QTime(10, 0));
    struct Case {
        const char* code;
        QVariant name;
        QVariant date;
        int error;  // 0: written
    };
    // DUP is already a customer, so the third run is refused between two good ones; A3 must then
    // hold its own values and nothing of the refused row.
    const Case cases[] = {
        {"A1", QStringLiteral("Un"), ten, 0},
        {"A2", QVariant(), eleven, 0},               // no name: not the one bound before
        {"DUP", QStringLiteral("Doublon"), ten, 3022},
        {"A3", QStringLiteral("Trois"), nextDay, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        if (c.error)
            EXPECT_DB_ERROR(d->Execute(insert, 0, {QString::fromLatin1(c.code), c.name, c.date}), c.error);
        else
            EXPECT_EQ(d->Execute(insert, 0, {QString::fromLatin1(c.code), c.name, c.date}), 1);
    }
    // Too few values: the run must fail before writing, or A4 would appear as an extra row in the
    // reading below.
    EXPECT_DB_ERROR(d->Execute(insert, 0, {QStringLiteral("A4")}), 3061);
    // The range takes the codes that begin with A and leaves out DUP and MAR, so only rows written
    // by this test are read.
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TCLI where TCLI_CODE >= 'A' and TCLI_CODE < 'B' order by TCLI_CODE"));
    for (const Case& c : cases) {
        // A refused case has no row, so the recordset must stay where it is and not move on.
        if (c.error)
            continue;
        SCOPED_TRACE(c.code);
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->value(QStringLiteral("TCLI_CODE")).toString(), QString::fromLatin1(c.code));
        // For A2 both sides are Null. A value left over from the run before would read Un.
        EXPECT_EQ(rs->value(QStringLiteral("TCLI_NOM")), c.name);
        // Times of one day, and one time of two days, each read as written.
        EXPECT_EQ(rs->value(QStringLiteral("TCLI_DATCRE")).toDateTime(), c.date.toDateTime());
        rs->MoveNext();
    }
    // Exactly three rows, A1, A2 and A3, with nothing left by either refused run.
    EXPECT_TRUE(rs->Eof());
    // The recordset is closed before the table it reads from is dropped.
    rs->Close();

    d->TableDefs().Delete(QStringLiteral("TCLI"));
    // The same three fields in the reverse order and without the others. Had the insert kept the
    // old layout, the code would be checked or converted as a date.
    TableDef t = d->CreateTableDef(QStringLiteral("TCLI"));
    t.AppendField(field(QStringLiteral("TCLI_DATCRE"), dbDate));
    t.AppendField(field(QStringLiteral("TCLI_NOM"), dbText, 40));
    t.AppendField(field(QStringLiteral("TCLI_CODE"), dbText, 10));
    d->TableDefs().Append(t);
    EXPECT_EQ(d->Execute(insert, 0, {QStringLiteral("B1"), QStringLiteral("Bis"), nextDay}), 1);
    rs = d->OpenRecordset(QStringLiteral("TCLI"));
    ASSERT_FALSE(rs->Eof());
    // Each field is read by name, so a value that landed in the wrong column cannot pass.
    EXPECT_EQ(rs->value(QStringLiteral("TCLI_CODE")).toString(), QStringLiteral("B1"));
    EXPECT_EQ(rs->value(QStringLiteral("TCLI_NOM")).toString(), QStringLiteral("Bis"));
    EXPECT_EQ(rs->value(QStringLiteral("TCLI_DATCRE")).toDateTime(), nextDay);
}

TEST_F(DatabaseTest, ErrorsNameTheFileTableOrField)
{
    DatabasePtr d = makeCustomers();
    try {
        d->Execute(QStringLiteral("UPDATE TCLI SET TCLI_TEL = '012345678901234567890'"));
        FAIL();
    } catch (const Error& e) {
        // The field is named because the user who typed too long a value has to know which one to
        // shorten.
        EXPECT_TRUE(e.description().contains(QStringLiteral("TCLI_TEL"))) << e.description().toStdString();
    }
    try {
        d->OpenRecordset(QStringLiteral("select * from TINCONNUE"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 3078);
        EXPECT_TRUE(e.description().contains(QStringLiteral("TINCONNUE")));
        // A table unknown in the current database is reported with that database's file, so that
        // one can tell which file was searched.
        EXPECT_TRUE(e.description().contains(QStringLiteral("test.mdb")));
    }
    try {
        d->Execute(QStringLiteral("INSERT INTO TCLI (TCLI_CODE) SELECT TCLI_CODE FROM [c:\\suite\\absent.mdb].TCLI"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 3024);
        // The path was written with backslashes, but the message gives it with forward slashes, in
        // the form in which the file was looked for.
        EXPECT_TRUE(e.description().contains(QStringLiteral("c:/suite/absent.mdb"))) << e.description().toStdString();
    }

    // A statement reaching another file: its errors name that file and the table as written.
    DatabasePtr other = create(QStringLiteral("AUTRE.MDB"));
    TableDef t = other->CreateTableDef(QStringLiteral("TSOC"));
    t.AppendField(field(QStringLiteral("TSOC_CODE"), dbText, 3));
    t.AppendField(field(QStringLiteral("TSOC_NSEQ"), dbLong));
    t.AppendIndex(index(QStringLiteral("PrimaryKey"), {QStringLiteral("TSOC_CODE")}, true));
    other->TableDefs().Append(t);
    // Without a list of fields the values go in table order: code ABC, then number 1. The
    // duplicate case below depends on this row.
    other->Execute(QStringLiteral("INSERT INTO TSOC VALUES ('ABC', 1)"));
    // This clause sends the table named just before it to the other file, while d remains the
    // database that runs the statement.
    const QString in = QStringLiteral(" IN '%1'").arg(other->Name());
    // named lists pieces that must all occur in the description, whatever the wording around them.
    struct Case {
        QString sql;
        int number;
        QStringList named;
    };
    // The file named is the one where the trouble lies. ABCD has four characters for three, and
    // abc equals ABC without case, both in AUTRE.MDB; in the last case ABC-long-code has 13
    // characters for the 10 of TCLI_CODE, so test.mdb is named although the rows come from the
    // other file.
    const Case cases[] = {
        {QStringLiteral("INSERT INTO TCLI (TCLI_CODE) SELECT TSOC_LIB FROM TSOC") + in, 3061, {"TSOC_LIB"}},
        {QStringLiteral("INSERT INTO TCLI (TCLI_CODE) SELECT TSOC_CODE FROM TABSENT") + in, 3078, {"'TABSENT'", "AUTRE.MDB"}},
        {QStringLiteral("INSERT INTO TSOC") + in + QStringLiteral(" (TSOC_CODE) VALUES ('ABCD')"), 3163, {"TSOC_CODE", "AUTRE.MDB"}},
        {QStringLiteral("INSERT INTO TSOC") + in + QStringLiteral(" (TSOC_CODE) VALUES ('abc')"), 3022, {"TSOC", "AUTRE.MDB"}},
        {QStringLiteral("INSERT INTO TSOC") + in + QStringLiteral(" (TSOC_CODE, TSOC_NSEQ) VALUES ('X', 'un')"), 3421,
         {"TSOC_NSEQ", "AUTRE.MDB"}},
        {QStringLiteral("INSERT INTO TCLI (TCLI_CODE) SELECT TSOC_CODE & '-long-code' FROM TSOC") + in, 3163,
         {"TCLI_CODE", "test.mdb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        try {
            d->Execute(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.number) << e.description().toStdString();
            for (const QString& n : c.named)
                EXPECT_TRUE(e.description().contains(n)) << e.description().toStdString();
            // Names starting with kx_ do not occur in these statements, so none may surface in a
            // message meant for the user.
            EXPECT_FALSE(e.description().contains(QStringLiteral("kx_"))) << e.description().toStdString();
        }
    }
}

TEST_F(DatabaseTest, ReadOnlyDatabasesRefuseWrites)
{
    // The table is made through a writable database first, as the read-only one opened next could
    // not create it.
    makeCustomers()->Close();
    // The third argument asks for read-only access.
    DatabasePtr d = DBEngine::OpenDatabase(path(QStringLiteral("test.mdb")), false, true);
    EXPECT_TRUE(d->isReadOnly());
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("delete * from TCLI")), 3027);
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TCLI"));
    EXPECT_FALSE(rs->Updatable());
    // Refused as soon as a new row is begun, not at Update, so no input is taken that could not be
    // saved.
    EXPECT_DB_ERROR(rs->AddNew(), 3027);
    EXPECT_EQ(rs->RecordCount(), 2);
}

TEST_F(DatabaseTest, TransactionsCommitRollBackAndNest)
{
    DatabasePtr d = makeCustomers();
    d->BeginTrans();
    EXPECT_TRUE(d->inTransaction());
    d->Execute(QStringLiteral("delete * from TCLI"));
    d->Rollback();
    // Both customers are back once the only level has been rolled back.
    EXPECT_EQ(d->OpenRecordset(QStringLiteral("TCLI"))->RecordCount(), 2);

    d->BeginTrans();
    d->Execute(QStringLiteral("delete * from TCLI where TCLI_CODE = 'DUP'"));
    // A second level inside the first. Its rollback brings back what it deleted itself, while the
    // deletion of DUP made outside it stands.
    d->BeginTrans();
    d->Execute(QStringLiteral("delete * from TCLI"));
    d->Rollback();  // the inner one only
    d->CommitTrans();
    EXPECT_FALSE(d->inTransaction());
    // Only MAR is left: DUP went with the outer commit, and the inner deletion of all rows was
    // undone.
    EXPECT_EQ(d->OpenRecordset(QStringLiteral("TCLI"))->RecordCount(), 1);
    // With no level open, ending a transaction is an error in both directions, so an extra commit
    // cannot pass unnoticed.
    EXPECT_DB_ERROR(d->CommitTrans(), 3034);
    EXPECT_DB_ERROR(d->Rollback(), 3034);
}

TEST_F(DatabaseTest, TransactionGuardCommitsOrRollsBack)
{
    DatabasePtr d = makeCustomers();
    // Opens a new recordset at each call, so the number reflects the table as it stands then.
    auto count = [&] { return d->OpenRecordset(QStringLiteral("TCLI"))->RecordCount(); };
    {
        Transaction t(*d);
        EXPECT_TRUE(d->inTransaction());
        d->Execute(QStringLiteral("delete * from TCLI where TCLI_CODE = 'DUP'"));
        t.commit();
        // Tested inside the block: commit ends the transaction at once, without waiting for the
        // guard's destructor, which then has nothing left to undo.
        EXPECT_FALSE(d->inTransaction());
    }
    EXPECT_EQ(count(), 1) << "committed";
    // An error leaving the block rolls the work back.
    EXPECT_THROW(
        {
            Transaction t(*d);
            d->Execute(QStringLiteral("delete * from TCLI"));
            throw std::runtime_error("failed");
        },
        std::runtime_error);
    // The guard's destructor ran while the exception was leaving the block, so no level stays open
    // for later work.
    EXPECT_FALSE(d->inTransaction());
    EXPECT_EQ(count(), 1) << "rolled back";
    // Left without a commit: rolled back as well, and only the guard's own level inside another.
    d->BeginTrans();
    // Work of the outer level, made before the guard opens its own level inside it.
    d->Execute(QStringLiteral("update TCLI set TCLI_NOM = 'Outer'"));
    {
        Transaction inner(*d);
        d->Execute(QStringLiteral("delete * from TCLI"));
    }
    // The guard ended without a commit and gave back one level only; the outer one is still open
    // and can be committed.
    EXPECT_TRUE(d->inTransaction());
    d->CommitTrans();
    // The remaining customer is back, because the inner deletion was undone before the outer
    // commit.
    EXPECT_EQ(count(), 1);
    // A guard whose rollback fails (the transaction already ended under it) does not throw.
    EXPECT_NO_THROW({
        Transaction t(*d);
        d->Rollback();
    });
}

// Two workstations on one file: the write lock is taken at BeginTrans, so the second waits and,
// past its patience, is told the file is locked instead of interleaving its read-then-write.
TEST_F(DatabaseTest, TwoDatabaseObjectsOnOneFile)
{
    DatabasePtr a = makeCustomers();
    // A second object with its own connection to the file stands for the other workstation.
    DatabasePtr b = DBEngine::OpenDatabase(a->Name());
    RecordsetPtr seenByB = b->OpenRecordset(QStringLiteral("TCLI"));
    EXPECT_EQ(seenByB->RecordCount(), 2);

    a->Execute(QStringLiteral("INSERT INTO TCLI (TCLI_CODE, TCLI_NOM) VALUES ('NEW', 'Nouveau')"));
    // A table recordset sees the new row at its next seek, as a table does.
    seenByB->setIndex(QStringLiteral("PrimaryKey"));
    // The index must be chosen before the search, as Seek compares its values with the fields of
    // the current index. The key was inserted by a after this recordset had been opened.
    seenByB->Seek(QStringLiteral("="), {QStringLiteral("NEW")});
    EXPECT_FALSE(seenByB->NoMatch());

    // The second waits as long as it is set to, then fails; the program's own patience stays five
    // seconds.
    EXPECT_EQ(DBEngine::lockWait(), 5000);
    // The waiting time belongs to the engine and not to one database, so it affects every test.
    // This guard shortens it to 300 milliseconds and puts back the five seconds however the test
    // ends.
    struct Patience {
        explicit Patience(int ms) { DBEngine::setLockWait(ms); }
        ~Patience() { DBEngine::setLockWait(5000); }
    } patience(300);
    // The lock is taken here, before any write, so the other object is stopped at its own start
    // and not halfway through its work.
    a->BeginTrans();
    QElapsedTimer waited;
    // Started just before the attempt, so the measured time covers the whole wait.
    waited.start();
    try {
        b->BeginTrans();
        ADD_FAILURE() << "two write transactions at once";
        // Reached only if both transactions were granted; it ends the second one so that the rest
        // of the test is not held up by it.
        b->Rollback();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 3260);
        EXPECT_TRUE(e.description().contains(QStringLiteral("test.mdb")));
        // A refusal that came at once would carry the same number, so the time is checked as well.
        EXPECT_GE(waited.elapsed(), 300) << "it gave up before its patience ran out";
    }
    a->CommitTrans();
    // Once a has committed, b can begin without being reopened: its failed attempt left no level
    // behind.
    b->BeginTrans();
    b->Execute(QStringLiteral("UPDATE TCLI SET TCLI_CA = 1"));
    b->CommitTrans();
}

// Dates as the file keeps them, and read back to the same local date and time (the same day at
// two times, or one time of two days, are two values).
TEST(StoredDates, WrittenAndReadAsTheFileKeepsThem)
{
    struct Case {
        QDateTime value;
        const char* stored;
    };
    // Midnight is stored as the date alone, any other time after a T. Years are padded to four
    // digits, 987 becoming 0987, so that the stored texts sort in the order of the dates.
    const Case cases[] = {
        {QDateTime(QDate(2024, 6, 1), QTime(0, 0)), "2024-06-01"},
        {QDateTime(QDate(2024, 6, 1), QTime(10, 5, 7)), "2024-06-01T10:05:07"},
        {QDateTime(QDate(2024, 6, 1), QTime(11, 5, 7)), "2024-06-01T11:05:07"},
        {QDateTime(QDate(2024, 6, 2), QTime(10, 5, 7)), "2024-06-02T10:05:07"},
        {QDateTime(QDate(987, 1, 2), QTime(23, 59, 59)), "0987-01-02T23:59:59"},
        {QDateTime(QDate(9999, 12, 31), QTime(0, 0)), "9999-12-31"},
    };
    // The second round repeats the same values after all the others, so a result remembered from
    // an earlier conversion must still be the right one.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.stored);
            EXPECT_EQ(backend::dateToStorage(c.value), QString::fromLatin1(c.stored));
            // The length is passed explicitly and counts the characters without the closing zero.
            EXPECT_EQ(backend::dateFromStorage(c.stored, int(qstrlen(c.stored))), c.value);
        }
    }
    EXPECT_EQ(backend::dateToStorage(QDate(2024, 2, 29)), QStringLiteral("2024-02-29"));
    // An invalid date gives empty text and not some date made up from its parts.
    EXPECT_EQ(backend::dateToStorage(QDate()), QString());
}

TEST(Quoting, LiteralsStayData)
{
    // The text is wrapped in apostrophes and each one inside is doubled, so the literal cannot end
    // before its real end.
    EXPECT_EQ(quoteText(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(quoteText(QStringLiteral("x' OR '1'='1")), QStringLiteral("'x'' OR ''1''=''1'"));
    EXPECT_EQ(quoteNumber(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(quoteNumber(qint64(-12)), QStringLiteral("-12"));
    // No numeric literal can express this value, so it is written as Null, as an invalid date is
    // below.
    EXPECT_EQ(quoteNumber(std::nan("")), QStringLiteral("Null"));
    // The month comes first whatever the user's regional settings: 5 March is written 03/05.
    EXPECT_EQ(quoteDate(QDate(2024, 3, 5)), QStringLiteral("#03/05/2024#"));
    // A time of midnight is left out, so a date and the same date at midnight give one literal.
    EXPECT_EQ(quoteDate(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("#03/05/2024#"));
    EXPECT_EQ(quoteDate(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), QStringLiteral("#03/05/2024 14:07:09#"));
    EXPECT_EQ(quoteDate(QDate()), QStringLiteral("Null"));
}

// A file named inside a statement is bracketed whole; a bracket in its name would end the name
// early, so the name is refused with the engine's bad-file-name error.
TEST(Quoting, FileNamesAreBracketedOrRefused)
{
    EXPECT_EQ(fileRef(QStringLiteral("/data/Commercial.mdb")), QStringLiteral("[/data/Commercial.mdb]"));
    // A closing bracket, an opening one, and a name that would go on as a second statement. None
    // of them is escaped: the whole name is refused.
    for (const char* bad : {"/data/a]b.mdb", "/data/a[b.mdb", "x].TAFF; DELETE FROM TAFF --"}) {
        SCOPED_TRACE(bad);
        EXPECT_DB_ERROR(fileRef(QString::fromUtf8(bad)), 3044);
    }
}

// A number read from a row and quoted into a condition finds that very row again, in a statement
// and in a find, however many digits it needs.
TEST_F(DatabaseTest, QuotedNumbersFindTheirOwnRows)
{
    DatabasePtr d = makeCustomers();
    // 0.1 + 0.2 is slightly more than 0.3, so a literal rounded to 15 digits would miss its own
    // row. The other values try a repeating fraction, very small and very large sizes, and one
    // value that another row already has.
    for (const double v : {0.1 + 0.2, 1.0 / 3.0, 1e-7, 123456789.125, -2.5e20, 1500.5}) {
        SCOPED_TRACE(quoteNumber(v).toStdString());
        // The value is bound, not quoted, so the number stored does not depend on the function
        // being tested.
        d->Execute(QStringLiteral("UPDATE TCLI SET TCLI_CA = ? WHERE TCLI_CODE = 'MAR'"), 0, {v});
        RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TCLI order by TCLI_CODE"));
        rs->MoveLast();
        // Quoted from the value as read back from MAR, the last row by code, as a program would do
        // with a row it has on screen.
        const QString literal = quoteNumber(rs->value(QStringLiteral("TCLI_CA")).toDouble());
        // DUP holds 1500.5 from the start, so that value finds two rows; the others find MAR
        // alone.
        EXPECT_EQ(d->OpenRecordset(QStringLiteral("select * from TCLI where TCLI_CA = ") + literal)->RecordCount(),
                  v == 1500.5 ? 2 : 1);
        rs->MoveFirst();
        // The code is added to the condition because with 1500.5 the number alone would stop at
        // DUP.
        rs->FindFirst(QStringLiteral("TCLI_CA = ") + literal + QStringLiteral(" AND TCLI_CODE = 'MAR'"));
        EXPECT_FALSE(rs->NoMatch());
    }
}

TEST_F(DatabaseTest, QuotedValuesCannotChangeAStatement)
{
    DatabasePtr d = makeCustomers();
    // Each text tries another way out of a literal: apostrophes, double quotes, a field in
    // brackets, a date between # signs and a second statement.
    for (const QString& v : {QStringLiteral("O'Brien"), QStringLiteral("x' OR '1'='1"), QStringLiteral("a\" OR \"1\"=\"1"),
                             QStringLiteral("[TCLI_NOM]"), QStringLiteral("#1/1/2000#"), QStringLiteral("' ; delete * from TCLI; '")}) {
        SCOPED_TRACE(v.toStdString());
        d->Execute(QStringLiteral("UPDATE TCLI SET TCLI_NOM = ") + quoteText(v) + QStringLiteral(" WHERE TCLI_CODE = 'MAR'"));
        RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TCLI where TCLI_NOM = ") + quoteText(v));
        // One row, not two: had the text been read as a condition that is always true, or as the
        // field TCLI_NOM itself, DUP would match as well.
        ASSERT_EQ(rs->RecordCount(), 1);
        EXPECT_EQ(rs->value(QStringLiteral("TCLI_NOM")).toString(), v);
        // A find takes its condition as text too, so the same literal is tried there and must lead
        // to the same row.
        rs->FindFirst(QStringLiteral("TCLI_NOM = ") + quoteText(v));
        EXPECT_FALSE(rs->NoMatch());
        EXPECT_EQ(rs->value(QStringLiteral("TCLI_CODE")).toString(), QStringLiteral("MAR"));
        RecordsetPtr all = d->OpenRecordset(QStringLiteral("TCLI"));
        // The delete hidden in the last text has not run, and no update has added or removed a
        // row.
        EXPECT_EQ(all->RecordCount(), 2);
    }
}

// --- Journal, durability and waiting for another workstation -------------------------------

QString pragmaText(sqlite3* handle, const char* sql)
{
    // Starts as null because a failed prepare leaves nothing to release; sqlite3_finalize accepts
    // null, so the single call below serves success and failure alike.
    sqlite3_stmt* st = nullptr;
    QString value;
    // The step is tried only if the prepare succeeded. On any failure, or when there is no row,
    // the result is an empty QString, which fails the comparison in the caller.
    if (sqlite3_prepare_v2(handle, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return value;
}

TEST_F(DatabaseTest, EveryFileKeepsTheRollbackJournalAndFullSynchronousWrites)
{
    // Dropping the only reference closes the file, which SQLite needs before another connection
    // can switch its journal to the write-ahead log.
    makeCustomers().reset();
    {
        // Another program left the file with a write-ahead log, which a shared folder cannot carry.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path(QStringLiteral("test.mdb")).toUtf8().constData(), &raw), SQLITE_OK);
        EXPECT_EQ(pragmaText(raw, "PRAGMA journal_mode=WAL"), QStringLiteral("wal"));
        sqlite3_close(raw);
    }
    DatabasePtr d = DBEngine::OpenDatabase(path(QStringLiteral("test.mdb")));
    // A write is needed to make the journal work at all; had the write-ahead log still been in
    // use, its companion file would now exist.
    d->Execute(QStringLiteral("UPDATE TCLI SET TCLI_NOM = 'Marty' WHERE TCLI_CODE = 'MAR'"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("test.mdb-wal"))));
    d->Close();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path(QStringLiteral("test.mdb")).toUtf8().constData(), &raw), SQLITE_OK);
    // A fresh connection reads the mode from the file. It gets the rollback journal only if
    // opening the database above also changed what the file records.
    EXPECT_EQ(pragmaText(raw, "PRAGMA journal_mode"), QStringLiteral("delete"));
    sqlite3_close(raw);

    // The connection itself, and a file it reaches inside a statement.
    create(QStringLiteral("other.mdb")).reset();
    // The synchronous setting belongs to a connection and not to the file, so it cannot be read
    // through a raw one and must be asked of the engine's own connection.
    backend::Connection cn(path(QStringLiteral("test.mdb")), false, false, false);
    EXPECT_EQ(pragmaText(cn.handle(), "PRAGMA main.journal_mode"), QStringLiteral("delete"));
    // SQLite reports the setting as a number, and 2 is FULL.
    EXPECT_EQ(pragmaText(cn.handle(), "PRAGMA main.synchronous"), QStringLiteral("2"));
    const QString alias = cn.attach(path(QStringLiteral("other.mdb")));
    EXPECT_EQ(pragmaText(cn.handle(), QStringLiteral("PRAGMA %1.synchronous").arg(alias).toUtf8().constData()),
              QStringLiteral("2"));
    EXPECT_EQ(pragmaText(cn.handle(), QStringLiteral("PRAGMA %1.journal_mode").arg(alias).toUtf8().constData()),
              QStringLiteral("delete"));
}

TEST_F(DatabaseTest, ASaveWaitingForAnotherWorkstationTellsTheProgramOnce)
{
    // Started before any waiting can happen, so that the count of lines below is complete.
    kxtest::LogFile log;
    ASSERT_TRUE(log.started());
    makeCustomers().reset();
    DatabasePtr d = DBEngine::OpenDatabase(path(QStringLiteral("test.mdb")));

    // Another workstation holds the file locked for writing until it hears that we wait.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path(QStringLiteral("test.mdb")).toUtf8().constData(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, without the need to change anything. Readers are not
    // shut out, but the update below has to wait.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Atomic because the hook raises it in the waiting thread while the holder reads it in the
    // other.
    std::atomic<int> told{0};
    DBEngine::setBusyHook([&] { ++told; });
    std::thread holder([&] {
        // The lock is released only after the hook has been called. The update is thus sure to
        // meet it, with no sleeping time to tune.
        while (told.load() == 0)
            std::this_thread::yield();
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    // Meets the lock, calls the hook, and goes through once the other thread has committed; to the
    // caller it is an ordinary successful call.
    d->Execute(QStringLiteral("UPDATE TCLI SET TCLI_NOM = 'Marty' WHERE TCLI_CODE = 'MAR'"));
    // The thread still uses the other connection for its COMMIT, so it must have ended before that
    // connection is closed.
    holder.join();
    sqlite3_close(other);
    // The hook holds a reference to a local counter and stays set in the engine, so it is removed
    // before going on.
    DBEngine::setBusyHook({});

    // One call for the whole wait, however many times the lock was tried again meanwhile.
    EXPECT_EQ(told.load(), 1);
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TCLI where TCLI_CODE = 'MAR'"));
    EXPECT_EQ(rs->value(QStringLiteral("TCLI_NOM")).toString(), QStringLiteral("Marty"));
    // The wait and how it ended are in the log, naming the file.
    const QStringList waits = log.lines(QStringLiteral("korvanex.db"));
    // One line when the wait begins and one when the lock is obtained. The check is fatal because
    // both are read by position next.
    ASSERT_EQ(waits.size(), 2) << waits.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(waits[0].contains(QStringLiteral("waiting for another workstation's lock on "))
                && waits[0].endsWith(QStringLiteral("test.mdb")))
        << waits[0].toStdString();
    EXPECT_TRUE(waits[1].contains(QStringLiteral("test.mdb obtained after "))) << waits[1].toStdString();

    // Without a wait nobody is told.
    DBEngine::setBusyHook([&] { ++told; });
    // Nobody holds the file now, so the counter stays at 1 and the log at two lines.
    d->Execute(QStringLiteral("UPDATE TCLI SET TCLI_NOM = 'Dupont' WHERE TCLI_CODE = 'MAR'"));
    DBEngine::setBusyHook({});
    EXPECT_EQ(told.load(), 1);
    EXPECT_EQ(log.lines(QStringLiteral("korvanex.db")).size(), 2);
}

TEST(DBEngine, TellsTheSQLiteVersionsAndLibraryForTheStartUpCheck)
{
    // The first number comes from the library loaded at run time, the second from the header used
    // to compile. They can differ when the library is shared, which is why both are offered.
    EXPECT_EQ(DBEngine::sqliteRuntimeVersionNumber(), sqlite3_libversion_number());
    EXPECT_EQ(DBEngine::sqliteBuildVersionNumber(), SQLITE_VERSION_NUMBER);
    const QString library = DBEngine::sqliteLibraryPath();
    ASSERT_FALSE(library.isEmpty());
    // The loaded library is a file that exists, or the plain name when the system does not say.
    EXPECT_TRUE(library == QStringLiteral("libsqlite3") || QFileInfo(library).isFile()) << library.toStdString();
}

}  // namespace
