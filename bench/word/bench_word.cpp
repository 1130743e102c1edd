// Cost of the word layer's common calls over the office link, and of filling a 200-row article
// table cell by cell against one bulk write. Runs its own office.
//
// Each case runs shown (the office on the display, the text shown and placed where the program
// places it) or headless, as its name says; "median_ms" is the median time of the measured part to
// its return, "idle_ms" until the program and the office are both idle and "cpu_ms" the CPU of
// both over it (common/shown.h):
//
//   KORVANEX_BENCH_SHOWN=1 DISPLAY=:17 build/bench/word/bench_word     (Xvfb + openbox)
//   build/bench/word/bench_word                                        (headless)
#include "../common/main.h"
#include "../common/office.h"
#include "../common/shown_word.h"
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

// A new text, shown and placed in a shown run, laid out before anything is measured.
Document freshDocument()
{
    Document doc = app().Documents().Add();
    kxbench::showTextAsProgram(app());
    kxbench::waitOfficeIdle(app().processId());
    return doc;
}

Table freshTable(Document& doc)
{
    Table t = doc.Tables().Add(doc.Range(), kRows, kColumns);
    kxbench::waitOfficeIdle(app().processId());
    return t;
}

// Times of each iteration's measured part, to the return and until idle.
struct Measured {
    kxbench::MessageCount count;
    kxbench::Lap lap{app().processId(), count};
};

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
    Measured m;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = freshDocument();
        auto table = freshTable(doc);
        state.ResumeTiming();
        m.lap.start();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                table.Cell(r + 1, c + 1).Range().setText(data[r][c]);
        m.lap.stop(state);
        state.PauseTiming();
        doc.Close();
        state.ResumeTiming();
    }
    state.counters["cells"] = kRows * kColumns;
    m.lap.report(state);
}
BENCHMARK(BM_Table200RowsCellByCell)->Name(kxbench::modeName("BM_Table200RowsCellByCell"))->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Table200RowsBulk(benchmark::State& state)
{
    const auto data = rows();
    Measured m;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = freshDocument();
        auto table = freshTable(doc);
        state.ResumeTiming();
        m.lap.start();
        table.setTexts(data);
        m.lap.stop(state);
        state.PauseTiming();
        doc.Close();
        state.ResumeTiming();
    }
    state.counters["cells"] = kRows * kColumns;
    m.lap.report(state);
}
BENCHMARK(BM_Table200RowsBulk)->Name(kxbench::modeName("BM_Table200RowsBulk"))->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Table200RowsReadBulk(benchmark::State& state)
{
    auto doc = freshDocument();
    auto table = freshTable(doc);
    table.setTexts(rows());
    kxbench::waitOfficeIdle(app().processId());
    Measured m;
    for (auto _ : state) {
        m.lap.start();
        benchmark::DoNotOptimize(table.texts());
        m.lap.stop(state);
    }
    m.lap.report(state);
    doc.Close();
}
BENCHMARK(BM_Table200RowsReadBulk)->Name(kxbench::modeName("BM_Table200RowsReadBulk"))->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TypeTextInBody(benchmark::State& state)
{
    auto doc = freshDocument();
    auto sel = app().Selection();
    Measured m;
    for (auto _ : state) {
        m.lap.start();
        sel.TypeText(QStringLiteral("x"));
        m.lap.stop(state, kxbench::shownOffice());   // headless: to the return only
    }
    m.lap.report(state);
    doc.Close();
}
BENCHMARK(BM_TypeTextInBody)->Name(kxbench::modeName("BM_TypeTextInBody"))->Unit(benchmark::kMillisecond)->Iterations(kxbench::shownOffice() ? 30 : 200);

void BM_BookmarkExistsAndSelect(benchmark::State& state)
{
    auto doc = freshDocument();
    for (int i = 0; i < 40; ++i) {
        app().Selection().TypeText(QStringLiteral("mark "));
        doc.Bookmarks().Add(QStringLiteral("BM%1").arg(i));
    }
    kxbench::waitOfficeIdle(app().processId());
    int i = 0;
    Measured m;
    for (auto _ : state) {
        const QString name = QStringLiteral("bm%1").arg(i++ % 40);
        m.lap.start();
        if (doc.Bookmarks().Exists(name))
            doc.Bookmarks().Item(name).Select();
        m.lap.stop(state, kxbench::shownOffice());   // headless: to the return only
    }
    m.lap.report(state);
    doc.Close();
}
BENCHMARK(BM_BookmarkExistsAndSelect)->Name(kxbench::modeName("BM_BookmarkExistsAndSelect"))->Unit(benchmark::kMillisecond)->Iterations(kxbench::shownOffice() ? 30 : 200);

}   // namespace

int main(int argc, char** argv)
{
    kxbench::chooseOfficeMode();
    if (const int status = kxbench::runBenchmarks(argc, argv))
        return status;
    app().Quit();
    office::Process::shared(office::App::Writer)->terminate();
    return 0;
}
