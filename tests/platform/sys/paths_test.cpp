/*
 * Checks how paths stored in Windows form become local ones, and the text rules for cutting and
 * joining them. mapPathText() works on the text alone, replacing the drive by a folder and the
 * backslashes by slashes, while toLocalPath() also looks on disk for names that differ only by
 * case. The remaining rules handle both separators without needing the folders to exist. The
 * current folder belongs to the whole process, so the tests that change it put it back.
 */
#include "platform/sys/paths.h"
#include "support/env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using kxtest::EnvGuard;

// ASSERT_TRUE leaves only this function when it fails; the calling test is marked as failed but
// goes on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

}  // namespace

TEST(PathMapping, DriveLettersFollowTheirVariableOrTheHomeFolder) {
    // Both spellings of each letter are fixed, so a variable already set on the user's machine
    // cannot change a result.
    EnvGuard upperD("MURALDIS_DRIVE_D", QStringLiteral("/srv/suite-d"));
    EnvGuard lowerD("MURALDIS_DRIVE_d", std::nullopt);
    EnvGuard upperE("MURALDIS_DRIVE_E", std::nullopt);
    // The final slash is deliberate: the mapped path must not contain it twice, and driveFolder()
    // returns the folder without it.
    EnvGuard lowerE("MURALDIS_DRIVE_e", QStringLiteral("/mnt/e/"));
    EnvGuard upperC("MURALDIS_DRIVE_C", std::nullopt);
    EnvGuard lowerC("MURALDIS_DRIVE_c", std::nullopt);
    EnvGuard emptyF("MURALDIS_DRIVE_F", QString());
    EnvGuard lowerF("MURALDIS_DRIVE_f", std::nullopt);
    const QString home = QDir::homePath();

    struct Case {
        const char* stored;
        QString local;
    };
    // A drive without a variable goes to a folder under the home folder named by its lower-case
    // letter. "C:DATA\X.MDB", with no separator after the colon, is taken from the root of the
    // drive, just like "C:\DATA\X.MDB".
    const Case cases[] = {
        {"D:\\DATA\\SOC1\\DEVIS.MDB", QStringLiteral("/srv/suite-d/DATA/SOC1/DEVIS.MDB")},
        {"d:\\DATA\\", QStringLiteral("/srv/suite-d/DATA/")},            // lower-case letter
        {"E:\\Modeles\\A.DOT", QStringLiteral("/mnt/e/Modeles/A.DOT")},  // variable in lower case
        {"c:\\muraldis\\SIGNETS.MDB", home + QStringLiteral("/.muraldis/c/muraldis/SIGNETS.MDB")},
        {"F:\\X", home + QStringLiteral("/.muraldis/f/X")},  // an empty variable counts as unset
        {"C:\\", home + QStringLiteral("/.muraldis/c/")},
        {"C:", home + QStringLiteral("/.muraldis/c/")},
        {"C:DATA\\X.MDB", home + QStringLiteral("/.muraldis/c/DATA/X.MDB")},
        {"D:\\DATA\\\\SOC1\\", QStringLiteral("/srv/suite-d/DATA/SOC1/")},  // doubled separator
        {"/home/user/devis/", QStringLiteral("/home/user/devis/")},        // local paths unchanged
        {"modeles\\A.DOT", QStringLiteral("modeles/A.DOT")},               // relative stays relative
        {"", QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sys::mapPathText(QString::fromUtf8(c.stored)), c.local) << c.stored;
        // Nothing of these exists: the lookup keeps the names as written.
        EXPECT_EQ(sys::toLocalPath(QString::fromUtf8(c.stored)), c.local) << c.stored;
    }
    EXPECT_EQ(sys::driveFolder(u'd'), QStringLiteral("/srv/suite-d"));
    EXPECT_EQ(sys::driveFolder(u'E'), QStringLiteral("/mnt/e"));
}

TEST(PathMapping, NamesAreFoundWithoutRegardToCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Data/Soc1")));
    // The exact.mdb and EXACT.MDB made next are two files only where the file system tells case
    // apart, which the cases below rely on.
    touch(root + QStringLiteral("/Data/Soc1/Devis.mdb"));
    touch(root + QStringLiteral("/Data/Soc1/exact.mdb"));
    touch(root + QStringLiteral("/Data/Soc1/EXACT.MDB"));
    EnvGuard drive("MURALDIS_DRIVE_G", root);

    struct Case {
        const char* stored;
        const char* local;  // relative to the drive's folder
    };
    // Every part of the path is looked up in turn: DATA finds Data, SOC1 finds Soc1, DEVIS.MDB
    // finds Devis.mdb. With SOC2 the search finds Data, then stops, and SOC2/DEVIS.MDB is kept as
    // written. For Exact.Mdb the expected choice is EXACT.MDB, since capitals come first in
    // character order.
    const Case cases[] = {
        {"G:\\DATA\\SOC1\\DEVIS.MDB", "/Data/Soc1/Devis.mdb"},
        {"g:\\data\\soc1\\devis.MDB", "/Data/Soc1/Devis.mdb"},
        {"G:\\DATA\\SOC1\\", "/Data/Soc1/"},
        // The exact name wins when both cases exist.
        {"G:\\Data\\Soc1\\EXACT.MDB", "/Data/Soc1/EXACT.MDB"},
        {"G:\\Data\\Soc1\\exact.mdb", "/Data/Soc1/exact.mdb"},
        // A file not yet made keeps its name, under the folders found.
        {"G:\\DATA\\SOC1\\NOUVEAU.XLS", "/Data/Soc1/NOUVEAU.XLS"},
        // Two names differing only by case, neither written as asked: always the same one.
        {"G:\\Data\\Soc1\\Exact.Mdb", "/Data/Soc1/EXACT.MDB"},
        // A missing folder: the rest stays as written.
        {"G:\\DATA\\SOC2\\DEVIS.MDB", "/Data/SOC2/DEVIS.MDB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sys::toLocalPath(QString::fromUtf8(c.stored)), root + QString::fromUtf8(c.local))
            << c.stored;
    // The path goes through the same mapping and search by case as toLocalPath(); an empty path
    // does not exist.
    EXPECT_TRUE(sys::pathExists(QStringLiteral("G:\\data\\SOC1\\devis.mdb")));
    EXPECT_FALSE(sys::pathExists(QStringLiteral("G:\\data\\SOC1\\autre.mdb")));
    EXPECT_FALSE(sys::pathExists(QString()));

    // Relative names are looked up from the current folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root + QStringLiteral("/Data")));
    // The names are corrected to those on disk, but the result stays relative.
    EXPECT_EQ(sys::toLocalPath(QStringLiteral("SOC1\\DEVIS.MDB")), QStringLiteral("Soc1/Devis.mdb"));
    // The temporary folder is removed at the end of the test, so the process must not stay inside
    // it.
    QDir::setCurrent(before);
}

TEST(PathRules, ParentFolderCutsAtTheLastSeparatorOrColon) {
    struct Case {
        const char* path;
        const char* parent;
    };
    // The separator or colon found last is kept: "C:QUOTES" gives "C:". A path that already ends
    // in one comes back unchanged, so "C:\" is its own parent and repeating the call climbs no
    // further. With neither, the parent is empty.
    const Case cases[] = {
        {"D:\\SUITE\\QUOTES", "D:\\SUITE\\"},
        {"C:\\", "C:\\"},
        {"C:", "C:"},
        {"C:QUOTES", "C:"},
        {"/srv/suite/quotes", "/srv/suite/"},
        {"/", "/"},
        {"/srv/suite\\quotes", "/srv/suite\\"},
        {"D:\\SUITE/quotes", "D:\\SUITE/"},
        {"QUOTES", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sys::Repert_Pere(QString::fromUtf8(c.path)), QString::fromUtf8(c.parent)) << c.path;
}

TEST(PathRules, DataFolderLabelIsTheLastFolderName) {
    struct Case {
        const char* folder;
        const char* label;
    };
    // The final separator is set aside before the last name is cut out. A colon does not count as
    // a separator here, unlike in Repert_Pere(), so "C:\" has nothing to cut at and is returned
    // whole.
    const Case cases[] = {
        {"D:\\DATA\\SOC1\\", "SOC1"},
        {"/srv/data/soc1/", "soc1"},
        {"D:\\DATA/SOC1/", "SOC1"},
        {"SOC1\\", "SOC1\\"},  // no separator before the final one: the whole folder
        {"C:\\", "C:\\"},
        {"D:\\DATA\\SOC1", "SOC1"},  // typed without its final separator
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sys::dataFolderLabel(QString::fromUtf8(c.folder)), QString::fromUtf8(c.label))
            << c.folder;
}

TEST(PathRules, FolderGetsItsFinalSeparatorInItsOwnForm) {
    struct Case {
        const char* folder;
        const char* held;
    };
    // A path written with slashes gets a slash; a bare name such as EXCEL gets a backslash. "D:"
    // stays as it is and can still be joined, because a name directly after the colon is read from
    // the root of the drive.
    const Case cases[] = {
        {"D:\\EXCEL", "D:\\EXCEL\\"},
        {"D:\\EXCEL\\", "D:\\EXCEL\\"},
        {"D:", "D:"},
        {"/srv/excel", "/srv/excel/"},
        {"/srv/excel/", "/srv/excel/"},
        {"EXCEL", "EXCEL\\"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sys::withFinalSeparator(QString::fromUtf8(c.folder)), QString::fromUtf8(c.held))
            << c.folder;
    // Folder and file joined with nothing between them reach the same file in both forms.
    EnvGuard drive("MURALDIS_DRIVE_H", QStringLiteral("/srv/h"));
    EXPECT_EQ(sys::mapPathText(sys::withFinalSeparator(QStringLiteral("H:\\EXCEL")) +
                               QStringLiteral("A.XLS")),
              QStringLiteral("/srv/h/EXCEL/A.XLS"));
    EXPECT_EQ(sys::mapPathText(sys::withFinalSeparator(QStringLiteral("/srv/h/EXCEL")) +
                               QStringLiteral("A.XLS")),
              QStringLiteral("/srv/h/EXCEL/A.XLS"));
}

TEST(PathRules, CurrentFolderHasNoFinalSeparator) {
    const QString before = QDir::currentPath();
    // The root is the one folder whose name is itself a separator, so here it must stay. Its
    // parent is again the root.
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("/")));
    EXPECT_EQ(sys::currentFolder(), QStringLiteral("/"));
    EXPECT_EQ(sys::Repert_Pere(sys::currentFolder()), QStringLiteral("/"));
    QDir::setCurrent(before);
    // This relies on the tests being started from a folder other than the root.
    EXPECT_FALSE(sys::currentFolder().endsWith(u'/'));
}
