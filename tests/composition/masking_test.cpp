// The print masking on small texts made through the word processor: which cells and rows of which
// tables end up hidden, the refusals when the column bookmarks are missing, the messages of the
// window's commands, the table hidden and shown again, and the activation's hiding of windows.
#include "composition/FCOMPO.h"
#include "composition/print_masking.h"

#include "app/APPLIDEV.h"
#include "gword/G_WORD.h"
#include "platform/office/office.h"
#include "platform/ui/windows.h"
#include "support/qt_app.h"
#include "support/env.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QPushButton>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace composition;
using word::Table;

namespace {

// The article tables' columns: code, label, quantity, unit, gross unit price, net amount.
constexpr int kColonnes = 6;

ColonnesMasquage colonnes()
{
    ColonnesMasquage c;
    c.codart = 1;
    c.qte = 3;
    c.unite = 4;
    c.prix = {0, 0, 5, 0, 0, 6, 0, 0};   // PUBRUT and MTNET only
    return c;
}

// The lines of the first article table: a top line, components of levels 1 to 3, a code with four
// blanks (level 1.33), a labour line and a labour line of level 1.
const QStringList kCodes{QStringLiteral("ART1"),  QStringLiteral("   C1"),      QStringLiteral("      C2"),
                         QStringLiteral("         C3"), QStringLiteral("    C4"), QStringLiteral("MO*12"),
                         QStringLiteral("   MO*20")};

QStringList ligne(const QString& code)
{
    return {code, QStringLiteral("Libellé ") + code.trimmed(), QStringLiteral("2"), QStringLiteral("U"),
            QStringLiteral("10.00"), QStringLiteral("20.00")};
}

class MaskingTest : public ::testing::Test {
protected:
    word::Application app;
    word::Document doc;
    // Tables in document order: titles (first table), the article table with the column bookmarks,
    // a second article table, the totals (same width, holding SMTBRUT), a table after the totals of
    // the same width, a narrower one.
    Table titres, articles, articles2, totaux, apres, etroite;

    void SetUp() override
    {
        kxtest::application();
        // One word processor for the whole program: starting one costs seconds.
        static word::Application bureau = [] {
            office::Process::shared(office::App::Writer)->setPinned(true);
            return word::Application::create();
        }();
        app = bureau;
        doc = app.Documents().Add();
        auto sel = app.Selection();
        auto ajoute = [&](int rows, int cols) {
            sel.EndKey(word::wdStory);
            sel.TypeParagraph();
            sel.TypeText(QStringLiteral("Texte"));
            sel.TypeParagraph();
            return doc.Tables().Add(sel.Range(), rows, cols);
        };
        sel.TypeText(QStringLiteral("Devis"));
        titres = ajoute(2, kColonnes);
        titres.setTexts({ligne(QStringLiteral("   T1")), ligne(QStringLiteral("MO*1"))});
        articles = ajoute(kCodes.size(), kColonnes);
        QVector<QStringList> lignes;
        for (const QString& c : kCodes)
            lignes << ligne(c);
        articles.setTexts(lignes);
        doc.Bookmarks().Add(QStringLiteral("CODART"), articles.Cell(1, 1).Range());
        doc.Bookmarks().Add(QStringLiteral("LIBART"), articles.Cell(1, 2).Range());
        articles2 = ajoute(2, kColonnes);
        articles2.setTexts({ligne(QStringLiteral("ART2")), ligne(QStringLiteral("      D2"))});
        totaux = ajoute(2, kColonnes);
        totaux.setTexts({ligne(QStringLiteral("   Total brut")), ligne(QStringLiteral("Total"))});
        doc.Bookmarks().Add(QStringLiteral("SMTBRUT"), totaux.Cell(1, 6).Range());
        doc.Bookmarks().Add(QStringLiteral("STTC"), totaux.Cell(2, 6).Range());
        apres = ajoute(2, kColonnes);
        apres.setTexts({ligne(QStringLiteral("ART3")), ligne(QStringLiteral("   D3"))});
        etroite = ajoute(2, 3);
        etroite.setTexts({{QStringLiteral("   E1"), QStringLiteral("x"), QStringLiteral("y")},
                          {QStringLiteral("E2"), QStringLiteral("x"), QStringLiteral("y")}});
        sel.EndKey(word::wdStory);
        sel.TypeParagraph();
        sel.TypeText(QStringLiteral("Fin"));
    }

    void TearDown() override
    {
        if (!doc.isNull() && doc.isOpen())
            doc.Close(word::wdDoNotSaveChanges);
        kxtest::processEvents();
    }

    // The hidden state of a table's cells, one string per row: 'H' hidden, '.' shown, '?' mixed.
    static QStringList etat(const Table& t)
    {
        QStringList rows;
        const int n = t.Rows().Count();
        const int cols = t.Columns().Count();
        for (int r = 1; r <= n; ++r) {
            QString s;
            for (int c = 1; c <= cols; ++c) {
                const int h = t.Cell(r, c).Range().Font().Hidden();
                s += h == word::wdTrue ? QLatin1Char('H') : h == word::wdFalse ? QLatin1Char('.') : QLatin1Char('?');
            }
            rows << s;
        }
        return rows;
    }

    static QStringList visible(int rows, int cols = kColonnes) { return QStringList(rows, QString(cols, QLatin1Char('.'))); }
};

struct CasMasque {
    const char* nom;
    OptionsMasquage options;
    QStringList articles;     // expected state of the first article table
};

class MaskingOptions : public MaskingTest, public ::testing::WithParamInterface<CasMasque> {};

TEST_P(MaskingOptions, HidesWhatThePrintOptionsLeaveOut)
{
    const CasMasque& cas = GetParam();
    // What an earlier run or the line writer hid is shown again, within the detail level.
    articles.setHidden({{1, 2, 1, 2}}, true);
    const ResultatMasquage r = masqueTableaux(doc, cas.options, colonnes());
    EXPECT_EQ(r.refus, RefusMasquage::Aucun);
    EXPECT_EQ(etat(articles), cas.articles);
    EXPECT_TRUE(doc.ActiveWindow().View().ShowHiddenText());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MaskingOptions,
    ::testing::Values(
        CasMasque{"BothPrinted", {false, false, "", ""},
                  {"......", "......", "......", "......", "......", "H.....", "H....."}},
        CasMasque{"PricesNotPrinted", {false, true, "", ""},
                  {"....HH", "....HH", "....HH", "....HH", "....HH", "H...HH", "H...HH"}},
        CasMasque{"QuantitiesNotPrinted", {true, false, "", ""},
                  {"..HH..", "..HH..", "..HH..", "..HH..", "..HH..", "H.HH..", "H.HH.."}},
        CasMasque{"DetailThreePriceOne", {false, false, "3", "1"},
                  {"......", "......", "....HH", "....HH", "....HH", "H.....", "H....."}},
        CasMasque{"PriceLevelLoweredToDetail", {false, false, "1", "4"},
                  {"......", "......", "HHHHHH", "HHHHHH", "HHHHHH", "H.....", "H....."}},
        CasMasque{"DetailZero", {false, false, "0", ""},
                  {"......", "HHHHHH", "HHHHHH", "HHHHHH", "HHHHHH", "H.....", "HHHHHH"}},
        CasMasque{"DetailReadFromTheStartHalfToEven", {false, false, "2.5 niveaux", ""},
                  {"......", "......", "......", "HHHHHH", "......", "H.....", "H....."}}),
    [](const ::testing::TestParamInfo<CasMasque>& i) { return std::string(i.param.nom); });

TEST_F(MaskingTest, OnlyTheArticleTablesOfTheirWidthAreMaskedAndNotTheTotals)
{
    // Marks that must stay where the masking does not go.
    titres.setHidden({{2, 2, 2, 2}}, true);
    totaux.setHidden({{2, 2, 2, 2}}, true);
    etroite.setHidden({{2, 2, 2, 2}}, true);
    const ResultatMasquage r = masqueTableaux(doc, {false, false, "0", ""}, colonnes());
    EXPECT_EQ(r.tablesTraitees, (QVector<int>{2, 3, 5}));
    EXPECT_EQ(etat(titres), (QStringList{"......", ".H...."}));
    EXPECT_EQ(etat(articles2), (QStringList{"......", "HHHHHH"}));
    EXPECT_EQ(etat(totaux), (QStringList{"......", ".H...."}));
    EXPECT_EQ(etat(apres), (QStringList{"......", "HHHHHH"}));
    EXPECT_EQ(etat(etroite), (QStringList{"...", ".H."}));

    // Without any total bookmark nothing is left out for the totals.
    doc.Bookmarks().Item(QStringLiteral("SMTBRUT")).Delete();
    doc.Bookmarks().Item(QStringLiteral("STTC")).Delete();
    EXPECT_EQ(masqueTableaux(doc, {false, false, "0", ""}, colonnes()).tablesTraitees, (QVector<int>{2, 3, 4, 5}));
    EXPECT_EQ(etat(totaux), (QStringList{"HHHHHH", "......"}));
}

// A text whose first table is the column headings' row, split off the lines at the opening: the
// headings are masked with the lines' columns; a first table without the column bookmarks is not.
TEST_F(MaskingTest, TheHeadingsTableFirstInTheTextIsMaskedWithTheLines)
{
    word::Document texte = app.Documents().Add();
    auto sel = app.Selection();
    sel.TypeText(QStringLiteral("Devis"));
    sel.TypeParagraph();
    Table titres1 = texte.Tables().Add(sel.Range(), 1, kColonnes);
    titres1.setTexts({{QStringLiteral("Code"), QStringLiteral("Désignation"), QStringLiteral("Qté"), QStringLiteral("Unité"),
                       QStringLiteral("Prix"), QStringLiteral("Montant")}});
    texte.Bookmarks().Add(QStringLiteral("CODART"), titres1.Cell(1, 1).Range());
    sel.EndKey(word::wdStory);
    sel.TypeParagraph();
    sel.TypeParagraph();
    Table lignes1 = texte.Tables().Add(sel.Range(), 2, kColonnes);
    lignes1.setTexts({ligne(QStringLiteral("ART1")), ligne(QStringLiteral("   C1"))});

    ResultatMasquage r = masqueTableaux(texte, {true, true, "", ""}, colonnes());
    EXPECT_EQ(r.tablesTraitees, (QVector<int>{1, 2}));
    EXPECT_EQ(etat(titres1), QStringList{QStringLiteral("..HHHH")});
    EXPECT_EQ(etat(lignes1), (QStringList{"..HHHH", "..HHHH"}));
    // Printed again with everything: the headings come back.
    r = masqueTableaux(texte, {false, false, "", ""}, colonnes());
    EXPECT_EQ(etat(titres1), visible(1));

    // The bookmark in the lines' table: the first table is some other table, left alone.
    texte.Bookmarks().Add(QStringLiteral("CODART"), lignes1.Cell(1, 1).Range());
    titres1.setHidden({{1, 3, 1, 3}}, true);
    r = masqueTableaux(texte, {true, false, "", ""}, colonnes());
    EXPECT_EQ(r.tablesTraitees, QVector<int>{2});
    EXPECT_EQ(etat(titres1), QStringList{QStringLiteral("..H...")});
    texte.Close(word::wdDoNotSaveChanges);
}

TEST_F(MaskingTest, ASecondRunReplacesTheFirst)
{
    masqueTableaux(doc, {true, true, "1", ""}, colonnes());
    EXPECT_EQ(etat(articles)[2], QStringLiteral("HHHHHH"));
    masqueTableaux(doc, {false, false, "", ""}, colonnes());
    EXPECT_EQ(etat(articles), (QStringList{"......", "......", "......", "......", "......", "H.....", "H....."}));
}

TEST_F(MaskingTest, TheZoneFollowsTheColumnBookmarks)
{
    struct Cas {
        const char* nom;
        std::function<void()> prepare;
        RefusMasquage refus;
        QVector<int> tables;
    };
    const Cas cas[] = {
        {"CODART outside a table",
         [&] { doc.Bookmarks().Add(QStringLiteral("CODART"), doc.Range(0, 2)); }, RefusMasquage::CodartHorsTableau, {}},
        {"only LIBART: the tables after its own",
         [&] { doc.Bookmarks().Item(QStringLiteral("CODART")).Delete(); }, RefusMasquage::Aucun, {3, 5}},
        {"LIBART outside a table",
         [&] { doc.Bookmarks().Add(QStringLiteral("LIBART"), doc.Range(0, 2)); }, RefusMasquage::LibartHorsTableau, {}},
        {"neither",
         [&] { doc.Bookmarks().Item(QStringLiteral("LIBART")).Delete(); }, RefusMasquage::SansSignets, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        c.prepare();
        const ResultatMasquage r = masqueTableaux(doc, {false, true, "", ""}, colonnes());
        EXPECT_EQ(r.refus, c.refus);
        EXPECT_EQ(r.tablesTraitees, c.tables);
    }
    // A refusal hid nothing.
    EXPECT_EQ(etat(articles)[0], QStringLiteral("......"));
}

TEST_F(MaskingTest, ARowWithoutTheMappedCellStopsWithWordsError)
{
    ColonnesMasquage c = colonnes();
    c.prix[5] = 9;   // a net amount column the tables do not have
    try {
        masqueTableaux(doc, {false, true, "", ""}, c);
        FAIL() << "no error";
    } catch (const word::Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("The requested member of the collection does not exist."));
    }
}

// ---------------------------------------------------------------------------------------------
// The window's commands.

class MaskingWindow : public MaskingTest {
protected:
    kxtest::ScriptedDialogs boxes;
    QWidget* principale = nullptr;
    FCOMPO* f = nullptr;

    void SetUp() override
    {
        MaskingTest::SetUp();
        app::resetApplidev();
        G_WORD::createGlWord();
        principale = new QWidget;
        principale->setObjectName(QStringLiteral("MENUDEV"));
        ui::load(principale);
        f = new FCOMPO(nullptr, Contexte{});
        f->Obj_Word = app;
        f->Doc_Compo = doc;
        f->Col = {{QStringLiteral("CODART"), 1}, {QStringLiteral("QTE"), 3}, {QStringLiteral("UNITE"), 4},
                  {QStringLiteral("PUBRUT"), 5}, {QStringLiteral("MTNET"), 6}};
        ui::load(f);
    }

    void TearDown() override
    {
        // Gone without its closing, which would ask about the text.
        f->Doc_Compo = {};
        f->Obj_Word = {};
        delete f;
        delete principale;
        G_WORD::releaseGlWord();
        MaskingTest::TearDown();
        app::resetApplidev();
    }

    void caretIn(const Table& t, int row, int col)
    {
        t.Cell(row, col).Select();
        app.Selection().Collapse(word::wdCollapseStart);
    }
};

TEST_F(MaskingWindow, AppliquerReadsThePanelAndSaysWhatStopsIt)
{
    // The print boxes and level fields of the options panel; "Appliquer" runs the masking.
    f->BXK_QTE->setChecked(true);
    f->BXK_PRIX->setChecked(false);
    f->CTX_MaxNivDet->setText(QStringLiteral("1"));
    caretIn(articles2, 2, 2);
    const int avant = app.Selection().Start();
    f->CMD_Mask_Niv->click();
    EXPECT_TRUE(boxes.recorded().empty());
    EXPECT_EQ(etat(articles)[0], QStringLiteral("....HH"));
    EXPECT_EQ(etat(articles)[2], QStringLiteral("HHHHHH"));
    EXPECT_EQ(app.Selection().Start(), avant);

    struct Cas {
        const char* message;
        std::function<void()> prepare;
    };
    const Cas cas[] = {
        {"Le signet CODART n'est pas das un tableau!",
         [&] { doc.Bookmarks().Add(QStringLiteral("CODART"), doc.Range(0, 2)); }},
        {"Le signet LIBART n'est pas das un tableau!",
         [&] {
             doc.Bookmarks().Item(QStringLiteral("CODART")).Delete();
             doc.Bookmarks().Add(QStringLiteral("LIBART"), doc.Range(0, 2));
         }},
        {"Les signets des tableaux n'ont pu être repérés, le recalcul ne peut pas s'effectuer",
         [&] { doc.Bookmarks().Item(QStringLiteral("LIBART")).Delete(); }},
        {"L'abscence de signet CODART empêche le travail de masquage des niveaux", [&] { f->Col.clear(); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.message);
        c.prepare();
        boxes.expectMsgBox(QString::fromUtf8(c.message)).withStyle(ui::vbOKOnly);
        f->masquage_sur_options();
    }
}

TEST_F(MaskingWindow, AnErrorIsReportedWithTheProcedureName)
{
    f->Col[QStringLiteral("MTNET")] = 9;
    f->BXK_QTE->setChecked(true);
    f->BXK_PRIX->setChecked(false);
    boxes.expectMsgBox(QStringLiteral("Proc. masquage_sur_options : L'élément demandé n'existe pas dans le texte."));
    f->masquage_sur_options();
}

TEST_F(MaskingWindow, MasqueTableauHidesTheTableThenShowsItAgainButTheLabourCodes)
{
    caretIn(articles, 2, 2);
    const int avant = app.Selection().Start();
    f->Cmd_Masque->click();
    EXPECT_EQ(etat(articles), QStringList(kCodes.size(), QStringLiteral("HHHHHH")));
    EXPECT_EQ(etat(articles2), visible(2));
    EXPECT_TRUE(doc.ActiveWindow().View().ShowHiddenText());
    EXPECT_EQ(app.Selection().Start(), avant);

    f->Cmd_Masque->click();
    EXPECT_EQ(etat(articles), (QStringList{"......", "......", "......", "......", "......", "H.....", "H....."}));

    // On a hidden labour code the selection counts as hidden: the table is shown.
    articles.setHidden({{1, 1, 1, 6}}, true);
    caretIn(articles, 6, 1);
    f->Masque_Tableau();
    EXPECT_EQ(etat(articles)[0], QStringLiteral("......"));
    EXPECT_EQ(etat(articles)[5], QStringLiteral("H....."));
}

TEST_F(MaskingWindow, MasqueTableauOutsideATableSaysWhereToStand)
{
    app.Selection().EndKey(word::wdStory);
    boxes.expectMsgBox(QStringLiteral("Placez vous d'abord dans un tableau")).withStyle(ui::vbOKOnly);
    f->Masque_Tableau();
}

// The activation hides the program's other windows while the word processor runs, but the main
// window; the launching window only at the first one, and nothing while a creation window is up.
TEST_F(MaskingWindow, TheActivationHidesTheOtherWindows)
{
    auto* lanceur = new QWidget;
    lanceur->setObjectName(QStringLiteral("FTYP"));
    auto* autre = new QWidget;
    autre->setObjectName(QStringLiteral("FCLIDEV"));
    auto* bulle = new QWidget;
    bulle->setObjectName(QStringLiteral("Fbulle"));
    for (QWidget* w : {lanceur, autre, bulle}) {
        ui::load(w);
        w->show();
    }
    f->Form_Compo = lanceur;
    f->Fl_Init = true;
    f->Fl_PremActiv = true;
    principale->show();
    f->show();
    f->Form_Activate();
    EXPECT_FALSE(lanceur->isVisible());
    EXPECT_FALSE(autre->isVisible());
    EXPECT_TRUE(bulle->isVisible());
    EXPECT_TRUE(principale->isVisible());
    EXPECT_TRUE(f->isVisible());

    lanceur->show();
    autre->show();
    f->Fl_CreaArti = true;
    f->Form_Activate();
    EXPECT_TRUE(autre->isVisible());
    f->Fl_CreaArti = false;
    f->Form_Activate();
    EXPECT_TRUE(lanceur->isVisible());
    EXPECT_FALSE(autre->isVisible());
    f->Form_Compo = nullptr;
    for (QWidget* w : {lanceur, autre, bulle}) {
        ui::unload(w);
        delete w;
    }
}

}  // namespace

namespace {

TEST(MaskingLevels, LimitsAndLevelsAreReadAsTyped)
{
    const std::tuple<const char*, int> limites[] = {
        {"", 999}, {"3", 3}, {" 2", 2}, {"2.5", 2}, {"3.5", 4}, {"2,7", 2}, {"1.6x", 2}, {"abc", 0}, {"-", 0}, {".", 0},
    };
    for (const auto& [texte, attendu] : limites)
        EXPECT_EQ(limiteNiveau(QString::fromUtf8(texte), 999), attendu) << texte;
    const std::tuple<const char*, double> niveaux[] = {{"A", 0}, {"   A", 1}, {"    A", 4 / 3.0}, {"      MO*1", 2}, {"", 0}};
    for (const auto& [code, attendu] : niveaux)
        EXPECT_DOUBLE_EQ(niveauLigne(QString::fromUtf8(code)), attendu) << code;
}

TEST(MaskingLevels, HiddenCellsGoAsFewBlocks)
{
    // Prices hidden on 100 lines, two of them labour lines next to each other: one block for the
    // prices, one for the two codes.
    QVector<QStringList> texts;
    for (int i = 0; i < 100; ++i)
        texts << ligne(i == 40 || i == 41 ? QStringLiteral("MO*1") : QStringLiteral("A"));
    const auto blocs = planMasque(texts, {false, true, "", ""}, colonnes());
    EXPECT_EQ(blocs, (QVector<Table::CellBlock>{{1, 5, 100, 6}, {41, 1, 42, 1}}));
    EXPECT_EQ(blocsTableau({2, 2, 1}), (QVector<Table::CellBlock>{{1, 1, 2, 2}, {3, 1, 3, 1}}));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The imports' line writer.

namespace {

class ImportedLine : public MaskingWindow {
protected:
    void SetUp() override
    {
        MaskingWindow::SetUp();
        f->Tab_Colonnes = {"CODART", "LIBART", "QTE", "POIDS", "PUBRUT", "TXTVA"};
        f->Nb_Colonnes = 6;
        f->BXK_QTE->setChecked(true);
        f->BXK_PRIX->setChecked(true);
        app::applidev().Gl_NbrDec = 3;
        locale_.emplace("LC_ALL", QStringLiteral("fr_FR.UTF-8"));
    }

    void TearDown() override
    {
        locale_.reset();
        MaskingWindow::TearDown();
    }

    std::optional<kxtest::EnvGuard> locale_;

    void entree(const QString& code, const QString& libelle, const QString& qte, const QString& poids,
                const QString& pu, const QString& type = QString())
    {
        f->CTX_CODART->setText(code);
        f->CTX_TPRO_LIB->setText(libelle);
        f->CTX_QTE->setText(qte);
        f->CTX_POIDS->setText(poids);
        f->CTX_TPRO_PU->setText(pu);
        f->CTX_TYPE->setText(type);
        f->CTX_PDR->clear();
        f->CTX_TPRO_DESCR->clear();
        f->CTX_TPRO_DESCR2->clear();
    }
};

TEST_F(ImportedLine, RowsAreFilledByAddressWhileTheSelectionStays)
{
    caretIn(articles, 7, 2);
    entree(QStringLiteral("ART9"), QStringLiteral("Vis"), QStringLiteral("5"), QStringLiteral("1.2"), QStringLiteral("10"));
    f->Creation_ligne_XL(3);
    entree(QStringLiteral("   C5"), QStringLiteral("Écrou"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4"));
    f->Creation_ligne_XL(4);
    EXPECT_EQ(app.Selection().Cells().Item(1).RowIndex(), 7);
    EXPECT_EQ(app.Selection().Cells().Item(1).ColumnIndex(), 2);
    const auto t = articles.texts();
    // The total weight; the VAT rate column keeps what it held.
    EXPECT_EQ(t[2], (QStringList{"ART9", "Vis", "5,000", "6,000", "10,00", "20.00"}));
    // Quantity 0: quantity, weight and price keep the row's old texts; code and label replaced.
    EXPECT_EQ(t[3], (QStringList{"   C5", "Écrou", "2", "U", "10.00", "20.00"}));
    EXPECT_EQ(t[4], ligne(kCodes[4]));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(ImportedLine, LabourCodesHiddenAndBlankDescriptionsKept)
{
    f->BXK_PRIX->setChecked(false);
    f->BXK_TRF1->setChecked(true);
    f->BXK_MskET1->setChecked(true);
    caretIn(articles, 1, 1);
    entree(QStringLiteral("MO*12"), QStringLiteral("Soudure"), QStringLiteral("2"), QString(), QStringLiteral("45"));
    f->Creation_ligne_XL(2);
    entree(QStringLiteral("R-100"), QStringLiteral("Marteau"), QStringLiteral("1"), QString(), QStringLiteral("20"),
           QStringLiteral("N"));
    f->CTX_TPRO_DESCR->setText(QStringLiteral("   "));
    f->Creation_ligne_XL(3);
    EXPECT_EQ(etat(articles)[1], QStringLiteral("H...H."));
    EXPECT_EQ(articles.texts()[2][1], QStringLiteral("Marteau\r   "));
    // The label shown, the blank description after it hidden.
    EXPECT_EQ(articles.Cell(3, 2).Range().Font().Hidden(), word::wdUndefined);
    EXPECT_EQ(etat(articles)[2], QStringLiteral(".?..H."));
}

TEST_F(ImportedLine, ARowBeyondTheTableStopsWithTheWritersMessage)
{
    caretIn(articles, 1, 1);
    entree(QStringLiteral("ART9"), QStringLiteral("Vis"), QStringLiteral("1"), QString(), QStringLiteral("1"));
    boxes.expectMsgBox(QStringLiteral("Proc. Création_ligne: L'élément demandé n'existe pas dans le texte."));
    f->Creation_ligne_XL(kCodes.size() + 1);
}

}  // namespace
