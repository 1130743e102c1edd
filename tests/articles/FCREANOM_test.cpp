// The nomenclature window over small stock, production and work databases: the level rule, the
// entry of components and operations, the explosion of existing bills, the pick lists, the
// deletion of lines and the save, written whole or not at all.
#include "articles/FCREANOM.h"
#include "articles/creation.h"
#include "articles/fixture.h"
#include "articles/nomenclature.h"

#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/keys.h"
#include "services/G_SERV.h"
#include "support/french_locale.h"
#include "support/modal.h"
#include "support/scripted_dialogs.h"
#include "support/sync_kill.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using articles::FCREANOM;
using articles::NomLine;
using articles::NomLines;
using kxtest::ScriptedDialogs;
using kxtest::Window;
namespace A = articles;

// The stock, production and work databases of a decomposition, with a few articles:
//   SA (made) -> SB x2, VIS x4; operations S1 #1, S2 #6
//   SB (made) -> ECROU x3; operation S1 #1 with Null times and note
//   ECROU (bought) with Null label, unit and prices
//   LA -> LB -> LA, a loop; NOCOMP (made) with one operation and no links; BAD -> ZZ unknown
class NomenSuite : public kxtest::ArticleSuite {
public:
    // Must be built before the window is opened, since it fills the shared settings the window
    // works from. Without production DB_Prod is not set here, and the window then offers the bill
    // of materials alone.
    explicit NomenSuite(bool withProduction = true)
    {
        auto& a = app::applidev();
        if (withProduction) {
            production_ = data::createProductionDatabase(dir_.path() + QStringLiteral("/PROD.MDB"));
            a.Rep_Prod = dir_.path() + QLatin1Char('/');
            a.Mdb_Prod = QStringLiteral("PROD.MDB");
            a.DB_Prod = production_;
            // The codes leave a gap at S3 and S4, so that a search for S3 has a nearest section,
            // S5, to stop on.
            data::RowWriter sec(*production_, "TSEC");
            sec.add({{"TSEC_CODSEC", "S1"}, {"TSEC_Libsec", "Soudure"}});
            sec.add({{"TSEC_CODSEC", "S2"}, {"TSEC_Libsec", "Peinture"}});
            sec.add({{"TSEC_CODSEC", "S5"}, {"TSEC_Libsec", "Montage"}});
            data::RowWriter gam(*production_, "TGAM");
            gam.add(op("SA", 1, "S1", "Souder", 0.5, 0.25, "n1"));
            // Numbered 6 and not 2, so that a test can tell a number read from the table from one
            // counted by the window.
            gam.add(op("SA", 6, "S2", "Peindre", 1, 0.1, ""));
            // The label, the times and the note are left out of the row and are therefore Null,
            // which the explosion must read as empty or 0.
            gam.add({{"TGAM_Codart", "SB"}, {"TGAM_Vargam", "00"}, {"TGAM_Numope", 1}, {"TGAM_CodSec", "S1"}});
            gam.add(op("NOCOMP", 1, "S5", "Monter", 2, 0, ""));
        }
        // The work database is made with or without production, because the window keeps its lines
        // there in both cases.
        work_ = data::createWorkDatabase(dir_.path() + QStringLiteral("/BDLOC.MDB"));
        a.DB_Loc = work_;

        data::RowWriter arti(*stock(), "TARTI");
        // H has no link and no operation of its own: rows found under H after a save were written
        // by that save, unless the test added them first.
        arti.add(article("H", "Tête", "F", 0, 0, 0));
        arti.add(article("SA", "Sous-ensemble A", "F", 10, 20, 30));
        arti.add(article("SB", "Sous-ensemble B", "F", 5, 6, 7));
        arti.add(article("VIS", "Vis", "A", 0.1, 0.2, 0.3));
        arti.add({{"TARTI_CODART", "ECROU"}, {"TARTI_Type", "A"}});
        arti.add(article("LA", "Boucle A", "F", 1, 1, 1));
        arti.add(article("LB", "Boucle B", "F", 1, 1, 1));
        arti.add(article("NOCOMP", "Sans liens", "F", 1, 1, 1));
        arti.add(article("BAD", "Mauvais", "F", 1, 1, 1));
        arti.add(article("PLAQUE", "Plaque", "A", 3, 4, 5));
        arti.add(article("3M", "Ruban", "A", 3, 4, 5));
        data::RowWriter lien(*stock(), "TLIEN");
        lien.add(link("SA", "SB", 2));
        lien.add(link("SA", "VIS", 4));
        lien.add(link("SB", "ECROU", 3));
        // These two links close a circle, so a walk that did not remember the codes on its way
        // would not end.
        lien.add(link("LA", "LB", 1));
        lien.add(link("LB", "LA", 1));
        lien.add(link("BAD", "ZZ", 1));
    }

    static data::RowValues article(const char* code, const char* label, const char* type, double pmp, double pvu1,
                                   double pvu2)
    {
        return {{"TARTI_CODART", code}, {"TARTI_LIBART", QString::fromUtf8(label)}, {"TARTI_Type", type},
                {"TARTI_UNST_LIB", "UN"}, {"TARTI_PMP", pmp}, {"TARTI_PVU1", pvu1}, {"TARTI_PVU2", pvu2}};
    }
    static data::RowValues link(const char* pere, const char* fils, double qty)
    {
        return {{"TLIEN_PERE", pere}, {"TLIEN_VARPERE", "00"}, {"TLIEN_FILS", fils}, {"TLIEN_VARFILS", "00"},
                {"TLIEN_NUMORD", 0}, {"TLIEN_QTEUNI", qty}};
    }
    static data::RowValues op(const char* art, int num, const char* sec, const char* label, double prep, double pie,
                              const char* note)
    {
        return {{"TGAM_Codart", art}, {"TGAM_Vargam", "00"}, {"TGAM_Numope", num}, {"TGAM_CodSec", sec},
                {"TGAM_Libope", label}, {"TGAM_TmpPrep", prep}, {"TGAM_TmpPie", pie}, {"TGAM_Note", note}};
    }

    db::DatabasePtr production() const { return production_; }
    db::DatabasePtr work() const { return work_; }

    // Rows of a table through a fresh connection, as "field=value;..." for the fields named.
    QStringList rows(const db::DatabasePtr& base, const QString& sql) const
    {
        // A connection opened for this query reads the file afresh and not through the connection
        // that wrote to it.
        auto fresh = db::DBEngine::OpenDatabase(base->Name());
        auto rs = fresh->OpenRecordset(sql, db::dbOpenSnapshot);
        QStringList out;
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList cells;
            // Null is written as <null> so that it can be told from an empty text: a bought
            // article without a sub-type reads Y|A|<null>|Pièce Y, its values joined by bars.
            for (int i = 0; i < rs->FieldCount(); ++i)
                cells << (rs->value(i).isNull() ? QStringLiteral("<null>") : rs->value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

private:
    // Declared before the two database pointers and so destroyed after them: the folder is still
    // there when this object lets go of its files.
    QTemporaryDir dir_;
    db::DatabasePtr production_, work_;
};

// The French locale is in force for the whole test because quantities and prices are typed and
// shown with a comma, 12,5 for 12.5.
class Nomenclature : public kxtest::FrenchLocale {
protected:
    void TearDown() override
    {
        // Keys the window has sent and that are still waiting are dropped, or they would arrive in
        // the window of the next test.
        ui::discardPendingKeys();
        kxtest::FrenchLocale::TearDown();
    }
};

// A window loaded for the head article H and shown.
struct Opened {
    Window<FCREANOM> w;
    Opened() : w(QStringLiteral("H"), QString::fromUtf8("Tête"), QStringLiteral("UN"))
    {
        w->Form_Load();
        w.showActive();
        // Entering the grid is what gives the first line its level 1, so the focus is set here and
        // the events are run before a test looks at a cell.
        w->DBG_NOMENC->setFocus();
        kxtest::processEvents();
    }
    FCREANOM* operator->() const { return w.get(); }
};

// Types Text into a cell as the user does: the cell opened, its text replaced, Enter.
void typeIn(FCREANOM* w, int col, int row, const QString& text)
{
    auto* g = w->DBG_NOMENC;
    g->setFocus();
    g->SetActiveCell(col, row);
    // Changing cells sets off the checks of the cell being left, and their effects must be over
    // before the editor is opened.
    kxtest::processEvents();
    QTest::keyClick(g, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // A locked cell opens no editor, and this stops the typing there. It leaves this function and
    // not the calling test.
    ASSERT_NE(editor, nullptr) << "no editor in column " << col << " row " << row;
    editor->selectAll();
    // Typing an empty text would send no key and leave the old content selected, so the selection
    // is deleted instead.
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    kxtest::processEvents();
}

// Reads the text as the grid formats it, 3,00 and not 3. The cell is addressed through setCol and
// setRow, so the active cell stays where it is and no check is set off.
QString cell(FCREANOM* w, int col, int row)
{
    w->DBG_NOMENC->setCol(col);
    w->DBG_NOMENC->setRow(row);
    return w->DBG_NOMENC->Text();
}

// "level code type qty" of each line of the window as the grid shows it; a line without a code
// is empty.
QStringList shape(FCREANOM* w)
{
    QStringList out;
    // Lines and grid rows count from 1 and correspond one to one.
    for (int r = 1; r <= int(w->lines().size()); ++r) {
        // The prepared line at the end may already show a level, so emptiness is judged by the
        // code; otherwise its text would depend on whether the line had been entered.
        if (w->line(r).text(A::ColCodart).isEmpty()) {
            out << QString();
            continue;
        }
        // An operation has no quantity and its text would end with a space; trimmed, it reads 2 S1
        // M.
        out << QStringLiteral("%1 %2 %3 %4").arg(cell(w, 1, r), cell(w, 2, r), cell(w, 3, r), cell(w, 4, r)).trimmed();
    }
    return out;
}

bool locked(FCREANOM* w, int col, int row)
{
    w->DBG_NOMENC->setCol(col);
    w->DBG_NOMENC->setRow(row);
    return w->DBG_NOMENC->Lock();
}

void key(QWidget* to, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(to, k, m);
    // What the window does in answer to a key may be queued, so the events are run before the
    // caller looks at the result.
    kxtest::processEvents();
}

// Rows of TMP_NOMENC as the window writes them.
struct WorkLine {
    int level;
    const char* code;
    // M makes the line an operation, and code is then a section; with A or F it is an article,
    // bought or made.
    const char* type;
    double qty;
    // Marks a line still to be saved. Lines brought by the explosion of an existing article are
    // not new, since their links and operations are already stored.
    bool isNew;
    const char* label = "";
};

void fillWork(db::Database& work, const std::vector<WorkLine>& lines)
{
    // The table is emptied first, so the lines given are its whole content, numbered from 1 in
    // their order. The order matters because the parent of a line is found from the lines above
    // it.
    work.Execute("DELETE FROM TMP_NOMENC");
    data::RowWriter w(work, "TMP_NOMENC");
    int n = 0;
    for (const WorkLine& l : lines) {
        ++n;
        // True is stored as -1, and the queries below test for a value other than 0.
        data::RowValues row = {{"TMP_NumLig", n}, {"TMP_Niveau", l.level}, {"TMP_NewLig", l.isNew ? -1 : 0}};
        // An empty code or type is left out of the row and stays Null, as in a line the user has
        // not filled.
        if (*l.code)
            row.append(data::FieldValue("TMP_Codart", l.code));
        if (*l.type)
            row.append(data::FieldValue("TMP_Type", l.type));
        row.append(data::FieldValue("TMP_QteUni", l.qty));
        row.append(data::FieldValue("TMP_Libart", QString::fromUtf8(l.label)));
        w.add(row);
    }
}

// ---- Loading ----------------------------------------------------------------------------------

TEST_F(Nomenclature, LoadsTheHeadArticleInComponentMode)
{
    NomenSuite suite;
    Opened w;
    EXPECT_EQ(w->windowTitle(),
              QString::fromUtf8("KORVANEX: Décomposition de l'article (nomenclature/gamme)") + QString(20, ' ') + "DEMO");
    EXPECT_EQ(w->CTX_CODART->text(), "H");
    EXPECT_EQ(w->CTX_LIBART->text(), QString::fromUtf8("Tête"));
    EXPECT_EQ(w->CTX_UNITE->text(), "UN");
    EXPECT_EQ(w->CTX_Variante->text(), "00");
    EXPECT_EQ(w->CTX_MSG->text(), "Saisie d'un composant");
    EXPECT_EQ(w->DBG_NOMENC->MaxCols(), 16);
    EXPECT_EQ(w->DBG_NOMENC->ColHeaderText(2), "Code article/section");
    EXPECT_EQ(w->DBG_NOMENC->ColHeaderText(6), QString::fromUtf8("Libellé article/opération"));
    for (int c : {10, 14, 15, 16})
        EXPECT_TRUE(w->DBG_NOMENC->ColHidden(c)) << c;
    EXPECT_FALSE(w->DBG_NOMENC->ColHidden(11));
    EXPECT_EQ(w->lines().size(), 1u);
    // The first line is prepared for a component: operation cells locked.
    EXPECT_FALSE(locked(w.w.get(), 3, 1));
    // Column 11 holds the preparation time of an operation, which has no meaning for a component.
    EXPECT_TRUE(locked(w.w.get(), 11, 1));
    EXPECT_EQ(cell(w.w.get(), 1, 1), "1");   // the grid had the focus
    EXPECT_FALSE(w->CTL_ZGAMME->isHidden());
}

TEST_F(Nomenclature, WithoutProductionOnlyTheBillOfMaterials)
{
    NomenSuite suite(false);
    Opened w;
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Décomposition de l'article (nomenclature)") + QString(20, ' ') + "DEMO");
    EXPECT_EQ(w->DBG_NOMENC->ColHeaderText(2), "Code article");
    EXPECT_EQ(w->DBG_NOMENC->ColHeaderText(6), QString::fromUtf8("Libellé article"));
    for (int c : {11, 12, 13})
        EXPECT_TRUE(w->DBG_NOMENC->ColHidden(c)) << c;
    EXPECT_TRUE(w->CTL_ZNOMENC->isHidden());
    EXPECT_TRUE(w->CTL_ZGAMME->isHidden());
    EXPECT_TRUE(w->CTL_Infos->isHidden());
    w->DBG_NOMENC->SetActiveCell(2, 1);
    // F6 changes to the entry of operations when there is a production database. Here it must do
    // nothing: the mode stays Component and the type cell does not become M.
    key(w->DBG_NOMENC, Qt::Key_F6);
    EXPECT_EQ(w->mode(), FCREANOM::Mode::Component);
    EXPECT_EQ(cell(w.w.get(), 3, 1), "");
}

TEST_F(Nomenclature, OpenedForAMadeArticleWithAnEmptiedWorkTable)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    ASSERT_TRUE(A::Ouvre_Stock());
    // A line left from an earlier decomposition. The count of 0 taken inside the shown window
    // proves that it was removed before the window appeared.
    fillWork(*suite.work(), {{1, "VIS", "A", 1, true}});
    bool shown = false;
    // Registered beforehand because ouvreNomenclature holds the caller until the window closes:
    // the checks and the click on Quitter have to run from inside that call.
    kxtest::whenShown<FCREANOM>([&](FCREANOM& w) {
        shown = true;
        EXPECT_EQ(w.CTX_CODART->text(), "SA");
        EXPECT_EQ(w.CTX_LIBART->text(), "Sous-ensemble A");
        EXPECT_EQ(w.CTX_UNITE->text(), "UN");
        EXPECT_EQ(suite.count(suite.work(), "TMP_NOMENC"), 0);
        w.Cmd_Quitter->click();
    });
    EXPECT_FALSE(A::ouvreNomenclature(nullptr, "SA"));
    // Without this flag, a window that did not appear would skip the checks above and the test
    // would still pass.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(boxes.recorded().empty());
}

// ---- The level rule ---------------------------------------------------------------------------

NomLine lineOf(int level, const char* type, bool codeLocked = false)
{
    NomLine l;
    l.cell[A::ColNiveau] = level;
    l.cell[A::ColCodart] = QStringLiteral("X");
    l.cell[A::ColType] = QString::fromLatin1(type);
    // A locked code marks a made article whose content came from an existing bill; new lines may
    // not be put under it.
    l.lock[A::ColCodart] = codeLocked;
    return l;
}

struct LevelCase {
    const char* name;
    NomLines above;   // the lines before the one checked
    int level;
    bool accepted;
};

class LevelRule : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelRule, DecidesFromTheNearestLineOfTheLevelAbove)
{
    const LevelCase& c = GetParam();
    // The line checked is an empty one added at the end, so its number is the size of the list;
    // with no lines above it is row 1.
    NomLines lines = c.above;
    lines.push_back(NomLine{});
    EXPECT_EQ(A::Control_niveau(lines, int(lines.size()), c.level), c.accepted) << c.name;
}

// The search goes up from the line to the first one a single level above. In "nearest decides" the
// line wants level 2 and meets the bought article of row 3 before the made one of row 1, so it is
// refused. In "deeper lines skipped" rows 2 and 3 are themselves at level 2 and are passed over,
// and row 1 accepts. In "shallower line first" level 3 meets a level 1 line before the made
// article of level 2 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelRule,
    ::testing::Values(LevelCase{"row 1 level 0", {}, 0, true}, LevelCase{"row 1 level 1", {}, 1, true},
                      LevelCase{"row 1 level 2", {}, 2, false},
                      LevelCase{"level 0 below", {lineOf(1, "A")}, 0, false},
                      LevelCase{"level 1 always", {lineOf(1, "A")}, 1, true},
                      LevelCase{"under a new made article", {lineOf(1, "F")}, 2, true},
                      LevelCase{"under a bought article", {lineOf(1, "A")}, 2, false},
                      LevelCase{"under an exploded made article", {lineOf(1, "F"), lineOf(2, "F", true)}, 3, false},
                      LevelCase{"nearest decides", {lineOf(1, "F"), lineOf(2, "A"), lineOf(1, "A")}, 2, false},
                      LevelCase{"deeper lines skipped", {lineOf(1, "F"), lineOf(2, "A"), lineOf(2, "A")}, 2, true},
                      LevelCase{"shallower line first", {lineOf(2, "F"), lineOf(1, "A")}, 3, false}),
    [](const ::testing::TestParamInfo<LevelCase>& info) {
        // Test names may hold letters, digits and underscores, so "row 1 level 0" becomes
        // row_1_level_0. The names must stay different from one another after this change.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST_F(Nomenclature, RefusedLevelGoesBackToOneAndKeepsTheCell)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    int beeps = 0;
    auto previous = services::setBeeper([&] { ++beeps; });
    Opened w;
    typeIn(w.w.get(), 1, 1, "2");
    // The level is taken as typed and judged on leaving the cell: here it is 2 although the first
    // row cannot have it.
    EXPECT_EQ(w->currentLevel(), 2);
    // The move sets off the check. Level 2 has no made article above it in row 1, so the cell goes
    // back to 1, the move is cancelled and one beep is heard.
    w->DBG_NOMENC->SetActiveCell(2, 1);
    kxtest::processEvents();
    EXPECT_EQ(cell(w.w.get(), 1, 1), "1");
    EXPECT_EQ(w->DBG_NOMENC->ActiveCol(), 1);
    EXPECT_EQ(beeps, 1);
    // Level 0 becomes 1 as soon as it is typed.
    typeIn(w.w.get(), 1, 1, "0");
    EXPECT_EQ(cell(w.w.get(), 1, 1), "1");
    services::setBeeper(previous);
    EXPECT_TRUE(boxes.recorded().empty());
}

// ---- Entering components ----------------------------------------------------------------------

TEST_F(Nomenclature, ExistingBoughtArticleFillsTheLineAndOpensTheNext)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    typeIn(w.w.get(), 2, 1, "PLAQUE");
    ASSERT_EQ(w->lines().size(), 2u);
    EXPECT_EQ(cell(w.w.get(), 6, 1), "Plaque");
    EXPECT_EQ(cell(w.w.get(), 3, 1), "A");
    EXPECT_EQ(cell(w.w.get(), 5, 1), "UN");
    EXPECT_EQ(cell(w.w.get(), 7, 1), "3,00");
    EXPECT_TRUE(w->line(1).isNew());
    // An existing article is described by its own record, so its cells are locked and the quantity
    // in column 4 stays open, together with the level in column 1.
    for (int c = 2; c <= 13; ++c)
        EXPECT_EQ(locked(w.w.get(), c, 1), c != 4) << c;
    EXPECT_FALSE(locked(w.w.get(), 1, 1));
    EXPECT_EQ(w->DBG_NOMENC->ActiveRow(), 1);
    // Once the article is found the cursor goes to the quantity, the next thing to type, and not
    // to the new line that was opened.
    EXPECT_EQ(w->DBG_NOMENC->ActiveCol(), 4);
    EXPECT_FALSE(locked(w.w.get(), 2, 2));
    EXPECT_TRUE(boxes.recorded().empty());
}

struct CreationCase {
    // Yes keeps the code and gives the new article type A to start with; No empties both the code
    // and the type.
    int answer;
    const char* code;
    const char* type;
};

class UnknownCode : public Nomenclature, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(UnknownCode, AsksBeforeCreatingTheArticle)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    boxes.expectMsgBox(QString::fromUtf8("Cet article n'existe pas.\n\rConfirmez-vous sa création ?"), GetParam().answer)
        .withStyle(ui::vbYesNo);
    QStringList sent;
    // The observer collects the keys the window sends itself. The former one is put back after the
    // typing because this one writes to a local list.
    auto observer = ui::setKeysObserver([&](const QString& k) { sent << k; });
    Opened w;
    typeIn(w.w.get(), 2, 1, "NEUF");
    ui::setKeysObserver(observer);
    EXPECT_EQ(cell(w.w.get(), 2, 1), GetParam().code);
    EXPECT_EQ(cell(w.w.get(), 3, 1), GetParam().type);
    // After a No the window sends Ctrl+Left, which takes the cursor back towards the code cell;
    // after a Yes it must not.
    EXPECT_EQ(sent.contains("^{LEFT}"), GetParam().answer == ui::vbNo);
    EXPECT_EQ(boxes.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, UnknownCode,
                         ::testing::Values(CreationCase{ui::vbYes, "NEUF", "A"}, CreationCase{ui::vbNo, "", ""}));

TEST_F(Nomenclature, InvalidTypeIsReportedOnceThenLetThrough)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    boxes.expectMsgBox(QString::fromUtf8("Le type doit être M (main d'oeuvre) ou A/F (article)"));
    Opened w;
    typeIn(w.w.get(), 3, 1, "X");
    // The first attempt to leave is cancelled with the message, the second goes through with the
    // wrong type still in the cell, so the user is warned once and not held there.
    w->DBG_NOMENC->SetActiveCell(4, 1);
    kxtest::processEvents();
    EXPECT_EQ(w->DBG_NOMENC->ActiveCol(), 3);
    w->DBG_NOMENC->SetActiveCell(4, 1);
    kxtest::processEvents();
    EXPECT_EQ(w->DBG_NOMENC->ActiveCol(), 4);
    EXPECT_EQ(cell(w.w.get(), 3, 1), "X");
    EXPECT_EQ(boxes.recorded().size(), 1u);
}

// ---- Operations and the section list ------------------------------------------------------------

TEST_F(Nomenclature, OperationTakesItsSectionOrShowsTheList)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    w->DBG_NOMENC->SetActiveCell(2, 1);
    // F6 turns the current line into an operation: type M, unit H, the label locked because the
    // section supplies it, and the operation's own cells opened.
    key(w->DBG_NOMENC, Qt::Key_F6);
    EXPECT_EQ(w->CTX_MSG->text(), QString::fromUtf8("Saisie d'une opération"));
    EXPECT_EQ(cell(w.w.get(), 3, 1), "M");
    EXPECT_EQ(cell(w.w.get(), 5, 1), "H");
    EXPECT_TRUE(locked(w.w.get(), 6, 1));
    EXPECT_FALSE(locked(w.w.get(), 11, 1));
    typeIn(w.w.get(), 2, 1, "S1");
    EXPECT_EQ(cell(w.w.get(), 6, 1), "Soudure");
    EXPECT_FALSE(w->FRM_ListSec->isVisible());
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(Nomenclature, UnknownSectionShowsTheListOnTheNearestAndEscapeKeepsTheCode)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    w->DBG_NOMENC->SetActiveCell(2, 1);
    key(w->DBG_NOMENC, Qt::Key_F6);
    typeIn(w.w.get(), 2, 1, "S3");
    ASSERT_TRUE(w->FRM_ListSec->isVisible());
    // S3 does not exist, so the list stands on the first section code that follows it, S5.
    EXPECT_EQ(w->DBD_TSEC->Recordset()->value("TSEC_CODSEC").toString(), "S5");
    key(w->DBG_ListSec, Qt::Key_Escape);
    EXPECT_FALSE(w->FRM_ListSec->isVisible());
    // Closing the list without a choice keeps the unknown code, with no label; the save works from
    // what the cell holds.
    EXPECT_EQ(cell(w.w.get(), 2, 1), "S3");
    EXPECT_EQ(cell(w.w.get(), 6, 1), "");

    // F4 in the code cell brings the list up again; Enter takes the section.
    w->DBG_NOMENC->setFocus();
    w->DBG_NOMENC->SetActiveCell(2, 1);
    key(w->DBG_NOMENC, Qt::Key_F4);
    ASSERT_TRUE(w->FRM_ListSec->isVisible());
    EXPECT_EQ(w->DBD_TSEC->Recordset()->value("TSEC_CODSEC").toString(), "S5");
    key(w->DBG_ListSec, Qt::Key_Return);
    EXPECT_FALSE(w->FRM_ListSec->isVisible());
    EXPECT_EQ(cell(w.w.get(), 2, 1), "S5");
    EXPECT_EQ(cell(w.w.get(), 6, 1), "Montage");
    // A section taken from the list fills in the code and the label, and the cursor goes on to the
    // preparation time.
    EXPECT_EQ(w->DBG_NOMENC->ActiveCol(), 11);
}

// ---- Explosion --------------------------------------------------------------------------------

TEST_F(Nomenclature, TwoLevelSubAssemblyComesWithItsOperationsAndNullFields)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    typeIn(w.w.get(), 2, 1, "SA");
    // For each made article the operations come first and then the components, and a component
    // that is itself made is opened on the spot. SB is therefore followed by its S1 and its ECROU
    // before VIS is reached. The head's quantity waits at 0,00, and an empty line is opened at the
    // end, which makes eight lines.
    EXPECT_EQ(shape(w.w.get()), QStringList({"1 SA F 0,00", "2 S1 M", "2 S2 M", "2 SB F 2,00", "3 S1 M",
                                             "3 ECROU A 3,00", "2 VIS A 4,00", ""}));
    EXPECT_TRUE(boxes.recorded().empty());
    // Operations carry their parent, label, times and number; Null fields read as empty or 0.
    EXPECT_EQ(w->line(2).text(A::ColPere), "SA");
    EXPECT_EQ(w->line(2).text(A::ColLibart), "Souder");
    EXPECT_EQ(cell(w.w.get(), 11, 2), "0,50");
    // The number comes from the stored operation; counting lines would have given 2.
    EXPECT_EQ(w->line(3).number(A::ColNumOpe), 6);
    EXPECT_EQ(w->line(5).text(A::ColPere), "SB");
    EXPECT_EQ(cell(w.w.get(), 11, 5), "0,00");
    EXPECT_EQ(w->line(5).text(A::ColNote), "");
    EXPECT_EQ(w->line(6).text(A::ColLibart), "");
    EXPECT_EQ(w->line(6).text(A::ColUnite), "");
    EXPECT_EQ(cell(w.w.get(), 7, 6), "0,00");
    // The head line is new and open for level and quantity; the lines it brought are locked.
    EXPECT_TRUE(w->line(1).isNew());
    // These lines describe bills already stored, so they are not new, which keeps the save from
    // writing them again, and their 13 visible or editable columns are locked.
    for (int r = 2; r <= 7; ++r) {
        EXPECT_FALSE(w->line(r).isNew()) << r;
        for (int c = 1; c <= 13; ++c)
            EXPECT_TRUE(locked(w.w.get(), c, r)) << c << "," << r;
    }
    EXPECT_EQ(w->DBG_NOMENC->ActiveRow(), 1);
    EXPECT_EQ(w->DBG_NOMENC->ActiveCol(), 4);
}

struct ExplosionCase {
    const char* code;
    QStringList lines;
    const char* message;   // empty: none
};

class ExplosionEnds : public Nomenclature, public ::testing::WithParamInterface<ExplosionCase> {};

TEST_P(ExplosionEnds, WithItsMessage)
{
    const ExplosionCase& c = GetParam();
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    if (*c.message)
        boxes.expectMsgBox(QString::fromUtf8(c.message));
    Opened w;
    typeIn(w.w.get(), 2, 1, c.code);
    EXPECT_EQ(shape(w.w.get()), c.lines);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(boxes.recorded().size(), *c.message ? 1u : 0u);
}

// VIS is bought and is not walked. LA is shown a second time under LB, at level 3, and not opened
// again. NOCOMP keeps its operation even though it has no component to follow. ZZ, which has no
// article record, gives no line at all, and the head stays.
INSTANTIATE_TEST_SUITE_P(
    Bills, ExplosionEnds,
    ::testing::Values(
        ExplosionCase{"VIS", {"1 VIS A 0,00", ""}, ""},
        // A loop through the head: the walk stops when it finds a code already on its way.
        ExplosionCase{"LA", {"1 LA F 0,00", "2 LB F 1,00", "3 LA F 1,00", ""},
                      "Attention, nomenclature bouclante entre LB et LA"},
        ExplosionCase{"NOCOMP", {"1 NOCOMP F 0,00", "2 S5 M", ""}, "NOCOMP sans décomposition!"},
        ExplosionCase{"BAD", {"1 BAD F 0,00", ""}, "Nomenclature erronée, article ZZ inconnu !"}));

TEST_F(Nomenclature, ZeroQuantityLinkHidesTheSubAssemblyButNotItsComponents)
{
    NomenSuite suite;
    // Set before the window is opened, so the explosion reads a quantity of 0 for SB inside SA.
    suite.stock()->Execute("UPDATE TLIEN SET TLIEN_QTEUNI = 0 WHERE TLIEN_FILS = 'SB'");
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    typeIn(w.w.get(), 2, 1, "SA");
    // SB disappears with its operation while ECROU stays at level 3, its depth in the stored bill,
    // so the levels may jump from 2 to 3.
    EXPECT_EQ(shape(w.w.get()), QStringList({"1 SA F 0,00", "2 S1 M", "2 S2 M", "3 ECROU A 3,00", "2 VIS A 4,00", ""}));
}

TEST_F(Nomenclature, DeepLevelUnderAnExplodedArticleIsRefused)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    int beeps = 0;
    auto previous = services::setBeeper([&] { ++beeps; });
    Opened w;
    typeIn(w.w.get(), 2, 1, "SA");
    // Row 8 is the empty line after the explosion. The nearest line of level 2 above it is VIS, a
    // bought article, so level 3 is refused when the cell is left.
    typeIn(w.w.get(), 1, 8, "3");
    w->DBG_NOMENC->SetActiveCell(2, 8);
    kxtest::processEvents();
    services::setBeeper(previous);
    EXPECT_EQ(cell(w.w.get(), 1, 8), "1");
    EXPECT_EQ(w->DBG_NOMENC->ActiveCol(), 1);
    EXPECT_EQ(beeps, 1);
}

TEST_F(Nomenclature, SubAssemblyReachedByTheLastLinkOfTheTableClimbsBackWithoutFailure)
{
    NomenSuite suite;
    // Z1 sorts after the other parents, and AA after its other component, so by parent and
    // component the link from Z1 to AA is the last of the table. When AA is finished, the walk
    // climbs back to that link and has to find that nothing follows it.
    data::addRow(*suite.stock(), "TARTI", NomenSuite::article("Z1", "Dernier", "F", 1, 1, 1));
    data::addRow(*suite.stock(), "TARTI", NomenSuite::article("AA", "Premier", "F", 1, 1, 1));
    data::addRow(*suite.stock(), "TLIEN", NomenSuite::link("Z1", "3M", 1));
    data::addRow(*suite.stock(), "TLIEN", NomenSuite::link("Z1", "AA", 1));
    data::addRow(*suite.stock(), "TLIEN", NomenSuite::link("AA", "VIS", 2));
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    typeIn(w.w.get(), 2, 1, "Z1");
    EXPECT_EQ(shape(w.w.get()), QStringList({"1 Z1 F 0,00", "2 3M A 1,00", "2 AA F 1,00", "3 VIS A 2,00", ""}));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(Nomenclature, BillDeeperThanTheWalkKeepsIsReportedAndKeepsItsLines)
{
    NomenSuite suite;
    // C00 -> C01 -> ... -> C34: the component at depth 32 has components of its own.
    for (int i = 0; i <= 34; ++i) {
        // The code is padded to two digits, C05 for 5, so that the codes sort in the order of the
        // chain. The byte array is named because its characters are passed on as a plain pointer
        // and must outlive the call.
        const QByteArray code = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        data::addRow(*suite.stock(), "TARTI", NomenSuite::article(code.constData(), "Chaîne", "F", 0, 0, 0));
        // C00 has no parent: 35 articles are joined by 34 links.
        if (i > 0) {
            const QByteArray parent = QStringLiteral("C%1").arg(i - 1, 2, 10, QLatin1Char('0')).toLatin1();
            data::addRow(*suite.stock(), "TLIEN", NomenSuite::link(parent.constData(), code.constData(), 1));
        }
    }
    ScriptedDialogs boxes(ui::vbOK);
    boxes.expectMsgBox(QString::fromUtf8(
        "La nomenclature de l'article C00 a plus de 32 niveaux : la décomposition s'arrête sous le composant C32."));
    Opened w;
    typeIn(w.w.get(), 2, 1, "C00");
    EXPECT_EQ(boxes.pending(), 0u);
    // The head and the 32 depths the walk can hold.
    EXPECT_EQ(w->line(33).text(A::ColCodart), "C32");
    // With a single component at each depth and no operations, row r holds component r - 1 at
    // level r: row 33 is C32, the last one shown.
    EXPECT_EQ(w->line(33).level(), 33);
}

TEST_F(Nomenclature, ChangedHeadQuantityLeavesTheOperationModeForTheNextLine)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    typeIn(w.w.get(), 2, 1, "PLAQUE");
    typeIn(w.w.get(), 4, 1, "3");
    EXPECT_EQ(w->line(1).number(A::ColQteUni), 3.0);
    // Changing the quantity of the head line leaves the window in operation mode, so F4 on the
    // next line opens the section list and not the article list.
    EXPECT_EQ(w->mode(), FCREANOM::Mode::Operation);
    w->DBG_NOMENC->SetActiveCell(2, 2);
    key(w->DBG_NOMENC, Qt::Key_F4);
    EXPECT_TRUE(w->FRM_ListSec->isVisible());
    EXPECT_FALSE(w->FRM_ListArti->isVisible());
}

// ---- The article list -------------------------------------------------------------------------

TEST_F(Nomenclature, ArticleWithNullFieldsCanBeTakenFromTheList)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    w->DBG_NOMENC->SetActiveCell(2, 1);
    key(w->DBG_NOMENC, Qt::Key_F4);
    // A letter typed in the list moves to the first article whose code begins with it.
    key(w->DBG_ListArti, Qt::Key_E);
    ASSERT_EQ(w->DBD_TARTI->Recordset()->value("TARTI_CODART").toString(), "ECROU");
    key(w->DBG_ListArti, Qt::Key_Return);
    EXPECT_EQ(shape(w.w.get()), QStringList({"1 ECROU A 0,00", ""}));
    // The missing label is read as empty and the missing price as 0,00, the same as when the code
    // is typed in the cell.
    EXPECT_EQ(cell(w.w.get(), 6, 1), "");
    EXPECT_EQ(cell(w.w.get(), 7, 1), "0,00");
    EXPECT_TRUE(boxes.recorded().empty());
}


TEST_F(Nomenclature, ArticleListFindsByFirstCharacterAndTakesAnArticle)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    w->DBG_NOMENC->SetActiveCell(2, 1);
    key(w->DBG_NOMENC, Qt::Key_F4);
    ASSERT_TRUE(w->FRM_ListArti->isVisible());
    // The code cell is empty, so the list opens on its first article; a code beginning with a
    // digit sorts before the letters.
    EXPECT_EQ(w->DBD_TARTI->Recordset()->value("TARTI_CODART").toString(), "3M");
    key(w->DBG_ListArti, Qt::Key_P);
    EXPECT_EQ(w->DBD_TARTI->Recordset()->value("TARTI_CODART").toString(), "PLAQUE");
    // The digit comes from the numeric keypad and must find the article just as the upper row
    // would.
    key(w->DBG_ListArti, Qt::Key_3, Qt::KeypadModifier);
    EXPECT_EQ(w->DBD_TARTI->Recordset()->value("TARTI_CODART").toString(), "3M");
    key(w->DBG_ListArti, Qt::Key_S);
    EXPECT_EQ(w->DBD_TARTI->Recordset()->value("TARTI_CODART").toString(), "SA");
    key(w->DBG_ListArti, Qt::Key_Return);
    EXPECT_FALSE(w->FRM_ListArti->isVisible());
    EXPECT_EQ(shape(w.w.get()).first(), "1 SA F 0,00");
    // An article taken from the list is exploded exactly as a typed one: seven lines and the empty
    // one.
    EXPECT_EQ(w->lines().size(), 8u);
    EXPECT_EQ(w->DBG_NOMENC->ActiveRow(), 1);
    EXPECT_EQ(w->DBG_NOMENC->ActiveCol(), 4);
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(Nomenclature, ArticleListOpensAtTheTypedCodeAndFermerClosesItAsEscape)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    // A code typed but not confirmed as new stays in the cell: the list opens at it.
    boxes.expectMsgBox(QString::fromUtf8("Cet article n'existe pas.\n\rConfirmez-vous sa création ?"), ui::vbYes);
    typeIn(w.w.get(), 2, 1, "PA");
    w->DBG_NOMENC->SetActiveCell(2, 1);
    key(w->DBG_NOMENC, Qt::Key_F4);
    ASSERT_TRUE(w->FRM_ListArti->isVisible());
    // No article is called PA, so the list stands on the next code in order, PLAQUE.
    EXPECT_EQ(w->DBD_TARTI->Recordset()->value("TARTI_CODART").toString(), "PLAQUE");
    w->Cmd_FermerArti->click();
    kxtest::processEvents();
    EXPECT_FALSE(w->FRM_ListArti->isVisible());
    // The focus must be back in the grid, or the keys that follow would go to a hidden list.
    EXPECT_EQ(QApplication::focusWidget(), w->DBG_NOMENC);
    EXPECT_EQ(cell(w.w.get(), 2, 1), "PA");
}

// ---- Deleting and inserting lines ----------------------------------------------------------------

TEST_F(Nomenclature, DeletingAMadeArticleTakesItsDeeperLines)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    auto* raw = w.w.get();
    // New made article X with a component Y under it, then PLAQUE at level 1.
    boxes.expectMsgBox(QString::fromUtf8("Cet article n'existe pas.\n\rConfirmez-vous sa création ?"), ui::vbYes);
    typeIn(raw, 2, 1, "X");
    typeIn(raw, 3, 1, "F");
    // Return in column 9, the last price of the article, is what completes the line and opens the
    // next one.
    w->DBG_NOMENC->SetActiveCell(9, 1);
    key(w->DBG_NOMENC, Qt::Key_Return);
    ASSERT_EQ(w->lines().size(), 2u);
    // Level 2 is accepted because X is made and new; VIS then becomes its component.
    typeIn(raw, 1, 2, "2");
    typeIn(raw, 2, 2, "VIS");
    ASSERT_EQ(w->lines().size(), 3u);
    typeIn(raw, 1, 3, "1");
    typeIn(raw, 2, 3, "PLAQUE");
    EXPECT_EQ(shape(raw), QStringList({"1 X F", "2 VIS A 0,00", "1 PLAQUE A 0,00", ""}));

    // A line brought by nothing but typed: Shift+Delete asks, and No keeps everything.
    boxes.expectMsgBox("Confirmez-vous la suppression?", ui::vbNo).withStyle(ui::vbYesNo);
    w->DBG_NOMENC->SetActiveCell(2, 1);
    key(w->DBG_NOMENC, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(w->lines().size(), 4u);
    boxes.expectMsgBox("Confirmez-vous la suppression?", ui::vbYes);
    // The active cell has not moved since the No, so the same question is put for the same line.
    key(w->DBG_NOMENC, Qt::Key_Delete, Qt::ShiftModifier);
    // The deletion takes the line and those that follow it at a deeper level, here VIS at level 2,
    // and stops at PLAQUE, which is at level 1 again.
    EXPECT_EQ(shape(raw), QStringList({"1 PLAQUE A 0,00", ""}));
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(Nomenclature, ExplodedLinesCannotBeDeletedButTheirHeadTakesThemAll)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    typeIn(w.w.get(), 2, 1, "SA");
    // Row 4 is SB, brought by the explosion of SA. The key is ignored without a question, since
    // taking a part out would leave a bill different from the stored one.
    w->DBG_NOMENC->SetActiveCell(2, 4);
    key(w->DBG_NOMENC, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(w->lines().size(), 8u);
    EXPECT_TRUE(boxes.recorded().empty());
    boxes.expectMsgBox("Confirmez-vous la suppression?", ui::vbYes);
    // The head is the line the user typed, so it can go, and the six lines it brought go with it.
    w->DBG_NOMENC->SetActiveCell(4, 1);
    key(w->DBG_NOMENC, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(shape(w.w.get()), QStringList({""}));
}

TEST_F(Nomenclature, ShiftInsertOpensALineAbove)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    typeIn(w.w.get(), 2, 1, "PLAQUE");
    w->DBG_NOMENC->SetActiveCell(4, 1);
    key(w->DBG_NOMENC, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(shape(w.w.get()), QStringList({"", "1 PLAQUE A 0,00", ""}));
    // The inserted line is prepared for entry and does not take over the locks of the line it
    // pushed down.
    EXPECT_FALSE(locked(w.w.get(), 2, 1));
}

// ---- Saving -------------------------------------------------------------------------------------

TEST_F(Nomenclature, SaveWritesNewArticlesLinksAndNumberedOperations)
{
    NomenSuite suite;
    auto& a = app::applidev();
    // The save is called here without a window, so the stock database is opened before DB_Stock is
    // used.
    ASSERT_TRUE(A::Ouvre_Stock());
    // The parent of a line is the nearest line above with a level one less. X and SA go under H, Y
    // and the first S1 under X, and the two S5 at level 1 belong to H itself. The lines under SA
    // are not new and give nothing to write.
    fillWork(*suite.work(), {{1, "X", "F", 2, true, "Ensemble X"},
                             {2, "Y", "A", 3, true, "Pièce Y"},
                             {2, "S1", "M", 0, true, "Soudure"},
                             {1, "SA", "F", 5, true},
                             {2, "S1", "M", 0, false},
                             {2, "SB", "F", 2, false},
                             {3, "ECROU", "A", 3, false},
                             {1, "S5", "M", 0, true, "Montage"},
                             {1, "S5", "M", 0, true, "Montage"},
                             {1, "", "", 0, true}});
    // H already has operations 1 and 6: new ones take 11 and 16.
    data::RowWriter(*suite.production(), "TGAM").add(NomenSuite::op("H", 1, "S1", "a", 0, 0, ""));
    data::RowWriter(*suite.production(), "TGAM").add(NomenSuite::op("H", 6, "S1", "b", 0, 0, ""));
    // Numbers go up by 5 from the highest one present: 6 leads to 11 and then 16, while X, which
    // has no operation yet, starts at 1.
    const A::SaveCounts counts = A::Enreg_Nomenc(*a.DB_Loc, *a.DB_Stock, a.DB_Prod.get(), "H");
    // X and Y are created; SA already exists and gets no second record. The three links are H to
    // X, X to Y and H to SA.
    EXPECT_EQ(counts.articles, 2);
    EXPECT_EQ(counts.links, 3);
    EXPECT_EQ(counts.operations, 3);
    // A made article created here gets the sub-type SEM; for a bought one the sub-type stays Null.
    EXPECT_EQ(suite.rows(suite.stock(), "SELECT TARTI_CODART, TARTI_Type, TARTI_Sous_Type, TARTI_LIBART FROM TARTI "
                                        "WHERE TARTI_CODART IN ('X','Y') ORDER BY TARTI_CODART"),
              QStringList({"X|F|SEM|Ensemble X", QString::fromUtf8("Y|A|<null>|Pièce Y")}));
    EXPECT_EQ(suite.rows(suite.stock(), "SELECT TLIEN_PERE, TLIEN_FILS, TLIEN_QTEUNI, TLIEN_NUMORD FROM TLIEN "
                                        "WHERE TLIEN_PERE IN ('H','X') ORDER BY TLIEN_PERE, TLIEN_FILS"),
              QStringList({"H|SA|5|0", "H|X|2|0", "X|Y|3|0"}));
    EXPECT_EQ(suite.rows(suite.production(), "SELECT TGAM_Codart, TGAM_Vargam, TGAM_Numope, TGAM_CodSec, TGAM_Libope, "
                                             "TGAM_TmpPrep, TGAM_Note FROM TGAM WHERE TGAM_Codart IN ('H','X') "
                                             "ORDER BY TGAM_Codart, TGAM_Numope"),
              QStringList({"H|00|1|S1|a|0|", "H|00|6|S1|b|0|", "H|00|11|S5|Montage|0|", "H|00|16|S5|Montage|0|",
                           "X|00|1|S1|Soudure|0|"}));
    // Parents computed, the empty line gone, the lines marked as written.
    EXPECT_EQ(suite.rows(suite.work(), "SELECT TMP_Codart, TMP_Pere, TMP_NewLig FROM TMP_NOMENC ORDER BY TMP_NumLig"),
              QStringList({"X|H|0", "Y|X|0", "S1|X|0", "SA|H|0", "S1|SA|0", "SB|SA|0", "ECROU|SB|0", "S5|H|0",
                           "S5|H|0"}));

    // Saved again: nothing more, no operation numbered again.
    const A::SaveCounts again = A::Enreg_Nomenc(*a.DB_Loc, *a.DB_Stock, a.DB_Prod.get(), "H");
    // The first save cleared the new mark of the lines, which is what keeps a repeated save from
    // adding the operations again under new numbers.
    EXPECT_EQ(again.articles + again.links + again.operations, 0);
    // Four operations come from the suite, two were added to H above and three were saved.
    EXPECT_EQ(suite.count(suite.production(), "TGAM"), 4 + 2 + 3);
}

TEST_F(Nomenclature, ExistingLinkAndArticleAreLeftAsTheyAre)
{
    NomenSuite suite;
    auto& a = app::applidev();
    ASSERT_TRUE(A::Ouvre_Stock());
    // The link is stored with 9 while the line says 1, and the label differs as well, so an
    // overwrite of either would show.
    data::addRow(*suite.stock(), "TLIEN", NomenSuite::link("H", "VIS", 9));
    fillWork(*suite.work(), {{1, "VIS", "A", 1, true, "Autre libellé"}});
    const A::SaveCounts counts = A::Enreg_Nomenc(*a.DB_Loc, *a.DB_Stock, a.DB_Prod.get(), "H");
    EXPECT_EQ(counts.articles + counts.links, 0);
    EXPECT_EQ(suite.rows(suite.stock(), "SELECT TLIEN_QTEUNI FROM TLIEN WHERE TLIEN_PERE = 'H'"), QStringList({"9"}));
    EXPECT_EQ(suite.rows(suite.stock(), "SELECT TARTI_LIBART FROM TARTI WHERE TARTI_CODART = 'VIS'"), QStringList({"Vis"}));
}

TEST_F(Nomenclature, OnlyEmptyLinesWriteNothing)
{
    NomenSuite suite;
    auto& a = app::applidev();
    ASSERT_TRUE(A::Ouvre_Stock());
    // One line has nothing and the other a type without a code; both count as empty and are
    // removed from the work table.
    fillWork(*suite.work(), {{1, "", "", 0, true}, {2, "", "A", 0, true}});
    const int articles = suite.count(suite.stock(), "TARTI");
    const A::SaveCounts counts = A::Enreg_Nomenc(*a.DB_Loc, *a.DB_Stock, a.DB_Prod.get(), "H");
    EXPECT_EQ(counts.articles + counts.links + counts.operations, 0);
    EXPECT_EQ(suite.count(suite.work(), "TMP_NOMENC"), 0);
    EXPECT_EQ(suite.count(suite.stock(), "TARTI"), articles);
}

TEST_F(Nomenclature, ABillThatWouldContainItsOwnArticleIsRefusedWithNothingWritten)
{
    struct Case {
        const char* what;
        std::vector<WorkLine> lines;
        const char* component;
        const char* parent;
    };
    // The first three loops lie within the typed lines. The last one needs the stored bills too:
    // SA under ECROU looks harmless until SA is followed through SB back to ECROU.
    const std::vector<Case> cases = {
        {"the head under itself", {{1, "H", "F", 2, true}}, "H", "H"},
        {"the head under a new sub-assembly", {{1, "NEUF", "F", 1, true}, {2, "H", "F", 2, true}}, "H", "NEUF"},
        {"a sub-assembly under itself", {{1, "NEUF", "F", 1, true}, {2, "NEUF", "F", 2, true}}, "NEUF", "NEUF"},
        // SA holds SB, which holds ECROU: ECROU may not take SA.
        {"through the stored bills", {{1, "ECROU", "F", 1, true}, {2, "SA", "F", 1, true}}, "SA", "ECROU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New databases for each case, so that nothing from one refusal can affect the counts of
        // the next.
        NomenSuite suite;
        auto& a = app::applidev();
        ASSERT_TRUE(A::Ouvre_Stock());
        const int articles = suite.count(suite.stock(), "TARTI");
        const int links = suite.count(suite.stock(), "TLIEN");
        fillWork(*suite.work(), c.lines);
        try {
            A::Enreg_Nomenc(*a.DB_Loc, *a.DB_Stock, a.DB_Prod.get(), "H");
            // Reached when the save returns normally, which would mean that the loop was not
            // noticed.
            ADD_FAILURE() << "the loop was saved";
        } catch (const A::NomenclatureLoop& loop) {
            EXPECT_EQ(loop.component, QString::fromLatin1(c.component));
            EXPECT_EQ(loop.parent, QString::fromLatin1(c.parent));
        }
        EXPECT_EQ(suite.count(suite.stock(), "TARTI"), articles);
        EXPECT_EQ(suite.count(suite.stock(), "TLIEN"), links);
        // The lines stay to be saved once corrected.
        EXPECT_EQ(suite.rows(suite.work(), "SELECT count(*) FROM TMP_NOMENC WHERE TMP_NewLig <> 0"),
                  QStringList({QString::number(c.lines.size())}));
    }

    // The same article twice in one bill, under different parents, is no loop.
    NomenSuite suite;
    auto& a = app::applidev();
    ASSERT_TRUE(A::Ouvre_Stock());
    // SB is found under SA in the stored bill and under NEUF in the typed one. The branches do not
    // lead back to themselves, so the save accepts them and writes H to SA, H to NEUF, NEUF to SB
    // and NEUF to VIS.
    fillWork(*suite.work(), {{1, "SA", "F", 1, true}, {1, "NEUF", "F", 1, true}, {2, "SB", "F", 1, true},
                             {2, "VIS", "A", 2, true}});
    const A::SaveCounts counts = A::Enreg_Nomenc(*a.DB_Loc, *a.DB_Stock, a.DB_Prod.get(), "H");
    EXPECT_EQ(counts.links, 4);
}

TEST_F(Nomenclature, TheWindowRefusesALoopAndKeepsItsLines)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    // H is made but has no links yet, so typing it as a component brings this message first; the
    // loop itself is found at the save.
    boxes.expectMsgBox(QString::fromUtf8("H sans décomposition!"));
    typeIn(w.w.get(), 2, 1, "H");   // the head article under itself
    typeIn(w.w.get(), 4, 1, "2");
    ASSERT_EQ(w->line(1).text(A::ColCodart), "H");
    // The order matters: the user confirms the save, and the loop is reported after that.
    boxes.expectMsgBox(QString::fromUtf8("Les données de nomenclature et de gamme vont être enregistrées."), ui::vbYes);
    boxes.expectMsgBox("Attention, nomenclature bouclante entre H et H");
    key(w.w.get(), Qt::Key_F10);
    EXPECT_EQ(boxes.pending(), 0u);
    // A window that had closed would leave this null, and the lines below would then use it.
    ASSERT_NE(w.w.get(), nullptr);
    EXPECT_EQ(w->end(), FCREANOM::End::Open);
    EXPECT_EQ(w->line(1).text(A::ColCodart), "H");
    EXPECT_EQ(suite.rows(suite.stock(), "SELECT * FROM TLIEN WHERE TLIEN_PERE = 'H'"), QStringList());
}

// The save run by a child of this program killed at a disk sync (support/sync_kill.h): the files
// of the folder it is given, opened afresh as the program opens them.
TEST(NomenclatureKilled, Child)
{
    // In a normal run there is no folder to work on, so the test skips itself and does its work
    // when the kill test starts it as a child.
    if (!kxtest::inSyncRun())
        GTEST_SKIP() << "run by the kill test below";
    const QString folder = kxtest::syncRunArgument() + QLatin1Char('/');
    auto stock = db::DBEngine::OpenDatabase(folder + QStringLiteral("BRELANCO.MDB"));
    auto production = db::DBEngine::OpenDatabase(folder + QStringLiteral("PROD.MDB"));
    auto work = db::DBEngine::OpenDatabase(folder + QStringLiteral("BDLOC.MDB"));
    A::Enreg_Nomenc(*work, *stock, production.get(), "H");
}

TEST_F(Nomenclature, SaveKilledAtAnySyncLeavesTheThreeFilesAllBeforeOrAllAfter)
{
    NomenSuite suite;
    // The four lines touch the three files at once: two articles and two links in the stock, two
    // operations in production, and the marks of the lines in the work file.
    fillWork(*suite.work(), {{1, "X", "F", 2, true, "Ensemble X"},
                             {2, "Y", "A", 3, true, "Pièce Y"},
                             {2, "S1", "M", 0, true, "Soudure"},
                             {1, "S5", "M", 0, true, "Montage"}});
    QTemporaryDir scratch;
    const QString pristine = scratch.filePath(QStringLiteral("pristine"));
    QDir().mkpath(pristine);
    const QStringList files = {QStringLiteral("BRELANCO.MDB"), QStringLiteral("PROD.MDB"), QStringLiteral("BDLOC.MDB")};
    const QStringList from = {suite.stock()->Name(), suite.production()->Name(), suite.work()->Name()};
    // Taken before the first save and not written to afterwards, so that the runs below start from
    // the same state.
    for (int i = 0; i < files.size(); ++i)
        ASSERT_TRUE(QFile::copy(from[i], pristine + QLatin1Char('/') + files[i]));
    auto fresh = [&](const QString& name) {
        const QString folder = scratch.filePath(name);
        QDir().mkpath(folder);
        for (const QString& f : files)
            EXPECT_TRUE(QFile::copy(pristine + QLatin1Char('/') + f, folder + QLatin1Char('/') + f));
        return folder;
    };
    // Articles, links, operations and lines still to save, each file read alone (the work file
    // first: its half of the save must not outlive the others').
    auto state = [](const QString& folder) {
        auto one = [&](const QString& file, const QString& sql) {
            auto base = db::DBEngine::OpenDatabase(folder + QLatin1Char('/') + file);
            return base->OpenRecordset(sql, db::dbOpenSnapshot)->value(0).toString();
        };
        const QString pending = one(QStringLiteral("BDLOC.MDB"), QStringLiteral("SELECT COUNT(*) FROM TMP_NOMENC WHERE TMP_NewLig <> 0"));
        const QString operations = one(QStringLiteral("PROD.MDB"), QStringLiteral("SELECT COUNT(*) FROM TGAM"));
        const QString articles = one(QStringLiteral("BRELANCO.MDB"), QStringLiteral("SELECT COUNT(*) FROM TARTI"));
        const QString links = one(QStringLiteral("BRELANCO.MDB"), QStringLiteral("SELECT COUNT(*) FROM TLIEN"));
        return QStringList{articles, links, operations, pending}.join(QLatin1Char(' '));
    };
    // The counts are articles, links, operations and lines still to save. X and Y take the
    // articles from 11 to 13, H to X and X to Y the links from 6 to 8, S1 and S5 the operations
    // from 4 to 6, and the four waiting lines go to 0.
    const QString before = QStringLiteral("11 6 4 4"), after = QStringLiteral("13 8 6 0");
    ASSERT_EQ(state(pristine), before);

    const QString whole = fresh(QStringLiteral("whole"));
    // Asking for sync 0 kills nothing: the child ends normally and reports how many syncs a whole
    // save makes, which sets the length of the loop below.
    const kxtest::SyncRun counted = kxtest::runKilledAtSync("NomenclatureKilled.Child", 0, whole);
    ASSERT_EQ(counted.exitCode, 0);
    // With no sync counted the loop would not run and the test would pass without having killed
    // anything.
    ASSERT_GT(counted.syncs, 0);
    EXPECT_EQ(state(whole), after);
    for (int n = 1; n <= counted.syncs; ++n) {
        SCOPED_TRACE(n);
        const QString folder = fresh(QStringLiteral("kill%1").arg(n));
        // The child must really have been killed; a run that finished would give the state after
        // the save and prove nothing about sync n.
        ASSERT_TRUE(kxtest::runKilledAtSync("NomenclatureKilled.Child", n, folder).killed);
        const QString found = state(folder);
        // A mixed state, such as new articles with lines still waiting or operations without their
        // links, matches neither text and fails with the counts found.
        EXPECT_TRUE(found == before || found == after) << found.toStdString();
    }
}

TEST_F(Nomenclature, FailureInTheProductionDatabaseLeavesNothingWritten)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    auto* raw = w.w.get();
    boxes.expectMsgBox(QString::fromUtf8("Cet article n'existe pas.\n\rConfirmez-vous sa création ?"), ui::vbYes);
    typeIn(raw, 2, 1, "NEUF");
    typeIn(raw, 6, 1, "Nouvel article");
    // Return in column 9 completes the article and opens row 2 for the operation.
    w->DBG_NOMENC->SetActiveCell(9, 1);
    key(w->DBG_NOMENC, Qt::Key_Return);
    // An operation whose section code is longer than the routing keeps.
    w->DBG_NOMENC->SetActiveCell(2, 2);
    key(w->DBG_NOMENC, Qt::Key_F6);
    typeIn(raw, 2, 2, "S1LONGCODE");
    ASSERT_TRUE(w->FRM_ListSec->isVisible());
    // Escape closes the list and leaves the long code in the cell, so the save meets it.
    key(w->DBG_ListSec, Qt::Key_Escape);
    ScriptedDialogs saving;
    saving.answerUnexpectedWith(ui::vbOK);
    saving.expectMsgBox(QString::fromUtf8("Les données de nomenclature et de gamme vont être enregistrées."), ui::vbYes)
        .withStyle(ui::vbYesNo);
    // The start of the message is compared; the text of the error that follows it is left free.
    saving.expectMsgBox("Cmd_Update Err. 3163: ").containing();
    w->Cmd_Update_Click();
    EXPECT_EQ(saving.pending(), 0u);
    EXPECT_EQ(w->end(), FCREANOM::End::Open);
    // The new article and its link belong to the stock database, not the one that failed, and they
    // must be gone as well.
    EXPECT_TRUE(suite.row(suite.stock(), "TARTI", "TARTI_CODART", "NEUF").isEmpty());
    EXPECT_EQ(suite.rows(suite.stock(), "SELECT * FROM TLIEN WHERE TLIEN_PERE = 'H'"), QStringList());
    EXPECT_EQ(suite.rows(suite.production(), "SELECT * FROM TGAM WHERE TGAM_Codart = 'NEUF'"), QStringList());
}

TEST_F(Nomenclature, SaveFromTheWindowWritesTheGridAndCloses)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    Opened w;
    auto* raw = w.w.get();
    boxes.expectMsgBox(QString::fromUtf8("Cet article n'existe pas.\n\rConfirmez-vous sa création ?"), ui::vbYes);
    typeIn(raw, 2, 1, "NEUF");
    typeIn(raw, 3, 1, "F");
    typeIn(raw, 4, 1, "2");
    typeIn(raw, 5, 1, "UN");
    typeIn(raw, 6, 1, "Nouvel article");
    // Typed with a comma as the locale wants it, and expected as the number 12.5 in the table.
    typeIn(raw, 7, 1, "12,5");
    typeIn(raw, 8, 1, "20");
    typeIn(raw, 9, 1, "25");
    key(w->DBG_NOMENC, Qt::Key_Return);
    ASSERT_EQ(w->lines().size(), 2u);
    // Level 2 puts the operation under NEUF; at level 1 it would be saved for H.
    typeIn(raw, 1, 2, "2");
    w->DBG_NOMENC->SetActiveCell(2, 2);
    key(w->DBG_NOMENC, Qt::Key_F6);
    // The section also supplies the operation's label, Peinture, which is saved with it although
    // nobody types it.
    typeIn(raw, 2, 2, "S2");
    // Column 12, the time per piece, is left alone and is stored as 0.
    typeIn(raw, 11, 2, "1,5");
    typeIn(raw, 13, 2, "Note");
    boxes.expectMsgBox(QString::fromUtf8("Les données de nomenclature et de gamme vont être enregistrées."), ui::vbYes);
    FCREANOM::End end = FCREANOM::End::Open;
    // The way the window ended is noted while it is finishing, because it no longer exists when
    // the key call returns.
    QObject::connect(w.w.get(), &QDialog::finished, [&] { end = w->end(); });
    key(w.w.get(), Qt::Key_F10);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(end, FCREANOM::End::Saved);
    EXPECT_EQ(w.w.get(), nullptr);   // closed
    EXPECT_EQ(suite.rows(suite.stock(), "SELECT TARTI_Type, TARTI_Sous_Type, TARTI_UNST_LIB, TARTI_LIBART, TARTI_PMP, "
                                        "TARTI_PVU1, TARTI_PVU2 FROM TARTI WHERE TARTI_CODART = 'NEUF'"),
              QStringList({"F|SEM|UN|Nouvel article|12.5|20|25"}));
    EXPECT_EQ(suite.rows(suite.stock(), "SELECT TLIEN_PERE, TLIEN_QTEUNI FROM TLIEN WHERE TLIEN_FILS = 'NEUF'"),
              QStringList({"H|2"}));
    EXPECT_EQ(suite.rows(suite.production(), "SELECT TGAM_Numope, TGAM_CodSec, TGAM_Libope, TGAM_TmpPrep, TGAM_TmpPie, "
                                             "TGAM_Note FROM TGAM WHERE TGAM_Codart = 'NEUF'"),
              QStringList({"1|S2|Peinture|1.5|0|Note"}));
}

TEST_F(Nomenclature, CancelAsksAndQuitDoesNotAndNeitherWrites)
{
    NomenSuite suite;
    ScriptedDialogs boxes(ui::vbOK);
    const int articles = suite.count(suite.stock(), "TARTI");
    {
        Opened w;
        typeIn(w.w.get(), 2, 1, "PLAQUE");
        boxes.expectMsgBox("Abandonner la décomposition de l'article ?", ui::vbNo).withStyle(ui::vbYesNo);
        w->Cmd_Annul->click();
        // After a No the window is still open, so the same button can be pressed again and
        // answered with Yes.
        EXPECT_EQ(w->end(), FCREANOM::End::Open);
        boxes.expectMsgBox("Abandonner la décomposition de l'article ?", ui::vbYes);
        w->Cmd_Annul->click();
        EXPECT_EQ(w->end(), FCREANOM::End::Cancelled);
    }
    // The lines typed stay in the work table until the next decomposition.
    EXPECT_EQ(suite.rows(suite.work(), "SELECT TMP_Codart FROM TMP_NOMENC WHERE TMP_Codart IS NOT NULL"),
              QStringList({"PLAQUE"}));
    {
        Opened w;
        // No box is expected here, so quitting without a question is part of what is checked.
        w->Cmd_Quitter->click();
        EXPECT_EQ(w->end(), FCREANOM::End::Quit);
    }
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(suite.count(suite.stock(), "TARTI"), articles);
    // Neither way out may leave a link under H, even though PLAQUE was a complete line when the
    // first window was cancelled.
    EXPECT_EQ(suite.rows(suite.stock(), "SELECT * FROM TLIEN WHERE TLIEN_PERE = 'H'"), QStringList());
}

}  // namespace
