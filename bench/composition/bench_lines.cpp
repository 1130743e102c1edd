// The line engine's commands at the user's pace, on a 500-line quote made from the type's model:
// office messages counted as well as time.
//
// The quote (not measured): the model's article table with 20 blocks of 25 lines, each block but
// the last followed by a one-row sub-total table holding a STOT bookmark, as the program's
// sub-totals leave them. Every case works on a new unsaved copy of it, in a composition window
// whose column map is the model's (CODART, LIBART, QTE, UNITE, PUBRUT, PCREM, PUNET, MTNET).
//
// Cases (each iteration writes one priced tariff line, with the customer's discount):
//   F5/line  AjoutFin_Arti with the caret in the table of quote line 10 (the first table) or of
//            line 500 (the last): the line goes at the end of that table
//   F6/line  Insert_Arti with the caret in quote line 10 or 500: the line goes above it
// "msgs" is the number of messages the office link sends per line (platform/office/counter.h);
// "median_ms" the median time of a line to the command's return; "idle_ms" the median time from
// the key until the program and the office are both idle, "cpu_ms" the CPU of both over it
// (common/shown.h). Between lines the office is let finish its layout (a line is typed at the
// user's pace, long after that layout is done).
//
// Each case runs shown (the office on the display, the text shown and placed above the
// composition as the program places them) or headless, as its name says:
//
//   KORVANEX_BENCH_SHOWN=1 DISPLAY=:17 build/bench/composition/bench_lines     (Xvfb + openbox)
//   build/bench/composition/bench_lines                                        (headless)
#include "../common/answers.h"
#include "../common/main.h"
#include "../common/office.h"
#include "../common/shown_text.h"
#include "composition/FCOMPO.h"
#include "gword/G_WORD.h"
#include "platform/office/counter.h"
#include "platform/office/office.h"
#include "platform/ui/dialogs.h"
#include "platform/word/word.h"
#include "settings/modelmaker.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace word;

namespace {

constexpr int kBlocks = 20;
constexpr int kLinesPerBlock = 25;
constexpr int kColumns = 8;

QStringList lineTexts(int n)
{
    return {QStringLiteral("ART%1").arg(n, 5, 10, QLatin1Char('0')), QStringLiteral("Article de démonstration n°%1").arg(n),
            QStringLiteral("2,000"), QStringLiteral("U"), QStringLiteral("12,50"), QStringLiteral("5,00"),
            QStringLiteral("11,88"), QStringLiteral("23,76")};
}

struct Quote {
    QTemporaryDir dir;
    QString path;
    QStringList tables;   // per block, the index (in document order) of its lines table
};

Quote& quote()
{
    static Quote q = [] {
        Quote q;
        Application& a = kxbench::writer();
        const QString model = QDir(q.dir.path()).filePath(QStringLiteral("STD.DOT"));
        settings::writeQuoteModel(a, model, QStringLiteral("Devis standard"));
        auto doc = a.Documents().Add(model);
        auto sel = a.Selection();
        Table lines = doc.Bookmarks().Item(QStringLiteral("CODART")).Range().Tables().Item(1);
        int number = 0;
        for (int b = 0; b < kBlocks; ++b) {
            const bool subtotal = b + 1 < kBlocks;
            const int first = b == 0 ? 2 : 1;
            const int wanted = first - 1 + kLinesPerBlock + (subtotal ? 1 : 0);
            const int have = lines.Rows().Count();
            if (have < wanted) {
                lines.Cell(have, 1).Select();
                sel.Collapse(wdCollapseEnd);
                sel.InsertRowsBelow(wanted - have);
            }
            QVector<QStringList> texts;
            for (int i = 0; i < kLinesPerBlock; ++i)
                texts << lineTexts(++number);
            lines.setTexts(texts, first, 1);
            if (!subtotal)
                break;
            const int stotRow = lines.Rows().Count();
            lines.Cell(stotRow, 1).Select();
            sel.Collapse(wdCollapseEnd);
            sel.SplitTable();
            Table stot = sel.Tables().Item(1);
            stot.setTexts({{QStringLiteral("*** Sous total"), QString(), QString(), QString(), QString(), QString(),
                            QString(), QStringLiteral("594,00")}});
            doc.Bookmarks().Add(QStringLiteral("STOT%1").arg(1000 + b), stot.Cell(1, 1).Range());
            stot.Rows().Add();
            stot.Cell(2, 1).Select();
            sel.Collapse(wdCollapseEnd);
            sel.SplitTable();
            lines = sel.Tables().Item(1);
        }
        q.path = QDir(q.dir.path()).filePath(QStringLiteral("QUOTE500.DOC"));
        doc.SaveAs(q.path, wdFormatDocument);
        doc.Close();
        return q;
    }();
    return q;
}

// The table holding quote line `line` (1..500) and that line's row in it. Tables: titles, then per
// block its lines table and (but the last) its sub-total table, then totals.
Table lineTable(Document& doc, int line, int* row)
{
    const int block = (line - 1) / kLinesPerBlock;
    *row = (line - 1) % kLinesPerBlock + 1 + (block == 0 ? 1 : 0);
    return doc.Tables().Item(2 + 2 * block);
}

// The composition window on a new copy of the quote.
std::unique_ptr<composition::FCOMPO> composition(Document* doc)
{
    composition::Contexte ctx;
    ctx.Dev_TarMat = QStringLiteral("V");
    ctx.Dev_TarMO = QStringLiteral("R");
    ctx.Dev_RemCli = 5;
    auto f = std::make_unique<composition::FCOMPO>(nullptr, ctx);
    f->Obj_Word = kxbench::writer();
    *doc = kxbench::writer().Documents().Add(quote().path);
    f->Doc_Compo = *doc;
    const QStringList codes{"CODART", "LIBART", "QTE", "UNITE", "PUBRUT", "PCREM", "PUNET", "MTNET"};
    f->Tab_Colonnes = codes;
    f->Tab_Colonnes << QString();
    f->Nb_Colonnes = kColumns;
    for (int i = 0; i < codes.size(); ++i)
        f->Col[codes[i]] = i + 1;
    f->BXO_PrixMat[1]->setChecked(true);
    f->Tar_Mat = QStringLiteral("V");
    // The continuation header as the opening of a text of several pages leaves it.
    f->Num_Devis = QStringLiteral("ABC00007-01");
    f->Dat_Devis = QStringLiteral("18/12/2026");
    f->Maj_PagesSuite();
    f->enteteSuiteAJour();
    kxbench::showAsProgram(*f);
    return f;
}

void fillEntry(composition::FCOMPO& f, int n)
{
    f.CTX_CODART->setText(QStringLiteral("TRF%1").arg(n));
    f.CTX_TPRO_LIB->setText(QStringLiteral("Ligne de tarif ajoutée %1").arg(n));
    f.CTX_QTE->setText(QStringLiteral("3"));
    f.CTX_UNITE->setText(QStringLiteral("M"));
    f.CTX_TPRO_PU->setText(QStringLiteral("12,50"));
    f.CTX_PDR->setText(QStringLiteral("8,20"));
    f.CTX_TYPE->setText(QStringLiteral("N"));
}

// Waits until the office has laid out what the last line changed: the page count is only given
// once the whole text is laid out. Its messages are taken out of the count.
void settle(kxbench::MessageCount& c, Document& doc)
{
    const quint64 before = office::messagesSent();
    benchmark::DoNotOptimize(doc.pageCount());
    c.start += office::messagesSent() - before;
}

void BM_Line(benchmark::State& state, bool f5)
{
    const int line = int(state.range(0));
    Document doc;
    auto f = composition(&doc);
    int row = 0;
    Table t = lineTable(doc, line, &row);
    t.Cell(row, 1).Select();
    kxbench::writer().Selection().Collapse(wdCollapseStart);
    int n = 0;
    kxbench::Laps laps;
    kxbench::UntilIdle idle(kxbench::writer().processId());
    kxbench::MessageCount c;
    settle(c, doc);
    idle.start();
    idle.waitIdle();   // the opening's layout, not counted
    idle = kxbench::UntilIdle(kxbench::writer().processId());
    for (auto _ : state) {
        state.PauseTiming();
        fillEntry(*f, ++n);
        state.ResumeTiming();
        idle.start();
        laps.start();
        if (f5)
            f->AjoutFin_Arti();
        else
            f->Insert_Arti();
        laps.stop();
        state.PauseTiming();
        {
            // The messages of the wait for idleness are not the line's.
            const quint64 before = office::messagesSent();
            idle.waitIdle();
            c.start += office::messagesSent() - before;
        }
        if (!f->CTX_CODART->text().isEmpty())
            state.SkipWithError("the line was not written");
        settle(c, doc);
        state.ResumeTiming();
    }
    state.counters["msgs"] = benchmark::Counter(double(c.elapsed()), benchmark::Counter::kAvgIterations);
    laps.report(state);
    idle.report(state);
    f->Doc_Compo = {};
    doc.Close();
}
void BM_F5Line(benchmark::State& state) { BM_Line(state, true); }
void BM_F6Line(benchmark::State& state) { BM_Line(state, false); }
BENCHMARK(BM_F5Line)->Name(kxbench::modeName("BM_F5Line"))->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_F6Line)->Name(kxbench::modeName("BM_F6Line"))->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv)
{
    kxbench::chooseOfficeMode();
    return kxbench::run<QApplication>(
        argc, argv,
        [] {
            ui::installDialogs(std::make_unique<kxbench::Answers>());
            G_WORD::createGlWord();
            quote();   // made before the clock runs
        },
        [] {
            G_WORD::releaseGlWord();
            if (auto p = office::Process::running(office::App::Writer))
                p->setPinned(false);
        });
}
