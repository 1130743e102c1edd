// The composition's tables, sub-totals and made articles on the demo suite, as the user runs them:
// the program starts on a demo suite written into a temporary folder, "E&diter" opens the first
// dossier's version in the composition, and each case runs the command itself on that text.
// Office messages are counted as well as timed ("msgs": messages per iteration, "median_ms": the
// median time of the measured part to its return, "idle_ms": to the moment the program and the
// office are both idle, "cpu_ms": the CPU of both over it, common/shown.h).
//
//   BM_SousTotal200        "Créer un sous total" on a table of 200 lines: the sums from one read
//                          of the table's cells, the row written, marked and split off. The
//                          sub-total is removed outside the clock.
//   BM_Sommes200Cellules   for comparison, the same sums read cell by cell (Lit_Cellule), the
//                          way the command read them before.
//   BM_ArticleFabrique     F5 on a made article of 3 levels and 60 components whose bill holds 10
//                          routing operations: 71 lines written through the row writer. The lines
//                          are removed outside the clock.
//
// Each case runs shown (the office on the display, the text shown and placed by "E&diter" as the
// program places it) or headless, as its name says:
//
//   KORVANEX_BENCH_SHOWN=1 DISPLAY=:17 build/bench/composition/bench_tables    (Xvfb + openbox)
//   build/bench/composition/bench_tables                                       (headless)
#include "../common/answers.h"
#include "../common/demo_program.h"
#include "../common/main.h"
#include "../common/office.h"
#include "../common/shown.h"
#include "app/APPLIDEV.h"
#include "composition/FCOMPO.h"
#include "composition/lines.h"
#include "data/rows.h"
#include "dossiers/FDEV.h"
#include "platform/office/counter.h"
#include "platform/office/office.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/word/word.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

struct Session {
    QTemporaryDir dir;
    kxbench::DemoSuite suite;
    QPointer<dossiers::FDEV> fdev;
    composition::FCOMPO* compo = nullptr;
    word::Table grand;   // the table of 200 lines

    Session()
    {
        kxbench::ensureApplication("bench_tables");
        // The user keeps the existing text and decomposes the made article.
        ui::installDialogs(std::make_unique<kxbench::Answers>(
            QStringList{QStringLiteral("conserver le texte existant"), QStringLiteral("décomposition")}));
        office::setMessageCounting(true);
        office::Process::shared(office::App::Writer)->setPinned(true);
        suite = kxbench::writeDemoSuite(dir.path() + QStringLiteral("/suite"));
        fdev = kxbench::openFirstDossier(suite);
        compo = kxbench::editer(*fdev);
        compo->Form_Activate();
        ajouteNomenclature();
        ajouteGrandTableau();
    }

    // A made article of three levels: 12 components (4 made), each made one 6 (2 made), each of
    // those 3 bought articles: 60 components; 2 operations on the head and one on each of the 8
    // made components: 10 operations.
    void ajouteNomenclature()
    {
        auto& a = app::applidev();
        data::RowWriter arti(*a.DB_Stock, QStringLiteral("TARTI"));
        data::RowWriter liens(*a.DB_Stock, QStringLiteral("TLIEN"));
        data::RowWriter gamme(*a.DB_Prod, QStringLiteral("TGAM"));
        auto article = [&](const QString& code, const char* type) {
            arti.add({{QStringLiteral("TARTI_CODART"), code}, {QStringLiteral("TARTI_LIBART"), QStringLiteral("Article ") + code},
                      {QStringLiteral("TARTI_Type"), QString::fromLatin1(type)}, {QStringLiteral("TARTI_UNST_LIB"), QStringLiteral("UN")},
                      {QStringLiteral("TARTI_PMP"), 10.0}, {QStringLiteral("TARTI_COEFFRG"), 20.0},
                      {QStringLiteral("TARTI_PVU1"), 15.0}, {QStringLiteral("TARTI_PVU2"), 14.0}});
        };
        int ordre = 0, achete = 0;
        auto lien = [&](const QString& pere, const QString& fils) {
            liens.add({{QStringLiteral("TLIEN_PERE"), pere}, {QStringLiteral("TLIEN_VARPERE"), QStringLiteral("00")},
                       {QStringLiteral("TLIEN_FILS"), fils}, {QStringLiteral("TLIEN_VARFILS"), QStringLiteral("00")},
                       {QStringLiteral("TLIEN_NUMORD"), ++ordre}, {QStringLiteral("TLIEN_QTEUNI"), 2.0}});
        };
        auto operation = [&](const QString& code, int numero, const char* section) {
            gamme.add({{QStringLiteral("TGAM_Codart"), code}, {QStringLiteral("TGAM_Vargam"), QStringLiteral("00")},
                       {QStringLiteral("TGAM_Numope"), numero}, {QStringLiteral("TGAM_CodSec"), QString::fromLatin1(section)},
                       {QStringLiteral("TGAM_Libope"), QStringLiteral("Opération %1").arg(numero)},
                       {QStringLiteral("TGAM_TmpPrep"), 0.5}, {QStringLiteral("TGAM_TmpPie"), 0.25}});
        };
        auto achat = [&](const QString& pere) {
            const QString code = QStringLiteral("BA%1").arg(++achete, 3, 10, QLatin1Char('0'));
            article(code, "A");
            lien(pere, code);
        };
        article(QStringLiteral("BENCH-F"), "F");
        operation(QStringLiteral("BENCH-F"), 1, "DEB");
        operation(QStringLiteral("BENCH-F"), 6, "SOU");
        for (int i = 1; i <= 4; ++i) {
            const QString sa = QStringLiteral("BSA%1").arg(i);
            article(sa, "F");
            lien(QStringLiteral("BENCH-F"), sa);
            operation(sa, 1, "SOU");
            for (int j = 1; j <= 2; ++j) {
                const QString sb = QStringLiteral("BSB%1%2").arg(i).arg(j);
                article(sb, "F");
                lien(sa, sb);
                operation(sb, 1, "PEI");
                for (int k = 0; k < 3; ++k)
                    achat(sb);
            }
            for (int k = 0; k < 4; ++k)
                achat(sa);
        }
        for (int k = 0; k < 8; ++k)
            achat(QStringLiteral("BENCH-F"));
    }

    // A table of 200 lines at the end of the text, in the model table's columns.
    void ajouteGrandTableau()
    {
        word::Document doc = compo->Doc_Compo;
        word::Selection sel = compo->Obj_Word.Selection();
        sel.EndKey(word::wdStory);
        sel.TypeParagraph();
        sel.TypeParagraph();
        sel.MoveLeft(word::wdCharacter, 1);
        grand = doc.Tables().Add(sel.Range(), 200, compo->Nb_Colonnes);
        QVector<QStringList> lignes;
        for (int i = 1; i <= 200; ++i) {
            QStringList l;
            for (int c = 0; c < compo->Nb_Colonnes; ++c) {
                const QString code = compo->Tab_Colonnes.value(c);
                if (code == QLatin1String("CODART"))
                    l << QStringLiteral("ART%1").arg(i, 3, 10, QLatin1Char('0'));
                else if (code == QLatin1String("MTNET") || code == QLatin1String("MTBRUT"))
                    l << composition::texteMasque(12.5 * i, composition::kMasqueMontant);
                else if (code == QLatin1String("QTE"))
                    l << QStringLiteral("2");
                else
                    l << QString();
            }
            lignes << l;
        }
        grand.setTexts(lignes);
    }

    // The first article table after the model table.
    word::Table tableArticles() const
    {
        word::Document doc = compo->Doc_Compo;
        word::Table modele = doc.Bookmarks().Item(QStringLiteral("CODART")).Range().Tables().Item(1);
        for (int i = 1; i < doc.Tables().Count(); ++i)
            if (doc.Tables().Item(i) == modele)
                return doc.Tables().Item(i + 1);
        throw std::runtime_error("article table");
    }
};

Session& session()
{
    static std::unique_ptr<Session> s;
    if (!s)
        s = std::make_unique<Session>();
    return *s;
}

struct Mesure {
    kxbench::Laps laps;
    kxbench::UntilIdle idle{session().compo->Obj_Word.processId()};
    quint64 messages = 0;
    quint64 depart = 0;
    Mesure()
    {
        // What came before (the set-up, the last case) is laid out before the first command.
        kxbench::UntilIdle avant(session().compo->Obj_Word.processId());
        avant.start();
        avant.waitIdle();
    }
    void debut()
    {
        idle.start();
        depart = office::messagesSent();
        laps.start();
    }
    // The command returned; its time until idle is taken outside the benchmark's clock.
    void fin(benchmark::State& state)
    {
        laps.stop();
        messages += office::messagesSent() - depart;
        state.PauseTiming();
        idle.waitIdle();
        state.ResumeTiming();
    }
    void rapport(benchmark::State& state)
    {
        laps.report(state);
        idle.report(state);
        state.counters["msgs"] = benchmark::Counter(double(messages), benchmark::Counter::kAvgIterations);
    }
};

void BM_SousTotal200(benchmark::State& state)
{
    Session& s = session();
    Mesure m;
    for (auto _ : state) {
        state.PauseTiming();
        s.grand.Cell(100, 1).Select();
        s.compo->Obj_Word.Selection().Collapse(word::wdCollapseStart);
        state.ResumeTiming();
        m.debut();
        s.compo->InsertSTOT();
        m.fin(state);
        state.PauseTiming();
        s.compo->Supprime_STOT();
        state.ResumeTiming();
    }
    m.rapport(state);
}
BENCHMARK(BM_SousTotal200)->Name(kxbench::modeName("BM_SousTotal200"))->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Sommes200Cellules(benchmark::State& state)
{
    Session& s = session();
    Mesure m;
    const int colonne = s.compo->col(QStringLiteral("MTNET"));
    for (auto _ : state) {
        state.PauseTiming();
        s.grand.Cell(100, 1).Select();
        s.compo->Obj_Word.Selection().Collapse(word::wdCollapseStart);
        state.ResumeTiming();
        m.debut();
        double somme = 0;
        for (int r = 1; r <= 200; ++r)
            somme += composition::nombreCellule(s.compo->Lit_Cellule(r, colonne).trimmed());
        benchmark::DoNotOptimize(somme);
        m.fin(state);
    }
    m.rapport(state);
}
BENCHMARK(BM_Sommes200Cellules)->Name(kxbench::modeName("BM_Sommes200Cellules"))->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ArticleFabrique(benchmark::State& state)
{
    Session& s = session();
    Mesure m;
    composition::FCOMPO* c = s.compo;
    for (auto _ : state) {
        state.PauseTiming();
        word::Table t = s.tableArticles();
        const int avant = t.Rows().Count();
        t.Cell(1, 1).Select();
        c->Obj_Word.Selection().Collapse(word::wdCollapseStart);
        c->CTX_CODART->setText(QStringLiteral("BENCH-F"));
        c->CTX_TPRO_LIB->setText(QStringLiteral("Ensemble de banc d'essai"));
        c->CTX_QTE->setText(QStringLiteral("1"));
        c->CTX_UNITE->setText(QStringLiteral("UN"));
        c->CTX_TYPE->setText(QStringLiteral("F"));
        c->CTX_TPRO_PU->setText(QStringLiteral("0"));
        state.ResumeTiming();
        m.debut();
        c->AjoutFin_Arti();
        m.fin(state);
        state.PauseTiming();
        const int apres = t.Rows().Count();
        if (apres - avant < 71)
            state.SkipWithError("the decomposition was not written whole");
        for (int r = apres; r > avant; --r)
            t.Rows().Item(r).Delete();
        state.ResumeTiming();
    }
    m.rapport(state);
}
BENCHMARK(BM_ArticleFabrique)->Name(kxbench::modeName("BM_ArticleFabrique"))->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    kxbench::chooseOfficeMode();
    return kxbench::runBenchmarks(argc, argv);
}
