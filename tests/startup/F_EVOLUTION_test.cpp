// The evolution list window over a small evolution database at the stored path
// c:\muraldis\EvolutionV95.MDB (drive C mapped to a temporary folder).
#include "startup/F_EVOLUTION.h"

#include "startup/suite.h"
#include "support/env.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "app/APPLIDEV.h"
#include "data/databases.h"
#include "data/names.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using startup::EvolutionRow;
using startup::renderEvolutions;

// Checks the text made from evolution rows, first by calling renderEvolutions directly, then
// through the F_EVOLUTION window reading a database file. The window tests choose the module with
// Num_Appli or the command line, then call Form_Load and show, and read the text after events have
// run. Both kinds of test expect a revision heading framed by two of these 72-dash lines, followed
// by its details.
const QString Line(72, QLatin1Char('-'));

// Rows 1 and 2 share revision 12, so they give one heading and two details, trimmed of outer
// spaces. A null date leaves empty parentheses, and an empty detail still writes its two line
// ends. No rows give an empty string.
TEST(EvolutionList, RendersEachRevisionOnceWithItsDetails)
{
    const QVector<EvolutionRow> rows = {
        {12, QDate(2026, 3, 2), QStringLiteral("  Relances par mail  ")},
        {12, QDate(2026, 3, 2), QStringLiteral("Tri des dossiers")},
        {11, QVariant(), QString()},
    };
    const QString expected = Line + "\r\nRévision 12\t(02/03/2026)\r\n" + Line + "\r\n"
                             + "Relances par mail\r\n\r\n" + "Tri des dossiers\r\n\r\n"
                             + Line + "\r\nRévision 11\t()\r\n" + Line + "\r\n" + "\r\n\r\n";
    EXPECT_EQ(renderEvolutions(rows), expected);
    EXPECT_EQ(renderEvolutions({}), QString());
}

class EvolutionWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        app::resetApplidev();
        // Set after the reset, which would otherwise wipe it. This is the module listed when the
        // command line is empty.
        app::applidev().Num_Appli = 4;
        drive_ = std::make_unique<kxtest::EnvGuard>("MURALDIS_DRIVE_C", dir_.path());
    }
    void TearDown() override { app::resetApplidev(); }

    // Called by the tests themselves and not by SetUp, so that others can start with no file or
    // with a damaged one.
    void writeList()
    {
        QDir(dir_.path()).mkpath(QStringLiteral("muraldis"));
        auto base = data::createEvolutionDatabase(dir_.path() + QStringLiteral("/muraldis/EvolutionV95.MDB"));
        kxtest::TestSuite::addRow(*base, "TNUMAPPLI", {{"NUMAPPLI", 4}, {"MODULE", "KORVANEX"}});
        kxtest::TestSuite::addRow(*base, "TNUMAPPLI", {{"NUMAPPLI", 5}, {"MODULE", "ACHATS"}});
        auto add = [&](int appli, int revision, QDate date, const QString& detail) {
            kxtest::TestSuite::addRow(*base, "TEVOLUTION",
                                      {{"NUMAPPLI", appli}, {"REVISION", revision}, {"DATE", date}, {"DETAIL", detail}});
        };
        // Revision 11 goes in before 12, so a newest-first list cannot come from insertion order.
        // The two rows for 12 test the shared heading, and the row of module 5 tests the filter.
        add(4, 11, QDate(2025, 5, 1), QStringLiteral("Version onze"));
        add(4, 12, QDate(2026, 1, 9), QStringLiteral("Douze, premier point"));
        add(4, 12, QDate(2026, 1, 9), QStringLiteral("Douze, second point"));
        add(5, 3, QDate(2024, 2, 2), QStringLiteral("Achats trois"));
    }

    QTemporaryDir dir_;
    // Members are destroyed in reverse order, so this guard goes before the folder its variable
    // names.
    std::unique_ptr<kxtest::EnvGuard> drive_;
};

TEST_F(EvolutionWindow, ListsTheProgramsOwnModuleNewestFirstAndOnlyOncePerOpening)
{
    writeList();
    kxtest::ScriptedDialogs boxes;
    startup::F_EVOLUTION w;
    w.setCommandLine(QString());
    w.Form_Load();
    w.show();
    kxtest::processEvents();
    EXPECT_FALSE(w.FRM_Choix->isVisibleTo(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Evolutions KORVANEX"));
    const QString expected = Line + "\r\nRévision 12\t(09/01/2026)\r\n" + Line + "\r\nDouze, premier point\r\n\r\n"
                             + "Douze, second point\r\n\r\n" + Line + "\r\nRévision 11\t(01/05/2025)\r\n" + Line
                             + "\r\nVersion onze\r\n\r\n";
    EXPECT_EQ(w.text(), expected);
    // QPlainTextEdit returns its lines separated by a bare \n, while text() keeps the \r\n pairs.
    EXPECT_TRUE(w.CTX_EVOLUTION->toPlainText().startsWith(Line + "\nRévision 12"));

    // Coming back to the window adds nothing.
    w.hide();
    w.show();
    // Called directly so that a second activation happens whether or not the platform delivers
    // one.
    w.Form_Activate();
    EXPECT_EQ(w.text(), expected);
    w.close();
}

TEST_F(EvolutionWindow, TheCommandLineNamesTheModule)
{
    writeList();
    kxtest::ScriptedDialogs boxes;
    startup::F_EVOLUTION w;
    // The number after the slash wins over the fixture's Num_Appli of 4, and the choice panel
    // stays hidden.
    w.setCommandLine(QStringLiteral("/5"));
    w.Form_Load();
    w.show();
    kxtest::processEvents();
    EXPECT_EQ(w.module(), 5);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Evolutions ACHATS"));
    EXPECT_TRUE(w.text().contains(QStringLiteral("Achats trois")));
    EXPECT_FALSE(w.text().contains(QStringLiteral("Version onze")));
    EXPECT_FALSE(w.FRM_Choix->isVisibleTo(&w));
    w.close();
}

TEST_F(EvolutionWindow, TheSuiteToolChoosesItsModuleInThePanel)
{
    writeList();
    // Replaces the fixture's 4 before the load; with this number the panel is offered.
    app::applidev().Num_Appli = 99;
    kxtest::ScriptedDialogs boxes;
    startup::F_EVOLUTION w;
    w.setCommandLine(QString());
    w.Form_Load();
    w.show();
    kxtest::processEvents();
    EXPECT_TRUE(w.FRM_Choix->isVisibleTo(&w));
    EXPECT_EQ(w.text(), QString());  // module 99 has no revision
    // Index 1 is the second module, ACHATS. The handler is called explicitly after the selection,
    // and the text must then begin with that module's only revision.
    w.DBC_Choix->setCurrentIndex(1);
    w.DBC_Choix_Click();
    EXPECT_EQ(w.CTX_Choix->text(), QStringLiteral("5"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Evolutions ACHATS"));
    EXPECT_TRUE(w.text().startsWith(Line + "\r\nRévision 3\t(02/02/2024)"));
    w.close();
}

TEST_F(EvolutionWindow, AFileThatIsNoDatabaseIsReportedByTheLoad)
{
    QDir(dir_.path()).mkpath(QStringLiteral("muraldis"));
    QFile f(dir_.path() + QStringLiteral("/muraldis/EvolutionV95.MDB"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all, just some text written over the list");
    f.close();
    kxtest::ScriptedDialogs boxes;
    // Only this part of the message is fixed; the rest may vary. Form_Load reports the failure in
    // a box instead of throwing, and the window still opens, empty.
    boxes.expectMsgBox(QStringLiteral("Load: (20) ")).containing();
    startup::F_EVOLUTION w;
    w.setCommandLine(QString());
    w.Form_Load();
    w.show();
    kxtest::processEvents();
    EXPECT_EQ(w.text(), QString());
    w.close();
}

// writeList is not called, so the file does not exist. That is no error: the text names the stored
// path, not the temporary folder, and no box appears.
TEST_F(EvolutionWindow, AMissingListIsSaidInTheWindow)
{
    kxtest::ScriptedDialogs boxes;
    startup::F_EVOLUTION w;
    w.setCommandLine(QString());
    w.Form_Load();
    w.show();
    kxtest::processEvents();
    EXPECT_EQ(w.text(), QStringLiteral("La liste des évolutions est introuvable : c:\\muraldis\\EvolutionV95.MDB\r\n"));
    EXPECT_TRUE(boxes.recorded().empty());
    w.close();
}

}  // namespace
