// The program's log: what went wrong or took long, kept for whoever looks after the workstation.
// Every layer writes through Qt's logging categories below; once the log is started, the lines of
// these categories also go, one line each, to korvanex.log in the user's state folder
// (QStandardPaths::AppLocalDataLocation, ~/.local/share/KORVANEX on Linux). The file is bounded:
// past its size it becomes korvanex.log.1 (the older ones shift up, the oldest goes), so the
// folder never holds more than the files kept.
//
// By default a category writes its information, warnings and errors; its debug lines (more detail)
// are turned on with Qt's rules, e.g. QT_LOGGING_RULES="korvanex.*.debug=true".
//
// Writing the log never fails the program: a folder that cannot be written gives no log, and a
// write that fails ends the log for the run; the program goes on either way.
#pragma once

#include <QLoggingCategory>
#include <QString>

namespace sys {

// A procedure's trapped error: the procedure and what failed (korvanex.trap).
Q_DECLARE_LOGGING_CATEGORY(lcTrap)
// A failure the program expected and passed over, with what it was doing (korvanex.besteffort).
Q_DECLARE_LOGGING_CATEGORY(lcBestEffort)
// The office processes: start, death, restart (korvanex.office).
Q_DECLARE_LOGGING_CATEGORY(lcOffice)
// The database files: waits for another workstation's lock and how they ended (korvanex.db).
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
// Structure updates of the databases (korvanex.structure).
Q_DECLARE_LOGGING_CATEGORY(lcStructure)

struct LogLimits {
    qint64 maxBytes = 1024 * 1024;  // size of one file before it is rotated
    int files = 3;                  // files kept, the current one included
};

// The folder the program keeps its log in (created by startLog when missing).
QString defaultLogFolder();

// Starts writing the program's categories to korvanex.log in Folder; false (and no log) when the
// folder cannot be made or the file cannot be written. Starting again moves the log.
bool startLog(const QString& folder, const LogLimits& limits = {});
// Stops writing the log (the lines still go where Qt sends them).
void stopLog();
// The file being written, empty when there is no log.
QString logFilePath();

}  // namespace sys
