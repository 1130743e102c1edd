// The dossier window on a large suite: 100,000 dossiers with their versions, 2,000 customers. The
// clock runs from the window's opening (as the menu's click opens it) until its list is shown,
// then for the jump to the list's last row as a user drags the scroll bar to its end. Memory is
// the growth of the measured case alone.
#include "../common/main.h"
#include "../common/memory.h"
#include "data/databases.h"
#include "data/rows.h"
#include "dossiers/FDEV.h"
#include "app/context.h"
#include "platform/db/db.h"
#include "platform/ui/bound/boundgrid.h"
#include "services/G_SERV.h"
#include "app/APPLIDEV.h"
#include "startup/documents.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kDossiers = 100000;
constexpr int kCustomers = 2000;

struct Suite {
    QTemporaryDir dir;
    db::DatabasePtr quotes;
    db::DatabasePtr com;

    QString folder() const { return dir.path() + QLatin1Char('/'); }

    Suite()
    {
        quotes = data::createQuoteDatabase(folder() + QStringLiteral("KORVANEX.MDB"));
        com = data::createCommercialDatabase(folder() + QStringLiteral("COMMERC.MDB"));
        quotes->BeginTrans();
        for (const char* soc : {"ABC", "XYZ"})
            quotes->Execute(QStringLiteral("INSERT INTO TSOC (TSOC_CODE, TSOC_LIB, TSOC_NSEQ, TSOC_Desactive) VALUES (?, ?, ?, 0)"),
                            0, {QString::fromLatin1(soc), QStringLiteral("Société ") + QString::fromLatin1(soc), kDossiers});
        quotes->Execute(QStringLiteral("INSERT INTO TTYP (TTYP_CODE, TTYP_LIB, TTYP_Desactive) VALUES ('STD', 'Standard', 0)"));
        quotes->Execute(QStringLiteral("INSERT INTO TPAR (TPAR_LIBUSER1) VALUES ('Délai')"));
        for (int n = 1; n <= 15; ++n)
            quotes->Execute(QStringLiteral("UPDATE TPAR SET TPAR_USER%1_LNG = 0, TPAR_USER%1_DEC = 0").arg(n));
        for (int i = 0; i < kDossiers; ++i) {
            const QString soc = i % 2 ? QStringLiteral("XYZ") : QStringLiteral("ABC");
            const int num = i / 2 + 1;
            const QString client = QStringLiteral("C%1").arg(i % kCustomers, 5, 10, QLatin1Char('0'));
            quotes->Execute(QStringLiteral("INSERT INTO TDOS (TDOS_SOC, TDOS_NUMDOSS, TDOS_CLIENT, TDOS_TYPE, TDOS_CAL, TDOS_RESUME) "
                                           "VALUES (?, ?, ?, 'STD', ?, ?)"),
                            0, {soc, num, client, i % 3 ? QStringLiteral("JD") : QStringLiteral("PM"),
                                QStringLiteral("Opération %1").arg(i)});
            for (int v = 0; v <= i % 2; ++v)
                quotes->Execute(QStringLiteral("INSERT INTO TDEV (TDEV_SOC, TDEV_NUMDOSS, TDEV_NSEQ, TDEV_DATE) VALUES (?, ?, ?, ?)"),
                                0, {soc, num, v, QDateTime(QDate(2020 + i % 5, 1 + i % 12, 1 + v), QTime())});
        }
        quotes->CommitTrans();
        com->BeginTrans();
        for (int c = 0; c < kCustomers; ++c)
            com->Execute(QStringLiteral("INSERT INTO TCLI (TCLI_CODE, TCLI_RS, TCLI_Valide, TCLI_Categ) VALUES (?, ?, -1, ?)"), 0,
                         {QStringLiteral("C%1").arg(c, 5, 10, QLatin1Char('0')), QStringLiteral("Client n° %1").arg(c),
                          QString(QChar(QLatin1Char('A' + c % 4)))});
        for (const char* cal : {"JD", "PM"})
            com->Execute(QStringLiteral("INSERT INTO TCAL (TCAL_CODE, TCAL_NOM) VALUES (?, ?)"), 0,
                         {QString::fromLatin1(cal), QString::fromLatin1(cal)});
        com->CommitTrans();
    }
};

Suite& suite()
{
    static Suite s;
    return s;
}

// The program's state as the start-up leaves it for the dossier window.
void prepareProgram(const QString& salesman)
{
    Suite& s = suite();
    app::resetApplidev();
    app::resetContexteDevis();
    services::setBeeper([] {});
    auto& a = app::applidev();
    a.Rep_Devis = s.folder();
    a.Mdb_Devis = QStringLiteral("KORVANEX.MDB");
    a.DB_Devis = s.quotes;
    a.Rep_Com = s.folder();
    a.Mdb_Com = QStringLiteral("COMMERC.MDB");
    a.DB_Com = s.com;
    a.RS_Cli = s.com->OpenRecordset(QStringLiteral("TCLI"), db::dbOpenTable);
    a.RS_Cli->setIndex(QStringLiteral("PrimaryKey"));
    a.Gl_TvaDef = 20;
    a.Gl_TarMatDef = QStringLiteral("V");
    a.Gl_TarMODef = QStringLiteral("V");
    a.Lib_Donnees = QStringLiteral("DONNEES");
    a.Gl_Cal = salesman;
    startup::Rep_GestDoc() = s.folder() + QStringLiteral("DOC_KORVANEX");
    QDir().mkpath(startup::Rep_GestDoc());
}

void closeProgram(dossiers::FDEV* w)
{
    delete w;
    QApplication::processEvents();
    app::applidev().RS_Cli.reset();
    app::resetApplidev();
}

// The list's row `row` shows the dossier `number` of company `company` (the list runs by company,
// then by dossier number downwards).
bool rowShows(ui::BoundGrid* grid, int row, const QString& company, int number)
{
    bool hasCompany = false, hasNumber = false;
    QAbstractItemModel* m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        QString text = m->index(row, c).data().toString();
        text.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
        hasCompany = hasCompany || text == company;
        hasNumber = hasNumber || text == QString::number(number);
    }
    return hasCompany && hasNumber;
}

// Dossiers of the list: every dossier, or a salesman's ("JD" has two dossiers in three).
int expectedRows(const QString& salesman) { return salesman.isEmpty() ? kDossiers : kDossiers - (kDossiers + 2) / 3; }

// Opens the window and waits until its list is painted; then drags the list's scroll bar to the
// end until its last row is painted.
void openDossierWindow(benchmark::State& state, const QString& salesman, bool jumpToEnd)
{
    double growth = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepareProgram(salesman);
        kxtest::ScriptedDialogs boxes;
        const double start = kxbench::startMemory();
        if (!jumpToEnd)
            state.ResumeTiming();
        dossiers::FDEV* w = dossiers::openFDEV();
        QApplication::processEvents();
        ui::BoundGrid* grid = w->DBG_ListeDOSS;
        if (jumpToEnd) {
            state.ResumeTiming();
            QScrollBar* bar = grid->verticalScrollBar();
            int guard = 0;
            do {
                bar->setValue(bar->maximum());
                QApplication::processEvents();
            } while (grid->model()->canFetchMore({}) && guard++ < kDossiers);
            // The bar's end after the last fetch: the last row is painted.
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            const int last = grid->model()->rowCount() - 1;
            if (grid->rowAt(grid->viewport()->height() - 2) != last)
                state.SkipWithError("the last row is not shown");
            else if (!rowShows(grid, last, QStringLiteral("XYZ"), 1))
                state.SkipWithError("the last row does not show the company's first dossier");
        }
        state.PauseTiming();
        growth = std::max(growth, kxbench::memoryGrowth(start));
        rows = grid->totalRows();
        if (rows != expectedRows(salesman))
            state.SkipWithError(qPrintable(QStringLiteral("the list holds %1 dossiers, not %2").arg(rows).arg(expectedRows(salesman))));
        else if (!rowShows(grid, 0, QStringLiteral("ABC"), kDossiers / 2))
            state.SkipWithError("the first row does not show the company's last dossier");
        if (!boxes.recorded().empty())
            state.SkipWithError(qPrintable(QStringLiteral("a message box came: ") + boxes.recorded().front().text));
        closeProgram(w);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["growth_mb"] = growth;
}

void BM_DossierWindowShowsList(benchmark::State& state) { openDossierWindow(state, QString(), false); }
void BM_DossierWindowJumpToLastRow(benchmark::State& state) { openDossierWindow(state, QString(), true); }
// A salesman's workstation: the list holds the dossiers of that salesman only.
void BM_DossierWindowShowsSalesmanList(benchmark::State& state) { openDossierWindow(state, QStringLiteral("JD"), false); }

}  // namespace

BENCHMARK(BM_DossierWindowShowsList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DossierWindowJumpToLastRow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DossierWindowShowsSalesmanList)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return kxbench::run<QApplication>(argc, argv, [] { suite(); });  // made before the clock runs
}
