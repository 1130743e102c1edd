// The export of a list to an Excel file: the question, the file and the message naming it, the
// list back on its record; a refused export, a file that exists already, an export that fails.
#include "platform/excel/excel.h"
#include "platform/office/office_env.h"
#include "support/customer_fixture.h"
#include "services/grids/Outils_Grille.h"
#include "app/APPLIDEV.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// One spreadsheet office for every case, kept between the exports (each lets go of it at its end).
static auto* const officeEnv = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Calc));

namespace {

using kxtest::CustomerWindow;

// Each test works in a folder of its own holding one database, so the folder's listing shows
// exactly what an export left behind.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        // A failed ASSERT in SetUp makes the framework skip the test body, so no export runs in
        // some other folder.
        ASSERT_TRUE(dir.isValid());
        path = kxtest::makeCustomerDatabase(dir.path());
        former = QDir::currentPath();
        // The export writes into the current folder, so the process is moved into the temporary
        // one and its former folder kept for TearDown.
        QDir::setCurrent(dir.path());
        services::resetOutilsGrille();
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time it is removed.
    void TearDown() override { QDir::setCurrent(former); }

    // The result is false when the user says no, to the export or to the replacement. It is true
    // after a success and also after a failure that was reported, so true alone does not prove
    // that a file exists.
    bool exportList(CustomerWindow& w)
    {
        qint16 action = services::OutilExport;
        return services::Outils_Grille(action, w.DBG_CLI, w.DBD_CLI);
    }
    QStringList filesInFolder() const
    {
        // Hidden files are listed too, so that a lock or temporary file left by the export would
        // show; sorting by name makes the list comparable.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir;
    QString path;
    QString former;
    kxtest::ScriptedDialogs boxes;
    const QString question = QStringLiteral("Confirmez-vous la création du fichier Excel ?");
};

TEST_F(ExportTest, TheListIsWrittenToAnExcelFileNamedAfterItsToolTip)
{
    CustomerWindow w(path);
    w.DBG_CLI->SetActiveCell(2, 4);
    boxes.expectMsgBox(question, ui::vbYes).withStyle(ui::vbYesNo);
    boxes.expectMsgBox("Votre fichier Excel a été créé dans " + QDir::currentPath()
                       + "   sous le nom :  Liste des clients.XLS");
    EXPECT_TRUE(exportList(w));
    const QString file = dir.filePath("Liste des clients.XLS");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(filesInFolder(), QStringList({"CLIENTS.MDB", "Liste des clients.XLS"}));
    // The export must leave the list where it was: row 4, on customer C004, in both the data
    // source and the grid.
    EXPECT_EQ(w.DBD_CLI->Recordset()->value("TCLI_CODE").toString(), "C004");
    EXPECT_EQ(w.DBG_CLI->ActiveRow(), 4);

    excel::Application app = excel::Application::create();
    excel::Workbook book = app.Workbooks().Open(file, true);
    excel::Worksheet sheet = book.Worksheets().Item(1);
    EXPECT_EQ(sheet.Name(), "Feuille1");
    // The headers take row 1, so customer n is on row n + 1: B3 is the second customer's name and
    // A7 the sixth one's code.
    EXPECT_EQ(sheet.Range("A1").Value().toString(), "Code");
    EXPECT_EQ(sheet.Range("B3").Value().toString(), "d'Artagnan");
    // Numbers and dates must arrive as typed cells, not as text in the list's format.
    EXPECT_DOUBLE_EQ(sheet.Range("E2").Value().toDouble(), 1250.5);
    EXPECT_EQ(sheet.Range("D3").Value().toDateTime().date(), QDate(2031, 6, 1));
    // The third customer has no creation date: a Null gives an empty cell, not a zero date.
    EXPECT_FALSE(sheet.Range("D4").Value().isValid());
    EXPECT_EQ(sheet.Range("A7").Value().toString(), "C006");
    // Closed without saving, as the file was only read.
    book.Close(false);
}

TEST_F(ExportTest, ARefusedExportWritesNothing)
{
    CustomerWindow w(path);
    w.DBG_CLI->SetActiveCell(1, 3);
    boxes.expectMsgBox(question, ui::vbNo);
    EXPECT_FALSE(exportList(w));
    EXPECT_EQ(filesInFolder(), QStringList({"CLIENTS.MDB"}));
    EXPECT_EQ(w.DBD_CLI->Recordset()->value("TCLI_CODE").toString(), "C003");
}

TEST_F(ExportTest, AFileOfTheSameNameIsReplacedOnlyWhenTheUserSaysSo)
{
    CustomerWindow w(path);
    const QString file = dir.filePath("Liste des clients.XLS");
    {
        // The inner block closes the file, so its text is on disk and no handle is open when the
        // export starts.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mes chiffres");
    }
    boxes.expectMsgBox(question, ui::vbYes);
    // The second question comes only after a yes to the first, and a no here ends the export with
    // the old file intact.
    boxes.expectMsgBox("Le fichier " + file + " existe déjà. Voulez-vous le remplacer ?", ui::vbNo);
    EXPECT_FALSE(exportList(w));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "mes chiffres");
    }

    // Said yes: the workbook takes the file's place whole (an Excel 97 file begins with the
    // compound-file signature).
    boxes.expectMsgBox(question, ui::vbYes);
    boxes.expectMsgBox("Le fichier " + file + " existe déjà. Voulez-vous le remplacer ?", ui::vbYes);
    boxes.expectMsgBox("Votre fichier Excel a été créé dans ").containing();
    EXPECT_TRUE(exportList(w));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The length is given because these are raw bytes, not text; the old content would begin with
    // "mes ".
    EXPECT_EQ(f.read(4), QByteArray("\xD0\xCF\x11\xE0", 4));
    EXPECT_EQ(filesInFolder(), QStringList({"CLIENTS.MDB", "Liste des clients.XLS"}));
}

TEST_F(ExportTest, AnEmptyListExportsItsHeaders)
{
    // No customer has this code, so the list has columns but no row.
    CustomerWindow w(path, "select * from TCLI where TCLI_CODE = 'aucun'");
    boxes.expectMsgBox(question, ui::vbYes);
    boxes.expectMsgBox("Votre fichier Excel a été créé dans ").containing();
    EXPECT_TRUE(exportList(w));
    EXPECT_TRUE(QFile::exists(dir.filePath("Liste des clients.XLS")));
}

TEST_F(ExportTest, AFailedExportIsReportedAndLeavesNoFile)
{
    CustomerWindow w(path);
    // The tool tip gives the file's name, so a slash in it sends the export to a subfolder.
    w.DBG_CLI->setToolTip("Absent/Liste des clients");   // a folder that does not exist
    boxes.expectMsgBox(question, ui::vbYes);
    boxes.expectMsgBox("Le fichier Excel n'a pas pu être créé : ").containing();
    EXPECT_TRUE(exportList(w));
    EXPECT_EQ(filesInFolder(), QStringList({"CLIENTS.MDB"}));
    // The failure message must come alone, never along with the one that announces a created file.
    for (const auto& box : boxes.recorded())
        EXPECT_FALSE(box.text.startsWith("Votre fichier Excel"));
}

}  // namespace
