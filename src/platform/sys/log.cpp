#include "platform/sys/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace sys {

Q_LOGGING_CATEGORY(lcTrap, "korvanex.trap", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBestEffort, "korvanex.besteffort", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOffice, "korvanex.office", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDatabase, "korvanex.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStructure, "korvanex.structure", QtInfoMsg)

namespace {

const QLatin1String kFileName("korvanex.log");
const QLatin1String kPrefix("korvanex.");

struct Log {
    std::mutex lock;
    QFile file;
    LogLimits limits;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

Log& theLog()
{
    static Log* log = new Log;   // left to the end of the process: lines may come from statics
    return *log;
}

// Set while this thread writes a line: whatever Qt says meanwhile about the file is not logged.
thread_local bool writing = false;

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "info";
}

// Makes room for Incoming bytes: the file past its size becomes .1, the older ones shift up and
// the oldest kept goes. Called with the lock held and the file open.
void rotateIfFull(Log& log, qint64 incoming)
{
    const qint64 size = log.file.size();
    if (size == 0 || size + incoming <= log.limits.maxBytes)
        return;
    const QString path = log.file.fileName();
    log.file.close();
    const int kept = std::max(1, log.limits.files);
    QFile::remove(path + QLatin1Char('.') + QString::number(kept - 1));
    for (int i = kept - 2; i >= 1; --i)
        QFile::rename(path + QLatin1Char('.') + QString::number(i), path + QLatin1Char('.') + QString::number(i + 1));
    // One file kept, or a rename refused: the log starts again empty rather than grow past its size.
    const bool moved = kept > 1 && QFile::rename(path, path + QStringLiteral(".1"));
    log.file.setFileName(path);
    log.file.open(QIODevice::WriteOnly | QIODevice::Append | (moved ? QIODevice::NotOpen : QIODevice::Truncate)
                  | QIODevice::Text);
}

void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Log& log = theLog();
    std::lock_guard<std::mutex> g(log.lock);
    if (!log.file.isOpen())
        return;
    QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
    line += ' ';
    line += levelName(type);
    line += ' ';
    line += context.category;
    line += ": ";
    QString text = message;
    text.replace(QLatin1Char('\n'), QLatin1String(" | "));
    text.remove(QLatin1Char('\r'));
    line += text.toUtf8();
    line += '\n';
    rotateIfFull(log, line.size());
    if (!log.file.isOpen() || log.file.write(line) != line.size() || !log.file.flush())
        log.file.close();   // a full disk or a folder gone: no more log for this run
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!writing && context.category && QLatin1String(context.category).startsWith(kPrefix)) {
        writing = true;
        writeLine(type, context, message);
        writing = false;
    }
    if (QtMessageHandler previous = theLog().previous)
        previous(type, context, message);
}

}  // namespace

QString defaultLogFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

bool startLog(const QString& folder, const LogLimits& limits)
{
    Log& log = theLog();
    {
        std::lock_guard<std::mutex> g(log.lock);
        log.file.close();
        log.limits = limits;
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return false;
        log.file.setFileName(QDir(folder).filePath(kFileName));
        if (!log.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            log.file.setFileName(QString());
            return false;
        }
    }
    if (!log.installed) {
        log.installed = true;
        log.previous = qInstallMessageHandler(handler);
    }
    return true;
}

void stopLog()
{
    Log& log = theLog();
    std::lock_guard<std::mutex> g(log.lock);
    log.file.close();
    log.file.setFileName(QString());
}

QString logFilePath()
{
    Log& log = theLog();
    std::lock_guard<std::mutex> g(log.lock);
    return log.file.isOpen() ? QFileInfo(log.file.fileName()).absoluteFilePath() : QString();
}

}  // namespace sys
