// Cost of the word layer's common calls over the office link, and of filling a 200-row article
// table cell by cell against one bulk write. Runs its own headless office.
#include "../common/main.h"
#include "platform/office/office.h"
#include "platform/word/word.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdlib>

using namespace word;

namespace {

constexpr int kRows = 200;
constexpr int kColumns = 5;

Application& app()
{
    static Application a = [] {
        office::Process::shared(office::App::Writer)->setPinned(true);
        return Application::create();
    }();
    return a;
}

Table freshTable(Document& doc)
{
    return doc.Tables().Add(doc.Range(), kRows, kColumns);
}

QVector<QStringList> rows()
{
    QVector<QStringList> out;
    for (int r = 0; r < kRows; ++r) {
        QStringList row;
        for (int c = 0; c < kColumns; ++c)
            row << QStringLiteral("r%1c%2 article").arg(r).arg(c);
        out << row;
    }
    return out;
}

void BM_Table200RowsCellByCell(benchmark::State& state)
{
    const auto data = rows();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = app().Documents().Add();
        auto table = freshTable(doc);
        state.ResumeTiming();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                table.Cell(r + 1, c + 1).Range().setText(data[r][c]);
        state.PauseTiming();
        doc.Close();
        state.ResumeTiming();
    }
    state.counters["cells"] = kRows * kColumns;
}
BENCHMARK(BM_Table200RowsCellByCell)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Table200RowsBulk(benchmark::State& state)
{
    const auto data = rows();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = app().Documents().Add();
        auto table = freshTable(doc);
        state.ResumeTiming();
        table.setTexts(data);
        state.PauseTiming();
        doc.Close();
        state.ResumeTiming();
    }
    state.counters["cells"] = kRows * kColumns;
}
BENCHMARK(BM_Table200RowsBulk)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Table200RowsReadBulk(benchmark::State& state)
{
    auto doc = app().Documents().Add();
    auto table = freshTable(doc);
    table.setTexts(rows());
    for (auto _ : state)
        benchmark::DoNotOptimize(table.texts());
    doc.Close();
}
BENCHMARK(BM_Table200RowsReadBulk)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TypeTextInBody(benchmark::State& state)
{
    auto doc = app().Documents().Add();
    auto sel = app().Selection();
    for (auto _ : state)
        sel.TypeText(QStringLiteral("x"));
    doc.Close();
}
BENCHMARK(BM_TypeTextInBody)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_BookmarkExistsAndSelect(benchmark::State& state)
{
    auto doc = app().Documents().Add();
    for (int i = 0; i < 40; ++i) {
        app().Selection().TypeText(QStringLiteral("mark "));
        doc.Bookmarks().Add(QStringLiteral("BM%1").arg(i));
    }
    int i = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("bm%1").arg(i++ % 40);
        if (doc.Bookmarks().Exists(name))
            doc.Bookmarks().Item(name).Select();
    }
    doc.Close();
}
BENCHMARK(BM_BookmarkExistsAndSelect)->Unit(benchmark::kMillisecond)->Iterations(200);

}   // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("KORVANEX_OFFICE_HEADLESS"))
        setenv("KORVANEX_OFFICE_HEADLESS", "1", 1);
    if (const int status = kxbench::runBenchmarks(argc, argv))
        return status;
    app().Quit();
    office::Process::shared(office::App::Writer)->terminate();
    return 0;
}
