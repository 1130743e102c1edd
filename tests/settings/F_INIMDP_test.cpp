// The profile administration window and its field protection panel over a small quote database,
// with the program's main window loaded first (its menu items are what the rights are given on).
#include "settings/F_INIMDP.h"
#include "settings/fixture.h"
#include "settings/profiles.h"

#include "data/rows.h"
#include "platform/ui/windows.h"
#include "services/passwords.h"
#include "startup/MENUDEV.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using kxtest::ScriptedDialogs;
using kxtest::SettingsSuite;
using settings::F_INIMDP;

// A missing item and an empty cell both come back as an empty string, so a comparison with
// QString() does not tell them apart.
QString text(QTableWidget* g, int row, int col) { return g->item(row, col) ? g->item(row, col)->text() : QString(); }

// SetUp seeds one profile, ATELIER, with one password, six menu items at level 2 and one protected
// field, CTX_A of FDEV, at level 1. The counts and row numbers in the tests below rest on those
// rows.
class Administration : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        // The active profile is shared by the whole process. Left over from another test, it would
        // show between the brackets of the window title.
        settings::Gl_Profil().clear();
        previousFolder_ = QDir::currentPath();
        // The working folder is one level below root_, because writeSettings puts muraldis.ini in
        // the parent of that folder.
        QDir(root_.path()).mkpath(QStringLiteral("KORVANEX"));
        QDir::setCurrent(root_.path() + QStringLiteral("/KORVANEX"));
        main_ = new startup::MENUDEV;
        db::Database& base = *suite.quote();
        data::addRow(base, QStringLiteral("TZPR"),
                     {{"TZPR_PROFIL", "ATELIER"}, {"TZPR_MDP", services::Empreinte_MDP("ROSE")}, {"TZPR_NOTE", "chef"}});
        // The tree shows the items in this order, so row 0 is M_DEVIS, row 3 is M_CLI and row 5 is
        // M_VISITE.
        for (const char* item : {"M_DEVIS", "M_DEVI_DEVIS", "M_FACPROF", "M_CLI", "M_CLIDEV", "M_VISITE"})
            data::addRow(base, QStringLiteral("TZMN"), {{"TZMN_PROFIL", "ATELIER"}, {"TZMN_NOM", item}, {"TZMN_ACCES", 2}});
        data::addRow(base, QStringLiteral("TZCH"),
                     {{"TZCH_PROFIL", "ATELIER"}, {"TZCH_FRMNOM", "FDEV"}, {"TZCH_CHPNOM", "CTX_A"},
                      {"TZCH_CHPTAG", "Montant"}, {"TZCH_ACCES", 1}});
    }
    void TearDown() override
    {
        // The pointer is guarded: if the main window has already gone, this deletes null, which
        // does nothing.
        delete main_.data();
        // A test stopped half-way leaves no window behind for the next one.
        for (QWidget* w : ui::loadedWindows())
            ui::unload(w);
        // The temporary folder is removed with root_, after TearDown, so the process must have
        // left it by then.
        QDir::setCurrent(previousFolder_);
        kxtest::processEvents();
    }
    // Call this before open(), as the tests do. A failed ASSERT returns from this helper alone and
    // the calling test goes on, without its settings file.
    void writeSettings(const QByteArray& text)
    {
        QFile f(root_.path() + QStringLiteral("/muraldis.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Form_Load is called by hand before the window is shown. The result is a guarded pointer
    // because a window that unloads itself is deleted by the event loop, and a plain pointer would
    // then dangle.
    QPointer<F_INIMDP> open()
    {
        QPointer<F_INIMDP> w = new F_INIMDP;
        w->Form_Load();
        w->show();
        kxtest::processEvents();
        return w;
    }
    // The field name is built from the table name: "TZMN" gives TZMN_PROFIL. The count compares
    // exact spelling, so "atelier" does not match ATELIER.
    int rows(const char* table, const char* profile)
    {
        return suite.column(*suite.quote(), table, QString::fromLatin1(table) + "_PROFIL").count(QString::fromLatin1(profile));
    }

    // Built with the test object, before SetUp runs, so the shared state already points at the
    // quote database when the main window is created.
    SettingsSuite suite;
    QTemporaryDir root_;
    QString previousFolder_;
    QPointer<startup::MENUDEV> main_;
};

TEST_F(Administration, OpensOnTheFirstProfileWithMaskedPasswordsAndItsMenuTree)
{
    ScriptedDialogs boxes;
    QPointer<F_INIMDP> w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Initialisation des mots de passe (Profil actif: )"));
    EXPECT_EQ(w->currentProfile(), QStringLiteral("ATELIER"));
    ASSERT_EQ(w->DBG_MDP->rowCount(), 1);
    // The mask stands in for the stored digest, which must not reach the grid.
    EXPECT_EQ(text(w->DBG_MDP, 0, F_INIMDP::MdpPassword), QStringLiteral("****"));
    EXPECT_EQ(text(w->DBG_MDP, 0, F_INIMDP::MdpNote), QStringLiteral("chef"));
    ASSERT_EQ(w->DBG_AUT->rowCount(), 6);
    EXPECT_EQ(text(w->DBG_AUT, 0, F_INIMDP::AutMenu), QStringLiteral("Devis"));
    // Four leading blanks mark an item that sits under a menu heading.
    EXPECT_EQ(text(w->DBG_AUT, 1, F_INIMDP::AutMenu), QStringLiteral("    Gestion des devis"));
    EXPECT_EQ(text(w->DBG_AUT, 5, F_INIMDP::AutMenu), QStringLiteral("    Suivi des Visites"));  // no menu code
    EXPECT_FALSE(w->panelOpen());
    w->Cmd_Quitter_Click();
}

TEST_F(Administration, CreatesAProfileWholeWithTheInstallationsDefaultPassword)
{
    // The blanks around the equals sign belong to the case: the value must still be read as PASS,
    // which the digest check further down confirms.
    writeSettings("DEVMDP = PASS\r\n");
    ScriptedDialogs boxes;
    QPointer<F_INIMDP> w = open();

    // Each answer is queued before the click, since the dialog opens and is answered inside the
    // call.
    boxes.expectInputBox(QStringLiteral("Nom du profil"), QString());
    w->Cmd_ADD_Click();  // an empty answer creates nothing
    // The name differs from ATELIER in letter case alone, and that is enough to be refused as a
    // duplicate.
    boxes.expectInputBox(QStringLiteral("Nom du profil"), QStringLiteral("atelier"));
    boxes.expectMsgBox(QStringLiteral("Ce profil existe déjà : atelier"));
    w->Cmd_ADD_Click();
    // As the count is case-sensitive, zero here shows that no lower-case twin was written beside
    // ATELIER.
    EXPECT_EQ(rows("TZPR", "atelier"), 0);

    boxes.expectInputBox(QStringLiteral("Nom du profil"), QStringLiteral("BUREAU"));
    w->Cmd_ADD_Click();
    EXPECT_EQ(rows("TZPR", "BUREAU"), 1);
    const QStringList stored = suite.column(*suite.quote(), "TZPR", "TZPR_MDP", "TZPR_PROFIL");
    EXPECT_TRUE(services::Verifie_MDP(stored.last(), QStringLiteral("PASS")));  // ATELIER, then BUREAU
    EXPECT_FALSE(stored.last().contains(QStringLiteral("PASS")));
    // One level-2 row per menu item of the main window, separators left out.
    QStringList expected;
    for (QAction* a : settings::menuItems(main_))
        if (a->objectName().startsWith(QLatin1String("M_")) && !a->isSeparator())
            expected << a->objectName();
    // The number is pinned: an item added to or taken from the main window's menus changes it,
    // along with the stored rows and the tree lines counted below.
    EXPECT_EQ(expected.size(), 19);
    EXPECT_EQ(rows("TZMN", "BUREAU"), 19);
    // This reads the rows of both profiles, the 6 seeded for ATELIER and the 19 just made for
    // BUREAU.
    for (const QString& level : suite.column(*suite.quote(), "TZMN", "TZMN_ACCES"))
        EXPECT_EQ(level, QStringLiteral("2"));
    // The list selects its first row again, the new profile.
    EXPECT_EQ(w->DBG_PRF->rowCount(), 2);
    EXPECT_EQ(w->currentProfile(), QStringLiteral("ATELIER"));
    // Selecting the other profile refills the password and rights grids: the tree goes from
    // ATELIER's 6 rows to 19.
    w->DBG_PRF_Click(1);
    EXPECT_EQ(w->currentProfile(), QStringLiteral("BUREAU"));
    EXPECT_EQ(text(w->DBG_MDP, 0, F_INIMDP::MdpPassword), QStringLiteral("****"));
    // A new profile's note is stored as one blank, not as an empty string.
    EXPECT_EQ(text(w->DBG_MDP, 0, F_INIMDP::MdpNote), QStringLiteral(" "));
    EXPECT_EQ(w->DBG_AUT->rowCount(), 19);
    w->Cmd_Quitter_Click();
}

TEST_F(Administration, WithoutTheDefaultPasswordSettingNoProfileIsCreated)
{
    // The key is present but its value has two letters instead of four, and it is treated like a
    // missing setting.
    writeSettings("DEVMDP=ab\r\n");
    ScriptedDialogs boxes;
    QPointer<F_INIMDP> w = open();
    boxes.expectInputBox(QStringLiteral("Nom du profil"), QStringLiteral("BUREAU"));
    boxes.expectMsgBox(settings::defaultPasswordMissingMessage());
    w->Cmd_ADD_Click();
    // Both tables are checked because a refusal must not leave half a profile, such as rights
    // without a password row.
    EXPECT_EQ(rows("TZPR", "BUREAU"), 0);
    EXPECT_EQ(rows("TZMN", "BUREAU"), 0);
    w->Cmd_Quitter_Click();
}

TEST_F(Administration, DeletingAProfileTakesItsRightsAndProtectionsOnlyOnceConfirmed)
{
    ScriptedDialogs boxes;
    QPointer<F_INIMDP> w = open();
    w->DBG_PRF->setFocus();
    // Answering No comes first: the same key press must then leave the profile's rows in place for
    // the second round.
    boxes.expectMsgBox(QStringLiteral("Confirmez-vous la suppression du profil ATELIER"), ui::vbNo).withStyle(ui::vbYesNo);
    QTest::keyClick(w->DBG_PRF, Qt::Key_Delete);
    EXPECT_EQ(rows("TZPR", "ATELIER"), 1);
    EXPECT_EQ(rows("TZMN", "ATELIER"), 6);
    boxes.expectMsgBox(QStringLiteral("Confirmez-vous la suppression du profil ATELIER"), ui::vbYes);
    QTest::keyClick(w->DBG_PRF, Qt::Key_Delete);
    EXPECT_EQ(rows("TZPR", "ATELIER"), 0);
    EXPECT_EQ(rows("TZMN", "ATELIER"), 0);
    EXPECT_EQ(rows("TZCH", "ATELIER"), 0);
    // ATELIER was the sole profile, so the list ends up empty and the two grids that depend on it
    // must be cleared as well.
    EXPECT_EQ(w->DBG_PRF->rowCount(), 0);
    EXPECT_EQ(w->DBG_MDP->rowCount(), 0);
    EXPECT_EQ(w->DBG_AUT->rowCount(), 0);
    w->Cmd_Quitter_Click();
}

TEST_F(Administration, PasswordsAreCheckedOnLeavingTheirCellAndStoredAsDigests)
{
    ScriptedDialogs boxes;
    QPointer<F_INIMDP> w = open();
    // The table holds a single row at this point, so the first value is ATELIER's digest.
    const QString before = suite.column(*suite.quote(), "TZPR", "TZPR_MDP").first();

    // Left untouched: the stored password stays.
    EXPECT_TRUE(w->leavePassword(0));
    EXPECT_EQ(suite.column(*suite.quote(), "TZPR", "TZPR_MDP").first(), before);

    // Refused: a digit, three letters.
    for (const char* typed : {"ab1d", "abc"}) {
        boxes.expectMsgBox(QStringLiteral("4 lettres majuscules pour le mot de passe !"));
        w->DBG_MDP->item(0, F_INIMDP::MdpPassword)->setText(QString::fromLatin1(typed));
        // The events are run before the cell is read, so that any work queued by the edit is done.
        kxtest::processEvents();
        EXPECT_EQ(text(w->DBG_MDP, 0, F_INIMDP::MdpPassword), QString());  // never left on screen
    }
    EXPECT_EQ(suite.column(*suite.quote(), "TZPR", "TZPR_MDP").first(), before);

    // Lower case is taken as capitals; the row now holds a new digest and the old one is gone.
    w->DBG_MDP->item(0, F_INIMDP::MdpPassword)->setText(QStringLiteral("lila"));
    kxtest::processEvents();
    EXPECT_EQ(text(w->DBG_MDP, 0, F_INIMDP::MdpPassword), QStringLiteral("****"));
    const QString after = suite.column(*suite.quote(), "TZPR", "TZPR_MDP").first();
    EXPECT_TRUE(services::Verifie_MDP(after, QStringLiteral("LILA")));
    EXPECT_FALSE(services::Verifie_MDP(after, QStringLiteral("ROSE")));

    // The only password cannot be deleted.
    w->DBG_MDP->setFocus();
    w->DBG_MDP->selectRow(0);
    boxes.expectMsgBox(QStringLiteral("Il doit rester au moins 1 mot de passe pour ce profil !"));
    QTest::keyClick(w->DBG_MDP, Qt::Key_Delete);
    EXPECT_EQ(rows("TZPR", "ATELIER"), 1);

    // Enter in the notes of the last row opens a new row; its password adds a row of the profile.
    w->DBG_MDP->setCurrentCell(0, F_INIMDP::MdpNote);
    QTest::keyClick(w->DBG_MDP, Qt::Key_Return);
    ASSERT_EQ(w->DBG_MDP->rowCount(), 2);
    // The row opened by Enter has no counterpart in the table until its password is accepted; the
    // count then goes from 1 to 2.
    w->DBG_MDP->item(1, F_INIMDP::MdpPassword)->setText(QStringLiteral("BOSS"));
    kxtest::processEvents();
    EXPECT_EQ(rows("TZPR", "ATELIER"), 2);
    // Now one of the two can go.
    w->DBG_MDP->setCurrentCell(1, 0);
    w->DBG_MDP->selectRow(1);
    QTest::keyClick(w->DBG_MDP, Qt::Key_Delete);
    EXPECT_EQ(rows("TZPR", "ATELIER"), 1);
    // One row is left, and that it opens with LILA proves that BOSS was the one deleted.
    EXPECT_TRUE(services::Verifie_MDP(suite.column(*suite.quote(), "TZPR", "TZPR_MDP").first(), QStringLiteral("LILA")));
    w->Cmd_Quitter_Click();
}

TEST_F(Administration, ALevelIsCopiedToTheItemsBelowAndTheScaleIsEnforced)
{
    ScriptedDialogs boxes;
    QPointer<F_INIMDP> w = open();
    // "Devis" (row 0) to 0: its items (rows 1, 2) follow, greyed and locked; "Clients" does not.
    w->DBG_AUT->item(0, F_INIMDP::AutLevel)->setText(QStringLiteral("0"));
    EXPECT_EQ(text(w->DBG_AUT, 1, F_INIMDP::AutLevel), QStringLiteral("0"));
    EXPECT_EQ(text(w->DBG_AUT, 2, F_INIMDP::AutLevel), QStringLiteral("0"));
    EXPECT_FALSE(w->DBG_AUT->item(1, F_INIMDP::AutLevel)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(text(w->DBG_AUT, 3, F_INIMDP::AutLevel), QStringLiteral("2"));
    EXPECT_EQ(suite.column(*suite.quote(), "TZMN", "TZMN_ACCES", "TZMN_NOM"),
              (QStringList{"2", "2", "0", "0", "0", "2"}));  // M_CLI M_CLIDEV M_DEVIS M_DEVI_DEVIS M_FACPROF M_VISITE

    // Opened again, the tree shows the items under a hidden menu locked.
    w->selectProfile(0);
    EXPECT_FALSE(w->DBG_AUT->item(2, F_INIMDP::AutLevel)->flags() & Qt::ItemIsEditable);

    // Raising the heading from 0 to 1 carries the new level down and makes the items editable
    // again.
    w->DBG_AUT->item(0, F_INIMDP::AutLevel)->setText(QStringLiteral("1"));
    EXPECT_EQ(text(w->DBG_AUT, 2, F_INIMDP::AutLevel), QStringLiteral("1"));
    EXPECT_TRUE(w->DBG_AUT->item(2, F_INIMDP::AutLevel)->flags() & Qt::ItemIsEditable);

    // One value lies above the scale and the other is empty. Row 4 is M_CLIDEV, which must still
    // be stored as 2 afterwards.
    for (const char* refused : {"3", ""}) {
        boxes.expectMsgBox(QStringLiteral("0 : invisible,  1 : lecture seule,  2 : lecture/écriture"));
        EXPECT_FALSE(w->setLevel(4, QString::fromLatin1(refused)));
    }
    EXPECT_EQ(suite.column(*suite.quote(), "TZMN", "TZMN_ACCES", "TZMN_NOM"), (QStringList{"2", "2", "1", "1", "1", "2"}));
    w->Cmd_Quitter_Click();
}

// ---- The field protection panel ----------------------------------------------------------------

TEST_F(Administration, AdvancedNeedsAWindowToProtect)
{
    ScriptedDialogs boxes;
    QPointer<F_INIMDP> w = open();
    // The main window and the administration window are the ones opened here, and neither counts
    // as a window to protect.
    boxes.expectMsgBox(
        QStringLiteral("Vous devez préalablement activer l'élément du menu que vous désirez paramétrer."));
    w->Cmd_avance_Click();
    EXPECT_FALSE(w->panelOpen());
    w->Cmd_Quitter_Click();
}

TEST_F(Administration, TaggedControlsOfTheLastWindowCanBeProtectedOnce)
{
    QWidget target;
    // The window name FDEV and the control name CTX_A match the protection seeded in SetUp, which
    // makes "Montant" a field that is already protected.
    target.setObjectName(QStringLiteral("FDEV"));
    target.setWindowTitle(QStringLiteral("Gestion des devis"));
    auto* amount = new QLineEdit(&target);
    amount->setObjectName(QStringLiteral("CTX_A"));
    ui::setTag(amount, QStringLiteral("Montant"));
    auto* plain = new QLineEdit(&target);
    plain->setObjectName(QStringLiteral("CTX_B"));
    auto* print = new QPushButton(&target);
    print->setObjectName(QStringLiteral("Cmd_Print"));
    ui::setTag(print, QStringLiteral("Impression du devis en cours de saisie"));
    // The target is loaded before the administration window opens, since the panel works on the
    // last window it finds at that point.
    ui::load(&target);

    ScriptedDialogs boxes;
    QPointer<F_INIMDP> w = open();
    w->Cmd_avance_Click();
    EXPECT_TRUE(w->panelOpen());
    EXPECT_EQ(w->protectedWindow(), QStringLiteral("FDEV"));
    EXPECT_EQ(w->FRM_ChoixChp->title(), QStringLiteral("Protection de : Gestion des devis"));
    ASSERT_EQ(w->DBG_ListeChp->rowCount(), 2);  // the untagged box is not offered
    EXPECT_EQ(text(w->DBG_ListeChp, 0, 0), QStringLiteral("Montant"));
    // The caption is cut to 30 characters, prefix included: "<Btn> " takes 6, which leaves 24 for
    // the tag, "Impression du devis en c".
    EXPECT_EQ(text(w->DBG_ListeChp, 1, 0), QStringLiteral("<Btn> Impression du devis en c"));
    EXPECT_EQ(text(w->DBG_ListeChp, 1, 0).size(), 30);
    ASSERT_EQ(w->DBG_CHP->rowCount(), 1);  // the protection already recorded

    w->DBG_ListeChp_Choose(0);  // already protected: nothing
    w->DBG_ListeChp_Choose(1);
    // Choosing the same control again must not add a second row.
    w->DBG_ListeChp_Choose(1);
    EXPECT_EQ(w->DBG_CHP->rowCount(), 2);
    // Cmd_Print comes before CTX_A because the database sorts without regard to case; by character
    // code the capital T would come before the small m.
    EXPECT_EQ(suite.column(*suite.quote(), "TZCH", "TZCH_CHPNOM"), (QStringList{"Cmd_Print", "CTX_A"}));
    // A newly chosen control starts at level 1, the same level as the seeded one.
    EXPECT_EQ(suite.column(*suite.quote(), "TZCH", "TZCH_ACCES", "TZCH_CHPNOM"), (QStringList{"1", "1"}));

    // 0 stays; 2 removes the protection.
    w->DBG_CHP->item(1, F_INIMDP::ChpLevel)->setText(QStringLiteral("0"));
    EXPECT_EQ(suite.column(*suite.quote(), "TZCH", "TZCH_ACCES", "TZCH_CHPNOM"), (QStringList{"0", "1"}));
    w->DBG_CHP->item(0, F_INIMDP::ChpLevel)->setText(QStringLiteral("2"));
    kxtest::processEvents();
    EXPECT_EQ(w->DBG_CHP->rowCount(), 1);
    EXPECT_EQ(suite.column(*suite.quote(), "TZCH", "TZCH_CHPNOM"), QStringList{"Cmd_Print"});

    // A click on the panel's background brings the menu rights forward.
    QTest::mouseClick(w->Frm_avance, Qt::LeftButton, {}, QPoint(5, w->Frm_avance->height() - 5));
    EXPECT_FALSE(w->panelOpen());
    w->Cmd_avance_Click();
    EXPECT_EQ(w->DBG_CHP->rowCount(), 1);  // read again for the profile
    w->Cmd_close_avance_Click();
    EXPECT_FALSE(w->panelOpen());
    w->Cmd_Quitter_Click();
    // The target lives on the stack, so it is unloaded before it goes out of scope.
    ui::unload(&target);
}

}  // namespace
