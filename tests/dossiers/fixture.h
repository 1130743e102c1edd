// A tiny quote database in a temporary folder, for the dossier modules' tests.
#pragma once

#include "data/databases.h"
#include "data/names.h"
#include "data/rows.h"
#include "platform/db/db.h"
#include "support/databases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kxtest {

// Each instance has its own temporary folder, so tests share no rows. dir is declared before base
// and so outlives it: the fixture drops its database reference before the folder is deleted.
struct QuoteFixture {
    QTemporaryDir dir;
    QString path;
    db::DatabasePtr base;

    QuoteFixture()
    {
        path = dir.path() + QStringLiteral("/KORVANEX.MDB");
        base = kxtest::madeOnce(data::createQuoteDatabase, path);
    }
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    // A Null nseq stands for a company whose counter was never set.
    void addCompany(const QString& code, QVariant nseq, bool inactive = false)
    {
        data::addRow(*base, QStringLiteral("TSOC"),
                     {{QStringLiteral("TSOC_CODE"), code}, {QStringLiteral("TSOC_LIB"), QStringLiteral("Société ") + code},
                      {QStringLiteral("TSOC_NSEQ"), nseq}, {QStringLiteral("TSOC_Desactive"), inactive ? -1 : 0}});
    }
    void addDossier(const QString& soc, int num, const QString& client = QStringLiteral("C1"))
    {
        data::addRow(*base, QStringLiteral("TDOS"),
                     {{QStringLiteral("TDOS_SOC"), soc}, {QStringLiteral("TDOS_NUMDOSS"), num},
                      {QStringLiteral("TDOS_CLIENT"), client}, {QStringLiteral("TDOS_TYPE"), QStringLiteral("STD")}});
    }
    // The date follows the version number, version 3 being dated 4 March 2024, so nseq has to stay
    // between 0 and 30 to give a valid day.
    void addVersion(const QString& soc, int num, int nseq, QVariant datrel = {})
    {
        data::addRow(*base, QStringLiteral("TDEV"),
                     {{QStringLiteral("TDEV_SOC"), soc}, {QStringLiteral("TDEV_NUMDOSS"), num},
                      {QStringLiteral("TDEV_NSEQ"), nseq}, {QStringLiteral("TDEV_DATE"), QDateTime(QDate(2024, 3, 1 + nseq), QTime())},
                      {QStringLiteral("TDEV_DATREL"), datrel}});
    }
    // Returns the first column of the first row. A query without rows gives a Null variant too, so
    // isNull() alone does not tell a missing row from a Null value.
    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        auto rs = base->OpenRecordset(sql, db::dbOpenSnapshot, 0, params);
        return rs->Eof() ? QVariant() : rs->value(0);
    }
    // WriteOnly empties a file that already exists, so its content is the same after each call.
    void touch(const QString& file)
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("texte");
    }
};

}  // namespace kxtest
