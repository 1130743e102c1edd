// Opening of the databases: the database-engine check and its log, the opening of every
// configured database, and the work database re-created with the work-table templates.
#include "startup/databases.h"

#include "app/APPLIDEV.h"
#include "startup/paths.h"
#include "startup/suite.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "data/schema.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using app::applidev;
using startup::EngineVersion;

// A missing file and an empty one both give an empty array. The expected logs are never empty, so
// either case fails the comparison.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The log is written with one byte per accented letter, so the text is spelt in bytes and not as
// UTF-8. The e after \xe9 is written \x65 because a hexadecimal escape takes in every hex digit
// that follows, and a plain e would become part of it.
const QByteArray LogHead = QByteArray("Contr\xf4le des Version de modules pour l'acc\xe8s aux bases de donn\xe9\x65s\r\n")
                           + QByteArray(66, '-') + "\r\n \r\n";
const QByteArray LogTail = QByteArray(81, '-') + "\r\n";

TEST(EngineCheck, SameVersionWritesTheFourLineLog)
{
    kxtest::TestSuite suite;
    kxtest::ScriptedDialogs boxes;
    // The version found comes first and the expected one second. When they are equal nothing is
    // added between head and tail, which leaves four lines: the title, 66 dashes, a single space
    // and 81 dashes.
    startup::Controle_Modules(suite.working(), QStringLiteral("/usr/lib/libsqlite3.so.0"), {3, 40, 1}, {3, 40, 1});
    EXPECT_EQ(readFile(suite.working() + QStringLiteral("/DAOCHECK.LOG")), LogHead + LogTail);
}

TEST(EngineCheck, AnotherReleaseIsOneLogLine)
{
    kxtest::TestSuite suite;
    kxtest::ScriptedDialogs boxes;
    // A newer engine is accepted: 3.46.1 against 3.40.0 gives one line between head and tail, and
    // the call returns normally.
    startup::Controle_Modules(suite.working(), QStringLiteral("/usr/lib/libsqlite3.so.0"), {3, 46, 1}, {3, 40, 0});
    EXPECT_EQ(readFile(suite.working() + QStringLiteral("/DAOCHECK.LOG")),
              LogHead + "/usr/lib/libsqlite3.so.0 : version 3.46.1 au lieu de 3.40.0\r\n" + LogTail);
}

TEST(EngineCheck, AnOlderEngineEndsTheProgram)
{
    kxtest::TestSuite suite;
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Le module d'accès aux données /usr/lib/libsqlite3.so.0 n'a pas la bonne version\r"
                                      " Version attendue 3.40     Version rencontrée 3.39\r"
                                      " Le programme ne peut continuer sous peine d'endommager gravement vos données"));
    // 3.39 is below 3.40, and the higher build number, 9 against 0, does not make up for it. The
    // message names only the first two numbers, which are the ones that decide here.
    EXPECT_THROW(startup::Controle_Modules(suite.working(), QStringLiteral("/usr/lib/libsqlite3.so.0"), {3, 39, 9},
                                          {3, 40, 0}),
                 ui::ProgramEnded);
}

TEST(EngineCheck, ALogThatCannotBeWrittenStopsNothing)
{
    kxtest::TestSuite suite;
    kxtest::ScriptedDialogs boxes;
    // The builds differ, 1 against 0, so there is a line to log but no folder to put it in. The
    // check must go on without showing a box.
    startup::Controle_Modules(suite.path(QStringLiteral("NO/SUCH/FOLDER")), QStringLiteral("lib"), {3, 40, 1}, {3, 40, 0});
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST(EngineCheck, VersionNumbersReadAsTheEngineGivesThem)
{
    // SQLite packs its version as major times 1000000 plus minor times 1000 plus release, so
    // 3040001 splits into 3, 40 and 1. The first two make the version and the last the build.
    const EngineVersion v = EngineVersion::fromNumber(3040001);
    EXPECT_EQ(v.version(), QStringLiteral("3.40"));
    EXPECT_EQ(v.build(), QStringLiteral("1"));
    EXPECT_FALSE(startup::engineLibraryPath().isEmpty());
}

// ---------------------------------------------------------------------------------------------

class OpeningTest : public ::testing::Test {
protected:
    // Init_Path works from the application number and the list, so both are set before it. The
    // tests call this after createApplications, once the databases it has to locate exist. Number
    // 4 is the quote database and 2 the commercial one.
    void locate()
    {
        app::applidev().Num_Appli = 4;
        app::applidev().Tab_Applis = {4, 2, 5, 1, 3, 0};
        startup::Init_Path();
    }
    kxtest::TestSuite suite;
};

TEST_F(OpeningTest, ConfiguredDatabasesOpenAndTheWorkDatabaseHoldsTheTemplates)
{
    suite.createApplications({4, 2});
    {
        // Rows in a template travel with it; other tables and small-letter names do not.
        auto quote = suite.openAppli(4);
        kxtest::TestSuite::addRow(*quote, QStringLiteral("TMP_MAIL"),
                                  {{QStringLiteral("TMAIL_NUM"), 7}, {QStringLiteral("TMAIL_SUJET"), QStringLiteral("Relance")}});
        // The name differs from a template's only by its small letters. It must be missing from
        // the list of work tables below, which shows that the prefix is compared with regard to
        // case.
        data::TableSchema lower{QStringLiteral("tmp_x"), {data::text(QStringLiteral("X"), 10)}, {}};
        data::createTable(*quote, lower);
    }
    // An old work database of an earlier run is replaced.
    QFile old(suite.working() + QStringLiteral("/BDLOC.MDB"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Three bytes that are no database at all: the opening can succeed only if the file is
    // replaced and not reused.
    old.write("old");
    old.close();

    kxtest::ScriptedDialogs boxes;
    locate();
    EXPECT_TRUE(startup::Ouverture_Bases());

    auto& g = app::applidev();
    ASSERT_TRUE(g.DB_Devis);
    ASSERT_TRUE(g.DB_Com);
    // Only applications 4 and 2 were created, so the stock database stays unset, and that is no
    // error.
    EXPECT_FALSE(g.DB_Stock);
    EXPECT_EQ(g.Version_Derniere_Base, g.DB_Com->Version());
    ASSERT_TRUE(g.DB_Loc);

    QStringList workTables;
    auto& defs = g.DB_Loc->TableDefs();
    for (int i = 0; i < defs.Count(); ++i)
        workTables << defs[i].Name();
    // Sorted because the order in which the tables are listed is not part of what is checked.
    workTables.sort();
    EXPECT_EQ(workTables, (QStringList{"TMP_DEV", "TMP_DOS", "TMP_MAIL", "TMP_NOMENC", "TMP_RENTA", "TMP_STATAFF",
                                       "TMP_TABLEAU", "TMP_TRAD"}));
    // No index is copied; a counter keeps counting, which makes it its table's key.
    for (int i = 0; i < defs.Count(); ++i) {
        for (const db::Index& index : defs[i].Indexes()) {
            // An index may appear in the copy only as the key that a counter column brings with
            // it, so each one found must cover a single field, and that field must be the counter.
            ASSERT_EQ(index.Fields.size(), 1) << defs[i].Name().toStdString();
            EXPECT_TRUE(defs[i].field(index.Fields.first()).isAutoIncrement()) << defs[i].Name().toStdString();
        }
    }
    auto mails = g.DB_Loc->OpenRecordset(QStringLiteral("TMP_MAIL"), db::dbOpenTable);
    ASSERT_FALSE(mails->Eof());
    EXPECT_EQ(mails->value(QStringLiteral("TMAIL_SUJET")).toString(), QStringLiteral("Relance"));
    EXPECT_EQ(mails->value(QStringLiteral("TMAIL_NUM")).toInt(), 7);
    EXPECT_TRUE(QFile::exists(suite.working() + QStringLiteral("/DAOCHECK.LOG")));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(OpeningTest, ATemplateWithACounterIsCopiedWithItsNumbersAndKeepsCounting)
{
    suite.createApplications({4});
    {
        // The three rows are numbered 1, 2 and 3 by the database, and deleting B2 leaves 1 and 3.
        // A copy that let the counter run afresh would give 1 and 2, which the comparison below
        // would catch.
        auto quote = suite.openAppli(4);
        for (const char* code : {"A1", "B2", "C3"})
            kxtest::TestSuite::addRow(*quote, QStringLiteral("TMP_TABLEAU"),
                                      {{QStringLiteral("TMP_Codart"), QString::fromLatin1(code)}});
        // A gap in the numbers, as deleted rows leave it.
        quote->Execute(QStringLiteral("DELETE * FROM TMP_TABLEAU WHERE TMP_Codart = 'B2';"));
    }
    kxtest::ScriptedDialogs boxes;
    locate();
    ASSERT_TRUE(startup::Ouverture_Bases());
    EXPECT_TRUE(boxes.recorded().empty());

    auto& g = applidev();
    ASSERT_TRUE(g.DB_Loc);
    auto rows = g.DB_Loc->OpenRecordset(QStringLiteral("select * from TMP_TABLEAU order by TMP_NUM;"), db::dbOpenDynaset);
    QList<QPair<int, QString>> copied;
    for (; !rows->Eof(); rows->MoveNext())
        copied.append({rows->value(QStringLiteral("TMP_NUM")).toInt(), rows->value(QStringLiteral("TMP_Codart")).toString()});
    EXPECT_EQ(copied, (QList<QPair<int, QString>>{{1, QStringLiteral("A1")}, {3, QStringLiteral("C3")}}));
    // The copy is still a counter: the next row is numbered by the database, after the copied ones.
    EXPECT_TRUE(g.DB_Loc->TableDefs()[QStringLiteral("TMP_TABLEAU")].field(QStringLiteral("TMP_NUM")).isAutoIncrement());
    // Only the code is set, so the number has to come from the copied table's own counter: after 1
    // and 3 it gives 4.
    rows->AddNew();
    rows->setValue(QStringLiteral("TMP_Codart"), QStringLiteral("D4"));
    rows->Update();
    auto last = g.DB_Loc->OpenRecordset(QStringLiteral("select * from TMP_TABLEAU where TMP_Codart = 'D4';"));
    ASSERT_FALSE(last->Eof());
    EXPECT_EQ(last->value(QStringLiteral("TMP_NUM")).toInt(), 4);
}

TEST_F(OpeningTest, ASecondRunningCopyIsRefused)
{
    suite.createApplications({4});
    kxtest::ScriptedDialogs boxes;
    locate();
    // The first copy holds the folder's work database for its whole run.
    startup::WorkDatabaseLock firstCopy(suite.working());
    // The lock also works between two objects in one process, which lets the test play the first
    // copy itself. The refusal comes before the work database is opened, so DB_Loc stays unset.
    ASSERT_TRUE(firstCopy.tryLock());
    boxes.expectMsgBox(QStringLiteral("Cette application est déjà ouverte !"));
    EXPECT_THROW(startup::Ouverture_Bases(), ui::ProgramEnded);
    EXPECT_FALSE(app::applidev().DB_Loc);
}

TEST_F(OpeningTest, TheLockIsHeldUntilTheStateGoes)
{
    suite.createApplications({4});
    kxtest::ScriptedDialogs boxes;
    locate();
    ASSERT_TRUE(startup::Ouverture_Bases());
    startup::WorkDatabaseLock secondCopy(suite.working());
    EXPECT_FALSE(secondCopy.tryLock());
    // The lock belongs to the application state and not to the call that opened the databases.
    // Resetting the state lets it go, and the same second object then succeeds.
    app::resetApplidev();
    EXPECT_TRUE(secondCopy.tryLock());
}

TEST_F(OpeningTest, AWorkDatabaseThatCannotBeMadeEndsTheProgramInItsOwnWords)
{
    suite.createApplications({4});
    kxtest::ScriptedDialogs boxes;
    locate();
    // A folder in the way of the work database's file.
    QDir(suite.working()).mkpath(QStringLiteral("BDLOC.MDB/inside"));
    boxes.expectMsgBox(QStringLiteral("La base de travail ") + suite.working() + QStringLiteral("/BDLOC.MDB n'a pu être créée : "))
        .containing();
    EXPECT_THROW(startup::Ouverture_Bases(), ui::ProgramEnded);
}

TEST_F(OpeningTest, WithoutQuoteDatabaseTheWorkDatabaseStepEndsTheProgram)
{
    suite.createApplications({});
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("La table TPATH est vide. Chemins d'accès non définis"));
    // With no application created there is no path to name, hence the two spaces where the file
    // name would stand. Both boxes are scripted before locate(), which already reads the paths.
    boxes.expectMsgBox(QStringLiteral("(Ouverture Bases): La base de données  n'a pu être ouverte !"));
    locate();
    EXPECT_THROW(startup::Ouverture_Bases(), ui::ProgramEnded);
}

TEST_F(OpeningTest, AQuoteDatabaseThatCannotBeOpenedEndsTheProgram)
{
    suite.createApplications({4, 2});
    kxtest::ScriptedDialogs boxes;
    locate();
    QFile damaged(suite.path(QStringLiteral("DATA/SOC1/KORVANEX.MDB")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The whole file becomes filler with no database header, so the failure comes from the quote
    // database itself, and this ends the program instead of returning false.
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    boxes.expectMsgBox(QStringLiteral("(Ouverture Bases): La base de données ") + suite.storedFolder(4)
                       + QStringLiteral("KORVANEX.MDB n'a pu être ouverte !"));
    EXPECT_THROW(startup::Ouverture_Bases(), ui::ProgramEnded);
}

TEST_F(OpeningTest, AQuoteDatabaseDamagedPastItsFirstPageIsNamedAndNotTheWorkDatabase)
{
    suite.createApplications({4, 2});
    {
        // A template long enough to fill many pages at the end of the file.
        auto quote = suite.openAppli(4);
        // One transaction around the 3000 rows avoids a commit for each of them. It is committed
        // before the block ends, so the rows are in the file when its size is read.
        db::Transaction t(*quote);
        for (int i = 1; i <= 3000; ++i)
            kxtest::TestSuite::addRow(*quote, QStringLiteral("TMP_MAIL"),
                                      {{QStringLiteral("TMAIL_NUM"), i}, {QStringLiteral("TMAIL_SUJET"), QStringLiteral("Relance %1").arg(i)}});
        t.commit();
    }
    QFile damaged(suite.path(QStringLiteral("DATA/SOC1/KORVANEX.MDB")));
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    const qint64 size = damaged.size();
    // Makes sure the file has many pages, so that the last quarter lies well away from the first
    // one. At 65536 bytes the damage would start at 49152.
    ASSERT_GT(size, 64 * 1024);
    damaged.seek(size - size / 4);
    // The start of the file stays intact, so the damage may come to light only when rows are read
    // for the copy. The message must still name the quote database, although the work database is
    // being filled at that moment.
    damaged.write(QByteArray(int(size / 4), 'x'));
    damaged.close();

    kxtest::ScriptedDialogs boxes;
    locate();
    boxes.expectMsgBox(QStringLiteral("(Ouverture Bases): La base de données ") + suite.storedFolder(4)
                       + QStringLiteral("KORVANEX.MDB n'a pu être ouverte !"))
        .containing();
    EXPECT_THROW(startup::Ouverture_Bases(), ui::ProgramEnded);
    // Goes through every box shown, so a second message blaming the work database would be noticed
    // even after the right one.
    for (const auto& shown : boxes.recorded())
        EXPECT_FALSE(shown.text.contains(QStringLiteral("La base de travail"))) << shown.text.toStdString();
}

TEST_F(OpeningTest, ASecondaryDatabaseThatCannotBeOpenedStopsTheOpening)
{
    suite.createApplications({4, 2, 5});
    kxtest::ScriptedDialogs boxes;
    locate();
    QFile damaged(suite.path(QStringLiteral("DATA/COM/COMMERC.MDB")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    boxes.expectMsgBox(QStringLiteral("(Ouverture Bases): La base de données ") + suite.storedFolder(2)
                       + QStringLiteral("COMMERC.MDB n'a pu être ouverte !"));
    // Unlike a damaged quote database, this one gives false and no ProgramEnded. The opening stops
    // at the failure: the quote database opened before it stays open, while the purchase and work
    // databases after it are not reached.
    EXPECT_FALSE(startup::Ouverture_Bases());
    EXPECT_TRUE(app::applidev().DB_Devis);
    EXPECT_FALSE(app::applidev().DB_Com);
    EXPECT_FALSE(app::applidev().DB_Achat);
    EXPECT_FALSE(app::applidev().DB_Loc);
}

}  // namespace
