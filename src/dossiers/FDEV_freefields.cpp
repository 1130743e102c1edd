// The dossier window: the free fields and their choice lists.
#include "dossiers/FDEV.h"
#include "dossiers/FDEV_parts.h"
#include "platform/ui/bound/makers.h"

#include "data/names.h"
#include "dossiers/numbering.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/grids/F_CALENDAR.h"
#include "services/grids/Outils_Grille.h"
#include "services/best_effort.h"
#include "app/APPLIDEV.h"
#include "startup/M_WINDOWS.h"
#include "startup/trap.h"

namespace dossiers {

using services::TRAD;
using namespace fdev;

// Lays out the free fields, sets them up from their definitions, checks what is typed and offers
// choice lists. Init_ChampsUser must run first: it fills Defs and opens the choice tables in
// RS_User, which CTX_USER_LostFocus and Affiche_ChoixUser read. Affiche_ChoixUser records the
// field served in Num_User, and the grid handlers use it to write the choice or return the focus.
// Indexes 0 and 1 use the dossier frame and its grid, the others FRM_Infos and its own.
void FDEV::buildFreeFields()
{
    // Free fields: 1 and 2 in the dossier frame, 3 to 15 in the free-fields frame.
    FRM_Infos = place(ui::frame(this, "FRM_Infos", QStringLiteral("Infos complémentaires")), 4740, 660, 7155, 5415);
    for (int i = 0; i < NbChampsLibres; ++i) {
        QWidget* parent = i < 2 ? static_cast<QWidget*>(Frm_Dossier) : static_cast<QWidget*>(FRM_Infos);
        // The byte arrays are named locals because constData() points into them and must stay
        // valid during the calls below.
        const QByteArray ln = QStringLiteral("CTL_USER(%1)").arg(i).toLatin1();
        const QByteArray bn = QStringLiteral("CTX_USER(%1)").arg(i).toLatin1();
        CTL_USER[i] = ui::label(parent, ln.constData(), QString());
        // The index starts at 0 and the columns at 1: index 2 is bound to USER(3), the first field
        // of FRM_Infos.
        CTX_USER[i] = ui::boundTextBox(parent, DBD_DOS, bn.constData(), data::TDOS::USER(i + 1), i < 2 ? 15 : 50);
        if (i < 2) {
            place(CTL_USER[i], 60, 3300 + 300 * i, 1455, 255);
            place(CTX_USER[i], 1620, 3300 + 300 * i, 2775, 255);
        } else {
            // Rows restart at the top of FRM_Infos: index 2 is at 240 and index 14 at 240 + 360 *
            // 12 = 4560, ending at 4875, just above the button frame at 4900.
            place(CTL_USER[i], 120, 240 + 360 * (i - 2), 1515, 315);
            place(CTX_USER[i], 1740, 240 + 360 * (i - 2), 3135, 315);
        }
    }
    FRM_TBUSER = place(ui::frame(FRM_Infos, "FRM_TBUSER", QStringLiteral("Choix")), 3180, 1740, 3615, 2055);
    DBG_TBUSER = place(new ui::BoundGrid(FRM_TBUSER, QStringLiteral("DBG_TBUSER")), 60, 240, 3495, 1695);
    FRM_TBUSER01 = place(ui::frame(Frm_Dossier, "FRM_TBUSER01", QStringLiteral("Choix")), 4140, 1860, 3615, 2055);
    DBG_TBUSER01 = place(new ui::BoundGrid(FRM_TBUSER01, QStringLiteral("DBG_TBUSER01")), 60, 240, 3495, 1695);
    for (ui::BoundGrid* g : {DBG_TBUSER, DBG_TBUSER01}) {
        g->setMaxCols(1);
        g->setMaxRows(0);
        g->setColLocked(1, true);
    }
    FRM_TBUSER->setVisible(false);
    FRM_TBUSER01->setVisible(false);
    Frm_boutons_FermerInfos = place(ui::frame(FRM_Infos, "Frm_boutons_FermerInfos", QString()), 5400, 4900, 1600, 450);
    Cmd_FermerInfos = place(ui::commandButton(Frm_boutons_FermerInfos, "Cmd_FermerInfos", QStringLiteral("&Fermer"), QString()), 60, 60, 1400, 330);
}

void FDEV::connectFreeFieldEvents()
{
    connect(Cmd_Infos, &QPushButton::clicked, this, &FDEV::Cmd_Infos_Click);
    connect(Cmd_FermerInfos, &QPushButton::clicked, this, [this] {
        // The frame is lowered, not hidden, because Cmd_Infos_Click only raises it and would not
        // make a hidden frame visible.
        FRM_Infos->lower();
        Cmd_Infos->setFocus();
    });

    connect(DBG_TBUSER, &ui::BoundGrid::DblClick, this, [this](int, int row) { DBG_TBUSER_DblClick(row); });
    connect(DBG_TBUSER01, &ui::BoundGrid::DblClick, this, [this](int, int row) { DBG_TBUSER_DblClick(row); });
    for (ui::BoundGrid* g : {DBG_TBUSER, DBG_TBUSER01})
        connect(g, &ui::BoundGrid::KeyDown, this, [this](int* key, int) {
            if (*key == 27) {
                *key = 0;
                // Leaves the list without choosing: the field keeps its text and only gets the
                // focus back.
                CTX_USER[Num_User]->setFocus();
            }
        });
}

// ---------------------------------------------------------------------------------------------
// Free fields

void FDEV::Init_ChampsUser()
{
    auto erreur = [](int, const startup::ErrorInfo& e) {
        ui::MsgBox(QStringLiteral("Initialisation champs Userx : ") + QString::number(e.number) + QLatin1Char(' ') + e.description);
    };
    // The former choice tables are released and Defs is emptied before reading, so a failed read
    // cannot leave definitions from an earlier set-up in use.
    for (auto& rs : RS_User)
        rs.reset();
    Defs = DefinitionsChamps{};
    try {
        Defs = lireDefinitions(*app::applidev().DB_Devis, Fl_Ctrl, erreur);
    } catch (...) {
        erreur(0, startup::currentError());
    }
    bool infos = false;
    for (int i = 0; i < NbChampsLibres; ++i) {
        DefinitionChamp& d = Defs[i];
        if (Fl_Ctrl && DB_Ctrl && !d.tab.isNull() && !d.tab.toString().isEmpty()) {
            try {
                RS_User[i] = ouvrirTableDeChoix(*DB_Ctrl, d.tab.toString());
            } catch (...) {
                erreur(i + 1, startup::currentError());
                RS_User[i].reset();
                // A table that cannot be opened is forgotten: the label then announces no F4 list,
                // the later checks skip it, and the field still accepts typed text. The loop goes
                // on with the next field.
                d.tab = QString();
            }
        }
        QLabel* l = CTL_USER[i];
        ui::BoundTextBox* b = CTX_USER[i];
        l->setText(d.lib);
        l->setStyleSheet(QStringLiteral("color: black"));
        if (!d.tab.isNull() && !d.tab.toString().isEmpty()) {
            l->setText(d.lib + QStringLiteral(" (F4)"));
            if (i >= 2)
                l->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
            b->setToolTip(QStringLiteral("Liste de choix par F4"));
        }
        // A field without a label is not in use: its box is hidden, and it does not count towards
        // enabling Cmd_Infos.
        b->setVisible(!d.lib.isEmpty());
        if (d.lng == 0)
            d.lng = 15;
        // The width of 15 characters as the window made the box, kept for a later set-up.
        if (!b->property("largeur15").isValid())
            b->setProperty("largeur15", b->width());
        const int width = b->property("largeur15").toInt();
        // A long field takes the room its frame has left, never more.
        const int room = b->parentWidget()->width() - b->x() - ui::twipsToPixels(60);
        if (d.typ == QLatin1String("C") || d.typ == QLatin1String("D")) {
            b->setMaxLength(d.lng);
            // The width grows with the length, up to the room left. In FRM_Infos a box of 3135
            // twips for 15 characters would need 6270 for 30, but 7155 - 1740 - 60 = 5355 remain,
            // so it stops there. Multiplying before dividing keeps the integer division from
            // losing the ratio.
            b->resize(std::min(width * d.lng / 15, room), b->height());
        } else if (d.typ == QLatin1String("N")) {
            b->setMaxLength(d.lng);
            // A number gets two thirds of the base width whatever its length, 3135 twips giving
            // 2090; the length limits only the typing.
            b->resize(std::min(width * 10 / 15, room), b->height());
        }
        if (i >= 2 && !d.lib.isEmpty())
            infos = true;
    }
    Cmd_Infos->setEnabled(infos);
}

// Returns false when the text is not accepted as a number or date. An empty text passes, and
// accepted text is replaced by the form the check returns when it differs.
bool FDEV::CTX_USER_LostFocus(int i)
{
    ui::BoundTextBox* b = CTX_USER[i];
    const QString typ = Defs[i].typ;
    const QString t = b->text();
    if (typ == QLatin1String("N") && !t.isEmpty()) {
        const std::optional<QString> n = controleNombre(t, Defs[i].dec);
        if (!n) {
            ui::Beep();
            ui::MsgBox(TRAD(QStringLiteral("Valeur numérique attendue.")));
            setBound(b, QString());
            b->setFocus();
            return false;
        }
        if (*n != t)
            setBound(b, *n);
    } else if (typ == QLatin1String("D") && !t.isEmpty()) {
        const std::optional<QString> d = controleDate(t);
        if (!d) {
            // While this flag is set, an incorrect date is neither reported nor erased and the
            // focus is not pulled back, but the caller still gets false.
            if (services::calendrier().Fl_Calendrier)
                return false;
            ui::Beep();
            ui::MsgBox(TRAD(QStringLiteral("Date incorrecte.")));
            setBound(b, QString());
            b->setFocus();
            return false;
        }
        if (*d != t)
            setBound(b, *d);
    }
    // Read again, because the checks above may have rewritten the text, and the table is searched
    // for the final form.
    const QString v = b->text();
    if (!v.isEmpty() && Fl_Ctrl && RS_User[i] && !Defs[i].tab.toString().isEmpty()) {
        services::bestEffort("offer the choices of a free field", [&] {
            // The list is an offer, not a refusal: an unknown value stays in the field and the
            // method still returns true. Fields 1 and 2 do not open their list from here. A failed
            // search does not block leaving the field.
            if (!choixExiste(*RS_User[i], v) && i >= 2) {
                FRM_TBUSER->setVisible(true);
                Num_User = i;
                Affiche_ChoixUser(i);
            }
        });
    }
    return true;
}

void FDEV::Affiche_ChoixUser(int i)
{
    if (!RS_User[i] || Defs[i].tab.toString().isEmpty())
        return;
    QGroupBox* frame = i < 2 ? FRM_TBUSER01 : FRM_TBUSER;
    ui::BoundGrid* grid = i < 2 ? DBG_TBUSER01 : DBG_TBUSER;
    // Set before the grid takes the focus, since the double click and key handlers find the field
    // to serve through it.
    Num_User = i;
    frame->setVisible(true);
    frame->raise();
    frame->setTitle(QStringLiteral("Choix: ") + CTL_USER[i]->text());
    // Dropping to zero rows first clears the previous field's choices, as both grids are reused.
    grid->setMaxRows(0);
    const QStringList choix = choixDeLaTable(*RS_User[i]);
    grid->setMaxRows(int(choix.size()));
    for (int r = 0; r < choix.size(); ++r) {
        grid->setCol(1);
        // Grid rows start at 1 and the list at 0, so choix[0] goes to row 1.
        grid->setRow(r + 1);
        grid->setText(choix[r]);
    }
    frame->setVisible(true);
    grid->setFocus();
}

void FDEV::DBG_TBUSER_DblClick(int row)
{
    ui::BoundGrid* grid = Num_User < 2 ? DBG_TBUSER01 : DBG_TBUSER;
    // A double click outside the data rows, or on an empty grid, writes nothing but still closes
    // the list.
    if (grid->MaxRows() >= 1 && row >= 1) {
        grid->setCol(1);
        grid->setRow(row);
        setBound(CTX_USER[Num_User], grid->Text());
    }
    // The focus moves while the grid is still visible; hiding a widget that holds it would let Qt
    // pick the next one.
    CTX_USER[Num_User]->setFocus();
    FRM_TBUSER->setVisible(false);
    FRM_TBUSER01->setVisible(false);
}

void FDEV::Cmd_Infos_Click()
{
    // Sets the button frame against the bottom edge: with the sizes given at building, 5415 - 450
    // puts it at 4965 twips.
    Frm_boutons_FermerInfos->move(Frm_boutons_FermerInfos->x(), FRM_Infos->height() - Frm_boutons_FermerInfos->height());
    FRM_Infos->raise();
    // The focus goes to the first field in use; Init_ChampsUser has hidden those without a label.
    // With none visible it stays where it is.
    for (int i = 2; i < NbChampsLibres; ++i)
        if (CTX_USER[i]->isVisibleTo(this)) {
            CTX_USER[i]->setFocus();
            break;
        }
}

}  // namespace dossiers
