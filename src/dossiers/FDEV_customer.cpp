// The dossier window: the customer block, the contact and the customer pick list.
#include "dossiers/FDEV.h"
#include "dossiers/FDEV_parts.h"
#include "platform/ui/bound/makers.h"

#include "data/names.h"
#include "dossiers/numbering.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/grids/Outils_Grille.h"
#include "app/APPLIDEV.h"
#include "startup/M_WINDOWS.h"
#include "startup/trap.h"
#include "startup/working_windows.h"

namespace dossiers {

using services::TRAD;
using namespace fdev;

// Builds the customer part of the dossier window and keeps it in step with the dossier's customer
// code. A code is typed or picked in the list, bound into the dossier, then sought in the shared
// RS_Cli recordset, whose current record gives the name and the contacts. Picking a contact writes
// its name into the dossier and shows its phone, fax, mobile and mail, which stay display only.
// The builders must run before connectCustomerEvents, and after Frm_Dossier exists. Seeks share
// RS_Cli's position, so each method seeks again before it reads a customer.
void FDEV::buildCustomerBlock()
{
    FRM_CLI = place(ui::frame(Frm_Dossier, "FRM_CLI", QString()), 60, 600, 7755, 1500);
    place(ui::label(FRM_CLI, "CTL_Client", QStringLiteral("Client")), 60, 150, 700, 255);
    CTX_DOS_CodCli = place(ui::boundTextBox(FRM_CLI, DBD_DOS, "CTX_DOS_CodCli", QString(data::TDOS::CLIENT), 12), 800, 150, 1400, 300);
    Cmd_Lst_CodCli = place(ui::commandButton(FRM_CLI, "Cmd_Lst_CodCli", QStringLiteral("..."), QString()), 2220, 150, 300, 300);
    // The name is not bound to the dossier: it is copied from the customer's record after each
    // lookup, and read-only so that nobody types one that would not be kept.
    FCLI_RS = place(ui::textBox(FRM_CLI, "FCLI_RS"), 2600, 150, 3400, 300);
    FCLI_RS->setReadOnly(true);
    CTL_Valide = place(ui::label(FRM_CLI, "CTL_Valide", QStringLiteral("(Client validé)")), 6050, 150, 1600, 255);
    CTL_Valide->setVisible(false);
    place(ui::label(FRM_CLI, "CTL_Contact", QStringLiteral("Contact")), 60, 500, 700, 255);
    // Code and contact are the only boxes of this block bound to DBD_DOS. Phone, fax, mobile and
    // mail are plain boxes that Recherche_Contact fills from the contact's record.
    FCLI_Contact = place(ui::boundTextBox(FRM_CLI, DBD_DOS, "FCLI_Contact", QString(data::TDOS::CONTACT), 40), 800, 500, 3000, 300);
    FCLI_Contact->setToolTip(QStringLiteral("Contact chez le client"));
    DBC_Contact = place(new ui::BoundListCombo(FRM_CLI, QStringLiteral("DBC_Contact")), 3820, 500, 300, 300);
    DBC_Contact->setKind(ui::BoundListCombo::Kind::List);
    place(ui::label(FRM_CLI, "CTL_Tel", QStringLiteral("Tél.")), 4200, 500, 400, 255);
    FCLI_TEL1 = place(ui::textBox(FRM_CLI, "FCLI_TEL1"), 4650, 500, 1400, 300);
    place(ui::label(FRM_CLI, "CTL_Fax", QStringLiteral("Fax")), 60, 850, 700, 255);
    FCLI_FAX1 = place(ui::textBox(FRM_CLI, "FCLI_FAX1"), 800, 850, 1400, 300);
    FCLI_Portab1 = place(ui::textBox(FRM_CLI, "FCLI_Portab1"), 2300, 850, 1400, 300);
    place(ui::label(FRM_CLI, "CTL_Mail", QStringLiteral("mail")), 3800, 850, 400, 255);
    FCLI_Mail1 = place(ui::textBox(FRM_CLI, "FCLI_Mail1"), 4200, 850, 2200, 300);
    CMD_Mail = place(ui::commandButton(FRM_CLI, "CMD_Mail", QStringLiteral("@"), QStringLiteral("Envoyer un mail")), 6450, 850, 300, 300);
    CMD_Mails = place(ui::commandButton(FRM_CLI, "CMD_Mails", QStringLiteral("Mails"), QString()), 6800, 850, 700, 300);
    // It runs from 500 to 800 in height, so it clears the label above, which ends at 405, and the
    // mail buttons below, which start at 850.
    Cmd_NouvCli = place(ui::commandButton(FRM_CLI, "Cmd_NouvCli", QStringLiteral("C&lient"), QStringLiteral("Création d'un nouveau prospect")),
                        6800, 500, 800, 300);  // under "(Client validé)", over the mail buttons
}

// The panel is a child of the window, not of Frm_Dossier, so that Affiche_ListeCli can raise it
// over the dossier frame. It is built hidden.
void FDEV::buildCustomerList()
{
    // Customer pick list
    FRM_ListeCli = place(ui::frame(this, "FRM_ListeCli", QString()), 1000, 600, 7000, 3600);
    DBG_ListeCli = place(new ui::BoundGrid(FRM_ListeCli, QStringLiteral("DBG_ListeCli")), 60, 240, 6880, 2800);
    DBG_ListeCli->setToolTip(QStringLiteral("ListeClients"));
    CTX_Buffer = place(ui::textBox(FRM_ListeCli, "CTX_Buffer"), 60, 3100, 1500, 300);
    Cmd_RazBuffer = place(ui::commandButton(FRM_ListeCli, "Cmd_RazBuffer", QStringLiteral("X"), QStringLiteral("Restauration de la liste initiale")), 1600, 3100, 300, 300);
    for (int i = 0; i < 5; ++i) {
        // The byte array is held in a variable because constData() points into it and must stay
        // valid during the call. The caption is decoded before it is cut, so an accented letter
        // counts as one character and is not split.
        const QByteArray n = QStringLiteral("Cmd_ToolBarCli(%1)").arg(i).toLatin1();
        Cmd_ToolBarCli[i] = place(ui::commandButton(FRM_ListeCli, n.constData(), QString::fromUtf8(kToolCaptions[i]).left(3), QString()), 2000 + 500 * i, 3100, 480, 300);
    }
    Cmd_FermerCli = place(ui::commandButton(FRM_ListeCli, "Cmd_FermerCli", QStringLiteral("&Fermer"), QStringLiteral("Fermer la fenêtre")), 5800, 3100, 1100, 300);
    FRM_ListeCli->setVisible(false);

    // Grid columns count from 1, so column c takes row c - 1 of this table. The check box set on
    // column 4 below relies on the validated mark staying fourth.
    const char* cliCols[5][2] = {{"Code", data::TCLI::CODE}, {"Raison sociale", data::TCLI::RS}, {"Ville", data::TCLI::VILLE},
                                 {"Validé", data::TCLI::Valide}, {"Fiab.", data::TCLI::Fiabilite}};
    DBG_ListeCli->setMaxCols(5);
    for (int c = 1; c <= 5; ++c) {
        DBG_ListeCli->setDataField(c, QString::fromLatin1(cliCols[c - 1][1]));
        DBG_ListeCli->setColHeaderText(c, QString::fromUtf8(cliCols[c - 1][0]));
        DBG_ListeCli->setColLocked(c, true);
    }
    // Widths (in characters) that fill the list: whole codes and towns, the name beside them.
    const double cliWidths[5] = {10, 22, 12, 5, 4};
    for (int c = 1; c <= 5; ++c)
        DBG_ListeCli->setColWidth(c, cliWidths[c - 1]);
    // The validated mark (-1 / 0) shows as a box.
    DBG_ListeCli->setCellTypeOf(4, ui::CellTypeCheckBox);
    DBG_ListeCli->setDataSource(DBD_CLILST);
    DBG_ListeCli->setRowFillHook([](ui::RowFill& f) {
        // Validated customers in black, the others (an empty cell included) in blue.
        const QVariant v = f.field(QString(data::TCLI::Valide));
        f.setForeColor(-1, (!v.isNull() && v.toInt() != 0) ? QColor(0, 0, 0) : QColor(0, 0, 255));
    });

    // The combo lists contacts by name, which is why DBC_Contact_Click can hand its text straight
    // to Recherche_Contact.
    DBC_Contact->setRowSource(DBD_Contacts, {QString(data::TCLI_CONTACT::Nom)}, QString(data::TCLI_CONTACT::Nom));
}

void FDEV::connectCustomerEvents()
{
    for (int i = 0; i < 5; ++i) {
        // i is captured by value: each button needs its own action number, and the loop variable
        // is gone by the time of a click.
        connect(Cmd_ToolBarCli[i], &QPushButton::clicked, this, [this, i] {
            if (DBC_SOC->isEnabled())
                DBC_SOC->setFocus();
            qint16 action = qint16(i);
            services::Outils_Grille(action, DBG_ListeCli, DBD_CLILST);
        });
    }

    connect(Cmd_Lst_CodCli, &QPushButton::clicked, this, [this] {
        CTX_DOS_CodCli->setFocus();
        Affiche_ListeCli();
    });
    connect(DBG_ListeCli, &ui::BoundGrid::DblClick, this, [this](int, int) { DBG_ListeCli_DblClick(); });
    connect(DBG_ListeCli, &ui::BoundGrid::KeyDown, this, [this](int* key, int) { DBG_ListeCli_KeyDown(key); });
    connect(DBG_ListeCli, &ui::BoundGrid::Click, this, [this](int, int) { services::Marque_Colonne(DBG_ListeCli); });
    // textChanged also fires for text set by the program, so the keys that DBG_ListeCli_KeyDown
    // adds to the box start a search as well as direct typing.
    connect(CTX_Buffer, &QLineEdit::textChanged, this, &FDEV::Recherche_Cli);
    connect(Cmd_RazBuffer, &QPushButton::clicked, this, [this] {
        CTX_Buffer->clear();
        DBG_ListeCli->setFocus();
    });
    connect(Cmd_FermerCli, &QPushButton::clicked, this, &FDEV::Fermer_ListeCli);
    connect(Cmd_NouvCli, &QPushButton::clicked, this, [this] {
        // The customer window opens on a new card; nothing is written into the dossier: the pick
        // list is read again at the next activation and the user enters or picks the new code.
        Fl_RafraichirListeCli = true;
        auto& a = app::applidev();
        a.Fl_CliDepuisDev = true;
        a.Code_NouvCli.clear();
        CTX_DOS_CodCli->setFocus();
        startup::showWorkingWindow(QStringLiteral("FCLIDEV"), startup::WindowMode::Modeless);
    });
    // activated comes only from a user's pick. Filling the combo from code therefore leaves the
    // dossier's contact alone.
    connect(DBC_Contact, qOverload<int>(&QComboBox::activated), this, [this](int) { DBC_Contact_Click(); });
    // textEdited is not sent by setText, so the replacement below does not call this handler
    // again.
    connect(FCLI_Contact, &QLineEdit::textEdited, this, [this](const QString& t) {
        // An apostrophe in a contact name is stored as a blank.
        if (t.contains(QLatin1Char('\''))) {
            // setText sends the cursor to the end. One character replaces one, so the saved
            // position still fits: "D'A" with the cursor at 2 becomes "D A" with the cursor at 2.
            const int pos = FCLI_Contact->cursorPosition();
            FCLI_Contact->setText(QString(t).replace(QLatin1Char('\''), QLatin1Char(' ')));
            FCLI_Contact->setCursorPosition(pos);
            FCLI_Contact->setDataChanged(true);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Customer block

void FDEV::Refresh_Infos_Cli()
{
    // The customers the start-up opened: the commercial database's, or the quote database's when
    // no commercial database is configured.
    auto& a = app::applidev();
    auto& ctx = contexte_;
    // Each step is trapped on its own, so that a failure while reading the contacts still lets the
    // discount and the validated mark be read.
    auto step = [](auto&& action) { trap(QStringLiteral("Proc. Refresh_Infos_Cli: "), action); };
    // Display, discount and category are reset before the early returns, so that an empty or
    // unknown code shows nothing of the previous customer.
    viderInfosCli();
    ctx.Dev_RemCli = 0;
    ctx.Dev_CategCli.clear();
    const QString code = CTX_DOS_CodCli->text();
    if (code.isEmpty() || !a.RS_Cli)
        return;
    // It starts false, so the fields below are read only after a seek that completed and matched.
    bool trouve = false;
    step([&] {
        a.RS_Cli->Seek(QStringLiteral("="), {code});
        // Releases the read locks that the seek may have left, so that other workstations are not
        // held up.
        db::DBEngine::Idle(db::dbFreeLocks);
        trouve = !a.RS_Cli->NoMatch();
    });
    if (!trouve) {
        ui::MsgBox(TRAD(QStringLiteral("Le client ")) + code + TRAD(QStringLiteral(" n'existe plus, choisissez un client valide")));
        CTX_DOS_CodCli->setFocus();
        return;
    }
    step([&] {
        FCLI_RS->setText(txt(a.RS_Cli->value(QString(data::TCLI::RS))));
        chargeContacts(txt(a.RS_Cli->value(QString(data::TCLI::CODE))));
    });
    step([&] {
        // The category is taken only along with a discount: a customer whose discount is null
        // keeps 0 and an empty category.
        const QVariant rem = a.RS_Cli->value(QString(data::TCLI::PCRemise));
        if (!rem.isNull()) {
            ctx.Dev_RemCli = rem.toDouble();
            ctx.Dev_CategCli = txt(a.RS_Cli->value(QString(data::TCLI::Categ)));
        }
    });
    step([&] {
        const QVariant v = a.RS_Cli->value(QString(data::TCLI::Valide));
        // A null mark counts as not validated, as in the colours of the pick list.
        CTL_Valide->setVisible(!v.isNull() && v.toInt() != 0);
    });
}

void FDEV::Recherche_Contact(const QString& nom)
{
    // The boxes are emptied first, so a name that is not found leaves them blank instead of
    // showing another contact's details.
    viderInfosContact();
    auto rs = DBD_Contacts->Recordset();
    // Bof and Eof together mean an empty recordset, where there is no row to search.
    if (!rs || (rs->Bof() && rs->Eof()))
        return;
    rs->FindFirst(QStringLiteral("TCLI_CONTACT_Nom = %1").arg(db::quoteText(nom)));
    if (rs->NoMatch())
        return;
    FCLI_TEL1->setText(txt(rs->value(QString(data::TCLI_CONTACT::Tel))));
    FCLI_FAX1->setText(txt(rs->value(QString(data::TCLI_CONTACT::Fax))));
    FCLI_Portab1->setText(txt(rs->value(QString(data::TCLI_CONTACT::Portab))));
    FCLI_Mail1->setText(txt(rs->value(QString(data::TCLI_CONTACT::mail))));
}

void FDEV::DBC_Contact_Click()
{
    auto& a = app::applidev();
    const QString nom = DBC_Contact->currentText();
    // The pick goes into the bound text box, which is what the dossier stores. The combo's own
    // changed mark is then dropped, since it holds nothing to save.
    setBound(FCLI_Contact, nom);
    DBC_Contact->setDataChanged(false);
    trap(QStringLiteral("Proc. DBC_Contact_Click : "), [&] {
        if (!a.RS_Cli)
            return;
        // The customer is sought again before the contact's details are shown, because it may have
        // been deleted since it was loaded.
        a.RS_Cli->Seek(QStringLiteral("="), {CTX_DOS_CodCli->text()});
        db::DBEngine::Idle(db::dbFreeLocks);
        if (a.RS_Cli->NoMatch()) {
            ui::MsgBox(TRAD(QStringLiteral("Le client ")) + CTX_DOS_CodCli->text() + TRAD(QStringLiteral(" n'existe plus !")));
            return;
        }
        Recherche_Contact(nom);
    });
}

void FDEV::Affiche_ListeCli()
{
    trap(QStringLiteral("Proc. Affiche_ListeCli: "), [&] {
        FRM_ListeCli->raise();
        // The panel is made visible before the grid takes the focus: CTX_DOS_CodCli_LostFocus
        // tests this and does no lookup while the list is open.
        FRM_ListeCli->setVisible(true);
        const QString code = CTX_DOS_CodCli->text();
        if (DBD_CLILST->Recordset()) {
            // The list opens on the first code at or after the typed one. In a list sorted by
            // code, "DUP" lands on "DUPONT" and passes over "DUBOIS".
            if (!code.isEmpty())
                DBD_CLILST->FindFirst(QStringLiteral("TCLI_CODE >= %1").arg(db::quoteText(code)));
            else
                DBD_CLILST->MoveFirst();
        }
        DBG_ListeCli->setFocus();
    });
}

void FDEV::CTX_DOS_CodCli_LostFocus()
{
    auto& a = app::applidev();
    trap(QStringLiteral("Proc. CTX_DOS_CODCLI.lostfocus : "), [&] {
        auto lst = DBD_CLILST->Recordset();
        if (!lst || (lst->Bof() && lst->Eof()) || FRM_ListeCli->isVisibleTo(this)) {
            ui::Beep();
            return;
        }
        const QString code = CTX_DOS_CodCli->text();
        // A code the user has not changed is not looked up again, so merely passing through the
        // box keeps the dossier's contact.
        if (code.isEmpty() || !CTX_DOS_CodCli->DataChanged() || !a.RS_Cli)
            return;
        viderInfosCli();
        // The contact belonged to the former customer, so it is emptied through the bound box and
        // the dossier loses it too.
        setBound(FCLI_Contact, QString());
        // This seek may stop on a later code, so a match is not enough and the code is compared
        // below. "DUP" can stop on "DUPONT", which differs, and the list opens. The comparison is
        // case-sensitive.
        a.RS_Cli->Seek(QStringLiteral(">="), {code});
        db::DBEngine::Idle(db::dbFreeLocks);
        const bool found = !a.RS_Cli->NoMatch() && !a.RS_Cli->Eof();
        if (found && txt(a.RS_Cli->value(QString(data::TCLI::CODE))) == code) {
            FCLI_RS->setText(txt(a.RS_Cli->value(QString(data::TCLI::RS))));
            chargeContacts(code);
            const QVariant v = a.RS_Cli->value(QString(data::TCLI::Valide));
            // A customer that is not validated is still accepted; the message only warns.
            if (v.isNull() || v.toInt() == 0)
                ui::MsgBox(TRAD(QStringLiteral("Ce client n'est pas validé")));
        } else {
            // Only an exact code is taken: anything else lets the user choose in the list.
            Affiche_ListeCli();
        }
    });
}

void FDEV::Recherche_Cli(const QString& buffer)
{
    // An empty buffer leaves the list where it is. Clearing the box, on closing or with the X
    // button, ends here.
    if (buffer.isEmpty() || !DBD_CLILST->Recordset())
        return;
    DBD_CLILST->MoveFirst();
    // As many leading characters are compared as were typed: "DU" asks for left(TCLI_Code,2) >=
    // "DU".
    DBD_CLILST->FindFirst(QStringLiteral("left(TCLI_Code,%1) >= %2").arg(buffer.size()).arg(db::quoteText(buffer)));
    // When each code sorts before the buffer, such as "ZZ" after a last code "VIDAL", the list
    // goes to its end.
    if (DBD_CLILST->Recordset()->NoMatch())
        DBD_CLILST->MoveLast();
}

void FDEV::DBG_ListeCli_KeyDown(int* keyCode)
{
    trap(QStringLiteral("Proc. DBG_ListeCli_Keydown : "), [&] {
        // *keyCode is zeroed for letters, digits, Enter and Escape, which are used up here.
        // Others, such as the arrows, go back to the grid unchanged.
        int k = *keyCode;
        // Digits of the numeric keypad are brought to those of the main row: 97 becomes 49, the
        // character "1".
        if (k >= 96 && k <= 105)
            k -= 48;
        if ((k >= 65 && k <= 90) || (k >= 48 && k <= 57)) {
            Buffer_Cli += QChar(k);
            // Changing the text is what starts Recherche_Cli, so no search is called here. Letter
            // key codes are those of capitals, so letters are added in upper case.
            CTX_Buffer->setText(CTX_Buffer->text() + QChar(k));
            ui::DoEvents();
            *keyCode = 0;
        } else if (k == 8) {
            if (!Buffer_Cli.isEmpty())
                Buffer_Cli.chop(1);
            // The shortened text searches again from the top of the list, unless it is now empty.
            CTX_Buffer->setText(Buffer_Cli);
        } else if (k == 13) {
            *keyCode = 0;
            DBG_ListeCli_DblClick();
        } else if (k == 27) {
            *keyCode = 0;
            Fermer_ListeCli();
        }
    });
}

void FDEV::Fermer_ListeCli()
{
    CTX_Buffer->clear();
    Buffer_Cli.clear();
    // Hidden before the code box takes the focus back, so that its next lost focus is handled as a
    // normal entry.
    FRM_ListeCli->setVisible(false);
    CTX_DOS_CodCli->setFocus();
    trap(QStringLiteral("Proc. DBG_ListeCli_Keydown : "), [&] {
        // Puts the list's own source back, whatever was set meanwhile, so that the next opening
        // starts from the same rows.
        DBD_CLILST->setRecordSource(Source_ListeCli);
        if (DBD_CLILST->Database())
            DBD_CLILST->Refresh();
    });
}

void FDEV::DBG_ListeCli_DblClick()
{
    auto& a = app::applidev();
    trap(QStringLiteral("Proc. DBG_ListeCli_DblClick : "), [&] {
        auto lst = DBD_CLILST->Recordset();
        if (!lst || lst->Eof() || lst->Bof())
            return;
        // The code is read first, because the refresh at the end reloads the list and its current
        // row.
        const QString code = txt(lst->value(QString(data::TCLI::CODE)));
        setBound(CTX_DOS_CodCli, code);
        a.RS_Cli->Seek(QStringLiteral("="), {code});
        db::DBEngine::Idle(db::dbFreeLocks);
        // The list may be older than the customer table. If the customer has gone, the panel stays
        // open for another pick and the refresh below reloads it.
        if (a.RS_Cli->NoMatch()) {
            ui::MsgBox(TRAD(QStringLiteral("Le client ")) + code + TRAD(QStringLiteral(" vient d'être supprimé !")));
        } else {
            FCLI_RS->setText(txt(a.RS_Cli->value(QString(data::TCLI::RS))));
            chargeContacts(code);
            // The former contact does not belong to the new customer, so the name is emptied in
            // the dossier and its details on screen.
            setBound(FCLI_Contact, QString());
            viderInfosContact();
            FRM_ListeCli->setVisible(false);
            CTX_DOS_CodCli->setFocus();
        }
        DBD_CLILST->setRecordSource(Source_ListeCli);
        DBD_CLILST->Refresh();
    });
}

}  // namespace dossiers
