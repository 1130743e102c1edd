// "Appliquer" of the options panel (the print masking) on a 500-line quote in 4 article tables,
// made from the demo model (STD.DOT as the model maker writes it): office messages counted as well
// as time.
//
// Messages are counted by the office link's message counter (platform/office/counter.h): every
// message written to the office started here (calls and releases). "msgs" is the count per
// iteration, "median_ms" the median time of an iteration.
//
// The quote (built once, not measured): the model's article table holding 125 lines, then three
// tables of 125 lines after it, each line of the 8 model columns; one line in 5 a component of
// level 1 (three blanks before its code), one in 10 of level 2, one in 25 a labour line.
//
// Cases:
//   Appliquer        masqueTableaux as the window runs it: the code column of each table read, then
//                    the hidden attribute written by blocks of cells (prices not printed, decomposition
//                    shown down to level 1, so rows, price cells and labour codes are all marked)
//   SnapshotThenBlocks  the same with every cell's text read by the document snapshot first
//   CellByCell       the same marks written cell by cell through ranges of the word layer (each
//                    row made visible, then each hidden cell), the text read by the snapshot too:
//                    the way the masking went without blocks; one iteration
// "idle_ms" (Appliquer) is the median time until the program and the office are both idle, and
// "cpu_ms" the CPU of both over it (common/shown.h). The case runs shown (the office on the
// display, the text shown and placed above a composition as the program places them) or headless,
// as its name says:
//
//   KORVANEX_BENCH_SHOWN=1 DISPLAY=:17 build/bench/composition/bench_masking   (Xvfb + openbox)
//   build/bench/composition/bench_masking                                      (headless)
#include "../common/main.h"
#include "../common/office.h"
#include "../common/shown_text.h"
#include "composition/print_masking.h"
#include "platform/office/counter.h"
#include "platform/office/office.h"
#include "platform/word/word.h"
#include "settings/modelmaker.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

using namespace word;
using namespace composition;

namespace {

constexpr int kTables = 4;
constexpr int kLinesPerTable = 125;

QStringList lineTexts(int n)
{
    QString code = QStringLiteral("ART%1").arg(n, 5, 10, QLatin1Char('0'));
    if (n % 25 == 0)
        code = QStringLiteral("MO*%1").arg(n % 7);
    else if (n % 10 == 0)
        code = QStringLiteral("      ") + code;
    else if (n % 5 == 0)
        code = QStringLiteral("   ") + code;
    return {code, QStringLiteral("Article de démonstration n°%1").arg(n), QStringLiteral("2"), QStringLiteral("U"),
            QStringLiteral("12,50"), QStringLiteral("5"), QStringLiteral("11,88"), QStringLiteral("23,76")};
}

void caretAtEndOf(const Cell& cell)
{
    cell.Select();
    kxbench::writer().Selection().Collapse(wdCollapseEnd);
}

Document buildQuote(const QString& dir)
{
    Application& a = kxbench::writer();
    const QString model = QDir(dir).filePath(QStringLiteral("STD.DOT"));
    settings::writeQuoteModel(a, model, QStringLiteral("Devis standard"));
    Document doc = a.Documents().Add(model);
    auto sel = a.Selection();
    Table lines = doc.Bookmarks().Item(QStringLiteral("CODART")).Range().Tables().Item(1);
    int number = 0;
    for (int t = 0; t < kTables; ++t) {
        // The first table keeps its model row above its lines; the others get one more row that
        // starts the next table when split off.
        const int first = t == 0 ? 2 : 1;
        const bool last = t + 1 == kTables;
        const int wanted = first - 1 + kLinesPerTable + (last ? 0 : 1);
        const int have = lines.Rows().Count();
        if (have < wanted) {
            caretAtEndOf(lines.Cell(have, 1));
            sel.InsertRowsBelow(wanted - have);
        }
        QVector<QStringList> texts;
        for (int i = 0; i < kLinesPerTable; ++i)
            texts << lineTexts(++number);
        lines.setTexts(texts, first, 1);
        if (last)
            break;
        caretAtEndOf(lines.Cell(lines.Rows().Count(), 1));
        sel.SplitTable();
        lines = sel.Tables().Item(1);
    }
    return doc;
}

Document& quote()
{
    static QTemporaryDir dir;
    static Document doc = [] {
        Document d = buildQuote(dir.path());
        if (kxbench::shownOffice()) {
            // A composition placed as the program places it, the text shown above it.
            G_WORD::createGlWord();
            static auto* placement = new composition::FCOMPO(nullptr, composition::Contexte{});
            placement->Obj_Word = kxbench::writer();
            kxbench::showAsProgram(*placement);
        }
        return d;
    }();
    return doc;
}

OptionsMasquage options() { return {false, true, QStringLiteral("1"), QString()}; }

ColonnesMasquage colonnes()
{
    // STD.DOT: CODART, LIBART, QTE, UNITE, PUBRUT, PCREM, PUNET, MTNET.
    ColonnesMasquage c;
    c.codart = 1;
    c.qte = 3;
    c.unite = 4;
    c.prix = {0, 0, 5, 0, 7, 8, 6, 0};
    return c;
}

// Waits until the office has laid out what the last iteration changed (hidden rows move every page
// after them, which the office lays out in the background and makes the next calls wait for); the
// user presses "Appliquer" long after the last edit's layout is done. Not counted nor timed.
void settle()
{
    QElapsedTimer total;
    total.start();
    int quick = 0;
    while (quick < 2 && total.elapsed() < 20000) {
        QElapsedTimer one;
        one.start();
        benchmark::DoNotOptimize(kxbench::writer().Selection().isCollapsed());
        quick = one.nsecsElapsed() < 3000000 ? quick + 1 : 0;
        if (!quick)
            QThread::msleep(20);
    }
}

void BM_Appliquer(benchmark::State& state)
{
    Document& doc = quote();
    int tables = 0;
    kxbench::Laps laps;
    kxbench::UntilIdle idle(kxbench::writer().processId());
    quint64 sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        const quint64 start = office::messagesSent();
        idle.start();
        laps.start();
        const ResultatMasquage r = masqueTableaux(doc, options(), colonnes());
        laps.stop();
        sent += office::messagesSent() - start;
        state.PauseTiming();
        idle.waitIdle();
        state.ResumeTiming();
        tables = int(r.tablesTraitees.size());
    }
    state.counters["msgs"] = benchmark::Counter(double(sent), benchmark::Counter::kAvgIterations);
    state.counters["tables"] = tables;
    laps.report(state);
    idle.report(state);
}
BENCHMARK(BM_Appliquer)->Name(kxbench::modeName("BM_Appliquer"))->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SnapshotThenBlocks(benchmark::State& state)
{
    Document& doc = quote();
    kxbench::Laps laps;
    quint64 sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        const quint64 start = office::messagesSent();
        laps.start();
        doc.ActiveWindow().View().setShowHiddenText(true);
        const DocumentSnapshot snap = doc.snapshot({QStringLiteral("CODART"), QStringLiteral("SMTBRUT")});
        for (int i = 1; i < snap.tables.size(); ++i) {
            const TableSnapshot& t = snap.tables[i];
            if (t.columns != 8)
                continue;
            QVector<int> largeurs;
            for (const auto& r : t.texts)
                largeurs << int(r.size());
            t.table.setHidden(blocsTableau(largeurs), false);
            t.table.setHidden(planMasque(t.texts, options(), colonnes()), true);
        }
        laps.stop();
        sent += office::messagesSent() - start;
    }
    state.counters["msgs"] = benchmark::Counter(double(sent), benchmark::Counter::kAvgIterations);
    laps.report(state);
}
BENCHMARK(BM_SnapshotThenBlocks)->Name(kxbench::modeName("BM_SnapshotThenBlocks"))->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CellByCell(benchmark::State& state)
{
    Document& doc = quote();
    kxbench::Laps laps;
    const quint64 start = office::messagesSent();
    for (auto _ : state) {
        laps.start();
        doc.ActiveWindow().View().setShowHiddenText(true);
        const DocumentSnapshot snap = doc.snapshot();
        for (int i = 1; i < snap.tables.size(); ++i) {
            const TableSnapshot& t = snap.tables[i];
            if (t.columns != 8)
                continue;
            const auto caches = planMasque(t.texts, options(), colonnes());
            for (int r = 1; r <= t.rows; ++r)
                t.table.Rows().Item(r).Range().Font().setHidden(false);
            for (const auto& b : caches)
                for (int r = b.row1; r <= b.row2; ++r)
                    for (int c = b.col1; c <= b.col2; ++c)
                        t.table.Cell(r, c).Range().Font().setHidden(true);
        }
        laps.stop();
    }
    state.counters["msgs"] = benchmark::Counter(double(office::messagesSent() - start), benchmark::Counter::kAvgIterations);
    laps.report(state);
}
BENCHMARK(BM_CellByCell)->Name(kxbench::modeName("BM_CellByCell"))->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    kxbench::chooseOfficeMode();
    return kxbench::run<QApplication>(argc, argv, {}, [] {
        if (auto p = office::Process::running(office::App::Writer))
            p->terminate();
    });
}
