// The composition's lists on a large stock and purchasing file: 50,000 articles and 50,000
// supplier tariff lines. BM_ArticleListShows runs the clock from the window's making (the lists'
// set-up of its loading, the opening of the stock link and of the lists' recordsets) until the
// article list is painted, in a program that opens the stock for the first time;
// BM_ArticleListShowsAgain the same for a later composition of the session. Memory is the growth
// of the measured case alone. BM_ArticleTypeAheadKey and
// BM_TariffTypeAheadKey time one key typed into the list (the search box grows, the find runs, the
// list moves and repaints), over a walk of codes typed one after another; BM_SupplierJumpKey one
// key of the supplier jump.
//
//   build/bench/composition/bench_lists
#include "../common/main.h"
#include "../common/memory.h"
#include "app/APPLIDEV.h"
#include "articles/G_STOCK.h"
#include "composition/FCOMPO.h"
#include "data/databases.h"
#include "platform/db/db.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"
#include "services/G_SERV.h"
#include "services/grids/data_routines.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kArticles = 50000;
constexpr int kTarifs = 50000;

// Article codes: two letters, then a number ("QB004711").
QString codeArticle(int i)
{
    return QString(QChar('A' + i % 26)) + QChar('A' + (i / 26) % 26) + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
}

struct Suite {
    QTemporaryDir dir;
    db::DatabasePtr stock, achat, prod, devis;
    QString folder() const { return dir.path() + QLatin1Char('/'); }

    Suite()
    {
        stock = data::createStockDatabase(folder() + QStringLiteral("BRELANCO.MDB"));
        achat = data::createPurchasingDatabase(folder() + QStringLiteral("ACHAT.MDB"));
        prod = data::createProductionDatabase(folder() + QStringLiteral("PROD.MDB"));
        devis = data::createQuoteDatabase(folder() + QStringLiteral("KORVANEX.MDB"));
        stock->BeginTrans();
        for (int i = 0; i < kArticles; ++i)
            stock->Execute(QStringLiteral("INSERT INTO TARTI (TARTI_CODART, TARTI_LIBART, TARTI_FOURN, TARTI_QTERES, TARTI_QTEDISP, "
                                          "TARTI_USER1, TARTI_DESCR, TARTI_Desactive) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           0, {codeArticle(i), QStringLiteral("Article n° %1").arg(i), QStringLiteral("F%1").arg(i % 300, 3, 10, QLatin1Char('0')),
                               i % 7, (i % 11) * 1.5, QStringLiteral("Rouge"), QStringLiteral("Description technique %1").arg(i),
                               i % 50 == 0 ? -1 : 0});
        stock->CommitTrans();
        achat->BeginTrans();
        for (int i = 0; i < kTarifs; ++i)
            achat->Execute(QStringLiteral("INSERT INTO TTRF (TTRF_CODART, TTRF_CODFOURN, TTRF_REFFOURN, TTRF_LIBART, TTRF_PrixVen, TTRF_UN) "
                                          "VALUES (?, ?, ?, ?, ?, 'U')"),
                           0, {i % 10 == 0 ? codeArticle(i) : QStringLiteral("*"),
                               QString(QChar('A' + i % 26)) + QStringLiteral("FOUR%1").arg(i % 40),
                               codeArticle((i * 7919) % kTarifs), QStringLiteral("Ligne tarif %1").arg(i), 1.0 + i % 100});
        achat->CommitTrans();
        for (int s = 1; s <= 20; ++s)
            prod->Execute(QStringLiteral("INSERT INTO TSEC (TSEC_CODSEC, TSEC_Libsec, TSEC_CoutHRevient, TSEC_COUTHVENTE) VALUES (?, ?, 30, 45)"),
                          0, {QString::number(s), QStringLiteral("Section %1").arg(s)});
        for (int o = 1; o <= 30; ++o)
            devis->Execute(QStringLiteral("INSERT INTO TPRO (TPRO_CODE, TPRO_LIB, TPRO_PU) VALUES (?, ?, ?)"), 0,
                           {QStringLiteral("OPT%1").arg(o), QStringLiteral("Option %1").arg(o), o * 10});
    }
};

Suite& suite()
{
    static Suite s;
    return s;
}

void prepareProgram()
{
    Suite& s = suite();
    app::resetApplidev();
    articles::resetStock();
    services::setBeeper([] {});
    auto& a = app::applidev();
    a.Rep_Stock = a.Rep_Achat = a.Rep_Prod = a.Rep_Devis = s.folder();
    a.Mdb_Stock = QStringLiteral("BRELANCO.MDB");
    a.Mdb_Achat = QStringLiteral("ACHAT.MDB");
    a.Mdb_Prod = QStringLiteral("PROD.MDB");
    a.Mdb_Devis = QStringLiteral("KORVANEX.MDB");
    a.DB_Achat = s.achat;
    a.DB_Prod = s.prod;
    a.DB_Devis = s.devis;
    a.Gl_LabArt1 = QStringLiteral("Couleur");
}

// The composition window with its lists, as its loading makes them (the word processor's part of
// the loading is not what is measured here).
composition::FCOMPO* openLists()
{
    auto& a = app::applidev();
    auto* w = new composition::FCOMPO(nullptr, composition::Contexte{});
    w->Fl_Init = true;
    services::Init_Data(w, a.Rep_Devis + a.Mdb_Devis);
    w->Init_Listes();
    w->Premiere_Activation_Listes();
    w->resize(1150, 280);
    w->show();
    QApplication::processEvents();
    return w;
}

void closeLists(composition::FCOMPO* w)
{
    delete w;
    QApplication::processEvents();
    articles::resetStock();
    app::resetApplidev();
}

void sendKey(QWidget* target, int qtKey, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

int qtKeyOf(QChar c) { return c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.unicode() - 'A'); }

void BM_ArticleListShows(benchmark::State& state)
{
    double growth = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepareProgram();
        kxtest::ScriptedDialogs boxes;
        const double start = kxbench::startMemory();
        state.ResumeTiming();
        composition::FCOMPO* w = openLists();
        state.PauseTiming();
        growth = std::max(growth, kxbench::memoryGrowth(start));
        rows = w->DBG_ARTI->model()->rowCount();
        if (rows == 0 || w->SST_PROD->currentIndex() != 1)
            state.SkipWithError("the article list is not shown");
        if (!boxes.recorded().empty())
            state.SkipWithError(qPrintable(QStringLiteral("a message box came: ") + boxes.recorded().front().text));
        closeLists(w);
        state.ResumeTiming();
    }
    state.counters["rows_shown"] = rows;
    state.counters["growth_mb"] = growth;
}

// A later composition of the same session: the stock link (and its connection) stays open from
// the first one, as it does for the program's life.
void BM_ArticleListShowsAgain(benchmark::State& state)
{
    prepareProgram();
    kxtest::ScriptedDialogs boxes;
    delete openLists();
    QApplication::processEvents();
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double start = kxbench::startMemory();
        state.ResumeTiming();
        composition::FCOMPO* w = openLists();
        state.PauseTiming();
        growth = std::max(growth, kxbench::memoryGrowth(start));
        if (w->DBG_ARTI->model()->rowCount() == 0)
            state.SkipWithError("the article list is not shown");
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (!boxes.recorded().empty())
        state.SkipWithError(qPrintable(QStringLiteral("a message box came: ") + boxes.recorded().front().text));
    state.counters["growth_mb"] = growth;
    closeLists(nullptr);
}

// Types codes one key after another in List (its search box growing up to six characters, then
// Escape, which is outside the clock, and the next code).
void typeAhead(benchmark::State& state, int tab)
{
    prepareProgram();
    kxtest::ScriptedDialogs boxes;
    composition::FCOMPO* w = openLists();
    w->SST_PROD->setCurrentIndex(tab);
    ui::BoundGrid* grid = tab == 1 ? w->DBG_ARTI : w->DBG_TTRF;
    QLineEdit* box = tab == 1 ? w->CTX_BufferArti : w->CTX_BufferTTRF;
    grid->setFocus();
    if (tab == 3)
        grid->SetActiveCell(3, 1);
    QApplication::processEvents();
    int n = 0, k = 0;
    QString code = codeArticle(0);
    for (auto _ : state) {
        if (k == 6) {
            state.PauseTiming();
            sendKey(grid, Qt::Key_Escape, QString());
            code = codeArticle((++n * 7727) % kArticles);
            k = 0;
            state.ResumeTiming();
        }
        const QChar c = code[k++];
        sendKey(grid, qtKeyOf(c), QString(c));
    }
    if (box->text().isEmpty())
        state.SkipWithError("nothing was typed");
    if (!boxes.recorded().empty())
        state.SkipWithError(qPrintable(QStringLiteral("a message box came: ") + boxes.recorded().front().text));
    closeLists(w);
}

void BM_ArticleTypeAheadKey(benchmark::State& state) { typeAhead(state, 1); }
void BM_TariffTypeAheadKey(benchmark::State& state) { typeAhead(state, 3); }

void BM_SupplierJumpKey(benchmark::State& state)
{
    prepareProgram();
    kxtest::ScriptedDialogs boxes;
    composition::FCOMPO* w = openLists();
    w->SST_PROD->setCurrentIndex(3);
    w->DBG_TTRF->setFocus();
    w->DBG_TTRF->SetActiveCell(2, 1);
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        const QChar c('A' + (n++ * 11) % 26);
        sendKey(w->DBG_TTRF, qtKeyOf(c), QString(c));
    }
    closeLists(w);
}

}  // namespace

BENCHMARK(BM_ArticleListShows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ArticleListShowsAgain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ArticleTypeAheadKey)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_TariffTypeAheadKey)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_SupplierJumpKey)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv)
{
    return kxbench::run<QApplication>(argc, argv, [] { suite(); });  // made before the clock runs
}
