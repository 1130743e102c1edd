// The list tools over a small customer list: the selection dialog criterion by criterion, stacked
// and back to the starting condition; the search dialog forward and around; the sort dialog; the
// quick filter; the statement cutting; printing; the data-source routines.
#include "platform/ui/bound/boundcontrols.h"
#include "support/customer_fixture.h"
#include "platform/ui/windows.h"
#include "services/grids/FCHERCHE.h"
#include "services/grids/FCLASSE.h"
#include "services/grids/FSELECT.h"
#include "services/grids/Outils_Grille.h"
#include "services/G_SERV.h"
#include "services/grids/data_routines.h"
#include "app/APPLIDEV.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using kxtest::CustomerWindow;
using services::outilsGrille;

// Runs Act on the dialog of type D once it is shown modally. A failure inside closes the dialog,
// so the test goes on instead of waiting forever.
template <class D>
void whenShown(std::function<void(D&)> act)
{
    // Fires inside the modal loop that the dialog starts, so it must be queued before the call
    // that opens the dialog. Act is copied, but the variables it captures by reference must last
    // until that call returns.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "the expected dialog is not open";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        // An exception must not travel through Qt's event loop, which does not support it. It is
        // turned into a test failure here and the dialog is closed.
        try {
            act(*d);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            d->reject();
        }
    });
}

// Every test gets a fresh database of six customers, C001 to C006. The tool variables and the
// application settings are shared by the whole process, so they are put back before each test.
class GridsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        ASSERT_TRUE(dir.isValid());
        path = kxtest::makeCustomerDatabase(dir.path());
        services::resetOutilsGrille();
        app::resetApplidev();
    }

    // Opens the selection dialog on Column, chooses Entry, types Value and selects; the dialog is
    // expected to close unless StaysOpen (then it is closed after).
    void select(CustomerWindow& w, int column, int entry, const QString& value, bool staysOpen = false)
    {
        // The current row is kept, but an emptied list may have none, and the tool is still called
        // with a cell of the wanted column.
        w.DBG_CLI->SetActiveCell(column, std::max(1, w.DBG_CLI->ActiveRow()));
        bool closed = false;
        whenShown<services::FSELECT>([&](services::FSELECT& d) {
            EXPECT_EQ(d.windowTitle(), "Sélection sur [" + w.DBG_CLI->ColHeaderText(column) + "]");
            d.DBC3_SELECTION->setCurrentIndex(entry);
            d.CTX3_SELECTION->setText(value);
            d.Cmd_GoSelection->click();
            // Read right after the click: an accepted or refused criterion hides the dialog at
            // once, while a wrongly typed value leaves it open for correction.
            closed = !d.isVisible();
            // A dialog left open would keep Outils_Grille in its modal loop and the test would
            // hang.
            if (!closed)
                d.Cmd_FinSelection->click();
        });
        qint16 action = services::OutilSelection;
        EXPECT_TRUE(services::Outils_Grille(action, w.DBG_CLI, w.DBD_CLI));
        // Closed starts at false, so this also catches a dialog that never opened when it was
        // expected to close by itself.
        EXPECT_EQ(closed, !staysOpen);
    }

    QTemporaryDir dir;
    QString path;
    kxtest::ScriptedDialogs boxes;
};

// Declared here because a test on refused statements uses it before its definition among the sort
// tests.
void sortOn(CustomerWindow& w, int column, bool descending, bool refine);

// --- Decoupe_SQL -------------------------------------------------------------------------------

TEST(DecoupeSQL, CutsAtTheStatementsOwnWhereAndOrderBy)
{
    // The parts come back without their WHERE and ORDER BY and without the final semicolon.
    // Keywords and function names are put in capitals, so "select * from TCLI" becomes "SELECT *
    // FROM TCLI" and instr becomes INSTR, while text between quotes keeps its case. A part that
    // the statement lacks comes back empty.
    const struct {
        QString statement, select, condition, order;
    } cases[] = {
        {"select * from TCLI where TCLI_CAT = 'a' order by TCLI_RS;", "SELECT * FROM TCLI", "TCLI_CAT = 'a'", "TCLI_RS"},
        {"select * from TCLI order by TCLI_RS, TCLI_CODE DESC", "SELECT * FROM TCLI", "", "TCLI_RS, TCLI_CODE DESC"},
        {"select * from TCLI where TCLI_RS = 'x'", "SELECT * FROM TCLI", "TCLI_RS = 'x'", ""},
        // Quoted values holding the keywords are never cut.
        {"select * from TCLI where TCLI_RS = 'WHERE is ORDER BY' order by TCLI_RS", "SELECT * FROM TCLI",
         "TCLI_RS = 'WHERE is ORDER BY'", "TCLI_RS"},
        {"select * from TCLI where instr(1, TCLI_RS, 'order by') <> 0", "SELECT * FROM TCLI",
         "INSTR(1, TCLI_RS, 'order by') <> 0", ""},
        // A name holding the letters of a keyword is a name.
        {"select NOWHERE_X from TSOMEWHERE where A = 1", "SELECT NOWHERE_X FROM TSOMEWHERE", "A = 1", ""},
    };
    for (const auto& c : cases) {
        QString s, w, o;
        services::Decoupe_SQL(c.statement, s, w, o);
        EXPECT_EQ(s, c.select) << c.statement.toStdString();
        EXPECT_EQ(w, c.condition) << c.statement.toStdString();
        EXPECT_EQ(o, c.order) << c.statement.toStdString();
    }
    // The three outputs hold marks beforehand: an empty statement returns without touching them,
    // whereas a statement merely without conditions would empty W and O.
    QString s = "S", w = "W", o = "O";
    services::Decoupe_SQL(QString(), s, w, o);
    EXPECT_EQ(s + w + o, "SWO");
}

// --- selection dialog ----------------------------------------------------------------------

TEST_F(GridsTest, EachCriterionSelectsTheRightRows)
{
    // Entry is the rank in the list of criteria: 0 begins with, 1 equals, 2 differs, 3 greater, 4
    // less, 5 contains. Codes are the customers left afterwards, in the order of the list. A Null
    // field meets no ordinary comparison: C006 has no figure, so "less than 1" keeps C003 alone.
    // The words "vide" and "NULL" are how a Null is asked for, and with "differs" they keep the
    // filled fields.
    const struct {
        int column, entry;
        QString value;
        QStringList codes;
    } cases[] = {
        {2, 0, "dup", {"C001", "C003", "C005"}},                // begins with, any case
        {2, 1, "O'Brien", {"C004"}},                            // a quote in the value
        {2, 2, "Martin", {"C001", "C002", "C003", "C004", "C005"}},
        {2, 5, "'", {"C002", "C004"}},
        {2, 5, "&", {"C003"}},
        {3, 0, "Paris", {"C002", "C005"}},
        {4, 1, "01/06/2031", {"C002", "C006"}},                 // beyond 2030
        {4, 3, "31/12/2029", {"C002", "C006"}},
        {4, 4, "01/01/2000", {"C004"}},
        {4, 1, "15/03/24", {"C001"}},                           // two-digit year typed
        {4, 0, "vide", {"C003"}},
        {4, 2, "NULL", {"C001", "C002", "C004", "C005", "C006"}},
        {5, 1, "1250,5", {"C001", "C005"}},                     // decimal comma
        {5, 3, "12.5", {"C001", "C002", "C005"}},               // decimal point
        {5, 4, "1", {"C003"}},
        {6, 4, "3", {"C003", "C005"}},
        {6, 0, "10", {"C002"}},                                 // begins with is equality on numbers
        {7, 1, "oui", {"C001", "C003", "C005"}},
        {7, 3, "NON", {"C002", "C004", "C006"}},                // the operator plays no part
        {7, 1, "peut-être", {"C001", "C002", "C003", "C004", "C005", "C006"}},
    };
    for (const auto& c : cases) {
        // A new window for each case, because criteria add up within one window and the previous
        // case would narrow this one.
        CustomerWindow w(path);
        select(w, c.column, c.entry, c.value);
        EXPECT_EQ(w.codes(), c.codes) << c.column << " " << c.entry << " " << c.value.toStdString()
                                      << " -> " << w.DBD_CLI->RecordSource().toStdString();
        // The new statement reloads the list, but the user must stay on the column from which the
        // tool was opened.
        EXPECT_EQ(w.DBG_CLI->ActiveCol(), c.column);
    }
}

TEST_F(GridsTest, ValuesAreWrittenAsLiteralsOfTheirKind)
{
    // Conditions are compared to the last blank. Dates are typed day first and written month first
    // between # signs: 01/06/2031, the first of June, becomes #06/01/2031#. Numbers lose their
    // grouping blank and take a point, so "1 250,5" becomes 1250.5. Quotes in text are doubled,
    // but left() counts the characters typed: O'B gives 3, although its literal 'O''B' is longer.
    const struct {
        int column, entry;
        QString value, where;
    } cases[] = {
        {4, 1, "01/06/2031", " TCLI_DATCRE= #06/01/2031# "},
        {4, 3, "15/03/24", " TCLI_DATCRE> #03/15/2024# "},
        {5, 4, "1 250,5", " TCLI_CA<1250.5 "},
        {6, 2, "-3", " TCLI_NB<>-3 "},
        {2, 0, "O'B", " left(TCLI_RS,3) = 'O''B' "},
        {2, 1, "DU'PONT", " TCLI_RS= 'DU''PONT' "},
        {2, 5, "DU'PONT", " InStr(1, TCLI_RS, 'DU''PONT') <> 0 "},
        {3, 0, " Paris ", " left(TCLI_VILLE,7) = ' Paris ' "},   // compared with its blanks
        {7, 1, "vrai", " TCLI_ACTIF"},
        {7, 1, "faux", " not TCLI_ACTIF"},
    };
    for (const auto& c : cases) {
        CustomerWindow w(path);
        // No customer matches these values, so the list comes back empty and the tool says so. The
        // box must be expected before the selection, since it appears during it.
        if (c.where.contains("DU'") || c.value.startsWith(' '))
            boxes.expectMsgBox("Sélection vide.");
        select(w, c.column, c.entry, c.value);
        EXPECT_EQ(outilsGrille().SQL_Where, c.where) << c.value.toStdString();
    }
}

TEST_F(GridsTest, SelectionKeys)
{
    CustomerWindow w(path);
    w.DBG_CLI->SetActiveCell(2, 1);
    whenShown<services::FSELECT>([&](services::FSELECT& d) {
        EXPECT_EQ(d.DBC3_SELECTION->currentIndex(), 0);
        EXPECT_EQ(d.DBC3_SELECTION->count(), 6);
        EXPECT_EQ(d.DBC3_SELECTION->itemText(0), "Commençant par ");
        EXPECT_EQ(d.Cmd_GoSelection->toolTip(), "Lancer la sélection");
        // In a dialog, Enter would press an auto-default button by itself; without that, Enter in
        // the value field only moves the focus, as checked just below.
        EXPECT_FALSE(d.Cmd_GoSelection->autoDefault());
        d.CTX3_SELECTION->setFocus();
        QTest::keyClick(d.CTX3_SELECTION, Qt::Key_Return);   // to the button, nothing selected
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.Cmd_GoSelection);
        // The key goes to the field again although the focus is on the button, because it is the
        // field's own handling of Escape that is tested.
        QTest::keyClick(d.CTX3_SELECTION, Qt::Key_Escape);    // closes as the close button does
        EXPECT_FALSE(d.isVisible());
    });
    qint16 action = services::OutilSelection;
    services::Outils_Grille(action, w.DBG_CLI, w.DBD_CLI);
    EXPECT_EQ(w.codes().size(), 6);
    // The tool holds the grid only while its dialog is open; a pointer kept longer could outlive
    // the window.
    EXPECT_EQ(outilsGrille().Grille_Outil, nullptr);
}

TEST_F(GridsTest, TypedValuesNeverChangeTheStatement)
{
    CustomerWindow w(path);
    boxes.expectMsgBox("Sélection vide.");
    // Each quote is doubled, so the whole value stays one literal, 'x'' or ''1''=''1'. It is
    // compared with the names, equals none of them and leaves the list empty, where a raw value
    // would have kept every row.
    select(w, 2, 1, "x' or '1'='1");
    EXPECT_TRUE(w.codes().isEmpty());
    // The next criterion adds to the one that emptied the list; an empty value leads back.
    boxes.expectMsgBox("Sélection vide.");
    select(w, 3, 0, "Paris");
    // An empty list does not drop its condition: Paris is joined to it with "and", so there is
    // still no row and the message comes a second time.
    EXPECT_TRUE(outilsGrille().SQL_Where.contains(" and "));
    select(w, 3, 0, "");
    EXPECT_EQ(w.codes().size(), 6);
}

TEST_F(GridsTest, SelectionsStackAndAnEmptyValueGoesBackToTheStartingCondition)
{
    // The condition of this first statement is the window's starting point; later criteria are
    // added to it and an empty value comes back to it.
    CustomerWindow w(path, "select * from TCLI where TCLI_VILLE <> 'Nantes' order by TCLI_CODE");
    select(w, 7, 1, "oui");
    EXPECT_EQ(w.codes(), QStringList({"C001", "C003", "C005"}));
    // The first use of a tool stores the starting condition in the window's tag, and later
    // selections leave it there.
    EXPECT_EQ(ui::tag(&w), "TCLI_VILLE <> 'Nantes'");
    select(w, 3, 1, "lyon");
    EXPECT_EQ(w.codes(), QStringList({"C001", "C003"}));
    select(w, 2, 0, "dupu");
    EXPECT_EQ(w.codes(), QStringList({"C003"}));
    // The blanks differ from one piece to the next, so they are evened out before comparing. The
    // earlier pieces were read back from the list's statement, which puts AND in capitals; the
    // newest piece was joined afterwards and keeps its small "and".
    EXPECT_EQ(outilsGrille().SQL_Where.simplified(),
              "TCLI_VILLE <> 'Nantes' AND TCLI_ACTIF AND TCLI_VILLE= 'lyon' and left(TCLI_RS,4) = 'dupu'");
    EXPECT_EQ(outilsGrille().SQL_Order, "TCLI_CODE");

    // An empty value drops every added criterion, not only those on its own column: the conditions
    // on the town and on the yes/no column go as well.
    select(w, 2, 0, "");
    EXPECT_EQ(w.codes(), QStringList({"C001", "C002", "C003", "C005", "C006"}));
    EXPECT_EQ(outilsGrille().SQL_Where, "TCLI_VILLE <> 'Nantes'");

    // A window that started without condition goes back to the whole list.
    CustomerWindow all(path);
    select(all, 3, 1, "Paris");
    select(all, 3, 1, "");
    EXPECT_EQ(all.codes().size(), 6);
    // Three stars mean that the start was recorded and had no condition. An empty tag means that
    // nothing has been recorded yet, so the two cases stay apart.
    EXPECT_EQ(ui::tag(&all), "***");
}

TEST_F(GridsTest, RefusedAndWrongValuesLeaveTheListAsItWas)
{
    CustomerWindow w(path);
    boxes.expectMsgBox("Ce mode de sélection est impossible sur ce type colonne...");
    // "Contains" has no meaning on a date or a number. The choice is refused with a message, and
    // this time the dialog closes, unlike for a value that cannot be read.
    select(w, 4, 5, "2024");
    boxes.expectMsgBox("Ce mode de sélection est impossible sur ce type colonne...");
    select(w, 5, 5, "1");
    boxes.expectMsgBox("SELECTION ERR. 13 Saisie d'une date attendue ");
    // February has no 31st day, so the text has the shape of a date but is none. The dialog stays
    // open for a new try, hence the last argument.
    select(w, 4, 1, "31/02/2024", true);
    boxes.expectMsgBox("SELECTION ERR. 13 Saisie d'une valeur numérique attendue ");
    // Two decimal commas make no number.
    select(w, 5, 1, "12,5,1", true);
    EXPECT_EQ(w.codes().size(), 6);
    EXPECT_EQ(outilsGrille().SQL_Where, "");
}

TEST_F(GridsTest, AStatementTheDatabaseRefusesIsReportedAndTheListKeepsItsOwn)
{
    CustomerWindow w(path);
    const QString first = w.DBD_CLI->RecordSource();
    // Column 8 has no field of its own; naming one that the table lacks gives a column that passes
    // the tool's checks but fails in the database.
    w.DBG_CLI->setDataField(8, "TCLI_ABSENT");
    // Only the start of the message is compared, because the rest is the error number and the
    // engine's own text.
    boxes.expectMsgBox("SELECTION (ERREUR ").containing();
    select(w, 8, 1, "x");
    EXPECT_EQ(w.DBD_CLI->RecordSource(), first);
    EXPECT_EQ(w.codes().size(), 6);

    boxes.expectMsgBox("CLASSER (ERR. ").containing();
    sortOn(w, 8, false, false);
    EXPECT_EQ(w.DBD_CLI->RecordSource(), first);
    // The failed order is not kept in the tool variables either: they go back to the order the
    // list really has, so a later sort compares with the truth.
    EXPECT_EQ(outilsGrille().SQL_Order, "TCLI_CODE");

    w.DBG_CLI->SetActiveCell(8, 3);
    // The search behaves differently from the other two tools: after the error its dialog stays
    // open and the active row does not move, so the test has to close it.
    whenShown<services::FCHERCHE>([&](services::FCHERCHE& d) {
        boxes.expectMsgBox("Recherche (ERR. ").containing();
        d.CTX3_CHERCHE->setText("x");
        d.Cmd_GoCherche->click();
        EXPECT_TRUE(d.isVisible());
        d.Cmd_FinCherche->click();
    });
    qint16 action = services::OutilRecherche;
    services::Outils_Grille(action, w.DBG_CLI, w.DBD_CLI);
    EXPECT_EQ(w.DBG_CLI->ActiveRow(), 3);
}

TEST_F(GridsTest, AColumnWithoutDataFieldOpensNoDialog)
{
    CustomerWindow w(path);
    w.DBG_CLI->SetActiveCell(8, 1);
    // A mark, to show that a refused column leaves the former title alone.
    outilsGrille().Titre_Outil = "avant";
    boxes.expectMsgBox("Opération impossible sur cette colonne.");
    // All three tools that need a field refuse the column. The first message was expected above
    // the loop, so only the two later rounds add one.
    for (qint16 action : {services::OutilSelection, services::OutilRecherche, services::OutilClassement}) {
        if (action != services::OutilSelection)
            boxes.expectMsgBox("Opération impossible sur cette colonne.");
        EXPECT_TRUE(services::Outils_Grille(action, w.DBG_CLI, w.DBD_CLI));
    }
    EXPECT_EQ(outilsGrille().Titre_Outil, "avant");
    // The column number is noted before the refusal, so it changes although the title does not.
    EXPECT_EQ(outilsGrille().Col_Outil, 8);
    EXPECT_EQ(outilsGrille().Grille_Outil, nullptr);
}

TEST_F(GridsTest, AnUnknownActionFillsTheToolVariablesButOpensNoDialog)
{
    CustomerWindow w(path, "select * from TCLI where TCLI_ACTIF order by TCLI_RS");
    w.DBG_CLI->SetActiveCell(3, 2);
    bool opened = false;
    // The check is that nothing opens, so whenShown, which fails without a dialog, cannot be used.
    // Should a dialog open all the same, it is closed so that the test can end.
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            opened = true;
            m->close();
        }
    });
    qint16 action = 7;
    EXPECT_TRUE(services::Outils_Grille(action, w.DBG_CLI, w.DBD_CLI));
    // Without a modal loop the timer has not fired yet. It needs this turn, both to give its
    // answer and because it refers to local variables of the test.
    kxtest::processEvents();
    EXPECT_FALSE(opened);
    // The column, the field, the title, the cell type and the three parts of the statement are
    // filled before the action is looked at. The pointers to the grid and the data source are null
    // again on return.
    const auto& o = outilsGrille();
    EXPECT_EQ(o.Col_Outil, 3);
    EXPECT_EQ(o.Champ_Outil, "TCLI_VILLE");
    EXPECT_EQ(o.Titre_Outil, "Ville");
    EXPECT_EQ(o.Type_Outil, ui::CellTypeEdit);
    EXPECT_EQ(o.SQL_Select, "SELECT * FROM TCLI");
    EXPECT_EQ(o.SQL_Where, "TCLI_ACTIF");
    EXPECT_EQ(o.SQL_Order, "TCLI_RS");
    EXPECT_EQ(o.Grille_Outil, nullptr);
    EXPECT_EQ(o.Data_Outil, nullptr);
    // The starting condition is recorded even when no tool runs.
    EXPECT_EQ(ui::tag(&w), "TCLI_ACTIF");
    // The source keeps its own text, small letters included, so the statement was only read and
    // never rebuilt.
    EXPECT_EQ(w.DBD_CLI->RecordSource(), "select * from TCLI where TCLI_ACTIF order by TCLI_RS");
}

TEST_F(GridsTest, TwoGridsOfOneWindowShareOneStartingCondition)
{
    CustomerWindow w(path, "select * from TCLI where TCLI_ACTIF order by TCLI_CODE");
    // The second source starts without any condition, so the one found in its statement at the end
    // can only come from the window.
    auto* second = new ui::DataSource(&w, "DBD_CLILST");
    second->setDatabaseName(path);
    second->setRecordSource("select * from TCLI order by TCLI_CODE");
    second->Refresh();
    auto* grid2 = new ui::BoundGrid(&w, "DBG_ListeCli");
    grid2->setMaxCols(1);
    grid2->setDataField(1, "TCLI_VILLE");
    grid2->setDataSource(second);
    // This first use records TCLI_ACTIF in the window's tag, which the second grid then finds
    // already filled.
    select(w, 2, 0, "dup");   // the first grid: its condition is the window's
    grid2->SetActiveCell(1, 1);
    // Nothing is typed, so the click asks for the starting condition.
    whenShown<services::FSELECT>([](services::FSELECT& d) { d.Cmd_GoSelection->click(); });
    qint16 action = services::OutilSelection;
    services::Outils_Grille(action, grid2, second);
    // The rebuilt statement carries the first grid's condition and keeps the second source's own
    // order.
    EXPECT_EQ(second->RecordSource(), "SELECT * FROM TCLI Where TCLI_ACTIF  Order by TCLI_CODE;");
    // Only C001, C003 and C005 are active, hence three rows instead of six.
    EXPECT_EQ(grid2->totalRows(), 3);
}

TEST_F(GridsTest, TheStartingConditionIsTheGridsOwnWindowsEvenWhenAnotherWasLoadedAfterIt)
{
    CustomerWindow dossiers(path, "select * from TCLI where TCLI_ACTIF order by TCLI_CODE");
    CustomerWindow reminders(path, "select * from TCLI where TCLI_VILLE = 'Paris' order by TCLI_CODE");
    // The test proves something only if the other window is the last one loaded: code that took
    // the last window instead of the grid's own would then fail below.
    ASSERT_EQ(ui::lastLoadedWindow(), &reminders);
    select(dossiers, 3, 1, "Lyon");
    EXPECT_EQ(dossiers.codes(), QStringList({"C001", "C003"}));
    EXPECT_EQ(ui::tag(&dossiers), "TCLI_ACTIF");
    // The other window has not used a tool yet, so its tag must still be empty.
    EXPECT_EQ(ui::tag(&reminders), "");
    // Each list goes back to its own start.
    select(reminders, 2, 0, "");
    // An empty value as the very first use has nothing to undo: it records the window's own
    // condition and shows the same rows again.
    EXPECT_EQ(reminders.codes(), QStringList({"C002", "C005"}));
    EXPECT_EQ(ui::tag(&reminders), "TCLI_VILLE = 'Paris'");
    select(dossiers, 3, 1, "");
    EXPECT_EQ(dossiers.codes(), QStringList({"C001", "C003", "C005"}));
}

// --- search dialog -------------------------------------------------------------------------

TEST_F(GridsTest, SearchGoesForwardReportsTheEndAndStartsAgain)
{
    CustomerWindow w(path);
    // The search starts from the top and not from this row: the first hit below is row 1, above
    // it.
    w.DBG_CLI->SetActiveCell(2, 2);
    QList<int> rows;
    whenShown<services::FCHERCHE>([&](services::FCHERCHE& d) {
        EXPECT_EQ(d.windowTitle(), "Recherche sur [Raison sociale]");
        EXPECT_TRUE(d.FND3_OPTRECH[2]->isChecked());
        d.CTX3_CHERCHE->setText("dup");
        // The three names that begin with "dup" are on rows 1, 3 and 5. After a hit the button
        // changes to "Suivant" and the next click goes on from the row found.
        for (int i = 0; i < 3; ++i) {
            d.Cmd_GoCherche->click();
            rows.append(w.DBG_CLI->ActiveRow());
            EXPECT_EQ(d.Cmd_GoCherche->text(), "Suivant");
        }
        // The fourth click finds nothing after row 5. The button goes back to "Rechercher", so the
        // fifth click begins a new search and finds row 1 again.
        boxes.expectMsgBox("Elément non trouvé. Fin de la recherche.");
        d.Cmd_GoCherche->click();
        EXPECT_EQ(d.Cmd_GoCherche->text(), "Rechercher");
        rows.append(w.DBG_CLI->ActiveRow());   // stays on the last found
        d.Cmd_GoCherche->click();
        rows.append(w.DBG_CLI->ActiveRow());
        // Whole field, then start of field, typed in another case.
        d.FND3_OPTRECH[0]->setChecked(true);
        d.CTX3_CHERCHE->setText("o'brien");
        // A new mode or value ends the search in progress, which the button's text shows before
        // any click.
        EXPECT_EQ(d.Cmd_GoCherche->text(), "Rechercher");
        d.Cmd_GoCherche->click();
        rows.append(w.DBG_CLI->ActiveRow());
        d.FND3_OPTRECH[1]->setChecked(true);
        d.CTX3_CHERCHE->setText("MAR");
        d.Cmd_GoCherche->click();
        rows.append(w.DBG_CLI->ActiveRow());
        d.Cmd_FinCherche->click();
    });
    qint16 action = services::OutilRecherche;
    EXPECT_TRUE(services::Outils_Grille(action, w.DBG_CLI, w.DBD_CLI));
    // In order: three hits, the end where the row stays at 5, the new start at 1, the whole name
    // on row 4 and the start of a name on row 6.
    EXPECT_EQ(rows, QList<int>({1, 3, 5, 5, 1, 4, 6}));
    EXPECT_EQ(outilsGrille().Data_Outil, nullptr);
}

TEST_F(GridsTest, SearchReadsDatesNumbersAndYesNo)
{
    // The list is in the order of the codes, so row n is customer C00n. Points serve as date
    // separators and a two-digit year is completed, so "31.12.29" finds 31 December 2029 on row 5.
    // A decimal point and a decimal comma are both read, and the last zero of "1250,50" changes
    // nothing.
    const struct {
        int column;
        QString value;
        int row;   // 0: not found
    } cases[] = {
        {4, "01/06/2031", 2}, {4, "31.12.29", 5}, {5, "1250,50", 1}, {5, "99.99", 2}, {6, "0", 3},
        {7, "non", 2}, {4, "02/06/2031", 0}, {2, "WHERE", 0},
    };
    for (const auto& c : cases) {
        CustomerWindow w(path);
        // Starting on row 4 puts several of the expected rows above the active one, and gives a
        // search without result a row to stay on that is not the first.
        w.DBG_CLI->SetActiveCell(c.column, 4);
        if (c.row == 0)
            boxes.expectMsgBox("Elément non trouvé. Fin de la recherche.");
        whenShown<services::FCHERCHE>([&](services::FCHERCHE& d) {
            d.CTX3_CHERCHE->setText(c.value);
            d.Cmd_GoCherche->click();
            d.Cmd_FinCherche->click();
        });
        qint16 action = services::OutilRecherche;
        services::Outils_Grille(action, w.DBG_CLI, w.DBD_CLI);
        EXPECT_EQ(w.DBG_CLI->ActiveRow(), c.row == 0 ? 4 : c.row) << c.value.toStdString();
        // The data source has to move with the grid, otherwise the window's fields would show
        // another customer than the highlighted row.
        EXPECT_EQ(w.DBD_CLI->Recordset()->value("TCLI_CODE").toString(),
                  QString("C00%1").arg(c.row == 0 ? 4 : c.row));
    }
}

TEST_F(GridsTest, SearchRefusesAValueOfTheWrongKind)
{
    CustomerWindow w(path);
    w.DBG_CLI->SetActiveCell(5, 1);
    whenShown<services::FCHERCHE>([&](services::FCHERCHE& d) {
        d.CTX3_CHERCHE->setText("");
        // On a number column an empty value becomes 0 when the field is left and is accepted.
        EXPECT_TRUE(d.CTX3_CHERCHE_LostFocus());
        EXPECT_EQ(d.CTX3_CHERCHE->text(), "0");
        d.CTX3_CHERCHE->setText("douze");
        // Another program taking the activation checks nothing; leaving the field does.
        const auto shown = boxes.recorded().size();
        // The events are sent by hand, since the reason of the focus change is what decides
        // whether the value is checked.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(d.CTX3_CHERCHE, &away);
        EXPECT_EQ(boxes.recorded().size(), shown);
        boxes.expectMsgBox("Saisie d'une valeur numérique attendue.");
        QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(d.CTX3_CHERCHE, &tab);
        EXPECT_EQ(boxes.recorded().size(), shown + 1);
        // A refused value is checked again on each attempt, so every call needs its own expected
        // box: this direct call, then the click on the search button.
        boxes.expectMsgBox("Saisie d'une valeur numérique attendue.");
        EXPECT_FALSE(d.CTX3_CHERCHE_LostFocus());
        boxes.expectMsgBox("Saisie d'une valeur numérique attendue.");
        d.Cmd_GoCherche->click();
        d.Cmd_FinCherche->click();
    });
    qint16 action = services::OutilRecherche;
    services::Outils_Grille(action, w.DBG_CLI, w.DBD_CLI);
    // The search never ran, so the active row is the one set at the start.
    EXPECT_EQ(w.DBG_CLI->ActiveRow(), 1);
}

// --- sort dialog -----------------------------------------------------------------------------

void sortOn(CustomerWindow& w, int column, bool descending, bool refine)
{
    // Opens the sort dialog on the column, chooses the direction (0 ascending, 1 descending) and
    // confirms. With Refine the column is added after the present order instead of replacing it.
    w.DBG_CLI->SetActiveCell(column, 1);
    whenShown<services::FCLASSE>([&](services::FCLASSE& d) {
        EXPECT_EQ(d.windowTitle(), "Classer sur [" + w.DBG_CLI->ColHeaderText(column) + "]");
        EXPECT_EQ(d.CHK_TYPTRI->text(), "Affiner le classement");
        d.FND3_OPTClasser[descending ? 1 : 0]->setChecked(true);
        d.CHK_TYPTRI->setChecked(refine);
        d.Cmd_GoClasser->click();
        // Checked inside the modal loop: the click itself must close the dialog, even when the
        // database then refuses the order.
        EXPECT_FALSE(d.isVisible());
    });
    qint16 action = services::OutilClassement;
    services::Outils_Grille(action, w.DBG_CLI, w.DBD_CLI);
}

TEST_F(GridsTest, SortAscendingDescendingAndRefined)
{
    CustomerWindow w(path);
    sortOn(w, 5, false, false);
    // C006 has no figure and C003 has the smallest one.
    EXPECT_EQ(w.codes().first(), "C006");   // Null first
    EXPECT_EQ(w.codes().at(1), "C003");
    sortOn(w, 2, true, false);
    EXPECT_EQ(w.codes(), QStringList({"C004", "C006", "C003", "C001", "C005", "C002"}));
    EXPECT_EQ(outilsGrille().SQL_Order, "TCLI_RS DESC");

    CustomerWindow byTown(path, "select * from TCLI order by TCLI_VILLE");
    // The customers are already in the order of their towns, so the refined sort only settles the
    // order within one town: C003 before C001, both in Lyon.
    sortOn(byTown, 2, true, true);
    EXPECT_EQ(byTown.codes(), QStringList({"C006", "C003", "C001", "C004", "C005", "C002"}));
    // The variable holds only the column just chosen, while the list's statement carries both
    // columns. This difference is what the last steps of the test rely on.
    EXPECT_EQ(outilsGrille().SQL_Order, "TCLI_RS DESC");
    EXPECT_TRUE(byTown.DBD_CLI->RecordSource().endsWith("Order by TCLI_VILLE, TCLI_RS DESC;"));

    // The same order again refreshes nothing; after a refined sort the order read back from the
    // list is the whole list of columns, so the same column again is a new order.
    auto before = w.DBD_CLI->Recordset();
    sortOn(w, 2, true, false);
    // A reload would have given a new recordset, so the same object shows that nothing was read
    // again.
    EXPECT_EQ(w.DBD_CLI->Recordset(), before);
    before = byTown.DBD_CLI->Recordset();
    sortOn(byTown, 2, true, false);
    EXPECT_NE(byTown.DBD_CLI->Recordset(), before);
    // Sorting without refinement drops the town and leaves the single column.
    EXPECT_TRUE(byTown.DBD_CLI->RecordSource().endsWith("Order by TCLI_RS DESC;"));
}

// --- quick filter ----------------------------------------------------------------------------

TEST_F(GridsTest, QuickFilterModes)
{
    CustomerWindow w(path);
    const QString first = w.DBD_CLI->RecordSource();
    w.DBG_CLI->SetActiveCell(2, 1);

    // The blanks around the answer are removed here, unlike in the selection dialog, which
    // compares a value with its blanks.
    boxes.expectInputBox("Critère de sélection (Raison sociale) : ", QString(" dup "));
    services::Filtre_Grille(w.DBD_CLI, w.DBG_CLI, services::FiltreCritere);
    EXPECT_EQ(w.codes(), QStringList({"C001", "C003", "C005"}));
    // The first filter keeps the whole starting statement in the source's tag, and the restoration
    // takes it back from there.
    EXPECT_EQ(w.DBD_CLI->Tag(), first);
    EXPECT_EQ(w.DBG_CLI->ActiveCol(), 2);

    boxes.expectInputBox("Expression à rechercher (Raison sociale) : ", QString("FILS"));
    services::Filtre_Grille(w.DBD_CLI, w.DBG_CLI, services::FiltreRecherche);
    // Rows are counted in the filtered list of C001, C003 and C005, so row 2 is C003.
    EXPECT_EQ(w.DBG_CLI->ActiveRow(), 2);
    boxes.expectInputBox("Expression à rechercher (Raison sociale) : ", QString("O'B"));
    services::Filtre_Grille(w.DBD_CLI, w.DBG_CLI, services::FiltreRecherche);
    // O'Brien exists in the table but was filtered out; the search looks only at the rows shown,
    // and says nothing when it fails.
    EXPECT_EQ(w.DBG_CLI->ActiveRow(), 2);   // not found: stays

    w.DBG_CLI->SetActiveCell(3, 1);
    services::Filtre_Grille(w.DBD_CLI, w.DBG_CLI, services::FiltreClassement);
    // Sorting keeps the filter in place. With the two Lyon customers first, C005 in Paris comes
    // last.
    EXPECT_EQ(w.codes().size(), 3);
    EXPECT_TRUE(w.DBD_CLI->RecordSource().endsWith("Order by TCLI_VILLE"));
    EXPECT_EQ(w.codes().last(), "C005");

    boxes.expectInputBox("Critère de sélection (Ville) : ", QString("x' OR 'a'='a"));
    services::Filtre_Grille(w.DBD_CLI, w.DBG_CLI, services::FiltreCritere);
    // The quotes typed stay part of the value, so the "OR" is compared as text and no town
    // matches.
    EXPECT_TRUE(w.codes().isEmpty());

    services::Filtre_Grille(w.DBD_CLI, w.DBG_CLI, services::FiltreRestauration);
    EXPECT_EQ(w.DBD_CLI->RecordSource(), first);
    EXPECT_EQ(w.codes().size(), 6);

    // An empty answer (or a cancelled box) keeps the rows whose field is not Null; an empty
    // search goes to the first such row.
    w.DBG_CLI->SetActiveCell(5, 1);
    // The missing value stands for a cancelled box. C006, the only customer without a figure, is
    // the one that disappears.
    boxes.expectInputBox("Critère de sélection (Chiffre) : ", std::nullopt);
    services::Filtre_Grille(w.DBD_CLI, w.DBG_CLI, services::FiltreCritere);
    EXPECT_EQ(w.codes(), QStringList({"C001", "C002", "C003", "C004", "C005"}));
    services::Filtre_Grille(w.DBD_CLI, w.DBG_CLI, services::FiltreRestauration);
    w.DBG_CLI->SetActiveCell(4, 1);
    boxes.expectInputBox("Expression à rechercher (Création) : ", QString());
    // Row 3 has no creation date. Starting there shows that the empty search goes back to the
    // first row that has one, which is row 1.
    w.DBG_CLI->SetActiveCell(4, 3);
    services::Filtre_Grille(w.DBD_CLI, w.DBG_CLI, services::FiltreRecherche);
    EXPECT_EQ(w.DBG_CLI->ActiveRow(), 1);
    EXPECT_EQ(w.DBG_CLI->ActiveCol(), 4);

    // A statement the database refuses goes to the window, and the list keeps its own.
    w.DBG_CLI->setDataField(8, "TCLI_ABSENT");
    w.DBG_CLI->SetActiveCell(8, 1);
    // Unlike the dialogs, this routine shows no message of its own: the error passes to the
    // caller, and the list must already be back on its former statement by then.
    EXPECT_THROW(services::Filtre_Grille(w.DBD_CLI, w.DBG_CLI, services::FiltreClassement), db::Error);
    EXPECT_EQ(w.DBD_CLI->RecordSource(), first);
    EXPECT_EQ(w.codes().size(), 6);
}

// --- printing ------------------------------------------------------------------------------

TEST_F(GridsTest, PrintActionPrintsTheListInLandscape)
{
    CustomerWindow w(path);
    const QString pdf = dir.filePath("clients.pdf");
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int pages = 0;
    // Replaces the print service with one that writes a PDF, so no printer is needed and the
    // result can be read. The service refers to local variables of this test, so it must be taken
    // out before they go.
    auto former = ui::installPrintService([&](ui::BoundGrid& grid) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        pages = grid.printTo(printer);
        orientation = printer.pageLayout().orientation();
        return true;
    });
    // Set beforehand so that the landscape found at the end has to come from the print action.
    w.DBG_CLI->printSettings().orientation = 1;
    qint16 action = services::OutilImpression;
    EXPECT_TRUE(services::Outils_Grille(action, w.DBG_CLI, w.DBD_CLI));
    // Put back before the checks, since a failed ASSERT leaves the test at once and the replaced
    // service would stay installed.
    ui::installPrintService(former);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Latin-1 turns each byte into one character, so the binary parts of the file cannot break the
    // search.
    const QString content = QString::fromLatin1(f.readAll());
    // Counts page objects only: the excluded "s" leaves out the /Pages node that groups them.
    EXPECT_EQ(content.count(QRegularExpression("/Type\\s*/Page[^s]")), 1);
    // Printing goes through the same preparation as the dialogs, so it records the starting
    // condition too: three stars, as this list has none.
    EXPECT_EQ(ui::tag(&w), "***");
    EXPECT_EQ(outilsGrille().SQL_Select, "SELECT * FROM TCLI");
}

// --- data-source routines -------------------------------------------------------------------

TEST_F(GridsTest, DirtyCountsOnlyBoundInput)
{
    QWidget window;
    auto* plain = new QLineEdit(&window);
    auto* bound = new ui::BoundTextBox(&window, "CTX_RS");
    auto* list = new ui::BoundListCombo(&window, "LST_MODE");
    list->setKind(ui::BoundListCombo::Kind::List);
    auto* grid = new ui::BoundGrid(&window, "DBG");
    // Text in an ordinary field never counts, whatever it holds.
    plain->setText("saisi");
    EXPECT_FALSE(services::Dirty(&window));
    bound->setDataChanged(true);   // without a field it is not bound
    EXPECT_FALSE(services::Dirty(&window));
    bound->setDataField("TCLI_RS");
    EXPECT_TRUE(services::Dirty(&window));
    // Each mark is taken off before the next control is tried, so every answer comes from one
    // control alone.
    bound->setDataChanged(false);
    // The changed mark alone is not enough for a list: it counts once an entry exists and is
    // selected.
    list->setDataChanged(true);    // an emptied list combo
    EXPECT_FALSE(services::Dirty(&window));
    list->AddItem("CHQ\tChèque");
    list->setCurrentIndex(0);
    EXPECT_TRUE(services::Dirty(&window));
    list->setDataChanged(false);
    // A grid has its own mark for a change typed in a row, and it counts without any bound column
    // here.
    grid->setChangeMade(true);
    EXPECT_TRUE(services::Dirty(&window));
}

TEST_F(GridsTest, InitDataGivesEverySourceTheDatabaseAndCombosLetGoOfTheirRows)
{
    QWidget window;
    window.setObjectName("FCLIDEV");
    auto* a = new ui::DataSource(&window, "DBD_CLI");
    auto* b = new ui::DataSource(&window, "DBD_VILLE");
    a->setRecordSource("TCLI");
    b->setRecordSource("select TCLI_VILLE from TCLI");
    services::Init_Data(&window, path);
    EXPECT_EQ(a->DatabaseName(), path);
    EXPECT_EQ(b->DatabaseName(), path);
    // The source can be opened only because Init_Data gave it the database; its six rows then fill
    // the combo.
    b->Refresh();
    auto* combo = new ui::BoundListCombo(&window, "DBC_VILLE");
    combo->setRowSource(b);
    EXPECT_EQ(combo->ListCount(), 6);
    services::Libere_RowSource(&window);
    // Both the link to the source and the rows already shown must go, so that the combo keeps
    // nothing of a source about to be closed.
    EXPECT_EQ(combo->RowSource(), nullptr);
    EXPECT_EQ(combo->ListCount(), 0);

    auto* grid = new ui::BoundGrid(&window, "DBG");
    grid->setMaxCols(3);
    grid->setCellTypeOf(1, ui::CellTypeFloat);
    grid->setCellTypeOf(3, ui::CellTypeNumber);
    // The same mark goes on all three columns. Only the two numeric kinds take the system's
    // separator; column 2, left with its default type, must keep the mark.
    grid->setDecimalChar(1, '#');
    grid->setDecimalChar(2, '#');
    grid->setDecimalChar(3, '#');
    services::Init_Separateur(&window);
    EXPECT_EQ(grid->decimalChar(1), services::decimalSeparator());
    EXPECT_EQ(grid->decimalChar(2), QChar('#'));
    EXPECT_EQ(grid->decimalChar(3), services::decimalSeparator());
}

TEST_F(GridsTest, MarqueColonneItalicisesTheActiveColumnOnly)
{
    CustomerWindow w(path);
    w.DBG_CLI->SetActiveCell(3, 1);
    services::Marque_Colonne(w.DBG_CLI);
    // Marking a second column must also take the italics off the first, which the loop checks over
    // all eight headers.
    w.DBG_CLI->SetActiveCell(5, 2);
    services::Marque_Colonne(w.DBG_CLI);
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(w.DBG_CLI->headerItalic(c), c == 5) << c;

    ui::BoundGrid empty;
    // Without columns there is no header to mark, and the routine must return without addressing
    // one.
    empty.setMaxCols(0);
    services::Marque_Colonne(&empty);   // no active column: nothing happens
}

}  // namespace
