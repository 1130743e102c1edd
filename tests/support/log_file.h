// The program's log written to a folder of the test's own for the life of the guard, and read
// back line by line (header-only: any test program that links the system layer may use it).
#pragma once

#include "platform/sys/log.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace kxtest {

class LogFile {
public:
    explicit LogFile(const sys::LogLimits& limits = {}) { started_ = dir_.isValid() && sys::startLog(dir_.path(), limits); }
    ~LogFile() { sys::stopLog(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool started() const { return started_; }
    QString folder() const { return dir_.path(); }
    QString path(const QString& name = QStringLiteral("korvanex.log")) const { return dir_.filePath(name); }

    // The lines of the current file (or of one of the rotated ones), those of a category alone
    // when one is given.
    QStringList lines(const QString& category = {}, const QString& name = QStringLiteral("korvanex.log")) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QStringList all = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (category.isEmpty())
            return all;
        QStringList of;
        for (const QString& l : all)
            if (l.contains(QLatin1Char(' ') + category + QLatin1String(": ")))
                of << l;
        return of;
    }

private:
    QTemporaryDir dir_;
    bool started_ = false;
};

}  // namespace kxtest
