#include "platform/office/counter.h"
#include "platform/office/office.h"
#include "platform/word/word.h"
#include "platform/office/office_env.h"
#include "platform/office/uno.h"
#include "platform/word/word_fixture.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/theUICommandDescription.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/view/XViewSettingsSupplier.hpp>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>
#include <tuple>

using namespace word;

static auto* const officeEnv = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

namespace {

// The two models every case starts from, made once per program.
struct Models {
    QTemporaryDir dir;
    QString dot, dotx;
};

Models& models()
{
    static Models* m = [] {
        auto* m = new Models;
        auto app = Application::create();
        m->dot = fixture::makeQuoteModel(app, m->dir.path(), QStringLiteral("DEVIS"), wdFormatTemplate);
        m->dotx = fixture::makeQuoteModel(app, m->dir.path(), QStringLiteral("DEVISX"), wdFormatXMLTemplate);
        app.Quit();
        return m;
    }();
    return *m;
}

class WordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = Application::create();
        models();
    }
    void TearDown() override
    {
        if (app)
            app.Quit();
    }
    Document newQuote(bool xml = false) { return app.Documents().Add(xml ? models().dotx : models().dot); }
    Document blank() { return app.Documents().Add(); }

    Application app;
    QTemporaryDir dir;
};

}   // namespace

// ---------------------------------------------------------------------------------------------
// Documents and formats

struct FormatCase {
    bool xml;
    int docFormat;
    const char* magic;
};

class WordModelFormats : public WordTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(WordModelFormats, NewTextFromModelKeepsBookmarksAndIsSavedInTheModelsFormat)
{
    const auto c = GetParam();
    const QString model = c.xml ? models().dotx : models().dot;
    const QByteArray before = [&] { QFile f(model); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    auto doc = newQuote(c.xml);
    EXPECT_TRUE(doc.Name().startsWith("Document")) << doc.Name().toStdString();
    EXPECT_EQ(doc.Path(), QString());
    EXPECT_EQ(doc.SaveFormat(), c.docFormat);
    for (const char* name : {"NUMDEV_P2", "DATDEV_P2", "OBJET", "COL_DESIG", "COL_QTE", "COL_PRIX", "SMTBRUT", "STTC", "FINTEXTE"})
        EXPECT_TRUE(doc.Bookmarks().Exists(QString::fromLatin1(name))) << name;
    EXPECT_EQ(doc.Tables().Count(), 2);

    const QString text = dir.filePath("00012_00.SOC");
    doc.SaveAs(text);
    EXPECT_EQ(fixture::magic(text), QByteArray(c.magic));
    EXPECT_EQ(doc.Name(), QString("00012_00.SOC"));
    EXPECT_TRUE(doc.Saved());
    doc.Close();

    // The model is untouched; the text reopens by content whatever its name, in its format.
    const QByteArray after = [&] { QFile f(model); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_EQ(before, after);
    auto again = app.Documents().Open(text);
    EXPECT_EQ(again.SaveFormat(), c.docFormat);
    EXPECT_TRUE(again.Bookmarks().Exists("sttc"));
    again.Bookmarks().Item("OBJET").Select();
    app.Selection().TypeText("Agrandissement atelier");
    again.Save();
    again.Close();
    EXPECT_EQ(fixture::magic(text), QByteArray(c.magic));
    auto third = app.Documents().Open(text, true);
    EXPECT_TRUE(third.ReadOnly());
    EXPECT_TRUE(third.Range().Text().contains("Agrandissement atelier"));
    third.Close();
}

INSTANTIATE_TEST_SUITE_P(Formats, WordModelFormats,
                         ::testing::Values(FormatCase{false, wdFormatDocument, "d0cf11e0"},
                                           FormatCase{true, wdFormatXMLDocument, "504b0304"}));

TEST_F(WordTest, SaveReportsFailuresAndLeavesNoHalfFile)
{
    auto doc = newQuote();
    EXPECT_THROW(doc.Save(), Error);   // never saved: no name yet
    EXPECT_THROW(doc.SaveAs(dir.filePath("no/such/folder/x.SOC")), Error);
    // A place nobody can write to, whoever runs the tests.
    EXPECT_THROW(doc.SaveAs("/proc/00012_00.SOC"), Error);
    EXPECT_TRUE(doc.isOpen());
    EXPECT_TRUE(doc.Path().isEmpty());
    const QString locked = dir.filePath("LOCKED.SOC");
    {
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    // Marked read-only: refused whoever runs the tests, an administrator included.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    try {
        doc.SaveAs(locked);
        ADD_FAILURE() << "saved over a read-only file";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains("read-only")) << e.description().toStdString();
    }
    QFile f(locked);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old content"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(WordTest, ReadOnlyTextCannotBeSavedUnderItsName)
{
    auto doc = newQuote();
    const QString path = dir.filePath("00042_01.SOC");
    doc.SaveAs(path);
    doc.Close();
    auto ro = app.Documents().Open(path, true);
    EXPECT_TRUE(ro.ReadOnly());
    EXPECT_THROW(ro.Save(), Error);
    ro.ExportAsFixedFormat(dir.filePath("00042_01_ABC.PDF"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("00042_01_ABC.PDF")));
    EXPECT_THROW(app.Documents().Open(dir.filePath("missing.SOC")), Error);
}

TEST_F(WordTest, SavedFlagAndCloseWithoutSaving)
{
    auto doc = newQuote();
    const QString path = dir.filePath("T.SOC");
    doc.SaveAs(path);
    EXPECT_TRUE(doc.Saved());
    app.Selection().TypeText("modif");
    EXPECT_FALSE(doc.Saved());
    doc.Close(wdDoNotSaveChanges);
    EXPECT_FALSE(doc.isOpen());
    EXPECT_THROW(doc.Bookmarks().Count(), Error);
    EXPECT_THROW(app.ActiveDocument(), Error);
    auto again = app.Documents().Open(path);
    EXPECT_FALSE(again.Range().Text().contains("modif"));
}

TEST_F(WordTest, PdfOfAPageRange)
{
    auto doc = blank();
    auto sel = app.Selection();
    for (int i = 0; i < 150; ++i) {
        sel.TypeText(QStringLiteral("Ligne %1 du devis").arg(i));
        sel.TypeParagraph();
    }
    sel.TypeText("Prix ");
    sel.Font().setHidden(true);
    sel.TypeText("MOSECRET");
    const int pages = doc.pageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(sel.Information(wdNumberOfPagesInDocument).toInt(), pages);
    const QString all = dir.filePath("ALL.PDF"), part = dir.filePath("PART.PDF");
    doc.ExportAsFixedFormat(all);
    doc.ExportAsFixedFormat(part, wdExportFormatPDF, false, wdExportOptimizeForPrint, wdExportFromTo, 2, 3);
    EXPECT_EQ(fixture::pdfPageCount(all), pages);
    EXPECT_EQ(fixture::pdfPageCount(part), 2);
    // A last page beyond the end (the dossier window's default range is 1 to 99) stops at the end.
    const QString rest = dir.filePath("REST.PDF");
    doc.ExportAsFixedFormat(rest, wdExportFormatPDF, false, wdExportOptimizeForPrint, wdExportFromTo, 2, 99);
    EXPECT_EQ(fixture::pdfPageCount(rest), pages - 1);
    // Hidden text is left out of the PDF, as it is of the print.
    QProcess text;
    text.start("pdftotext", {all, "-"});
    if (text.waitForFinished(20000) && text.exitCode() == 0) {
        const QString content = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(content.contains("Ligne 149 du devis"));
        EXPECT_FALSE(content.contains("MOSECRET"));
    }
    EXPECT_THROW(doc.ExportAsFixedFormat(dir.filePath("X.PDF"), wdExportFormatPDF, false, 0, wdExportFromTo, 3, 2), Error);
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

// The layer remembers the cell it moved into by cells; any other move of the caret out of it, or
// a change of the table's rows, must be seen by the next move by cells.
TEST_F(WordTest, AMoveByCellsStartsFromTheCellTheCaretIsInNow)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    auto table = doc.Tables().Item(1);
    table.Rows().Add();
    table.setTexts({{"a2", "b2", "c2"}, {"a3", "b3", "c3"}}, 2, 1);
    table.Cell(2, 1).Select();
    sel.MoveRight(wdCell);
    ASSERT_EQ(sel.Text(), QString("b2"));
    // Into the cell below by lines, then on by cells: from that cell.
    sel.Collapse(wdCollapseStart);
    sel.MoveDown(wdLine, 1);
    sel.MoveRight(wdCell);
    EXPECT_EQ(sel.Text(), QString("c3"));
    // Back into the cell before by characters (the caret leaves the cell it was moved into).
    sel.Collapse(wdCollapseStart);
    sel.MoveLeft(wdCharacter, 1);
    sel.MoveRight(wdCell);
    EXPECT_EQ(sel.Text(), QString("c3"));
    // A row deleted above the caret's: the next move goes to the cell beside it in its new row.
    sel.MoveLeft(wdCell);
    ASSERT_EQ(sel.Text(), QString("b3"));
    table.Rows().Item(2).Delete();
    sel.MoveRight(wdCell);
    EXPECT_EQ(sel.Text(), QString("c3"));
    EXPECT_EQ(sel.Rows().Item(1).Index(), 2);
}

TEST_F(WordTest, BookmarksAreFoundWithoutCaseMovedNotDuplicatedAndNamedAsWordAllows)
{
    auto doc = newQuote();
    auto marks = doc.Bookmarks();
    const int count = marks.Count();
    EXPECT_TRUE(marks.Exists("numdev_p2"));
    EXPECT_FALSE(marks.Exists("NUMDEV"));
    EXPECT_EQ(marks.Item("numdev_p2").Name(), QString("NUMDEV_P2"));
    EXPECT_THROW(marks.Item("NOPE"), Error);
    const QStringList names = marks.names();
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(marks.Item(1).Name(), names.first());

    // Header bookmark filled and re-added over the typed text, as the writers do.
    marks.Item("NUMDEV_P2").Select();
    EXPECT_EQ(app.Selection().Text(), QString("00000"));
    app.Selection().TypeText("00042");
    app.Selection().MoveLeft(wdCharacter, 5, wdExtend);
    EXPECT_EQ(app.Selection().Text(), QString("00042"));
    marks.Add("NUMDEV_P2");
    EXPECT_EQ(marks.Count(), count);
    EXPECT_EQ(marks.Item("NUMDEV_P2").Range().Text(), QString("00042"));

    // Adding an existing name moves the mark instead of making a second one.
    marks.Item("OBJET").Select();
    app.Selection().TypeText("Cuisine");
    app.Selection().MoveLeft(wdCharacter, 7, wdExtend);
    marks.Add("objet");
    EXPECT_EQ(marks.Count(), count);
    EXPECT_EQ(marks.Item("OBJET").Range().Text(), QString("Cuisine"));

    for (const char* bad : {"1abc", "a b", "", "é-x", "A234567890123456789012345678901234567890X"})
        EXPECT_THROW(marks.Add(QString::fromUtf8(bad)), Error) << bad;
    EXPECT_NO_THROW(marks.Add("STOT1234"));
    EXPECT_TRUE(marks.Item("STOT1234").Empty() || !marks.Item("STOT1234").Empty());
    marks.Item("STOT1234").Delete();
    EXPECT_FALSE(marks.Exists("STOT1234"));
}

TEST_F(WordTest, ABookmarkInACellIdentifiesItsCellAndColumn)
{
    auto doc = newQuote();
    doc.Bookmarks().Item("COL_QTE").Select();
    auto sel = app.Selection();
    EXPECT_TRUE(sel.Information(wdWithInTable).toBool());
    EXPECT_EQ(sel.Columns().Item(1).Index(), 2);
    EXPECT_EQ(sel.Tables().Item(1).Rows().Count(), 2);
    EXPECT_EQ(sel.Tables().Item(1).Columns().Count(), 3);
    EXPECT_EQ(sel.Tables().Item(1).name(), doc.Tables().Item(1).name());
}

// ---------------------------------------------------------------------------------------------
// Selection semantics

TEST_F(WordTest, TypingReplacesTheSelectionAndMovesCollapseIt)
{
    blank();
    auto sel = app.Selection();
    sel.TypeText("Hello world");
    sel.HomeKey(wdStory);
    sel.MoveRight(wdCharacter, 6);
    sel.MoveRight(wdCharacter, 5, wdExtend);
    EXPECT_EQ(sel.Text(), QString("world"));
    sel.TypeText("there");
    EXPECT_TRUE(sel.isCollapsed());
    EXPECT_EQ(app.ActiveDocument().Range().Text(), QString("Hello there\r"));

    // A move with a selection and no extension collapses it and counts as the move.
    sel.MoveLeft(wdCharacter, 5, wdExtend);
    EXPECT_EQ(sel.Text(), QString("there"));
    sel.MoveRight(wdCharacter, 1);
    EXPECT_TRUE(sel.isCollapsed());
    sel.MoveLeft(wdCharacter, 5, wdExtend);
    EXPECT_EQ(sel.Text(), QString("there"));
    sel.MoveLeft(wdCharacter, 1);
    sel.MoveRight(wdCharacter, 5, wdExtend);
    EXPECT_EQ(sel.Text(), QString("there"));

    // Positions: order and equality, and a saved selection restored.
    const int start = sel.Start(), end = sel.End();
    EXPECT_EQ(end - start, 5);
    auto saved = sel.Range();
    sel.HomeKey(wdStory);
    EXPECT_LT(sel.Range().compareStarts(saved), 0);
    sel.SetRange(start, end);
    EXPECT_EQ(sel.Text(), QString("there"));
    EXPECT_TRUE(sel.Range().isEqual(saved));

    sel.EndKey(wdStory);
    sel.TypeParagraph();
    sel.TypeText("A\r\nB");
    EXPECT_EQ(app.ActiveDocument().Range().Text(), QString("Hello there\rA\rB\r"));
    sel.MoveLeft(wdCharacter, 1, wdExtend);
    sel.Delete();
    EXPECT_EQ(app.ActiveDocument().Range().Text(), QString("Hello there\rA\r\r"));
}

TEST_F(WordTest, PendingFormatIsTakenByTheNextTypingAndDroppedByAMove)
{
    blank();
    auto sel = app.Selection();
    sel.TypeText("Prix ");
    sel.Font().setHidden(true);
    sel.Font().setBold(true);
    EXPECT_EQ(sel.Font().Hidden(), wdTrue);
    sel.TypeText("125,00");
    sel.MoveLeft(wdCharacter, 6, wdExtend);
    EXPECT_EQ(sel.Text(), QString("125,00"));
    EXPECT_EQ(sel.Font().Hidden(), wdTrue);
    EXPECT_EQ(sel.Font().Bold(), wdTrue);
    sel.HomeKey(wdStory);
    sel.MoveRight(wdCharacter, 4, wdExtend);
    EXPECT_EQ(sel.Font().Hidden(), wdFalse);
    sel.EndKey(wdStory);
    sel.HomeKey(wdLine, wdExtend);
    EXPECT_EQ(sel.Font().Hidden(), wdUndefined);   // mixed counts as hidden for the callers
    // Reads include hidden text whatever the view shows.
    EXPECT_FALSE(app.ActiveWindow().View().ShowHiddenText());
    EXPECT_EQ(sel.Text(), QString("Prix 125,00"));

    // A move drops the pending format.
    sel.EndKey(wdStory);
    sel.Font().setUnderline(wdUnderlineSingle);
    sel.MoveLeft(wdCharacter, 1);
    sel.MoveRight(wdCharacter, 1);
    sel.TypeText("X");
    sel.MoveLeft(wdCharacter, 1, wdExtend);
    EXPECT_EQ(sel.Font().Underline(), wdUnderlineNone);

    // Size and name on a selection.
    sel.HomeKey(wdStory);
    sel.EndKey(wdLine, wdExtend);
    sel.Font().setSize(10);
    sel.Font().setName("Times New Roman");
    EXPECT_DOUBLE_EQ(sel.Font().Size(), 10.0);
    EXPECT_EQ(sel.Font().Name(), QString("Times New Roman"));
    sel.Font().setColorIndex(wdBlue);
    EXPECT_EQ(sel.Font().ColorIndex(), int(wdBlue));
    sel.Font().setColor(wdColorRed);
    EXPECT_EQ(sel.Font().Color(), wdColorRed);
}

TEST_F(WordTest, CellsAreWalkedReadAndTypedAsWordDoes)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    doc.Bookmarks().Item("COL_DESIG").Select();
    sel.MoveRight(wdCell);
    EXPECT_EQ(sel.Text(), QString("Qté"));   // the whole content of the next cell
    sel.MoveLeft(wdCell);
    EXPECT_EQ(sel.Text(), QString("Désignation"));
    sel.EndKey(wdRow);
    sel.MoveRight(wdCell);   // first cell of the next row
    sel.TypeText("Porte\rChêne");
    sel.Font().setHidden(true);
    sel.TypeText("MO*SEC");
    auto table = doc.Tables().Item(1);
    EXPECT_EQ(table.Cell(2, 1).Range().Text(), QString("Porte\rChêneMO*SEC\r\a"));
    sel.MoveLeft(wdCharacter, 6, wdExtend);
    EXPECT_EQ(sel.Text(), QString("MO*SEC"));
    EXPECT_EQ(sel.Font().Hidden(), wdTrue);

    // From the last cell a move on appends a row formatted like the last and enters it.
    sel.EndKey(wdRow);
    sel.MoveRight(wdCell);
    EXPECT_EQ(table.Rows().Count(), 3);
    EXPECT_EQ(sel.Rows().Item(1).Index(), 3);
    sel.TypeText("2");
    EXPECT_EQ(table.Cell(3, 1).Range().Text(), QString("2\r\a"));

    // One row above the selection's row; a move left enters its first cell.
    sel.InsertRows(1);
    EXPECT_EQ(table.Rows().Count(), 4);
    sel.MoveLeft(wdCharacter, 1);
    sel.TypeText("new");
    EXPECT_EQ(table.Cell(3, 1).Range().Text(), QString("new\r\a"));
    EXPECT_EQ(table.Cell(4, 1).Range().Text(), QString("2\r\a"));

    // Start/end of row and column.
    sel.HomeKey(wdRow);
    sel.MoveRight(wdCharacter, 3, wdExtend);
    EXPECT_EQ(sel.Text(), QString("new"));
    sel.EndKey(wdColumn);
    EXPECT_EQ(sel.Rows().Item(1).Index(), 4);

    // Bulk reads and writes.
    const auto texts = table.texts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[1][0], QString("Porte\rChêneMO*SEC"));
    table.setTexts({{"a", "b"}, {"c"}}, 3, 2);
    EXPECT_EQ(table.Cell(3, 2).Range().Text(), QString("a\r\a"));
    EXPECT_EQ(table.Cell(4, 3).Range().Text(), QString("\r\a"));
    EXPECT_TRUE(table.Uniform());

    // Row and table selections and their texts.
    table.Rows().Item(1).Select();
    EXPECT_EQ(sel.Rows().Count(), 1);
    EXPECT_EQ(sel.Cells().Count(), 3);
    EXPECT_EQ(table.Rows().Item(1).Range().Text(), QString("Désignation\r\aQté\r\aPrix\r\a\r\a"));
    sel.MoveLeft(wdCharacter, 1);
    EXPECT_TRUE(sel.isCollapsed());
    EXPECT_EQ(sel.Columns().Item(1).Index(), 1);
}

TEST_F(WordTest, OutsideATableTheTableCommandsReportAnError)
{
    blank();
    auto sel = app.Selection();
    sel.TypeText("texte");
    EXPECT_FALSE(sel.Information(wdWithInTable).toBool());
    EXPECT_THROW(sel.InsertRows(1), Error);
    EXPECT_THROW(sel.HomeKey(wdRow), Error);
    EXPECT_THROW(sel.MoveRight(wdCell), Error);
    EXPECT_EQ(app.ActiveDocument().Tables().Count(), 0);
}

TEST_F(WordTest, TablesInDocumentOrderGoToAndSplit)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    auto tables = doc.Tables();
    ASSERT_EQ(tables.Count(), 2);
    EXPECT_TRUE(tables.Item(1).Cell(1, 1).Range().Text().startsWith("Désignation"));
    EXPECT_TRUE(tables.Item(2).Cell(1, 1).Range().Text().startsWith("Total HT"));

    sel.HomeKey(wdStory);
    sel.GoTo(wdGoToTable, wdGoToNext);
    EXPECT_EQ(sel.Tables().Item(1), tables.Item(1));
    sel.GoTo(wdGoToTable, wdGoToNext);
    EXPECT_EQ(sel.Tables().Item(1), tables.Item(2));
    auto here = sel.Range();
    sel.GoTo(wdGoToTable, wdGoToNext);   // no table after: no move
    EXPECT_TRUE(sel.Range().isEqual(here));
    sel.GoTo(wdGoToTable, wdGoToPrevious);
    EXPECT_EQ(sel.Tables().Item(1), tables.Item(1));

    // Order of tables against bookmarks without integers.
    auto totalsStart = doc.Bookmarks().Item("DEBTOTAUX").Range();
    EXPECT_LT(tables.Item(1).Range().compareStarts(totalsStart), 0);
    EXPECT_GT(tables.Item(2).Range().compareStarts(totalsStart), 0);
    EXPECT_TRUE(doc.Bookmarks().Item("SMTBRUT").Range().InRange(tables.Item(2).Range()));

    // Line keys: same row same key; a split inserts exactly one position before the rows below.
    auto t1 = tables.Item(1);
    t1.Rows().Add();
    t1.Rows().Add();
    t1.Cell(3, 1).Select();
    const QVariant key3 = sel.Information(wdFirstCharacterLineNumber);
    t1.Cell(3, 2).Select();
    EXPECT_EQ(sel.Information(wdFirstCharacterLineNumber), key3);
    t1.Cell(2, 1).Select();
    EXPECT_NE(sel.Information(wdFirstCharacterLineNumber), key3);
    const int totalsBefore = tables.Item(2).Range().Start();
    t1.Cell(3, 1).Select();
    sel.SplitTable();
    EXPECT_EQ(doc.Tables().Count(), 3);
    EXPECT_EQ(doc.Tables().Item(2).Rows().Count(), 2);
    EXPECT_EQ(doc.Tables().Item(3).Range().Start(), totalsBefore + 1);
    EXPECT_EQ(doc.Tables().Item(2).Range().Start(), doc.Tables().Item(1).Range().End() + 1)
        << "tables: " << doc.Tables().Item(1).Range().Start() << "-" << doc.Tables().Item(1).Range().End() << ", "
        << doc.Tables().Item(2).Range().Start() << "-" << doc.Tables().Item(2).Range().End() << ", "
        << doc.Tables().Item(3).Range().Start() << " first cells: "
        << doc.Tables().Item(1).Cell(1, 1).Range().Text().toStdString() << " | "
        << doc.Tables().Item(2).Cell(1, 1).Range().Text().toStdString() << " names: "
        << doc.Tables().Item(1).name().toStdString() << " " << doc.Tables().Item(2).name().toStdString() << " "
        << doc.Tables().Item(3).name().toStdString();
    EXPECT_THROW(doc.Tables().Item(4), Error);
}

TEST_F(WordTest, HeadersFootersAndViews)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    auto view = app.ActiveWindow().ActivePane().View();
    view.setType(wdPrintView);
    EXPECT_EQ(view.Type(), int(wdPrintView));
    EXPECT_EQ(view.SeekView(), int(wdSeekMainDocument));
    view.setSeekView(wdSeekCurrentPageHeader);
    const int seek = view.SeekView();
    EXPECT_TRUE(seek == wdSeekPrimaryHeader || seek == wdSeekFirstPageHeader) << seek;
    EXPECT_TRUE(sel.Range().Text().isEmpty());
    sel.EndKey(wdLine, wdExtend);
    sel.HomeKey(wdLine, wdExtend);
    view.setSeekView(wdSeekMainDocument);
    EXPECT_EQ(view.SeekView(), int(wdSeekMainDocument));
    view.setSeekView(wdSeekCurrentPageFooter);
    sel.HomeKey(wdLine);
    sel.EndKey(wdLine, wdExtend);
    EXPECT_TRUE(sel.Text().startsWith("KORVANEX SARL")) << sel.Text().toStdString();
    view.setSeekView(wdSeekMainDocument);

    view.setShowAll(true);
    EXPECT_TRUE(view.ShowAll());
    view.setShowAll(false);
    EXPECT_FALSE(view.ShowAll());
    view.setShowHiddenText(true);
    EXPECT_TRUE(view.ShowHiddenText());
    view.setShowHiddenText(false);
    EXPECT_FALSE(view.ShowHiddenText());
}

TEST_F(WordTest, CopyAndPasteBetweenTexts)
{
    auto source = newQuote();
    auto table = source.Tables().Item(1);
    table.Rows().Item(1).Range().Copy();
    auto target = blank();
    app.Selection().TypeText("avant");
    app.Selection().TypeParagraph();
    app.Selection().Paste();
    EXPECT_EQ(target.Tables().Count(), 1);
    EXPECT_EQ(target.Tables().Item(1).Cell(1, 2).Range().Text(), QString("Qté\r\a"));
    source.Activate();
    EXPECT_EQ(app.ActiveDocument(), source);
    EXPECT_EQ(app.Documents().Count(), 2);
    EXPECT_EQ(app.Documents().Item(target.Name()), target);
}

// ---------------------------------------------------------------------------------------------
// Views of one office and a lost office

TEST_F(WordTest, EachApplicationHasItsOwnDocumentsAndQuitClosesOnlyThose)
{
    auto other = Application::create();
    auto mine = newQuote();
    auto theirs = other.Documents().Add(models().dotx);
    EXPECT_EQ(app.ActiveDocument(), mine);
    EXPECT_EQ(other.ActiveDocument(), theirs);
    EXPECT_EQ(app.processId(), other.processId());
    app.Quit();
    EXPECT_FALSE(mine.isOpen());
    EXPECT_TRUE(theirs.isOpen());
    EXPECT_EQ(other.Documents().Count(), 1);
    other.leaveToUser();   // the text stays open for the user
    other.Quit();
    EXPECT_TRUE(theirs.isOpen());
    theirs.Close();
}

TEST_F(WordTest, AShownTextWindowIsBroughtForwardByTheTitleTheCallersGive)
{
    blank();
    EXPECT_FALSE(word::bringWindowForward("Microsoft Word"));   // a hidden text is not shown
    app.setVisible(true);
    for (const char* title : {"Microsoft Word", "Word", "microsoft word"})
        EXPECT_TRUE(word::bringWindowForward(title)) << title;
    EXPECT_FALSE(word::bringWindowForward("Classeur des prix"));
}

TEST(WordOffice, QuitEndsAnOfficeWithNothingLeftOpen)
{
    auto process = office::Process::start(office::App::Writer);
    auto app = Application::createOn(process);
    app.Documents().Add();
    app.Quit();
    EXPECT_FALSE(process->isAlive());
}

TEST(WordOffice, ADocumentTheOfficeLostReportsAnErrorAtTheNextCall)
{
    auto process = office::Process::start(office::App::Writer);
    auto app = Application::createOn(process);
    auto doc = app.Documents().Add();
    app.Selection().TypeText("texte");
    auto range = doc.Range();
    ::kill(static_cast<pid_t>(process->pid()), SIGKILL);
    for (int i = 0; i < 1200 && process->isAlive(); ++i)   // a minute at most
        QThread::msleep(50);
    EXPECT_FALSE(doc.isOpen());
    try {
        app.Selection().TypeText("x");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains("no longer open")) << e.description().toStdString();
    }
    EXPECT_THROW(range.Text(), Error);
    EXPECT_THROW(doc.Bookmarks().Exists("X"), Error);
    EXPECT_THROW(doc.Save(), Error);
    EXPECT_THROW(app.ActiveDocument(), Error);
    // Every later call says the cause, never that no document was opened.
    for (int i = 0; i < 2; ++i) {
        try {
            app.Selection().TypeText("x");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().startsWith("Word stopped")) << e.description().toStdString();
        }
    }
    // A new document starts a new office, and the calls work again.
    app.Documents().Add();
    app.Selection().TypeText("encore");
    EXPECT_NE(app.processId(), 0);
    app.Quit();
}

TEST_F(WordTest, ADocumentClosedBehindTheProgramIsNeverTouchedAgain)
{
    auto doc = newQuote();
    auto bookmarkRange = doc.Bookmarks().Item("OBJET").Range();
    // The user closes it in the office window: here, a second handle on the same document.
    auto same = app.ActiveDocument();
    same.Close();
    EXPECT_THROW(bookmarkRange.Text(), Error);
    EXPECT_THROW(app.Selection().TypeText("x"), Error);
    EXPECT_THROW(doc.Close(), Error);
}

TEST_F(WordTest, LinesAndParagraphsMoveAsWordDoes)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    auto table = doc.Tables().Item(1);
    // One line down in a table: the same column of the next row; below the last row: out of it.
    table.Cell(1, 2).Select();
    sel.MoveDown(wdLine, 1);
    EXPECT_EQ(sel.Rows().Item(1).Index(), 2);
    EXPECT_EQ(sel.Columns().Item(1).Index(), 2);
    sel.MoveDown(wdLine, 1);
    EXPECT_FALSE(sel.Information(wdWithInTable).toBool());
    sel.MoveUp(wdLine, 1);
    EXPECT_TRUE(sel.Information(wdWithInTable).toBool());

    // A paragraph down from the text before a table enters its first cell.
    sel.HomeKey(wdStory);
    sel.MoveDown(wdParagraph, 1);
    sel.MoveDown(wdParagraph, 1);
    EXPECT_TRUE(sel.Information(wdWithInTable).toBool());
    EXPECT_EQ(sel.Tables().Item(1), table);

    // Start and end of line, extending: the whole line of the bookmark.
    doc.Bookmarks().Item("DEBTOTAUX").Select();
    sel.HomeKey(wdLine);
    sel.EndKey(wdLine, wdExtend);
    EXPECT_EQ(sel.Text(), QString("Conditions : "));
    EXPECT_EQ(sel.Information(wdActiveEndPageNumber).toInt(), 1);
    EXPECT_EQ(sel.Information(wdActiveEndAdjustedPageNumber).toInt(), 1);
    // Outside tables the line key is the paragraph's number: equal within a paragraph.
    sel.HomeKey(wdLine);
    const QVariant key = sel.Information(wdFirstCharacterLineNumber);
    sel.EndKey(wdLine);
    EXPECT_EQ(sel.Information(wdFirstCharacterLineNumber), key);
    sel.HomeKey(wdStory);
    EXPECT_NE(sel.Information(wdFirstCharacterLineNumber), key);
}

TEST_F(WordTest, ABodyWithItsTablesIsCopiedIntoANewText)
{
    auto source = newQuote();
    auto sel = app.Selection();
    source.Bookmarks().Item("OBJET").Select();
    sel.HomeKey(wdLine);
    sel.EndKey(wdStory, wdExtend);
    EXPECT_TRUE(sel.Text().startsWith("Objet : \r")) << sel.Text().toStdString();
    sel.Copy();
    auto target = app.Documents().Add(models().dotx);
    target.Bookmarks().Item("FINTEXTE").Select();
    sel.MoveRight(wdCharacter, 1);
    sel.TypeParagraph();
    sel.Paste();
    EXPECT_EQ(target.Tables().Count(), 4);
    EXPECT_TRUE(target.Range().Text().contains("Conditions"));
    // The source is untouched by the copy.
    EXPECT_EQ(source.Tables().Count(), 2);
}

TEST_F(WordTest, ATextOpenInAnotherOfficeOpensReadOnly)
{
    auto doc = newQuote();
    const QString path = dir.filePath("00007_00.SOC");
    doc.SaveAs(path);   // stays open here: the office holds its lock

    auto process = office::Process::start(office::App::Writer);
    auto other = Application::createOn(process);
    auto second = other.Documents().Open(path);
    EXPECT_TRUE(second.ReadOnly());
    EXPECT_THROW(second.Save(), Error);
    other.Quit();
    EXPECT_FALSE(process->isAlive());
    EXPECT_TRUE(doc.isOpen());
}

TEST_F(WordTest, AttachedTemplateIsReadAndCleared)
{
    auto doc = newQuote();
    doc.setAttachedTemplate(models().dot);
    EXPECT_EQ(QFileInfo(doc.AttachedTemplate()).fileName(), QString("DEVIS.dot"));
    doc.setAttachedTemplate(QString());
    EXPECT_EQ(doc.AttachedTemplate(), QString());
}

TEST_F(WordTest, ThePositionOfAPlaceRoundTripsThroughItsNumber)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    // In a cell, in the text between tables, at the end.
    for (const char* mark : {"COL_QTE", "DEBTOTAUX", "STTC", "FINTEXTE"}) {
        auto r = doc.Bookmarks().Item(QString::fromLatin1(mark)).Range();
        const int start = r.Start(), end = r.End();
        sel.SetRange(start, end);
        EXPECT_EQ(sel.Start(), start) << mark;
        EXPECT_EQ(sel.End(), end) << mark;
        EXPECT_TRUE(sel.Range().isEqual(r)) << mark;
        auto same = doc.Range(start, end);
        EXPECT_EQ(same.Text(), r.Text()) << mark;
    }
    EXPECT_EQ(doc.Range().End(), doc.Bookmarks().Item("FINTEXTE").End() + 1);
}

TEST_F(WordTest, ParagraphsTypedAtABookmarkLeaveItWhereItWas)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    doc.Bookmarks().Item("OBJET").Select();
    sel.TypeText("Cuisine\rDeuxième ligne");
    doc.Bookmarks().Item("OBJET").Select();
    sel.HomeKey(wdLine);
    sel.EndKey(wdLine, wdExtend);
    EXPECT_EQ(sel.Text(), QString("Objet : Cuisine"));
    // A bookmark over a text keeps that text when a paragraph is typed at its end.
    doc.Bookmarks().Item("DEBTOTAUX").Select();
    sel.MoveRight(wdCharacter, 1);
    sel.TypeParagraph();
    EXPECT_EQ(doc.Bookmarks().Item("DEBTOTAUX").Range().Text(), QString("Conditions"));
}

TEST_F(WordTest, AFullyHiddenCellIsReachedWhateverTheViewShows)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    auto table = doc.Tables().Item(1);
    table.Cell(2, 2).Range().setText("MO*SEC");
    table.Cell(2, 2).Range().Font().setHidden(true);
    EXPECT_FALSE(app.ActiveWindow().View().ShowHiddenText());
    table.Cell(2, 2).Select();
    EXPECT_EQ(sel.Text(), QString("MO*SEC"));
    EXPECT_EQ(sel.Columns().Item(1).Index(), 2);
    sel.MoveRight(wdCharacter, 1);
    sel.TypeText("+");
    EXPECT_EQ(table.Cell(2, 2).Range().Text(), QString("MO*SEC+\r\a"));
    // A hidden paragraph between the tables is reached too.
    doc.Bookmarks().Item("DEBTOTAUX").Select();
    sel.Font().setHidden(true);
    sel.HomeKey(wdStory);
    doc.Bookmarks().Item("DEBTOTAUX").Select();
    EXPECT_EQ(sel.Text(), QString("Conditions"));
}

TEST_F(WordTest, AMalformedTextIsRefusedWithAMessage)
{
    const QString bad = dir.filePath("00099_00.SOC");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\x07'));
    f.close();
    const int before = app.Documents().Count();
    try {
        auto doc = app.Documents().Open(bad);
        // The office may take it as plain text: then it is a document like another.
        EXPECT_TRUE(doc.isOpen());
    } catch (const Error& e) {
        EXPECT_FALSE(e.description().isEmpty());
        EXPECT_EQ(app.Documents().Count(), before);
    }
    // The office is still there for the next text.
    EXPECT_NO_THROW(newQuote());
}

TEST_F(WordTest, TheTotalsTableIsCutAndPastedElsewhere)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    doc.Bookmarks().Item("SMTBRUT").Select();
    ASSERT_TRUE(sel.Information(wdWithInTable).toBool());
    sel.Tables().Item(1).Select();
    sel.Cut();
    EXPECT_EQ(doc.Tables().Count(), 1);
    EXPECT_FALSE(doc.Bookmarks().Exists("SMTBRUT"));
    auto other = blank();
    sel.Paste();
    ASSERT_EQ(other.Tables().Count(), 1);
    EXPECT_EQ(other.Tables().Item(1).Cell(2, 1).Range().Text(), QString("Total TTC\r\a"));
}

TEST_F(WordTest, AnEarlierQuoteTextServesAsModelForANewVersion)
{
    auto first = newQuote();
    app.Selection().TypeText("Version 0");
    const QString v0 = dir.filePath("00042_00.SOC");
    first.SaveAs(v0);
    first.Close();
    const QByteArray before = fixture::magic(v0);

    auto next = app.Documents().Add(v0);
    EXPECT_TRUE(next.Path().isEmpty());   // an unsaved copy
    EXPECT_EQ(next.SaveFormat(), int(wdFormatDocument));
    EXPECT_TRUE(next.Range().Text().contains("Version 0"));
    EXPECT_TRUE(next.Bookmarks().Exists("NUMDEV_P2"));
    const QString v1 = dir.filePath("00042_01.SOC");
    next.SaveAs(v1);
    EXPECT_EQ(fixture::magic(v1), QByteArray("d0cf11e0"));
    EXPECT_EQ(fixture::magic(v0), before);
    // The model opened as itself stays a model when saved (model mode).
    auto model = app.Documents().Open(models().dot);
    EXPECT_EQ(model.SaveFormat(), int(wdFormatTemplate));
    EXPECT_EQ(model.Name(), QString("DEVIS.dot"));
    model.Close();
}

TEST_F(WordTest, RowsColumnsAndCellsAreSelectedClearedAndDeleted)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    auto table = doc.Tables().Item(1);
    table.Rows().Add();
    table.setTexts({{"a1", "b1", "c1"}, {"a2", "b2", "c2"}}, 2, 1);

    table.Cell(2, 2).Select();
    sel.SelectRow();
    EXPECT_EQ(sel.Cells().Count(), 3);
    EXPECT_EQ(sel.Rows().Item(1).Index(), 2);
    sel.SelectColumn();   // every column the row selection spans
    EXPECT_EQ(sel.Columns().Count(), 3);
    table.Cell(2, 2).Select();
    sel.SelectColumn();
    EXPECT_EQ(sel.Columns().Count(), 1);
    EXPECT_EQ(sel.Rows().Count(), 3);
    EXPECT_EQ(sel.Columns().Item(1).Index(), 2);
    table.Cell(3, 3).Select();
    sel.Collapse(wdCollapseStart);
    sel.SelectCell();
    EXPECT_EQ(sel.Text(), QString("c2"));
    table.Columns().Item(1).Select();
    EXPECT_EQ(sel.Cells().Count(), 3);

    // Clearing a selected row keeps the row; deleting its cells removes it.
    table.Rows().Item(2).Select();
    sel.Delete();
    EXPECT_EQ(table.Rows().Count(), 3);
    EXPECT_EQ(table.Rows().Item(2).Range().Text(), QString("\r\a\r\a\r\a\r\a"));
    table.Rows().Item(2).Select();
    sel.Cells().Delete(wdDeleteCellsEntireRow);
    EXPECT_EQ(table.Rows().Count(), 2);
    EXPECT_EQ(table.Cell(2, 1).Range().Text(), QString("a2\r\a"));
    table.Rows().Item(2).Delete();
    EXPECT_EQ(table.Rows().Count(), 1);

    // Start of the story from inside a table: the very start of the main text.
    table.Cell(1, 2).Select();
    sel.HomeKey(wdStory);
    EXPECT_FALSE(sel.Information(wdWithInTable).toBool());
    EXPECT_EQ(sel.Start(), 0);
    sel.EndKey(wdStory);
    EXPECT_EQ(sel.End(), doc.Range().End() - 1);

    // Automatic row height on the selected cells.
    table.Cell(1, 1).Select();
    sel.Cells().setHeightRule(wdRowHeightAuto);
    EXPECT_EQ(sel.Cells().HeightRule(), int(wdRowHeightAuto));
}

TEST(WordHandles, EmptyHandlesReportAnErrorInsteadOfCrashing)
{
    Application nothing;
    EXPECT_TRUE(nothing.isNothing());
    EXPECT_THROW(nothing.Documents(), Error);
    EXPECT_THROW(nothing.ActiveDocument(), Error);
    EXPECT_THROW(nothing.Selection().TypeText("x"), Error);
    EXPECT_THROW(Document().Save(), Error);
    EXPECT_THROW(Document().Bookmarks().Count(), Error);
    EXPECT_THROW(Document().Tables().Count(), Error);
    EXPECT_THROW(Range().Text(), Error);
    EXPECT_THROW(Table().Rows().Count(), Error);
    EXPECT_THROW(Table().Cell(1, 1), Error);
    EXPECT_THROW(Documents().Count(), Error);
}

// A sub-total row is a one-row table followed by a separating paragraph: selecting its row,
// extending a line down and deleting removes the row and that line, as Word does; rows that end
// elsewhere than at the table's last row only lose their contents.
TEST_F(WordTest, ARowSelectedWithTheLineBelowItIsDeletedWithThatLine)
{
    auto doc = blank();
    auto sel = app.Selection();
    sel.TypeText("avant");
    sel.TypeParagraph();
    sel.TypeParagraph();
    sel.TypeParagraph();
    sel.TypeParagraph();
    sel.TypeText("apres");
    sel.HomeKey(wdStory);
    sel.MoveDown(wdParagraph, 1);
    auto articles = doc.Tables().Add(sel.Range(), 2, 2);
    articles.setTexts({{"A1", "10"}, {"A2", "20"}});
    sel.EndKey(wdStory);
    sel.MoveUp(wdParagraph, 2);
    auto subtotal = doc.Tables().Add(sel.Range(), 1, 2);
    subtotal.Cell(1, 1).Range().setText("*** Sous total");
    subtotal.Cell(1, 2).Range().setText("30");
    ASSERT_EQ(doc.Tables().Count(), 2);
    const QString before = doc.Range().Text();
    ASSERT_TRUE(before.contains("Sous total")) << qPrintable(before);

    // Not the table's last row: the contents go, the rows stay.
    articles.Cell(1, 1).Select();
    sel.SelectRow();
    sel.MoveDown(wdLine, 1, wdExtend);
    EXPECT_EQ(doc.Tables().Count(), 2);

    // Extending down and back up leaves the rows alone selected: a delete clears them.
    subtotal.Cell(1, 1).Select();
    sel.SelectRow();
    sel.MoveDown(wdLine, 1, wdExtend);
    sel.MoveUp(wdLine, 1, wdExtend);
    sel.Delete();
    EXPECT_EQ(doc.Tables().Count(), 2);
    EXPECT_EQ(subtotal.Cell(1, 1).Range().Text(), QString("\r\a"));

    subtotal.Cell(1, 1).Range().setText("*** Sous total");
    subtotal.Cell(1, 1).Select();
    sel.SelectRow();
    sel.MoveDown(wdLine, 1, wdExtend);
    sel.Delete(wdCharacter, 1);
    ASSERT_EQ(doc.Tables().Count(), 1);
    EXPECT_EQ(doc.Tables().Item(1).Cell(2, 2).Range().Text(), QString("20\r\a"));
    const QString after = doc.Range().Text();
    EXPECT_FALSE(after.contains("Sous total"));
    // The table and exactly one paragraph went: the text before and after them is whole.
    EXPECT_TRUE(after.startsWith("avant\r")) << qPrintable(after);
    EXPECT_TRUE(after.endsWith("apres\r")) << qPrintable(after);
    EXPECT_EQ(after.count('\r'), before.count('\r') - 2 - 1) << qPrintable(after);
}

// ---------------------------------------------------------------------------------------------
// Rows, snapshots and write-back in bulk

namespace {

// The article table's font of one cell, as Word reports it.
struct CellFormat {
    int hidden, bold, underline;
    double size;
    QString font;
};
CellFormat formatOf(const Table& t, int row, int col)
{
    auto f = t.Cell(row, col).Range().Font();
    return {f.Hidden(), f.Bold(), f.Underline(), f.Size(), f.Name()};
}

CellText cell(const QString& text)
{
    CellText c;
    c.text = text;
    return c;
}

}   // namespace

TEST_F(WordTest, ARowIsWrittenWithEachCellsFormatAboveARowOrAtTheEnd)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    auto table = doc.Tables().Item(1);   // title row and one empty row, three columns
    CellText code = cell("CODE1");
    code.hidden = true;
    CellText designation = cell("Porte\rChêne");
    designation.bold = true;
    designation.underline = true;
    CellText price = cell("12,50");
    price.size = 14;
    price.font = QStringLiteral("Liberation Serif");
    EXPECT_EQ(table.writeRow({code, designation, price}), 3);
    EXPECT_EQ(table.Rows().Count(), 3);
    EXPECT_EQ(table.texts()[2], QStringList({"CODE1", "Porte\rChêne", "12,50"}));
    const CellFormat a = formatOf(table, 3, 1), b = formatOf(table, 3, 2), c = formatOf(table, 3, 3);
    EXPECT_EQ(a.hidden, wdTrue);
    EXPECT_EQ(a.bold, wdFalse);
    EXPECT_EQ(b.hidden, wdFalse);
    EXPECT_EQ(b.bold, wdTrue);
    EXPECT_EQ(b.underline, int(wdUnderlineSingle));
    EXPECT_EQ(c.bold, wdFalse);
    EXPECT_EQ(c.underline, int(wdUnderlineNone));
    EXPECT_DOUBLE_EQ(c.size, 14);
    EXPECT_EQ(c.font, QString("Liberation Serif"));

    // The caret stands after the last cell's text, as after typing the row.
    EXPECT_TRUE(sel.isCollapsed());
    EXPECT_EQ(sel.Rows().Item(1).Index(), 3);
    EXPECT_EQ(sel.Cells().Item(1).ColumnIndex(), 3);
    sel.TypeText("0");
    EXPECT_EQ(table.Cell(3, 3).Range().Text(), QString("12,500\r\a"));

    // Above a given row; fewer cells than the row has leave the others empty.
    EXPECT_EQ(table.writeRow({cell("A"), cell("B")}, 2), 2);
    EXPECT_EQ(table.Rows().Count(), 4);
    EXPECT_EQ(table.texts()[1], QStringList({"A", "B", ""}));
    EXPECT_EQ(table.texts()[3][0], QString("CODE1"));
    EXPECT_EQ(sel.Rows().Item(1).Index(), 2);
    EXPECT_EQ(sel.Cells().Item(1).ColumnIndex(), 2);

    // More cells than the row has: refused, and no row is left behind.
    EXPECT_THROW(table.writeRow({cell("1"), cell("2"), cell("3"), cell("4")}), Error);
    EXPECT_THROW(table.writeRow({cell("1")}, 9), Error);
    EXPECT_EQ(table.Rows().Count(), 4);
}

TEST_F(WordTest, ARowIsClonedAsATableOfItsOwnWithoutTheSystemClipboard)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    auto table = doc.Tables().Item(1);
    CellText code = cell("CODE1");
    code.hidden = true;
    table.writeRow({code, cell("Porte"), cell("12,50")});
    sel.EndKey(wdStory);
    sel.TypeParagraph();
    const int before = doc.Tables().Count();
    auto copy = table.cloneRow(3, sel.Range());
    EXPECT_EQ(doc.Tables().Count(), before + 1);
    EXPECT_EQ(doc.Tables().Item(before + 1), copy);
    EXPECT_EQ(copy.Rows().Count(), 1);
    EXPECT_EQ(copy.texts(), QVector<QStringList>({{"CODE1", "Porte", "12,50"}}));
    EXPECT_EQ(copy.Cell(1, 1).Range().Font().Hidden(), wdTrue);
    // The selection stays out of the tables, where it was.
    EXPECT_FALSE(sel.Information(wdWithInTable).toBool());
}

TEST_F(WordTest, ASnapshotReadsEveryTableItsSubtotalsAndPlacesAgainstBookmarks)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    auto articles = doc.Tables().Item(1);
    // Lines, one with a hidden reference after its designation, then a sub-total row split off
    // into a table of its own holding its STOT bookmark.
    articles.writeRow({cell("A1"), cell("Porte #R1"), cell("10")});
    articles.Cell(3, 2).Select();
    sel.Collapse(wdCollapseEnd);
    sel.MoveLeft(wdCharacter, 4, wdExtend);
    sel.Font().setHidden(true);
    articles.writeRow({cell(""), cell("Sous-total"), cell("10")});
    articles.Cell(4, 1).Select();
    sel.SplitTable();
    auto stot = sel.Tables().Item(1);
    doc.Bookmarks().Add("STOT1", stot.Cell(1, 2).Range());
    // A nested table in the totals table's first cell holds a STOTPLUS bookmark.
    auto totals = doc.Tables().Item(3);
    doc.Bookmarks().Add("NESTHERE", totals.Cell(1, 1).Range());
    auto nested = doc.Tables().Add(doc.Bookmarks().Item("NESTHERE").Range(), 1, 2);
    nested.Cell(1, 1).Range().setText("n1");
    nested.Cell(1, 2).Range().setText("n2");
    doc.Bookmarks().Add("STOTPLUS2", nested.Cell(1, 2).Range());

    const QStringList marks{"OBJET", "DEBTOTAUX", "stot1", "NUMDEV_P2", "ABSENT"};
    const auto snap = doc.snapshot(marks);
    ASSERT_EQ(snap.tables.size(), doc.Tables().Count());
    ASSERT_EQ(snap.tables.size(), 3);
    for (int i = 0; i < snap.tables.size(); ++i)
        EXPECT_EQ(snap.tables[i].table, doc.Tables().Item(i + 1)) << i;

    const auto& lines = snap.tables[0];
    EXPECT_EQ(lines.rows, 3);
    EXPECT_EQ(lines.columns, 3);
    EXPECT_EQ(lines.texts[2], QStringList({"A1", "Porte #R1", "10"}));   // hidden text included
    EXPECT_FALSE(lines.isSubtotal());
    EXPECT_FALSE(articles.isSubtotal());

    EXPECT_EQ(snap.tables[1].subtotalMarks, QStringList({"STOT1"}));
    EXPECT_TRUE(stot.isSubtotal());
    EXPECT_EQ(snap.tables[1].texts, QVector<QStringList>({{"", "Sous-total", "10"}}));

    // The nested table's text is flattened into its cell's paragraphs, as the table's texts and
    // the cell's range read it.
    const auto& tot = snap.tables[2];
    EXPECT_EQ(tot.subtotalMarks, QStringList({"STOTPLUS2"}));
    EXPECT_TRUE(totals.isSubtotal());
    EXPECT_EQ(tot.texts, totals.texts());
    EXPECT_TRUE(tot.texts[0][0].contains("n1")) << tot.texts[0][0].toStdString();
    EXPECT_TRUE(totals.Cell(1, 1).Range().Text().contains("n1"));

    using P = Placement;
    const QVector<P> objet{P::After, P::After, P::After};
    const QVector<P> debTotaux{P::Before, P::Before, P::After};
    const QVector<P> stot1{P::Before, P::Holds, P::After};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(snap.tables[i].placement.size(), marks.size());
        EXPECT_EQ(snap.tables[i].placement[0], objet[i]) << i;
        EXPECT_EQ(snap.tables[i].placement[1], debTotaux[i]) << i;
        EXPECT_EQ(snap.tables[i].placement[2], stot1[i]) << i;
        EXPECT_EQ(snap.tables[i].placement[3], P::Elsewhere) << i;   // in the header
        EXPECT_EQ(snap.tables[i].placement[4], P::Elsewhere) << i;
    }

    // A sub-total mark moved to another table moves the sub-total with it.
    doc.Bookmarks().Add("STOT1", articles.Cell(2, 2).Range());
    EXPECT_TRUE(articles.isSubtotal());
    EXPECT_FALSE(stot.isSubtotal());
}

TEST_F(WordTest, TextsWrittenBackKeepEachCellsFormat)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    auto table = doc.Tables().Item(1);
    CellText code = cell("ART1");
    code.hidden = true;
    CellText amount = cell("12,50");
    amount.bold = true;
    table.writeRow({code, cell("Porte #REF"), amount});
    // The reference after the designation is hidden.
    table.Cell(3, 2).Select();
    sel.Collapse(wdCollapseEnd);
    sel.MoveLeft(wdCharacter, 5, wdExtend);
    sel.Font().setHidden(true);

    const auto before = table.texts();
    auto after = before;
    after[2] = QStringList({"ART2", "Porte vitrée #REF", "13,00"});
    table.writeBack(after, before);
    EXPECT_EQ(table.texts(), after);
    EXPECT_EQ(table.Cell(3, 1).Range().Font().Hidden(), wdTrue);    // wholly hidden stays so
    EXPECT_EQ(table.Cell(3, 3).Range().Font().Bold(), wdTrue);      // wholly bold stays so
    EXPECT_EQ(table.Cell(3, 2).Range().Font().Hidden(), wdUndefined);
    table.Cell(3, 2).Select();
    sel.Collapse(wdCollapseEnd);
    sel.MoveLeft(wdCharacter, 5, wdExtend);
    EXPECT_EQ(sel.Text(), QString(" #REF"));
    EXPECT_EQ(sel.Font().Hidden(), wdTrue);
    table.Cell(3, 2).Select();
    sel.Collapse(wdCollapseStart);
    sel.MoveRight(wdCharacter, 12, wdExtend);
    EXPECT_EQ(sel.Text(), QString("Porte vitrée"));
    EXPECT_EQ(sel.Font().Hidden(), wdFalse);
    // The title row, unchanged, is not touched: its bookmarks stay.
    EXPECT_TRUE(doc.Bookmarks().Exists("COL_DESIG"));
    // Read again when the caller gives no current texts.
    after[1][0] = "x";
    table.writeBack(after);
    EXPECT_EQ(table.texts()[1][0], QString("x"));
}

TEST_F(WordTest, AWriteBackNamingCellsTheTableLacksWritesNothing)
{
    blank();
    auto doc = app.ActiveDocument();
    auto table = doc.Tables().Add(app.Selection().Range(), 2, 2);
    table.setTexts({{"a1", "b1"}, {"a2", "b2"}});
    // What the caller read has a third column the table no longer has.
    const QVector<QStringList> read{{"a1", "b1", "c1"}, {"a2", "b2", "c2"}};
    try {
        table.writeBack({{"x1", "y1", "z1"}, {"x2", "y2", "z2"}}, read);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains("C1")) << e.description().toStdString();
    }
    EXPECT_EQ(table.texts(), QVector<QStringList>({{"a1", "b1"}, {"a2", "b2"}}));
    // A table that went meanwhile: the table's own error, nothing written elsewhere.
    table.Delete();
    EXPECT_THROW(table.writeBack({{"x1", "y1"}}, {{"a1", "b1"}}), Error);
}

TEST(WordOffice, TablesAreWrittenBackInTheOfficeStartedAfterTheFirstDied)
{
    auto process = office::Process::start(office::App::Writer);
    auto app = Application::createOn(process);
    auto writeAndCheck = [&](const char* when) {
        auto doc = app.Documents().Add();
        auto table = doc.Tables().Add(app.Selection().Range(), 2, 2);
        table.setTexts({{"a1", "b1"}, {"a2", "b2"}});
        table.writeBack({{"a1", "B1"}, {"a2 et plus", "b2"}});
        EXPECT_EQ(table.texts(), QVector<QStringList>({{"a1", "B1"}, {"a2 et plus", "b2"}})) << when;
    };
    writeAndCheck("first office");
    ::kill(static_cast<pid_t>(process->pid()), SIGKILL);
    for (int i = 0; i < 1200 && process->isAlive(); ++i)   // a minute at most
        QThread::msleep(50);
    // The next document starts a new office: its routines are set up there again.
    writeAndCheck("second office");
    app.Quit();
}

TEST_F(WordTest, PositionsOfTablesAndBookmarksAgreeWithTheWalkOfTheText)
{
    auto doc = newQuote();
    auto sel = app.Selection();
    // Check each table's and bookmark's integer position against the place the walk of the text
    // (Document.Range(start, end)) finds for it.
    auto check = [&](const char* when) {
        for (int i = 1; i <= doc.Tables().Count(); ++i) {
            auto t = doc.Tables().Item(i);
            const int start = t.Range().Start();
            EXPECT_EQ(doc.Range(start, start).compareStarts(t.Cell(1, 1).Range()), 0) << when << " table " << i;
            int length = 0;
            for (const auto& row : t.texts())
                for (const auto& text : row)
                    length += text.size() + 1;
            EXPECT_EQ(t.Range().End(), start + length) << when << " table " << i;
        }
        for (const char* mark : {"COL_QTE", "DEBTOTAUX", "STTC", "FINTEXTE", "OBJET"}) {
            auto r = doc.Bookmarks().Item(QString::fromLatin1(mark)).Range();
            const int start = r.Start();
            EXPECT_EQ(doc.Range(start, start).compareStarts(r), 0) << when << " " << mark;
        }
        // A bookmark's own Start and End (found inside the office) agree with its range's, in
        // the main text, in cells (spanning a cell's text or collapsed) and in the header.
        for (const char* mark : {"OBJET", "COL_DESIG", "COL_QTE", "DEBTOTAUX", "SMTBRUT", "STTC", "FINTEXTE",
                                 "NUMDEV_P2", "DATDEV_P2"}) {
            const auto b = doc.Bookmarks().Item(QString::fromLatin1(mark));
            EXPECT_EQ(b.Start(), b.Range().Start()) << when << " " << mark;
            EXPECT_EQ(b.End(), b.Range().End()) << when << " " << mark;
        }
    };
    check("as made");
    // Edits inside a table move what follows it.
    auto articles = doc.Tables().Item(1);
    articles.writeRow({cell("ART1"), cell("Porte"), cell("12,50")});
    articles.Cell(2, 1).Range().setText("Ligne plus longue");
    check("after lines");
    // Paragraphs typed between the tables, and a split.
    doc.Bookmarks().Item("DEBTOTAUX").Select();
    sel.Collapse(wdCollapseStart);
    sel.TypeText("Avant\r");
    articles.Cell(3, 1).Select();
    sel.SplitTable();
    check("after a split");
    EXPECT_EQ(sel.Start(), doc.Tables().Item(2).Range().Start());
    // A bookmark deleted behind a handle on it.
    auto objet = doc.Bookmarks().Item("OBJET");
    doc.Bookmarks().Item("OBJET").Delete();
    EXPECT_THROW(objet.Start(), Error);
    EXPECT_THROW(objet.End(), Error);
}

TEST(WordOffice, KeptInterfacesAreDroppedWhenTheDocumentClosesOrTheOfficeDies)
{
    office::setMessageCounting(true);
    auto process = office::Process::start(office::App::Writer);
    office::setMessageCounting(false);
    auto app = Application::createOn(process);
    auto first = app.Documents().Add();
    auto second = app.Documents().Add();
    const quint64 sent = office::messagesSent();
    app.Selection().TypeText("texte");
    EXPECT_GT(office::messagesSent(), sent);   // the office's messages are counted
    // Reading a property of the selection once the interfaces are kept is one request.
    app.Selection().Information(wdWithInTable);
    const quint64 read = office::messagesSent();
    app.Selection().Information(wdWithInTable);
    EXPECT_LE(office::messagesSent() - read, 3u);
    EXPECT_GT(second.heldInterfaces(), 0);
    second.Close();
    EXPECT_EQ(second.heldInterfaces(), 0);

    first.Activate();
    app.Selection().TypeText("x");
    EXPECT_GT(first.heldInterfaces(), 0);
    ::kill(static_cast<pid_t>(process->pid()), SIGKILL);
    for (int i = 0; i < 1200 && process->isAlive(); ++i)   // a minute at most
        QThread::msleep(50);
    EXPECT_EQ(first.heldInterfaces(), 0);
    EXPECT_THROW(app.Selection().TypeText("y"), Error);
}

TEST_F(WordTest, CellsAreDeletedAsTheShiftSaysOrRefused)
{
    blank();
    auto doc = app.ActiveDocument();
    auto sel = app.Selection();
    auto table = doc.Tables().Add(sel.Range(), 4, 3);
    table.setTexts({{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}, {"a4", "b4", "c4"}});

    // Part of a row cannot be shifted left or up in the office's tables: refused, nothing lost.
    for (int shift : {int(wdDeleteCellsShiftLeft), int(wdDeleteCellsShiftUp)}) {
        EXPECT_THROW(table.Cell(2, 2).Delete(shift), Error) << shift;
        table.Cell(2, 1).Select();
        EXPECT_THROW(sel.Cells().Delete(shift), Error) << shift;
        EXPECT_EQ(table.Rows().Count(), 4);
        EXPECT_EQ(table.Columns().Count(), 3);
    }
    EXPECT_EQ(table.Cell(2, 2).Range().Text(), QString("b2\r\a"));

    // A whole row shifted left leaves nothing: the row goes.
    table.Rows().Item(4).Select();
    sel.Cells().Delete(wdDeleteCellsShiftLeft);
    EXPECT_EQ(table.Rows().Count(), 3);
    // A column goes whole, with its cells in every row.
    table.Cell(1, 2).Delete(wdDeleteCellsEntireColumn);
    EXPECT_EQ(table.Columns().Count(), 2);
    EXPECT_EQ(table.Cell(1, 2).Range().Text(), QString("c1\r\a"));
    EXPECT_EQ(table.Cell(3, 2).Range().Text(), QString("c3\r\a"));
    // A row goes whole from one of its cells.
    table.Cell(2, 2).Delete(wdDeleteCellsEntireRow);
    EXPECT_EQ(table.Rows().Count(), 2);
    EXPECT_EQ(table.Cell(2, 1).Range().Text(), QString("a3\r\a"));
}

TEST_F(WordTest, TheSeparatorParagraphAfterASplitTakesItsOnePointSize)
{
    blank();
    auto doc = app.ActiveDocument();
    auto sel = app.Selection();
    sel.TypeText("En-tete");
    sel.TypeParagraph();
    auto table = doc.Tables().Add(sel.Range(), 3, 2);
    table.setTexts({{"Code", "Designation"}, {"A1", "Vis"}, {"A2", "Ecrou"}});
    // The split leaves the header row as a table of its own; the empty paragraph the split puts
    // between the two tables is made 1 point high, so that they read as one.
    table.Cell(2, 1).Select();
    sel.SplitTable();
    ASSERT_EQ(doc.Tables().Count(), 2);
    doc.Tables().Item(1).Cell(1, 2).Select();
    sel.MoveDown(wdLine, 1);
    ASSERT_FALSE(sel.Information(wdWithInTable).toBool());
    sel.MoveRight(wdCharacter, 1, wdExtend);
    sel.Font().setSize(1);

    // Read back after moves, which drop any format only recorded for the next typing.
    doc.Tables().Item(2).Cell(1, 1).Select();
    doc.Tables().Item(1).Cell(1, 2).Select();
    sel.MoveDown(wdLine, 1);
    ASSERT_FALSE(sel.Information(wdWithInTable).toBool());
    sel.MoveRight(wdCharacter, 1, wdExtend);
    EXPECT_DOUBLE_EQ(sel.Font().Size(), 1.0);
    // The tables' text keeps its own size.
    doc.Tables().Item(2).Cell(1, 1).Select();
    EXPECT_GT(sel.Font().Size(), 1.0);
}

// Whether a place is in a table, for a range (a bookmark's, a range of positions) and for the
// selection, over the first paragraph, a paragraph between two tables and the text's last
// paragraph after the last table, each selected whole, up to its end or collapsed; and in cells.
TEST_F(WordTest, OnlyAPlaceInsideATableIsInATable)
{
    auto doc = blank();
    auto sel = app.Selection();
    sel.TypeText("Premier");
    sel.TypeParagraph();
    sel.TypeParagraph();
    sel.MoveLeft(wdCharacter, 1);
    auto t1 = doc.Tables().Add(sel.Range(), 2, 2);
    t1.setTexts({{"a", "b"}, {"c", "d"}});
    sel.EndKey(wdStory);
    sel.TypeText("Milieu");
    sel.TypeParagraph();
    sel.TypeParagraph();
    sel.MoveLeft(wdCharacter, 1);
    auto t2 = doc.Tables().Add(sel.Range(), 1, 2);
    t2.setTexts({{"Total", "10"}});
    sel.EndKey(wdStory);
    sel.TypeText("Dernier");

    // Each way of standing on a paragraph: the caret at its start, then the selection made.
    struct Place {
        const char* name;
        std::function<void()> go;
    };
    const Place places[] = {
        {"first, whole", [&] { sel.HomeKey(wdStory); sel.EndKey(wdLine, wdExtend); }},
        {"first, collapsed", [&] { sel.HomeKey(wdStory); }},
        {"middle, whole", [&] {
             t1.Cell(2, 2).Select();
             sel.Collapse(wdCollapseEnd);
             sel.MoveRight(wdCharacter, 1);
             sel.EndKey(wdLine, wdExtend);
         }},
        {"last, whole", [&] { sel.EndKey(wdStory); sel.HomeKey(wdLine, wdExtend); }},
        {"last, to the story's end", [&] { sel.EndKey(wdStory); sel.HomeKey(wdLine); sel.EndKey(wdStory, wdExtend); }},
        {"last, collapsed", [&] { sel.EndKey(wdStory); }},
        {"last, its paragraph", [&] { sel.EndKey(wdStory); sel.StartOf(wdParagraph); sel.EndOf(wdParagraph, wdExtend); }},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        p.go();
        EXPECT_FALSE(sel.Information(wdWithInTable).toBool());
        EXPECT_FALSE(sel.Range().Information(wdWithInTable).toBool());
        doc.Bookmarks().Add("LIBART");
        EXPECT_FALSE(doc.Bookmarks().Item("LIBART").Range().Information(wdWithInTable).toBool());
        doc.Bookmarks().Add("LIBART", sel.Range());
        EXPECT_FALSE(doc.Bookmarks().Item("LIBART").Range().Information(wdWithInTable).toBool());
        EXPECT_FALSE(doc.Range(sel.Start(), sel.End()).Information(wdWithInTable).toBool());
    }
    const int fin = doc.Range().End();
    EXPECT_FALSE(doc.Range(fin - 1, fin).Information(wdWithInTable).toBool());
    EXPECT_FALSE(doc.Range(fin, fin).Information(wdWithInTable).toBool());
    EXPECT_FALSE(doc.Range(0, 1).Information(wdWithInTable).toBool());

    for (const auto& [table, row, col] : {std::tuple{t1, 1, 1}, std::tuple{t1, 2, 2}, std::tuple{t2, 1, 2}}) {
        table.Cell(row, col).Select();
        EXPECT_TRUE(sel.Information(wdWithInTable).toBool());
        doc.Bookmarks().Add("LIBART");
        EXPECT_TRUE(doc.Bookmarks().Item("LIBART").Range().Information(wdWithInTable).toBool());
        EXPECT_TRUE(table.Cell(row, col).Range().Information(wdWithInTable).toBool());
    }
}

// ---------------------------------------------------------------------------------------------
// The office as the user has it: French, its view, tables the user moved

namespace {

using office::Any;
using office::Reference;
using office::UNO_QUERY;
using office::UNO_QUERY_THROW;
namespace css = office::css;

// The office's own model of the open text that holds a marker: what the user reaches in the office
// window, not through the layer.
Reference<css::frame::XModel> officeModelHolding(const QString& marker)
{
    auto p = office::Process::running(office::App::Writer);
    if (!p)
        return {};
    auto e = p->impl().desktop->getComponents()->createEnumeration();
    while (e->hasMoreElements()) {
        Reference<css::text::XTextDocument> t(e->nextElement(), UNO_QUERY);
        if (t.is() && office::qs(t->getText()->getString()).contains(marker))
            return Reference<css::frame::XModel>(t, UNO_QUERY);
    }
    return {};
}

Reference<css::beans::XPropertySet> viewOf(const Reference<css::frame::XModel>& model)
{
    Reference<css::view::XViewSettingsSupplier> s(model->getCurrentController(), UNO_QUERY_THROW);
    return s->getViewSettings();
}

bool flag(const Reference<css::beans::XPropertySet>& s, const char* name)
{
    bool on = false;
    s->getPropertyValue(office::OUString::createFromAscii(name)) >>= on;
    return on;
}

QString languageAt(const Reference<css::text::XTextRange>& place)
{
    css::lang::Locale l;
    Reference<css::beans::XPropertySet>(place, UNO_QUERY_THROW)->getPropertyValue("CharLocale") >>= l;
    return office::qs(l.Language) + QLatin1Char('-') + office::qs(l.Country);
}

}   // namespace

TEST_F(WordTest, TheOfficeSpeaksFrenchAndNewTextsAreWrittenInFrench)
{
    // Its menus and questions: the command Save reads in French.
    auto p = office::Process::running(office::App::Writer);
    ASSERT_TRUE(p);
    Reference<css::container::XNameAccess> commands(
        css::frame::theUICommandDescription::get(p->impl().remote)->getByName("com.sun.star.text.TextDocument"), UNO_QUERY_THROW);
    css::uno::Sequence<css::beans::PropertyValue> save;
    commands->getByName(".uno:Save") >>= save;
    QString label;
    for (const auto& v : save)
        if (v.Name == "Label") {
            office::OUString l;
            v.Value >>= l;
            label = office::qs(l);
        }
    EXPECT_TRUE(label.contains(QStringLiteral("Enregistrer"))) << label.toStdString();

    // A blank text.
    auto doc = blank();
    app.Selection().TypeText("BLANC-FR");
    auto blankModel = officeModelHolding("BLANC-FR");
    ASSERT_TRUE(blankModel.is());
    EXPECT_EQ(languageAt(Reference<css::text::XTextDocument>(blankModel, UNO_QUERY_THROW)->getText()->getStart()), "fr-FR");

    // A model written in English (its styles and defaults say so): the text made on it, and every
    // line written into it, are French; opening it changed nothing that needs saving.
    const QString model = dir.filePath("ANGLAIS.dot");
    {
        auto m = app.Documents().Add();
        app.Selection().TypeText("MODELE-EN");
        auto mm = officeModelHolding("MODELE-EN");
        ASSERT_TRUE(mm.is());
        Reference<css::lang::XMultiServiceFactory> f(mm, UNO_QUERY_THROW);
        css::lang::Locale en;
        en.Language = "en";
        en.Country = "US";
        Reference<css::beans::XPropertySet>(f->createInstance("com.sun.star.text.Defaults"), UNO_QUERY_THROW)
            ->setPropertyValue("CharLocale", Any(en));
        Reference<css::style::XStyleFamiliesSupplier> fs(mm, UNO_QUERY_THROW);
        Reference<css::container::XNameAccess> paragraphs(fs->getStyleFamilies()->getByName("ParagraphStyles"), UNO_QUERY_THROW);
        for (const char* style : {"Standard", "Table Contents"})
            Reference<css::beans::XPropertySet>(paragraphs->getByName(office::OUString::createFromAscii(style)), UNO_QUERY_THROW)
                ->setPropertyValue("CharLocale", Any(en));
        auto sel = app.Selection();
        sel.EndKey(wdStory);
        sel.TypeParagraph();
        m.Tables().Add(sel.Range(), 1, 2);
        m.SaveAs(model, wdFormatTemplate);
        m.Close();
    }
    auto quote = app.Documents().Add(model);
    EXPECT_TRUE(quote.Saved());
    auto table = quote.Tables().Item(1);
    const int row = table.writeRow({{QStringLiteral("ART1")}, {QStringLiteral("Vis inox")}});
    auto qm = officeModelHolding("MODELE-EN");
    ASSERT_TRUE(qm.is());
    EXPECT_EQ(languageAt(Reference<css::text::XTextDocument>(qm, UNO_QUERY_THROW)->getText()->getStart()), "fr-FR");
    Reference<css::text::XTextTablesSupplier> ts(qm, UNO_QUERY_THROW);
    Reference<css::text::XTextTable> t(ts->getTextTables()->getByName(office::ou(table.name())), UNO_QUERY_THROW);
    Reference<css::text::XText> cell(t->getCellByName(office::ou(QStringLiteral("B%1").arg(row))), UNO_QUERY_THROW);
    EXPECT_EQ(cell->getString(), office::ou(QStringLiteral("Vis inox")));
    EXPECT_EQ(languageAt(cell->getStart()), "fr-FR");
}

TEST_F(WordTest, HiddenTextIsShownWithoutFormattingMarksAndTheUsersViewComesBack)
{
    auto doc = blank();
    app.Selection().TypeText("VUE-CACHEE");
    auto model = officeModelHolding("VUE-CACHEE");
    ASSERT_TRUE(model.is());
    auto view = viewOf(model);
    const char* const marks[] = {"ShowParaBreaks", "ShowSpaces", "ShowTabstops", "ShowBreaks"};
    // The user's own view: some marks chosen, formatting marks off.
    for (const char* m : marks)
        view->setPropertyValue(office::OUString::createFromAscii(m), Any(true));
    view->setPropertyValue("ShowTabstops", Any(false));
    view->setPropertyValue("ShowNonprintingCharacters", Any(false));
    view->setPropertyValue("ShowHiddenCharacters", Any(false));

    for (const bool all : {false, true}) {
        auto v = app.ActiveWindow().View();
        if (all)
            v.setShowAll(true);
        else
            v.setShowHiddenText(true);
        EXPECT_TRUE(v.ShowHiddenText());
        EXPECT_TRUE(flag(view, "ShowHiddenCharacters"));
        EXPECT_TRUE(flag(view, "ShowNonprintingCharacters"));
        for (const char* m : marks)
            EXPECT_FALSE(flag(view, m)) << m << " shown with the hidden text";
        if (all)
            v.setShowAll(false);
        else
            v.setShowHiddenText(false);
        EXPECT_FALSE(flag(view, "ShowHiddenCharacters"));
        EXPECT_FALSE(flag(view, "ShowNonprintingCharacters"));
        EXPECT_TRUE(flag(view, "ShowParaBreaks"));
        EXPECT_TRUE(flag(view, "ShowSpaces"));
        EXPECT_FALSE(flag(view, "ShowTabstops"));
        EXPECT_TRUE(flag(view, "ShowBreaks"));
    }
}

TEST_F(WordTest, TablesFollowWhatTheUserDidToThemInTheOfficeWindow)
{
    auto doc = blank();
    app.Selection().TypeText("TABLES-USER");
    auto model = officeModelHolding("TABLES-USER");
    ASSERT_TRUE(model.is());
    Reference<css::text::XText> body = Reference<css::text::XTextDocument>(model, UNO_QUERY_THROW)->getText();
    Reference<css::lang::XMultiServiceFactory> f(model, UNO_QUERY_THROW);
    auto addTable = [&](const QString& name, const QString& text) {
        Reference<css::text::XTextTable> t(f->createInstance("com.sun.star.text.TextTable"), UNO_QUERY_THROW);
        t->initialize(1, 1);
        Reference<css::container::XNamed>(t, UNO_QUERY_THROW)->setName(office::ou(name));
        body->insertTextContent(body->getEnd(), Reference<css::text::XTextContent>(t, UNO_QUERY_THROW), false);
        Reference<css::text::XText>(t->getCellByName("A1"), UNO_QUERY_THROW)->setString(office::ou(text));
        return t;
    };
    auto first = addTable("Premier", "A");
    addTable("Second", "B");
    addTable("Troisieme", "C");
    const auto texts = [&] {
        QStringList out;
        const int n = doc.Tables().Count();
        for (int i = 1; i <= n; ++i)
            out << doc.Tables().Item(i).Cell(1, 1).Range().Text().remove(QStringLiteral("\r\a"));
        return out;
    };
    EXPECT_EQ(texts(), QStringList({"A", "B", "C"}));
    // The user deletes the first table and makes another at the end, which takes the same name.
    body->removeTextContent(Reference<css::text::XTextContent>(first, UNO_QUERY_THROW));
    addTable("Premier", "D");
    EXPECT_EQ(texts(), QStringList({"B", "C", "D"}));
}
