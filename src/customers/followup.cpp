#include "customers/followup.h"

#include "data/names.h"
#include "data/rows.h"
#include "platform/sys/system.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/F_RPT.h"
#include "services/pickers.h"
#include "services/report_request.h"
#include "services/TRAD.h"
#include "services/values.h"

#include <QApplication>

#include <algorithm>

namespace customers {

using services::textOrEmpty;

// ---- Quote reminders ------------------------------------------------------------------------

QDate removedFromFollowUp() { return QDate(2100, 1, 1); }

QString remindersStatement(const QString& salesman)
{
    // Every version, with its dossier when there is one: a version whose dossier row is missing
    // is listed with empty dossier columns.
    QString s = QStringLiteral(
        "select TDOS.*, TDEV.* from TDEV left join TDOS on TDOS.TDOS_NUMDOSS = TDEV.TDEV_NUMDOSS "
        "and TDOS.TDOS_SOC = TDEV.TDEV_SOC where TDEV.TDEV_DATREL Is Not Null and TDEV.TDEV_DATREL <= Date()");
    if (!salesman.isEmpty())
        s += QStringLiteral(" and TDOS.TDOS_CAL = ") + db::quoteText(salesman);
    s += QStringLiteral(" order by TDEV.TDEV_DATREL, TDEV.TDEV_SOC, TDEV.TDEV_NUMDOSS, TDEV.TDEV_NSEQ");
    return s;
}

bool abandonReminder(db::Recordset& versions, const QString& soc, qint64 numDoss)
{
    versions.Seek(QStringLiteral(">="), {soc, numDoss, 999});
    db::DBEngine::Idle(db::dbFreeLocks);
    if (versions.NoMatch()) {
        // The dossier is the last one of the table in key order.
        if (versions.RecordCount() == 0)
            return false;
        versions.MoveLast();
    } else {
        versions.MovePrevious();
    }
    if (versions.Bof() || versions.Eof())
        return false;
    // The entry before may belong to another dossier (the dossier has no version left): that
    // version's reminder is not this row's to end.
    if (textOrEmpty(versions.value(QString(data::TDEV::SOC))).compare(soc, Qt::CaseInsensitive) != 0
        || versions.value(QString(data::TDEV::NUMDOSS)).toLongLong() != numDoss)
        return false;
    versions.Edit();
    versions.setValue(QString(data::TDEV::DATREL), QVariant());
    versions.Update();
    return true;
}

bool removeVersionFromFollowUp(db::Recordset& versions, const QString& soc, qint64 numDoss, int nseq)
{
    versions.Seek(QStringLiteral("="), {soc, numDoss, nseq});
    db::DBEngine::Idle(db::dbFreeLocks);
    if (versions.NoMatch())
        return false;
    versions.Edit();
    versions.setValue(QString(data::TDEV::DATREL), QDateTime(removedFromFollowUp(), QTime(0, 0)));
    versions.Update();
    return true;
}

std::optional<ContactDetails> contactOfDossier(db::Database& base, const QString& customer, const QString& name)
{
    auto rs = base.OpenRecordset(QStringLiteral("select * from TCLI_CONTACT where TCLI_CONTACT_CodCli = ? "
                                                "order by TCLI_CONTACT_Num"),
                                 db::dbOpenSnapshot, db::dbReadOnly, {customer});
    for (; !rs->Eof(); rs->MoveNext()) {
        if (textOrEmpty(rs->value(QString(data::TCLI_CONTACT::Nom))) != name)
            continue;
        return ContactDetails{textOrEmpty(rs->value(QString(data::TCLI_CONTACT::Fonct))),
                              textOrEmpty(rs->value(QString(data::TCLI_CONTACT::Tel))),
                              textOrEmpty(rs->value(QString(data::TCLI_CONTACT::Portab))),
                              textOrEmpty(rs->value(QString(data::TCLI_CONTACT::mail)))};
    }
    return std::nullopt;
}

// ---- Visits ---------------------------------------------------------------------------------

namespace {
const QString VisitsSelect = QStringLiteral("Select * from TVIS left join TCLI on TVIS.TVIS_CODCLI = TCLI.TCLI_CODE");
}

QString visitsInitialStatement() { return VisitsSelect + QStringLiteral(" order by TVIS_CodCli"); }

QString visitsStatement(std::optional<QDate> lateAt, const QString& where, const QString& order)
{
    QStringList conditions;
    if (lateAt)
        conditions << QStringLiteral("TVIS_DatePrev < ") + db::quoteDate(*lateAt) + QStringLiteral(" AND TVIS_DateRea Is Null");
    if (!where.trimmed().isEmpty())
        conditions << (lateAt ? QStringLiteral("(") + where.trimmed() + QStringLiteral(")") : where.trimmed());
    QString s = VisitsSelect;
    if (!conditions.isEmpty())
        s += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!order.trimmed().isEmpty())
        s += QStringLiteral(" ORDER BY ") + order.trimmed();
    return s;
}

// ---- Issued quotes and jobs -----------------------------------------------------------------

int fillIssuedQuotes(db::Database& work, const QString& quoteFile, const QString& commercialFile,
                     const IssuedQuoteFilters& f)
{
    const QString quote = db::fileRef(quoteFile);
    const QString com = db::fileRef(commercialFile);
    QStringList dossierConditions;   // the same for every version of a dossier
    QVariantList dossierParams;
    auto equal = [&](const QString& field, const QString& value) {
        if (value.isEmpty())
            return;
        dossierConditions << field + QStringLiteral(" = ?");
        dossierParams << value;
    };
    equal(QStringLiteral("D.TDOS_CLIENT"), f.customer);
    equal(QStringLiteral("C.TCLI_Categ"), f.category);
    equal(QStringLiteral("D.TDOS_CAL"), f.salesman);
    equal(QStringLiteral("D.TDOS_TYPE"), f.type);
    equal(QStringLiteral("D.TDOS_USER1"), f.user1);
    equal(QStringLiteral("D.TDOS_USER2"), f.user2);

    // The period, both days included: the last day's versions whatever their time.
    QString period;
    QVariantList periodParams;
    if (f.from || f.to) {
        const QDate from = f.from.value_or(QDate(1900, 1, 1));
        const QDate to = f.to.value_or(QDate(2100, 12, 31));
        period = QStringLiteral("W.TDEV_DATE >= ? AND W.TDEV_DATE < ?");
        periodParams << QDateTime(from, QTime(0, 0)) << QDateTime(to.addDays(1), QTime(0, 0));
    }

    // The retained version is the dossier's highest-numbered version in the period; the other
    // conditions are the dossier's and hold for all its versions alike.
    QString versionCondition = QStringLiteral("V.TDEV_NSEQ = (SELECT Max(W.TDEV_NSEQ) FROM ") + quote
                               + QStringLiteral(".TDEV AS W WHERE W.TDEV_SOC = V.TDEV_SOC AND W.TDEV_NUMDOSS = V.TDEV_NUMDOSS");
    if (!period.isEmpty())
        versionCondition += QStringLiteral(" AND ") + period;
    versionCondition += QLatin1Char(')');

    QStringList where = dossierConditions;
    where << versionCondition;
    QVariantList params = dossierParams;
    params += periodParams;

    work.Execute(QStringLiteral("DELETE FROM TMP_RENTA"));
    const QString sql =
        QStringLiteral("INSERT INTO TMP_RENTA (SOC, NUMDOSS, NUMDEV, DATDEV, DATREL, MONTANT, CLIENT, TYPE, CAL, RESUME, "
                       "USER1, USER2, NUMAFF, CM) SELECT V.TDEV_SOC, V.TDEV_NUMDOSS, V.TDEV_NSEQ, V.TDEV_DATE, "
                       "V.TDEV_DATREL, V.TDEV_MONTANT, D.TDOS_CLIENT, D.TDOS_TYPE, D.TDOS_CAL, D.TDOS_RESUME, "
                       "D.TDOS_USER1, D.TDOS_USER2, '', D.TDOS_CM FROM (")
        + quote + QStringLiteral(".TDEV AS V LEFT JOIN ") + quote
        + QStringLiteral(".TDOS AS D ON (V.TDEV_SOC = D.TDOS_SOC) AND (V.TDEV_NUMDOSS = D.TDOS_NUMDOSS)) LEFT JOIN ")
        + com + QStringLiteral(".TCLI AS C ON D.TDOS_CLIENT = C.TCLI_CODE WHERE ") + where.join(QStringLiteral(" AND "))
        + QStringLiteral(" ORDER BY V.TDEV_SOC, V.TDEV_NUMDOSS");
    return work.Execute(sql, db::dbFailOnError, params);
}

QString dossierKey(const QString& soc, qint64 numDoss)
{
    const QString digits = QString::number(numDoss).trimmed();
    return soc + (QStringLiteral("00000") + digits).right(5);
}

void JobIndex::load(db::Recordset& jobs, const QString& quoteField, const QString& numberField, const QString& dateField)
{
    entries_.clear();
    if (jobs.RecordCount() == 0)
        return;
    jobs.MoveFirst();
    int order = 0;
    for (; !jobs.Eof(); jobs.MoveNext(), ++order) {
        const QVariant quote = jobs.value(quoteField);
        if (quote.isNull())
            continue;   // a job without quote number belongs to no dossier
        entries_.append(Entry{quote.toString().toCaseFolded(), order, Job{jobs.value(numberField), jobs.value(dateField)}});
    }
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.quote < b.quote; });
}

std::optional<JobIndex::Job> JobIndex::find(const QString& key) const
{
    // Texts compare as the database compares them (case ignored): every quote number that
    // begins with the key lies in one run of the sorted entries.
    const QString k = key.toCaseFolded();
    auto it = std::lower_bound(entries_.begin(), entries_.end(), k,
                               [](const Entry& e, const QString& value) { return e.quote < value; });
    const Entry* best = nullptr;
    for (; it != entries_.end() && it->quote.startsWith(k); ++it)
        if (!best || it->order < best->order)
            best = &*it;
    if (!best)
        return std::nullopt;
    return best->job;
}

void markJobs(db::Database& work, const JobIndex& main, const JobIndex& other, IssuedChoice choice)
{
    // The table is read once, decided in memory and written back whole, in one transaction.
    static const QStringList fields = {
        QString(data::TMP_RENTA::SOC),    QString(data::TMP_RENTA::NUMDOSS), QString(data::TMP_RENTA::NUMDEV),
        QString(data::TMP_RENTA::DATDEV), QString(data::TMP_RENTA::DATREL),  QString(data::TMP_RENTA::MONTANT),
        QString(data::TMP_RENTA::CLIENT), QString(data::TMP_RENTA::TYPE),    QString(data::TMP_RENTA::CAL),
        QString(data::TMP_RENTA::RESUME), QString(data::TMP_RENTA::USER1),   QString(data::TMP_RENTA::USER2),
        QString(data::TMP_RENTA::NUMAFF), QString(data::TMP_RENTA::CM),      QString(data::TMP_RENTA::DATAFF)};
    const int numAff = int(fields.indexOf(QString(data::TMP_RENTA::NUMAFF)));
    const int datAff = int(fields.indexOf(QString(data::TMP_RENTA::DATAFF)));
    db::Transaction transaction(work);
    QVector<QVariantList> kept;
    {
        auto rows = work.OpenRecordset(QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM TMP_RENTA"),
                                       db::dbOpenSnapshot, db::dbReadOnly);
        for (; !rows->Eof(); rows->MoveNext()) {
            QVariantList row;
            for (int i = 0; i < fields.size(); ++i)
                row << rows->value(i);
            const QString key = dossierKey(textOrEmpty(row[0]), row[1].toLongLong());
            std::optional<JobIndex::Job> job = main.find(key);
            if (!job)
                job = other.find(key);
            if ((choice == IssuedChoice::WithJob && !job) || (choice == IssuedChoice::WithoutJob && job))
                continue;
            if (job) {
                // A job without number or date is still a job: its row shows what the job holds.
                row[numAff] = services::textOrEmpty(job->number);
                row[datAff] = job->created;
            }
            kept.append(row);
        }
    }
    work.Execute(QStringLiteral("DELETE FROM TMP_RENTA"));
    data::insertRows(work, QString(data::TMP_RENTA::Table), fields, kept);
    transaction.commit();
}

// ---- Reports --------------------------------------------------------------------------------

namespace {
ReportPrinter& printerSlot()
{
    static ReportPrinter printer;
    return printer;
}
}  // namespace

ReportPrinter installReportPrinter(ReportPrinter printer)
{
    ReportPrinter former = std::move(printerSlot());
    printerSlot() = std::move(printer);
    return former;
}

void printReport(const ReportPrint& print)
{
    if (printerSlot()) {
        printerSlot()(print);
        return;
    }
    // The report request: the database of the report's first table (and the list's statement it
    // reads in its own connection, for the visit sheets), then the model, chosen among the
    // program's models of that prefix; the viewer prints or previews and empties the request.
    services::ETAT& e = services::Gl_Etat();
    e.Base[1] = print.base1;
    e.Instruction[1] = print.view;
    const QString model = services::Choix_Etat(sys::programFolder(), print.prefix);
    if (model.isEmpty())
        return;   // the picker said why
    e.Fichier = model;
    e.Selection = print.selection;
    e.Mode = qint16(print.mode);
    services::showReportViewer(QApplication::activeWindow());
    ui::setMousePointer(ui::vbDefault);
}

}  // namespace customers
