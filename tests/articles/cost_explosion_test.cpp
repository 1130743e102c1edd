// The cost price of a made article by the explosion of its bill of materials and routing, over
// small stock and production databases: the six figures per unit, the routing hours with and
// without a launch quantity, the links' dates, the messages and what a failure hands back.
#include "articles/cost_explosion.h"
#include "articles/fixture.h"

#include "data/databases.h"
#include "data/rows.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using articles::CoutExplose;
using articles::pdr_explose;

const QDate kJour(2026, 12, 17);

data::RowValues article(const char* code, const char* type, double pmp, double coef = 0, double poids = 0,
                        double pvu1 = 0, double pvu2 = 0, double lancement = 0)
{
    return {{"TARTI_CODART", code}, {"TARTI_Type", type},   {"TARTI_PMP", pmp},  {"TARTI_COEFFRG", coef},
            {"TARTI_POIDS", poids}, {"TARTI_PVU1", pvu1},   {"TARTI_PVU2", pvu2}, {"TARTI_QTE_LANC", lancement}};
}

data::RowValues lien(const char* pere, const char* fils, double qte, QVariant debut = {}, QVariant fin = {},
                     const char* varfils = "00")
{
    return {{"TLIEN_PERE", pere},  {"TLIEN_VARPERE", "00"}, {"TLIEN_FILS", fils},       {"TLIEN_VARFILS", varfils},
            {"TLIEN_NUMORD", 0},   {"TLIEN_QTEUNI", qte},   {"TLIEN_DebApplic", debut}, {"TLIEN_FinApplic", fin}};
}

data::RowValues operation(const char* art, int num, const char* sec, double prep, double pie)
{
    return {{"TGAM_Codart", art}, {"TGAM_Vargam", "00"},  {"TGAM_Numope", num},
            {"TGAM_CodSec", sec}, {"TGAM_TmpPrep", prep}, {"TGAM_TmpPie", pie}};
}

// Sections S1 (cost 30, sale 50) and S2 (20, 40);
//   TOP (made, launch 0): S1 2 h + 0.5 h; SUB x2, VIS x4, OLD x1 (ended yesterday), NEW x1 (from
//       tomorrow), TODAY x1 (from today to today)
//   SUB (made, launch 10): S2 5 h + 0.1 h; ECROU x3
//   NOLINK (made, launch 2, no links): S1 1 h + 1 h;  MISSEC (made): S9 then S1, 1 h each
//   LA -> LB -> LA;  BAD -> ZZ (unknown);  VARV -> VIS with another child variant
//   DUO -> X1 x2, X2 x3, each -> VIS x1;  STALE -> SUB x1 out of its dates
class ExplosionSuite : public kxtest::ArticleSuite {
public:
    explicit ExplosionSuite(bool avecLiens = true)
    {
        auto& a = app::applidev();
        production_ = data::createProductionDatabase(dir_.path() + QStringLiteral("/PROD.MDB"));
        a.Rep_Prod = dir_.path() + QLatin1Char('/');
        a.Mdb_Prod = QStringLiteral("PROD.MDB");
        a.DB_Prod = production_;
        data::RowWriter sec(*production_, "TSEC");
        sec.add({{"TSEC_CODSEC", "S1"}, {"TSEC_CoutHRevient", 30}, {"TSEC_COUTHVENTE", 50}});
        sec.add({{"TSEC_CODSEC", "S2"}, {"TSEC_CoutHRevient", 20}, {"TSEC_COUTHVENTE", 40}});
        data::RowWriter gam(*production_, "TGAM");
        gam.add(operation("TOP", 1, "S1", 2, 0.5));
        gam.add(operation("SUB", 1, "S2", 5, 0.1));
        gam.add(operation("NOLINK", 1, "S1", 1, 1));
        gam.add(operation("MISSEC", 1, "S9", 1, 1));
        gam.add(operation("MISSEC", 2, "S1", 1, 1));
        gam.add(operation("STALE", 1, "S1", 1, 0));
        a.RS_Gam = production_->OpenRecordset(QStringLiteral("TGAM"), db::dbOpenTable);
        a.RS_Gam->setIndex(QStringLiteral("PrimaryKey"));

        data::RowWriter arti(*stock(), "TARTI");
        arti.add(article("TOP", "F", 999, 0, 99, 999, 999));
        arti.add(article("SUB", "F", 999, 0, 99, 999, 999, 10));
        arti.add(article("VIS", "A", 0.10, 50, 0.01, 0.2, 0.3));
        arti.add(article("ECROU", "A", 1, 0, 0.05, 2, 3));
        arti.add(article("TODAY", "A", 10));
        arti.add(article("OLD", "A", 1000, 0, 1000, 1000, 1000));
        arti.add(article("NEW", "A", 1000, 0, 1000, 1000, 1000));
        arti.add(article("NOLINK", "F", 7, 0, 7, 7, 7, 2));
        arti.add(article("MISSEC", "F", 0));
        arti.add(article("LA", "F", 1));
        arti.add(article("LB", "F", 1));
        arti.add(article("BAD", "F", 1));
        arti.add(article("VARV", "F", 1));
        arti.add(article("DUO", "F", 1));
        arti.add(article("X1", "F", 1));
        arti.add(article("X2", "F", 1));
        arti.add(article("STALE", "F", 1));
        if (!avecLiens)
            return;
        const QDateTime hier(kJour.addDays(-1), QTime(0, 0)), demain(kJour.addDays(1), QTime(0, 0)),
            jour(kJour, QTime(0, 0));
        data::RowWriter l(*stock(), "TLIEN");
        l.add(lien("TOP", "SUB", 2));
        l.add(lien("TOP", "VIS", 4));
        l.add(lien("TOP", "OLD", 1, {}, hier));
        l.add(lien("TOP", "NEW", 1, demain, {}));
        l.add(lien("TOP", "TODAY", 1, jour, jour));
        l.add(lien("SUB", "ECROU", 3));
        l.add(lien("LA", "LB", 1));
        l.add(lien("LB", "LA", 1));
        l.add(lien("BAD", "ZZ", 1));
        l.add(lien("VARV", "VIS", 1, {}, {}, "01"));
        l.add(lien("DUO", "X1", 2));
        l.add(lien("DUO", "X2", 3));
        l.add(lien("X1", "VIS", 1));
        l.add(lien("X2", "VIS", 1));
        l.add(lien("STALE", "SUB", 1, {}, hier));
    }

    std::optional<CoutExplose> explose(const QString& code)
    {
        return pdr_explose(code, QStringLiteral("00"), [this](const QString& m) { messages << m; }, nullptr, kJour);
    }

    QStringList messages;

private:
    QTemporaryDir dir_;
    db::DatabasePtr production_;
};

void attendu(const std::optional<CoutExplose>& r, const CoutExplose& e, const char* quoi)
{
    ASSERT_TRUE(r.has_value()) << quoi;
    EXPECT_NEAR(r->matiere, e.matiere, 1e-9) << quoi;
    EXPECT_NEAR(r->mainOeuvre, e.mainOeuvre, 1e-9) << quoi;
    EXPECT_NEAR(r->poids, e.poids, 1e-9) << quoi;
    EXPECT_NEAR(r->vente1, e.vente1, 1e-9) << quoi;
    EXPECT_NEAR(r->vente2, e.vente2, 1e-9) << quoi;
    EXPECT_NEAR(r->mainOeuvreVente, e.mainOeuvreVente, 1e-9) << quoi;
}

}  // namespace

TEST(CostExplosion, AMadeArticleCostsItsComponentsAndTheHoursOfItsRouting)
{
    ExplosionSuite suite;
    struct Case {
        const char* code;
        CoutExplose figures;
    } cases[] = {
        // TOP: VIS 4 x 0.15, ECROU 2 x 3 x 1, TODAY 10; S1 (2 / 1 + 0.5) h, S2 (5 / 10 + 0.1) x 2 h
        {"TOP", {0.6 + 6 + 10, 2.5 * 30 + 1.2 * 20, 0.04 + 0.3, 0.8 + 12, 1.2 + 18, 2.5 * 50 + 1.2 * 40}},
        // launch quantity 2: (1 / 2 + 1) h
        {"NOLINK", {0, 1.5 * 30, 0, 0, 0, 1.5 * 50}},
        // a first link of another child variant: no children
        {"VARV", {0, 0, 0, 0, 0, 0}},
        // VIS under two parents, once per link with its own quantity
        {"DUO", {5 * 0.15, 0, 5 * 0.01, 5 * 0.2, 5 * 0.3, 0}},
        // a sub-assembly out of its dates still counts its routing and parts: S1 1 h, then SUB's
        // S2 (5 / 10 + 0.1) h and ECROU x3; only bought components are held to their dates
        {"STALE", {3, 30 + 0.6 * 20, 0.15, 6, 9, 50 + 0.6 * 40}},
    };
    for (const Case& c : cases)
        attendu(suite.explose(QString::fromLatin1(c.code)), c.figures, c.code);
    EXPECT_TRUE(suite.messages.isEmpty()) << suite.messages.join(QLatin1Char('|')).toStdString();
}

TEST(CostExplosion, ALinkCountsWhenTodayLiesInItsDates)
{
    const QDate j = kJour;
    const QVariant vide, blanc(QStringLiteral(" "));
    struct Case {
        QVariant debut, fin;
        bool valide;
    } cases[] = {
        {vide, vide, true},
        {blanc, blanc, true},
        {QDateTime(j, QTime(0, 0)), QDateTime(j, QTime(0, 0)), true},
        {QDateTime(j.addDays(1), QTime(0, 0)), vide, false},
        {vide, QDateTime(j.addDays(-1), QTime(0, 0)), false},
        {QDateTime(j.addDays(-30), QTime(0, 0)), QDateTime(j.addDays(30), QTime(0, 0)), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(articles::lienValide(c.debut, c.fin, j), c.valide) << c.debut.toString().toStdString() << " - "
                                                                      << c.fin.toString().toStdString();
}

TEST(CostExplosion, AMissingSectionIsToldForEachOperationAndTheRestStillCounts)
{
    ExplosionSuite suite;
    attendu(suite.explose(QStringLiteral("MISSEC")), {0, 2 * 30, 0, 0, 0, 2 * 50}, "MISSEC");
    EXPECT_EQ(suite.messages, QStringList{QStringLiteral("La section S9 n'existe plus ! ")});
    suite.messages.clear();
    suite.explose(QStringLiteral("MISSEC"));
    EXPECT_EQ(suite.messages.size(), 1);
}

TEST(CostExplosion, FailuresAndTooDeepBills)
{
    struct Case {
        const char* code;
        bool resultat;
        const char* message;
    } cases[] = {
        {"BAD", false, "L'article ZZ n'existe plus"},
        {"NOWHERE", false, "L'article NOWHERE n'existe plus"},
        {"LA", true, "Le nombre de niveaux dépasse les possibilités actuelles du programme"},
    };
    for (const Case& c : cases) {
        ExplosionSuite suite;
        const auto r = suite.explose(QString::fromLatin1(c.code));
        EXPECT_EQ(r.has_value(), c.resultat) << c.code;
        if (r)
            attendu(r, {}, c.code);
        EXPECT_EQ(suite.messages, QStringList{QString::fromUtf8(c.message)}) << c.code;
    }
}

TEST(CostExplosion, EachCallStartsFromZero)
{
    ExplosionSuite suite;
    const auto premier = suite.explose(QStringLiteral("TOP"));
    const auto second = suite.explose(QStringLiteral("TOP"));
    ASSERT_TRUE(premier && second);
    EXPECT_DOUBLE_EQ(premier->matiere, second->matiere);
    attendu(suite.explose(QStringLiteral("VARV")), {}, "after TOP");
}

TEST(CostExplosion, ABillOfMaterialsWithoutAnyLinkGivesArticlesWithoutComponents)
{
    ExplosionSuite suite(false);
    attendu(suite.explose(QStringLiteral("TOP")), {0, 2.5 * 30, 0, 0, 0, 2.5 * 50}, "TOP");
    EXPECT_TRUE(suite.messages.isEmpty()) << suite.messages.join(QLatin1Char('|')).toStdString();
}

TEST(CostExplosion, WithoutTheProductionDatabaseNoRoutingIsPriced)
{
    ExplosionSuite suite;
    app::applidev().Rep_Prod.clear();
    attendu(suite.explose(QStringLiteral("TOP")), {16.6, 0, 0.34, 12.8, 19.2, 0}, "TOP");
}
