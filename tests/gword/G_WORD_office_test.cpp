// The Word command object on a real (headless) word processor: one office for the whole program.
// The models are made here through the word layer: a small quote model with header bookmarks, a
// column-bookmarked article table and a footer, stored as a Word 97 model (.dot) and as an Office
// Open XML model (.dotx).
#include "gword/G_WORD.h"

#include "data/databases.h"
#include "platform/db/db.h"
#include "platform/office/office.h"
#include "platform/office/office_env.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <optional>

using namespace G_WORD;

namespace {

// A quote model: header bookmarks NUMDEV and DATDEV, OBJET over "Objet du devis", an article table
// whose title row carries the column bookmarks CODART, LIBART and QTE, one article row, FINTEXTE,
// and a footer. Marker tells the models apart.
QByteArray modelRtf(const char* marker)
{
    // NUMDEV, DATDEV and FINTEXTE are empty bookmarks, their start and end adjoining, while OBJET
    // and the three column bookmarks enclose text that tests read back, such as Code for CODART.
    // The cell order Code, Designation, Qte, then A1 on the next row is what the table tests count
    // on when they step from cell to cell.
    return QByteArray(
               "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n"
               "{\\header \\pard\\plain Devis {\\*\\bkmkstart NUMDEV}{\\*\\bkmkend NUMDEV} du "
               "{\\*\\bkmkstart DATDEV}{\\*\\bkmkend DATDEV}\\par}\n"
               "{\\footer \\pard\\plain Pied de page\\par}\n"
               "\\pard\\plain {\\*\\bkmkstart OBJET}Objet du devis{\\*\\bkmkend OBJET}\\par\n"
               "\\pard\\plain ")
        + marker
        + QByteArray(
               "\\par\n"
               "\\trowd\\cellx2000\\cellx6000\\cellx8000\n"
               "\\pard\\intbl {\\*\\bkmkstart CODART}Code{\\*\\bkmkend CODART}\\cell "
               "{\\*\\bkmkstart LIBART}Designation{\\*\\bkmkend LIBART}\\cell "
               "{\\*\\bkmkstart QTE}Qte{\\*\\bkmkend QTE}\\cell\\row\n"
               "\\trowd\\cellx2000\\cellx6000\\cellx8000\n"
               "\\pard\\intbl A1\\cell Article un\\cell 2\\cell\\row\n"
               "\\pard\\plain Fin du texte{\\*\\bkmkstart FINTEXTE}{\\*\\bkmkend FINTEXTE}\\par\n"
               "}\n");
}

// Stores the model as Path in Format, through the word layer.
void makeModel(const QString& dir, const QString& name, const char* marker, int format)
{
    // Each model passes through the same source.rtf, removed at the end, so the folder is left
    // with the models alone for the name search.
    const QString rtf = dir + QStringLiteral("/source.rtf");
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(modelRtf(marker));
    // Closed before the office opens the path: the office is another process and sees just what
    // has been flushed to disk.
    f.close();
    word::Application app = word::Application::create();
    word::Document doc = app.Documents().Open(rtf);
    doc.SaveAs(dir + QLatin1Char('/') + name, format);
    // SaveAs has already written the model, so closing without saving loses nothing and leaves no
    // document open for the next one.
    doc.Close(word::wdDoNotSaveChanges);
    QFile::remove(rtf);
}

class DriveC {
public:
    DriveC() { qputenv("MURALDIS_DRIVE_C", dir_.path().toUtf8()); QDir(dir_.path()).mkpath("muraldis"); }
    // The variable goes first; dir_ is destroyed after this body, so the variable does not outlive
    // the folder it names.
    ~DriveC() { qunsetenv("MURALDIS_DRIVE_C"); }
    // Local path of what the program calls c:\muraldis\name; tests use it to look at the same file
    // from outside.
    QString file(const QString& name) const { return dir_.path() + QStringLiteral("/muraldis/") + name; }

private:
    QTemporaryDir dir_;
};

}  // namespace

// One office for the whole program, ended when the program ends.
static ::testing::Environment* const officeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

// The models are made once for the suite, while each test gets its own GWORD and its own Word
// object. Tests give commands through g and then read w directly, so what a command reports can be
// held against what the document really contains.
class GWORDOffice : public ::testing::Test {
protected:
    // Held by pointer so that the folder is made in SetUpTestSuite and removed in
    // TearDownTestSuite, not when the program exits.
    static inline std::unique_ptr<QTemporaryDir> models;

    static void SetUpTestSuite()
    {
        models = std::make_unique<QTemporaryDir>();
        const QString d = models->path();
        // Each base name stands for one case of the model search, and the marker inside tells
        // which file was taken. QUOTE exists as .dot and .dotx with different markers, XMLONLY as
        // .dotx alone, and casse.DOT is asked for in another case.
        makeModel(d, "QUOTE.dot", "MARQUE97", word::wdFormatTemplate);
        makeModel(d, "QUOTE.dotx", "MARQUEXML", word::wdFormatXMLTemplate);
        makeModel(d, "XMLONLY.dotx", "MARQUEXML", word::wdFormatXMLTemplate);
        makeModel(d, "casse.DOT", "MARQUE97", word::wdFormatTemplate);
        // The markers are crossed with respect to QUOTE: the .dotx holds MARQUE97 and the .dotm
        // MARQUEXML. Finding MARQUEXML in a text made from MIDDLE therefore proves that the .dotm
        // was taken before the .dotx.
        makeModel(d, "MIDDLE.dotx", "MARQUE97", word::wdFormatTemplate);
        makeModel(d, "MIDDLE.dotm", "MARQUEXML", word::wdFormatXMLTemplate);
    }
    static void TearDownTestSuite() { models.reset(); }

    void SetUp() override
    {
        // The office may have been ended by a test of a lost office: the next one starts anew.
        office::Process::shared(office::App::Writer)->setPinned(true);
        // The name the bookmark log files its rows under, until a test changes it.
        window = QStringLiteral("FCOMPO");
        GWORD::Settings s;
        // Reads the member at each call instead of copying it, so a test can change window halfway
        // and the same GWORD sees the new name. It captures this, so g must not outlive the
        // fixture.
        s.activeWindowName = [this] { return window; };
        g = std::make_unique<GWORD>(s);
        kxtest::ScriptedDialogs none;
        ASSERT_TRUE(g->W_CreationObjet(w));
        ASSERT_FALSE(w.isNothing());
    }

    void TearDown() override
    {
        // A test may already have quit Word or killed the office; an exception from this second
        // Quit must not fail a test that has passed.
        try {
            if (!w.isNothing())
                w.Quit();
        } catch (const std::exception&) {
        }
        // Released after w has quit and while window, which its settings refer to, still exists.
        g.reset();
    }

    // Works with or without an extension: "QUOTE" leaves the choice of the file to the model
    // search, "QUOTE.dot" names one file, as the copy to drive C needs.
    QString model(const char* base) const { return models->path() + QLatin1Char('/') + QLatin1String(base); }

    // A new text on the Word 97 quote model, cursor at its start.
    void newQuote()
    {
        // W_FichierNouveau gets the path without extension, so with both QUOTE files present the
        // text comes from the .dot one.
        ASSERT_TRUE(g->W_FichierNouveau(w, model("QUOTE")));
        ASSERT_TRUE(g->W_DebutDocument(w));
    }
    // A blank text holding Text, cursor after it.
    void blankWith(const QString& text)
    {
        ASSERT_TRUE(g->W_FichierNouveau(w));
        // The insertion leaves the cursor after the text; tests rely on this when they select the
        // text backwards by its length.
        ASSERT_TRUE(g->W_Insertion(w, text));
    }
    QString documentText() { return w.ActiveDocument().Range().Text(); }
    word::Selection sel() { return w.Selection(); }

    QString window;
    std::unique_ptr<GWORD> g;
    WordApp w;
};

// ---------------------------------------------------------------------------------------------
// New documents and the model search

TEST_F(GWORDOffice, NewDocumentTakesTheFirstModelFoundInWordsOrder)
{
    // No box is expected in the whole loop. The check of recorded() at the end thus shows that a
    // model that is not found is told by the false result alone.
    kxtest::ScriptedDialogs boxes;
    struct Case {
        const char* base;
        const char* marker;   // nullptr: no model
    };
    const Case cases[] = {
        {"QUOTE", "MARQUE97"},      // .dot and .dotx: the .dot
        {"MIDDLE", "MARQUEXML"},    // .dotm and .dotx: the .dotm
        {"XMLONLY", "MARQUEXML"},   // .dotx alone
        {"CASSE", "MARQUE97"},      // casse.DOT, named in another case
        {"ABSENT", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        // Texts made in earlier rounds stay open, so the count is compared with the one before the
        // call and not with a fixed number.
        const int before = w.Documents().Count();
        const bool made = g->W_FichierNouveau(w, model(c.base));
        if (!c.marker) {
            EXPECT_FALSE(made);
            // A failed search must not leave a blank text behind either.
            EXPECT_EQ(w.Documents().Count(), before);
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(w.Documents().Count(), before + 1);
        const QString text = documentText();
        EXPECT_TRUE(text.contains(QLatin1String(c.marker))) << text.toStdString();
        // Checks both directions: a text from an XML marked model must hold MARQUEXML, a text from
        // the other must not. QByteArray compares the characters, where the bare pointers would
        // compare addresses.
        EXPECT_EQ(text.contains(QLatin1String("MARQUEXML")), QByteArray(c.marker) == "MARQUEXML");
        EXPECT_TRUE(w.ActiveDocument().Bookmarks().Exists(QStringLiteral("CODART")));
        // An empty path shows that the text has not been stored anywhere: Word opened a copy based
        // on the model, not the model file itself.
        EXPECT_TRUE(w.ActiveDocument().Path().isEmpty());   // a new text, the model untouched
    }
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(GWORDOffice, AModelNamedTheSuitesWayIsFoundOnThisWorkstation)
{
    DriveC c;
    QDir().mkpath(c.file(QStringLiteral("Modeles")));
    ASSERT_TRUE(QFile::copy(model("QUOTE.dot"), c.file(QStringLiteral("Modeles/Menuiserie.DOT"))));
    kxtest::ScriptedDialogs boxes;
    // Every part of this path differs in case from the disk, which holds
    // muraldis/Modeles/Menuiserie.DOT, and the extension is left out. On a file system that tells
    // cases apart, the name is found only if each folder and the file are matched without regard
    // to case.
    ASSERT_TRUE(g->W_FichierNouveau(w, QStringLiteral("c:\\MURALDIS\\MODELES\\MENUISERIE")));
    EXPECT_TRUE(documentText().contains(QStringLiteral("MARQUE97")));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(GWORDOffice, NewDocumentWithoutModelIsBlankAndFormattingMarksAreAlwaysTurnedOff)
{
    kxtest::ScriptedDialogs boxes;
    ASSERT_TRUE(g->W_FichierNouveau(w));
    // A fresh Word starts with no text, so a count of 1 is the new blank one.
    EXPECT_EQ(w.Documents().Count(), 1);
    EXPECT_EQ(w.ActiveDocument().Tables().Count(), 0);

    // Marks shown in the active text: a model that is not found still turns them off.
    w.ActiveWindow().ActivePane().View().setShowAll(true);
    // The result is false and the count stays at 1, yet the marks are turned off in the text that
    // was already active. Turning them off must therefore not depend on the model being found.
    EXPECT_FALSE(g->W_FichierNouveau(w, model("ABSENT")));
    EXPECT_EQ(w.Documents().Count(), 1);
    EXPECT_FALSE(w.ActiveWindow().ActivePane().View().ShowAll());

    w.ActiveWindow().ActivePane().View().setShowAll(true);
    ASSERT_TRUE(g->W_FichierNouveau(w, model("QUOTE")));
    // The active window is now that of the new text, not the one whose marks were just switched
    // on.
    EXPECT_FALSE(w.ActiveWindow().ActivePane().View().ShowAll());
}

TEST_F(GWORDOffice, AFreshWordWithoutAnyModelShowsNothing)
{
    kxtest::ScriptedDialogs boxes;
    // With no text open there is no active view whose marks could be turned off; the call must
    // still come back with false and must not create a blank text.
    EXPECT_FALSE(g->W_FichierNouveau(w, model("ABSENT")));
    EXPECT_EQ(w.Documents().Count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Files: save, save as, open, read-only, close

TEST_F(GWORDOffice, AQuoteTextIsSavedInItsModelsFormatReopenedAndClosedWithoutSaving)
{
    DriveC c;
    kxtest::ScriptedDialogs boxes;
    struct Case {
        const char* base;
        int format;
    };
    // Both rounds save under the same name, whose extension .SOC says nothing about the format.
    // The format has to follow the model: the .dot gives wdFormatDocument, the .dotx gives
    // wdFormatXMLDocument.
    for (const Case& k : {Case{"QUOTE", word::wdFormatDocument}, Case{"XMLONLY", word::wdFormatXMLDocument}}) {
        SCOPED_TRACE(k.base);
        ASSERT_TRUE(g->W_FichierNouveau(w, model(k.base)));
        // Used for its move as well as its answer: the cursor goes to OBJET, and the text below is
        // inserted there.
        ASSERT_TRUE(g->W_Existe_Signet(w, QStringLiteral("OBJET")));
        ASSERT_TRUE(g->W_Insertion(w, QStringLiteral("Cuisine équipée")));
        EXPECT_TRUE(g->W_EstDocModifie(w));

        // Stored as the suite names it: c:\muraldis\... on this workstation's drive C.
        ASSERT_TRUE(g->W_FichierEnregistrerSous(w, QStringLiteral("c:\\muraldis\\00012_00.SOC")));
        const QString local = c.file(QStringLiteral("00012_00.SOC"));
        ASSERT_TRUE(QFileInfo::exists(local));
        // A successful save clears the modified state; the failed saves in the next test leave it
        // set.
        EXPECT_FALSE(g->W_EstDocModifie(w));
        EXPECT_EQ(w.ActiveDocument().SaveFormat(), k.format);

        // Close a modified text without saving: no question, the file keeps what was saved.
        ASSERT_TRUE(g->W_Insertion(w, QStringLiteral(" PERDU")));
        EXPECT_TRUE(g->W_EstDocModifie(w));
        const int before = w.Documents().Count();
        // With 2 the text closes without being saved. That PERDU was dropped is proved below, when
        // the reopened file shows the first insertion and not the second.
        EXPECT_TRUE(g->W_FichierFermer(w, 2));
        EXPECT_EQ(w.Documents().Count(), before - 1);

        ASSERT_TRUE(g->W_FichierOuvrirRO(w, QStringLiteral("c:\\muraldis\\00012_00.SOC")));
        EXPECT_TRUE(w.ActiveDocument().ReadOnly());
        EXPECT_TRUE(documentText().contains(QStringLiteral("Cuisine équipée")));
        EXPECT_FALSE(documentText().contains(QStringLiteral("PERDU")));
        EXPECT_TRUE(g->W_FichierFermer(w, 2));

        // Opened for writing once the read-only copy is closed, so nothing holds the file when it
        // is saved again.
        ASSERT_TRUE(g->W_FichierOuvrir(w, local));
        EXPECT_FALSE(w.ActiveDocument().ReadOnly());
        // The format is still the model's after reopening, so the plain save below writes the file
        // back in the format it had.
        EXPECT_EQ(w.ActiveDocument().SaveFormat(), k.format);
        // The cursor is sent to the end first, so that Suite is added after the existing text.
        ASSERT_TRUE(g->W_FinDocument(w));
        ASSERT_TRUE(g->W_Insertion(w, QStringLiteral("Suite")));
        EXPECT_TRUE(g->W_FichierEnregistrer(w));
        EXPECT_FALSE(g->W_EstDocModifie(w));
        EXPECT_TRUE(g->W_FichierFermer(w, 2));
        // Removed so that the existence check of the second round cannot pass on the file of the
        // first.
        QFile::remove(local);
    }
    EXPECT_TRUE(boxes.recorded().empty());
}

// A save that fails (a folder that does not exist, a text marked read-only) is reported under the
// operation's title and gives false; the target keeps what it held.
TEST_F(GWORDOffice, AFailedSaveIsReportedAndGivesFalse)
{
    QTemporaryDir dir;
    const QString readOnly = dir.path() + QStringLiteral("/00012_01.SOC");
    {
        QFile f(readOnly);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("texte validé");
    }
    // Without write permission the file itself refuses the save, while its folder stays writable.
    // A leftover temporary file could thus appear beside it, which the count at the end looks for.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    blankWith(QStringLiteral("Texte du devis"));
    // Two separate causes on the same text: first a folder that does not exist, then an existing
    // file that may not be written.
    for (const QString& target : {dir.path() + QStringLiteral("/absent/00012_00.SOC"), readOnly}) {
        SCOPED_TRACE(target.toStdString());
        kxtest::ScriptedDialogs boxes;
        // The title carries the operation's name without the W_ prefix, and the box offers OK
        // alone: it informs, it does not ask.
        boxes.expectMsgBox(QString()).containing().withTitle(QStringLiteral("Erreur Word (FichierEnregistrerSous)")).withStyle(ui::vbOKOnly);
        EXPECT_FALSE(g->W_FichierEnregistrerSous(w, target));
        boxes.verifyAllShown();
        // The text must stay marked as modified. Otherwise a user who closes it after the failed
        // save would not be warned that it was not stored.
        EXPECT_TRUE(g->W_EstDocModifie(w));
    }
    // The missing folder is not created on the way.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/absent")));
    QFile f(readOnly);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("texte validé"));
    // QDir::Hidden makes hidden temporary or lock files count as well; the one file allowed is the
    // read-only one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);   // no half file left
}

TEST_F(GWORDOffice, OpeningAMissingFileIsReported)
{
    QTemporaryDir dir;
    kxtest::ScriptedDialogs boxes;
    // Two boxes are queued, one for each call below. Both carry the title of FichierOuvrir, the
    // read-only open included.
    boxes.expectMsgBox(QString()).containing().withTitle(QStringLiteral("Erreur Word (FichierOuvrir)"));
    boxes.expectMsgBox(QString()).containing().withTitle(QStringLiteral("Erreur Word (FichierOuvrir)"));
    EXPECT_FALSE(g->W_FichierOuvrir(w, dir.path() + QStringLiteral("/00099_00.SOC")));
    EXPECT_FALSE(g->W_FichierOuvrirRO(w, dir.path() + QStringLiteral("/00099_00.SOC")));
    EXPECT_EQ(w.Documents().Count(), 0);
}

// The next footnote: the caret goes before each reference mark in turn, then stays after the last.
TEST_F(GWORDOffice, NextFootnoteGoesToEachReferenceInTurn)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/NOTES.rtf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A different word stands before each reference mark, so the word to the left of the caret
    // tells which note was reached.
    f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n"
            "\\pard\\plain Premier alpha{\\super\\chftn{\\footnote\\pard\\plain{\\super\\chftn} Note un.}} "
            "puis beta{\\super\\chftn{\\footnote\\pard\\plain{\\super\\chftn} Note deux.}} fin\\par\n}\n");
    f.close();
    kxtest::ScriptedDialogs boxes;
    ASSERT_TRUE(g->W_FichierOuvrir(w, path));
    ASSERT_TRUE(g->W_DebutDocument(w));
    // Traced: the first go-to stops before the mark after alpha, the second before the mark after
    // beta, and the third stays there, so beta is read twice.
    const char* before[] = {"alpha", "beta", "beta"};   // the last go-to finds no further note
    for (const char* word : before) {
        g->W_AtteindreNoteBasPgSuiv(w);
        // The word's own length is the number of characters to select: 5 for alpha, 4 for beta.
        // Any caret not placed directly before the mark would select something else.
        ASSERT_TRUE(g->W_CarGauche(w, int(qstrlen(word)), 1));
        EXPECT_EQ(g->W_LitTexte(w), QString::fromLatin1(word));
        // A move right without extending collapses the selection to its right end, so the caret
        // stands before the same mark again. The next go-to must then pass this mark and not stop
        // at it.
        ASSERT_TRUE(g->W_CarDroite(w, 1, 0));
    }
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

TEST_F(GWORDOffice, BookmarkTestGoesToAnExistingBookmarkAndLeavesTheCursorOtherwise)
{
    newQuote();
    kxtest::ScriptedDialogs boxes;
    // Three characters in, so that a caret wrongly sent back to the start of the text would show
    // in the positions compared below.
    ASSERT_TRUE(g->W_CarDroite(w, 3, 0));
    const QVariant start = g->W_LitPosDebSel(w);
    EXPECT_FALSE(g->W_Existe_Signet(w, QStringLiteral("ABSENT")));
    EXPECT_EQ(g->W_LitPosDebSel(w), start);
    EXPECT_EQ(g->W_LitPosFinSel(w), start);

    // Set on purpose to another view: the print view found below can then only come from going to
    // the bookmark.
    w.ActiveWindow().ActivePane().View().setType(word::wdNormalView);
    EXPECT_TRUE(g->W_Existe_Signet(w, QStringLiteral("codart")));   // any case, as Word
    EXPECT_EQ(g->W_LitTexte(w), QStringLiteral("Code"));
    EXPECT_EQ(w.ActiveWindow().ActivePane().View().Type(), word::wdPrintView);
    EXPECT_EQ(sel().Information(word::wdWithInTable).toBool(), true);

    // W_SignetExistant just answers, whereas W_Existe_Signet also moves the selection when the
    // bookmark exists. They cannot replace each other: code that types after the test counts on
    // the move.
    EXPECT_TRUE(g->W_SignetExistant(w, QStringLiteral("LIBART")));
    EXPECT_FALSE(g->W_SignetExistant(w, QStringLiteral("ABSENT")));
    EXPECT_EQ(g->W_LitTexte(w), QStringLiteral("Code"));   // a test alone moves nothing

    // Reads the bookmark's text by name, although the selection is in the table at this point.
    EXPECT_EQ(g->W_LitSignet(w, QStringLiteral("OBJET")), QStringLiteral("Objet du devis"));
    EXPECT_TRUE(boxes.recorded().empty());

    boxes.expectMsgBox(QString()).containing().withTitle(QStringLiteral("Erreur Word (LitSignet)"));
    // A missing bookmark is an error for a read, with a box and an empty text, while for the two
    // tests above it is an ordinary answer without a box.
    EXPECT_EQ(g->W_LitSignet(w, QStringLiteral("ABSENT")), QString());
}

TEST_F(GWORDOffice, EveryBookmarkTestIsLoggedOncePerWindow)
{
    DriveC c;
    // The database is made where the program looks for it on drive C and closed at once, so that
    // the bookmark tests open it themselves.
    data::createBookmarkLogDatabase(c.file(QStringLiteral("SIGNETS.MDB")))->Close();
    newQuote();
    kxtest::ScriptedDialogs boxes;
    // Four bookmark tests follow and three rows are expected: the second test of RS under FCOMPO
    // adds none. Bookmarks that are absent are logged like those that exist, and both test methods
    // write to the log.
    EXPECT_FALSE(g->W_Existe_Signet(w, QStringLiteral("RS")));
    EXPECT_FALSE(g->W_Existe_Signet(w, QStringLiteral("RS")));
    EXPECT_TRUE(g->W_SignetExistant(w, QStringLiteral("NUMDEV")));
    // A new window name makes RS count as not yet logged, so it gets a second row under FACPROF.
    window = QStringLiteral("FACPROF");
    EXPECT_FALSE(g->W_Existe_Signet(w, QStringLiteral("RS")));

    auto dbase = db::DBEngine::OpenDatabase(c.file(QStringLiteral("SIGNETS.MDB")));
    auto rs = dbase->OpenRecordset(QStringLiteral("SELECT SIGNETS_Appli, SIGNETS_nomdot, SIGNETS_nomsignet FROM TSIGNETS "
                                                  "ORDER BY SIGNETS_nomdot, SIGNETS_nomsignet"),
                                   db::dbOpenSnapshot);
    QStringList rows;
    for (; !rs->Eof(); rs->MoveNext())
        rows << QStringLiteral("%1 %2 %3").arg(rs->value(0).toInt()).arg(rs->value(1).toString(), rs->value(2).toString());
    // Ordered by window, then by bookmark: FACPROF comes before FCOMPO, whatever the order of the
    // calls.
    EXPECT_EQ(rows, (QStringList{"4 FACPROF RS", "4 FCOMPO NUMDEV", "4 FCOMPO RS"}));
}

TEST_F(GWORDOffice, ASubtotalBookmarkNeverTakesTheNameOfAnExistingOne)
{
    newQuote();
    kxtest::ScriptedDialogs boxes;
    // Puts the cursor in the first cell, Code, from which the steps below count.
    ASSERT_TRUE(g->W_EditionAtteindreTableau(w));
    ASSERT_TRUE(g->W_CelluleSuiv(w));                       // Designation
    g->W_EditionSignet(w, QStringLiteral("STOT12"));
    g->W_EditionSignet(w, QStringLiteral("STOTPLUS12"));
    ASSERT_TRUE(g->W_CelluleSuiv(w));                       // Qte
    // STOT12 is taken by now, so this bookmark becomes STOT13. STOTPLUS12 becomes STOTPLUS13 in
    // the same way, counted within its own prefix, so the pair keeps matching numbers.
    g->W_EditionSignet(w, QStringLiteral("STOT12"));        // same number after edits
    g->W_EditionSignet(w, QStringLiteral("STOTPLUS12"));
    ASSERT_TRUE(g->W_CelluleSuiv(w));                       // A1
    // Both 12 and 13 are taken, so the search goes on to STOT14.
    g->W_EditionSignet(w, QStringLiteral("STOT12"));

    const word::Bookmarks marks = w.ActiveDocument().Bookmarks();
    // Looks the bookmark up by name and returns the text it encloses, which tells the cell where
    // it was set.
    auto textOf = [&](const char* name) { return marks.Item(QLatin1String(name)).Range().Text(); };
    EXPECT_EQ(textOf("STOT12"), QStringLiteral("Designation"));     // the old one stays put
    EXPECT_EQ(textOf("STOTPLUS12"), QStringLiteral("Designation"));
    EXPECT_EQ(textOf("STOT13"), QStringLiteral("Qte"));
    EXPECT_EQ(textOf("STOTPLUS13"), QStringLiteral("Qte"));
    EXPECT_EQ(textOf("STOT14"), QStringLiteral("A1"));
    // 12, 13 and 14 are in use, so 15 is the first free number. The function just proposes a name;
    // it is asked here without setting a bookmark.
    EXPECT_EQ(freeSubtotalBookmarkName(w.ActiveDocument(), QStringLiteral("STOT12")), QStringLiteral("STOT15"));
    // A name that is still free comes back unchanged.
    EXPECT_EQ(freeSubtotalBookmarkName(w.ActiveDocument(), QStringLiteral("STOT99")), QStringLiteral("STOT99"));

    // Any other bookmark moves to the selection, as Word does.
    ASSERT_TRUE(g->W_CellulePrec(w));                       // Qte
    // CODART stood on Code and now stands on Qte: the renumbering is confined to the subtotal
    // names, and no CODART1 appears.
    g->W_EditionSignet(w, QStringLiteral("CODART"));
    EXPECT_EQ(textOf("CODART"), QStringLiteral("Qte"));
    EXPECT_FALSE(marks.Exists(QStringLiteral("CODART1")));

    // A name Word refuses reaches the caller.
    EXPECT_THROW(g->W_EditionSignet(w, QStringLiteral("1STOT")), word::Error);
    EXPECT_TRUE(boxes.recorded().empty());
}

// ---------------------------------------------------------------------------------------------
// Moves, text and format

TEST_F(GWORDOffice, TypedTextIsSelectedBackByItsLengthAndReadWithItsHiddenPart)
{
    kxtest::ScriptedDialogs boxes;
    blankWith(QStringLiteral("vis "));
    ASSERT_TRUE(g->W_Masque(w, 1));
    ASSERT_TRUE(g->W_Insertion(w, QStringLiteral("HID")));
    ASSERT_TRUE(g->W_Masque(w, 0));
    ASSERT_TRUE(g->W_Insertion(w, QStringLiteral(" end")));

    // The typed text is "vis HID end". Four characters left pass " end", then three more with the
    // extending flag take HID, so hidden characters count in moves like visible ones.
    ASSERT_TRUE(g->W_CarGauche(w, 4, 0));
    ASSERT_TRUE(g->W_CarGauche(w, 3, 1));
    EXPECT_EQ(g->W_LitTexte(w), QStringLiteral("HID"));
    // Without an argument W_Masque reads the state of the selection; with 1 or 0 it sets it,
    // before typing as well as on existing text.
    EXPECT_TRUE(g->W_Masque(w));

    ASSERT_TRUE(g->W_DebutDocument(w));
    ASSERT_TRUE(g->W_CarDroite(w, 3, 1));
    EXPECT_EQ(g->W_LitTexte(w), QStringLiteral("vis"));
    EXPECT_FALSE(g->W_Masque(w));

    ASSERT_TRUE(g->W_DebutDocument(w));
    ASSERT_TRUE(g->W_FinDocument(w, 1));
    // Compared by its beginning, since a selection to the end of the text may take in the closing
    // paragraph mark.
    EXPECT_TRUE(g->W_LitTexte(w).startsWith(QStringLiteral("vis HID end")));
    EXPECT_TRUE(g->W_Masque(w));   // partly hidden counts as hidden
    EXPECT_EQ(g->W_LitTexte_OLD(w, 0, 3), QStringLiteral("vis"));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(GWORDOffice, EndOfDocumentMovesOrExtendsByItsFlag)
{
    kxtest::ScriptedDialogs boxes;
    blankWith(QStringLiteral("Hello world"));
    ASSERT_TRUE(g->W_DebutDocument(w));
    // This end may include the closing paragraph mark, before which a caret stops; hence end - 1
    // is the least accepted below.
    const int end = w.ActiveDocument().Range().End();
    struct Case {
        std::optional<int> flag;
        bool extends;
    };
    // No flag and 0 move the caret; any other value tried, -1 as well as 1, extends the selection.
    for (const Case& c : {Case{std::nullopt, false}, Case{0, false}, Case{1, true}, Case{-1, true}}) {
        // 99 merely labels the round without a flag in the failure message.
        SCOPED_TRACE(c.flag ? *c.flag : 99);
        ASSERT_TRUE(g->W_DebutDocument(w));
        ASSERT_TRUE(g->W_FinDocument(w, c.flag));
        // When extending, the start must stay at 0. When moving, it must equal the end, which
        // means a collapsed selection.
        EXPECT_EQ(sel().Start(), c.extends ? 0 : sel().End());
        EXPECT_GE(sel().End(), end - 1);
        EXPECT_EQ(g->W_LitTexte(w).startsWith(QStringLiteral("Hello world")), c.extends);
    }

    // A word right, extending whatever the argument is; moving without it.
    ASSERT_TRUE(g->W_DebutDocument(w));
    // Here 0 extends, because it is the presence of the argument that counts. W_FinDocument treats
    // 0 as a plain move, so a flag cannot be carried over from one to the other.
    EXPECT_TRUE(g->W_MotDroite(w, 0));
    EXPECT_FALSE(sel().isCollapsed());
    EXPECT_TRUE(g->W_LitTexte(w).startsWith(QStringLiteral("Hello")));
    ASSERT_TRUE(g->W_DebutDocument(w));
    EXPECT_TRUE(g->W_MotDroite(w));
    EXPECT_TRUE(sel().isCollapsed());
    EXPECT_GT(sel().Start(), 0);

    // Start of line: the caret goes back to the paragraph's start.
    ASSERT_TRUE(g->W_FinDocument(w));
    // The text is one short paragraph on one line, so the start of the line is also position 0.
    g->W_DebutLigne(w);
    EXPECT_EQ(sel().Start(), 0);
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(GWORDOffice, CharacterFormatAppliesOnlyTheArgumentsGiven)
{
    kxtest::ScriptedDialogs boxes;
    blankWith(QStringLiteral("abc"));
    ASSERT_TRUE(g->W_CarGauche(w, 3, 1));
    // Positions 1, 2, 16 and 17: size, underline, font name, bold.
    auto format = [&](Optional size, Optional underline, Optional name, Optional bold) {
        // Each {} is an argument not given, which differs from 0: a 0 at the underline or bold
        // position would switch that property off.
        return g->W_FormatCaracteres(w, size, underline, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                     name, bold, {});
    };
    ASSERT_TRUE(format(std::nullopt, 1, std::nullopt, 1));
    // Taken once and read after each later call: it reflects the current format of the selection
    // and is not a snapshot.
    word::Font f = sel().Font();
    EXPECT_EQ(f.Underline(), word::wdUnderlineSingle);
    EXPECT_EQ(f.Bold(), word::wdTrue);

    // Size and name alone leave underline and bold as they were.
    ASSERT_TRUE(format(10, std::nullopt, QStringLiteral("Liberation Serif"), std::nullopt));
    EXPECT_DOUBLE_EQ(f.Size(), 10.0);
    EXPECT_EQ(f.Name(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(f.Underline(), word::wdUnderlineSingle);
    EXPECT_EQ(f.Bold(), word::wdTrue);

    // Any value but 1 turns underline and bold off.
    ASSERT_TRUE(format(std::nullopt, 2, std::nullopt, 0));
    EXPECT_EQ(f.Underline(), word::wdUnderlineNone);
    EXPECT_EQ(f.Bold(), word::wdFalse);
    // Word's own wdTrue is -1, but as an argument here it turns bold off. A caller must pass 1,
    // and not a value read back from Font().Bold().
    ASSERT_TRUE(format(std::nullopt, 0, std::nullopt, -1));
    EXPECT_EQ(f.Underline(), word::wdUnderlineNone);
    EXPECT_EQ(f.Bold(), word::wdFalse);

    // The composition's way: bold set before typing applies to the typed text.
    ASSERT_TRUE(g->W_FinDocument(w));
    ASSERT_TRUE(format(10, 0, QStringLiteral("Times New Roman"), 1));
    ASSERT_TRUE(g->W_Insertion(w, QStringLiteral("GRAS")));
    // Selects the four letters just typed, so that the bold read below is theirs and not that of
    // the text before them.
    ASSERT_TRUE(g->W_CarGauche(w, 4, 1));
    EXPECT_EQ(g->W_LitTexte(w), QStringLiteral("GRAS"));
    EXPECT_EQ(sel().Font().Bold(), word::wdTrue);
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(GWORDOffice, CopyAndPasteWithinTheText)
{
    kxtest::ScriptedDialogs boxes;
    blankWith(QStringLiteral("abc"));
    ASSERT_TRUE(g->W_CarGauche(w, 3, 1));
    EXPECT_TRUE(g->W_EditionCopier(w));
    ASSERT_TRUE(g->W_FinDocument(w));
    // Pasted at the end, after the selection has been dropped; pasting over the selected abc would
    // leave the text unchanged.
    EXPECT_TRUE(g->W_EditionColler(w));
    EXPECT_TRUE(documentText().startsWith(QStringLiteral("abcabc")));
    // After the paste the caret stands behind the second abc, so three characters left select the
    // pasted copy, which is then cut.
    ASSERT_TRUE(g->W_CarGauche(w, 3, 1));
    EXPECT_TRUE(g->W_EditionCouper(w));
    EXPECT_TRUE(documentText().startsWith(QStringLiteral("abc")));
    // Needed beside the line above, because abcabc begins with abc too.
    EXPECT_FALSE(documentText().startsWith(QStringLiteral("abcabc")));
}

// ---------------------------------------------------------------------------------------------
// Tables

TEST_F(GWORDOffice, TableCommandsWalkTheArticleTable)
{
    newQuote();
    kxtest::ScriptedDialogs boxes;
    // The answer concerns the document, not the cursor, which is still above the table.
    EXPECT_TRUE(g->W_Existe_Tableau(w));
    EXPECT_FALSE(sel().Information(word::wdWithInTable).toBool());

    // Outside a table: no row is inserted and nothing is said.
    const int rows = w.ActiveDocument().Tables().Item(1).Rows().Count();
    EXPECT_FALSE(g->W_TableauInsererLigne(w));
    EXPECT_EQ(w.ActiveDocument().Tables().Item(1).Rows().Count(), rows);

    // From outside the table this goes to its first cell, so the next cell is Designation.
    ASSERT_TRUE(g->W_EditionAtteindreTableau(w));
    EXPECT_TRUE(g->W_SelInfo(w, word::wdWithInTable).toBool());
    ASSERT_TRUE(g->W_CelluleSuiv(w));
    EXPECT_EQ(g->W_LitTexte(w), QStringLiteral("Designation"));
    // From Designation two steps lead over Qte to A1: past the last cell of a row the walk goes on
    // with the first cell of the next, and stepping back crosses the row end the other way.
    ASSERT_TRUE(g->W_CelluleSuiv(w));
    ASSERT_TRUE(g->W_CelluleSuiv(w));
    EXPECT_EQ(g->W_LitTexte(w), QStringLiteral("A1"));
    ASSERT_TRUE(g->W_CellulePrec(w));
    EXPECT_EQ(g->W_LitTexte(w), QStringLiteral("Qte"));

    // Four moves along the row and the column: each must succeed and none may leave the table.
    EXPECT_TRUE(g->W_DebutLigneTableau(w));
    EXPECT_TRUE(g->W_FinLigneTableau(w));
    EXPECT_TRUE(g->W_FinColonneTableau(w));
    EXPECT_TRUE(g->W_DebutColonneTableau(w));
    EXPECT_TRUE(g->W_SelInfo(w, word::wdWithInTable).toBool());

    // One row above the cursor's row.
    EXPECT_TRUE(g->W_TableauInsererLigne(w, 0));
    // The model's table has two rows, the titles and one article, so three are expected now.
    EXPECT_EQ(w.ActiveDocument().Tables().Item(1).Rows().Count(), rows + 1);
    EXPECT_TRUE(g->W_SelInfo(w, word::wdWithInTable).toBool());

    EXPECT_TRUE(g->W_TableauSelectionnerTableau(w));
    EXPECT_TRUE(g->W_SelInfo(w, word::wdWithInTable).toBool());
    EXPECT_GE(g->W_SelInfo(w, word::wdNumberOfPagesInDocument).toInt(), 1);
    EXPECT_TRUE(boxes.recorded().empty());

    // The start of a row outside any table is an error of its own.
    ASSERT_TRUE(g->W_DebutDocument(w));
    ASSERT_TRUE(g->W_DebutDocument(w));
    ASSERT_TRUE(g->W_DebutDocument(w));
    ASSERT_FALSE(sel().Information(word::wdWithInTable).toBool());
    // This title keeps the W_ prefix, unlike Insertion or FichierOuvrir, so a match on the title
    // has to include it.
    boxes.expectMsgBox(QString()).containing().withTitle(QStringLiteral("Erreur Word (W_DebutLigneTableau)"));
    EXPECT_FALSE(g->W_DebutLigneTableau(w));
}

TEST_F(GWORDOffice, TableCommandsDoNothingInATextWithoutTables)
{
    blankWith(QStringLiteral("Sans tableau"));
    kxtest::ScriptedDialogs boxes;
    // blankWith leaves the caret after the text, so a command that jumped to the start would be
    // noticed.
    const int start = sel().Start();
    EXPECT_FALSE(g->W_Existe_Tableau(w));
    // These five answer true although there is no table to act on. True here means that no error
    // occurred; a caller that needs to be inside a table has to ask W_SelInfo.
    EXPECT_TRUE(g->W_FinLigneTableau(w));
    EXPECT_TRUE(g->W_FinColonneTableau(w));
    EXPECT_TRUE(g->W_DebutColonneTableau(w));
    EXPECT_TRUE(g->W_EditionAtteindreTableau(w));
    EXPECT_TRUE(g->W_TableauSelectionnerTableau(w));
    EXPECT_EQ(sel().Start(), start);
    // The insertion is the exception: it answers false when no row was added.
    EXPECT_FALSE(g->W_TableauInsererLigne(w));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(GWORDOffice, EndOfRowOutsideATableInATextWithATableStaysSilent)
{
    newQuote();
    kxtest::ScriptedDialogs boxes;
    // The cursor is at the start of the text, above the table. What matters here is that no box
    // appears, so the results are not compared; W_DebutLigneTableau, by contrast, reports the same
    // situation with a box.
    g->W_FinLigneTableau(w);
    g->W_FinColonneTableau(w);
    g->W_TableauSelectionnerLigne(w);
    g->W_TableauSupprimerCellules(w);
    g->W_TableauLargeurColonne(w);
    EXPECT_TRUE(boxes.recorded().empty());
}

// ---------------------------------------------------------------------------------------------
// Views and window

TEST_F(GWORDOffice, HeaderAndFooterViewsAreShownAndLeft)
{
    newQuote();
    kxtest::ScriptedDialogs boxes;
    // Called without an argument it answers whether the header is shown; 1 enters the header and 0
    // goes back to the main text.
    EXPECT_FALSE(g->W_AffichageEntete(w));
    EXPECT_TRUE(g->W_AffichageEntete(w, 1));
    EXPECT_TRUE(g->W_AffichageEntete(w));
    // NUMDEV lies in the header, so the search must reach beyond the main text. The quote number
    // is typed straight after it.
    EXPECT_TRUE(g->W_Existe_Signet(w, QStringLiteral("NUMDEV")));
    EXPECT_TRUE(g->W_Insertion(w, QStringLiteral("00012")));
    EXPECT_TRUE(g->W_AffichageEntete(w, 0));
    EXPECT_FALSE(g->W_AffichageEntete(w));
    EXPECT_EQ(w.ActiveWindow().ActivePane().View().SeekView(), word::wdSeekMainDocument);

    // The footer toggles: twice brings back the main text.
    g->W_AffichagePiedPage(w);
    // Tested as not being the main text, since Word has several footer views and which one opens
    // depends on the page.
    EXPECT_NE(w.ActiveWindow().ActivePane().View().SeekView(), word::wdSeekMainDocument);
    g->W_AffichagePiedPage(w);
    EXPECT_EQ(w.ActiveWindow().ActivePane().View().SeekView(), word::wdSeekMainDocument);

    EXPECT_TRUE(g->W_AffichagePage(w));
    EXPECT_EQ(w.ActiveWindow().ActivePane().View().Type(), word::wdPrintView);
    // The model has no footnotes, yet the command is accepted without a box.
    EXPECT_TRUE(g->W_AffichageNotesBasPg(w));
    EXPECT_TRUE(g->W_AffichageEntetePiedPgSuiv(w));
    EXPECT_TRUE(g->W_AffichageEntetePiedPgPrec(w));
    EXPECT_TRUE(g->W_AffichageRegle(w, 1));
    // Without an argument the call reports the ruler's state. With 1 or 0, true means that the
    // command was carried out, which is why hiding the ruler returns true and the question after
    // it returns false.
    EXPECT_TRUE(g->W_AffichageRegle(w));
    EXPECT_TRUE(g->W_AffichageRegle(w, 0));
    EXPECT_FALSE(g->W_AffichageRegle(w));
    EXPECT_TRUE(boxes.recorded().empty());
}

// Odd and even pages with headers of their own: the header of an odd page counts as shown, the
// header of an even page does not (the composition then asks for the header again).
TEST_F(GWORDOffice, AnEvenPagesHeaderDoesNotCountAsTheHeaderShown)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/PAGES.rtf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // \facingp separates odd and even pages, \headerr gives the odd header and \headerl the even
    // one. The \page break puts the second paragraph on an even page.
    f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\facingp\n"
            "{\\headerr \\pard\\plain Impaire\\par}{\\headerl \\pard\\plain Paire\\par}\n"
            "\\pard\\plain Page un\\par\\page\\pard\\plain Page deux\\par\n}\n");
    f.close();
    kxtest::ScriptedDialogs boxes;
    ASSERT_TRUE(g->W_FichierOuvrir(w, path));
    // A precondition for the cases below: the start of the text must be on page 1 and its end on
    // page 2.
    ASSERT_EQ(g->W_SelInfo(w, word::wdNumberOfPagesInDocument).toInt(), 2);
    struct Case {
        bool end;
        const char* header;
        bool shown;
    };
    for (const Case& c : {Case{false, "Impaire", true}, Case{true, "Paire", false}}) {
        SCOPED_TRACE(c.header);
        // The cursor's page decides which header is opened next.
        ASSERT_TRUE(c.end ? g->W_FinDocument(w) : g->W_DebutDocument(w));
        ASSERT_TRUE(g->W_AffichageEntete(w, 1));
        // Inside the header this extends to the end of the header and not of the main text, so the
        // selected text is the header's own.
        ASSERT_TRUE(g->W_FinDocument(w, 1));
        EXPECT_TRUE(g->W_LitTexte(w).contains(QLatin1String(c.header)));
        // On page 2 the even header is open, as the text just read shows, and the answer is still
        // false.
        EXPECT_EQ(g->W_AffichageEntete(w), c.shown);
        // Back to the main text, otherwise the move at the top of the next round would stay within
        // the header.
        ASSERT_TRUE(g->W_AffichageEntete(w, 0));
    }
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(GWORDOffice, WindowCommandsAreAccepted)
{
    newQuote();
    kxtest::ScriptedDialogs boxes;
    // The office runs without a screen, so what can be checked is that each command is accepted
    // and raises no box, not where the window ends up.
    EXPECT_TRUE(g->W_FenAppAfficher(w));
    EXPECT_TRUE(g->W_FenAppRestauration(w));
    EXPECT_TRUE(g->W_FenAppDeplacement(w, QStringLiteral("Microsoft Word"), 0, 0));
    EXPECT_TRUE(g->W_FenAppDimension(w, QStringLiteral("Microsoft Word"), 600, 150));
    EXPECT_TRUE(g->W_FenDocAgrandissement(w, word::wdWindowStateNormal));
    EXPECT_TRUE(g->W_LigneVersBas(w));
    EXPECT_TRUE(g->W_ParaVersBas(w, 1, 0));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(GWORDOffice, QuitClosesTheWindowsTexts)
{
    newQuote();
    // Kept before quitting, so that the document itself can be asked afterwards whether it is
    // still open.
    word::Document quote = w.ActiveDocument();
    // Leaves an unsaved change, the situation in which Word would normally ask before closing.
    // W_Quit must close the text without a question.
    ASSERT_TRUE(g->W_Insertion(w, QStringLiteral("modifié")));
    kxtest::ScriptedDialogs boxes;
    EXPECT_TRUE(g->W_Quit(w));
    EXPECT_FALSE(quote.isOpen());
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(GWORDOffice, SavingATextOpenedReadOnlyIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/00012_00.SOC");
    ASSERT_TRUE(g->W_FichierNouveau(w, model("QUOTE")));
    ASSERT_TRUE(g->W_FichierEnregistrerSous(w, path));
    // Closed first, so that the read-only open below works from the stored file and not from a
    // text already open.
    ASSERT_TRUE(g->W_FichierFermer(w, 2));
    // The local QFile is closed when the lambda returns, before the office opens the path again.
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    ASSERT_TRUE(g->W_FichierOuvrirRO(w, path));
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QString()).containing().withTitle(QStringLiteral("Erreur Word (FichierEnregistrer)"));
    EXPECT_FALSE(g->W_FichierEnregistrer(w));
    boxes.verifyAllShown();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte by byte: a refused save must not rewrite the file, even with the same
    // contents.
    EXPECT_EQ(f.readAll(), before);
}

// ---------------------------------------------------------------------------------------------
// Lost documents and a lost office

TEST_F(GWORDOffice, ADocumentClosedBehindTheProgramIsReported)
{
    newQuote();
    // Goes past g and closes the document directly, so the command object learns of it at its next
    // call.
    w.ActiveDocument().Close(word::wdDoNotSaveChanges);   // as the user would
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QString()).containing().withTitle(QStringLiteral("Erreur Word (SignetExistant)"));
    EXPECT_FALSE(g->W_SignetExistant(w, QStringLiteral("NUMDEV")));
    boxes.expectMsgBox(QString()).containing().withTitle(QStringLiteral("Erreur Word (Insertion)"));
    EXPECT_FALSE(g->W_Insertion(w, QStringLiteral("x")));
    // Closing a text that is already gone has a message of its own, shown under the program's
    // title and not under an operation's name.
    boxes.expectMsgBox(QStringLiteral("Evitez de fermer Word vous même avant de quitter")).withTitle(ui::programTitle());
    EXPECT_FALSE(g->W_FichierFermer(w, 2));
    // No box is queued for these two calls: they answer false in silence.
    EXPECT_FALSE(g->W_EstDocModifie(w));
    EXPECT_FALSE(g->W_TableauInsererLigne(w));
}

TEST_F(GWORDOffice, AnOfficeLostMidWayIsReportedByEachOperation)
{
    newQuote();
    ASSERT_TRUE(g->W_Existe_Signet(w, QStringLiteral("OBJET")));
    // SIGKILL cannot be caught, so the office gets no chance to close its documents or tell the
    // program.
    ASSERT_EQ(::kill(static_cast<pid_t>(w.processId()), SIGKILL), 0);
    // Until the office's end is seen, its documents still count as open.
    QElapsedTimer clock;
    clock.start();
    // Asks every 20 ms for at most 60 seconds. The assertion after the loop tells a noticed end
    // from a timeout.
    while (w.Documents().Count() != 0 && clock.elapsed() < 60000)
        QThread::msleep(20);
    ASSERT_EQ(w.Documents().Count(), 0);

    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QString()).containing().withTitle(QStringLiteral("Erreur Word (Insertion)"));
    EXPECT_FALSE(g->W_Insertion(w, QStringLiteral("x")));
    // W_Existe_Signet reports its failure under the name SignetExistant, the same title
    // W_SignetExistant uses.
    boxes.expectMsgBox(QString()).containing().withTitle(QStringLiteral("Erreur Word (SignetExistant)"));
    EXPECT_FALSE(g->W_Existe_Signet(w, QStringLiteral("OBJET")));
    boxes.expectMsgBox(QString()).containing().withTitle(QStringLiteral("Erreur Word (FichierEnregistrerSous)"));
    EXPECT_FALSE(g->W_FichierEnregistrerSous(w, models->path() + QStringLiteral("/perdu.SOC")));
    // The failed save leaves no file behind in the models' folder, which other tests share.
    EXPECT_FALSE(QFileInfo::exists(models->path() + QStringLiteral("/perdu.SOC")));
    // These two stay silent even with the office gone: false, without a box.
    EXPECT_FALSE(g->W_EstDocModifie(w));
    EXPECT_FALSE(g->W_CelluleSuiv(w));
    boxes.expectMsgBox(QStringLiteral("Evitez de fermer Word vous même avant de quitter"));
    EXPECT_FALSE(g->W_FichierFermer(w, 2));
    // The exception among the calls here: no box and no false, the error itself goes to the
    // caller, who must be ready to catch it.
    EXPECT_THROW(g->W_Existe_Tableau(w), word::Error);

    // A window starting Word again gets a working one.
    boxes.verifyAllShown();
    // A new object, because w still belongs to the office that was killed.
    WordApp again;
    ASSERT_TRUE(g->W_CreationObjet(again));
    EXPECT_TRUE(g->W_FichierNouveau(again, model("QUOTE")));
    EXPECT_TRUE(g->W_Existe_Signet(again, QStringLiteral("OBJET")));
    // Ended here because TearDown quits w alone.
    again.Quit();
}
