/*
 * Drives the spreadsheet wrapper against a running office and checks what it did through its
 * handles, through the bytes of saved files and by opening those files again. The first ExcelTest
 * set-up builds a template that all later tests of that fixture start from, while each test gets
 * its own application and its own folder for what it saves. The tests outside the fixture start
 * their own applications, because they quit one, kill one or check handles that have none. One of
 * them runs this same program again as a child, to see how it ends with a workbook still held.
 */
#include "platform/excel/excel.h"
#include "platform/office/office.h"
#include "platform/word/word.h"
#include "platform/office/office_env.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

using namespace excel;

// Registered while statics are initialised, so it is in place before the tests are run. googletest
// owns the environment from here on and deletes it; the pointer must not be deleted as well.
static auto* const officeEnv = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Calc));

namespace {

// A file that cannot be opened gives an empty array, so a check on the first four bytes fails as a
// plain mismatch.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A calculation template as the quote types use: named inputs on "Calcul", a formula computing a
// total from them, a second sheet for the bill of materials.
QString makeTemplate(Application& app, const QString& dir)
{
    // Several tests count on these numbers: B3 is 1 and B4 is 25, so B5 starts at 25. A change
    // here must be carried into their expected totals.
    auto book = app.Workbooks().Add();
    auto calc = book.Worksheets().Item(1);
    calc.setName("Calcul");
    auto nomenclature = book.Worksheets().Add("Nomenclature");
    calc.Range("A2").setValue("Devis");
    calc.Range("A3").setValue("Quantité");
    calc.Range("A4").setValue("Prix unitaire");
    calc.Range("A5").setValue("Total HT");
    calc.Range("B3").setValue(1);
    calc.Range("B4").setValue(25);
    calc.Range("B5").setFormula("=B3*B4");
    // Four names lie on the first sheet and CODART on the second. The tests rely on the count of
    // five, and on CODART to show that a sheet refuses a name belonging to another one.
    book.Names().Add("NUMDEV", calc.Range("B2"));
    book.Names().Add("QTEBASE", calc.Range("B3"));
    book.Names().Add("PRIXU", calc.Range("B4"));
    book.Names().Add("TOTALHT", calc.Range("B5"));
    book.Names().Add("CODART", nomenclature.Range("B4"));
    nomenclature.Range("A1").setValue("Code");
    // The order of these calls is the order in which the boxes are later found by number, and only
    // the first starts ticked.
    calc.OLEObjects().AddCheckBox("CHK_001", true, calc.Range("D3"));
    calc.OLEObjects().AddCheckBox("CHK_002", false, calc.Range("D4"));
    calc.OLEObjects().AddCheckBox("MSK_Prix", false, calc.Range("D5"));
    const QString path = QDir(dir).filePath("CALCUL.xlt");
    book.SaveAs(path);
    book.Close();
    return path;
}

// Starts an application for each test but builds the template once, since the path and the folder
// are statics shared by the whole fixture.
class ExcelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application comes first because building the template needs one. An empty path means
        // the template is not made yet; if makeTemplate throws, the path stays empty and the next
        // test tries again.
        app = Application::create();
        if (templ().isEmpty())
            templ() = makeTemplate(app, templDir().path());
    }
    void TearDown() override
    {
        // The handle is still empty when create() threw in SetUp, and TearDown runs even then.
        if (app)
            app.Quit();
    }
    static QString& templ()
    {
        // Created on first use, so no order among static objects matters. The folder below is made
        // the same way and is deleted with its template when the program ends.
        static QString t;
        return t;
    }
    static QTemporaryDir& templDir()
    {
        static QTemporaryDir d;
        return d;
    }
    Application app;
    // Destroyed with the fixture, after TearDown has quit the application, so the saved files are
    // removed once the office is done with them.
    QTemporaryDir dir;
};

}   // namespace

TEST_F(ExcelTest, WorkbookFromTemplateNamedCellsWrittenRecomputedSavedAndReadBack)
{
    const QByteArray before = fileBytes(templ());
    EXPECT_EQ(before.left(4).toHex(), QByteArray("d0cf11e0"));   // Excel 97 template

    auto book = app.Workbooks().Add(templ());
    // A workbook made from a template has no folder until SaveAs, but it already has the
    // template's file format.
    EXPECT_EQ(book.Path(), QString());
    EXPECT_EQ(book.FileFormat(), int(xlExcel8));
    EXPECT_EQ(book.Worksheets().names(), (QStringList{"Calcul", "Nomenclature"}));

    auto names = book.Names();
    EXPECT_EQ(names.Count(), 5);
    // Names are found whatever their case.
    EXPECT_TRUE(names.exists("totalht"));
    auto total = names.Item("TOTALHT");
    EXPECT_EQ(total.RefersTo(), QString("=Calcul!$B$5"));
    EXPECT_EQ(total.RefersToR1C1(), QString("=Calcul!R5C2"));
    EXPECT_TRUE(total.hasRange());
    EXPECT_EQ(total.RefersToRange().Row(), 5);
    EXPECT_EQ(total.RefersToRange().Column(), 2);
    EXPECT_DOUBLE_EQ(total.RefersToRange().Value().toDouble(), 25.0);

    // setValue stores a value as given, while enter reads text as a user would type it, here with
    // a decimal comma. The total becomes 4 × 12.5 = 50.
    names.Item("QTEBASE").RefersToRange().setValue(4);
    names.Item("PRIXU").RefersToRange().enter("12,5");
    names.Item("NUMDEV").RefersToRange().setValue("=00042");   // data: stays a text
    book.Calculate();
    EXPECT_DOUBLE_EQ(total.RefersToRange().Value().toDouble(), 50.0);
    EXPECT_EQ(names.Item("NUMDEV").RefersToRange().Value().toString(), QString("=00042"));
    // An empty formula is what proves that the leading equals sign was stored as text; the value
    // alone would not tell the two apart.
    EXPECT_EQ(names.Item("NUMDEV").RefersToRange().Formula(), QString());

    // A name seen from its own sheet; a name of another sheet cannot be selected from it.
    auto calc = book.Worksheets().Item("calcul");
    EXPECT_EQ(calc.Range("TOTALHT").Row(), 5);
    EXPECT_THROW(calc.Range("CODART"), Error);
    EXPECT_EQ(book.Worksheets().Item("Nomenclature").Range("CODART").Address(), QString("$B$4"));

    const QString saved = dir.filePath("CALCUL_ABC00042.xls");
    book.SaveAs(saved);
    EXPECT_EQ(book.Name(), QString("CALCUL_ABC00042.xls"));
    EXPECT_EQ(fileBytes(saved).left(4).toHex(), QByteArray("d0cf11e0"));
    EXPECT_TRUE(book.Saved());
    book.Close();
    EXPECT_EQ(fileBytes(templ()), before);   // the template is untouched

    auto again = app.Workbooks().Open(saved);
    EXPECT_EQ(again.FileFormat(), int(xlExcel8));
    EXPECT_DOUBLE_EQ(again.Names().Item("TOTALHT").RefersToRange().Value().toDouble(), 50.0);
    // No Calculate call here: the write alone brings the total to 2 × 12.5 = 25, and also makes
    // the workbook count as unsaved.
    again.Names().Item("QTEBASE").RefersToRange().setValue(2);
    EXPECT_DOUBLE_EQ(again.Names().Item("TOTALHT").RefersToRange().Value().toDouble(), 25.0);
    EXPECT_FALSE(again.Saved());
    again.Save();
    EXPECT_TRUE(again.Saved());
    again.Close();
    // The second argument opens the file read-only, so Save throws. The 25 read from B5 shows that
    // the Save before it reached the disk.
    auto third = app.Workbooks().Open(saved, true);
    EXPECT_DOUBLE_EQ(third.Worksheets().Item(1).Range("B5").Value().toDouble(), 25.0);
    EXPECT_THROW(third.Save(), Error);
}

TEST_F(ExcelTest, TypedEntriesBecomeNumbersAndDatesButNeverFormulas)
{
    auto book = app.Workbooks().Add();
    // All cases go into this one cell, so each entry also has to replace what the previous one
    // left, such as a date followed by a text.
    auto cell = book.Worksheets().Item(1).Range("C3");
    struct Case {
        const char* typed;
        QVariant expected;
    };
    // Typed numbers take a comma for decimals and a space between thousands, and dates are day
    // first. "00042" loses its zeros and becomes 42, whereas "ABC00042-03" stays text. The empty
    // entry comes last, after a text, so it has to clear the cell and give an invalid QVariant.
    const Case cases[] = {
        {"2,5", 2.5},
        {"1 250,50", 1250.5},
        {"00042", 42.0},
        {"-3", -3.0},
        {"17/12/2024", QDateTime(QDate(2024, 12, 17), QTime(0, 0))},
        {"=1+1", QString("=1+1")},
        {"=NUMDEV", QString("=NUMDEV")},
        {"ABC00042-03", QString("ABC00042-03")},
        {"", QVariant()},
    };
    for (const auto& c : cases) {
        cell.enter(QString::fromUtf8(c.typed));
        EXPECT_EQ(cell.Value(), c.expected) << c.typed;
        EXPECT_EQ(cell.Formula(), QString()) << c.typed;
    }
    // A date without a time reads back as a date and time at midnight.
    cell.setValue(QDate(2024, 12, 17));
    EXPECT_EQ(cell.Value(), QVariant(QDateTime(QDate(2024, 12, 17), QTime(0, 0))));
    cell.setValue(QVariant());
    EXPECT_FALSE(cell.Value().isValid());
}

TEST_F(ExcelTest, SheetsNamesVisibilityAndCells)
{
    auto book = app.Workbooks().Add(templ());
    auto sheets = book.Worksheets();
    EXPECT_EQ(sheets.Count(), 2);
    auto nom = sheets.Item(2);
    nom.Activate();
    EXPECT_EQ(book.ActiveSheet().Name(), QString("Nomenclature"));
    EXPECT_EQ(app.ActiveSheet().Name(), QString("Nomenclature"));
    nom.setName("Articles");
    EXPECT_EQ(sheets.names(), (QStringList{"Calcul", "Articles"}));
    // Sheet names must differ by more than case, so "calcul" clashes with "Calcul"; a slash is
    // refused too.
    EXPECT_THROW(nom.setName("calcul"), Error);
    EXPECT_THROW(nom.setName("a/b"), Error);
    // The defined name follows the renamed sheet without being defined again.
    EXPECT_EQ(book.Names().Item("CODART").RefersTo(), QString("=Articles!$B$4"));

    nom.setVisible(xlSheetHidden);
    EXPECT_EQ(nom.Visible(), int(xlSheetHidden));
    EXPECT_THROW(sheets.Item(1).setVisible(xlSheetHidden), Error);   // the last visible sheet
    // A hidden sheet cannot be made active, so it is shown again before the selections further
    // down.
    EXPECT_THROW(nom.Activate(), Error);
    nom.setVisible(xlSheetVisible);
    EXPECT_EQ(nom.Visible(), int(xlSheetVisible));

    // Bulk values and the last used cell.
    nom.Range("A2").setValues({{"A1", 2.0, "x"}, {"B2", 3.5}});
    // The block was written from A2, so values[1] is row 2 of the sheet. Its second row had only
    // two values, which leaves C3, values[2][2], empty.
    const auto values = nom.Range("A1:C3").Values();
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[1][0], QVariant(QString("A1")));
    EXPECT_EQ(values[1][1], QVariant(2.0));
    EXPECT_FALSE(values[2][2].isValid());
    // A bulk write (a list exported to a workbook) keeps dates as dates, data as text, and leaves
    // empty values empty.
    nom.Range("E1").setValues({{QDate(2024, 12, 17), QString("=B2*2"), QVariant(), 7}});
    EXPECT_EQ(nom.Range("E1").Value(), QVariant(QDateTime(QDate(2024, 12, 17), QTime(0, 0))));
    EXPECT_EQ(nom.Range("F1").Value(), QVariant(QString("=B2*2")));
    EXPECT_EQ(nom.Range("F1").Formula(), QString());
    EXPECT_FALSE(nom.Range("G1").Value().isValid());
    EXPECT_EQ(nom.Range("H1").Value(), QVariant(7.0));
    // Cleared so that the used area shrinks back to A1:C3. The last cell is expected in column 3,
    // and the values in E1 to H1 lay beyond it.
    nom.Range("E1:H1").ClearContents();
    nom.Range("B3").Select();
    EXPECT_EQ(app.ActiveCell().Address(), QString("$B$3"));
    EXPECT_EQ(app.ActiveCell().Worksheet().Name(), QString("Articles"));
    auto last = app.ActiveCell().SpecialCells(xlCellTypeLastCell);
    EXPECT_EQ(last.Row(), 3);
    EXPECT_EQ(last.Column(), 3);
    // Cells takes the row, then the column, both counted from 1: (3, 2) is B3.
    EXPECT_EQ(nom.Cells(3, 2).Value().toDouble(), 3.5);
    nom.Range("B3").Select();
    EXPECT_THROW(sheets.Item(5), Error);
    EXPECT_THROW(book.Names().Item("NOPE"), Error);
}

TEST_F(ExcelTest, WorkbooksOfThisApplicationAreClosedWithoutSaving)
{
    auto a = app.Workbooks().Add(templ());
    auto b = app.Workbooks().Add();
    EXPECT_EQ(app.Workbooks().Count(), 2);
    // The workbook added last is the active one until another is activated.
    EXPECT_EQ(app.ActiveWorkbook(), b);
    a.Activate();
    EXPECT_EQ(app.ActiveWorkbook(), a);
    // Leaves an unsaved change, so that Close has something to drop without asking.
    a.Worksheets().Item(1).Range("B3").setValue(9);
    app.Workbooks().Close();
    EXPECT_EQ(app.Workbooks().Count(), 0);
    // A handle outlives its workbook: isOpen can still be asked, but a call that needs the
    // workbook throws.
    EXPECT_FALSE(a.isOpen());
    EXPECT_THROW(a.Names().Count(), Error);
    EXPECT_THROW(app.ActiveWorkbook(), Error);
    EXPECT_THROW(app.Workbooks().Open(dir.filePath("missing.xls")), Error);
}

TEST_F(ExcelTest, TheSpreadsheetsRefusalsNeverShowTheOfficesSourceLocations)
{
    auto book = app.Workbooks().Add();
    auto sheet = book.Worksheets().Item(1);
    // "NOM1" is a cell address for the office (its columns run that far): the name is refused.
    try {
        book.Names().Add("NOM1", sheet.Range("B2"));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // The message must still say something once the office's internal details are kept out of
        // it.
        EXPECT_FALSE(e.description().isEmpty());
        EXPECT_FALSE(e.description().contains(".cxx")) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains("/source/")) << e.description().toStdString();
    }
    book.Close();
}

TEST(ExcelOffice, QuittingTheSpreadsheetNeverClosesTheQuoteText)
{
    auto word = word::Application::create();
    auto text = word.Documents().Add();
    word.Selection().TypeText("Devis 00042");

    auto excel = Application::create();
    // Each application has a process of its own, which is why quitting one can leave the other's
    // document open.
    EXPECT_NE(excel.processId(), word.processId());
    auto book = excel.Workbooks().Add();
    book.Worksheets().Item(1).Range("A1").setValue(1);
    excel.Quit();
    EXPECT_FALSE(book.isOpen());
    EXPECT_TRUE(text.isOpen());
    // The text of a whole document ends with the mark of its last paragraph, hence the trailing
    // \r.
    EXPECT_EQ(text.Range().Text(), QString("Devis 00042\r"));
    word.Quit();
}

TEST(ExcelOffice, AWorkbookTheOfficeLostReportsAnError)
{
    auto app = Application::create();
    auto book = app.Workbooks().Add();
    // Taken before the kill, so that the read further down goes through a handle whose office is
    // gone.
    auto cell = book.Worksheets().Item(1).Range("A1");
    // Kill the program's spreadsheet office itself.
    ::kill(static_cast<pid_t>(app.processId()), SIGKILL);
    // The loss is not noticed at the moment of the kill, so isOpen is asked again every 50 ms
    // until it turns false.
    for (int i = 0; i < 1200 && book.isOpen(); ++i)   // a minute at most
        QThread::msleep(50);
    EXPECT_FALSE(book.isOpen());
    EXPECT_THROW(cell.Value(), Error);
    EXPECT_THROW(book.Save(), Error);
    // The next workbook starts a new office.
    auto fresh = app.Workbooks().Add();
    // The same Application object is used again after the loss; only the handles to the lost
    // workbook stay dead.
    fresh.Worksheets().Item(1).Range("A1").setValue(3);
    EXPECT_DOUBLE_EQ(fresh.Worksheets().Item(1).Range("A1").Value().toDouble(), 3.0);
    app.Quit();
}

TEST_F(ExcelTest, CheckBoxesOfATemplateAreReadTickedAndKept)
{
    auto book = app.Workbooks().Add(templ());
    auto boxes = book.Worksheets().Item("Calcul").OLEObjects();
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.Item(1).Name(), QString("CHK_001"));
    EXPECT_EQ(boxes.Item(1).OLEType(), int(xlOLEControl));
    EXPECT_TRUE(boxes.Item("CHK_001").Value());
    EXPECT_FALSE(boxes.Item("chk_002").Value());   // row boxes are looked up without case
    EXPECT_EQ(boxes.Item("msk_prix").Name(), QString("MSK_Prix"));
    EXPECT_THROW(boxes.Item("CHK_999"), Error);
    EXPECT_EQ(book.Worksheets().Item("Nomenclature").OLEObjects().Count(), 0);

    // Changes a box that was unticked in the template, so the reopened file shows a saved change
    // beside two states that were merely kept.
    boxes.Item("CHK_002").setValue(true);
    const QString saved = dir.filePath("CALCUL_ABC00043.xls");
    book.SaveAs(saved);
    book.Close();
    auto again = app.Workbooks().Open(saved);
    auto kept = again.Worksheets().Item("Calcul").OLEObjects();
    ASSERT_EQ(kept.Count(), 3);
    EXPECT_TRUE(kept.Item("CHK_001").Value());
    EXPECT_TRUE(kept.Item("CHK_002").Value());
    EXPECT_FALSE(kept.Item("MSK_Prix").Value());
}

TEST(ExcelHandles, EmptyHandlesReportAnErrorInsteadOfCrashing)
{
    // A default-made handle refers to nothing. The calls below must throw Error on it, including
    // those chained on a handle that is itself empty.
    Application nothing;
    EXPECT_TRUE(nothing.isNothing());
    EXPECT_THROW(nothing.Workbooks(), Error);
    EXPECT_THROW(nothing.ActiveWorkbook(), Error);
    EXPECT_THROW(Workbook().Save(), Error);
    EXPECT_THROW(Workbook().Names().Count(), Error);
    EXPECT_THROW(Range().Value(), Error);
    EXPECT_THROW(Worksheet().Range("A1"), Error);
    EXPECT_THROW(Workbooks().Count(), Error);
}

// A workbook another workstation has open (the office's lock beside it names that user) is named
// by heldBy before it is opened, and opens read-only: Save refuses, the file stays as it was.
TEST_F(ExcelTest, AWorkbookHeldElsewhereIsNamedAndOpensReadOnly)
{
    auto book = app.Workbooks().Add(templ());
    const QString path = dir.filePath("CALCUL_ABC00042.xls");
    book.SaveAs(path);
    book.Close();
    // Without a lock file beside the workbook the answer is an empty string.
    EXPECT_EQ(Workbooks::heldBy(path), QString());
    {
        // The lock's name is built from the workbook's full file name, extension included, and it
        // must lie in the same folder. The inner block closes the file, so its content is written
        // out before heldBy looks for it.
        QFile lock(dir.filePath(".~lock.CALCUL_ABC00042.xls#"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("Marie Curie,mcurie,poste-bureau-2,17.12.2026 09:12,file:///home/mcurie/.config/office;");
    }
    // Of the fields separated by commas, only the first is returned.
    EXPECT_EQ(Workbooks::heldBy(path), QString("Marie Curie"));
    const QByteArray before = fileBytes(path);
    auto held = app.Workbooks().Open(path);
    EXPECT_TRUE(held.ReadOnly());
    // A cell can still be changed in memory; the refusal comes at Save.
    held.Worksheets().Item(1).Range("B3").setValue(7);
    EXPECT_THROW(held.Save(), Error);
    held.Close();
    EXPECT_EQ(fileBytes(path), before);

    // Being read-only belongs to the one workbook, not to the application that opened it.
    auto own = app.Workbooks().Add(templ());
    EXPECT_FALSE(own.ReadOnly());
    own.Close();
}

// Screen updating off while many cells are written: the writes all land, and turning it on again
// (also twice in a row) leaves the workbook usable.
TEST_F(ExcelTest, ScreenUpdatingOffKeepsEveryWrite)
{
    auto book = app.Workbooks().Add(templ());
    EXPECT_TRUE(app.ScreenUpdating());
    app.setScreenUpdating(false);
    EXPECT_FALSE(app.ScreenUpdating());
    auto calc = book.Worksheets().Item(1);
    // Range takes a defined name as well as an address. With 3 entered, the total read after
    // updating is on again is 3 × 25 = 75.
    calc.Range("QTEBASE").enter("3");
    calc.Range("NUMDEV").enter("ABC00042-03");
    app.setScreenUpdating(true);
    app.setScreenUpdating(true);
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(calc.Range("TOTALHT").Value().toDouble(), 75.0);
    EXPECT_EQ(calc.Range("NUMDEV").Value(), QVariant(QString("ABC00042-03")));
    calc.Range("B3").Select();
    app.setScreenUpdating(false);
    book.Close();   // closed while its views hold their repaints
    app.setScreenUpdating(true);
}

// The child run of the test below: a workbook held until the program's very end, as the
// composition's workbook panel holds its own, the offices ended by the program's end first.
TEST(ExcelChild, KeepsAWorkbookOpenUntilTheProgramEnds)
{
    if (qEnvironmentVariableIsEmpty("KORVANEX_EXCEL_CHILD"))
        GTEST_SKIP() << "run by AProgramQuittingWithAWorkbookOpenEndsCleanly";
    // Statics are destroyed in reverse order after main returns: the cell, the workbook, then the
    // application. By then endAll has ended the office, so their destructors run with nothing
    // behind them.
    static Application kept = Application::create();
    static Workbook book = kept.Workbooks().Add();
    static excel::Range cell = book.Worksheets().Item(1).Range("A1");
    cell.setValue(7);
    office::endAll();   // the program's end: its offices go before its last objects
}

TEST(ExcelOffice, AProgramQuittingWithAWorkbookOpenEndsCleanly)
{
    QProcess child;
    // Starts from the current environment so that the child keeps the settings the office needs,
    // and adds only the variable that lets the child test run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANEX_EXCEL_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Resolves to the file of the running test program, whatever name or folder it was started
    // from.
    child.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    child.setArguments({QStringLiteral("--gtest_filter=ExcelChild.*")});
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(300000));
    // A crash while the last objects are destroyed comes after the child test has already passed,
    // so only the way the process ended can show it.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the program crashed on its way out";
    EXPECT_EQ(child.exitCode(), 0);
}
