// A made article written with its bill of materials and routing through F5 and F6 on a real
// (headless) word processor: the rows, their order, indentation, prices and hidden labour codes,
// the missing-section message, the decomposition inserted in the middle of a table, and a made
// article without links.
#include "tables_fixture.h"

#include "app/APPLIDEV.h"
#include "articles/G_STOCK.h"
#include "composition/lines.h"
#include "data/databases.h"
#include "data/rows.h"
#include "platform/office/office_env.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using composition::FCOMPO;
using composition::texteMasque;
using composition::texteQuantite;
using kxtest::tableau;
using kxtest::texte;

// The initializer of this namespace-scope static runs before main, so the environment is
// registered before the first test starts. Google Test takes ownership of the pointer: it must not
// be deleted here.
static ::testing::Environment* const officeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

namespace {

// The order of these codes is the order of the cells in each expected row. ligne() fills ten cells
// by position and ligneTete() writes to index 6 for PCREM, so moving or adding a column means
// changing both.
const QStringList kColonnesDecomp{"CODART", "LIBART", "QTE", "UNITE", "PDR", "PUBRUT", "PCREM", "MTBRUT", "MTPDR", "MTNET"};

// The expected texts go through the same mask functions as the program. These tests therefore
// check which value lands in which cell, and not how a mask writes a number.
QString prix(double v) { return texteMasque(v, composition::kMasquePrix); }
QString montant(double v) { return texteMasque(v, composition::kMasqueMontant); }
QString heures(double v) { return texteMasque(v, QStringLiteral("### ##0.00")); }
// The number of decimals is read at each call, so the expected quantities follow the setting in
// force when the comparison is made.
QString qte(double v) { return texteQuantite(v, app::applidev().Gl_NbrDec); }

// Rows as "cell|cell|..." texts, for readable comparisons.
QStringList rangs(const QVector<QStringList>& lignes)
{
    // One string per row makes a failed comparison show the whole row, with its empty cells
    // visible as adjacent bars.
    QStringList out;
    for (const QStringList& l : lignes)
        out << l.join(QLatin1Char('|'));
    return out;
}

// PCREM and MTNET have no parameter and stay empty, so the last two arguments go to MTBRUT and
// MTPDR on either side of no gap: cells 7 and 8, counted from 0.
QStringList ligne(const QString& code, const QString& libelle, const QString& q = {}, const QString& unite = {},
                  const QString& pdr = {}, const QString& pubrut = {}, const QString& mtbrut = {}, const QString& mtpdr = {})
{
    return {code, libelle, q, unite, pdr, pubrut, QString(), mtbrut, mtpdr, QString()};
}

// The head line: the customer's discount in PCREM when there is one.
QStringList ligneTete(const FCOMPO* c, const QString& code, const QString& libelle, const QString& q)
{
    QStringList l = ligne(code, libelle, q, QStringLiteral("UN"));
    if (c->ctx.Dev_RemCli != 0)
        l[6] = texteMasque(c->ctx.Dev_RemCli, composition::kMasqueTaux);
    return l;
}

}  // namespace

// Each test starts from two databases built in SetUp, with the application settings pointed at
// them. portail() works out by hand what these rows should give, so a changed price, link or time
// in SetUp must be carried over there.
class DecompTest : public kxtest::TablesTest {
protected:
    // stock is kept as a member because some tests add articles or links to it after SetUp has
    // run.
    db::DatabasePtr stock, prod;

    void SetUp() override
    {
        TablesTest::SetUp();
        articles::resetStock();
        auto& a = app::applidev();
        // The folder and the file name are handed to the application separately, in Rep_Stock and
        // Mdb_Stock below, so the names used to create the files must stay equal to those
        // settings.
        stock = data::createStockDatabase(q.folder() + QStringLiteral("BRELANCO.MDB"));
        prod = data::createProductionDatabase(q.folder() + QStringLiteral("PROD.MDB"));
        a.Rep_Stock = a.Rep_Prod = q.folder();
        a.Mdb_Stock = QStringLiteral("BRELANCO.MDB");
        a.Mdb_Prod = QStringLiteral("PROD.MDB");
        // The production database is handed over already open, while for the stock one only the
        // folder and the name are set.
        a.DB_Prod = prod;
        data::RowWriter arti(*stock, QStringLiteral("TARTI"));
        auto article = [&](const char* code, const char* lib, const char* type, const char* unite, double pmp, double frais,
                           double v1, double v2) {
            arti.add({{QStringLiteral("TARTI_CODART"), QString::fromUtf8(code)}, {QStringLiteral("TARTI_LIBART"), QString::fromUtf8(lib)},
                      {QStringLiteral("TARTI_Type"), QString::fromUtf8(type)}, {QStringLiteral("TARTI_UNST_LIB"), QString::fromUtf8(unite)},
                      {QStringLiteral("TARTI_PMP"), pmp}, {QStringLiteral("TARTI_COEFFRG"), frais},
                      {QStringLiteral("TARTI_PVU1"), v1}, {QStringLiteral("TARTI_PVU2"), v2}});
        };
        article("PORTAIL", "Portail", "F", "UN", 0, 0, 900, 850);
        article("VANTAIL", "Vantail", "F", "UN", 0, 0, 300, 280);
        // The cost price expected for TUBE is 10 raised by 20 %, that is 12, and its gross price
        // is the first sale price, 15. The second sale price differs from the first in every
        // article, so reading the wrong column would show in the bought components' rows.
        article("TUBE", "Tube acier", "A", "M", 10, 20, 15, 14);
        article("GOND", "Gond", "A", "UN", 2, 0, 5, 4);
        article("SEUL", "Article sans nomenclature", "F", "UN", 0, 0, 100, 90);
        data::RowWriter liens(*stock, QStringLiteral("TLIEN"));
        auto lien = [&](const char* pere, const char* fils, int ordre, double q) {
            liens.add({{QStringLiteral("TLIEN_PERE"), QString::fromUtf8(pere)}, {QStringLiteral("TLIEN_VARPERE"), QStringLiteral("00")},
                       {QStringLiteral("TLIEN_FILS"), QString::fromUtf8(fils)}, {QStringLiteral("TLIEN_VARFILS"), QStringLiteral("00")},
                       {QStringLiteral("TLIEN_NUMORD"), ordre}, {QStringLiteral("TLIEN_QTEUNI"), q}});
        };
        // One PORTAIL takes 2 VANTAIL and 4 GOND, and each VANTAIL takes 3 TUBE, so 2 * 3 = 6 TUBE
        // go into one PORTAIL. TUBE must come out before GOND, since a component's own bill is
        // written before the next component.
        lien("PORTAIL", "VANTAIL", 1, 2);
        lien("PORTAIL", "GOND", 2, 4);
        lien("VANTAIL", "TUBE", 1, 3);
        data::RowWriter sections(*prod, QStringLiteral("TSEC"));
        // Cost and sale rates differ in both sections, so a row priced at the wrong one cannot
        // pass when the labour is asked at sale rates.
        sections.add({{QStringLiteral("TSEC_CODSEC"), QStringLiteral("DEB")}, {QStringLiteral("TSEC_CoutHRevient"), 30},
                      {QStringLiteral("TSEC_COUTHVENTE"), 45}});
        sections.add({{QStringLiteral("TSEC_CODSEC"), QStringLiteral("SOU")}, {QStringLiteral("TSEC_CoutHRevient"), 38},
                      {QStringLiteral("TSEC_COUTHVENTE"), 55}});
        data::RowWriter gamme(*prod, QStringLiteral("TGAM"));
        auto operation = [&](const char* article, int numero, const char* section, const char* lib, double prep, double pie) {
            gamme.add({{QStringLiteral("TGAM_Codart"), QString::fromUtf8(article)}, {QStringLiteral("TGAM_Vargam"), QStringLiteral("00")},
                       {QStringLiteral("TGAM_Numope"), numero}, {QStringLiteral("TGAM_CodSec"), QString::fromUtf8(section)},
                       {QStringLiteral("TGAM_Libope"), QString::fromUtf8(lib)}, {QStringLiteral("TGAM_TmpPrep"), prep},
                       {QStringLiteral("TGAM_TmpPie"), pie}});
        };
        // The hours of a line are the preparation time once, plus the time per piece for each
        // piece. For 2 PORTAIL that is 0.5 + 1 * 2 = 2.5 h of DEB, and 2 * 4 = 8 h of SOU for the
        // 4 VANTAIL.
        operation("PORTAIL", 1, "DEB", "Débit", 0.5, 1);
        operation("VANTAIL", 1, "SOU", "Soudure", 0, 2);
        // XXX has no row in TSEC, which brings up the unknown section message and leaves the rates
        // and amounts of the line empty. With no time per piece, its 1 h stays the same whatever
        // the quantity.
        operation("VANTAIL", 6, "XXX", "Finition", 1, 0);
    }

    void TearDown() override
    {
        TablesTest::TearDown();
        articles::resetStock();
        // These settings belong to the application object and not to the fixture, so they outlive
        // the test unless they are undone here.
        auto& a = app::applidev();
        a.Rep_Stock.clear();
        a.Rep_Prod.clear();
        a.DB_Stock.reset();
        a.DB_Prod.reset();
    }

    // The entry line holding a made article.
    static void saisie(FCOMPO* c, const QString& code, const QString& libelle, const QString& quantite,
                       const QString& tarifMO = QStringLiteral("R"))
    {
        // Stands in for the user's typing and must run before AjoutFin_Arti or Insert_Arti. The
        // libelle given here becomes the label of the head row. tarifMO picks the labour's gross
        // rate: R for the cost rate, V for the sale rate.
        c->CTX_CODART->setText(code);
        c->CTX_TPRO_LIB->setText(libelle);
        c->CTX_QTE->setText(quantite);
        c->CTX_UNITE->setText(QStringLiteral("UN"));
        c->CTX_TYPE->setText(QStringLiteral("F"));
        c->CTX_TPRO_PU->setText(QStringLiteral("0"));
        c->Tar_Mat = QStringLiteral("V");
        c->Tar_MO = tarifMO;
    }

    // The decomposition of PORTAIL for a quantity Q: head, its labour, VANTAIL, its labour (one of
    // an unknown section), TUBE, GOND. The labour's gross rates: cost rates in mode R, sale rates
    // in mode V.
    static QVector<QStringList> portail(const FCOMPO* c, double q, bool vente = false)
    {
        // The mode changes only the gross columns: PDR and MTPDR stay on the cost rates 30 and 38.
        // For q = 1 at sale rates, DEB gives 1.5 h, 67.50 gross and 45.00 at cost.
        const double deb = vente ? 45 : 30, sou = vente ? 55 : 38;
        // An article's labour comes right after its own row and one level deeper, before its
        // components. For q = 2, TUBE reads 12 M, 180 gross and 144 at cost, and GOND 8, 40 and
        // 16. Made articles carry no price of their own.
        return {ligneTete(c, QStringLiteral("PORTAIL"), QStringLiteral("Portail"), qte(q)),
                ligne(QStringLiteral("   MO*DEB"), QStringLiteral("Débit"), heures(0.5 + q), QStringLiteral("H"), prix(30), prix(deb),
                      montant(deb * (0.5 + q)), montant(30 * (0.5 + q))),
                ligne(QStringLiteral("   VANTAIL"), QStringLiteral("Vantail"), qte(2 * q), QStringLiteral("UN")),
                ligne(QStringLiteral("      MO*SOU"), QStringLiteral("Soudure"), heures(4 * q), QStringLiteral("H"), prix(38),
                      prix(sou), montant(sou * 4 * q), montant(38 * 4 * q)),
                ligne(QStringLiteral("      MO*XXX"), QStringLiteral("Finition"), heures(1), QStringLiteral("H")),
                ligne(QStringLiteral("      TUBE"), QStringLiteral("Tube acier"), qte(6 * q), QStringLiteral("M"), prix(12), prix(15),
                      montant(15 * 6 * q), montant(12 * 6 * q)),
                ligne(QStringLiteral("   GOND"), QStringLiteral("Gond"), qte(4 * q), QStringLiteral("UN"), prix(2), prix(5),
                      montant(5 * 4 * q), montant(2 * 4 * q))};
    }

    // A plain row to surround the decomposition: any change to its code, label, quantity or empty
    // cells shows that the writing spilled over its neighbours.
    static QVector<QStringList> autre(const QString& code) { return {ligne(code, QStringLiteral("Ligne ") + code, QStringLiteral("1"))}; }
};

// F5: the made article and its whole decomposition at the end of the table, the labour codes
// hidden, the head bold and underlined, a first-level component underlined.
TEST_F(DecompTest, F5WritesTheBillAndTheRoutingAtTheEndOfTheTable)
{
    FCOMPO* c = composeText({tableau(autre(QStringLiteral("X1"))), texte("Fin")}, kColonnesDecomp);
    // The composed text has a single table, yet it is number 2 in the document, for the cursor as
    // for table().
    curseur(c, 2);
    saisie(c, QStringLiteral("PORTAIL"), QStringLiteral("Portail"), QStringLiteral("2"));
    // The expected boxes are queued before the command because it shows them while it runs. The
    // check that none is pending afterwards proves that both came up.
    boxes.expectMsgBox(QStringLiteral("Voulez-vous utiliser la décomposition de l'article PORTAIL ?"), ui::vbYes);
    boxes.expectMsgBox(QStringLiteral("Erreur GAMME: Code de section [XXX] inconnu !! "));
    c->AjoutFin_Arti();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(rangs(table(c, 2).texts()), rangs(autre(QStringLiteral("X1")) + portail(c, 2)));

    word::Table t = table(c, 2);
    // Rows and columns count from 1 here: row 1 is X1, 2 PORTAIL, 3 MO*DEB, 4 VANTAIL and 7 TUBE.
    EXPECT_EQ(t.Cell(3, 1).Range().Font().Hidden(), word::wdTrue) << "labour code hidden";
    EXPECT_EQ(t.Cell(3, 2).Range().Font().Hidden(), word::wdFalse);
    EXPECT_EQ(t.Cell(2, 1).Range().Font().Bold(), word::wdTrue);
    EXPECT_EQ(t.Cell(2, 1).Range().Font().Underline(), word::wdUnderlineSingle);
    word::Range vantail = t.Cell(4, 1).Range();
    // Word answers wdUndefined when the characters of a range do not share one format. A plain
    // wdUnderlineSingle would mean that the three spaces of the indent were underlined too.
    EXPECT_EQ(vantail.Font().Underline(), word::wdUndefined) << "the code underlined, not its indent";
    EXPECT_EQ(t.Cell(7, 1).Range().Font().Underline(), word::wdUnderlineNone) << "level 2 is plain";
    EXPECT_TRUE(c->CTX_CODART->text().isEmpty()) << "the entry line is emptied";
}

// F6 in the middle of a table: the head in a new row above the cursor's row, the lines between it
// and that row; the rows around are unchanged; the labour at the sections' sale rates (mode V). The bill read again sees a link added meanwhile.
TEST_F(DecompTest, F6InsertsTheDecompositionAboveTheCursor)
{
    FCOMPO* c = composeText({tableau(autre(QStringLiteral("X1")) + autre(QStringLiteral("X2")) + autre(QStringLiteral("X3"))),
                             texte("Fin")},
                            kColonnesDecomp);
    // The cursor is put in row 2, the row of X2, so the decomposition has to land between X1 and
    // X2.
    curseur(c, 2, 2);
    saisie(c, QStringLiteral("PORTAIL"), QStringLiteral("Portail"), QStringLiteral("1"), QStringLiteral("V"));
    boxes.expectMsgBox(QStringLiteral("Voulez-vous composer la décomposition de l'article PORTAIL ?"), ui::vbYes)
        .withTitle(QStringLiteral("Insérer dans le document"));
    boxes.expectMsgBox(QStringLiteral("Erreur GAMME: Code de section [XXX] inconnu !! "));
    c->Insert_Arti();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(rangs(table(c, 2).texts()),
              rangs(autre(QStringLiteral("X1")) + portail(c, 1, true) + autre(QStringLiteral("X2")) + autre(QStringLiteral("X3"))));

    // A link added during the composition is seen by the next decomposition.
    data::RowWriter(*stock, QStringLiteral("TLIEN"))
        .add({{QStringLiteral("TLIEN_PERE"), QStringLiteral("SEUL")}, {QStringLiteral("TLIEN_VARPERE"), QStringLiteral("00")},
              {QStringLiteral("TLIEN_FILS"), QStringLiteral("GOND")}, {QStringLiteral("TLIEN_VARFILS"), QStringLiteral("00")},
              {QStringLiteral("TLIEN_NUMORD"), 1}, {QStringLiteral("TLIEN_QTEUNI"), 3.0}});
    // X1 and the 7 rows of PORTAIL now stand above X2, which puts it in row 2 + 7 = 9. The bill is
    // built here only for its size, so the rate mode does not matter.
    const int x2 = 2 + int(portail(c, 1).size());
    curseur(c, 2, x2);
    saisie(c, QStringLiteral("SEUL"), QStringLiteral("Seul"), QStringLiteral("1"));
    boxes.expectMsgBox(QStringLiteral("Voulez-vous composer la décomposition de l'article SEUL ?"), ui::vbYes);
    c->Insert_Arti();
    EXPECT_EQ(boxes.pending(), 0u);
    const QVector<QStringList> textes = table(c, 2).texts();
    // The 3 first rows, the 7 of PORTAIL, then SEUL and its GOND make 12 = 9 + 3. The assertion
    // stops the test before the indexes below could run past the end.
    ASSERT_EQ(textes.size(), x2 + 3);
    // The list counts from 0 where the table's rows count from 1: index 8 is row 9, where X2 stood
    // before SEUL was inserted.
    EXPECT_EQ(textes[x2 - 1][0], QStringLiteral("SEUL"));
    EXPECT_EQ(textes[x2 + 1][0], QStringLiteral("X2"));
    // The link asks for 3 GOND per piece, so the amounts are 3 * 5 = 15 gross and 3 * 2 = 6 at
    // cost.
    EXPECT_EQ(textes[x2].join(QLatin1Char('|')), ligne(QStringLiteral("   GOND"), QStringLiteral("Gond"), qte(3), QStringLiteral("UN"), prix(2), prix(5),
                               montant(15), montant(6)).join(QLatin1Char('|')));
}

// A made article without links: the message, then its own line alone.
TEST_F(DecompTest, AMadeArticleWithoutLinksIsWrittenAlone)
{
    FCOMPO* c = composeText({tableau(autre(QStringLiteral("X1"))), texte("Fin")}, kColonnesDecomp);
    curseur(c, 2);
    saisie(c, QStringLiteral("SEUL"), QStringLiteral("Seul"), QStringLiteral("3"));
    boxes.expectMsgBox(QStringLiteral("Voulez-vous utiliser la décomposition de l'article SEUL ?"), ui::vbYes);
    boxes.expectMsgBox(QStringLiteral("SEUL sans décomposition!"));
    c->AjoutFin_Arti();
    EXPECT_EQ(boxes.pending(), 0u);
    // The label expected is the one typed in the entry line, not the longer one stored in TARTI
    // for SEUL.
    EXPECT_EQ(rangs(table(c, 2).texts()),
              rangs(autre(QStringLiteral("X1")) + QVector<QStringList>{ligneTete(c, QStringLiteral("SEUL"), QStringLiteral("Seul"), qte(3))}));
}

// A bill deeper than the decomposition follows: the lines down to the deepest level are written
// and kept, then the user is told in French whose bill it is and where the walk stopped.
TEST_F(DecompTest, ABillTooDeepKeepsItsLinesAndNamesTheArticle)
{
    data::RowWriter arti(*stock, QStringLiteral("TARTI"));
    data::RowWriter liens(*stock, QStringLiteral("TLIEN"));
    // The number is padded to two digits, giving P00 to P34.
    auto code = [](int i) { return QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')); };
    // The chain runs from level 0 to level 34, two levels past the last one written. These
    // articles have no routing, so each row written is an article and the count below gives the
    // depth directly.
    for (int i = 0; i <= 34; ++i) {
        arti.add({{QStringLiteral("TARTI_CODART"), code(i)}, {QStringLiteral("TARTI_LIBART"), QStringLiteral("Chaîne")},
                  {QStringLiteral("TARTI_Type"), QStringLiteral("F")}, {QStringLiteral("TARTI_UNST_LIB"), QStringLiteral("UN")}});
        if (i > 0)
            liens.add({{QStringLiteral("TLIEN_PERE"), code(i - 1)}, {QStringLiteral("TLIEN_VARPERE"), QStringLiteral("00")},
                       {QStringLiteral("TLIEN_FILS"), code(i)}, {QStringLiteral("TLIEN_VARFILS"), QStringLiteral("00")},
                       {QStringLiteral("TLIEN_NUMORD"), 1}, {QStringLiteral("TLIEN_QTEUNI"), 1.0}});
    }
    FCOMPO* c = composeText({tableau(autre(QStringLiteral("X1"))), texte("Fin")}, kColonnesDecomp);
    curseur(c, 2);
    saisie(c, code(0), QStringLiteral("Chaîne"), QStringLiteral("1"));
    boxes.expectMsgBox(QStringLiteral("Voulez-vous utiliser la décomposition de l'article P00 ?"), ui::vbYes);
    boxes.expectMsgBox(QStringLiteral(
        "La nomenclature de l'article P00 a plus de 32 niveaux : la décomposition s'arrête sous le composant P32."));
    c->AjoutFin_Arti();
    EXPECT_EQ(boxes.pending(), 0u);
    const QVector<QStringList> textes = table(c, 2).texts();
    // X1, then one row for each of the levels 0 to 32.
    ASSERT_EQ(textes.size(), 1 + 33);
    EXPECT_EQ(textes[0][0], QStringLiteral("X1"));
    EXPECT_EQ(textes[1][0], QStringLiteral("P00"));
    // The indent is three spaces a level, even at the deepest one: 96 spaces before P32.
    EXPECT_EQ(textes[33][0], QString(3 * 32, QLatin1Char(' ')) + QStringLiteral("P32"));
    // Stopping early must not damage what follows the table.
    EXPECT_TRUE(c->Doc_Compo.Range().Text().contains(QStringLiteral("Fin")));
}
