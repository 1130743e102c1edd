// The customer window: the card of a customer or prospect, the pull-out list of customers with
// its type-ahead search and list tools, the countries list, the notes pad, the contacts of the
// customer and its visits. Modeless, one instance, with its task button on the main window.
//
// The dossier window can open it for a new prospect (Fl_CliDepuisDev): the window then starts a
// new card at its first focus, and the save of a new card leaves its code in Code_NouvCli.
#pragma once

#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QSet>
#include <QVector>
#include <QWidget>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace customers {

class FCLIDEV : public QWidget {
    Q_OBJECT
public:
    explicit FCLIDEV(QWidget* parent = nullptr);
    ~FCLIDEV() override;

    // Data sources
    ui::DataSource* DBD_CLI;
    ui::DataSource* DBD_CLI_CONTACT;
    ui::DataSource* DBD_CAT;
    ui::DataSource* DBD_CDP;
    ui::DataSource* DBD_PAYS;

    // The card
    ui::BoundTextBox *FCLI_CODE, *FCLI_RS, *FCLI_ADR1, *FCLI_ADR2, *FCLI_ADR3, *FCLI_CODP, *FCLI_VILLE, *FCLI_PAYS;
    ui::BoundTextBox *FCLI_TEL, *FCLI_FAX, *FCLI_EMAIL, *FCLI_NOTE, *FCLI_PCREMISE;
    ui::BoundListCombo* DBC_CAT;
    ui::BoundCheckBox* CHK_Valide;   // "CHK_Validé", shown, never changed here
    ui::BoundMemo* CTX_MEMO;   // the notes pad
    // Hidden: payment mode and condition, the first-contact copy
    ui::BoundTextBox *CTX_ModPaie, *CTX_CondPaie;
    ui::BoundTextBox *CTX_Contact1, *CTX_Fonct1, *CTX_Tel1, *CTX_Fax1, *CTX_PORTAB1, *CTX_EMail1;
    QPushButton *Cmd_Lst_CodCli, *CMD_Mail, *Cmd_Liste, *Cmd_Suivis, *Cmd_memo;
    QLabel* CTL_Navigateur;   // "Fiche Client : position / count"

    // Contacts
    QGroupBox* FRM_SAICONTACTS;
    ui::BoundTextBox *FCLI_Contact, *FCLI_FONCT, *FCLI_TELCONTACT, *FCLI_FAXCONTACT, *CTX_PORTCONTACT, *CTX_EMAILCONTACT;
    ui::BoundTextBox *FCLI_CONTACT_NUM, *FCLI_CONTACT_CodCli;
    QPushButton *CMD_MailContact, *CMD_NouvContact, *CMD_OKNouvContact, *CMD_AnnuleNouvContact;
    QLabel* CTL_NavContacts;   // "Contacts: position / count"

    // Button bar
    QPushButton *Cmd_ADD, *Cmd_Update, *Cmd_Annul, *Cmd_Delete, *CMD_REFRESH, *Cmd_Quitter;

    // Customer list panel
    QGroupBox* FRM_CLI;
    ui::BoundGrid* DBG_CLI;
    QLineEdit* CTX_Buffer;
    QPushButton* Cmd_ToolBar[5];
    QPushButton* Cmd_Op_Immat[4];
    QPushButton *Cmd_RazBuffer, *Cmd_FermerCli;

    // Countries panel
    QGroupBox* Frm_pays;
    ui::BoundGrid* DBG_PAYS;
    QPushButton* Cmd_FermerPays;

    // Visits panel
    QGroupBox* FRM_Visites;
    ui::BoundGrid* DBG_VISITES;
    QPlainTextEdit* CTX_DETAIL;
    QRadioButton* OPT_Visites[3];
    QPushButton* CMD_FermerVisites;

    // Window state
    bool Fl_PremierFocus = false;
    bool Fl_NouvFiche = false;
    QString searchText;   // the type-ahead text, shown in CTX_Buffer

    void Form_Load();
    void Form_Activate();

    // Card and list (customer window)
    void FCLI_CODE_GotFocus();
    void Cmd_Liste_Click();
    void Positionne_Client(const QString& text);
    void DBG_CLI_KeyDown(int* keyCode);
    void DBG_CLI_DblClick();
    void Cmd_RazBuffer_Click();
    void showCountries();
    void pickCountry();
    void hideCountries();
    void Cmd_memo_Click();
    void CMD_Mail_Click();
    void CMD_MailContact_Click();

    // Saving and deleting
    void Cmd_ADD_Click();
    void Cmd_Update_Click();
    void Cmd_Annul_Click();
    void Cmd_Delete_Click();
    void CMD_REFRESH_Click();
    void Cmd_Quitter_Click();
    void FCLI_CODE_LostFocus();

    // Contacts
    void Charge_Contacts();
    void CMD_NouvContact_Click();
    void CMD_OKNouvContact_Click();
    void CMD_AnnuleNouvContact_Click();

    // Visits
    void Cmd_Suivis_Click();
    void OPT_Visites_Click(int index);
    void CMD_FermerVisites_Click();
    void visitCellChanged(int col, int row);
    void visitButtonClicked(int col, int row);
    void DBG_VISITES_KeyDown(int* keyCode);
    // Writes the visit typed or changed on the row (from 1); false when it was refused.
    bool writeVisitRow(int row);
    // Colour of a visit's row by its dates: blue done, red due and not done, else black.
    static QColor visitColour(const QVariant& planned, const QVariant& done);
    // The visit number (TVIS_NumLig) of a row, 0 for a row not written yet.
    int visitNumber(int row) const;
    void visitsGotFocus();
    void detailLeft();

    // The customer shown (Null read as empty); empty while a new card is entered.
    QString currentCode() const;
    bool addingCustomer() const;
    bool customerListEmpty() const;

signals:
    void unloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildCard();
    void buildContacts();
    void buildButtonBar();
    void buildCustomerList();
    void buildCountries();
    void buildVisits();
    void connectSources();
    void renewCaption();
    void renewContactCaption();
    void reloadContacts();
    void setBound(ui::BoundTextBox* box, const QString& text);
    void fillVisits(int option);
    void hideVisitsPanel();
    void placePanel(QWidget* panel, int spareTwips);
    bool contactAdding() const;
    void moveContact(bool next);

    bool unloaded_ = false;
    bool activating_ = false;
    int visitOption_ = 0;
    QVector<int> visitNumbers_;   // TVIS_NumLig of each grid row (0: not written)
    QSet<int> changedVisits_;     // rows typed in, to write when left
    QString detailOf_;            // the detail box's text as shown
    int detailRow_ = 0;
};

// Registers the customer window with the main window (menu "&Fiches clients", task button
// CMD_M_CLIDEV) and the dossier window's new-prospect button. Called once at start-up.
void registerFCLIDEV();

}  // namespace customers
