/*
 * Hands out dossier numbers from a counter in the company's row and works out version numbers.
 * numeroterEtEcrire opens the transaction, has prendreNumeroDossier raise the counter, then lets
 * the caller write its row before the commit, so that both stand or fall together. derniereVersion
 * reads the highest stored version in the form numeroNouvelleVersion takes.
 */
#include "dossiers/numbering.h"

#include "data/names.h"
#include "dossiers/records.h"

namespace dossiers {

qint64 prendreNumeroDossier(db::Database& base, const QString& soc)
{
    auto rs = base.OpenRecordset(QString(data::TSOC::Table), db::dbOpenTable);
    rs->setIndex(QStringLiteral("PrimaryKey"));
    rs->Seek(QStringLiteral("="), {soc});
    if (rs->NoMatch())
        throw Refus(3021, QStringLiteral("La société %1 n'existe pas.").arg(soc));
    const QVariant courant = rs->value(QString(data::TSOC::NSEQ));
    // A Null counter gives 1. A counter at 99998 gives 99999, the last number allowed; the call
    // after that is refused before Edit touches the row.
    const qint64 suivant = (courant.isNull() ? 0 : courant.toLongLong()) + 1;
    if (suivant > MaxNumeroDossier)
        throw Refus(6, QStringLiteral("Le compteur de dossiers de la société %1 est arrivé à %2 : "
                                      "aucun nouveau numéro de dossier ne peut être donné.")
                           .arg(soc)
                           .arg(MaxNumeroDossier));
    rs->Edit();
    rs->setValue(QString(data::TSOC::NSEQ), suivant);
    rs->Update();
    return suivant;
}

qint64 numeroterEtEcrire(db::Database& base, const QString& soc, const std::function<void(qint64)>& ecrire)
{
    db::Transaction transaction(base);
    const qint64 numero = prendreNumeroDossier(base, soc);
    ecrire(numero);
    transaction.commit();
    return numero;
}

int numeroNouvelleVersion(std::optional<int> derniere)
{
    if (!derniere)
        return 0;
    const int suivant = *derniere + 1;
    if (suivant > MaxNumeroVersion)
        throw Refus(6, QStringLiteral("Ce dossier a déjà sa version %1 : créez un nouveau dossier "
                                      "pour un nouveau devis.")
                           .arg(MaxNumeroVersion));
    return suivant;
}

std::optional<int> derniereVersion(db::Database& base, const QString& soc, qint64 numDoss)
{
    auto rs = base.OpenRecordset(
        QStringLiteral("select max(TDEV_NSEQ) as DERN from TDEV where TDEV_SOC = ? and TDEV_NUMDOSS = ?"),
        db::dbOpenSnapshot, 0, {soc, numDoss});
    if (rs->Eof())
        return std::nullopt;
    // max() over no rows still returns one row, holding Null, so a dossier without versions is
    // caught by the Null test and not by Eof.
    const QVariant v = rs->value(0);
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

}  // namespace dossiers
