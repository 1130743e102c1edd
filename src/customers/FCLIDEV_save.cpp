// The customer window: the commands that change the customer file (new card, save, cancel,
// delete, refresh, close) and the hand-over to the dossier window.
#include "customers/FCLIDEV.h"
#include "customers/FCLIDEV_parts.h"
#include "data/names.h"

#include "customers/customers.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/TRAD.h"
#include "services/grids/data_routines.h"
#include "services/values.h"

#include <QPushButton>

namespace customers {

using namespace fclidev;
using services::TRAD;

void FCLIDEV::Cmd_ADD_Click()
{
    const QString prefix = QStringLiteral("Cmd_Add : ");
    if (!addingCustomer()) {
        bool added = false;
        trapped(prefix, [&] {
            auto rs = DBD_CLI->Recordset();
            if (!rs)
                throw db::Error(3420, QStringLiteral("Objet invalide ou n'est plus défini."));
            if (!DBD_CLI->beforeMove(ui::vbDataActionAddNew))
                return;
            rs->AddNew();
            added = true;
            // The card empties; the contacts shown are those of the still empty code.
            DBD_CLI->notifyMoved();
        });
        if (added) {
            trapped(prefix, [&] {
                setBound(CTX_ModPaie, QStringLiteral("CHQ"));
                auto base = customerDatabase();
                setBound(CTX_CondPaie, base ? firstPaymentCondition(*base) : QString());
            });
            Fl_NouvFiche = true;
            CMD_NouvContact->setVisible(false);
            CMD_OKNouvContact->setVisible(false);
            CMD_AnnuleNouvContact->setVisible(false);
            FCLI_CODE->setReadOnly(false);
        }
    }
    FCLI_CODE->setFocus();
}

void FCLIDEV::FCLI_CODE_LostFocus()
{
    const QString code = FCLI_CODE->text();
    if (!Fl_NouvFiche || code.isEmpty())
        return;
    bool exists = false;
    trapped(QString(), [&] {
        auto& a = app::applidev();
        db::RecordsetPtr rs = a.RS_Cli;
        if (rs) {
            rs->Seek(QStringLiteral("="), {code});
            exists = !rs->NoMatch();
        } else if (auto base = customerDatabase()) {
            exists = !base->OpenRecordset(QStringLiteral("SELECT TCLI_CODE FROM TCLI WHERE TCLI_CODE = ?"),
                                          db::dbOpenSnapshot, 0, {code})
                          ->Eof();
        }
        db::DBEngine::Idle(db::dbFreeLocks);
    });
    if (exists) {
        ui::MsgBox(QStringLiteral(" Le client ") + code + QStringLiteral(" existe déjà !!!"));
        FCLI_CODE->setFocus();
    }
}

void FCLIDEV::Cmd_Update_Click()
{
    const QString prefix = QStringLiteral("Cmd_Update : ");
    const bool adding = addingCustomer() || Fl_NouvFiche;

    if (FCLI_RS->text().isEmpty() || FCLI_ADR1->text().isEmpty() || FCLI_CODP->text().isEmpty() ||
        FCLI_VILLE->text().isEmpty()) {
        ui::MsgBox(QStringLiteral("Saisie incomplete: Raison Sociale, Adresse ..."));
        FCLI_RS->setFocus();
        return;
    }
    if (DBC_CAT->BoundText().isNull() || DBC_CAT->BoundText().toString().isEmpty()) {
        ui::MsgBox(QStringLiteral("Données incompletes : Catégorie de client ..."));
        DBC_CAT->setFocus();
        return;
    }

    const QString code = FCLI_CODE->text().trimmed();
    const QString tel = FCLI_TEL->text();
    Contact typed;
    typed.nom = FCLI_Contact->text().trimmed();
    typed.fonct = FCLI_FONCT->text().trimmed();
    typed.mail = CTX_EMAILCONTACT->text().trimmed();
    typed.tel = FCLI_TELCONTACT->text().trimmed();
    typed.fax = FCLI_FAXCONTACT->text().trimmed();
    typed.portab = CTX_PORTCONTACT->text().trimmed();
    const db::DatabasePtr base = customerDatabase();
    if (!base) {
        ui::MsgBox(prefix + QStringLiteral("la base des clients n'est pas ouverte."));
        return;
    }
    // The stored code of the card: a new card shows the contacts of the still empty code.
    const QString stored = currentCode();
    // What the user typed in the card's own telephone and fax boxes.
    const bool telTyped = FCLI_TEL->DataChanged();
    const bool faxTyped = FCLI_FAX->DataChanged();
    bool hasContacts = false;
    if (!adding) {
        trapped(prefix, [&] { hasContacts = firstContact(*base, stored, nullptr); });
        // The contact shown is written first: the first-contact copy and the removal of the
        // emptied contacts below then work on what the user typed, not on what was stored.
        if (hasContacts)
            trapped(prefix, [&] { DBD_CLI_CONTACT->UpdateRecord(); });
        // The card's telephone and fax are its first contact's: what was typed on the card goes
        // to that contact too, so that the copy below keeps it.
        if (hasContacts && (telTyped || faxTyped)) {
            const QString typedTel = FCLI_TEL->text();
            const QString typedFax = FCLI_FAX->text();
            trapped(prefix, [&] {
                setFirstContactPhones(*base, stored, telTyped ? &typedTel : nullptr, faxTyped ? &typedFax : nullptr);
            });
        }
    }

    // The first-contact copy, and the empty contacts after the first dropped.
    trapped(prefix, [&] {
        Contact first;
        if (firstContact(*base, stored, &first)) {
            setBound(CTX_Contact1, first.nom);
            setBound(CTX_Fonct1, first.fonct);
            setBound(CTX_Tel1, first.tel);
            setBound(CTX_Fax1, first.fax);
            setBound(CTX_PORTAB1, first.portab);
            setBound(CTX_EMail1, first.mail);
            // The card's telephone and fax boxes show the same two fields: the copy wins.
            setBound(FCLI_TEL, first.tel);
            setBound(FCLI_FAX, first.fax);
        }
        dropEmptyContacts(*base, stored);
    });
    if (adding && !typed.isEmpty()) {
        auto contacts = DBD_CLI_CONTACT->Recordset();
        if (contacts && !(contacts->Bof() && contacts->Eof()))
            trapped(prefix, [&] { DBD_CLI_CONTACT->UpdateRecord(); });
    }

    // The customer's row: when it cannot be written nothing more of the save is done. Another
    // workstation's change since the card was read is offered to be read again instead.
    bool refused = false;
    const bool written = trapped(prefix, [&] {
        try {
            DBD_CLI->UpdateRecord();
        } catch (const db::Error& e) {
            if (!DBD_CLI->resolveConflict(e))
                throw;
            refused = true;
        }
    });
    if (!written || refused) {
        ui::setMousePointer(ui::vbDefault);
        return;
    }

    if (adding) {
        if (!typed.isEmpty())
            trapped(prefix, [&] { addContact(*base, code, typed); });
    } else if (!hasContacts && !typed.isEmpty()) {
        trapped(prefix, [&] { addContact(*base, stored, typed); });
    }
    Fl_NouvFiche = false;

    // The list shows the card where its code puts it, with its contacts.
    trapped(prefix, [&] {
        if (adding) {
            DBD_CLI->Refresh();
            DBD_CLI->FindFirst(QStringLiteral("TCLI_CODE = ") + db::quoteText(code));
        } else {
            emit DBD_CLI->recordsetReplaced();
            DBD_CLI->notifyMoved();
        }
    });

    if (adding) {
        auto& a = app::applidev();
        a.Code_NouvCli = code;
        // A warning only: the customer stays saved.
        if (!tel.isEmpty()) {
            QString other;
            trapped(prefix, [&] {
                if (auto rs = DBD_CLI->Recordset())
                    other = customerWithTelephone(*rs, tel, code);
            });
            if (!other.isEmpty())
                ui::MsgBox(TRAD(QStringLiteral("ATTENTION : Le client que vous venez de créer a le même n° de tél. que le client ")) +
                           other);
        }
        if (a.Fl_CliDepuisDev) {
            // Opened for a new prospect: the dossier window takes it from here.
            Cmd_Quitter_Click();
            return;
        }
        Cmd_ADD->setFocus();
    } else {
        FCLI_CODE->setFocus();
    }
    CMD_NouvContact->setVisible(true);
    ui::setMousePointer(ui::vbDefault);
}

void FCLIDEV::Cmd_Annul_Click()
{
    const bool done = trapped(QStringLiteral("Cmd_Annul : "), [&] {
        Fl_NouvFiche = false;
        // Contact input is dropped with the card's.
        DBD_CLI_CONTACT->UpdateControls();
        DBD_CLI->UpdateControls();
        DBD_CLI->notifyMoved();
        Charge_Contacts();
    });
    if (done)
        FCLI_CODE->setFocus();
}

void FCLIDEV::Cmd_Delete_Click()
{
    if (ui::MsgBox(TRAD(QStringLiteral("Confirmer la suppression")), ui::vbYesNo) != ui::vbYes) {
        FCLI_CODE->setFocus();
        return;
    }
    const QString prefix = QStringLiteral("Cmd_Delete : ");
    if (customerListEmpty()) {
        Cmd_ADD->setFocus();
        return;
    }
    if (addingCustomer() || Fl_NouvFiche) {
        // The card not written yet is what goes: the stored customers stay.
        Cmd_Annul_Click();
        return;
    }
    auto rs = DBD_CLI->Recordset();
    bool validated = false;
    trapped(prefix, [&] {
        const QVariant v = rs->value(QString::fromLatin1(data::TCLI::Valide));
        validated = !v.isNull() && v.toInt() != 0;
    });
    if (validated) {
        ui::Beep();
        FCLI_CODE->setFocus();
        ui::MsgBox(TRAD(QStringLiteral("Ce client a été validé. Suppression impossible.")));
        return;
    }
    const QString code = currentCode();
    int position = 0;
    trapped(prefix, [&] { position = rs->AbsolutePosition(); });
    trapped(prefix, [&] {
        auto base = customerDatabase();
        if (!base)
            throw db::Error(3420, QStringLiteral("la base des clients n'est pas ouverte."));
        // Input typed on the card goes with it.
        DBD_CLI_CONTACT->UpdateControls();
        DBD_CLI->UpdateControls();
        deleteCustomer(*base, code);
    });
    trapped(prefix, [&] {
        DBD_CLI->Refresh();
        auto list = DBD_CLI->Recordset();
        const int count = list->RecordCount();
        if (count > 0)
            DBD_CLI->setAbsolutePosition(std::min(position, count - 1));
    });
    FCLI_CODE->setFocus();
}

void FCLIDEV::CMD_REFRESH_Click()
{
    if (services::Dirty(this)) {
        ui::MsgBox(TRAD(QStringLiteral("Enregistrez ou annulez votre saisie")));
        return;
    }
    const QString code = FCLI_CODE->text();
    try {
        DBD_CLI->Refresh();
        if (!code.isEmpty()) {
            DBD_CLI->FindFirst(QStringLiteral("TCLI_CODE = ") + db::quoteText(code));
        }
    } catch (const db::Error&) {
        // The list stays as the refresh left it.
    }
    FCLI_CODE->setFocus();
}

void FCLIDEV::Cmd_Quitter_Click()
{
    if (!FCLI_CODE->text().isEmpty() && services::Dirty(this)) {
        ui::MsgBox(TRAD(QStringLiteral("Enregistrez ou annulez votre saisie")));
        return;
    }
    if (FCLI_CODE->text().isEmpty())
        Cmd_Annul_Click();
    services::Libere_RowSource(this);
    close();
    ui::setMousePointer(ui::vbDefault);
}

}  // namespace customers
