#include "composition/textlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
    h.written = QFileInfo(f).lastModified();
    h.content = f.readAll();
    const QList<QByteArray> lines = h.content.split('\n');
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

bool TextLock::checkableHere(const Holder& h)
{
    return !h.workstation.isEmpty() && h.pid > 0 && h.workstation == QSysInfo::machineHostName();
}

QString TextLock::ageText(const Holder& h)
{
    const qint64 s = h.written.isValid() ? std::max<qint64>(0, h.written.secsTo(QDateTime::currentDateTime())) : 0;
    if (s < 60)
        return QStringLiteral("%1 s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1 min").arg(s / 60);
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
}

bool TextLock::holderAlive(const Holder& h)
{
    // A lock nobody can read is being written for a moment; past that moment it is damaged (an
    // empty file left by a full disk or a cut), and nobody holds the text through it.
    if (h.workstation.isEmpty() || h.pid <= 0)
        return h.written.isValid()
               && h.written.secsTo(QDateTime::currentDateTime()) < kUnreadableGraceSeconds;
    if (h.workstation != QSysInfo::machineHostName())
        return true;
    if (::kill(static_cast<pid_t>(h.pid), 0) != 0 && errno != EPERM)
        return false;
    if (zombie(h.pid))
        return false;
    return h.startMark.isEmpty() || startMarkOf(h.pid) == h.startMark;
}

TextLock::Result TextLock::create(const QString& path)
{
    const Holder me = self();
    QFile f(path);
    // Created only when absent: two workstations racing for it cannot both get it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFile::exists(path)) {
            holder_ = read(path);
            return Result::HeldElsewhere;
        }
        error_ = f.errorString();
        return Result::Failed;
    }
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

TextLock::Result TextLock::replaceStale(const QString& path, const Holder& seen)
{
    // A name of this taker's own: another taker renames to another name.
    const Holder me = self();
    const QString aside = QStringLiteral("%1.stale-%2-%3-%4")
                              .arg(path, me.workstation)
                              .arg(me.pid)
                              .arg(QDateTime::currentMSecsSinceEpoch());
    const QByteArray from = QFile::encodeName(path), to = QFile::encodeName(aside);
    if (::rename(from.constData(), to.constData()) != 0) {
        if (errno == ENOENT)
            return create(path);   // gone meanwhile: free
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return Result::Failed;
    }
    const Holder moved = read(aside);
    if (moved.content != seen.content) {
        // Another taker was first and this is his fresh lock: it goes back where it was,
        // unless yet another lock stands there now. A folder that holds no hard links (some
        // shared folders) gets it back by a rename.
        if (::link(to.constData(), from.constData()) == 0 || errno == EEXIST)
            ::unlink(to.constData());
        else
            ::rename(to.constData(), from.constData());
        holder_ = read(path);
        if (holder_.content.isEmpty())
            holder_ = moved;
        return Result::HeldElsewhere;
    }
    ::unlink(to.constData());
    return create(path);
}

TextLock::Result TextLock::take(const QString& textLocalPath)
{
    release();
    text_ = textLocalPath;
    error_.clear();
    holder_ = {};
    const QString path = lockPathFor(textLocalPath);
    const Holder me = self();
    const Result first = create(path);
    if (first != Result::HeldElsewhere)
        return first;
    const Holder other = holder_;
    // This very process left it (a composition whose closing could not remove it).
    const bool mine = other.workstation == me.workstation && other.pid == me.pid && other.startMark == me.startMark;
    if (!mine && holderAlive(other))
        return Result::HeldElsewhere;
    return replaceStale(path, other);
}

TextLock::Result TextLock::takeOver(const QString& textLocalPath, const Holder& seen)
{
    release();
    text_ = textLocalPath;
    error_.clear();
    holder_ = {};
    return replaceStale(lockPathFor(textLocalPath), seen);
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
