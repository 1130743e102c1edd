// The issued quotes and jobs: the rows of TMP_RENTA for each filter and period, the version each
// dossier retains, the job found for a dossier (prefix of its key, the second jobs table, numbers
// above 99999), the choice of rows, and the window's messages and report request.
#include "customers/FRENTA.h"
#include "customers/followup.h"

#include "app/APPLIDEV.h"
#include "data/databases.h"
#include "data/rows.h"
#include "platform/report/report.h"
#include "platform/sys/system.h"
#include "platform/ui/windows.h"
#include "services/report_request.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace customers;
using kxtest::ScriptedDialogs;

// Midnight of the given day, so a stored value and an expected one compare equal as date-times; a
// quote with an hour, such as dossier 123456's, has to be built by hand.
QVariant on(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

class IssuedQuotes : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ScriptedDialogs> boxes;
    QString quoteFile, comFile;

    void SetUp() override
    {
        kxtest::application();
        app::resetApplidev();
        boxes = std::make_unique<ScriptedDialogs>();
        auto& a = app::applidev();
        // Both folders end with a slash because the file names below are made by plain
        // concatenation.
        a.Rep_Devis = a.Rep_Com = dir.path() + "/";
        a.Mdb_Devis = "KORVANEX.MDB";
        a.Mdb_Com = "COMMERC.MDB";
        a.Lib_Donnees = "DONNEES";
        quoteFile = a.Rep_Devis + a.Mdb_Devis;
        comFile = a.Rep_Com + a.Mdb_Com;
        a.DB_Devis = data::createQuoteDatabase(quoteFile);
        a.DB_Com = data::createCommercialDatabase(comFile);
        a.DB_Loc = data::createWorkDatabase(dir.path() + "/BDLOC.MDB");
        auto& q = *a.DB_Devis;
        auto& c = *a.DB_Com;
        data::addRow(c, "TCLI", {{"TCLI_CODE", "C1"}, {"TCLI_RS", "Dupont"}, {"TCLI_Categ", "PRO"}});
        data::addRow(c, "TCLI", {{"TCLI_CODE", "C2"}, {"TCLI_RS", "Martin"}, {"TCLI_Categ", "PAR"}});
        data::addRow(c, "TCAT", {{"TCAT_CODE", "PRO"}, {"TCAT_LIBELLE", "Professionnel"}});
        data::addRow(c, "TCAT", {{"TCAT_CODE", "PAR"}, {"TCAT_LIBELLE", "Particulier"}});
        data::addRow(c, "TCAL", {{"TCAL_CODE", "JD"}, {"TCAL_NOM", "Jean Dubois"}});
        data::addRow(q, "TTYP", {{"TTYP_CODE", "STD"}, {"TTYP_LIB", "Standard"}});
        data::addRow(q, "TPAR", {{"TPAR_LIBUSER1", "Délai"}});

        // Writes the dossier row only; its versions are added apart, which lets a version exist
        // without a dossier.
        auto dossier = [&](const char* soc, int num, const char* client, const char* cal, const char* type, const char* user1) {
            data::addRow(q, "TDOS", {{"TDOS_SOC", soc}, {"TDOS_NUMDOSS", num}, {"TDOS_CLIENT", client}, {"TDOS_CAL", cal},
                                     {"TDOS_TYPE", type}, {"TDOS_USER1", user1}, {"TDOS_RESUME", QString("Dossier %1").arg(num)},
                                     {"TDOS_CM", "CM"}});
        };
        // The reminder date depends on the version number: version 0 gets 1 September and version
        // 1 gets 2 September, so DATREL alone tells which version a row was taken from.
        auto version = [&](const char* soc, int num, int nseq, QVariant date, double amount) {
            data::addRow(q, "TDEV", {{"TDEV_SOC", soc}, {"TDEV_NUMDOSS", num}, {"TDEV_NSEQ", nseq}, {"TDEV_DATE", date},
                                     {"TDEV_MONTANT", amount}, {"TDEV_DATREL", on(2024, 9, nseq + 1)}});
        };
        dossier("ABC", 42, "C1", "JD", "STD", "4 sem.");
        version("ABC", 42, 0, on(2024, 1, 10), 100);
        version("ABC", 42, 1, on(2024, 3, 10), 110);
        version("ABC", 42, 2, on(2024, 6, 10), 120);
        dossier("ABC", 123456, "C2", "PM", "STD", "l'été");
        // Late on 31 March: a period ending that day must not stop at its midnight.
        version("ABC", 123456, 0, QDateTime(QDate(2024, 3, 31), QTime(16, 30)), 500);
        dossier("AB", 7, "C9", "JD", "VID", "");     // a customer not in the file
        version("AB", 7, 0, on(2023, 12, 31), 70);
        version("XYZ", 3, 0, on(2024, 2, 1), 30);    // no dossier row

        // Jobs: dossier ABC 42 in TAFF (a near key first), 123456 in TAFS only, AB 7 in both.
        data::addRow(c, "TAFF", {{"TAFF_NUMAFF", "J0"}, {"TAFF_NUMDEV", "ABC0004"}, {"TAFF_DatCrea", on(2024, 4, 1)}});
        // The key of dossier 42 is ABC00042. This entry differs from it in case and carries a
        // suffix, so only a prefix search that ignores case finds it.
        data::addRow(c, "TAFF", {{"TAFF_NUMAFF", "J1"}, {"TAFF_NUMDEV", "abc00042-01"}, {"TAFF_DatCrea", on(2024, 4, 2)}});
        // The key keeps the last five digits of the number, so 123456 is filed under 23456.
        data::addRow(c, "TAFS", {{"TAFS_NUMAFF", "S1"}, {"TAFS_NUMDEV", "ABC23456"}, {"TAFS_DATCREA", on(2024, 5, 1)}});
        data::addRow(c, "TAFF", {{"TAFF_NUMAFF", "J2"}, {"TAFF_NUMDEV", "AB00007"}, {"TAFF_DatCrea", on(2024, 1, 3)}});
        data::addRow(c, "TAFS", {{"TAFS_NUMAFF", "S2"}, {"TAFS_NUMDEV", "AB00007"}, {"TAFS_DATCREA", on(2024, 1, 4)}});
    }
    // Runs before the fixture's members are destroyed, so the shared state is reset while the
    // temporary folder still exists.
    void TearDown() override
    {
        boxes.reset();
        app::resetApplidev();
    }

    // Each row as "company/dossier/version".
    QStringList table(const QString& extra = QString())
    {
        // The statement has no ORDER BY, so the expected lists also fix the order in which the
        // rows come back: company first, then dossier number.
        QStringList out;
        auto rs = app::applidev().DB_Loc->OpenRecordset("select * from TMP_RENTA", db::dbOpenSnapshot);
        for (; !rs->Eof(); rs->MoveNext()) {
            QString r = rs->value("SOC").toString() + "/" + rs->value("NUMDOSS").toString() + "/" + rs->value("NUMDEV").toString();
            // A null column reads as empty text, so a quote without a job ends with a bare slash,
            // as in "XYZ/3/0/".
            if (!extra.isEmpty())
                r += "/" + rs->value(extra).toString();
            out << r;
        }
        return out;
    }
    // The work table is passed as an open database, the two sources as file names; the result is
    // the number of rows kept.
    int fill(const IssuedQuoteFilters& f) { return fillIssuedQuotes(*app::applidev().DB_Loc, quoteFile, comFile, f); }
};

TEST_F(IssuedQuotes, EachFilterAndThePeriodChooseTheRows)
{
    // The filters are filled by position: start, end, customer, category, salesman, type, free
    // field. An empty value sets no condition, so changing the order of the members would silently
    // shift these cases.
    struct Case {
        const char* name;
        IssuedQuoteFilters filters;
        QStringList rows;
    };
    // Serves for both bounds of the period, despite its name.
    auto from = [](int y, int m, int d) { return std::optional<QDate>(QDate(y, m, d)); };
    // The period is applied before the last version is picked. Up to 1 February, dossier 42 keeps
    // version 0 of 10 January; from January to May it keeps version 1, since version 2 dates from
    // 10 June. Both bounds are inclusive, and XYZ 3, having no dossier row, drops out as soon as a
    // dossier value is asked for.
    const Case cases[] = {
        {"no period", {}, {"AB/7/0", "ABC/42/2", "ABC/123456/0", "XYZ/3/0"}},
        {"from only", {from(2024, 3, 1), {}}, {"ABC/42/2", "ABC/123456/0"}},
        {"to only", {{}, from(2024, 2, 1)}, {"AB/7/0", "ABC/42/0", "XYZ/3/0"}},
        {"one day, its late hours included", {from(2024, 3, 31), from(2024, 3, 31)}, {"ABC/123456/0"}},
        {"the last version in the period", {from(2024, 1, 1), from(2024, 5, 31)}, {"ABC/42/1", "ABC/123456/0", "XYZ/3/0"}},
        {"customer", {{}, {}, "C1"}, {"ABC/42/2"}},
        {"category (a missing customer fails it)", {{}, {}, {}, "PAR"}, {"ABC/123456/0"}},
        {"salesman", {{}, {}, {}, {}, "JD"}, {"AB/7/0", "ABC/42/2"}},
        {"type", {{}, {}, {}, {}, {}, "VID"}, {"AB/7/0"}},
        {"free field with a quote", {{}, {}, {}, {}, {}, {}, "l'été"}, {"ABC/123456/0"}},
        {"quote in a code", {{}, {}, "C1' OR '1'='1"}, {}},
    };
    // The cases share one work table, so each fill must replace the rows of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fill(c.filters), c.rows.size());
        EXPECT_EQ(table(), c.rows);
    }
    // The retained version's own values.
    fill({from(2024, 1, 1), from(2024, 5, 31), "C1"});
    // Customer and period leave a single row, dossier 42 at version 1, so the recordset is read
    // without moving.
    auto rs = app::applidev().DB_Loc->OpenRecordset("select * from TMP_RENTA", db::dbOpenSnapshot);
    EXPECT_EQ(rs->value("DATDEV"), on(2024, 3, 10));
    EXPECT_EQ(rs->value("DATREL"), on(2024, 9, 2));
    EXPECT_EQ(rs->value("MONTANT").toDouble(), 110);
    EXPECT_EQ(rs->value("CLIENT").toString(), "C1");
    EXPECT_EQ(rs->value("USER1").toString(), "4 sem.");
    // Filling leaves the job columns blank; markJobs sets them later.
    EXPECT_EQ(rs->value("NUMAFF").toString(), "");
    EXPECT_TRUE(rs->value("DATAFF").isNull());
}

TEST_F(IssuedQuotes, JobsFoundByTheDossierKey)
{
    // The number is padded to five digits: 42 gives 00042.
    EXPECT_EQ(dossierKey("ABC", 42), "ABC00042");
    EXPECT_EQ(dossierKey("ABC", 123456), "ABC23456");
    auto& a = app::applidev();
    auto aff = a.DB_Com->OpenRecordset("select * from TAFF");
    auto afs = a.DB_Com->OpenRecordset("select * from TAFS");
    // Loaded once and reused for each choice, because markJobs writes to the work table.
    JobIndex jobs, others;
    jobs.load(*aff, "TAFF_NUMDEV", "TAFF_NUMAFF", "TAFF_DatCrea");
    others.load(*afs, "TAFS_NUMDEV", "TAFS_NUMAFF", "TAFS_DATCREA");
    // The next key in order is abc00042-01, but it does not begin with ABC00040: being the nearest
    // is not enough.
    EXPECT_FALSE(jobs.find("ABC00040"));
    EXPECT_EQ(jobs.find("ABC00042")->number.toString(), "J1");   // not ABC0004, case ignored

    // The rows end with the job number. AB 7 is in both tables and gets J2, so the first index
    // wins over the second; 123456 is only in the second and gets S1.
    struct Case { IssuedChoice choice; QStringList rows; };
    const Case cases[] = {
        {IssuedChoice::All, {"AB/7/0/J2", "ABC/42/2/J1", "ABC/123456/0/S1", "XYZ/3/0/"}},
        {IssuedChoice::WithJob, {"AB/7/0/J2", "ABC/42/2/J1", "ABC/123456/0/S1"}},
        {IssuedChoice::WithoutJob, {"XYZ/3/0/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.choice));
        // Filled again each time because markJobs deletes the rows the choice rejects. After
        // WithJob no quote without a job would be left for WithoutJob to find.
        fill({});
        markJobs(*a.DB_Loc, jobs, others, c.choice);
        EXPECT_EQ(table("NUMAFF"), c.rows);
    }
    fill({});
    markJobs(*a.DB_Loc, jobs, others, IssuedChoice::All);
    // S1 comes from the second index, so its date must be the TAFS one.
    auto rs = a.DB_Loc->OpenRecordset("select DATAFF from TMP_RENTA where NUMAFF = 'S1'", db::dbOpenSnapshot);
    EXPECT_EQ(rs->value(0), on(2024, 5, 1));
}

class IssuedQuotesWindow : public IssuedQuotes {
protected:
    // Turns null if the window deletes itself, so TearDown deletes it only when it is still there.
    QPointer<FRENTA> w;
    std::vector<ReportPrint> printed;
    ReportPrinter former;

    void SetUp() override
    {
        IssuedQuotes::SetUp();
        // The recorder captures this fixture, so it must be taken out again before the fixture
        // goes.
        former = installReportPrinter([this](const ReportPrint& p) { printed.push_back(p); });
    }
    // The reverse of SetUp: the window goes and its pending events run before the base class
    // resets the shared state and the dialogs.
    void TearDown() override
    {
        installReportPrinter(former);
        if (w)
            delete w.data();
        kxtest::processEvents();
        IssuedQuotes::TearDown();
    }
    // Form_Load reads the shared settings, so a test that changes them must do so before calling
    // this.
    FRENTA& open()
    {
        w = new FRENTA;
        w->Form_Load();
        return *w;
    }
};

TEST_F(IssuedQuotesWindow, PrintsTheTableOrSaysWhy)
{
    FRENTA& f = open();
    // The window is never shown, hence isVisibleTo. TPAR names only the first free field, so the
    // second one stays hidden.
    EXPECT_TRUE(f.CTX_USER1->isVisibleTo(&f));
    EXPECT_FALSE(f.CTX_USER2->isVisibleTo(&f));
    EXPECT_EQ(f.CTL_USER1->text(), "Délai");

    f.CTX_DATDEB->setText("01/06/2024");
    f.CTX_DATFIN->setText("01/05/2024");
    // The expected box has to be announced before the click that raises it.
    boxes->expectMsgBox("Dates dans le désordre");
    f.Cmd_Imprimer_Click(0);
    EXPECT_TRUE(printed.empty());

    // The latest quote dates from 10 June 2024, so nothing is left to fill.
    f.CTX_DATDEB->setText("01/01/2030");
    f.CTX_DATFIN->clear();
    boxes->expectMsgBox("Aucun devis à traiter");
    f.Cmd_Imprimer_Click(0);
    EXPECT_TRUE(printed.empty());

    // A choice that removes every row still prints (the report is empty).
    f.CTX_DATDEB->setText("01/02/2024");
    // The first of February, day before month. Only XYZ 3 falls on it, so the fill finds a quote
    // and raises no message; the choice of quotes with a job then removes it.
    f.CTX_DATFIN->setText("01/02/2024");
    f.BXO_SELDEV[1]->setChecked(true);
    f.Cmd_Imprimer_Click(2);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].prefix, "IMPRENTA");
    EXPECT_EQ(printed[0].mode, 2);
    EXPECT_EQ(printed[0].base1, app::applidev().DB_Loc->Name());
    // The filtering is already done in the work table, so the report gets no condition of its own.
    EXPECT_TRUE(printed[0].selection.isEmpty());
    EXPECT_TRUE(table().isEmpty());
}

TEST_F(IssuedQuotesWindow, CustomerAndCategoryExcludeEachOther)
{
    FRENTA& f = open();
    f.DBC_CLIENT->setCurrentIndex(0);
    EXPECT_EQ(f.CTX_CLIENT->text(), "Dupont");
    // Particulier comes first although PRO was added first: the list is sorted.
    f.DBC_CATEG->setCurrentIndex(0);
    EXPECT_EQ(f.CTX_CATEG->text(), "Particulier");
    EXPECT_TRUE(f.CTX_CLIENT->text().isEmpty());
    EXPECT_EQ(f.DBC_CLIENT->currentIndex(), -1);
    f.DBC_CLIENT->setCurrentIndex(1);
    EXPECT_TRUE(f.CTX_CATEG->text().isEmpty());
    const auto filters = f.filters();
    ASSERT_TRUE(filters);
    // The filter carries the code, while the text field beside the list shows the name.
    EXPECT_EQ(filters->customer, "C2");
    EXPECT_TRUE(filters->category.isEmpty());
}

TEST_F(IssuedQuotesWindow, AWorkstationSalesmanIsFixed)
{
    app::applidev().Gl_Cal = "JD";
    FRENTA& f = open();
    EXPECT_EQ(f.CTX_CAL->text(), "JD");
    EXPECT_TRUE(f.CTX_CAL->isReadOnly());
    EXPECT_TRUE(f.windowTitle().endsWith("DONNEES (JD)"));
    f.Cmd_Imprimer_Click(1);
    EXPECT_EQ(table(), (QStringList{"AB/7/0", "ABC/42/2"}));

    // The open window has already fixed its salesman, so the field is unlocked by hand to try a
    // code missing from TCAL.
    app::applidev().Gl_Cal.clear();
    f.CTX_CAL->setReadOnly(false);
    f.CTX_CAL->setText("ZZ");
    boxes->expectMsgBox("Code commercial <ZZ> inconnu !!!");
    f.CTX_CAL_LostFocus();
    EXPECT_EQ(f.CTX_CAL->text(), "ZZ");
}

// Printers that count the records of each report printed.
class CountingPrinters final : public report::PrinterService {
public:
    void printDefault(report::Report& r) override
    {
        // The records are read before they are counted; nothing is drawn.
        r.fetch();
        counts.push_back(r.recordCount());
    }
    bool printWithDialog(report::Report& r, QWidget*) override
    {
        printDefault(r);
        return true;
    }
    std::vector<int> counts;
};

TEST_F(IssuedQuotesWindow, TheReportReadsTheWorkTable)
{
    // Takes out the recorder set up by the fixture, so that the request reaches the report itself.
    installReportPrinter({});
    services::resetGl_Etat();
    const QString program = dir.path() + "/prog";
    QDir().mkpath(program);
    ASSERT_TRUE(QFile::copy(QDir(qEnvironmentVariable("KORVANEX_SOURCE_DIR")).filePath("tools/demo/reports/IMPRENTA.rpt"),
                            program + "/IMPRENTA.rpt"));
    sys::setProgramFolder(program);
    auto printers = std::make_unique<CountingPrinters>();
    // Ownership passes to the report service below; this pointer is kept to read the counts.
    CountingPrinters* counting = printers.get();
    auto formerPrinters = report::installPrinters(std::move(printers));

    FRENTA& f = open();
    f.BXO_SELDEV[1]->setChecked(true);   // the quotes that became jobs
    boxes->expectMsgBox("Confirmation", ui::vbYes);
    f.Cmd_Imprimer_Click(1);
    kxtest::processEvents();

    // Copied first, because putting the former printers back destroys the counting ones.
    const std::vector<int> counts = counting->counts;
    report::installPrinters(std::move(formerPrinters));
    sys::setProgramFolder(QString());
    // AB 7, ABC 42 and ABC 123456 have a job; XYZ 3 has none.
    EXPECT_EQ(counts, std::vector<int>{3});
    EXPECT_TRUE(services::Gl_Etat().Fichier.isEmpty());
    services::resetGl_Etat();
}

}  // namespace
