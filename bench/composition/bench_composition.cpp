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
#include "composition/FCOMPO.h"
#include "demo/demo_suite.h"
#include "dossiers/FDEV.h"
#include "dossiers/demotexts.h"
#include "platform/db/db.h"
#include "platform/office/office.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "platform/word/word.h"
#include "settings/modelmaker.h"
#include "app/APPLIDEV.h"
#include "startup/MENUDEV.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// The user's answers: keep the existing text; any other box is printed and answered OK.
class Answers : public ui::DialogService {
public:
    int showMessage(const ui::MessageBoxRequest& r) override
    {
        if (r.text.contains(QStringLiteral("conserver le texte existant")))
            return ui::vbYes;
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return (r.style & 7) == ui::vbYesNoCancel || (r.style & 7) == ui::vbYesNo ? ui::vbNo : ui::vbOK;
    }
    std::optional<QString> askText(const ui::InputBoxRequest&) override { return std::nullopt; }
};

struct Session {
    QTemporaryDir dir;
    demo::SuiteLayout layout;
    startup::MENUDEV* menu = nullptr;
    QPointer<dossiers::FDEV> fdev;
    QString soc;
    int num = 0, nseq = 0;
    // The office kept running between compositions, as when the user has another text open in it.
    std::shared_ptr<office::Process> office;
    bool warmed = false;

    Session()
    {
        static int argc = 1;
        static char name[] = "bench_composition";
        static char* argv[] = {name, nullptr};
        if (!qApp)
            new QApplication(argc, argv);
        ui::installDialogs(std::make_unique<Answers>());
        layout = demo::writeDemoSuite(dir.path() + QStringLiteral("/suite"));
        office = office::Process::shared(office::App::Writer);
        office->setPinned(true);
        {
            auto base = db::DBEngine::OpenDatabase(layout.databaseFile(4));
            QList<QPair<QString, QString>> types;
            auto rs = base->OpenRecordset(QStringLiteral("SELECT TTYP_CODE, TTYP_LIB FROM TTYP ORDER BY TTYP_CODE"), db::dbOpenSnapshot);
            for (; !rs->Eof(); rs->MoveNext())
                types.append({rs->value(0).toString(), rs->value(1).toString()});
            settings::writeQuoteModels(layout.dataFolder, types);
            dossiers::writeQuoteTexts(layout.dataFolder, *base);
            auto v = base->OpenRecordset(QStringLiteral("SELECT TDEV_SOC, TDEV_NUMDOSS, TDEV_NSEQ FROM TDEV ORDER BY TDEV_SOC, TDEV_NUMDOSS, TDEV_NSEQ"),
                                         db::dbOpenSnapshot);
            soc = v->value(0).toString();
            num = v->value(1).toInt();
            nseq = v->value(2).toInt();
        }
        growToThreePages();
        QDir::setCurrent(layout.workFolder);
        qputenv("MURALDIS_DRIVE_C", layout.driveC.toLocal8Bit());
        composition::registerFCOMPO();
        menu = new startup::MENUDEV;
        menu->Form_Load();
        menu->show();
        fdev = dossiers::openFDEV();
        if (!fdev->DBD_DOS->FindFirst(QStringLiteral("TDOS_SOC = '%1' AND TDOS_NUMDOSS = %2").arg(soc).arg(num)))
            throw std::runtime_error("dossier");
        QCoreApplication::processEvents();
    }

    QString textPath() const
    {
        return layout.dataFolder + QStringLiteral("%1_%2.%3").arg(num, 5, 10, QLatin1Char('0')).arg(nseq, 2, 10, QLatin1Char('0')).arg(soc);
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
    composition::FCOMPO* editer()
    {
        fdev->Cmd_DevEditer_Click();
        auto* c = qobject_cast<composition::FCOMPO*>(ui::findWindow(QStringLiteral("FCOMPO")));
        if (c == nullptr || !c->Fl_Init || c->Nom_Document.isEmpty())
            throw std::runtime_error("composition not ready");
        return c;
    }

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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("DISPLAY") ? "xcb" : "offscreen");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (auto p = office::Process::running(office::App::Writer))
        p->terminate();
    return 0;
}
