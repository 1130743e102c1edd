/*
 * Answers questions about the workstation and the installation: the kernel's version, the
 * program's folder and the decimal separator. Each is worked out again at every call. The one
 * setting kept is the folder given to setProgramFolder, which programFolder prefers over the real
 * one until it is cleared.
 */
#include "platform/sys/system.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <sys/utsname.h>

namespace sys {

namespace {
QString& programFolderOverride() {
    static QString folder;
    return folder;
}
}  // namespace

QString Version_OS() {
    struct utsname name {};
    if (::uname(&name) != 0)
        return QStringLiteral("0.0");
    // "6.1.0-18-amd64" gives 6.1.
    static const QRegularExpression version(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = version.match(QString::fromLatin1(name.release));
    if (!m.hasMatch())
        return QStringLiteral("0.0");
    return QString::number(m.captured(1).toULongLong()) + u'.' +
           QString::number(m.captured(2).toULongLong());
}

QString programFolder() {
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    // applicationDirPath needs the application object, so before that exists the answer is an
    // empty text.
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    return QString();
}

void setProgramFolder(const QString& localFolder) {
    QString folder = localFolder;
    // Stops at one character, so "/" stays the root instead of becoming the empty text that
    // cancels the override.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    programFolderOverride() = folder;
}

QChar decimalSeparator() {
    QString name;
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            break;
    }
    // "fr_FR.UTF-8@euro": the language and country are what count.
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return QLatin1Char(',');
    const QLocale locale(name);
    // A name that Qt does not know yields its C locale, so it gets the comma too instead of that
    // locale's point.
    if (locale.language() == QLocale::C)
        return QLatin1Char(',');
    return locale.decimalPoint() == QLatin1String(".") ? QLatin1Char('.') : QLatin1Char(',');
}

}  // namespace sys
