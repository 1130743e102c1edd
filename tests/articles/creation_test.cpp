// The article and tariff line creation windows over small stock and purchasing databases: their
// presets, computed prices, checks, the rows they add and what they hand back to the composition.
#include "articles/FCREARTI.h"
#include "articles/FCRETTRF.h"
#include "articles/FCREANOM.h"
#include "articles/fixture.h"

#include "services/G_SERV.h"
#include "support/french_locale.h"
#include "support/modal.h"
#include "support/scripted_dialogs.h"
#include "support/typing.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using kxtest::ArticleSuite;
using kxtest::ScriptedDialogs;
using kxtest::Window;

using kxtest::type;

// Makes a creation window with a code and a label, calls Form_Load by hand, fills its boxes, then
// saves, cancels or quits. Results are read in three places: the window's end() and boxes, the
// rows of the stock or purchasing database, and the shared flags of creation(). Tests that save an
// article call Ouvre_Stock first, and expected message boxes are announced before the click that
// raises them. Computed prices are compared as numbers through this helper, which parses the
// displayed text.
double shown(const QLineEdit* box) { return services::Val_Num(box->text()); }

// ---- Article creation ------------------------------------------------------------------------

class ArticleCreation : public kxtest::FrenchLocale {};

TEST_F(ArticleCreation, LoadsFromTheEntryLineWithItsPresets)
{
    ArticleSuite suite;
    Window<articles::FCREARTI> w(QStringLiteral("VIS-12"), QStringLiteral("Vis inox"));
    w->Form_Load();
    // The title is followed by twenty spaces and then the DEMO text, so the padding is part of the
    // comparison.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("KORVANEX: Création d'un article en stock") + QString(20, ' ') + "DEMO");
    EXPECT_EQ(w->CTX_CODART->text(), "VIS-12");
    EXPECT_EQ(w->CTX_LIBART->text(), "Vis inox");
    EXPECT_EQ(w->CTX_UNITE->text(), "UN");
    EXPECT_EQ(w->CTX_TYPE->text(), "A");
    EXPECT_EQ(w->CTX_PMP->text(), "");
    EXPECT_EQ(w->CTX_PVU1->text(), "0");
    EXPECT_EQ(w->CTX_PVU2->text(), "0");
    EXPECT_EQ(w->end(), articles::CreationEnd::Open);
}

// The inputs are texts as a user types them, with a decimal comma or left empty; the two expected
// prices are numbers. A price is cost x (1 + overhead / 100) x (1 + coefficient / 100), rounded to
// two decimals.
struct PriceCase {
    const char* pmp;
    const char* frg;
    const char* coef1;
    const char* coef2;
    double pvu1;
    double pvu2;
};

class SalePrices : public ArticleCreation, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(SalePrices, ComputedFromCostAndCoefficients)
{
    const PriceCase c = GetParam();
    ArticleSuite suite;
    ScriptedDialogs boxes;
    Window<articles::FCREARTI> w(QStringLiteral("A1"), QStringLiteral("Article"));
    w->Form_Load();
    w->CTX_PMP->setText(c.pmp);
    w->CTX_CoefFRG->setText(c.frg);
    w->CTX_COEFU1->setText(c.coef1);
    w->CTX_COEFU2->setText(c.coef2);
    // setText moves no focus, so the computation that leaving a box would start is called
    // directly.
    w->Calcul_PV();
    EXPECT_DOUBLE_EQ(shown(w->CTX_PVU1), c.pvu1);
    EXPECT_DOUBLE_EQ(shown(w->CTX_PVU2), c.pvu2);
}

// Traced: 100 x 1.10 x 1.20 = 132, and 10 x 1.33333 = 13.3333 gives 13.33. 1 x 1.125 gives 1.13,
// so a half is rounded up. A coefficient of -50 gives 110 x 0.5 = 55. An empty or zero coefficient
// gives a price of 0, not the cost with its overhead, and an empty cost gives 0 for both.
INSTANTIATE_TEST_SUITE_P(Table, SalePrices,
                         ::testing::Values(PriceCase{"100", "10", "20", "", 132.0, 0.0},
                                           PriceCase{"10", "0", "33,333", "", 13.33, 0.0},
                                           PriceCase{"1", "", "12,5", "0", 1.13, 0.0},
                                           PriceCase{"100", "10", "20", "-50", 132.0, 55.0},
                                           PriceCase{"", "10", "20", "30", 0.0, 0.0}));

TEST_F(ArticleCreation, PricesAreShownWithTwoDecimalsAndFollowTheOverhead)
{
    ArticleSuite suite;
    ScriptedDialogs boxes;
    Window<articles::FCREARTI> w(QStringLiteral("A1"), QStringLiteral("Article"));
    w->Form_Load();
    // The window must be shown and active, because the computations here are started by real focus
    // changes.
    w.showActive();
    type(w->CTX_PMP, "1000");
    type(w->CTX_COEFU1, "20");
    type(w->CTX_COEFU2, "50");
    w->CTX_PVU2->setFocus();   // leaving the coefficient computes
    kxtest::processEvents();
    // 1000 x 1.20 and 1000 x 1.50 with no overhead yet, shown with grouped thousands and a decimal
    // comma.
    EXPECT_EQ(w->CTX_PVU1->text(), "1 200,00");
    EXPECT_EQ(w->CTX_PVU2->text(), "1 500,00");
    // Changing only the overhead recomputes both prices.
    type(w->CTX_CoefFRG, "10");
    w->CTX_PMP->setFocus();
    kxtest::processEvents();
    // The overhead raises the base to 1100, and the coefficients typed earlier still apply: 1100 x
    // 1.20 = 1320 and 1100 x 1.50 = 1650.
    EXPECT_EQ(w->CTX_PVU1->text(), "1 320,00");
    EXPECT_EQ(w->CTX_PVU2->text(), "1 650,00");
}

TEST_F(ArticleCreation, TypeCheckUpperCasesHidesThePurchasePriceOrRefuses)
{
    ArticleSuite suite;
    Window<articles::FCREARTI> w(QStringLiteral("A1"), QStringLiteral("Article"));
    w->Form_Load();
    w.showActive();
    // A price is put in first so that the empty box seen after the switch to F shows it was
    // cleared, not merely hidden.
    w->CTX_PMP->setText("15");
    type(w->CTX_TYPE, "f");
    // Moving to the supplier box makes the type box lose the focus, which runs its check.
    w->CTX_FOURN->setFocus();
    kxtest::processEvents();
    EXPECT_EQ(w->CTX_TYPE->text(), "F");
    EXPECT_EQ(w->CTX_PMP->text(), "");
    EXPECT_TRUE(w->CTX_PMP->isHidden());
    EXPECT_TRUE(w->LBL_PMP->isHidden());
    // A later computation works on a purchase price of 0.
    w->CTX_COEFU1->setText("20");
    w->Calcul_PV();
    EXPECT_DOUBLE_EQ(shown(w->CTX_PVU1), 0.0);

    int beeps = 0;
    // The replacement holds a reference to the local counter, so the previous beeper is put back
    // before the test ends.
    auto previous = services::setBeeper([&] { ++beeps; });
    type(w->CTX_TYPE, "x");
    w->CTX_FOURN->setFocus();
    kxtest::processEvents();
    services::setBeeper(previous);
    // The refused letter is upper-cased all the same and stays in the box, but the focus comes
    // back to it.
    EXPECT_EQ(w->CTX_TYPE->text(), "X");
    EXPECT_EQ(QApplication::focusWidget(), w->CTX_TYPE);
    type(w->CTX_TYPE, "A");
    w->CTX_FOURN->setFocus();
    kxtest::processEvents();
    // Going back to a bought article shows the purchase price again.
    EXPECT_FALSE(w->CTX_PMP->isHidden());
}

class RequiredArticleField : public ArticleCreation, public ::testing::WithParamInterface<int> {};

TEST_P(RequiredArticleField, EmptyRequiredFieldStopsTheSave)
{
    ArticleSuite suite;
    // The stock link is opened before the window is used, so the save is stopped by the empty
    // field and not by a missing table.
    ASSERT_TRUE(articles::Ouvre_Stock());
    Window<articles::FCREARTI> w(QStringLiteral("A1"), QStringLiteral("Article"));
    w->Form_Load();
    w.showActive();
    QLineEdit* fields[] = {w->CTX_CODART, w->CTX_LIBART, w->CTX_TYPE, w->CTX_UNITE};
    QLineEdit* empty = fields[GetParam()];
    // The three other boxes stay filled, the code and label from the constructor and the type and
    // unit from the presets, so the single message can only concern this one.
    empty->clear();
    ScriptedDialogs boxes;
    boxes.expectMsgBox("Saisie obligatoire.").withStyle(ui::vbOKOnly).withTitle("KORVANEX");
    EXPECT_FALSE(w->Cmd_Update_Click());
    EXPECT_EQ(QApplication::focusWidget(), empty);
    EXPECT_EQ(suite.count(suite.stock(), "TARTI"), 0);
    EXPECT_FALSE(articles::creation().Fl_ArtiCree);
    EXPECT_EQ(w->end(), articles::CreationEnd::Open);
}

// Code, label, type and unit, in the order they are checked.
INSTANTIATE_TEST_SUITE_P(Fields, RequiredArticleField, ::testing::Values(0, 1, 2, 3));

TEST_F(ArticleCreation, BoughtArticleIsWrittenWithItsDefaultsAndHandedBack)
{
    ArticleSuite suite;
    ASSERT_TRUE(articles::Ouvre_Stock());
    // Raised beforehand as a creation in progress; the save has to lower it and raise Fl_ArtiCree.
    articles::creation().Fl_CreaArti = true;
    ScriptedDialogs boxes;
    // The apostrophes in the code and the label must reach the row unchanged.
    Window<articles::FCREARTI> w(QStringLiteral("O'B-1"), QStringLiteral("Vis d'O'Brien"));
    w->Form_Load();
    w->CTX_FOURN->setText("FOU1");
    w->CTX_PMP->setText("100");
    w->CTX_CoefFRG->setText("10");
    w->CTX_COEFU1->setText("20");
    w->Calcul_PV();
    // Emptied after the computation: an empty price does not stop the save and is stored as 0.
    w->CTX_PVU2->clear();
    // F10 sent to the window saves just as the button's handler does.
    QTest::keyClick(w.get(), Qt::Key_F10);
    ASSERT_EQ(w->end(), articles::CreationEnd::Saved);
    EXPECT_EQ(w->createdCode(), "O'B-1");
    EXPECT_TRUE(articles::creation().Fl_ArtiCree);
    EXPECT_FALSE(articles::creation().Fl_CreaArti);
    const QVariantMap r = suite.row(suite.stock(), "TARTI", "TARTI_CODART", "O'B-1");
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r["TARTI_LIBART"].toString(), "Vis d'O'Brien");
    EXPECT_EQ(r["TARTI_UNST_LIB"].toString(), "UN");
    EXPECT_EQ(r["TARTI_Type"].toString(), "A");
    // A bought article has a null sub-type, whereas a made one gets FIN, as MadeArticle checks.
    EXPECT_TRUE(r["TARTI_Sous_Type"].isNull());
    EXPECT_EQ(r["TARTI_FOURN"].toString(), "FOU1");
    // The second supplier is stored as one space, unlike the other unfilled texts below, which are
    // empty.
    EXPECT_EQ(r["TARTI_FOURN2"].toString(), " ");
    EXPECT_DOUBLE_EQ(r["TARTI_PMP"].toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(r["TARTI_COEFFRG"].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(r["TARTI_PVU1"].toDouble(), 132.0);
    EXPECT_DOUBLE_EQ(r["TARTI_PVU2"].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(r["TARTI_COEFU2"].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(r["TARTI_USER4"].toDouble(), 0.0);
    // Null is tested apart from the text, because a null value would also read as an empty string.
    for (const char* f : {"TARTI_USER3", "TARTI_REMPL", "TARTI_UNACH_LIB", "TARTI_ALLEE", "TARTI_POSTE"}) {
        EXPECT_FALSE(r[f].isNull()) << f;
        EXPECT_EQ(r[f].toString(), "") << f;
    }
}

// The first field is the button the scripted box answers with, the second whether the nomenclature
// window must then appear.
struct MadeCase {
    int answer;
    bool opensNomenclature;
};

class MadeArticle : public ArticleCreation, public ::testing::WithParamInterface<MadeCase> {};

TEST_P(MadeArticle, IsWrittenAsFinishedAndTheNomenclatureIsOfferedOnly)
{
    ArticleSuite suite;
    ASSERT_TRUE(articles::Ouvre_Stock());
    Window<articles::FCREARTI> w(QStringLiteral("ENS-1"), QStringLiteral("Ensemble"));
    w->Form_Load();
    // Setting the text starts no check, so the handler is called by hand; it returns true when the
    // type is accepted.
    w->CTX_TYPE->setText("F");
    ASSERT_TRUE(w->CTX_TYPE_LostFocus());
    ScriptedDialogs boxes;
    boxes.expectMsgBox("Désirez-vous saisir la décomposition de cet article (nomenclature et gamme) ?", GetParam().answer)
        .withStyle(ui::vbYesNo);
    bool opened = false;
    // The save opens the nomenclature window from inside Cmd_Update_Click, so the hook is placed
    // before that call. It checks that the code and label were passed on, then quits the window so
    // that the save can return.
    if (GetParam().opensNomenclature)
        kxtest::whenShown<articles::FCREANOM>([&](articles::FCREANOM& n) {
            opened = true;
            EXPECT_EQ(n.CTX_CODART->text(), "ENS-1");
            EXPECT_EQ(n.CTX_LIBART->text(), "Ensemble");
            n.Cmd_Quitter->click();
        });
    // The answer changes only what is opened next: the article is written and the window ends as
    // Saved in both cases.
    EXPECT_TRUE(w->Cmd_Update_Click());
    EXPECT_EQ(w->end(), articles::CreationEnd::Saved);
    const QVariantMap r = suite.row(suite.stock(), "TARTI", "TARTI_CODART", "ENS-1");
    EXPECT_EQ(r["TARTI_Sous_Type"].toString(), "FIN");
    EXPECT_EQ(r["TARTI_Type"].toString(), "F");
    // The purchase price box was cleared by the type check, and its empty text is stored as 0.
    EXPECT_DOUBLE_EQ(r["TARTI_PMP"].toDouble(), 0.0);
    EXPECT_EQ(opened, GetParam().opensNomenclature);
}

INSTANTIATE_TEST_SUITE_P(Answers, MadeArticle,
                         ::testing::Values(MadeCase{ui::vbNo, false}, MadeCase{ui::vbYes, true}));

TEST_F(ArticleCreation, ExistingCodeIsReportedAndTheInputStays)
{
    ArticleSuite suite;
    // The row is there before the save, so adding a second A1 breaks the unique key.
    data::addRow(*suite.stock(), "TARTI", {{"TARTI_CODART", "A1"}, {"TARTI_LIBART", "Déjà là"}});
    ASSERT_TRUE(articles::Ouvre_Stock());
    Window<articles::FCREARTI> w(QStringLiteral("A1"), QStringLiteral("Nouveau"));
    w->Form_Load();
    ScriptedDialogs boxes;
    // Only the start of the text is matched, the procedure's name; the error detail that follows
    // it is left free.
    boxes.expectMsgBox("Proc. FCREARTI.Cmd_update : ").containing();
    EXPECT_FALSE(w->Cmd_Update_Click());
    EXPECT_EQ(w->end(), articles::CreationEnd::Open);
    EXPECT_FALSE(articles::creation().Fl_ArtiCree);
    EXPECT_EQ(w->CTX_LIBART->text(), "Nouveau");
    // The row already there keeps its own label: the failed save adds nothing and overwrites
    // nothing.
    EXPECT_EQ(suite.row(suite.stock(), "TARTI", "TARTI_CODART", "A1")["TARTI_LIBART"].toString(), "Déjà là");
}

TEST_F(ArticleCreation, CancelAndQuitWriteNothingAndSayHowTheyEnded)
{
    ArticleSuite suite;
    ASSERT_TRUE(articles::Ouvre_Stock());
    // Both flags are raised, the first as if left by an earlier creation, so that the test sees
    // the cancel lower them.
    articles::creation().Fl_ArtiCree = true;
    articles::creation().Fl_CreaArti = true;
    {
        Window<articles::FCREARTI> w(QStringLiteral("A1"), QStringLiteral("Article"));
        w->Form_Load();
        w->Cmd_Annul->click();
        EXPECT_EQ(w->end(), articles::CreationEnd::Cancelled);
    }
    EXPECT_FALSE(articles::creation().Fl_ArtiCree);
    EXPECT_FALSE(articles::creation().Fl_CreaArti);
    // Raised again because the cancel has just lowered it, and quitting has to lower it on its
    // own.
    articles::creation().Fl_CreaArti = true;
    {
        Window<articles::FCREARTI> w(QStringLiteral("A1"), QStringLiteral("Article"));
        w->Form_Load();
        // Something is typed first, to show that quitting drops the input without adding a row.
        w->CTX_LIBART->setText("Tapé");
        w->Cmd_Quitter->click();
        EXPECT_EQ(w->end(), articles::CreationEnd::Quit);
    }
    EXPECT_FALSE(articles::creation().Fl_CreaArti);
    EXPECT_EQ(suite.count(suite.stock(), "TARTI"), 0);
}

// ---- Tariff line creation ----------------------------------------------------------------------

class TariffCreation : public kxtest::FrenchLocale {
protected:
    // DUP is the beginning of DUPA, so typing the longer code passes through a complete match on
    // the way. D'A brings an apostrophe into the comparison. The suite is passed in because each
    // test builds its own.
    static void suppliers(ArticleSuite& suite)
    {
        data::addRow(*suite.purchasing(), "TFOU", {{"TFOU_CodFourn", "DUP"}, {"TFOU_RSfourn", "Dupont SA"}});
        data::addRow(*suite.purchasing(), "TFOU", {{"TFOU_CodFourn", "DUPA"}, {"TFOU_RSfourn", "Dupas frères"}});
        data::addRow(*suite.purchasing(), "TFOU", {{"TFOU_CodFourn", "D'A"}, {"TFOU_RSfourn", "D'Artois"}});
    }
};

TEST_F(TariffCreation, LoadsWithItsPresetsAndTheSupplierList)
{
    ArticleSuite suite;
    suppliers(suite);
    Window<articles::FCRETTRF> w(QStringLiteral("REF-9"), QStringLiteral("Joint"));
    w->Form_Load();
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("KORVANEX: Création d'un tarif (article non stocké)") + QString(20, ' ') + "DEMO");
    EXPECT_EQ(w->CTX_CODART->text(), "REF-9");
    EXPECT_EQ(w->CTX_LIBART->text(), "Joint");
    EXPECT_EQ(w->CTX_UNITE->text(), "UN");
    EXPECT_EQ(w->CTX_PrxAchat->text(), "0");
    EXPECT_EQ(w->CTX_PrxVente->text(), "0");
    EXPECT_EQ(w->DBC_CodFourn->count(), 3);
    // The list is filled but no supplier is chosen, so the user has to pick or type one before
    // saving.
    EXPECT_EQ(w->DBC_CodFourn->currentText(), "");
}

TEST_F(TariffCreation, SupplierNameFollowsTheTypedCode)
{
    ArticleSuite suite;
    suppliers(suite);
    Window<articles::FCRETTRF> w(QStringLiteral("REF-9"), QStringLiteral("Joint"));
    w->Form_Load();
    w.showActive();
    QLineEdit* edit = w->DBC_CodFourn->lineEdit();
    edit->setFocus();
    // Each step adds one key to the text: D and DU match nothing, DUP and DUPA each give their own
    // name, and DUPAX empties it again. A partial code is therefore never completed to the nearest
    // supplier.
    const std::pair<const char*, const char*> steps[] = {
        {"D", ""}, {"U", ""}, {"P", "Dupont SA"}, {"A", "Dupas frères"}, {"X", ""}};
    for (const auto& [key, name] : steps) {
        QTest::keyClicks(edit, key);
        EXPECT_EQ(w->CTL_RSFourn->text(), name) << edit->text().toStdString();
    }
    // A code holding an apostrophe is compared as it stands.
    w->DBC_CodFourn->setEditText("D'A");
    EXPECT_EQ(w->CTL_RSFourn->text(), "D'Artois");
    // Quotes and an OR in the text are only an unknown code, so no name is shown.
    w->DBC_CodFourn->setEditText("' OR ''='");
    EXPECT_EQ(w->CTL_RSFourn->text(), "");
}

// The three inputs, then the single message and the box that must take the focus.
struct TariffRequired {
    const char* supplier;
    const char* reference;
    const char* label;
    const char* message;
    int focus;  // 0 supplier list, 1 reference, 2 label
};

class RequiredTariffField : public TariffCreation, public ::testing::WithParamInterface<TariffRequired> {};

TEST_P(RequiredTariffField, EmptyRequiredFieldStopsTheSave)
{
    const TariffRequired c = GetParam();
    ArticleSuite suite;
    suppliers(suite);
    // The reference and label go in through the constructor, so an empty string here leaves its
    // box empty after loading.
    Window<articles::FCRETTRF> w(QString::fromUtf8(c.reference), QString::fromUtf8(c.label));
    w->Form_Load();
    w.showActive();
    w->DBC_CodFourn->setEditText(c.supplier);
    ScriptedDialogs boxes;
    boxes.expectMsgBox(QString::fromUtf8(c.message)).withStyle(ui::vbOKOnly);
    EXPECT_FALSE(w->Cmd_Update_Click());
    QWidget* fields[] = {w->DBC_CodFourn, w->CTX_CODART, w->CTX_LIBART};
    QWidget* focus = QApplication::focusWidget();
    // The supplier list is editable, so the focus may be held by its inner line edit instead of
    // the list itself.
    EXPECT_TRUE(focus == fields[c.focus] || (c.focus == 0 && focus == w->DBC_CodFourn->lineEdit()));
    EXPECT_EQ(suite.count(suite.purchasing(), "TTRF"), 0);
    EXPECT_EQ(w->end(), articles::CreationEnd::Open);
}

// Each row fills one more box than the one before. The first leaves all three empty and still
// expects one message, which fixes the order supplier, reference, label and the stop at the first
// gap.
INSTANTIATE_TEST_SUITE_P(
    Order, RequiredTariffField,
    ::testing::Values(TariffRequired{"", "", "", "Saisie fournisseur obligatoire.", 0},
                      TariffRequired{"DUP", "", "", "Saisie référence obligatoire.", 1},
                      TariffRequired{"DUP", "R1", "", "Saisie libellé obligatoire.", 2}));

class TariffWithoutStock : public TariffCreation, public ::testing::WithParamInterface<bool> {};

TEST_P(TariffWithoutStock, SavedLineIsWrittenAndHandedBack)
{
    // The parameter decides whether the suite has a stock database. The tariff line goes to the
    // purchasing database, so the expectations are the same either way.
    ArticleSuite suite(GetParam());
    suppliers(suite);
    articles::creation().Fl_CreaArti = true;
    Window<articles::FCRETTRF> w(QStringLiteral("J-'20"), QStringLiteral("Joint torique"));
    w->Form_Load();
    w->DBC_CodFourn->setEditText("ZZZ");   // any code is taken
    // The unit and purchase price are emptied over their presets: neither is required, and they
    // are stored as empty text and 0.
    w->CTX_UNITE->clear();
    w->CTX_PrxAchat->clear();
    w->CTX_PrxVente->setText("12,5");
    ScriptedDialogs boxes;
    QTest::keyClick(w.get(), Qt::Key_F10);
    ASSERT_EQ(w->end(), articles::CreationEnd::Saved);
    EXPECT_EQ(w->createdReference(), "J-'20");
    EXPECT_EQ(w->createdSupplier(), "ZZZ");
    EXPECT_TRUE(articles::creation().Fl_ArtiCree);
    EXPECT_FALSE(articles::creation().Fl_CreaArti);
    const QVariantMap r = suite.row(suite.purchasing(), "TTRF", "TTRF_REFFOURN", "J-'20");
    ASSERT_FALSE(r.isEmpty());
    // The line belongs to no stocked article, and an asterisk takes the place of the article code.
    EXPECT_EQ(r["TTRF_CODART"].toString(), "*");
    EXPECT_EQ(r["TTRF_LIBART"].toString(), "Joint torique");
    EXPECT_EQ(r["TTRF_UN"].toString(), "");
    EXPECT_EQ(r["TTRF_CODFOURN"].toString(), "ZZZ");
    EXPECT_DOUBLE_EQ(r["TTRF_PUnit"].toDouble(), 0.0);
    // The typed 12,5 is read with its decimal comma and stored as 12.5.
    EXPECT_DOUBLE_EQ(r["TTRF_PrixVen"].toDouble(), 12.5);
    EXPECT_EQ(r["TTRF_DatMaj"].toDate(), QDate::currentDate());
}

INSTANTIATE_TEST_SUITE_P(StockDatabase, TariffWithoutStock, ::testing::Values(true, false));

TEST_F(TariffCreation, TooLongReferenceIsReportedAndTheInputStays)
{
    ArticleSuite suite;
    Window<articles::FCRETTRF> w(QString(), QStringLiteral("Joint"));
    w->Form_Load();
    w->DBC_CodFourn->setEditText("DUP");
    // The recordset refuses what the box would not let a user type.
    auto tariffs = suite.purchasing()->OpenRecordset("TTRF", db::dbOpenTable);
    // The window is given this recordset so that its save writes through it.
    w->setTariffs(tariffs);
    // The box's own limit is raised to 40 so that 25 characters fit, leaving the field of the
    // table to refuse them.
    w->CTX_CODART->setMaxLength(40);
    w->CTX_CODART->setText(QString(25, 'R'));
    ScriptedDialogs boxes;
    // The box must name the refused field, whatever else its text says.
    boxes.expectMsgBox("TTRF_REFFOURN").containing();
    EXPECT_FALSE(w->Cmd_Update_Click());
    EXPECT_EQ(w->end(), articles::CreationEnd::Open);
    EXPECT_FALSE(articles::creation().Fl_ArtiCree);
    EXPECT_EQ(suite.count(suite.purchasing(), "TTRF"), 0);
}

TEST_F(TariffCreation, CancelAndQuitSayHowTheyEnded)
{
    ArticleSuite suite;
    // Left raised as if by an earlier creation; the cancel must lower it, or the caller would take
    // the line as created.
    articles::creation().Fl_ArtiCree = true;
    {
        Window<articles::FCRETTRF> w(QStringLiteral("R1"), QStringLiteral("Joint"));
        w->Form_Load();
        w->Cmd_Annul->click();
        EXPECT_EQ(w->end(), articles::CreationEnd::Cancelled);
    }
    EXPECT_FALSE(articles::creation().Fl_ArtiCree);
    {
        Window<articles::FCRETTRF> w(QStringLiteral("R1"), QStringLiteral("Joint"));
        w->Form_Load();
        w->Cmd_Quitter->click();
        EXPECT_EQ(w->end(), articles::CreationEnd::Quit);
    }
    // Counted once after both windows: neither way out may leave a line behind.
    EXPECT_EQ(suite.count(suite.purchasing(), "TTRF"), 0);
}

}  // namespace
