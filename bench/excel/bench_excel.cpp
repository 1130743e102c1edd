// The composition's workbook link, on the demo suite, as the user meets it: the program starts on
// a demo suite written into a temporary folder, "E&diter" opens the composition on the first
// dossier's version, and the Excel folder holds a template that defines every name the
// composition writes.
//
// BM_TemplateToSheetList: Enter on the template in the panel's list, until the sheet list shows
//   the sheets of the dossier's new workbook: the spreadsheet started for the link, the workbook
//   made from the template and saved whole. The spreadsheet's office is running already (pinned);
//   the quote workbook is removed before each iteration, outside the clock.
// BM_NamedCells: Enter on the sheet in the sheet list, Excel already shown beside the composition:
//   the sheet activated and the quote's data written into its named cells.
// Each reports the office messages of an iteration ("messages") and the memory growth ("MB").
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/excel/bench_excel
#include "../common/answers.h"
#include "../common/demo_program.h"
#include "../common/main.h"
#include "../common/memory.h"
#include "../../tests/composition/workbook_fixture.h"

#include "app/APPLIDEV.h"
#include "composition/FCOMPO.h"
#include "dossiers/FDEV.h"
#include "platform/office/counter.h"
#include "platform/office/office.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

void enter(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

struct Session {
    QTemporaryDir dir;
    kxbench::DemoSuite suite;
    QPointer<dossiers::FDEV> fdev;
    composition::FCOMPO* compo = nullptr;
    std::shared_ptr<office::Process> writer, calc;
    QString excelFolder;

    Session()
    {
        kxbench::ensureApplication("bench_excel");
        // The user keeps the existing text and drops a workbook's changes; the question whether to
        // save the workbook is answered No without a word.
        ui::installDialogs(std::make_unique<kxbench::Answers>(
            QStringList{QStringLiteral("conserver le texte existant"), QStringLiteral("changement de classeur")},
            QStringList{QStringLiteral("enregistrer votre fichier Excel")}));
        office::setMessageCounting(true);
        writer = office::Process::shared(office::App::Writer);
        writer->setPinned(true);
        calc = office::Process::shared(office::App::Calc);
        calc->setPinned(true);
        suite = kxbench::writeDemoSuite(dir.path() + QStringLiteral("/suite"));
        kxtest::makeCalcTemplate(suite.layout.excelFolder + QStringLiteral("CALCUL.xlt"), kxtest::quoteCellNames());
        fdev = kxbench::openFirstDossier(suite);
        compo = kxbench::editer(*fdev);
        excelFolder = sys::toLocalPath(app::applidev().Gl_PathExcel);
    }

    // The panel open, no workbook, the quote workbook absent.
    void ready()
    {
        if (!compo->Gl_Excel.isNothing())
            compo->Cmd_FermerSheets_Click();
        QFile::remove(excelFolder + compo->classeurDevis(QStringLiteral("CALCUL")));
        compo->Calc_EXCEL();
        const auto found = compo->BXL_FICXLS->findItems(QStringLiteral("CALCUL"), Qt::MatchExactly);
        if (found.size() != 1)
            throw std::runtime_error("template not listed");
        compo->BXL_FICXLS->setCurrentItem(found.first());
    }
};

Session& session()
{
    static std::unique_ptr<Session> s;
    if (!s)
        s = std::make_unique<Session>();
    return *s;
}

void BM_TemplateToSheetList(benchmark::State& state)
{
    Session& s = session();
    double growth = 0;
    quint64 messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.ready();
        const double start = kxbench::startMemory();
        const quint64 before = office::messagesSent();
        state.ResumeTiming();
        enter(s.compo->BXL_FICXLS);
        state.PauseTiming();
        messages += office::messagesSent() - before;
        growth = std::max(growth, kxbench::memoryGrowth(start));
        if (s.compo->BXL_SHEETS->count() != 2 || !s.compo->Fl_NouveauClasseur)
            throw std::runtime_error("no sheet list");
        state.ResumeTiming();
    }
    state.counters["messages"] = double(messages) / double(state.iterations());
    state.counters["MB"] = growth;
}
BENCHMARK(BM_TemplateToSheetList)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

void BM_NamedCells(benchmark::State& state)
{
    Session& s = session();
    s.ready();
    enter(s.compo->BXL_FICXLS);
    s.compo->BXL_SHEETS->setCurrentRow(0);
    enter(s.compo->BXL_SHEETS);   // Excel shown and placed once, outside the clock
    double growth = 0;
    quint64 messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.compo->BXL_SHEETS->setCurrentRow(0);
        const double start = kxbench::startMemory();
        const quint64 before = office::messagesSent();
        state.ResumeTiming();
        enter(s.compo->BXL_SHEETS);
        state.PauseTiming();
        messages += office::messagesSent() - before;
        growth = std::max(growth, kxbench::memoryGrowth(start));
        state.ResumeTiming();
    }
    const QVariant numdev = s.compo->Gl_Excel.ActiveSheet().Range(QStringLiteral("NUMDEV")).Value();
    if (numdev.toString().isEmpty())
        throw std::runtime_error("named cells not written");
    state.counters["messages"] = double(messages) / double(state.iterations());
    state.counters["MB"] = growth;
}
BENCHMARK(BM_NamedCells)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Measured as the program runs: on a display, the spreadsheet's window shown and placed (run
    // it under xvfb-run without a display).
    kxbench::displayWhenThereIsOne();
    if (const int status = kxbench::runBenchmarks(argc, argv))
        return status;
    for (auto app : {office::App::Writer, office::App::Calc})
        if (auto p = office::Process::running(app))
            p->terminate();
    return 0;
}
