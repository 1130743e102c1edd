// The dossier window: the dossier list, its browsing and its tools.
#include "dossiers/FDEV.h"
#include "dossiers/FDEV_parts.h"
#include "platform/ui/bound/makers.h"
#include "startup/macros.h"

#include "data/names.h"
#include "dossiers/numbering.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/grids/Outils_Grille.h"
#include "app/APPLIDEV.h"
#include "startup/M_WINDOWS.h"
#include "startup/trap.h"

namespace dossiers {

using services::TRAD;
using namespace fdev;

// Builds the dossier grid and its tool bar, then keeps the rest of the window in step with the row
// the list stands on. The DBD_DOS data source links the two: its Validate handler can cancel a
// move while input is pending, and DBD_DOS_Reposition then reloads the customer and queries the
// versions again through DBD_DEV. The buttons act on DBD_DOS and leave the display to that signal.
// internalMove_, relectureListe_ and Fl_NouvDossier change how a move is treated. buildListFrame
// has to run before connectListEvents, which connects the controls created here.
void FDEV::buildListFrame()
{
    // List frame
    // Under the dossier and version frames, never over them.
    FRM_Liste = place(ui::frame(this, "FRM_Liste", QString()), 0, 4755, 11955, 3060);
    DBG_ListeDOSS = place(new ui::BoundGrid(FRM_Liste, QStringLiteral("DBG_ListeDOSS")), 0, 200, 11955, 2860);
    DBG_ListeDOSS->setToolTip(QStringLiteral("Liste des dossiers"));
    Frm_Boutons_Barre = place(ui::frame(this, "Frm_Boutons_Barre", QString()), 0, 7900, 12030, 455);
    // Buttons are 990 wide on a step of 1000, so the fifth (i = 4) starts at 4060 and ends at
    // 5050, just before CMD_SOCSUIV at 5100. A wider button or a sixth one would run into it.
    for (int i = 0; i < 5; ++i) {
        const QByteArray n = QStringLiteral("Cmd_ToolBar(%1)").arg(i).toLatin1();
        Cmd_ToolBar[i] = place(ui::commandButton(Frm_Boutons_Barre, n.constData(), QString::fromUtf8(kToolCaptions[i]), QString()), 60 + 1000 * i, 60, 990, 330);
    }
    CMD_SOCSUIV = place(ui::commandButton(Frm_Boutons_Barre, "CMD_SOCSUIV", QStringLiteral("Société suivante >"), QString()), 5100, 60, 1800, 330);
    CMD_DernDevis = place(ui::commandButton(Frm_Boutons_Barre, "CMD_DernDevis", QStringLiteral("Derniers Devis >"), QString()), 6950, 60, 1700, 330);
    CMD_StatPDR = place(ui::commandButton(Frm_Boutons_Barre, "CMD_StatPDR", QStringLiteral("Stats"), QString()), 8700, 60, 900, 330);
    Cmd_Quitter = place(ui::commandButton(Frm_Boutons_Barre, "Cmd_Quitter", QStringLiteral("&Quitter"), QString()), 10900, 60, 1000, 330);
    place(startup::addMacroBar(Frm_Boutons_Barre), 10000, 25, 615, 400);

    // Columns of the lists.
    struct Col { const char* header; QString field; double width; };
    // An empty field name leaves a column unbound. rowFill computes columns 4, 11 and 14 by
    // number, so moving an entry here means changing those numbers too. Grid columns count from 1
    // and this array from 0: column 11, the date, is cols[10].
    const Col cols[16] = {
        {"Soc.", data::TDOS::SOC, 4.12}, {"Doss.", data::TDOS::NUMDOSS, 4.62}, {"Client", data::TDOS::CLIENT, 12},
        {"Categ.", QString(), 4.75}, {"Type", data::TDOS::TYPE, 4.12}, {"S/Type", data::TDOS::STYPTRAV, 4.75},
        {"Cal.", data::TDOS::CAL, 5.12}, {"", data::TDOS::USER(1), 11.75}, {"", data::TDOS::USER(2), 11.75},
        {"Opération", data::TDOS::RESUME, 22.62}, {"Date", QString(), 7.25}, {"Contremarque", data::TDOS::CM, 11.5},
        {"Immat.", data::TDOS::IMMAT, 7.87}, {"Raison sociale", QString(), 18.25}, {"Soc2", data::TDOS::SOC, 0},
        {"Affaire", QString(), 0},
    };
    DBG_ListeDOSS->setMaxCols(16);
    for (int c = 1; c <= 16; ++c) {
        DBG_ListeDOSS->setDataField(c, cols[c - 1].field);
        DBG_ListeDOSS->setColHeaderText(c, QString::fromUtf8(cols[c - 1].header));
        DBG_ListeDOSS->setColWidth(c, cols[c - 1].width);
        DBG_ListeDOSS->setColLocked(c, true);
    }
    DBG_ListeDOSS->setColHidden(15, true);
    DBG_ListeDOSS->setColHidden(16, true);
    DBG_ListeDOSS->setProtect(true);
    DBG_ListeDOSS->setDataSource(DBD_DOS);
    DBG_ListeDOSS->setRowFillHook([this](ui::RowFill& f) { rowFill(f); });
}

void FDEV::connectListEvents()
{
    connect(DBD_DOS, &ui::DataSource::Reposition, this, &FDEV::DBD_DOS_Reposition);
    DBD_DOS->setConflictText([this] {
        return TRAD(QStringLiteral("Le dossier ")) + FDOS_NUMDOSS->text()
               + TRAD(QStringLiteral(" a été modifié par un autre poste depuis que vous l'avez ouvert."));
    });
    // Leaving a dossier with unsaved input is refused: the list stays on the dossier being edited.
    connect(DBD_DOS, &ui::DataSource::Validate, this, [this](int* action, bool*) {
        // Refresh_ListeDoss sets internalMove_ around its own re-read, which must not be refused.
        // Update and AddNew pass as well, because they are not moves away from the dossier being
        // entered.
        if (internalMove_ || *action == ui::vbDataActionUpdate || *action == ui::vbDataActionAddNew)
            return;
        // A new dossier is left only by its save or its cancel: moving off it, even with nothing
        // typed, would leave the window entering a new dossier over an existing one, whose next
        // save would give that dossier a new number.
        const bool quitteNouveau = Fl_NouvDossier && *action != ui::vbDataActionUnload;
        // The exemption for unloading covers only a new dossier with nothing typed. When
        // saisieEnCours() is true, closing is cancelled like any other move.
        if (quitteNouveau || saisieEnCours()) {
            *action = ui::vbDataActionCancel;
            ui::MsgBox(TRAD(kSaisie));
            FDOS_RESUME->setFocus();
        }
    });
    for (int i = 0; i < 5; ++i)
        connect(Cmd_ToolBar[i], &QPushButton::clicked, this, [this, i] { Cmd_ToolBar_Click(i); });
    connect(CMD_SOCSUIV, &QPushButton::clicked, this, &FDEV::CMD_SOCSUIV_Click);
    connect(CMD_DernDevis, &QPushButton::clicked, this, &FDEV::CMD_DernDevis_Click);
    // The mail code connects a second handler to this same signal, to hide FRM_OptPDF, so a click
    // on the list runs both.
    connect(DBG_ListeDOSS, &ui::BoundGrid::Click, this, [this](int, int) {
        services::Marque_Colonne(DBG_ListeDOSS);
        Frm_Immat->setVisible(false);
    });
}

// ---------------------------------------------------------------------------------------------
// Dossier list and browsing

void FDEV::rowFill(ui::RowFill& fill)
{
    // The computed columns come from RS_DevListe and RS_CliListe, not from DBD_DOS or DBD_DEV, so
    // filling a row moves neither the current dossier nor the version on screen.
    const QString soc = txt(fill.field(QString(data::TDOS::SOC)));
    const QVariant num = fill.field(QString(data::TDOS::NUMDOSS));
    try {
        // Bof and Eof both true mean an empty recordset, on which MoveLast below would fail.
        if (RS_DevListe && !(RS_DevListe->Bof() && RS_DevListe->Eof()) && !num.isNull()) {
            // Finds the latest version without reading them all: the key aims past the last
            // version, then one step back lands on it. With versions 0 to 2 of dossier 120
            // followed by dossier 121, the seek stops on 121 version 0 and MovePrevious gives 120
            // version 2. This needs an index on company, dossier and version, and version numbers
            // below 9999.
            RS_DevListe->Seek(QStringLiteral(">="), {soc, num.toLongLong(), 9999});
            if (RS_DevListe->NoMatch() || RS_DevListe->Eof()) {
                // No key lies at or after the one sought, so the last record of the index is the
                // only candidate.
                RS_DevListe->MoveLast();
            } else {
                RS_DevListe->MovePrevious();
                // Stepping back from the first record leaves no current record. Returning to the
                // first one lets the fields be read, and the test below rejects it if it belongs
                // to another dossier.
                if (RS_DevListe->Bof())
                    RS_DevListe->MoveFirst();
            }
            db::DBEngine::Idle(db::dbFreeLocks);
            // The record reached can belong to a neighbour. If dossier 121 has no version, the
            // step back gives the last version of 120, which fails this test, and the date column
            // stays empty.
            if (txt(RS_DevListe->value(QString(data::TDEV::SOC))).compare(soc, Qt::CaseInsensitive) == 0
                && RS_DevListe->value(QString(data::TDEV::NUMDOSS)).toLongLong() == num.toLongLong()) {
                const QVariant d = RS_DevListe->value(QString(data::TDEV::DATE));
                if (!d.isNull())
                    fill.setValue(11, d.toDateTime().date().toString(QStringLiteral("dd/MM/yy")));
            }
        }
        if (RS_CliListe) {
            RS_CliListe->Seek(QStringLiteral("="), {txt(fill.field(QString(data::TDOS::CLIENT)))});
            db::DBEngine::Idle(db::dbFreeLocks);
            // An unknown customer code leaves columns 14 and 4 unfilled, while a date already set
            // in column 11 stays.
            if (!RS_CliListe->NoMatch()) {
                fill.setValue(14, txt(RS_CliListe->value(QString(data::TCLI::RS))));
                // The customer's discount category, read from the same record.
                fill.setValue(4, txt(RS_CliListe->value(QString(data::TCLI::Categ))));
            }
        }
    } catch (const std::exception&) {
        // A row whose computed columns cannot be read shows them empty.
    }
}

// Reads the last version through a clone, so DBD_DEV keeps its current record and the version on
// screen does not change. The last row is the highest number because the versions are queried in
// TDEV_NSEQ order. No version gives nullopt, which stays distinct from version 0.
std::optional<int> FDEV::derniereVersionAffichee()
{
    auto rs = DBD_DEV->Recordset();
    if (!rs || rs->RecordCount() == 0)
        return std::nullopt;
    auto c = rs->Clone();
    c->MoveLast();
    return c->value(QString(data::TDEV::NSEQ)).toInt();
}

void FDEV::DBD_DOS_Reposition()
{
    // The list being read again under the dossier shown: the window comes back to it.
    if (relectureListe_)
        return;
    DBC_SOC->setEnabled(false);
    auto rs = DBD_DOS->Recordset();
    if (Fl_Chargement || Fl_Suppression || !rs)
        return;
    // While a record is being added, Eof or Bof does not mean that the list has run out, so that
    // state is let through to the new dossier branch below.
    if (rs->EditMode() != db::dbEditAdd && (rs->Eof() || rs->Bof())) {
        // A list left empty (a selection that found nothing) shows no dossier: neither the
        // customer nor the versions of the dossier shown before stay on screen.
        if (rs->Bof() && rs->Eof() && !Fl_NouvDossier)
            viderDossierAffiche();
        return;
    }
    try {
        // The contact search takes the text FCLI_Contact holds once the customer has been
        // refreshed, so these calls keep their order.
        if (!Fl_NouvDossier) {
            Refresh_Infos_Cli();
            if (baseClients())
                Recherche_Contact(FCLI_Contact->text());
        }
        ui::setMousePointer(ui::vbDefault);
        // A new dossier has no version to query: the empty frame replaces the version frame, the
        // version commands are locked, and the method ends before touching DBD_DEV.
        if (Fl_NouvDossier) {
            Frm_dev->setVisible(false);
            FRM_DevVide->setVisible(true);
            CTX_NBRDEV->clear();
            CTL_NBRDEV->setVisible(false);
            FDEV_NSEQ->setVisible(false);
            Verrouille_Version(true);
            return;
        }
        const QString soc = txt(rs->value(QString(data::TDOS::SOC)));
        const qint64 num = rs->value(QString(data::TDOS::NUMDOSS)).toLongLong();
        // Remembers the version on screen when the list comes back to the same dossier. If version
        // 1 of dossier 120 is shown and 120 is read again, garde is 1 and that version is found
        // again; on a move to 121 garde stays empty and the last version is shown.
        std::optional<int> garde;
        try {
            auto dv = DBD_DEV->Recordset();
            // isVisibleTo(this) tests whether the box is hidden within the window, and still
            // answers properly when the window itself is not on screen.
            if (FDEV_NSEQ->isVisibleTo(this) && dv && dv->RecordCount() > 0 && !dv->Eof() && !dv->Bof()
                && txt(dv->value(QString(data::TDEV::SOC))) == soc && dv->value(QString(data::TDEV::NUMDOSS)).toLongLong() == num)
                garde = dv->value(QString(data::TDEV::NSEQ)).toInt();
        } catch (const std::exception&) {
            // Failing to read the old version only loses the return to it; the new dossier is
            // still loaded.
            garde.reset();
        }
        DBD_DEV->setRecordSource(QStringLiteral("select * from TDEV where ( TDEV_SOC = %1 and TDEV_NUMDOSS = %2) order by TDEV_NSEQ")
                                     .arg(db::quoteText(soc))
                                     .arg(num));
        DBD_DEV->Refresh();
        auto dv = DBD_DEV->Recordset();
        if (dv && !(dv->Bof() && dv->Eof())) {
            // The move to the end comes before RecordCount, which in DAO is sure to be complete
            // only once the last record has been reached. The number shown is one less than the
            // records: three versions give 2.
            DBD_DEV->MoveLast();
            CTX_NBRDEV->setText(QString::number(dv->RecordCount() - 1));
            if (garde)
                DBD_DEV->FindFirst(QStringLiteral("TDEV_NumDoss = %1 And TDEV_SOC = %2 and TDEV_NSEQ = %3")
                                       .arg(num)
                                       .arg(db::quoteText(soc))
                                       .arg(*garde));
            CTL_NBRDEV->setVisible(true);
            FDEV_NSEQ->setVisible(true);
            Verrouille_Version(false);
        } else {
            videBlocVersions();
        }
        Frm_dev->setVisible(true);
        FRM_DevVide->setVisible(false);
    } catch (...) {
        // Has to be called inside the handler, because reportNumbered rethrows the current
        // exception to tell a refusal from a failure.
        reportNumbered(QStringLiteral("Proc. DBD_DOS_Reposition : "), QStringLiteral(" - "));
    }
}

// The version block of a dossier without versions: the counts empty, its commands locked.
void FDEV::videBlocVersions()
{
    // The frames are left to the callers: DBD_DOS_Reposition still shows Frm_dev after this call,
    // with its contents emptied.
    CTX_NBRDEV->clear();
    CTL_NBRDEV->setVisible(false);
    FDEV_NSEQ->setVisible(false);
    CTX_TARMAT->clear();
    CTX_TARMO->clear();
    Verrouille_Version(true);
}

// Runs before the try block of DBD_DOS_Reposition begins, so it needs its own handler to keep a
// failure from leaving the signal.
void FDEV::viderDossierAffiche()
{
    try {
        viderInfosCli();
        contexte_.Dev_RemCli = 0;
        contexte_.Dev_CategCli.clear();
        CTL_Valide->setVisible(false);
        // The versions of no dossier: the version boxes empty and their commands locked.
        DBD_DEV->setRecordSource(QStringLiteral("select * from TDEV where ( TDEV_SOC = '' and TDEV_NUMDOSS = -1) order by TDEV_NSEQ"));
        // Gives DBD_DEV an empty recordset in place of the previous dossier's, so code that checks
        // it for a current version, such as Cmd_MailPDF_Click, stops there.
        DBD_DEV->Refresh();
        videBlocVersions();
    } catch (...) {
        reportNumbered(QStringLiteral("Proc. DBD_DOS_Reposition : "), QStringLiteral(" - "));
    }
}

// Reads the list again from SQL_ListeDoss with internalMove_ set, so that Validate lets the move
// through. The flag is lowered on failure too, before the error goes on to the caller; left
// raised, it would let later moves abandon unsaved input.
void FDEV::Refresh_ListeDoss()
{
    DBD_DOS->setRecordSource(SQL_ListeDoss);
    internalMove_ = true;
    try {
        DBD_DOS->Refresh();
    } catch (...) {
        internalMove_ = false;
        throw;
    }
    internalMove_ = false;
    DBG_ListeDOSS->setFocus();
}

void FDEV::Cmd_ToolBar_Click(int index)
{
    // The list takes the focus, which it refuses while input is pending; its tools re-read the
    // list, which would drop a dossier or version being entered.
    if (saisieEnAttente()) {
        ui::MsgBox(TRAD(kSaisie));
        FDOS_RESUME->setFocus();
        return;
    }
    DBG_ListeDOSS->setFocus();
    // The action is the button's index, in the order of kToolCaptions: 0 is the selection and 3
    // the printing.
    qint16 action = qint16(index);
    // A selection that finds nothing leaves the list empty after its "Sélection vide.": the user
    // sees the result of the criterion and restores the list (an empty value, or "Ac&tu.").
    services::Outils_Grille(action, DBG_ListeDOSS, DBD_DOS);
}

// Goes to the first row whose company code is greater than the current one. With the list in
// kListeDoss order and companies 01, 02 and 05, a click on 02 gives the highest dossier number of
// 05, and a click on 05 finds nothing and returns to the top of the list.
void FDEV::CMD_SOCSUIV_Click()
{
    if (Fl_NouvDossier)
        return;
    auto rs = DBD_DOS->Recordset();
    if (!rs || rs->Eof() || rs->Bof())
        return;
    const QString soc = txt(rs->value(QString(data::TDOS::SOC)));
    const db::Bookmark avant = rs->getBookmark();
    if (!DBD_DOS->FindFirst(QStringLiteral("TDOS_SOC > %1").arg(db::quoteText(soc))))
        return;
    if (rs->NoMatch()) {
        // A search without a match leaves no dependable current record, so the earlier position is
        // restored before moving to the first row.
        DBD_DOS->setBookmark(avant);
        DBD_DOS->MoveFirst();
    }
    DBG_ListeDOSS->setFocus();
}

void FDEV::CMD_DernDevis_Click()
{
    if (Fl_NouvDossier) {
        CTX_DOS_CodCli->setFocus();
        return;
    }
    try {
        if (!RS_DernDevis) {
            // One row per company, read at the first click and kept in RS_DernDevis for the
            // following ones. A snapshot is a fixed copy, so quotes saved later do not appear in
            // it while it is kept.
            RS_DernDevis = app::applidev().DB_Devis->OpenRecordset(
                QStringLiteral("SELECT TDEV.TDEV_SOC AS SOC, Max(TDEV.TDEV_NUMDOSS) AS NUMDOSS, Max(TDEV.TDEV_DATE) AS DATMAX "
                               "FROM TDEV INNER JOIN TDOS ON (TDEV.TDEV_NUMDOSS = TDOS.TDOS_NUMDOSS) AND (TDEV.TDEV_SOC = TDOS.TDOS_SOC) "
                               "GROUP BY TDEV.TDEV_SOC ORDER BY TDEV.TDEV_SOC;"),
                db::dbOpenSnapshot);
            // An empty result stays in RS_DernDevis; later clicks then take the other branch and
            // stop at the same test, without running the query again.
            if (RS_DernDevis->Bof() && RS_DernDevis->Eof())
                return;
            RS_DernDevis->MoveFirst();
        } else {
            if (RS_DernDevis->Bof() && RS_DernDevis->Eof())
                return;
            const QString crit = QStringLiteral("DATMAX = %1").arg(db::quoteDate(RS_DernDevis->value(QStringLiteral("DATMAX")).toDateTime()));
            RS_DernDevis->FindNext(crit);
            if (RS_DernDevis->NoMatch()) {
                RS_DernDevis->MoveFirst();
                const QString crit1 = QStringLiteral("DATMAX = %1").arg(db::quoteDate(RS_DernDevis->value(QStringLiteral("DATMAX")).toDateTime()));
                RS_DernDevis->FindNext(crit1);
                if (RS_DernDevis->NoMatch())
                    RS_DernDevis->MoveFirst();
            }
        }
        const QString soc = txt(RS_DernDevis->value(QStringLiteral("SOC")));
        const qint64 num = RS_DernDevis->value(QStringLiteral("NUMDOSS")).toLongLong();
        auto rs = DBD_DOS->Recordset();
        // A bookmark exists only on a current record; otherwise an empty one marks that there is
        // nowhere to return to.
        const db::Bookmark avant = rs && !rs->Eof() && !rs->Bof() ? rs->getBookmark() : db::Bookmark();
        DBD_DOS->FindFirst(QStringLiteral("TDOS_SOC = %1 AND TDOS_NUMDOSS = %2").arg(db::quoteText(soc), QString::number(num)));
        // The dossier can be absent from the list, for instance after a selection. The list then
        // goes back to the row it was on.
        if (rs && rs->NoMatch() && !avant.isEmpty())
            rs->setBookmark(avant);
    } catch (const std::exception& e) {
        ui::MsgBox(QString::fromUtf8(e.what()));
    }
    DBG_ListeDOSS->setFocus();
}

}  // namespace dossiers
