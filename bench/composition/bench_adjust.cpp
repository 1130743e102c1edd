// The price adjustments at the composition's pace, office running: a forced net amount on a
// 500-line quote (5 article tables of 100 lines: stock articles, labour, supplier-free lines and
// made articles, some followed by their decomposition lines, some alone and exploded), that is a
// whole totalisation in mode 3 with the adjustment of the work lines, the residual passes, the
// made articles' settling and the write-back, as "&Appliquer" runs it. Office messages counted as
// well as time.
//
// Build of the quote (not measured): a titles table, the header table with the column bookmarks,
// the five article tables, the totals table with its bookmarks; saved once. Each iteration opens a
// new copy (not measured) and runs the recalculation on it.
//
// Counters: "msgs" the office messages per run, "median_ms" the median time of a run, "adjust_ms"
// the time of the adjustment's own phases (work lines and made articles, explosions included) per
// run, "boxes" the message boxes a run showed, "memory_growth_mb" the growth of the resident
// memory over the case.
//
// "idle_ms" is the median time until the program and the office are both idle, "cpu_ms" the CPU
// of both over it (common/shown.h). The case runs shown (the office on the display, the text shown
// and placed above the composition as the program places them) or headless, as its name says:
//
//   KORVANEX_BENCH_SHOWN=1 DISPLAY=:17 build/bench/composition/bench_adjust    (Xvfb + openbox)
//   build/bench/composition/bench_adjust                                       (headless)
#include "../common/main.h"
#include "../common/memory.h"
#include "../common/shown_text.h"
#include "articles/G_STOCK.h"
#include "composition/FCOMPO.h"
#include "composition/recalcul.h"
#include "data/databases.h"
#include "data/rows.h"
#include "platform/office/counter.h"
#include "platform/office/office.h"
#include "platform/word/word.h"
#include "app/APPLIDEV.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kTables = 5;
constexpr int kLinesPerTable = 100;

const QStringList& colonnes()
{
    static const QStringList c{"CODART", "LIBART", "QTE",   "UNITE", "PUBRUT", "PCREM",    "PUNET",    "MTNET",
                               "MTBRUT", "PDR",    "MTPDR", "MTREM", "POIDS",  "POIDSTOT", "CODFOURN", "TXTVA"};
    return c;
}

const QStringList& totaux()
{
    static const QStringList s{"SMTBRUT", "SMTREM", "SMTNET", "STXTVA1", "SMTTVA1", "STXTVA2", "SMTTVA2",
                               "STXTVA",  "SMTTVA", "STTC",   "SPDRMAT", "SPDRMO",  "SPDRTOT", "SMARGE",
                               "SPCMARGE", "SPOIDS", "PCPLUS", "MTPLUS", "SMTNETPLUS"};
    return s;
}

// The boxes a run shows are answered at once and counted (a benchmark has nobody to read them).
struct BoitesComptees final : ui::DialogService {
    int vues = 0;
    QStringList textes;
    int showMessage(const ui::MessageBoxRequest& r) override
    {
        ++vues;
        textes << r.text;
        return ui::vbOK;
    }
    std::optional<QString> askText(const ui::InputBoxRequest&) override { return std::nullopt; }
};
BoitesComptees* boites = nullptr;

std::map<QString, int> carte();

// Line i of a table: its cells by column.
QStringList ligne(int t, int i)
{
    QStringList c(colonnes().size());
    auto set = [&](const char* code, const QString& v) { c[colonnes().indexOf(QLatin1String(code))] = v; };
    const int k = i % 10;
    if (k == 0) {
        set("CODART", QStringLiteral("FK"));           // a made article followed by its decomposition
        set("QTE", QStringLiteral("2"));
    } else if (k == 1 || k == 2) {
        set("CODART", QStringLiteral("   A%1").arg(k));
        set("QTE", QStringLiteral("3"));
        set("PUBRUT", QStringLiteral("12,50"));
    } else if (k == 3) {
        set("CODART", QStringLiteral("MO*12"));
        set("QTE", QStringLiteral("1,5"));
        set("PUBRUT", QStringLiteral("40,00"));
    } else if (k == 4) {
        set("CODART", QStringLiteral("FK"));           // a made article alone: exploded
        set("QTE", QStringLiteral("1"));
        set("PUBRUT", QStringLiteral("150,00"));
    } else {
        set("CODART", k % 2 ? QStringLiteral("A%1").arg(k % 3 + 1) : QStringLiteral("LIBRE-%1-%2").arg(t).arg(i));
        set("QTE", QString::number(1 + i % 7));
        set("PUBRUT", QStringLiteral("%1,%2").arg(3 + i % 40).arg(i % 100, 2, 10, QLatin1Char('0')));
        set("PCREM", i % 4 ? QString() : QStringLiteral("5"));
    }
    set("LIBART", QStringLiteral("Ligne %1 du tableau %2").arg(i).arg(t));
    set("TXTVA", QStringLiteral("20"));
    return c;
}

struct Suite {
    QTemporaryDir dir;
    db::DatabasePtr stock, prod, achat, loc;
    QString texte;
    word::Application wordApp;

    QString path(const char* n) const { return dir.path() + QLatin1Char('/') + QLatin1String(n); }

    Suite()
    {
        stock = data::createStockDatabase(path("BRELANCO.MDB"));
        prod = data::createProductionDatabase(path("PROD.MDB"));
        achat = data::createPurchasingDatabase(path("ACHAT.MDB"));
        loc = data::createWorkDatabase(path("BDLOC.MDB"));
        data::RowWriter a(*stock, QStringLiteral("TARTI"));
        for (int k = 1; k <= 3; ++k)
            a.add({{"TARTI_CODART", QStringLiteral("A%1").arg(k)}, {"TARTI_Type", "A"}, {"TARTI_UNST_LIB", "U"},
                   {"TARTI_PMP", 4.0 * k}, {"TARTI_COEFFRG", 10}, {"TARTI_PVU1", 6.0 * k}, {"TARTI_PVU2", 5.5 * k},
                   {"TARTI_POIDS", 0.25}});
        a.add({{"TARTI_CODART", "FK"}, {"TARTI_Type", "F"}, {"TARTI_UNST_LIB", "ENS"}});
        data::RowWriter l(*stock, QStringLiteral("TLIEN"));
        for (int k = 1; k <= 3; ++k)
            l.add({{"TLIEN_PERE", "FK"}, {"TLIEN_VARPERE", "00"}, {"TLIEN_FILS", QStringLiteral("A%1").arg(k)},
                   {"TLIEN_VARFILS", "00"}, {"TLIEN_NUMORD", 0}, {"TLIEN_QTEUNI", k}});
        data::addRow(*prod, QStringLiteral("TSEC"), {{"TSEC_CODSEC", "12"}, {"TSEC_CoutHRevient", 30}, {"TSEC_COUTHVENTE", 45}});
        data::addRow(*prod, QStringLiteral("TGAM"), {{"TGAM_Codart", "FK"}, {"TGAM_Vargam", "00"}, {"TGAM_Numope", 1},
                                                     {"TGAM_CodSec", "12"}, {"TGAM_TmpPrep", 1}, {"TGAM_TmpPie", 0.5}});
        auto& g = app::applidev();
        g.Rep_Stock = g.Rep_Prod = g.Rep_Achat = dir.path() + QLatin1Char('/');
        g.Mdb_Stock = QStringLiteral("BRELANCO.MDB");
        g.Mdb_Prod = QStringLiteral("PROD.MDB");
        g.Mdb_Achat = QStringLiteral("ACHAT.MDB");
        g.DB_Stock = stock;
        g.DB_Prod = prod;
        g.DB_Achat = achat;
        g.DB_Loc = loc;
        g.RS_Gam = prod->OpenRecordset(QStringLiteral("TGAM"), db::dbOpenTable);
        g.RS_Gam->setIndex(QStringLiteral("PrimaryKey"));
        articles::Ouvre_Stock();

        office::setMessageCounting(true);
        wordApp = word::Application::create();
        word::Document doc = wordApp.Documents().Add();
        auto sel = wordApp.Selection();
        sel.TypeText(QStringLiteral("Devis"));
        auto table = [&](int rows, int cols) {
            sel.EndKey(word::wdStory);
            sel.TypeParagraph();
            sel.TypeParagraph();
            sel.MoveLeft(word::wdCharacter, 1);
            return doc.Tables().Add(sel.Range(), rows, cols);
        };
        const int n = int(colonnes().size());
        table(1, n).setTexts({colonnes()});
        word::Table entete = table(1, n);
        for (int c = 1; c <= n; ++c) {
            entete.Cell(1, c).Select();
            sel.Collapse(word::wdCollapseStart);
            doc.Bookmarks().Add(colonnes()[c - 1]);
        }
        for (int t = 0; t < kTables; ++t) {
            QVector<QStringList> lignes;
            for (int i = 0; i < kLinesPerTable; ++i)
                lignes << ligne(t, i);
            table(kLinesPerTable, n).setTexts(lignes);
        }
        word::Table tot = table(int(totaux().size()), 2);
        QVector<QStringList> libelles;
        for (const QString& s : totaux())
            libelles << QStringList{s, QString()};
        tot.setTexts(libelles);
        for (int r = 1; r <= totaux().size(); ++r) {
            tot.Cell(r, 2).Select();
            sel.Collapse(word::wdCollapseStart);
            doc.Bookmarks().Add(totaux()[r - 1]);
        }
        // The quote as a user has it before adjusting it: totalled once.
        composition::EntreeRecalcul e;
        e.wordApp = wordApp;
        e.doc = doc;
        e.col = carte();
        e.tauxDossier = QStringLiteral("20");
        e.loc = loc;
        e.stock = stock;
        e.prod = prod;
        e.achat = achat;
        composition::Recalcul(e).lance();
        texte = path("DEVIS.odt");
        doc.SaveAs(texte);
        doc.Close(word::wdDoNotSaveChanges);
    }
};

Suite& suite()
{
    static Suite s;
    return s;
}

std::map<QString, int> carte()
{
    std::map<QString, int> m;
    for (int i = 0; i < colonnes().size(); ++i)
        m[colonnes()[i]] = i + 1;
    return m;
}

void BM_ForcedAmountOn500Lines(benchmark::State& state)
{
    Suite& s = suite();
    composition::FCOMPO compo(nullptr, composition::Contexte{});
    compo.Obj_Word = s.wordApp;
    if (kxbench::shownOffice())
        G_WORD::createGlWord();
    kxbench::UntilIdle idle(s.wordApp.processId());
    QVector<double> ms;
    quint64 messages = 0;
    double phases = 0;
    int copie = 0;
    const double memory = kxbench::startMemory();
    for (auto _ : state) {
        state.PauseTiming();
        const QString fichier = s.path("COPIE") + QString::number(++copie) + QStringLiteral(".odt");
        QFile::copy(s.texte, fichier);
        word::Document doc = s.wordApp.Documents().Open(fichier);
        composition::EntreeRecalcul e;
        e.wordApp = s.wordApp;
        e.doc = doc;
        e.col = carte();
        e.tauxDossier = QStringLiteral("20");
        e.tarMat = 1;
        e.tarMO = 0;
        e.modeAjust = composition::AjustMontantForce;
        e.mtForce = QStringLiteral("123 456,78");
        e.loc = s.loc;
        e.stock = s.stock;
        e.prod = s.prod;
        e.achat = s.achat;
        kxbench::showAsProgram(compo);
        {
            // The opening's layout is done before the run starts.
            kxbench::UntilIdle opening(s.wordApp.processId());
            opening.start();
            opening.waitIdle();
        }
        state.ResumeTiming();

        idle.start();
        const quint64 avant = office::messagesSent();
        QElapsedTimer clock;
        clock.start();
        composition::Recalcul run(e);
        {
            run.ajustement = [&](composition::Recalcul& r) {
                QElapsedTimer h;
                h.start();
                compo.Ajuste_Lignes(r);
                phases += h.nsecsElapsed() / 1e6;
            };
            run.articlesFabriques = [&](composition::Recalcul& r) {
                QElapsedTimer h;
                h.start();
                compo.Regle_Fabriques(r);
                phases += h.nsecsElapsed() / 1e6;
            };
        }
        if (run.lance() != composition::FinRecalcul::Complet)
            state.SkipWithError("the run did not complete");
        ms << clock.nsecsElapsed() / 1e6;
        messages += office::messagesSent() - avant;

        state.PauseTiming();
        idle.waitIdle();
        doc.Close(word::wdDoNotSaveChanges);
        QFile::remove(fichier);
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.isEmpty())
        state.counters["median_ms"] = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    idle.report(state);
    state.counters["adjust_ms"] = benchmark::Counter(phases, benchmark::Counter::kAvgIterations);
    state.counters["msgs"] = benchmark::Counter(double(messages), benchmark::Counter::kAvgIterations);
    state.counters["memory_growth_mb"] = kxbench::memoryGrowth(memory);
    state.counters["boxes"] = benchmark::Counter(double(boites->vues), benchmark::Counter::kAvgIterations);
    if (boites->vues)
        std::fprintf(stderr, "%s\n", qPrintable(boites->textes.join(QStringLiteral(" | "))));
}
BENCHMARK(BM_ForcedAmountOn500Lines)->Name(kxbench::modeName("BM_ForcedAmountOn500Lines"))->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    kxbench::chooseOfficeMode();
    return kxbench::run<QApplication>(
        argc, argv,
        [] {
            auto b = std::make_unique<BoitesComptees>();
            boites = b.get();
            ui::installDialogs(std::move(b));
            suite();  // made before the clock runs
        },
        [] {
            if (auto p = office::Process::running(office::App::Writer))
                p->terminate();
        });
}
