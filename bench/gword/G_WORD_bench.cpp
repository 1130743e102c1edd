// Cost of one command of the Word command object, each a round trip (or a few) to the office:
// typing, a character move, a bookmark test with go-to, reading the selection.
#include "../common/main.h"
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
    }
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
    for (auto _ : state)
        s.g.W_Insertion(s.w, QStringLiteral("Ligne\r"));
}
BENCHMARK(BM_W_Insertion)->Unit(benchmark::kMillisecond);

void BM_W_CarGauche(benchmark::State& state)
{
    Session& s = session();
    s.g.W_FinDocument(s.w);
    for (auto _ : state) {
        s.g.W_CarGauche(s.w, 1, 0);
        s.g.W_CarDroite(s.w, 1, 0);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_W_CarGauche)->Unit(benchmark::kMillisecond);

void BM_W_Existe_Signet(benchmark::State& state)
{
    Session& s = session();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.g.W_Existe_Signet(s.w, QStringLiteral("OBJET")));
}
BENCHMARK(BM_W_Existe_Signet)->Unit(benchmark::kMillisecond);

void BM_W_AffichagePage(benchmark::State& state)
{
    Session& s = session();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.g.W_AffichagePage(s.w));
}
BENCHMARK(BM_W_AffichagePage)->Unit(benchmark::kMillisecond);

void BM_W_SignetExistant_Absent(benchmark::State& state)
{
    Session& s = session();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.g.W_SignetExistant(s.w, QStringLiteral("ABSENT")));
}
BENCHMARK(BM_W_SignetExistant_Absent)->Unit(benchmark::kMillisecond);

void BM_W_LitTexte(benchmark::State& state)
{
    Session& s = session();
    s.g.W_Existe_Signet(s.w, QStringLiteral("OBJET"));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.g.W_LitTexte(s.w));
}
BENCHMARK(BM_W_LitTexte)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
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
