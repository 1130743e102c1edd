// Cost of one command of the Word command object, each a round trip (or a few) to the office:
// typing, a character move, a bookmark test with go-to, reading the selection.
//
// Each case runs shown (the office on the display, the text shown and placed where the program
// places it, 20 calls each timed until the program and the office are both idle: "idle_ms" and
// "cpu_ms", common/shown.h) or headless (as many calls as Google Benchmark needs, to their return
// only), as its name says:
//
//   KORVANEX_BENCH_SHOWN=1 DISPLAY=:17 build/bench/gword/G_WORD_bench     (Xvfb + openbox)
//   build/bench/gword/G_WORD_bench                                        (headless)
#include "../common/main.h"
#include "../common/office.h"
#include "../common/shown_word.h"
#include "gword/G_WORD.h"

#include "platform/office/office.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace G_WORD;

namespace {

struct Session {
    GWORD g;
    WordApp w;
    Session()
    {
        office::Process::shared(office::App::Writer)->setPinned(true);
        g.W_CreationObjet(w);
        g.W_FichierNouveau(w);
        g.W_Insertion(w, QStringLiteral("Objet du devis"));
        g.W_CarGauche(w, 5, 1);
        g.W_EditionSignet(w, QStringLiteral("OBJET"));
        g.W_FinDocument(w);
        kxbench::showTextAsProgram(w);
        kxbench::waitOfficeIdle(w.processId());
    }
    // The measured calls of a case, timed until idle when shown.
    kxbench::Lap lap() { return kxbench::Lap(w.processId(), count); }
    kxbench::MessageCount count;
};

std::unique_ptr<Session>& sessionSlot()
{
    static std::unique_ptr<Session> s;
    return s;
}

Session& session()
{
    if (!sessionSlot())
        sessionSlot() = std::make_unique<Session>();
    return *sessionSlot();
}

void BM_W_Insertion(benchmark::State& state)
{
    Session& s = session();
    // One short line per call, as the quote's lines are typed.
    auto lap = s.lap();
    for (auto _ : state) {
        lap.start();
        s.g.W_Insertion(s.w, QStringLiteral("Ligne\r"));
        lap.stop(state, kxbench::shownOffice());
    }
    lap.report(state);
}
BENCHMARK(BM_W_Insertion)
    ->Name(kxbench::modeName("BM_W_Insertion"))
    ->Unit(benchmark::kMillisecond)
    ->Apply(kxbench::fixedWhenShown);

void BM_W_CarGauche(benchmark::State& state)
{
    Session& s = session();
    s.g.W_FinDocument(s.w);
    auto lap = s.lap();
    for (auto _ : state) {
        lap.start();
        s.g.W_CarGauche(s.w, 1, 0);
        s.g.W_CarDroite(s.w, 1, 0);
        lap.stop(state, kxbench::shownOffice());
    }
    lap.report(state);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_W_CarGauche)
    ->Name(kxbench::modeName("BM_W_CarGauche"))
    ->Unit(benchmark::kMillisecond)
    ->Apply(kxbench::fixedWhenShown);

void BM_W_Existe_Signet(benchmark::State& state)
{
    Session& s = session();
    auto lap = s.lap();
    for (auto _ : state) {
        lap.start();
        benchmark::DoNotOptimize(s.g.W_Existe_Signet(s.w, QStringLiteral("OBJET")));
        lap.stop(state, kxbench::shownOffice());
    }
    lap.report(state);
}
BENCHMARK(BM_W_Existe_Signet)
    ->Name(kxbench::modeName("BM_W_Existe_Signet"))
    ->Unit(benchmark::kMillisecond)
    ->Apply(kxbench::fixedWhenShown);

void BM_W_AffichagePage(benchmark::State& state)
{
    Session& s = session();
    auto lap = s.lap();
    for (auto _ : state) {
        lap.start();
        benchmark::DoNotOptimize(s.g.W_AffichagePage(s.w));
        lap.stop(state, kxbench::shownOffice());
    }
    lap.report(state);
}
BENCHMARK(BM_W_AffichagePage)
    ->Name(kxbench::modeName("BM_W_AffichagePage"))
    ->Unit(benchmark::kMillisecond)
    ->Apply(kxbench::fixedWhenShown);

void BM_W_SignetExistant_Absent(benchmark::State& state)
{
    Session& s = session();
    auto lap = s.lap();
    for (auto _ : state) {
        lap.start();
        benchmark::DoNotOptimize(s.g.W_SignetExistant(s.w, QStringLiteral("ABSENT")));
        lap.stop(state, kxbench::shownOffice());
    }
    lap.report(state);
}
BENCHMARK(BM_W_SignetExistant_Absent)
    ->Name(kxbench::modeName("BM_W_SignetExistant_Absent"))
    ->Unit(benchmark::kMillisecond)
    ->Apply(kxbench::fixedWhenShown);

void BM_W_LitTexte(benchmark::State& state)
{
    Session& s = session();
    s.g.W_Existe_Signet(s.w, QStringLiteral("OBJET"));
    auto lap = s.lap();
    for (auto _ : state) {
        lap.start();
        benchmark::DoNotOptimize(s.g.W_LitTexte(s.w));
        lap.stop(state, kxbench::shownOffice());
    }
    lap.report(state);
}
BENCHMARK(BM_W_LitTexte)
    ->Name(kxbench::modeName("BM_W_LitTexte"))
    ->Unit(benchmark::kMillisecond)
    ->Apply(kxbench::fixedWhenShown);

}  // namespace

int main(int argc, char** argv)
{
    kxbench::chooseOfficeMode();
    if (const int status = kxbench::runBenchmarks(argc, argv))
        return status;
    // Word is quit and the office ended while the program's objects still stand.
    if (sessionSlot()) {
        sessionSlot()->g.W_Quit(sessionSlot()->w);
        sessionSlot().reset();
    }
    office::Process::shared(office::App::Writer)->terminate();
    return 0;
}
