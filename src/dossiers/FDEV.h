// The dossier window FDEV: the list of quote dossiers of every company, the current dossier's
// header, customer, contact and free fields, and its numbered versions, with the commands that
// create, save, cancel and delete dossiers and versions, hand a version to the composition and
// show its text in the word processor.
//
// The controls carry the names the program's routines look them up by (translation, screen
// calibration, unsaved-input check). Commands whose windows are not built yet (job statistics,
// reminders) are placed and disabled.
//
// The window's code is spread by area: FDEV.cpp (opening, load, activation, keys, closing),
// FDEV_layout.cpp (the areas in order), FDEV_list.cpp, FDEV_dossier.cpp, FDEV_customer.cpp,
// FDEV_versions.cpp, FDEV_vehicle.cpp, FDEV_freefields.cpp, FDEV_duplication.cpp,
// FDEV_links.cpp (the job and the linked documents) and FDEV_mail.cpp (the mail buttons and the
// quote sent as a PDF); FDEV_parts.h holds what they share.
#pragma once

#include "app/context.h"
#include "dossiers/freefields.h"
#include "dossiers/notebox.h"
#include "gword/G_WORD.h"
#include "platform/db/db.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <array>
#include <optional>

namespace dossiers {

class FDEV : public QWidget {
    Q_OBJECT
public:
    explicit FDEV(QWidget* parent = nullptr);
    ~FDEV() override;

    // --- data sources ---------------------------------------------------------------------
    ui::DataSource *DBD_DOS, *DBD_DEV, *DBD_SOC, *DBD_NEWSOC, *DBD_TYP, *DBD_CLILST, *DBD_Contacts, *DBD_VEH,
        *xDBD_ListeDoss;

    // --- frames -----------------------------------------------------------------------------
    QGroupBox *Frm_Dossier, *Frm_dev, *FRM_DevVide, *FRM_Liste, *FRM_CLI, *FRM_ListeCli, *FRM_Infos, *FRM_TBUSER,
        *FRM_TBUSER01, *Frm_Immat, *Frm_Boutons_BarreDoss, *Frm_Boutons_Barre_Courte, *Frm_Boutons_Barre,
        *Frm_boutons_FermerInfos;

    // --- dossier header -------------------------------------------------------------------
    ui::BoundListCombo *DBC_SOC, *DBC_TYP, *DBC_Cal, *DBC_Contact;
    ui::BoundTextBox *FDOS_NUMDOSS, *FDOS_CAL, *FDOS_CM, *FDOS_RESUME, *CTX_STYPTRAV, *FDOS_NatVeh, *FDOS_IMMAT,
        *FDOS_COMPLIDENT;
    QComboBox *BXC_LibOpe, *BXC_NatVeh;
    QLabel* CTL_LstImmat;

    // --- customer block ----------------------------------------------------------------------
    ui::BoundTextBox *CTX_DOS_CodCli, *FCLI_Contact;
    QLineEdit *FCLI_RS, *FCLI_TEL1, *FCLI_FAX1, *FCLI_Portab1, *FCLI_Mail1, *CTX_Buffer;
    QLabel* CTL_Valide;
    QPushButton *Cmd_Lst_CodCli, *CMD_Mail, *CMD_Mails, *Cmd_NouvCli, *Cmd_RazBuffer, *Cmd_FermerCli;
    ui::BoundGrid* DBG_ListeCli;

    // --- free fields --------------------------------------------------------------------------
    std::array<ui::BoundTextBox*, NbChampsLibres> CTX_USER{};
    std::array<QLabel*, NbChampsLibres> CTL_USER{};
    QPushButton *Cmd_Infos, *Cmd_FermerInfos;
    ui::BoundGrid *DBG_TBUSER, *DBG_TBUSER01;

    // --- versions -----------------------------------------------------------------------------
    ui::BoundTextBox *FDEV_NSEQ, *FDEV_DATE, *FDEV_DATREL, *FDEV_MONTANT, *FDEV_TEMPS, *CTX_TXTVA;
    NoteBox* FDEV_NOTE;
    QLineEdit *CTX_TARMAT, *CTX_TARMO, *CTX_DEVISE, *CTX_NBRDEV;
    QLabel *CTL_NBRDEV, *CTL_InfosDev, *CTL_MailPDF;
    // The version source's navigation arrows: first, previous, next, last.
    std::array<QPushButton*, 4> Nav_Dev{};

    // --- list ------------------------------------------------------------------------------------
    ui::BoundGrid* DBG_ListeDOSS;
    std::array<QPushButton*, 5> Cmd_ToolBar{};
    std::array<QPushButton*, 5> Cmd_ToolBarCli{};
    ui::BoundGrid* DBG_Immat;
    std::array<QRadioButton*, 2> OPT_Veh{};
    std::array<QPushButton*, 4> Cmd_Op_Immat{};
    QPushButton* Cmd_Fermer_Immat;

    // --- commands -----------------------------------------------------------------------------
    QPushButton *Cmd_DOSSADD, *Cmd_DOSSUpdate, *Cmd_DOSSAnnul, *Cmd_DOSSDelete, *Cmd_DOSSDupli;
    QPushButton *Cmd_DevADD, *Cmd_DevUpdate, *Cmd_DevAnnul, *Cmd_DevDelete, *Cmd_DevEditer, *Cmd_DevVoir, *Cmd_MailPDF;
    QPushButton *CMD_REFRESH, *CMD_SOCSUIV, *CMD_DernDevis, *Cmd_Quitter, *CMD_Affaire, *Cmd_Images, *CMD_StatPDR,
        *Cmd_Relances;

    // --- duplication frame (FDEV_duplication.cpp) -----------------------------------------------
    QGroupBox* FRM_DupliDoss;
    ui::BoundListCombo* DBC_NEWSOC;
    QCheckBox *CHK_DupliWord, *CHK_DupliUser;
    QPushButton *CMD_OKDupli, *CMD_AnnulDupli;

    // --- PDF options (FDEV_mail.cpp) -------------------------------------------------------
    QGroupBox* FRM_OptPDF;
    std::array<QRadioButton*, 2> OPT_PagePDF{};
    std::array<QLineEdit*, 2> CTX_PagePDF{};
    QPushButton *CMD_OKPDF, *CMD_AnnulPDF;

    // --- window-level state ------------------------------------------------------------------
    // The watch of the mail controls' events, ended first when the window goes.
    QObject* mailEvents_ = nullptr;
    QString SQL_ListeDoss;
    QString Source_ListeCli;
    QString Buffer_Cli;
    db::RecordsetPtr RS_Cal, RS_CliListe, RS_DevListe, RS_DernDevis;
    db::DatabasePtr DB_Ctrl;
    bool Fl_Ctrl = false;
    bool Fl_Chargement = false;
    bool Fl_PremiereActivation = false;
    bool Fl_NouvDossier = false;
    bool Fl_Suppression = false;
    bool Fl_RafraichirListeCli = false;
    qint16 NSeq_Nouv = 0;
    int Num_User = 0;
    DefinitionsChamps Defs{};
    std::array<db::RecordsetPtr, NbChampsLibres> RS_User{};
    G_WORD::WordApp Obj_Word;
    // The job list that "Affaire" searches and a right click in the dossier list replaces.
    db::RecordsetPtr RS_Affaires;

    // The window's quote context: the current dossier's customer discount and category and its
    // salesman's name, the tariff modes of a version being created, the text last named, and the
    // compose fields of the version last prepared. It is what the window hands to the composition;
    // the shared context (app::contexteDevis()) is read here only for the reminders window's
    // request and the F12 window state.
    const app::ContexteDevis& contexte() const { return contexte_; }
    // The quote's header the composition writes, read from the window's controls as they show
    // the dossier and version now.
    app::EnteteDevis enteteComposition() const;
    // What the composition of version Composee (the context the window handed it) gives back,
    // applied to the window: the amount and hours shown in the version's fields, and at the
    // closing the tariff modes the user changed written into the version record (refused when the
    // window no longer shows that version), the focus back on the version's date.
    void appliqueRetourComposition(const app::RetourComposition& retour, const app::ContexteDevis& composee);

    // --- entry points -----------------------------------------------------------------------
    // Opens the composition on the version prepared in the window's context.
    void lanceComposition();
    void Form_Load();
    void Form_Activate();

    // Dossier list and browsing
    void DBD_DOS_Reposition();
    void Refresh_ListeDoss();
    void CMD_SOCSUIV_Click();
    void CMD_DernDevis_Click();
    void Cmd_ToolBar_Click(int index);

    // Dossier commands
    void Cmd_DOSSADD_Click();
    void Cmd_DOSSUpdate_Click();
    void Cmd_DOSSAnnul_Click();
    void Cmd_DOSSDelete_Click();
    void Cmd_Quitter_Click();

    // Customer block
    void Refresh_Infos_Cli();
    void Affiche_ListeCli();
    void CTX_DOS_CodCli_LostFocus();
    void Recherche_Cli(const QString& buffer);
    void DBG_ListeCli_KeyDown(int* keyCode);
    void DBG_ListeCli_DblClick();
    void Fermer_ListeCli();
    void DBC_Contact_Click();
    void Recherche_Contact(const QString& nom);

    // Versions
    void Verrouille_Version(bool locked);
    void Cmd_DevADD_Click();
    void Cmd_DevUpdate_Click();
    void Cmd_DevAnnul_Click();
    void Cmd_DevDelete_Click();
    void CMD_REFRESH_Click();
    void DBD_DEV_Reposition();
    void FDEV_DATE_GotFocus();
    bool Date_LostFocus(ui::BoundTextBox* field);
    void FDEV_MONTANT_Change();
    void Nav_Dev_Click(int index);

    // Mail (FDEV_mail.cpp)
    void CMD_Mail_Click();
    void CMD_Mails_Click();
    void CTL_MailPDF_Click();
    void CMD_AnnulPDF_Click();
    void CMD_OKPDF_Click();
    void Cmd_MailPDF_Click();

    // Composing and viewing
    void Cmd_DevEditer_Click();
    void Cmd_DevVoir_Click();
    void Affiche_InfosDev();

    // Header fields
    void FDOS_CAL_Change();
    bool FDOS_CAL_LostFocus();
    void Charge_LibOpe();
    void Charge_NatVeh();
    void DBC_TYP_Click();
    void DBC_SOC_Change();
    void Charge_Immat(const QString& codeClient);
    void Affiche_ListeImmat();
    void DBG_Immat_DblClick();
    void Appel_TVEH(const QString& immat, const QString& complIdent);

    // Free fields
    void Init_ChampsUser();
    bool CTX_USER_LostFocus(int index);
    void Affiche_ChoixUser(int index);
    void DBG_TBUSER_DblClick(int row);
    void Cmd_Infos_Click();

    // Duplication and links (FDEV_duplication.cpp, FDEV_links.cpp)
    void Cmd_DOSSDupli_Click();
    void Duplication_Dossier();
    void CMD_AnnulDupli_Click();
    void CMD_Affaire_Click();
    void DBG_ListeDOSS_RightClick();
    void Cmd_Images_Click();

    // The dossier's texts and the company the lists keep current.
    QString societeChoisie() const;
    bool commercialConfigure() const;
    bool dossierAVersions() const;
    bool listeADossiers() const;

    // --- job cost statistics and reminders (FDEV_stats.cpp) ------------------------------------
    // The period frame of the statistics: first and last day, their calendar buttons, OK, close.
    QGroupBox* FRM_StatsPDR = nullptr;
    std::array<QLineEdit*, 2> CTX_DateStats{};
    QPushButton *Cmd_Cal_DatDeb = nullptr, *Cmd_Cal_DatFin = nullptr, *CMD_OKStats = nullptr,
                *Cmd_FermerStats = nullptr;
    void CMD_StatPDR_Click();
    // A day's text checked when the focus leaves it; false when it is not a date.
    bool CTX_DateStats_LostFocus(int index);
    // Enter, F4 and Esc in a day; *keyCode 0 when the key was taken.
    void CTX_DateStats_KeyDown(int index, int* keyCode);
    void CMD_OKStats_Click();
    void Cmd_FermerStats_Click();
    // The reminders window, shown when no input is pending.
    void Cmd_Relances_Click();
    void buildStatsFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls and their wiring, area by area (FDEV_layout.cpp calls them in this order).
    void buildControls();
    void buildDossierHeader();
    void buildCustomerBlock();
    void buildHeaderFields();
    void buildFreeFields();
    void buildDossierBar();
    void buildVersionFrame();
    void buildListFrame();
    void buildCustomerList();
    void buildVehicleList();
    void buildDuplicationFrame();
    void connectDuplicationEvents();
    void connectLinkEvents();
    // The key of the dossier shown (company code, number on five digits); empty without one.
    QString cleDossierCourant() const;
    void connectEvents();
    void connectListEvents();
    void connectVersionEvents();
    void connectDossierEvents();
    void connectFreeFieldEvents();
    void connectCustomerEvents();
    void connectVehicleEvents();
    void buildMailControls();
    void connectMailEvents();
    bool saisieEnCours();        // clears DBC_Contact's flag, then Dirty
    bool refuseSiSaisie();       // the input check with its message
    bool saisieEnAttente();      // a dossier or version being entered, or unsaved input
    void setField(QLineEdit* box, const QString& text);
    void setBound(ui::BoundTextBox* box, const QString& text);
    void viderInfosCli();      // the customer's name and the contact's details
    void viderDossierAffiche();   // no dossier shown: customer and version block empty
    void videBlocVersions();      // no version: the version block empty and locked
    void viderInfosContact();  // the contact's details
    void chargeContacts(const QString& codeClient);
    void chargeSocietes(bool actives);
    void rowFill(ui::RowFill& fill);
    void chargeLabels(QComboBox* combo, const QString& table, QLineEdit* covered);
    void placeLayout();
    bool findDossier(const QString& soc, qint64 num);
    std::optional<int> derniereVersionAffichee();
    // Reads the dossier list again (a salesman's workstation, at an activation) and stays on the
    // dossier and version shown.
    void relireListe();
    // The database that holds the customers: the commercial one when configured, else the quote
    // database (null when not open).
    db::DatabasePtr baseClients() const;

    app::ContexteDevis contexte_;
    bool loaded_ = false;
    bool internalMove_ = false;
    // The list is read again with the dossier-move processing held back (the dossier shown stays).
    bool relectureListe_ = false;
    // The window lost the activation to a box or dialog of its own: coming back from it is no
    // return from another window.
    bool versBoitePropre_ = false;
    bool closing_ = false;
    QString lastKeptDatRel_;
};

// The PDF of a quote text: beside it, its file name upper-cased with ".<company>" made
// "_<company>.PDF" (the folders are left as they are).
QString nomPdfDevis(const QString& texte, const QString& soc);

// Opens the dossier window (shows it, or brings it forward when it is open).
FDEV* openFDEV();
// The open dossier window, null when none.
FDEV* dossierWindow();
// Registers the dossier window with the main window's working windows, under the name FDEV.
void registerFDEV();

}  // namespace dossiers
