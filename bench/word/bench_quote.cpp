// The word layer at the composition's pace, on a 500-line quote made from a demo model (STD.DOT as
// the model maker writes it): office messages counted as well as time.
//
// Messages are counted by the office link's message counter (platform/office/counter.h): it wraps
// the connection of the office started here, and counts every message the bridge writes to it
// (calls, and the releases of the office's objects the layer lets go). The counter "msgs" of each
// case is the number of messages per iteration; "median_ms" the median time of the measured part
// of an iteration, where a budget is given in time; "idle_ms" the median time of that part until
// the program and the office are both idle, and "cpu_ms" the CPU of both over it (common/shown.h).
//
// Each case runs shown (the office on the display, the text shown and placed where the program
// places it) or headless, as its name says:
//
//   KORVANEX_BENCH_SHOWN=1 DISPLAY=:17 build/bench/word/bench_word_quote     (Xvfb + openbox)
//   build/bench/word/bench_word_quote                                        (headless)
//
// Build of the quote (not measured): 20 line tables of 25 lines, the code column hidden, every
// tenth designation with a hidden reference after its text; after each of the first 19 a one-row
// sub-total table holding a STOT bookmark (the 10th a STOTPLUS one). The quote is saved once and
// every case works on a new unsaved copy of it.
//
// Cases:
//   CellByCell/line  a quote line typed as the line engine types it with the Word members
//                    (row made by moving right from the last cell or InsertRows, code masked,
//                    TypeText and MoveRight per column); line 10 inserts above the 10th line of the
//                    first table, line 500 appends to the last table
//   CellByCellChecked/line  the same after the end-of-table and sub-total checks of an insertion,
//                    written with the Word members (rows count, every STOT bookmark's range
//                    compared with the caret's table)
//   RowWriter/line, RowWriterChecked/line  the same through Table::writeRow and Table::isSubtotal;
//                    between lines the office is let finish its layout (see settle), unless
//                    KORVANEX_BENCH_BACK_TO_BACK is set
//   SelectionRead    Selection.Information(wdWithInTable) and isCollapsed, per read
//   Members          TypeText of a short text in a cell, MoveRight(wdCell), Bookmarks.Add, Exists
//   Positions        Range.Start and Range.End of a table, of a bookmark, of the selection (near the
//                    end of the text); a first call before the count walks the text once, as the
//                    first position asked after a change of tables does
//   Snapshot         Document::snapshot of the whole text
//   SnapshotWriteBack  snapshot, then every table written back with its amounts changed (bulk texts
//                    where setTexts is all there is); each table's write-back is one request, run
//                    inside the office, like a bookmark's Start and End (the layer sets its routines
//                    up once per office, in the first such call: in a whole run, the first call of
//                    the Positions cases, which is not counted)
#include "../common/main.h"
#include "../common/office.h"
#include "../common/shown_word.h"
#include "platform/office/counter.h"
#include "platform/office/office.h"
#include "platform/word/word.h"
#include "settings/modelmaker.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace word;

namespace {

constexpr int kBlocks = 20;
constexpr int kLinesPerBlock = 25;
constexpr int kColumns = 8;

QStringList lineTexts(int n)
{
    return {QStringLiteral("ART%1").arg(n, 5, 10, QLatin1Char('0')),
            QStringLiteral("Article de démonstration n°%1").arg(n),
            QStringLiteral("2"),
            QStringLiteral("U"),
            QStringLiteral("12,50"),
            QStringLiteral("5"),
            QStringLiteral("11,88"),
            QStringLiteral("23,76")};
}

// The table holding the bookmark.
Table tableOfMark(Document& doc, const QString& mark)
{
    return doc.Bookmarks().Item(mark).Range().Tables().Item(1);
}

// Puts the caret in a cell, collapsed at the end of its text.
void caretAtEndOf(Application& a, const Cell& cell)
{
    cell.Select();
    a.Selection().Collapse(wdCollapseEnd);
}

QString buildQuote(const QString& dir)
{
    Application& a = kxbench::writer();
    const QString model = QDir(dir).filePath(QStringLiteral("STD.DOT"));
    settings::writeQuoteModel(a, model, QStringLiteral("Devis standard"));
    auto doc = a.Documents().Add(model);
    auto sel = a.Selection();
    Table lines = tableOfMark(doc, QStringLiteral("CODART"));
    int number = 0;
    for (int b = 0; b < kBlocks; ++b) {
        // Rows: 25 lines (the first table keeps its model row above them), then the sub-total row.
        const bool subtotal = b + 1 < kBlocks;
        const int first = b == 0 ? 2 : 1;
        const int wanted = first - 1 + kLinesPerBlock + (subtotal ? 1 : 0);
        const int have = lines.Rows().Count();
        if (have < wanted) {
            caretAtEndOf(a, lines.Cell(have, 1));
            sel.InsertRowsBelow(wanted - have);
        }
        QVector<QStringList> texts;
        for (int i = 0; i < kLinesPerBlock; ++i)
            texts << lineTexts(++number);
        lines.setTexts(texts, first, 1);
        lines.Columns().Item(1).Select();
        sel.Font().setHidden(true);
        for (int i = 0; i < kLinesPerBlock; i += 10) {
            // A reference after the designation, hidden.
            caretAtEndOf(a, lines.Cell(first + i, 2));
            sel.TypeText(QStringLiteral(" #REF%1").arg(i));
            sel.MoveLeft(wdCharacter, 6, wdExtend);
            sel.Font().setHidden(true);
        }
        if (!subtotal)
            break;
        // The sub-total row becomes a table of its own holding the STOT bookmark.
        const int stotRow = lines.Rows().Count();
        caretAtEndOf(a, lines.Cell(stotRow, 1));
        sel.SplitTable();
        Table stot = sel.Tables().Item(1);
        stot.setTexts({{QString(), QStringLiteral("Sous-total"), QString(), QString(), QString(), QString(), QString(),
                        QStringLiteral("594,00")}});
        const QString mark = (b == 9 ? QStringLiteral("STOTPLUS%1") : QStringLiteral("STOT%1")).arg(b + 1);
        doc.Bookmarks().Add(mark, stot.Cell(1, 2).Range());
        // The next lines start a table of their own below it.
        stot.Rows().Add();
        caretAtEndOf(a, stot.Cell(2, 1));
        sel.SplitTable();
        lines = sel.Tables().Item(1);
    }
    const QString path = QDir(dir).filePath(QStringLiteral("QUOTE500.DOC"));
    doc.SaveAs(path, wdFormatDocument);
    doc.Close();
    return path;
}

// The quote is built once per run; KORVANEX_BENCH_QUOTE names a file to keep it in between runs
// (built there when missing).
const QString& quotePath()
{
    static QTemporaryDir dir;
    static QString path = [] {
        const QString kept = qEnvironmentVariable("KORVANEX_BENCH_QUOTE");
        if (kept.isEmpty())
            return buildQuote(dir.path());
        if (!QFileInfo::exists(kept)) {
            const QString built = buildQuote(dir.path());
            QFile::copy(built, kept);
        }
        return kept;
    }();
    return path;
}

// A new unsaved copy of the 500-line quote, active in the application, shown and placed in a shown
// run; its opening laid out before anything is measured.
Document freshQuote()
{
    Document doc = kxbench::writer().Documents().Add(quotePath());
    kxbench::showTextAsProgram(kxbench::writer());
    kxbench::waitOfficeIdle(kxbench::writer().processId());
    return doc;
}

// Times of each iteration's measured part, to the return and until idle.
kxbench::Lap lap(kxbench::MessageCount& c)
{
    return kxbench::Lap(kxbench::writer().processId(), c);
}

// The table that holds quote line `line` (1..500), and that line's row in it.
Table lineTable(Document& doc, int line, int* row)
{
    const int block = (line - 1) / kLinesPerBlock;
    const int tables = doc.Tables().Count();
    // Tables: titles, then per block a lines table and (but the last) its sub-total table, then totals.
    Table t = doc.Tables().Item(2 + 2 * block);
    *row = (line - 1) % kLinesPerBlock + 1 + (block == 0 ? 1 : 0);
    (void)tables;
    return t;
}

void report(benchmark::State& state, const kxbench::MessageCount& c)
{
    state.counters["msgs"] = benchmark::Counter(double(c.elapsed()), benchmark::Counter::kAvgIterations);
}

// Waits until the office has laid out what the last iteration changed: a line inserted near the
// start of the text moves every page after it, which the office lays out in the background and
// makes the next calls wait for. The line engine writes a line at the user's pace (a key per line),
// long after that layout is done; back to back, each line would pay for the previous one's pages.
// The office is settled when a one-message read answers at once twice in a row; those reads are
// taken out of the count (one message each: the releases the measured calls left to send still
// count).
void settle(kxbench::MessageCount& c)
{
    QElapsedTimer total;
    total.start();
    int quick = 0;
    while (quick < 2 && total.elapsed() < 10000) {
        QElapsedTimer one;
        one.start();
        benchmark::DoNotOptimize(kxbench::writer().Selection().isCollapsed());
        ++c.start;
        quick = one.nsecsElapsed() < 3000000 ? quick + 1 : 0;
        if (!quick)
            QThread::msleep(20);
    }
}

// ---------------------------------------------------------------------------------------------
// A quote line, with the Word members.

// Caret where the line goes: for line 500 in the last cell of the last table (the line is appended
// by moving right), else in the first cell of the row above which it is inserted.
void placeForLine(Document& doc, int line)
{
    int row = 0;
    Table t = lineTable(doc, line, &row);
    if (line >= kBlocks * kLinesPerBlock) {
        const int rows = t.Rows().Count();
        caretAtEndOf(kxbench::writer(), t.Cell(rows, kColumns));
    } else {
        t.Cell(row, 1).Select();
        kxbench::writer().Selection().Collapse(wdCollapseStart);
    }
}

// The line engine's checks before an insertion: whether the caret's row ends its table, and
// whether its table is a sub-total table (holds a STOT bookmark).
bool checksWithMembers(Document& doc)
{
    auto sel = kxbench::writer().Selection();
    if (!sel.Information(wdWithInTable).toBool())
        return false;
    Table t = sel.Tables().Item(1);
    const bool atEnd = sel.Rows().Item(1).Index() == t.Rows().Count();
    bool subtotal = false;
    const auto tableRange = t.Range();
    for (const QString& name : doc.Bookmarks().names()) {
        if (!name.startsWith(QStringLiteral("STOT"), Qt::CaseInsensitive))
            continue;
        if (doc.Bookmarks().Item(name).Range().InRange(tableRange)) {
            subtotal = true;
            break;
        }
    }
    return atEnd && !subtotal;
}

void typeLineWithMembers(bool append, const QStringList& texts)
{
    auto sel = kxbench::writer().Selection();
    if (append) {
        sel.MoveRight(wdCell);   // from the last cell: a new row
    } else {
        sel.InsertRows(1);
        sel.Collapse(wdCollapseStart);
    }
    for (int c = 0; c < kColumns; ++c) {
        if (c > 0)
            sel.MoveRight(wdCell);
        if (c == 0)
            sel.Font().setHidden(true);
        sel.TypeText(texts[c]);
    }
}

void BM_CellByCell(benchmark::State& state, bool checked)
{
    const int line = int(state.range(0));
    auto doc = freshQuote();
    placeForLine(doc, line);
    const bool append = line >= kBlocks * kLinesPerBlock;
    int n = 0;
    kxbench::MessageCount c;
    auto laps = lap(c);
    for (auto _ : state) {
        laps.start();
        if (checked)
            benchmark::DoNotOptimize(checksWithMembers(doc));
        typeLineWithMembers(append, lineTexts(1000 + ++n));
        laps.stop(state);
        if (!append) {
            // Back to the line above which the next one goes.
            state.PauseTiming();
            const quint64 before = office::messagesSent();
            kxbench::writer().Selection().MoveDown(wdRow, 1);
            kxbench::writer().Selection().HomeKey(wdRow);
            c.start += office::messagesSent() - before;
            state.ResumeTiming();
        }
    }
    report(state, c);
    laps.report(state);
    doc.Close();
}
void BM_CellByCellLine(benchmark::State& state) { BM_CellByCell(state, false); }
void BM_CellByCellCheckedLine(benchmark::State& state) { BM_CellByCell(state, true); }
BENCHMARK(BM_CellByCellLine)->Name(kxbench::modeName("BM_CellByCellLine"))->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_CellByCellCheckedLine)->Name(kxbench::modeName("BM_CellByCellCheckedLine"))->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---------------------------------------------------------------------------------------------
// Per-call floor.

void BM_SelectionRead(benchmark::State& state)
{
    auto doc = freshQuote();
    placeForLine(doc, 250);
    auto sel = kxbench::writer().Selection();
    kxbench::MessageCount c;
    auto laps = lap(c);
    for (auto _ : state) {
        laps.start();
        benchmark::DoNotOptimize(sel.Information(wdWithInTable));
        benchmark::DoNotOptimize(sel.isCollapsed());
        laps.stop(state);
    }
    state.counters["msgs"] = benchmark::Counter(double(c.elapsed()) / 2, benchmark::Counter::kAvgIterations);
    laps.report(state);
    doc.Close();
}
BENCHMARK(BM_SelectionRead)->Name(kxbench::modeName("BM_SelectionRead"))->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_TypeTextInCell(benchmark::State& state)
{
    auto doc = freshQuote();
    placeForLine(doc, 250);
    auto sel = kxbench::writer().Selection();
    kxbench::MessageCount c;
    auto laps = lap(c);
    for (auto _ : state) {
        laps.start();
        sel.TypeText(QStringLiteral("abc"));
        laps.stop(state);
    }
    report(state, c);
    laps.report(state);
    doc.Close();
}
BENCHMARK(BM_TypeTextInCell)->Name(kxbench::modeName("BM_TypeTextInCell"))->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MoveRightCell(benchmark::State& state)
{
    auto doc = freshQuote();
    int row = 0;
    Table t = lineTable(doc, 250, &row);
    t.Cell(row, 2).Select();
    auto sel = kxbench::writer().Selection();
    int column = 2;
    kxbench::MessageCount c;
    auto laps = lap(c);
    for (auto _ : state) {
        laps.start();
        sel.MoveRight(wdCell);   // along the row, as a line is typed
        laps.stop(state);
        if (++column == kColumns) {
            state.PauseTiming();
            const quint64 before = office::messagesSent();
            t.Cell(row, 2).Select();
            column = 2;
            c.start += office::messagesSent() - before;
            state.ResumeTiming();
        }
    }
    report(state, c);
    laps.report(state);
    doc.Close();
}
BENCHMARK(BM_MoveRightCell)->Name(kxbench::modeName("BM_MoveRightCell"))->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_BookmarksAdd(benchmark::State& state)
{
    auto doc = freshQuote();
    placeForLine(doc, 250);
    int n = 0;
    kxbench::MessageCount c;
    auto laps = lap(c);
    for (auto _ : state) {
        laps.start();
        doc.Bookmarks().Add(QStringLiteral("MARK%1").arg(++n));
        laps.stop(state);
    }
    report(state, c);
    laps.report(state);
    doc.Close();
}
BENCHMARK(BM_BookmarksAdd)->Name(kxbench::modeName("BM_BookmarksAdd"))->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_BookmarksExists(benchmark::State& state)
{
    auto doc = freshQuote();
    kxbench::MessageCount c;
    auto laps = lap(c);
    for (auto _ : state) {
        laps.start();
        benchmark::DoNotOptimize(doc.Bookmarks().Exists(QStringLiteral("stot12")));
        laps.stop(state);
    }
    report(state, c);
    laps.report(state);
    doc.Close();
}
BENCHMARK(BM_BookmarksExists)->Name(kxbench::modeName("BM_BookmarksExists"))->Unit(benchmark::kMillisecond)->Iterations(50);

// ---------------------------------------------------------------------------------------------
// Positions.

// Start and End of one place, each counted on its own ("msgs" the Start, "msgs_end" the End).
template <class Place>
void positions(benchmark::State& state, const Place& place)
{
    benchmark::DoNotOptimize(place().Start());   // the first call walks the text once
    quint64 starts = 0, ends = 0;
    kxbench::MessageCount unused;
    auto laps = lap(unused);
    for (auto _ : state) {
        laps.start();
        quint64 before = office::messagesSent();
        benchmark::DoNotOptimize(place().Start());
        starts += office::messagesSent() - before;
        before = office::messagesSent();
        benchmark::DoNotOptimize(place().End());
        ends += office::messagesSent() - before;
        laps.stop(state);
    }
    state.counters["msgs"] = benchmark::Counter(double(starts), benchmark::Counter::kAvgIterations);
    state.counters["msgs_end"] = benchmark::Counter(double(ends), benchmark::Counter::kAvgIterations);
    laps.report(state);
}

void BM_TablePosition(benchmark::State& state)
{
    auto doc = freshQuote();
    const int count = doc.Tables().Count();
    Table last = doc.Tables().Item(count - 1);
    positions(state, [&] { return last.Range(); });
    doc.Close();
}
BENCHMARK(BM_TablePosition)->Name(kxbench::modeName("BM_TablePosition"))->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BookmarkPosition(benchmark::State& state)
{
    auto doc = freshQuote();
    positions(state, [&] { return doc.Bookmarks().Item(QStringLiteral("STOT19")); });
    doc.Close();
}
BENCHMARK(BM_BookmarkPosition)->Name(kxbench::modeName("BM_BookmarkPosition"))->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SelectionPosition(benchmark::State& state)
{
    auto doc = freshQuote();
    placeForLine(doc, 490);
    positions(state, [&] { return kxbench::writer().Selection(); });
    doc.Close();
}
BENCHMARK(BM_SelectionPosition)->Name(kxbench::modeName("BM_SelectionPosition"))->Unit(benchmark::kMillisecond)->Iterations(10);

// ---------------------------------------------------------------------------------------------
// The whole text in bulk, with today's members: every table's texts, and written back.

void BM_TextsOfEveryTable(benchmark::State& state)
{
    auto doc = freshQuote();
    kxbench::MessageCount c;
    auto laps = lap(c);
    for (auto _ : state) {
        laps.start();
        const int n = doc.Tables().Count();
        for (int i = 1; i <= n; ++i)
            benchmark::DoNotOptimize(doc.Tables().Item(i).texts());
        laps.stop(state);
    }
    report(state, c);
    laps.report(state);
    doc.Close();
}
BENCHMARK(BM_TextsOfEveryTable)->Name(kxbench::modeName("BM_TextsOfEveryTable"))->Unit(benchmark::kMillisecond)->Iterations(3);

// The recalculation's change: every line's net price and amount.
QVector<QStringList> recalculated(QVector<QStringList> texts, int round)
{
    for (auto& row : texts) {
        if (row.size() == kColumns && row[0].startsWith(QStringLiteral("ART"))) {
            row[6] = QStringLiteral("%1,%2").arg(10 + round).arg(round % 100, 2, 10, QLatin1Char('0'));
            row[7] = QStringLiteral("%1,%2").arg(20 + round).arg(round % 100, 2, 10, QLatin1Char('0'));
        }
    }
    return texts;
}

void BM_TextsAndSetTextsOfEveryTable(benchmark::State& state)
{
    auto doc = freshQuote();
    int round = 0;
    kxbench::MessageCount c;
    auto laps = lap(c);
    for (auto _ : state) {
        ++round;
        laps.start();
        const int n = doc.Tables().Count();
        for (int i = 1; i <= n; ++i) {
            Table t = doc.Tables().Item(i);
            t.setTexts(recalculated(t.texts(), round));
        }
        laps.stop(state);
    }
    report(state, c);
    laps.report(state);
    doc.Close();
}
BENCHMARK(BM_TextsAndSetTextsOfEveryTable)->Name(kxbench::modeName("BM_TextsAndSetTextsOfEveryTable"))->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------------------------------------
// The same through the row writer, the structural sub-total test and the snapshot.

QVector<CellText> lineCells(int n)
{
    QVector<CellText> cells;
    const QStringList texts = lineTexts(n);
    for (int c = 0; c < kColumns; ++c) {
        CellText cell;
        cell.text = texts[c];
        cell.hidden = c == 0;   // the code, masked
        cells << cell;
    }
    return cells;
}

// The checks of an insertion with the layer's structural calls: the caret's row ends its table,
// and its table is not a sub-total table.
bool checksByStructure()
{
    auto sel = kxbench::writer().Selection();
    if (!sel.Information(wdWithInTable).toBool())
        return false;
    Table t = sel.Tables().Item(1);
    const bool atEnd = sel.Rows().Item(1).Index() == t.Rows().Count();
    return atEnd && !t.isSubtotal();
}

void BM_RowWriter(benchmark::State& state, bool checked)
{
    const int line = int(state.range(0));
    auto doc = freshQuote();
    placeForLine(doc, line);
    const bool append = line >= kBlocks * kLinesPerBlock;
    int row = 0;
    Table t = lineTable(doc, line, &row);
    int n = 0;
    const bool backToBack = qEnvironmentVariableIsSet("KORVANEX_BENCH_BACK_TO_BACK");
    kxbench::MessageCount c;
    auto laps = lap(c);
    for (auto _ : state) {
        laps.start();
        if (checked)
            benchmark::DoNotOptimize(checksByStructure());
        const int written = t.writeRow(lineCells(1000 + ++n), append ? 0 : row);
        laps.stop(state, !backToBack);
        if (!append)
            row = written + 1;   // the next line goes above the same line again
        state.PauseTiming();
        if (!backToBack)
            settle(c);
        state.ResumeTiming();
    }
    report(state, c);
    laps.report(state);
    doc.Close();
}
void BM_RowWriterLine(benchmark::State& state) { BM_RowWriter(state, false); }
void BM_RowWriterCheckedLine(benchmark::State& state) { BM_RowWriter(state, true); }
BENCHMARK(BM_RowWriterLine)->Name(kxbench::modeName("BM_RowWriterLine"))->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_RowWriterCheckedLine)->Name(kxbench::modeName("BM_RowWriterCheckedLine"))->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_Snapshot(benchmark::State& state)
{
    auto doc = freshQuote();
    const QStringList marks{QStringLiteral("SMTBRUT"), QStringLiteral("STOT10")};
    kxbench::MessageCount c;
    auto laps = lap(c);
    for (auto _ : state) {
        laps.start();
        benchmark::DoNotOptimize(doc.snapshot(marks));
        laps.stop(state);
    }
    report(state, c);
    laps.report(state);
    doc.Close();
}
BENCHMARK(BM_Snapshot)->Name(kxbench::modeName("BM_Snapshot"))->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SnapshotWriteBack(benchmark::State& state)
{
    auto doc = freshQuote();
    const QStringList marks{QStringLiteral("SMTBRUT")};
    int round = 0;
    kxbench::MessageCount c;
    auto laps = lap(c);
    for (auto _ : state) {
        ++round;
        laps.start();
        const auto snap = doc.snapshot(marks);
        for (const auto& t : snap.tables)
            t.table.writeBack(recalculated(t.texts, round), t.texts);
        laps.stop(state);
    }
    report(state, c);
    laps.report(state);
    doc.Close();
}
BENCHMARK(BM_SnapshotWriteBack)->Name(kxbench::modeName("BM_SnapshotWriteBack"))->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace

int main(int argc, char** argv)
{
    kxbench::chooseOfficeMode();
    if (const int status = kxbench::runBenchmarks(argc, argv))
        return status;
    // The office ends with the program.
    if (auto p = office::Process::running(office::App::Writer))
        p->terminate();
    return 0;
}
