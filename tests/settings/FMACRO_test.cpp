// The macro editor over a small quote database: modes, creation and saving, the token list, the
// deletion, the refused close, and a save the database refuses.
#include "settings/FMACRO.h"
#include "settings/common.h"
#include "settings/fixture.h"

#include "data/databases.h"
#include "data/rows.h"
#include "data/schema.h"
#include "platform/ui/keys.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"
#include "support/typing.h"

#include <QApplication>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

using kxtest::ScriptedDialogs;
using kxtest::SettingsSuite;

// Writes the row with data::addRow, past the editor and its rules, so the tests call it before
// Form_Load: the row is then there when the window reads the table.
void addMacro(db::Database& base, const QString& name, const QString& form, const QString& detail)
{
    data::addRow(base, QStringLiteral("TMACRO"),
                 {{QStringLiteral("TMACRO_NomMacro"), name}, {QStringLiteral("TMACRO_Form"), form},
                  {QStringLiteral("TMACRO_Detail"), detail}});
}

using kxtest::type;

// The suite is a plain member, so GoogleTest builds it with the fixture object before SetUp and
// destroys it after TearDown; it is thus still there while the last events are processed.
class MacroEditor : public ::testing::Test {
protected:
    void SetUp() override { kxtest::application(); }
    // Keys still waiting are dropped before the event loop runs; in the other order this very call
    // to processEvents could deliver them.
    void TearDown() override
    {
        ui::discardPendingKeys();
        kxtest::processEvents();
    }
    SettingsSuite suite;
};

TEST_F(MacroEditor, AnEmptyTableIsReadOnlyUntilCreateThenTheNewMacroIsSavedAndShown)
{
    // Declared before the window, as in the other tests here, so it is destroyed after it: a box
    // raised while the window goes still meets the script.
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FMACRO> w;
    w->Form_Load();
    w->show();
    kxtest::processEvents();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Création de macros"));
    // With no row to edit, the fields and the token list stay locked until Cmd_ADD_Click opens a
    // new row.
    EXPECT_FALSE(w->editMode());
    EXPECT_FALSE(w->CTX_NOMMACRO->isEnabled());
    EXPECT_FALSE(w->DBG_AIDE->isEnabled());

    w->Cmd_ADD_Click();
    w->Cmd_ADD_Click();  // twice: still one new row
    EXPECT_TRUE(w->editMode());
    EXPECT_TRUE(w->CTX_DETMACRO->isEnabled());
    w->Form_Activate();  // a box come and gone does not lock the macro being created
    EXPECT_TRUE(w->editMode());

    type(w->CTX_NOMMACRO, QStringLiteral("Signature"));
    // Enter moves on to the next field, as Tab does.
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w->CTX_NOMMACRO, Qt::Key_Return);
    kxtest::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w->CTX_FORNAME);
    // Leaving the window field empty makes the macro apply everywhere.
    w->CTX_FORNAME->setFocus();
    w->CTX_DETMACRO->setFocus();
    kxtest::processEvents();
    EXPECT_EQ(w->CTX_FORNAME->text(), QStringLiteral("*"));
    type(w->CTX_DETMACRO, QStringLiteral("Cordialement"));
    w->Cmd_Update_Click();
    EXPECT_FALSE(w->creating());
    // The whole column is compared, so a second row left by the double create would make the list
    // longer and fail here.
    EXPECT_EQ(suite.column(*suite.quote(), "TMACRO", "TMACRO_NomMacro"), QStringList{"Signature"});
    EXPECT_EQ(suite.column(*suite.quote(), "TMACRO", "TMACRO_Form"), QStringList{"*"});
    EXPECT_EQ(suite.column(*suite.quote(), "TMACRO", "TMACRO_Detail"), QStringList{"Cordialement"});
    EXPECT_EQ(w->DBG_LSTMAC->MaxRows(), 1);
    EXPECT_EQ(w->CTX_NOMMACRO->text(), QStringLiteral("Signature"));
    EXPECT_TRUE(boxes.recorded().empty());
    w->Cmd_Quitter_Click();
}

TEST_F(MacroEditor, F10SavesAndANewMacroIsFoundByItsNameWhateverQuotesItHolds)
{
    // The two names surround the new one in alphabetical order: L'adresse must come out second, so
    // a window that fell back on the first or last row after saving would show Alpha or Omega.
    addMacro(*suite.quote(), "Alpha", "FDEV", "a");
    addMacro(*suite.quote(), "Omega", "FDEV", "z");
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FMACRO> w;
    w->Form_Load();
    w->show();
    QApplication::setActiveWindow(w.get());
    kxtest::processEvents();
    EXPECT_TRUE(w->editMode());
    w->Cmd_ADD_Click();
    // The apostrophe is the delicate part: put unescaped into a quoted SQL criterion, it would
    // close the string after the L, and the search for the saved row would fail.
    type(w->CTX_NOMMACRO, QStringLiteral("L'adresse"));
    type(w->CTX_FORNAME, QStringLiteral("FCOMPO"));
    type(w->CTX_DETMACRO, QStringLiteral("12 rue{TAB}Lyon"));
    QTest::keyClick(w->CTX_DETMACRO, Qt::Key_F10);
    EXPECT_EQ(suite.column(*suite.quote(), "TMACRO", "TMACRO_NomMacro"),
              (QStringList{"Alpha", "L'adresse", "Omega"}));
    EXPECT_EQ(w->CTX_NOMMACRO->text(), QStringLiteral("L'adresse"));
    // The braces are ordinary characters to the editor: {TAB} stays as typed and does not become a
    // tabulation.
    EXPECT_EQ(w->CTX_DETMACRO->toPlainText(), QStringLiteral("12 rue{TAB}Lyon"));
    w->Cmd_Quitter_Click();
}

TEST_F(MacroEditor, ATokenIsInsertedAtTheCaretAndTheCaretStandsAfterIt)
{
    addMacro(*suite.quote(), "Deux", "*", "ab");
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FMACRO> w;
    w->Form_Load();
    w->show();
    kxtest::processEvents();
    ASSERT_EQ(w->CTX_DETMACRO->toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(settings::FMACRO::tokens().size(), 27);
    EXPECT_EQ(settings::FMACRO::tokens()[26].token, QStringLiteral("[ImpEcran]"));
    QTextCursor cursor = w->CTX_DETMACRO->textCursor();
    cursor.setPosition(1);
    w->CTX_DETMACRO->setTextCursor(cursor);
    // The list's rows count from 1 and tokens() from 0, so row 27 is tokens()[26], [ImpEcran].
    w->DBG_AIDE_DblClick(27);
    EXPECT_EQ(w->CTX_DETMACRO->toPlainText(), QStringLiteral("a[ImpEcran]b"));
    // The caret was at 1 and the token has 10 characters, so it must now stand at 1 + 10 = 11,
    // just before the b.
    EXPECT_EQ(w->CTX_DETMACRO->textCursor().position(), 11);
    EXPECT_EQ(w->focusWidget(), w->CTX_DETMACRO);
    // Cancelling drops the inserted token too, and leaves the window free to close:
    // Cmd_Quitter_Click refuses while input is unsaved.
    w->Cmd_Annul_Click();
    EXPECT_EQ(w->CTX_DETMACRO->toPlainText(), QStringLiteral("ab"));
    w->Cmd_Quitter_Click();
}

TEST_F(MacroEditor, QuittingWithUnsavedInputIsRefusedUntilCancelled)
{
    addMacro(*suite.quote(), "Alpha", "*", "a");
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FMACRO> w;
    w->Form_Load();
    w->show();
    kxtest::processEvents();
    type(w->CTX_NOMMACRO, QStringLiteral("Beta"));
    boxes.expectMsgBox(QStringLiteral("Veuillez d'abord enregistrer ou annuler vos modifications"));
    w->Cmd_Quitter_Click();
    EXPECT_TRUE(w->isVisible());
    w->Cmd_Annul_Click();
    EXPECT_EQ(w->CTX_NOMMACRO->text(), QStringLiteral("Alpha"));
    w->Cmd_Quitter_Click();
    // The window may be hidden or already destroyed after quitting, so the pointer is tested
    // before isVisible is called.
    EXPECT_FALSE(w && w->isVisible());
    EXPECT_EQ(suite.column(*suite.quote(), "TMACRO", "TMACRO_NomMacro"), QStringList{"Alpha"});
}

TEST_F(MacroEditor, DeletingAsksFirstAndTheLastDeletionLocksTheFields)
{
    addMacro(*suite.quote(), "Seule", "*", "x");
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FMACRO> w;
    w->Form_Load();
    w->show();
    kxtest::processEvents();
    // The first answer is No. The style is checked too: No is the second button and the default,
    // so a hasty Enter deletes nothing.
    boxes.expectMsgBox(QStringLiteral("Etes-vous sur de vouloir supprimer cette macro ?"), ui::vbNo)
        .withStyle(ui::vbYesNo | ui::vbDefaultButton2);
    w->DBG_LSTMAC->setFocus();
    QTest::keyClick(w->DBG_LSTMAC, Qt::Key_Delete);
    EXPECT_EQ(suite.column(*suite.quote(), "TMACRO", "TMACRO_NomMacro"), QStringList{"Seule"});
    boxes.expectMsgBox(QStringLiteral("Etes-vous sur de vouloir supprimer cette macro ?"), ui::vbYes);
    QTest::keyClick(w->DBG_LSTMAC, Qt::Key_Delete);
    EXPECT_TRUE(suite.column(*suite.quote(), "TMACRO", "TMACRO_NomMacro").isEmpty());
    // The table is empty again, so the window goes back to the locked state it has when it opens
    // without a macro.
    EXPECT_FALSE(w->editMode());
    w->Cmd_Quitter_Click();
}

TEST_F(MacroEditor, ASaveTheDatabaseRefusesIsReportedAndTheInputKept)
{
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FMACRO> w;
    w->Form_Load();
    w->show();
    kxtest::processEvents();
    w->Cmd_ADD_Click();
    type(w->CTX_NOMMACRO, QStringLiteral("Perdue"));
    type(w->CTX_DETMACRO, QStringLiteral("abc"));
    // The table has gone meanwhile (another workstation's mishap): the write cannot be made.
    suite.quote()->Execute(QStringLiteral("DROP TABLE TMACRO"));
    // containing() asks for this text inside the message instead of the full message, as the test
    // does not fix what follows the prefix.
    boxes.expectMsgBox(QStringLiteral("Cmd_Update : ")).containing();
    w->Cmd_Update_Click();
    boxes.verifyAllShown();
    // The refused save must not end the creation: the new row stays pending, and with it the typed
    // text.
    EXPECT_TRUE(w->creating());
    EXPECT_EQ(w->CTX_NOMMACRO->text(), QStringLiteral("Perdue"));
    EXPECT_EQ(w->CTX_DETMACRO->toPlainText(), QStringLiteral("abc"));
    // The box has gone: the window comes back with the input open, to correct and save again.
    w->Form_Activate();
    EXPECT_TRUE(w->editMode());
    EXPECT_TRUE(w->CTX_NOMMACRO->isEnabled());
    EXPECT_TRUE(w->CTX_DETMACRO->isEnabled());
    // The d lands after the kept abc, which shows that the field is open to typing and was not
    // emptied.
    type(w->CTX_DETMACRO, QStringLiteral("d"));
    EXPECT_EQ(w->CTX_DETMACRO->toPlainText(), QStringLiteral("abcd"));
    w->Cmd_Annul_Click();
    EXPECT_FALSE(w->creating());
    w->Form_Activate();
    EXPECT_FALSE(w->CTX_NOMMACRO->isEnabled());   // nothing left to edit in an empty list
}

TEST_F(MacroEditor, AMacroRefusedOnceIsSavedWhenTheDatabaseTakesItAgain)
{
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FMACRO> w;
    w->Form_Load();
    w->show();
    kxtest::processEvents();
    w->Cmd_ADD_Click();
    type(w->CTX_NOMMACRO, QStringLiteral("Gardons"));
    type(w->CTX_FORNAME, QStringLiteral("*"));
    type(w->CTX_DETMACRO, QStringLiteral("abc"));
    // The table is gone for a moment (another workstation's mishap): the write is refused; once
    // the table is back the same input is saved.
    suite.quote()->Execute(QStringLiteral("DROP TABLE TMACRO"));
    boxes.expectMsgBox(QStringLiteral("Cmd_Update : ")).containing();
    w->Cmd_Update_Click();
    boxes.verifyAllShown();
    // The table is built again from its schema definition and is empty, so the row found below can
    // come from the second save alone.
    data::createTable(*suite.quote(), data::tables::TMACRO());
    w->Form_Activate();
    ASSERT_TRUE(w->CTX_DETMACRO->isEnabled());
    w->Cmd_Update_Click();
    // One box in total: the refusal. A second one would mean that the repeated save failed as
    // well.
    EXPECT_TRUE(boxes.recorded().size() == 1u);
    auto rs = suite.quote()->OpenRecordset(QStringLiteral("select * from TMACRO"), db::dbOpenSnapshot);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->value(QStringLiteral("TMACRO_NomMacro")).toString(), QStringLiteral("Gardons"));
    EXPECT_EQ(rs->value(QStringLiteral("TMACRO_Detail")).toString(), QStringLiteral("abc"));
}

}  // namespace
