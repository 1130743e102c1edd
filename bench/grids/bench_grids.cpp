// A long customer list in a bound grid: opening it and scrolling it from the first row to the
// last, page by page, as a user holding Page Down does. Reports the time and the process's peak
// memory (peak_rss_mb).
#include "../common/main.h"
#include "platform/db/db.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"
#include "support/customer_fixture.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int Rows = 100000;

const QString& database()
{
    static QTemporaryDir dir;
    // The list tests' customer table, grown to the measured length.
    static const QString path = kxtest::makeCustomerDatabase(dir.path(), Rows - 6);
    return path;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The customer list window: a data source and a grid of six columns over the long table.
struct ListWindow {
    ui::DataSource data{nullptr, QStringLiteral("DBD_CLI")};
    ui::BoundGrid grid{nullptr, QStringLiteral("DBG_CLI")};

    ListWindow()
    {
        data.setDatabaseName(database());
        data.setRecordSource(QStringLiteral("select * from TCLI order by TCLI_CODE"));
        grid.setMaxCols(6);
        const char* fields[] = {"TCLI_CODE", "TCLI_RS", "TCLI_VILLE", "TCLI_DATCRE", "TCLI_CA", "TCLI_ACTIF"};
        const int types[] = {ui::CellTypeEdit, ui::CellTypeEdit, ui::CellTypeEdit, ui::CellTypeDate,
                             ui::CellTypeFloat, ui::CellTypeCheckBox};
        for (int c = 1; c <= 6; ++c) {
            grid.setDataField(c, QString::fromLatin1(fields[c - 1]));
            grid.setColHeaderText(c, QString::fromLatin1(fields[c - 1]));
            grid.setCellTypeOf(c, types[c - 1]);
        }
        grid.resize(900, 600);
        data.Refresh();
        grid.setDataSource(&data);
        grid.show();
        QApplication::processEvents();
    }
};

// Opens the list and scrolls it to its end page after page, every page painted, as a user holding
// Page Down sees it.
void BM_OpenAndScrollPageByPage(benchmark::State& state)
{
    for (auto _ : state) {
        ListWindow w;
        QScrollBar* bar = w.grid.verticalScrollBar();
        int guard = 0;
        while ((bar->value() < bar->maximum() || w.grid.model()->canFetchMore({})) && guard++ < 10 * Rows) {
            bar->setValue(bar->value() + bar->pageStep());
            QApplication::processEvents();
        }
        if (w.grid.MaxRows() != Rows)
            state.SkipWithError("not every row was shown");
        benchmark::DoNotOptimize(w.grid.MaxRows());
    }
    state.counters["rows"] = Rows;
    state.counters["peak_rss_mb"] = peakMegabytes();
}
BENCHMARK(BM_OpenAndScrollPageByPage)->Unit(benchmark::kMillisecond)->Iterations(1);

// Opens the list and drags the scroll bar to the bottom until the last row shows (Ctrl+End).
void BM_OpenAndJumpToTheEnd(benchmark::State& state)
{
    for (auto _ : state) {
        ListWindow w;
        QScrollBar* bar = w.grid.verticalScrollBar();
        int guard = 0;
        while (w.grid.model()->canFetchMore({}) && guard++ < Rows) {
            bar->setValue(bar->maximum());
            QApplication::processEvents();
        }
        if (w.grid.MaxRows() != Rows)
            state.SkipWithError("not every row was shown");
        benchmark::DoNotOptimize(w.grid.MaxRows());
    }
    state.counters["rows"] = Rows;
    state.counters["peak_rss_mb"] = peakMegabytes();
}
BENCHMARK(BM_OpenAndJumpToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return kxbench::run<QApplication>(argc, argv, [] { database(); });  // made before the clock runs
}
