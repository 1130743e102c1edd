// The dossier window: the dossier's header, its fields and its record commands.
#include "dossiers/FDEV.h"
#include "dossiers/FDEV_parts.h"
#include "platform/ui/bound/makers.h"

#include "data/names.h"
#include "dossiers/deletion.h"
#include "dossiers/numbering.h"
#include "dossiers/records.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/best_effort.h"
#include "app/APPLIDEV.h"
#include "startup/M_WINDOWS.h"
#include "startup/documents.h"
#include "startup/trap.h"

namespace dossiers {

using services::TRAD;
using namespace fdev;

// Builds the dossier's header and carries out its create, save, cancel and delete commands on the
// DBD_DOS record. Creating opens a pending record without a number, and the number is given only
// when that record is saved. Fl_NouvDossier marks a dossier not yet written and decides how saving
// and deleting behave. A dossier is found again by company and number after each refresh that
// loses the position. This builder must run first, as the other header widgets are placed in
// Frm_Dossier.
void FDEV::buildDossierHeader()
{
    // Dossier frame
    Frm_Dossier = place(ui::frame(this, "Frm_Dossier", QString()), 0, 0, 7875, 4755);
    place(ui::label(Frm_Dossier, "CTL_SOC", QStringLiteral("Emetteur")), 60, 240, 900, 255);
    DBC_SOC = place(new ui::BoundListCombo(Frm_Dossier, QStringLiteral("DBC_SOC")), 1000, 240, 2200, 300);
    DBC_SOC->setDataField(QString(data::TDOS::SOC));
    DBC_SOC->setDataSource(DBD_DOS);
    place(ui::label(Frm_Dossier, "CTL_NUMDOSS", QStringLiteral("N°")), 3300, 240, 300, 255);
    FDOS_NUMDOSS = place(ui::boundTextBox(Frm_Dossier, DBD_DOS, "FDOS_NUMDOSS", QString(data::TDOS::NUMDOSS), 6), 3600, 240, 900, 300);
    // The number is never typed: Cmd_DOSSUpdate_Click puts it here when a new dossier is written.
    FDOS_NUMDOSS->setReadOnly(true);
    place(ui::label(Frm_Dossier, "CTL_TYP", QStringLiteral("Type")), 4600, 240, 500, 255);
    DBC_TYP = place(new ui::BoundListCombo(Frm_Dossier, QStringLiteral("DBC_TYP")), 5150, 240, 2600, 300);
    DBC_TYP->setDataField(QString(data::TDOS::TYPE));
    DBC_TYP->setDataSource(DBD_DOS);
}

void FDEV::buildHeaderFields()
{
    place(ui::label(Frm_Dossier, "CTL_CAL", QStringLiteral("Commercial")), 60, 2200, 1000, 255);
    FDOS_CAL = place(ui::boundTextBox(Frm_Dossier, DBD_DOS, "FDOS_CAL", QString(data::TDOS::CAL), 10), 1100, 2200, 1200, 300);
    DBC_Cal = place(new ui::BoundListCombo(Frm_Dossier, QStringLiteral("DBC_Cal")), 2320, 2200, 300, 300);
    // This narrow list only offers the salesmen. The code picked in it is copied into FDOS_CAL,
    // which is the bound box.
    DBC_Cal->setKind(ui::BoundListCombo::Kind::List);
    place(ui::label(Frm_Dossier, "CTL_CM", QStringLiteral("Contremarque")), 2800, 2200, 1100, 255);
    FDOS_CM = place(ui::boundTextBox(Frm_Dossier, DBD_DOS, "FDOS_CM", QString(data::TDOS::CM), 32), 3950, 2200, 2500, 300);
    place(ui::label(Frm_Dossier, "CTL_RESUME", QStringLiteral("Opération")), 60, 2550, 1000, 255);
    FDOS_RESUME = place(ui::boundTextBox(Frm_Dossier, DBD_DOS, "FDOS_RESUME", QString(data::TDOS::RESUME), 50), 1100, 2550, 4500, 300);
    // The combo takes the exact place of FDOS_RESUME and starts hidden. It appears only if
    // chargeLabels finds labels to offer; otherwise the text box is used directly.
    BXC_LibOpe = place(new QComboBox(Frm_Dossier), 1100, 2550, 4500, 300);
    BXC_LibOpe->setObjectName(QStringLiteral("BXC_LibOpe"));
    BXC_LibOpe->setEditable(true);
    BXC_LibOpe->setVisible(false);
    place(ui::label(Frm_Dossier, "CTL_STYPTRAV", QStringLiteral("Sous-type")), 5700, 2550, 900, 255);
    CTX_STYPTRAV = place(ui::boundTextBox(Frm_Dossier, DBD_DOS, "CTX_STYPTRAV", QString(data::TDOS::STYPTRAV), 3), 6650, 2550, 700, 300);
    place(ui::label(Frm_Dossier, "CTL_NatVeh", QStringLiteral("Marque")), 60, 2900, 1000, 255);
    FDOS_NatVeh = place(ui::boundTextBox(Frm_Dossier, DBD_DOS, "FDOS_NatVeh", QString(data::TDOS::NATVEH), 25), 1100, 2900, 2000, 300);
    // Same arrangement as for the operation: the combo covers the bound box once there are makes
    // to list.
    BXC_NatVeh = place(new QComboBox(Frm_Dossier), 1100, 2900, 2000, 300);
    BXC_NatVeh->setObjectName(QStringLiteral("BXC_NatVeh"));
    BXC_NatVeh->setEditable(true);
    BXC_NatVeh->setVisible(false);
    place(ui::label(Frm_Dossier, "CTL_IMMAT", QStringLiteral("Immat.")), 3200, 2900, 600, 255);
    FDOS_IMMAT = place(ui::boundTextBox(Frm_Dossier, DBD_DOS, "FDOS_IMMAT", QString(data::TDOS::IMMAT), 12), 3800, 2900, 1200, 300);
    CTL_LstImmat = place(ui::label(Frm_Dossier, "CTL_LstImmat", QStringLiteral("(F4)")), 5020, 2900, 400, 255);
    place(ui::label(Frm_Dossier, "CTL_COMPLIDENT", QStringLiteral("Compl.id")), 5450, 2900, 800, 255);
    FDOS_COMPLIDENT = place(ui::boundTextBox(Frm_Dossier, DBD_DOS, "FDOS_COMPLIDENT", QString(data::TDOS::ComplIdent), 20), 6250, 2900, 1500, 300);
}

void FDEV::buildDossierBar()
{
    // Dossier button bar
    Frm_Boutons_BarreDoss = place(ui::frame(Frm_Dossier, "Frm_Boutons_BarreDoss", QString()), 0, 4300, 7875, 455);
    // The buttons are 800 wide and start every 820, from 60 to 6620. The last one is 900 wide and
    // ends at 7520, inside the bar's 7875.
    Cmd_DOSSADD = place(ui::commandButton(Frm_Boutons_BarreDoss, "Cmd_DOSSADD", QStringLiteral("&Créer"), QStringLiteral("Saisir un nouveau dossier")), 60, 60, 800, 330);
    Cmd_DOSSUpdate = place(ui::commandButton(Frm_Boutons_BarreDoss, "Cmd_DOSSUpdate", QStringLiteral("&Enreg."), QStringLiteral("Enregistrer le dossier")), 880, 60, 800, 330);
    Cmd_DOSSAnnul = place(ui::commandButton(Frm_Boutons_BarreDoss, "Cmd_DOSSAnnul", QStringLiteral("A&nnul"), QStringLiteral("Annuler la saisie")), 1700, 60, 800, 330);
    Cmd_DOSSDelete = place(ui::commandButton(Frm_Boutons_BarreDoss, "Cmd_DOSSDelete", QStringLiteral("&Suppr."), QStringLiteral("Supprimer le dossier")), 2520, 60, 800, 330);
    Cmd_DOSSDupli = place(ui::commandButton(Frm_Boutons_BarreDoss, "Cmd_DOSSDupli", QStringLiteral("Dupl&i"), QStringLiteral("Duplication du devis")), 3340, 60, 800, 330);
    Cmd_Infos = place(ui::commandButton(Frm_Boutons_BarreDoss, "Cmd_Infos", QStringLiteral("C&ompl."), QString()), 4160, 60, 800, 330);
    CMD_REFRESH = place(ui::commandButton(Frm_Boutons_BarreDoss, "CMD_REFRESH", QStringLiteral("Ac&tu."), QStringLiteral("Actualiser l'affichage")), 4980, 60, 800, 330);
    Cmd_Images = place(ui::commandButton(Frm_Boutons_BarreDoss, "Cmd_Images", QStringLiteral("&Doc. liés"), QStringLiteral("Documents liés au devis")), 5800, 60, 800, 330);
    Cmd_Relances = place(ui::commandButton(Frm_Boutons_BarreDoss, "Cmd_Relances", QStringLiteral("Relances"), QString()), 6620, 60, 900, 330);
}

void FDEV::connectDossierEvents()
{

    connect(Cmd_DOSSADD, &QPushButton::clicked, this, &FDEV::Cmd_DOSSADD_Click);
    connect(Cmd_DOSSUpdate, &QPushButton::clicked, this, &FDEV::Cmd_DOSSUpdate_Click);
    connect(Cmd_DOSSAnnul, &QPushButton::clicked, this, &FDEV::Cmd_DOSSAnnul_Click);
    connect(Cmd_DOSSDelete, &QPushButton::clicked, this, &FDEV::Cmd_DOSSDelete_Click);

    // textChanged also fires when a record is loaded, so the salesman's name follows both typing
    // and moves between dossiers.
    connect(FDOS_CAL, &QLineEdit::textChanged, this, &FDEV::FDOS_CAL_Change);
    // activated is sent only for a user's pick, so loading a dossier does not raise the question
    // about a deactivated model.
    connect(DBC_TYP, qOverload<int>(&QComboBox::activated), this, [this](int) { DBC_TYP_Click(); });
    // This signal also fires for changes made by the program, so DBC_SOC_Change must stand being
    // called while it sets the combo itself.
    connect(DBC_SOC, &QComboBox::currentTextChanged, this, [this](const QString&) { DBC_SOC_Change(); });
    connect(DBC_Cal, qOverload<int>(&QComboBox::activated), this, [this](int row) {
        // The first column of the picked row is stored, whatever text the combo displays.
        setBound(FDOS_CAL, DBC_Cal->columnText(row, 0));
    });
    for (QComboBox* c : {BXC_LibOpe, BXC_NatVeh}) {
        connect(c, qOverload<int>(&QComboBox::activated), this, [this, c](int) {
            ui::BoundTextBox* covered = c == BXC_LibOpe ? FDOS_RESUME : FDOS_NatVeh;
            setBound(covered, c->currentText());
            covered->setFocus();
        });
    }
    // The make keeps its 25 characters: typing stops there, Backspace still works.
    BXC_NatVeh->lineEdit()->setMaxLength(25);
    // The limit is the one given to FDOS_RESUME, so the combo cannot hold more than the field it
    // stands for.
    BXC_LibOpe->lineEdit()->setMaxLength(50);
    for (QComboBox* c : {BXC_LibOpe, BXC_NatVeh}) {
        // A label combo stands over its text box and is bound to the same field: it shows the
        // dossier's value, and what the user types in it is the dossier's input.
        ui::BoundTextBox* covered = c == BXC_LibOpe ? FDOS_RESUME : FDOS_NatVeh;
        // Without this, Enter would add the typed text to the list of labels.
        c->setInsertPolicy(QComboBox::NoInsert);
        // Typing in the combo updates the box, which comes back here. The comparison stops that
        // echo, since setting the same text again would send the cursor to the end in the middle
        // of a word.
        connect(covered, &QLineEdit::textChanged, c, [c](const QString& t) {
            if (c->currentText() != t)
                c->setEditText(t);
        });
        // Only the user's typing is written to the field. Text set when a record is loaded does
        // not mark the dossier as changed.
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, covered](const QString& t) { setBound(covered, t); });
        // An editable combo has a line edit with its own key and focus events, so both are
        // watched.
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
    }
}

// ---------------------------------------------------------------------------------------------
// Dossier record commands

void FDEV::Cmd_DOSSADD_Click()
{
    auto& a = app::applidev();
    try {
        auto typ = DBD_TYP->Recordset();
        // A dossier cannot be saved without a type, so none is started while there is no model to
        // choose.
        if (!typ || (typ->Bof() && typ->Eof())) {
            ui::MsgBox(TRAD(QStringLiteral("Vous devez préalablement créer vos modèles (Types de devis)")));
            return;
        }
        if (refuseSiSaisie())
            return;
        auto rs = DBD_DOS->Recordset();
        // A dossier already being added is not started again, which would drop the pending record.
        // Only the company part below runs once more.
        if (rs->EditMode() != db::dbEditAdd) {
            // Raised before the move is asked for, and taken down again if the move is refused or
            // fails, so that no later save takes an existing dossier for a new one.
            Fl_NouvDossier = true;
            if (!DBD_DOS->beforeMove(ui::vbDataActionAddNew)) {
                Fl_NouvDossier = false;
                return;
            }
            rs->AddNew();
            // AddNew acts on the recordset directly, so the data control has to be told that the
            // current record changed.
            DBD_DOS->notifyMoved();
            viderInfosCli();
            if (!a.Gl_Cal.isEmpty())
                setBound(FDOS_CAL, a.Gl_Cal);
            DBC_SOC->setEnabled(true);
        }
    } catch (...) {
        report(QStringLiteral("Proc. Cmd_DossAdd : "));
        Fl_NouvDossier = false;
        return;
    }
    // From here on the new record is pending. A failure while preparing the company list must not
    // undo it, so these steps are best effort.
    services::bestEffort("reload the companies", [&] {
        chargeSocietes(true);
    });
    services::bestEffort("select the dossier's company", [&] {
        // The choice is emptied so that a company left at row 0 does not stop DBC_SOC_Change. It
        // is called directly because an already empty text sends no change signal.
        DBC_SOC->setCurrentIndex(-1);
        DBC_SOC->setEditText(QString());
        DBC_SOC_Change();
        if (!a.Gl_Soc.isEmpty()) {
            auto t = a.DB_Devis->OpenRecordset(QString(data::TSOC::Table), db::dbOpenTable);
            // Seek works on the current index of a table recordset, so the index is set first.
            t->setIndex(QStringLiteral("PrimaryKey"));
            t->Seek(QStringLiteral("="), {a.Gl_Soc});
            if (!t->NoMatch()) {
                // Gl_Soc holds a code while the combo lists names, so the company's name is read
                // from its table and then looked for. The result is -1 if the list does not offer
                // it.
                const int row = DBC_SOC->findText(txt(t->value(QString(data::TSOC::LIB))));
                if (row >= 0) {
                    DBC_SOC->setCurrentIndex(row);
                    // A row chosen by the program is marked as changed, so that it is saved like a
                    // user's pick.
                    DBC_SOC->setDataChanged(true);
                }
            }
        }
    });
    DBC_SOC->setFocus();
}

void FDEV::Cmd_DOSSUpdate_Click()
{
    auto& a = app::applidev();
    // A version shown on screen is saved first, before the dossier's own checks.
    if (Frm_dev->isVisibleTo(this))
        Cmd_DevUpdate_Click();
    FRM_Infos->lower();
    FRM_StatsPDR->lower();   // the statistics period stays, behind
    // When a salesman is set for the session, he replaces the one in the box at each save. The
    // comparison avoids marking an unchanged field.
    if (!a.Gl_Cal.isEmpty() && FDOS_CAL->text() != a.Gl_Cal)
        setBound(FDOS_CAL, a.Gl_Cal);
    const QString soc = societeChoisie();
    const QVariant typ = DBC_TYP->BoundText();
    // Company, customer and type are required, and blanks alone count as missing. The entry is
    // left as it is, so the user can complete it.
    if (soc.trimmed().isEmpty() || CTX_DOS_CodCli->text().trimmed().isEmpty() || typ.isNull() || typ.toString().trimmed().isEmpty()) {
        ui::MsgBox(TRAD(QStringLiteral("Données incomplètes, enregistrement impossible")));
        return;
    }
    auto rs = DBD_DOS->Recordset();
    const bool nouveau = Fl_NouvDossier;
    qint64 numero = 0;
    try {
        if (nouveau) {
            // The number is taken and the dossier written in one transaction: the number is never
            // lost to a failed write, and never shared with another workstation.
            numero = numeroterEtEcrire(*a.DB_Devis, soc, [&](qint64 n) {
                // The number goes into the bound box, so that UpdateRecord writes it together with
                // the other fields.
                setBound(FDOS_NUMDOSS, QString::number(n));
                DBC_SOC->setDataChanged(true);
                DBD_DOS->UpdateRecord();
                // A record still in add mode was not written, even though no error was raised.
                // Throwing makes the transaction fail, so that the number is not used up.
                if (rs->EditMode() == db::dbEditAdd)
                    throw db::Error(3021, QStringLiteral("Le dossier n'a pas été écrit."));
                // Texts under the new number were made by no dossier of that number: set aside
                // before the dossier exists, so that its "Editer" never offers them.
                mettreDeCoteTextesOrphelins(textesDuDossier(localFolder(a.Rep_Devis), localFolder(startup::Rep_GestDoc()), n, soc));
            });
        } else {
            DBD_DOS->UpdateRecord();
        }
    } catch (...) {
        // The error is reported only if resolveConflict did not deal with it.
        if (!resolveConflict(DBD_DOS))
            report(QStringLiteral("Proc. Cmd_DossUpdate: "));
        // A record still in add mode is kept as it is. Another is opened only when the attempt
        // left that mode.
        if (nouveau && rs && rs->EditMode() != db::dbEditAdd) {
            // The new dossier stays pending with what the user typed, under no number.
            FDOS_NUMDOSS->clear();
            rs->AddNew();
        }
        return;
    }
    if (nouveau) {
        Fl_NouvDossier = false;
        try {
            chargeSocietes(false);
        } catch (...) {
            report(QStringLiteral("Proc. Cmd_DossUpdate: "));
        }
        try {
            // The flag is up while the refresh moves the record, and the catch lowers it too, so
            // that a failure does not leave it up for later moves.
            internalMove_ = true;
            DBD_DOS->Refresh();
            internalMove_ = false;
            // The refresh loses the position, so the new dossier is found again by its company and
            // number before its details are displayed.
            findDossier(soc, numero);
            DBD_DOS_Reposition();
        } catch (...) {
            internalMove_ = false;
            report(QStringLiteral("Proc. Cmd_DossUpdate: "));
        }
        // A new dossier has no version yet, so the focus goes to the button that adds one.
        Cmd_DevADD->setFocus();
    } else {
        DBG_ListeDOSS->refillRows();
        // Company and number together identify a dossier, so the company is open to choice only
        // while the dossier is new.
        DBC_SOC->setEnabled(false);
        CTX_DOS_CodCli->setFocus();
    }
}

void FDEV::Cmd_DOSSAnnul_Click()
{
    // Each step is trapped on its own, so that the window returns to its normal state even if one
    // of them fails.
    auto step = [](auto&& action) { trap(QStringLiteral("Proc. Cmd_DossAnnul : "), action); };
    auto rs = DBD_DOS->Recordset();
    step([&] {
        // With no dossier at all there is no record to restore the boxes from, so the changed
        // marks and the customer display are cleared by hand.
        if (!rs || rs->RecordCount() == 0) {
            Fl_NouvDossier = false;
            DBC_TYP->setDataChanged(false);
            DBC_SOC->setDataChanged(false);
            FCLI_Contact->setDataChanged(false);
            viderInfosCli();
        }
    });
    step([&] {
        chargeSocietes(false);
    });
    // Lowered before the controls are reloaded, so that code started by that move no longer sees a
    // new dossier.
    Fl_NouvDossier = false;
    step([&] {
        // Puts the current record's values back into the bound controls, dropping what was typed.
        // notifyMoved then lets the rest of the window follow.
        DBD_DOS->UpdateControls();
        DBD_DOS->notifyMoved();
    });
    step([&] {
        Frm_dev->setVisible(true);
        FRM_DevVide->setVisible(false);
    });
    FRM_DupliDoss->setVisible(false);
    DBC_SOC->setEnabled(false);
    CTX_DOS_CodCli->setFocus();
}

void FDEV::Cmd_DOSSDelete_Click()
{
    auto& a = app::applidev();
    auto rs = DBD_DOS->Recordset();
    if (!rs || rs->RecordCount() == 0) {
        ui::Beep();
        return;
    }
    // A dossier not yet written has nothing to delete; Cmd_DOSSAnnul_Click is the way out of it.
    if (Fl_NouvDossier) {
        ui::Beep();
        DBC_SOC->setFocus();
        return;
    }
    if (ui::MsgBox(TRAD(QStringLiteral("Confirmer la suppression du dossier")), ui::vbYesNo) != ui::vbYes) {
        DBC_SOC->setFocus();
        return;
    }
    try {
        // The key is read before the deletion, because the record's fields can no longer be read
        // afterwards.
        const QString soc = txt(rs->value(QString(data::TDOS::SOC)));
        const qint64 num = rs->value(QString(data::TDOS::NUMDOSS)).toLongLong();
        contexte_.Dev_Fichier = motifTextesDossier(num, soc);
        const QStringList textes = textesDuDossier(localFolder(a.Rep_Devis), localFolder(startup::Rep_GestDoc()), num, soc);
        // The second question is asked only if there are texts to lose. Refusing it leaves
        // dossier, versions and texts untouched.
        if (!textes.isEmpty()
            && ui::MsgBox(TRAD(QStringLiteral("Les textes des devis de ce dossier vont être supprimés")), ui::vbYesNo) != ui::vbYes) {
            DBC_SOC->setFocus();
            return;
        }
        // The flag covers the deletion alone and is lowered on both ways out. The error is thrown
        // again so that the outer catch reports it.
        Fl_Suppression = true;
        try {
            // The dossier goes with its versions and their texts, or nothing goes.
            supprimerAvecTextes(*a.DB_Devis, textes, [&] {
                // The versions are deleted before the dossier they depend on, inside the same
                // action.
                supprimerVersionsDuDossier(*a.DB_Devis, soc, num);
                rs->Delete();
            });
        } catch (...) {
            Fl_Suppression = false;
            throw;
        }
        Fl_Suppression = false;
        if (RS_DevListe)
            RS_DevListe->Requery();
        // After the last dossier, the empty panel replaces the version panel and the focus goes to
        // the create button.
        if (rs->RecordCount() == 0 || (rs->Bof() && rs->Eof())) {
            internalMove_ = true;
            DBD_DOS->Refresh();
            internalMove_ = false;
            Frm_dev->setVisible(false);
            FRM_DevVide->setVisible(true);
            Cmd_DOSSADD->setFocus();
        } else {
            internalMove_ = true;
            // The deleted record stays current until a move. Among 10, 11 and 12, deleting 11 goes
            // to 12; deleting 12 passes the end and comes back to 11.
            rs->MoveNext();
            if (rs->Eof())
                rs->MoveLast();
            // The neighbour's key is noted before the refresh, which rebuilds the recordset and
            // loses the position.
            const QString nextSoc = txt(rs->value(QString(data::TDOS::SOC)));
            const qint64 nextNum = rs->value(QString(data::TDOS::NUMDOSS)).toLongLong();
            DBD_DOS->Refresh();
            internalMove_ = false;
            findDossier(nextSoc, nextNum);
            DBG_ListeDOSS->setFocus();
        }
    } catch (...) {
        // An error may come between raising and lowering the flag, so it is lowered here in each
        // case.
        internalMove_ = false;
        report(QStringLiteral("Proc. Cmd_DossDelete : "));
    }
}

// ---------------------------------------------------------------------------------------------
// Header fields

void FDEV::FDOS_CAL_Change()
{
    auto& ctx = contexte_;
    // The old name goes first, so that an unknown or half-typed code does not keep the previous
    // salesman's name.
    ctx.Dev_NomCal.clear();
    // This runs at each keystroke, when incomplete codes are normal, so nothing is shown.
    // FDOS_CAL_LostFocus is the one that tells the user.
    services::bestEffort("read the salesman's name", [&] {
        if (commercialConfigure() && RS_Cal && !(RS_Cal->Bof() && RS_Cal->Eof())) {
            RS_Cal->Seek(QStringLiteral("="), {FDOS_CAL->text()});
            db::DBEngine::Idle(db::dbFreeLocks);
            if (!RS_Cal->NoMatch())
                ctx.Dev_NomCal = txt(RS_Cal->value(QString(data::TCAL::NOM)));
        }
    });
}

// Returns false only for a code that is not found. The box is then emptied and takes the focus
// back. An empty code, or no salesman table to check against, is accepted.
bool FDEV::FDOS_CAL_LostFocus()
{
    if (FDOS_CAL->text().isEmpty() || !commercialConfigure() || !RS_Cal)
        return true;
    RS_Cal->Seek(QStringLiteral("="), {FDOS_CAL->text()});
    db::DBEngine::Idle(db::dbFreeLocks);
    if (!RS_Cal->NoMatch())
        return true;
    ui::MsgBox(TRAD(QStringLiteral("Commercial inconnu")));
    setBound(FDOS_CAL, QString());
    FDOS_CAL->setFocus();
    return false;
}

void FDEV::chargeLabels(QComboBox* combo, const QString& table, QLineEdit* covered)
{
    // Hidden first, so that a missing or empty table leaves the plain text box in use.
    combo->setVisible(false);
    auto& defs = app::applidev().DB_Devis->TableDefs();
    if (!defs.ExistsExact(table))
        return;
    // The table name is put into the query as it is, so it must come from constants, as in the two
    // callers below.
    auto rs = app::applidev().DB_Devis->OpenRecordset(QStringLiteral("select * from %1 order by TBUSER_Ordre;").arg(table),
                                                          db::dbOpenSnapshot);
    if (!(rs->Bof() && rs->Eof())) {
        combo->clear();
        // A blank first line lets the user empty the field. Empty labels are skipped below, so it
        // is the only blank one.
        combo->addItem(QString());
        while (!rs->Eof()) {
            const QString lib = txt(rs->value(QString(data::TBUSER::Libelle)));
            if (!lib.isEmpty())
                combo->addItem(lib);
            rs->MoveNext();
        }
        combo->setGeometry(covered->geometry());
        combo->setVisible(true);
        // Filling an empty combo selects its first line, so the selection is removed and the
        // dossier's own text shown, even when it is not among the labels.
        combo->setCurrentIndex(-1);
        combo->setEditText(covered->text());
        // The box under the combo takes no focus of its own: whatever gives it the focus (a pick,
        // a tab) gives it to the combo that covers it.
        covered->setFocusProxy(combo);
    }
    rs->Close();
}

void FDEV::Charge_LibOpe() { chargeLabels(BXC_LibOpe, QString(data::TBUSER_LIBOPE::Table), FDOS_RESUME); }
void FDEV::Charge_NatVeh() { chargeLabels(BXC_NatVeh, QString(data::TBUSER_NATVEH::Table), FDOS_NatVeh); }

void FDEV::DBC_TYP_Click()
{
    auto dos = DBD_DOS->Recordset();
    // Only a dossier being created is questioned. An existing one keeps a model that was
    // deactivated later.
    if (!dos || dos->EditMode() != db::dbEditAdd)
        return;
    auto typ = DBD_TYP->Recordset();
    if (!typ || typ->Eof() || typ->Bof())
        return;
    // The mark is read from the current row of DBD_TYP, so that row must be the model just picked.
    // A null mark means the model is active.
    const QVariant des = typ->value(QString(data::TTYP::Desactive));
    if (!des.isNull() && des.toInt() != 0) {
        if (ui::MsgBox(TRAD(QStringLiteral("Ce modèle a été désactivé. Désirez-vous l'utiliser quand même ??")),
                       ui::vbOKCancel | ui::vbInformation)
            == ui::vbCancel) {
            DBC_TYP->setCurrentIndex(-1);
            DBC_TYP->setEditText(QString());
            DBC_TYP->setFocus();
        }
    }
}

void FDEV::DBC_SOC_Change()
{
    // With a single company to choose for a new dossier, it is chosen and the entry moves on.
    startup::trapped([&] {
        auto dos = DBD_DOS->Recordset();
        auto soc = DBD_SOC->Recordset();
        // Setting row 0 below changes the text and calls this method again; the test on the
        // current row ends that second call. With two companies or more, the user chooses.
        if (!dos || dos->EditMode() != db::dbEditAdd || !soc || DBC_SOC->count() != 1 || DBC_SOC->currentIndex() == 0)
            return;
        DBC_SOC->setCurrentIndex(0);
        DBC_SOC->setDataChanged(true);
        // The focus moves on only if it is in this combo, so a choice made by the program does not
        // pull the user out of another field.
        if (DBC_SOC->hasFocus())
            focusNextChild();
    }, [](const startup::ErrorInfo&) {});
}

}  // namespace dossiers
