// The companies, options and categories windows over a small quote database (and a commercial
// database for the categories), driven as the user drives them, boxes answered by script.
#include "settings/fixture.h"
#include "platform/sys/files.h"
#include "settings/reftables.h"

#include "data/rows.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"
#include "support/typing.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kxtest::ScriptedDialogs;
using kxtest::SettingsSuite;

// Adds a company straight to the table, without the window and its checks, for tests that need
// their own codes or counters and for rows written as if from elsewhere.
void addCompany(db::Database& base, const QString& code, const QString& name, int counter)
{
    data::addRow(base, QStringLiteral("TSOC"),
                 {{QStringLiteral("TSOC_CODE"), code}, {QStringLiteral("TSOC_LIB"), name},
                  {QStringLiteral("TSOC_NSEQ"), counter}});
}

using kxtest::type;

// Ensures the application exists before a window is built and lets queued events run out after
// each test. The database and the window belong to the individual tests.
class RefTables : public ::testing::Test {
protected:
    void SetUp() override { kxtest::application(); }
    void TearDown() override { kxtest::processEvents(); }
};

// ---- Companies -------------------------------------------------------------------------------

TEST_F(RefTables, EmptyTableSendsTheFocusToCreateThenCreatesAndSaves)
{
    SettingsSuite suite;
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("KORVANEX: Gestion des sociétés") + QString(20, ' ') + "DONNEES");
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 0 / 0"));

    // Called directly because the window is not shown. With no row to edit, the code field must
    // pass the focus on to the button that creates one.
    w->Code_GotFocus();
    EXPECT_EQ(w->focusWidget(), w->Cmd_ADD);
    w->Cmd_ADD_Click();
    EXPECT_EQ(w->focusWidget(), w->FSOC_CODE);
    w->Code_GotFocus();   // a pending new row keeps the focus in the code
    EXPECT_EQ(w->focusWidget(), w->FSOC_CODE);

    type(w->FSOC_CODE, "DUR");
    type(w->FSOC_LIB, "Durand SA");
    type(w->FSOC_NSEQ, "12");
    w->Cmd_Update_Click();
    // After a creation the focus returns to the create button, ready for another row; saving a
    // change to an existing row leaves it in the code field instead.
    EXPECT_EQ(w->focusWidget(), w->Cmd_ADD);
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 1 / 1"));
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_CODE"), QStringList{"DUR"});
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_NSEQ"), QStringList{"12"});
    EXPECT_EQ(boxes.recorded().size(), 0u);
    w->Cmd_Quitter_Click();
}

TEST_F(RefTables, BrowsingShowsThePositionAndAnEditIsWrittenOnLeavingTheRow)
{
    SettingsSuite suite;
    // The three rows are AAA Alpha, BBB Beta and CCC Gamma, in that order.
    suite.addCompanies(3);
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 1 / 3"));
    EXPECT_EQ(w->FSOC_CODE->text(), QStringLiteral("AAA"));

    type(w->FSOC_LIB, "Alpha bis");
    w->navNext->click();   // leaving the row writes the edit without asking
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 2 / 3"));
    EXPECT_EQ(w->FSOC_CODE->text(), QStringLiteral("BBB"));
    // Read from the table and not from the window: the move has already written the edit, before
    // any save was asked for.
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_LIB"), (QStringList{"Alpha bis", "Beta", "Gamma"}));

    w->navLast->click();
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 3 / 3"));
    w->navNext->click();   // the bar stays on the last row
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 3 / 3"));

    // A change saved keeps the focus in the code field.
    type(w->FSOC_LIB, "Gamma SA");
    w->Cmd_Update_Click();
    EXPECT_EQ(w->focusWidget(), w->FSOC_CODE);
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_LIB"), (QStringList{"Alpha bis", "Beta", "Gamma SA"}));
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

// Another workstation changes the row shown: neither the save nor the write on leaving the row
// puts this window's input over it. The box names the row; Non keeps the input, Oui reads the
// row again.
TEST_F(RefTables, ARowChangedByAnotherWorkstationIsNotWrittenOver)
{
    SettingsSuite suite;
    addCompany(*suite.quote(), "AAA", "Alpha", 1);
    addCompany(*suite.quote(), "BBB", "Beta", 2);
    // A second connection to the same file plays the other workstation.
    db::DatabasePtr other = db::DBEngine::OpenDatabase(suite.quote()->Name());
    const QString refused = QStringLiteral("La fiche AAA a été modifiée par un autre poste depuis que vous l'avez ouverte.");
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    ASSERT_EQ(w->FSOC_CODE->text(), QStringLiteral("AAA"));

    // The order matters: the window has already read AAA, so its copy is out of date when it tries
    // to save.
    other->Execute(QStringLiteral("UPDATE TSOC SET TSOC_LIB = 'Alpha (B)' WHERE TSOC_CODE = 'AAA'"));
    type(w->FSOC_LIB, "Alpha (A)");
    // The expected text is only the start of the message, so it is matched as a part of it. Non
    // must leave the input on screen and the other workstation's value in the table.
    boxes.expectMsgBox(refused, ui::vbNo).containing();
    w->Cmd_Update_Click();
    boxes.verifyAllShown();
    EXPECT_EQ(w->FSOC_LIB->text(), QStringLiteral("Alpha (A)"));
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_LIB"), (QStringList{"Alpha (B)", "Beta"}));

    // Leaving the row writes the input: refused the same way; Oui reads the row again.
    other->Execute(QStringLiteral("UPDATE TSOC SET TSOC_NSEQ = 5 WHERE TSOC_CODE = 'AAA'"));
    boxes.expectMsgBox(refused, ui::vbYes).containing();
    w->navNext->click();
    boxes.verifyAllShown();
    // The move is abandoned as well: after Oui the window is still on AAA, now showing the name
    // and the counter 5 that the other connection wrote.
    EXPECT_EQ(w->FSOC_CODE->text(), QStringLiteral("AAA"));
    EXPECT_EQ(w->FSOC_LIB->text(), QStringLiteral("Alpha (B)"));
    EXPECT_EQ(w->FSOC_NSEQ->text(), QStringLiteral("5"));
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_LIB"), (QStringList{"Alpha (B)", "Beta"}));

    // Read again, the row takes this window's input.
    type(w->FSOC_LIB, "Alpha (A)");
    // The same input that was refused twice goes through, because the window now starts from the
    // row as it is in the table.
    w->Cmd_Update_Click();
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_LIB"), (QStringList{"Alpha (A)", "Beta"}));
    // Two refusals, two boxes: the last save must not have raised a third.
    EXPECT_EQ(boxes.recorded().size(), 2u);
}

TEST_F(RefTables, DuplicateCodeIsRefusedByTheKeyAndTheCorrectedRowIsAddedNotWrittenOverAnother)
{
    SettingsSuite suite;
    suite.addCompanies(1);
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    w->Cmd_ADD_Click();
    type(w->FSOC_CODE, "AAA");
    type(w->FSOC_LIB, "Autre");
    // Only the prefix is checked, since the rest is the database's own wording. It names the save
    // button as the place of the failure; a refusal met while moving between rows carries the name
    // of the data source.
    boxes.expectMsgBox("Cmd_Update : ").containing();
    w->Cmd_Update_Click();
    ASSERT_EQ(boxes.pending(), 0u);
    // The failed save must keep the row in its new state. If it fell back to editing, the
    // corrected code ZZZ would be written over the existing AAA.
    EXPECT_TRUE(w->newRowPending());

    type(w->FSOC_CODE, "ZZZ");
    w->Cmd_Update_Click();
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_CODE"), (QStringList{"AAA", "ZZZ"}));
    // Alpha still belongs to AAA and the second attempt added Autre as a row of its own.
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_LIB", "TSOC_CODE"), (QStringList{"Alpha", "Autre"}));
}

TEST_F(RefTables, CompanyCodeThatCannotNameAFileIsRefused)
{
    SettingsSuite suite;
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    // Path separators, the parent folder, a drive colon and a wildcard: each of them would break
    // or redirect a file name built from the code.
    for (const char* bad : {"A/B", "..", "A:B", "A\\B", "A*"}) {
        w->Cmd_ADD_Click();
        type(w->FSOC_CODE, bad);
        // The expected text comes from the function that words the refusal, so the test follows a
        // change in its wording and still checks that the right code is named.
        boxes.expectMsgBox(sys::codeRefusedMessage(QString::fromLatin1(bad)));
        w->Cmd_Update_Click();
        EXPECT_EQ(boxes.pending(), 0u) << bad;
        // Drops the refused row, so that the next code starts from a new one and nothing is left
        // to be written.
        w->Cmd_Annul_Click();
    }
    EXPECT_TRUE(suite.column(*suite.quote(), "TSOC", "TSOC_CODE").isEmpty());

    // Leaving the row writes as saving does, with the same check.
    suite.addCompanies(2);
    // The rows were added behind the window's back; without a refresh it would still show an empty
    // table and there would be no row to edit.
    w->CMD_REFRESH_Click();
    type(w->FSOC_CODE, "A/A");
    boxes.expectMsgBox(sys::codeRefusedMessage("A/A"));
    w->navNext->click();
    EXPECT_EQ(boxes.pending(), 0u);
    // The refused write also stops the move, so the position stays on the first row and neither
    // code changes.
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 1 / 2"));
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_CODE"), (QStringList{"AAA", "BBB"}));
}

TEST_F(RefTables, CancelDropsTheNewRowAndTheChange)
{
    SettingsSuite suite;
    suite.addCompanies(1);
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    type(w->FSOC_LIB, "Change");
    w->Cmd_Annul_Click();
    EXPECT_EQ(w->FSOC_LIB->text(), QStringLiteral("Alpha"));
    w->Cmd_ADD_Click();
    // While a new row is pending, the position reads 0 and the total still counts stored rows
    // only.
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 0 / 1"));
    type(w->FSOC_CODE, "NEW");
    w->Cmd_Annul_Click();
    // Cancelling a new row brings back a stored one, so the fields are not left blank while the
    // table has rows.
    EXPECT_EQ(w->FSOC_CODE->text(), QStringLiteral("AAA"));
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 1 / 1"));
    w->Cmd_Quitter_Click();   // nothing pending: nothing written
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_CODE"), QStringList{"AAA"});
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_LIB"), QStringList{"Alpha"});
}

TEST_F(RefTables, DeleteAsksAndMovesToTheNextOrLastRow)
{
    SettingsSuite suite;
    suite.addCompanies(2);
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    w->navLast->click();

    // Non must change nothing in the table and put the focus back in the code field.
    boxes.expectMsgBox("Confirmer la suppression", ui::vbNo).withStyle(ui::vbYesNo);
    w->Cmd_Delete_Click();
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_CODE"), (QStringList{"AAA", "BBB"}));
    EXPECT_EQ(w->focusWidget(), w->FSOC_CODE);

    boxes.expectMsgBox("Confirmer la suppression", ui::vbYes);
    w->Cmd_Delete_Click();   // the last row: the new last row becomes current
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_CODE"), QStringList{"AAA"});
    EXPECT_EQ(w->FSOC_CODE->text(), QStringLiteral("AAA"));
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 1 / 1"));

    boxes.expectMsgBox("Confirmer la suppression", ui::vbYes);
    w->Cmd_Delete_Click();   // the only row: an empty table, the focus on Créer
    EXPECT_TRUE(suite.column(*suite.quote(), "TSOC", "TSOC_CODE").isEmpty());
    EXPECT_EQ(w->focusWidget(), w->Cmd_ADD);
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 0 / 0"));
    // With no row left the fields must be cleared, or the deleted company would still seem to be
    // there.
    EXPECT_TRUE(w->FSOC_CODE->text().isEmpty());
}

TEST_F(RefTables, DeletingARowWhileItIsBeingEditedDropsTheEdit)
{
    SettingsSuite suite;
    suite.addCompanies(2);
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    w->show();
    // Leaves an edit pending on AAA when the deletion starts. It has to be dropped with the row,
    // since writing it afterwards would find no row or reach the wrong one.
    type(w->FSOC_LIB, "Pas fini");
    boxes.expectMsgBox("Confirmer la suppression", ui::vbYes);
    w->Cmd_Delete_Click();
    EXPECT_EQ(boxes.pending(), 0u);
    // The row after the deleted one becomes current, and it shows its own name and not the
    // unfinished text.
    EXPECT_EQ(w->FSOC_CODE->text(), QStringLiteral("BBB"));
    EXPECT_EQ(w->FSOC_LIB->text(), QStringLiteral("Beta"));
    w->CMD_REFRESH_Click();
    w->Cmd_Quitter_Click();
    // Closing writes pending input, so a window that closes without a box shows that nothing of
    // the dropped edit remained.
    EXPECT_FALSE(ui::isLoaded(w.get()));
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_CODE"), QStringList{"BBB"});
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_LIB"), QStringList{"Beta"});
    // The confirmation is the one box shown; neither the refresh nor the closing raised an error.
    EXPECT_EQ(boxes.recorded().size(), 1u);
}

TEST_F(RefTables, DeletingAPendingNewRowLeavesTheStoredRowsAlone)
{
    SettingsSuite suite;
    suite.addCompanies(1);
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    w->Cmd_ADD_Click();
    type(w->FSOC_CODE, "NEW");
    boxes.expectMsgBox("Confirmer la suppression", ui::vbYes);
    // The question is asked for a pending row too, but Oui only discards the input. AAA, the row
    // shown before, must stay in the table and come back on screen.
    w->Cmd_Delete_Click();
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_CODE"), QStringList{"AAA"});
    EXPECT_EQ(w->FSOC_CODE->text(), QStringLiteral("AAA"));
}

TEST_F(RefTables, CounterRealignmentRaisesLaggingCountersOnly)
{
    SettingsSuite suite;
    // The counter is behind: the highest dossier number below is 15, so 12 must become 15. BBB at
    // 20 is already past its 18, and CCC has no dossier to compare with, so both keep their
    // values.
    addCompany(*suite.quote(), "AAA", "En retard", 12);
    addCompany(*suite.quote(), "BBB", "En avance", 20);
    addCompany(*suite.quote(), "CCC", "Sans dossier", 7);
    // The highest number is neither first nor last, so taking either end of the list in place of
    // the maximum would fail.
    for (int n : {3, 15, 9})
        data::addRow(*suite.quote(), "TDOS", {{"TDOS_SOC", "AAA"}, {"TDOS_NUMDOSS", n}});
    data::addRow(*suite.quote(), "TDOS", {{"TDOS_SOC", "BBB"}, {"TDOS_NUMDOSS", 18}});
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    // Starts from the last row so that the return to the first one can be seen after the
    // realignment.
    w->navLast->click();
    w->CMD_ActuSOC->click();
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 1 / 3"));
    EXPECT_EQ(w->FSOC_NSEQ->text(), QStringLiteral("15"));
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_NSEQ", "TSOC_CODE"), (QStringList{"15", "20", "7"}));
}

TEST_F(RefTables, CounterBoxTakesWholeNumbersOnly)
{
    SettingsSuite suite;
    suite.addCompanies(1);
    int beeps = 0;
    // The replacement counts beeps in a local variable it holds by reference, so the previous
    // beeper must be put back before the test returns.
    auto previous = services::setBeeper([&] { ++beeps; });
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    w->show();
    QApplication::setActiveWindow(w.get());
    // The letter and the comma are refused one by one, each with a beep, while the digits around
    // them are kept: 123 and two beeps.
    type(w->FSOC_NSEQ, "1a2,3");
    EXPECT_EQ(w->FSOC_NSEQ->text(), QStringLiteral("123"));
    EXPECT_EQ(beeps, 2);
    services::setBeeper(previous);
    // Closing would write the typed counter, so it is cancelled first.
    w->Cmd_Annul_Click();
    w->Cmd_Quitter_Click();
}

TEST_F(RefTables, FTenSaves)
{
    SettingsSuite suite;
    suite.addCompanies(1);
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    w->show();
    QApplication::setActiveWindow(w.get());
    type(w->FSOC_LIB, "Par F10");
    // The key goes to the text field and not to the window, so this also checks that F10 works
    // while the user is typing.
    QTest::keyClick(w->FSOC_LIB, Qt::Key_F10);
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_LIB"), QStringList{"Par F10"});
    w->Cmd_Quitter_Click();
}

TEST_F(RefTables, ChoosingARowInTheListWritesTheEditAndAMoveOntoATakenCodeIsReportedByTheSource)
{
    SettingsSuite suite;
    suite.addCompanies(3);
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    w->show();
    type(w->FSOC_LIB, "Alpha bis");
    // The arguments are column then row. Choosing in the list counts as leaving the first row, so
    // its edit must be written before CCC is shown.
    w->DBG->SetActiveCell(1, 3);   // the user picks the third row of the list
    EXPECT_EQ(w->FSOC_CODE->text(), QStringLiteral("CCC"));
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 3 / 3"));
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_LIB"), (QStringList{"Alpha bis", "Beta", "Gamma"}));

    // A code another row holds: the source reports the refusal under its own name and stays.
    type(w->FSOC_CODE, "BBB");
    // The prefix is now the data source's name, because the write came from a move and not from
    // the save button.
    boxes.expectMsgBox("DBD_SOC : ").containing();
    w->navFirst->click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FSOC_CODE->text(), QStringLiteral("BBB"));
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 3 / 3"));
    // The refused code reached no row: the window still shows BBB as input while the table keeps
    // CCC.
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_CODE"), (QStringList{"AAA", "BBB", "CCC"}));

    // Closing cannot write it either: the window stays, with the input.
    boxes.expectMsgBox("DBD_SOC : ").containing();
    w->Cmd_Quitter_Click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(ui::isLoaded(w.get()));
    EXPECT_EQ(w->FSOC_CODE->text(), QStringLiteral("BBB"));
    boxes.expectMsgBox("DBD_SOC : ").containing();
    // Escape closes by the same path as the button, so it meets the same refusal and must not lose
    // the input either.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(ui::isLoaded(w.get()));
    EXPECT_EQ(w->FSOC_CODE->text(), QStringLiteral("BBB"));
    // Cancelling is the way out: once the input is dropped there is nothing to write and the
    // window can close.
    w->Cmd_Annul_Click();
    w->Cmd_Quitter_Click();
    EXPECT_FALSE(ui::isLoaded(w.get()));
}

TEST_F(RefTables, ClosingWritesThePendingInputWithoutAsking)
{
    SettingsSuite suite;
    suite.addCompanies(1);
    ScriptedDialogs boxes;   // no box expected
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    w->show();
    w->Cmd_ADD_Click();
    type(w->FSOC_CODE, "NEW");
    type(w->FSOC_LIB, "Nouvelle");
    // A new row that was never saved is written on closing, just as a changed one would be, and
    // the parameter windows' question is not asked here.
    w->Cmd_Quitter_Click();
    EXPECT_FALSE(ui::isLoaded(w.get()));
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_CODE"), (QStringList{"AAA", "NEW"}));
    EXPECT_EQ(suite.column(*suite.quote(), "TSOC", "TSOC_LIB", "TSOC_CODE"), (QStringList{"Alpha", "Nouvelle"}));
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

TEST_F(RefTables, RefreshReadsTheTableAgainFromItsFirstRow)
{
    SettingsSuite suite;
    addCompany(*suite.quote(), "BBB", "Beta", 2);
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    addCompany(*suite.quote(), "AAA", "Alpha", 1);   // written meanwhile by another workstation
    w->CMD_REFRESH_Click();
    // AAA was added last yet comes first, so the rows are read in code order and not in the order
    // they were written.
    EXPECT_EQ(w->FSOC_CODE->text(), QStringLiteral("AAA"));
    EXPECT_EQ(w->navigationText(), QStringLiteral("Enregistrement: 1 / 2"));
    EXPECT_EQ(w->focusWidget(), w->FSOC_CODE);
    // The list has to follow the refresh as well as the fields.
    EXPECT_EQ(w->DBG->totalRows(), 2);
}

TEST_F(RefTables, DeletingACompanyThatHasDossiersLeavesTheDossiersTheirCode)
{
    SettingsSuite suite;
    suite.addCompanies(1);
    data::addRow(*suite.quote(), "TDOS", {{"TDOS_SOC", "AAA"}, {"TDOS_NUMDOSS", 1}});
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    boxes.expectMsgBox("Confirmer la suppression", ui::vbYes);
    w->Cmd_Delete_Click();
    EXPECT_TRUE(suite.column(*suite.quote(), "TSOC", "TSOC_CODE").isEmpty());
    // The deletion does not spread to the dossiers: the row survives and keeps the code of a
    // company that no longer exists.
    EXPECT_EQ(suite.column(*suite.quote(), "TDOS", "TDOS_SOC"), QStringList{"AAA"});
}

TEST_F(RefTables, EnterMovesToTheNextField)
{
    SettingsSuite suite;
    suite.addCompanies(1);
    kxtest::TestWindow<settings::FSOC> w;
    w->Form_Load();
    w->show();
    QApplication::setActiveWindow(w.get());
    QWidget* order[] = {w->FSOC_CODE, w->FSOC_LIB, w->FSOC_NSEQ};
    // Three fields make two moves; the last field is not tried, which keeps order[i + 1] inside
    // the array.
    for (int i = 0; i < 2; ++i) {
        order[i]->setFocus();
        kxtest::processEvents();
        QTest::keyClick(order[i], Qt::Key_Return);
        kxtest::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), order[i + 1]) << i;
    }
    // Enter moved the focus without altering the text it left.
    EXPECT_EQ(w->FSOC_LIB->text(), QStringLiteral("Alpha"));
    w->Cmd_Quitter_Click();
}

// ---- Options ---------------------------------------------------------------------------------

TEST_F(RefTables, OptionsKeepTheFocusOnTheCodeWhileItIsEmptyAndShowTheListOnDemand)
{
    SettingsSuite suite;
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FPRO> w;
    w->Form_Load();
    w->show();
    QApplication::setActiveWindow(w.get());
    EXPECT_EQ(w->windowTitle().left(17), QStringLiteral("KORVANEX: Options"));
    EXPECT_FALSE(w->DBG->isVisible());
    w->Cmd_Liste_Click();   // no row: the focus goes to Créer
    EXPECT_FALSE(w->DBG->isVisible());
    EXPECT_EQ(w->focusWidget(), w->Cmd_ADD);

    w->Cmd_ADD_Click();
    // The new option has no code yet, so the label may not keep the focus. The events must run
    // before the return to the code field can be observed.
    w->FPRO_LIB->setFocus();
    kxtest::processEvents();
    EXPECT_EQ(w->focusWidget(), w->FPRO_CODE);

    type(w->FPRO_CODE, "OPT1");
    w->FPRO_LIB->setFocus();
    QTest::keyClicks(w->FPRO_LIB, "Peinture");
    // In this label Enter starts a new line and does not move to the next field, because an
    // option's text may span several lines.
    QTest::keyClick(w->FPRO_LIB, Qt::Key_Return);
    QTest::keyClicks(w->FPRO_LIB, "speciale");
    // The second comma is refused and the digit after it kept, so 12,5,0 reads 12,50 and is stored
    // as 12.5.
    type(w->FPRO_PU, "12,5,0");
    EXPECT_EQ(w->FPRO_PU->text(), QStringLiteral("12,50"));
    w->Cmd_Update_Click();
    auto rs = suite.quote()->OpenRecordset("TPRO");
    // Stops the test here if nothing was saved, since the reads below need a current record.
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->value("TPRO_LIB").toString(), QStringLiteral("Peinture\nspeciale"));
    EXPECT_DOUBLE_EQ(rs->value("TPRO_PU").toDouble(), 12.5);

    w->Cmd_Liste_Click();
    EXPECT_TRUE(w->DBG->isVisible());
    // Raises the list's signal directly in place of a real double click; choosing a row this way
    // must hide the list.
    emit w->DBG->DblClick(1, 1);
    EXPECT_FALSE(w->DBG->isVisible());
    w->Cmd_Liste_Click();
    EXPECT_TRUE(w->DBG->isVisible());
    QTest::keyClick(w->DBG, Qt::Key_Return);   // Enter in the list hides it too
    EXPECT_FALSE(w->DBG->isVisible());
    w->Cmd_Quitter_Click();
}

// ---- Categories ------------------------------------------------------------------------------

class Categories : public RefTables, public ::testing::WithParamInterface<bool> {};

TEST_P(Categories, AreWrittenWhereTheCustomersAre)
{
    const bool commercial = GetParam();
    // The flag decides whether the suite also has a commercial database, and with it where the
    // window must write its categories.
    SettingsSuite suite(commercial);
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FCAT> w;
    w->Form_Load();
    w->Cmd_ADD_Click();
    type(w->CTX_CAT_CODE, "PRO");
    type(w->CTX_CAT_LIBELLE, "Professionnels");
    w->Cmd_Update_Click();
    w->Cmd_Quitter_Click();
    // The commercial database is only dereferenced when the case asked for one; otherwise the
    // quote database holds the categories.
    db::Database& where = commercial ? *suite.commercial() : *suite.quote();
    EXPECT_EQ(suite.column(where, "TCAT", "TCAT_CODE"), QStringList{"PRO"});
    // The quote database has a TCAT table as well, so it must be shown to have stayed empty and
    // not to have received a second copy.
    if (commercial) {
        EXPECT_TRUE(suite.column(*suite.quote(), "TCAT", "TCAT_CODE").isEmpty());
    }
}

// Runs the same steps without and then with a commercial database.
INSTANTIATE_TEST_SUITE_P(EitherDatabase, Categories, ::testing::Values(false, true));

TEST_F(RefTables, CategoryListHidesWhenItLosesTheFocus)
{
    SettingsSuite suite;
    data::addRow(*suite.quote(), "TCAT", {{"TCAT_CODE", "PAR"}, {"TCAT_LIBELLE", "Particuliers"}});
    kxtest::TestWindow<settings::FCAT> w;
    w->Form_Load();
    w->show();
    QApplication::setActiveWindow(w.get());
    w->Cmd_Liste_Click();
    EXPECT_TRUE(w->DBG->isVisible());
    // Any move of the focus out of the list should close it; no row is chosen and no key is
    // pressed. The window must be active for the focus change to be delivered.
    w->CTX_CAT_LIBELLE->setFocus();
    kxtest::processEvents();
    EXPECT_FALSE(w->DBG->isVisible());
    // The list uses the field names of the table as its column titles, and they can be read while
    // it is hidden.
    EXPECT_EQ(w->DBG->ColHeaderText(1), QStringLiteral("TCAT_CODE"));
    w->Cmd_Quitter_Click();
}

}  // namespace
