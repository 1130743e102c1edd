/*
 * Reads the definitions of the free dossier fields from the parameter record and checks typed
 * values against them by number, date or choice list. A choice table is opened by name only after
 * the database's own table list confirms it, and the recordset obtained then serves both for
 * listing the choices and for searching one. The number and date checks return the rewritten text,
 * or nothing when the input cannot be read.
 */
#include "dossiers/freefields.h"

#include "data/names.h"
#include "platform/sys/dates.h"
#include "services/G_SERV.h"
#include "services/formats.h"
#include "services/values.h"

#include <QDate>

namespace dossiers {

DefinitionsChamps lireDefinitions(db::Database& devis, bool lireTables,
                                  const std::function<void(int n, const startup::ErrorInfo&)>& erreur)
{
    DefinitionsChamps defs{};
    auto rs = devis.OpenRecordset(QString(data::TPAR::Table), db::dbOpenTable);
    if (rs->Eof())
        return defs;
    for (int n = 1; n <= NbChampsLibres; ++n) {
        DefinitionChamp& d = defs[n - 1];
        // Each value is read in its own try, so a bad length, for example, is reported with its
        // field number while the type and decimals of the same field are still read. The handler
        // calls erreur while the exception is still current.
        auto essai = [&](auto&& action) {
            try {
                action();
            } catch (...) {
                erreur(n, startup::currentError());
            }
        };
        essai([&] { d.lib = services::textOrEmpty(rs->value(data::TPAR::LIBUSER(n))); });
        essai([&] { d.typ = services::textOrEmpty(rs->value(data::TPAR::USER_TYP(n))); });
        essai([&] { d.lng = services::toInteger16(rs->value(data::TPAR::USER_LNG(n))); });
        essai([&] { d.dec = services::toInteger16(rs->value(data::TPAR::USER_DEC(n))); });
        if (lireTables)
            essai([&] { d.tab = rs->value(data::TPAR::USER_TAB(n)); });
    }
    return defs;
}

bool tableDeChoixExiste(db::Database& ctrl, const QString& nom)
{
    if (nom.trimmed().isEmpty())
        return false;
    auto& defs = ctrl.TableDefs();
    defs.Refresh();
    return defs.Exists(nom);
}

db::RecordsetPtr ouvrirTableDeChoix(db::Database& ctrl, const QString& nom)
{
    if (!tableDeChoixExiste(ctrl, nom))
        throw db::Error(3078, QStringLiteral("La table de choix '%1' n'existe pas dans %2.")
                                  .arg(nom, QString(data::files::ChoiceDatabase)));
    auto rs = ctrl.OpenRecordset(nom, db::dbOpenTable);
    // Seek works only on a table with a current index, so choixExiste relies on this line; it also
    // makes choixDeLaTable list in key order.
    rs->setIndex(QStringLiteral("PrimaryKey"));
    return rs;
}

QStringList choixDeLaTable(db::Recordset& table)
{
    QStringList choix;
    if (table.Bof() && table.Eof())
        return choix;
    table.MoveFirst();
    while (!table.Eof()) {
        choix << services::textOrEmpty(table.value(QString(data::TBUSER::Libelle)));
        table.MoveNext();
    }
    return choix;
}

// The search moves the table's current record, so a caller walking the same recordset loses its
// place.
bool choixExiste(db::Recordset& table, const QString& valeur)
{
    table.Seek(QStringLiteral("="), {valeur});
    db::DBEngine::Idle(db::dbFreeLocks);
    return !table.NoMatch();
}

std::optional<QString> controleNombre(const QString& texte, int decimales)
{
    double v = 0;
    try {
        v = services::Val_Num(texte);
    } catch (const services::ConversionError&) {
        return std::nullopt;
    }
    // Zero or negative decimals keep the whole-number mask; 2 gives "# ### ##0.00".
    QString masque = QStringLiteral("# ### ##0");
    if (decimales > 0)
        masque += QLatin1Char('.') + QString(decimales, QLatin1Char('0'));
    return services::formatNumber(v, masque).trimmed();
}

std::optional<QString> controleDate(const QString& texte)
{
    // A free date field takes "day/month" alone as a day of this year.
    const std::optional<QDate> d = sys::readDate(texte, {.yearOptional = true});
    if (!d)
        return std::nullopt;
    return d->toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace dossiers
