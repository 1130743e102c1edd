// From "E&diter" in the dossier window to the composition ready for input, on the demo suite, as
// the user gets it: the program started on a demo suite written into a temporary folder (its Word
// models and texts made through the office), the main window shown, which starts the text office in
// the background as the program does; the first dossier's version has a three-page text; each
// iteration clicks "E&diter" (keeping the text), which opens the composition: the text opened in the
// word processor, shown and placed, its header filled, its column map read. The closing of each
// composition (the program's own "Fermer") is outside the clock. Nothing keeps the office running
// but the program itself.
//
// BM_EditerWarm: every opening once the office has warmed: opened, closed, opened again.
// BM_EditerFirst: the first opening right after start-up: the office started in the background
//                 when the main window showed, the click waits for what is left of its start.
// BM_EditerCold: the office ended before each click, as every opening was when the office ended
//                with the last text closed in it.
// "median_ms" is the median time of an opening.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/composition/bench_composition
#include "../common/answers.h"
#include "../common/demo_program.h"
#include "../common/main.h"
#include "../common/office.h"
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
    bool warmed = false;

    Session()
    {
        kxbench::ensureApplication("bench_composition");
        // The user keeps the existing text.
        ui::installDialogs(std::make_unique<kxbench::Answers>(QStringList{QStringLiteral("conserver le texte existant")}));
        suite = kxbench::writeDemoSuite(dir.path() + QStringLiteral("/suite"));
        growToThreePages();
        fdev = kxbench::openFirstDossier(suite);
        // The main window is up: the program starts its text office in the background.
        office::startInBackground(office::App::Writer);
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
        app.Quit();
    }

    // One click on "E&diter"; the composition ready for input.
    composition::FCOMPO* editer() { return kxbench::editer(*fdev); }

    // The user's "Fermer": the composition closes its text, the office stays as the program keeps it.
    void fermer(composition::FCOMPO* c)
    {
        c->Doc_Compo.setSaved(true);
        c->Cmd_Close_Click();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The program's text office ended, as the program's own end or a stop would leave it.
    static void endOffice()
    {
        if (auto p = office::Process::running(office::App::Writer))
            p->terminate();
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
    if (!s.warmed) {
        s.fermer(s.editer());   // the office warmed by a first opening
        s.warmed = true;
    }
    kxbench::Laps laps;
    for (auto _ : state) {
        laps.start();
        composition::FCOMPO* c = s.editer();
        laps.stop();
        state.PauseTiming();
        s.fermer(c);
        state.ResumeTiming();
    }
    if (office::Process::running(office::App::Writer) == nullptr)
        state.SkipWithError("the office did not stay for the next text");
    laps.report(state);
}
BENCHMARK(BM_EditerWarm)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

void BM_EditerFirst(benchmark::State& state)
{
    Session& s = session();
    kxbench::Laps laps;
    for (auto _ : state) {
        state.PauseTiming();
        Session::endOffice();
        state.ResumeTiming();
        // The main window just shown: the office starting in the background, the user clicks.
        office::startInBackground(office::App::Writer);
        laps.start();
        composition::FCOMPO* c = s.editer();
        laps.stop();
        state.PauseTiming();
        s.fermer(c);
        state.ResumeTiming();
    }
    s.warmed = true;
    laps.report(state);
}
BENCHMARK(BM_EditerFirst)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_EditerCold(benchmark::State& state)
{
    Session& s = session();
    kxbench::Laps laps;
    for (auto _ : state) {
        state.PauseTiming();
        Session::endOffice();
        state.ResumeTiming();
        laps.start();
        composition::FCOMPO* c = s.editer();
        laps.stop();
        state.PauseTiming();
        s.fermer(c);
        state.ResumeTiming();
    }
    s.warmed = true;
    laps.report(state);
}
BENCHMARK(BM_EditerCold)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Measured as the program runs: on a display, the office's text window shown and placed
    // (run it under xvfb-run without a display). On the offscreen platform the office runs
    // headless, where a window never takes its place and each placement waits for it in vain.
    kxbench::displayWhenThereIsOne();
    if (const int status = kxbench::runBenchmarks(argc, argv))
        return status;
    office::endAll();
    return 0;
}
