// The dossier window: duplication of the dossier shown into a company, through the frame
// FRM_DupliDoss.
#include "dossiers/FDEV.h"
#include "dossiers/FDEV_parts.h"
#include "platform/ui/bound/makers.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "dossiers/duplication.h"
#include "platform/sys/error.h"
#include "services/TRAD.h"
#include "services/best_effort.h"

#include <QCheckBox>

namespace dossiers {

using services::TRAD;
using namespace fdev;

// Opens a hidden frame over the dossier, takes a target company and two copy options, and hands
// the stored dossier and version to dupliquerDossier. Cmd_DOSSDupli_Click fills the company list
// and shows the frame, CMD_AnnulDupli_Click hides it, and Duplication_Dossier asks for
// confirmation, copies, then moves the window to the new dossier. Opening and copying are both
// refused while input is pending or no version exists. A failed copy leaves the frame open.
void FDEV::buildDuplicationFrame()
{
    FRM_DupliDoss = place(ui::frame(this, "FRM_DupliDoss", QStringLiteral("Duplication d'un dossier")), 1500, 1300, 5200, 2400);
    place(ui::label(FRM_DupliDoss, "CTL_NEWSOC", QStringLiteral("Société")), 120, 390, 850, 255);
    DBC_NEWSOC = place(new ui::BoundListCombo(FRM_DupliDoss, QStringLiteral("DBC_NEWSOC")), 1000, 360, 4080, 315);
    // Bound to no field: the target chosen is no input of the dossier.
    CHK_DupliWord = place(new QCheckBox(QStringLiteral("Recopier les documents Word"), FRM_DupliDoss), 120, 850, 4960, 285);
    CHK_DupliWord->setObjectName(QStringLiteral("CHK_DupliWord"));
    CHK_DupliUser = place(new QCheckBox(QStringLiteral("Recopier les champs libres 3 à 15"), FRM_DupliDoss), 120, 1200, 4960, 285);
    CHK_DupliUser->setObjectName(QStringLiteral("CHK_DupliUser"));
    CMD_OKDupli = place(ui::commandButton(FRM_DupliDoss, "CMD_OKDupli", QStringLiteral("Effectuer la duplication")), 120, 1800, 2800, 400);
    CMD_AnnulDupli = place(ui::commandButton(FRM_DupliDoss, "CMD_AnnulDupli", QStringLiteral("Annuler")), 3880, 1800, 1200, 400);
    FRM_DupliDoss->setVisible(false);
}

void FDEV::connectDuplicationEvents()
{
    connect(Cmd_DOSSDupli, &QPushButton::clicked, this, &FDEV::Cmd_DOSSDupli_Click);
    connect(CMD_OKDupli, &QPushButton::clicked, this, &FDEV::Duplication_Dossier);
    connect(CMD_AnnulDupli, &QPushButton::clicked, this, &FDEV::CMD_AnnulDupli_Click);
}

void FDEV::Cmd_DOSSDupli_Click()
{
    trap(numbered(QStringLiteral("Duplication dossier ("), QStringLiteral(") :")), [&] {
        if (saisieEnAttente()) {
            ui::MsgBox(TRAD(kSaisie));
            return;
        }
        if (FDEV_NSEQ->text().isEmpty()) {
            ui::MsgBox(TRAD(QStringLiteral("Aucune version de ce devis n'a encore été créée")));
            return;
        }
        // The target list: the active companies, as they are now (a company added meanwhile is
        // offered, one deactivated is not).
        DBD_NEWSOC->Refresh();
        // The code comes first in the row source because the preselection below compares column 0
        // with the dossier's company.
        DBC_NEWSOC->setRowSource(DBD_NEWSOC, {QString(data::TSOC::CODE), QString(data::TSOC::LIB)}, QString(data::TSOC::CODE));
        FRM_DupliDoss->raise();
        FRM_DupliDoss->setVisible(true);
        DBC_NEWSOC->setFocus();
        // The dossier's own company is the target offered first.
        const QString soc = societeChoisie();
        // A company missing from the refreshed list, such as a deactivated one, is not preselected
        // here. The search runs on the source itself, whose current row Duplication_Dossier falls
        // back on when the combo has no bound value.
        if (DBD_NEWSOC->FindFirst(QStringLiteral("%1 = %2").arg(QString(data::TSOC::CODE), db::quoteText(soc)))) {
            for (int row = 0; row < DBC_NEWSOC->count(); ++row)
                if (DBC_NEWSOC->columnText(row, 0) == soc)
                    DBC_NEWSOC->setCurrentIndex(row);
        }
    });
}

void FDEV::CMD_AnnulDupli_Click()
{
    FRM_DupliDoss->setVisible(false);
    // The frame closes even when the customer code cannot take the focus.
    if (CTX_DOS_CodCli->isVisibleTo(this) && CTX_DOS_CodCli->isEnabled())
        CTX_DOS_CodCli->setFocus();
}

void FDEV::Duplication_Dossier()
{
    auto& a = app::applidev();
    // A dossier or version being entered counts as pending input too: the rows copied are the
    // ones stored.
    if (saisieEnAttente()) {
        ui::MsgBox(TRAD(kSaisie));
        return;
    }
    // Both checks made at opening are made again: the frame is no modal dialog, so the dossier
    // behind it may have changed since.
    if (FDEV_NSEQ->text().isEmpty()) {
        ui::MsgBox(TRAD(QStringLiteral("Aucune version de ce devis n'a encore été créée")));
        return;
    }
    const QString question = TRAD(QStringLiteral("Confirmez la duplication (Dossier ")) + FDOS_NUMDOSS->text()
                             + TRAD(QStringLiteral("   version ")) + FDEV_NSEQ->text() + QStringLiteral(")");
    if (ui::MsgBox(question, ui::vbOKCancel) != ui::vbOK) {
        services::bestEffort("go back to the dossier last written", [&] {
            auto rs = DBD_DOS->Recordset();
            const db::Bookmark last = rs ? rs->LastModified() : db::Bookmark();
            // An empty bookmark means there is no written row to return to, and the current
            // position is kept. The recordset is moved directly, so the source must be told
            // through notifyMoved.
            if (!last.isEmpty()) {
                rs->setBookmark(last);
                DBD_DOS->notifyMoved();
            }
        });
        CMD_AnnulDupli_Click();
        return;
    }

    // Both are declared outside the trap because the move to the new dossier needs them after it.
    // A failed trap returns before resultat is read.
    std::optional<ResultatDuplication> resultat;
    QString cible;
    const bool fait = trap(numbered(QStringLiteral("Duplication dossier ("), QStringLiteral(") :")), [&] {
        auto dos = DBD_DOS->Recordset();
        auto dev = DBD_DEV->Recordset();
        // The keys are read from the current rows, so both recordsets need one. The errors thrown
        // in this block make trap return false, and nothing has been copied yet.
        if (!dos || dos->Eof() || dos->Bof() || !dev || dev->Eof() || dev->Bof())
            throw db::Error(3021, QStringLiteral("Aucun enregistrement en cours."));
        auto newsoc = DBD_NEWSOC->Recordset();
        const QVariant choisie = DBC_NEWSOC->BoundText();
        // The combo's bound value wins; when it is null, the current row of DBD_NEWSOC gives the
        // code. A bound value that is empty but not null gets no such fallback and is refused
        // below.
        cible = !choisie.isNull() ? choisie.toString()
                : (newsoc && !newsoc->Eof() && !newsoc->Bof()) ? txt(newsoc->value(QString(data::TSOC::CODE)))
                                                               : QString();
        if (cible.isEmpty())
            throw db::Error(3021, QStringLiteral("Aucune société choisie."));
        // Both databases are dereferenced in the call to dupliquerDossier, so they must be open by
        // then.
        if (!a.DB_Devis || !a.DB_Loc)
            throw sys::Error(QStringLiteral("La base des devis ou la base de travail n'est pas ouverte."));
        DemandeDuplication d;
        d.soc = txt(dos->value(QString(data::TDOS::SOC)));
        d.numDoss = dos->value(QString(data::TDOS::NUMDOSS)).toLongLong();
        d.nseqAffiche = dev->value(QString(data::TDEV::NSEQ)).toInt();
        d.cible = cible;
        d.copierTexte = CHK_DupliWord->isChecked();
        d.copierChampsLibres = CHK_DupliUser->isChecked();
        d.dossierTextes = a.Rep_Devis;
        // The version shown is read from its own row: the text copied is that version's.
        if (txt(dev->value(QString(data::TDEV::SOC))) != d.soc || dev->value(QString(data::TDEV::NUMDOSS)).toLongLong() != d.numDoss)
            throw db::Error(3021, QStringLiteral("La version affichée n'est pas celle du dossier affiché."));
        resultat = dupliquerDossier(*a.DB_Devis, *a.DB_Loc, d, QDate::currentDate());
    });
    // After a failure the frame stays as it was, target and check boxes included, so the user can
    // correct the choice and try again.
    if (!fait)
        return;
    FRM_DupliDoss->setVisible(false);
    // The companies' counters moved: the lists show them as they are.
    trap(numbered(QStringLiteral("Duplication dossier ("), QStringLiteral(") :")), [&] {
        // The copy is already made at this point. This refresh has its own trap so that its
        // failure does not prevent the move to the new dossier. DBD_SOC is refreshed before
        // DBC_SOC is filled again from it.
        DBD_SOC->Refresh();
        DBC_SOC->ReFill();
        DBD_NEWSOC->Refresh();
    });
    trap(numbered(QStringLiteral("Duplication dossier ("), QStringLiteral(") :")), [&] {
        // The flag covers the Refresh alone. It is lowered before findDossier, and
        // DBD_DOS_Reposition is then called explicitly for the row reached.
        internalMove_ = true;
        DBD_DOS->Refresh();
        internalMove_ = false;
        // The search comes after the Refresh, so that the recordset can hold the row just added.
        // The key is the target company with the new number, not the source dossier's key.
        findDossier(cible, resultat->numero);
        DBD_DOS_Reposition();
    });
    // When Refresh throws, the reset inside the trap is skipped; without this line the flag would
    // stay raised for later moves.
    internalMove_ = false;
}

}  // namespace dossiers
