#include "platform/sys/system.h"

#include <QCoreApplication>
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
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    return QString();
}

void setProgramFolder(const QString& localFolder) {
    QString folder = localFolder;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    programFolderOverride() = folder;
}

}  // namespace sys
