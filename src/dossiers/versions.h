// What a new version of a dossier takes over, and how a version is written.
#pragma once

#include "platform/db/db.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace dossiers {

struct ModesTarif {
    QString mat;  // R, V or P
    QString mo;   // R or V
};

// The modes of a first version: the quote type's own modes, each falling back to the general
// parameters' default when it is empty or Null.
ModesTarif modesDepuisType(const QVariant& ttypTarMat, const QVariant& ttypTarMO, const QString& defMat,
                           const QString& defMO);
// The modes of a later version: the last version's, as stored (Null gives an empty mode).
ModesTarif modesDepuisVersion(const QVariant& tdevTarMat, const QVariant& tdevTarMO);
// The modes the composition starts from: the stored ones when they are among R, V, P (material) and
// R, V (labour), else the defaults.
ModesTarif modesPourComposition(const QString& tarMat, const QString& tarMO, const QString& defMat,
                                const QString& defMO);

// The material mode as shown: "V" is "V1", "P" is "V2". For a new version any other code shows
// empty; for a stored version any other code shows as stored.
QString modeMatiereAffiche(const QString& code, bool nouvelleVersion);

// VAT rate of a new version: "0" for a customer whose country code, trimmed, is not empty and is
// not "F" as stored; else the default rate written as a typed number.
QString tauxTvaNouvelleVersion(const QVariant& paysClient, double tvaDefaut);

// Saves a new version: Ecrire writes its row (on Base); in the same transaction the reminder
// date of the version it follows (when there is one) is cleared, since the reminder passes to the
// new version. A failure rolls both back.
void enregistrerNouvelleVersion(db::Database& base, const QString& soc, qint64 numDoss,
                                std::optional<int> versionPrecedente, const std::function<void()>& ecrire);

}  // namespace dossiers
