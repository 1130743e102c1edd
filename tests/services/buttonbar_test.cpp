// The main window's task buttons, shown and hidden as working windows open and close.
#include "services/buttonbar.h"

#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "platform/ui/screen.h"
#include "platform/ui/windows.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

using services::Allumer_Menu;
using services::Eteindre_Menu;

// Widths in twips, used both to build the buttons and to work out where each should stand. At 15
// twips a pixel, every width and the 45-twip gap are whole pixels, so the positions can be
// compared exactly.
const std::map<QString, int> kWidths = {
    {QStringLiteral("CMD_M_DEVI_DEVIS"), 1155}, {QStringLiteral("CMD_M_CLIDEV"), 1035},
    {QStringLiteral("CMD_M_RELA"), 1155},       {QStringLiteral("CMD_M_TABL_TYPE"), 1185},
    {QStringLiteral("CMD_M_COMPO"), 1365},
};

// The functions under test receive only a control name, so each test starts with a freshly loaded
// main window holding five hidden buttons and one menu item.
class ButtonBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        // Clears windows left by an earlier test, so the MENUDEV loaded below is the only one.
        for (QWidget* w : ui::loadedWindows())
            ui::unload(w);
        main_ = new QMainWindow;
        main_->setObjectName(QStringLiteral("MENUDEV"));
        auto* client = new QWidget(main_);
        main_->setCentralWidget(client);
        for (const auto& [name, width] : kWidths) {
            auto* b = new QPushButton(name, client);
            b->setObjectName(name);
            // All five start at 6000, so a button found at 45 or 1245 must have been moved there
            // by the code under test.
            ui::moveTwips(b, 6000, 60, width, 405);  // design places are not used
            // An explicit hide holds even when the parent is shown later, whereas children without
            // one appear with their parent.
            b->hide();
        }
        // An action is a child object of the window but not a widget. UnknownNamesAreReported
        // relies on this: it can be hidden by name but not shown as a button.
        auto* item = new QAction(QStringLiteral("&Relances"), main_);
        item->setObjectName(QStringLiteral("M_RELA"));
        ui::load(main_);
    }
    void TearDown() override
    {
        ui::unload(main_);
        kxtest::processEvents();
    }

    QWidget* button(const QString& name) const { return ui::control(main_, name); }
    // isHidden reads the button's own state; isVisible would also depend on the main window being
    // on screen.
    bool visible(const QString& name) const { return !button(name)->isHidden(); }
    int left(const QString& name) const { return ui::leftTwips(button(name)); }

    // The visible buttons sit 45 twips apart from the left edge, in the order given.
    void expectPacked(const std::vector<QString>& order) const
    {
        // For DEVI_DEVIS, CLIDEV and RELA the expected lefts are 45, then 45 + 1155 + 45 = 1245,
        // then 1245 + 1035 + 45 = 2325.
        int expected = 45;
        for (const QString& name : order) {
            EXPECT_TRUE(visible(name)) << name.toStdString();
            EXPECT_EQ(left(name), expected) << name.toStdString();
            expected += kWidths.at(name) + 45;
        }
        // The loop above sees just the names it is given. This count catches an extra visible
        // button, and is the whole check when the order is empty.
        int shown = 0;
        for (const auto& [name, width] : kWidths)
            shown += visible(name) ? 1 : 0;
        EXPECT_EQ(shown, static_cast<int>(order.size()));
    }

    QMainWindow* main_ = nullptr;
};

TEST_F(ButtonBarTest, TheFirstButtonLandsAt45)
{
    Allumer_Menu(QStringLiteral("CMD_M_RELA"));
    expectPacked({QStringLiteral("CMD_M_RELA")});
}

TEST_F(ButtonBarTest, ButtonsFollowEachOtherAndCloseTheGaps)
{
    Allumer_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
    Allumer_Menu(QStringLiteral("CMD_M_CLIDEV"));
    Allumer_Menu(QStringLiteral("CMD_M_RELA"));
    expectPacked({QStringLiteral("CMD_M_DEVI_DEVIS"), QStringLiteral("CMD_M_CLIDEV"), QStringLiteral("CMD_M_RELA")});
    // Hiding the middle button pulls RELA left by that button's width and gap, 1035 + 45 = 1080,
    // from 2325 to 1245.
    Eteindre_Menu(QStringLiteral("CMD_M_CLIDEV"));
    expectPacked({QStringLiteral("CMD_M_DEVI_DEVIS"), QStringLiteral("CMD_M_RELA")});
    Eteindre_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
    expectPacked({QStringLiteral("CMD_M_RELA")});
}

TEST_F(ButtonBarTest, TheCompositionTakesItsLaunchingWindowsPlace)
{
    Allumer_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
    Allumer_Menu(QStringLiteral("CMD_M_RELA"));
    // The composition loads: the dossier window's button goes, the composition's comes.
    Eteindre_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
    // RELA has already slid to 45, so the new button goes after it, at 1245, and not into the
    // first place.
    Allumer_Menu(QStringLiteral("CMD_M_COMPO"));
    expectPacked({QStringLiteral("CMD_M_RELA"), QStringLiteral("CMD_M_COMPO")});
    // It unloads: the reverse.
    Eteindre_Menu(QStringLiteral("CMD_M_COMPO"));
    Allumer_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
    expectPacked({QStringLiteral("CMD_M_RELA"), QStringLiteral("CMD_M_DEVI_DEVIS")});
}

TEST_F(ButtonBarTest, HidingAHiddenButtonMovesNothing)
{
    Allumer_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
    Allumer_Menu(QStringLiteral("CMD_M_RELA"));
    Eteindre_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
    expectPacked({QStringLiteral("CMD_M_RELA")});
    // A second hide must not close the gap again: that would pull RELA left by another 1200 twips,
    // from 45 to -1155.
    Eteindre_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));  // a window unloaded twice
    Eteindre_Menu(QStringLiteral("CMD_M_COMPO"));       // never shown, last place at the design's
    expectPacked({QStringLiteral("CMD_M_RELA")});
}

TEST_F(ButtonBarTest, ShowingAVisibleButtonMovesItToTheEnd)
{
    Allumer_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
    Allumer_Menu(QStringLiteral("CMD_M_RELA"));
    // The button goes from 45 to the end of the bar, 2445, while RELA stays at 1245. The place it
    // leaves stays empty, so expectPacked cannot be used here.
    Allumer_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
    EXPECT_EQ(left(QStringLiteral("CMD_M_RELA")), 45 + 1155 + 45);
    EXPECT_EQ(left(QStringLiteral("CMD_M_DEVI_DEVIS")), 45 + 1155 + 45 + 1155 + 45);
}

TEST_F(ButtonBarTest, NamesMatchInAnyCase)
{
    // Only the call varies the case; the checks keep the exact spelling because the lookup in
    // kWidths is case-sensitive.
    Allumer_Menu(QStringLiteral("cmd_m_compo"));
    expectPacked({QStringLiteral("CMD_M_COMPO")});
    Eteindre_Menu(QStringLiteral("Cmd_M_Compo"));
    expectPacked({});
}

TEST_F(ButtonBarTest, UnknownNamesAreReported)
{
    // The boxes are scripted before the calls and listed in the order the calls raise them.
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Procédure Allumer_Menu : Nom de contrôle inconnu CMD_M_NOPE"))
        .withStyle(ui::vbOKOnly)
        .withTitle(QStringLiteral("KORVANEX"));
    boxes.expectMsgBox(QStringLiteral("Procédure Allumer_Menu : Nom de contrôle inconnu M_RELA"));
    boxes.expectMsgBox(QStringLiteral("Procédure Eteindre_Menu : Nom de contrôle inconnu CMD_M_NOPE"));
    Allumer_Menu(QStringLiteral("CMD_M_NOPE"));
    Allumer_Menu(QStringLiteral("M_RELA"));  // not a task button
    Eteindre_Menu(QStringLiteral("CMD_M_NOPE"));
    expectPacked({});
    // Any control of the main window can be hidden, a menu item too.
    Eteindre_Menu(QStringLiteral("M_RELA"));
    // Looked up as a QAction because the visible() helper works on widgets only.
    EXPECT_FALSE(main_->findChild<QAction*>(QStringLiteral("M_RELA"))->isVisible());
}

TEST_F(ButtonBarTest, WindowsOpeningAndClosingInAnyOrderKeepTheBarPacked)
{
    std::vector<QString> names;
    for (const auto& [name, width] : kWidths)
        names.push_back(name);
    // A fixed seed gives the same sequence on every run, so a failing round can be reproduced.
    std::mt19937 random(20261217);
    std::vector<QString> shown;  // in bar order
    for (int round = 0; round < 300; ++round) {
        const QString name = names[random() % names.size()];
        const auto at = std::find(shown.begin(), shown.end(), name);
        if (random() % 2 == 0) {
            if (at != shown.end())
                continue;  // a window loads once: its button is not shown twice
            Allumer_Menu(name);
            shown.push_back(name);
        } else {
            // Called even when the button is not shown, so repeated hides are mixed in at random;
            // the expected order then stays as it was.
            Eteindre_Menu(name);
            if (at != shown.end())
                shown.erase(at);
        }
        expectPacked(shown);
        // expectPacked uses non-fatal checks, so without this stop one bad round would flood the
        // output with later ones.
        if (::testing::Test::HasFailure())
            FAIL() << "after round " << round;
    }
}

}  // namespace
