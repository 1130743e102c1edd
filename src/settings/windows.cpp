#include "settings/windows.h"

#include "settings/FTYP.h"
#include "settings/parameters.h"
#include "settings/reftables.h"

#include "platform/ui/windows.h"

#include <QPointer>

namespace settings {

namespace {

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
    if (!w) {
        w = new FTYP(parent);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Form_Load();
    }
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace settings
