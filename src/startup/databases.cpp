#include "startup/databases.h"

#include "app/APPLIDEV.h"
#include "startup/translation.h"
#include "startup/trap.h"

#include "data/names.h"
#include "platform/db/db.h"
#include "platform/sys/codepage.h"
#include "platform/sys/error.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/TRAD.h"
#include "services/values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace startup {

using services::TRAD;

// --- Engine check -----------------------------------------------------------------------------

EngineVersion EngineVersion::fromNumber(int number)
{
    return {number / 1000000, (number / 1000) % 1000, number % 1000};
}

QString EngineVersion::version() const
{
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

QString EngineVersion::build() const
{
    return QString::number(release);
}

QString engineLibraryPath() { return db::DBEngine::sqliteLibraryPath(); }

EngineVersion engineRuntimeVersion() { return EngineVersion::fromNumber(db::DBEngine::sqliteRuntimeVersionNumber()); }

EngineVersion engineBuildVersion() { return EngineVersion::fromNumber(db::DBEngine::sqliteBuildVersionNumber()); }

void Controle_Modules(const QString& logFolder, const QString& libraryPath, const EngineVersion& found,
                      const EngineVersion& expected)
{
    const QString crlf = QStringLiteral("\r\n");
    QString log = QStringLiteral("Contrôle des Version de modules pour l'accès aux bases de données") + crlf
                  + QString(66, QLatin1Char('-')) + crlf + QStringLiteral(" ") + crlf;

    const bool older = found.major < expected.major || (found.major == expected.major && found.minor < expected.minor);
    if (older) {
        // An engine older than the one the program was built for could damage the shared data.
        ui::MsgBox(TRAD(QStringLiteral("Le module d'accès aux données ")) + libraryPath
                       + TRAD(QStringLiteral(" n'a pas la bonne version")) + QStringLiteral("\r")
                       + TRAD(QStringLiteral(" Version attendue ")) + expected.version()
                       + TRAD(QStringLiteral("     Version rencontrée ")) + found.version() + QStringLiteral("\r")
                       + TRAD(QStringLiteral(" Le programme ne peut continuer sous peine d'endommager gravement vos données")),
                   ui::vbOKOnly);
        ui::endProgram(1);
    }
    if (found.major != expected.major || found.minor != expected.minor || found.release != expected.release) {
        log += libraryPath + QStringLiteral(" : version ") + found.version() + QLatin1Char('.') + found.build()
               + QStringLiteral(" au lieu de ") + expected.version() + QLatin1Char('.') + expected.build() + crlf;
    }
    log += QString(81, QLatin1Char('-')) + crlf;

    // The log is a help for the support, not a condition of the start.
    try {
        sys::writeFileAtomically(QDir(logFolder).filePath(QStringLiteral("DAOCHECK.LOG")),
                                 sys::encodeCodePage(log, QStringLiteral("windows-1252")));
    } catch (const sys::Error&) {
    }
}

// --- Work database ------------------------------------------------------------------------------

WorkDatabaseLock::WorkDatabaseLock(const QString& folder)
    : path_(QDir(folder).filePath(QStringLiteral("BDLOC.MDB.lock")))
{
}

WorkDatabaseLock::~WorkDatabaseLock()
{
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

bool WorkDatabaseLock::tryLock()
{
    if (fd_ >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw services::RunError(75, QStringLiteral("Le fichier ") + path_ + QStringLiteral(" ne peut être créé : ")
                               + QString::fromLocal8Bit(strerror(errno)));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

QString workDatabasePath()
{
    return sys::toLocalPath(sys::currentFolder() + QLatin1Char('/') + QLatin1String(data::files::WorkDatabase));
}

namespace {

void removeIfPresent(const QString& path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw services::RunError(70, QStringLiteral("Le fichier ") + path + QStringLiteral(" ne peut être supprimé."));
}

// A copy of a work-table template: its fields as they are, without any key or index, and its rows.
void copyTemplate(db::Database& from, db::Database& to, const QString& name)
{
    const db::TableDef& source = from.TableDefs()[name];
    db::TableDef copy = to.CreateTableDef(name);
    for (db::Field f : source.Fields()) {
        f.OrdinalPosition = 0;
        copy.AppendField(f);
    }
    to.TableDefs().Append(copy);

    auto rows = from.OpenRecordset(name, db::dbOpenTable, db::dbReadOnly);
    if (rows->Eof())
        return;
    // The rows of a template in one write, not one write to the disk per row.
    {
        db::Transaction transaction(to);
        auto target = to.OpenRecordset(name, db::dbOpenTable);
        const int n = rows->FieldCount();
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
            target->AddNew();
            for (int i = 0; i < n; ++i)
                target->setValue(i, rows->value(i));
            target->Update();
        }
        target->Close();
        transaction.commit();
    }
    rows->Close();
}

}  // namespace

void Cree_Base_Locale()
{
    auto& g = app::applidev();
    const QString path = workDatabasePath();

    bool locked = false;
    trapped(
        [&] {
            if (!g.Verrou_Loc)
                g.Verrou_Loc = std::make_shared<WorkDatabaseLock>(QFileInfo(path).absolutePath());
            locked = g.Verrou_Loc->tryLock();
        },
        [&](const ErrorInfo& e) {
            ui::MsgBox(TRAD(QStringLiteral("La base de travail ")) + path + TRAD(QStringLiteral(" n'a pu être créée : "))
                           + e.description,
                       ui::vbOKOnly);
            ui::endProgram(1);
        });
    if (!locked) {
        // Another running copy works in this folder: a second copy must not run on.
        g.Verrou_Loc.reset();
        ui::MsgBox(TRAD(QStringLiteral("Cette application est déjà ouverte !")), ui::vbOKOnly);
        ui::endProgram(1);
    }

    const auto failed = [&](const ErrorInfo& e) {
        ui::MsgBox(TRAD(QStringLiteral("La base de travail ")) + path + TRAD(QStringLiteral(" n'a pu être créée : "))
                       + e.description,
                   ui::vbOKOnly);
        ui::endProgram(1);
    };

    trapped(
        [&] {
            if (g.DB_Loc) {
                g.DB_Loc->Close();
                g.DB_Loc.reset();
            }
            // A journal left beside an old work database would be replayed into the new one.
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                removeIfPresent(path + QLatin1String(suffix));
            const int format = g.Version_Derniere_Base.startsWith(QLatin1Char('3')) ? 32 : 0;
            g.DB_Loc = db::DBEngine::CreateDatabase(path, QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0"), format);
        },
        failed);

    if (!g.DB_Devis) {
        ui::MsgBox(QStringLiteral("(Ouverture Bases): La base de données ") + g.Rep_Devis + g.Mdb_Devis
                       + QStringLiteral(" n'a pu être ouverte !"),
                   ui::vbOKOnly);
        ui::endProgram(1);
    }

    trapped(
        [&] {
            auto& defs = g.DB_Devis->TableDefs();
            defs.Refresh();
            QStringList templates;
            for (int i = 0; i < defs.Count(); ++i) {
                const QString name = defs[i].Name();
                if (name.startsWith(QLatin1String("TMP_"), Qt::CaseSensitive))
                    templates << name;
            }
            for (const QString& name : templates)
                copyTemplate(*g.DB_Devis, *g.DB_Loc, name);
            g.DB_Loc->Close();
            g.DB_Loc = db::DBEngine::OpenDatabase(path);
        },
        failed);
}

// --- The four phases ------------------------------------------------------------------------------

bool Ouverture_Bases()
{
    auto& g = app::applidev();

    Controle_Modules(sys::currentFolder(), engineLibraryPath(), engineRuntimeVersion(), engineBuildVersion());

    for (int i = 0; i < 5; ++i) {
        const int app = g.Tab_Applis[i];
        if (app < 1 || app > 5 || g.repertoire(app).isEmpty())
            continue;
        const QString stored = g.repertoire(app) + g.fichier(app);
        db::DatabasePtr opened;
        QString version;
        const bool ok = trapped(
            [&] {
                opened = db::DBEngine::OpenDatabase(sys::toLocalPath(stored));
                version = opened->Version();
            },
            [&](const ErrorInfo&) {
                ui::MsgBox(QStringLiteral("(Ouverture Bases): La base de données ") + stored
                               + QStringLiteral(" n'a pu être ouverte !"),
                           ui::vbOKOnly);
            });
        if (!ok) {
            // Nothing works without the program's own database.
            if (app == data::appli::Quote)
                ui::endProgram(1);
            return false;
        }
        g.base(app) = opened;
        g.Version_Derniere_Base = version;
    }

    Cree_Base_Locale();
    Ouvre_Trad();
    return true;
}

}  // namespace startup
