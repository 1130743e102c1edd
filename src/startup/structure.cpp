/*
 * Brings a quote database up to the structure listed by data::structureUpdateItems(), one item at
 * a time and in list order. Each item is first looked up and only then added, so a complete
 * database passes through unchanged and without a message. Additions run through a local helper
 * that traps and logs each one, and two flags collected on the way choose the closing message and
 * the result.
 */
#include "startup/structure.h"

#include "startup/trap.h"

#include "data/schema.h"
#include "data/structure_update.h"
#include "platform/sys/log.h"
#include "platform/ui/dialogs.h"

namespace startup {

namespace {

// Compares with case: a field whose name differs only in capitals counts as missing.
bool hasFieldExact(const db::TableDef& def, const QString& name)
{
    for (const db::Field& f : def.Fields()) {
        if (f.Name == name)
            return true;
    }
    return false;
}

}  // namespace

bool Maj_Structure(db::Database& DB_Devis)
{
    const QString crlf = QStringLiteral("\r\n");
    bool changed = false;
    bool failed = false;
    QString log;
    // Every statement is tried on its own: a failure marks the update and the next one runs.
    // Each change is written to the log with its outcome (its failure also with its cause).
    const auto attempt = [&](const QString& change, auto&& action) {
        // The failed flag is not cleared by later successes, so a single failure decides the
        // closing message for the whole run.
        if (trapped(action, [&](const ErrorInfo&) { failed = true; }))
            qCInfo(sys::lcStructure).noquote() << DB_Devis.Name() << "-" << change;
        else
            qCWarning(sys::lcStructure).noquote() << DB_Devis.Name() << "-" << change << "failed";
    };

    auto& defs = DB_Devis.TableDefs();
    bool firstCopy = true;
    for (const data::StructureItem& item : data::structureUpdateItems()) {
        switch (item.kind) {
        case data::StructureItem::Kind::Table:
            if (!defs.ExistsExact(item.table)) {
                // Set whatever the outcome of the attempt, here and for the other kinds, so a
                // failed addition also makes the function return true.
                changed = true;
                attempt(QStringLiteral("table %1 added").arg(item.table),
                        [&] { data::createTable(DB_Devis, item.tableSchema); });
            }
            break;
        case data::StructureItem::Kind::Field: {
            // A table that cannot be opened gets nothing.
            db::TableDef* def = nullptr;
            // The empty handler leaves both flags alone: a table that cannot be reached neither
            // counts as a change nor as a failed update, though trapped still logs the error.
            trapped([&] { def = &defs[item.table]; }, [](const ErrorInfo&) {});
            if (!def || hasFieldExact(*def, item.field.name))
                break;
            attempt(QStringLiteral("field %1 added to table %2").arg(item.field.name, item.table),
                    [&] { def->AppendField(data::toField(item.field)); });
            changed = true;
            log += crlf + QStringLiteral("- Ajout champ ") + item.field.name + QStringLiteral(" - Table : ") + item.table;
            break;
        }
        case data::StructureItem::Kind::TableBySelect:
            // From the second copy on, the table list is reread before the name test, since the
            // previous copy may have created its table by an SQL statement and not through this
            // collection. With two such items the refresh runs once, before the second.
            if (!firstCopy)
                trapped([&] { defs.Refresh(); }, [](const ErrorInfo&) {});
            firstCopy = false;
            if (!defs.ExistsExact(item.table)) {
                attempt(QStringLiteral("table %1 added").arg(item.table), [&] { DB_Devis.Execute(item.statement); });
                changed = true;
                log += crlf + QStringLiteral("- Ajout table ") + item.table;
            }
            break;
        }
    }

    if (changed) {
        // A failure implies a change, because each attempt goes with changed being set; testing
        // failed inside this block therefore misses none.
        if (failed)
            ui::MsgBox(QStringLiteral("Une mise à jour de structure doit être effectuée.") + crlf + log + crlf
                           + QStringLiteral("Cela impose que tous les utilisateurs quittent MURALDIS..."),
                       ui::vbOKOnly);
        else
            ui::MsgBox(QStringLiteral("Une mise à jour de structure des données a été effectuée.") + crlf + log + crlf
                           + crlf + QStringLiteral("L'application doit être redémarrée..."),
                       ui::vbOKOnly);
    }
    return changed;
}

}  // namespace startup
