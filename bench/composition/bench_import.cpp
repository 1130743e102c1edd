// The calculation workbook's import into a quote text, office running: office messages counted as
// well as time.
//
// The workbook (made once, not measured): a nomenclature sheet of 300 taken rows (CODART, QTE,
// LIBART1, LIBART2, PRIXACH named), its codes unknown to the stock, so every row is a line priced
// from the sheet itself. Each iteration imports it into a new unsaved copy of a text made from the
// type's model, the caret in the article table.
//
// Cases:
//   X/300  the 300 lines at the end of the article table (one table)
//   M/300  the same rows in 10 blocks of 30, each with its title: 10 titled tables
//   C/130  100 parts and 30 labour lines (30 production sections), one labour row after every
//          three or four parts: the text part of 130 labels, the parts and labour tables with
//          their sub-totals and hidden prices
// "msgs" is the number of messages the office link sends per import (Writer and Calc together);
// "median_ms" the median time of an import to its return; "idle_ms" to the moment the program and
// both offices are idle, "cpu_ms" the CPU of all three over it (common/shown.h).
//
// Each case runs shown (the offices on the display, the text shown and placed above the
// composition as the program places them) or headless, as its name says:
//
//   KORVANEX_BENCH_SHOWN=1 DISPLAY=:17 build/bench/composition/bench_import    (Xvfb + openbox)
//   build/bench/composition/bench_import                                       (headless)
#include "../common/answers.h"
#include "../common/main.h"
#include "../common/office.h"
#include "../common/shown_text.h"
#include "app/APPLIDEV.h"
#include "composition/FCOMPO.h"
#include "data/databases.h"
#include "data/rows.h"
#include "gword/G_WORD.h"
#include "platform/excel/excel.h"
#include "platform/office/counter.h"
#include "platform/office/office.h"
#include "platform/ui/dialogs.h"
#include "platform/word/word.h"
#include "settings/modelmaker.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kRows = 300;
constexpr int kBlocks = 10;
constexpr int kParts = 100;
constexpr int kLabour = 30;

enum class Kind { Plain, Blocks, Grouped };

struct Fixture {
    QTemporaryDir dir;
    QString model;
    excel::Application calc;
    excel::Workbook book;
    db::DatabasePtr prod;   // the production sections of the labour rows
};

// The model text and the workbook: header row 3, rows from 4; with blocks, a title row opens each
// block of 30 and an empty row (not taken) separates the blocks; grouped, the parts and labour
// rows of type C.
Fixture& fixture(Kind kind)
{
    static Fixture plain, titled, grouped;
    const bool blocks = kind == Kind::Blocks;
    Fixture& f = kind == Kind::Plain ? plain : (blocks ? titled : grouped);
    if (!f.book.isNull())
        return f;
    f.model = QDir(f.dir.path()).filePath(QStringLiteral("STD.DOT"));
    settings::writeQuoteModel(kxbench::writer(), f.model, QStringLiteral("Devis standard"));
    office::Process::shared(office::App::Calc)->setPinned(true);
    f.calc = excel::Application::create();
    f.book = f.calc.Workbooks().Add();
    excel::Worksheet sheet = f.book.Worksheets().Item(1);
    sheet.setName(QStringLiteral("Nomenclature"));
    const QStringList names{"CODART", "QTE", "LIBART1", "LIBART2", "PRIXACH"};
    QVector<QVariant> header;
    header << QVariant();
    for (const QString& n : names)
        header << n;
    QVector<QVector<QVariant>> rows{header};
    if (kind == Kind::Grouped) {
        f.prod = data::createProductionDatabase(QDir(f.dir.path()).filePath(QStringLiteral("PROD.MDB")));
        data::RowWriter sections(*f.prod, QStringLiteral("TSEC"));
        for (int k = 1; k <= kLabour; ++k)
            sections.add({{QStringLiteral("TSEC_CODSEC"), QStringLiteral("S%1").arg(k)},
                          {QStringLiteral("TSEC_Libsec"), QStringLiteral("Section %1").arg(k)},
                          {QStringLiteral("TSEC_CoutHRevient"), 30 + k}, {QStringLiteral("TSEC_COUTHVENTE"), 45 + k}});
        for (int i = 0, labour = 0; i < kParts; ++i) {
            rows << QVector<QVariant>{QStringLiteral("#"), QStringLiteral("PIECE%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                                      2.5, QStringLiteral("Pièce découpée "), QStringLiteral("n°%1").arg(i + 1), 12.4};
            if (i % 10 == 3 || i % 10 == 6 || i % 10 == 9)
                rows << QVector<QVariant>{QStringLiteral("#"), QStringLiteral("MO*S%1").arg(++labour), 1.5,
                                          QStringLiteral("Main d'oeuvre"), QVariant(), QVariant()};
        }
    }
    for (int i = 0; i < (kind == Kind::Grouped ? 0 : kRows); ++i) {
        if (blocks && i % (kRows / kBlocks) == 0) {
            if (i > 0)
                rows << QVector<QVariant>(6);
            rows << QVector<QVariant>{QStringLiteral("#"), QVariant(), QVariant(), QStringLiteral("Poste %1").arg(i / 30 + 1),
                                      QVariant(), QVariant()};
        }
        rows << QVector<QVariant>{QStringLiteral("#"), QStringLiteral("PIECE%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                                  2.5, QStringLiteral("Pièce découpée "), QStringLiteral("n°%1").arg(i + 1), 12.4};
    }
    sheet.Range(QStringLiteral("A3:F%1").arg(3 + rows.size() - 1)).setValues(rows);
    for (int k = 0; k < names.size(); ++k)
        f.book.Names().Add(names[k], sheet.Cells(3, 2 + k));
    return f;
}

std::unique_ptr<composition::FCOMPO> composition(const Fixture& fx, word::Document* doc)
{
    composition::Contexte ctx;
    ctx.Dev_TarMat = QStringLiteral("R");
    ctx.Dev_TarMO = QStringLiteral("R");
    auto f = std::make_unique<composition::FCOMPO>(nullptr, ctx);
    f->Obj_Word = kxbench::writer();
    *doc = kxbench::writer().Documents().Add(fx.model);
    f->Doc_Compo = *doc;
    const QStringList codes{"CODART", "LIBART", "QTE", "UNITE", "PUBRUT", "PCREM", "PUNET", "MTNET"};
    f->Tab_Colonnes = codes;
    f->Tab_Colonnes << QString();
    f->Nb_Colonnes = int(codes.size());
    for (int i = 0; i < codes.size(); ++i)
        f->Col[codes[i]] = i + 1;
    f->BXO_PrixMat[0]->setChecked(true);
    f->Tar_Mat = QStringLiteral("R");
    f->BXK_QTE->setChecked(true);
    f->Gl_Excel = fx.calc;
    app::applidev().DB_Prod = fx.prod;
    kxbench::showAsProgram(*f);
    return f;
}

void BM_Import(benchmark::State& state, Kind kind)
{
    Fixture& fx = fixture(kind);
    QVector<double> ms;
    quint64 messages = 0;
    std::unique_ptr<kxbench::UntilIdle> idle;
    for (auto _ : state) {
        state.PauseTiming();
        word::Document doc;
        auto f = composition(fx, &doc);
        doc.Bookmarks().Item(QStringLiteral("CODART")).Range().Tables().Item(1).Cell(2, 1).Select();
        kxbench::writer().Selection().Collapse(word::wdCollapseStart);
        fx.book.Activate();
        const QVector<qint64> offices{kxbench::writer().processId(), office::Process::running(office::App::Calc)->pid()};
        {
            kxbench::UntilIdle opening(offices);
            opening.start();
            opening.waitIdle();
        }
        kxbench::MessageCount c;
        if (!idle)
            idle = std::make_unique<kxbench::UntilIdle>(offices);
        state.ResumeTiming();
        idle->start();
        QElapsedTimer clock;
        clock.start();
        bool fini = false;
        if (kind == Kind::Grouped)
            f->Insert_Excel_C(fini);
        else
            f->Insert_Excel_XM(fini, kind == Kind::Blocks ? QStringLiteral("M") : QStringLiteral("X"));
        ms << clock.nsecsElapsed() / 1e6;
        messages += c.elapsed();
        state.PauseTiming();
        idle->waitIdle();
        if (!fini)
            state.SkipWithError("the import did not run to its end");
        f->Gl_Excel = {};
        f->Doc_Compo = {};
        doc.Close(word::wdDoNotSaveChanges);
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.isEmpty())
        state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["msgs"] = benchmark::Counter(double(messages), benchmark::Counter::kAvgIterations);
    if (idle)
        idle->report(state);
}
void BM_ImportX(benchmark::State& state) { BM_Import(state, Kind::Plain); }
void BM_ImportM(benchmark::State& state) { BM_Import(state, Kind::Blocks); }
void BM_ImportC(benchmark::State& state) { BM_Import(state, Kind::Grouped); }
BENCHMARK(BM_ImportX)->Name(kxbench::modeName("X/300"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportM)->Name(kxbench::modeName("M/300"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportC)->Name(kxbench::modeName("C/130"))->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    kxbench::chooseOfficeMode();
    return kxbench::run<QApplication>(
        argc, argv,
        [] {
            ui::installDialogs(std::make_unique<kxbench::Answers>());
            G_WORD::createGlWord();
        },
        [] {
            G_WORD::releaseGlWord();
            for (auto app : {office::App::Writer, office::App::Calc})
                if (auto p = office::Process::running(app))
                    p->setPinned(false);
        });
}
