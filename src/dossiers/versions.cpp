/*
 * Chooses the pricing modes and VAT rate a version starts with, and saves a new version together
 * with the change to the one before it. The modes come from the quote type or from the last
 * version; modesPourComposition then replaces codes it does not know by the defaults. The
 * functions share no state, and enregistrerNouvelleVersion is the one that touches the database.
 */
#include "dossiers/versions.h"

#include "services/formats.h"
#include "services/values.h"

namespace dossiers {

using services::textOrEmpty;

ModesTarif modesDepuisType(const QVariant& ttypTarMat, const QVariant& ttypTarMO, const QString& defMat,
                           const QString& defMO)
{
    ModesTarif m;
    // The blank test trims but the value is kept as stored: "  " gives defMat, while "V " stays "V
    // ".
    m.mat = textOrEmpty(ttypTarMat).trimmed().isEmpty() ? defMat : textOrEmpty(ttypTarMat);
    m.mo = textOrEmpty(ttypTarMO).trimmed().isEmpty() ? defMO : textOrEmpty(ttypTarMO);
    return m;
}

ModesTarif modesDepuisVersion(const QVariant& tdevTarMat, const QVariant& tdevTarMO)
{
    return {textOrEmpty(tdevTarMat), textOrEmpty(tdevTarMO)};
}

ModesTarif modesPourComposition(const QString& tarMat, const QString& tarMO, const QString& defMat,
                                const QString& defMO)
{
    ModesTarif m;
    m.mat = (tarMat == QLatin1String("V") || tarMat == QLatin1String("R") || tarMat == QLatin1String("P")) ? tarMat : defMat;
    // "P" is a material mode: as a labour mode it falls back to defMO.
    m.mo = (tarMO == QLatin1String("V") || tarMO == QLatin1String("R")) ? tarMO : defMO;
    return m;
}

QString modeMatiereAffiche(const QString& code, bool nouvelleVersion)
{
    if (code == QLatin1String("R"))
        return code;
    if (code == QLatin1String("V"))
        return QStringLiteral("V1");
    if (code == QLatin1String("P"))
        return QStringLiteral("V2");
    return nouvelleVersion ? QString() : code;
}

QString tauxTvaNouvelleVersion(const QVariant& paysClient, double tvaDefaut)
{
    const QString pays = textOrEmpty(paysClient);
    if (!pays.trimmed().isEmpty() && pays != QLatin1String("F"))
        return QStringLiteral("0");
    return services::numberText(tvaDefaut);
}

void enregistrerNouvelleVersion(db::Database& base, const QString& soc, qint64 numDoss,
                                std::optional<int> versionPrecedente, const std::function<void()>& ecrire)
{
    db::Transaction transaction(base);
    // A first version has no predecessor, so no reminder date is cleared.
    if (versionPrecedente)
        base.Execute(QStringLiteral("UPDATE TDEV SET TDEV_DATREL = NULL WHERE TDEV_SOC = ? AND TDEV_NUMDOSS = ? "
                                    "AND TDEV_NSEQ = ?"),
                     0, {soc, numDoss, *versionPrecedente});
    // If ecrire throws, commit is not reached and the previous version keeps its reminder date.
    ecrire();
    transaction.commit();
}

}  // namespace dossiers
