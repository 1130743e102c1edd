// The issued-quotes report of 500 quotes to preview, as the user asks for it: the report viewer
// activated on the request (model file read, the work database opened, the records read with
// their groups and sums, every page laid out and drawn into the preview). Reports the time and
// the memory growth of the case (memory_mb).
#include "services/F_RPT.h"
#include "services/report_request.h"

#include "../common/main.h"
#include "../common/memory.h"
#include "data/databases.h"
#include "platform/db/db.h"
#include "platform/sys/system.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int Quotes = 500;

// The confirmation answered Yes, as the user does.
class AnswerYes final : public ui::DialogService {
public:
    int showMessage(const ui::MessageBoxRequest&) override { return ui::vbYes; }
    std::optional<QString> askText(const ui::InputBoxRequest&) override { return std::nullopt; }
};

// Built on the first call and kept for the run: both statics are initialised once, so later calls
// return the same path without inserting again.
const QString& workDatabase()
{
    // Must stay declared before path, whose initialiser writes into this folder; being static, the
    // folder lasts until the program exits.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = QDir(dir.path()).filePath(QStringLiteral("BDLOC.MDB"));
        auto base = data::createWorkDatabase(p);
        db::Transaction t(*base);
        const char* companies[] = {"DUR", "CAR", "ATL"};
        const char* salesmen[] = {"JD", "ML", "PB", "SR"};
        // Rows go in pairs per NUMDOSS: i = 6 and 7 both give 1003, with NUMDEV 0 and 1. One row
        // in five has NUMAFF and DATAFF, the others null. DATDEV wraps after 330 days, so it stays
        // before the DATAFF of 1 December.
        for (int i = 0; i < Quotes; ++i)
            base->Execute(QStringLiteral("INSERT INTO TMP_RENTA (SOC, NUMDOSS, NUMDEV, DATDEV, MONTANT, CLIENT, TYPE, CAL, RESUME, "
                                         "NUMAFF, DATAFF) VALUES (?, ?, ?, ?, ?, ?, 'POR', ?, ?, ?, ?)"),
                          0,
                          {QString::fromLatin1(companies[i % 3]), 1000 + i / 2, i % 2, QDate(2026, 1, 1).addDays(i % 330),
                           125.5 * (i % 40 + 1), QStringLiteral("CLI%1").arg(i % 57, 3, 10, QLatin1Char('0')),
                           QString::fromLatin1(salesmen[i % 4]), QStringLiteral("Portail coulissant motorisé n° %1").arg(i),
                           i % 5 ? QVariant() : QVariant(QStringLiteral("AF%1").arg(i)),
                           i % 5 ? QVariant() : QVariant(QDate(2026, 12, 1))});
        t.commit();
        base->Close();
        return p;
    }();
    return path;
}

void BM_IssuedQuotesPreview(benchmark::State& state)
{
    // Called ahead of the loop so that filling the database is not timed.
    const QString base = workDatabase();
    sys::setProgramFolder(QStringLiteral(KORVANEX_SOURCE_DIR "/tools/demo/reports"));
    // The previous dialog service is kept here and put back at the end.
    auto former = ui::installDialogs(std::make_unique<AnswerYes>());
    int pages = 0;
    double growth = 0;
    for (auto _ : state) {
        const double start = kxbench::startMemory();
        auto& e = services::Gl_Etat();
        e.Fichier = QStringLiteral("IMPRENTA.RPT");
        e.Base[1] = base;
        e.Mode = 0;
        auto* w = new services::F_RPT;
        w->Form_Activate();
        w->show();
        // Handles the events posted by show() while the clock still runs, so the drawing counts in
        // the time.
        QApplication::processEvents();
        pages = w->CRViewer91->pageCount();
        // Taken while the viewer is still open; each pass overwrites it, so memory_mb is the last
        // pass's growth.
        growth = kxbench::memoryGrowth(start);
        state.PauseTiming();
        w->close();
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // Also catches a run that never entered the loop, as pages starts at 0.
    if (pages < 2)
        state.SkipWithError("the report was not laid out on its pages");
    state.counters["pages"] = pages;
    state.counters["memory_mb"] = growth;
    ui::installDialogs(std::move(former));
    sys::setProgramFolder(QString());
}
BENCHMARK(BM_IssuedQuotesPreview)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The viewer is a widget, which needs a QApplication.
int main(int argc, char** argv)
{
    return kxbench::run<QApplication>(argc, argv);
}
