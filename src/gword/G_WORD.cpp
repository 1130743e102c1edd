/*
 * Drives Word on behalf of the program's windows: a GWORD command takes the caller's WordApp, acts
 * on its active document or selection, and reports the outcome. Most commands run their body
 * through withBox, which shows a failure in a message box, or silently, which turns it into false;
 * a few let the error reach the caller. The bookmark tests also record names in a log database,
 * filed under the program window that was active last. The shared GWORD lives in slot(), so
 * createGlWord has to run before Gl_Word is called.
 */
#include "gword/G_WORD.h"

#include "data/names.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialogs.h"
#include "services/office_texts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>
#include <QWindow>

#include <exception>
#include <stdexcept>

namespace G_WORD {

namespace {

// What Word said when a call on an object that was never set (a window that did not start Word).
const QString kNothingDescription = QStringLiteral("Object variable or With block variable not set");

// Turns a call without Word into an ordinary Word error, so that withBox and silently treat it
// like any other failure. It has to come before the first use of w in a command.
void requireWord(const WordApp& w)
{
    if (w.isNothing())
        throw word::Error(kNothingDescription);
}

// A platform error gets the user wording of the services layer; any other exception shows its
// what() text, read as UTF-8.
QString describe(const std::exception& e)
{
    if (auto* we = dynamic_cast<const sys::PlatformError*>(&e))
        return services::userDescription(*we);
    return QString::fromUtf8(e.what());
}

void showWordError(const QString& title, const QString& description)
{
    ui::MsgBox(description, ui::vbOKOnly, title);
}

// Runs Command; on a Word failure shows Word's description in a box titled Title and returns false.
// A box that nobody can answer (the dialog service refusing it) is not a Word failure and goes on
// to the caller.
template <class F>
bool withBox(const QString& title, F&& command)
{
    QString description;
    try {
        command();
        return true;
    } catch (const ui::Error&) {
        // Handlers are tried in order, so this one has to stand before the general one, which
        // would otherwise turn a refused dialog into a Word failure.
        throw;
    } catch (const std::exception& e) {
        description = describe(e);
    }
    // Shown outside the try: an error raised by the box itself leaves withBox for the caller
    // instead of being caught as a failure of the command.
    showWordError(title, description);
    return false;
}

// Runs Command; a Word failure ends it without a message and gives false.
template <class F>
bool silently(F&& command)
{
    try {
        command();
        return true;
    } catch (const ui::Error&) {
        // The same exception as in withBox: a dialog opened by a nested command may be refused,
        // and that must not end as a plain false.
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

QString title(const char* operation)
{
    return QStringLiteral("Erreur Word (%1)").arg(QLatin1String(operation));
}

// A file the program names, as this workstation finds it (stored paths arrive in Windows form).
QString localPath(const QString& path)
{
    return sys::toLocalPath(path);
}

// Counts the tables of the whole document, wherever the selection stands. Throws when Word is not
// set, so it belongs inside a wrapper.
bool hasTable(WordApp& w)
{
    requireWord(w);
    return w.ActiveDocument().Tables().Count() != 0;
}

// Any non-zero value extends the selection, -1 as well as 1.
int moveOrExtend(int extend)
{
    return extend != 0 ? word::wdExtend : word::wdMove;
}

// True for a value that converts to exactly 1, such as 1 or "1". Text that is no number fails the
// conversion and counts as false, and so does -1.
bool isOne(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d == 1.0;
}

// The first model of Base (a full path without extension) that exists, in the order Word's models
// were looked for; empty when none does.
QString findModel(const QString& base)
{
    for (const char* ext : {".dot", ".dotm", ".dotx"}) {
        const QString local = localPath(base + QLatin1String(ext));
        const QFileInfo fi(local);
        // A folder that happens to be called base.dot is passed over, and the search goes on with
        // .dotm.
        if (fi.exists() && fi.isFile())
            return fi.absoluteFilePath();
    }
    return {};
}

// The program's window that was active last. While Word's window is in front Qt reports no active
// window of the program, yet the bookmarks tested then belong to the window that drives Word.
QPointer<QWidget>& lastActiveWindow()
{
    // QPointer turns null by itself when its window is destroyed, so a closed window is never
    // reached through it.
    static QPointer<QWidget> last;
    return last;
}

// Connects once for the whole process, however many GWORD objects are made. The flag stays unset
// while there is no QApplication, so an object built too early gets its connection on a later call
// from activeWindowName.
void followActiveWindow()
{
    static bool following = false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (following || !app)
        return;
    following = true;
    // A window that already has the focus sends no change signal, so it is noted by hand before
    // the connection is made.
    if (QWidget* active = QApplication::activeWindow())
        lastActiveWindow() = active;
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [](QWindow* focus) {
        // A null focus means that the program lost it, for instance to Word. The last window is
        // kept, since that is the one still driving Word.
        if (!focus)
            return;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // The signal carries a QWindow, while the log needs the widget's object name, so the
            // top-level widget owning that window is looked up. When none owns it, the previous
            // window stays noted.
            if (top->windowHandle() == focus) {
                lastActiveWindow() = top;
                return;
            }
        }
    });
}

// Holds the one shared GWORD, built on first use of this function and empty until createGlWord
// fills it. The accessors at the end of the file all go through it.
std::unique_ptr<GWORD>& slot()
{
    static std::unique_ptr<GWORD> gl;
    return gl;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

GWORD::GWORD() : GWORD(Settings{}) {}

GWORD::GWORD(Settings settings) : settings_(std::move(settings))
{
    // Started at construction, so that the active window is already known when Word later comes to
    // the front.
    followActiveWindow();
}

GWORD::~GWORD()
{
    // The recordset belongs to the database and is let go before the database is closed.
    logTable_.reset();
    if (logDatabase_) {
        // An exception leaving a destructor would end the program, so a failed Close stops here.
        try {
            logDatabase_->Close();
        } catch (const std::exception&) {
            // closing a log that already failed changes nothing for the program
        }
    }
}

bool GWORD::WordRapide() const
{
    // Without a callback in the settings, quick mode counts as off.
    return settings_.wordRapide ? settings_.wordRapide() : false;
}

QString GWORD::activeWindowName() const
{
    // A callback in the settings takes the place of the Qt lookup altogether. Without callback or
    // QApplication the name is empty, and Enreg_Signet then records nothing.
    if (settings_.activeWindowName)
        return settings_.activeWindowName();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    followActiveWindow();
    QWidget* active = QApplication::activeWindow();
    if (!active)
        active = lastActiveWindow();
    return active ? active->objectName() : QString();
}

// ---------------------------------------------------------------------------------------------
// Bookmark log

void GWORD::Enreg_Signet(const QString& nomSignet)
{
    try {
        const QString file = localPath(settings_.bookmarkLogPath);
        // The log is optional: an empty path or a file that does not exist switches it off without
        // a message, and the database is not created.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
        // The window whose bookmarks are recorded; without an active window there is nothing to
        // record under.
        const QString window = activeWindowName();
        if (window.isEmpty())
            return;
        // The database is opened at the first bookmark recorded and stays open until the
        // destructor, whereas the table is opened anew on each call.
        if (!logDatabase_)
            logDatabase_ = db::DBEngine::OpenDatabase(file);
        // Without the reset, the old recordset would stay open while the new one is being opened,
        // as the assignment frees it only afterwards.
        logTable_.reset();
        logTable_ = logDatabase_->OpenRecordset(QLatin1String(data::TSIGNETS::Table), db::dbOpenTable);
        logTable_->setIndex(QStringLiteral("PrimaryKey"));
        // Rows another workstation added meanwhile must be seen.
        db::DBEngine::Idle(db::dbFreeLocks);
        // The three values follow the order of the primary key: application number, window,
        // bookmark. A bookmark tested twice from the same window therefore leaves one row, and the
        // second call finds it and adds nothing.
        logTable_->Seek(QStringLiteral("="), {QVariant(settings_.Num_Appli), window, nomSignet});
        if (logTable_->NoMatch()) {
            logTable_->AddNew();
            logTable_->setValue(QLatin1String(data::TSIGNETS::Appli), QVariant(settings_.Num_Appli));
            logTable_->setValue(QLatin1String(data::TSIGNETS::nomdot), window);
            logTable_->setValue(QLatin1String(data::TSIGNETS::nomsignet), nomSignet);
            logTable_->Update();
        }
    } catch (const std::exception&) {
        // The log is a developer's record: a locked file, a missing table, a name too long or a
        // row another workstation added at the same moment never stops the bookmark test.
        if (logTable_) {
            // A row begun with AddNew but not written is dropped, so that the recordset is not
            // left in the middle of an edit. A failure of this cleanup is swallowed as well, to
            // keep the log from stopping the caller.
            try {
                if (logTable_->EditMode() != db::dbEditNone)
                    logTable_->CancelUpdate();
            } catch (const std::exception&) {
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Application, windows, files and views

bool GWORD::W_CreationObjet(WordApp& w)
{
    return withBox(title("Creation_Objet"), [&] {
        // Word is started into a local object first: if that fails, w keeps what it held before.
        WordApp started = word::Application::create();
        w = started;
    });
}

bool GWORD::W_FenAppAfficher(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        w.setVisible(true);
    });
}

bool GWORD::W_FenAppRestauration(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        w.setWindowState(word::wdWindowStateNormal);
    });
}

bool GWORD::W_Fermer(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        w.Quit();
    });
}

bool GWORD::W_FichierEnregistrerSous(WordApp& w, const QString& chemin)
{
    return withBox(title("FichierEnregistrerSous"), [&] {
        requireWord(w);
        w.ActiveDocument().SaveAs(localPath(chemin));
    });
}

bool GWORD::W_AffichageNotesBasPg(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        // The page-like views show footnotes in place and are reached by seeking; the other views
        // show them in a separate pane, which has to be split off.
        const int type = w.ActiveWindow().ActivePane().View().Type();
        if (type == word::wdPrintView || type == word::wdWebView || type == word::wdPrintPreview)
            w.ActiveWindow().View().setSeekView(word::wdSeekFootnotes);
        else
            w.ActiveWindow().View().setSplitSpecial(word::wdPaneFootnotes);
    });
}

bool GWORD::W_FichierEnregistrer(WordApp& w)
{
    return withBox(title("FichierEnregistrer"), [&] {
        requireWord(w);
        w.ActiveDocument().Save();
    });
}

bool GWORD::W_FichierOuvrir(WordApp& w, const QString& chemin)
{
    return withBox(title("FichierOuvrir"), [&] {
        requireWord(w);
        w.Documents().Open(localPath(chemin));
    });
}

bool GWORD::W_FichierOuvrirRO(WordApp& w, const QString& chemin)
{
    return withBox(title("FichierOuvrir"), [&] {
        requireWord(w);
        // A failure carries the same box title as in W_FichierOuvrir, so the user sees one wording
        // for both ways of opening.
        w.Documents().Open(localPath(chemin), true);
    });
}

bool GWORD::W_FenAppDeplacement(WordApp& w, const QString& /*tache*/, double gauche, double haut)
{
    // The task is Word's own window: the window of this application object.
    return silently([&] {
        requireWord(w);
        w.Move(gauche, haut);
    });
}

// Sets the page view on the active pane when the window is not split, and otherwise on the
// window's own view. It has no wrapper: errors go to the calling command, which catches them or,
// like W_AffichagePiedPage, passes them on.
void GWORD::switchToPageView(WordApp& w)
{
    requireWord(w);
    word::Window win = w.ActiveWindow();
    if (win.View().SplitSpecial() == word::wdPaneNone)
        win.ActivePane().View().setType(word::wdPrintView);
    else
        win.View().setType(word::wdPrintView);
}

// Without a value in afficher this asks whether the header is shown; 0 goes back to the main text
// and any other value goes to the header. The question also switches to page view first. As a
// question it returns true when the header is shown and nothing failed; as an order it returns
// whether the order succeeded.
bool GWORD::W_AffichageEntete(WordApp& w, std::optional<int> afficher)
{
    bool shown = false;
    const bool ok = withBox(title("W_AffichageEntete"), [&] {
        switchToPageView(w);
        word::View view = w.ActiveWindow().ActivePane().View();
        const int seek = view.SeekView();
        if (!afficher) {
            shown = seek == word::wdSeekPrimaryHeader || seek == word::wdSeekFirstPageHeader;
        } else if (*afficher != 0) {
            if (seek != word::wdSeekCurrentPageHeader)
                view.setSeekView(word::wdSeekCurrentPageHeader);
        } else {
            if (seek != word::wdSeekMainDocument)
                view.setSeekView(word::wdSeekMainDocument);
        }
    });
    return afficher ? ok : (ok && shown);
}

bool GWORD::W_FichierFermer(WordApp& w, int mode)
{
    // Mode 2 closes without saving, so whatever has to be kept must be saved before the call.
    if (mode != 2)
        return false;   // no window closes a document any other way
    // Written out instead of using withBox because the user gets a fixed sentence here, not Word's
    // own description. The box comes after the try, so its own errors reach the caller.
    try {
        requireWord(w);
        w.ActiveDocument().Close(word::wdDoNotSaveChanges);
        return true;
    } catch (const ui::Error&) {
        throw;
    } catch (const std::exception&) {
    }
    ui::MsgBox(QStringLiteral("Evitez de fermer Word vous même avant de quitter"));
    return false;
}

bool GWORD::W_AffichageEntetePiedPgPrec(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        w.ActiveWindow().ActivePane().View().PreviousHeaderFooter();
    });
}

bool GWORD::W_AffichagePage(WordApp& w)
{
    return withBox(title("AffichagePage"), [&] { switchToPageView(w); });
}

bool GWORD::W_AffichageRegle(WordApp& w, std::optional<int> afficher)
{
    // Works like W_AffichageEntete: shown is filled in when afficher is absent, and the return
    // value then answers the question instead of telling success.
    bool shown = false;
    const bool ok = withBox(title("AffichageRegle"), [&] {
        requireWord(w);
        word::Window win = w.ActiveWindow();
        if (afficher)
            win.setDisplayRulers(*afficher != 0);
        else
            shown = win.DisplayRulers();
    });
    return afficher ? ok : (ok && shown);
}

void GWORD::W_ChDir(WordApp& /*w*/, const QString& dossier)
{
    // Changes the current directory of this program, not Word's, and affects every relative path
    // used afterwards in the process. The error names the folder as the caller gave it, before
    // conversion, and is not caught here.
    if (!QDir::setCurrent(localPath(dossier)))
        throw word::Error(QStringLiteral("Path not found: %1").arg(dossier));
}

bool GWORD::W_AffichageEntetePiedPgSuiv(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        w.ActiveWindow().ActivePane().View().NextHeaderFooter();
    });
}

// Works as a toggle: from one of the footers tested below it returns to the main text, and from
// elsewhere it opens the footer of the current page. Errors go on to the caller.
void GWORD::W_AffichagePiedPage(WordApp& w)
{
    switchToPageView(w);
    word::View view = w.ActiveWindow().ActivePane().View();
    const int seek = view.SeekView();
    if (seek == word::wdSeekCurrentPageFooter || seek == word::wdSeekFirstPageFooter
        || seek == word::wdSeekPrimaryFooter)
        view.setSeekView(word::wdSeekMainDocument);
    else
        view.setSeekView(word::wdSeekCurrentPageFooter);
}

bool GWORD::W_EstDocModifie(WordApp& w)
{
    bool modified = false;
    const bool ok = silently([&] {
        requireWord(w);
        modified = !w.ActiveDocument().Saved();
    });
    // A question Word could not answer gives false, the same result as for an unmodified document.
    return ok && modified;
}

bool GWORD::W_Quit(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        w.Quit();
    });
}

bool GWORD::W_FenAppDimension(WordApp& w, const QString& /*tache*/, double largeur, double hauteur)
{
    return silently([&] {
        requireWord(w);
        w.Resize(largeur, hauteur);
    });
}

bool GWORD::W_FenDocAgrandissement(WordApp& w, int etat)
{
    return silently([&] {
        requireWord(w);
        // etat goes to Word as it stands, as one of its window state values, and acts on the
        // application object just as W_FenAppRestauration does.
        w.setWindowState(etat);
    });
}

bool GWORD::W_FichierNouveau(WordApp& w, const std::optional<QString>& baseModele)
{
    // Keeps a missing model apart from a Word failure: the missing model sets result to false
    // without a box, while a Word error makes ok false after its box. Either one makes the command
    // return false.
    bool result = true;
    const bool ok = withBox(title("FichierNouveau"), [&] {
        requireWord(w);
        if (!baseModele) {
            // With no model named, Word opens a blank document on its default template.
            w.Documents().Add();
        } else {
            const QString model = findModel(*baseModele);
            if (model.isEmpty())
                result = false;
            else
                w.Documents().Add(model, false, word::wdNewBlankDocument);
        }
        // Formatting marks are never left on in a new document. With no document at all (no
        // model found in a fresh Word) there is no window to change.
        if (w.Documents().Count() > 0) {
            word::View view = w.ActiveWindow().ActivePane().View();
            if (view.ShowAll())
                view.setShowAll(false);
        }
    });
    return ok && result;
}

// ---------------------------------------------------------------------------------------------
// Moves, text, bookmarks, tables, character format

bool GWORD::W_CarDroite(WordApp& w, int nombre, int etendre)
{
    return withBox(title("CarDroite"), [&] {
        requireWord(w);
        w.Selection().MoveRight(word::wdCharacter, nombre, moveOrExtend(etendre));
    });
}

bool GWORD::W_CarGauche(WordApp& w, int nombre, int etendre)
{
    return withBox(title("CarGauche"), [&] {
        requireWord(w);
        w.Selection().MoveLeft(word::wdCharacter, nombre, moveOrExtend(etendre));
    });
}

bool GWORD::W_FinDocument(WordApp& w, std::optional<int> etendre)
{
    return withBox(title("FinDocument"), [&] {
        requireWord(w);
        w.Selection().EndKey(word::wdStory, etendre ? moveOrExtend(*etendre) : word::wdMove);
    });
}

bool GWORD::W_FinLigneTableau(WordApp& w)
{
    return silently([&] {
        // In a document without tables nothing moves and the command still returns true: the
        // result says that no error occurred, not that the cursor moved. W_FinColonneTableau and
        // the other commands that test for a table first do the same.
        if (W_Existe_Tableau(w))
            w.Selection().EndKey(word::wdRow, word::wdMove);
    });
}

bool GWORD::W_FinColonneTableau(WordApp& w)
{
    return silently([&] {
        if (W_Existe_Tableau(w))
            w.Selection().EndKey(word::wdColumn, word::wdMove);
    });
}

bool GWORD::W_Insertion(WordApp& w, const QString& texte)
{
    return withBox(title("Insertion"), [&] {
        requireWord(w);
        w.Selection().TypeText(texte);
    });
}

bool GWORD::W_LigneVersBas(WordApp& w)
{
    return withBox(title("LigneVersBas"), [&] {
        requireWord(w);
        w.Selection().MoveDown(word::wdLine, 1, word::wdMove);
    });
}

QVariant GWORD::W_LitPosDebSel(WordApp& w)
{
    // Stays an invalid QVariant when Word fails, so the caller can tell a failure from position 0,
    // the start of the document.
    QVariant pos;
    withBox(title("LitPosDebSel"), [&] {
        requireWord(w);
        pos = w.Selection().Range().Start();
    });
    return pos;
}

QVariant GWORD::W_LitPosFinSel(WordApp& w)
{
    QVariant pos;
    withBox(title("LitPosFinSel"), [&] {
        requireWord(w);
        pos = w.Selection().Range().End();
    });
    return pos;
}

QString GWORD::W_LitTexte(WordApp& w)
{
    // Empty after a failure too; the box shown by withBox is then the one sign that it was not
    // simply an empty selection.
    QString text;
    withBox(title("LitTexte"), [&] {
        requireWord(w);
        text = w.Selection().Range().Text();
    });
    return text;
}

// Reads between two character positions, such as those given by W_LitPosDebSel and W_LitPosFinSel,
// and leaves the selection where it is.
QString GWORD::W_LitTexte_OLD(WordApp& w, int debut, int fin)
{
    QString text;
    withBox(title("LitTexte"), [&] {
        requireWord(w);
        text = w.ActiveDocument().Range(debut, fin).Text();
    });
    return text;
}

bool GWORD::W_Masque(WordApp& w, std::optional<int> masquer)
{
    // Used when masquer is absent: the font is then read and left unchanged, and a failed reading
    // gives false.
    bool hidden = false;
    const bool ok = withBox(title("Masque"), [&] {
        requireWord(w);
        word::Font font = w.Selection().Font();
        if (masquer)
            font.setHidden(*masquer != 0 ? word::wdTrue : word::wdFalse);
        else
            hidden = font.Hidden() != word::wdFalse;   // partly hidden counts as hidden
    });
    return masquer ? ok : (ok && hidden);
}

bool GWORD::W_MotDroite(WordApp& w, const Optional& etendre)
{
    return silently([&] {
        requireWord(w);
        // The presence of etendre decides here, not its value: passing 0 still extends, unlike in
        // W_CarDroite. To move without selecting, the argument must be left out.
        w.Selection().MoveRight(word::wdWord, 1, etendre ? word::wdExtend : word::wdMove);
    });
}

bool GWORD::W_EditionColler(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        // Pasting into the range of the selection replaces the text that is selected.
        w.Selection().Range().Paste();
    });
}

bool GWORD::W_EditionCopier(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        w.Selection().Range().Copy();
    });
}

bool GWORD::W_EditionCouper(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        w.Selection().Range().Cut();
    });
}

bool GWORD::W_DebutDocument(WordApp& w)
{
    return withBox(title("DebutDocument"), [&] {
        requireWord(w);
        w.Selection().HomeKey(word::wdStory, word::wdMove);
    });
}

void GWORD::W_AtteindreNoteBasPgSuiv(WordApp& w)
{
    // No wrapper here or in W_DebutLigne: a missing Word or an error from the move reaches the
    // caller as an exception.
    requireWord(w);
    w.Selection().GoTo(word::wdGoToFootnote, word::wdGoToNext);
}

void GWORD::W_DebutLigne(WordApp& w)
{
    requireWord(w);
    w.Selection().HomeKey(word::wdLine, word::wdMove);
}

bool GWORD::W_EditionAtteindre(WordApp& w, const QString& nomSignet)
{
    // A bookmark that does not exist makes Word raise an error, which ends here as false without a
    // box.
    bool selected = silently([&] {
        requireWord(w);
        w.ActiveDocument().Bookmarks().Item(nomSignet).Select();
    });
    if (!selected)
        return false;
    // The page view reports its own failure under its own title.
    W_AffichagePage(w);
    // True even when the page view failed, because the bookmark is selected by then.
    return true;
}

bool GWORD::W_Existe_Tableau(WordApp& w)
{
    // Throws when Word is not set. The table commands call it inside their own wrapper, which
    // settles whether the user sees a box or the command just returns false.
    return hasTable(w);
}

bool GWORD::W_PhraseDroite(WordApp&, const QVariant&, const QVariant&)
{
    return false;
}

bool GWORD::W_TableauInsererLigne(WordApp& w, const Optional&)
{
    return silently([&] {
        requireWord(w);
        w.Selection().InsertRows(1);
    });
}

bool GWORD::W_CellulePrec(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        w.Selection().MoveLeft(word::wdCell);
    });
}

bool GWORD::W_CelluleSuiv(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        w.Selection().MoveRight(word::wdCell);
    });
}

qint32 GWORD::W_TABLEAU_NBCOL(WordApp&, const QVariant&)
{
    return 0;
}

bool GWORD::W_TABLEAU_ADDLIGNE(WordApp&, const QVariant&)
{
    return false;
}

bool GWORD::W_Signet_TrierPar_Pos(WordApp&)
{
    return false;
}

bool GWORD::W_Signet_TrierPar_Nom(WordApp&)
{
    return false;
}

bool GWORD::W_Signet_SUPPRIME(WordApp&, const QVariant&)
{
    return false;
}

bool GWORD::W_DebutColonneTableau(WordApp& w)
{
    return withBox(title("W_DebutColonneTableau"), [&] {
        if (W_Existe_Tableau(w))
            w.Selection().StartOf(word::wdColumn, word::wdMove);
    });
}

bool GWORD::W_DebutLigneTableau(WordApp& w)
{
    return withBox(title("W_DebutLigneTableau"), [&] {
        requireWord(w);
        w.Selection().StartOf(word::wdRow, word::wdMove);
    });
}

bool GWORD::W_EditionAtteindreTableau(WordApp& w)
{
    return withBox(title("EditionAtteindreTableau"), [&] {
        if (W_Existe_Tableau(w))
            w.Selection().GoTo(word::wdGoToTable, word::wdGoToNext, 1, QString());
    });
}

void GWORD::W_EditionSignet(WordApp& w, const QString& nomSignet)
{
    requireWord(w);
    word::Document doc = w.ActiveDocument();
    // Word moves an existing bookmark when one is added under the same name. Asking for a free
    // name first keeps earlier sub-totals in place: with STOT3 taken, the new one becomes STOT4.
    // Names of another form are passed through and do move.
    doc.Bookmarks().Add(freeSubtotalBookmarkName(doc, nomSignet));
}

bool GWORD::W_TableauSupprimerCellules(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        w.Selection().Cells().Delete(word::wdDeleteCellsShiftLeft);
    });
}

bool GWORD::W_TableauSelectionnerLigne(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        w.Selection().SelectRow();
    });
}

bool GWORD::W_TableauLargeurColonne(WordApp& w)
{
    return silently([&] {
        requireWord(w);
        word::Cells cells = w.Selection().Cells();
        // Row heights are set to automatic before the widths are fitted, so that rows can grow
        // when a narrower column wraps its text.
        cells.setHeightRule(word::wdRowHeightAuto);
        cells.AutoFit();
    });
}

// More than a test: a bookmark that is found also becomes the selection and the window goes to
// page view. Callers rely on true meaning that the bookmark exists, since the result of the move
// itself is not looked at.
bool GWORD::W_Existe_Signet(WordApp& w, const QString& nomSignet)
{
    bool exists = false;
    const bool ok = silently([&] {
        // W_SignetExistant records the name again, which finds the row already there. That call
        // also has its own box, so a Word failure during the test is shown even though this body
        // runs silently.
        Enreg_Signet(nomSignet);
        if (W_SignetExistant(w, nomSignet)) {
            W_EditionAtteindre(w, nomSignet);
            exists = true;
        }
    });
    return ok && exists;
}

QVariant GWORD::W_SelInfo(WordApp& w, int typeInfo)
{
    // No wrapper: the caller gets Word's raw value for typeInfo, or the exception.
    requireWord(w);
    return w.Selection().Information(typeInfo);
}

bool GWORD::W_SignetExistant(WordApp& w, const QString& nomSignet)
{
    bool exists = false;
    const bool ok = withBox(title("SignetExistant"), [&] {
        // Recorded before Word is checked and before the bookmark is looked up, so the log also
        // holds names that the document lacks.
        Enreg_Signet(nomSignet);
        requireWord(w);
        exists = w.ActiveDocument().Bookmarks().Exists(nomSignet);
    });
    return ok && exists;
}

// Of the optional values, taille, souligne, nomPolice and gras are applied, and the unnamed ones
// are accepted without effect. A value left out leaves that property of the selection unchanged.
bool GWORD::W_FormatCaracteres(WordApp& w, const Optional& taille, const Optional& souligne,
                               const Optional&, const Optional&, const Optional&, const Optional&,
                               const Optional&, const Optional&, const Optional&, const Optional&,
                               const Optional&, const Optional&, const Optional&, const Optional&,
                               const Optional&, const Optional& nomPolice, const Optional& gras,
                               const Optional&)
{
    return withBox(title("FormatCaracteres"), [&] {
        requireWord(w);
        word::Font font = w.Selection().Font();
        if (taille)
            font.setSize(taille->toDouble());
        // Given but not equal to 1 means off, so 0 removes an underline; the same rule holds for
        // gras below.
        if (souligne)
            font.setUnderline(isOne(*souligne) ? word::wdUnderlineSingle : word::wdUnderlineNone);
        if (nomPolice)
            font.setName(nomPolice->toString());
        if (gras)
            font.setBold(isOne(*gras) ? word::wdTrue : word::wdFalse);
    });
}

bool GWORD::W_ParaVersBas(WordApp& w, int nombre, int etendre)
{
    return withBox(title("ParaVersBas"), [&] {
        requireWord(w);
        w.Selection().MoveDown(word::wdParagraph, nombre, moveOrExtend(etendre));
    });
}

bool GWORD::W_TableauSelectionnerTableau(WordApp& w)
{
    return silently([&] {
        // The test looks at the whole document, but Item(1) is the first table the selection
        // touches. With the cursor outside any table Word raises an error, and the result is
        // false.
        if (W_Existe_Tableau(w))
            w.Selection().Tables().Item(1).Select();
    });
}

QString GWORD::W_LitSignet(WordApp& w, const QString& nomSignet)
{
    QString text;
    withBox(title("LitSignet"), [&] {
        requireWord(w);
        // An unknown bookmark is a Word error: the user sees it in the box and the caller gets an
        // empty text.
        text = w.ActiveDocument().Bookmarks().Item(nomSignet).Range().Text();
    });
    return text;
}

// ---------------------------------------------------------------------------------------------

QString modeleDeBase(const QString& baseModele) { return findModel(baseModele); }

// Returns the name itself unless it is a numbered sub-total already present in the document; then
// it counts upward to the first free number. With STOT3 and STOT4 taken, STOT3 gives STOT5.
QString freeSubtotalBookmarkName(const word::Document& doc, const QString& name)
{
    // "STOTPLUS" is tried first: a titled sub-total keeps its longer prefix.
    static const QRegularExpression subtotal(QStringLiteral("^(STOTPLUS|STOT)([0-9]+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = subtotal.match(name);
    if (!m.hasMatch())
        return name;
    const word::Bookmarks marks = doc.Bookmarks();
    // A free name is returned untouched, leading zeros included: STOT007 stays as it is when free,
    // but becomes STOT8 when taken, because the number is rewritten.
    if (!marks.Exists(name))
        return name;
    const QString prefix = m.captured(1);
    bool ok = false;
    qulonglong number = m.captured(2).toULongLong(&ok);
    // Digits too long for 64 bits do not convert; the count then starts over and tries 1 first.
    if (!ok)
        number = 0;
    QString candidate;
    // Ends because a document holds a finite number of bookmarks while the number rises at each
    // turn.
    do {
        ++number;
        candidate = prefix + QString::number(number);
    } while (marks.Exists(candidate));
    return candidate;
}

// ---------------------------------------------------------------------------------------------
// Module G_WORD

GWORD& Gl_Word()
{
    // The object is not made on demand, because its settings come from the caller of createGlWord.
    // Code that may run earlier should ask hasGlWord first.
    if (!slot())
        throw std::logic_error("The Word command object Gl_Word is not created yet");
    return *slot();
}

bool hasGlWord()
{
    return slot() != nullptr;
}

void createGlWord(GWORD::Settings settings)
{
    // The new object is built before the old one is destroyed, and destroying the old one closes
    // its log. A reference obtained earlier from Gl_Word is no longer valid after this call, nor
    // after releaseGlWord.
    slot() = std::make_unique<GWORD>(std::move(settings));
}

void releaseGlWord()
{
    slot().reset();
}

void Word_Rapide()
{
    // hasGlWord is tested first because Gl_Word throws when no object has been created.
    if (!hasGlWord() || !Gl_Word().WordRapide())
        return;
    // Quick mode is on, but its F10 was a key for Word's own window: sent to the program's focused
    // window it would run that window's F10 command instead. Nothing is sent.
}

}  // namespace G_WORD
