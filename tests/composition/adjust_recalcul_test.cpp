// The price adjustments inside the totalisation, on small quote texts made through the office link:
// a forced amount that comes out to the cent, percentages with the question on the tables after
// the totals, the zero-valuation message, made articles settled from their decomposition lines or
// from the explosion of their bill of materials and routing in each mode, and the refresh of the
// stock articles' designations of a model.
#include "recalcul_fixture.h"

#include "articles/G_STOCK.h"
#include "composition/FCOMPO.h"
#include "app/APPLIDEV.h"
#include "platform/office/office_env.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using composition::FinRecalcul;
using composition::Recalcul;
using kxtest::Ligne;

// The call runs during static initialisation, before main starts the tests, and the variable is
// there to give it a place to run. Google Test takes ownership of the environment, so nothing here
// deletes it.
static ::testing::Environment* const officeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

namespace {

// The fixture's databases as the program's own, a made article FK (A1 x 2, a routing of 1 h of
// preparation and 0.5 h a piece on section 12 at 30 / 45 an hour), and a composition whose
// adjustment phases the runs take.
class AdjustRecalcul : public kxtest::RecalculTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the databases and the folder handed to the program
        // state below are its members. The composition is built last, once that state already
        // points at them.
        RecalculTest::SetUp();
        app::resetApplidev();
        articles::resetStock();
        auto& a = app::applidev();
        a.Rep_Stock = a.Rep_Prod = a.Rep_Achat = dir.path() + QLatin1Char('/');
        a.Mdb_Stock = QStringLiteral("BRELANCO.MDB");
        a.Mdb_Prod = QStringLiteral("PROD.MDB");
        a.Mdb_Achat = QStringLiteral("ACHAT.MDB");
        a.DB_Stock = stock;
        a.DB_Prod = prod;
        a.DB_Achat = achat;
        a.DB_Loc = loc;
        data::addRow(*stock, QStringLiteral("TARTI"),
                     {{"TARTI_CODART", "FK"}, {"TARTI_LIBART", "Kit"}, {"TARTI_Type", "F"}, {"TARTI_UNST_LIB", "ENS"}});
        // One FK takes two A1, so a line of 2 FK stands for four A1. The cost figures expected
        // further down all rest on this link and on the single routing operation added after it.
        data::addRow(*stock, QStringLiteral("TLIEN"),
                     {{"TLIEN_PERE", "FK"}, {"TLIEN_VARPERE", "00"}, {"TLIEN_FILS", "A1"}, {"TLIEN_VARFILS", "00"},
                      {"TLIEN_NUMORD", 0}, {"TLIEN_QTEUNI", 2}});
        data::addRow(*prod, QStringLiteral("TGAM"),
                     {{"TGAM_Codart", "FK"}, {"TGAM_Vargam", "00"}, {"TGAM_Numope", 1}, {"TGAM_CodSec", "12"},
                      {"TGAM_TmpPrep", 1}, {"TGAM_TmpPie", 0.5}});
        // The routing recordset is kept open in the program state. It is opened as a table with a
        // current index because a DAO Seek needs both.
        a.RS_Gam = prod->OpenRecordset(QStringLiteral("TGAM"), db::dbOpenTable);
        a.RS_Gam->setIndex(QStringLiteral("PrimaryKey"));
        compo = std::make_unique<composition::FCOMPO>(nullptr, composition::Contexte{});
    }
    void TearDown() override
    {
        // Taken down in the reverse order of the set-up: the composition goes while the program
        // state it was built under still stands, and the base class, which owns the databases,
        // goes last.
        compo.reset();
        articles::resetStock();
        app::resetApplidev();
        RecalculTest::TearDown();
    }

    // A run in mode Mode with the composition's adjustment phases.
    FinRecalcul lance(int mode, const QString& mtForce = QString(), int tarMat = 1, int tarMO = 0)
    {
        composition::EntreeRecalcul e = entree();
        e.modeAjust = mode;
        e.mtForce = mtForce;
        e.tarMat = tarMat;
        e.tarMO = tarMO;
        Recalcul run(e);
        // The run calls back into the composition for its two phases: one adjusts the lines, the
        // other settles made articles. The lambdas capture the fixture, which outlives the local
        // run.
        run.ajustement = [this](Recalcul& r) { compo->Ajuste_Lignes(r); };
        run.articlesFabriques = [this](Recalcul& r) { compo->Regle_Fabriques(r); };
        return run.lance();
    }
    // The designation is set equal to the code, so a test of the refresh can tell an untouched
    // line by finding its code there. Without a discount the PCREM key is left out altogether.
    static Ligne ligne(const char* code, const char* qte, const char* prix, const char* remise = "")
    {
        Ligne l{{"CODART", code}, {"LIBART", code}, {"QTE", qte}, {"PUBRUT", prix}};
        if (*remise)
            l["PCREM"] = remise;
        return l;
    }

    // Rebuilt for each test, so percentages, options and ticked boxes set by one test do not reach
    // the next.
    std::unique_ptr<composition::FCOMPO> compo;
};

}  // namespace

// Three lines of 10.00 make 30.00. Forced to 100, each is multiplied by 3.3333 and rounded to
// 33.33, which gives 99.99; the missing cent goes on the first line, hence 33.34. Forced to 99.98,
// the rounded lines again give 99.99 and the first line loses a cent, hence 33.32.
TEST_F(AdjustRecalcul, AForcedAmountComesOutToTheCentInTheText)
{
    struct Cas {
        const char* force;
        QStringList prix;
        const char* net;
    } cas[] = {
        {"100", {"33,34", "33,33", "33,33"}, "100,00"},
        {"99,98", {"33,32", "33,33", "33,33"}, "99,98"},
    };
    for (const Cas& c : cas) {
        texte({{ligne("XYZ", "1", "10,00"), ligne("XYZ", "1", "10,00"), ligne("XYZ", "1", "10,00")}});
        ASSERT_EQ(lance(composition::AjustMontantForce, QString::fromLatin1(c.force)), FinRecalcul::Complet) << c.force;
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(cellule(3, r, QStringLiteral("PUBRUT")), c.prix[r - 1]) << c.force << " line " << r;
        EXPECT_EQ(signet(QStringLiteral("SMTNET")), QLatin1String(c.net)) << c.force;
        doc.Close(word::wdDoNotSaveChanges);
    }
}

// A zero price and an empty price both count as nothing, so there is no total to prorate 500 over.
// The user is told, yet the run still completes and writes a net total of 0.00.
TEST_F(AdjustRecalcul, AForcedAmountOnAQuoteWorthNothingSaysSo)
{
    texte({{ligne("XYZ", "1", "0,00"), ligne("XYZ", "2", "")}});
    boxes->expectMsgBox(QStringLiteral("La valorisation de votre devis est nulle !\rL'ajustement au prorata des valeurs "
                                       "des lignes n'est donc pas possible"));
    ASSERT_EQ(lance(composition::AjustMontantForce, QStringLiteral("500")), FinRecalcul::Complet);
    EXPECT_EQ(signet(QStringLiteral("SMTNET")), QStringLiteral("0,00"));
    // A second run on the same text, this time without adjustment, shows that the refused amount
    // left nothing behind that would stop a plain total.
    EXPECT_TRUE(lance(composition::AjustAucun) == FinRecalcul::Complet);
}

TEST_F(AdjustRecalcul, AFailedAdjustmentStopsTheRunWithItsOwnMessage)
{
    texte({{ligne("XYZ", "1", "10,00"), ligne("XYZ", "1", "10,00")}});
    // The run is put together by hand rather than through lance, because its adjustment hook has
    // to break the table before handing over to the composition.
    composition::EntreeRecalcul e = entree();
    e.modeAjust = composition::AjustMontantForce;
    e.mtForce = QStringLiteral("100");
    Recalcul run(e);
    // The work table goes away under the adjustment.
    run.ajustement = [this](Recalcul& r) {
        loc->Execute(QStringLiteral("DROP TABLE TMP_TABLEAU"));
        compo->Ajuste_Lignes(r);
    };
    // Matched on a part of the text, since what follows the procedure's name is the detail of the
    // error.
    boxes->expectMsgBox(QStringLiteral("Proc. applique_coef : ")).containing();
    EXPECT_EQ(run.lance(), FinRecalcul::Erreur);
    EXPECT_EQ(boxes->recorded().size(), 1u) << "no second message, no forced amount pushed onto lines";
    EXPECT_EQ(cellule(3, 1, QStringLiteral("PUBRUT")), QStringLiteral("10,00")) << "nothing written back";
    EXPECT_EQ(signet(QStringLiteral("SMTNET")), QString());
    // The busy pointer has to be put back on the failure path too, or the user would be left with
    // it after the message.
    EXPECT_EQ(ui::mousePointer(), ui::vbDefault);
}

// The supply line goes from 10.00 to 11.00 at +10 % and the labour line from 40.00 to 38.00 at -5
// %. With a labour quantity of 2 the net total is 11.00 + 76.00 = 87.00. It is the same for both
// answers, because the option's table stays out of the total even when its price is raised.
TEST_F(AdjustRecalcul, PercentagesReachTheTablesAfterTheTotalsOnlyWhenTheUserSaysSo)
{
    const QString question = QStringLiteral("Souhaitez vous ajuster aussi les options (après totaux)?");
    for (int reponse : {ui::vbNo, ui::vbYes}) {
        texte({{ligne("XYZ", "1", "10,00"), ligne("MO*12", "2", "40,00")}});
        tableauArticles({ligne("OPT", "1", "20,00")});   // an option after the totals
        compo->PC_Mat = compo->PC_Un = compo->PC_Four = 10;
        compo->PC_Mdo = -5;
        boxes->expectMsgBox(question, reponse).withStyle(ui::vbYesNo);
        ASSERT_EQ(lance(composition::AjustPourcentages), FinRecalcul::Complet);
        EXPECT_EQ(cellule(3, 1, QStringLiteral("PUBRUT")), QStringLiteral("11,00")) << "special supplies";
        EXPECT_EQ(cellule(3, 2, QStringLiteral("PUBRUT")), QStringLiteral("38,00")) << "labour";
        EXPECT_EQ(signet(QStringLiteral("SMTNET")), QStringLiteral("87,00"));
        // The option's table was added after the others, so the number of tables is also its
        // index.
        const int apres = doc.Tables().Count();
        EXPECT_EQ(cellule(apres, 1, QStringLiteral("PUBRUT")), reponse == ui::vbYes ? QStringLiteral("22,00") : QStringLiteral("20,00"));
        doc.Close(word::wdDoNotSaveChanges);
    }
}

// The cost of one piece is 24.00 + 45.00 = 69.00. The base prices give 30.00 + 45.00 = 75.00 or
// 24.00 + 67.50 = 91.50. The cost cell is filled in every mode, even where the price stays at
// 10.00. The cost totals are for 2 pieces, 48.00 and 90.00, so the hour of preparation counts once
// per piece and not once per line.
TEST_F(AdjustRecalcul, ALoneMadeArticleTakesTheCostOfItsBillInEachMode)
{
    // FK: A1 2 x 12.00 = 24.00 of material; (1 + 0.5) h x 30 = 45.00 of labour (67.50 at the sale
    // rate); A1's sale price 1 gives 30.00.
    struct Cas {
        const char* quoi;
        int mode;
        int tarMat, tarMO;
        const char* prix;
    } cas[] = {
        {"plain total", composition::AjustAucun, 1, 0, "10,00"},
        {"cost prices", composition::AjustPrixRevient, 1, 0, "69,00"},
        {"base prices, sale price 1, labour cost", composition::AjustPrixBase, 1, 0, "75,00"},
        {"base prices, cost, labour sale rate", composition::AjustPrixBase, 0, 1, "91,50"},
    };
    for (const Cas& c : cas) {
        texte({{ligne("FK", "2", "10,00")}});
        ASSERT_EQ(lance(c.mode, QString(), c.tarMat, c.tarMO), FinRecalcul::Complet) << c.quoi;
        EXPECT_EQ(cellule(3, 1, QStringLiteral("PUBRUT")), QLatin1String(c.prix)) << c.quoi;
        EXPECT_EQ(cellule(3, 1, QStringLiteral("PDR")), QStringLiteral("69,00")) << c.quoi;
        EXPECT_EQ(signet(QStringLiteral("SPDRMAT")), QStringLiteral("48,00")) << c.quoi;
        EXPECT_EQ(signet(QStringLiteral("SPDRMO")), QStringLiteral("90,00")) << c.quoi;
        doc.Close(word::wdDoNotSaveChanges);
    }
}

// Three leading blanks in the code mark a decomposition line. The gross amount is 2 x 15.00 +
// 20.36 = 50.36, or 25.18 a piece; less 10 % that is 22.66, and 45.32 for two. The unit cost is
// A1's 2 x 12.00 shared over 2 pieces. The quote totals 45.32 + 5.00 = 50.32, the components not
// being added again.
TEST_F(AdjustRecalcul, AMadeArticleFollowedByItsDecompositionShowsTheirSum)
{
    texte({{ligne("FK", "2", "1,00", "10"), ligne("   A1", "2", "15,00"), ligne("   XYZ", "1", "20,36"),
            ligne("XYZ", "1", "5,00")}});
    ASSERT_EQ(lance(composition::AjustAucun), FinRecalcul::Complet);
    const std::pair<const char*, const char*> attendus[] = {
        {"MTBRUT", "50,36"}, {"PUBRUT", "25,18"}, {"PUNET", "22,66"}, {"MTNET", "45,32"}, {"MTREM", "5,04"},
        {"PDR", "12,00"},
    };
    for (const auto& [code, texte] : attendus)
        EXPECT_EQ(cellule(3, 1, QLatin1String(code)), QLatin1String(texte)) << code;
    EXPECT_EQ(signet(QStringLiteral("SMTNET")), QStringLiteral("50,32"));
    EXPECT_EQ(boxes->recorded().size(), 0u) << "no explosion: the decomposition stands for the bill";
}

TEST_F(AdjustRecalcul, AMissingComponentLeavesTheMadeArticleAsItWas)
{
    data::addRow(*stock, QStringLiteral("TARTI"), {{"TARTI_CODART", "FBAD"}, {"TARTI_Type", "F"}});
    data::addRow(*stock, QStringLiteral("TLIEN"),
                 {{"TLIEN_PERE", "FBAD"}, {"TLIEN_VARPERE", "00"}, {"TLIEN_FILS", "GONE"}, {"TLIEN_VARFILS", "00"},
                  {"TLIEN_NUMORD", 0}, {"TLIEN_QTEUNI", 1}});
    Ligne l = ligne("FBAD", "1", "10,00");
    l["PDR"] = "7,00";
    texte({{l}});
    boxes->expectMsgBox(QStringLiteral("L'article GONE n'existe plus"));
    ASSERT_EQ(lance(composition::AjustPrixRevient), FinRecalcul::Complet);
    EXPECT_EQ(cellule(3, 1, QStringLiteral("PDR")), QStringLiteral("7,00"));
    EXPECT_EQ(cellule(3, 1, QStringLiteral("PUBRUT")), QStringLiteral("7,00"));
}

// ---- The refresh of the designations ------------------------------------------------------------

TEST_F(AdjustRecalcul, TheDesignationOfAStockArticleIsItsLabelAndTheTextsAskedFor)
{
    using F = composition::FCOMPO;
    // A carriage return separates the label from each text. A second label replaces the first as
    // soon as it is not empty, even when it holds just blanks, whereas a text of blanks is dropped
    // along with its separator. The separator is written even after an empty label.
    const QChar cr(13);
    struct Cas {
        const char* quoi;
        QString libart, libart2, descr, infos;
        bool d1, d2;
        QString attendu;
    } cas[] = {
        {"label", "Vis", "", "  long  ", "info ", false, false, "Vis"},
        {"second label only", "Vis", "Vis inox", "", "", false, false, "Vis inox"},
        {"a second label of blanks", "Vis", "  ", "", "", false, false, "  "},
        {"text 1 trimmed", "Vis", "", "  long  ", "", true, false, QStringLiteral("Vis") + cr + "long"},
        {"text 2 as stored", "Vis", "", "x", " info ", false, true, QStringLiteral("Vis") + cr + " info "},
        {"texts of blanks add nothing", "Vis", "", "   ", "  ", true, true, "Vis"},
        {"empty labels with a text", "", "", "long", "", true, false, cr + QStringLiteral("long")},
        {"nothing at all", "", "", "", "", true, true, ""},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(F::designationArticle(c.libart, c.libart2, c.descr, c.infos, c.d1, c.d2), c.attendu) << c.quoi;
}

TEST_F(AdjustRecalcul, TheRefreshRewritesTheDesignationsOfAModelsStockArticles)
{
    stock->Execute(QStringLiteral("UPDATE TARTI SET TARTI_LIBART = 'Vis tête fraisée', TARTI_DESCR = '  Inox A2  ' "
                                  "WHERE TARTI_CODART = 'A1'"));
    texte({{ligne("A1", "1", "1,00"), ligne("FK", "1", "1,00"), ligne("XYZ", "1", "1,00"), ligne("   A1", "1", "1,00")}});
    // The refresh works on the composition's own Word objects and column map, which are set by
    // hand because the text was made by the fixture and not opened by the window.
    compo->Obj_Word = app;
    compo->Doc_Compo = doc;
    compo->Col = carte();
    compo->BXK_DART1A->setChecked(true);
    // Read before the refresh and compared afterwards, so the check holds whatever the cell
    // contains at the start.
    const QString mtbrut = cellule(3, 1, QStringLiteral("MTBRUT"));
    compo->Maj_LibArti();
    EXPECT_EQ(cellule(3, 1, QStringLiteral("LIBART")), QStringLiteral("Vis tête fraisée\rInox A2"));
    EXPECT_EQ(cellule(3, 2, QStringLiteral("LIBART")), QStringLiteral("FK")) << "a made article keeps its designation";
    EXPECT_EQ(cellule(3, 3, QStringLiteral("LIBART")), QStringLiteral("XYZ"));
    EXPECT_EQ(cellule(3, 4, QStringLiteral("LIBART")), QStringLiteral("Vis tête fraisée\rInox A2")) << "decomposition line";
    EXPECT_EQ(cellule(3, 1, QStringLiteral("MTBRUT")), mtbrut) << "no figure is written";
    EXPECT_EQ(signet(QStringLiteral("SMTNET")), QString()) << "no total is written";
    EXPECT_EQ(compo->Mode_Ajust, 0);
}

TEST_F(AdjustRecalcul, TheRefreshDoesNothingForADossiersVersion)
{
    // A bare widget bearing the dossier window's name is enough as the caller. It is declared
    // before the composition, so it is destroyed after it.
    QWidget fdev;
    fdev.setObjectName(QStringLiteral("FDEV"));
    app::EnteteDevis dossier;
    dossier.Origine = app::Lanceur::Version;
    composition::FCOMPO version(&fdev, composition::Contexte{}, dossier);
    EXPECT_FALSE(version.M_MAJLIBART->isVisible());
    EXPECT_TRUE(compo->M_MAJLIBART->isVisible()) << "offered to a model";
    texte({{ligne("A1", "1", "1,00")}});
    version.Obj_Word = app;
    version.Doc_Compo = doc;
    version.Col = carte();
    // Called directly although its command is hidden: the method itself must also leave the text
    // alone, and do so without a message.
    version.Maj_LibArti();
    EXPECT_EQ(cellule(3, 1, QStringLiteral("LIBART")), QStringLiteral("A1"));
    EXPECT_EQ(boxes->recorded().size(), 0u);
}

TEST_F(AdjustRecalcul, TheRefreshSaysWhenTheTableBookmarksAreMissing)
{
    // The column names must be changed before the text is made, since the tables are built from
    // them. With these names the refresh does not find the columns it works on.
    colonnes = {"CODE", "TEXTE"};
    texte({{{{"CODE", "A1"}}}});
    compo->Obj_Word = app;
    compo->Doc_Compo = doc;
    boxes->expectMsgBox(QStringLiteral("Les signets des tableaux n'ont pu être repérés, la mise à jour ne peut pas s'effectuer"));
    compo->Maj_LibArti();
}

// ---- The panel's Apply on a text ----------------------------------------------------------------

TEST_F(AdjustRecalcul, TheMarkupOptionMarksTheNetTotalUpByThePanelsPercentage)
{
    texte({{ligne("XYZ", "1", "1000,00")}});
    compo->Obj_Word = app;
    compo->Doc_Compo = doc;
    compo->Col = carte();
    compo->Ajustement();
    compo->OPT_Ajuster[5]->click();
    compo->CTX_PCMAJO->setText(QStringLiteral("10"));
    // A model is composed: the recalculation asks first.
    boxes->expectMsgBox(QStringLiteral("Cette fonction n'est pas active par défaut pour la composition des modèles de devis ...\r\n"
                                       "Appliquer quand même cette fonction pour la composition du modèle ??"),
                        ui::vbYes);
    compo->CMD_OKAjuster->click();
    EXPECT_EQ(signet(QStringLiteral("SMTNET")), QStringLiteral("1 000,00"));
    EXPECT_EQ(signet(QStringLiteral("PCPLUS")), QStringLiteral("10"));
    EXPECT_EQ(signet(QStringLiteral("MTPLUS")), QStringLiteral("100,00"));
    EXPECT_EQ(signet(QStringLiteral("SMTNETPLUS")), QStringLiteral("1 100,00"));
    EXPECT_EQ(compo->Mode_Ajust, 0);
    EXPECT_FALSE(compo->FRM_Ajuster->isVisible());
}

// Same figures as the forced amount run directly, here reached through the panel: open it, choose
// the option, type the amount, then apply. The order matters, as Apply reads the option and the
// field as they stand.
TEST_F(AdjustRecalcul, TheForcedAmountOptionRunsTheWholeAdjustment)
{
    texte({{ligne("XYZ", "1", "10,00"), ligne("XYZ", "1", "10,00"), ligne("XYZ", "1", "10,00")}});
    compo->Obj_Word = app;
    compo->Doc_Compo = doc;
    compo->Col = carte();
    compo->Ajustement();
    compo->OPT_Ajuster[3]->click();
    compo->CTX_MtForce->setText(QStringLiteral("100"));
    boxes->expectMsgBox(QStringLiteral("Cette fonction n'est pas active par défaut pour la composition des modèles de devis ...\r\n"
                                       "Appliquer quand même cette fonction pour la composition du modèle ??"),
                        ui::vbYes);
    compo->CMD_OKAjuster->click();
    EXPECT_EQ(cellule(3, 1, QStringLiteral("PUBRUT")), QStringLiteral("33,34"));
    EXPECT_EQ(signet(QStringLiteral("SMTNET")), QStringLiteral("100,00"));
    EXPECT_TRUE(compo->CTX_MtForce->text().isEmpty()) << "the forced amount is cleared with the run";
}
