// The dossier window: the period frame of the job cost statistics, which opens the statistics
// window, and the reminders button.
#include "dossiers/FDEV.h"
#include "dossiers/FDEV_parts.h"

#include "dossiers/FLSTAFF.h"
#include "dossiers/freefields.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/grids/F_CALENDAR.h"
#include "startup/trap.h"
#include "startup/working_windows.h"

#include <QKeyEvent>

namespace dossiers {

using services::TRAD;
using namespace fdev;

namespace {

// The keys and the focus of the two days, handed to the window's handlers.
class DayEvents : public QObject {
public:
    // The filter is a child of the window, so Qt deletes it with the window and no one else has to
    // own it. The index, 0 or 1, says which of the two days it watches.
    DayEvents(FDEV* w, int index) : QObject(w), w_(w), index_(index) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            // Only a key the handler dropped is dropped: one without a code goes to the box.
            int key = ui::keyCode(*static_cast<QKeyEvent*>(event));
            // A code of 0 before the call means the key has none; a code of 0 after it means the
            // handler used the key. The two tests return opposite answers, so they can't be
            // merged.
            if (key == 0)
                return false;
            w_->CTX_DateStats_KeyDown(index_, &key);
            return key == 0;
        }
        // Opening the box's own context menu also takes the focus, with the popup reason; checking
        // then would interrupt a day still being typed. The handler's answer is not used here, and
        // the event still goes on to the box.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            w_->CTX_DateStats_LostFocus(index_);
        return false;
    }

private:
    FDEV* w_;
    int index_;
};

}  // namespace

void FDEV::buildStatsFrame()
{
    // CMD_StatPDR and Cmd_Relances are made elsewhere and must exist before this runs: the first
    // is used at once, the second is connected below.
    CMD_StatPDR->setText(QStringLiteral("Stat &PDR"));
    CMD_StatPDR->setToolTip(QStringLiteral("Statistique des prix de revient comparés"));
    FRM_StatsPDR = place(ui::frame(this, "FRM_StatsPDR", QStringLiteral("Statistiques PDR")), 6900, 6200, 5000, 1350);
    place(ui::label(FRM_StatsPDR, "CTL_PeriodeDu", QStringLiteral("Période du")), 120, 330, 1000, 255);
    place(ui::label(FRM_StatsPDR, "CTL_PeriodeAu", QStringLiteral("au")), 2650, 330, 300, 255);
    for (int i = 0; i < 2; ++i) {
        // The bytes are kept in n because constData() only points into them. For i = 1 the name is
        // CTX_DateStats(1).
        const QByteArray n = QStringLiteral("CTX_DateStats(%1)").arg(i).toLatin1();
        CTX_DateStats[i] = place(ui::textBox(FRM_StatsPDR, n.constData()), i == 0 ? 1150 : 3000, 300, 1150, 300);
        CTX_DateStats[i]->setMaxLength(10);
        CTX_DateStats[i]->installEventFilter(new DayEvents(this, i));
    }
    Cmd_Cal_DatDeb = place(ui::commandButton(FRM_StatsPDR, "Cmd_Cal_DatDeb", QStringLiteral("..."), QStringLiteral("Appel calendrier")),
                           2310, 300, 300, 300);
    Cmd_Cal_DatFin = place(ui::commandButton(FRM_StatsPDR, "Cmd_Cal_DatFin", QStringLiteral("..."), QStringLiteral("Appel calendrier")),
                           4160, 300, 300, 300);
    CMD_OKStats = place(ui::commandButton(FRM_StatsPDR, "CMD_OKStats", QStringLiteral("&OK"),
                                          QStringLiteral("Effectuer l'affectation (échelonnement)")),
                        1150, 800, 1150, 380);
    Cmd_FermerStats = place(ui::commandButton(FRM_StatsPDR, "Cmd_FermerStats", QStringLiteral("&Fermer"),
                                              QStringLiteral("Fermer la fenêtre")),
                            3000, 800, 1150, 380);
    FRM_StatsPDR->setVisible(false);

    connect(CMD_StatPDR, &QPushButton::clicked, this, &FDEV::CMD_StatPDR_Click);
    connect(CMD_OKStats, &QPushButton::clicked, this, &FDEV::CMD_OKStats_Click);
    connect(Cmd_FermerStats, &QPushButton::clicked, this, &FDEV::Cmd_FermerStats_Click);
    connect(Cmd_Relances, &QPushButton::clicked, this, &FDEV::Cmd_Relances_Click);
    for (int i = 0; i < 2; ++i) {
        QPushButton* b = i == 0 ? Cmd_Cal_DatDeb : Cmd_Cal_DatFin;
        connect(b, &QPushButton::clicked, this, [this, i] {
            // The day takes the focus first, then code 115 follows the same path as F4 pressed in
            // it, so button and key share the same conditions.
            CTX_DateStats[i]->setFocus();
            int key = 115;
            CTX_DateStats_KeyDown(i, &key);
        });
    }
}

void FDEV::CMD_StatPDR_Click()
{
    startup::trapped(
        [&] {
            // Pending input is refused with a message, a dossier not yet saved without one.
            if (saisieEnCours()) {
                ui::MsgBox(TRAD(QStringLiteral("Enregistrez ou annulez d'abord votre saisie")));
                return;
            }
            if (Fl_NouvDossier)
                return;
            // The days are emptied at each opening, so a former period is not taken again by
            // mistake.
            for (QLineEdit* d : CTX_DateStats)
                d->clear();
            FRM_StatsPDR->raise();
            FRM_StatsPDR->setVisible(true);
            CTX_DateStats[0]->setFocus();
        },
        [](const startup::ErrorInfo& e) { ui::MsgBox(QStringLiteral("Proc. STATPDR : ") + e.description); });
}

void FDEV::CTX_DateStats_KeyDown(int index, int* keyCode)
{
    QLineEdit* field = CTX_DateStats[index];
    switch (*keyCode) {
    case 115:   // F4
        *keyCode = 0;
        // The key is used up even when the day is hidden or read-only; then no calendar opens.
        if (field->isVisible() && !field->isReadOnly()) {
            // The flag goes up before the calendar shows: CTX_DateStats_LostFocus returns early
            // while it is set, otherwise a half-typed day would bring up the error message as the
            // calendar takes the focus.
            services::calendrier().Fl_Calendrier = true;
            services::Affiche_Calendrier();
        }
        break;
    case 13:
        *keyCode = 0;
        // Enter on an empty day stays where it is; on a filled one it leads from the first day to
        // the second, then to OK.
        if (field->text().isEmpty())
            break;
        if (index == 0)
            CTX_DateStats[1]->setFocus();
        else
            CMD_OKStats->setFocus();
        break;
    case 27:
        *keyCode = 0;
        // The frame is hidden before the focus moves to the button, and CTX_DateStats_LostFocus
        // accepts anything once the frame is invisible, so a half-typed day does not hold the user
        // back.
        FRM_StatsPDR->setVisible(false);
        CMD_StatPDR->setFocus();
        break;
    default:
        break;
    }
}

bool FDEV::CTX_DateStats_LostFocus(int index)
{
    QLineEdit* field = CTX_DateStats[index];
    if (field->text().trimmed().isEmpty() || services::calendrier().Fl_Calendrier || !FRM_StatsPDR->isVisible())
        return true;
    // controleDate gives back the day in its checked form, which replaces what was typed, or
    // nothing when the text is no date.
    if (const std::optional<QString> d = controleDate(field->text())) {
        field->setText(*d);
        return true;
    }
    services::Beep();
    ui::MsgBox(TRAD(QStringLiteral("Date incorrecte.")));
    field->setFocus();
    return false;
}

void FDEV::CMD_OKStats_Click()
{
    // The days are tested in order, so with both empty the focus goes to the first.
    for (int i = 0; i < 2; ++i) {
        if (CTX_DateStats[i]->text().isEmpty()) {
            services::Beep();
            ui::MsgBox(TRAD(QStringLiteral("Saisir une période.")));
            CTX_DateStats[i]->setFocus();
            return;
        }
    }
    openFLSTAFF();
}

void FDEV::Cmd_FermerStats_Click()
{
    FRM_StatsPDR->setVisible(false);
    CMD_StatPDR->setFocus();
}

void FDEV::Cmd_Relances_Click()
{
    if (saisieEnCours())
        return;
    startup::showWorkingWindow(QStringLiteral("FREL"), startup::WindowMode::Modeless);
}

}  // namespace dossiers
