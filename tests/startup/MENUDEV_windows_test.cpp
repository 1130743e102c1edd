// The main window's menus and task buttons opening the working windows in their modes, F12, the
// following of its minimising and restoring, and its closing.
#include "startup/MENUDEV.h"
#include "app/composition_entry.h"

#include "app/APPLIDEV.h"
#include "gword/G_WORD.h"
#include "startup/FSPLASH.h"
#include "startup/documents.h"
#include "startup/suite.h"
#include "startup/working_windows.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/help.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/buttonbar.h"
#include "services/calibration.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using app::applidev;
using startup::MENUDEV;

// The menu items, the window each opens and in which mode.
struct MenuCase {
    // Object name of the QAction; item() looks it up with findChild, so it must match the name the
    // main window gives its action exactly.
    const char* item;
    // Doubles as the key the window's factory is registered under and as the object name that
    // ui::findWindow searches for.
    const char* window;
    // Used twice: registerAll makes a modal fake close itself, and the mode test expects that
    // window to be gone once the item has been triggered.
    bool modal;
};
// registerAll, TearDown and two of the tests loop over this table, so a new row is registered,
// cleared and checked without further code. FDEV stands first, which matters to the mouse pointer
// check in the mode test.
const MenuCase kMenus[] = {
    {"M_DEVI_DEVIS", "FDEV", false}, {"M_FACPROF", "FACPROF", true}, {"M_CLIDEV", "FCLIDEV", false},
    {"M_VISITE", "FVISIT", false},   {"M_CLI_CAT", "FCAT", true},    {"M_RELA", "FREL", false},
    {"M_RENTA", "FRENTA", true},     {"M_TABL_SOCI", "FSOC", true},  {"M_TABL_PRO", "FPRO", true},
    {"M_TABL_TYPE", "FTYP", false},  {"M_PARAM", "FPARGDEV", true},  {"M_PERSO", "FPERSO", true},
    {"M_MACROS", "FMACRO", true},    {"M_INFOS", "F_EVOLUTION", true},
};

// The task button a working window shows.
const std::map<QString, QString> kButtons = {
    {QStringLiteral("FDEV"), QStringLiteral("CMD_M_DEVI_DEVIS")},
    {QStringLiteral("FCLIDEV"), QStringLiteral("CMD_M_CLIDEV")},
    {QStringLiteral("FREL"), QStringLiteral("CMD_M_RELA")},
    {QStringLiteral("FTYP"), QStringLiteral("CMD_M_TABL_TYPE")},
};

// A working window as the real ones behave towards the main window: it shows its task button
// when it loads and hides it when it unloads; a modal one is a dialog.
class FakeWindow : public QDialog {
public:
    // The object name is the key for everything that follows: ui::findWindow, the kButtons lookup
    // here and the one in closeEvent. It is therefore set before the window is loaded and its
    // button lit.
    explicit FakeWindow(const QString& name)
    {
        setObjectName(name);
        setWindowTitle(name);
        ui::load(this);
        if (kButtons.count(name))
            services::Allumer_Menu(kButtons.at(name));
    }

protected:
    // The unload handler (ui::unload closes the window).
    void closeEvent(QCloseEvent* event) override
    {
        // A fake can outlive the main window: the test's unique_ptr is destroyed at the end of the
        // test body, and TearDown closes the remaining windows afterwards. The button is put out
        // only while a MENUDEV is there to hold it.
        QWidget* main = ui::mainWindow();
        if (kButtons.count(objectName()) && main != nullptr && main->objectName() == QLatin1String("MENUDEV"))
            services::Eteindre_Menu(kButtons.at(objectName()));
        QDialog::closeEvent(event);
    }
};

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        closeAll();
        suite_.createApplications({4, 2});  // with the commercial database: every menu item shows
    }
    void TearDown() override
    {
        // An empty factory replaces each registered one. The factories capture this, and the
        // fixture is destroyed after every test, so one left behind would write into a dead
        // object. It also gives the disabled-items test a state with no window registered.
        for (const auto& c : kMenus)
            startup::registerWorkingWindow(QLatin1String(c.window), {});
        // Cleared before closeAll because the composition lambdas may hold references to locals of
        // the test body, which no longer exist at this point.
        app::setCompositionEntry({});
        closeAll();
    }
    void closeAll()
    {
        // The main window is left out because the test owns it through the unique_ptr returned by
        // start(). The other windows are made with plain new and are taken down here.
        for (QWidget* w : ui::loadedWindows())
            if (!w->inherits("startup::MENUDEV"))
                ui::unload(w);
        kxtest::processEvents();
    }

    // Registers every working window: each records the mouse pointer it was made under, and a
    // modal one closes itself once it is shown (as a user would).
    void registerAll()
    {
        for (const auto& c : kMenus) {
            const QString name = QLatin1String(c.window);
            const bool modal = c.modal;
            // The factory runs at the moment the main window asks for the window, so made_ counts
            // real creations and stays empty when an open window is merely brought forward.
            startup::registerWorkingWindow(name, [this, name, modal]() -> QWidget* {
                made_.append(name);
                // Read before the window is constructed, so that it tells which pointer the main
                // window had set for the loading.
                pointer_[name] = ui::mousePointer();
                auto* w = new FakeWindow(name);
                // A zero timer fires only when an event loop runs, which for a modal window is the
                // loop that holds it open. Without it the trigger() of a modal item would wait for
                // a user. Passing w as the context drops the call if the window is destroyed
                // first.
                if (modal)
                    QTimer::singleShot(0, w, [this, w, name] {
                        shownModal_[name] = w->isModal() || w->windowModality() != Qt::NonModal;
                        ui::unload(w);
                    });
                return w;
            });
        }
    }

    // Form_Load is called by hand and before show(), so the menus are set up when the window
    // appears. Tests that need enabled items call registerAll before this.
    std::unique_ptr<MENUDEV> start()
    {
        auto w = std::make_unique<MENUDEV>();
        w->Form_Load();
        w->show();
        return w;
    }

    // Gives null for an unknown name, as does button() below. Most callers use the result
    // directly, so a renamed action or button shows up as a crash rather than a failed check.
    QAction* item(MENUDEV& w, const char* name) { return w.findChild<QAction*>(QLatin1String(name)); }
    QPushButton* button(MENUDEV& w, const QString& name) { return w.findChild<QPushButton*>(name); }

    kxtest::TestSuite suite_;
    // A member rather than a local, so the screen size is fixed before SetUp runs and stays so
    // through TearDown; the positions checked do not depend on the machine.
    kxtest::ScreenSizeGuard screen_{15360, 11520};
    QStringList made_;
    std::map<QString, int> pointer_;
    // Reading a name that was never stored yields false, so a modal window whose timer did not run
    // fails the check instead of passing unnoticed.
    std::map<QString, bool> shownModal_;
};

TEST_F(MenusTest, ItemsOfWindowsNotBuiltAreDisabled)
{
    kxtest::ScriptedDialogs boxes;
    auto w = start();
    for (const auto& c : kMenus) {
        QAction* a = item(*w, c.item);
        ASSERT_NE(a, nullptr) << c.item;
        // No factory is registered in this test, so every item of the table has nothing to open.
        // Help and Quit below open no working window and stay enabled.
        EXPECT_FALSE(a->isEnabled()) << c.item;
    }
    EXPECT_TRUE(item(*w, "M_HELP")->isEnabled());
    EXPECT_TRUE(item(*w, "M_DEVI_QUIT")->isEnabled());
}

TEST_F(MenusTest, EveryItemOpensItsWindowInItsMode)
{
    registerAll();
    kxtest::ScriptedDialogs boxes;
    auto w = start();
    for (const auto& c : kMenus) {
        QAction* a = item(*w, c.item);
        ASSERT_TRUE(a->isEnabled()) << c.item;
        // Emptied for each row, so the comparison below proves that one item made exactly one
        // window and that it was the right one.
        made_.clear();
        a->trigger();
        kxtest::processEvents();
        // FDEV is the first row and loads under the hourglass. Without this reset the pointer
        // could still be the hourglass when FTYP is made, and the check on its recorded pointer
        // after the loop would fail.
        ui::setMousePointer(ui::vbDefault);  // as the dossier window's activation does
        ASSERT_EQ(made_, QStringList{QLatin1String(c.window)}) << c.item;
        if (c.modal) {
            EXPECT_TRUE(shownModal_[QLatin1String(c.window)]) << c.item;
            EXPECT_EQ(ui::findWindow(QLatin1String(c.window)), nullptr) << c.item << ": held until closed";
        } else {
            QWidget* opened = ui::findWindow(QLatin1String(c.window));
            ASSERT_NE(opened, nullptr) << c.item;
            EXPECT_TRUE(opened->isVisible());
            EXPECT_EQ(opened->windowModality(), Qt::NonModal) << c.item;
        }
    }
    EXPECT_EQ(pointer_[QStringLiteral("FDEV")], ui::vbHourglass) << "the dossier window loads under the hourglass";
    EXPECT_EQ(pointer_[QStringLiteral("FTYP")], ui::vbDefault);
    ui::setMousePointer(ui::vbDefault);
    // Choosing an open window again brings it forward without making another.
    made_.clear();
    // FDEV and FREL are not modal, so the loop above has left them open; these triggers must find
    // them rather than call their factories again.
    item(*w, "M_DEVI_DEVIS")->trigger();
    item(*w, "M_RELA")->trigger();
    EXPECT_TRUE(made_.isEmpty());
    ui::setMousePointer(ui::vbDefault);
}

TEST_F(MenusTest, TheCustomerWindowFromTheMenuIsNotWorkingForTheDossiers)
{
    registerAll();
    kxtest::ScriptedDialogs boxes;
    auto w = start();
    // Set by hand to the state left when the customer window is working for a dossier. The flag is
    // raised again before the click because the menu item and the task button are two separate
    // routes and each must clear it.
    app::applidev().Fl_CliDepuisDev = true;
    item(*w, "M_CLIDEV")->trigger();
    EXPECT_FALSE(app::applidev().Fl_CliDepuisDev);
    app::applidev().Fl_CliDepuisDev = true;
    button(*w, QStringLiteral("CMD_M_CLIDEV"))->click();
    EXPECT_FALSE(app::applidev().Fl_CliDepuisDev);
}

TEST_F(MenusTest, TaskButtonsFollowTheWindowsAndBringThemBack)
{
    registerAll();
    kxtest::ScriptedDialogs boxes;
    auto w = start();
    item(*w, "M_RELA")->trigger();
    item(*w, "M_DEVI_DEVIS")->trigger();
    item(*w, "M_CLIDEV")->trigger();
    ui::setMousePointer(ui::vbDefault);
    QPushButton* rela = button(*w, QStringLiteral("CMD_M_RELA"));
    QPushButton* devis = button(*w, QStringLiteral("CMD_M_DEVI_DEVIS"));
    QPushButton* cli = button(*w, QStringLiteral("CMD_M_CLIDEV"));
    // Buttons line up in the order the windows were opened, not in menu order. Each is 1155 twips
    // wide with a gap of 45 before it, so FREL is at 45, FDEV at 1245 and FCLIDEV at 2445.
    EXPECT_EQ(ui::leftTwips(rela), 45);
    EXPECT_EQ(ui::leftTwips(devis), 45 + 1155 + 45);
    EXPECT_EQ(ui::leftTwips(cli), 45 + 1155 + 45 + 1155 + 45);
    EXPECT_TRUE(devis->isEnabled());
    // The dossier window closes: the customers' button closes the gap.
    ui::unload(ui::findWindow(QStringLiteral("FDEV")));
    kxtest::processEvents();
    EXPECT_TRUE(devis->isHidden());
    // The customers' button has moved from 2445 to 1245, the place the dossier button held. The
    // unload reached FakeWindow::closeEvent, which put that button out.
    EXPECT_EQ(ui::leftTwips(cli), 45 + 1155 + 45);
    // A click brings the window back.
    QWidget* reminders = ui::findWindow(QStringLiteral("FREL"));
    // Hiding sends no close event, so the window stays loaded and its button stays lit. The empty
    // made_ below shows that the click showed this same window again.
    reminders->hide();
    made_.clear();
    rela->click();
    EXPECT_TRUE(reminders->isVisible());
    EXPECT_TRUE(made_.isEmpty());
}

TEST_F(MenusTest, TheRunningCompositionComesForwardInPlaceOfItsLaunchingWindow)
{
    registerAll();
    int compositions = 0;
    // The first function makes the composition window and the second, left empty here, is the
    // question asked on closing. Form_Compo() must already give the launching window when the
    // first one runs, and that window must have an entry in kButtons, since at() throws otherwise.
    app::setCompositionEntry({[&](QWidget*, const app::ContexteDevis&, const app::EnteteDevis&, app::AppliqueRetour) -> QWidget* {
                                      ++compositions;
                                      auto* compo = new QWidget;
                                      compo->setObjectName(QStringLiteral("FCOMPO"));
                                      compo->setWindowTitle(QStringLiteral("Composition"));
                                      // As the composition does on loading.
                                      const QString launcher = kButtons.at(app::Form_Compo()->objectName());
                                      services::Eteindre_Menu(launcher);
                                      services::Allumer_Menu(QStringLiteral("CMD_M_COMPO"));
                                      return compo;
                                  },
                                  {}});
    kxtest::ScriptedDialogs boxes;
    auto w = start();
    item(*w, "M_DEVI_DEVIS")->trigger();
    ui::setMousePointer(ui::vbDefault);
    QWidget* dossiers = ui::findWindow(QStringLiteral("FDEV"));
    dossiers->activateWindow();
    kxtest::processEvents();
    ASSERT_TRUE(app::Lance_Composition(dossiers, app::ContexteDevis{}));
    QWidget* compo = ui::findWindow(QStringLiteral("FCOMPO"));
    QPushButton* compoButton = button(*w, QStringLiteral("CMD_M_COMPO"));
    EXPECT_FALSE(compoButton->isHidden());
    // The launcher's button was put out before this one was lit, so the composition takes the
    // first place in the row.
    EXPECT_EQ(ui::leftTwips(compoButton), 45);
    EXPECT_TRUE(button(*w, QStringLiteral("CMD_M_DEVI_DEVIS"))->isHidden());

    // "Gestion des devis" brings the composition forward, not a second dossier window.
    compo->hide();
    made_.clear();
    item(*w, "M_DEVI_DEVIS")->trigger();
    EXPECT_TRUE(compo->isVisible());
    EXPECT_TRUE(made_.isEmpty());
    compo->hide();
    compoButton->click();
    EXPECT_TRUE(compo->isVisible());
    // Minimised, it comes back to its size.
    compo->setWindowState(Qt::WindowMinimized);
    compoButton->click();
    // The numbers services::windowState gives are 0 for normal, 1 for minimised and 2 for
    // maximised, here and in the tests below.
    EXPECT_EQ(services::windowState(compo), 0);
    // "Types de devis" shows the quote-type window.
    item(*w, "M_TABL_TYPE")->trigger();
    EXPECT_EQ(made_, QStringList{QStringLiteral("FTYP")});
    // Four requests to show the composition and one for another window have gone by, yet the
    // factory ran only for the launch.
    EXPECT_EQ(compositions, 1);
}

TEST_F(MenusTest, F12MaximisesAndRestores)
{
    kxtest::ScriptedDialogs boxes;
    auto w = start();
    QTest::keyClick(w.get(), Qt::Key_F12);
    EXPECT_EQ(services::windowState(w.get()), 2);
    QTest::keyClick(w.get(), Qt::Key_F12);
    EXPECT_EQ(services::windowState(w.get()), 0);
}

TEST_F(MenusTest, MinimisingTheMainWindowMinimisesTheOthers)
{
    registerAll();
    kxtest::ScriptedDialogs boxes;
    auto w = start();
    item(*w, "M_RELA")->trigger();
    item(*w, "M_TABL_TYPE")->trigger();
    QWidget* reminders = ui::findWindow(QStringLiteral("FREL"));
    QWidget* types = ui::findWindow(QStringLiteral("FTYP"));
    QWidget* splash = startup::splashWindow();
    ASSERT_NE(splash, nullptr);

    // Qt delivers the state change inside setWindowState, and no events are processed before the
    // checks, so the other windows must be minimised within this call.
    w->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(services::windowState(reminders), 1);
    EXPECT_EQ(services::windowState(types), 1);
    EXPECT_EQ(services::windowState(splash), 1) << "the splash window too";
    w->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(services::windowState(reminders), 0);
    EXPECT_EQ(services::windowState(types), 0);
    EXPECT_EQ(services::windowState(splash), 0);

    // With another window maximised, the main window comes straight back and nothing changes.
    types->setWindowState(Qt::WindowMaximized);
    w->setWindowState(Qt::WindowMinimized);
    // The maximised window blocks the minimising as a whole: the main window is back at 0, and the
    // reminders, which followed it a moment ago, stay at 0 as well.
    EXPECT_EQ(services::windowState(w.get()), 0);
    EXPECT_EQ(services::windowState(types), 2);
    EXPECT_EQ(services::windowState(reminders), 0);

    // A window minimised alone is put back by the next resize of the main window (F12).
    reminders->setWindowState(Qt::WindowMinimized);
    QTest::keyClick(w.get(), Qt::Key_F12);
    EXPECT_EQ(services::windowState(reminders), 0);
}

TEST_F(MenusTest, TheSplashWindowAndTheDocumentsFolderAtStartUp)
{
    kxtest::ScriptedDialogs boxes;
    auto w = start();
    startup::FAcceuil* splash = startup::splashWindow();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    // Under the main window and its title bar.
    EXPECT_NEAR(ui::topTwips(splash), ui::topTwips(w.get()) + ui::heightTwips(w.get()) + ui::frameHeightTwips(w.get()) + 1, 15);
    EXPECT_EQ(ui::widthTwips(splash), ui::widthTwips(w.get()));
    EXPECT_GT(app::applidev().Haut_Zone, 0);
    EXPECT_EQ(startup::Rep_GestDoc(), app::applidev().Rep_Devis + QStringLiteral("DOC_KORVANEX"));
    // The folder is kept in its stored form and has to go through toLocalPath before Qt can look
    // it up on disk. It must exist once the main window has loaded.
    EXPECT_TRUE(QFileInfo(sys::toLocalPath(startup::Rep_GestDoc())).isDir());
}

TEST_F(MenusTest, ClosingAsksTheRunningCompositionFirst)
{
    registerAll();
    bool keepWorking = true;
    int asked = 0;
    app::setCompositionEntry({[](QWidget*, const app::ContexteDevis&, const app::EnteteDevis&, app::AppliqueRetour) {
                                      auto* compo = new QWidget;
                                      compo->setObjectName(QStringLiteral("FCOMPO"));
                                      return compo;
                                  },
                                  [&] {
                                      ++asked;
                                      // True lets the closing go on, false stops it. The test
                                      // flips keepWorking between its two attempts.
                                      return !keepWorking;
                                  }});
    kxtest::ScriptedDialogs boxes;
    kxtest::EndProgramGuard guard;
    auto w = start();
    int released = 0;
    // Replaces the release step with a counter, so the test can tell whether closing got as far as
    // that step. The next test leaves the step as it is and looks at the Word object itself.
    w->etapes().libereCommandeWord = [&] { ++released; };
    item(*w, "M_DEVI_DEVIS")->trigger();
    ui::setMousePointer(ui::vbDefault);
    ASSERT_TRUE(app::Lance_Composition(ui::findWindow(QStringLiteral("FDEV")), app::ContexteDevis{}));
    // The user keeps working on the quote text: the program goes on.
    EXPECT_NO_THROW(w->close());
    // The question was asked and refused, so nothing after it may have run: no release, no end of
    // program, and the window is still loaded.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(released, 0);
    EXPECT_TRUE(ui::isLoaded(w.get()));
    // Answered: the Word command object is released and the program ends.
    keepWorking = false;
    EXPECT_THROW(w->M_DEVI_QUIT_Click(7000), ui::ProgramEnded);
    // The second attempt asks again instead of remembering the first answer, and the release
    // happens once in all.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(released, 1);
}

TEST_F(MenusTest, TheWordCommandObjectLivesAsLongAsTheMainWindow)
{
    kxtest::ScriptedDialogs boxes;
    kxtest::EndProgramGuard guard;
    auto w = start();
    EXPECT_TRUE(G_WORD::hasGlWord());
    EXPECT_THROW(w->M_DEVI_QUIT_Click(7000), ui::ProgramEnded);
    EXPECT_FALSE(G_WORD::hasGlWord());
}

TEST_F(MenusTest, HelpSendsF1)
{
    kxtest::ScriptedDialogs boxes;
    boxes.answerUnexpectedWith(ui::vbOK);
    // The menu item sends a key instead of calling the help directly, so the handler for F1 has to
    // be installed and the main window made active before the item is triggered.
    ui::installHelpKey();
    auto w = start();
    w->activateWindow();
    kxtest::processEvents();
    // F1 with no help file installed: the help says there is none.
    boxes.expectMsgBox(ui::noHelpMessage()).containing();
    item(*w, "M_HELP")->trigger();
    kxtest::processEvents();
}

}  // namespace
