// The cost price of a made article by explosion, as the totalisation asks it for a made article
// standing alone in a quote: a bill of three levels and 200 links (TOP -> 10 made and 10 bought;
// each made one -> 4 made and 6 bought; each of those -> 2 bought), every made article with two
// routing operations, among 20,000 stock articles and 1,000 routings.
//
// BM_ExplodeMadeArticle: one pdr_explose of TOP, the sections opened by the call (the slower way:
//   the composition hands its own section recordset).
// BM_ExplodeMadeArticleKeptSections: the same with the sections' recordset kept by the caller.
// Each reports the growth of the resident memory during the case (memory_growth_mb) and the links
// walked per call (links).
//
//   build/bench/articles/bench_explosion
#include "../common/main.h"
#include "../common/memory.h"
#include "articles/G_STOCK.h"
#include "articles/cost_explosion.h"
#include "data/databases.h"
#include "platform/db/db.h"
#include "app/APPLIDEV.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>

namespace {

constexpr int Filler = 20000;
constexpr int Links = 200;

struct Suite {
    QTemporaryDir dir;
    db::DatabasePtr stock, production;
    int links = 0;

    void article(const QString& code, const char* type)
    {
        stock->Execute(QStringLiteral("INSERT INTO TARTI (TARTI_CODART, TARTI_LIBART, TARTI_Type, TARTI_POIDS, TARTI_PMP, "
                                      "TARTI_COEFFRG, TARTI_PVU1, TARTI_PVU2, TARTI_QTE_LANC) VALUES (?,?,?,?,?,?,?,?,?)"),
                       0, {code, code, QString::fromLatin1(type), 0.5, 3.0, 10.0, 5.0, 4.5, 10.0});
    }
    void link(const QString& pere, const QString& fils, double qte)
    {
        stock->Execute(QStringLiteral("INSERT INTO TLIEN (TLIEN_PERE, TLIEN_VARPERE, TLIEN_FILS, TLIEN_VARFILS, "
                                      "TLIEN_NUMORD, TLIEN_QTEUNI) VALUES (?,'00',?,'00',0,?)"),
                       0, {pere, fils, qte});
        ++links;
    }
    void routing(const QString& code)
    {
        for (int n : {1, 6})
            production->Execute(QStringLiteral("INSERT INTO TGAM (TGAM_Codart, TGAM_Vargam, TGAM_Numope, TGAM_CodSec, "
                                               "TGAM_TmpPrep, TGAM_TmpPie) VALUES (?,'00',?,?,?,?)"),
                                0, {code, n, n == 1 ? QStringLiteral("S1") : QStringLiteral("S2"), 1.5, 0.2});
    }
    void made(const QString& code)
    {
        article(code, "F");
        routing(code);
    }

    Suite()
    {
        stock = data::createStockDatabase(dir.path() + QStringLiteral("/BRELANCO.MDB"));
        production = data::createProductionDatabase(dir.path() + QStringLiteral("/PROD.MDB"));
        {
            db::Transaction ts(*stock), tp(*production);
            for (int i = 0; i < Filler; ++i)
                article(QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')), "A");
            for (int i = 0; i < 1000; ++i)
                routing(QStringLiteral("ART%1").arg(i * 20, 6, 10, QLatin1Char('0')));
            production->Execute(QStringLiteral("INSERT INTO TSEC (TSEC_CODSEC, TSEC_CoutHRevient, TSEC_COUTHVENTE) "
                                               "VALUES ('S1', 30, 45), ('S2', 25, 40)"));
            made(QStringLiteral("TOP"));
            for (int i = 0; i < 10; ++i) {
                const QString l1 = QStringLiteral("L1-%1").arg(i);
                made(l1);
                link(QStringLiteral("TOP"), l1, 2);
                link(QStringLiteral("TOP"), QStringLiteral("ART%1").arg(i * 7, 6, 10, QLatin1Char('0')), 3);
                for (int j = 0; j < 4; ++j) {
                    const QString l2 = QStringLiteral("L2-%1-%2").arg(i).arg(j);
                    made(l2);
                    link(l1, l2, 1.5);
                    for (int k = 0; k < 2; ++k)
                        link(l2, QStringLiteral("ART%1").arg((i * 400 + j * 50 + k * 3) % Filler, 6, 10, QLatin1Char('0')), 4);
                }
                for (int j = 0; j < 6; ++j)
                    link(l1, QStringLiteral("ART%1").arg((i * 900 + j * 11) % Filler, 6, 10, QLatin1Char('0')), 2);
            }
            ts.commit();
            tp.commit();
        }
        auto& a = app::applidev();
        a.Rep_Stock = dir.path() + QLatin1Char('/');
        a.Mdb_Stock = QStringLiteral("BRELANCO.MDB");
        a.Rep_Prod = dir.path() + QLatin1Char('/');
        a.Mdb_Prod = QStringLiteral("PROD.MDB");
        a.DB_Prod = production;
        a.RS_Gam = production->OpenRecordset(QStringLiteral("TGAM"), db::dbOpenTable);
        a.RS_Gam->setIndex(QStringLiteral("PrimaryKey"));
        articles::Ouvre_Stock();
        articles::RS_Lien();
    }
};

Suite& suite()
{
    static Suite s;
    return s;
}

void explode(benchmark::State& state, db::RecordsetPtr sections)
{
    const double memory = kxbench::startMemory();
    int messages = 0;
    for (auto _ : state) {
        auto r = articles::pdr_explose(QStringLiteral("TOP"), QStringLiteral("00"),
                                       [&](const QString&) { ++messages; }, sections);
        if (!r || messages)
            state.SkipWithError("the explosion failed");
        benchmark::DoNotOptimize(r);
    }
    state.counters["memory_growth_mb"] = kxbench::memoryGrowth(memory);
    state.counters["links"] = suite().links;
}

void BM_ExplodeMadeArticle(benchmark::State& state) { explode(state, nullptr); }
BENCHMARK(BM_ExplodeMadeArticle)->Unit(benchmark::kMillisecond);

void BM_ExplodeMadeArticleKeptSections(benchmark::State& state)
{
    auto sections = suite().production->OpenRecordset(QStringLiteral("TSEC"), db::dbOpenTable);
    sections->setIndex(QStringLiteral("PrimaryKey"));
    explode(state, sections);
}
BENCHMARK(BM_ExplodeMadeArticleKeptSections)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The suite is made before the clock runs.
    return kxbench::run<QApplication>(argc, argv, [] {
        if (suite().links != Links)
            throw std::runtime_error("the made article's bill is not whole");
    });
}
