// The dossier window: the vehicle list and the vehicle file.
#include "dossiers/FDEV.h"
#include "dossiers/FDEV_parts.h"
#include "platform/ui/bound/makers.h"

#include "data/names.h"
#include "dossiers/numbering.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "services/grids/Outils_Grille.h"
#include "app/APPLIDEV.h"
#include "startup/M_WINDOWS.h"
#include "startup/trap.h"

namespace dossiers {

using namespace fdev;

void FDEV::buildVehicleList()
{
    // Vehicle list
    Frm_Immat = place(ui::frame(this, "Frm_Immat", QString()), 0, 4755, 11955, 3060);
    // DBD_VEH must exist before this method runs, since the grid is tied to it at the end.
    DBG_Immat = place(new ui::BoundGrid(Frm_Immat, QStringLiteral("DBG_Immat")), 60, 600, 11800, 2400);
    OPT_Veh[0] = place(new QRadioButton(QStringLiteral("Toutes les immat."), Frm_Immat), 60, 200, 2200, 300);
    OPT_Veh[1] = place(new QRadioButton(QStringLiteral("Immat. du client"), Frm_Immat), 2400, 200, 2200, 300);
    OPT_Veh[0]->setObjectName(QStringLiteral("OPT_Veh(0)"));
    OPT_Veh[1]->setObjectName(QStringLiteral("OPT_Veh(1)"));
    Cmd_Fermer_Immat = place(ui::commandButton(Frm_Immat, "Cmd_Fermer_Immat", QStringLiteral("&Fermer"), QStringLiteral("Fermer la fenêtre")), 10600, 200, 1200, 300);
    const char* immatTips[] = {"Sélection de lignes de la liste", "Recherche dans la liste", "Classement de la liste",
                               "Restauration de la liste initiale"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QStringLiteral("Cmd_Op_Immat(%1)").arg(i).toLatin1();
        // The caption is decoded first and cut to three characters after, so an accented letter
        // counts as one. The buttons are 560 wide and start every 600, from 5000 to 6800, which
        // leaves a gap of 40.
        Cmd_Op_Immat[i] = place(ui::commandButton(Frm_Immat, n.constData(), QString::fromUtf8(kToolCaptions[i]).left(3), QString::fromUtf8(immatTips[i])),
                                5000 + 600 * i, 200, 560, 300);
    }
    Frm_Immat->setVisible(false);

    // Each row holds a header and the field it shows. The headers are decoded as UTF-8 because of
    // the degree sign, the field names as plain Latin-1.
    const char* vehCols[4][2] = {{"Immat.", data::TVEH::IMMAT}, {"N° de chassis", data::TVEH::ComplIdent}, {"Marque", data::TVEH::MARQUE},
                                 {"Client", data::TVEH::CODCLI}};
    DBG_Immat->setMaxCols(4);
    for (int c = 1; c <= 4; ++c) {
        // The grid counts its columns from 1 and the array from 0, hence c - 1.
        DBG_Immat->setDataField(c, QString::fromLatin1(vehCols[c - 1][1]));
        DBG_Immat->setColHeaderText(c, QString::fromUtf8(vehCols[c - 1][0]));
        DBG_Immat->setColLocked(c, true);
    }
    // The chassis number's header whole.
    DBG_Immat->setColWidth(2, DBG_Immat->ColWidth(2) + 1.5);
    DBG_Immat->setDataSource(DBD_VEH);
}

void FDEV::connectVehicleEvents()
{
    connect(DBG_Immat, &ui::BoundGrid::DblClick, this, [this](int, int) { DBG_Immat_DblClick(); });
    connect(DBG_Immat, &ui::BoundGrid::Click, this, [this](int, int) { services::Marque_Colonne(DBG_Immat); });
    // The signal is clicked, which a setChecked() in code does not send: Affiche_ListeImmat can
    // set the option without loading the list a second time.
    connect(OPT_Veh[0], &QRadioButton::clicked, this, [this] {
        Charge_Immat(QString());
        if (Frm_Immat->isVisibleTo(this))
            DBG_Immat->setFocus();
    });
    connect(OPT_Veh[1], &QRadioButton::clicked, this, [this] {
        // The client's code is read at the moment of the click, so the list follows the client
        // shown then.
        Charge_Immat(CTX_DOS_CodCli->text());
        if (Frm_Immat->isVisibleTo(this))
            DBG_Immat->setFocus();
    });
    for (int i = 0; i < 4; ++i)
        connect(Cmd_Op_Immat[i], &QPushButton::clicked, this, [this, i] {
            // The button's index is the operation asked for, in the order of the tips: 0 selects,
            // 1 searches, 2 sorts, 3 restores.
            services::Filtre_Grille(DBD_VEH, DBG_Immat, qint16(i));
            DBG_Immat->setFocus();
        });
    connect(Cmd_Fermer_Immat, &QPushButton::clicked, this, [this] {
        // The frame is hidden and also put below its neighbours, undoing the raise() of
        // Affiche_ListeImmat, and the focus returns to the registration field.
        Frm_Immat->setVisible(false);
        Frm_Immat->lower();
        FDOS_IMMAT->setFocus();
    });
}

// ---------------------------------------------------------------------------------------------
// Vehicles

void FDEV::Charge_Immat(const QString& codeClient)
{
    if (!DBD_VEH->Database())
        return;
    // The option decides, not the argument: codeClient counts only when the first option is
    // unchecked.
    if (OPT_Veh[0]->isChecked())
        DBD_VEH->setRecordSource(QStringLiteral("select * from TVEH order by TVEH_CODCLI, TVEH_IMMAT"));
    else
        DBD_VEH->setRecordSource(QStringLiteral("select * from TVEH where TVEH_CODCLI=%1 order by TVEH_CODCLI, TVEH_IMMAT")
                                     .arg(db::quoteText(codeClient)));
    DBD_VEH->Refresh();
    auto rs = DBD_VEH->Recordset();
    // Bof and Eof both true means an empty list, on which a move would fail.
    if (rs && !(rs->Bof() && rs->Eof())) {
        DBD_VEH->MoveFirst();
        const QString immat = FDOS_IMMAT->text();
        // A registration under five characters is not searched: with AB12 the list stays on its
        // first row, with AB123 it goes to the matching one.
        if (immat.size() >= 5) {
            DBD_VEH->FindFirst(QStringLiteral("TVEH_IMMAT = %1").arg(db::quoteText(immat)));
            // A search without result leaves no dependable current row, so the list goes back to
            // its first one.
            if (rs->NoMatch())
                DBD_VEH->MoveFirst();
        }
    }
}

void FDEV::Affiche_ListeImmat()
{
    if (!DBD_VEH->Database()) {
        // Without the commercial database there is no vehicle file to choose from.
        ui::Beep();
        return;
    }
    trap(QStringLiteral("Proc. Charge_Immat : "), [&] {
        // Charge_Immat reads the option, so it is set first; with it checked, the list holds all
        // vehicles whatever text is passed.
        OPT_Veh[0]->setChecked(true);
        Charge_Immat(FDOS_IMMAT->text());
        Frm_Immat->raise();
        Frm_Immat->setVisible(true);
        DBG_Immat->setFocus();
    });
}

void FDEV::DBG_Immat_DblClick()
{
    auto rs = DBD_VEH->Recordset();
    // A double click on an empty list, or with no current row, chooses nothing.
    if (!rs || rs->Eof() || rs->Bof())
        return;
    setBound(FDOS_IMMAT, txt(rs->value(QString(data::TVEH::IMMAT))));
    setBound(FDOS_COMPLIDENT, txt(rs->value(QString(data::TVEH::ComplIdent))));
    // The registration is written before this call, which reads it back from the field. The empty
    // second argument makes the search go by registration alone.
    Appel_TVEH(FDOS_IMMAT->text(), QString());
    Frm_Immat->setVisible(false);
    Frm_Immat->lower();
    FDOS_IMMAT->setFocus();
}

void FDEV::Appel_TVEH(const QString& immat, const QString& complIdent)
{
    try {
        auto& a = app::applidev();
        // The error is thrown to the catch of this same method, so the user sees number 91 with
        // the text and the caller goes on normally.
        if (!a.DB_Com)
            throw db::Error(91, QStringLiteral("La base commerciale n'est pas ouverte."));
        auto rs = a.DB_Com->OpenRecordset(QString(data::TVEH::Table), db::dbOpenDynaset);
        if (rs->Bof() && rs->Eof())
            return;
        rs->MoveLast();
        rs->MoveFirst();
        bool trouve = false;
        // The identification is tried first and the registration only if that found nothing; the
        // latter again needs at least five characters.
        if (!complIdent.isEmpty()) {
            rs->FindFirst(QStringLiteral("TVEH_COMPLIDENT =%1").arg(db::quoteText(complIdent)));
            trouve = !rs->NoMatch();
        }
        if (!trouve && immat.size() >= 5) {
            rs->FindFirst(QStringLiteral("TVEH_IMMAT=%1").arg(db::quoteText(immat)));
            trouve = !rs->NoMatch();
        }
        // An unknown vehicle is no error: the dossier keeps what was typed.
        if (!trouve)
            return;
        // The free fields are taken from the third on. USER(n) counts from 1 and CTX_USER from 0,
        // so USER(3) fills CTX_USER[2]. A null in the vehicle file leaves the dossier's own value
        // in place.
        for (int n = 3; n <= NbChampsLibres; ++n) {
            const QVariant v = rs->value(data::TVEH::USER(n));
            if (!v.isNull())
                setBound(CTX_USER[n - 1], v.toString());
        }
        setBound(FDOS_NatVeh, txt(rs->value(QString(data::TVEH::MARQUE))));
    } catch (...) {
        const startup::ErrorInfo e = startup::currentError();
        ui::MsgBox(QStringLiteral("Proc. Appel_TVEH, Erreur ") + QString::number(e.number) + QStringLiteral(" : ") + e.description);
    }
}

}  // namespace dossiers
