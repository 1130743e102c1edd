#include "composition/textlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace composition {

namespace {

// The process's start time as the system counts it (field 22 of /proc/<pid>/stat): a process
// number reused by a later process gives another mark.
QString startMarkOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return QString();
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // After the name: state is field 3, start time field 22.
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

bool zombie(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

QByteArray contentOf(const TextLock::Holder& h)
{
    return QStringLiteral("workstation=%1\npid=%2\nstart=%3\nuser=%4\n")
        .arg(h.workstation)
        .arg(h.pid)
        .arg(h.startMark, h.user)
        .toUtf8();
}

}  // namespace

TextLock::~TextLock() { release(); }

QString TextLock::lockPathFor(const QString& textLocalPath) { return textLocalPath + QStringLiteral(".korvanex-lock"); }

TextLock::Holder TextLock::self()
{
    Holder h;
    h.workstation = QSysInfo::machineHostName();
    h.pid = QCoreApplication::applicationPid();
    h.startMark = startMarkOf(h.pid);
    h.user = qEnvironmentVariable("USER");
    return h;
}

TextLock::Holder TextLock::read(const QString& lockPath)
{
    Holder h;
    QFile f(lockPath);
    if (!f.open(QIODevice::ReadOnly))
        return h;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw);
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == QLatin1String("workstation"))
            h.workstation = value;
        else if (key == QLatin1String("pid"))
            h.pid = value.toLongLong();
        else if (key == QLatin1String("start"))
            h.startMark = value;
        else if (key == QLatin1String("user"))
            h.user = value;
    }
    return h;
}

bool TextLock::holderAlive(const Holder& h)
{
    // A lock nobody can read (being written, or damaged) is not taken over on a guess.
    if (h.workstation.isEmpty() || h.pid <= 0)
        return true;
    if (h.workstation != QSysInfo::machineHostName())
        return true;
    if (::kill(static_cast<pid_t>(h.pid), 0) != 0 && errno != EPERM)
        return false;
    if (zombie(h.pid))
        return false;
    return h.startMark.isEmpty() || startMarkOf(h.pid) == h.startMark;
}

TextLock::Result TextLock::take(const QString& textLocalPath)
{
    release();
    text_ = textLocalPath;
    error_.clear();
    holder_ = {};
    const QString path = lockPathFor(textLocalPath);
    const Holder me = self();
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile f(path);
        // Created only when absent: two workstations racing for it cannot both get it.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const QByteArray content = contentOf(me);
            if (f.write(content) != content.size() || !f.flush()) {
                error_ = f.errorString();
                f.close();
                QFile::remove(path);
                return Result::Failed;
            }
            f.close();
            held_ = true;
            holder_ = me;
            return Result::Taken;
        }
        if (!QFile::exists(path)) {
            error_ = f.errorString();
            return Result::Failed;
        }
        const Holder other = read(path);
        // This very process left it (a composition whose closing could not remove it).
        const bool mine = other.workstation == me.workstation && other.pid == me.pid && other.startMark == me.startMark;
        if (!mine && holderAlive(other)) {
            holder_ = other;
            return Result::HeldElsewhere;
        }
        // A stale lock: removed, then taken as a new one (another taker may win the race).
        QFile::remove(path);
    }
    holder_ = read(path);
    return Result::HeldElsewhere;
}

bool TextLock::stillHeld() const
{
    if (!held_)
        return false;
    const Holder h = read(lockPathFor(text_));
    return h.workstation == holder_.workstation && h.pid == holder_.pid && h.startMark == holder_.startMark;
}

void TextLock::release()
{
    if (held_ && stillHeld())
        QFile::remove(lockPathFor(text_));
    held_ = false;
}

}  // namespace composition
