// The login window over a small quote database: profiles with a digest and an older packed
// password, the three tries with their messages, and the menu rights given to the calling window.
#include "settings/F_MDP.h"
#include "settings/fixture.h"
#include "settings/profiles.h"

#include "data/rows.h"
#include "platform/ui/windows.h"
#include "services/passwords.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using kxtest::ScriptedDialogs;
using kxtest::SettingsSuite;

// The calling window: three menu items, the first with its button in a bar, a picture box and a
// line below the button and a picture box above it.
struct Caller {
    // The item names match the rights seeded by Login::SetUp: M_RELA at 0, M_TABL_TYPE at 1 and
    // M_PARAM at 2.
    Caller()
    {
        window.setObjectName(QStringLiteral("FTEST"));
        for (const char* name : {"M_RELA", "M_TABL_TYPE", "M_PARAM"}) {
            auto* a = new QAction(QString::fromLatin1(name), &window);
            a->setObjectName(QLatin1String(name));
            window.addAction(a);
        }
        bar = new QFrame(&window);
        bar->setObjectName(QStringLiteral("Pic_Barre"));
        bar->setGeometry(0, 0, 200, 300);
        above = picture(10, QStringLiteral("haut"));
        button = new QPushButton(bar);
        // The button shares the ending RELA with the item M_RELA, and hiding the item must hide
        // the button too.
        button->setObjectName(QStringLiteral("Cmd_RELA"));
        ui::setTag(button, QStringLiteral("relances"));
        // The height of 40 is the distance by which the controls below move up once the button is
        // hidden.
        button->setGeometry(0, 50, 100, 40);
        below = picture(120, QStringLiteral("bas"));
        // It lies below the button like the previous one but has an empty tag, which keeps it in
        // place.
        untagged = picture(160, QString());
        line = new QFrame(bar);
        line->setFrameShape(QFrame::HLine);
        ui::setTag(line, QStringLiteral("trait"));
        line->setGeometry(0, 20, 100, 2);
        // Loaded last, so that the login window finds a complete caller.
        ui::load(&window);
    }
    // Unloaded while the window member still exists; the bar and its controls are its children and
    // are destroyed with it.
    ~Caller() { ui::unload(&window); }
    QFrame* picture(int top, const QString& tag)
    {
        auto* f = new QFrame(bar);
        f->setGeometry(0, top, 100, 20);
        ui::setTag(f, tag);
        return f;
    }
    // Gives null when no action has that name.
    QAction* item(const char* name) { return window.findChild<QAction*>(QLatin1String(name)); }

    QWidget window;
    QFrame* bar = nullptr;
    QPushButton* button = nullptr;
    QFrame* above = nullptr;
    QFrame* below = nullptr;
    QFrame* untagged = nullptr;
    QFrame* line = nullptr;
};

// The login state and the active profile are shared by the whole process, so they are reset both
// before and after each test.
class Login : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        settings::Gl_Profil().clear();
        settings::Fl_Login() = false;
        db::Database& base = *suite.quote();
        // The profile is stored as "Compta" while the tests type it in other cases, so finding it
        // must not depend on letter case.
        data::addRow(base, QStringLiteral("TZPR"),
                     {{"TZPR_PROFIL", "Compta"}, {"TZPR_MDP", services::Empreinte_MDP("ROSE")}, {"TZPR_NOTE", " "}});
        // A second password for the same profile, kept in the older form: the packed number
        // written out as text.
        data::addRow(base, QStringLiteral("TZPR"),
                     {{"TZPR_PROFIL", "Compta"}, {"TZPR_MDP", QString::number(services::Code_MDP(QStringLiteral("LILA")))},
                      {"TZPR_NOTE", "ancien"}});
        data::addRow(base, QStringLiteral("TZPR"),
                     {{"TZPR_PROFIL", "ADMIN"}, {"TZPR_MDP", services::Empreinte_MDP("BOSS")}, {"TZPR_NOTE", " "}});
        for (const auto& [item, level] : {std::pair{"M_RELA", 0}, std::pair{"M_TABL_TYPE", 1}, std::pair{"M_PARAM", 2}})
            data::addRow(base, QStringLiteral("TZMN"),
                         {{"TZMN_PROFIL", "Compta"}, {"TZMN_NOM", item}, {"TZMN_ACCES", level}});
    }
    void TearDown() override
    {
        settings::Gl_Profil().clear();
        settings::Fl_Login() = false;
        kxtest::processEvents();
    }

    // Create the Caller before calling this, because the login window takes the window already
    // loaded as the one to give rights to.
    QPointer<settings::F_MDP> open()
    {
        QPointer<settings::F_MDP> w = new settings::F_MDP;
        w->Form_Load();
        w->show();
        // The focus checks need it: QApplication::focusWidget() reports a widget of the active
        // window.
        QApplication::setActiveWindow(w);
        kxtest::processEvents();
        return w;
    }
    // Giving the focus sets off the box's own entry handling, and the text is typed after what the
    // box already holds. Repeated password tries therefore rely on the box being emptied after a
    // refusal.
    static void enter(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    SettingsSuite suite;
};

TEST_F(Login, LowerCaseIsAcceptedAndTheRightsReachTheCallingWindow)
{
    Caller caller;
    ScriptedDialogs boxes;
    QPointer<settings::F_MDP> w = open();
    EXPECT_EQ(w->caller(), &caller.window);
    enter(w->CTX_MDP_PROFIL, QStringLiteral("compta"));
    // Return looks the profile up, puts the typed name in capitals rather than in its stored
    // spelling, and moves on to the password.
    EXPECT_EQ(w->CTX_MDP_PROFIL->text(), QStringLiteral("COMPTA"));
    EXPECT_EQ(QApplication::focusWidget(), w->CTX_MDP_PSWD);
    enter(w->CTX_MDP_PSWD, QStringLiteral("rose"));
    // The window closes itself after a login and may already be deleted, hence the test for null
    // first.
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_TRUE(settings::Fl_Login());
    EXPECT_EQ(settings::Gl_Profil(), QStringLiteral("COMPTA"));
    EXPECT_TRUE(boxes.recorded().empty());

    // Level 0: the item and its button go, what lay below the button in its bar moves up.
    EXPECT_FALSE(caller.item("M_RELA")->isVisible());
    EXPECT_TRUE(caller.button->isHidden());
    // 120 less the button's height of 40.
    EXPECT_EQ(caller.below->y(), 80);
    // The line started at 20, above the button, and moves by the same 40, which takes it out of
    // sight at -20.
    EXPECT_EQ(caller.line->y(), -20);   // a line moves whatever its place
    EXPECT_EQ(caller.above->y(), 10);
    EXPECT_EQ(caller.untagged->y(), 160);
    // Level 1: read-only mark; level 2: untouched.
    EXPECT_EQ(ui::tag(caller.item("M_TABL_TYPE")), QStringLiteral("*RO*"));
    EXPECT_TRUE(caller.item("M_TABL_TYPE")->isVisible());
    EXPECT_EQ(ui::tag(caller.item("M_PARAM")), QString());
}

TEST_F(Login, AnOlderPackedPasswordStillLogsIn)
{
    Caller caller;
    ScriptedDialogs boxes;
    QPointer<settings::F_MDP> w = open();
    // Reached with the mouse: no lookup, the text stays as typed.
    w->CTX_MDP_PROFIL->setText(QStringLiteral("compta"));
    // LILA belongs to the profile's second row, so the check must go on past the first password,
    // ROSE.
    enter(w->CTX_MDP_PSWD, QStringLiteral("LILA"));
    EXPECT_TRUE(settings::Fl_Login());
    EXPECT_EQ(settings::Gl_Profil(), QStringLiteral("compta"));
}

TEST_F(Login, ThreeTriesThenAccessIsRefusedAndTheEarlierLoginStands)
{
    // An earlier login as ADMIN is set up so that the end of the test can show that a refusal
    // leaves it alone.
    settings::Fl_Login() = true;
    settings::Gl_Profil() = QStringLiteral("ADMIN");
    Caller caller;
    ScriptedDialogs boxes;
    QPointer<settings::F_MDP> w = open();
    enter(w->CTX_MDP_PROFIL, QStringLiteral("COMPTA"));

    // Not four letters: refused, and no try is counted.
    boxes.expectMsgBox(QStringLiteral("4 lettres majuscules pour le mot de passe !")).withStyle(ui::vbOKOnly);
    // Fails on both counts, with a digit and three characters, and the counter stays at 1.
    enter(w->CTX_MDP_PSWD, QStringLiteral("AB1"));
    EXPECT_EQ(w->CTX_MDP_PSWD->text(), QString());
    EXPECT_EQ(w->attempt(), 1);

    boxes.expectMsgBox(QStringLiteral("Identification incorrecte"));
    enter(w->CTX_MDP_PSWD, QStringLiteral("ROSA"));
    EXPECT_EQ(w->Label3->text(), QStringLiteral("2ème essai"));
    EXPECT_EQ(w->CTX_MDP_PSWD->text(), QString());
    // A wrong password sends the focus back to the profile, so the next enter() has to give it to
    // the password box again.
    EXPECT_EQ(QApplication::focusWidget(), w->CTX_MDP_PROFIL);
    boxes.expectMsgBox(QStringLiteral("Identification incorrecte"));
    // BOSS is valid for ADMIN, but a password counts only for the profile typed with it.
    enter(w->CTX_MDP_PSWD, QStringLiteral("BOSS"));  // another profile's password
    EXPECT_EQ(w->Label3->text(), QStringLiteral("3ème essai"));
    // The third wrong password brings this message in place of the usual one, and the window
    // closes.
    boxes.expectMsgBox(QStringLiteral("Accès refusé"));
    enter(w->CTX_MDP_PSWD, QStringLiteral("ROSI"));
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_TRUE(settings::Fl_Login());
    EXPECT_EQ(settings::Gl_Profil(), QStringLiteral("ADMIN"));
    // M_RELA is at level 0 for Compta, so it would be hidden if rights had been applied despite
    // the refusal.
    EXPECT_TRUE(caller.item("M_RELA")->isVisible());
}

TEST_F(Login, ACorrectPasswordAfterTwoWrongOnesLogsIn)
{
    Caller caller;
    ScriptedDialogs boxes;
    QPointer<settings::F_MDP> w = open();
    enter(w->CTX_MDP_PROFIL, QStringLiteral("COMPTA"));
    // Two failures use up tries 1 and 2; the correct password then comes on the third and last.
    for (int i = 0; i < 2; ++i) {
        boxes.expectMsgBox(QStringLiteral("Identification incorrecte"));
        enter(w->CTX_MDP_PSWD, QStringLiteral("ZZZZ"));
    }
    enter(w->CTX_MDP_PSWD, QStringLiteral("ROSE"));
    EXPECT_TRUE(settings::Fl_Login());
}

TEST_F(Login, RightsThatCannotBeReadRefuseTheLogin)
{
    Caller caller;
    ScriptedDialogs boxes;
    // The password row stays readable, so the identification succeeds and the failure comes from
    // reading the rights.
    suite.quote()->Execute(QStringLiteral("DROP TABLE TZMN"));
    QPointer<settings::F_MDP> w = open();
    enter(w->CTX_MDP_PROFIL, QStringLiteral("COMPTA"));
    boxes.expectMsgBox(QStringLiteral("Accès refusé"));
    enter(w->CTX_MDP_PSWD, QStringLiteral("ROSE"));
    EXPECT_TRUE(!w || !w->isVisible());
    // Neither the login flag nor the profile may be set when the rights could not be given.
    EXPECT_FALSE(settings::Fl_Login());
    EXPECT_EQ(settings::Gl_Profil(), QString());
}

TEST_F(Login, AnUnknownProfileIsSaidAndAnEmptyProfileSendsTheFocusBack)
{
    Caller caller;
    ScriptedDialogs boxes;
    QPointer<settings::F_MDP> w = open();
    enter(w->CTX_MDP_PROFIL, QStringLiteral("nobody"));
    // The message quotes the name in capitals, as the box rewrites it.
    EXPECT_EQ(w->CTL_MSG->text(), QStringLiteral("Profil <NOBODY> inconnu !!"));
    EXPECT_EQ(QApplication::focusWidget(), w->CTX_MDP_PROFIL);
    // The next key press in the box clears the message.
    QTest::keyClick(w->CTX_MDP_PROFIL, Qt::Key_Backspace);
    EXPECT_EQ(w->CTL_MSG->text(), QString());

    w->CTX_MDP_PROFIL->clear();
    // With no profile, the password box hands the focus straight back, without a message.
    w->CTX_MDP_PSWD->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), w->CTX_MDP_PROFIL);
    w->CTX_MDP_PSWD_Enter();
    EXPECT_TRUE(boxes.recorded().empty());

    // Closing leaves the login state as it was.
    w->CTX_MDP_PROFIL->setText(QStringLiteral("X"));
    w->Cmd_Abandon->click();
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_FALSE(settings::Fl_Login());
}

}  // namespace
