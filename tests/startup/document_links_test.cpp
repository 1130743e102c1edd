// The document-link database: opening it, the quotes' project, opening a linked document (what is
// refused), the type labels; the article documents window; the viewer's start with its project.
#include "startup/FARTINFOS.h"
#include "startup/M_FILOMAR.h"
#include "startup/document_links.h"

#include "app/APPLIDEV.h"
#include "data/databases.h"
#include "data/names.h"
#include "data/rows.h"
#include "platform/sys/process.h"
#include "platform/sys/system.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace startup;

// Fixture that gives each test its own folder tree in a temporary directory and replaces the
// starting of programs by a recorder, so nothing is really launched. The application object state
// and the link database state are global, so both are reset before and after each test. A test
// places files, rows and a database with the helpers, calls the function under test, then reads
// started_ and arguments_ or the window's controls.
class DocumentLinks : public ::testing::Test {
protected:
    // The order counts: the globals are reset first, the folders are made next, and only then are
    // the current folder, the program folder and Rep_Stock pointed at them.
    void SetUp() override
    {
        kxtest::application();
        app::resetApplidev();
        resetFilomar();
        // The trailing slash is kept in root_ and stock_ because every path below is built by
        // plain concatenation.
        root_ = dir_.path() + QLatin1Char('/');
        QDir(root_).mkpath(QStringLiteral("SUITE/PROG"));
        QDir(root_).mkpath(QStringLiteral("STOCK"));
        QDir(root_).mkpath(QStringLiteral("DOCS"));
        QDir(root_).mkpath(QStringLiteral("WORK"));
        // Read before the current folder changes, so that TearDown can leave the temporary
        // directory before dir_ removes it.
        previousFolder_ = QDir::currentPath();
        // The suite settings file is looked for in the parent folder of the current folder.
        QDir::setCurrent(root_ + QStringLiteral("WORK"));
        // The program folder lies one level below SUITE, and the viewer test puts VFilomar.exe in
        // SUITE itself, so the viewer is found through the parent of this folder.
        sys::setProgramFolder(root_ + QStringLiteral("SUITE/PROG"));
        stock_ = root_ + QStringLiteral("STOCK/");
        app::applidev().Rep_Stock = stock_;
        // The recorder captures this, so it must be uninstalled before the fixture is destroyed.
        // It reads starts_ at each call, which lets a test make starts fail after SetUp has run.
        previous_ = sys::setProgramStarter([this](const QString& program, const QStringList& arguments) {
            started_.append(program);
            arguments_.append(arguments);
            return starts_;
        });
    }
    // The window goes first and its pending events are handled while the recorder and the folders
    // are still in place; the global state is reset last.
    void TearDown() override
    {
        if (FARTINFOS* w = articleDocumentsWindow())
            delete w;
        kxtest::processEvents();
        sys::setProgramStarter(previous_);
        sys::setProgramFolder(QString());
        QDir::setCurrent(previousFolder_);
        setProjectRegistrar({});
        resetFilomar();
        app::resetApplidev();
    }
    // Creates the database file where Ouvre_Filomar looks for it, in Rep_Stock. The returned
    // handle may be dropped: the tests that do so reach the data through the file.
    db::DatabasePtr makeBase() { return data::createDocumentLinkDatabase(stock_ + QStringLiteral("FILOMAR.MDB")); }
    // Writes a file in DOCS and returns its full path. The default content is neither a picture
    // nor a database, so it also serves as a damaged database and as a dummy program.
    QString file(const QString& name, const QByteArray& content = "contenu")
    {
        const QString path = root_ + QStringLiteral("DOCS/") + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    // Writes a real 40 by 30 image, because the window must be able to load it; the PNG format is
    // given explicitly and does not depend on the name.
    QString picture(const QString& name)
    {
        const QString path = root_ + QStringLiteral("DOCS/") + name;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(path, "PNG");
        return path;
    }
    // Adds only the database row and does not check the file, so a test can link a document that
    // is not on disk. The folder, with its trailing slash, and the name go into separate columns.
    void link(db::Database& base, const QString& projet, const QString& valeur, const QString& nom)
    {
        data::addRow(base, QStringLiteral("TPROJ_DETAIL"),
                     {{QStringLiteral("PROJET"), projet}, {QStringLiteral("VALCHAMP"), valeur},
                      {QStringLiteral("PATHDOC"), root_ + QStringLiteral("DOCS/")}, {QStringLiteral("NOMDOC"), nom}});
    }
    // Counts through a connection of its own, so the result is what the database file holds and
    // does not depend on the handle kept in filomar().
    int projectRows(const QString& projet)
    {
        auto base = db::DBEngine::OpenDatabase(stock_ + QStringLiteral("FILOMAR.MDB"));
        return base->OpenRecordset(QStringLiteral("select * from TPROJ where PROJET = ?"), db::dbOpenSnapshot, 0, {projet})->RecordCount();
    }

    // Declared first and so destroyed last: the folder is removed after the other members are
    // gone.
    QTemporaryDir dir_;
    QString root_, stock_, previousFolder_;
    // Runs parallel to arguments_: entry i of both lists belongs to the same start.
    QStringList started_;
    QList<QStringList> arguments_;
    // The answer of the recorder; false plays a desktop that could not start the program. The
    // attempt is recorded either way.
    bool starts_ = true;
    sys::ProgramStarter previous_;
    // Boxes a test does not announce here make it fail, so tests without an expectation also prove
    // that the code stays silent.
    kxtest::ScriptedDialogs boxes_;
};

// The lookup is case-sensitive: "PDF" has a label and "pdf" has none, so callers must pass the
// extension in capitals. An extension without a label gives an empty string, not an error.
TEST(TypeFichier, NamesTheTypesOfItsTable)
{
    // "JPG" is a picture type yet has no label, and "LSX" is a near miss of "XLSX" that must not
    // match. Labels are read as UTF-8 because some carry accents.
    const struct {
        const char* extension;
        const char* label;
    } cases[] = {
        {"PDF", "Fichier PDF"},      {"DOCX", "Document WORD"}, {"DOC", "Document WORD"}, {"DOT", "Modèle WORD"},
        {"TXT", "Fichier Texte"},    {"LST", "Fichier Texte"},  {"PPT", "Document POWERPOINT"},
        {"PPS", "Présentation POWERPOINT"}, {"XLSX", "Feuille EXCEL"}, {"XLS", "Feuille EXCEL"},
        {"MDB", "Base de données ACCESS"},  {"WAV", "Fichier Audio"},  {"WMV", "Fichier multimédia"},
        {"JPG", ""}, {"", ""}, {"pdf", ""}, {"LSX", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Type_Fichier(QString::fromLatin1(c.extension)), QString::fromUtf8(c.label)) << c.extension;
}

// Three calls: without the file it answers false and shows no box, with the file it opens the
// database and both recordsets, and once open it answers true without opening again.
TEST_F(DocumentLinks, OuvreFilomarOpensThePresentDatabaseOnce)
{
    EXPECT_FALSE(Ouvre_Filomar());
    EXPECT_FALSE(filomar().DB_Liens);
    makeBase();
    ASSERT_TRUE(Ouvre_Filomar());
    // Holding the first handle lets the last check compare identities; a reopened database would
    // be another object.
    const db::DatabasePtr first = filomar().DB_Liens;
    ASSERT_TRUE(first);
    EXPECT_TRUE(filomar().RS_Proj);
    EXPECT_TRUE(filomar().RS_ProjDet);
    EXPECT_EQ(filomar().Mdb_Liens, QStringLiteral("FILOMAR.MDB"));
    EXPECT_TRUE(Ouvre_Filomar());
    EXPECT_EQ(filomar().DB_Liens, first) << "kept, not opened again";
}

// A missing file is silent, but a file that is present and unreadable must be reported.
TEST_F(DocumentLinks, OuvreFilomarSaysWhyADamagedFileCannotBeOpened)
{
    file(QStringLiteral("x"));
    // QFile::copy does not overwrite, so this works only because makeBase has not been called in
    // this test.
    QFile::copy(root_ + QStringLiteral("DOCS/x"), stock_ + QStringLiteral("FILOMAR.MDB"));
    // Only the fixed beginning of the text is given; the reason that follows it is left open.
    boxes_.expectMsgBox(QStringLiteral("Ouvre_Filomar:")).containing();
    EXPECT_FALSE(Ouvre_Filomar());
}

TEST_F(DocumentLinks, CreaProjAddsTheQuotesProjectOnceAndNeverChangesIt)
{
    makeBase();
    Crea_Proj(QStringLiteral("PLOVIR-DEVIS"));
    Crea_Proj(QStringLiteral("PLOVIR-DEVIS"));
    EXPECT_EQ(projectRows(QStringLiteral("PLOVIR-DEVIS")), 1);
    // The query below has no filter, so the checks rely on the project's row being the only one in
    // TPROJ.
    auto base = db::DBEngine::OpenDatabase(stock_ + QStringLiteral("FILOMAR.MDB"));
    auto rs = base->OpenRecordset(QStringLiteral("select * from TPROJ"), db::dbOpenSnapshot);
    EXPECT_EQ(rs->value(QStringLiteral("PATHBASE")).toString(), stock_);
    EXPECT_EQ(rs->value(QStringLiteral("NOMBASE")).toString(), QStringLiteral("KORVANEX.MDB"));
    EXPECT_EQ(rs->value(QStringLiteral("NomTable")).toString(), QStringLiteral("RDOS"));
    EXPECT_EQ(rs->value(QStringLiteral("Nomchamp")).toString(), QStringLiteral("NUMDEV"));
    EXPECT_EQ(rs->value(QStringLiteral("Nomchamp2")).toString(), QStringLiteral("TDOS_CLIENT"));
    EXPECT_EQ(rs->value(QStringLiteral("Nomchamp3")).toString(), QStringLiteral("TDOS_RESUME"));

    // A row the viewer's user changed stays as it is.
    base->Execute(QStringLiteral("UPDATE TPROJ SET NOMBASE = 'AUTRE.MDB'"));
    // This call finds the project by its name and must leave the edited NOMBASE alone, neither
    // rewriting it nor adding a second row.
    Crea_Proj(QStringLiteral("PLOVIR-DEVIS"));
    EXPECT_EQ(projectRows(QStringLiteral("PLOVIR-DEVIS")), 1);
    // The row is queried again, since the earlier snapshot was taken before the update.
    rs = base->OpenRecordset(QStringLiteral("select NOMBASE from TPROJ"), db::dbOpenSnapshot);
    EXPECT_EQ(rs->value(0).toString(), QStringLiteral("AUTRE.MDB"));
}

// Registering a project must not create the database as a side effect; the missing file gives a
// box and stays missing.
TEST_F(DocumentLinks, CreaProjWithoutTheDatabaseSaysSoAndAddsNothing)
{
    boxes_.expectMsgBox(QStringLiteral("Crea proj: ")).containing();
    Crea_Proj(QStringLiteral("PLOVIR-DEVIS"));
    EXPECT_FALSE(QFile::exists(stock_ + QStringLiteral("FILOMAR.MDB")));
}

// The choice rests on an accepted list of extensions, compared without regard to case, and on the
// file's execute permission. Content plays no part: every file here holds the same few bytes, and
// "offre.pdf" is still opened.
TEST_F(DocumentLinks, OuvreFichierOpensDocumentsAndPicturesOnlyWithTheDesktopOpener)
{
    struct Case {
        QString name;
        bool opened;
        bool executable = false;
    };
    // Each refusal is silent, as no box is announced. Names outside the list are refused even when
    // harmless, such as "archive.zip" or a name without extension.
    const Case cases[] = {
        {QStringLiteral("offre.pdf"), true},
        {QStringLiteral("PLAN.PDF"), true},
        {QStringLiteral("fiche.docx"), true},
        {QStringLiteral("tarif.XLSX"), true},
        {QStringLiteral("photo.jpg"), true},
        {QStringLiteral("photo.PNG"), true},
        {QStringLiteral("note.txt"), true},
        {QStringLiteral("setup.EXE"), false},
        {QStringLiteral("lance.bat"), false},
        {QStringLiteral("prog.com"), false},
        {QStringLiteral("outil.COMX"), false},   // not a document type
        {QStringLiteral("script.sh"), false},
        {QStringLiteral("raccourci.desktop"), false},
        {QStringLiteral("archive.zip"), false},
        {QStringLiteral("sans_extension"), false},
        {QStringLiteral("faux.pdf"), false, true},  // a program named like a document
    };
    for (const Case& c : cases) {
        // The lists are emptied for each case so that the comparison below means exactly one start
        // for this file.
        started_.clear();
        arguments_.clear();
        const QString path = file(c.name);
        // The execute bit is added after the file is written; it alone makes "faux.pdf" differ
        // from the accepted "offre.pdf".
        if (c.executable)
            QFile(path).setPermissions(QFile(path).permissions() | QFileDevice::ExeOwner);
        Ouvre_Fichier(nullptr, path);
        if (c.opened) {
            ASSERT_EQ(started_, QStringList{QStringLiteral("xdg-open")}) << c.name.toStdString();
            EXPECT_EQ(arguments_.value(0), QStringList{path}) << "one argument, the path as it is";
        } else {
            EXPECT_TRUE(started_.isEmpty()) << c.name.toStdString();
        }
    }
    // A document that is not there opens nothing, and says nothing.
    started_.clear();
    // The extension is an accepted one, so it is the absence of the file that stops the opening
    // here.
    Ouvre_Fichier(nullptr, root_ + QStringLiteral("DOCS/absent.pdf"));
    EXPECT_TRUE(started_.isEmpty());
}

// With starts_ false the document passes the checks and the start itself fails; this case is told
// to the user, unlike a refused or missing file.
TEST_F(DocumentLinks, OuvreFichierSaysWhenNoProgramOpensTheDocument)
{
    starts_ = false;
    const QString path = file(QStringLiteral("offre.pdf"));
    boxes_.expectMsgBox(QStringLiteral("Le document %1 n'a pas pu être ouvert : aucun programme ne l'ouvre sur ce poste.").arg(path))
        .withStyle(ui::vbOKOnly);
    Ouvre_Fichier(nullptr, path);
}

// The second call must start the viewer again but find the project already registered, hence two
// starts and one row.
TEST_F(DocumentLinks, TheViewerRegistersTheQuotesProjectOnceAndGetsOneArgument)
{
    makeBase();
    file(QStringLiteral("x"));
    QFile::copy(root_ + QStringLiteral("DOCS/x"), root_ + QStringLiteral("SUITE/VFilomar.exe"));
    Lance_LiensDoc(QStringLiteral("PLOVIR-DEVIS"), QStringLiteral("AB00042"));
    Lance_LiensDoc(QStringLiteral("PLOVIR-DEVIS"), QStringLiteral("AB00042"));
    EXPECT_EQ(projectRows(QStringLiteral("PLOVIR-DEVIS")), 1);
    ASSERT_EQ(started_.size(), 2);
    // The path is expected in its cleaned form, without any step up from SUITE/PROG left in it.
    EXPECT_EQ(started_[0], QDir::cleanPath(root_ + QStringLiteral("SUITE/VFilomar.exe")));
    // Stock folder, project and value are joined by commas into a single argument, so the text
    // ends in "STOCK/,PLOVIR-DEVIS,AB00042". Passing three arguments would fail this check.
    EXPECT_EQ(arguments_[0], QStringList{stock_ + QStringLiteral(",PLOVIR-DEVIS,AB00042")});
}

// No VFilomar.exe is put in SUITE here, so a start can only come from the setting.
TEST_F(DocumentLinks, TheViewerNamedInTheSuiteSettingsIsTheOneStarted)
{
    makeBase();
    const QString viewer = file(QStringLiteral("visionneuse"));
    QFile ini(root_ + QStringLiteral("muraldis.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The spaces around the equals sign and the Windows line ends are deliberate: the reader must
    // strip them, or the path would not match the file.
    ini.write(QStringLiteral("DEVSOC=ABC\r\nVFILOMAR = %1\r\n").arg(viewer).toUtf8());
    ini.close();
    Lance_LiensDoc(QStringLiteral("PLOVIR-DEVIS"), QStringLiteral("ABC00042"));
    ASSERT_EQ(started_, QStringList{viewer});
    EXPECT_EQ(arguments_[0], QStringList{stock_ + QStringLiteral(",PLOVIR-DEVIS,ABC00042")});

    // A setting that names a program that is not there is the missing viewer of the message.
    QFile::remove(viewer);
    // The first flag is false for the viewer just removed and the second true for the database
    // made above, so the message names only what is lacking.
    boxes_.expectMsgBox(liensDocIncompleteMessage(false, true, stock_));
    Lance_LiensDoc(QStringLiteral("PLOVIR-DEVIS"), QStringLiteral("ABC00042"));
    // The list was not emptied, so one entry means the second call started nothing.
    EXPECT_EQ(started_.size(), 1);
}

// ---- The article documents window ------------------------------------------------------------

class ArticleDocuments : public DocumentLinks {
protected:
    // The base SetUp must come first, as makeBase writes into the stock folder it prepares.
    void SetUp() override
    {
        DocumentLinks::SetUp();
        base_ = makeBase();
    }
    // The database handle is released before the base TearDown, which resets the globals and
    // deletes any window still open.
    void TearDown() override
    {
        delete compo_;
        base_.reset();
        DocumentLinks::TearDown();
    }
    // Requests the window and lets its events run, so that its controls can be read at once. The
    // result is null when there is nothing to show.
    FARTINFOS* open(const QString& code)
    {
        FARTINFOS* w = Affiche_DocumentsArticle(compo_, code, QStringLiteral("Vis inox M6"));
        kxtest::processEvents();
        return w;
    }
    db::DatabasePtr base_;
    QWidget* compo_ = new QWidget;
};

// Six links are stored but four match both the project and the article: one of the others has
// another article, the last another project. A linked file that is missing still counts, which
// gives "4 Photo(s)".
TEST_F(ArticleDocuments, ShowsEachDocumentInTurnWithItsPathOrType)
{
    picture(QStringLiteral("vis.png"));
    file(QStringLiteral("notice.pdf"), "%PDF-1.4 pas une image");
    file(QStringLiteral("tarif.xlsx"));
    link(*base_, QStringLiteral("PLOVIR-ARTICLES"), QStringLiteral("VIS6"), QStringLiteral("vis.png"));
    link(*base_, QStringLiteral("PLOVIR-ARTICLES"), QStringLiteral("VIS6"), QStringLiteral("notice.pdf"));
    link(*base_, QStringLiteral("PLOVIR-ARTICLES"), QStringLiteral("VIS6"), QStringLiteral("tarif.xlsx"));
    link(*base_, QStringLiteral("PLOVIR-ARTICLES"), QStringLiteral("VIS6"), QStringLiteral("parti.jpg"));
    link(*base_, QStringLiteral("PLOVIR-ARTICLES"), QStringLiteral("AUTRE"), QStringLiteral("autre.png"));
    link(*base_, QStringLiteral("PLOVIR-DEVIS"), QStringLiteral("VIS6"), QStringLiteral("devis.png"));

    FARTINFOS* w = open(QStringLiteral("VIS6"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("VIS6"));
    EXPECT_EQ(w->FRM_InfosCompl->title(), QStringLiteral("Vis inox M6"));
    EXPECT_EQ(w->CTL_NbPhotos->text(), QStringLiteral("4 Photo(s)"));
    EXPECT_EQ(filomar().Proj_Liens, QStringLiteral("PLOVIR-ARTICLES"));
    EXPECT_EQ(filomar().Val_Liens, QStringLiteral("VIS6"));

    const QString docs = root_ + QStringLiteral("DOCS/");
    // One stop of the tour: the document's name, whether a picture shows, and otherwise the
    // message in its place.
    struct Shown {
        QString name;
        bool picture;
        QString message;  // CTL_PasDePhotos when shown
    };
    // The order is that in which the links were added. Five entries for four documents make the
    // last one check the return to the start.
    const Shown expected[] = {
        {QStringLiteral("vis.png"), true, {}},
        {QStringLiteral("notice.pdf"), false, QStringLiteral("Fichier PDF")},
        {QStringLiteral("tarif.xlsx"), false, QStringLiteral("Feuille EXCEL")},
        {QStringLiteral("parti.jpg"), false, QStringLiteral("Fichier introuvable ...")},
        {QStringLiteral("vis.png"), true, {}},  // after the last, the first again
    };
    // Each pass checks the current document and then clicks for the next, so the first pass sees
    // the window as it opened.
    for (const Shown& s : expected) {
        SCOPED_TRACE(s.name.toStdString());
        EXPECT_EQ(w->CTL_NOMDOC->text(), docs + s.name);
        // isVisibleTo tells whether the control would show if the window did, so the check does
        // not depend on the window being on screen.
        EXPECT_TRUE(w->CTL_NOMDOC->isVisibleTo(w));
        EXPECT_EQ(w->IMG_Article->toolTip(), docs + s.name);
        // Moving from "vis.png" to "notice.pdf" must also clear the picture, or the previous one
        // would stay under the message.
        EXPECT_EQ(!w->IMG_Article->pixmap().isNull(), s.picture);
        EXPECT_EQ(w->CTL_PasDePhotos->isVisibleTo(w), !s.picture);
        if (!s.picture)
            EXPECT_EQ(w->CTL_PasDePhotos->text(), s.message);
        w->CMD_PhotoSuiv->click();
    }
}

// The file exists, so the message is about its type and not about its absence. With a single
// document, the next one is the same again.
TEST_F(ArticleDocuments, AnUnknownTypeSaysSoAndOneDocumentStaysShown)
{
    file(QStringLiteral("plans.zip"));
    link(*base_, QStringLiteral("PLOVIR-ARTICLES"), QStringLiteral("VIS6"), QStringLiteral("plans.zip"));
    FARTINFOS* w = open(QStringLiteral("VIS6"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CTL_NbPhotos->text(), QStringLiteral("1 Photo(s)"));
    EXPECT_EQ(w->CTL_PasDePhotos->text(), QStringLiteral("Fichier de type non déterminé ..."));
    w->CMD_PhotoSuiv->click();
    EXPECT_EQ(w->CTL_NOMDOC->text(), root_ + QStringLiteral("DOCS/plans.zip"));
    // Not a document type that is opened: nothing starts.
    w->CMD_OuvrirPhoto->click();
    EXPECT_TRUE(started_.isEmpty());
}

// Opening follows the document currently shown: the first click opens "notice.pdf", and after the
// move the same button meets "parti.pdf", which has no file.
TEST_F(ArticleDocuments, OpenHandsTheDocumentShownToTheDesktopAndAMissingOneNothing)
{
    file(QStringLiteral("notice.pdf"), "%PDF-1.4");
    link(*base_, QStringLiteral("PLOVIR-ARTICLES"), QStringLiteral("VIS6"), QStringLiteral("notice.pdf"));
    link(*base_, QStringLiteral("PLOVIR-ARTICLES"), QStringLiteral("VIS6"), QStringLiteral("parti.pdf"));
    FARTINFOS* w = open(QStringLiteral("VIS6"));
    ASSERT_NE(w, nullptr);
    w->CMD_OuvrirPhoto->click();
    EXPECT_EQ(started_, QStringList{QStringLiteral("xdg-open")});
    EXPECT_EQ(arguments_.value(0), QStringList{root_ + QStringLiteral("DOCS/notice.pdf")});
    w->CMD_PhotoSuiv->click();
    w->CMD_OuvrirPhoto->click();
    EXPECT_EQ(started_.size(), 1) << "a missing file opens nothing";
}

// Three different reasons end in the same null result without a box: no link for the code, an
// empty code, and no database.
TEST_F(ArticleDocuments, NoDocumentEmptyCodeOrNoDatabaseOpensNothing)
{
    link(*base_, QStringLiteral("PLOVIR-ARTICLES"), QStringLiteral("VIS6"), QStringLiteral("vis.png"));
    EXPECT_EQ(open(QStringLiteral("SANS")), nullptr);
    EXPECT_EQ(open(QString()), nullptr);
    // Both handles must go before the file does, since Ouvre_Filomar keeps an open database and
    // would go on answering from it.
    base_.reset();
    resetFilomar();
    QFile::remove(stock_ + QStringLiteral("FILOMAR.MDB"));
    EXPECT_EQ(open(QStringLiteral("VIS6")), nullptr);
    EXPECT_EQ(articleDocumentsWindow(), nullptr);
}

// Closing must also clear what articleDocumentsWindow() gives, so that the next request builds its
// content anew. Both articles link the same file, which is allowed.
TEST_F(ArticleDocuments, QuitClosesTheWindowAndANewRequestOpensItAgain)
{
    picture(QStringLiteral("vis.png"));
    link(*base_, QStringLiteral("PLOVIR-ARTICLES"), QStringLiteral("VIS6"), QStringLiteral("vis.png"));
    link(*base_, QStringLiteral("PLOVIR-ARTICLES"), QStringLiteral("ECROU"), QStringLiteral("vis.png"));
    FARTINFOS* w = open(QStringLiteral("VIS6"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ui::isLoaded(w));
    w->Cmd_FermerInfos->click();
    kxtest::processEvents();
    EXPECT_EQ(articleDocumentsWindow(), nullptr);
    FARTINFOS* again = open(QStringLiteral("ECROU"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->windowTitle(), QStringLiteral("ECROU"));
    EXPECT_EQ(again->CTL_NbPhotos->text(), QStringLiteral("1 Photo(s)"));
}

// The window closes on losing the activation to another window, so its own activation is checked
// first: it must not count as such a loss.
TEST_F(ArticleDocuments, TheWindowGoesWhenAnotherWindowIsActivated)
{
    picture(QStringLiteral("vis.png"));
    link(*base_, QStringLiteral("PLOVIR-ARTICLES"), QStringLiteral("VIS6"), QStringLiteral("vis.png"));
    FARTINFOS* w = open(QStringLiteral("VIS6"));
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(w);
    kxtest::processEvents();
    ASSERT_EQ(articleDocumentsWindow(), w) << "its own activation keeps it";
    // A click in the composition.
    compo_->show();
    QApplication::setActiveWindow(compo_);
    kxtest::processEvents();
    EXPECT_EQ(articleDocumentsWindow(), nullptr);
}

TEST(FARTINFOSPlacement, BottomOnTheCompositionsAndLeftAtHalfItsWidth)
{
    // The left edge is half the composition's width, 9000 / 2 = 4500, and its own left of 2000 is
    // not added. The top is 1000 + 6000 - 3000 = 4000, so both bottoms meet at 7000.
    EXPECT_EQ(FARTINFOS::placement(QRect(2000, 1000, 9000, 6000), 3000), QPoint(4500, 4000));
}

}  // namespace
