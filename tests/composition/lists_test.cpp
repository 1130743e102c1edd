// The composition's lists: what the four tabs show, the type-ahead and the supplier jump, the picks
// and what they hand to the entry line, the tariff list's tools, the section and option picks, the
// entry-line layout of each tab, and the lists in the window on a 1280x1024 screen.
#include "lists_fixture.h"

#include "data/databases.h"
#include "startup/FARTINFOS.h"

#include "platform/ui/app.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/formats.h"
#include "services/wait.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using kxtest::ListsTest;

namespace {
const QString kIntrouvable = QStringLiteral("Erreur interne : article introuvable : ");
}

// ---- What the lists show --------------------------------------------------------------------

TEST_F(ListsTest, TheArticleListShowsArticlesInServiceWithTheirStockAndTheUserLabels)
{
    auto* c = open();
    EXPECT_EQ(c->SST_PROD->currentIndex(), 1) << "the first activation shows the stock articles";
    for (int t = 0; t < 4; ++t)
        EXPECT_TRUE(c->SST_PROD->isTabEnabled(t)) << t;
    ui::BoundGrid* g = c->DBG_ARTI;
    ASSERT_EQ(g->totalRows(), 6) << "the deactivated article is left out";
    QStringList codes;
    for (int r = 1; r <= 6; ++r) {
        g->setCol(1);
        g->setRow(r);
        codes << g->Text();
    }
    EXPECT_EQ(codes, (QStringList{"AA1", "AB10", "ab20", "AC01", "B100", "Z9"})) << "code order, case ignored";
    // Headers: the stock product's labels; a column without a label is hidden.
    EXPECT_EQ(g->ColHeaderText(7), QStringLiteral("Couleur"));
    EXPECT_TRUE(g->ColHidden(8));
    EXPECT_EQ(g->ColHeaderText(9), QStringLiteral("Matière"));
    EXPECT_FALSE(g->ColHidden(9));
    EXPECT_EQ(g->ColHeaderText(4), QStringLiteral("En stock"));
    EXPECT_EQ(g->ColHeaderText(12), QStringLiteral("Infos techniques (clic droit)"));
    // En stock: reserved plus available, three decimals with the workstation's separator.
    const QChar sep = services::decimalSeparator();
    g->setCol(4);
    g->setRow(2);
    EXPECT_EQ(g->Text(), QStringLiteral("5") + sep + QStringLiteral("500"));
    g->setRow(3);
    EXPECT_EQ(g->Text(), QStringLiteral("1") + sep + QStringLiteral("000")) << "an empty reserved quantity counts 0";

    // The tariff and section lists are read when their tab first shows.
    EXPECT_FALSE(c->DBD_TTRF->Recordset());
    EXPECT_FALSE(c->DBD_TSEC->Recordset());
    c->SST_PROD->setCurrentIndex(3);
    ASSERT_TRUE(c->DBD_TTRF->Recordset());
    // The tariff list: non-stock lines only, by supplier then reference; hidden columns 7 to 10.
    ui::BoundGrid* t = c->DBG_TTRF;
    ASSERT_EQ(t->totalRows(), 6);
    QStringList refs;
    for (int r = 1; r <= 6; ++r) {
        t->setCol(3);
        t->setRow(r);
        refs << t->Text();
    }
    EXPECT_EQ(refs, (QStringList{"R-100", "R-200", "A1", "K7", "C3", "X9"}));
    for (int col = 7; col <= 10; ++col)
        EXPECT_TRUE(t->ColHidden(col)) << col;
    t->setCol(4);
    t->setRow(1);
    EXPECT_EQ(t->Text(), QStringLiteral("20") + sep + QStringLiteral("000"));
    c->SST_PROD->setCurrentIndex(2);   // the sections are read when their tab shows
    EXPECT_EQ(c->DBG_TSEC->totalRows(), 2);
    EXPECT_EQ(c->DBG_PRO->totalRows(), 2);
}

// A row without a code gets no stock, and the stock column is only computed once the composition
// is ready.
TEST_F(ListsTest, TheStockColumnWaitsForTheCompositionAndSkipsRowsWithoutCode)
{
    stock->Execute(QStringLiteral("INSERT INTO TARTI (TARTI_CODART, TARTI_LIBART, TARTI_QTEDISP, TARTI_Desactive) VALUES ('', 'Sans code', 4, 0)"));
    auto* c = open();
    ui::BoundGrid* g = c->DBG_ARTI;
    g->setCol(1);
    g->setRow(1);
    ASSERT_EQ(g->Text(), QString());
    g->setCol(4);
    EXPECT_EQ(g->Text(), QString());
    c->Fl_Init = false;
    g->refillRows();
    g->setRow(2);
    EXPECT_EQ(g->Text(), QString());
}

// Missing files: the message, the tab unavailable; the window goes on. Without the stock
// database the window opens on the first tab it can show.
TEST_F(ListsTest, AMissingDatabaseFileMakesItsTabUnavailable)
{
    auto& a = app::applidev();
    a.Mdb_Achat = QStringLiteral("ABSENT.MDB");
    a.Rep_Stock.clear();
    boxes.expectMsgBox(QStringLiteral("Le fichier ") + a.Rep_Achat + QStringLiteral("ABSENT.MDB n'est pas accessible."));
    auto* c = open();
    EXPECT_FALSE(c->SST_PROD->isTabEnabled(1));
    EXPECT_FALSE(c->SST_PROD->isTabEnabled(3));
    EXPECT_TRUE(c->SST_PROD->isTabEnabled(2));
    EXPECT_EQ(c->SST_PROD->currentIndex(), 0);
    EXPECT_TRUE(c->DBD_TTRF->DatabaseName().isEmpty());
    EXPECT_FALSE(c->Cmd_Images->isVisible()) << "the images button goes with any tab but the articles";
}

// ---- Type-ahead and jump --------------------------------------------------------------------

TEST_F(ListsTest, TypingInTheArticleListFindsTheFirstCodeNotBelowWhatWasTyped)
{
    auto* c = open();
    c->DBG_ARTI->setFocus();
    kxtest::processEvents();
    struct Step { int key; QString text; Qt::KeyboardModifiers mods; QString buffer; QString code; };
    const Step steps[] = {
        {Qt::Key_A, "a", Qt::NoModifier, "A", "AA1"},
        {Qt::Key_B, "b", Qt::NoModifier, "AB", "AB10"},
        {Qt::Key_2, "2", Qt::KeypadModifier, "AB2", "ab20"},          // keypad digit, lower-case code
        {Qt::Key_Backspace, "", Qt::NoModifier, "AB", "AB10"},
        {Qt::Key_Z, "z", Qt::NoModifier, "ABZ", "AC01"},
        {Qt::Key_Escape, "", Qt::NoModifier, "", "AC01"},              // emptied, the list stays
        {Qt::Key_Backspace, "", Qt::NoModifier, "", "AC01"},           // nothing to remove
        {Qt::Key_Z, "z", Qt::NoModifier, "Z", "Z9"},
        {Qt::Key_Z, "z", Qt::NoModifier, "ZZ", "Z9"},                  // above every code: the last
        {Qt::Key_Escape, "", Qt::NoModifier, "", "Z9"},
        {Qt::Key_B, "B", Qt::ShiftModifier, "B", "B100"},
        {Qt::Key_1, "1", Qt::NoModifier, "B1", "B100"},
    };
    for (const Step& s : steps) {
        kxtest::ListsTest::key(c->DBG_ARTI, s.key, s.text, s.mods);
        EXPECT_EQ(c->CTX_BufferArti->text(), s.buffer) << s.buffer.toStdString();
        EXPECT_EQ(current(c->DBD_TARTI, "TARTI_CODART"), s.code) << s.buffer.toStdString();
        EXPECT_EQ(c->DBG_ARTI->ActiveRow(), c->DBD_TARTI->Recordset()->AbsolutePosition() + 1) << "the grid follows";
    }
    EXPECT_EQ(ui::mousePointer(), ui::vbDefault);
    // Other keys keep their ordinary behaviour: the arrow moves the list.
    kxtest::ListsTest::key(c->DBG_ARTI, Qt::Key_Up);
    EXPECT_EQ(c->DBG_ARTI->ActiveRow(), 4);
    // The focus coming back to the list empties the search box without moving the list.
    c->CTX_BufferArti->setText(QStringLiteral("Z"));
    c->CTX_BufferArti->setFocus();
    kxtest::processEvents();
    c->DBG_ARTI->setFocus();
    kxtest::processEvents();
    EXPECT_EQ(c->CTX_BufferArti->text(), QString());
    EXPECT_EQ(current(c->DBD_TARTI, "TARTI_CODART"), QStringLiteral("Z9"));
    // Typed straight into the box, a quote is only a character of the code sought.
    c->CTX_BufferArti->setText(QStringLiteral("A'"));
    EXPECT_EQ(current(c->DBD_TARTI, "TARTI_CODART"), QStringLiteral("AA1"));
}

// Sorted by another column, the list is searched in the order it shows: the first row, from the
// top, whose code is not below the typed text.
TEST_F(ListsTest, TypingInAReSortedArticleListFollowsTheListsOwnOrder)
{
    stock->Execute(QStringLiteral("UPDATE TARTI SET TARTI_CODART = 'ÉA1' WHERE TARTI_CODART = 'Z9'"));
    auto* c = open();
    c->DBG_ARTI->SetActiveCell(2, 1);
    c->Cmd_Op_ListeArti[2]->click();   // by designation: Boulon, Écrou, Rondelle, Tôle, Vis, Zinc
    c->DBG_ARTI->setFocus();
    kxtest::processEvents();
    kxtest::ListsTest::key(c->DBG_ARTI, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(current(c->DBD_TARTI, "TARTI_CODART"), QStringLiteral("B100"));
    kxtest::ListsTest::key(c->DBG_ARTI, Qt::Key_Escape);
    kxtest::ListsTest::key(c->DBG_ARTI, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(current(c->DBD_TARTI, "TARTI_CODART"), QStringLiteral("AB10"));
    // Back in code order, an accented code is ordered as the database orders it (É with E).
    c->Cmd_Op_ListeArti[3]->click();
    c->DBG_ARTI->setFocus();
    kxtest::processEvents();
    c->CTX_BufferArti->setText(QStringLiteral("E"));
    EXPECT_EQ(current(c->DBD_TARTI, "TARTI_CODART"), QStringLiteral("ÉA1"));
    c->CTX_BufferArti->setText(QStringLiteral("C"));
    EXPECT_EQ(current(c->DBD_TARTI, "TARTI_CODART"), QStringLiteral("ÉA1"));
    c->CTX_BufferArti->setText(QStringLiteral("F"));
    EXPECT_EQ(current(c->DBD_TARTI, "TARTI_CODART"), QStringLiteral("ÉA1")) << "nothing at or above F: the last row";
}

TEST_F(ListsTest, TheReferenceColumnSearchesAndTheOtherColumnsJumpToASupplier)
{
    auto* c = open();
    c->SST_PROD->setCurrentIndex(3);
    c->DBG_TTRF->setFocus();
    c->DBG_TTRF->SetActiveCell(2, 1);
    kxtest::processEvents();
    // Designation column: one key, one jump, the search box untouched.
    kxtest::ListsTest::key(c->DBG_TTRF, Qt::Key_C, QStringLiteral("c"));
    EXPECT_EQ(current(c->DBD_TTRF, "TTRF_CODFOURN").toUpper(), QStringLiteral("DELTA"));
    EXPECT_EQ(current(c->DBD_TTRF, "TTRF_REFFOURN"), QStringLiteral("C3")) << "suppliers compare without case";
    kxtest::ListsTest::key(c->DBG_TTRF, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(current(c->DBD_TTRF, "TTRF_REFFOURN"), QStringLiteral("A1")) << "each key jumps anew, from the top";
    kxtest::ListsTest::key(c->DBG_TTRF, Qt::Key_Z, QStringLiteral("z"));
    EXPECT_EQ(current(c->DBD_TTRF, "TTRF_REFFOURN"), QStringLiteral("X9")) << "past every supplier: the last line";
    EXPECT_EQ(c->CTX_BufferTTRF->text(), QString());
    EXPECT_EQ(ui::mousePointer(), ui::vbDefault);
    // While a jump runs (the hourglass), keys are swallowed and do nothing.
    ui::setMousePointer(ui::vbHourglass);
    kxtest::ListsTest::key(c->DBG_TTRF, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(current(c->DBD_TTRF, "TTRF_REFFOURN"), QStringLiteral("X9"));
    ui::setMousePointer(ui::vbDefault);

    // Reference column: the search box grows; the first line, in supplier order, whose
    // reference is not below it.
    c->DBG_TTRF->SetActiveCell(3, 1);
    kxtest::ListsTest::key(c->DBG_TTRF, Qt::Key_K, QStringLiteral("k"));
    EXPECT_EQ(c->CTX_BufferTTRF->text(), QStringLiteral("K"));
    EXPECT_EQ(current(c->DBD_TTRF, "TTRF_REFFOURN"), QStringLiteral("R-100")) << "ACME's R-100 comes first";
    kxtest::ListsTest::key(c->DBG_TTRF, Qt::Key_Escape);
    EXPECT_EQ(c->CTX_BufferTTRF->text(), QString());
    EXPECT_EQ(current(c->DBD_TTRF, "TTRF_REFFOURN"), QStringLiteral("R-100"));
    // A tab change empties the article box only.
    c->CTX_BufferTTRF->setText(QStringLiteral("X"));
    c->CTX_BufferArti->setText(QStringLiteral("A"));
    c->SST_PROD->setCurrentIndex(1);
    EXPECT_EQ(c->CTX_BufferArti->text(), QString());
    EXPECT_EQ(c->CTX_BufferTTRF->text(), QStringLiteral("X"));
}

// A list without rows: typing only changes the search box.
TEST_F(ListsTest, TypingInAnEmptyListOnlyChangesTheSearchBox)
{
    stock->Execute(QStringLiteral("DELETE FROM TARTI"));
    achat->Execute(QStringLiteral("DELETE FROM TTRF"));
    auto* c = open();
    c->DBG_ARTI->setFocus();
    kxtest::ListsTest::type(c->DBG_ARTI, QStringLiteral("AB"));
    EXPECT_EQ(c->CTX_BufferArti->text(), QStringLiteral("AB"));
    c->SST_PROD->setCurrentIndex(3);
    c->DBG_TTRF->setFocus();
    kxtest::ListsTest::key(c->DBG_TTRF, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(c->DBG_TTRF->MaxRows(), 0);
    EXPECT_TRUE(boxes.recorded().empty());
}

// ---- Picks ------------------------------------------------------------------------------------

TEST_F(ListsTest, PickingAnArticleHandsItsCodeToTheEntryLine)
{
    auto* c = open();
    // Double-click on the header row: nothing.
    emit c->DBG_ARTI->DblClick(1, 0);
    EXPECT_TRUE(c->positions.isEmpty());
    // Double-click on a row: the code sought, the article loaded, quantity 0 with the focus.
    c->field("CTX_QTE")->setText(QStringLiteral("7"));
    emit c->DBG_ARTI->DblClick(2, 3);
    EXPECT_EQ(c->positions, QStringList{QStringLiteral("ab20")});
    EXPECT_EQ(c->initArti, 1);
    EXPECT_EQ(c->articleCharge, QStringLiteral("ab20"));
    EXPECT_EQ(c->field("CTX_QTE")->text(), QStringLiteral("0"));
    EXPECT_TRUE(c->field("CTX_QTE")->hasFocus());
    // Enter on the active cell picks it.
    c->DBG_ARTI->setFocus();
    c->DBG_ARTI->SetActiveCell(1, 5);
    kxtest::ListsTest::key(c->DBG_ARTI, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(c->articleCharge, QStringLiteral("B100"));
    EXPECT_EQ(c->initArti, 2);
}

TEST_F(ListsTest, AnArticleGoneFromTheStockIsReportedAndNothingIsLoaded)
{
    auto* c = open();
    stock->Execute(QStringLiteral("DELETE FROM TARTI WHERE TARTI_CODART = 'AC01'"));
    boxes.expectMsgBox(kIntrouvable + QStringLiteral("AC01")).withStyle(ui::vbOKOnly);
    c->DBG_ARTI_DblClick(1, 4);
    EXPECT_EQ(c->initArti, 0);
}

TEST_F(ListsTest, PickingATariffLineHandsItsRowAndTheRowReadsBackByFieldName)
{
    auto* c = open();
    c->SST_PROD->setCurrentIndex(3);
    emit c->DBG_TTRF->DblClick(1, 0);
    EXPECT_TRUE(c->lignesTarif.isEmpty());
    emit c->DBG_TTRF->DblClick(2, 4);
    EXPECT_EQ(c->lignesTarif, QList<int>{4});
    EXPECT_EQ(c->field("CTX_QTE")->text(), QStringLiteral("0"));
    c->DBG_TTRF->setFocus();
    c->DBG_TTRF->SetActiveCell(2, 2);
    kxtest::ListsTest::key(c->DBG_TTRF, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(c->lignesTarif, (QList<int>{4, 2}));
    // The entry line reads the row it was handed by field name, shown or hidden columns alike, and
    // a field the list does not show from the row's record.
    EXPECT_EQ(c->valeurTarif(4, QStringLiteral("TTRF_REFFOURN")).toString(), QStringLiteral("K7"));
    EXPECT_EQ(c->valeurTarif(4, QStringLiteral("ttrf_libart")).toString(), QStringLiteral("L'outil 50% acier"));
    EXPECT_DOUBLE_EQ(c->valeurTarif(4, QStringLiteral("TTRF_PrixVen")).toDouble(), 8.0);
    EXPECT_EQ(c->valeurTarif(4, QStringLiteral("TTRF_Memo")).toString(), QStringLiteral("Mémo K7"));
    EXPECT_EQ(c->valeurTarif(4, QStringLiteral("TTRF_UN")).toString(), QStringLiteral("U"));
    EXPECT_EQ(c->valeurTarif(4, QStringLiteral("TTRF_CODART")).toString(), QStringLiteral("*"));
    EXPECT_FALSE(c->valeurTarif(99, QStringLiteral("TTRF_REFFOURN")).isValid());
    EXPECT_FALSE(c->valeurTarif(4, QStringLiteral("TTRF_INCONNU")).isValid());
}

// A reference typed in the code field is sought on the rows the list shows (row 1 its first line,
// under the header): in the list's own order, in an order the table does not give (a supplier
// written in small letters), and once the user sorted the list otherwise.
TEST_F(ListsTest, ATypedReferenceIsFoundOnTheRowThatShowsIt)
{
    auto* c = open();
    c->SST_PROD->setCurrentIndex(3);
    auto reference = [&](int row) {
        c->DBG_TTRF->setCol(3);
        c->DBG_TTRF->setRow(row);
        return c->DBG_TTRF->Text();
    };
    struct Cas {
        const char* reference;
        int row;
    };
    auto verifie = [&](std::initializer_list<Cas> cas) {
        for (const Cas& k : cas) {
            SCOPED_TRACE(k.reference);
            const int row = c->chercheTarif(QString::fromUtf8(k.reference));
            EXPECT_EQ(row, k.row);
            if (row > 0)
                EXPECT_EQ(reference(row).compare(QString::fromUtf8(k.reference), Qt::CaseInsensitive), 0);
        }
    };
    verifie({{"R-100", 1}, {"r-200", 2}, {"A1", 3}, {"K7", 4}, {"C3", 5}, {"X9", 6}, {"S-1", -1}, {"INCONNU", -1}});

    // Typed and left: the row goes to the entry line, without the creation offer.
    field("CTX_CODART")->setText(QStringLiteral("k7"));
    c->CTX_CODART_LostFocus();
    EXPECT_EQ(c->lignesTarif, QList<int>{4});

    c->DBG_TTRF->SetActiveCell(3, 1);
    c->Cmd_Op_ListeNonRef[2]->click();
    verifie({{"A1", 1}, {"C3", 2}, {"K7", 3}, {"R-100", 4}, {"X9", 6}});
    EXPECT_EQ(boxes.pending(), 0u);
}

// ---- The tariff list's tools ------------------------------------------------------------------

TEST_F(ListsTest, TheTariffToolsSelectSearchSortAndRestore)
{
    auto* c = open();
    c->SST_PROD->setCurrentIndex(3);
    const QString initial = c->DBD_TTRF->RecordSource();
    auto refs = [&] {
        QStringList out;
        for (int r = 1; r <= c->DBG_TTRF->totalRows(); ++r) {
            c->DBG_TTRF->setCol(3);
            c->DBG_TTRF->setRow(r);
            out << c->DBG_TTRF->Text();
        }
        return out;
    };

    // Select on the supplier column: a prefix, case ignored, the non-stock restriction kept.
    c->DBG_TTRF->SetActiveCell(1, 1);
    boxes.expectInputBox(QStringLiteral("Critère de sélection (Fournisseur) : "), QStringLiteral("  de "));
    c->Cmd_Op_ListeNonRef[0]->click();
    EXPECT_EQ(refs(), (QStringList{"C3", "X9"}));
    EXPECT_EQ(c->DBD_TTRF->Tag(), initial);
    EXPECT_EQ(c->DBG_TTRF->ActiveCol(), 1);

    // A second selection, on the designation, replaces the first; a quote and a % are characters.
    c->DBG_TTRF->SetActiveCell(2, 1);
    boxes.expectInputBox(QStringLiteral("Critère de sélection (Désignation) : "), QStringLiteral("L'outil 50%"));
    c->Cmd_Op_ListeNonRef[0]->click();
    EXPECT_EQ(refs(), QStringList{"K7"});
    boxes.expectInputBox(QStringLiteral("Critère de sélection (Désignation) : "), QStringLiteral("%"));
    c->Cmd_Op_ListeNonRef[0]->click();
    EXPECT_EQ(refs(), QStringList{}) << "% matches only a designation that begins with %";
    boxes.expectInputBox(QStringLiteral("Critère de sélection (Désignation) : "), QStringLiteral("x' OR 'a'='a"));
    c->Cmd_Op_ListeNonRef[0]->click();
    EXPECT_EQ(refs(), QStringList{}) << "a typed quote cannot change the condition";
    boxes.expectInputBox(QStringLiteral("Critère de sélection (Désignation) : "), QString());
    c->Cmd_Op_ListeNonRef[0]->click();
    EXPECT_EQ(refs().size(), 6) << "an empty answer keeps every line with a designation";
    c->DBG_TTRF->SetActiveCell(6, 1);
    boxes.expectInputBox(QStringLiteral("Critère de sélection (Délai (j)) : "), QString());
    c->Cmd_Op_ListeNonRef[0]->click();
    EXPECT_EQ(refs(), QStringList{}) << "lines without a delay are left out";
    c->DBG_TTRF->SetActiveCell(2, 1);
    boxes.expectInputBox(QStringLiteral("Critère de sélection (Désignation) : "), QString());
    c->Cmd_Op_ListeNonRef[0]->click();

    // Sort on the reference keeps the selection and replaces the order.
    c->DBG_TTRF->SetActiveCell(3, 1);
    c->Cmd_Op_ListeNonRef[2]->click();
    EXPECT_EQ(refs(), (QStringList{"A1", "C3", "K7", "R-100", "R-200", "X9"}));
    EXPECT_TRUE(c->DBG_TTRF->Redraw());

    // Search: contains, taken as typed; a miss leaves the list where it was, and says nothing.
    c->DBG_TTRF->SetActiveCell(2, 1);
    boxes.expectInputBox(QStringLiteral("Expression à rechercher (Désignation) : "), QStringLiteral("50%"));
    c->Cmd_Op_ListeNonRef[1]->click();
    EXPECT_EQ(current(c->DBD_TTRF, "TTRF_REFFOURN"), QStringLiteral("K7"));
    boxes.expectInputBox(QStringLiteral("Expression à rechercher (Désignation) : "), QStringLiteral("'outil"));
    c->Cmd_Op_ListeNonRef[1]->click();
    EXPECT_EQ(current(c->DBD_TTRF, "TTRF_REFFOURN"), QStringLiteral("K7"));
    boxes.expectInputBox(QStringLiteral("Expression à rechercher (Désignation) : "), QStringLiteral("50 m"));
    c->Cmd_Op_ListeNonRef[1]->click();
    EXPECT_EQ(current(c->DBD_TTRF, "TTRF_REFFOURN"), QStringLiteral("A1"));
    boxes.expectInputBox(QStringLiteral("Expression à rechercher (Désignation) : "), QStringLiteral("%x"));
    c->Cmd_Op_ListeNonRef[1]->click();
    EXPECT_EQ(current(c->DBD_TTRF, "TTRF_REFFOURN"), QStringLiteral("A1"));
    EXPECT_EQ(c->DBD_TTRF->RecordSource().count(QStringLiteral("Order by")), 1);

    // Restore: the first list again; a second restore does not reload.
    c->Cmd_Op_ListeNonRef[3]->click();
    EXPECT_EQ(c->DBD_TTRF->RecordSource(), initial);
    EXPECT_EQ(refs(), (QStringList{"R-100", "R-200", "A1", "K7", "C3", "X9"}));
    auto before = c->DBD_TTRF->Recordset();
    c->Cmd_Op_ListeNonRef[3]->click();
    EXPECT_EQ(c->DBD_TTRF->Recordset(), before);
    // After a restore, a sort starts from the list's own selection again.
    c->DBG_TTRF->SetActiveCell(2, 1);
    c->Cmd_Op_ListeNonRef[2]->click();
    EXPECT_EQ(refs().size(), 6);
    EXPECT_EQ(refs().first(), QStringLiteral("A1")) << "Clé 50 mm comes first by designation";
}

// A column without a field cannot be selected on; the article list's own tools keep to the
// common ones (its select shows the deactivated articles too).
TEST_F(ListsTest, TheArticleToolsAreTheCommonOnes)
{
    auto* c = open();
    c->DBG_ARTI->SetActiveCell(4, 1);
    boxes.expectMsgBox(QStringLiteral("Opération impossible sur cette colonne."));
    c->Cmd_Op_ListeArti[0]->click();
    c->DBG_ARTI->SetActiveCell(1, 1);
    boxes.expectInputBox(QStringLiteral("Critère de sélection (Code) : "), QStringLiteral("ab1"));
    c->Cmd_Op_ListeArti[0]->click();
    EXPECT_EQ(c->DBG_ARTI->totalRows(), 2) << "AB10 and the deactivated AB15";
    c->Cmd_Op_ListeArti[3]->click();
    EXPECT_EQ(c->DBG_ARTI->totalRows(), 6);
    // The raz button empties the box, the list stays.
    c->CTX_BufferArti->setText(QStringLiteral("B"));
    ASSERT_EQ(current(c->DBD_TARTI, "TARTI_CODART"), QStringLiteral("B100"));
    c->Cmd_RazBufferArti->click();
    EXPECT_EQ(c->CTX_BufferArti->text(), QString());
    EXPECT_EQ(current(c->DBD_TARTI, "TARTI_CODART"), QStringLiteral("B100"));
}

// ---- Description balloon ------------------------------------------------------------------------

TEST_F(ListsTest, ARightClickOnTheDescriptionShowsItInTheBalloon)
{
    auto* c = open();
    c->CTL_Descr->show();
    emit c->DBG_ARTI->RightClick(12, 2);
    EXPECT_FALSE(c->CTL_Descr->isVisible());
    auto* bulle = qobject_cast<services::Fbulle*>(ui::findWindow(QStringLiteral("Fbulle")));
    ASSERT_NE(bulle, nullptr);
    EXPECT_EQ(bulle->TxtBulle()->text(), QStringLiteral("Acier zingué, classe 8.8"));
    EXPECT_TRUE(bulle->isVisible());
    EXPECT_NEAR(ui::leftTwips(bulle), ui::leftTwips(c) + ui::widthTwips(c) / 2, 30);
    ui::unload(bulle);
    kxtest::processEvents();
    // A blank description, or another column: no balloon.
    emit c->DBG_ARTI->RightClick(12, 3);
    emit c->DBG_ARTI->RightClick(2, 2);
    EXPECT_EQ(ui::findWindow(QStringLiteral("Fbulle")), nullptr);
    EXPECT_EQ(c->positions, (QStringList{"AB10", "ab20"}));
}

// ---- Linked documents of an article -----------------------------------------------------------

TEST_F(ListsTest, TheDocumentsButtonShowsTheLinkedDocumentsOfTheActiveArticle)
{
    auto* c = open();
    EXPECT_TRUE(c->Cmd_Images->isEnabled());
    // Without a document-link database nothing is shown and nothing is said.
    c->DBG_ARTI->SetActiveCell(1, 2);
    c->Cmd_Images_Click();
    kxtest::processEvents();
    EXPECT_EQ(startup::articleDocumentsWindow(), nullptr);

    const QString folder = app::applidev().Rep_Stock;
    {
        auto liens = data::createDocumentLinkDatabase(folder + QStringLiteral("FILOMAR.MDB"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(folder + QStringLiteral("boulon.png"));
        data::addRow(*liens, QStringLiteral("TPROJ_DETAIL"),
                     {{QStringLiteral("PROJET"), QStringLiteral("PLOVIR-ARTICLES")}, {QStringLiteral("VALCHAMP"), QStringLiteral("AB10")},
                      {QStringLiteral("PATHDOC"), folder}, {QStringLiteral("NOMDOC"), QStringLiteral("boulon.png")}});
    }
    // An article without documents: nothing.
    c->DBG_ARTI->SetActiveCell(1, 1);
    c->Cmd_Images_Click();
    kxtest::processEvents();
    EXPECT_EQ(startup::articleDocumentsWindow(), nullptr);
    // The article of the active row, with its designation.
    c->DBG_ARTI->SetActiveCell(3, 2);
    c->Cmd_Images_Click();
    kxtest::processEvents();
    startup::FARTINFOS* docs = startup::articleDocumentsWindow();
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->windowTitle(), QStringLiteral("AB10"));
    delete docs;
    kxtest::processEvents();
}

// ---- Sections and options ---------------------------------------------------------------------

TEST_F(ListsTest, ASectionPickWritesALabourLineByTheLabourMode)
{
    auto* c = open();
    c->SST_PROD->setCurrentIndex(2);
    struct Case { const char* mode; double tauxClient; const char* section; const char* pu; const char* pdr; };
    const Case cases[] = {
        {"V", 0, "12", "45", "30"}, {"V", 50, "12", "50", "30"}, {"R", 50, "12", "30", "30"},
        {"R", 0, "20", "0", "0"},   {"V", 0, "20", "0", "0"},    {"X", 0, "12", "keep", "30"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.mode) + " " + k.section);
        c->Tar_MO = QString::fromLatin1(k.mode);
        c->Dev_TauxMOCli = k.tauxClient;
        c->field("CTX_TPRO_PU")->setText(QStringLiteral("keep"));
        for (const char* n : {"CTX_USER1", "CTX_CLREM", "CTX_TYPE", "CTX_CODFOURN", "CTX_TPRO_PU_Bis"})
            c->field(n)->setText(QStringLiteral("old"));
        c->DBD_TSEC->Recordset()->Seek(QStringLiteral("="), {QString::fromLatin1(k.section)});
        c->DBD_TSEC->notifyMoved();
        emit c->DBG_TSEC->DblClick(1, 1);
        EXPECT_EQ(c->field("CTX_CODART")->text(), QStringLiteral("MO*") + QString::fromLatin1(k.section));
        EXPECT_EQ(c->field("CTX_UNITE")->text(), QStringLiteral("H"));
        EXPECT_EQ(c->field("CTX_TPRO_PU")->text(), QString::fromLatin1(k.pu));
        EXPECT_EQ(c->field("CTX_PDR")->text(), QString::fromLatin1(k.pdr));
        EXPECT_EQ(c->field("CTX_TPRO_LIB")->text(), QString::fromLatin1(k.section) == QLatin1String("12") ? QStringLiteral("Soudure") : QStringLiteral("Montage"));
        EXPECT_EQ(c->field("CTX_QTE")->text(), QStringLiteral("0"));
        EXPECT_TRUE(c->field("CTX_QTE")->hasFocus());
        for (const char* n : {"CTX_USER1", "CTX_CLREM", "CTX_TYPE", "CTX_CODFOURN", "CTX_TPRO_PU_Bis"})
            EXPECT_EQ(c->field(n)->text(), QString()) << n;
    }
    // Enter picks too.
    c->Tar_MO = QStringLiteral("R");
    c->field("CTX_CODART")->clear();
    c->DBG_TSEC->setFocus();
    kxtest::ListsTest::key(c->DBG_TSEC, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(c->field("CTX_CODART")->text().startsWith(QStringLiteral("MO*")));
}

TEST_F(ListsTest, ASectionPickInAnEmptyListSaysSoAndWritesNothing)
{
    prod->Execute(QStringLiteral("DELETE FROM TSEC"));
    auto* c = open();
    c->SST_PROD->setCurrentIndex(2);
    c->field("CTX_CODART")->setText(QStringLiteral("AB10"));
    boxes.expectMsgBox(QStringLiteral("Err. import section MO : ")).containing();
    emit c->DBG_TSEC->DblClick(1, 0);
    EXPECT_EQ(c->field("CTX_CODART")->text(), QStringLiteral("AB10"));
}

TEST_F(ListsTest, AnOptionPickWritesAnOptionLine)
{
    auto* c = open();
    c->SST_PROD->setCurrentIndex(0);
    const QChar sep = services::decimalSeparator();
    struct Case { int row; QString code, pu, lib; };
    const Case cases[] = {{1, QStringLiteral(" "), QStringLiteral("0"), QStringLiteral("Garantie 2 ans")},
                          {2, QStringLiteral("LIV"), QStringLiteral("120") + sep + QStringLiteral("5"), QStringLiteral("Livraison")}};
    for (const Case& k : cases) {
        for (const char* n : {"CTX_UNITE", "CTX_PDR", "CTX_CODFOURN", "CTX_USER4", "CTX_REMPL"})
            c->field(n)->setText(QStringLiteral("old"));
        c->DBD_PRO->setAbsolutePosition(k.row - 1);
        c->DBG_PRO->setFocus();
        kxtest::ListsTest::key(c->DBG_PRO, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(c->field("CTX_CODART")->text(), k.code);
        EXPECT_EQ(c->field("CTX_TPRO_PU")->text(), k.pu);
        EXPECT_EQ(c->field("CTX_TPRO_LIB")->text(), k.lib);
        EXPECT_EQ(c->field("CTX_TYPE")->text(), QStringLiteral("O"));
        EXPECT_EQ(c->field("CTX_QTE")->text(), QStringLiteral("0"));
        for (const char* n : {"CTX_UNITE", "CTX_PDR", "CTX_CODFOURN", "CTX_USER4", "CTX_REMPL"})
            EXPECT_EQ(c->field(n)->text(), QString()) << n;
    }
    // An empty option list: nothing changes.
    devis->Execute(QStringLiteral("DELETE FROM TPRO"));
    c->DBD_PRO->Refresh();
    c->field("CTX_CODART")->setText(QStringLiteral("AB10"));
    emit c->DBG_PRO->DblClick(1, 1);
    EXPECT_EQ(c->field("CTX_CODART")->text(), QStringLiteral("AB10"));
    EXPECT_TRUE(boxes.recorded().empty());
}

// ---- Tabs -------------------------------------------------------------------------------------

TEST_F(ListsTest, EachTabSetsTheEntryLineForWhatItPicks)
{
    auto* c = open();
    // Labels and frame of the entry line, when the window has them.
    auto* frame = c->findChild<QGroupBox*>(QStringLiteral("Frm_article"));
    auto* prodLabel = c->findChild<QLabel*>(QStringLiteral("CTL_Prod"));
    auto* codart = c->field("CTX_CODART");
    auto* type = c->field("CTX_TYPE");
    auto* fourn = c->field("CTX_CODFOURN");
    const QColor clair(238, 238, 238), gris(229, 229, 229);

    c->SST_PROD->setCurrentIndex(2);
    EXPECT_TRUE(codart->isReadOnly());
    EXPECT_EQ(codart->palette().color(QPalette::Base), gris);
    EXPECT_TRUE(type->isHidden());
    EXPECT_TRUE(fourn->isHidden());
    if (frame)
        EXPECT_EQ(frame->title(), QStringLiteral("Main d'oeuvre"));
    if (prodLabel)
        EXPECT_EQ(prodLabel->text(), QStringLiteral("Section"));
    EXPECT_TRUE(c->Cmd_Images->isHidden());

    fourn->setText(QStringLiteral("ACME"));
    c->SST_PROD->setCurrentIndex(3);
    EXPECT_FALSE(codart->isReadOnly());
    EXPECT_EQ(codart->palette().color(QPalette::Base), clair);
    EXPECT_FALSE(fourn->isHidden());
    EXPECT_EQ(fourn->text(), QString());
    EXPECT_TRUE(type->isHidden()) << "coming from the sections the type stays hidden";
    EXPECT_TRUE(c->Pic_Boutons_ListeArti->isHidden());
    EXPECT_FALSE(c->Pic_boutons_ListeTTRF->isHidden());
    if (frame)
        EXPECT_EQ(frame->title(), QStringLiteral("Article non stocké"));

    c->SST_PROD->setCurrentIndex(1);
    EXPECT_FALSE(type->isHidden());
    EXPECT_FALSE(type->isReadOnly());
    EXPECT_TRUE(fourn->isHidden());
    EXPECT_FALSE(c->Pic_Boutons_ListeArti->isHidden());
    EXPECT_TRUE(c->Pic_boutons_ListeTTRF->isHidden());
    EXPECT_FALSE(c->Cmd_Images->isHidden());
    c->SST_PROD->setCurrentIndex(3);
    EXPECT_FALSE(type->isHidden()) << "coming from the articles the type stays shown";

    c->SST_PROD->setCurrentIndex(0);
    EXPECT_TRUE(type->isHidden());
    EXPECT_FALSE(codart->isReadOnly());

    // Before the composition is ready a tab change only empties the article search box.
    c->Fl_Init = false;
    c->CTX_BufferArti->setText(QStringLiteral("A"));
    c->SST_PROD->setCurrentIndex(2);
    EXPECT_EQ(c->CTX_BufferArti->text(), QString());
    EXPECT_FALSE(codart->isReadOnly());
}

// The tab control gives the focus to the list of its tab.
TEST_F(ListsTest, TheTabControlPassesTheFocusToItsList)
{
    auto* c = open();
    c->SST_PROD->setCurrentIndex(3);
    c->SST_PROD->tabBar()->setFocus();
    kxtest::processEvents();
    EXPECT_TRUE(c->DBG_TTRF->hasFocus());
}

// ---- The window on a 1280x1024 screen -----------------------------------------------------------

// The lists and their tools lie inside the tab control, side by side without overlapping, with
// their captions whole.
TEST_F(ListsTest, TheListsFitTheCompositionWindowAt1280x1024)
{
    kxtest::ScreenSizeGuard screen(1280 * 15, 1024 * 15);
    auto* c = open();
    c->Marge_Droite = 2445;
    ui::moveTwips(c, 0, 0, ui::screenWidthTwips() - c->Marge_Droite, 4200);
    kxtest::processEvents();
    // The window takes the width it is given: nothing in it asks for more.
    EXPECT_NEAR(ui::widthTwips(c), ui::screenWidthTwips() - c->Marge_Droite, 30);

    const QString pictures = qEnvironmentVariable("KORVANEX_LISTS_PICTURES");
    for (int t : {1, 3, 0, 2}) {
        c->SST_PROD->setCurrentIndex(t);
        kxtest::processEvents();
        QWidget* page = c->SST_PROD->widget(t);
        const QRect area = page->rect();
        QList<QWidget*> shown;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->parentWidget()->inherits("QAbstractScrollArea") || w->parentWidget()->inherits("QHeaderView"))
                continue;
            if (w->parentWidget() != page && w->parentWidget()->parentWidget() != page)
                continue;
            const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
            EXPECT_TRUE(area.contains(r)) << w->objectName().toStdString() << " on tab " << t;
            if (auto* b = qobject_cast<QPushButton*>(w); b && !b->text().isEmpty())
                EXPECT_GE(b->width(), b->sizeHint().width() - 2) << b->objectName().toStdString();
            shown << w;
        }
        for (QWidget* a : shown)
            for (QWidget* b : shown)
                if (a != b && a->parentWidget() == b->parentWidget() && !a->isAncestorOf(b))
                    EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                        << a->objectName().toStdString() << " / " << b->objectName().toStdString() << " on tab " << t;
        if (auto* g = page->findChild<ui::BoundGrid*>())
            EXPECT_GE(g->height(), 120) << "room for several rows";
        if (!pictures.isEmpty())
            c->grab().save(QStringLiteral("%1/FCOMPO-tab%2-1280x1024.png").arg(pictures).arg(t));
    }
}
