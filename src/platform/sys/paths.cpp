/*
 * Translates Windows-style paths into local ones and cuts or completes path text. A stored path
 * first has its separators and drive letter mapped as pure text, then each part is looked up on
 * disk without regard to case. Drive letters lead to folders set by environment variables or to a
 * default under the home folder. The helpers for parent folder, label and final separator work on
 * the text alone and accept both kinds of separator.
 */
#include "platform/sys/paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>

namespace sys {

namespace {

bool isSeparator(QChar c) { return c == u'\\' || c == u'/'; }

// Limited to ASCII letters because driveFolder narrows the letter to a char for the variable's
// name. "D:" alone qualifies.
bool hasDriveLetter(const QString& path) {
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128;
}

// Finds Name in Folder without regard to case; empty when absent. When several entries differ
// only by case, the first in code-point order, so that the same one is found every time.
QString findInFolder(const QString& folder, const QString& name) {
    // An empty folder means the current one, which toLocalPath relies on for the first part of a
    // relative path.
    QDirIterator it(folder.isEmpty() ? QStringLiteral(".") : folder,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString best;
    while (it.hasNext()) {
        it.next();
        const QString entry = it.fileName();
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && (best.isEmpty() || entry < best))
            best = entry;
    }
    return best;
}

}  // namespace

QString driveFolder(QChar driveLetter) {
    const QChar lower = driveLetter.toLower();
    const QChar upper = driveLetter.toUpper();
    // The uppercase variable wins: MURALDIS_DRIVE_D is tried before MURALDIS_DRIVE_d.
    for (const QChar letter : {upper, lower}) {
        const QByteArray name = QByteArray("MURALDIS_DRIVE_") + char(letter.unicode());
        const char* value = std::getenv(name.constData());
        // A variable set to nothing counts as unset.
        if (value != nullptr && *value != '\0') {
            QString folder = QString::fromLocal8Bit(value);
            // Trailing slashes go because mapPathText adds its own; the size test keeps "/" from
            // becoming empty.
            while (folder.size() > 1 && folder.endsWith(u'/'))
                folder.chop(1);
            return folder;
        }
    }
    // Drive D without a variable becomes .muraldis/d in the home folder, always in lowercase.
    return QDir::homePath() + QStringLiteral("/.muraldis/") + lower;
}

QString mapPathText(const QString& storedPath) {
    if (storedPath.isEmpty())
        return QString();
    QString path = storedPath;
    path.replace(u'\\', u'/');
    if (hasDriveLetter(path)) {
        // "D:DATA" is read from the root of the drive, like "D:\DATA", and "D:" alone gives the
        // drive's folder with a final slash.
        QString rest = path.mid(2);
        if (!rest.startsWith(u'/'))
            rest.prepend(u'/');
        path = driveFolder(path[0]) + rest;
    }
    // Collapse doubled separators ("D:\DATA\\SOC1"), except a leading "//" of a network name.
    const bool network = path.startsWith(QStringLiteral("//"));
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        // Compares with the last character kept, so a run of any length shrinks to one slash. In
        // "//srv//x" the slash at index 1 stays and the later double is reduced, giving "//srv/x".
        if (path[i] == u'/' && !out.isEmpty() && out.back() == u'/' && !(network && i == 1))
            continue;
        out.append(path[i]);
    }
    return out;
}

QString toLocalPath(const QString& storedPath) {
    const QString mapped = mapPathText(storedPath);
    // An exact match skips the folder searches below, and also wins over entries that differ by
    // case.
    if (mapped.isEmpty() || QFileInfo::exists(mapped))
        return mapped;

    const bool absolute = mapped.startsWith(u'/');
    // Noted now because the split drops empty parts and with them the final separator.
    const bool finalSeparator = mapped.size() > 1 && mapped.endsWith(u'/');
    const QStringList parts = mapped.split(u'/', Qt::SkipEmptyParts);
    QString resolved = absolute ? QStringLiteral("/") : QString();
    bool found = true;  // while every part so far exists, look the next one up
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts[i];
        // After the first missing part the rest is appended as written, so a file yet to be
        // created still gets a path: with /data/soc1 on disk, "/data/SOC1/New.txt" becomes
        // "/data/soc1/New.txt". "." and ".." are kept as they are, since findInFolder does not
        // list them.
        if (found && part != u'.' && part != QStringLiteral("..")) {
            const QString candidate = resolved + part;
            if (!QFileInfo::exists(candidate)) {
                const QString match = findInFolder(resolved, part);
                if (match.isEmpty())
                    found = false;
                else
                    part = match;
            }
        }
        resolved += part;
        // Keeps resolved ready for the next part to be appended directly.
        if (i + 1 < parts.size() || finalSeparator)
            resolved += u'/';
    }
    return resolved;
}

bool pathExists(const QString& storedPath) {
    const QString local = toLocalPath(storedPath);
    // An empty path counts as absent.
    return !local.isEmpty() && QFileInfo::exists(local);
}

// Keeps the separator or colon it stops at: "D:\DATA\F.MDB" gives "D:\DATA\" and "D:F.MDB" gives
// "D:". A path already ending in a separator comes back unchanged, and a bare name gives an empty
// string.
QString Repert_Pere(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (isSeparator(c) || c == u':')
            return path.left(i + 1);
    }
    return QString();
}

QString currentFolder() {
    QString folder = QDir::currentPath();
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString dataFolderLabel(const QString& folder) {
    if (folder.isEmpty())
        return QString();
    // A folder is held with its final separator; one typed without it still gives its whole
    // last name rather than losing its last letter.
    const qsizetype end = isSeparator(folder.back()) ? folder.size() - 1 : folder.size();
    // For "D:\DATA\SOC1\" end is 12 and the search stops at 7, so 4 characters from 8 give "SOC1";
    // without the final separator end is also 12.
    for (qsizetype i = end - 1; i >= 0; --i) {
        if (isSeparator(folder[i]))
            return folder.mid(i + 1, end - i - 1);
    }
    return folder;
}

QString withFinalSeparator(const QString& folder) {
    if (folder.isEmpty())
        return folder;
    const QChar last = folder.back();
    // "D:" needs nothing added, since mapPathText supplies the slash after a drive.
    if (isSeparator(last) || last == u':')
        return folder;
    // A slash is added only when the text has slashes and no backslash: "/data" gives "/data/",
    // while a bare "SOC1" or a mixed path gets a backslash.
    const bool localForm = folder.contains(u'/') && !folder.contains(u'\\');
    return folder + (localForm ? u'/' : u'\\');
}

}  // namespace sys
