// From "E&diter" in the dossier window to the composition ready for input, on the demo suite: the
// program starts on a demo suite written into a temporary folder (its Word models and texts made
// through the office), the first dossier's version gets a three-page text, and each iteration
// clicks "E&diter" (keeping the text), which opens the composition: the text opened in the word
// processor, its header filled, its column map read. The closing of each composition is outside
// the clock.
//
// BM_EditerWarm: the office already running (it stays from one iteration to the next).
// BM_EditerCold: the office ended before each iteration, so the click starts it.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/composition/bench_composition
#include "../common/answers.h"
#include "../common/demo_program.h"
#include "../common/main.h"
#include "composition/FCOMPO.h"
#include "dossiers/FDEV.h"
#include "platform/office/office.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/word/word.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

struct Session {
    QTemporaryDir dir;
    kxbench::DemoSuite suite;
    QPointer<dossiers::FDEV> fdev;
    // The office kept running between compositions, as when the user has another text open in it.
    std::shared_ptr<office::Process> office;
    bool warmed = false;

    Session()
    {
        kxbench::ensureApplication("bench_composition");
        // The user keeps the existing text.
        ui::installDialogs(std::make_unique<kxbench::Answers>(QStringList{QStringLiteral("conserver le texte existant")}));
        office = office::Process::shared(office::App::Writer);
        office->setPinned(true);
        suite = kxbench::writeDemoSuite(dir.path() + QStringLiteral("/suite"));
        growToThreePages();
        fdev = kxbench::openFirstDossier(suite);
    }

    QString textPath() const
    {
        return suite.layout.dataFolder + QStringLiteral("%1_%2.%3")
                                             .arg(suite.num, 5, 10, QLatin1Char('0'))
                                             .arg(suite.nseq, 2, 10, QLatin1Char('0'))
                                             .arg(suite.soc);
    }

    void growToThreePages()
    {
        word::Application app = word::Application::create();
        word::Document doc = app.Documents().Open(textPath());
        auto sel = app.Selection();
        sel.EndKey(word::wdStory);
        for (int i = 0; doc.pageCount() < 3 && i < 400; ++i) {
            sel.TypeParagraph();
            sel.TypeText(QStringLiteral("Description des travaux, ligne %1 du devis de démonstration.").arg(i));
        }
        if (doc.pageCount() != 3)
            throw std::runtime_error("three pages");
        doc.Save();
        doc.Close();
    }

    // One click on "E&diter"; the composition ready for input.
    composition::FCOMPO* editer() { return kxbench::editer(*fdev); }

    void fermer(composition::FCOMPO* c)
    {
        c->Doc_Compo.setSaved(true);
        c->Cmd_Close_Click();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

Session& session()
{
    static std::unique_ptr<Session> s;
    if (!s)
        s = std::make_unique<Session>();
    return *s;
}

void BM_EditerWarm(benchmark::State& state)
{
    Session& s = session();
    if (!s.office || !s.office->isAlive()) {
        s.office = office::Process::shared(office::App::Writer);
        s.office->setPinned(true);
    }
    if (!s.warmed) {
        s.fermer(s.editer());   // the office started, the caches of a first opening made
        s.warmed = true;
    }
    for (auto _ : state) {
        composition::FCOMPO* c = s.editer();
        state.PauseTiming();
        s.fermer(c);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditerWarm)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

void BM_EditerCold(benchmark::State& state)
{
    Session& s = session();
    for (auto _ : state) {
        state.PauseTiming();
        if (s.office)
            s.office->terminate();
        s.office.reset();
        s.warmed = false;
        if (auto p = office::Process::running(office::App::Writer))
            p->terminate();
        state.ResumeTiming();
        composition::FCOMPO* c = s.editer();
        state.PauseTiming();
        s.fermer(c);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditerCold)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Measured as the program runs: on a display, the office's text window shown and placed
    // (run it under xvfb-run without a display). On the offscreen platform the office runs
    // headless, where a window never takes its place and each placement waits for it in vain.
    kxbench::displayWhenThereIsOne();
    if (const int status = kxbench::runBenchmarks(argc, argv))
        return status;
    if (auto p = office::Process::running(office::App::Writer))
        p->terminate();
    return 0;
}
