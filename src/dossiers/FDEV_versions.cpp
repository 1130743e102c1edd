// The dossier window: the versions, their commands, and the composing and viewing of a version's text.
#include "dossiers/FDEV.h"
#include "dossiers/FDEV_parts.h"
#include "platform/ui/bound/makers.h"
#include "app/composition_entry.h"

#include "data/names.h"
#include "dossiers/context.h"
#include "dossiers/deletion.h"
#include "dossiers/numbering.h"
#include "dossiers/records.h"
#include "dossiers/versions.h"
#include "platform/sys/paths.h"
#include "platform/word/word.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/formats.h"
#include "services/grids/F_CALENDAR.h"
#include "services/grids/Outils_Grille.h"
#include "app/APPLIDEV.h"
#include "startup/M_WINDOWS.h"
#include "startup/documents.h"
#include "startup/trap.h"

#include <QDate>
#include <QFileInfo>
#include <QPointer>

namespace dossiers {

using services::TRAD;
using namespace fdev;

void FDEV::buildVersionFrame()
{
    // Version frame
    // Beside the dossier frame, never over it.
    Frm_dev = place(ui::frame(this, "Frm_dev", QString()), 7875, 0, 4080, 4755);
    // The empty frame has exactly the place of Frm_dev, so the two are meant to be shown one
    // instead of the other; it starts hidden.
    FRM_DevVide = place(ui::frame(this, "FRM_DevVide", QString()), 7875, 0, 4080, 4755);
    FRM_DevVide->setVisible(false);
    place(ui::label(Frm_dev, "CTL_NSEQ", QStringLiteral("Version")), 60, 240, 900, 255);
    FDEV_NSEQ = place(ui::boundTextBox(Frm_dev, DBD_DEV, "FDEV_NSEQ", QString(data::TDEV::NSEQ), 2), 1000, 240, 450, 300);
    CTL_NBRDEV = place(ui::label(Frm_dev, "CTL_NBRDEV", QStringLiteral("0 à")), 1500, 240, 350, 255);
    CTX_NBRDEV = place(ui::textBox(Frm_dev, "CTX_NBRDEV"), 1900, 240, 450, 300);
    // The highest version number is written here by the commands that add or delete a version. It
    // is bound to no field.
    CTX_NBRDEV->setReadOnly(true);
    place(ui::label(Frm_dev, "CTL_DATE", QStringLiteral("Date")), 2450, 240, 500, 255);
    FDEV_DATE = place(ui::boundTextBox(Frm_dev, DBD_DEV, "FDEV_DATE", QString(data::TDEV::DATE), 10), 2950, 240, 1050, 300);
    const char* navCaptions[4][2] = {{"|<", "Première version"}, {"<", "Version précédente"}, {">", "Version suivante"},
                                     {">|", "Dernière version"}};
    // The index is what Nav_Dev_Click receives, so the order of the captions must stay first,
    // previous, next, last. The buttons start at 2700, 3030, 3360 and 3690; the last ends at 4010,
    // inside the frame's 4080.
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QStringLiteral("Nav_Dev(%1)").arg(i).toLatin1();
        Nav_Dev[i] = place(ui::commandButton(Frm_dev, n.constData(), QString::fromLatin1(navCaptions[i][0]), QString::fromUtf8(navCaptions[i][1])),
                           2700 + 330 * i, 600, 320, 300);
    }
    place(ui::label(Frm_dev, "CTL_DATREL", QStringLiteral("A Relancer le")), 60, 600, 1300, 255);
    FDEV_DATREL = place(ui::boundTextBox(Frm_dev, DBD_DEV, "FDEV_DATREL", QString(data::TDEV::DATREL), 10), 1400, 600, 1200, 300);
    place(ui::label(Frm_dev, "CTL_MONTANT", QStringLiteral("Mt H.T.")), 60, 960, 900, 255);
    FDEV_MONTANT = place(ui::boundTextBox(Frm_dev, DBD_DEV, "FDEV_MONTANT", QString(data::TDEV::MONTANT), 0), 1000, 960, 1400, 300);
    // This box is not bound either: FDEV_MONTANT_Change works out its content from the amount.
    CTX_DEVISE = place(ui::textBox(Frm_dev, "CTX_DEVISE"), 2450, 960, 1550, 300);
    CTX_DEVISE->setReadOnly(true);
    place(ui::label(Frm_dev, "CTL_TEMPS", QStringLiteral("Temps estimé")), 60, 1320, 1200, 255);
    FDEV_TEMPS = place(ui::boundTextBox(Frm_dev, DBD_DEV, "FDEV_TEMPS", QString(data::TDEV::TEMPS), 0), 1300, 1320, 900, 300);
    place(ui::label(Frm_dev, "CTL_Heures", QStringLiteral("(en heures)")), 2250, 1320, 1000, 255);
    place(ui::label(Frm_dev, "CTL_TXTVA", QStringLiteral("TVA")), 60, 1680, 500, 255);
    CTX_TXTVA = place(ui::boundTextBox(Frm_dev, DBD_DEV, "CTX_TXTVA", QString(data::TDEV::TXTVA), 0), 600, 1680, 700, 300);
    place(ui::label(Frm_dev, "CTL_TARMAT", QStringLiteral("Mat")), 1400, 1680, 400, 255);
    // The two rate modes are shown in unbound boxes. Their codes go into the record straight from
    // Cmd_DevUpdate_Click or appliqueRetourComposition, never from the text shown here.
    CTX_TARMAT = place(ui::textBox(Frm_dev, "CTX_TARMAT"), 1800, 1680, 450, 300);
    place(ui::label(Frm_dev, "CTL_TARMO", QStringLiteral("MO")), 2350, 1680, 400, 255);
    CTX_TARMO = place(ui::textBox(Frm_dev, "CTX_TARMO"), 2750, 1680, 450, 300);
    CTX_TARMAT->setReadOnly(true);
    CTX_TARMO->setReadOnly(true);
    place(ui::label(Frm_dev, "CTL_NOTE", QStringLiteral("Particularités de la version")), 60, 2040, 3000, 255);
    FDEV_NOTE = place(new NoteBox(Frm_dev, QStringLiteral("FDEV_NOTE")), 60, 2300, 3950, 900);
    FDEV_NOTE->setDataField(QString(data::TDEV::NOTE));
    FDEV_NOTE->setDataSource(DBD_DEV);
    CMD_Affaire = place(ui::commandButton(Frm_dev, "CMD_Affaire", QStringLiteral("Affaire"), QString()), 60, 3300, 1000, 330);
    // Right of the job button, which shares its line above the version bar; the mail link on the
    // line above, over the file's name.
    CTL_InfosDev = place(ui::pathLabel(Frm_dev, "CTL_InfosDev"), 1120, 3700, 2900, 255);
    CTL_InfosDev->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CTL_MailPDF = place(ui::label(Frm_dev, "CTL_MailPDF", QStringLiteral("Mail PDF")), 1120, 3380, 2900, 255);
    CTL_MailPDF->setVisible(false);
    CTL_MailPDF->setEnabled(false);
    // The bar fills the foot of the frame: 4000 + 755 = 4755, the frame's height. Affiche_InfosDev
    // measures from it, so a change of height here moves the file's line too.
    Frm_Boutons_Barre_Courte = place(ui::frame(Frm_dev, "Frm_Boutons_Barre_Courte", QString()), 0, 4000, 4080, 755);
    Cmd_DevADD = place(ui::commandButton(Frm_Boutons_Barre_Courte, "Cmd_DevADD", QStringLiteral("C&réer"), QStringLiteral("Saisir une nouvelle fiche")), 60, 40, 650, 330);
    Cmd_DevUpdate = place(ui::commandButton(Frm_Boutons_Barre_Courte, "Cmd_DevUpdate", QStringLiteral("Enre&g."), QStringLiteral("Enregistrer la saisie (F10)")), 730, 40, 650, 330);
    Cmd_DevAnnul = place(ui::commandButton(Frm_Boutons_Barre_Courte, "Cmd_DevAnnul", QStringLiteral("&Annul"), QStringLiteral("Annuler les modifications")), 1400, 40, 650, 330);
    Cmd_DevDelete = place(ui::commandButton(Frm_Boutons_Barre_Courte, "Cmd_DevDelete", QStringLiteral("S&uppr."), QStringLiteral("Supprimer la fiche")), 2070, 40, 650, 330);
    Cmd_DevEditer = place(ui::commandButton(Frm_Boutons_Barre_Courte, "Cmd_DevEditer", QStringLiteral("E&diter"), QStringLiteral("Créer le document")), 60, 390, 650, 330);
    Cmd_DevVoir = place(ui::commandButton(Frm_Boutons_Barre_Courte, "Cmd_DevVoir", QStringLiteral("Re&voir"), QStringLiteral("Revoir le document")), 730, 390, 650, 330);
    Cmd_MailPDF = place(ui::commandButton(Frm_Boutons_Barre_Courte, "Cmd_MailPDF", QStringLiteral("PDF"), QString()), 1400, 390, 650, 330);
}

void FDEV::connectVersionEvents()
{
    connect(DBD_DEV, &ui::DataSource::Reposition, this, &FDEV::DBD_DEV_Reposition);
    // Both arguments are pointers the handler may change: through action it can turn down what is
    // about to happen, through save it can stop the pending fields from being written.
    connect(DBD_DEV, &ui::DataSource::Validate, this, [this](int* action, bool* save) {
        // These two actions belong to the save and create commands, which have made their own
        // checks, so they pass unchanged.
        if (*action == ui::vbDataActionUpdate || *action == ui::vbDataActionAddNew)
            return;
        // Unloading with input pending is turned into a cancel, so that what was typed is not lost
        // with the window.
        if (*action == ui::vbDataActionUnload && saisieEnCours()) {
            *action = ui::vbDataActionCancel;
            ui::MsgBox(TRAD(kSaisie));
            return;
        }
        // A new version is written by its save command only, with its keys and its number: when
        // the versions are re-read under it (the dossier cancelled, say), it is dropped.
        auto dv = DBD_DEV->Recordset();
        if (dv && dv->EditMode() == db::dbEditAdd)
            *save = false;
    });
    // The text is built when a conflict occurs and not now, so it names the version and the
    // dossier shown at that moment.
    DBD_DEV->setConflictText([this] {
        return TRAD(QStringLiteral("La version ")) + FDEV_NSEQ->text() + TRAD(QStringLiteral(" du dossier ")) + FDOS_NUMDOSS->text()
               + TRAD(QStringLiteral(" a été modifiée par un autre poste depuis que vous l'avez ouverte."));
    });
    connect(DBD_DEV, &ui::DataSource::Error, this, [](int number, const QString& description, int* response) {
        ui::MsgBox(TRAD(QStringLiteral("Le fichier des devis a été défaillant")));
        ui::MsgBox(QStringLiteral("DBD_DEV : ") + description);
        Q_UNUSED(number);
        *response = 0;
        // The failure may have come in the middle of a long operation, so the normal pointer is
        // put back.
        ui::setMousePointer(ui::vbDefault);
    });
    connect(Cmd_DevADD, &QPushButton::clicked, this, &FDEV::Cmd_DevADD_Click);
    connect(Cmd_DevUpdate, &QPushButton::clicked, this, &FDEV::Cmd_DevUpdate_Click);
    connect(Cmd_DevAnnul, &QPushButton::clicked, this, &FDEV::Cmd_DevAnnul_Click);
    connect(Cmd_DevDelete, &QPushButton::clicked, this, &FDEV::Cmd_DevDelete_Click);
    connect(Cmd_DevEditer, &QPushButton::clicked, this, &FDEV::Cmd_DevEditer_Click);
    connect(Cmd_DevVoir, &QPushButton::clicked, this, &FDEV::Cmd_DevVoir_Click);
    connect(CMD_REFRESH, &QPushButton::clicked, this, &FDEV::CMD_REFRESH_Click);
    // The index is captured by value; a reference to i would no longer be valid once the loop has
    // ended.
    for (int i = 0; i < 4; ++i)
        connect(Nav_Dev[i], &QPushButton::clicked, this, [this, i] { Nav_Dev_Click(i); });

    // textChanged is also sent when code sets the text, so the converted amount follows a change
    // of version as well as typing.
    connect(FDEV_MONTANT, &QLineEdit::textChanged, this, &FDEV::FDEV_MONTANT_Change);
    services::installNumericInput(FDEV_MONTANT);
    services::installNumericInput(FDEV_TEMPS);
    services::installNumericInput(CTX_TXTVA);
}

// ---------------------------------------------------------------------------------------------
// Versions

void FDEV::Verrouille_Version(bool locked)
{
    // Cmd_DevADD is left out on purpose of this list: a dossier without versions is locked, and
    // creating the first one must remain possible.
    for (QPushButton* b : {Cmd_DevDelete, Cmd_DevUpdate, Cmd_DevAnnul, Cmd_DevEditer, Cmd_DevVoir})
        b->setEnabled(!locked);
    for (QPushButton* b : Nav_Dev)
        b->setEnabled(!locked);
    FDEV_NOTE->setLocked(locked);
    // These fields become read-only rather than disabled, so their text can still be selected. The
    // amount is not among them, and this method leaves its state alone.
    for (QLineEdit* f : {FDEV_NSEQ, FDEV_DATE, FDEV_DATREL, FDEV_TEMPS, CTX_TXTVA})
        f->setReadOnly(locked);
}

void FDEV::Cmd_DevADD_Click()
{
    auto& a = app::applidev();
    auto& ctx = contexte_;
    trap(QStringLiteral("Proc Cmd_DevAdd : "), [&] {
        // With no version there is no record behind these fields, so their change marks mean
        // nothing. They are cleared before refuseSiSaisie, which might otherwise take them for
        // pending input. The cast gives the list a single element type.
        if (!dossierAVersions())
            for (ui::BoundTextBox* f : {static_cast<ui::BoundTextBox*>(FDEV_NOTE), FDEV_TEMPS, FDEV_NSEQ, FDEV_DATE, FDEV_DATREL, CTX_TXTVA})
                f->setDataChanged(false);
        if (refuseSiSaisie())
            return;
        if (!listeADossiers()) {
            ui::Beep();
            return;
        }
        auto dv = DBD_DEV->Recordset();
        // When a new version is already being entered, a second click keeps its number and its
        // content and only goes back to the date.
        if (dv->EditMode() != db::dbEditAdd) {
            const std::optional<int> derniere = derniereVersionAffichee();
            // The number waits in NSeq_Nouv until Cmd_DevUpdate_Click writes it; nothing is stored
            // yet.
            NSeq_Nouv = qint16(numeroNouvelleVersion(derniere));
            QString datrel;
            if (derniere) {
                // The new version takes its modes from the last one, not from the one being
                // viewed, so the source moves there before they are read.
                DBD_DEV->MoveLast();
                const ModesTarif m = modesDepuisVersion(dv->value(QString(data::TDEV::TARMAT)), dv->value(QString(data::TDEV::TARMO)));
                ctx.Dev_TarMat = m.mat;
                ctx.Dev_TarMO = m.mo;
                FDEV_NSEQ->setVisible(true);
                // The reminder date is read after the move, to be the last version's, and before
                // AddNew, which empties the fields.
                datrel = FDEV_DATREL->text();
                // The reminder passes to the new version when it is saved, not before.
            } else {
                // A first version has no predecessor: its modes come from the dossier's type,
                // looked up by the code chosen in the list.
                auto typ = DBD_TYP->Recordset();
                const QVariant code = DBC_TYP->BoundText();
                if (typ && !code.isNull())
                    typ->FindFirst(QStringLiteral("TTYP_CODE = %1").arg(db::quoteText(code.toString())));
                // The type counts as found only with a record really under the cursor. Otherwise
                // both modes go in as nulls, and modesDepuisType has the general defaults to fall
                // back on.
                const bool ok = typ && !typ->NoMatch() && !typ->Eof() && !typ->Bof();
                const ModesTarif m = modesDepuisType(ok ? typ->value(QString(data::TTYP::TARMAT)) : QVariant(),
                                                     ok ? typ->value(QString(data::TTYP::TARMO)) : QVariant(), a.Gl_TarMatDef,
                                                     a.Gl_TarMODef);
                ctx.Dev_TarMat = m.mat;
                ctx.Dev_TarMO = m.mo;
            }
            // AddNew is called on the recordset itself, past the data source, so the source is
            // asked first by hand. A refusal leaves nothing begun.
            if (!DBD_DEV->beforeMove(ui::vbDataActionAddNew))
                return;
            dv->AddNew();
            // The source is told of the new blank record before the fields are filled; done
            // afterwards, showing the blank record would wipe them.
            DBD_DEV->notifyMoved();
            setBound(FDEV_NSEQ, QString::number(NSeq_Nouv));
            // The box gets the mode as it is displayed, while the code to be stored stays in the
            // context.
            CTX_TARMAT->setText(modeMatiereAffiche(ctx.Dev_TarMat, true));
            CTX_TARMO->setText(ctx.Dev_TarMO);
            QVariant pays;
            // The country stays null without a client table, without a current client or when the
            // table has no such column; the VAT rate is then chosen from a null country and the
            // general default.
            if (a.RS_Cli && !a.RS_Cli->Eof() && !a.RS_Cli->Bof() && a.RS_Cli->hasField(QString(data::TCLI::Pays)))
                pays = a.RS_Cli->value(QString(data::TCLI::Pays));
            setBound(CTX_TXTVA, tauxTvaNouvelleVersion(pays, a.Gl_TvaDef));
            setBound(FDEV_DATREL, datrel);
        }
        FDEV_DATE->setFocus();
        // Called by hand because setFocus() sends no event when the date already has the focus,
        // and today's date would then not be filled in.
        FDEV_DATE_GotFocus();
        // For a first version the fields were still locked by DBD_DEV_Reposition.
        Verrouille_Version(false);
    });
}

void FDEV::Cmd_DevUpdate_Click()
{
    auto& a = app::applidev();
    auto& ctx = contexte_;
    if (!listeADossiers()) {
        ui::Beep();
        return;
    }
    // A version is stored under its dossier's number, so the dossier has to be saved first.
    if (Fl_NouvDossier) {
        ui::Beep();
        ui::MsgBox(TRAD(QStringLiteral("Enregistrez d'abord votre dossier")));
        Cmd_DOSSUpdate->setFocus();
        return;
    }
    auto dv = DBD_DEV->Recordset();
    // Whether the version is new is settled before the next test: a first version exists only in
    // the edit buffer, and the dossier may still count as having none.
    const bool nouveau = dv && dv->EditMode() == db::dbEditAdd;
    if (!nouveau && !dossierAVersions()) {
        ui::MsgBox(QStringLiteral("Aucun devis créé pour ce dossier ..."));
        return;
    }
    try {
        // An empty estimated time is stored as 0.
        if (FDEV_TEMPS->text().isEmpty())
            setBound(FDEV_TEMPS, QStringLiteral("0"));
        if (nouveau) {
            const QString soc = societeChoisie();
            const qint64 num = FDOS_NUMDOSS->text().toLongLong();
            // The preceding version is read from the database and not from the window, which may
            // be behind what another workstation has saved.
            const std::optional<int> precedente = derniereVersion(*a.DB_Devis, soc, num);
            // The writing is passed as a function, so a failure in any of its steps is thrown
            // through enregistrerNouvelleVersion, to which the whole save is entrusted.
            enregistrerNouvelleVersion(*a.DB_Devis, soc, num, precedente, [&] {
                dv->setValue(QString(data::TDEV::SOC), soc);
                dv->setValue(QString(data::TDEV::NUMDOSS), num);
                dv->setValue(QString(data::TDEV::NSEQ), NSeq_Nouv);
                // A mode without a code is stored as null, not as an empty text.
                dv->setValue(QString(data::TDEV::TARMAT), ctx.Dev_TarMat.isEmpty() ? QVariant() : QVariant(ctx.Dev_TarMat));
                dv->setValue(QString(data::TDEV::TARMO), ctx.Dev_TarMO.isEmpty() ? QVariant() : QVariant(ctx.Dev_TarMO));
                // The number was put in by code, so the field is marked as changed; the record
                // then has something to write even if the user typed nothing.
                FDEV_NSEQ->setDataChanged(true);
                DBD_DEV->UpdateRecord();
                // Still being in add mode means that nothing was written. Without this error the
                // code would go on and show a version that does not exist.
                if (dv->EditMode() == db::dbEditAdd)
                    throw db::Error(3021, QStringLiteral("La version n'a pas été écrite."));
                // A text under the new version's name was made by no version of that number.
                const QString nom = nomTexteDevis(num, NSeq_Nouv, soc);
                QStringList orphelins = fichiersSelonMotif(localFolder(a.Rep_Devis), nom);
                // The second folder is searched only if it is configured and exists.
                if (!startup::Rep_GestDoc().isEmpty() && QFileInfo(localFolder(startup::Rep_GestDoc())).isDir())
                    orphelins += fichiersSelonMotif(localFolder(startup::Rep_GestDoc()), nom);
                // The files are set aside after the record is known to be written, so a refused
                // version leaves them where they were.
                mettreDeCoteTextesOrphelins(orphelins);
            });
            const QString date = FDEV_DATE->text();
            // The versions are read again and the last one shown, which brings the window out of
            // add mode and onto the stored record.
            DBD_DEV->Refresh();
            DBD_DEV->MoveLast();
            // The new version is the last, so its number is also the upper bound shown beside the
            // version.
            CTX_NBRDEV->setText(QString::number(NSeq_Nouv));
            CTL_NBRDEV->setVisible(true);
            FDEV_NSEQ->setVisible(true);
            if (RS_DevListe)
                RS_DevListe->Requery();
            DBG_ListeDOSS->refillRows();
            Q_UNUSED(date);
            Cmd_DevEditer->setFocus();
            Verrouille_Version(false);
        } else {
            // The field's mark is removed so that UpdateRecord does not write an empty text into a
            // date; the null goes straight into the edit buffer instead.
            if (FDEV_DATREL->DataChanged() && FDEV_DATREL->text().trimmed().isEmpty()) {
                // An emptied reminder date is stored as no date.
                FDEV_DATREL->setDataChanged(false);
                // Edit is called only when no edit is open, since a second one would load the
                // record again and lose what the buffer holds.
                if (dv->EditMode() == db::dbEditNone)
                    dv->Edit();
                dv->setValue(QString(data::TDEV::DATREL), QVariant());
                // With nothing else pending the null is written at once. Otherwise it stays in the
                // buffer and goes with the other fields in the UpdateRecord below.
                if (!DBD_DEV->hasPendingInput())
                    dv->Update();
            }
            DBD_DEV->UpdateRecord();
            if (RS_DevListe)
                RS_DevListe->Requery();
            DBG_ListeDOSS->refillRows();
            FDEV_DATE->setFocus();
        }
    } catch (...) {
        // A change made by another workstation is handled first; only the other errors are
        // reported.
        if (!resolveConflict(DBD_DEV))
            report(QStringLiteral("Proc. Cmd_DevUpdate : "));
        // A refused new version stays pending with what was typed.
        if (nouveau && dv && dv->EditMode() != db::dbEditAdd)
            dv->AddNew();
    }
}

void FDEV::Cmd_DevAnnul_Click()
{
    try {
        auto dv = DBD_DEV->Recordset();
        // Without any version, as when the first one is given up, the fields are reset, their
        // marks cleared and the frame locked. Marks left behind would count as input still
        // pending.
        if (!dossierAVersions()) {
            DBD_DEV->UpdateControls();
            for (auto* b : DBD_DEV->boundControls())
                b->setDataChanged(false);
            CTX_TARMAT->clear();
            CTX_TARMO->clear();
            Verrouille_Version(true);
            return;
        }
        Verrouille_Version(false);
        DBD_DEV->UpdateControls();
        // Once a new version is dropped there may be no current record, so the last one is taken.
        if (dv && (dv->Eof() || dv->Bof()))
            DBD_DEV->MoveLast();
        // Announcing the record again also redraws what is not bound to it, such as the modes and
        // the line of the file.
        DBD_DEV->notifyMoved();
        CTX_DOS_CodCli->setFocus();
    } catch (...) {
        report(QStringLiteral("Proc. Cmd_DevAnnul : "));
    }
}

void FDEV::Cmd_DevDelete_Click()
{
    auto& a = app::applidev();
    if (!listeADossiers()) {
        ui::Beep();
        return;
    }
    if (!dossierAVersions())
        return;
    if (ui::MsgBox(TRAD(QStringLiteral("Confirmer la suppression du devis")), ui::vbYesNo) != ui::vbYes) {
        FDEV_DATE->setFocus();
        return;
    }
    trap(QStringLiteral("Proc. Cmd_DevDelete : "), [&] {
        auto dv = DBD_DEV->Recordset();
        // The name is worked out while the deleted version is still shown; afterwards the fields
        // belong to another one.
        const QString nom = nomTexteDevis(FDOS_NUMDOSS->text(), FDEV_NSEQ->text(), societeChoisie());
        contexte_.Dev_Fichier = nom;
        const QString place = sys::toLocalPath(startup::Rech_Doc(a.Rep_Devis, nom));
        QStringList textes;
        // The second question comes only if a text exists. Answering no to it gives up the whole
        // deletion, so the version stays with its text.
        if (QFileInfo(place).isFile()) {
            if (ui::MsgBox(TRAD(QStringLiteral("Le texte du devis va être supprimé")), ui::vbYesNo) != ui::vbYes) {
                FDEV_DATE->setFocus();
                return;
            }
            textes << place;
        }
        // The record's deletion is passed along with the list of texts, so one function takes
        // charge of both. The list is empty when the version has no text.
        supprimerAvecTextes(*a.DB_Devis, textes, [&] { dv->Delete(); });
        DBD_DEV->Refresh();
        if (RS_DevListe)
            RS_DevListe->Requery();
        DBG_ListeDOSS->refillRows();
        // When the last version is gone, the number and its upper bound are hidden and the focus
        // goes to the only useful command, the creation.
        if (!dossierAVersions()) {
            CTX_NBRDEV->clear();
            CTL_NBRDEV->setVisible(false);
            FDEV_NSEQ->setVisible(false);
            Cmd_DevADD->setFocus();
        } else {
            DBD_DEV->MoveLast();
            // The bound is the number of the last version and not a count: with versions 1 and 3
            // left it shows 3.
            CTX_NBRDEV->setText(FDEV_NSEQ->text());
            FDEV_DATE->setFocus();
        }
    });
}

void FDEV::CMD_REFRESH_Click()
{
    try {
        if (refuseSiSaisie())
            return;
        if (Fl_NouvDossier) {
            ui::Beep();
            DBC_SOC->setFocus();
            return;
        }
        auto rs = DBD_DOS->Recordset();
        if (!listeADossiers()) {
            // A selection left the list empty: the list comes back.
            Refresh_ListeDoss();
            return;
        }
        if (!rs->Eof() && !rs->Bof()) {
            // The dossier's keys are noted before the list is read again, because the refresh
            // loses the position; findDossier uses them to return to it.
            const QString soc = txt(rs->value(QString(data::TDOS::SOC)));
            const qint64 num = rs->value(QString(data::TDOS::NUMDOSS)).toLongLong();
            // The flag marks the moves of the refresh as the program's own. The catch clears it as
            // well: left set after an error, it would make the user's next moves pass for internal
            // ones.
            internalMove_ = true;
            DBD_DOS->Refresh();
            internalMove_ = false;
            if (RS_DevListe)
                RS_DevListe->Requery();
            if (!soc.isEmpty())
                findDossier(soc, num);
            CTX_DOS_CodCli->setFocus();
        }
    } catch (...) {
        internalMove_ = false;
        report(QStringLiteral("Proc. Cmd_Refresh : "));
    }
}

void FDEV::DBD_DEV_Reposition()
{
    // The line and the link are cleared first, so nothing of the previous version remains if a
    // later step fails.
    CTL_InfosDev->clear();
    CTL_MailPDF->setVisible(false);
    try {
        auto dv = DBD_DEV->Recordset();
        if (dossierAVersions()) {
            // During an add the record is blank and the modes were displayed by Cmd_DevADD_Click;
            // reading them here would erase them.
            if (dv->EditMode() != db::dbEditAdd && !dv->Eof()) {
                CTX_TARMAT->setText(modeMatiereAffiche(txt(dv->value(QString(data::TDEV::TARMAT))), false));
                CTX_TARMO->setText(txt(dv->value(QString(data::TDEV::TARMO))));
            }
            Verrouille_Version(false);
        } else {
            CTX_TARMAT->clear();
            CTX_TARMO->clear();
            CTX_DEVISE->clear();
            Verrouille_Version(true);
        }
    } catch (...) {
        report(QStringLiteral("Proc. DBD_DEV_Reposition : "));
    }
    // This runs outside the try, so the line of the file is brought up to date even after a
    // reported error.
    Affiche_InfosDev();
}

void FDEV::FDEV_DATE_GotFocus()
{
    startup::trapped([&] {
        auto dv = DBD_DEV->Recordset();
        // With neither a stored version nor one being created there is nothing to date, so the
        // focus is sent on to the creation button.
        if (!dossierAVersions() && !(dv && dv->EditMode() == db::dbEditAdd)) {
            Cmd_DevADD->setFocus();
            return;
        }
        // Only an empty date is filled with today's; an existing one is kept. The text is then
        // selected, so typing replaces it.
        if (FDEV_DATE->text().isEmpty())
            setBound(FDEV_DATE, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        FDEV_DATE->selectAll();
    }, [](const startup::ErrorInfo&) {});
}

// Returns true when the field may be left: it is empty or holds a valid date, which is rewritten
// in its checked form.
bool FDEV::Date_LostFocus(ui::BoundTextBox* field)
{
    const QString t = field->text().trimmed();
    if (t.isEmpty())
        return true;
    const std::optional<QString> d = controleDate(t);
    if (d) {
        if (*d != field->text()) {
            // Rewriting the date is not an input of the user, so the mark is put back as it was.
            // Otherwise merely passing through a stored date could make the version look modified.
            const bool changed = field->DataChanged();
            field->setText(*d);
            field->setDataChanged(changed);
        }
        return true;
    }
    // While the calendar is up the wrong date is still refused, but without a message, because the
    // calendar may be about to replace it.
    if (services::calendrier().Fl_Calendrier)
        return false;
    ui::Beep();
    ui::MsgBox(TRAD(QStringLiteral("Date incorrecte.")));
    field->setFocus();
    return false;
}

void FDEV::Nav_Dev_Click(int index)
{
    // Browsing the dossier's versions; a version being entered or changed is saved or cancelled
    // first, as for the dossiers.
    if (!dossierAVersions())
        return;
    if (refuseSiSaisie())
        return;
    auto dv = DBD_DEV->Recordset();
    // A new version in which nothing was typed may get past the previous check, so the add mode is
    // tested on its own.
    if (dv->EditMode() == db::dbEditAdd) {
        ui::MsgBox(TRAD(kSaisie));
        return;
    }
    try {
        switch (index) {
        case 0:
            DBD_DEV->MoveFirst();
            break;
        case 1:
        case 2: {
            // The arrows stop on the first and the last version.
            const int pos = dv->AbsolutePosition() + (index == 1 ? -1 : 1);
            if (pos >= 0 && pos < dv->RecordCount())
                DBD_DEV->setAbsolutePosition(pos);
            break;
        }
        default:
            DBD_DEV->MoveLast();
            break;
        }
    } catch (...) {
        report(QStringLiteral("Proc. DBD_DEV_Reposition : "));
    }
}

void FDEV::FDEV_MONTANT_Change()
{
    auto& a = app::applidev();
    // A coefficient of 0 means there is no second currency, so the box beside the amount is left
    // alone.
    if (a.Gl_CoefDev == 0)
        return;
    // The converted amount is that of the amount shown: a version without amount (or an amount
    // being typed that is no number yet) has none beside it, never the previous version's.
    if (FDEV_MONTANT->text().trimmed().isEmpty()) {
        CTX_DEVISE->clear();
        return;
    }
    try {
        // With a coefficient of 1.5 an amount of 100 gives 150, shown with two decimals and
        // followed by the currency's label. The product is rounded, not the amount typed.
        const double v = services::Arrondi(services::Val_Num(FDEV_MONTANT->text()) * a.Gl_CoefDev, 2);
        CTX_DEVISE->setText(services::formatNumber(v, QStringLiteral("#0.00")) + QLatin1Char(' ') + a.Gl_LibDev2);
    } catch (...) {
        // A text that can't be converted yet leaves the box empty, without a message at each key.
        CTX_DEVISE->clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Composing and viewing a version's text

void FDEV::Cmd_DevEditer_Click()
{
    auto& a = app::applidev();
    auto& ctx = contexte_;
    try {
        if (!dossierAVersions()) {
            ui::MsgBox(QStringLiteral("Enregistrer tout d'abord créer une première version du devis (boutons 'Créer'/'Enreg.')..."));
            return;
        }
        // Composition works from the stored version and from the fields shown, so pending input
        // has to be saved or cancelled first, or the two would differ.
        if (refuseSiSaisie())
            return;
        if (!a.RS_Cli || (a.RS_Cli->Bof() && a.RS_Cli->Eof())) {
            ui::Beep();
            ui::MsgBox(TRAD(QStringLiteral("La table des clients est vide.")));
            return;
        }
        if (!listeADossiers() || !dossierAVersions()) {
            ui::Beep();
            return;
        }
        const QString code = CTX_DOS_CodCli->text();
        // The client is looked up again here, since it may have been deleted after the dossier was
        // saved. The search also makes it the current record of RS_Cli.
        a.RS_Cli->Seek(QStringLiteral("="), {code});
        db::DBEngine::Idle(db::dbFreeLocks);
        if (a.RS_Cli->NoMatch()) {
            ui::MsgBox(TRAD(QStringLiteral("Le client ")) + code + TRAD(QStringLiteral(" n'existe plus")) + QChar(13)
                       + TRAD(QStringLiteral("vous devez choisir un client valide")));
            // The code of a client that no longer exists is emptied, which obliges the user to
            // choose another before composing.
            setBound(CTX_DOS_CodCli, QString());
            CTX_DOS_CodCli->setFocus();
            return;
        }
        // Both numbers go into the name of the text, so without either there is no file to
        // compose.
        if (FDOS_NUMDOSS->text().trimmed().isEmpty() || FDEV_NSEQ->text().trimmed().isEmpty())
            return;
        auto dv = DBD_DEV->Recordset();
        auto dos = DBD_DOS->Recordset();
        VersionToCompose version;
        version.numDossText = FDOS_NUMDOSS->text();
        version.nseqText = FDEV_NSEQ->text();
        version.soc = societeChoisie();
        // The modes are taken from the record, because the boxes hold them in their displayed
        // form. The defaults go along separately.
        version.tarMat = txt(dv->value(QString(data::TDEV::TARMAT)));
        version.tarMO = txt(dv->value(QString(data::TDEV::TARMO)));
        version.defaultMat = a.Gl_TarMatDef;
        version.defaultMO = a.Gl_TarMODef;
        version.textsFolder = a.Rep_Devis;
        version.quoteType = txt(dos->value(QString(data::TDOS::TYPE)));
        // The file's name, the template and the new-text flag are read from the context below, so
        // this call must come first. When no text exists yet, the flag keeps the value it has
        // after this call.
        preparerContexte(ctx, version);
        const QString place = sys::toLocalPath(startup::Rech_Doc(a.Rep_Devis, ctx.Dev_Fichier));
        if (QFileInfo(place).isFile()) {
            // A non-null answer means the file is read-only. Composition stops there, before any
            // question about overwriting it.
            if (!startup::Est_LectureSeule(place).isNull()) {
                ui::MsgBox(TRAD(QStringLiteral("Le fichier ") + place + QStringLiteral(" est vérrouillé en lecture seule..."))
                           + QStringLiteral("\r\n")
                           + TRAD(QStringLiteral("Il ne devrait plus être modifié. Il convient de créer une nouvelle version du devis ...")));
                return;
            }
            const int r = ui::MsgBox(TRAD(QStringLiteral("Voulez-vous conserver le texte existant ?")), ui::vbYesNoCancel);
            if (r == ui::vbCancel)
                return;
            if (r == ui::vbYes) {
                ctx.Dev_Nouveau = false;
            } else {
                // Overwriting takes two answers: no to keeping the text, then yes to the
                // confirmation. A no to the second question does not cancel; it opens the existing
                // text as if it had been kept.
                ctx.Dev_Nouveau = ui::MsgBox(TRAD(QStringLiteral("Confirmez-vous l'écrasement du texte existant ?")), ui::vbYesNo) == ui::vbYes;
            }
        }
        // A kept text is opened as it is and needs no template, so the template is looked for only
        // when a new text is made.
        if (!ctx.Dev_Nouveau) {
            lanceComposition();
            return;
        }
        if (!QFileInfo(sys::toLocalPath(ctx.Dev_Modele + QStringLiteral(".dot"))).isFile()) {
            ui::MsgBox(TRAD(QStringLiteral("Le fichier modèle ")) + ctx.Dev_Modele + QStringLiteral(".dot")
                       + TRAD(QStringLiteral(" est introuvable.")));
            return;
        }
        lanceComposition();
    } catch (...) {
        report(QStringLiteral("Proc Editer: "));
    }
}

void FDEV::lanceComposition()
{
    // The answer may come after this window has been closed; the guarded pointer is then null and
    // the answer is dropped.
    QPointer<FDEV> fenetre(this);
    app::Lance_Composition(this, contexte_, enteteComposition(),
                           [fenetre, composee = contexte_](const app::RetourComposition& r) {
                               if (fenetre)
                                   fenetre->appliqueRetourComposition(r, composee);
                           });
}

app::EnteteDevis FDEV::enteteComposition() const
{
    app::EnteteDevis e;
    // The header is made from the texts shown. Cmd_DevEditer_Click has refused pending input
    // beforehand, so they agree with what is stored.
    e.Origine = app::Lanceur::Version;
    // The type's code is the bound value of the chosen row (the list shows the label first).
    e.CodeType = txt(DBC_TYP->BoundText());
    e.Commercial = FDOS_CAL->text();
    e.CM = FDOS_CM->text();
    e.Contact = FCLI_Contact->text();
    e.Tel = FCLI_TEL1->text();
    e.Fax = FCLI_FAX1->text();
    e.Portable = FCLI_Portab1->text();
    e.Mail = FCLI_Mail1->text();
    e.NatureVehicule = FDOS_NatVeh->text();
    e.Immatriculation = FDOS_IMMAT->text();
    e.ComplementIdent = FDOS_COMPLIDENT->text();
    e.Operation = FDOS_RESUME->text();
    e.DateDevis = FDEV_DATE->text();
    e.SousTypeTravaux = CTX_STYPTRAV->text();
    e.CodeClient = CTX_DOS_CodCli->text();
    // A missing box gives an empty text instead of being skipped, so each free field keeps its
    // place in the list.
    for (const ui::BoundTextBox* champ : CTX_USER)
        e.ChampsLibres << (champ ? champ->text() : QString());
    e.TauxTVA = CTX_TXTVA->text();
    return e;
}

void FDEV::appliqueRetourComposition(const app::RetourComposition& r, const app::ContexteDevis& ctx)
{
    // Each value of the answer is optional, and one that is absent leaves its field as it is.
    if (r.Montant)
        FDEV_MONTANT->setText(*r.Montant);
    if (r.Temps)
        FDEV_TEMPS->setText(*r.Temps);
    // Without the closing mark the answer carries only the amount and the time; the modes and the
    // focus wait for the close.
    if (!r.Fermeture)
        return;
    if (r.TarMat || r.TarMO) {
        // The modes go into the version composed, never into another one the window shows by now.
        db::RecordsetPtr rs = DBD_DEV->Recordset();
        if (!rs)
            throw std::runtime_error("DBD_DEV");
        // The company, the dossier and the number must all match the context kept at the launch.
        // Dossier 12 version 2 would otherwise receive the modes of dossier 12 version 1 if the
        // user had moved on.
        const bool bonneVersion = !rs->Eof() && !rs->Bof() && txt(rs->value(QString(data::TDEV::SOC))) == ctx.Dev_Soc
                                  && rs->value(QString(data::TDEV::NUMDOSS)).toLongLong() == ctx.Dev_NumDoss
                                  && rs->value(QString(data::TDEV::NSEQ)).toInt() == ctx.Dev_NSeq.toInt();
        if (!bonneVersion)
            throw std::runtime_error("La version composée n'est plus celle de la fenêtre des devis");
        // The modes are written straight into the record because their boxes are not bound. A mode
        // missing from the answer keeps its stored value.
        rs->Edit();
        if (r.TarMat)
            rs->setValue(QString(data::TDEV::TARMAT), *r.TarMat);
        if (r.TarMO)
            rs->setValue(QString(data::TDEV::TARMO), *r.TarMO);
        rs->Update();
        // The boxes of the modes are not bound, so the source announces the record again to have
        // them redrawn.
        DBD_DEV->notifyMoved();
    }
    FDEV_DATE->setFocus();
}

void FDEV::Cmd_DevVoir_Click()
{
    auto& a = app::applidev();
    auto& ctx = contexte_;
    trap(QStringLiteral("Cmd_DevVoir: "), [&] {
        if (!dossierAVersions()) {
            ui::Beep();
            return;
        }
        // Viewing also rewrites the file's name in the shared context, so it waits until no input
        // is pending.
        if (refuseSiSaisie())
            return;
        if (!listeADossiers()) {
            ui::Beep();
            return;
        }
        if (FDOS_NUMDOSS->text().trimmed().isEmpty() || FDEV_NSEQ->text().trimmed().isEmpty())
            return;
        ctx.Dev_Fichier = nomTexteDevis(FDOS_NUMDOSS->text(), FDEV_NSEQ->text(), societeChoisie());
        const QString stored = startup::Rech_Doc(a.Rep_Devis, ctx.Dev_Fichier);
        // The file is looked for before the word processor is started, so a missing text costs no
        // launch; the focus goes to the command that creates one.
        if (!QFileInfo(sys::toLocalPath(stored)).isFile()) {
            ui::Beep();
            ui::MsgBox(TRAD(QStringLiteral("Le texte du devis est introuvable.")));
            Cmd_DevEditer->setFocus();
            return;
        }
        auto& w = G_WORD::Gl_Word();
        // Obj_Word is a member handed over to be filled, and the calls below all work on this one
        // object.
        w.W_CreationObjet(Obj_Word);
        const QString texte = sys::toLocalPath(stored);
        // A file the word processor could only read as characters (garbage, an empty file) is no
        // text: nothing is opened.
        if (!Obj_Word.isNothing() && !Obj_Word.Documents().isTextDocument(texte)) {
            ui::MsgBox(TRAD(QStringLiteral("Le fichier ")) + ctx.Dev_Fichier + TRAD(QStringLiteral(" n'est pas un texte lisible.")));
            return;
        }
        // A text another user has open opens read-only, and the user is told by whom; a lock that
        // this program's office left when it stopped holds nothing (it is cleared here).
        const QString tenant = word::Documents::heldBy(texte);
        if (!tenant.isEmpty())
            ui::MsgBox(TRAD(QStringLiteral("Le texte est ouvert par ")) + tenant
                       + TRAD(QStringLiteral(" : il s'ouvre en lecture seule.")));
        // The window is restored before it is moved and sized, since a maximised or minimised
        // window would not keep a given place and size.
        w.W_FenAppRestauration(Obj_Word);
        w.W_FenAppDeplacement(Obj_Word, QStringLiteral("Microsoft Word"), 0, 0);
        w.W_FenAppDimension(Obj_Word, QStringLiteral("Microsoft Word"), ui::screenWidthTwips() / 19.2, ui::screenHeightTwips() / 19.2);
        w.W_FenAppAfficher(Obj_Word);
        // The holder's name found above decides how the file is opened, in agreement with the
        // message just shown.
        if (tenant.isEmpty())
            w.W_FichierOuvrir(Obj_Word, texte);
        else
            w.W_FichierOuvrirRO(Obj_Word, texte);
        // The word processor is brought to the front last, once the text is open in it.
        startup::Active_Application(Obj_Word, QStringLiteral("Microsoft Word"));
    });
}

void FDEV::Affiche_InfosDev()
{
    CTL_InfosDev->clear();
    // The line sits just above the version's button bar, the mail link on the line above it (60
    // twips between them: the link never covers the file's name).
    const int top = ui::pixelsToTwips(Frm_dev->height()) - ui::pixelsToTwips(Frm_Boutons_Barre_Courte->height())
                    - ui::pixelsToTwips(CTL_InfosDev->height());
    // With the sizes given at building, top is 4755 - 755 - 255 = 3745. The link's lower edge is
    // then at 3685 and its upper one at about 3430, apart from rounding to pixels.
    CTL_InfosDev->move(CTL_InfosDev->x(), ui::twipsToPixels(top));
    CTL_MailPDF->move(CTL_MailPDF->x(), ui::twipsToPixels(top - 60) - CTL_MailPDF->height());
    CTL_MailPDF->setVisible(false);
    try {
        auto dv = DBD_DEV->Recordset();
        // A version being entered has no text yet, and its blank record would give a meaningless
        // name.
        if (!dv || dv->Eof() || dv->Bof() || dv->EditMode() == db::dbEditAdd)
            return;
        // The name comes from the record and not from the fields, so it is right even if they have
        // not been refreshed yet after a move.
        const QString nom = nomTexteDevis(dv->value(QString(data::TDEV::NUMDOSS)).toLongLong(), dv->value(QString(data::TDEV::NSEQ)).toInt(),
                                          txt(dv->value(QString(data::TDEV::SOC))));
        const QString place = startup::Rech_Doc(app::applidev().Rep_Devis, nom);
        if (QFileInfo(sys::toLocalPath(place)).isFile()) {
            CTL_InfosDev->setText(QStringLiteral("Fichier Word : ") + place);
            // The mail link shows beside a text; it stays disabled until mailing a text exists.
            CTL_MailPDF->setVisible(true);
        }
    } catch (...) {
        // A failure here only leaves the line empty: this runs at each change of version, where a
        // message would get in the way of browsing.
        CTL_InfosDev->clear();
    }
}

}  // namespace dossiers
