/*
 * Walks the companies through an updatable recordset and asks a snapshot for the highest dossier
 * number of each one, writing it back only when the counter is behind. A second run over the same
 * data changes nothing.
 */
#include "data/counters.h"

#include "data/names.h"

namespace data {

void Actu_NumDossiers(db::Database& base)
{
    auto societes = base.OpenRecordset(
        QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QLatin1String(TSOC::Table), QLatin1String(TSOC::CODE)),
        db::dbOpenDynaset);
    const QString maxi = QStringLiteral("SELECT Max(%1) AS MAXI FROM %2 WHERE %3 = ?")
                             .arg(QLatin1String(TDOS::NUMDOSS), QLatin1String(TDOS::Table),
                                  QLatin1String(TDOS::SOC));
    while (!societes->Eof()) {
        const QVariant code = societes->value(QLatin1String(TSOC::CODE));
        const QVariant counter = societes->value(QLatin1String(TSOC::NSEQ));
        // Max without grouping gives one row even for a company without dossiers, holding Null,
        // which the test below turns away.
        auto highest = base.OpenRecordset(maxi, db::dbOpenSnapshot, 0, {code});
        const QVariant top = highest->Eof() ? QVariant() : highest->value(0);
        highest->Close();
        // An empty counter stays empty; a company without dossiers keeps its counter.
        if (!counter.isNull() && !top.isNull() && counter.toDouble() < top.toDouble()) {
            societes->Edit();
            societes->setValue(QLatin1String(TSOC::NSEQ), top);
            societes->Update();
        }
        societes->MoveNext();
    }
    societes->Close();
}

}  // namespace data
