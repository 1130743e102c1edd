// Opening of the suite's databases at start-up: the check of the database engine the program
// runs on, the database of every configured application, the work database BDLOC.MDB and the
// translation table.
#pragma once

#include <QString>

#include <memory>

namespace startup {

// Runs the four phases in order: engine check, opening of the databases, work database,
// translations. False when it stopped after a database that could not be opened (the message
// is shown first); ends the program in the cases that leave nothing to work with.
bool Ouverture_Bases();

// --- Engine check -----------------------------------------------------------------------------

// A version of the database engine's library: major.minor is its version, the third number its
// release.
struct EngineVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    static EngineVersion fromNumber(int number);  // 3040001 -> 3.40.1
    QString version() const;                      // "3.40"
    QString build() const;                        // "1"
};

// The engine library the program runs on (its file and version) and the one it was built with.
QString engineLibraryPath();
EngineVersion engineRuntimeVersion();
EngineVersion engineBuildVersion();

// Writes DAOCHECK.LOG in LogFolder (a local folder) and compares the versions. A run-time
// library older than the build's version (major.minor) shows the wrong-version message and ends
// the program; any other difference is one line of the log. A log that cannot be written does
// not stop anything.
void Controle_Modules(const QString& logFolder, const QString& libraryPath, const EngineVersion& found,
                      const EngineVersion& expected);

// --- Work database ------------------------------------------------------------------------------

// The lock that marks the work database of a folder as in use by a running copy of the program:
// an exclusive lock on the file "BDLOC.MDB.lock" beside BDLOC.MDB, held while the object lives.
// (Deleting an open file succeeds here, so the database file itself cannot tell.)
class WorkDatabaseLock {
public:
    explicit WorkDatabaseLock(const QString& folder);
    ~WorkDatabaseLock();
    WorkDatabaseLock(const WorkDatabaseLock&) = delete;
    WorkDatabaseLock& operator=(const WorkDatabaseLock&) = delete;

    // False when another running copy holds it.
    bool tryLock();
    bool isLocked() const { return fd_ >= 0; }
    QString path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

// Local path of the work database in the process's current folder.
QString workDatabasePath();

// Deletes and re-creates BDLOC.MDB with a copy (fields and rows, no index) of every TMP_ table of
// the quote database, and leaves it open in DB_Loc. Ends the program when another running copy
// uses the folder's work database ("Cette application est déjà ouverte !"), when the quote
// database is not open, and when the work database cannot be made.
void Cree_Base_Locale();

}  // namespace startup
