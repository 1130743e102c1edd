/*
 * Fills the folder and file name of applications 1 to 5 in app::applidev from the table TPATH.
 * Init_Path clears them all, then reads the program's own row, whose database must exist or the
 * program ends. It then reads the rows named in Tab_Applis, where a missing file only costs that
 * application its entry. An empty folder stands for "not configured". The same recordset serves
 * all these lookups by Seek, so its index has to be set before the first of them.
 */
#include "startup/paths.h"

#include "app/APPLIDEV.h"
#include "startup/trap.h"

#include "data/names.h"
#include "platform/db/db.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/TRAD.h"
#include "services/values.h"

#include <QFileInfo>

namespace startup {

using services::TRAD;

QString pathDatabasePath()
{
    return sys::toLocalPath(sys::Repert_Pere(sys::currentFolder()) + QLatin1String(data::files::PathDatabase));
}

// isFile is false for a directory, so a folder stored without a file name counts as not found.
bool databaseFileFound(const QString& storedPath)
{
    if (storedPath.isEmpty())
        return false;
    return QFileInfo(sys::toLocalPath(storedPath)).isFile();
}

namespace {

[[noreturn]] void objectNotSet()
{
    throw services::RunError(91, QStringLiteral("Variable objet ou variable de bloc With non définie"));
}

// Each close has its own try, so a recordset that fails to close does not keep the database from
// being closed. Null handles are accepted, and both are null afterwards.
void closeQuietly(db::RecordsetPtr& rs, db::DatabasePtr& database)
{
    try {
        if (rs)
            rs->Close();
    } catch (const db::Error&) {
    }
    try {
        if (database)
            database->Close();
    } catch (const db::Error&) {
    }
    rs.reset();
    database.reset();
}

// Reads the row of App into Folder and File. False only when the folder is set and its file
// cannot be found (after a message). A field without value counts as an empty one, so such a
// row leaves the application unconfigured instead of stopping the program.
bool Control_Appli(db::Recordset& RS_Path, int App, QString& Folder, QString& File)
{
    RS_Path.MoveFirst();
    RS_Path.Seek(QStringLiteral("="), {App});
    db::DBEngine::Idle(db::dbFreeLocks);
    // An application without a row is not an error: it is left unconfigured and the result is
    // true.
    if (RS_Path.NoMatch()) {
        Folder.clear();
        File.clear();
        return true;
    }
    File = services::textOrEmpty(RS_Path.value(QLatin1String(data::TPATH::NOMMDB)));
    Folder = services::textOrEmpty(RS_Path.value(QLatin1String(data::TPATH::path)));
    // On false, Folder and File still hold the path that was not found; the caller has to clear
    // them.
    if (!Folder.isEmpty() && !databaseFileFound(Folder + File)) {
        ui::MsgBox(QStringLiteral("(Control Appli.): Base de données ") + Folder + File + TRAD(QStringLiteral(" introuvable.")),
                   ui::vbOKOnly);
        return false;
    }
    return true;
}

}  // namespace

void Init_Path()
{
    auto& g = app::applidev();
    // Cleared first, so a read that fails later leaves an application unconfigured instead of
    // keeping an old path.
    for (int app = 1; app <= 5; ++app) {
        g.repertoire(app).clear();
        g.fichier(app).clear();
    }

    db::DatabasePtr DB_Path;
    db::RecordsetPtr RS_Path;
    const auto report = [](const ErrorInfo& e) {
        ui::MsgBox(QStringLiteral("Procedure Init_Path   Err. ") + QString::number(e.number) + QStringLiteral(" : ")
                       + e.description,
                   ui::vbOKOnly);
    };
    // Hides startup::step inside this function, so that errors are shown under the name Init_Path.
    const auto step = [&](auto&& action) { return trapped(action, report); };

    step([&] { DB_Path = db::DBEngine::OpenDatabase(pathDatabasePath()); });
    step([&] {
        if (!DB_Path)
            objectNotSet();
        RS_Path = DB_Path->OpenRecordset(QLatin1String(data::TPATH::Table), db::dbOpenTable, db::dbReadOnly);
        RS_Path->setIndex(QLatin1String(data::PrimaryKey));
        db::DBEngine::Idle(db::dbFreeLocks);
    });

    // Starts as true, so a table that could not be opened is treated like an empty one and the
    // reads below never meet a null recordset.
    bool empty = true;
    step([&] {
        if (RS_Path)
            empty = RS_Path->Eof() && RS_Path->Bof();
    });
    if (empty) {
        // Nothing is configured: the start-up goes on and stops where it needs the quote database.
        ui::MsgBox(TRAD(QStringLiteral("La table TPATH est vide. Chemins d'accès non définis")), ui::vbOKOnly);
        return;
    }

    step([&] {
        // The first row in primary key order gives the translation folder, unless one was already
        // set. This comes before the Seek below moves to another row.
        RS_Path->MoveFirst();
        g.Mdb_Trad = QLatin1String(data::files::TranslationDatabase);
        if (g.Rep_Trad.isEmpty())
            g.Rep_Trad = services::textOrEmpty(RS_Path->value(QLatin1String(data::TPATH::path)));
    });

    bool ownRow = true;
    step([&] {
        RS_Path->Seek(QStringLiteral("="), {int(g.Num_Appli)});
        db::DBEngine::Idle(db::dbFreeLocks);
        ownRow = !RS_Path->NoMatch();
    });
    if (!ownRow) {
        ui::MsgBox(TRAD(QStringLiteral("Erreur interne. Description de l'application non reconnue (voir DBPATH.MDB).")),
                   ui::vbOKOnly);
        // Closed before the program ends, so that the path database is not left open.
        closeQuietly(RS_Path, DB_Path);
        ui::endProgram(1);
    }

    // References into the shared application data: what the next step assigns is what the rest of
    // the program sees.
    QString& ownFolder = g.repertoire(g.Num_Appli);
    QString& ownFile = g.fichier(g.Num_Appli);
    step([&] {
        ownFile = services::textOrEmpty(RS_Path->value(QLatin1String(data::TPATH::NOMMDB)));
        ownFolder = services::textOrEmpty(RS_Path->value(QLatin1String(data::TPATH::path)));
    });
    // A row whose two fields are empty also ends the program, since databaseFileFound refuses an
    // empty path.
    if (!databaseFileFound(ownFolder + ownFile)) {
        ui::MsgBox(TRAD(QStringLiteral("Base de données ")) + ownFolder + ownFile + TRAD(QStringLiteral(" introuvable.")),
                   ui::vbOKOnly);
        closeQuietly(RS_Path, DB_Path);
        ui::endProgram(1);
    }
    g.Lib_Donnees = sys::dataFolderLabel(ownFolder);

    for (int i = 0; i < 5; ++i) {
        const int app = g.Tab_Applis[i];
        // Only 1 to 5 have an entry here; a slot holding 0, for instance, is passed over.
        if (app < 1 || app > 5)
            continue;
        QString& folder = g.repertoire(app);
        QString& file = g.fichier(app);
        bool ok = true;
        // Stricter than the steps above: an error while reading a row ends the program, whereas a
        // file that is merely missing gives ok false and the loop goes on.
        trapped([&] { ok = Control_Appli(*RS_Path, app, folder, file); },
                [](const ErrorInfo& e) {
                    ui::MsgBox(QStringLiteral("Procedure Control_Appli  Err. ") + QString::number(e.number)
                                   + QStringLiteral(" : ") + e.description,
                               ui::vbOKOnly);
                    ui::endProgram(1);
                });
        // Clearing both makes the application look unconfigured, so no later code tries to open a
        // file known to be absent.
        if (!ok) {
            folder.clear();
            file.clear();
        }
    }
    closeQuietly(RS_Path, DB_Path);
}

}  // namespace startup
