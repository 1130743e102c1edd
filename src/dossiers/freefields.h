// The fifteen free dossier fields: their definitions in the general parameters, the checks of a
// typed value by type, and the choice lists of the free-field choice database CTRLKORV.MDB.
#pragma once

#include "platform/db/db.h"
#include "startup/trap.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

namespace dossiers {

inline constexpr int NbChampsLibres = 15;

struct DefinitionChamp {
    QString lib;   // empty: the field is not used
    QString typ;   // "C" text, "N" number, "D" date; anything else: no type rule
    int lng = 0;
    int dec = 0;
    QVariant tab;  // name of the choice table; Null or empty: no list
};
using DefinitionsChamps = std::array<DefinitionChamp, NbChampsLibres>;

// The definitions of the single TPAR record of the quote database (entry i is field i + 1). Each
// value that cannot be read is reported through Erreur (with the field's number) and stays at its
// reset value. LireTables false leaves every table name empty (no choice database).
DefinitionsChamps lireDefinitions(db::Database& devis, bool lireTables,
                                  const std::function<void(int n, const startup::ErrorInfo&)>& erreur);

// The choice database names its tables freely; a name from the definitions is used only when it
// is one of them (compared without regard to case, as the table names always were).
bool tableDeChoixExiste(db::Database& ctrl, const QString& nom);
// Opens a choice table on its "PrimaryKey" index; db::Error 3078 when Nom is no table of Ctrl.
db::RecordsetPtr ouvrirTableDeChoix(db::Database& ctrl, const QString& nom);
// The choices of a table, in key order (a Null as an empty text).
QStringList choixDeLaTable(db::Recordset& table);
// True when Valeur is a choice of the table (exact search on its key).
bool choixExiste(db::Recordset& table, const QString& valeur);

// A number typed in a number field, rewritten "# ### ##0" or "# ### ##0.00..." with the field's
// decimals; nullopt when the text is no number. A value already rewritten reads back the same.
std::optional<QString> controleNombre(const QString& texte, int decimales);
// A date typed in a date field (d/m/y, d/m/yy, d.m.y, d-m-y, d/m), rewritten dd/mm/yyyy; nullopt
// when the text is no date.
std::optional<QString> controleDate(const QString& texte);

}  // namespace dossiers
