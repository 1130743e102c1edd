// The main window and its start-up sequence on a whole suite: geometry, caption, menus, task
// buttons, translation, and the outcomes of a failing step and of the fatal cases.
#include "startup/MENUDEV.h"

#include "app/APPLIDEV.h"
#include "startup/FSPLASH.h"
#include "startup/suite.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "platform/sys/help.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/workarea.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using app::applidev;
using startup::MENUDEV;

// Runs the main window's start-up, Form_Load, against databases and settings made for each test,
// and checks the caption, menus, buttons, shared applidev values and message boxes it leaves
// behind. The data must be written, and the boxes scripted, before Form_Load, which reads the one
// and raises the other. A step that fails is reported in a box and the start continues, whereas a
// database that does not fit the program ends it with an exception. Expected captions carry 26
// spaces between the version and the company part.
QString caption(const QString& version, const QString& rest)
{
    return QStringLiteral("KORVANEX   V9.5.") + version + QString(26, QLatin1Char(' ')) + rest;
}

// TearDown runs before the suite member is destroyed, so leftover windows are unloaded while the
// databases still exist.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { kxtest::application(); }
    // The splash window shown by a start-up stays loaded after its main window goes.
    void TearDown() override
    {
        for (QWidget* window : ui::loadedWindows())
            ui::unload(window);
        kxtest::processEvents();
    }
    kxtest::TestSuite suite;
};

TEST_F(MainWindowTest, StartsOnAFullSuiteWithItsCaption)
{
    suite.createStandard();
    // Spaces around the equals sign must be accepted. DEVCAL supplies the parenthesis in the
    // caption and DEVSOC the brackets.
    suite.writeSettings("DEVCAL=JD\r\nDEVSOC = 01\r\n");
    kxtest::ScreenSizeGuard screen(15360, 11520);
    kxtest::ScriptedDialogs boxes;
    MENUDEV w;
    w.setRevision(25);
    w.Form_Load();

    EXPECT_EQ(w.windowTitle(), caption(QStringLiteral("25"), QStringLiteral("SOC1 (JD) - [Bernard]")));
    // The window leaves 2445 twips of the screen free: 15360 - 2445 = 12915.
    EXPECT_EQ(ui::widthTwips(&w), 12915);
    EXPECT_EQ(ui::topTwips(&w), 0);
    QWidget* box = w.findChild<QWidget*>(QStringLiteral("Pic_Boutons_Macro"));
    ASSERT_NE(box, nullptr);
    // The button box is aligned to the right, its edge 75 twips inside the window's, at 12840.
    EXPECT_EQ(ui::leftTwips(box) + ui::widthTwips(box), 12915 - 75);
    // The work area starts under the window's title bar.
    EXPECT_EQ(app::applidev().Haut_Menu, ui::heightTwips(&w) + ui::frameHeightTwips(&w) + 1);
    EXPECT_GT(ui::frameHeightTwips(&w), 0);
    ASSERT_NE(startup::splashWindow(), nullptr);  // the splash window measured the work area
    EXPECT_GT(app::applidev().Haut_Zone, 9000);
    // Code that reads the menu height through services must get the same value as through
    // applidev.
    EXPECT_EQ(services::workArea().Haut_Menu, app::applidev().Haut_Menu);
    EXPECT_EQ(ui::mainWindow(), &w);
    EXPECT_TRUE(app::applidev().DB_Loc);
    EXPECT_TRUE(app::applidev().RS_Cli);
    EXPECT_EQ(app::applidev().Gl_NbrDec, 2);
    // A failing step would have raised a box, so an empty record means that no step reported an
    // error.
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(MainWindowTest, AnEightHundredPixelScreenIsTakenWhole)
{
    suite.createApplications({4});
    // At 15 twips to the pixel this is 800 by 600. The window then takes the full width and
    // Haut_Menu stays 0, instead of the window's height plus its frame plus 1.
    kxtest::ScreenSizeGuard screen(12000, 9000);
    kxtest::ScriptedDialogs boxes;
    MENUDEV w;
    w.Form_Load();
    EXPECT_EQ(ui::widthTwips(&w), 12000);
    EXPECT_EQ(app::applidev().Haut_Menu, 0);
}

// A revision number and the two characters the caption must show for it.
struct RevisionCase {
    int revision;
    const char* shown;
};

// Adds a parameter to the main window fixture, so each case gets its own suite and the same
// clean-up.
class CaptionRevision : public MainWindowTest, public ::testing::WithParamInterface<RevisionCase> {};

TEST_P(CaptionRevision, ShowsTheLastTwoDigits)
{
    suite.createApplications({4});
    kxtest::ScriptedDialogs boxes;
    MENUDEV w;
    w.setRevision(GetParam().revision);
    w.Form_Load();
    // No salesman, no company: neither parenthesis nor brackets.
    EXPECT_EQ(w.windowTitle(), caption(QLatin1String(GetParam().shown), QStringLiteral("SOC1")));
}

// The three cases are a number padded with a zero, one shown as it is, and one that loses its
// hundreds: 125 gives 25, the same caption as revision 25.
INSTANTIATE_TEST_SUITE_P(Cases, CaptionRevision,
                         ::testing::Values(RevisionCase{7, "07"}, RevisionCase{25, "25"}, RevisionCase{125, "25"}));

// No company has code 99. The setting is dropped without a box, unlike an unknown salesman code,
// and Gl_Soc ends up empty so that later code does not use it.
TEST_F(MainWindowTest, AnUnknownDefaultCompanyIsForgottenSilently)
{
    suite.createApplications({4});
    suite.writeSettings("DEVSOC=99\r\n");
    kxtest::ScriptedDialogs boxes;
    MENUDEV w;
    w.setRevision(1);
    w.Form_Load();
    EXPECT_EQ(w.windowTitle(), caption(QStringLiteral("01"), QStringLiteral("SOC1")));
    EXPECT_TRUE(app::applidev().Gl_Soc.isEmpty());
    EXPECT_TRUE(boxes.recorded().empty());
}

// The unknown code is reported and then dropped, so the caption has no parenthesis. The company is
// valid and keeps its brackets.
TEST_F(MainWindowTest, AnEmptiedSalesmanLeavesNoParenthesis)
{
    suite.createApplications({2, 4});
    suite.writeSettings("DEVCAL=ZZ\r\nDEVSOC=01\r\n");
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("(Muraldis.ini) : Le code commercial <ZZ> n'est pas reconnu !!!"));
    MENUDEV w;
    w.setRevision(1);
    w.Form_Load();
    EXPECT_EQ(w.windowTitle(), caption(QStringLiteral("01"), QStringLiteral("SOC1 - [Bernard]")));
}

TEST_F(MainWindowTest, MenuBarAndTaskButtonsAsDesigned)
{
    // Application 2 is needed here: without it M_RENTA is hidden, and the loop below expects each
    // item to be visible.
    suite.createApplications({2, 4});
    kxtest::ScriptedDialogs boxes;
    MENUDEV w;
    w.Form_Load();

    // The texts are compared exactly, so the trailing spaces of the menu titles count.
    const QList<QPair<QString, QString>> items = {
        {"M_DEVIS", "&Devis         "},          {"M_DEVI_DEVIS", "Gestion des &devis"},
        {"M_FACPROF", "&Factures PROFORMA"},     {"M_CLI", "&Clients         "},
        {"M_CLIDEV", "&Fiches clients"},         {"M_VISITE", "Suivi des &Visites"},
        {"M_CLI_CAT", "Caté&gories"},            {"M_RELA", "&Relances         "},
        {"M_RENTA", "Ren&tabilité          "},  {"M_TABLES", "&Tables         "},
        {"M_TABL_SOCI", "&Sociétés"},            {"M_TABL_PRO", "&Options"},
        {"M_TABL_TYPE", "&Types de devis"},      {"M_PARAM", "Para&mètres généraux"},
        {"M_PERSO", "&Personnalisation"},        {"M_MACROS", "&Créateur de macros"},
        {"M_HELP", "?     "},                    {"M_INFOS", "I&nformations     "},
        {"M_DEVI_QUIT", "&Quitter"},
    };
    for (const auto& [name, text] : items) {
        auto* action = w.findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        EXPECT_EQ(action->text(), text) << name.toStdString();
        EXPECT_TRUE(action->isVisible()) << name.toStdString();
        // Entries that open a drop-down are left out of the enabled check; only items that act by
        // themselves are tested.
        if (!action->menu()) {
            // Only the items whose windows the program has open something; none is registered here.
            EXPECT_EQ(action->isEnabled(), name == QLatin1String("M_HELP") || name == QLatin1String("M_DEVI_QUIT"))
                << name.toStdString();
        }
    }
    for (const char* sep : {"M_DEVI_FILL1", "M_SEP2", "M_CLI_FILL1", "M_SEPCLI", "M_TABL_FILL", "M_SEPT2", "M_SEP3"}) {
        auto* action = w.findChild<QAction*>(QLatin1String(sep));
        ASSERT_NE(action, nullptr) << sep;
        EXPECT_TRUE(action->isSeparator()) << sep;
        // A separator with a text shows that text beside its line.
        EXPECT_TRUE(action->text().isEmpty()) << sep << ": " << action->text().toStdString();
    }
    EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("M_TABL_TYPE"))->property("Index").toInt(), 5300);
    // Drop-downs and their items, in order.
    auto* tables = w.findChild<QMenu*>(QStringLiteral("M_TABLES"));
    ASSERT_NE(tables, nullptr);
    QStringList names;
    // actions() returns separators too, so this list also fixes where the dividing lines fall.
    for (QAction* a : tables->actions())
        names << a->objectName();
    EXPECT_EQ(names, (QStringList{"M_TABL_FILL", "M_TABL_SOCI", "M_TABL_PRO", "M_TABL_TYPE", "M_SEPT2", "M_PARAM",
                                  "M_PERSO", "M_SEP3", "M_MACROS"}));

    // Each row holds the object name, text, tooltip and width in twips; the height is the same 405
    // for all five.
    const QList<std::tuple<QString, QString, QString, int>> buttons = {
        {"CMD_M_DEVI_DEVIS", "Devis", "Etablissement des offres de prix", 1155},
        {"CMD_M_CLIDEV", "Clients", "Fiche client", 1035},
        {"CMD_M_RELA", "Relances", "Calcul et édition des relances", 1155},
        {"CMD_M_TABL_TYPE", "Modèles", "Gestion des types de devis et modèles associés", 1185},
        {"CMD_M_COMPO", "Composition", "Composition des documents", 1365},
    };
    for (const auto& [name, text, tip, width] : buttons) {
        auto* b = w.findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        EXPECT_EQ(b->text(), text);
        EXPECT_EQ(b->toolTip(), tip);
        EXPECT_EQ(ui::widthTwips(b), width);
        EXPECT_EQ(ui::heightTwips(b), 405);
        // In Qt a child of a window that is not shown does not count as hidden for that reason
        // alone, so this checks that the button itself was hidden.
        EXPECT_TRUE(b->isHidden());
    }
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("Pic_Boutons_Macro"))->isHidden());
    EXPECT_NE(w.findChild<QPushButton*>(QStringLiteral("TLB_MACRO")), nullptr);
}

TEST_F(MainWindowTest, WithoutCommercialDatabaseIssuedQuotesAreHidden)
{
    // Only application 4 exists, so M_RENTA disappears while its neighbour M_RELA stays.
    suite.createApplications({4});
    kxtest::ScriptedDialogs boxes;
    MENUDEV w;
    w.Form_Load();
    EXPECT_FALSE(w.findChild<QAction*>(QStringLiteral("M_RENTA"))->isVisible());
    EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("M_RELA"))->isVisible());
}

TEST_F(MainWindowTest, TranslatedWhenALanguageIsChosen)
{
    suite.createApplications({1, 4});
    // Each row pairs the French text with its translation. With LANGUE=1 the replacement is taken
    // from T_TRAD1.
    suite.createTranslations({
        {{"T_VALEUR", "KORVANEX"}, {"T_TRAD1", "KORVANEX-EN"}},
        {{"T_VALEUR", "&Devis"}, {"T_TRAD1", "&Quotes"}},
        {{"T_VALEUR", "Gestion des &devis"}, {"T_TRAD1", "&Quote dossiers"}},
        {{"T_VALEUR", "Fiche client"}, {"T_TRAD1", "Customer card"}},
        {{"T_VALEUR", "Clients"}, {"T_TRAD1", "Customers"}},
    });
    suite.writeSettings("LANGUE=1\r\nDEVSOC=01\r\n");
    kxtest::ScriptedDialogs boxes;
    MENUDEV w;
    w.setRevision(3);
    w.Form_Load();
    // The program name in the caption is translated too, while the version and the company part
    // are not.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("KORVANEX-EN   V9.5.03") + QString(26, QLatin1Char(' '))
                                   + QStringLiteral("SOC1 - [Bernard]"));
    // The stored key has no trailing spaces but the menu title does, so the lookup has to ignore
    // them and put them back after the translated word.
    EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("M_DEVIS"))->text(), QStringLiteral("&Quotes         "));
    EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("M_DEVI_DEVIS"))->text(), QStringLiteral("&Quote dossiers"));
    EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("M_SEP2"))->text().isEmpty());
    auto* clients = w.findChild<QPushButton*>(QStringLiteral("CMD_M_CLIDEV"));
    EXPECT_EQ(clients->text(), QStringLiteral("Customers"));
    EXPECT_EQ(clients->toolTip(), QStringLiteral("Customer card"));
    // A text with no row in the table stays in French, and its absence raises no box.
    EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("M_FACPROF"))->text(), QStringLiteral("&Factures PROFORMA"));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(MainWindowTest, AFailingStepIsReportedAndTheStartGoesOn)
{
    suite.createApplications({4});
    {
        // The inner block releases the database before Form_Load opens it again.
        auto quote = suite.openAppli(4);
        quote->TableDefs().Delete(QStringLiteral("TPAR"));
    }
    kxtest::ScriptedDialogs boxes;
    // The missing table is reported once, with only the number fixed. The eleven boxes that follow
    // come from later steps using the record that was never read, so adding or removing such a
    // step changes that count.
    boxes.expectMsgBox(QStringLiteral("3078: ")).containing();
    // Every action that needs the parameter record fails in its turn.
    for (int i = 0; i < 11; ++i)
        boxes.expectMsgBox(QStringLiteral("91: Variable objet ou variable de bloc With non définie"));
    MENUDEV w;
    w.setRevision(1);
    w.Form_Load();
    // The caption is still complete after twelve reported errors, which shows that the start ran
    // on.
    EXPECT_EQ(w.windowTitle(), caption(QStringLiteral("01"), QStringLiteral("SOC1")));
}

TEST_F(MainWindowTest, HelpFileAndStaleEvolutionFileAreLookedForInTheProgramFolder)
{
    suite.createApplications({4});
    const QString help = suite.path(QStringLiteral("PROG/KORVANEX.chm"));
    const QString inProgram = suite.path(QStringLiteral("PROG/EvolutionV95_New.mdb"));
    const QString inWorking = suite.path(QStringLiteral("KORVANEX/EvolutionV95_New.mdb"));
    for (const QString& p : {help, inProgram, inWorking}) {
        // Opening for writing is enough to create the file, and leaving the loop body closes it.
        // The files stay empty because only their presence and place matter.
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    kxtest::ScriptedDialogs boxes;
    MENUDEV w;
    w.Form_Load();
    EXPECT_EQ(sys::helpFile(), help);
    // The downloaded copy goes from the program's folder only.
    EXPECT_FALSE(QFile::exists(inProgram));
    EXPECT_TRUE(QFile::exists(inWorking));
    EXPECT_TRUE(boxes.recorded().empty());
    // The help file is set outside the window and the fixture, so it is cleared here to keep it
    // from reaching later tests.
    sys::setHelpFile(QString());
}

TEST_F(MainWindowTest, AnOldQuoteDatabaseIsUpdatedAndTheProgramEnds)
{
    // The second argument makes the quote database an old one, which start-up updates before
    // ending.
    suite.createApplications({4}, true);
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Une mise à jour de structure des données a été effectuée.")).containing();
    MENUDEV w;
    // The end of the program arrives as an exception, so the test can observe it and go on. The
    // window must not have been shown by then.
    EXPECT_THROW(w.Form_Load(), ui::ProgramEnded);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, AnotherDatabaseVersionEndsTheProgram)
{
    suite.createApplications({4});
    {
        auto quote = suite.openAppli(4);
        // A version of 9.4 against the program's 9.5 stops the start with a message; here no
        // update is attempted in its place.
        kxtest::TestSuite::setFirstRow(*quote, QStringLiteral("TPAR"), {{QStringLiteral("TPAR_Ver"), QStringLiteral("9.4")}});
    }
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Ce programme est en version 9.5 et la base de données en version 9.4"));
    MENUDEV w;
    EXPECT_THROW(w.Form_Load(), ui::ProgramEnded);
}

}  // namespace

namespace {

// Three start-up steps are replaced by callbacks that note their names, which makes their order
// visible: word, splash, documents. setEtapes has to come before Form_Load, which runs them.
TEST_F(MainWindowTest, StepsOfOtherModulesRunThroughTheirSeams)
{
    suite.createApplications({4});
    kxtest::ScriptedDialogs boxes;
    QStringList calls;
    MENUDEV::Etapes etapes;
    etapes.creeCommandeWord = [&] { calls << QStringLiteral("word"); };
    etapes.afficheAccueil = [&](MENUDEV&) { calls << QStringLiteral("splash"); };
    etapes.initRepDoc = [&] { calls << QStringLiteral("documents"); };
    {
        // This block destroys the first main window before the second run, whose outcome depends
        // on which windows are loaded.
        MENUDEV w;
        w.setEtapes(etapes);
        w.Form_Load();
        EXPECT_EQ(calls, (QStringList{"word", "splash", "documents"}));
    }
    // With another window already loaded, the splash window is not shown.
    app::resetApplidev();
    // Emptied so that the second run is recorded on its own.
    calls.clear();
    MENUDEV w;
    QWidget other;
    // One loaded window besides the main one is enough to skip the splash step, while the other
    // two still run.
    ui::load(&other);
    w.setEtapes(etapes);
    w.Form_Load();
    EXPECT_EQ(calls, (QStringList{"word", "documents"}));
    // Still at its reset value, since the work area is measured by the splash step.
    EXPECT_EQ(app::applidev().Haut_Zone, 0);
}

}  // namespace
