// The customer window: the contacts of the customer shown, one at a time, browsed, changed and
// added with their numbers.
#include "customers/FCLIDEV.h"
#include "customers/FCLIDEV_parts.h"
#include "data/names.h"

#include "customers/customers.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace customers {

using namespace fclidev;

// Lays out the contact card in twips and binds its boxes to DBD_CLI_CONTACT, so moving that one
// data source changes the whole card. Nothing is loaded here: the caption starts at 0 / 0 and
// reloadContacts gives the source its query later.
void FCLIDEV::buildContacts()
{
    FRM_SAICONTACTS = place(ui::frame(this, "FRM_SAICONTACTS", QStringLiteral("Contacts")), 120, 4300, 8300, 3100);
    auto* f = FRM_SAICONTACTS;
    // Captions start 30 twips below the top of their box and are 255 high, so a row at 300 has its
    // box from 300 to 600 and its caption from 330 to 585, centred on it.
    auto caption = [f](const char* name, const QString& text, int l, int t, int w) {
        return place(ui::label(f, QLatin1String(name), text), l, t + 30, w, 255);
    };
    auto box = [this, f](const char* name, const char* field, int limit, int l, int t, int w) {
        auto* b = place(ui::boundTextBox(f, DBD_CLI_CONTACT, QLatin1String(name), QLatin1String(field), limit), l, t, w, 300);
        services::installTextInput(b);
        return b;
    };
    caption("CTL_Contact", QStringLiteral("Nom"), 120, 300, 1300);
    FCLI_Contact = box("FCLI_Contact", data::TCLI_CONTACT::Nom, 40, 1580, 300, 4400);
    FCLI_CONTACT_NUM = place(ui::boundTextBox(f, DBD_CLI_CONTACT, QStringLiteral("FCLI_CONTACT_NUM"),
                                              QString::fromLatin1(data::TCLI_CONTACT::Num), 0),
                             6100, 300, 600, 300);
    // The number is never typed: CMD_OKNouvContact_Click sets it when a new contact is saved.
    FCLI_CONTACT_NUM->setReadOnly(true);
    FCLI_CONTACT_NUM->setFocusPolicy(Qt::NoFocus);
    // Bound but never shown, so it is not placed either. It carries the customer's code into the
    // new row, which would otherwise be written without the key that contactsStatement selects on.
    FCLI_CONTACT_CodCli = ui::boundTextBox(f, DBD_CLI_CONTACT, QStringLiteral("FCLI_CONTACT_CodCli"),
                                           QString::fromLatin1(data::TCLI_CONTACT::CodCli), 12);
    FCLI_CONTACT_CodCli->setReadOnly(true);
    FCLI_CONTACT_CodCli->setVisible(false);
    caption("CTL_FONCT", QStringLiteral("Fonction"), 120, 680, 1300);
    FCLI_FONCT = box("FCLI_FONCT", data::TCLI_CONTACT::Fonct, 20, 1580, 680, 2600);
    caption("CTL_TELCONTACT", QStringLiteral("Tél."), 120, 1060, 1300);
    FCLI_TELCONTACT = box("FCLI_TELCONTACT", data::TCLI_CONTACT::Tel, 20, 1580, 1060, 2000);
    caption("CTL_FAXCONTACT", QStringLiteral("Fax"), 3750, 1060, 600);
    FCLI_FAXCONTACT = box("FCLI_FAXCONTACT", data::TCLI_CONTACT::Fax, 20, 4400, 1060, 2000);
    caption("CTL_PORTCONTACT", QStringLiteral("Portable"), 120, 1440, 1300);
    CTX_PORTCONTACT = box("CTX_PORTCONTACT", data::TCLI_CONTACT::Portab, 20, 1580, 1440, 2000);
    caption("CTL_EMAILCONTACT", QStringLiteral("Email contact"), 120, 1820, 1400);
    CTX_EMAILCONTACT = box("CTX_EMAILCONTACT", data::TCLI_CONTACT::mail, 60, 1580, 1820, 4400);
    CMD_MailContact = place(ui::commandButton(f, "CMD_MailContact", QStringLiteral("@"), QStringLiteral("Envoyer un mail")),
                            6050, 1820, 400, 300);

    auto* previous = place(ui::commandButton(f, "Cmd_ContactPrecedent", QStringLiteral("<"), QString()), 120, 2400, 540, 300);
    previous->setFocusPolicy(Qt::NoFocus);
    CTL_NavContacts = place(ui::label(f, "CTL_NavContacts", QStringLiteral("Contacts: 0 / 0")), 700, 2400, 2000, 300);
    CTL_NavContacts->setAlignment(Qt::AlignCenter);
    auto* next = place(ui::commandButton(f, "Cmd_ContactSuivant", QStringLiteral(">"), QString()), 2740, 2400, 540, 300);
    next->setFocusPolicy(Qt::NoFocus);
    CMD_NouvContact = place(ui::commandButton(f, "CMD_NouvContact", QStringLiteral("Nouveau contact"), QString()),
                            3500, 2350, 1700, 400);
    CMD_OKNouvContact = place(ui::commandButton(f, "CMD_OKNouvContact", QStringLiteral("Enregistrer"), QString()),
                              5300, 2350, 1400, 400);
    CMD_AnnuleNouvContact = place(ui::commandButton(f, "CMD_AnnuleNouvContact", QStringLiteral("Annuler"), QString()),
                                  6800, 2350, 1300, 400);
    // Saving and cancelling have a meaning only while a contact is being added, so both buttons
    // start hidden.
    CMD_OKNouvContact->setVisible(false);
    CMD_AnnuleNouvContact->setVisible(false);

    connect(previous, &QPushButton::clicked, this, [this] { moveContact(false); });
    connect(next, &QPushButton::clicked, this, [this] { moveContact(true); });
    connect(CMD_MailContact, &QPushButton::clicked, this, &FCLIDEV::CMD_MailContact_Click);
    connect(CMD_NouvContact, &QPushButton::clicked, this, &FCLIDEV::CMD_NouvContact_Click);
    connect(CMD_OKNouvContact, &QPushButton::clicked, this, &FCLIDEV::CMD_OKNouvContact_Click);
    connect(CMD_AnnuleNouvContact, &QPushButton::clicked, this, &FCLIDEV::CMD_AnnuleNouvContact_Click);
}

// Steps one contact forward or back. Without a recordset, or with an empty one (Bof and Eof both
// true), there is nowhere to go and the click does nothing.
void FCLIDEV::moveContact(bool next)
{
    auto rs = DBD_CLI_CONTACT->Recordset();
    if (!rs || (rs->Bof() && rs->Eof()))
        return;
    trapped(QStringLiteral("DBD_CLI_CONTACT : "), [&] {
        // The navigator stops at either end of the list.
        if (next) {
            // MoveNext can step past the last row, where no contact is current. On the third of
            // three contacts it reaches Eof and MoveLast comes back to the third; MovePrevious and
            // MoveFirst do the same at the start.
            if (DBD_CLI_CONTACT->MoveNext() && DBD_CLI_CONTACT->Recordset()->Eof())
                DBD_CLI_CONTACT->MoveLast();
        } else if (DBD_CLI_CONTACT->MovePrevious() && DBD_CLI_CONTACT->Recordset()->Bof()) {
            DBD_CLI_CONTACT->MoveFirst();
        }
    });
}

// The recordset's own edit mode is the only record of an entry in progress, so no separate flag
// has to be kept in step with it. False when there is no recordset.
bool FCLIDEV::contactAdding() const
{
    auto rs = DBD_CLI_CONTACT->Recordset();
    return rs && rs->EditMode() == db::dbEditAdd;
}

// With three stored contacts, a new one being typed shows "4 / 4", while browsing the second shows
// "2 / 3". The entry needs its own branch because navigatorText gives position 0 for a row being
// added.
void FCLIDEV::renewContactCaption()
{
    // A contact being typed is the customer's next one: it is shown as the last of the list.
    if (contactAdding()) {
        int count = 0;
        try {
            count = DBD_CLI_CONTACT->Recordset()->RecordCount();
        } catch (const std::exception&) {
            // Only shown: the count read as none.
        }
        // A single arg call fills both %1 marks with the same number.
        CTL_NavContacts->setText(QStringLiteral("Contacts: %1 / %1").arg(count + 1));
        return;
    }
    CTL_NavContacts->setText(QStringLiteral("Contacts: ") + navigatorText(DBD_CLI_CONTACT));
}

// Reads again the contacts of the customer now shown and stops on the first one. The customer
// source must already be on the right card, since the query is built from currentCode.
void FCLIDEV::reloadContacts()
{
    if (!DBD_CLI_CONTACT->Database())
        return;
    // A new contact left for another customer is dropped.
    if (contactAdding()) {
        // The entry is given up before the query changes, so that the half-typed row is not
        // carried into the next customer's list.
        DBD_CLI_CONTACT->UpdateControls();
        CMD_OKNouvContact->setVisible(false);
    }
    DBD_CLI_CONTACT->setRecordSource(contactsStatement(currentCode()));
    DBD_CLI_CONTACT->Refresh();
    auto rs = DBD_CLI_CONTACT->Recordset();
    // The last row is visited before the first so that a count growing with the rows visited, as
    // DAO's does, is complete when the caption reads it. An empty list has no row to move to and
    // is skipped.
    if (rs && !(rs->Bof() && rs->Eof())) {
        DBD_CLI_CONTACT->MoveLast();
        DBD_CLI_CONTACT->MoveFirst();
    }
    renewContactCaption();
}

// Cmd_ADD_Click hides the new contact button while a customer's card is being created; this brings
// it back along with the list.
void FCLIDEV::Charge_Contacts()
{
    reloadContacts();
    CMD_NouvContact->setVisible(true);
}

// Puts the contact source in add mode and empties the card for typing. Nothing is stored until
// CMD_OKNouvContact_Click.
void FCLIDEV::CMD_NouvContact_Click()
{
    trapped(QStringLiteral("CMD_NouvContact : "), [&] {
        CMD_OKNouvContact->setVisible(true);
        auto rs = DBD_CLI_CONTACT->Recordset();
        if (!rs || (rs->Bof() && rs->Eof())) {
            DBD_CLI_CONTACT->Refresh();
            // Refresh can replace the recordset, so the pointer is taken again before AddNew is
            // called on it.
            rs = DBD_CLI_CONTACT->Recordset();
        }
        // A second click during an entry must not start another row, which would lose what has
        // been typed. beforeMove can also refuse the move, and then no row is added.
        if (!contactAdding() && DBD_CLI_CONTACT->beforeMove(ui::vbDataActionAddNew)) {
            rs->AddNew();
            DBD_CLI_CONTACT->notifyMoved();
        }
    });
    FCLI_Contact->setFocus();
}

// Gives the typed contact its customer code and number, then writes it. On success the list is
// read again and shows the first contact; on failure the row stays in entry with its input.
void FCLIDEV::CMD_OKNouvContact_Click()
{
    // A new contact without a name stays in entry.
    if (!contactAdding() || FCLI_Contact->text().isEmpty())
        return;
    const db::DatabasePtr base = customerDatabase();
    if (!base)
        return;
    const QString code = currentCode();
    // At most two passes. If number 4 is refused with error 3022, the second pass asks for the
    // next number again; any other error, or a second 3022, is shown and ends the save.
    for (int attempt = 0;; ++attempt) {
        try {
            const int number = nextContactNumber(*base, code);
            // Both keys are set in every pass, because a refused write leaves a fresh row behind
            // and the number has to be worked out again.
            setBound(FCLI_CONTACT_CodCli, code);
            setBound(FCLI_CONTACT_NUM, QString::number(number));
            DBD_CLI_CONTACT->UpdateRecord();
            break;
        } catch (...) {
            // Taken before AddNew touches the recordset, so that the message describes the write
            // that failed.
            const startup::ErrorInfo e = startup::currentError();
            // The write dropped the new row; it is entered again with the input kept.
            if (auto rs = DBD_CLI_CONTACT->Recordset(); rs && rs->EditMode() != db::dbEditAdd)
                rs->AddNew();
            // Another workstation took the number: the next one is taken, once.
            if (e.number == 3022 && attempt == 0)
                continue;
            ui::MsgBox(QStringLiteral("CMD_OKNouvContact : ") + e.description);
            return;
        }
    }
    CMD_OKNouvContact->setVisible(false);
    trapped(QStringLiteral("CMD_OKNouvContact : "), [&] { reloadContacts(); });
}

// Does nothing unless a contact is being added, so changes typed on a stored contact are not
// dropped from here.
void FCLIDEV::CMD_AnnuleNouvContact_Click()
{
    if (!contactAdding())
        return;
    trapped(QStringLiteral("CMD_AnnuleNouvContact : "), [&] {
        DBD_CLI_CONTACT->UpdateControls();
        reloadContacts();
    });
}

}  // namespace customers
