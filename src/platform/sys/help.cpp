#include "platform/sys/help.h"

#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/system.h"

#include <QFileInfo>

namespace sys {

namespace {
QString& currentHelpFile() {
    static QString file;
    return file;
}
}  // namespace

QString chooseHelpFile(const QString& folder, const QString& name) {
    // The compiled HTML help beside the program is the only kind this system can show; without
    // it the name of the old help kind stays, which no viewer here opens, so F1 says there is
    // no help.
    const QString chmName = name + QStringLiteral(".chm");
    QString dir = folder;
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    const QString chm = dir + u'/' + chmName;
    if (QFileInfo(chm).isFile())
        return chm;
    // A file of another case ("korvanex.CHM"), as copied from a Windows installation.
    const QString found = toLocalPath(chm);
    if (QFileInfo(found).isFile())
        return found;
    return name + QStringLiteral(".hlp");
}

void Init_Aide(const QString& name) {
    currentHelpFile() = name + QStringLiteral(".hlp");
    currentHelpFile() = chooseHelpFile(programFolder(), name);
}

QString helpFile() { return currentHelpFile(); }

void setHelpFile(const QString& file) { currentHelpFile() = file; }

bool helpAvailable() {
    const QString file = currentHelpFile();
    return !file.isEmpty() && file.endsWith(QStringLiteral(".chm"), Qt::CaseInsensitive) &&
           QFileInfo(file).isFile();
}

bool openHelp() {
    if (!helpAvailable())
        return false;
    return openWithDesktop(currentHelpFile());
}

}  // namespace sys
