// The price adjustment of the work lines (percentages, forced amount and its residual passes) and
// the settling of made articles (roll-up of decomposition lines, explosion of lone made articles),
// on lines in memory, with the figures a user checks on the quote; then the round trip of the work
// table.
#include "composition/adjustment.h"

#include "data/databases.h"
#include "data/names.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

using namespace composition;

namespace {

// A line of a table: type, level, quantity, gross unit price, discount; amounts computed.
LigneTravail ligne(const QString& type, int niveau, double qte, double pu, double rem = 0, int tab = 2,
                   const QString& unite = QStringLiteral("KG"))
{
    // The amounts are computed last, from the quantity, price and discount set just before. Cost
    // and weight keep their defaults, and the code is the same for all lines, so tests that need
    // to tell lines apart by code set it themselves.
    LigneTravail l;
    l.numtab = tab;
    l.type = type;
    l.niveau = niveau;
    l.qte = qte;
    l.pubrut = pu;
    l.pcrem = rem;
    l.unite = unite;
    l.codart = QStringLiteral("ART");
    recalculeMontants(l);
    return l;
}

// Used where a sum or a difference of amounts carries a binary remainder, as 27.14 - 25.78 does,
// which an exact comparison could refuse.
double cents(double v) { return std::round(v * 100) / 100; }

}  // namespace

// ---- Which lines count and at which rate ------------------------------------------------------

TEST(Adjustment, ALineTakesTheRateOfItsKind)
{
    // Four different rates, so the number returned tells which one was chosen. Labour is decided
    // first, then a missing stock type, then the unit, and material is what remains: a labour line
    // counted in UN gives 3 and not 2.
    const Pourcentages pc{1, 2, 3, 4};   // Mat, Un, Mdo, Four
    struct Case {
        QString type, unite;
        double attendu;
    } cases[] = {
        {"M", "UN", 3},    // labour even counted by the unit
        {"M", "H", 3},
        {"", "UN", 4},     // no stock type: special supplies
        {"A", "un", 2},    // by the unit, whatever the case
        {"A", "KG", 1},    // material
        {"F", "M2", 1},
    };
    for (const Case& c : cases) {
        LigneTravail l;
        l.type = c.type;
        l.unite = c.unite;
        EXPECT_EQ(tauxLigne(l, pc), c.attendu) << c.type.toStdString() << " " << c.unite.toStdString();
    }
}

// A made article followed by a line of another level stands for a decomposition, and counting both
// would take the same value twice. The line just after it decides: same level or no line at all,
// and it counts for itself.
TEST(Adjustment, AMadeArticleCountsOnlyWhenNoDeeperOrShallowerLineFollowsIt)
{
    struct Case {
        const char* quoi;
        LignesTravail lignes;
        std::size_t i;
        bool compte;
    } cases[] = {
        {"made, its components follow", {ligne("F", 0, 1, 10), ligne("A", 1, 1, 5)}, 0, false},
        {"made, a line of its level follows", {ligne("F", 0, 1, 10), ligne("A", 0, 1, 5)}, 0, true},
        {"made, last line", {ligne("A", 0, 1, 5), ligne("F", 0, 1, 10)}, 1, true},
        {"made level 2 before a level 1", {ligne("F", 2, 1, 10), ligne("A", 1, 1, 5)}, 0, false},
        {"component", {ligne("F", 0, 1, 10), ligne("A", 1, 1, 5)}, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(estComptee(c.lignes, c.i), c.compte) << c.quoi;
}

// ---- Percentages ------------------------------------------------------------------------------

TEST(Adjustment, APercentageScalesEachCountedLineToTheCent)
{
    LignesTravail l{ligne("A", 0, 1, 12.34), ligne("A", 0, 2, 12.34, 5), ligne("A", 0, 0, 12.34),
                    ligne("A", 0, 3, 0)};
    // Mode 1 applies the percentages and mode 3 the forced amount. The third argument is the table
    // number that bounds the quote; 9 lies beyond the tables used here, so no line is left out as
    // an option.
    const ResultatCoef r = applique_coef(l, 1, 9, false, {10, 10, 10, 10}, 0);
    EXPECT_DOUBLE_EQ(l[0].pubrut, 13.57);   // 12.34 x 1.10 = 13.574
    EXPECT_DOUBLE_EQ(l[1].pubrut, 13.57);
    EXPECT_DOUBLE_EQ(l[1].punet, 12.89);    // 13.57 x 0.95 = 12.8915
    EXPECT_DOUBLE_EQ(l[1].mtbrut, 27.14);
    EXPECT_DOUBLE_EQ(l[1].mtnet, 25.78);
    EXPECT_DOUBLE_EQ(cents(l[1].mtrem), 1.36);
    EXPECT_DOUBLE_EQ(l[2].pubrut, 12.34) << "a quantity of 0 is never changed";
    EXPECT_EQ(l[3].pubrut, 0) << "a gross price of 0 is never changed";
    // The total returned is the sum of the rounded net amounts, 13.57 + 25.78 = 39.35. The
    // residual passes rely on this when they work out what is still to be spread.
    EXPECT_DOUBLE_EQ(cents(r.Mt_Total), cents(13.57 + 25.78));
}

TEST(Adjustment, DifferentiatedPercentagesGoByTheKindOfLine)
{
    LignesTravail l{ligne("M", 0, 1, 100, 0, 2, "UN"), ligne("", 0, 1, 100), ligne("A", 0, 1, 100, 0, 2, "un"),
                    ligne("A", 0, 1, 100)};
    applique_coef(l, 1, 9, false, {1, 2, -5, 4}, 0);
    EXPECT_DOUBLE_EQ(l[0].pubrut, 95);
    EXPECT_DOUBLE_EQ(l[1].pubrut, 104);
    EXPECT_DOUBLE_EQ(l[2].pubrut, 102);
    EXPECT_DOUBLE_EQ(l[3].pubrut, 101);
}

// The first made article keeps 50 although its components now add up to 55: bringing it into line
// is the work of regleFabriques, not of this step. The last one has no components to carry the
// increase, so its own price goes from 40 to 44.
TEST(Adjustment, AMadeArticleIsScaledThroughItsComponents)
{
    LignesTravail l{ligne("F", 0, 1, 50), ligne("A", 1, 1, 30), ligne("A", 1, 1, 20), ligne("F", 0, 1, 40)};
    applique_coef(l, 1, 9, false, {10, 10, 10, 10}, 0);
    EXPECT_DOUBLE_EQ(l[0].pubrut, 50) << "stands for its decomposition lines";
    EXPECT_DOUBLE_EQ(l[1].pubrut, 33);
    EXPECT_DOUBLE_EQ(l[2].pubrut, 22);
    EXPECT_DOUBLE_EQ(l[3].pubrut, 44) << "alone and last, it is scaled";
}

TEST(Adjustment, TheTablesAfterTheTotalsAreAdjustedOnlyWhenAsked)
{
    for (bool avec : {false, true}) {
        LignesTravail l{ligne("A", 0, 1, 10, 0, 2), ligne("A", 0, 1, 10, 0, 4), ligne("A", 0, 1, 10, 0, 6)};
        // With the bound at 3, table 2 belongs to the quote and is always raised, while tables 4
        // and 6 come after the totals and follow the flag.
        applique_coef(l, 1, 3, avec, {10, 10, 10, 10}, 0);
        EXPECT_DOUBLE_EQ(l[0].pubrut, 11);
        EXPECT_DOUBLE_EQ(l[1].pubrut, avec ? 11 : 10);
        EXPECT_DOUBLE_EQ(l[2].pubrut, avec ? 11 : 10);
    }
}

TEST(Adjustment, OtherModesAndAnEmptyTableChangeNothing)
{
    // The total stays at 0 in these modes, though the line is worth 10, so it must not be read as
    // the value of the quote unless the mode is 1 or 3.
    for (int mode : {0, 2, 4, 5}) {
        LignesTravail l{ligne("A", 0, 1, 10)};
        const ResultatCoef r = applique_coef(l, mode, 9, false, {10, 10, 10, 10}, 1000);
        EXPECT_EQ(l[0].pubrut, 10) << mode;
        EXPECT_EQ(r.Mt_Total, 0) << mode;
    }
    LignesTravail vide;
    EXPECT_EQ(applique_coef(vide, 1, 9, false, {10, 10, 10, 10}, 0).Mt_Total, 0);
    // Nothing to prorate over is reported through a flag instead of a division by zero. The
    // residual step can still be called afterwards: it makes one pass, finds no line and stops.
    const ResultatCoef r = applique_coef(vide, 3, 9, false, {}, 100);
    EXPECT_TRUE(r.valorisationNulle);
    EXPECT_EQ(passesResiduelles(vide, 100, r.Mt_Total, 9).passes, 1);
}

// ---- Forced amount ----------------------------------------------------------------------------

TEST(Adjustment, AForcedAmountComesOutToTheCent)
{
    struct Case {
        const char* quoi;
        double force;
        std::vector<double> prix;
        std::vector<double> attendus;
        double difference;
    } cases[] = {
        {"prorated exactly", 1000, {300, 500}, {375, 625}, 0},
        {"one cent short, put on the first line", 100, {10, 10, 10}, {33.34, 33.33, 33.33}, 0},
        {"one cent over, taken off the first line", 99.98, {10, 10, 10}, {33.32, 33.33, 33.33}, 0},
        {"lowered", 20, {10, 10, 10}, {6.66, 6.67, 6.67}, 0},
    };
    for (const Case& c : cases) {
        LignesTravail l;
        for (double p : c.prix)
            l.push_back(ligne("A", 0, 1, p));
        // The two steps go together: the first prorates, rounds and returns the total really
        // reached, and the second spreads the gap between that total and the forced amount.
        // Passing the forced amount as the total would leave the rounding cent unspread.
        const ResultatCoef r = applique_coef(l, 3, 9, false, {}, c.force);
        const ResultatResidu res = passesResiduelles(l, c.force, r.Mt_Total, 9);
        double total = 0;
        for (std::size_t i = 0; i < l.size(); ++i) {
            EXPECT_DOUBLE_EQ(cents(l[i].pubrut), c.attendus[i]) << c.quoi << " line " << i;
            total += l[i].mtnet;
        }
        EXPECT_DOUBLE_EQ(cents(total), c.force) << c.quoi;
        EXPECT_DOUBLE_EQ(res.difference, c.difference) << c.quoi;
        EXPECT_EQ(res.passes, 1) << c.quoi;
    }
}

// The whole 100 is left as the residual because the prorated total is 0. Lines without a price
// cannot take it either, so it comes back as the difference after a single pass instead of being
// put on the first line.
TEST(Adjustment, AForcedAmountOnAQuoteWorthNothingChangesNoPrice)
{
    LignesTravail l{ligne("A", 0, 1, 0), ligne("A", 0, 2, 0)};
    const ResultatCoef r = applique_coef(l, 3, 9, false, {}, 100);
    EXPECT_TRUE(r.valorisationNulle);
    EXPECT_EQ(r.coefficient, 0);
    const ResultatResidu res = passesResiduelles(l, 100, r.Mt_Total, 9);
    EXPECT_EQ(res.passes, 1);
    EXPECT_DOUBLE_EQ(res.difference, 100);
    for (const LigneTravail& x : l)
        EXPECT_EQ(x.pubrut, 0);
}

TEST(Adjustment, TheResidualPassesEndOnAFullDiscountAndLeaveItsPriceAlone)
{
    // Only a line whose net amount does not follow its price could take the cent.
    LignesTravail seul{ligne("A", 0, 1, 10, 100)};
    // With a discount of 100 % the net amount stays at 0 whatever the price, so adding the cent
    // would raise the price without reducing the gap. The line is refused and the pass that
    // achieved nothing ends the loop.
    ResultatResidu r = passesResiduelles(seul, 0.01, 0, 9);
    EXPECT_EQ(r.passes, 1);
    EXPECT_DOUBLE_EQ(r.difference, 0.01);
    EXPECT_DOUBLE_EQ(seul[0].pubrut, 10);
    EXPECT_EQ(seul[0].mtbrut, 10);

    // The full discount is passed over; the next line takes the cent.
    LignesTravail deux{ligne("A", 0, 1, 10, 100), ligne("A", 0, 1, 10)};
    r = passesResiduelles(deux, 10.01, 10, 9);
    EXPECT_DOUBLE_EQ(r.difference, 0);
    EXPECT_DOUBLE_EQ(deux[0].pubrut, 10);
    EXPECT_DOUBLE_EQ(cents(deux[1].pubrut), 10.01);
}

TEST(Adjustment, TheResidualGoesByWholeCentsPerUnitAndStopsAtTheTablesAfterTheTotals)
{
    // 0.05 over quantity 3: 0.02 a unit (0.06), leaving -0.01 that no line of quantity 3 can take.
    LignesTravail l{ligne("A", 0, 3, 10), ligne("A", 0, 1, 10, 0, 5)};
    // The line of quantity 1 could take the last cent, but its table 5 lies beyond the bound of 4,
    // so the gap remains. The number of passes is capped, so a gap that cannot be closed does not
    // loop for ever.
    ResultatResidu r = passesResiduelles(l, 30.05, 30, 4);
    EXPECT_DOUBLE_EQ(cents(l[0].pubrut), 10.02);
    EXPECT_DOUBLE_EQ(r.difference, -0.01);
    EXPECT_DOUBLE_EQ(l[1].pubrut, 10) << "table after the totals";
    EXPECT_LE(r.passes, MaxPassesResiduelles);

    // A negative residual is taken off as a positive one is added.
    LignesTravail m{ligne("A", 0, 2, 10), ligne("A", 0, 1, 10)};
    r = passesResiduelles(m, 29.97, 30, 9);
    EXPECT_DOUBLE_EQ(r.difference, 0);
    EXPECT_DOUBLE_EQ(cents(m[0].mtnet + m[1].mtnet), 29.97);
}

// ---- Made articles ----------------------------------------------------------------------------

namespace {

// Stands in for the explosion of a bill: it ignores the article's code and returns the same
// figures each time. They are captured by copy, so a temporary may be passed, but the counter is
// held by pointer and must outlive the calls.
Exploseur explosionFixe(const Explosion& e, int* appels = nullptr)
{
    return [e, appels](const QString&) -> std::optional<Explosion> {
        if (appels)
            ++*appels;
        return e;
    };
}

LigneTravail composant(int niveau, double qte, double mtbrut, double pdr, double poids = 0,
                       const QString& type = QStringLiteral("A"))
{
    // The line is built with a price of 0 and its amount is set afterwards, because ligne would
    // otherwise overwrite it with quantity x price. Cost and weight are per unit, whereas mtbrut
    // is for the whole line.
    LigneTravail l = ligne(type, niveau, qte, 0);
    l.mtbrut = mtbrut;
    l.pdr = pdr;
    l.poids = poids;
    return l;
}

}  // namespace

// Amounts are added as they are, while unit costs and weights are first multiplied by the
// component's quantity: 2 x 12.00 + 8.10 = 32.10 and 2 x 0.5 + 1 = 2. The sums are then divided by
// the 2 pieces. The typed price of 99 is replaced, the discount of 10 % is kept, and the explosion
// is not called.
TEST(MadeArticles, AMadeArticleTakesTheSumOfItsDecompositionLinesInEveryMode)
{
    for (int mode = 0; mode <= 5; ++mode) {
        LignesTravail l{ligne("F", 0, 2, 99, 10), composant(1, 2, 30.00, 12.00, 0.5), composant(1, 1, 20.36, 8.10, 1)};
        int appels = 0;
        regleFabriques(l, mode, {0, 0}, 9, explosionFixe({}, &appels));
        EXPECT_EQ(appels, 0);
        EXPECT_DOUBLE_EQ(l[0].mtbrut, 50.36) << mode;
        EXPECT_DOUBLE_EQ(l[0].pubrut, 25.18);
        EXPECT_DOUBLE_EQ(l[0].pdr, 16.05);    // 32.10 / 2
        EXPECT_DOUBLE_EQ(l[0].poids, 1.0);    // 2.000 / 2
        EXPECT_DOUBLE_EQ(l[0].punet, 22.66);  // 25.18 x 0.9
        EXPECT_DOUBLE_EQ(l[0].mtnet, 45.32);
        EXPECT_DOUBLE_EQ(cents(l[0].mtrem), 5.04);
    }
}

// A sum cannot be shared over no pieces, so price, cost and weight per unit become 0. The gross
// amount still shows the components' 30, and as the net is 0 the whole of it appears as discount.
TEST(MadeArticles, AMadeArticleOfQuantityZeroGetsNoUnitFigures)
{
    LignesTravail l{ligne("F", 0, 0, 99), composant(1, 2, 30.00, 12.00)};
    regleFabriques(l, 0, {}, 9, explosionFixe({}));
    EXPECT_EQ(l[0].pubrut, 0);
    EXPECT_EQ(l[0].pdr, 0);
    EXPECT_EQ(l[0].poids, 0);
    EXPECT_DOUBLE_EQ(l[0].mtbrut, 30);
    EXPECT_EQ(l[0].mtnet, 0);
    EXPECT_DOUBLE_EQ(l[0].mtrem, 30);
}

TEST(MadeArticles, EachMadeArticleTakesOnlyItsOwnLines)
{
    LignesTravail l{ligne("F", 0, 1, 0),          composant(1, 1, 10, 1),
                    composant(1, 1, 0, 0, 0, "F"), composant(2, 1, 5, 2),   // a sub-assembly and its part
                    ligne("F", 0, 1, 0),          composant(1, 1, 7, 3),
                    ligne("A", 0, 1, 4),          composant(1, 1, 100, 100)};  // under a stock article
    // The first article's 15 is 10 plus the 5 of the part two levels down, so the sub-assembly is
    // not added on top of its own part. The second stops at the stock article of its own level,
    // which keeps the 100 beneath it out of the 7.
    regleFabriques(l, 0, {}, 9, explosionFixe({}));
    EXPECT_DOUBLE_EQ(l[0].mtbrut, 15) << "its component and its sub-assembly's part";
    EXPECT_DOUBLE_EQ(l[0].pdr, 3);
    EXPECT_DOUBLE_EQ(l[4].mtbrut, 7) << "nothing of the lines under the stock article";
    EXPECT_DOUBLE_EQ(l[4].pdr, 3);
}

// No deeper line follows the sub-assembly, so the parent takes the figures on its own line: 40 +
// 10 for the amount, 2 x 15 + 4 for the cost and 2 x 1.5 for the weight.
TEST(MadeArticles, ASubAssemblyWhoseDecompositionStopsAtItsLineCountsAsAComponent)
{
    LignesTravail l{ligne("F", 0, 1, 0), composant(1, 2, 40, 15, 1.5, "F"), composant(1, 1, 10, 4)};
    regleFabriques(l, 0, {}, 9, explosionFixe({}));
    EXPECT_DOUBLE_EQ(l[0].mtbrut, 50);
    EXPECT_DOUBLE_EQ(l[0].pdr, 34);       // 2 x 15 + 4
    EXPECT_DOUBLE_EQ(l[0].poids, 3);
}

TEST(MadeArticles, ALoneMadeArticleTakesItsExplodedFigures)
{
    // In order: material cost, labour cost, weight, material at sale prices 1 and 2, labour at the
    // sale rate. Cost is thus 40.00 + 15.50 = 55.50, and the base prices are 60.00 + 15.50 = 75.50
    // or 70.00 + 22.00 = 92.00. The cost mode ignores the tariff choices.
    const Explosion e{40.00, 15.50, 2.5, 60.00, 70.00, 22.00};
    struct Case {
        const char* quoi;
        int mode;
        ModesTarif modes;
        double prix;
    } cases[] = {
        {"plain total keeps the price", 0, {1, 0}, 12.00},
        {"percentages keep the price", 1, {1, 0}, 12.00},
        {"cost prices", 2, {1, 1}, 55.50},
        {"base prices, sale price 1 and labour cost", 4, {1, 0}, 75.50},
        {"base prices, sale price 2 and labour sale rate", 4, {2, 1}, 92.00},
        {"base prices, cost and labour cost", 4, {0, 0}, 55.50},
    };
    for (const Case& c : cases) {
        LignesTravail l{ligne("F", 0, 2, 12.00, 10)};
        const ResultatFabriques r = regleFabriques(l, c.mode, c.modes, 9, explosionFixe(e));
        EXPECT_DOUBLE_EQ(l[0].pdr, 55.50) << c.quoi;
        EXPECT_DOUBLE_EQ(l[0].poids, 2.5) << c.quoi;
        EXPECT_DOUBLE_EQ(l[0].pubrut, c.prix) << c.quoi;
        EXPECT_DOUBLE_EQ(l[0].mtbrut, cents(2 * c.prix)) << c.quoi;
        // The unit net price is rounded before it is multiplied by the quantity, as on the printed
        // line. At 55.50 that is 49.95, then 99.90 for two.
        EXPECT_DOUBLE_EQ(l[0].mtnet, cents(2 * cents(c.prix * 0.9))) << c.quoi;
        EXPECT_DOUBLE_EQ(r.Tot_PdrMat, 80) << c.quoi;
        EXPECT_DOUBLE_EQ(r.Tot_PdrMO, 31) << c.quoi;
    }
}

// The attempt is counted even though it gives no figures. Mode 2 would normally replace the price
// by the cost, so the unchanged 12 shows that the line is skipped as a whole, and it adds nothing
// to the cost totals either.
TEST(MadeArticles, AFailedExplosionLeavesTheLineAsItWas)
{
    LignesTravail l{ligne("F", 0, 2, 12.00)};
    l[0].pdr = 7;
    l[0].poids = 1.25;
    const ResultatFabriques r =
        regleFabriques(l, 2, {0, 0}, 9, [](const QString&) { return std::optional<Explosion>(); });
    EXPECT_EQ(r.explosions, 1);
    EXPECT_EQ(l[0].pdr, 7);
    EXPECT_EQ(l[0].poids, 1.25);
    EXPECT_EQ(l[0].pubrut, 12);
    EXPECT_EQ(r.Tot_PdrMat, 0);
}

TEST(MadeArticles, AMadeArticleAfterTheTotalsStaysOutOfTheCostTotals)
{
    LignesTravail l{ligne("F", 0, 1, 0, 0, 2), ligne("F", 0, 1, 0, 0, 6)};
    // Both articles are exploded, but with the bound at 4 the one in table 6 is an option: the
    // totals are 10 and 5, not 20 and 10.
    const ResultatFabriques r = regleFabriques(l, 0, {}, 4, explosionFixe({10, 5, 0, 0, 0, 0}));
    EXPECT_EQ(r.explosions, 2);
    EXPECT_DOUBLE_EQ(r.Tot_PdrMat, 10);
    EXPECT_DOUBLE_EQ(r.Tot_PdrMO, 5);
    EXPECT_DOUBLE_EQ(l[1].pdr, 15) << "its own cost is still settled";
}

// ---- The work table ---------------------------------------------------------------------------

TEST(WorkTable, OnlyTheChangedLinesAreRewrittenInDocumentOrder)
{
    QTemporaryDir dir;
    auto loc = data::createWorkDatabase(dir.path() + QStringLiteral("/BDLOC.MDB"));
    {
        // The inner block closes the recordset before the table is read back.
        auto rs = travail::ouvre(*loc);
        for (int i = 0; i < 3; ++i) {
            LigneTravail l = ligne("A", 0, 1, 10);
            l.codart = QStringLiteral("C%1").arg(i);
            l.txtva = QStringLiteral("20");
            travail::ajoute(*rs, l);
        }
    }
    std::vector<int> numeros;
    // The record numbers and the lines go by the same index, so neither list may be reordered or
    // shortened before the write. The lines as read are kept const because ecritTravail compares
    // the new ones with them to find what changed.
    const LignesTravail avant = litTravail(*loc, numeros);
    ASSERT_EQ(numeros.size(), 3u);
    ASSERT_EQ(avant.size(), 3u);
    EXPECT_EQ(avant[2].codart, QStringLiteral("C2"));
    LignesTravail l = avant;
    const ResultatCoef r = applique_coef(l, 3, 9, false, {}, 100);
    passesResiduelles(l, 100, r.Mt_Total, 9);
    l[2].codart = QStringLiteral("not written");   // the code is not a figure of the adjustment
    // All five adjusted figures are put back, since a difference in one of them would be enough to
    // have the line written. The altered code is then the one difference left, and it must not
    // cause a write by itself.
    l[2].pubrut = avant[2].pubrut;
    l[2].punet = avant[2].punet;
    l[2].mtbrut = avant[2].mtbrut;
    l[2].mtnet = avant[2].mtnet;
    l[2].mtrem = avant[2].mtrem;
    ecritTravail(*loc, numeros, avant, l);
    const QVector<LigneTravail> relues = travail::toutes(*loc);
    ASSERT_EQ(relues.size(), 3);
    EXPECT_DOUBLE_EQ(cents(relues[0].pubrut), 33.34);
    EXPECT_DOUBLE_EQ(relues[1].mtnet, 33.33);
    EXPECT_DOUBLE_EQ(relues[2].pubrut, 10) << "unchanged";
    EXPECT_EQ(relues[2].codart, QStringLiteral("C2")) << "an unchanged line is not rewritten";
    EXPECT_EQ(relues[0].txtva, QStringLiteral("20")) << "the other fields stay";
}
