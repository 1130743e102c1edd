// The composition window FCOMPO: where a quote text (version mode, launched from the dossier
// window FDEV) or a quote type's Word model (model mode, launched from the quote-type window FTYP)
// is composed. The word processor shows the document in the band of the screen above the window;
// the window holds the lists, the entry line and the commands.
//
// This file holds the window as a whole: its state, its loading with the opening of the document
// (EditerDevis: the text, a copy of the dossier's latest earlier text, or the type's model), the
// header of the quote and of its continuation pages, the column map of the model table, the save
// command and the closing with its save question.
//
// The window is made with the window that launched it, a copy of the quote context and the quote's
// header that window read from its own controls (app/context.h), and the way back by which that
// window applies what the composition gives: the amount and hours of a totalisation, and at the
// closing the tariff modes the user changed. It reads nothing else of the launching window.
//
// The composition keeps its own document from the moment it opened or created it: the save and the
// closing act on that document only, whatever document the user made active in the word
// processor. When the document is gone (closed by the user, or the word processor stopped), the
// composition says so once, offers to reopen the last saved text, and writes nothing anywhere.
//
// While a text is composed, a lock beside it (TextLock) keeps other workstations from composing or
// saving it.
#pragma once

#include "composition/lines.h"
#include "composition/recalcul.h"
#include "composition/feuille_nomenclature.h"
#include "composition/textlock.h"
#include "composition/workbook_import.h"
#include "app/context.h"
#include "articles/creation.h"
#include "gword/G_WORD.h"
#include "platform/db/db.h"
#include "platform/excel/excel.h"
#include "platform/word/word.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QLabel;
class QListWidget;

namespace ui {
class BoundGrid;
class DataSource;
class RowFill;
}  // namespace ui

namespace composition {

using Contexte = app::ContexteDevis;

// The known column codes of the model table, in their search order.
const QStringList& codesColonnes();
// The codes that have a column number of their own (Col_CODART ... Col_TXTVA).
const QStringList& codesAvecNumero();

// The quote number of a version: the company, the five digits of the dossier and the two of the
// version taken from the text's name ("ABC" and "00042_03.ABC" give "ABC00042-03").
QString numeroDevis(const QString& soc, const QString& fichier);

// The address lines of the header: the filled lines of the three, the postcode line (postcode,
// three blanks, town), the country line when a country is given, then single blanks up to the
// fourth line. Entry k-1 goes into ADRk.
QStringList lignesAdresse(const QString& adr1, const QString& adr2, const QString& adr3, const QString& codp,
                          const QString& ville, const QString& libellePays);

// Its public part is what the entry, the launching windows and the composition's tests drive: the
// commands a user gives, the controls they act on and the state they check. Everything else is
// the window's own.
class FCOMPO : public QWidget {
    Q_OBJECT
public:
    FCOMPO(QWidget* caller, const Contexte& ctx, const app::EnteteDevis& entete = {}, app::AppliqueRetour retour = {},
           QWidget* parent = nullptr);
    ~FCOMPO() override;

    // --- quote context (the composition's own copy) -----------------------------------------
    QPointer<QWidget> Form_Compo;   // the launching window, FDEV or FTYP
    Contexte ctx;
    double Dev_TauxMOCli = 0;       // the customer's own hourly labour rate, 0 when none
    bool modeModele() const;

    // --- form state ------------------------------------------------------------------------
    int Marge_Droite = 0;
    bool Fl_Init = false;
    G_WORD::WordApp Obj_Word;
    word::Document Doc_Compo;       // the document composed, kept from its opening or creation
    QString Nom_Document;
    QString Num_Devis, Dat_Devis;
    QString Nom_Classeur;
    excel::Application Gl_Excel;    // the workbook link's Excel, when it opened one
    QStringList Tab_Colonnes{QString()};
    int Nb_Colonnes = 0;
    std::map<QString, int> Col;     // Col_CODART ... Col_TXTVA by code; 0 when absent
    int col(const QString& code) const;
    double Ajust_Val1 = 0;
    int Mode_Ajust = 0;
    int Niv_MaxDet = 0, Niv_MaxPrix = 0;
    bool Fl_PremActiv = false;
    QString Tar_Mat, Tar_MO;
    QString Type_Feuille;
    bool Fl_DescrHT = false, Fl_DescrTHT = false;
    // The hand-over with the article and tariff creation windows and the code composition window,
    // shared with them for the program's run.
    QString& Code_Arti = articles::creation().Code_Arti;
    bool& Fl_ArtiCree = articles::creation().Fl_ArtiCree;
    bool& Fl_CreaArti = articles::creation().Fl_CreaArti;

    // --- entry line loading (the lists, the code field, the insertions and the imports) -------
    db::RecordsetPtr RS_Arti;       // kept stock articles of the stock product, indexed on the code
    // The lists hand their picks over through these three (virtual: the lists' tests watch them).
    // Stands RS_Arti on an article code; true when that article exists.
    virtual bool Posit_Arti(const QVariant& code);
    // Loads the stock article RS_Arti stands on into the entry line (gross prices).
    virtual void Init_Arti();
    // Loads row `row` of the tariff list into the entry line (gross prices).
    virtual void Init_TTRF(int row);
    // The value of field `field` (a field name of the tariff table) of row `row` of the tariff
    // list, as the list shows it; Null when the list has no such row or field.
    QVariant valeurTarif(int row, const QString& field) const;

    // --- the entry line (its fields, keys, code lookup, quantity bands, floor price) ----------
    QLineEdit *CTX_TYPE = nullptr, *CTX_TPRO_PU_Bis = nullptr, *CTX_PDR = nullptr, *CTX_CODFOURN = nullptr,
              *CTX_POIDS = nullptr, *CTX_USER1 = nullptr, *CTX_USER2 = nullptr, *CTX_USER3 = nullptr,
              *CTX_USER4 = nullptr, *CTX_REMPL = nullptr, *CTX_CLREM = nullptr, *CTX_TPRO_DESCR = nullptr,
              *CTX_TPRO_DESCR2 = nullptr;
    QCheckBox* CHK_PasDeRemise = nullptr;
    QLabel *CTL_ChoixPrix = nullptr;
    QPushButton* Cmd_Annule = nullptr;
    void CTX_CODART_GotFocus();
    void CTX_CODART_LostFocus();
    void CTX_QTE_LostFocus();
    void CTX_TPRO_PU_GotFocus();
    void CTX_TPRO_PU_LostFocus();
    // F4 in the price: the unit price and the alternative price change places.
    void Echange_Prix();
    void Cmd_Annule_Click();
    // At each activation: a row created in a creation window comes into the entry line, a code
    // composed (or a family code handed back) goes into the code field.
    void Reprise_Creation();
    // Where Init_TTRF and the tariff lookup read the tariff list; valeurTarif when unset.
    std::function<QVariant(int row, const QString& field)> lecteurTarifs;
    // The first row of the tariff list whose supplier reference is Reference; -1 when none.
    int chercheTarif(const QString& reference) const;

    // --- controls ----------------------------------------------------------------------------
    QTabWidget* SST_PROD = nullptr;
    QWidget* Frm_boutons_BarreBas = nullptr;

    // --- the lists: options (tab 0), stock articles (1), labour sections (2), tariffs (3) -----
    // (FCOMPO_lists.cpp)
    ui::DataSource *DBD_PRO = nullptr, *DBD_TARTI = nullptr, *DBD_TSEC = nullptr, *DBD_TTRF = nullptr;
    ui::BoundGrid *DBG_PRO = nullptr, *DBG_ARTI = nullptr, *DBG_TSEC = nullptr, *DBG_TTRF = nullptr;
    QWidget *Pic_Boutons_ListeArti = nullptr, *Pic_boutons_ListeTTRF = nullptr;
    QLineEdit *CTX_BufferArti = nullptr, *CTX_BufferTTRF = nullptr;
    std::array<QPushButton*, 4> Cmd_Op_ListeArti{}, Cmd_Op_ListeNonRef{};
    QPushButton *Cmd_RazBufferArti = nullptr, *Cmd_Images = nullptr;
    QLabel* CTL_Descr = nullptr;
    // The list set-up of the window's loading: bindings, headers, tabs available.
    void Init_Listes();
    // The first activation: the article tab when the stock is there, else the first tab available.
    void Premiere_Activation_Listes();
    void Cmd_Images_Click();
    void DBG_ARTI_DblClick(int col, int row);
    QPushButton *Cmd_Bas = nullptr, *Cmd_Tableau = nullptr, *Cmd_Calc = nullptr, *Cmd_Options = nullptr,
                *Cmd_Renta = nullptr, *Cmd_Masque = nullptr, *Cmd_Excel = nullptr,
                *Cmd_Haut = nullptr;
    QMenu* M_RECALC = nullptr;
    QAction *M_RECALCSIMPLE = nullptr, *M_AJUSTCOEF = nullptr, *M_MAJO = nullptr, *M_MAJLIBART = nullptr,
            *M_Insert_STOT = nullptr;
    std::array<QRadioButton*, 3> BXO_PrixMat{};
    std::array<QRadioButton*, 2> BXO_PrixMO{};
    QLineEdit *CTX_CODART = nullptr, *CTX_TPRO_LIB = nullptr, *CTX_QTE = nullptr, *CTX_UNITE = nullptr,
              *CTX_TPRO_PU = nullptr, *CTX_TXTVA = nullptr;
    QGroupBox *Frm_Excel = nullptr, *Frm_renta = nullptr, *Frm_Message = nullptr;

    // --- operations --------------------------------------------------------------------------
    void Form_Load();
    void Form_Activate();
    // The closing; false keeps the window open (the user cancelled the save question).
    bool Form_Unload();
    void Cmd_Update_Click();
    void Cmd_Close_Click();
    void Maj_PagesSuite();
    // Before the program ends: the closing with its save question; false when the user keeps
    // working.
    bool closeBeforeEnd();

    // The document composed is still open in the word processor.
    bool documentPresent() const;
    // Looks at the document now (the watch does it twice a second): when it has gone, says so once
    // and offers to reopen the last saved text.
    void Surveille_Document();

    // --- the workbook link: the Excel panel, the dossier's quote workbook, its sheets ----------
    // (FCOMPO_excel.cpp) The panel Frm_Excel lies over the window's top-left corner when shown.
    QPushButton *Cmd_FermerSheets = nullptr, *Cmd_InsExcel = nullptr;
    QGroupBox *FRM_INSEXCEL = nullptr, *FRM_SHEETS = nullptr;
    std::array<QRadioButton*, 5> BXO_TypFeuille{};
    QLabel *CTL_FICXLS = nullptr, *CTL_PathXLT = nullptr, *CTL_SHEETS = nullptr;
    QListWidget *BXL_FICXLS = nullptr, *BXL_SHEETS = nullptr;
    QString& Typ_Feuille = Type_Feuille;   // presentation type of the import: X, A, B, C or M
    int Num_Feuille = 0;                   // list position of the sheet chosen
    bool Fl_NouveauClasseur = false;       // the workbook was just made from its template
    // Opens the panel (Cmd_Excel, F9): the templates of the Excel folder.
    void Calc_EXCEL();
    void BXL_FICXLS_DblClick();
    void BXL_SHEETS_DblClick();
    void Cmd_FermerSheets_Click();
    // The quote workbook's name for the template entry: "<entry>_<company><dossier>.xls".
    QString classeurDevis(const QString& entree) const;

    // --- the line engine: line writer, insertion commands, positions, cell reading, panels ---
    // (FCOMPO_lines.cpp, FCOMPO_options.cpp; the cell format itself in composition/lines.h)
    // F6 / Cmd_Haut: the entry line above the row that holds the caret (or into it when empty).
    void Insert_Arti();
    // F5 / Cmd_Bas: the entry line at the end of the caret's table, an option line at OPTIONS.
    void AjoutFin_Arti();
    void Sauve_Position();      // WPOS at the start of the caret's line
    void Restaure_Position();   // back to WPOS, which goes
    void Retour_SAVEPOS();      // back to SAVEPOS when the text holds it
    bool Ligne_Vide();          // the second cell of the caret's row holds only blanks
    bool Tableau_Vide();        // no cell of the caret's table holds anything but blanks
    QString Lit_Selection();    // the selection's text, blanks trimmed
    void Posit_FinTableau();    // the last row of the caret's table, an empty one added when needed
    // The text of cell (ligne, colonne) of the caret's table without its end mark; "" on failure.
    QString Lit_Cellule(int ligne, int colonne);
    int Rech_Colonne(const QString& code) const;
    bool Existe_Arti_Tableau(const QString& code);
    void Maj_ligne(double quantite);
    // The options panel (F11) and the profitability panel (F12).
    QGroupBox *Frm_options = nullptr, *Frm_opt_descr = nullptr;
    QPushButton *Cmd_Fermer_Options = nullptr, *CMD_Mask_Niv = nullptr, *Cmd_FermerRenta = nullptr;
    QCheckBox *BXK_QTE = nullptr, *BXK_PRIX = nullptr;
    QLineEdit *CTX_MaxNivDet = nullptr, *CTX_MaxNivPrix = nullptr;
    QCheckBox *BXK_DART1A = nullptr, *BXK_TRF1 = nullptr, *BXK_MskET1 = nullptr;
    QCheckBox *BXK_DART1A_HT = nullptr, *BXK_DART2A_HT = nullptr, *BXK_MskHT1 = nullptr;
    QCheckBox *BXK_LibEnTitre = nullptr, *BXK_TitreEnGras = nullptr;
    QLineEdit* CTX_TitreCorps = nullptr;
    QLineEdit *CTX_PDRMAT = nullptr, *CTX_PDRTOT = nullptr, *CTX_MARGE = nullptr, *CTX_PCMARGE = nullptr,
              *CTX_TotHeu = nullptr;
    void Affiche_Options();
    void Affiche_Renta();
    void Cmd_Fermer_Options_Click();
    void BXO_PrixMat_Click(int Index);
    void BXO_PrixMO_Click(int Index);
    void CTX_MaxNiv_LostFocus();
    // Niv_MaxDet and Niv_MaxPrix from the level fields (32 when empty); a level that is not a
    // number raises services::ConversionError.
    void Init_Niveaux();
    // "Appliquer": the print masking (masquage_sur_options); tests put their own in its place.
    std::function<void()> appliquerMasquage;
    // A message over the text: the window shown first, the text's application active after it.
    void messageCompo(const QString& texte);
    // The continuation header already holds what Maj_PagesSuite would write.
    bool enteteSuiteAJour();
    // The window at the bottom of the work area, as wide as the screen allows.
    void placeWindow();
    // --- the totalisation: "Totalisation" and the markup of the net total (FCOMPO_totals.cpp) ----
    // (The profitability frame's fields CTX_PDRMAT... belong to the panels above.)
    // The price adjustments' phases of a run (the adjustment of the work lines in modes 1 and 3,
    // the roll-up of made articles); unset, a run has none.
    std::function<void(Recalcul&)> fabriquesRecalcul;
    // The recalculation of the whole text in the adjustment mode Mode_Ajust; the adjustment is
    // cleared when it ends, however it ends.
    void recalcul();
    void M_RECALCSIMPLE_Click();
    void M_MAJO_Click();
    // --- tables and sub-totals of the quote text (FCOMPO_tables.cpp) ---------------------------
    // The pop-up menu TABLEAUX of Cmd_Tableau: new table, split, simple and titled sub-totals.
    QMenu* M_TABLEAUX = nullptr;
    QAction *M_Ajout_Tab = nullptr, *M_SplitTab = nullptr;
    // A new empty article table at the cursor (outside a table), or split off the end of the
    // cursor's table (inside one). Failures reach the caller.
    void Ajout_Tableau();
    // The cursor's table split at the cursor's row.
    void SplitTab();
    // Number of the document table that holds the selection; the number of tables + 1 outside.
    int Num_Tableau();
    // Sub-totals: the simple one after the cursor's table, the titled one over the tables since
    // the previous titled one (its title asked), Cree_STOT calling InsertSTOT.
    void InsertSTOT();
    bool InsertSTOT_Plus();
    // Every sub-total row of a kind split off as a table of its own, their positions recorded
    // (the keys Information(10) and (1) of the word layer give); the number of rows.
    int Separe_STOT();
    int Separe_STOTPLUS();
    // Whether a position (Information(10), Information(1)) is that of a recorded sub-total row.
    bool Est_Ligne_STOT(const int& ligne, const int& page) const;
    bool Est_Ligne_STOTPLUS(const int& ligne, const int& page) const;
    // Removes every sub-total table (simple and titled) with the empty paragraph its split made.
    void Supprime_STOT();
    // A sub-total table, known by its bookmark, whichever its kind.
    static bool estTableauSousTotal(const word::Table& table);
    // Where the next line of a decomposition goes: the row, in its table, and whether it is the
    // prepared row of the head line.
    // Rows are made ahead in one go for the lines still to come (a row made alone costs about
    // what many made together do); those left over at the end go.
    struct PlaceDecomp {
        word::Table table;
        int ligne = 0;
        bool tete = true;
        int lignes = 0;       // rows of the table
        int reservees = 0;    // empty rows made ahead, from `ligne` on
        int suite = 0;        // lines of the walk after the one being written
    };
    // --- activation, keys and menus, print masking (FCOMPO_activation.cpp, FCOMPO_keys.cpp,
    //     FCOMPO_masking.cpp) ----------------------------------------------------------------
    // The top strip of picture buttons (Cmd_Insert is the insertion above the cursor) and the
    // table menu, shown by Cmd_Tableau and F7; M_RECALC is shown by Cmd_Calc and F8.
    QWidget* Frm_Boutons_BarreHaut = nullptr;
    // (M_TABLEAUX and its entries are the tables' own, above.)
    QPushButton* TLB_MACRO = nullptr;
    // The window's keys, seen before the control that has the focus: F2 always; F5 to F9, F11 and
    // F12 only while their button is enabled. KeyCode becomes 0 when the key was used.
    void Form_KeyDown(int& KeyCode, int Shift);
    // Shows a pop-up menu at the pointer (tests replace it, as the menu holds its own loop).
    std::function<void(QMenu*)> montreMenu;
    // The print masking: "Appliquer" of the options panel, and Cmd_Masque.
    void masquage_sur_options();
    void Masque_Tableau();
    // The workbook imports' line writer (FCOMPO_lines_xl.cpp): the entry line into row Ligne of
    // the table holding the selection, each cell by its address; the selection stays, but for the
    // descriptive texts outside the tables, after which the caret is at the row written.
    void Creation_ligne_XL(int Ligne);

    // --- the price adjustments: the panel FRM_Ajuster, the conversion to euros and the refresh of
    // the designations (FCOMPO_adjust.cpp) ----------------------------------------------------
    // The four percentages of an adjustment by percentages, in per cent, and the coefficient that
    // multiplies every gross unit price a recalculation reads (1 but during a conversion).
    double& PC_Mat = Ajust_Val1;
    double& PC_Un = Ajust_Val2;
    double& PC_Mdo = Ajust_Val3;
    double& PC_Four = Ajust_Val4;
    double& Coef_Conversion = Coef_Prix;
    QGroupBox* FRM_Ajuster = nullptr;
    std::array<QRadioButton*, 6> OPT_Ajuster{};
    QLabel *CTL_PCUN = nullptr, *CTL_PCMAT = nullptr, *CTL_PCFOUR = nullptr, *CTL_PCMDO = nullptr;
    QLineEdit *CTX_PCUn = nullptr, *CTX_PCMat = nullptr, *CTX_PCFour = nullptr, *CTX_PCmdo = nullptr, *CTX_PC = nullptr,
              *CTX_MtForce = nullptr, *CTX_PCMAJO = nullptr;
    QPushButton *CMD_OKAjuster = nullptr, *Cmd_AnnulAjuster = nullptr;
    // The recalculation the panel and the conversion start (the whole-document recalculation).
    std::function<void()> Lance_Recalcul;
    // Opens the panel (M_AJUSTCOEF).
    void Ajustement();
    void Cmd_AnnulAjuster_Click();
    // Converts the prices of a quote written in francs into euros, after a warning (offered by no
    // command of the window).
    void Traduction_Euro();
    // The phases a recalculation runs for the adjustments: the adjustment of the work lines
    // (percentages, forced amount) and the settling of made articles (explosion or roll-up).
    void Ajuste_Lignes(Recalcul& run);
    void Regle_Fabriques(Recalcul& run);
    void Maj_LibArti();
    // The designation of a stock article as the refresh writes it, from its labels and
    // descriptive texts and the two in-table description options.
    static QString designationArticle(const QString& libart, const QString& libart2, const QString& descr,
                                      const QString& infos, bool descr1, bool descr2);

    // --- the import of the calculation workbook into the text (FCOMPO_import.cpp) --------------
    // Cmd_InsExcel: the import of the presentation type chosen, then the workbook's display
    // switches and named values, the workbook closed and the spreadsheet quit.
    void Cmd_InsExcel_Click();
    // Types X (the lines at the end of the caret's table) and M (a table per block of the sheet,
    // the blocks' titles between them); resultat is true once the import ran to its end.
    void Insert_Excel_XM(bool& resultat, const QString& type);
    // Type A (a titled, valued table per import) and B (the same, prices and amounts hidden);
    // resultat is true once the import ran to its end (FCOMPO_import_ab.cpp).
    void Insert_Excel_AB(bool& resultat);
    // Type C: the sheet's labels in the text part (at ZTXT, else above the model table) and its
    // lines in a parts table and a labour table that later imports continue (bookmarks WTXT,
    // WPIE, WMDO), equal codes cumulated; resultat is true once the import ran to its end
    // (FCOMPO_import_c.cpp).
    void Insert_Excel_C(bool& resultat);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // ---- what only the window itself uses, by the same areas as above ------------------------
    // --- quote context (the composition's own copy) -----------------------------------------
    bool modeVersion() const;

    // --- form state ------------------------------------------------------------------------
    QStringList Codes_Colonnes;
    double Ajust_Val2 = 0, Ajust_Val3 = 0, Ajust_Val4 = 0;
    int ColArti_Code = 0, ColArti_Lib = 0, ColArti_Fourn = 0, ColArti_Dispo = 0, ColArti_Res = 0, ColArti_Stock = 0,
        ColArti_User1 = 0, ColArti_User2 = 0, ColArti_User3 = 0;
    double Coef_Prix = 1.0;
    db::RecordsetPtr RS_Pays, RS_Cal;
    // Name of the bookmark being written, for the composition's error message.
    QString Signet_Encours;
    TextLock Verrou;

    // --- entry line loading (the lists, the code field, the insertions and the imports) -------
    // Reads the tariff list again from its table (a line was added to it).
    void rafraichitTarifs();

    // --- the entry line (its fields, keys, code lookup, quantity bands, floor price) ----------
    QGroupBox* Frm_article = nullptr;
    QLabel *CTL_Prod = nullptr, *CTL_TYPE = nullptr, *CTL_PU = nullptr, *CTL_CodFourn = nullptr, *CTL_Poids = nullptr;
    void Prix_Tranche();

    // --- the lists: options (tab 0), stock articles (1), labour sections (2), tariffs (3) -----
    // (FCOMPO_lists.cpp)
    enum Onglet { OngletOptions = 0, OngletArticles = 1, OngletSections = 2, OngletTarifs = 3 };
    QWidget *xPic_Boutons_ListeArti = nullptr;
    std::array<QPushButton*, 3> Cmd_ToolBarArti{};
    void SST_PROD_Click();
    void Recherche_Buffer(QString& Buffer);
    void Affiche_Descr(QString& Texte);
    void ToolBar_ListeArti(int& Index);
    void Ajoute_Ligne_TTRF();
    void Cmd_Op_ListeNonRef_Click(int Index);
    void DBG_ARTI_KeyDown(int* keyCode, int shift);
    void DBG_ARTI_RightClick(int col, int row);
    void DBG_TTRF_DblClick(int col, int row);
    void DBG_TTRF_KeyDown(int* keyCode, int shift);
    void DBG_PRO_DblClick();
    void DBG_TSEC_DblClick();
    QPushButton *Cmd_Update = nullptr, *Cmd_Close = nullptr, *Cmd_Word = nullptr;
    QGroupBox *Frm_PrixMat = nullptr, *Frm_PrixMO = nullptr;
    QLabel* CTL_Etat = nullptr;

    // --- operations --------------------------------------------------------------------------
    void Cmd_Word_Click();
    void Detache_Modele(word::Document& doc);
    void EditerDevis();
    // The text's place: Rech_Doc(texts folder, Dev_Fichier), local; empty when the name is refused.
    QString cheminTexte() const;

    // --- the workbook link: the Excel panel, the dossier's quote workbook, its sheets ----------
    // (FCOMPO_excel.cpp) The panel Frm_Excel lies over the window's top-left corner when shown.
    bool Fl_OptionsExcel = false;
    // Lists the root of the Excel folder (SubFolder empty) or a supplier sub-folder; the count of
    // sub-folders and templates found.
    int Liste_Classeurs(const QString& subFolder);
    void BXL_FICXLS_Click();
    bool Affiche_Excel();
    void Active_Feuilles();

    // --- the line engine: line writer, insertion commands, positions, cell reading, panels ---
    // (FCOMPO_lines.cpp, FCOMPO_options.cpp; the cell format itself in composition/lines.h)
    // Writes the entry line into the current row of an article table (the caret collapsed in the
    // row's first cell, the row empty), then the descriptive texts outside the tables.
    void Creation_ligne();
    // The font of the text typed next: Times New Roman 10, bold and/or underlined or plain.
    void Police_Gras();
    void Police_GrasSouligne();
    void Police_Normale();
    void Police_Soulignee();
    // The descriptive texts of the line just written (CodeArticle empty: the entry line's) at
    // DESCRHT and DESCRTHT, then the caret back to the row just written.
    void Descr_HorsTableau(const QString& CodeArticle);
    void Sauve_SAVEPOS();       // SAVEPOS over the selection
    void Ajuster_Mtligne();
    // The writing of the entry article with its made article's decomposition (Insertion: rows
    // above the current row, else at the end of the table).
    void Traiter_Decomp(bool Insertion);
    // The print options and descriptive-text options as the line writers read them.
    OptionsLigne lireOptionsLigne() const;
    // The entry line's texts as the line writers take them (each reads the numbers its own way),
    // and the model table's column codes by position, as many as the table has columns.
    void textesSaisie(EntreeLigne& e) const;
    QStringList colonnesModele() const;
    QGroupBox *Frm_opt_impr = nullptr;
    QCheckBox *BXK_DART1F = nullptr, *BXK_DART2A = nullptr, *BXK_DART2F = nullptr, *BXK_TRF2 = nullptr,
              *BXK_MskET2 = nullptr;
    QCheckBox *BXK_DART1F_HT = nullptr, *BXK_DART2F_HT = nullptr, *BXK_TRF1_HT = nullptr, *BXK_TRF2_HT = nullptr,
              *BXK_MskHT2 = nullptr;
    QCheckBox *BXK_TitreSouligne = nullptr;
    QLineEdit *CTX_PDRMO = nullptr;
    void Cmd_FermerRenta_Click();
    // Helpers of the insertion commands.
    bool champsNumeriques();        // the numeric entry fields are numbers, else refused with a message
    bool quantiteNulle() const;     // CTX_QTE empty or 0
    // The discount of the entry line's kind of line (the customer's discount class for a stock
    // article, read with the window shown first when asked), as a line is written (pourMiseAJour
    // false) or an existing line is updated.
    double tauxSaisie(const QString& type, bool pourMiseAJour, bool montreFenetre);
    int questionDecomposition(const QString& question, const QString& titre);
    void ecritDescriptif(const QString& signet, const QString& texte, const QString& libelle, bool masque);
    bool sansGras_ = false;         // the line written next is neither bold nor underlined
    bool caretDebutLigne_ = false;  // the writer leaves the caret at the start of the line
    // Where the line writer writes next, when its caller knows it: the caret's row (Remplir), a
    // new row above Row (InsererAvant) or after the last row (Ajouter) of Table; and where it wrote.
    struct CibleLigne {
        enum Mode { Remplir, InsererAvant, Ajouter };
        word::Table table;
        int row = 0;
        Mode mode = Remplir;
    };
    std::optional<CibleLigne> cible_;
    CibleLigne ligneEcrite_;
    // The table and row of the caret; false outside the tables.
    bool caretLigne(word::Table& table, int& ligne);
    QString enteteVerifie_;   // the values the header was last found to hold
    // A line command (F5, F6) is writing: the window's keys are refused until it ends, so that a
    // key pressed meanwhile never runs a command on a text half written.
    int commandeEnCours_ = 0;
    struct EnCommande {
        int& n;
        explicit EnCommande(int& compteur) : n(compteur) { ++n; }
        ~EnCommande() { --n; }
        EnCommande(const EnCommande&) = delete;
        EnCommande& operator=(const EnCommande&) = delete;
    };
    void construitPanneaux();       // the options and profitability panels
    void construitPanneauOptions(QObject* touches);   // touches: the panels' keys
    void construitPanneauRenta(QObject* touches);

    // --- the totalisation: "Totalisation" and the markup of the net total (FCOMPO_totals.cpp) ----
    // (The profitability frame's fields CTX_PDRMAT... belong to the panels above.)
    bool Fl_Recalcul = false;   // a totalisation is running
    std::function<void(Recalcul&)> ajustementRecalcul;
    // What a run reads of the window.
    EntreeRecalcul entreeRecalcul() const;
    // The end of a run (a recalculation or a refresh of designations), however it ends: commands
    // given back, the pointer restored, the adjustment cleared.
    void finExecution();
    // Marks the net total up by the percentage asked for; the marked-up net total to hand to the
    // dossier window, the net total when nothing was typed, nullopt when nothing may be written.
    // Taux: the percentage given by the adjustment panel's markup option, instead of asking.
    std::optional<double> Majoration_Total(const std::optional<QString>& Taux = std::nullopt);
    // The markup of the text's net total (the markup bookmarks checked, then Majoration_Total) and
    // its result into the dossier window's amount; taux as Majoration_Total's Taux.
    void appliqueMajoration(const std::optional<QString>& taux = {});
    void construitTotalisation();

    // --- tables and sub-totals of the quote text (FCOMPO_tables.cpp) ---------------------------
    QAction *M_Insert_STOT_Plus = nullptr;
    void construitMenuTableaux();   // with the window's controls; M_Insert_STOT is one of its entries
    void M_Ajout_Tab_Click();
    void M_SplitTab_Click();
    void M_Insert_STOT_Click();
    void M_Insert_STOT_Plus_Click();
    void Cree_STOT();
    // The sub-total table of bookmark Nom (or its row, still joined to others) with its separator.
    void supprimeSousTotal(const QString& nom);
    QVector<int> STOT_Lignes, STOT_Pages, STOTPLUS_Lignes, STOTPLUS_Pages;
    int Ligne_Curseur = 0, Page_Curseur = 0, Tableau_Curseur = 0;
    // The made article's decomposition (FCOMPO_decomp.cpp; Traiter_Decomp above): one line of
    // it (Niv 0: the head from the entry line, else the component Code) followed by its routing's
    // labour lines when it is made, and those labour lines alone. Insertion: each line after the
    // head goes in a new row above the current one, else into the rows that follow.
    void Creation_Ligne_Decomp(const QString& Indent, const QString& Code, const double& Qte, const int& Niv,
                               const bool& Insertion);
    void Creation_ligne_gamme(const QString& Code, const double& Qte, const int& Niv, const bool& Insertion);
    PlaceDecomp placeDecomp;

    // --- activation, keys and menus, print masking (FCOMPO_activation.cpp, FCOMPO_keys.cpp,
    //     FCOMPO_masking.cpp) ----------------------------------------------------------------
    // The quote type whose options the first activation reads: the dossier window's chosen type,
    // or the quote-type window's current record; empty when there is none.
    QString codeTypeLanceur() const;
    // Ticks the descriptive-text boxes whose field is true in the type's record and sets the title
    // size (never unticks a box); false when no record of that code exists (the boxes then stay as
    // they are).
    bool Lit_OptionsType(const QString& code);
    QPushButton*& Cmd_Insert = Cmd_Haut;
    // The window's function keys act as well while the keyboard is in the text window.
    void prendTouchesTexte();
    void Cmd_Tableau_Click();
    void Cmd_Calc_Click();
    // Made with the window's controls: the command strip with its keys and menus.
    void construitCommandes();

    // --- the price adjustments: the panel FRM_Ajuster, the conversion to euros and the refresh of
    // the designations (FCOMPO_adjust.cpp) ----------------------------------------------------
    void OPT_Ajuster_Click();
    void CMD_OKAjuster_Click();
    // How the last recalculation ended.
    FinRecalcul Fin_Recalcul = FinRecalcul::Refuse;
    // "Maj des désignations (articles stock)": the designations of the stock-article lines of a
    // model rewritten from the article file (nothing happens for a dossier's version).
    void M_MAJLIBART_Click();
    void construitPanneauAjuster();

    // --- the import of the calculation workbook into the text (FCOMPO_import.cpp) --------------
    // The caret where the text after Table starts, outside it: the place of an import's title
    // between two tables.
    void caretApresTableau(const word::Table& table);
    // The kind of a type C line: parts ("S"), labour ("M") or nothing to put in a table ("").
    QString Charge_LigneC(const LigneFeuille& ligne, bool colonneFournisseur, bool colonnePrixAchat);
    // A new empty article table right after Apres (after its own sub-total when one follows it).
    word::Table tableImportApres(const word::Table& apres);
    // The bookmark of the simple sub-total that is the next table after Table; empty without one.
    QString sousTotalApres(const word::Table& table);
    // The seven price and amount columns of Table hidden (the columns the table has).
    void masqueColonnesPrix(const word::Table& table);
    // The kind of line a sheet line became in the entry line.
    using GenreLigneImport = composition::GenreLigneImport;
    // The window's part in the imports' line writer (types X, M, A and B): a sheet line loaded
    // into the entry line, the entry line written into its row, a free line's cells.
    EcrivainImport::Fenetre fenetreImport(bool colonneFournisseur, bool qteMasquee, bool codeMOMasque);
    GenreLigneImport Charge_LigneImport(const QString& code, const QString& libelle, double quantite,
                                        const QString& codeFournisseur, bool colonneFournisseur);
    void videChampsImport();
    // A labour line of production section Section into the entry line, with its label in
    // LibelleSection for the caller to use or not; false (with the message "ATTENTION : la
    // section " + Section + FinMessage) when the production base does not know the section.
    bool chargeSectionImport(const QString& section, double quantite, const QString& finMessage,
                             QString& libelleSection);
    // A stock article of the code into the entry line with the sheet's label and quantity, priced
    // by its quantity band; false when the stock does not hold it.
    bool chargeArticleImport(const QString& code, const QString& libelle, double quantite);
    // The supplier's tariff line of that reference, read from the table itself; null when there is
    // none (or no purchasing base).
    db::RecordsetPtr tarifImport(const QString& codeFournisseur, const QString& reference);
    // A free line's cells, by the column map: the sheet's own code, label, quantity, supplier and
    // purchase price.
    QVector<word::CellText> celluleLibres(const QString& code, const QString& libelle, double quantite,
                                          const QString& codeFournisseur, double prixAchat, bool qteMasquee,
                                          bool codeMOMasque) const;
    // The work table refilled with the lines an import keeps, in their order.
    void Remplit_TMP_TABLEAU(const QVector<LigneImport>& lignes);

    // ---- the window's own making and helpers -------------------------------------------------
    void buildControls();
    QGroupBox* construitLigneSaisie();
    db::RecordsetPtr articlesGardes();
    void chargeTarif(const std::function<QVariant(const QString& field)>& lire, const QString& procedure);
    bool chargeTarifCree();
    void videLigne();
    void ouvreCreationArticle();
    void ouvreCreationTarif();
    void ouvreCompositionCode(const QString& famille);
    QString tarifCreeFournisseur_, tarifCreeReference_;
    bool enRecherche_ = false;
    void buildListes();
    void connectListes();
    void Stock_Ligne(ui::RowFill& fill);
    void Saut_Fournisseur(int caractere);
    void ouvreTarifs();
    QLineEdit* champSaisie(const char* nom) const;
    void metSaisie(const char* nom, const QString& texte);
    void presentationSaisie(bool verrouille);
    void montreControle(const char* nom, bool visible);
    void focusQuantite();
    void construitPanneauExcel();
    void ouvreClasseur(const QString& entree);
    void remplitCellulesNommees();
    void placeExcel();
    void quitteExcel();
    bool fermeClasseurExcel(bool aLaFermeture);
    void revientAWord();
    bool prendVerrou();
    void liraClient();
    void chercheCommercial();
    // False when the file to open was refused (named to the user): the composition stops.
    bool ouvreDocument();
    // False, after naming the file, when Chemin is no document the word processor reads as one.
    bool documentLisible(const QString& chemin, bool modele);
    void placeTexte();
    void prepareTexte();
    void Remplit_Entete();
    void Lit_Colonnes();
    void remplitSignet(const QString& nom, const QString& valeur);
    void lisSignets();
    bool aSignet(const QString& nom);
    void erreurComposition(const QString& description);
    void signaleErreur(const QString& message, const QString& description, const QString& signet);
    void tarifMat(int index);
    void tarifMO(int index);
    bool verrouToujoursTenu();
    void documentPerdu();
    void rouvreTexte(const QString& chemin);
    void restaure();
    // Hands a result back to the launching window (nothing when it gave no way back).
    void rendAuLanceur(const app::RetourComposition& retour);
    QVariant client(const QString& field) const;

    app::EnteteDevis entete_;       // the quote's header, as the launching window gave it
    app::AppliqueRetour retour_;    // how the launching window takes back what is given to it
    QTimer* veille_ = nullptr;
    bool perteSignalee_ = false;
    bool enFermeture_ = false;
    bool ferme_ = false;
    QString nomCommercial_, telCommercial_, mailCommercial_;
    QSet<QString> signets_;   // the document's bookmark names, in capitals
    // The tariff list's tools: the prefix selection and the sort column they added to the list's
    // own statement (the statement is rebuilt from these, never cut).
    QString selChampTarif_, selValeurTarif_, triTarif_;
    bool selTarif_ = false;
};

// Installs the composition as the entry of Lance_Composition.
void registerFCOMPO();

}  // namespace composition
