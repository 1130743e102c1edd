// The bound controls over a small customer list: a data source and its events, text boxes, check
// boxes and list combos following the current record and writing it, a grid reading its rows as
// they are shown, writing a changed row when the row is left, computed columns and colours,
// printing to a PDF file.
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/boundgrid.h"
#include "support/customer_fixture.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/app.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QAction>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using kxtest::CustomerWindow;
using kxtest::fieldOf;

// Each test gets a new database in its own folder, so it may write freely. The application is made
// first because no widget can exist without it. The scripted dialogs are in place for the whole
// test, and members are destroyed in reverse order, so the folder goes after them.
class BoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        ASSERT_TRUE(dir.isValid());
        path = kxtest::makeCustomerDatabase(dir.path());
    }
    QTemporaryDir dir;
    QString path;
    kxtest::ScriptedDialogs boxes;
};

// --- data source -------------------------------------------------------------------------------

TEST_F(BoundTest, RefreshOpensTheSourceOnItsFirstRecordAndRaisesReposition)
{
    ui::DataSource data(nullptr, QStringLiteral("DBD_CLI"));
    data.setDatabaseName(path);
    data.setRecordSource(QStringLiteral("select * from TCLI where TCLI_VILLE = 'Paris' order by TCLI_CODE"));
    int repositions = 0;
    // Connected before Refresh, since opening the source raises the first Reposition itself.
    QObject::connect(&data, &ui::DataSource::Reposition, [&] { ++repositions; });
    data.Refresh();
    ASSERT_TRUE(data.Recordset());
    EXPECT_EQ(data.Recordset()->value("TCLI_CODE").toString(), "C002");
    EXPECT_EQ(repositions, 1);
    data.MoveNext();
    EXPECT_EQ(data.Recordset()->value("TCLI_CODE").toString(), "C005");
    EXPECT_EQ(repositions, 2);
    // A find that matches nothing leaves the record where it was.
    data.FindFirst(QStringLiteral("TCLI_RS = 'personne'"));
    EXPECT_TRUE(data.Recordset()->NoMatch());
    EXPECT_EQ(data.Recordset()->value("TCLI_CODE").toString(), "C005");

    // A statement the database refuses goes to the caller.
    data.setRecordSource(QStringLiteral("select * from TABSENTE"));
    EXPECT_THROW(data.Refresh(), db::Error);
}

TEST_F(BoundTest, BoundControlsFollowTheRecordAndWriteTheirInputWhenItIsLeft)
{
    QWidget window;
    // Declared after the window, so it is destroyed before it. The controls made with new are left
    // to the window.
    ui::DataSource data(&window, QStringLiteral("DBD_CLI"));
    data.setDatabaseName(path);
    data.setRecordSource(QStringLiteral("select * from TCLI order by TCLI_CODE"));
    auto* name = new ui::BoundTextBox(&window, QStringLiteral("CTX_RS"));
    name->setDataField(QStringLiteral("TCLI_RS"));
    auto* created = new ui::BoundTextBox(&window, QStringLiteral("CTX_DATCRE"));
    created->setDataField(QStringLiteral("TCLI_DATCRE"));
    auto* active = new ui::BoundCheckBox(&window, QStringLiteral("CHK_ACTIF"));
    active->setDataField(QStringLiteral("TCLI_ACTIF"));
    data.Refresh();
    // Binding after the Refresh must fill a control at once from the current record, without
    // waiting for the next Reposition.
    name->setDataSource(&data);
    created->setDataSource(&data);
    active->setDataSource(&data);

    EXPECT_EQ(name->text(), "Dupont");
    EXPECT_EQ(created->text(), "15/03/2024");
    EXPECT_TRUE(active->isChecked());
    EXPECT_FALSE(name->DataChanged());

    data.MoveNext();
    EXPECT_EQ(name->text(), "d'Artagnan");
    EXPECT_EQ(created->text(), "01/06/2031");

    // Typed input marks the control; moving writes it into the record it leaves.
    name->setFocus();
    // Without this the typed text would be added to the name already shown instead of replacing
    // it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("D'Artagnan et Cie"));
    EXPECT_TRUE(name->DataChanged());
    // The first input puts the record itself into edit mode, before anything is written.
    EXPECT_EQ(data.EditMode(), db::dbEditInProgress);
    active->click();
    data.MoveNext();
    EXPECT_FALSE(name->DataChanged());
    // Read by the database path and not through the control, so it shows what was stored. The
    // apostrophe must survive the write as well.
    EXPECT_EQ(fieldOf(path, "C002", "TCLI_RS"), "D'Artagnan et Cie");
    // A ticked box is stored as -1, not 1.
    EXPECT_EQ(fieldOf(path, "C002", "TCLI_ACTIF").toInt(), -1);
    EXPECT_EQ(created->text(), "");   // C003 has no date

    // Cancel drops the input.
    name->setText(QStringLiteral("perdu"));
    // The test marks the input itself, as typing would have done.
    name->setDataChanged(true);
    // Reloads the controls from the current record, now C003, so "perdu" is lost without being
    // written.
    data.UpdateControls();
    EXPECT_EQ(name->text(), "DUPUIS & Fils");
    EXPECT_FALSE(name->DataChanged());
}

TEST_F(BoundTest, ClosingTheWindowWritesThePendingInput)
{
    QWidget window;
    ui::DataSource data(&window, QStringLiteral("DBD_CLI"));
    data.setDatabaseName(path);
    data.setRecordSource(QStringLiteral("select * from TCLI order by TCLI_CODE"));
    auto* town = new ui::BoundTextBox(&window, QStringLiteral("CTX_VILLE"));
    town->setDataField(QStringLiteral("TCLI_VILLE"));
    data.Refresh();
    town->setDataSource(&data);
    window.show();
    town->setText(QStringLiteral("Villeurbanne"));
    town->setDataChanged(true);
    // Closing counts as leaving the record: the pending town is written before the window goes,
    // and close answers true.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(fieldOf(path, "C001", "TCLI_VILLE"), "Villeurbanne");

    // A Validate that cancels keeps the window open with its input.
    window.show();
    town->setText(QStringLiteral("Vienne"));
    town->setDataChanged(true);
    // Setting the action to cancel is how a handler refuses. The close is then refused too, and
    // the database keeps the value of the first half of the test.
    QObject::connect(&data, &ui::DataSource::Validate, [](int* action, bool*) { *action = ui::vbDataActionCancel; });
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(fieldOf(path, "C001", "TCLI_VILLE"), "Villeurbanne");
}

TEST_F(BoundTest, ValidateCanCancelAMoveAndABadValueIsReportedWithoutLosingTheInput)
{
    QWidget window;
    ui::DataSource data(&window, QStringLiteral("DBD_CLI"));
    data.setDatabaseName(path);
    data.setRecordSource(QStringLiteral("select * from TCLI order by TCLI_CODE"));
    auto* created = new ui::BoundTextBox(&window, QStringLiteral("CTX_DATCRE"));
    created->setDataField(QStringLiteral("TCLI_DATCRE"));
    data.Refresh();
    created->setDataSource(&data);

    bool refuse = true;
    // The handler reads refuse by reference, so the test can switch the refusal off later without
    // disconnecting it.
    QObject::connect(&data, &ui::DataSource::Validate, [&](int* action, bool*) {
        if (refuse)
            *action = ui::vbDataActionCancel;
    });
    // Validate is raised even though no control was changed, so a window can hold the user on a
    // record for reasons of its own.
    EXPECT_FALSE(data.MoveNext());
    EXPECT_EQ(data.Recordset()->value("TCLI_CODE").toString(), "C001");

    refuse = false;
    created->setText(QStringLiteral("pas une date"));
    created->setDataChanged(true);
    int errors = 0;
    // The handler is called with the failure and can set the response; with 0 the source shows no
    // message box, which this test does not expect.
    QObject::connect(&data, &ui::DataSource::Error, [&](int, const QString&, int* response) {
        ++errors;
        *response = 0;   // the window says it itself
    });
    // The write fails during the move, so the move fails with it: the record, the typed text and
    // its changed mark all stay, and the user can correct the date.
    EXPECT_FALSE(data.MoveNext());
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(data.Recordset()->value("TCLI_CODE").toString(), "C001");
    EXPECT_EQ(created->text(), "pas une date");
    EXPECT_TRUE(created->DataChanged());
    // The stored value starts with an ISO date; ten characters cut off whatever follows the day.
    EXPECT_EQ(fieldOf(path, "C001", "TCLI_DATCRE").left(10), "2024-03-15");
}

TEST_F(BoundTest, ListComboShowsSeveralColumnsAndWritesItsBoundColumn)
{
    QWidget window;
    ui::DataSource data(&window, QStringLiteral("DBD_CLI"));
    data.setDatabaseName(path);
    data.setRecordSource(QStringLiteral("select * from TCLI order by TCLI_CODE"));
    // The list has a source of its own, separate from the one being edited, so going through the
    // towns does not move the customer record.
    ui::DataSource towns(&window, QStringLiteral("DBD_VILLE"));
    towns.setDatabaseName(path);
    towns.setRecordSource(QStringLiteral("select TCLI_VILLE, TCLI_CODE from TCLI order by TCLI_CODE"));
    auto* combo = new ui::BoundListCombo(&window, QStringLiteral("DBC_VILLE"));
    combo->setDataField(QStringLiteral("TCLI_VILLE"));
    data.Refresh();
    towns.Refresh();
    // The two columns are those shown; the last argument names the one whose value is written to
    // the bound field.
    combo->setRowSource(&towns, {QStringLiteral("TCLI_VILLE"), QStringLiteral("TCLI_CODE")},
                        QStringLiteral("TCLI_VILLE"));
    combo->setDataSource(&data);

    EXPECT_EQ(combo->ListCount(), 6);
    EXPECT_EQ(combo->ColumnCount(), 2);
    EXPECT_EQ(combo->currentText(), "Lyon");
    // Combo columns count from 0, so 1 is the customer code. This selects what ColText reads and
    // does not change the chosen row.
    combo->setCol(1);
    EXPECT_EQ(combo->ColText(), "C001");

    // Type-ahead: N goes to Nantes, without regard to case; the row source follows.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_N);
    EXPECT_EQ(combo->currentText(), "Nantes");
    EXPECT_TRUE(combo->DataChanged());
    // Choosing a row moves the row source to it, so the program can read other fields of that row
    // there.
    EXPECT_EQ(towns.Recordset()->value("TCLI_CODE").toString(), "C004");
    data.MoveNext();
    EXPECT_EQ(fieldOf(path, "C001", "TCLI_VILLE"), "Nantes");

    // Multi-column rows given by the program.
    ui::BoundListCombo list(nullptr, QStringLiteral("LST_MODE"));
    list.setKind(ui::BoundListCombo::Kind::List);
    // Tabs separate the columns. With index 1 and column 2, both counted from 0, ColText gives
    // "45" of the second row.
    list.AddItem(QStringLiteral("CHQ\tChèque\t30"));
    list.AddItem(QStringLiteral("VIR\tVirement\t45"));
    list.setCurrentIndex(1);
    list.setCol(2);
    EXPECT_EQ(list.ColText(), "45");
    // No bound column was named, and the value comes from the first column.
    EXPECT_EQ(list.BoundText().toString(), "VIR");

    // Taking the row source away must also empty the list, so that no old towns remain to be
    // chosen.
    combo->setRowSource(nullptr);
    EXPECT_EQ(combo->ListCount(), 0);
}

// --- grid ----------------------------------------------------------------------------------

TEST_F(BoundTest, GridShowsFieldsByCellTypeAndFollowsTheCurrentRecord)
{
    CustomerWindow w(path);
    auto* g = w.DBG_CLI;
    EXPECT_EQ(g->MaxCols(), 8);
    EXPECT_EQ(w.codes(), QStringList({"C001", "C002", "C003", "C004", "C005", "C006"}));
    // setRow and setCol only address the cell that Text reads; the active cell does not move. Both
    // count from 1, and row 0 is the header, read further down as "Création".
    g->setRow(2);
    g->setCol(4);
    EXPECT_EQ(g->Text(), "01/06/2031");
    g->setCol(5);
    // The decimal separator follows the workstation, so the comparison is made independent of it.
    EXPECT_EQ(g->Text().replace(',', '.'), "99.99");
    // A yes/no cell reads as "0" or "1", whatever number the database keeps for yes.
    g->setCol(7);
    EXPECT_EQ(g->Text(), "0");
    g->setRow(3);
    EXPECT_EQ(g->Text(), "1");
    g->setCol(4);
    EXPECT_EQ(g->Text(), "");
    g->setRow(0);
    EXPECT_EQ(g->Text(), "Création");

    // The grid's active row and the source's current record move together.
    g->SetActiveCell(2, 4);
    // SetActiveCell takes the column first: (2, 4) is column 2 of row 4, hence C004.
    EXPECT_EQ(w.DBD_CLI->Recordset()->value("TCLI_CODE").toString(), "C004");
    w.DBD_CLI->FindFirst(QStringLiteral("TCLI_CODE = 'C006'"));
    EXPECT_EQ(g->ActiveRow(), 6);
    // A move that starts in the source changes the row only; the user's column is kept.
    EXPECT_EQ(g->ActiveCol(), 2);

    g->setColWidth(3, 0);
    // A width of 0 counts as hidden. Qt's own view counts columns from 0, so the grid's column 3
    // is its column 2.
    EXPECT_TRUE(g->ColHidden(3));
    EXPECT_TRUE(g->isColumnHidden(2));
    g->setColHidden(3, false);
    g->setColWidth(3, 10);
    EXPECT_FALSE(g->isColumnHidden(2));
}

TEST_F(BoundTest, ABoundColumnTakesItsFieldsCellTypeUnlessTheWindowSetsOne)
{
    // Code, name, town: text; creation: date; turnover: float; count: integer; the yes/no field
    // and the column without field: text.
    const int expected[] = {ui::CellTypeEdit, ui::CellTypeEdit,    ui::CellTypeEdit, ui::CellTypeDate,
                            ui::CellTypeFloat, ui::CellTypeInteger, ui::CellTypeEdit, ui::CellTypeEdit};
    CustomerWindow w(path, QStringLiteral("select * from TCLI order by TCLI_CODE"), false);
    auto* g = w.DBG_CLI;
    // Grid columns count from 1 and the array from 0, hence the c - 1.
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(g->CellTypeOf(c), expected[c - 1]) << "column " << c;
    // A float column of the field's type shows the value's own decimals.
    g->setRow(1);
    g->setCol(5);
    EXPECT_EQ(g->Text().replace(',', '.'), "1250.5");
    g->setCol(4);
    EXPECT_EQ(g->Text(), "15/03/2024");

    // What the window sets holds, through a new statement too.
    g->setCellTypeOf(4, ui::CellTypeEdit);
    g->setCellTypeOf(6, ui::CellTypeFloat);
    g->setTypeFloatDecimalPlaces(5, 1);
    // A new statement binds the columns again, which is when types set by the window could be
    // replaced by those of the fields. Column 5 has only its decimals set, and these must survive
    // as well.
    w.DBD_CLI->setRecordSource(QStringLiteral("select * from TCLI order by TCLI_RS"));
    w.DBD_CLI->Refresh();
    EXPECT_EQ(g->CellTypeOf(4), ui::CellTypeEdit);
    EXPECT_EQ(g->CellTypeOf(5), ui::CellTypeFloat);
    EXPECT_EQ(g->CellTypeOf(6), ui::CellTypeFloat);
    EXPECT_EQ(g->TypeFloatDecimalPlaces(5), 1);
    // A column bound to another field later takes that field's type.
    g->setDataField(2, QStringLiteral("TCLI_NB"));
    EXPECT_EQ(g->CellTypeOf(2), ui::CellTypeInteger);
}

TEST_F(BoundTest, GridReadsALongTableAsItIsShown)
{
    QTemporaryDir big;
    const QString bigPath = kxtest::makeCustomerDatabase(big.path(), 3000);
    CustomerWindow w(bigPath);
    // MaxRows counts the rows fetched so far, totalRows those of the whole list: the 6 customers
    // and the 3000 added ones.
    EXPECT_LT(w.DBG_CLI->MaxRows(), 3006);
    EXPECT_EQ(w.DBG_CLI->totalRows(), 3006);
    // This row has not been fetched yet, so the grid must read on until it exists.
    w.DBG_CLI->SetActiveCell(1, 3006);
    // The added codes start at 0 on row 7, so row n holds number n - 7: 3006 gives 2999.
    EXPECT_EQ(w.DBD_CLI->Recordset()->value("TCLI_CODE").toString(), "X002999");
}

// A long list reads the values of the rows it shows only, and a jump to its end is one fetch and
// one layout: the rows of the end are read, not those scrolled over.
TEST_F(BoundTest, GridReadsOnlyTheRowsItShowsAndJumpsToTheEndInOneFetch)
{
    QTemporaryDir big;
    const QString bigPath = kxtest::makeCustomerDatabase(big.path(), 3000);
    CustomerWindow w(bigPath);
    QList<int> filled;
    // The hook runs when the values of a row are needed, so the list records which rows were
    // really read. It is set before the window is shown to catch the first painting.
    w.DBG_CLI->setRowFillHook([&](ui::RowFill& r) { filled << r.row(); });
    w.show();
    kxtest::processEvents();
    ASSERT_FALSE(filled.isEmpty());
    EXPECT_LT(filled.size(), 200);
    // The limit is a loose one, far above what fits in a window and far below 3006, so it does not
    // depend on font or screen size.
    EXPECT_LT(*std::max_element(filled.begin(), filled.end()), 200);

    int inserted = 0;
    QObject::connect(w.DBG_CLI->model(), &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    filled.clear();
    QScrollBar* bar = w.DBG_CLI->verticalScrollBar();
    // The maximum first covers only the rows already fetched. Reaching it sets off the fetch of
    // the rest, which makes the maximum grow; the second call then goes to the real end.
    bar->setValue(bar->maximum());
    kxtest::processEvents();
    bar->setValue(bar->maximum());
    kxtest::processEvents();
    // All the remaining rows arrive in one insertion. Several small ones would mean as many
    // layouts.
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(w.DBG_CLI->MaxRows(), 3006);
    EXPECT_FALSE(w.DBG_CLI->model()->canFetchMore({}));
    ASSERT_FALSE(filled.isEmpty());
    EXPECT_LT(filled.size(), 200);
    // The rows at the bottom of the first rows (and the few shown below them once all rows are
    // in), then those of the end: none scrolled over.
    for (int row : std::as_const(filled))
        EXPECT_TRUE(row <= 300 || row > 2900) << row;
    EXPECT_GT(*std::max_element(filled.begin(), filled.end()), 3000);
    w.DBG_CLI->setCol(1);
    w.DBG_CLI->setRow(3006);
    EXPECT_EQ(w.DBG_CLI->Text(), "X002999");
    // A row that was neither shown nor scrolled to is read on demand: 1500 - 7 = 1493.
    w.DBG_CLI->setRow(1500);
    EXPECT_EQ(w.DBG_CLI->Text(), "X001493");
}

TEST_F(BoundTest, FillHookComputesColumnsAndColoursRowsOncePerRow)
{
    CustomerWindow w(path);
    int calls = 0;
    // Column 8 has no field and takes its value from the hook: C002 has a count of 10, so it shows
    // 20. Column -1 stands for the whole row, which is why column 3 turns blue, while setBold(2,
    // true) touches the name alone.
    w.DBG_CLI->setRowFillHook([&](ui::RowFill& r) {
        ++calls;
        r.setValue(8, r.field(QStringLiteral("TCLI_NB")).toInt() * 2);
        if (r.field(QStringLiteral("TCLI_ACTIF")).toInt() == 0)
            r.setForeColor(-1, Qt::blue);
        if (r.field(QStringLiteral("TCLI_NB")).toInt() == 0)
            r.setBold(2, true);
    });
    auto* g = w.DBG_CLI;
    g->setCol(8);
    g->setRow(2);
    EXPECT_EQ(g->Text(), "20");
    g->setCol(3);
    EXPECT_EQ(g->ForeColor(), QColor(Qt::blue));
    g->setRow(3);
    g->setCol(2);
    EXPECT_TRUE(g->FontBold());
    // Row 1 has a count other than 0. Its name must not take over the bold of row 3 read just
    // before.
    g->setRow(1);
    EXPECT_FALSE(g->FontBold());
    // Rows 1, 2 and 3 are filled by now, so going back to row 2 must not raise the count.
    const int after = calls;
    g->setRow(2);
    g->setCol(8);
    (void)g->Text();
    EXPECT_EQ(calls, after);   // kept per row

    // Colour and weight set by the program on one cell.
    g->setRow(4);
    g->setCol(1);
    g->setForeColor(Qt::red);
    g->setFontBold(true);
    EXPECT_EQ(g->ForeColor(), QColor(Qt::red));
    EXPECT_TRUE(g->FontBold());
    // A format set by the program stays with its own cell and does not spread over the row as the
    // hook's -1 does.
    g->setCol(2);
    EXPECT_FALSE(g->FontBold());
}

TEST_F(BoundTest, GridWritesAChangedRowWhenTheRowIsLeft)
{
    CustomerWindow w(path);
    auto* g = w.DBG_CLI;
    w.show();
    // The cell editor is found through the application's focus widget, which needs an active
    // window.
    QApplication::setActiveWindow(&w);
    g->setFocus();
    g->SetActiveCell(2, 2);
    // Typed through the cell editor.
    QTest::keyClick(g, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    // If the focus were still on the grid, the editor would not have opened and the keys would go
    // to the wrong widget.
    ASSERT_NE(editor, g);
    auto* line = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("d'Artagnan SA"));
    // Enter hands the text to the grid, not to the database: the stored name is still the old one
    // a few lines further down.
    QTest::keyClick(line, Qt::Key_Return);
    // The date column by the program, as the date picker writes it.
    g->setRow(2);
    g->setCol(4);
    g->setText(QStringLiteral("05/03/2024"));
    EXPECT_TRUE(g->ChangeMade());
    EXPECT_EQ(fieldOf(path, "C002", "TCLI_RS"), "d'Artagnan");

    // Going from row 2 to row 3 writes both changed cells of row 2 together, the typed one and the
    // one set by the program.
    g->SetActiveCell(2, 3);
    EXPECT_EQ(fieldOf(path, "C002", "TCLI_RS"), "d'Artagnan SA");
    EXPECT_EQ(fieldOf(path, "C002", "TCLI_DATCRE").left(10), "2024-03-05");
    EXPECT_FALSE(g->ChangeMade());

    // A check box cell.
    g->setRow(3);
    g->setCol(7);
    g->setValue(0);
    // Row 3 is the active row since the move above, so leaving it writes the cleared check box.
    g->SetActiveCell(1, 1);
    EXPECT_EQ(fieldOf(path, "C003", "TCLI_ACTIF").toInt(), 0);
}

TEST_F(BoundTest, AGridRowTheDatabaseRefusesIsReportedAndKept)
{
    CustomerWindow w(path);
    auto* g = w.DBG_CLI;
    g->SetActiveCell(1, 1);
    g->setRow(1);
    g->setCol(1);
    g->setText(QStringLiteral("BEAUCOUP TROP LONG"));   // the code holds 10 characters
    // The expected box has to be announced before the move that raises it.
    boxes.expectMsgBox(QStringLiteral("TCLI_CODE")).containing();
    g->SetActiveCell(1, 2);
    // The grid may go back to the refused row only once events run, so the active row is read
    // after them.
    kxtest::processEvents();
    EXPECT_EQ(g->ActiveRow(), 1);
    EXPECT_EQ(fieldOf(path, "C001", "TCLI_CODE"), "C001");
    g->setRow(1);
    // The cell still shows the refused text while the database holds C001; the user can correct it
    // instead of typing it again.
    EXPECT_EQ(g->Text(), "BEAUCOUP TROP LONG");
    EXPECT_TRUE(g->ChangeMade());

    // A refresh of the source first writes the row: refused again, so the refresh does not run.
    boxes.expectMsgBox(QStringLiteral("TCLI_CODE")).containing();
    // Kept to compare afterwards: a Refresh that ran would have opened another recordset.
    auto before = w.DBD_CLI->Recordset();
    w.DBD_CLI->Refresh();
    EXPECT_EQ(w.DBD_CLI->Recordset(), before);
}

TEST_F(BoundTest, AMoveTheWindowRefusesKeepsTheGridOnTheSourcesRecord)
{
    CustomerWindow w(path);
    w.DBG_CLI->SetActiveCell(2, 1);
    // The first move, within row 1, is made before the handler exists; from here on each change of
    // record is refused.
    QObject::connect(w.DBD_CLI, &ui::DataSource::Validate, [](int* action, bool*) { *action = ui::vbDataActionCancel; });
    w.DBG_CLI->SetActiveCell(2, 3);
    kxtest::processEvents();
    // The grid asked for row 3, but the source stayed on C001, and the grid must come back to it
    // or later edits would seem to belong to another customer.
    EXPECT_EQ(w.DBG_CLI->ActiveRow(), 1);
    EXPECT_EQ(w.DBD_CLI->Recordset()->value("TCLI_CODE").toString(), "C001");
}

TEST_F(BoundTest, GridEventsCarryTheCellAndKeysCanBeSwallowed)
{
    CustomerWindow w(path);
    auto* g = w.DBG_CLI;
    w.show();
    g->setFocus();
    g->SetActiveCell(1, 1);
    QList<QPair<int, int>> left;
    // The first two arguments are the cell being left, column before row.
    QObject::connect(g, &ui::BoundGrid::LeaveCell, [&](int c, int r, int, int, bool*) { left.append({c, r}); });
    int lastKey = 0;
    // The key is passed by pointer so that the handler can change it: 0 swallows it. The numbers
    // are the Windows key codes, 40 for the down arrow and 115 for F4, not those of Qt.
    QObject::connect(g, &ui::BoundGrid::KeyDown, [&](int* key, int) {
        lastKey = *key;
        if (*key == 115)   // F4 belongs to the window
            *key = 0;
    });
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(lastKey, 40);
    EXPECT_EQ(g->ActiveRow(), 2);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first(), qMakePair(1, 1));
    QTest::keyClick(g, Qt::Key_F4);
    EXPECT_EQ(lastKey, 115);

    QList<QPair<int, int>> clicks, rights;
    QObject::connect(g, &ui::BoundGrid::Click, [&](int c, int r) { clicks.append({c, r}); });
    QObject::connect(g, &ui::BoundGrid::RightClick, [&](int c, int r) { rights.append({c, r}); });
    // The model counts from 0 and takes the row first, so index (2, 1) is row 3, column 2, which
    // the events report as (2, 3). The rectangle is in viewport coordinates, hence the clicks on
    // the viewport.
    const QRect cell = g->visualRect(g->model()->index(2, 1));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, cell.center());
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.first(), qMakePair(2, 3));
    ASSERT_EQ(rights.size(), 1);
    EXPECT_EQ(rights.first(), qMakePair(2, 3));
}

TEST_F(BoundTest, KeysTypedInACellEditorAreTheGridsKeysAndChangeIsTheUsersOnly)
{
    CustomerWindow w(path);
    auto* g = w.DBG_CLI;
    w.show();
    QApplication::setActiveWindow(&w);
    g->setFocus();
    g->SetActiveCell(2, 2);
    QList<int> downs, presses, ups;
    QObject::connect(g, &ui::BoundGrid::KeyDown, [&](int* key, int) {
        downs.append(*key);
        if (*key == 115)   // F4 belongs to the window
            *key = 0;
    });
    // KeyPress carries a character and may replace it: 0 drops it, another value is typed in its
    // place. "Du1z" therefore loses its digit, gets an "s" for its "z" and ends as "Dus".
    QObject::connect(g, &ui::BoundGrid::KeyPress, [&](int* ascii) {
        presses.append(*ascii);
        if (*ascii >= '0' && *ascii <= '9')   // the window refuses digits in this column
            *ascii = 0;
        else if (*ascii == 'z')
            *ascii = 's';
    });
    QObject::connect(g, &ui::BoundGrid::KeyUp, [&](int key, int) { ups.append(key); });
    QList<QPair<int, int>> changes;
    QObject::connect(g, &ui::BoundGrid::Change, [&](int c, int r) { changes.append({c, r}); });

    // What the program writes raises no Change.
    g->setRow(3);
    g->setCol(3);
    g->setText(QStringLiteral("Lille"));
    EXPECT_TRUE(changes.isEmpty());

    // Enter on the grid itself is a character too.
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(presses, QList<int>({13}));
    presses.clear();
    downs.clear();
    ups.clear();

    QTest::keyClick(g, Qt::Key_F2);
    // The F2 that opened the editor was raised as a key as well; it is cleared so that the lists
    // below hold only what is typed in the editor.
    downs.clear();
    ups.clear();
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    ASSERT_NE(static_cast<QWidget*>(line), static_cast<QWidget*>(g));
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Du1z"));
    EXPECT_EQ(line->text(), "Dus");
    QTest::keyClick(line, Qt::Key_F4);
    EXPECT_EQ(line->text(), "Dus");
    // Each key raised once, though the editor leaves some of them to the grid.
    EXPECT_EQ(presses, QList<int>({'D', 'u', '1', 'z'}));
    // KeyDown and KeyUp name the key and not the character: "u" is 85 here, the code of the
    // capital, while KeyPress received 'u'. F4 appears here but not among the characters.
    EXPECT_EQ(downs, QList<int>({68, 85, 49, 90, 115}));
    EXPECT_EQ(ups, QList<int>({68, 85, 49, 90, 115}));
    QTest::keyClick(line, Qt::Key_Return);
    kxtest::processEvents();   // the editor hands its text over once the key is done
    EXPECT_EQ(presses.last(), 13);
    EXPECT_EQ(presses.count(13), 1);
    // One Change for the whole edit, raised when the text is handed over and not for each letter.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first(), qMakePair(2, 2));
    g->setRow(2);
    g->setCol(2);
    EXPECT_EQ(g->Text(), "Dus");

    // A key the first typed character opens the editor with is raised once too.
    presses.clear();
    g->SetActiveCell(3, 4);
    // The grid sees this key first and then opens the editor with it, so it could easily be raised
    // by both.
    QTest::keyClick(g, Qt::Key_P);
    EXPECT_EQ(presses, QList<int>({'p'}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(presses, QList<int>({'p', 27}));
}

TEST_F(BoundTest, CellEditorsTakeOnlyWhatTheirCellTypeReads)
{
    CustomerWindow w(path);
    auto* g = w.DBG_CLI;
    w.show();
    QApplication::setActiveWindow(&w);
    g->setFocus();
    const struct {
        int col;
        QString typed, kept;
    } cases[] = {
        {5, "12a,5", "12,5"},           // float: a separator once, no letters
        {5, "-1.5.2", "-1.52"},
        {6, "3.5x", "35"},              // integer
        {4, "1a5/03/2024", "15/03/2024"},
        {2, "O'Brien & 2", "O'Brien & 2"},   // text takes anything
    };
    // Characters that do not fit are dropped one by one and the rest is kept: "3.5x" becomes 35 in
    // an integer column, and in "-1.5.2" the second point goes, leaving -1.52.
    for (const auto& c : cases) {
        g->SetActiveCell(c.col, 2);
        QTest::keyClick(g, Qt::Key_F2);
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr) << c.col;
        line->selectAll();
        // The cell is emptied first, so that the old content cannot count as a separator already
        // typed.
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, c.typed);
        EXPECT_EQ(line->text(), c.kept) << c.typed.toStdString();
        // Escape drops the input, so the row is not written when the next case moves to another
        // cell.
        QTest::keyClick(line, Qt::Key_Escape);
        kxtest::processEvents();
    }
}

TEST(BoundValues, TypedTextIsReadAsTheFieldsType)
{
    // Two-digit years fall on either side of a limit: 24 is read as 2024, but 30 as 1930. A blank
    // may group thousands, so "1 250,5" is 1250.5, and "oui" gives the stored yes, -1.
    const struct {
        QString text;
        int type;
        QVariant value;   // invalid: refused
    } cases[] = {
        {"15/03/2024", db::dbDate, QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
        {"15/03/24", db::dbDate, QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
        {"31/12/30", db::dbDate, QDateTime(QDate(1930, 12, 31), QTime(0, 0))},
        {"15/03/2024 10:30:05", db::dbDate, QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5))},
        {"15/03/2024 10:30", db::dbDate, QDateTime(QDate(2024, 3, 15), QTime(10, 30))},
        // The separators and years every date field of the program accepts.
        {"15.03.2024", db::dbDate, QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
        {"15-3-24 08:00", db::dbDate, QDateTime(QDate(2024, 3, 15), QTime(8, 0))},
        {"2024-03-15", db::dbDate, QVariant()},
        {"31/02/2024", db::dbDate, QVariant()},
        {"15/03/2024 25:00", db::dbDate, QVariant()},
        {"1 250,5", db::dbDouble, 1250.5},
        {"1250.5", db::dbDouble, 1250.5},
        {"12,5,1", db::dbDouble, QVariant()},
        {"oui", db::dbBoolean, -1},
        {"peut-être", db::dbBoolean, QVariant()},
    };
    for (const auto& c : cases) {
        // Text that cannot be read must throw; returning an empty value would erase the field
        // without a word.
        if (!c.value.isValid()) {
            EXPECT_THROW(ui::parseTyped(c.text, c.type, "F"), db::Error) << c.text.toStdString();
            continue;
        }
        const QVariant v = ui::parseTyped(c.text, c.type, "F");
        // Dates are compared as moments, the rest as numbers, so the yes/no result is compared by
        // its value and not by its variant type.
        if (c.type == db::dbDate)
            EXPECT_EQ(v.toDateTime(), c.value.toDateTime()) << c.text.toStdString();
        else
            EXPECT_EQ(v.toDouble(), c.value.toDouble()) << c.text.toStdString();
    }
    // A date with a time shows as it is read back.
    const QDateTime at(QDate(2024, 3, 15), QTime(10, 30, 5));
    // Display and reading must be inverse, seconds included, or writing back an untouched text
    // would alter the time.
    EXPECT_EQ(ui::parseTyped(ui::displayText(at, db::dbDate), db::dbDate, "F").toDateTime(), at);
}

// Decimal numbers show with the workstation's separator, a comma unless its locale says a point,
// whatever locale the toolkit took when the program started: in bound text boxes and in grids.
TEST(DecimalNumbers, ShowWithTheWorkstationsSeparator)
{
    kxtest::application();
    const struct {
        const char* locale;
        const char* hours;
        const char* coefficient;
    } cases[] = {
        {nullptr, "5,5", "6,55957"},
        {"C", "5,5", "6,55957"},
        {"fr_FR.UTF-8", "5,5", "6,55957"},
        {"en_US.UTF-8", "5.5", "6.55957"},
    };
    for (const auto& c : cases) {
        // Set before the controls below are built, and ended with each turn of the loop, so one
        // case does not reach into the next.
        kxtest::LocaleGuard locale(c.locale);
        // The locale may be a null pointer, which is not fit for a failure message.
        const char* name = c.locale ? c.locale : "(none)";
        EXPECT_EQ(ui::displayText(5.5, db::dbSingle), QLatin1String(c.hours)) << name;
        EXPECT_EQ(ui::displayText(6.55957, db::dbDouble), QLatin1String(c.coefficient)) << name;
        ui::BoundTextBox box(nullptr, QStringLiteral("FDEV_TEMPS"));
        box.showValue(5.5, db::dbSingle);
        EXPECT_EQ(box.text(), QLatin1String(c.hours)) << name;
        ui::BoundGrid grid(nullptr, QStringLiteral("DBG_LISTE"));
        grid.setMaxCols(1);
        grid.setMaxRows(1);
        grid.setCellTypeOf(1, ui::CellTypeFloat);
        // The second character of "5,5" or "5.5" is the separator itself.
        EXPECT_EQ(grid.decimalChar(1), QLatin1Char(c.hours[1])) << name;
    }
}

// The toolkit's own windows (the grids' print preview) speak French.
TEST(ToolkitTexts, ThePrintPreviewIsInFrench)
{
    kxtest::application();
    // Comes before the dialog is built, because the preview translates the texts of its actions
    // when it is constructed.
    ASSERT_TRUE(ui::installToolkitTranslations()) << "the toolkit's French catalogue (qt6-translations-l10n)";
    QPrinter printer;
    QPrintPreviewDialog preview(&printer);
    QStringList texts;
    // The buttons of the preview are actions below the dialog, so their texts can be read without
    // showing it.
    for (QAction* a : preview.findChildren<QAction*>())
        texts << a->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Imprimer"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Page suivante"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Print")));
    EXPECT_NE(preview.windowTitle(), QStringLiteral("Print Preview"));
}

TEST_F(BoundTest, BlocksHiddenRowsAndDeletedRows)
{
    // An unbound grid the window fills itself.
    ui::BoundGrid g(nullptr, "DBG_NOMENC");
    // With no data source the rows exist because setMaxRows makes them, and the texts live in the
    // grid itself.
    g.setMaxCols(2);
    g.setMaxRows(4);
    for (int r = 1; r <= 4; ++r) {
        g.setRow(r);
        g.setCol(1);
        g.setText(QString("L%1").arg(r));
    }
    g.SetActiveCell(1, 2);
    EXPECT_FALSE(g.IsBlockSelected());
    // Row and Col give one corner of the block, Row2 and Col2 the opposite one: rows 2 to 3 over
    // all columns. Action 2 then selects it.
    g.setRow(2);
    g.setRow2(3);
    g.setCol(g.LeftCol());
    g.setCol2(g.MaxCols());
    g.setAction(2);
    EXPECT_TRUE(g.IsBlockSelected());
    // With a block selected, action 5 deletes all its rows: L2 and L3 go, and L4 moves up to row
    // 2.
    g.setAction(5);
    EXPECT_EQ(g.MaxRows(), 2);
    // Deleting does not end the selection by itself here; action 14 clears it.
    g.setAction(14);
    EXPECT_FALSE(g.IsBlockSelected());
    g.setRow(2);
    g.setCol(1);
    EXPECT_EQ(g.Text(), "L4");
    // Acts on the row addressed by setRow. A hidden row still counts in MaxRows.
    g.setRowHidden(true);
    EXPECT_TRUE(g.RowHidden());
    EXPECT_EQ(g.MaxRows(), 2);

    // A bound grid deletes the records of the rows it deletes.
    CustomerWindow w(path);
    // No block is selected in this grid, so action 5 takes the addressed row alone.
    w.DBG_CLI->setRow(2);
    w.DBG_CLI->setAction(5);
    EXPECT_EQ(w.codes(), QStringList({"C001", "C003", "C004", "C005", "C006"}));
    EXPECT_EQ(fieldOf(path, "C002", "TCLI_CODE"), "<absent>");
    EXPECT_TRUE(w.DBG_CLI->ChangeMade());
}

// --- printing ------------------------------------------------------------------------------

struct PdfFacts {
    int pages = 0;
    bool landscape = false;
};

// Reads the facts from the raw bytes of the file. Latin-1 gives one character per byte, so binary
// parts cannot upset the search. If no page box is found, landscape stays false.
PdfFacts readPdf(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    PdfFacts facts;
    // The [^s] keeps the "/Pages" node of the page tree out of the count.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    facts.pages = int(QString::fromLatin1(pdf).count(page));
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*([\\d.]+)\\s+([\\d.]+)\\s+([\\d.]+)\\s+([\\d.]+)"));
    const auto m = box.match(QString::fromLatin1(pdf));
    // The box gives two opposite corners. The page is landscape when third minus first exceeds
    // fourth minus second: 0 0 842 595 gives 842 > 595. Only the first box in the file is looked
    // at.
    if (m.hasMatch())
        facts.landscape = m.captured(3).toDouble() - m.captured(1).toDouble() > m.captured(4).toDouble() - m.captured(2).toDouble();
    return facts;
}

TEST_F(BoundTest, PrintingPaintsEveryRowOnLandscapePages)
{
    QTemporaryDir big;
    const QString bigPath = kxtest::makeCustomerDatabase(big.path(), 200);
    CustomerWindow w(bigPath);
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    int printed = 0;
    // Takes the place of the print dialog and sends the grid to a PDF file. The function refers to
    // local variables, so it must be removed before they end; the former service is kept for that.
    auto former = ui::installPrintService([&](ui::BoundGrid& grid) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printed = grid.printTo(printer);
        return true;
    });
    EXPECT_TRUE(w.DBG_CLI->PrintSheet());
    // Put back before the checks, so that a failing one cannot leave this service installed for
    // later tests.
    ui::installPrintService(former);
    const PdfFacts facts = readPdf(pdf);
    EXPECT_GT(printed, 1);
    // The count returned by printTo must agree with the pages really found in the file; 206 rows
    // need more than one.
    EXPECT_EQ(facts.pages, printed);
    EXPECT_TRUE(facts.landscape);
}

}  // namespace
