// The job cost statistics, without window: the finished jobs of a period and of one type of work
// collected into the work table TMP_STATAFF, each with its labour, purchase and stock-issue costs
// and its invoiced amount per unit of its quantity, its margin, and the averages over the jobs.
//
// The jobs, hours, orders, stock movements and invoices belong to the suite's other modules; they
// are only read, each from its database's file. The period and the type reach the statements as
// bound parameters.
#pragma once

#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace dossiers {

// The files of the databases the costs are read from; an empty name: that database is not
// configured, and its costs count 0.
struct JobStatsFiles {
    QString commercial;   // jobs TAFF, invoices TFAC
    QString production;   // hours THEU, sections TSEC
    QString purchasing;   // orders TCMD, TCMD_DETAIL
    QString stock;        // movements TMVTS
};

// The totals of a computation: the number of jobs listed and the sums of their per-unit values.
struct JobStatsTotals {
    qint64 jobs = 0;
    double labour = 0, purchases = 0, stockIssues = 0, invoiced = 0;
    // The averages over every listed job; the margin's only when something was invoiced.
    double average(double total) const { return jobs > 0 ? total / double(jobs) : 0; }
    bool hasMargin() const { return invoiced != 0; }
    double averageMargin() const { return average(invoiced - (labour + stockIssues + purchases)); }
};

// The divisor of a job: its quantity rounded to a whole number (halves to the even neighbour);
// 1 when it is empty or rounds to 0.
qint64 jobDivisor(const QVariant& quantity);

// Empties TMP_STATAFF of Work and fills it with the jobs of TAFF (state "F", type of work Type,
// last update from First to Last, both days included) in job-number order, then gives each its
// per-unit costs, invoiced amount and margin. Quote is the database the cost queries run on.
// A first day after the last selects no job.
JobStatsTotals computeJobStatistics(db::Database& work, db::Database& quote, const QDate& first, const QDate& last,
                                    const QString& type, const JobStatsFiles& files);

}  // namespace dossiers
