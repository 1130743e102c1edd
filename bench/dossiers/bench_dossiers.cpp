// The dossier window on a large suite: 100,000 dossiers with their versions, 2,000 customers. The
// clock runs from the window's opening (as the menu's click opens it) until its list is shown,
// then for the jump to the list's last row as a user drags the scroll bar to its end. Memory is
// the growth of the measured case alone. Times are wall-clock: the user waits for the window, not
// for the processor.
//
// The job cost statistics of a year: 50,000 finished jobs with their hours, orders, stock issues
// and invoices in the suite's sibling databases, computed as the statistics window computes them,
// their totals checked against the figures worked out from how the jobs were made.
#include "../common/main.h"
#include "../common/memory.h"
#include "data/databases.h"
#include "data/names.h"
#include "data/rows.h"
#include "dossiers/FDEV.h"
#include "dossiers/jobstats.h"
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

#include <algorithm>
#include <cmath>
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

// --- job statistics ----------------------------------------------------------------------------

constexpr int kJobs = 50000;
// Jobs of the year before, of the same kind, with costs of their own: not counted.
constexpr int kOtherJobs = 5000;

// What each job of the year is charged, before its division by its quantity: labour 2 h at 40
// and 1 h at 50; purchases 2 x 10 less 50 % and 1 x 5; a stock issue of 3 x 2 (an entry beside it
// counts nothing); one invoice of 200 (a pro-forma beside it counts nothing).
constexpr double kLabour = 2 * 40 + 1 * 50;
constexpr double kPurchases = 2 * 10 * 0.5 + 1 * 5;
constexpr double kStockIssues = 3 * 2;
constexpr double kInvoiced = 200;

QString jobNumber(int i) { return QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0')); }
// Whole quantities: a job's divisor is its quantity.
int jobQuantity(int i) { return 1 + i % 4; }

struct JobSuite {
    QTemporaryDir dir;
    db::DatabasePtr work, quote;
    dossiers::JobStatsFiles files;

    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    JobSuite()
    {
        work = data::createWorkDatabase(file("BDLOC.MDB"));
        quote = data::createQuoteDatabase(file("KORVANEX.MDB"));
        db::DatabasePtr com = data::createCommercialDatabase(file("COMMERC.MDB"));
        db::DatabasePtr prod = data::createProductionDatabase(file("PROD.MDB"));
        db::DatabasePtr achat = data::createPurchasingDatabase(file("ACHAT.MDB"));
        db::DatabasePtr stock = data::createStockDatabase(file("STOCK.MDB"));
        files = {file("COMMERC.MDB"), file("PROD.MDB"), file("ACHAT.MDB"), file("STOCK.MDB")};

        QVector<QVariantList> jobs, invoices, hours, orders, lines, moves;
        const QDate yearStart(2024, 1, 1);
        for (int i = 0; i < kJobs + kOtherJobs; ++i) {
            const QString num = jobNumber(i);
            const bool thisYear = i < kJobs;
            const QDate updated = thisYear ? yearStart.addDays(i % 366) : QDate(2023, 1 + i % 12, 1 + i % 28);
            jobs.append({num, QStringLiteral("Client %1").arg(i % 700), QDateTime(updated.addDays(-30 - i % 200), QTime()), jobQuantity(i),
                         QDateTime(updated, QTime(8 + i % 10, 0)), QStringLiteral("STD"), QStringLiteral("F")});
            invoices.append({QStringLiteral("F%1").arg(i, 6, 10, QLatin1Char('0')), num, kInvoiced});
            invoices.append({QStringLiteral("PF-%1").arg(i, 6, 10, QLatin1Char('0')), num, 999.0});
            hours.append({num, QStringLiteral("S1"), QStringLiteral("2")});
            hours.append({num, QStringLiteral("S2"), QStringLiteral("1")});
            const QString order = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
            orders.append({order, num});
            lines.append({order, 2.0, 10.0, 50.0, QStringLiteral("R1")});
            lines.append({order, 1.0, 5.0, 0.0, QStringLiteral("R2")});
            moves.append({num, 3.0, 2.0, QStringLiteral("S")});
            moves.append({num, 100.0, 1.0, QStringLiteral("E")});
        }
        {
            db::Transaction t(*com);
            data::insertRows(*com, QString(data::TAFF::Table),
                             {QString(data::TAFF::NUMAFF), QString(data::TAFF::NomClient), QString(data::TAFF::DatCrea),
                              QString(data::TAFF::QTE), QString(data::TAFF::DatMaj), QString(data::TAFF::TYPTRAV),
                              QString(data::TAFF::Etat)},
                             jobs);
            data::insertRows(*com, QString(data::TFAC::Table),
                             {QString(data::TFAC::NumFact), QString(data::TFAC::NumAff), QString(data::TFAC::MtHT)}, invoices);
            t.commit();
        }
        {
            db::Transaction t(*prod);
            data::insertRows(*prod, QString(data::TSEC::Table), {QString(data::TSEC::CODSEC), QString(data::TSEC::CoutHRevient)},
                             {{QStringLiteral("S1"), 40.0}, {QStringLiteral("S2"), 50.0}});
            data::insertRows(*prod, QString(data::THEU::Table),
                             {QString(data::THEU::NumAff), QString(data::THEU::CodSec), QString(data::THEU::NbrHRea)}, hours);
            t.commit();
        }
        {
            db::Transaction t(*achat);
            data::insertRows(*achat, QString(data::TCMD::Table), {QString(data::TCMD::NumCmde), QString(data::TCMD::NumAff)}, orders);
            data::insertRows(*achat, QString(data::TCMD_DETAIL::Table),
                             {QString(data::TCMD_DETAIL::NumCmde), QString(data::TCMD_DETAIL::Qte), QString(data::TCMD_DETAIL::PrixUnit),
                              QString(data::TCMD_DETAIL::PCRemise), QString(data::TCMD_DETAIL::RefFourn)},
                             lines);
            t.commit();
        }
        {
            db::Transaction t(*stock);
            data::insertRows(*stock, QString(data::TMVTS::Table),
                             {QString(data::TMVTS::IMP1), QString(data::TMVTS::QTE), QString(data::TMVTS::PU), QString(data::TMVTS::CODMVT)},
                             moves);
            t.commit();
        }
    }
};

JobSuite& jobSuite()
{
    static JobSuite s;
    return s;
}

bool near(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b)); }

// The year's statistics as the statistics window asks for them: the table it lists filled and the
// averages it shows, checked against the sums worked out job by job.
void BM_JobStatisticsOfAYear(benchmark::State& state)
{
    JobSuite& s = jobSuite();
    double perUnit = 0;
    for (int i = 0; i < kJobs; ++i)
        perUnit += 1.0 / jobQuantity(i);
    for (auto _ : state) {
        const dossiers::JobStatsTotals t =
            dossiers::computeJobStatistics(*s.work, *s.quote, QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("STD"), s.files);
        state.PauseTiming();
        if (t.jobs != kJobs)
            state.SkipWithError(qPrintable(QStringLiteral("%1 jobs listed, not %2").arg(t.jobs).arg(kJobs)));
        else if (!near(t.labour, kLabour * perUnit) || !near(t.purchases, kPurchases * perUnit) ||
                 !near(t.stockIssues, kStockIssues * perUnit) || !near(t.invoiced, kInvoiced * perUnit))
            state.SkipWithError("the totals are not the jobs' costs");
        else if (!near(t.averageMargin(), (kInvoiced - kLabour - kPurchases - kStockIssues) * perUnit / kJobs))
            state.SkipWithError("the average margin is not the jobs'");
        // The table the window lists: one row per job, the last job's values per unit.
        db::RecordsetPtr rs = s.work->OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE %2 = %3")
                .arg(QString(data::TMP_STATAFF::Table), QString(data::TMP_STATAFF::NumAff), db::quoteText(jobNumber(kJobs - 1))),
            db::dbOpenSnapshot);
        const double q = jobQuantity(kJobs - 1);
        if (rs->Eof() || !near(rs->value(QString(data::TMP_STATAFF::PDRMDO)).toDouble(), kLabour / q) ||
            !near(rs->value(QString(data::TMP_STATAFF::MTFACT)).toDouble(), kInvoiced / q) ||
            s.work->OpenRecordset(QString(data::TMP_STATAFF::Table))->RecordCount() != kJobs)
            state.SkipWithError("the statistics table does not list the year's jobs");
        state.ResumeTiming();
    }
}

void BM_DossierWindowShowsList(benchmark::State& state) { openDossierWindow(state, QString(), false); }
void BM_DossierWindowJumpToLastRow(benchmark::State& state) { openDossierWindow(state, QString(), true); }
// A salesman's workstation: the list holds the dossiers of that salesman only.
void BM_DossierWindowShowsSalesmanList(benchmark::State& state) { openDossierWindow(state, QStringLiteral("JD"), false); }

}  // namespace

BENCHMARK(BM_DossierWindowShowsList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DossierWindowJumpToLastRow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DossierWindowShowsSalesmanList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_JobStatisticsOfAYear)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    return kxbench::run<QApplication>(argc, argv, [] { suite(); });  // made before the clock runs
}
