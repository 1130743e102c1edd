/*
 * Opens the stock database and its tables on the first request and keeps them in one shared STOCK
 * object for later callers. Ouvre_Stock does the main work in a fixed order: database, parameters,
 * tables, then the batch table, whose opening depends on a parameter just read. RS_Lien opens its
 * own table later, on first use, and needs the database to be open by then. Database errors are
 * shown to the user and turned into an unset recordset or a false result.
 */
#include "articles/G_STOCK.h"

#include "data/names.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialogs.h"
#include "services/TRAD.h"
#include "app/APPLIDEV.h"

namespace articles {

namespace {

// The single instance, created on first use; stock() hands out this same object, so changes made
// through it are seen by all callers.
STOCK& state()
{
    static STOCK s;
    return s;
}

// Any unforeseen error: its description and number, as they stand, then the next step.
void report(const db::Error& e)
{
    ui::MsgBox(e.description() + QStringLiteral("   err.: ") + QString::number(e.number()));
}

void say(const QString& text)
{
    ui::MsgBox(services::TRAD(text));
}

// Opens a table of the stock database; an error is reported and leaves the recordset unset.
db::RecordsetPtr openTable(db::Database& base, const QString& table, int options = 0)
{
    try {
        return base.OpenRecordset(table, db::dbOpenTable, options);
    } catch (const db::Error& e) {
        report(e);
        return nullptr;
    }
}

// The primary key as current index; the engine then lets go of its read locks.
void onPrimaryKey(const db::RecordsetPtr& rs)
{
    // A failure is reported but leaves the recordset open, without the index being set here.
    try {
        rs->setIndex(QStringLiteral("PrimaryKey"));
    } catch (const db::Error& e) {
        report(e);
    }
    db::DBEngine::Idle(db::dbFreeLocks);
}

void readParameters(db::Database& base)
{
    auto& a = app::applidev();
    auto& s = state();
    // The defaults come before the table is opened, so they hold when it cannot be opened, has no
    // row, or has a null in the field.
    a.Gl_NbrDec = 3;
    s.Gl_LabImp1.clear();
    s.Gl_LabImp2.clear();
    db::RecordsetPtr rs = openTable(base, QString(data::TPARA::Table), db::dbReadOnly);
    if (!rs)
        return;
    if (rs->Eof())
        return;
    // Each field has its own error handling: one that cannot be read is reported and the next ones
    // are still tried. A null keeps the value already there.
    auto read = [&](const char* field, auto&& apply) {
        try {
            const QVariant v = rs->value(QString::fromLatin1(field));
            if (!v.isNull())
                apply(v);
        } catch (const db::Error& e) {
            report(e);
        }
    };
    read(data::TPARA::LABIMP1, [&](const QVariant& v) { s.Gl_LabImp1 = v.toString(); });
    read(data::TPARA::LABIMP2, [&](const QVariant& v) { s.Gl_LabImp2 = v.toString(); });
    read(data::TPARA::NBRDEC, [&](const QVariant& v) { a.Gl_NbrDec = qint16(v.toInt()); });
    read(data::TPARA::GestLots, [&](const QVariant& v) { s.Gl_GestLots = v.toInt() != 0; });
    read(data::TPARA::MultiEmpl, [&](const QVariant& v) { s.Gl_MultiEmpl = v.toInt() != 0; });
    rs->Close();
}

}  // namespace

STOCK& stock() { return state(); }

// Drops the recordsets and flags held here; DB_Stock and Gl_NbrDec live elsewhere and keep their
// values.
void resetStock() { state() = STOCK{}; }

bool Ouvre_Stock()
{
    auto& a = app::applidev();
    auto& s = state();
    if (a.Rep_Stock.isEmpty()) {
        say(QStringLiteral("Cette fonction ne peut pas fonctionner sans BRELANCO"));
        return false;
    }
    // RS_Arti serves as the "already open" mark, so later calls do not open or read anything
    // again.
    if (s.RS_Arti)
        return true;

    try {
        // Folder and file name are joined as they stand; no separator is added here.
        a.DB_Stock = db::DBEngine::OpenDatabase(sys::toLocalPath(a.Rep_Stock + a.Mdb_Stock));
    } catch (const db::Error& e) {
        // The connection opened at start-up, if any, stays in use.
        report(e);
    }
    if (!a.DB_Stock) {
        say(QStringLiteral("L'ouverture de la base BRELANCO n'a pu se faire normalement"));
        return false;
    }
    db::Database& base = *a.DB_Stock;

    readParameters(base);

    // One table to open: where its recordset goes, what to say on failure, and whether it needs
    // the primary key. A null message stands for the families text shared by two tables.
    struct Step {
        const char* table;
        db::RecordsetPtr* target;
        const char* message;
        bool indexed;
    };
    const QString familles = QStringLiteral("L'ouverture du fichier des familles d'articles n'a pu se faire normalement");
    const Step steps[] = {
        {data::TARTI::Table, &s.RS_Arti, "L'ouverture du fichier ARTICLES n'a pu se faire normalement", true},
        {data::TFAM::Table, &s.RS_Fam, nullptr, true},
        {data::TFAM_DETAIL::Table, &s.RS_FamDet, nullptr, true},
        {data::TMVTS::Table, &s.RS_Mvts, "L'ouverture du fichier des mouvements de stock n'a pu se faire normalement", false},
    };
    for (const Step& step : steps) {
        *step.target = openTable(base, QString::fromLatin1(step.table));
        if (!*step.target) {
            say(step.message ? QString::fromUtf8(step.message) : familles);
            return false;
        }
        if (step.indexed)
            onPrimaryKey(*step.target);
    }

    // Unset first, so that RS_Artis is filled only when the parameters ask for batches. In that
    // case its table is required, and failing to open it makes the whole call fail.
    s.RS_Artis.reset();
    if (s.Gl_GestLots) {
        s.RS_Artis = openTable(base, QString(data::TARTIS::Table));
        if (!s.RS_Artis) {
            ui::MsgBox(services::TRAD(QStringLiteral("La gestion du stock par lots est demandée,")) + QLatin1Char('\r') +
                       services::TRAD(QStringLiteral("mais la table des lots est inaccessible !")));
            return false;
        }
        onPrimaryKey(s.RS_Artis);
    }

    if (db::RecordsetPtr sites = openTable(base, QString(data::TSite::Table))) {
        // Eof and Bof are both true only for an empty table, so a single site row is enough to set
        // the flag. Unlike the tables above, this one may fail to open without changing the
        // result.
        s.Gl_MultiSite = !(sites->Eof() && sites->Bof());
        sites->Close();
    }
    return true;
}

db::RecordsetPtr RS_Lien()
{
    auto& s = state();
    if (s.RS_Lien)
        return s.RS_Lien;
    auto& a = app::applidev();
    if (!a.DB_Stock)
        return nullptr;
    // A failed opening leaves the pointer unset, so the next call tries again.
    s.RS_Lien = openTable(*a.DB_Stock, QString(data::TLIEN::Table));
    if (s.RS_Lien)
        onPrimaryKey(s.RS_Lien);
    return s.RS_Lien;
}

}  // namespace articles
