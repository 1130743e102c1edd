// The follow-up on a large suite: 100,000 dossiers with their versions (20,000 of them due for a
// reminder), 50,000 jobs with their hours, orders, stock issues and invoices. Each clock runs what
// the user waits for: the reminders window from its opening until its list is painted; the
// issued-quotes print of one year from the window's loading (its job recordsets opened) until the
// table is handed to the report; the job statistics of one year from the computation until the
// statistics window's list is painted. Memory is the growth of the measured case alone.
#include "../common/main.h"
#include "../common/memory.h"
#include "app/APPLIDEV.h"
#include "app/context.h"
#include "customers/FREL.h"
#include "customers/FRENTA.h"
#include "customers/followup.h"
#include "data/databases.h"
#include "dossiers/FLSTAFF.h"
#include "platform/db/db.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The sizes are tied together by the loops below. Dossier i alternates between ABC and XYZ and
// takes number i / 2 + 1, so each of the two gets numbers 1 to 50,000. Job j belongs to dossier i
// = 2j, so kJobs may not exceed half of kDossiers, or jobs would point at dossiers that do not
// exist. Every fifth dossier can be due, which gives exactly 20,000; a higher kDueReminders alone
// would add none.
constexpr int kDossiers = 100000;
constexpr int kDueReminders = 20000;
constexpr int kJobs = 50000;
constexpr int kCustomers = 2000;

struct Suite {
    // Declared before the databases because members are destroyed in reverse order: the suite lets
    // go of its database pointers before the folder and its files are deleted.
    QTemporaryDir dir;
    db::DatabasePtr quotes, com, prod, achat, stock, work;
    int versions = 0;

    // The slash at the end is needed: file names are appended directly here, and prepareProgram
    // hands the same string to the program as its directories.
    QString folder() const { return dir.path() + QLatin1Char('/'); }

    // Creates the six files, then fills five of them, each inside one transaction so that its rows
    // are committed together and not one by one. The work database is only created. No random
    // values are used: every row derives from its loop index, so two runs differ only by the
    // reminder dates, which count from today.
    Suite()
    {
        quotes = data::createQuoteDatabase(folder() + QStringLiteral("KORVANEX.MDB"));
        com = data::createCommercialDatabase(folder() + QStringLiteral("COMMERC.MDB"));
        prod = data::createProductionDatabase(folder() + QStringLiteral("PROD.MDB"));
        achat = data::createPurchasingDatabase(folder() + QStringLiteral("ACHAT.MDB"));
        stock = data::createStockDatabase(folder() + QStringLiteral("STOCK.MDB"));
        work = data::createWorkDatabase(folder() + QStringLiteral("BDLOC.MDB"));
        const QDate today = QDate::currentDate();
        quotes->BeginTrans();
        // STD is the one type in the suite: the dossiers and the jobs carry it, and the statistics
        // case asks for it.
        quotes->Execute(QStringLiteral("INSERT INTO TTYP (TTYP_CODE, TTYP_LIB, TTYP_Desactive) VALUES ('STD', 'Standard', 0)"));
        quotes->Execute(QStringLiteral("INSERT INTO TPAR (TPAR_LIBUSER1) VALUES ('Délai')"));
        int due = 0;
        for (int i = 0; i < kDossiers; ++i) {
            const QString soc = i % 2 ? QStringLiteral("XYZ") : QStringLiteral("ABC");
            const int num = i / 2 + 1;
            // Padded to five digits, as in C00042, exactly as the customer loop below builds
            // TCLI_CODE. The two formats must stay the same or dossiers lose their customer.
            const QString client = QStringLiteral("C%1").arg(i % kCustomers, 5, 10, QLatin1Char('0'));
            quotes->Execute(QStringLiteral("INSERT INTO TDOS (TDOS_SOC, TDOS_NUMDOSS, TDOS_CLIENT, TDOS_TYPE, TDOS_CAL, TDOS_RESUME, "
                                           "TDOS_CONTACT) VALUES (?, ?, ?, 'STD', ?, ?, ?)"),
                            0, {soc, num, client, i % 3 ? QStringLiteral("JD") : QStringLiteral("PM"),
                                QStringLiteral("Opération %1").arg(i), QStringLiteral("Contact %1").arg(i % 3)});
            // Even dossiers have the single version 0, odd ones versions 0 and 1, which makes
            // 150,000 versions in all. Only the last version can carry a reminder date, so a
            // dossier is due at most once.
            const int last = i % 2;
            for (int v = 0; v <= last; ++v) {
                // Every fifth dossier's last version is due; the others have none or a later one.
                QVariant datrel;
                if (v == last && i % 5 == 0 && due < kDueReminders) {
                    // Reminders are spread from today back to 295 days ago, since i is a multiple
                    // of 5 here: dossier 0 is due today, dossier 305 five days ago. A date without
                    // a time becomes midnight.
                    datrel = QDateTime(today.addDays(-(i % 300)), QTime());
                    ++due;
                } else if (v == last && i % 5 == 1) {
                    // A date ahead of today: these rows have a reminder that must not count as
                    // due, unlike the remaining ones, whose date stays null.
                    datrel = QDateTime(today.addDays(30), QTime());
                }
                // The quote date cycles through the years 2020 to 2024, the twelve months and day
                // 1 or 2, so it is always valid. Dossier 7, version 1, is dated 2 August 2022. The
                // year 2024 gets the dossiers with i % 5 == 4: 20,000 dossiers with 30,000
                // versions.
                quotes->Execute(QStringLiteral("INSERT INTO TDEV (TDEV_SOC, TDEV_NUMDOSS, TDEV_NSEQ, TDEV_DATE, TDEV_DATREL, TDEV_MONTANT) "
                                               "VALUES (?, ?, ?, ?, ?, ?)"),
                                0, {soc, num, v, QDateTime(QDate(2020 + i % 5, 1 + i % 12, 1 + v), QTime()), datrel, 1000.0 + i});
                ++versions;
            }
        }
        quotes->CommitTrans();

        com->BeginTrans();
        for (int c = 0; c < kCustomers; ++c) {
            const QString code = QStringLiteral("C%1").arg(c, 5, 10, QLatin1Char('0'));
            com->Execute(QStringLiteral("INSERT INTO TCLI (TCLI_CODE, TCLI_RS, TCLI_Valide, TCLI_Categ) VALUES (?, ?, -1, ?)"), 0,
                         {code, QStringLiteral("Client n° %1").arg(c), QString(QChar(QLatin1Char('A' + c % 4)))});
            // Names run from Contact 0 to Contact 2, the same three that the dossiers take from i
            // % 3, so each dossier's contact exists under its customer and has a mail address to
            // show. The reminders case checks that address.
            for (int k = 0; k < 3; ++k)
                com->Execute(QStringLiteral("INSERT INTO TCLI_CONTACT (TCLI_CONTACT_CodCli, TCLI_CONTACT_Num, TCLI_Contact_Nom, "
                                            "TCLI_CONTACT_Tel, TCLI_CONTACT_mail) VALUES (?, ?, ?, ?, ?)"),
                             0, {code, k + 1, QStringLiteral("Contact %1").arg(k), QStringLiteral("01020304%1").arg(k),
                                 QStringLiteral("contact%1@client.fr").arg(k)});
        }
        // The two codes used in TDOS_CAL above, so that both can be resolved to a name.
        for (const char* cal : {"JD", "PM"})
            com->Execute(QStringLiteral("INSERT INTO TCAL (TCAL_CODE, TCAL_NOM) VALUES (?, ?)"), 0,
                         {QString::fromLatin1(cal), QString::fromLatin1(cal)});
        // Jobs of one year (2024), each from a dossier: the job's quote number begins with the key.
        for (int j = 0; j < kJobs; ++j) {
            const int i = j * 2;   // every other dossier became a job
            const QString soc = i % 2 ? QStringLiteral("XYZ") : QStringLiteral("ABC");
            // For j = 3, i is 6 and the key is that of ABC number 4, the number given to dossier 6
            // above. It is built with the program's own dossierKey so that it keeps the form the
            // program searches for.
            const QString key = customers::dossierKey(soc, i / 2 + 1) + QStringLiteral("-01");
            const QString job = QStringLiteral("A%1").arg(j, 6, 10, QLatin1Char('0'));
            // 2024 is a leap year: the remainder runs from 0 to 365, which reaches 31 December and
            // stays inside the year that the cases ask for.
            const QDateTime maj(QDate(2024, 1, 1).addDays(j % 366), QTime());
            com->Execute(QStringLiteral("INSERT INTO TAFF (TAFF_NUMAFF, TAFF_NUMDEV, TAFF_NomClient, TAFF_DatCrea, TAFF_QTE, "
                                        "TAFF_DatMaj, TAFF_TYPTRAV, TAFF_Etat) VALUES (?, ?, ?, ?, ?, ?, 'STD', 'F')"),
                         0, {job, key, QStringLiteral("Client %1").arg(j % kCustomers), maj, double(1 + j % 4), maj});
            // Some dossiers without a job of the first table have one in the second.
            if (j % 10 == 0)
                com->Execute(QStringLiteral("INSERT INTO TAFS (TAFS_NUMAFF, TAFS_NUMDEV, TAFS_DATCREA) VALUES (?, ?, ?)"), 0,
                             {QStringLiteral("S%1").arg(j, 6, 10, QLatin1Char('0')),
                              customers::dossierKey(QStringLiteral("XYZ"), i / 2 + 1) + QStringLiteral("-02"), maj});
            // One invoice per job, between 2,000 and 2,099, so every job has an amount to set
            // against its costs.
            com->Execute(QStringLiteral("INSERT INTO TFAC (TFAC_NumFact, TFAC_NumAff, TFAC_MtHT) VALUES (?, ?, ?)"), 0,
                         {QStringLiteral("F%1").arg(j, 7, 10, QLatin1Char('0')), job, 2000.0 + j % 100});
        }
        com->CommitTrans();

        prod->BeginTrans();
        // Sections S0 to S19 with rates from 30 to 49. The hours below take their section modulo
        // 20, so each one finds its rate; the two numbers must change together.
        for (int s = 0; s < 20; ++s)
            prod->Execute(QStringLiteral("INSERT INTO TSEC (TSEC_CODSEC, TSEC_CoutHRevient) VALUES (?, ?)"), 0,
                          {QStringLiteral("S%1").arg(s), 30.0 + s});
        // Two entries per job in neighbouring sections, the hours written as text. Job 19 gets 6
        // hours in S19 at 49 and 7 hours in S0 at 30.
        for (int j = 0; j < kJobs; ++j)
            for (int h = 0; h < 2; ++h)
                prod->Execute(QStringLiteral("INSERT INTO THEU (THEU_NumAff, THEU_CodSec, THEU_NbrHRea) VALUES (?, ?, ?)"), 0,
                              {QStringLiteral("A%1").arg(j, 6, 10, QLatin1Char('0')), QStringLiteral("S%1").arg((j + h) % 20),
                               QString::number(1 + (j + h) % 7)});
        prod->CommitTrans();
        achat->BeginTrans();
        for (int j = 0; j < kJobs; ++j) {
            const QString cmd = QStringLiteral("K%1").arg(j, 7, 10, QLatin1Char('0'));
            achat->Execute(QStringLiteral("INSERT INTO TCMD (TCMD_NumCmde, TCMD_NumAff) VALUES (?, ?)"), 0,
                           {cmd, QStringLiteral("A%1").arg(j, 6, 10, QLatin1Char('0'))});
            // Two lines per order, with quantity 2 at 15 and at 16: 62 for each job before the 10
            // held in TCMD_DETAIL_PCRemise.
            for (int l = 0; l < 2; ++l)
                achat->Execute(QStringLiteral("INSERT INTO TCMD_DETAIL (TCMD_DETAIL_NumCmde, TCMD_DETAIL_Qte, TCMD_DETAIL_PrixUnit, "
                                              "TCMD_DETAIL_PCRemise, TCMD_DETAIL_RefFourn) VALUES (?, ?, ?, ?, ?)"),
                               0, {cmd, 2.0, 15.0 + l, 10.0, QStringLiteral("R%1").arg(l)});
        }
        achat->CommitTrans();
        stock->BeginTrans();
        // Each job gets one movement of code E and one of code S, with the same quantity and price
        // (3 at 4.5, or 13.5), so both codes are present for every job.
        for (int j = 0; j < kJobs; ++j)
            for (int m = 0; m < 2; ++m)
                stock->Execute(QStringLiteral("INSERT INTO TMVTS (TMVTS_IMP1, TMVTS_QTE, TMVTS_PU, TMVTS_CODMVT) VALUES (?, ?, ?, ?)"), 0,
                               {QStringLiteral("A%1").arg(j, 6, 10, QLatin1Char('0')), 3.0, 4.5, m ? QStringLiteral("S")
                                                                                                 : QStringLiteral("E")});
        stock->CommitTrans();
    }
};

// Built on the first call and shared by all the cases. main calls it before the benchmarks start,
// so filling the tables falls in no measured time.
Suite& suite()
{
    static Suite s;
    return s;
}

// Puts the program's global state back to the same start before each iteration. The resets come
// before the fields are set, as they would otherwise undo them. The file names must match those in
// Suite: production, purchasing and stock are given only by folder and name, while the other three
// are also handed over as open databases.
void prepareProgram()
{
    Suite& s = suite();
    app::resetApplidev();
    app::resetContexteDevis();
    // An empty beeper, so that no sound is made during a measurement.
    services::setBeeper([] {});
    auto& a = app::applidev();
    a.Rep_Devis = a.Rep_Com = a.Rep_Prod = a.Rep_Achat = a.Rep_Stock = s.folder();
    a.Mdb_Devis = QStringLiteral("KORVANEX.MDB");
    a.Mdb_Com = QStringLiteral("COMMERC.MDB");
    a.Mdb_Prod = QStringLiteral("PROD.MDB");
    a.Mdb_Achat = QStringLiteral("ACHAT.MDB");
    a.Mdb_Stock = QStringLiteral("STOCK.MDB");
    a.DB_Devis = s.quotes;
    a.DB_Com = s.com;
    a.DB_Loc = s.work;
    a.Lib_Donnees = QStringLiteral("DONNEES");
}

// The main window's task button, which the reminders window shows while it is open.
QWidget* mainWindow()
{
    // Created once and kept until the process ends, so every iteration works with the same main
    // window.
    static QWidget* main = [] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("MENUDEV"));
        auto* b = new QPushButton(w);
        b->setObjectName(QStringLiteral("CMD_M_RELA"));
        // Hidden at first, so that it appears only when the reminders window shows it.
        b->setVisible(false);
        ui::load(w);
        return w;
    }();
    return main;
}

void BM_RemindersListShows(benchmark::State& state)
{
    // Has to exist before the first FREL opens, and is made outside the loop so that its cost is
    // not counted.
    mainWindow();
    double growth = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepareProgram();
        kxtest::ScriptedDialogs boxes;
        // Read after the program is prepared, so the growth covers the window and its list but not
        // the set-up.
        const double start = kxbench::startMemory();
        state.ResumeTiming();
        auto* w = new customers::FREL;
        w->Form_Load();
        w->show();
        w->Form_Activate();
        // Handles the pending paint events while the clock still runs; without it the time would
        // end before the list is drawn.
        QApplication::processEvents();
        state.PauseTiming();
        // Keeps the largest growth of the iterations, since a later one may reuse memory that an
        // earlier one obtained.
        growth = std::max(growth, kxbench::memoryGrowth(start));
        rows = w->DBG_Liste->totalRows();
        // Guards the meaning of the time: a list whose contact details are missing would be
        // quicker but is not what the user waits for, so the case is reported as an error. An
        // unexpected message box is treated the same way below.
        if (w->cell(customers::FREL::ColMail, 1).isEmpty())
            state.SkipWithError("the contact of the first row is not shown");
        if (!boxes.recorded().empty())
            state.SkipWithError(qPrintable(QStringLiteral("a message box came: ") + boxes.recorded().front().text));
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["growth_mb"] = growth;
}

void BM_IssuedQuotesOfAYear(benchmark::State& state)
{
    double growth = 0;
    int rows = 0;
    int printed = 0;
    // Replaces the report by a counter, so the clock stops at the hand-over and no printing is
    // measured. The function refers to the local variable printed, so the former printer must be
    // put back before this case returns.
    const customers::ReportPrinter former = customers::installReportPrinter([&](const customers::ReportPrint&) { ++printed; });
    for (auto _ : state) {
        state.PauseTiming();
        prepareProgram();
        kxtest::ScriptedDialogs boxes;
        const double start = kxbench::startMemory();
        state.ResumeTiming();
        auto* w = new customers::FRENTA;
        w->Form_Load();
        // The window is loaded but not shown: this case times the computation and the hand-over,
        // not painting. Dates are typed day first.
        w->CTX_DATDEB->setText(QStringLiteral("01/01/2024"));
        w->CTX_DATFIN->setText(QStringLiteral("31/12/2024"));
        w->Cmd_Imprimer_Click(0);
        state.PauseTiming();
        growth = std::max(growth, kxbench::memoryGrowth(start));
        // The printed table is read back from the work database, which prepareProgram gave to the
        // program as DB_Loc. This happens with the clock stopped, before the next iteration prints
        // again.
        rows = suite().work->OpenRecordset(QStringLiteral("TMP_RENTA"))->RecordCount();
        // Counts the rows that found a job. A null NUMAFF fails the comparison just as an empty
        // one does, so both are left out.
        const int jobs = suite().work->OpenRecordset(QStringLiteral("select * from TMP_RENTA where NUMAFF <> ''"),
                                                     db::dbOpenSnapshot)->RecordCount();
        state.counters["with_job"] = jobs;
        if (!boxes.recorded().empty())
            state.SkipWithError(qPrintable(QStringLiteral("a message box came: ") + boxes.recorded().front().text));
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    customers::installReportPrinter(former);
    state.counters["rows"] = rows;
    // A total over all iterations: 3 when each click prints once.
    state.counters["printed"] = printed;
    state.counters["growth_mb"] = growth;
}

void BM_JobStatisticsOfAYear(benchmark::State& state)
{
    double growth = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepareProgram();
        kxtest::ScriptedDialogs boxes;
        auto* w = new dossiers::FLSTAFF;
        w->Form_Load();
        w->show();
        QApplication::processEvents();
        // Unlike in the other two cases, the window is already loaded and shown here, so both the
        // memory and the time are those of the computation and the filling of the list alone.
        const double start = kxbench::startMemory();
        state.ResumeTiming();
        // All 50,000 jobs have type STD and dates between these two days, so the request spans the
        // whole job table.
        w->computeFor(QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024"), QStringLiteral("STD"));
        QApplication::processEvents();
        state.PauseTiming();
        growth = std::max(growth, kxbench::memoryGrowth(start));
        rows = w->DBG_LstAff->totalRows();
        if (w->CTL_MoyMarge->text().isEmpty())
            state.SkipWithError("no margin average");
        if (!boxes.recorded().empty())
            state.SkipWithError(qPrintable(QStringLiteral("a message box came: ") + boxes.recorded().front().text));
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["growth_mb"] = growth;
}

}  // namespace

// A fixed count of three keeps the run short: otherwise the library would choose the number of
// iterations from the time they take.
BENCHMARK(BM_RemindersListShows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IssuedQuotesOfAYear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JobStatisticsOfAYear)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return kxbench::run<QApplication>(argc, argv, [] { suite(); });  // made before the clock runs
}
