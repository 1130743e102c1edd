// "Totalisation" of a 500-line quote, office running: office messages counted as well as time.
//
// The quote (built once, not measured) comes from the demo model (STD.DOT as the model maker
// writes it): the header row carrying the column bookmarks, then 5 article tables of 100 lines in
// the line writer's format, each followed by its simple and its titled sub-total row, each in a
// table of its own as the sub-total commands leave them: 10 sub-totals. The stock database holds
// the 500 articles, the run looks each one up.
//
// Cases: /0 the text as the line writer leaves it (the run finds nothing to rewrite in the lines);
// /1 every line's discount changed by hand after it was written (the run rewrites every line's net
// price and amount); /2 the same 500 lines in one table without sub-totals, as 500 F5s leave them.
//
// Each iteration totals a new unsaved copy of the same saved quote (the copy is not measured):
// the same text each run, checked against the totals worked out by hand: every line is 2 units
// of an article sold 12.50 (the stock's sale price), so 25.00 gross; at 5 % discount 23.75 net
// (cases /0 and /2), at 10 % 22.50 (case /1); 500 lines; VAT at 20 %. Counters: "msgs" the office
// messages of the run, "msgs_per_line" the same per quote line, "median_ms" the median wall time of
// the run to its return, "idle_ms" to the moment the program and the office are both idle and
// "cpu_ms" the CPU of both over it (common/shown.h), "rss_growth_mb" the growth of the resident
// size over the case.
//
// Each case runs shown (the office on the display, the text shown and placed above a composition
// as the program places them) or headless, as its name says:
//
//   KORVANEX_BENCH_SHOWN=1 DISPLAY=:17 build/bench/composition/bench_totalisation   (Xvfb + openbox)
//   build/bench/composition/bench_totalisation                                      (headless)
#include "../common/memory.h"
#include "../common/shown_text.h"
#include "composition/lines.h"
#include "composition/recalcul.h"
#include "data/databases.h"
#include "data/rows.h"
#include "platform/office/counter.h"
#include "platform/office/office.h"
#include "platform/word/word.h"
#include "settings/modelmaker.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using namespace word;

namespace {

constexpr int kTables = 5;
constexpr int kLinesPerTable = 100;
constexpr int kLines = kTables * kLinesPerTable;

Application& app()
{
    static Application a = [] {
        kxbench::chooseOfficeMode();
        qputenv("LC_ALL", "fr_FR.UTF-8");
        kxtest::application();
        office::setMessageCounting(true);
        office::Process::shared(office::App::Writer)->setPinned(true);
        return Application::create();
    }();
    return a;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString code(int n) { return QStringLiteral("ART%1").arg(n, 5, 10, QLatin1Char('0')); }

// Line n in the line format (the line writer's cells). Stale: written with a 10 % discount over
// amounts worked out at 5 %, as a discount changed by hand leaves them, so that the run rewrites
// the line's net price and amount.
QStringList lineTexts(int n, bool stale)
{
    composition::EntreeLigne e;
    e.code = code(n);
    e.libelle = QStringLiteral("Article de démonstration n°%1").arg(n);
    e.unite = QStringLiteral("U");
    e.type = QStringLiteral("A");
    e.qte = 2;
    e.pubrut = 12.5;
    const QStringList columns{"CODART", "LIBART", "QTE", "UNITE", "PUBRUT", "PCREM", "PUNET", "MTNET"};
    const auto line = composition::celluleLigne(columns, e, composition::OptionsLigne{}, composition::calculeLigne(e, 5));
    QStringList texts;
    for (const auto& c : line.cellules)
        texts << c.text;
    if (stale)
        texts[5] = QStringLiteral("10,00");
    return texts;
}

void caretAtEndOf(const Cell& cell)
{
    cell.Select();
    app().Selection().Collapse(wdCollapseEnd);
}

QString buildQuote(bool stale)
{
    Application& a = app();
    const QString model = QDir(folder().path()).filePath(QStringLiteral("STD.DOT"));
    if (!QFileInfo::exists(model))
        settings::writeQuoteModel(a, model, QStringLiteral("Devis standard"));
    Document doc = a.Documents().Add(model);
    auto sel = a.Selection();
    Table t = doc.Bookmarks().Item(QStringLiteral("CODART")).Range().Tables().Item(1);
    // Rows: the header row, then per table 100 lines, its simple and its titled sub-total rows.
    const int perTable = kLinesPerTable + 2;
    const int wanted = 1 + kTables * perTable;
    if (t.Rows().Count() < wanted) {
        caretAtEndOf(t.Cell(t.Rows().Count(), 1));
        sel.InsertRowsBelow(wanted - t.Rows().Count());
    }
    QVector<QStringList> texts;
    int n = 0;
    for (int b = 0; b < kTables; ++b) {
        for (int i = 0; i < kLinesPerTable; ++i)
            texts << lineTexts(++n, stale);
        texts << QStringList{QStringLiteral("*** Sous total"), QString(), QString(), QString(), QString(), QString(),
                             QString(), QString()};
        texts << QStringList{QStringLiteral("*** Sous total"), QStringLiteral("Sous-total"), QString(), QString(), QString(),
                             QString(), QString(), QString()};
    }
    t.setTexts(texts, 2, 1);
    t.Columns().Item(1).Select();
    sel.Font().setHidden(true);
    // The sub-total rows' bookmarks; then every block and sub-total row split off, from the bottom
    // up, as the line engine and the sub-total commands leave them.
    for (int b = 0; b < kTables; ++b) {
        const int first = 2 + b * perTable;
        t.Cell(first + kLinesPerTable, 2).Select();
        doc.Bookmarks().Add(QStringLiteral("STOT%1").arg(b + 1));
        t.Cell(first + kLinesPerTable + 1, 2).Select();
        doc.Bookmarks().Add(QStringLiteral("STOTPLUS%1").arg(b + 1));
    }
    for (int b = kTables - 1; b >= 0; --b) {
        const int first = 2 + b * perTable;
        for (int r : {first + kLinesPerTable + 1, first + kLinesPerTable, first}) {
            t.Cell(r, 1).Select();
            sel.Collapse(wdCollapseStart);
            sel.SplitTable();
        }
    }
    const QString path = QDir(folder().path()).filePath(stale ? QStringLiteral("STALE500.DOC") : QStringLiteral("QUOTE500.DOC"));
    doc.SaveAs(path, wdFormatDocument);
    doc.Close();
    return path;
}

// The 500 lines in the one table under the model's header row, as F5 leaves them: no sub-total.
QString buildOneTable()
{
    Application& a = app();
    const QString model = QDir(folder().path()).filePath(QStringLiteral("STD.DOT"));
    if (!QFileInfo::exists(model))
        settings::writeQuoteModel(a, model, QStringLiteral("Devis standard"));
    Document doc = a.Documents().Add(model);
    auto sel = a.Selection();
    Table t = doc.Bookmarks().Item(QStringLiteral("CODART")).Range().Tables().Item(1);
    const int wanted = 1 + kLines;
    if (t.Rows().Count() < wanted) {
        caretAtEndOf(t.Cell(t.Rows().Count(), 1));
        sel.InsertRowsBelow(wanted - t.Rows().Count());
    }
    QVector<QStringList> texts;
    for (int n = 1; n <= kLines; ++n)
        texts << lineTexts(n, false);
    t.setTexts(texts, 2, 1);
    t.Columns().Item(1).Select();
    sel.Font().setHidden(true);
    t.Cell(2, 1).Select();
    sel.Collapse(wdCollapseStart);
    sel.SplitTable();
    const QString path = QDir(folder().path()).filePath(QStringLiteral("ONE500.DOC"));
    doc.SaveAs(path, wdFormatDocument);
    doc.Close();
    return path;
}

enum Kind { FiveTables = 0, FiveTablesStale = 1, OneTable = 2 };

const QString& quotePath(int kind)
{
    static const QString paths[3] = {buildQuote(false), buildQuote(true), buildOneTable()};
    return paths[kind];
}

// The tables a completed run leaves: the header's, the titles', the lines' (and sub-totals'), the
// totals'.
int tablesAfter(int kind) { return kind == OneTable ? 4 : 2 + 3 * kTables + 1; }

// A composition placed where the program places it, above which the text is shown (shown runs).
composition::FCOMPO& placement()
{
    static composition::FCOMPO* f = [] {
        G_WORD::createGlWord();
        composition::Contexte ctx;
        auto* c = new composition::FCOMPO(nullptr, ctx);
        c->Obj_Word = app();
        return c;
    }();
    return *f;
}

struct Databases {
    db::DatabasePtr loc, stock;
};

const Databases& databases()
{
    static Databases d = [] {
        Databases x;
        x.loc = data::createWorkDatabase(QDir(folder().path()).filePath(QStringLiteral("BDLOC.MDB")));
        x.stock = data::createStockDatabase(QDir(folder().path()).filePath(QStringLiteral("BRELANCO.MDB")));
        data::RowWriter w(*x.stock, QStringLiteral("TARTI"));
        for (int n = 1; n <= kLines; ++n)
            w.add({{QStringLiteral("TARTI_CODART"), code(n)}, {QStringLiteral("TARTI_Type"), QStringLiteral("A")},
                   {QStringLiteral("TARTI_UNST_LIB"), QStringLiteral("U")}, {QStringLiteral("TARTI_PMP"), 9.5},
                   {QStringLiteral("TARTI_COEFFRG"), 10}, {QStringLiteral("TARTI_PVU1"), 12.5},
                   {QStringLiteral("TARTI_PVU2"), 11}, {QStringLiteral("TARTI_POIDS"), 0.25}});
        return x;
    }();
    return d;
}

composition::EntreeRecalcul entree(Document& doc)
{
    composition::EntreeRecalcul e;
    e.wordApp = app();
    e.doc = doc;
    const QStringList columns{"CODART", "LIBART", "QTE", "UNITE", "PUBRUT", "PCREM", "PUNET", "MTNET"};
    for (int i = 0; i < columns.size(); ++i)
        e.col[columns[i]] = i + 1;
    e.tauxDossier = QStringLiteral("20");
    e.loc = databases().loc;
    e.stock = databases().stock;
    return e;
}

void BM_Totalisation(benchmark::State& state)
{
    kxtest::ScriptedDialogs boxes;
    const int kind = int(state.range(0));
    quotePath(kind);
    databases();
    QVector<double> ms;
    quint64 messages = 0;
    const double rss = kxbench::startMemory();
    kxbench::UntilIdle idle(app().processId());
    for (auto _ : state) {
        state.PauseTiming();
        Document doc = app().Documents().Add(quotePath(kind));
        if (kxbench::shownOffice())
            kxbench::showAsProgram(placement());
        composition::Recalcul run(entree(doc));
        {
            // The opening's layout is done before the run starts.
            kxbench::UntilIdle opening(app().processId());
            opening.start();
            opening.waitIdle();
        }
        state.ResumeTiming();
        const quint64 before = office::messagesSent();
        idle.start();
        QElapsedTimer clock;
        clock.start();
        const auto fin = run.lance();
        ms << clock.nsecsElapsed() / 1e6;
        messages += office::messagesSent() - before;
        state.PauseTiming();
        idle.waitIdle();
        if (fin != composition::FinRecalcul::Complet || doc.Tables().Count() != tablesAfter(kind))
            state.SkipWithError("the totalisation did not complete on the whole quote");
        const double gross = kLines * 2 * 12.5;
        const double net = kLines * 2 * 12.5 * (kind == FiveTablesStale ? 0.90 : 0.95);
        const auto& t = run.totaux;
        auto near = [](double a, double b) { return std::abs(a - b) < 0.005; };
        if (!near(t.brut, gross) || !near(t.net, net) || !near(t.remise, gross - net) || !near(t.tva, net * 0.2) ||
            !near(t.ttc, net * 1.2))
            state.SkipWithError(qPrintable(QStringLiteral("totals %1 gross, %2 net, %3 VAT: %4, %5, %6 expected")
                                               .arg(t.brut, 0, 'f', 2)
                                               .arg(t.net, 0, 'f', 2)
                                               .arg(t.tva, 0, 'f', 2)
                                               .arg(gross, 0, 'f', 2)
                                               .arg(net, 0, 'f', 2)
                                               .arg(net * 0.2, 0, 'f', 2)));
        doc.Close();
        state.ResumeTiming();
    }
    idle.report(state);
    const double n = double(ms.size());
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    state.counters["msgs"] = double(messages) / n;
    state.counters["msgs_per_line"] = double(messages) / n / kLines;
    state.counters["rss_growth_mb"] = kxbench::statusMegabytes("VmHWM") - rss;
}
BENCHMARK(BM_Totalisation)
    ->Name(kxbench::modeName("BM_Totalisation"))
    ->Arg(FiveTables)
    ->Arg(FiveTablesStale)
    ->Arg(OneTable)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
