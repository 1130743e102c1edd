/*
 * Writes real files in temporary folders and reads them back to check the two ways of writing:
 * replacing a file as a whole, and adding to its end. The replacing write must leave either the
 * new content or the old one, keep the permissions and leave nothing else in the folder. Failures
 * must arrive as sys::Error.
 */
#include "platform/sys/error.h"
#include "platform/sys/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Returns a marker for a file that cannot be opened, so that it is not confused with an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}
}  // namespace

TEST(AtomicWrite, WritesAndReplacesWholeLeavingNoTemporaryFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/export.csv");
    sys::writeFileAtomically(path, "premier");
    EXPECT_EQ(readAll(path), QByteArray("premier"));
    sys::writeFileAtomically(path, "second, plus long");
    EXPECT_EQ(readAll(path), QByteArray("second, plus long"));
    // Empty content must give an empty file, not remove it.
    sys::writeFileAtomically(path, QByteArray());
    EXPECT_EQ(readAll(path), QByteArray());
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("export.csv")}));
}

TEST(AtomicWrite, KeepsThePermissionsOfTheFileItReplaces) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/settings.ini");
    sys::writeFileAtomically(path, "a");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
    sys::writeFileAtomically(path, "b");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits of st_mode. Owner read and write make 6, group read makes
    // 4, hence 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicWrite, FailureNamesTheFileAndLeavesTheOldOne) {
    QTemporaryDir dir;
    // No such folder.
    try {
        sys::writeFileAtomically(dir.path() + QStringLiteral("/absent/x.txt"), "x");
        FAIL() << "writing into a missing folder succeeded";
    } catch (const sys::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("/absent/x.txt")))
            << e.description().toStdString();
    }
    // A folder in the way.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_THROW(sys::writeFileAtomically(dir.path() + QStringLiteral("/sub"), "x"), sys::Error);

    // Root is not held back by folder permissions, so the write would succeed and the check would
    // fail.
    if (::geteuid() != 0) {
        // A folder the user cannot write: the old file stays as it was.
        const QString locked = dir.path() + QStringLiteral("/locked");
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        const QString path = locked + QStringLiteral("/old.txt");
        sys::writeFileAtomically(path, "ancien");
        // The folder can still be entered and listed but takes no new or renamed entry. The file
        // itself stays writable, so a write in place would get through and lose the old content.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_THROW(sys::writeFileAtomically(path, "nouveau"), sys::Error);
        EXPECT_EQ(readAll(path), QByteArray("ancien"));
        // Without its write permission back, the folder could not be emptied when QTemporaryDir
        // removes it.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
}

TEST(AppendToFile, CreatesThenAppends) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/DAOCHECK.LOG");
    sys::appendToFile(path, "ligne 1\r\n");
    sys::appendToFile(path, "ligne 2\r\n");
    EXPECT_EQ(readAll(path), QByteArray("ligne 1\r\nligne 2\r\n"));
    EXPECT_THROW(sys::appendToFile(dir.path() + QStringLiteral("/absent/x.log"), "x"), sys::Error);
}
