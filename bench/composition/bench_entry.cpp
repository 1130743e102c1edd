// A pick filling the composition's entry line, over 50,000 stock articles, 50,000 tariff lines and
// their quantity bands: the program's kept article recordset (opened by the stock link, as at the
// first opening of the composition) and a tariff list read through a dynaset as the list shows it.
//
// BM_PickArticle: Posit_Arti then Init_Arti on an article spread over the table (each iteration
//   another one), as a pick in the article list does.
// BM_TypedArticleCode: a code typed and left: the family seek, the article seek and its load.
// BM_PickTariff: Init_TTRF on a row spread over the tariff list.
// BM_TypedTariffReference: a supplier reference typed and left on the tariff tab: its row found in
//   the list and loaded.
// BM_QuantityBands: a quantity left with bands to walk (mode V).
// Each reports the growth of the resident memory during the case (memory_growth_mb).
//
//   build/bench/composition/bench_entry
#include "../common/main.h"
#include "../common/memory.h"
#include "articles/G_STOCK.h"
#include "composition/FCOMPO.h"
#include "data/databases.h"
#include "platform/db/db.h"
#include "app/APPLIDEV.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int Articles = 50000;
constexpr int Tariffs = 50000;

QString code(int i) { return QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')); }

struct Suite {
    QTemporaryDir dir;
    db::DatabasePtr stock, purchasing, commercial;

    Suite()
    {
        stock = data::createStockDatabase(dir.path() + QStringLiteral("/BRELANCO.MDB"));
        purchasing = data::createPurchasingDatabase(dir.path() + QStringLiteral("/ACHAT.MDB"));
        commercial = data::createCommercialDatabase(dir.path() + QStringLiteral("/COM.MDB"));
        {
            db::Transaction t(*stock);
            for (int i = 0; i < Articles; ++i)
                stock->Execute(QStringLiteral("INSERT INTO TARTI (TARTI_CODART, TARTI_LIBART, TARTI_UNST_LIB, TARTI_Type, "
                                              "TARTI_POIDS, TARTI_PMP, TARTI_COEFFRG, TARTI_PVU1, TARTI_PVU2, TARTI_PVUMIN, "
                                              "TARTI_CLREM, TARTI_USER1, TARTI_DESCR) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                               0,
                               {code(i), QStringLiteral("Article %1").arg(i), QStringLiteral("U"), QStringLiteral("A"),
                                1.5, 10.0 + i % 100, 15.0, 20.0 + i % 50, 18.0, 5.0, QStringLiteral("B"),
                                QStringLiteral("Famille %1").arg(i % 40), QStringLiteral("Descriptif de l'article")});
            for (int f = 0; f < 40; ++f)
                stock->Execute(QStringLiteral("INSERT INTO TFAM (TFAM_CODE, TFAM_LIB) VALUES (?,?)"), 0,
                               {QStringLiteral("FAM%1").arg(f), QStringLiteral("Famille %1").arg(f)});
            t.commit();
        }
        {
            db::Transaction t(*purchasing);
            for (int i = 0; i < Tariffs; ++i)
                purchasing->Execute(QStringLiteral("INSERT INTO TTRF (TTRF_CODART, TTRF_CODFOURN, TTRF_REFFOURN, TTRF_LIBART, "
                                                   "TTRF_UN, TTRF_PUnit, TTRF_PrixVen, TTRF_TauxTVA, TTRF_Memo, "
                                                   "TTRF_PasDeRemise) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                                    0,
                                    {QStringLiteral("*"), QStringLiteral("F%1").arg(i % 200, 3, 10, QLatin1Char('0')),
                                     QStringLiteral("REF%1").arg(i, 6, 10, QLatin1Char('0')),
                                     QStringLiteral("Ligne de tarif %1").arg(i), QStringLiteral("PC"), 3.2 + i % 10,
                                     5.75 + i % 10, i % 2 ? 20.0 : 0.0, QStringLiteral("Descriptif"), i % 3 == 0});
            t.commit();
        }
        {
            db::Transaction t(*commercial);
            for (int i = 0; i < Articles; i += 5)
                for (double upTo : {10.0, 50.0, 100.0, 500.0})
                    commercial->Execute(QStringLiteral("INSERT INTO TPRIX (TPRIX_CODART, TPRIX_MAXTRANCHE, TPRIX_PUV1, "
                                                       "TPRIX_PUV2) VALUES (?,?,?,?)"),
                                        0, {code(i), upTo, 30.0 - upTo / 100, 28.0 - upTo / 100});
            t.commit();
        }
        auto& a = app::applidev();
        a.Rep_Stock = dir.path() + QLatin1Char('/');
        a.Mdb_Stock = QStringLiteral("BRELANCO.MDB");
        a.Rep_Achat = dir.path() + QLatin1Char('/');
        a.Mdb_Achat = QStringLiteral("ACHAT.MDB");
        a.DB_Achat = purchasing;
        a.Rep_Com = dir.path() + QLatin1Char('/');
        a.DB_Com = commercial;
        a.RS_Prix = commercial->OpenRecordset(QStringLiteral("TPRIX"), db::dbOpenTable);
        a.RS_Prix->setIndex(QStringLiteral("PrimaryKey"));
        articles::Ouvre_Stock();
    }
};

Suite& suite()
{
    static Suite s;
    return s;
}

// The composition window without its document: what a pick touches.
std::unique_ptr<composition::FCOMPO> composition(const QString& mode)
{
    composition::Contexte ctx;
    ctx.Dev_TarMat = mode;
    auto f = std::make_unique<composition::FCOMPO>(nullptr, ctx);
    f->Tar_Mat = mode;
    f->SST_PROD->setCurrentIndex(1);
    return f;
}

void BM_PickArticle(benchmark::State& state)
{
    auto f = composition(QStringLiteral("V"));
    int i = 0;
    const double memory = kxbench::startMemory();
    for (auto _ : state) {
        i = (i + 7919) % Articles;
        if (!f->Posit_Arti(code(i)))
            state.SkipWithError("article not found");
        f->Init_Arti();
        benchmark::DoNotOptimize(f->CTX_TPRO_PU->text());
    }
    state.counters["memory_growth_mb"] = kxbench::memoryGrowth(memory);
}
BENCHMARK(BM_PickArticle)->Unit(benchmark::kMillisecond);

void BM_TypedArticleCode(benchmark::State& state)
{
    auto f = composition(QStringLiteral("P"));
    int i = 0;
    const double memory = kxbench::startMemory();
    for (auto _ : state) {
        i = (i + 7919) % Articles;
        f->CTX_CODART->setText(code(i).toLower());
        f->CTX_CODART_LostFocus();
        if (f->CTX_CODART->text() != code(i))
            state.SkipWithError("article not loaded");
    }
    state.counters["memory_growth_mb"] = kxbench::memoryGrowth(memory);
}
BENCHMARK(BM_TypedArticleCode)->Unit(benchmark::kMillisecond);

void BM_PickTariff(benchmark::State& state)
{
    auto f = composition(QStringLiteral("V"));
    // The tariff list's rows, in the list's order, read where the list stands.
    db::RecordsetPtr list = suite().purchasing->OpenRecordset(
        QStringLiteral("SELECT * FROM TTRF WHERE TTRF_CODART = '*' ORDER BY TTRF_CODFOURN, TTRF_REFFOURN"),
        db::dbOpenDynaset);
    f->lecteurTarifs = [list](int row, const QString& field) -> QVariant {
        if (list->AbsolutePosition() != row)
            list->setAbsolutePosition(row);
        return list->value(field);
    };
    int i = 0;
    const double memory = kxbench::startMemory();
    for (auto _ : state) {
        i = (i + 7919) % Tariffs;
        f->Init_TTRF(i);
        benchmark::DoNotOptimize(f->CTX_TPRO_PU->text());
    }
    state.counters["memory_growth_mb"] = kxbench::memoryGrowth(memory);
}
BENCHMARK(BM_PickTariff)->Unit(benchmark::kMillisecond);

void BM_TypedTariffReference(benchmark::State& state)
{
    auto f = composition(QStringLiteral("V"));
    f->SST_PROD->setCurrentIndex(3);
    db::RecordsetPtr list = suite().purchasing->OpenRecordset(
        QStringLiteral("SELECT * FROM TTRF WHERE TTRF_CODART = '*' ORDER BY TTRF_CODFOURN, TTRF_REFFOURN"),
        db::dbOpenDynaset);
    f->lecteurTarifs = [list](int row, const QString& field) -> QVariant {
        if (row >= list->RecordCount())
            return {};
        if (list->AbsolutePosition() != row)
            list->setAbsolutePosition(row);
        return list->value(field);
    };
    int i = 0;
    const double memory = kxbench::startMemory();
    for (auto _ : state) {
        i = (i + 7919) % Tariffs;
        const QString reference = QStringLiteral("REF%1").arg(i, 6, 10, QLatin1Char('0'));
        f->CTX_CODART->setText(reference);
        f->CTX_CODART_LostFocus();
        if (f->CTX_TPRO_LIB->text() != QStringLiteral("Ligne de tarif %1").arg(i))
            state.SkipWithError("tariff line not loaded");
    }
    state.counters["memory_growth_mb"] = kxbench::memoryGrowth(memory);
}
BENCHMARK(BM_TypedTariffReference)->Unit(benchmark::kMillisecond);

void BM_QuantityBands(benchmark::State& state)
{
    auto f = composition(QStringLiteral("V"));
    int i = 0;
    const double memory = kxbench::startMemory();
    for (auto _ : state) {
        i = (i + 5 * 7919) % Articles;
        f->CTX_CODART->setText(code(i - i % 5));
        f->CTX_QTE->setText(QStringLiteral("75"));
        f->CTX_QTE_LostFocus();
        benchmark::DoNotOptimize(f->CTX_TPRO_PU->text());
    }
    state.counters["memory_growth_mb"] = kxbench::memoryGrowth(memory);
}
BENCHMARK(BM_QuantityBands)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return kxbench::run<QApplication>(argc, argv, [] { suite(); });  // made before the clock runs
}
