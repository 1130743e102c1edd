/*
 * Loads the parameters, labels and recordsets that the program keeps in app::applidev for its run.
 * The work is cut into small lambdas given to startup::step, so that a failure is trapped for one
 * piece of work and not for a whole routine. Handles shared between steps are declared outside the
 * lambdas, and opened() turns one left null by an earlier failure into an error the next step can
 * trap. An empty folder means the database is not configured: the labels stay empty, the routings
 * are not opened, and the customers come from the quote database.
 */
#include "startup/parameters.h"

#include "app/APPLIDEV.h"
#include "startup/trap.h"

#include "data/names.h"
#include "platform/db/db.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "services/TRAD.h"
#include "services/values.h"

namespace startup {

using services::TRAD;

namespace {

[[noreturn]] void objectNotSet()
{
    throw services::RunError(91, QStringLiteral("Variable objet ou variable de bloc With non définie"));
}

// Gives error 91 for a null handle instead of dereferencing it: an exception can be trapped by
// step, a null dereference cannot. The recordset overload below does the same.
db::Database& opened(const db::DatabasePtr& database)
{
    if (!database)
        objectNotSet();
    return *database;
}

db::Recordset& opened(const db::RecordsetPtr& rs)
{
    if (!rs)
        objectNotSet();
    return *rs;
}

// Callers join folder and file name with nothing between them, so a stored folder must already end
// with its separator.
db::DatabasePtr openStored(const QString& storedPath)
{
    return db::DBEngine::OpenDatabase(sys::toLocalPath(storedPath));
}

}  // namespace

void Lit_Parametres()
{
    auto& g = app::applidev();
    db::RecordsetPtr rs;
    QVariant docInit;

    step([&] { rs = opened(g.DB_Devis).OpenRecordset(QLatin1String(data::TPAR::Table), db::dbOpenTable); });
    step([&] {
        // The record added here gives the reads below a row to stand on, even in a new database.
        if (opened(rs).Eof()) {
            rs->AddNew();
            rs->Update();
        }
    });
    // Needed after AddNew as well, so that the reads below have a current record.
    step([&] { opened(rs).MoveFirst(); });
    step([&] {
        // The comparison is on text: major 3 and minor 2 give "3.2", and a stored "3.20" would be
        // refused. A null version passes, which lets a record without one through.
        const QString version = QStringLiteral("%1.%2").arg(app::VersionMajeure).arg(app::VersionMineure);
        const QVariant stored = opened(rs).value(QLatin1String(data::TPAR::Ver));
        if (!stored.isNull() && stored.toString() != version) {
            ui::MsgBox(TRAD(QStringLiteral("Ce programme est en version ")) + QString::number(app::VersionMajeure)
                           + QLatin1Char('.') + QString::number(app::VersionMineure)
                           + TRAD(QStringLiteral(" et la base de données en version ")) + stored.toString(),
                       ui::vbOKOnly);
            ui::endProgram(1);
        }
    });
    // Kept in a local because the recordset is closed before the last step uses the value.
    step([&] { docInit = opened(rs).value(QLatin1String(data::TPAR::DOCINIT)); });
    step([&] {
        g.Gl_LibDev1 = services::textOrEmpty(opened(rs).value(QLatin1String(data::TPAR::LIBDEV1)));
        g.Gl_LibDev2 = services::textOrEmpty(rs->value(QLatin1String(data::TPAR::LIBDEV2)));
    });
    step([&] {
        // Set to 0 first, so a null field or a failed read leaves 0 and not an earlier value.
        g.Gl_CoefDev = 0;
        const QVariant v = opened(rs).value(QLatin1String(data::TPAR::COEFFDEV));
        if (!v.isNull())
            g.Gl_CoefDev = services::toDouble(v);
    });
    step([&] {
        g.Gl_TarMatDef.clear();
        g.Gl_TarMODef.clear();
        g.Gl_TarMatDef = services::textOrEmpty(opened(rs).value(QLatin1String(data::TPAR::TYP_TARIF_MAT)));
        g.Gl_TarMODef = services::textOrEmpty(rs->value(QLatin1String(data::TPAR::TYP_TARIF_MO)));
    });
    step([&] { g.Gl_TvaDef = services::toDouble(opened(rs).value(QLatin1String(data::TPAR::TxTVADef))); });
    step([&] {
        g.Gl_PathExcel = services::textOrEmpty(opened(rs).value(QLatin1String(data::TPAR::PATH_EXCEL)));
        g.Gl_FichExcel = services::textOrEmpty(rs->value(QLatin1String(data::TPAR::NOMFICH_EXCEL)));
        g.Gl_PathExcel = sys::withFinalSeparator(g.Gl_PathExcel);
    });
    step([&] { g.Gl_WordRapide = services::toBoolean(opened(rs).value(QLatin1String(data::TPAR::Word_Rapide))); });
    step([&] {
        opened(rs).Close();
        rs.reset();
    });
    // At the first starts the help opens on its own, until TPAR_DOCINIT is set.
    step([&] {
        // Only a stored False sends the key. A null field does not, nor does a failed read, which
        // leaves docInit as the null QVariant it started as.
        if (!docInit.isNull() && !services::toBoolean(docInit))
            ui::Envoi_Touches(QStringLiteral("{F1}"), false);
    });
}

void Lit_LabelsArticles()
{
    auto& g = app::applidev();
    // Cleared before the folder test, so the labels are empty, not stale, when there is no stock
    // database or it cannot be read.
    g.Gl_LabArt1.clear();
    g.Gl_LabArt2.clear();
    g.Gl_LabArt3.clear();
    if (g.Rep_Stock.isEmpty())
        return;

    db::DatabasePtr stock;
    db::RecordsetPtr rs;
    step([&] { stock = openStored(g.Rep_Stock + g.Mdb_Stock); });
    step([&] { rs = opened(stock).OpenRecordset(QLatin1String(data::TPARA::Table), db::dbOpenTable, db::dbReadOnly); });
    // Covers both failures: if the database did not open, opened(stock) raises error 91 in the
    // step above and rs stays null.
    if (!rs) {
        ui::MsgBox(TRAD(QStringLiteral("La table des paramètres articles n'est pas accessible.")), ui::vbOKOnly);
    } else {
        // One step per label, so a label that cannot be read does not cost the other two.
        step([&] { g.Gl_LabArt1 = services::toText(rs->value(QLatin1String(data::TPARA::LABART1))); });
        step([&] { g.Gl_LabArt2 = services::toText(rs->value(QLatin1String(data::TPARA::LABART2))); });
        step([&] { g.Gl_LabArt3 = services::toText(rs->value(QLatin1String(data::TPARA::LABART3))); });
        step([&] { rs->Close(); });
    }
    // Stands outside the branch above, so the database is also closed when its table could not be
    // opened.
    step([&] {
        if (stock)
            stock->Close();
    });
}

void Ouvre_TablesCommerciales(const std::function<void()>& hideIssuedQuotes)
{
    auto& g = app::applidev();
    if (!g.Rep_Com.isEmpty()) {
        step([&] {
            g.DB_Cli = openStored(g.Rep_Com + g.Mdb_Com);
            g.RS_Cli = g.DB_Cli->OpenRecordset(QLatin1String(data::TCLI::Table), db::dbOpenTable, db::dbReadOnly);
        });
        if (!g.RS_Cli)
            ui::MsgBox(TRAD(QStringLiteral("La table des clients n'est pas accessible.")), ui::vbOKOnly);
        else
            step([&] { g.RS_Cli->setIndex(QLatin1String(data::PrimaryKey)); });
        db::DBEngine::Idle(db::dbFreeLocks);

        step([&] {
            // The commercial file is opened a second time under a handle of its own; unlike the
            // customers, the price bands are not opened read-only.
            g.DB_Prix = openStored(g.Rep_Com + g.Mdb_Com);
            g.RS_Prix = g.DB_Prix->OpenRecordset(QLatin1String(data::TPRIX::Table), db::dbOpenTable);
            // An empty table is turned into a null RS_Prix, so users of the recordset must test
            // the pointer before seeking in it.
            if (!g.RS_Prix->Eof())
                g.RS_Prix->setIndex(QLatin1String(data::PrimaryKey));
            else
                g.RS_Prix.reset();  // no price band: the composition finds none
        });
        db::DBEngine::Idle(db::dbFreeLocks);

        if (!g.Gl_Cal.isEmpty()) {
            // DB_Com is not opened here: it must be open before this call, otherwise opened()
            // raises error 91 and Gl_Cal stays unchecked.
            step([&] {
                auto tcal = opened(g.DB_Com).OpenRecordset(QLatin1String(data::TCAL::Table), db::dbOpenTable);
                tcal->setIndex(QLatin1String(data::PrimaryKey));
                if (!tcal->Eof()) {
                    // A code missing from TCAL is reported and then cleared, so the run goes on
                    // without a salesman code. With an empty TCAL the check is skipped and the
                    // code is kept.
                    tcal->Seek(QStringLiteral("="), {g.Gl_Cal});
                    if (tcal->NoMatch()) {
                        ui::MsgBox(QStringLiteral("(Muraldis.ini) : Le code commercial <") + g.Gl_Cal
                                       + QStringLiteral("> n'est pas reconnu !!!"),
                                   ui::vbOKOnly);
                        g.Gl_Cal.clear();
                    }
                    db::DBEngine::Idle(db::dbFreeLocks);
                }
                tcal->Close();
            });
        }
    } else {
        step([&] {
            g.DB_Cli = openStored(g.Rep_Devis + g.Mdb_Devis);
            g.RS_Cli = g.DB_Cli->OpenRecordset(QLatin1String(data::TCLI::Table), db::dbOpenTable, db::dbReadOnly);
            g.RS_Cli->setIndex(QLatin1String(data::PrimaryKey));
        });
        db::DBEngine::Idle(db::dbFreeLocks);
        step([&] {
            // The callback may be empty, and calling an empty std::function would throw.
            if (hideIssuedQuotes)
                hideIssuedQuotes();
        });
    }
}

void Ouvre_Gammes()
{
    auto& g = app::applidev();
    if (g.Rep_Prod.isEmpty())
        return;
    step([&] { g.DB_Prod = openStored(g.Rep_Prod + g.Mdb_Prod); });
    // A separate step from the opening: after a failed opening a null DB_Prod gives error 91 here,
    // and RS_Gam is not assigned.
    step([&] {
        g.RS_Gam = opened(g.DB_Prod).OpenRecordset(QLatin1String(data::TGAM::Table), db::dbOpenTable);
        g.RS_Gam->setIndex(QLatin1String(data::PrimaryKey));
    });
    db::DBEngine::Idle(db::dbFreeLocks);
}

}  // namespace startup
