// The follow-up of quotes and customers, without windows: the quote versions to remind and the
// end of their reminders, the contact of a reminded dossier, the visits list's statement, and the
// issued quotes of a period with the jobs that came out of them (the work table TMP_RENTA).
//
// Values typed by the user or read from rows reach the databases as bound parameters, or, in the
// statements a list keeps as text (its list tools cut and rewrite them), as literals quoted by the
// database layer.
#pragma once

#include "platform/db/db.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

namespace customers {

// ---- Quote reminders ------------------------------------------------------------------------

// The date that takes a version out of the follow-up for good: 01/01/2100, not Null.
QDate removedFromFollowUp();

// The reminders list: every version whose reminder date has come (on or before the engine's
// today), with its dossier's columns (empty when the dossier row is missing), oldest reminder
// first, then company, dossier and version. With a salesman, only that salesman's dossiers.
QString remindersStatement(const QString& salesman);

// Ends the reminder of the dossier's last version (the highest version number below 999 of that
// company and dossier) in Versions, a table recordset on TDEV's primary key. Writes nothing when
// the dossier has no version left; returns whether a version was written.
bool abandonReminder(db::Recordset& versions, const QString& soc, qint64 numDoss);

// Takes the version out of the follow-up (its reminder date becomes 01/01/2100). False when the
// version is not in the table.
bool removeVersionFromFollowUp(db::Recordset& versions, const QString& soc, qint64 numDoss, int nseq);

// The details of the contact of that name among the customer's contacts (names compared exactly);
// nullopt when the customer has no such contact.
struct ContactDetails {
    QString fonct, tel, portab, mail;
};
std::optional<ContactDetails> contactOfDossier(db::Database& base, const QString& customer, const QString& name);

// ---- Visits ---------------------------------------------------------------------------------

// The visits list: every visit with its customer's columns (a visit whose customer is missing is
// listed too). Late: only the visits not done whose planned date is before LateAt. Where and Order:
// the condition and order the list tools keep for this list (empty: none).
QString visitsStatement(std::optional<QDate> lateAt, const QString& where, const QString& order);
// The statement the window starts with, ordered by customer code.
QString visitsInitialStatement();

// ---- Issued quotes and jobs -----------------------------------------------------------------

// The filters of the issued-quotes print; empty texts add no condition.
struct IssuedQuoteFilters {
    std::optional<QDate> from;   // first day of the period (with `to`: 01/01/1900 when absent)
    std::optional<QDate> to;     // last day (31/12/2100 when absent and `from` given)
    QString customer;            // TDOS_CLIENT
    QString category;            // TCLI_Categ of the dossier's customer
    QString salesman;            // TDOS_CAL
    QString type;                // TDOS_TYPE
    QString user1, user2;        // TDOS_USER1, TDOS_USER2
};

// Which rows the print keeps.
enum class IssuedChoice { All = 0, WithJob = 1, WithoutJob = 2 };

// Empties TMP_RENTA of Work and fills it with one row per dossier that has a version meeting
// every filter: the dossier's highest-numbered such version, with the dossier's columns; ordered
// by company and dossier. QuoteFile and CommercialFile are the files that hold TDEV/TDOS and TCLI.
// Returns the number of rows written.
int fillIssuedQuotes(db::Database& work, const QString& quoteFile, const QString& commercialFile,
                     const IssuedQuoteFilters& filters);

// The dossier key that a job's quote number begins with: company code and the dossier number on
// its last five digits ("ABC00042"; 123456 gives "ABC23456").
QString dossierKey(const QString& soc, qint64 numDoss);

// The jobs of a jobs table read once, for the search of the first job whose quote number begins
// with a dossier key (first in the table's reading order).
class JobIndex {
public:
    struct Job {
        QVariant number;    // the job number
        QVariant created;   // its creation date
    };
    // Reads every row of Jobs (from its first row on) with its quote-number, job-number and
    // creation-date fields.
    void load(db::Recordset& jobs, const QString& quoteField, const QString& numberField, const QString& dateField);
    // The first job (in reading order) whose quote number begins with Key.
    std::optional<Job> find(const QString& key) const;
    int size() const { return int(entries_.size()); }

private:
    struct Entry {
        QString quote;   // folded for the comparison of texts
        int order = 0;
        Job job;
    };
    QVector<Entry> entries_;   // sorted by quote number
};

// Marks each row of TMP_RENTA with the job of its dossier (first the jobs of Main, then those of
// Other) and drops the rows that Choice excludes; one transaction on Work.
void markJobs(db::Database& work, const JobIndex& main, const JobIndex& other, IssuedChoice choice);

// ---- Reports --------------------------------------------------------------------------------

// A print of the issued quotes or of the visit sheets handed to the report viewer: the model's
// prefix, the database of the report's first table, the selection formula, the output mode, and
// for the visit sheets the statement the report reads as RImpVis.
struct ReportPrint {
    QString prefix;        // "IMPRENTA" or "IMPVISIT"
    QString base1;         // full file name of the database of the report's first table
    QString selection;     // record-selection formula; empty: every row
    int mode = 0;          // 0 preview, 1 default printer, 2 printer chosen by the user
    QString view;          // the statement shown to the report as RImpVis (visit sheets)
};
// Hands a print to the report viewer through the report request: the model is chosen among the
// program's models of the prefix. Tests install a recorder in its place; returns the former one.
using ReportPrinter = std::function<void(const ReportPrint&)>;
ReportPrinter installReportPrinter(ReportPrinter printer);
void printReport(const ReportPrint& print);

}  // namespace customers
