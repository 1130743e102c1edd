/*
 * Opens the settings windows in three ways: modally through runModal, as a single modeless window
 * through showFTYP, or built and loaded but hidden through the factories registered for the main
 * window. On each path a new window has WA_DeleteOnClose turned off and goes through Form_Load
 * before it is shown, so closing it does not by itself delete it.
 */
#include "settings/windows.h"

#include "settings/FMACRO.h"
#include "settings/FTYP.h"
#include "settings/parameters.h"
#include "settings/reftables.h"

#include "platform/ui/windows.h"
#include "startup/working_windows.h"

#include <QPointer>

namespace settings {

namespace {

// Takes one window from creation to deletion. The QPointer becomes null if the window is destroyed
// during Form_Load or exec, hence the test before each later use. deleteLater leaves the deletion
// to the event loop instead of destroying the window within this call.
template <typename W>
void runModal(QWidget* parent)
{
    QPointer<W> w = new W(parent);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Form_Load();
    if (w)
        w->exec();
    // Closed by its title bar: the window is unloaded all the same.
    if (w && ui::isLoaded(w))
        ui::unload(w);
    if (w)
        w->deleteLater();
}

}  // namespace

void openFSOC(QWidget* parent) { runModal<FSOC>(parent); }
void openFPRO(QWidget* parent) { runModal<FPRO>(parent); }
void openFCAT(QWidget* parent) { runModal<FCAT>(parent); }
void openFPARGDEV(QWidget* parent) { runModal<FPARGDEV>(parent); }
void openFPERSO(QWidget* parent) { runModal<FPERSO>(parent); }

void showFTYP(QWidget* parent)
{
    auto* w = qobject_cast<FTYP*>(ui::findWindow(QStringLiteral("FTYP")));
    // A window already there is shown again without a second Form_Load, so it keeps its present
    // state.
    if (!w) {
        w = new FTYP(parent);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Form_Load();
    }
    w->show();
    w->raise();
    w->activateWindow();
}

namespace {

// Made and loaded, not shown: the main window shows it in its mode.
template <typename W>
QWidget* made()
{
    auto* w = new W;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Form_Load();
    return w;
}

}  // namespace

// Registering builds nothing: each lambda creates its window when it is called. The windows are
// made without a parent, so no Qt parent will delete them.
void registerSettingsWindows()
{
    startup::registerWorkingWindow(QStringLiteral("FSOC"), [] { return made<FSOC>(); });
    startup::registerWorkingWindow(QStringLiteral("FPRO"), [] { return made<FPRO>(); });
    startup::registerWorkingWindow(QStringLiteral("FCAT"), [] { return made<FCAT>(); });
    startup::registerWorkingWindow(QStringLiteral("FPARGDEV"), [] { return made<FPARGDEV>(); });
    startup::registerWorkingWindow(QStringLiteral("FPERSO"), [] { return made<FPERSO>(); });
    startup::registerWorkingWindow(QStringLiteral("FTYP"), [] { return made<FTYP>(); });
    startup::registerWorkingWindow(QStringLiteral("FMACRO"), [] { return made<FMACRO>(); });
}

}  // namespace settings
