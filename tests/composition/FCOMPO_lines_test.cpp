// The line engine on a real (headless) word processor: lines written by F5 and F6 and read back
// cell by cell (text, hidden, underline), the refusals, the option lines at OPTIONS, the
// descriptive texts outside the tables, the continuation header, the line update, and the two
// panels of the window.
#include "compo_fixture.h"

#include "platform/office/office_env.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using composition::FCOMPO;
using kxtest::CompoTest;

static ::testing::Environment* const officeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

namespace {

// The model's columns: CODART, LIBART, QTE, UNITE, PUBRUT, PCREM, PUNET, MTNET.
enum { cCode = 1, cLib, cQte, cUnite, cPu, cRem, cPunet, cMtnet };

struct Ligne {
    const char *code, *lib, *qte, *unite, *pu, *type;
};

class LinesTest : public CompoTest {
protected:
    FCOMPO* c = nullptr;

    // A text from the type's model; Extra adds to it before it is saved.
    FCOMPO* ouvre(const std::function<void(word::Application&, word::Document&)>& extra = {})
    {
        const QString path = q.folder() + QStringLiteral("00007_01.ABC");
        word::Application app = word::Application::create();
        word::Document doc = app.Documents().Add(q.folder() + QStringLiteral("STD.dot"));
        if (extra)
            extra(app, doc);
        doc.SaveAs(path, word::wdFormatDocument);
        doc.Close(word::wdDoNotSaveChanges);
        dossiers::FDEV& f = dossierWindow();
        c = compose(&f, contexte(1, false));
        EXPECT_TRUE(c->documentPresent());
        c->ctx.Dev_RemCli = 10;
        return c;
    }

    void saisit(const Ligne& l)
    {
        c->Cmd_Annule_Click();
        c->CTX_CODART->setText(QString::fromUtf8(l.code));
        c->CTX_TPRO_LIB->setText(QString::fromUtf8(l.lib));
        c->CTX_QTE->setText(QString::fromUtf8(l.qte));
        c->CTX_UNITE->setText(QString::fromUtf8(l.unite));
        c->CTX_TPRO_PU->setText(QString::fromUtf8(l.pu));
        c->CTX_TYPE->setText(QString::fromUtf8(l.type));
    }

    // The article table (the first after the column bookmarks' row) and the row holding Code.
    word::Table tableDe(const QString& code, int* ligne)
    {
        word::Tables tables = c->Doc_Compo.Tables();
        for (int i = 1; i <= tables.Count(); ++i) {
            const auto textes = tables.Item(i).texts();
            for (int r = 0; r < textes.size(); ++r)
                if (!textes[r].isEmpty() && textes[r][0] == code) {
                    *ligne = r + 1;
                    return tables.Item(i);
                }
        }
        *ligne = 0;
        return {};
    }

    QStringList rangee(const QString& code)
    {
        int r = 0;
        word::Table t = tableDe(code, &r);
        return r ? t.texts().value(r - 1) : QStringList();
    }

    int cache(const QString& code, int colonne)
    {
        int r = 0;
        word::Table t = tableDe(code, &r);
        return t.Cell(r, colonne).Range().Font().Hidden();
    }

    // The caret in the first cell of the article table's row R.
    void caretDans(const word::Table& t, int r)
    {
        t.Cell(r, 1).Select();
        c->Obj_Word.Selection().Collapse(word::wdCollapseStart);
    }

    word::Table tableArticles() { return c->Obj_Word.Selection().Tables().Item(1); }
};

}  // namespace

// F5 writes each kind of line at the end of the article table, in the line format: a tariff line
// and an option with the customer's discount, a labour line with its code hidden and no discount,
// a stock article whose class has no rate (the customer's rate in mode V).
TEST_F(LinesTest, F5WritesEachKindOfLine)
{
    ouvre();
    ASSERT_TRUE(c->Obj_Word.Selection().Information(word::wdWithInTable).toBool());
    struct Case {
        Ligne ligne;
        QStringList attendu;
        int codeCache;
    } cases[] = {
        {{"TRF1", "Tube acier", "3", "M", "12,50", "N"}, {"TRF1", "Tube acier", "3,000", "M", "12,50", "10,00", "11,25", "33,75"}, 0},
        {{"MO*SOUD", "Soudure", "2", "H", "40", ""}, {"MO*SOUD", "Soudure", "2,000", "H", "40,00", "", "40,00", "80,00"}, -1},
        {{"ART1", "Vis inox", "10", "U", "1,5", "A"}, {"ART1", "Vis inox", "10,000", "U", "1,50", "10,00", "1,35", "13,50"}, 0},
        {{"OPT1", "Peinture", "1", "U", "100", "O"}, {"OPT1", "Peinture", "1,000", "U", "100,00", "10,00", "90,00", "90,00"}, 0},
    };
    for (const Case& k : cases) {
        saisit(k.ligne);
        c->Cmd_Bas->click();
        const QString code = QString::fromUtf8(k.ligne.code);
        EXPECT_EQ(rangee(code), k.attendu) << k.ligne.code;
        EXPECT_EQ(cache(code, cCode), k.codeCache) << k.ligne.code;
        EXPECT_EQ(cache(code, cMtnet), 0) << k.ligne.code;
        // The entry line is emptied for the next line.
        EXPECT_EQ(c->CTX_CODART->text(), QString());
        EXPECT_EQ(c->CTX_QTE->text(), QStringLiteral("0"));
    }
    // The lines follow one another at the end of the same table.
    int r1 = 0, r4 = 0;
    word::Table t1 = tableDe(QStringLiteral("TRF1"), &r1);
    word::Table t4 = tableDe(QStringLiteral("OPT1"), &r4);
    EXPECT_TRUE(t1 == t4);
    EXPECT_EQ(r1, 1) << "the first line goes right under the model row, no empty row above it";
    EXPECT_EQ(r4, r1 + 3);
    EXPECT_EQ(r4, t4.Rows().Count());
}

// The print options: prices unticked hide every price cell of the line and show hidden text in the
// window; quantities unticked hide the quantity.
TEST_F(LinesTest, PrintOptionsHideCellsAndTheWindowShowsThem)
{
    ouvre();
    c->BXK_PRIX->setChecked(false);
    saisit({"TRF1", "Tube", "3", "M", "12,50", "N"});
    c->Cmd_Bas->click();
    for (int col : {cPu, cRem, cPunet, cMtnet})
        EXPECT_EQ(cache(QStringLiteral("TRF1"), col), -1) << col;
    for (int col : {cCode, cLib, cQte})
        EXPECT_EQ(cache(QStringLiteral("TRF1"), col), 0) << col;
    EXPECT_TRUE(c->Obj_Word.ActiveWindow().View().ShowHiddenText());
    c->BXK_PRIX->setChecked(true);
    c->BXK_QTE->setChecked(false);
    saisit({"TRF2", "Tube", "3", "M", "12,50", "N"});
    c->Cmd_Bas->click();
    EXPECT_EQ(cache(QStringLiteral("TRF2"), cQte), -1);
    EXPECT_EQ(cache(QStringLiteral("TRF2"), cMtnet), 0);
}

// F6 above a first-level component: the new line takes its three blanks, its visible code is
// underlined, its amounts stay empty; the caret comes back to the new line's first cell.
TEST_F(LinesTest, F6AboveAnIndentedRowTakesItsLevel)
{
    ouvre();
    saisit({"   COMP", "Composant", "2", "U", "5", "A"});
    c->Cmd_Bas->click();
    int r = 0;
    word::Table t = tableDe(QStringLiteral("   COMP"), &r);
    ASSERT_GT(r, 0);
    caretDans(t, r);
    saisit({"VIS", "Vis", "4", "U", "0,5", "N"});
    c->Cmd_Haut->click();
    int rn = 0;
    word::Table tn = tableDe(QStringLiteral("   VIS"), &rn);
    ASSERT_EQ(rn, r) << "inserted above the component";
    EXPECT_EQ(tn.texts()[rn - 1], (QStringList{"   VIS", "Vis", "4,000", "U", "0,50", "10,00", "", ""}));
    EXPECT_EQ(tn.texts()[rn][0], QStringLiteral("   COMP"));
    // Only the visible characters of the code are underlined.
    word::Range code = tn.Cell(rn, cCode).Range();
    EXPECT_EQ(code.Font().Underline(), word::wdUndefined);
    word::Selection sel = c->Obj_Word.Selection();
    EXPECT_EQ(sel.Cells().Item(1).RowIndex(), rn);
    EXPECT_EQ(sel.Cells().Item(1).ColumnIndex(), 1);
    EXPECT_TRUE(c->Doc_Compo.Bookmarks().Exists(QStringLiteral("SAVEPOS")));
    // With six blanks nothing is underlined.
    caretDans(tn, rn);
    saisit({"   ECROU", "Ecrou", "4", "U", "0,2", "N"});
    c->Cmd_Haut->click();
    int re = 0;
    word::Table te = tableDe(QStringLiteral("      ECROU"), &re);
    ASSERT_GT(re, 0);
    EXPECT_EQ(te.Cell(re, cCode).Range().Font().Underline(), word::wdUnderlineNone);
}

// The refusals: F5 outside a table or in a sub-total table, a zero quantity answered Cancel, a
// quantity or a price that is not a number; none of them writes anything.
TEST_F(LinesTest, RefusalsWriteNothing)
{
    ouvre();
    const QString avant = c->Doc_Compo.Range().Text();
    word::Selection sel = c->Obj_Word.Selection();

    sel.HomeKey(word::wdStory);
    saisit({"TRF1", "Tube", "3", "M", "12", "N"});
    boxes.expectMsgBox(QStringLiteral("Le curseur doit être positionné dans un tableau."));
    c->AjoutFin_Arti();
    boxes.expectMsgBox(QStringLiteral("Le curseur doit être positionné dans le tableau."));
    c->Insert_Arti();
    EXPECT_TRUE(c->Cmd_Bas->isEnabled());

    // A line of text alone goes at the caret, even outside the tables.
    saisit({"", "Texte libre", "0", "", "", ""});
    c->Insert_Arti();
    EXPECT_TRUE(c->Doc_Compo.Range().Text().startsWith(QStringLiteral("Texte libre")));
    EXPECT_EQ(c->CTX_TPRO_LIB->text(), QString());
    c->Doc_Compo.Range(0, 11).setText(QString());
    ASSERT_EQ(c->Doc_Compo.Range().Text(), avant);

    // A sub-total table: a table of its own carrying a STOT bookmark.
    sel.EndKey(word::wdStory);
    sel.TypeParagraph();
    word::Table stot = c->Doc_Compo.Tables().Add(sel.Range(), 1, 8);
    stot.Cell(1, 1).Range().setText(QStringLiteral("*** Sous total"));
    c->Doc_Compo.Bookmarks().Add(QStringLiteral("STOT120"), stot.Cell(1, 1).Range());
    const QString avecStot = c->Doc_Compo.Range().Text();
    stot.Cell(1, 2).Select();
    saisit({"TRF1", "Tube", "3", "M", "12", "N"});
    boxes.expectMsgBox(QStringLiteral("Vous êtes positionné dans un tableau de sous-total"));
    c->AjoutFin_Arti();

    // Back in the article table.
    word::Table articles = c->Doc_Compo.Tables().Item(3);
    caretDans(articles, 1);
    saisit({"TRF1", "Tube", "0", "M", "12", "N"});
    boxes.expectMsgBox(QStringLiteral("Quantité égale à 0 ?"), ui::vbCancel).withTitle(QStringLiteral("Ajout en fin de tableau"));
    c->AjoutFin_Arti();
    boxes.expectMsgBox(QStringLiteral("Quantité égale à 0 ?"), ui::vbCancel).withTitle(QStringLiteral("Insérer dans le document"));
    c->Insert_Arti();
    EXPECT_EQ(c->CTX_CODART->text(), QStringLiteral("TRF1"));

    // Text that is no number: refused before anything is written, field named.
    saisit({"TRF1", "Tube", "3x", "M", "12", "N"});
    boxes.expectMsgBox(QStringLiteral("Proc. Création_ligne: Qté : 3x"));
    c->AjoutFin_Arti();
    saisit({"TRF1", "Tube", "3", "M", "1,2,3", "N"});
    boxes.expectMsgBox(QStringLiteral("Proc. Création_ligne: Prix vendu : 1,2,3"));
    c->Insert_Arti();
    // A made article the stock does not know.
    saisit({"FAB1", "Ensemble", "1", "U", "100", "F"});
    boxes.expectMsgBox(QStringLiteral("Erreur interne : article introuvable : FAB1"));
    c->AjoutFin_Arti();
    EXPECT_EQ(c->Doc_Compo.Range().Text(), avecStot);
    EXPECT_TRUE(c->Cmd_Bas->isEnabled());
}

// A made article: the question about its decomposition; Cancel writes nothing (no row is
// inserted), No writes the article alone as one line.
TEST_F(LinesTest, MadeArticleAskedAboutItsDecomposition)
{
    ouvre();
    saisit({"FAB1", "Ensemble", "1", "U", "100", "F"});
    const QString question = QStringLiteral("Voulez-vous composer la décomposition de l'article FAB1 ?");
    boxes.expectMsgBox(question, ui::vbCancel).withTitle(QStringLiteral("Insérer dans le document"));
    c->Insert_Arti();
    EXPECT_TRUE(rangee(QStringLiteral("FAB1")).isEmpty());
    boxes.expectMsgBox(question, ui::vbNo).withTitle(QStringLiteral("Insérer dans le document"));
    c->Insert_Arti();
    EXPECT_EQ(rangee(QStringLiteral("FAB1")), (QStringList{"FAB1", "Ensemble", "1,000", "U", "100,00", "10,00", "90,00", "90,00"}));
}

// Option lines go to OPTIONS one after the other, without the zero-quantity question; the entry
// line stays. Without OPTIONS an option goes to the end of the table.
TEST_F(LinesTest, OptionLinesAtTheOptionsBookmark)
{
    ouvre([](word::Application& app, word::Document& doc) {
        auto sel = app.Selection();
        sel.EndKey(word::wdStory);
        sel.TypeParagraph();
        sel.TypeText(QStringLiteral("Options proposées :"));
        sel.TypeParagraph();
        doc.Bookmarks().Add(QStringLiteral("OPTIONS"));
        sel.TypeText(QStringLiteral("Fin des options"));
    });
    saisit({"OPT1", "Peinture", "0", "U", "100", "O"});
    c->AjoutFin_Arti();
    EXPECT_EQ(c->CTX_TPRO_LIB->text(), QStringLiteral("Peinture"));
    saisit({"OPT2", "Vernis", "1", "U", "50", "O"});
    c->AjoutFin_Arti();
    const QString texte = c->Doc_Compo.Range().Text();
    EXPECT_TRUE(texte.contains(QStringLiteral("Options proposées :\rPeinture\rVernis\r"))) << texte.toStdString();
    EXPECT_TRUE(rangee(QStringLiteral("OPT1")).isEmpty());
}

// Descriptive texts outside the tables: written at DESCRHT and DESCRTHT (the first hidden), the
// bookmarks move after them, and the caret comes back to the row just written, here in a second
// article table.
TEST_F(LinesTest, DescriptiveTextsOutsideTheTablesAndBack)
{
    ouvre([](word::Application& app, word::Document& doc) {
        auto sel = app.Selection();
        sel.EndKey(word::wdStory);
        // A text of two pages already: the lines written here do not make it grow a page (the
        // page count's update is looked at by the continuation header's test).
        for (int i = 0; i < 40; ++i) {
            sel.TypeParagraph();
            sel.TypeText(QStringLiteral("Clause %1").arg(i + 1));
        }
        sel.TypeParagraph();
        sel.TypeText(QStringLiteral("Descriptifs :"));
        sel.TypeParagraph();
        doc.Bookmarks().Add(QStringLiteral("DESCRHT"));
        sel.TypeParagraph();
        sel.TypeText(QStringLiteral("Informations :"));
        sel.TypeParagraph();
        doc.Bookmarks().Add(QStringLiteral("DESCRTHT"));
        sel.TypeParagraph();
        sel.TypeText(QStringLiteral("Fin"));
        sel.TypeParagraph();
        sel.TypeParagraph();
        sel.MoveLeft(word::wdCharacter, 1);
        doc.Tables().Add(sel.Range(), 2, 8);
    });
    ASSERT_TRUE(c->Fl_DescrHT);
    ASSERT_TRUE(c->Fl_DescrTHT);
    c->BXK_DART1A_HT->setChecked(true);
    c->BXK_DART2A_HT->setChecked(true);
    c->BXK_MskHT1->setChecked(true);
    c->BXK_LibEnTitre->setChecked(true);
    c->BXK_TitreEnGras->setChecked(true);
    c->CTX_TitreCorps->setText(QStringLiteral("12"));
    word::Tables tables = c->Doc_Compo.Tables();
    word::Table seconde = tables.Item(tables.Count());
    caretDans(seconde, 1);
    saisit({"ART1", "Vis inox", "2", "U", "1", "A"});
    c->CTX_TPRO_DESCR->setText(QStringLiteral("Acier A4"));
    c->CTX_TPRO_DESCR2->setText(QStringLiteral("Livré par 100"));
    c->AjoutFin_Arti();
    saisit({"ART2", "Ecrou", "2", "U", "1", "A"});
    c->CTX_TPRO_DESCR->setText(QStringLiteral("Laiton"));
    c->CTX_TPRO_DESCR2->clear();
    c->AjoutFin_Arti();

    const QString texte = c->Doc_Compo.Range().Text();
    EXPECT_TRUE(texte.contains(QStringLiteral("Descriptifs :\rVis inox\rAcier A4\r")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Ecrou\rLaiton\r")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Informations :\rVis inox\rLivré par 100\r")));
    EXPECT_LT(texte.indexOf(QStringLiteral("Acier A4")), texte.indexOf(QStringLiteral("Laiton")));
    // Each text ends two paragraph marks before its bookmark. Text 1 is hidden, text 2 is not;
    // the title above text 2 is bold, at 12 points.
    const int finHT = c->Doc_Compo.Bookmarks().Item(QStringLiteral("DESCRHT")).Start() - 2;
    word::Range laiton = c->Doc_Compo.Range(finHT - 6, finHT);
    ASSERT_EQ(laiton.Text(), QStringLiteral("Laiton"));
    EXPECT_EQ(laiton.Font().Hidden(), -1);
    const int finTHT = c->Doc_Compo.Bookmarks().Item(QStringLiteral("DESCRTHT")).Start() - 2;
    word::Range livre = c->Doc_Compo.Range(finTHT - 13, finTHT);
    ASSERT_EQ(livre.Text(), QStringLiteral("Livré par 100"));
    EXPECT_EQ(livre.Font().Hidden(), 0);
    EXPECT_EQ(livre.Font().Bold(), 0);
    // The lines are in the second table, the caret on the last one written.
    int r = 0;
    word::Table t2 = tableDe(QStringLiteral("ART2"), &r);
    EXPECT_TRUE(t2 == seconde);
    word::Selection sel = c->Obj_Word.Selection();
    EXPECT_TRUE(sel.Tables().Item(1) == seconde);
    EXPECT_EQ(sel.Cells().Item(1).RowIndex(), r);
    c->Doc_Compo.Bookmarks().Item(QStringLiteral("DESCRTHT")).Select();
    sel.MoveLeft(word::wdCharacter, 16);
    sel.MoveLeft(word::wdCharacter, 8, word::wdExtend);
    ASSERT_EQ(sel.Text(), QStringLiteral("Vis inox"));
    EXPECT_EQ(sel.Font().Bold(), -1);
    EXPECT_EQ(sel.Font().Size(), 12.0);
}

// The text growing from one page to two fills the continuation header.
TEST_F(LinesTest, ContinuationHeaderWhenTheLinesFillAPage)
{
    ouvre();
    EXPECT_EQ(c->Doc_Compo.pageCount(), 1);
    for (int i = 0; i < 80 && c->Doc_Compo.pageCount() == 1; ++i) {
        saisit({"TRF", "Ligne", "1", "U", "1", "N"});
        c->CTX_CODART->setText(QStringLiteral("TRF%1").arg(i));
        c->AjoutFin_Arti();
    }
    ASSERT_EQ(c->Doc_Compo.pageCount(), 2);
    EXPECT_EQ(bookmark(c->Doc_Compo, QStringLiteral("NUMDEV_P2")), QStringLiteral("ABC00007-01"));
}

// A text that passes one page: the update of the following pages' header, after the F5 that makes
// the text grow past its first page and on "Enreg. Doc.", leaves the caret where it was (after F5
// in the row just written), so that the next F5 goes on at the end of the same table.
TEST_F(LinesTest, CaretStaysInTheTableWhenTheTextPassesAPage)
{
    ouvre([](word::Application& app, word::Document& doc) {
        // Conditions after the table down to a few lines above the first page's end.
        auto sel = app.Selection();
        sel.EndKey(word::wdStory);
        QVector<int> debuts;
        while (doc.pageCount() < 2 && debuts.size() < 200) {
            debuts << sel.Start();
            sel.TypeParagraph();
            sel.TypeText(QStringLiteral("Condition particulière %1").arg(debuts.size()));
        }
        ASSERT_GE(debuts.size(), 4);
        sel.SetRange(debuts[debuts.size() - 3], sel.End());
        sel.setText(QString());
    });
    ASSERT_EQ(c->Doc_Compo.pageCount(), 1);
    auto caret = [&](word::Table* t) {
        word::Selection sel = c->Obj_Word.Selection();
        if (!sel.Information(word::wdWithInTable).toBool())
            return 0;
        *t = sel.Tables().Item(1);
        return sel.Cells().Item(1).RowIndex();
    };
    int n = 0;
    for (; n < 40 && c->Doc_Compo.pageCount() == 1; ++n) {
        saisit({"TRF", "Ligne", "1", "U", "1", "N"});
        c->CTX_CODART->setText(QStringLiteral("TRF%1").arg(n));
        c->AjoutFin_Arti();
    }
    ASSERT_EQ(c->Doc_Compo.pageCount(), 2);
    ASSERT_EQ(bookmark(c->Doc_Compo, QStringLiteral("NUMDEV_P2")), QStringLiteral("ABC00007-01"));
    int derniere = 0;
    word::Table table = tableDe(QStringLiteral("TRF%1").arg(n - 1), &derniere);
    word::Table ici;
    EXPECT_EQ(caret(&ici), derniere) << "the caret in the row just written";
    EXPECT_TRUE(ici == table);

    // The next F5 (a line, then an option line without OPTIONS) follows at the end of the table.
    saisit({"TRF-SUITE", "Ligne suivante", "2", "U", "1", "N"});
    c->AjoutFin_Arti();
    saisit({"LIVRAISON", "Livraison", "1", "U", "30", "O"});
    c->AjoutFin_Arti();
    int r = 0;
    EXPECT_TRUE(tableDe(QStringLiteral("TRF-SUITE"), &r) == table);
    EXPECT_EQ(r, derniere + 1);
    EXPECT_TRUE(tableDe(QStringLiteral("LIVRAISON"), &r) == table);
    EXPECT_EQ(r, derniere + 2);

    // "Enreg. Doc." on the text of two pages: the caret stays in the row it was in.
    caretDans(table, 3);
    c->Cmd_Update_Click();
    EXPECT_TRUE(QFileInfo::exists(q.folder() + QStringLiteral("00007_01.ABC")));
    EXPECT_EQ(caret(&ici), 3);
    EXPECT_TRUE(ici == table);
}

namespace {
// A composition whose article look-up stands for a typist's keys pressed while F5 runs: F6 and F5
// arrive before the line is written.
class ToucheEnCours final : public FCOMPO {
public:
    using FCOMPO::FCOMPO;
    bool Posit_Arti(const QVariant& code) override
    {
        QTest::keyClick(CTX_QTE, Qt::Key_F6);
        QTest::keyClick(CTX_QTE, Qt::Key_F5);
        return code.toString() == QLatin1String("FAB1");
    }
};
}  // namespace

// Keys pressed while a line is being written are refused: one line is written, once, and no other
// command starts on the text half written; once the line is written the keys act again.
TEST_F(LinesTest, KeysPressedWhileALineIsWrittenAreRefused)
{
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    makeText(path);
    dossiers::FDEV& f = dossierWindow();
    auto* w = new ToucheEnCours(&f, contexte(1, false), f.enteteComposition());
    w->Form_Load();
    ui::load(w);
    w->show();
    w->Form_Activate();
    c = w;
    ASSERT_TRUE(c->documentPresent());
    c->ctx.Dev_RemCli = 10;
    saisit({"FAB1", "Ensemble", "1", "U", "100", "F"});
    boxes.expectMsgBox(QStringLiteral("Voulez-vous utiliser la décomposition de l'article FAB1 ?"), ui::vbNo);
    QTest::keyClick(c->CTX_QTE, Qt::Key_F5);
    int lignes = 0;
    word::Tables tables = c->Doc_Compo.Tables();
    for (int i = 1; i <= tables.Count(); ++i)
        for (const QStringList& r : tables.Item(i).texts())
            lignes += !r.isEmpty() && r[0] == QLatin1String("FAB1");
    EXPECT_EQ(lignes, 1);
    EXPECT_EQ(rangee(QStringLiteral("FAB1")), (QStringList{"FAB1", "Ensemble", "1,000", "U", "100,00", "10,00", "90,00", "90,00"}));

    // The keys act again: F5 writes the next line.
    saisit({"TRF1", "Tube", "1", "U", "1", "N"});
    QTest::keyClick(c->CTX_QTE, Qt::Key_F5);
    EXPECT_FALSE(rangee(QStringLiteral("TRF1")).isEmpty());
}

// The line update adds the entry line to an existing line found by its code; the cell readers.
TEST_F(LinesTest, LineUpdateAndCellReaders)
{
    ouvre();
    saisit({"TRF1", "Tube", "3", "M", "10", "N"});
    c->AjoutFin_Arti();
    int r = 0;
    word::Table t = tableDe(QStringLiteral("TRF1"), &r);
    caretDans(t, 1);
    EXPECT_EQ(c->Lit_Cellule(r, cPu), QStringLiteral("10,00"));
    EXPECT_EQ(c->Lit_Cellule(r, cRem), QStringLiteral("10,00"));
    EXPECT_EQ(c->Lit_Cellule(r + 50, 1), QString());
    EXPECT_EQ(c->Rech_Colonne(QStringLiteral("MTNET")), 8);
    EXPECT_EQ(c->Rech_Colonne(QStringLiteral("POIDS")), -1);
    EXPECT_FALSE(c->Existe_Arti_Tableau(QStringLiteral("trf1")));
    EXPECT_FALSE(c->Tableau_Vide());
    ASSERT_TRUE(c->Existe_Arti_Tableau(QStringLiteral("TRF1")));
    EXPECT_EQ(c->Lit_Selection(), QStringLiteral("TRF1"));
    // Two more at 10 with no discount (type N on update): QTE 5, MTNET 27 + 20, MTBRUT absent.
    c->CTX_TPRO_PU->setText(QStringLiteral("10"));
    c->CTX_TYPE->setText(QStringLiteral("N"));
    c->Maj_ligne(2);
    EXPECT_EQ(rangee(QStringLiteral("TRF1")), (QStringList{"TRF1", "Tube", "5,000", "M", "10,00", "10,00", "9,00", "47,00"}));
    // Nothing added and an empty quantity: nothing written.
    c->Existe_Arti_Tableau(QStringLiteral("TRF1"));
    c->Maj_ligne(0);
    EXPECT_EQ(rangee(QStringLiteral("TRF1"))[cQte - 1], QStringLiteral("5,000"));
}

// An existing line that takes more of its article takes its cost too: 2 at 15 then 3 more gives a
// cost of 75,00 beside a net of 100,00 (the cost column's bookmark in a table of the text's own).
TEST_F(LinesTest, LineUpdateAddsTheCostOfTheQuantityAdded)
{
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    makeCustomText(path, [&](word::Application& app, word::Document& doc) {
        auto sel = app.Selection();
        sel.TypeText(QStringLiteral("Devis"));
        sel.TypeParagraph();
        sel.TypeParagraph();
        sel.MoveLeft(word::wdCharacter, 1);
        word::Table t = doc.Tables().Add(sel.Range(), 3, 5);
        const char* const codes[] = {"CODART", "QTE", "PDR", "MTNET", "MTPDR"};
        for (int k = 0; k < 5; ++k) {
            t.Cell(1, k + 1).Select();
            sel.Collapse(word::wdCollapseStart);
            doc.Bookmarks().Add(QString::fromLatin1(codes[k]));
        }
    });
    dossiers::FDEV& f = dossierWindow();
    c = compose(&f, contexte(1, false));
    ASSERT_TRUE(c->documentPresent());
    ASSERT_EQ(c->col(QStringLiteral("MTPDR")), 5);
    word::Table t = c->Doc_Compo.Tables().Item(2);
    t.setTexts({{"A1", "2,00", "15,00", "40,00", "30,00"}});
    caretDans(t, 1);
    ASSERT_TRUE(c->Existe_Arti_Tableau(QStringLiteral("A1")));
    c->CTX_TPRO_PU->setText(QStringLiteral("20"));
    c->CTX_PDR->setText(QStringLiteral("15"));
    c->CTX_TYPE->setText(QStringLiteral("N"));
    c->Maj_ligne(3);
    const QStringList r = t.texts().value(0);
    EXPECT_TRUE(r.value(1).startsWith(QStringLiteral("5"))) << r.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(r.value(2), QStringLiteral("15,00")) << "the unit cost stays";
    EXPECT_EQ(r.value(3), QStringLiteral("100,00"));
    EXPECT_EQ(r.value(4), QStringLiteral("75,00"));
}

// The row tests and the position bookmarks.
TEST_F(LinesTest, RowTestsAndPositionBookmarks)
{
    ouvre();
    word::Table t = tableArticles();
    caretDans(t, 1);
    EXPECT_TRUE(c->Ligne_Vide());
    EXPECT_TRUE(c->Tableau_Vide());
    const int lignes = t.Rows().Count();
    c->Posit_FinTableau();   // the last row is empty: nothing added
    EXPECT_EQ(t.Rows().Count(), lignes);
    EXPECT_EQ(c->Obj_Word.Selection().Cells().Item(1).RowIndex(), lignes);
    t.Cell(lignes, 1).Range().setText(QStringLiteral("CODE"));
    EXPECT_TRUE(c->Ligne_Vide()) << "only the second cell counts";
    t.Cell(lignes, 2).Range().setText(QStringLiteral("Libellé"));
    c->Posit_FinTableau();
    EXPECT_EQ(t.Rows().Count(), lignes + 1);
    EXPECT_EQ(c->Obj_Word.Selection().Cells().Item(1).RowIndex(), lignes + 1);

    c->Retour_SAVEPOS();   // never placed: the caret stays
    EXPECT_EQ(c->Obj_Word.Selection().Cells().Item(1).RowIndex(), lignes + 1);
    c->Sauve_Position();
    EXPECT_TRUE(c->Doc_Compo.Bookmarks().Exists(QStringLiteral("WPOS")));
    c->Obj_Word.Selection().HomeKey(word::wdStory);
    c->Restaure_Position();
    EXPECT_FALSE(c->Doc_Compo.Bookmarks().Exists(QStringLiteral("WPOS")));
    EXPECT_TRUE(c->Obj_Word.Selection().Information(word::wdWithInTable).toBool());
}

// The options panel (F11) and the profitability panel (F12): shown and hidden again, Escape and
// Enter in the print options, the level fields and their limits, the tariff modes.
TEST_F(LinesTest, OptionPanelsAndLevelLimits)
{
    ouvre();
    ASSERT_TRUE(c->Frm_options->isHidden());
    c->Cmd_Options->click();
    EXPECT_TRUE(c->Frm_options->isVisible());
    // The panel lies over the window's top-left corner, whole.
    EXPECT_EQ(c->Frm_options->pos(), QPoint(0, 0));
    EXPECT_GE(c->Frm_options->height(), c->Frm_options->minimumSizeHint().height());
    EXPECT_GE(c->Frm_options->width(), c->Frm_options->minimumSizeHint().width());
    EXPECT_LE(c->Frm_options->width(), c->width());
    EXPECT_LE(c->Frm_options->height(), c->height());
    if (qEnvironmentVariableIsSet("KORVANEX_WINDOW_PICTURES"))
        c->grab().save(qEnvironmentVariable("KORVANEX_WINDOW_PICTURES") + QStringLiteral("/FCOMPO-options.png"));
    EXPECT_TRUE(c->BXK_QTE->hasFocus() || QApplication::focusWidget() == nullptr);
    c->Cmd_Options->click();
    EXPECT_TRUE(c->Frm_options->isHidden());
    for (QWidget* w : {static_cast<QWidget*>(c->BXK_QTE), static_cast<QWidget*>(c->BXK_PRIX),
                       static_cast<QWidget*>(c->CTX_MaxNivDet), static_cast<QWidget*>(c->CTX_MaxNivPrix)}) {
        c->Affiche_Options();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &esc);
        EXPECT_TRUE(c->Frm_options->isHidden()) << w->objectName().toStdString();
    }
    // Digits only in the level fields.
    c->Affiche_Options();
    c->CTX_MaxNivDet->setFocus();
    c->CTX_MaxNivDet->clear();
    QTest::keyClicks(c->CTX_MaxNivDet, QStringLiteral("2a"));
    EXPECT_EQ(c->CTX_MaxNivDet->text(), QStringLiteral("2"));

    struct Case {
        const char *det, *prix;
        const char* prixApres;
        int maxDet, maxPrix;
    } cases[] = {
        {"2", "5", "2", 2, 2}, {"", "5", "5", 32, 5}, {"", "", "", 32, 32}, {"2,5", "", "", 2, 32}, {"4", "3", "3", 4, 3},
    };
    for (const Case& k : cases) {
        c->CTX_MaxNivDet->setText(QString::fromLatin1(k.det));
        c->CTX_MaxNivPrix->setText(QString::fromLatin1(k.prix));
        c->CTX_MaxNiv_LostFocus();
        EXPECT_EQ(c->CTX_MaxNivPrix->text(), QString::fromLatin1(k.prixApres)) << k.det << "/" << k.prix;
        c->Init_Niveaux();
        EXPECT_EQ(c->Niv_MaxDet, k.maxDet) << k.det;
        EXPECT_EQ(c->Niv_MaxPrix, k.maxPrix) << k.prix;
    }
    c->CTX_MaxNivDet->setText(QStringLiteral("-"));
    EXPECT_THROW(c->Init_Niveaux(), services::ConversionError);

    c->BXO_PrixMat_Click(2);
    EXPECT_EQ(c->Tar_Mat, QStringLiteral("P"));
    c->BXO_PrixMat_Click(5);
    EXPECT_EQ(c->Tar_Mat, QStringLiteral("P"));
    c->BXO_PrixMO_Click(1);
    EXPECT_EQ(c->Tar_MO, QStringLiteral("V"));

    // "Appliquer" runs the print masking given to it.
    int masquages = 0;
    c->appliquerMasquage = [&] { ++masquages; };
    c->CMD_Mask_Niv->click();
    EXPECT_EQ(masquages, 1);

    c->Cmd_Renta->click();
    EXPECT_TRUE(c->Frm_renta->isVisible());
    EXPECT_GE(c->Frm_renta->height(), c->Frm_renta->minimumSizeHint().height());
    if (qEnvironmentVariableIsSet("KORVANEX_WINDOW_PICTURES"))
        c->grab().save(qEnvironmentVariable("KORVANEX_WINDOW_PICTURES") + QStringLiteral("/FCOMPO-renta.png"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(c->CTX_PDRMAT, &esc);
    EXPECT_TRUE(c->Frm_renta->isHidden());
    c->Affiche_Renta();
    c->Cmd_FermerRenta->click();
    EXPECT_TRUE(c->Frm_renta->isHidden());
}
