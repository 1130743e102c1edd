// The Word command object: the one way the composition, the pro-forma invoice and the dossier
// windows drive the word processor. Each operation carries out one Word command on the Word
// application object that the calling window holds and passes in (by reference: W_CreationObjet
// stores a newly started Word into it); the object itself holds no reference to Word.
//
// What an operation does when Word fails is fixed operation by operation:
//  - box: Word's error description in a message box with OK alone, titled "Erreur Word (...)"
//    (shown as it stands, never translated); the operation then returns false, or an empty value;
//  - silent: the operation ends without a message and returns false, or an empty value;
//  - not trapped: the word::Error reaches the caller.
// A default-constructed word::Application is "Nothing": an operation on it fails as a Word call on
// an object that was never set.
//
// The bookmark log: every bookmark test (W_SignetExistant, W_Existe_Signet) records the triple
// (application number, name of the program's active window, bookmark name) once in table TSIGNETS of
// the database c:\muraldis\SIGNETS.MDB, only when that file exists; the program never creates it.
//
// The module G_WORD holds the program's one object, Gl_Word: created by the start-up (creating it
// starts no office), released when the main window closes.
#pragma once

#include "platform/db/db.h"
#include "platform/word/word.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace G_WORD {

// The Word application object a window holds (Obj_Word).
using WordApp = word::Application;
// An optional argument: std::nullopt when the caller leaves it out, which several operations tell
// apart from any value.
using Optional = std::optional<QVariant>;

class GWORD {
public:
    struct Settings {
        // The program's application number in the suite, recorded in the bookmark log.
        qint16 Num_Appli = 4;
        // The bookmark log, as the suite names it (mapped to a local file at each use).
        QString bookmarkLogPath = QStringLiteral("c:\\muraldis\\SIGNETS.MDB");
        // The general parameters' quick-mode switch (Gl_WordRapide), read at each Word_Rapide.
        std::function<bool()> wordRapide;
        // Name of the program's active window; default: the objectName of Qt's active window, or of
        // the program's window active last while another program (Word) is in front.
        std::function<QString()> activeWindowName;
    };

    GWORD();
    explicit GWORD(Settings settings);
    ~GWORD();
    GWORD(const GWORD&) = delete;
    GWORD& operator=(const GWORD&) = delete;

    const Settings& settings() const { return settings_; }
    // The quick-mode switch as the general parameters set it.
    bool WordRapide() const;

    // --- Bookmark log ------------------------------------------------------------------------
    void Enreg_Signet(const QString& nomSignet);

    // --- Application, windows, files and views -----------------------------------------------
    bool W_CreationObjet(WordApp& w);                                  // box "Creation_Objet"
    bool W_FenAppAfficher(WordApp& w);                                 // silent
    bool W_FenAppRestauration(WordApp& w);                             // silent
    bool W_Fermer(WordApp& w);                                         // silent
    // Saves the active document under Chemin; a failed save is reported (box
    // "Erreur Word (FichierEnregistrerSous)") and gives false: every quote text goes through here.
    bool W_FichierEnregistrerSous(WordApp& w, const QString& chemin);
    bool W_AffichageNotesBasPg(WordApp& w);                            // silent
    bool W_FichierEnregistrer(WordApp& w);                             // box
    bool W_FichierOuvrir(WordApp& w, const QString& chemin);           // box
    bool W_FichierOuvrirRO(WordApp& w, const QString& chemin);         // box "FichierOuvrir"
    bool W_FenAppDeplacement(WordApp& w, const QString& tache, double gauche, double haut);  // silent
    // Without the flag: whether the header is shown; with it: shows the header of the current
    // page (true) or goes back to the main text (false).
    bool W_AffichageEntete(WordApp& w, std::optional<int> afficher = std::nullopt);  // box
    // Mode 2 closes the active document without saving; any other mode does nothing. On an error,
    // "Evitez de fermer Word vous même avant de quitter" under the program's title.
    bool W_FichierFermer(WordApp& w, int mode);
    bool W_AffichageEntetePiedPgPrec(WordApp& w);                      // silent
    bool W_AffichagePage(WordApp& w);                                  // box
    bool W_AffichageRegle(WordApp& w, std::optional<int> afficher = std::nullopt);  // box
    void W_ChDir(WordApp& w, const QString& dossier);                  // not trapped
    bool W_AffichageEntetePiedPgSuiv(WordApp& w);                      // silent
    void W_AffichagePiedPage(WordApp& w);                              // not trapped
    bool W_EstDocModifie(WordApp& w);                                  // silent (false)
    bool W_Quit(WordApp& w);                                           // silent
    bool W_FenAppDimension(WordApp& w, const QString& tache, double largeur, double hauteur);  // silent
    bool W_FenDocAgrandissement(WordApp& w, int etat);                 // silent
    // A blank document without a base; else a document on the first of base + ".dot", ".dotm",
    // ".dotx" that exists (names matched without regard to case); false when none exists.
    bool W_FichierNouveau(WordApp& w, const std::optional<QString>& baseModele = std::nullopt);  // box

    // --- Moves, text, bookmarks, tables, character format ------------------------------------
    bool W_CarDroite(WordApp& w, int nombre, int etendre);             // box
    bool W_CarGauche(WordApp& w, int nombre, int etendre);             // box
    bool W_FinDocument(WordApp& w, std::optional<int> etendre = std::nullopt);  // box
    bool W_FinLigneTableau(WordApp& w);                                // silent
    bool W_FinColonneTableau(WordApp& w);                              // silent
    bool W_Insertion(WordApp& w, const QString& texte);                // box
    bool W_LigneVersBas(WordApp& w);                                   // box
    QVariant W_LitPosDebSel(WordApp& w);                               // box; empty on error
    QVariant W_LitPosFinSel(WordApp& w);                               // box; empty on error
    QString W_LitTexte(WordApp& w);                                    // box "LitTexte"
    QString W_LitTexte_OLD(WordApp& w, int debut, int fin);            // box "LitTexte"
    // Without the flag: whether the selection is hidden (mixed counts as hidden); with it: hides
    // or shows the selection (or the text about to be typed).
    bool W_Masque(WordApp& w, std::optional<int> masquer = std::nullopt);  // box
    bool W_MotDroite(WordApp& w, const Optional& etendre = std::nullopt);  // silent
    bool W_EditionColler(WordApp& w);                                  // silent
    bool W_EditionCopier(WordApp& w);                                  // silent
    bool W_EditionCouper(WordApp& w);                                  // silent
    bool W_DebutDocument(WordApp& w);                                  // box
    void W_AtteindreNoteBasPgSuiv(WordApp& w);                         // not trapped
    void W_DebutLigne(WordApp& w);                                     // not trapped
    bool W_EditionAtteindre(WordApp& w, const QString& nomSignet);     // silent
    bool W_Existe_Tableau(WordApp& w);                                 // not trapped
    bool W_PhraseDroite(WordApp& w, const QVariant& a = {}, const QVariant& b = {});  // empty
    bool W_TableauInsererLigne(WordApp& w, const Optional& inutilise = std::nullopt);  // silent
    bool W_CellulePrec(WordApp& w);                                    // silent
    bool W_CelluleSuiv(WordApp& w);                                    // silent
    qint32 W_TABLEAU_NBCOL(WordApp& w, const QVariant& a = {});       // empty
    bool W_TABLEAU_ADDLIGNE(WordApp& w, const QVariant& a = {});       // empty
    bool W_Signet_TrierPar_Pos(WordApp& w);                            // empty
    bool W_Signet_TrierPar_Nom(WordApp& w);                            // empty
    bool W_Signet_SUPPRIME(WordApp& w, const QVariant& a = {});        // empty
    bool W_DebutColonneTableau(WordApp& w);                            // box
    bool W_DebutLigneTableau(WordApp& w);                              // box
    bool W_EditionAtteindreTableau(WordApp& w);                        // box
    // Adds the bookmark over the selection (an existing one of that name moves there). A
    // sub-total bookmark ("STOT"/"STOTPLUS" and digits) never takes the name of an existing one:
    // the number is raised until the name is free. Not trapped: a name Word refuses reaches the
    // caller.
    void W_EditionSignet(WordApp& w, const QString& nomSignet);
    bool W_TableauSupprimerCellules(WordApp& w);                       // silent
    bool W_TableauSelectionnerLigne(WordApp& w);                       // silent
    bool W_TableauLargeurColonne(WordApp& w);                          // silent
    bool W_Existe_Signet(WordApp& w, const QString& nomSignet);        // silent (false)
    QVariant W_SelInfo(WordApp& w, int typeInfo);                      // not trapped
    bool W_SignetExistant(WordApp& w, const QString& nomSignet);       // box
    // Of the eighteen optional arguments, the 1st (size in points), 2nd (underline: 1 on, any
    // other value off), 16th (font name) and 17th (bold: 1 on, any other value off) are applied
    // to the selection, each only when given.
    bool W_FormatCaracteres(WordApp& w, const Optional& taille = std::nullopt,
                            const Optional& souligne = std::nullopt, const Optional& a3 = std::nullopt,
                            const Optional& a4 = std::nullopt, const Optional& a5 = std::nullopt,
                            const Optional& a6 = std::nullopt, const Optional& a7 = std::nullopt,
                            const Optional& a8 = std::nullopt, const Optional& a9 = std::nullopt,
                            const Optional& a10 = std::nullopt, const Optional& a11 = std::nullopt,
                            const Optional& a12 = std::nullopt, const Optional& a13 = std::nullopt,
                            const Optional& a14 = std::nullopt, const Optional& a15 = std::nullopt,
                            const Optional& nomPolice = std::nullopt,
                            const Optional& gras = std::nullopt,
                            const Optional& a18 = std::nullopt);       // box
    bool W_ParaVersBas(WordApp& w, int nombre, int etendre);           // box
    bool W_TableauSelectionnerTableau(WordApp& w);                     // silent
    QString W_LitSignet(WordApp& w, const QString& nomSignet);         // box

private:
    void switchToPageView(WordApp& w);
    QString activeWindowName() const;

    Settings settings_;
    db::DatabasePtr logDatabase_;      // the bookmark log, once opened
    db::RecordsetPtr logTable_;        // TSIGNETS, opened again at each logging
};

// A sub-total bookmark name (prefix "STOT" or "STOTPLUS" followed by digits) that no bookmark of
// Doc holds yet: the name itself when it is free, else the same prefix with the number raised
// until it is. Any other name comes back unchanged.
QString freeSubtotalBookmarkName(const word::Document& doc, const QString& name);

// The model W_FichierNouveau would open for a base: the first of base + ".dot", ".dotm", ".dotx"
// that exists (a local path); empty when none exists.
QString modeleDeBase(const QString& baseModele);

// --- Module G_WORD -------------------------------------------------------------------------

// The program's one Word command object. Throws std::logic_error before createGlWord.
GWORD& Gl_Word();
bool hasGlWord();
// Start-up: Gl_Word receives a new object (no office is started).
void createGlWord(GWORD::Settings settings = {});
// Main window closing: the object is released (the bookmark log is closed).
void releaseGlWord();

// The quick-mode keystroke. The F10 it stood for was meant for Word's window; keys reach only the
// program's own windows, where F10 runs the focused window's command (the dossier window would
// save a version), so nothing is sent, whatever the switch says.
void Word_Rapide();

}  // namespace G_WORD
