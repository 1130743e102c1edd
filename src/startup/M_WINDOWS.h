// Window and keystroke services: bringing an office application and its window to the front,
// finding a window by a fragment of its title, the system version, the program's help file, the
// keystrokes the program sends, and the centring of the windows in the work area under the main
// window.
//
// The program's own windows are found by their captions. The office programs' windows (Writer
// and Calc, which stand for Word and Excel) are not the program's: the office link tells this
// module how to bring one forward (setOfficeWindowRaiser); until it does, a title that none of the
// program's windows carries brings nothing forward.
#pragma once

#include "platform/sys/help.h"
#include "platform/sys/system.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"

#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

class QWidget;

namespace startup {

// The first visible window of the program whose caption contains Fragment, without regard to
// case (the active window first, then from the most recently loaded); windows without a caption
// are skipped and an empty fragment matches the first window that has one. Null when none
// matches (the "0" handle).
QWidget* Cherche_Fenetre(const QString& Fragment);

// Brings the window found by Cherche_Fenetre to the front; when none of the program's windows
// matches, asks the office link to bring forward an office window of that title. Nothing happens
// when neither finds one.
void Premier_Plan(const QString& Fragment);

// The office link brings forward the office window whose title contains the fragment and says
// whether it found one. An empty function removes it. Returns the previous one.
using OfficeWindowRaiser = std::function<bool(const QString& fragment)>;
OfficeWindowRaiser setOfficeWindowRaiser(OfficeWindowRaiser raiser);

// Brings an office application to the front: makes it visible, activates it (its document's
// window comes forward), then brings forward the window whose title contains Fragment (the
// callers pass "Microsoft Word"). An error at any step is shown alone, untranslated, in an OK
// box, and the next step runs; the result is true in every case.
template <typename Application>
bool Active_Application(Application& app, const QString& Fragment)
{
    auto report = [] {
        try {
            throw;
        } catch (const ui::UnexpectedDialog&) {
            throw;
        } catch (const std::exception& e) {
            ui::MsgBox(QString::fromUtf8(e.what()), ui::vbOKOnly);
        }
    };
    try {
        app.setVisible(true);
    } catch (...) {
        report();
    }
    try {
        app.Activate();
    } catch (...) {
        report();
    }
    try {
        Premier_Plan(Fragment);
    } catch (...) {
        report();
    }
    return true;
}

// The system's version, "major.minor".
inline QString Version_OS() { return sys::Version_OS(); }

// Chooses the program's help file (F1 opens it).
inline void Init_Aide(const QString& Nom) { sys::Init_Aide(Nom); }

// Sends keystrokes to the program's windows (see platform/ui/keys.h for the notation). The wait
// flag has no effect: the call returns as soon as the keys are queued.
inline void Envoi_Touches(const QString& Touches, bool Attente = false) { ui::Envoi_Touches(Touches, Attente); }

// Centres a window as it loads: its top becomes Haut_Menu plus half of (Haut_Zone minus its
// height), its left half of (the main window's width minus its width).
void Centre_Fenetre(QWidget* Feuille);

// Tells the shared services where the work area is (Haut_Menu and Haut_Zone of the start-up), so
// that the windows of the services centre themselves the same way. Idempotent.
void installWorkArea();

}  // namespace startup
