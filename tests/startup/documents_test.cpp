// The documents folder and the lookup of a document's path.
#include "startup/documents.h"

#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using startup::Init_Rep_Doc;
using startup::Rech_Doc;

// Fixture with one texts folder, SOC1, in a temporary directory. The documents folder name that
// Init_Rep_Doc leaves in Rep_GestDoc() is global, and Rech_Doc relies on it, so it is cleared
// around each test.
class DocumentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        QDir(dir_.path()).mkpath(QStringLiteral("SOC1"));
        // Texts folders are passed with their trailing separator, because names are appended to
        // them directly.
        textes_ = QDir(dir_.path()).filePath(QStringLiteral("SOC1")) + QLatin1Char('/');
        startup::Rep_GestDoc().clear();
    }
    void TearDown() override { startup::Rep_GestDoc().clear(); }

    // Creates an empty file; the name is relative to the temporary directory, so it must include
    // "SOC1/".
    void touch(const QString& relative)
    {
        QFile f(QDir(dir_.path()).filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Has no trailing separator, unlike textes_.
    QString documents() const { return textes_ + QStringLiteral("DOC_KORVANEX"); }

    QTemporaryDir dir_;
    QString textes_;
};

// The result tells whether the folder was created, so false on the second call is not a failure.
TEST_F(DocumentsTest, InitRepDocCreatesTheFolderOnce)
{
    EXPECT_TRUE(Init_Rep_Doc(textes_, QStringLiteral("KORVANEX")));
    EXPECT_EQ(startup::Rep_GestDoc(), documents());
    EXPECT_TRUE(QFileInfo(documents()).isDir());
    EXPECT_FALSE(Init_Rep_Doc(textes_, QStringLiteral("KORVANEX"))) << "already there";
}

TEST_F(DocumentsTest, InitRepDocNamesTheFolderInTheStoredForm)
{
    // A texts folder stored by a Windows workstation: the name is kept as written.
    EXPECT_FALSE(Init_Rep_Doc(QStringLiteral("Q:\\ABSENT\\SOC1\\"), QStringLiteral("KORVANEX")));
    // The name is recorded even though the folder could not be made.
    EXPECT_EQ(startup::Rep_GestDoc(), QStringLiteral("Q:\\ABSENT\\SOC1\\DOC_KORVANEX"));
}

// Only the last folder is created: with its parent missing nothing is made, no error is raised,
// and the name is still recorded.
TEST_F(DocumentsTest, InitRepDocFailsSilentlyWhenTheTextsFolderIsMissing)
{
    const QString missing = QDir(dir_.path()).filePath(QStringLiteral("NONE/SOC9")) + QLatin1Char('/');
    EXPECT_FALSE(Init_Rep_Doc(missing, QStringLiteral("KORVANEX")));
    EXPECT_EQ(startup::Rep_GestDoc(), missing + QStringLiteral("DOC_KORVANEX"));
    EXPECT_FALSE(QFileInfo(startup::Rep_GestDoc()).exists());
}

TEST_F(DocumentsTest, TheTextsFolderWinsWhileTheDocumentLiesThere)
{
    Init_Rep_Doc(textes_, QStringLiteral("KORVANEX"));
    touch(QStringLiteral("SOC1/00012_00.SOC"));
    touch(QStringLiteral("SOC1/DOC_KORVANEX/00012_00.SOC"));
    // The same name lies in both folders, so this shows which one is looked at first.
    EXPECT_EQ(Rech_Doc(textes_, QStringLiteral("00012_00.SOC")), textes_ + QStringLiteral("00012_00.SOC"));
    // Any case of the name finds it.
    EXPECT_EQ(Rech_Doc(textes_, QStringLiteral("00012_00.soc")), textes_ + QStringLiteral("00012_00.soc"));
}

// The documents folder is the answer even when the file is in neither place, so the path returned
// need not exist.
TEST_F(DocumentsTest, OtherDocumentsGoToTheDocumentsFolder)
{
    Init_Rep_Doc(textes_, QStringLiteral("KORVANEX"));
    EXPECT_EQ(Rech_Doc(textes_, QStringLiteral("00013_00.SOC")), documents() + QStringLiteral("/00013_00.SOC"));
    touch(QStringLiteral("SOC1/DOC_KORVANEX/00014_00.SOC"));
    EXPECT_EQ(Rech_Doc(textes_, QStringLiteral("00014_00.SOC")), documents() + QStringLiteral("/00014_00.SOC"));
    // A sub-folder or a hidden file named like the document does not count as the document.
    QDir(textes_).mkdir(QStringLiteral("00015_00.SOC"));
    EXPECT_EQ(Rech_Doc(textes_, QStringLiteral("00015_00.SOC")), documents() + QStringLiteral("/00015_00.SOC"));
    touch(QStringLiteral("SOC1/.00016_00.SOC"));
    EXPECT_EQ(Rech_Doc(textes_, QStringLiteral(".00016_00.SOC")), documents() + QStringLiteral("/.00016_00.SOC"));
}

TEST_F(DocumentsTest, WithoutTheDocumentsFolderEverythingIsInTheTextsFolder)
{
    Init_Rep_Doc(textes_, QStringLiteral("KORVANEX"));
    // Rep_GestDoc() still holds the name, so Rech_Doc must check the folder on disk at each
    // lookup.
    QDir(documents()).removeRecursively();  // removed during the run
    EXPECT_EQ(Rech_Doc(textes_, QStringLiteral("00013_00.SOC")), textes_ + QStringLiteral("00013_00.SOC"));
}

// Drive Q is mapped to the temporary directory: files are found there, but the paths returned keep
// the drive letter and backslashes.
TEST_F(DocumentsTest, AStoredWindowsFolderKeepsItsForm)
{
    qputenv("MURALDIS_DRIVE_Q", dir_.path().toUtf8());
    const QString stored = QStringLiteral("Q:\\SOC1\\");
    EXPECT_TRUE(Init_Rep_Doc(stored, QStringLiteral("KORVANEX")));
    EXPECT_TRUE(QFileInfo(documents()).isDir());
    touch(QStringLiteral("SOC1/00012_00.SOC"));
    EXPECT_EQ(Rech_Doc(stored, QStringLiteral("00012_00.SOC")), QStringLiteral("Q:\\SOC1\\00012_00.SOC"));
    EXPECT_EQ(Rech_Doc(stored, QStringLiteral("00013_00.SOC")), QStringLiteral("Q:\\SOC1\\DOC_KORVANEX\\00013_00.SOC"));
    // Other tests expect drive Q to lead nowhere, so the mapping must not outlive this one.
    qunsetenv("MURALDIS_DRIVE_Q");
}

// Separators of both kinds, the parent folder and an empty name each give a box and an empty path.
TEST_F(DocumentsTest, ANameThatIsAPathIsRefused)
{
    Init_Rep_Doc(textes_, QStringLiteral("KORVANEX"));
    kxtest::ScriptedDialogs boxes;
    for (const char* name : {"../../etc/passwd", "..\\x.SOC", "..", ""}) {
        // One box is announced per name, since each call shows its own.
        boxes.expectMsgBox(QStringLiteral("Rech. doc: ")).containing();
        EXPECT_EQ(Rech_Doc(textes_, QLatin1String(name)), QString()) << name;
    }
}

}  // namespace
