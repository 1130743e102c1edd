// The job cost statistics: each cost query's sum on a small suite of jobs, hours, orders, stock
// movements and invoices; the divisor of a job; and the period frame of the dossier window with the
// statistics window it opens.
#include "dossiers/FLSTAFF.h"
#include "dossiers/jobstats.h"
#include "fdev_fixture.h"

#include "data/databases.h"
#include "data/rows.h"
#include "platform/ui/windows.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace dossiers;

namespace {

QVariant on(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

TEST(JobDivisor, QuantityRoundedToAWholeNumberNeverZero)
{
    struct Case { QVariant quantity; qint64 divisor; };
    const Case cases[] = {
        {QVariant(), 1}, {QString(), 1}, {2.5, 2}, {3.5, 4}, {2.4, 2}, {0.0, 1}, {0.4, 1}, {0.5, 1}, {-2.5, -2}, {70000.0, 70000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jobDivisor(c.quantity), c.divisor) << c.quantity.toString().toStdString();
}

// The suite: the work and quote databases, and the four sibling databases holding the jobs and
// what is charged to them.
class JobStats : public kxtest::FdevTest {
protected:
    db::DatabasePtr prod, achat, stock;
    JobStatsFiles files;

    void SetUp() override
    {
        FdevTest::SetUp();
        auto& a = app::applidev();
        a.DB_Loc = data::createWorkDatabase(q.folder() + "BDLOC.MDB");
        prod = data::createProductionDatabase(q.folder() + "PROD.MDB");
        achat = data::createPurchasingDatabase(q.folder() + "ACHAT.MDB");
        stock = data::createStockDatabase(q.folder() + "STOCK.MDB");
        a.Rep_Prod = a.Rep_Achat = a.Rep_Stock = q.folder();
        a.Mdb_Prod = "PROD.MDB";
        a.Mdb_Achat = "ACHAT.MDB";
        a.Mdb_Stock = "STOCK.MDB";
        files = {q.folder() + "COMMERC.MDB", q.folder() + "PROD.MDB", q.folder() + "ACHAT.MDB", q.folder() + "STOCK.MDB"};

        auto job = [&](const char* num, QVariant qte, const char* type, const char* etat, QVariant maj) {
            data::addRow(*com, "TAFF", {{"TAFF_NUMAFF", num}, {"TAFF_NomClient", QString("Client ") + num}, {"TAFF_DatCrea", on(2024, 1, 5)},
                                        {"TAFF_QTE", qte}, {"TAFF_DatMaj", maj}, {"TAFF_TYPTRAV", type}, {"TAFF_Etat", etat}});
        };
        job("A1", 2.0, "STD", "F", on(2024, 6, 1));
        job("A2", QVariant(), "STD", "F", on(2024, 6, 30));
        job("A3", 0.0, "STD", "F", on(2024, 6, 15));
        job("A4", 2.5, "STD", "F", on(2024, 6, 15));
        job("A5", 1.0, "STD", "E", on(2024, 6, 15));    // not finished
        job("A6", 1.0, "VID", "F", on(2024, 6, 15));    // another type
        job("A7", 1.0, "STD", "F", on(2024, 7, 1));     // after the period
        job("a8", 3.5, "STD", "F", QDateTime(QDate(2024, 6, 30), QTime(17, 45)));   // the last day, late

        data::addRow(*prod, "TSEC", {{"TSEC_CODSEC", "S1"}, {"TSEC_CoutHRevient", 40.0}});
        data::addRow(*prod, "TSEC", {{"TSEC_CODSEC", "S2"}, {"TSEC_CoutHRevient", 50.0}});
        auto hours = [&](const char* job, const char* sec, QVariant h) {
            data::addRow(*prod, "THEU", {{"THEU_NumAff", job}, {"THEU_CodSec", sec}, {"THEU_NbrHRea", h}});
        };
        hours("A1", "S1", "3");
        hours("A1", "*", "5");       // no section
        hours("A1", "S2", "");       // no hours
        hours("A4", "S2", "1,5");    // hours typed with a comma
        hours("A4", "S9", "2");      // a section that does not exist

        data::addRow(*achat, "TCMD", {{"TCMD_NumCmde", "C1"}, {"TCMD_NumAff", "A1"}});
        data::addRow(*achat, "TCMD", {{"TCMD_NumCmde", "C2"}, {"TCMD_NumAff", ""}});
        auto line = [&](const char* cmd, double qte, double pu, double rem, QVariant ref) {
            data::addRow(*achat, "TCMD_DETAIL", {{"TCMD_DETAIL_NumCmde", cmd}, {"TCMD_DETAIL_Qte", qte}, {"TCMD_DETAIL_PrixUnit", pu},
                                                 {"TCMD_DETAIL_PCRemise", rem}, {"TCMD_DETAIL_RefFourn", ref}});
        };
        line("C1", 2, 10, 50, "R1");
        line("C1", 1, 100, 0, "*");
        line("C1", 1, 7, 0, QVariant());
        line("C2", 1, 1000, 0, "R2");   // an order charged to no job

        auto move = [&](const char* job, double qte, double pu, const char* code) {
            data::addRow(*stock, "TMVTS", {{"TMVTS_IMP1", job}, {"TMVTS_QTE", qte}, {"TMVTS_PU", pu}, {"TMVTS_CODMVT", code}});
        };
        move("A1", 2, 5, "S");
        move("A1", 100, 1, "E");   // an entry, not an issue
        move("A3", 1, 30, "S");

        auto invoice = [&](const char* num, const char* job, double ht) {
            data::addRow(*com, "TFAC", {{"TFAC_NumFact", num}, {"TFAC_NumAff", job}, {"TFAC_MtHT", ht}});
        };
        invoice("F001", "A1", 100);
        invoice("F002", "A1", 50);     // a second invoice of the same job
        invoice("PF-001", "A1", 999);  // a pro-forma
        invoice("F003", "A2", -10);    // a credit
        invoice("F004", "*", 20);      // charged to no job
        invoice("F005", "A8", 400);
    }

    struct Row { QString job; double mdo, fou, mag, fact; QVariant marge; };
    QVector<Row> rows()
    {
        QVector<Row> out;
        auto rs = app::applidev().DB_Loc->OpenRecordset("select * from TMP_STATAFF", db::dbOpenSnapshot);
        for (; !rs->Eof(); rs->MoveNext())
            out.append({rs->value("NumAff").toString(), rs->value("PDRMDO").toDouble(), rs->value("PDRFOU").toDouble(),
                        rs->value("PDRMAG").toDouble(), rs->value("MTFACT").toDouble(), rs->value("Marge")});
        return out;
    }
};

TEST_F(JobStats, EachCostPerUnitOfTheJobsQuantity)
{
    const JobStatsTotals t = computeJobStatistics(*app::applidev().DB_Loc, *q.base, QDate(2024, 6, 1), QDate(2024, 6, 30),
                                                  "STD", files);
    const QVector<Row> got = rows();
    const Row expected[] = {
        {"A1", 60, 5, 5, 75, 5.0},              // 3 h x 40 / 2; (2 x 10 x 0.5) / 2; 10 / 2; (100 + 50) / 2
        {"A2", 0, 0, 0, 0, QVariant()},         // no quantity: / 1; a credit is no invoice
        {"A3", 0, 0, 30, 0, QVariant()},        // quantity 0 counts as 1
        {"A4", 37.5, 0, 0, 0, QVariant()},      // 1,5 h x 50 / 2 (2.5 rounds to 2)
        {"a8", 0, 0, 0, 100, 100.0},            // 400 / 4 (3.5 rounds to 4)
    };
    ASSERT_EQ(got.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].job.toStdString());
        EXPECT_EQ(got[i].job, expected[i].job);
        EXPECT_DOUBLE_EQ(got[i].mdo, expected[i].mdo);
        EXPECT_DOUBLE_EQ(got[i].fou, expected[i].fou);
        EXPECT_DOUBLE_EQ(got[i].mag, expected[i].mag);
        EXPECT_DOUBLE_EQ(got[i].fact, expected[i].fact);
        EXPECT_EQ(got[i].marge.isNull(), expected[i].marge.isNull());
        if (!expected[i].marge.isNull())
            EXPECT_DOUBLE_EQ(got[i].marge.toDouble(), expected[i].marge.toDouble());
    }
    EXPECT_EQ(t.jobs, 5);
    EXPECT_DOUBLE_EQ(t.average(t.labour), 19.5);
    EXPECT_DOUBLE_EQ(t.average(t.purchases), 1);
    EXPECT_DOUBLE_EQ(t.average(t.stockIssues), 7);
    EXPECT_DOUBLE_EQ(t.average(t.invoiced), 35);
    ASSERT_TRUE(t.hasMargin());
    EXPECT_DOUBLE_EQ(t.averageMargin(), 7.5);   // (175 - (97.5 + 35 + 5)) / 5: every job counts
}

TEST_F(JobStats, EmptyPeriodsAndMissingDatabases)
{
    auto& work = *app::applidev().DB_Loc;
    // A first day after the last, and a type without jobs, select nothing.
    EXPECT_EQ(computeJobStatistics(work, *q.base, QDate(2024, 6, 30), QDate(2024, 6, 1), "STD", files).jobs, 0);
    EXPECT_EQ(computeJobStatistics(work, *q.base, QDate(2024, 6, 1), QDate(2024, 6, 30), "", files).jobs, 0);
    // A type holding a quote is a value, not part of the statement.
    EXPECT_EQ(computeJobStatistics(work, *q.base, QDate(2024, 6, 1), QDate(2024, 6, 30), "S'T", files).jobs, 0);
    // Siblings not configured count 0; without the commercial database no job is listed.
    JobStatsFiles some{files.commercial, QString(), QString(), QString()};
    const JobStatsTotals t = computeJobStatistics(work, *q.base, QDate(2024, 6, 1), QDate(2024, 6, 30), "STD", some);
    EXPECT_EQ(t.jobs, 5);
    EXPECT_EQ(t.labour + t.purchases + t.stockIssues, 0);
    EXPECT_EQ(computeJobStatistics(work, *q.base, QDate(2024, 6, 1), QDate(2024, 6, 30), "STD", JobStatsFiles{}).jobs, 0);
}

// The window: the dossier window's period frame and the statistics window it opens.
class JobStatsWindow : public JobStats {
protected:
    void TearDown() override
    {
        if (QWidget* s = ui::findWindow("FLSTAFF"))
            delete s;
        JobStats::TearDown();
    }
    FLSTAFF* stats() { return qobject_cast<FLSTAFF*>(ui::findWindow("FLSTAFF")); }
    void period(const QString& first, const QString& last)
    {
        w->CTX_DateStats[0]->setText(first);
        w->CTX_DateStats[1]->setText(last);
    }
};

TEST_F(JobStatsWindow, ThePeriodFrameOpensTheStatisticsOfTheChosenType)
{
    FDEV& f = open();
    ASSERT_TRUE(f.CMD_StatPDR->isVisibleTo(&f));
    f.CMD_StatPDR_Click();
    ASSERT_TRUE(f.FRM_StatsPDR->isVisible());

    // An empty day is refused.
    boxes.expectMsgBox("Saisir une période.");
    f.CMD_OKStats_Click();
    EXPECT_EQ(stats(), nullptr);

    // Enter moves from a filled first day to the last day; an empty day keeps the key.
    period("1/6/24", "");
    int key = 13;
    f.CTX_DateStats_KeyDown(0, &key);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(f.CTX_DateStats_LostFocus(0));
    EXPECT_EQ(f.CTX_DateStats[0]->text(), "01/06/2024");

    // The type is the one chosen in the dossier window.
    go("ABC", 7);
    f.DBD_DOS->Recordset()->Edit();
    f.DBD_DOS->Recordset()->setValue("TDOS_TYPE", "STD");
    f.DBD_DOS->Recordset()->Update();
    f.DBD_DOS->Refresh();
    go("ABC", 7);
    kxtest::processEvents();
    ASSERT_EQ(f.DBC_TYP->BoundText().toString(), "STD");
    period("01/06/2024", "30/06/2024");
    f.CMD_OKStats_Click();
    FLSTAFF* s = stats();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->DBG_LstAff->totalRows(), 5);
    EXPECT_EQ(s->CTL_MoyMdO->text(), "19,50");
    EXPECT_EQ(s->CTL_MoyFou->text(), "1,00");
    EXPECT_EQ(s->CTL_MoyMag->text(), "7,00");
    EXPECT_EQ(s->CTL_MoyFac->text(), "35,00");
    EXPECT_EQ(s->CTL_MoyMarge->text(), "7,50");

    // A period without invoice: the margin's average is cleared, not left from before.
    period("15/06/2024", "15/06/2024");
    f.CMD_OKStats_Click();
    ASSERT_EQ(stats(), s);
    EXPECT_EQ(s->DBG_LstAff->totalRows(), 2);
    EXPECT_EQ(s->CTL_MoyMag->text(), "15,00");
    EXPECT_EQ(s->CTL_MoyMarge->text(), QString());

    // A day that is no longer a date is reported; an empty selection closes the window.
    period("01/06/2024", "31/02/2024");
    boxes.expectMsgBox("Form Activate : ").containing();
    f.CMD_OKStats_Click();
    period("30/06/2024", "01/06/2024");
    boxes.expectMsgBox("Aucune affaire trouvée pour la sélection.");
    f.CMD_OKStats_Click();
    kxtest::processEvents();
    EXPECT_EQ(stats(), nullptr);
}

TEST_F(JobStatsWindow, TheDaysAreTypedWithTheirSeparatorsAndTheFrameKeepsItsKeys)
{
    FDEV& f = open();
    f.CMD_StatPDR_Click();
    ASSERT_TRUE(f.FRM_StatsPDR->isVisible());
    // Typed as a user types them: the slashes and dashes stay in the box and the day is taken.
    QTest::keyClicks(f.CTX_DateStats[0], "01/01/2024");
    EXPECT_EQ(f.CTX_DateStats[0]->text(), "01/01/2024");
    QTest::keyClick(f.CTX_DateStats[0], Qt::Key_Return);
    EXPECT_TRUE(f.CTX_DateStats[1]->hasFocus());
    QTest::keyClicks(f.CTX_DateStats[1], "31-12-24");
    EXPECT_EQ(f.CTX_DateStats[1]->text(), "31-12-24");
    EXPECT_TRUE(boxes.recorded().empty());
    // Escape is still the frame's: it closes it.
    QTest::keyClick(f.CTX_DateStats[1], Qt::Key_Escape);
    EXPECT_FALSE(f.FRM_StatsPDR->isVisible());
}

}  // namespace
