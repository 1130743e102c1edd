/*
 * Builds the job cost table in three stages: it lists the finished jobs of the period, sums each
 * kind of cost per job with one grouped query, then divides the sums by the job's quantity and
 * writes the rows. The sums are held in hashes keyed by the case-folded job number, which is how
 * jobs and costs from different databases are matched. They cover whole tables, so the totals are
 * built only from the jobs listed. A database without a file name leaves its hash empty, and its
 * costs count 0.
 */
#include "dossiers/jobstats.h"

#include "data/names.h"
#include "data/rows.h"
#include "services/values.h"

#include <QHash>

#include <cmath>

namespace dossiers {

namespace {

// Job numbers compare as the databases compare texts: case ignored.
QString jobKey(const QVariant& v) { return services::textOrEmpty(v).toCaseFolded(); }

using Sums = QHash<QString, double>;

// Runs a query whose first column is a job number and whose second a sum, keeping the sums Keep
// accepts, added per job.
template <typename Keep>
Sums sums(db::Database& quote, const QString& sql, Keep&& keep)
{
    Sums out;
    auto rs = quote.OpenRecordset(sql, db::dbOpenSnapshot, db::dbReadOnly);
    for (; !rs->Eof(); rs->MoveNext()) {
        const QVariant job = rs->value(0);
        const QVariant sum = rs->value(1);
        if (job.isNull() || sum.isNull())
            continue;
        // Keep sees the whole row, so it can test columns beyond the two read here, and it judges
        // each row before it is added to its job.
        if (!keep(*rs))
            continue;
        // Added rather than assigned, because several rows can share a key: numbers differing only
        // in case, or a query that groups by more than the job.
        out[jobKey(job)] += sum.toDouble();
    }
    return out;
}

}  // namespace

// Gives 4 for 3.5 but 2 for 2.5; 0.4 rounds to 0 and so gives 1, as does a text that is no number.
// The result is never 0, so callers can divide by it unchecked.
qint64 jobDivisor(const QVariant& quantity)
{
    if (quantity.isNull() || quantity.toString().trimmed().isEmpty())
        return 1;
    // Halves go to the even neighbour, as the suite's whole-number conversion does.
    const qint64 d = qint64(std::nearbyint(quantity.toDouble()));
    // A job counted in no unit is one job: its costs are not divided away.
    return d == 0 ? 1 : d;
}

JobStatsTotals computeJobStatistics(db::Database& work, db::Database& quote, const QDate& first, const QDate& last,
                                    const QString& type, const JobStatsFiles& files)
{
    // The jobs of the period, in job-number order.
    struct Job {
        // Filled by position from the query below: the order of the fields must follow its SELECT
        // list.
        QVariant number, client, created, quantity;
    };
    QVector<Job> jobs;
    // The upper bound is midnight of the day after the last, excluded: with a last day of 31
    // March, a job updated that day at 18:00 is still taken. Without a commercial file the list
    // stays empty, which also skips every cost query.
    if (!files.commercial.isEmpty()) {
        auto rs = quote.OpenRecordset(QStringLiteral("SELECT TAFF_Numaff, TAFF_NomClient, TAFF_DatCrea, TAFF_QTE FROM ")
                                          + db::fileRef(files.commercial)
                                          + QStringLiteral(".TAFF WHERE TAFF_DatMaj >= ? AND TAFF_DatMaj < ? AND TAFF_TYPTRAV = ? "
                                                           "AND TAFF_Etat = 'F' ORDER BY TAFF_Numaff"),
                                      db::dbOpenSnapshot, db::dbReadOnly,
                                      {QDateTime(first, QTime(0, 0)), QDateTime(last.addDays(1), QTime(0, 0)), type});
        for (; !rs->Eof(); rs->MoveNext())
            jobs.append(Job{rs->value(0), rs->value(1), rs->value(2), rs->value(3)});
    }

    // The four kinds of cost, each summed per job over the whole of its table.
    Sums labour, purchases, stock, invoiced;
    if (!jobs.isEmpty() && !files.production.isEmpty()) {
        const QString f = db::fileRef(files.production);
        // Hours times the section's hourly cost: 2 hours at 30 and 1 hour at 45 make 105 for the
        // job. The hours are stored as text, so the WHERE clause leaves out the Null and empty
        // ones, which CDbl cannot convert.
        labour = sums(quote,
                      QStringLiteral("SELECT H.THEU_NumAff, Sum(CDbl(H.THEU_NbrHRea) * S.TSEC_CoutHRevient) AS TotMDO, "
                                     "Sum(CDbl(H.THEU_NbrHRea)) AS TotH FROM ")
                          + f + QStringLiteral(".THEU AS H INNER JOIN ") + f
                          + QStringLiteral(".TSEC AS S ON H.THEU_CodSec = S.TSEC_CODSEC WHERE H.THEU_CodSec <> '*' AND "
                                           "H.THEU_NbrHRea Is Not Null AND H.THEU_NbrHRea <> '' GROUP BY H.THEU_NumAff "
                                           "ORDER BY H.THEU_NumAff"),
                      [](db::Recordset& rs) {
                          // The total of hours is selected only for this test: a job whose hours
                          // cancel out to 0 gets no labour cost, even if the cost itself does not.
                          return rs.value(1).toDouble() != 0 && !rs.value(2).isNull() && rs.value(2).toDouble() != 0;
                      });
    }
    if (!jobs.isEmpty() && !files.purchasing.isEmpty()) {
        const QString f = db::fileRef(files.purchasing);
        // Each order line counts net of its percentage discount: 10 units at 5 less 20 % make 40.
        // A line with a Null quantity, price or discount yields Null, which Sum ignores.
        purchases = sums(quote,
                         QStringLiteral("SELECT C.TCMD_NumAff, Sum(D.TCMD_DETAIL_Qte * D.TCMD_DETAIL_PrixUnit * "
                                        "(1 - D.TCMD_DETAIL_PCRemise / 100)) AS TotFou FROM ")
                             + f + QStringLiteral(".TCMD AS C INNER JOIN ") + f
                             + QStringLiteral(".TCMD_DETAIL AS D ON C.TCMD_NumCmde = D.TCMD_DETAIL_NumCmde WHERE "
                                              "C.TCMD_NumAff Is Not Null AND C.TCMD_NumAff <> '' AND D.TCMD_DETAIL_RefFourn "
                                              "Is Not Null AND D.TCMD_DETAIL_RefFourn <> '' AND D.TCMD_DETAIL_RefFourn <> '*' "
                                              "GROUP BY C.TCMD_NumAff"),
                         [](db::Recordset&) { return true; });
    }
    if (!jobs.isEmpty() && !files.stock.isEmpty()) {
        // Only movements of code 'S' count, grouped by TMVTS_IMP1, which is matched against the
        // job number. A negative net sum is kept; only 0 is dropped.
        stock = sums(quote,
                     QStringLiteral("SELECT TMVTS_IMP1, Sum(TMVTS_QTE * TMVTS_PU) AS TotMag FROM ") + db::fileRef(files.stock)
                         + QStringLiteral(".TMVTS WHERE TMVTS_CODMVT = 'S' GROUP BY TMVTS_IMP1 ORDER BY TMVTS_IMP1"),
                     [](db::Recordset& rs) { return rs.value(1).toDouble() != 0; });
    }
    if (!jobs.isEmpty() && !files.commercial.isEmpty()) {
        // One row per invoice of a job; a job's invoices are added together.
        invoiced = sums(quote,
                        QStringLiteral("SELECT TFAC_NumAff, Sum(TFAC_MtHT) AS TotFac, TFAC_NumFact FROM ")
                            + db::fileRef(files.commercial)
                            + QStringLiteral(".TFAC WHERE TFAC_NumFact < 'PF-' AND TFAC_NumAff <> '*' GROUP BY "
                                             "TFAC_NumFact, TFAC_NumAff ORDER BY TFAC_NumAff"),
                        [](db::Recordset& rs) { return rs.value(1).toDouble() > 0; });
    }

    JobStatsTotals totals;
    // The rows are prepared in memory first, so the transaction on the work database is open only
    // for the writing.
    QVector<QVariantList> rows;
    rows.reserve(jobs.size());
    for (const Job& job : jobs) {
        const double divisor = double(jobDivisor(job.quantity));
        const QString key = jobKey(job.number);
        // Returns the job's cost per unit and adds that same value to the total: 105 of labour on
        // a quantity of 4 gives 26.25 to both. A job without an entry gives 0 and leaves the total
        // as it is.
        auto perUnit = [&](const Sums& s, double& total) {
            const auto it = s.constFind(key);
            if (it == s.constEnd())
                return 0.0;
            const double v = it.value() / divisor;
            total += v;
            return v;
        };
        const double mdo = perUnit(labour, totals.labour);
        const double fou = perUnit(purchases, totals.purchases);
        const double mag = perUnit(stock, totals.stockIssues);
        const double fac = perUnit(invoiced, totals.invoiced);
        // The values must stay in the order of the column names passed to insertRows. The margin
        // is Null, not a loss, when nothing was invoiced; 100 invoiced against costs of 20, 26.25
        // and 10 leaves 43.75.
        rows.append({job.number, job.client, job.created, job.quantity, mdo, fou, mag, fac,
                     fac != 0 ? QVariant(fac - (fou + mdo + mag)) : QVariant()});
        ++totals.jobs;
    }
    // The table is written whole, in job-number order, in one transaction.
    db::Transaction transaction(work);
    // Runs even when no job was found, so the rows of an earlier computation never pass for the
    // result of this one.
    work.Execute(QStringLiteral("DELETE FROM TMP_STATAFF"));
    data::insertRows(work, QString(data::TMP_STATAFF::Table),
                     {QString(data::TMP_STATAFF::NumAff), QString(data::TMP_STATAFF::Client), QString(data::TMP_STATAFF::DateAff),
                      QString(data::TMP_STATAFF::Qte), QString(data::TMP_STATAFF::PDRMDO), QString(data::TMP_STATAFF::PDRFOU),
                      QString(data::TMP_STATAFF::PDRMAG), QString(data::TMP_STATAFF::MTFACT), QString(data::TMP_STATAFF::Marge)},
                     rows);
    transaction.commit();
    return totals;
}

}  // namespace dossiers
