// The path database: which applications are configured, the fatal cases of the program's own
// row and file, the translation folder and the data-folder label.
#include "startup/paths.h"

#include "app/APPLIDEV.h"
#include "startup/suite.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using app::applidev;

// Makes application 4 the program's own, the one whose missing row or file is fatal below, and
// sets the order in which the applications are looked at. Call it after the TestSuite is made,
// since its constructor resets this same shared state, and before Init_Path, which works from it.
void prepareList()
{
    app::applidev().Num_Appli = 4;
    app::applidev().Tab_Applis = {4, 2, 5, 1, 3, 0};
}

TEST(InitPath, EveryApplicationWithRowAndFileIsConfigured)
{
    kxtest::TestSuite suite;
    suite.createStandard();
    kxtest::ScriptedDialogs boxes;
    prepareList();

    startup::Init_Path();

    const auto& g = app::applidev();
    EXPECT_EQ(g.Rep_Devis, suite.storedFolder(4));
    EXPECT_EQ(g.Mdb_Devis, QStringLiteral("KORVANEX.MDB"));
    EXPECT_EQ(g.Rep_Com, suite.storedFolder(2));
    EXPECT_EQ(g.Rep_Stock, suite.storedFolder(1));
    EXPECT_EQ(g.Rep_Prod, suite.storedFolder(3));
    EXPECT_EQ(g.Rep_Achat, suite.storedFolder(5));
    // The label is the last folder name of the program's own path: "<root>/DATA/SOC1/" gives
    // "SOC1", without the slash.
    EXPECT_EQ(g.Lib_Donnees, QStringLiteral("SOC1"));
    // The translation folder is the lowest application number's, whichever that is.
    EXPECT_EQ(g.Rep_Trad, suite.storedFolder(1));
    // createStandard makes no BDTRAD.MDB, so the name is set without the file being there, and no
    // message comes of it.
    EXPECT_EQ(g.Mdb_Trad, QStringLiteral("BDTRAD.MDB"));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST(InitPath, TranslationFolderFollowsTheLowestNumberPresent)
{
    kxtest::TestSuite suite;
    // Application 4 comes before 3 both in the rows and in Tab_Applis, so a result of 3 shows that
    // the number decides and not the order.
    suite.createApplications({4, 3});
    kxtest::ScriptedDialogs boxes;
    prepareList();
    startup::Init_Path();
    EXPECT_EQ(app::applidev().Rep_Trad, suite.storedFolder(3));
    // No row for the commercial database: silently not configured.
    EXPECT_TRUE(app::applidev().Rep_Com.isEmpty());
    EXPECT_TRUE(app::applidev().Mdb_Com.isEmpty());
}

TEST(InitPath, WindowsFormFoldersOnAMappedDrive)
{
    kxtest::TestSuite suite;
    suite.createApplications({4});
    suite.removePathRow(4);
    // The name is in small letters while the file on disk is KORVANEX.MDB; the row must still find
    // it.
    suite.addPathRow(4, QStringLiteral("korvanex.mdb"), QStringLiteral("M:\\DATA\\SOC1\\"));
    // Drive M stands for the suite's root, so "M:\DATA\SOC1\" leads to <root>/DATA/SOC1/. The
    // variable belongs to the process and is taken away after the call, or later tests would see
    // the drive too.
    qputenv("MURALDIS_DRIVE_M", suite.root().toLocal8Bit());
    kxtest::ScriptedDialogs boxes;
    prepareList();
    startup::Init_Path();
    qunsetenv("MURALDIS_DRIVE_M");
    // The folder stays as the row has it; the mapped path serves only to reach the file.
    EXPECT_EQ(app::applidev().Rep_Devis, QStringLiteral("M:\\DATA\\SOC1\\"));
    EXPECT_EQ(app::applidev().Lib_Donnees, QStringLiteral("SOC1"));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST(InitPath, OwnRowMissingEndsTheProgram)
{
    kxtest::TestSuite suite;
    suite.createStandard();
    // The other four rows stay, so this is the fatal case of a missing own row and not the empty
    // table, which lets the program go on.
    suite.removePathRow(4);
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Erreur interne. Description de l'application non reconnue (voir DBPATH.MDB)."));
    prepareList();
    EXPECT_THROW(startup::Init_Path(), ui::ProgramEnded);
}

TEST(InitPath, OwnFileMissingEndsTheProgram)
{
    kxtest::TestSuite suite;
    suite.createStandard();
    // The row stays and only the file goes, so the message can name the full path from the row.
    QFile::remove(suite.path(QStringLiteral("DATA/SOC1/KORVANEX.MDB")));
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Base de données ") + suite.storedFolder(4) + QStringLiteral("KORVANEX.MDB introuvable."));
    prepareList();
    EXPECT_THROW(startup::Init_Path(), ui::ProgramEnded);
}

TEST(InitPath, SecondaryFileMissingIsReportedAndNotConfigured)
{
    kxtest::TestSuite suite;
    suite.createStandard();
    QFile::remove(suite.path(QStringLiteral("DATA/COM/COMMERC.MDB")));
    kxtest::ScriptedDialogs boxes;
    // The prefix "(Control Appli.): " marks the message of an application other than the program's
    // own, after which Init_Path returns normally.
    boxes.expectMsgBox(QStringLiteral("(Control Appli.): Base de données ") + suite.storedFolder(2)
                       + QStringLiteral("COMMERC.MDB introuvable."));
    prepareList();
    startup::Init_Path();
    EXPECT_TRUE(app::applidev().Rep_Com.isEmpty());
    EXPECT_TRUE(app::applidev().Mdb_Com.isEmpty());
    // Application 5 follows 2 in Tab_Applis, so its folder shows that the loop went on after the
    // missing file.
    EXPECT_FALSE(app::applidev().Rep_Achat.isEmpty());
}

TEST(InitPath, EmptyOrMissingFolderLeavesTheApplicationUnconfiguredSilently)
{
    kxtest::TestSuite suite;
    suite.createApplications({4, 2, 5});
    suite.removePathRow(2);
    suite.addPathRow(2, QStringLiteral("COMMERC.MDB"), QStringLiteral(""));
    suite.removePathRow(5);
    suite.addPathRow(5, QStringLiteral("ACHAT.MDB"), QVariant());  // a folder without value
    kxtest::ScriptedDialogs boxes;
    prepareList();
    startup::Init_Path();
    EXPECT_TRUE(app::applidev().Rep_Com.isEmpty());
    // Unlike a missing row, a row without a folder still leaves its file name behind. Here the
    // empty Rep_Com, not Mdb_Com, tells that the application is not configured.
    EXPECT_EQ(app::applidev().Mdb_Com, QStringLiteral("COMMERC.MDB"));
    EXPECT_TRUE(app::applidev().Rep_Achat.isEmpty());
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST(InitPath, AFileNameWithoutValueCountsAsNotConfigured)
{
    kxtest::TestSuite suite;
    suite.createApplications({4, 5});
    suite.removePathRow(5);
    suite.addPathRow(5, QVariant(), suite.storedFolder(5));
    kxtest::ScriptedDialogs boxes;
    // With no file name, the folder's closing slash is followed directly by " introuvable.".
    boxes.expectMsgBox(QStringLiteral("(Control Appli.): Base de données ") + suite.storedFolder(5)
                       + QStringLiteral(" introuvable."));
    prepareList();
    startup::Init_Path();  // goes on: the program does not end on such a row
    EXPECT_TRUE(app::applidev().Rep_Achat.isEmpty());
    EXPECT_FALSE(app::applidev().Rep_Devis.isEmpty());
}

TEST(InitPath, EmptyPathTableConfiguresNothing)
{
    kxtest::TestSuite suite;
    // An empty list still makes DBPATH.MDB with its TPATH table, only without rows. The program's
    // own row is missing here too, yet the empty table is reported once and Init_Path returns.
    suite.createApplications({});
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("La table TPATH est vide. Chemins d'accès non définis"));
    prepareList();
    startup::Init_Path();
    EXPECT_TRUE(app::applidev().Rep_Devis.isEmpty());
}

TEST(InitPath, MissingPathDatabaseIsReportedThenCountsAsEmpty)
{
    kxtest::TestSuite suite;
    kxtest::ScriptedDialogs boxes;
    // No DBPATH.MDB was made, so one cause gives three messages in this order: the failed opening,
    // the use of the database object that was never set, then the table taken as empty. The first
    // is matched in part only, because its text goes on after the error number.
    boxes.expectMsgBox(QStringLiteral("Procedure Init_Path   Err. 3024 : ")).containing();
    boxes.expectMsgBox(QStringLiteral("Procedure Init_Path   Err. 91 : Variable objet ou variable de bloc With non définie"));
    boxes.expectMsgBox(QStringLiteral("La table TPATH est vide. Chemins d'accès non définis"));
    prepareList();
    startup::Init_Path();
    EXPECT_TRUE(app::applidev().Rep_Devis.isEmpty());
}

}  // namespace
