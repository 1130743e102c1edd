// The create functions make databases whose structure reads back exactly as described, the old
// quote database lacks exactly what the structure update adds, and applying the update's items to
// it gives the current structure.
#include "data/databases.h"
#include "data/names.h"
#include "data/rows.h"
#include "data/structure_update.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

namespace {

using CreateFn = std::function<db::DatabasePtr(const QString&)>;

// Checks the database descriptions against the files built from them. One list pairs each create
// function with its description and feeds both the parameterised file tests and the coherence
// test. The file tests create a database, reopen it and collect every difference as text through
// compareDatabase and compareTable. Further tests cover the work tables, the generated field names
// and the structure update, whose items are applied in order to an old quote database before
// compareTable is used again. Each test that needs files makes them in its own temporary folder.
struct DatabaseCase {
    const char* name;
    CreateFn create;
    data::DatabaseSchema schema;
};

// A database added here is picked up by the creation tests and by the coherence test alike.
std::vector<DatabaseCase> databaseCases()
{
    // The tables of the choice database depend on the names given, so the same two names must
    // reach both the create function and the description. The lambda captures the list by value
    // because it is called after this function has returned.
    const QStringList choices{QStringLiteral("TDELAI"), QStringLiteral("TCOULEUR")};
    return {
        {"path", data::createPathDatabase, data::pathSchema()},
        {"translation", data::createTranslationDatabase, data::translationSchema()},
        {"choices", [choices](const QString& p) { return data::createChoiceDatabase(p, choices); },
         data::choiceSchema(choices)},
        {"documentLinks", data::createDocumentLinkDatabase, data::documentLinkSchema()},
        {"evolution", data::createEvolutionDatabase, data::evolutionSchema()},
        {"bookmarkLog", data::createBookmarkLogDatabase, data::bookmarkLogSchema()},
        {"quote", data::createQuoteDatabase, data::quoteSchema()},
        {"oldQuote", data::createOldQuoteDatabase, data::oldQuoteSchema()},
        {"commercial", data::createCommercialDatabase, data::commercialSchema()},
        {"production", data::createProductionDatabase, data::productionSchema()},
        {"purchasing", data::createPurchasingDatabase, data::purchasingSchema()},
        {"stock", data::createStockDatabase, data::stockSchema()},
        {"work", data::createWorkDatabase, data::workSchema()},
    };
}

// Compares one table of an open database with its description; returns the differences.
QStringList compareTable(db::Database& database, const data::TableSchema& expected)
{
    // Differences are gathered instead of stopping at the first, so one run shows all that is
    // wrong with the table.
    QStringList problems;
    // Without the table there is nothing more to compare, and the lookup below needs it to exist.
    if (!database.TableDefs().ExistsExact(expected.name))
        return {QStringLiteral("table %1 missing").arg(expected.name)};
    db::TableDef& def = database.TableDefs()[expected.name];
    // The loop below looks only for described fields, so an extra field shows up in this count.
    if (def.Fields().size() != expected.fields.size())
        problems << QStringLiteral("%1: %2 fields instead of %3")
                        .arg(expected.name)
                        .arg(def.Fields().size())
                        .arg(expected.fields.size());
    for (int i = 0; i < expected.fields.size(); ++i) {
        const data::FieldDef& want = expected.fields[i];
        // The remaining checks read the field, so a missing one is noted and skipped.
        if (!def.hasField(want.name)) {
            problems << QStringLiteral("%1.%2 missing").arg(expected.name, want.name);
            continue;
        }
        const db::Field& got = def.field(want.name);
        // Compared with its case, so a field found under another spelling is still reported.
        if (got.Name != want.name)
            problems << QStringLiteral("%1.%2 reads back as %3").arg(expected.name, want.name, got.Name);
        if (got.Type != want.type)
            problems << QStringLiteral("%1.%2 type %3 instead of %4").arg(expected.name, want.name).arg(got.Type).arg(want.type);
        // The size of a memo is left out of the comparison; for the other types it is the declared
        // size that must come back.
        if (got.Size != want.declaredSize() && want.type != db::dbMemo)
            problems << QStringLiteral("%1.%2 size %3 instead of %4")
                            .arg(expected.name, want.name)
                            .arg(got.Size)
                            .arg(want.declaredSize());
        if (got.isAutoIncrement() != want.autoNumber)
            problems << QStringLiteral("%1.%2 counter %3").arg(expected.name, want.name).arg(got.isAutoIncrement());
        const bool hasDefault = !got.DefaultValue.isNull();
        // Two faults are caught: a default on one side only, and two defaults that differ. The
        // values are compared as text, so a number 0 and a text 0 agree. With no default on either
        // side nothing is reported.
        if (hasDefault != !want.defaultValue.isNull() ||
            (hasDefault && got.DefaultValue.toString() != want.defaultValue.toString()))
            problems << QStringLiteral("%1.%2 default '%3'").arg(expected.name, want.name, got.DefaultValue.toString());
        if (got.AllowZeroLength != want.allowZeroLength || got.Required != want.required)
            problems << QStringLiteral("%1.%2 zero length %3 required %4")
                            .arg(expected.name, want.name)
                            .arg(got.AllowZeroLength)
                            .arg(got.Required);
    }
    // Fields keep their order.
    for (int i = 0; i < expected.fields.size() && i < def.Fields().size(); ++i)
        if (def.Fields()[i].Name.compare(expected.fields[i].name, Qt::CaseInsensitive) != 0)
            problems << QStringLiteral("%1: field %2 is %3").arg(expected.name).arg(i).arg(def.Fields()[i].Name);
    // Each described index is looked up by its name, so one on the right fields under another name
    // counts as missing.
    for (const data::IndexDef& want : expected.indexes) {
        const db::Index* got = def.index(want.name);
        if (!got) {
            problems << QStringLiteral("%1: index %2 missing").arg(expected.name, want.name);
            continue;
        }
        // The lists are compared in order: an index on A,B is not the same as one on B,A.
        if (got->Fields != want.fields)
            problems << QStringLiteral("%1: index %2 on %3").arg(expected.name, want.name, got->Fields.join(','));
        // A primary key is unique by nature, so a description with primary set and unique unset
        // still expects Unique to read back true.
        if (got->Primary != want.primary || got->Unique != (want.unique || want.primary))
            problems << QStringLiteral("%1: index %2 primary %3 unique %4")
                            .arg(expected.name, want.name)
                            .arg(got->Primary)
                            .arg(got->Unique);
    }
    int declared = 0;
    // The opposite direction: an index of the table that the description lacks is reported, unless
    // its name is empty.
    for (const db::Index& idx : def.Indexes())
        if (expected.index(idx.Name))
            ++declared;
        else if (!idx.Name.isEmpty())
            problems << QStringLiteral("%1: unexpected index %2").arg(expected.name, idx.Name);
    Q_UNUSED(declared);
    return problems;
}

// Works both ways: the described tables are compared one by one, then the tables found are checked
// against the described names.
QStringList compareDatabase(db::Database& database, const data::DatabaseSchema& schema)
{
    QStringList problems;
    for (const data::TableSchema& t : schema.tables)
        problems += compareTable(database, t);
    // The set tells case apart, so a table whose name differs only in case is reported twice, as
    // missing and as unexpected.
    QSet<QString> wanted;
    for (const data::TableSchema& t : schema.tables)
        wanted.insert(t.name);
    for (int i = 0; i < database.TableDefs().Count(); ++i)
        if (!wanted.contains(database.TableDefs()[i].Name()))
            problems << QStringLiteral("unexpected table %1").arg(database.TableDefs()[i].Name());
    return problems;
}

// Holds no state of its own; the case to run comes from GetParam().
class CreateDatabase : public ::testing::TestWithParam<DatabaseCase> {};

TEST_P(CreateDatabase, StructureReadsBackAsDeclared)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder is new, so no file has this name yet, which the create functions require.
    const QString path = dir.filePath(QStringLiteral("T.MDB"));
    {
        db::DatabasePtr created = GetParam().create(path);
        ASSERT_TRUE(created);
        // Closed here so that the comparison below rests on what the file holds and not on this
        // connection.
        created->Close();
    }
    // Read back through a new connection, as another workstation would see the file.
    db::DatabasePtr database = db::DBEngine::OpenDatabase(path);
    const QStringList problems = compareDatabase(*database, GetParam().schema);
    // The joined list is printed on failure, one difference to a line.
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST_P(CreateDatabase, RefusesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.MDB"));
    // Closed at once, so the refusal below comes from the existing file and not from a connection
    // still holding it.
    GetParam().create(path)->Close();
    try {
        GetParam().create(path);
        FAIL() << "a second creation over the same file succeeded";
    } catch (const db::Error& e) {
        // Another database error would not do: the number tells this refusal from other failures.
        EXPECT_EQ(e.number(), 3204);
    }
}

// The case name becomes the end of the test name, as in StructureReadsBackAsDeclared/oldQuote.
// GoogleTest wants such names unique and made of letters, digits or underscores, so a case name
// must not hold spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Suite, CreateDatabase, ::testing::ValuesIn(databaseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every description is coherent: one name per field (the engine ignores case), every indexed
// field exists, one primary key at most, texts have a size within the engine's 255.
TEST(TableDescriptions, AreCoherent)
{
    // Reads the descriptions alone; no database file is created here.
    for (const DatabaseCase& c : databaseCases()) {
        for (const data::TableSchema& t : c.schema.tables) {
            // Adds the table's name to the failures below, which print only the field or the
            // index.
            SCOPED_TRACE(t.name.toStdString());
            QSet<QString> names;
            for (const data::FieldDef& f : t.fields) {
                // Upper case on both sides makes Tdos_User and TDOS_USER count as the same name.
                EXPECT_FALSE(names.contains(f.name.toUpper())) << f.name.toStdString();
                names.insert(f.name.toUpper());
                if (f.type == db::dbText) {
                    EXPECT_TRUE(f.size >= 1 && f.size <= 255) << f.name.toStdString();
                }
                // A counter must be declared as a long integer.
                if (f.autoNumber) {
                    EXPECT_EQ(f.type, db::dbLong);
                }
            }
            int primaries = 0;
            for (const data::IndexDef& i : t.indexes) {
                // The flag adds 1 for a primary key and 0 for another index.
                primaries += i.primary;
                for (const QString& f : i.fields)
                    EXPECT_TRUE(t.field(f)) << i.name.toStdString() << " on " << f.toStdString();
            }
            // Zero is allowed, since the work table templates have tables without a key.
            EXPECT_LE(primaries, 1);
        }
    }
}

TEST(WorkTables, TemplatesAreUnindexedAndDossierCopiesMatchTheirTables)
{
    for (const data::TableSchema& t : data::workTableTemplates()) {
        EXPECT_TRUE(t.name.startsWith(QLatin1String(data::WorkTablePrefix))) << t.name.toStdString();
        // Only the line table has a key: its counter, which keeps the order of the lines.
        if (t.name == QLatin1String(data::TMP_TABLEAU::Table)) {
            // Stops the test here if the count is wrong, because the next lines read indexes[0].
            ASSERT_EQ(t.indexes.size(), 1);
            EXPECT_EQ(t.indexes[0].fields, QStringList{data::TMP_TABLEAU::NUM});
            EXPECT_TRUE(t.field(data::TMP_TABLEAU::NUM)->autoNumber);
        } else {
            EXPECT_TRUE(t.indexes.isEmpty()) << t.name.toStdString();
        }
    }
    // Each copy stands beside the table it is taken from.
    const std::pair<data::TableSchema, data::TableSchema> copies[] = {
        {data::tables::TMP_DOS(), data::tables::TDOS()}, {data::tables::TMP_DEV(), data::tables::TDEV()}};
    for (const auto& [copy, source] : copies) {
        // The loop uses one position for both lists, so equal lengths must be certain first.
        ASSERT_EQ(copy.fields.size(), source.fields.size());
        for (int i = 0; i < copy.fields.size(); ++i) {
            // Fields are paired by position, so the copy must keep the order of its source as well
            // as the names.
            EXPECT_EQ(copy.fields[i].name, source.fields[i].name);
            EXPECT_EQ(copy.fields[i].type, source.fields[i].type);
            EXPECT_EQ(copy.fields[i].size, source.fields[i].size);
            // A duplicated dossier must not bring its counter into the target table.
            EXPECT_FALSE(copy.fields[i].autoNumber);
        }
    }
}

// The translation index goes on the work table once it holds rows; two texts sharing their
// first 20 characters keep both their rows.
TEST(WorkTables, TranslationIndexAcceptsSharedAbbreviations)
{
    QTemporaryDir dir;
    auto work = data::createWorkDatabase(dir.filePath(QStringLiteral("BDLOC.MDB")));
    // This text has 20 characters, the length kept as abbreviation, so both texts below get the
    // same T_ABREGE value and differ only in T_VALEUR.
    const QString shared = QStringLiteral("Voulez-vous vraiment");
    {
        // The writer lives in its own block and is gone before the table's structure is changed.
        data::RowWriter w(*work, data::TMP_TRAD::Table);
        for (const QString& text : {shared + QStringLiteral(" supprimer ?"), shared + QStringLiteral(" quitter ?")})
            w.add({{data::TMP_TRAD::ABREGE, text.left(data::TMP_TRAD::AbregeLength)},
                   {data::TMP_TRAD::VALEUR, text},
                   {data::TMP_TRAD::TRAD, QStringLiteral("?")}});
    }
    // The index is built over two rows that already share one key, which a unique index could not
    // accept.
    work->TableDefs()[data::TMP_TRAD::Table].AppendIndex(data::toIndex(data::tables::NTX_ABREGE()));
    // Refreshed before the index is read back, so that the check sees the table as the engine now
    // describes it.
    work->TableDefs().Refresh();
    const db::Index* idx = work->TableDefs()[data::TMP_TRAD::Table].index(data::NTX_ABREGE);
    ASSERT_TRUE(idx);
    // Neither primary nor unique: either one would refuse the second text with the same beginning.
    EXPECT_FALSE(idx->Primary);
    EXPECT_FALSE(idx->Unique);
    EXPECT_EQ(idx->Fields, QStringList{QStringLiteral("T_ABREGE")});
    // Seek works on an index, and in this engine's model that takes a recordset opened on the
    // table itself.
    auto rs = work->OpenRecordset(data::TMP_TRAD::Table, db::dbOpenTable);
    rs->setIndex(data::NTX_ABREGE);
    // Places the recordset on the first entry equal to or above the key. Both rows have that very
    // key, so walking from there to the end must count 2.
    rs->Seek(QStringLiteral(">="), {shared});
    ASSERT_FALSE(rs->NoMatch());
    int rows = 0;
    for (; !rs->Eof(); rs->MoveNext())
        ++rows;
    EXPECT_EQ(rows, 2);
}

// The number is not always last: USER_TAB(12) puts it in the middle, as TPAR_USER12_TAB. The
// prefix need not be the table's name either, as T_TRAD2 shows.
TEST(Names, NumberedFieldsAndKeyNames)
{
    EXPECT_EQ(data::TDOS::USER(1), QStringLiteral("TDOS_USER1"));
    EXPECT_EQ(data::TDOS::USER(15), QStringLiteral("TDOS_USER15"));
    EXPECT_EQ(data::TPAR::USER_TAB(12), QStringLiteral("TPAR_USER12_TAB"));
    EXPECT_EQ(data::TTRAD::TRAD(2), QStringLiteral("T_TRAD2"));
    EXPECT_EQ(QString(data::PrimaryKey), QStringLiteral("PrimaryKey"));
    // The free dossier fields cap what the free-field definitions may give.
    const data::TableSchema tdos = data::tables::TDOS();
    // The free fields are not all of one size: the second takes 15 characters and the third 50.
    EXPECT_EQ(tdos.field(data::TDOS::USER(2))->size, 15);
    EXPECT_EQ(tdos.field(data::TDOS::USER(3))->size, 50);
}

// ---------------------------------------------------------------------------------------------
// Old structure and the structure update's items

QStringList tableNames(db::Database& database)
{
    QStringList names;
    for (int i = 0; i < database.TableDefs().Count(); ++i)
        names << database.TableDefs()[i].Name();
    // Sorted so that results do not depend on the order in which the engine lists its tables.
    names.sort();
    return names;
}

TEST(OldQuoteDatabase, LacksExactlyTheUpdatesItems)
{
    QTemporaryDir dir;
    auto current = data::createQuoteDatabase(dir.filePath(QStringLiteral("NEW.MDB")));
    auto old = data::createOldQuoteDatabase(dir.filePath(QStringLiteral("OLD.MDB")));

    // Starts from all current tables and takes away those the old database has; what remains is
    // what the update must create.
    QStringList missing = tableNames(*current);
    for (const QString& t : tableNames(*old))
        missing.removeAll(t);
    // The expected names must stay in alphabetical order, because tableNames sorts them.
    EXPECT_EQ(missing, (QStringList{"TMP_DEV", "TMP_DOS", "TMP_MAIL"}));

    EXPECT_FALSE(old->TableDefs()[data::TSOC::Table].hasField(data::TSOC::Desactive));
    EXPECT_FALSE(old->TableDefs()[data::TDOS::Table].hasField(data::TDOS::NUMDOS));
    // Everything else is as in the current structure.
    EXPECT_EQ(old->TableDefs()[data::TSOC::Table].Fields().size(),
              current->TableDefs()[data::TSOC::Table].Fields().size() - 1);
    // One field fewer, together with the absence checked above, means that the named field
    // accounts for the whole difference in number.
    EXPECT_EQ(old->TableDefs()[data::TDOS::Table].Fields().size(),
              current->TableDefs()[data::TDOS::Table].Fields().size() - 1);
    for (const QString& t : tableNames(*old)) {
        // These two tables differ by one field and have been checked already; the others must have
        // equal counts.
        if (t == QLatin1String(data::TSOC::Table) || t == QLatin1String(data::TDOS::Table))
            continue;
        EXPECT_EQ(old->TableDefs()[t].Fields().size(), current->TableDefs()[t].Fields().size()) << t.toStdString();
    }
}

// The position of each item is part of what is tested, since the items are applied one after the
// other.
TEST(StructureUpdate, ItemsInCheckingOrder)
{
    const auto& items = data::structureUpdateItems();
    // The lines below read positions 0 to 4, so a shorter list must stop the test here.
    ASSERT_EQ(items.size(), 5);
    using K = data::StructureItem::Kind;
    EXPECT_EQ(items[0].kind, K::Table);
    EXPECT_EQ(items[0].table, QStringLiteral("TMP_MAIL"));
    EXPECT_EQ(items[1].kind, K::Field);
    EXPECT_EQ(items[1].table, QStringLiteral("TSOC"));
    EXPECT_EQ(items[1].field.name, QStringLiteral("TSOC_Desactive"));
    EXPECT_EQ(items[1].field.type, db::dbBoolean);
    EXPECT_EQ(items[1].field.defaultValue, QVariant(false));
    EXPECT_EQ(items[2].kind, K::Field);
    EXPECT_EQ(items[2].field.name, QStringLiteral("TDOS_NUMDOS"));
    EXPECT_TRUE(items[2].field.autoNumber);
    // The copies come after the TDOS_NUMDOS field because they take the fields of the dossier
    // tables as they stand at that moment. Made earlier, TMP_DOS would lack the counter field.
    EXPECT_EQ(items[3].kind, K::TableBySelect);
    EXPECT_EQ(items[3].table, QStringLiteral("TMP_DOS"));
    EXPECT_EQ(items[4].table, QStringLiteral("TMP_DEV"));

    const data::TableSchema mail = items[0].tableSchema;
    const QStringList order{"TMAIL_NUM", "TMAIL_DATE", "TMAIL_ADRESSE", "TMAIL_SUJET", "TMAIL_CORPS", "TMAIL_NAME", "TMAIL_FILTER"};
    ASSERT_EQ(mail.fields.size(), order.size());
    for (int i = 0; i < order.size(); ++i) {
        // The fields are compared by position, so moving one in the description fails here even if
        // no name changes.
        EXPECT_EQ(mail.fields[i].name, order[i]);
        // A mail row can leave out any of its fields.
        EXPECT_FALSE(mail.fields[i].required);
        if (mail.fields[i].type == db::dbText || mail.fields[i].type == db::dbMemo) {
            EXPECT_TRUE(mail.fields[i].allowZeroLength);
            EXPECT_EQ(mail.fields[i].defaultValue, QVariant(QString()));
        }
    }
    // The mail table is created without a key or any other index.
    EXPECT_TRUE(mail.indexes.isEmpty());
}

// Applying the items to an old quote database holding a dossier gives the current structure,
// and the dossier keeps its data and gets a counter.
TEST(StructureUpdate, ItemsApplyToAnOldDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OLD.MDB"));
    {
        // The recordsets and the connection end with this block, before the file is opened again
        // for the update.
        auto old = data::createOldQuoteDatabase(path);
        auto soc = old->OpenRecordset(data::TSOC::Table, db::dbOpenTable);
        // AddNew only starts a row; the values set after it reach the table at Update.
        soc->AddNew();
        soc->setValue(data::TSOC::CODE, QStringLiteral("ABC"));
        soc->setValue(data::TSOC::LIB, QStringLiteral("Société ABC"));
        soc->setValue(data::TSOC::NSEQ, 7);
        soc->Update();
        auto dos = old->OpenRecordset(data::TDOS::Table, db::dbOpenTable);
        dos->AddNew();
        dos->setValue(data::TDOS::SOC, QStringLiteral("ABC"));
        dos->setValue(data::TDOS::NUMDOSS, 7);
        dos->setValue(data::TDOS::RESUME, QStringLiteral("Portail"));
        dos->Update();
    }
    auto database = db::DBEngine::OpenDatabase(path);
    // Goes through the list in its own order, as the copies at its end depend on the fields added
    // before them.
    for (const data::StructureItem& item : data::structureUpdateItems()) {
        switch (item.kind) {
        case data::StructureItem::Kind::Table:
            data::createTable(*database, item.tableSchema);
            break;
        case data::StructureItem::Kind::Field:
            // The table may already hold rows: the dossier written above must receive a counter
            // value when TDOS_NUMDOS is added.
            database->TableDefs()[item.table].AppendField(data::toField(item.field));
            break;
        case data::StructureItem::Kind::TableBySelect:
            database->Execute(item.statement);
            break;
        }
        // A table made by a statement does not enter the collection by itself, and the next item
        // may need what this one has just changed.
        database->TableDefs().Refresh();
    }
    // Closed and opened again so that the checks read the structure stored in the file.
    database->Close();

    database = db::DBEngine::OpenDatabase(path);
    const data::DatabaseSchema current = data::quoteSchema();
    // These three tables were created or extended from descriptions, so the full comparison
    // applies, indexes included. The copies are checked apart because they come without keys.
    for (const char* t : {data::TMP_MAIL::Table, data::TSOC::Table, data::TDOS::Table}) {
        const QStringList problems = compareTable(*database, *current.table(t));
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
    // The copies made by statement have the dossier tables' fields (their keys are not copied).
    for (const char* t : {data::TMP_DOS::Table, data::TMP_DEV::Table}) {
        ASSERT_TRUE(database->TableDefs().ExistsExact(t)) << t;
        const data::TableSchema* want = current.table(t);
        const db::TableDef& got = database->TableDefs()[t];
        // The count is checked here and each name below, so the copy can have no field too many.
        ASSERT_EQ(got.Fields().size(), want->fields.size()) << t;
        for (const data::FieldDef& f : want->fields) {
            ASSERT_TRUE(got.hasField(f.name)) << f.name.toStdString();
            EXPECT_EQ(got.field(f.name).Type, f.type) << f.name.toStdString();
            // Memo sizes are left out here, as in compareTable.
            if (f.type != db::dbMemo) {
                EXPECT_EQ(got.field(f.name).Size, f.declaredSize()) << f.name.toStdString();
            }
            // The dossier's counter is copied as a plain number, never as a second counter.
            EXPECT_EQ(got.field(f.name).isAutoIncrement(), f.autoNumber) << f.name.toStdString();
        }
        // TDOS holds a dossier at this point, so an empty copy shows that the statement took the
        // structure without the rows.
        auto rows = database->OpenRecordset(QStringLiteral("select * from %1").arg(t), db::dbOpenSnapshot);
        EXPECT_TRUE(rows->Eof()) << t << " holds rows";
    }

    auto soc = database->OpenRecordset(data::TSOC::Table, db::dbOpenTable);
    soc->setIndex(data::PrimaryKey);
    // Finding the company through PrimaryKey shows that the key still works after the field was
    // added, besides the row being there.
    soc->Seek(QStringLiteral("="), {QStringLiteral("ABC")});
    ASSERT_FALSE(soc->NoMatch());
    EXPECT_EQ(soc->value(data::TSOC::NSEQ).toInt(), 7);
    auto dos = database->OpenRecordset(QStringLiteral("select * from TDOS"), db::dbOpenSnapshot);
    ASSERT_FALSE(dos->Eof());
    EXPECT_EQ(dos->value(data::TDOS::RESUME).toString(), QStringLiteral("Portail"));
    // This dossier was written before the counter existed, so its value can only come from adding
    // the field.
    EXPECT_FALSE(dos->value(data::TDOS::NUMDOS).isNull());

    // A new dossier gets the next counter value.
    auto add = database->OpenRecordset(data::TDOS::Table, db::dbOpenTable);
    // TDOS_NUMDOS is left unset on purpose: the engine must supply it.
    add->AddNew();
    add->setValue(data::TDOS::SOC, QStringLiteral("ABC"));
    add->setValue(data::TDOS::NUMDOSS, 8);
    add->Update();
    // Sorted by dossier number, the old dossier 7 comes first and the new dossier 8 second.
    auto check = database->OpenRecordset(QStringLiteral("select * from TDOS order by TDOS_NUMDOSS"), db::dbOpenSnapshot);
    const int first = check->value(data::TDOS::NUMDOS).toInt();
    check->MoveNext();
    // Only the order is required. The counter's start and step are left to the engine.
    EXPECT_GT(check->value(data::TDOS::NUMDOS).toInt(), first);
}

// The declared sizes are in force: a company code longer than its 3 characters is refused.
TEST(CreatedDatabase, DeclaredTextSizesAreEnforced)
{
    QTemporaryDir dir;
    auto database = data::createQuoteDatabase(dir.filePath(QStringLiteral("Q.MDB")));
    auto soc = database->OpenRecordset(data::TSOC::Table, db::dbOpenTable);
    soc->AddNew();
    try {
        // Refused when the value is set or when the row is written, as the engine chooses.
        soc->setValue(data::TSOC::CODE, QStringLiteral("ABCD"));
        // Reached only if setValue let the 4 characters through; the row must then be refused
        // here, otherwise FAIL reports it.
        soc->Update();
        FAIL() << "a 4-character company code was stored";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), 3163);
        // The message must name the field, so that whoever reads it can tell which value was too
        // long.
        EXPECT_TRUE(e.description().contains(QLatin1String(data::TSOC::CODE))) << e.description().toStdString();
    }
}

}  // namespace
