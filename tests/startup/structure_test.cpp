// The structure update on an old quote database: what it adds, in which order, and the message
// that makes every user start again.
#include "startup/structure.h"

#include "startup/suite.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "data/databases.h"

#include <gtest/gtest.h>

namespace {

// The list of tables is refreshed first, so that a field added by an update just before is seen.
// Names are compared with their case, so a field spelled with other capitals does not count.
bool hasField(db::Database& database, const QString& table, const QString& field)
{
    database.TableDefs().Refresh();
    for (const db::Field& f : database.TableDefs()[table].Fields())
        if (f.Name == field)
            return true;
    return false;
}

TEST(StructureUpdate, AnUpToDateDatabaseNeedsNothing)
{
    kxtest::TestSuite suite;
    auto quote = data::createQuoteDatabase(suite.path(QStringLiteral("Q.MDB")));
    kxtest::ScriptedDialogs boxes;
    // False means that nothing was changed and the start can go on; true means that the program
    // has to be started again.
    EXPECT_FALSE(startup::Maj_Structure(*quote));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST(StructureUpdate, AnOldDatabaseGetsEverythingThenNeedsNothing)
{
    kxtest::TestSuite suite;
    auto quote = data::createOldQuoteDatabase(suite.path(QStringLiteral("Q.MDB")));
    // The row gives the copy something to leave out: TMP_DOS must take the fields of TDOS but not
    // its rows. TDOS_NUMDOSS, with two S, is already in the old database and is not the
    // TDOS_NUMDOS that the update adds.
    kxtest::TestSuite::addRow(*quote, QStringLiteral("TDOS"),
                              {{QStringLiteral("TDOS_SOC"), QStringLiteral("01")}, {QStringLiteral("TDOS_NUMDOSS"), 1}});
    kxtest::ScriptedDialogs boxes;
    // The lines stand in the order fields first, then tables. TMP_MAIL is created as well, but has
    // no line here.
    boxes.expectMsgBox(QStringLiteral("Une mise à jour de structure des données a été effectuée.\r\n"
                                      "\r\n- Ajout champ TSOC_Desactive - Table : TSOC"
                                      "\r\n- Ajout champ TDOS_NUMDOS - Table : TDOS"
                                      "\r\n- Ajout table TMP_DOS"
                                      "\r\n- Ajout table TMP_DEV"
                                      "\r\n\r\nL'application doit être redémarrée..."));
    EXPECT_TRUE(startup::Maj_Structure(*quote));

    auto& defs = quote->TableDefs();
    defs.Refresh();
    EXPECT_TRUE(defs.ExistsExact(QStringLiteral("TMP_MAIL")));
    EXPECT_TRUE(defs.ExistsExact(QStringLiteral("TMP_DOS")));
    EXPECT_TRUE(defs.ExistsExact(QStringLiteral("TMP_DEV")));
    EXPECT_TRUE(hasField(*quote, QStringLiteral("TSOC"), QStringLiteral("TSOC_Desactive")));
    EXPECT_TRUE(hasField(*quote, QStringLiteral("TDOS"), QStringLiteral("TDOS_NUMDOS")));
    EXPECT_TRUE(hasField(*quote, QStringLiteral("TMP_DOS"), QStringLiteral("TDOS_SOC")));
    // TMP_DOS is empty while TDOS keeps its one row, so the update copied the structure and lost
    // no data.
    EXPECT_EQ(kxtest::TestSuite::rowCount(*quote, QStringLiteral("TMP_DOS")), 0);
    EXPECT_EQ(kxtest::TestSuite::rowCount(*quote, QStringLiteral("TDOS")), 1);

    // The next start finds nothing to do.
    EXPECT_FALSE(startup::Maj_Structure(*quote));
    // Still the one message of the first run: the second call was silent.
    EXPECT_EQ(boxes.recorded().size(), 1u);
}

TEST(StructureUpdate, OnlyTheMailTemplateMissingGivesAnEmptyList)
{
    kxtest::TestSuite suite;
    auto quote = data::createQuoteDatabase(suite.path(QStringLiteral("Q.MDB")));
    quote->TableDefs().Delete(QStringLiteral("TMP_MAIL"));
    kxtest::ScriptedDialogs boxes;
    // The three line ends are the one after the sentence, an empty list, and the two before the
    // closing line. With additions, each would bring its own line end and dash in between.
    boxes.expectMsgBox(QStringLiteral("Une mise à jour de structure des données a été effectuée.\r\n\r\n\r\n"
                                      "L'application doit être redémarrée..."));
    // A restart is asked for even though the list names nothing.
    EXPECT_TRUE(startup::Maj_Structure(*quote));
    quote->TableDefs().Refresh();
    EXPECT_TRUE(quote->TableDefs().ExistsExact(QStringLiteral("TMP_MAIL")));
}

TEST(StructureUpdate, AnAdditionRefusedWhileAnotherWorkstationWritesAsksEveryoneToLeave)
{
    kxtest::TestSuite suite;
    const QString file = suite.path(QStringLiteral("Q.MDB"));
    auto quote = data::createOldQuoteDatabase(file);
    // The temporary tables are made beforehand, so that only the two fields are left to add. The
    // condition on an empty TDOS_SOC is there to copy the fields without rows.
    quote->Execute(QStringLiteral("SELECT TDOS.* INTO TMP_DOS From TDOS WHERE (((TDOS.TDOS_SOC) Is Null));"));
    quote->Execute(QStringLiteral("SELECT TDEV.* INTO TMP_DEV From TDEV WHERE (((TDEV.TDEV_SOC) Is Null));"));
    data::createTable(*quote, data::tables::TMP_MAIL());
    {
        // Another workstation holds the database in a write.
        auto other = db::DBEngine::OpenDatabase(file);
        // The open transaction on a second connection makes the additions fail. It must be rolled
        // back before the later start, which would otherwise be refused in the same way.
        other->BeginTrans();
        kxtest::ScriptedDialogs boxes;
        // The wording differs from the success message: the update "must be made", and the lines
        // name what could not be added.
        boxes.expectMsgBox(QStringLiteral("Une mise à jour de structure doit être effectuée.\r\n"
                                          "\r\n- Ajout champ TSOC_Desactive - Table : TSOC"
                                          "\r\n- Ajout champ TDOS_NUMDOS - Table : TDOS"
                                          "\r\nCela impose que tous les utilisateurs quittent MURALDIS..."));
        // True again, although nothing was added: the start may not go on with the old structure.
        EXPECT_TRUE(startup::Maj_Structure(*quote));
        other->Rollback();
    }
    // A later start makes the update.
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Une mise à jour de structure des données a été effectuée.")).containing();
    EXPECT_TRUE(startup::Maj_Structure(*quote));
    EXPECT_TRUE(hasField(*quote, QStringLiteral("TSOC"), QStringLiteral("TSOC_Desactive")));
}

}  // namespace
