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

// A work-table template as read from the quote database: its fields and its rows.
struct Template {
    QString name;
    QVector<db::Field> fields;
    QVector<QVariantList> rows;
};

// Reads a template whole, so that a damaged quote database is found while reading it, before
// anything is written into the work database: the message then names the file that is damaged.
Template readTemplate(db::Database& from, const QString& name)
{
    Template t;
    t.name = name;
    t.fields = from.TableDefs()[name].Fields();
    auto rows = from.OpenRecordset(name, db::dbOpenTable, db::dbReadOnly);
    for (; !rows->Eof(); rows->MoveNext()) {
        QVariantList values;
        for (const db::Field& f : std::as_const(t.fields))
            values << rows->value(f.Name);
        t.rows << values;
    }
    rows->Close();
    return t;
}

// A copy of a work-table template: its fields as they are, without any key or index, and its rows.
void writeTemplate(db::Database& to, const Template& t)
{
    db::TableDef copy = to.CreateTableDef(t.name);
    for (db::Field f : t.fields) {
        f.OrdinalPosition = 0;
        copy.AppendField(f);
    }
    to.TableDefs().Append(copy);
    if (t.rows.isEmpty())
        return;
    // The rows go in with every value they hold, a counter's number included: a recordset
    // may not write a counter, a statement may, and the counter then goes on after the
    // highest number copied.
    QStringList columns, marks;
    for (const db::Field& f : t.fields) {
        columns << QLatin1Char('[') + f.Name + QLatin1Char(']');
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3);")
                               .arg(t.name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // The rows of a template in one write, not one write to the disk per row.
    db::Transaction transaction(to);
    for (const QVariantList& values : t.rows)
        to.Execute(insert, 0, values);
    transaction.commit();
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

    // The templates are read first: a quote database found damaged here is named as such, not
    // taken for a work database that could not be made.
    QVector<Template> templates;
    trapped(
        [&] {
            auto& defs = g.DB_Devis->TableDefs();
            defs.Refresh();
            for (int i = 0; i < defs.Count(); ++i) {
                const QString name = defs[i].Name();
                if (name.startsWith(QLatin1String(data::WorkTablePrefix), Qt::CaseSensitive))
                    templates << readTemplate(*g.DB_Devis, name);
            }
        },
        [&](const ErrorInfo& e) {
            ui::MsgBox(QStringLiteral("(Ouverture Bases): La base de données ") + g.Rep_Devis + g.Mdb_Devis
                           + QStringLiteral(" n'a pu être ouverte !") + QStringLiteral("\r\n") + e.description,
                       ui::vbOKOnly);
            ui::endProgram(1);
        });

    trapped(
        [&] {
            for (const Template& t : std::as_const(templates))
                writeTemplate(*g.DB_Loc, t);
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
