// The pro-forma invoice of a three-page quote, as the user makes it with the office already running:
// the quote text opened, its header and totals read, its body copied without its totals, the invoice
// made from the model, filled, saved as the .PRF document and left open. Reports the time, the
// messages sent to the office (msgs) and the memory growth of the case (memory_mb).
#include "dossiers/FACPROF.h"

#include "../common/main.h"
#include "../common/memory.h"
#include "app/APPLIDEV.h"
#include "data/databases.h"
#include "data/rows.h"
#include "demo/demo_proforma.h"
#include "gword/G_WORD.h"
#include "platform/office/counter.h"
#include "platform/office/office.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/dialogs.h"
#include "platform/word/word.h"
#include "startup/documents.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Making the invoice anew each time it already exists.
class AnswerNo final : public ui::DialogService {
public:
    // Every message box gets the same answer, so no iteration stops to wait for a user.
    int showMessage(const ui::MessageBoxRequest&) override { return ui::vbNo; }
    std::optional<QString> askText(const ui::InputBoxRequest&) override { return std::nullopt; }
};

// Wraps the text in an RTF bookmark of that name. The text goes in as it stands, so special
// characters must already be RTF escapes. An empty text gives a bookmark that marks only a
// position, as for DEBTEXTE and FINTEXTE.
QByteArray mark(const char* name, const QByteArray& text)
{
    return QByteArray("{\\*\\bkmkstart ") + name + "}" + text + "{\\*\\bkmkend " + name + "}";
}

// A quote text of three pages: its header bookmarks, 130 lines of body, its totals' table.
void writeQuote(const QString& path)
{
    // The number 00042_03 agrees with the dossier 42 and sequence 3 added to the database, and
    // with the name of the file this text is saved under.
    QByteArray b = "\\pard Devis n " + mark("NUMDEV", "00042_03") + "\\par\\pard " + mark("RS", "Garage Dupont") + "\\par";
    b += "\\pard " + mark("ADR1", "12 rue des Lilas") + "\\par\\pard " + mark("ADR2", "") + "\\par\\pard " + mark("ADR3", "14000 CAEN") +
         "\\par\\pard " + mark("ADR4", "FRANCE") + "\\par\\pard Contact " + mark("CONTACT", "M. Dupont") + "\\par";
    // DEBTEXTE stands at the end of the subject line and FINTEXTE after the totals' table, so the
    // stretch between them holds the body and the totals too.
    b += "\\pard Objet : portail" + mark("DEBTEXTE", "") + "\\par\\pard\\par\\pard\\par";
    for (int i = 1; i <= 130; ++i)
        b += "\\pard Ligne " + QByteArray::number(i) + " du devis : portail coulissant motoris\\'e9 4 m, pose comprise\\par";
    // The amounts agree with each other: 12 250,50 less 250,50 is 12 000,00, the TDEV_MONTANT of
    // the version; 20 % of it is 2 400,00, which gives 14 400,00. They are written with a space
    // and a comma, as text that has to be read back into numbers.
    const std::pair<const char*, const char*> totals[] = {{"SMTBRUT", "12 250,50"}, {"SMTREM", "250,50"}, {"SMTNET", "12 000,00"},
                                                          {"STXTVA", "20,00"},      {"SMTTVA", "2 400,00"}, {"STTC", "14 400,00"}};
    // One table row per total: the name as plain text in the first cell, the value inside its
    // bookmark in the second.
    for (const auto& [name, value] : totals)
        b += QByteArray("\\trowd\\cellx4000\\cellx8000\\pard\\intbl ") + name + "\\cell " + mark(name, value) + "\\cell\\row";
    b += "\\pard " + mark("FINTEXTE", "") + "Bon pour accord\\par";
    const QString rtf = path + QStringLiteral(".rtf");
    QFile f(rtf);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The code page declared here gives the escape e9 in the body its meaning, é. The paper size
    // is A4 in twentieths of a point; another size would change the number of pages.
    f.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\paperw11906\\paperh16838 " + b + "}\n");
    // Closed before the office opens it, so that all the bytes are on disk by then.
    f.close();
    word::Application app = word::Application::create();
    word::Document doc = app.Documents().Open(rtf);
    // The office converts the RTF into a real Word document under the requested name. The RTF is
    // only a step on the way and is removed once its document is closed.
    doc.SaveAs(path, word::wdFormatDocument);
    doc.Close(word::wdDoNotSaveChanges);
    QFile::remove(rtf);
}

void BM_ProformaOfAThreePageQuote(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    auto base = data::createQuoteDatabase(folder + QStringLiteral("KORVANEX.MDB"));
    // One dossier with one version, so the first row of the form's list is the quote whose text is
    // written below.
    data::addRow(*base, QStringLiteral("TDOS"), {{QStringLiteral("TDOS_SOC"), QStringLiteral("ABC")}, {QStringLiteral("TDOS_NUMDOSS"), 42},
                                                 {QStringLiteral("TDOS_CLIENT"), QStringLiteral("DUPONT")}});
    data::addRow(*base, QStringLiteral("TDEV"), {{QStringLiteral("TDEV_SOC"), QStringLiteral("ABC")}, {QStringLiteral("TDEV_NUMDOSS"), 42},
                                                 {QStringLiteral("TDEV_NSEQ"), 3}, {QStringLiteral("TDEV_MONTANT"), 12000.0}});
    auto& a = app::applidev();
    a.Rep_Devis = folder;
    a.Mdb_Devis = QStringLiteral("KORVANEX.MDB");
    a.DB_Devis = base;
    a.Gl_TvaDef = 20;
    a.Gl_LibDev1 = QStringLiteral("EUR");
    a.Gl_LibDev2 = QStringLiteral("FRF");
    startup::Rep_GestDoc() = folder + QStringLiteral("DOC_KORVANEX");
    // The documents folder is created beforehand, under the temporary folder, so it disappears
    // with it.
    QDir().mkpath(startup::Rep_GestDoc());
    office::setMessageCounting(true);
    // The office is running: it is held for the whole case, as the user's open documents hold it.
    const auto office = office::Process::shared(office::App::Writer);
    office->setPinned(true);
    demo::writeProformaModel(folder);
    writeQuote(folder + QStringLiteral("00042_03.ABC"));
    G_WORD::createGlWord();
    auto former = ui::installDialogs(std::make_unique<AnswerNo>());

    auto* f = new dossiers::FACPROF;
    f->Form_Load();
    f->show();
    QApplication::processEvents();
    // Chooses the quote as a click on the first row would. It comes after the form is shown and
    // its events are handled, when the list is in place.
    f->DBG_ListeDOSS->SetActiveCell(1, 1);
    f->CTX_TXTVA->setText(QStringLiteral("20"));
    f->BXK_ImprDev->setChecked(true);
    quint64 messages = 0;
    double growth = 0;
    int pages = 0;
    for (auto _ : state) {
        const double start = kxbench::startMemory();
        // The counter runs for the whole process, so only the difference around the click belongs
        // to this case; the messages of the set-up and of the closing below are left out.
        const quint64 before = office::messagesSent();
        f->Cmd_Editer_Click();
        messages += office::messagesSent() - before;
        growth = kxbench::memoryGrowth(start);
        state.PauseTiming();
        if (f->Obj_Word.isNothing()) {
            state.SkipWithError("no invoice was made");
            break;
        }
        // Read before Quit, while the invoice is still open.
        pages = f->Obj_Word.ActiveDocument().pageCount();
        f->Obj_Word.Quit(word::wdDoNotSaveChanges);
        // An empty handle again, so that the check above cannot mistake this invoice for one made
        // by the next iteration.
        f->Obj_Word = word::Application();
        state.ResumeTiming();
    }
    // The sum is divided by the number of iterations: 300 messages over 3 iterations are reported
    // as 100.
    state.counters["msgs"] = benchmark::Counter(double(messages), benchmark::Counter::kAvgIterations);
    state.counters["memory_mb"] = growth;
    state.counters["pages"] = pages;
    // The form goes first, while the dialogs, the Word object and the database it was given still
    // stand. The program's own reference to the database is dropped before the database is closed.
    delete f;
    ui::installDialogs(std::move(former));
    G_WORD::releaseGlWord();
    a.DB_Devis.reset();
    base->Close();
}
BENCHMARK(BM_ProformaOfAThreePageQuote)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Set before anything else runs, so the setting is in place when the office is first asked
    // for.
    qputenv("KORVANEX_OFFICE_HEADLESS", "1");
    // The case leaves the office pinned, so it is ended explicitly here; when none is running the
    // pointer is null and nothing is done.
    return kxbench::run<QApplication>(argc, argv, {}, [] {
        if (auto p = office::Process::running(office::App::Writer))
            p->terminate();
    });
}
