// The batch choice window: the batches shown from the issue's arrays, the quantities proposed for
// the stock product, the check of each entry and the sum that must match the issue.
#include "articles/FCHXLOTS.h"
#include "articles/fixture.h"

#include "platform/ui/bound/boundgrid.h"
#include "services/G_SERV.h"
#include "support/french_locale.h"
#include "support/modal.h"
#include "support/scripted_dialogs.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using articles::FCHXLOTS;
using articles::SORTIE;
using kxtest::ScriptedDialogs;
using kxtest::Window;

// The issue travels through one shared SORTIE: issue() fills its arrays, Form_Load shows them in
// the grid, and closing the window writes the quantities to take back into Tab_QteLot, where the
// tests read them. Shown opens the window with its Tag, which decides whether quantities are
// proposed, and take() types into column 6 as the user does. Finishing compares the sum with the
// issue's quantity and abandoning hands back zeros. Since SORTIE, the settings and the stock data
// outlive a test, the fixture resets them, and issue() must run before the window is opened.
const QString SumMessage = QString::fromUtf8("La somme des qtés saisies ne correspond pas à la qté globale de la sortie.");

class BatchChoice : public kxtest::FrenchLocale {
protected:
    void SetUp() override
    {
        // The French locale comes first because the texts expected below are in its form: 4,000
        // with a decimal comma and 04/03/2026 with the day first.
        kxtest::FrenchLocale::SetUp();
        kxtest::application();
        app::resetApplidev();
        articles::resetStock();
        articles::resetSortie();
    }
    void TearDown() override
    {
        kxtest::processEvents();
        articles::resetSortie();
        app::resetApplidev();
        kxtest::FrenchLocale::TearDown();
    }

    // An issue of Quantity over batches 11, 12, ... of the quantities given.
    static void issue(double quantity, std::initializer_list<double> batches)
    {
        SORTIE& s = articles::sortie();
        s.Sortie_Codart = QStringLiteral("VIS-12");
        s.Sortie_Qte = quantity;
        s.Sortie_Site = QStringLiteral("S01");
        int i = 0;
        for (double q : batches) {
            ++i;
            // The arrays count from 1 and batch i gets the number 10 + i, so {4, 3, 5} gives
            // batches 11, 12 and 13 at indexes 1 to 3.
            s.Tab_Lot[i] = 10 + i;
            s.Tab_Site[i] = QStringLiteral("S01");
            s.Tab_Allee[i] = QStringLiteral("A%1").arg(i);
            s.Tab_Poste[i] = QStringLiteral("P%1").arg(i);
            s.Tab_QteLot[i] = q;
            s.Tab_Imp1[i] = QStringLiteral("I1-%1").arg(i);
            s.Tab_Imp2[i] = QStringLiteral("I2-%1").arg(i);
            // The first batch has a date and the others a null value, so both the date format and
            // the empty date cell can be checked.
            s.Tab_DateLot[i] = i == 1 ? QVariant(QDate(2026, 3, 4)) : QVariant();
        }
        // A batch number of -1 ends the list: after three batches it stands at index 4, and grid
        // row 4 stays blank.
        s.Tab_Lot[i + 1] = -1;
    }

    // setCol and setRow choose the cell that Text reads and leave the active cell where it was, so
    // reading does not set off the checks made on leaving a cell.
    static QString text(FCHXLOTS* w, int col, int row)
    {
        w->DBG_ChoixLot->setCol(col);
        w->DBG_ChoixLot->setRow(row);
        return w->DBG_ChoixLot->Text();
    }

    // Types a quantity to take into row Row as the user does.
    static void take(FCHXLOTS* w, int row, const QString& quantity)
    {
        auto* g = w->DBG_ChoixLot;
        g->setFocus();
        g->SetActiveCell(6, row);
        QTest::keyClick(g, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // This leaves take() alone when it fails; the calling test goes on and its own checks then
        // fail too.
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, quantity);
        QTest::keyClick(editor, Qt::Key_Return);
        kxtest::processEvents();
    }

    struct Shown {
        Window<FCHXLOTS> w;
        explicit Shown(const QString& tag)
        {
            // The tag is set before Form_Load because the proposal is made during loading:
            // BRELANCO fills column 6, an empty tag leaves it at 0,000.
            w->Tag = tag;
            w->Form_Load();
            w.showActive();
        }
        FCHXLOTS* operator->() const { return w.get(); }
    };
};

TEST_F(BatchChoice, StockProductProposesTheBatchesInTheirOrder)
{
    articles::stock().Gl_LabImp1 = QStringLiteral("Affaire");
    articles::stock().Gl_LabImp2 = QStringLiteral("Chantier");
    issue(10, {4, 3, 5});
    Shown w(QStringLiteral("BRELANCO"));
    EXPECT_EQ(w->windowTitle(), "Choix des lots");
    EXPECT_EQ(w->CTX_CODART->text(), "VIS-12");
    EXPECT_EQ(w->CTX_QteOut->text(), "10");
    EXPECT_EQ(w->CTX_Site->text(), "S01");
    EXPECT_EQ(w->DBG_ChoixLot->MaxRows(), 100);
    EXPECT_EQ(w->DBG_ChoixLot->ColHeaderText(7), "Affaire");
    EXPECT_EQ(w->DBG_ChoixLot->ColHeaderText(8), "Chantier");
    EXPECT_EQ(text(w.w.get(), 2, 1), "A1");
    EXPECT_EQ(text(w.w.get(), 4, 2), "12");
    EXPECT_EQ(text(w.w.get(), 5, 1), "4,000");
    EXPECT_EQ(text(w.w.get(), 6, 1), "4,000");
    EXPECT_EQ(text(w.w.get(), 6, 2), "3,000");
    // The issue of 10 is spread in batch order: 4 from the first, 3 from the second, and the
    // remaining 10 - 7 = 3 from the third, although it holds 5.
    EXPECT_EQ(text(w.w.get(), 6, 3), "3,000");
    EXPECT_EQ(text(w.w.get(), 7, 3), "I1-3");
    EXPECT_EQ(text(w.w.get(), 9, 1), "04/03/2026");
    EXPECT_EQ(text(w.w.get(), 9, 2), "");
    EXPECT_EQ(text(w.w.get(), 1, 4), "");
    EXPECT_EQ(w->DBG_ChoixLot->ActiveCol(), 6);
    EXPECT_EQ(w->DBG_ChoixLot->ActiveRow(), 1);

    ScriptedDialogs boxes;
    bool closed = false;
    QObject::connect(w.w.get(), &QDialog::finished, [&] { closed = true; });
    w->Cmd_Terminer->click();
    EXPECT_TRUE(closed);
    const SORTIE& s = articles::sortie();
    EXPECT_DOUBLE_EQ(s.Tab_QteLot[1], 4);
    EXPECT_DOUBLE_EQ(s.Tab_QteLot[2], 3);
    EXPECT_DOUBLE_EQ(s.Tab_QteLot[3], 3);
    // Rows past the last batch come back as 0 up to row 100, the grid's size, so no old quantity
    // stays in the array.
    for (int r = 4; r <= 100; ++r)
        EXPECT_DOUBLE_EQ(s.Tab_QteLot[r], 0) << r;
}

TEST_F(BatchChoice, WithoutTheTagNothingIsProposedAndTheSumIsRefused)
{
    issue(10, {4, 3, 5});
    Shown w{QString()};
    EXPECT_EQ(w->DBG_ChoixLot->ColHeaderText(7), "Imput. 1");
    EXPECT_EQ(w->DBG_ChoixLot->ColHeaderText(8), "Imput. 2");
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(text(w.w.get(), 6, r), "0,000") << r;
    ScriptedDialogs boxes;
    boxes.expectMsgBox(SumMessage).withStyle(ui::vbOKOnly);
    // With nothing typed the sum is 0 against an issue of 10. The handler is called directly
    // because its return value tells whether the sum was accepted.
    EXPECT_FALSE(w->Cmd_Terminer_Click());
    EXPECT_TRUE(w->isVisible());
    // The quantities entered, all 0, are already handed back.
    EXPECT_DOUBLE_EQ(articles::sortie().Tab_QteLot[1], 0);
}

struct SumCase {
    const char* typed;
    bool accepted;
};

class SumWithDecimals : public BatchChoice, public ::testing::WithParamInterface<SumCase> {};

TEST_P(SumWithDecimals, RoundedToTheQuantityDecimals)
{
    // Three decimals decide the comparison. With 1 in the second row, 1,0004 makes 2,0004, which
    // rounds to 2,000 and matches the issue of 2; 1,002 makes 2,002 and does not.
    app::applidev().Gl_NbrDec = 3;
    issue(2, {5, 5});
    Shown w{QString()};
    ScriptedDialogs boxes(ui::vbOK);
    take(w.w.get(), 1, QString::fromLatin1(GetParam().typed));
    take(w.w.get(), 2, QStringLiteral("1"));
    if (!GetParam().accepted)
        boxes.expectMsgBox(SumMessage);
    EXPECT_EQ(w->Cmd_Terminer_Click(), GetParam().accepted);
    EXPECT_EQ(boxes.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, SumWithDecimals,
                         ::testing::Values(SumCase{"1,0004", true}, SumCase{"0,9996", true}, SumCase{"1,002", false},
                                           SumCase{"0,998", false}, SumCase{"1", true}));

// The entry is held against two limits, the batch and the issue. A batch quantity of 0 sets no
// limit of its own: 6 passes for an issue of 10 and is refused for an issue of 5. An entry equal
// to the batch, 5 of 5, is accepted.
struct EntryCase {
    double issue;
    double batch;
    const char* typed;
    bool refused;
};

class EntryCheck : public BatchChoice, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryCheck, LargerThanTheBatchOrTheIssueIsRefused)
{
    const EntryCase& c = GetParam();
    issue(c.issue, {c.batch, 1});
    Shown w{QString()};
    int beeps = 0;
    // setBeeper returns the beeper it replaces. It is put back before the checks because this one
    // counts into a local variable.
    auto previous = services::setBeeper([&] { ++beeps; });
    take(w.w.get(), 1, QString::fromLatin1(c.typed));
    // Leaving the cell after a refusal is cancelled once.
    w->DBG_ChoixLot->SetActiveCell(6, 2);
    kxtest::processEvents();
    const int rowAfterFirstMove = w->DBG_ChoixLot->ActiveRow();
    w->DBG_ChoixLot->SetActiveCell(6, 2);
    kxtest::processEvents();
    services::setBeeper(previous);
    // A refused entry falls back to 0,000, while an accepted one keeps the text as typed, 5 and
    // not 5,000.
    EXPECT_EQ(text(w.w.get(), 6, 1), c.refused ? QStringLiteral("0,000") : QString::fromLatin1(c.typed));
    EXPECT_EQ(beeps, c.refused ? 3 : 0);
    // After a refusal the first move is cancelled and row 1 stays active; the second move goes
    // through, so the user is not locked in the cell.
    EXPECT_EQ(rowAfterFirstMove, c.refused ? 1 : 2);
    EXPECT_EQ(w->DBG_ChoixLot->ActiveRow(), 2);
}

INSTANTIATE_TEST_SUITE_P(Table, EntryCheck,
                         ::testing::Values(EntryCase{10, 5, "6", true}, EntryCase{10, 0, "6", false},
                                           EntryCase{5, 0, "6", true}, EntryCase{10, 5, "5", false},
                                           EntryCase{3, 5, "4", true}));

TEST_F(BatchChoice, AbandonHandsBackZeroForEveryRow)
{
    issue(10, {4, 3, 5});
    Shown w(QStringLiteral("BRELANCO"));
    take(w.w.get(), 3, "2");
    bool closed = false;
    QObject::connect(w.w.get(), &QDialog::finished, [&] { closed = true; });
    // The focus goes back to the grid so that Escape abandons the window from there. The proposal
    // of 4 and 3 and the typed 2 must all come back as 0.
    w->DBG_ChoixLot->setFocus();
    QTest::keyClick(w->DBG_ChoixLot, Qt::Key_Escape);
    EXPECT_TRUE(closed);
    for (int r = 1; r <= 100; ++r)
        EXPECT_DOUBLE_EQ(articles::sortie().Tab_QteLot[r], 0) << r;
}

TEST_F(BatchChoice, F10AppliesAndAnEmptyBatchListLeavesTheGridEmpty)
{
    issue(0, {});
    articles::sortie().Tab_Lot[1] = -1;
    Shown w(QStringLiteral("BRELANCO"));
    for (int c = 1; c <= 9; ++c)
        EXPECT_EQ(text(w.w.get(), c, 1), "") << c;
    bool closed = false;
    QObject::connect(w.w.get(), &QDialog::finished, [&] { closed = true; });
    // F10 is sent to the window itself. No batch and an issue of 0 give equal sums, so the window
    // closes without a message.
    QTest::keyClick(w.w.get(), Qt::Key_F10);
    EXPECT_TRUE(closed);
}

TEST_F(BatchChoice, OnlyTheQuantityToTakeCanBeTyped)
{
    issue(10, {4});
    Shown w{QString()};
    for (int c = 1; c <= 9; ++c) {
        w->DBG_ChoixLot->setCol(c);
        w->DBG_ChoixLot->setRow(1);
        EXPECT_EQ(w->DBG_ChoixLot->Lock(), c != 6) << c;
    }
}

}  // namespace
