// The follow-up windows the main window opens: the reminders (modeless, with its task button), the
// visits follow-up (modeless) and the issued quotes and jobs (modal).
#include "customers/FREL.h"
#include "customers/FRENTA.h"
#include "customers/FVISIT.h"

#include "startup/working_windows.h"

namespace customers {

void registerFollowUpWindows()
{
    startup::registerWorkingWindow(QStringLiteral("FREL"), [] {
        auto* w = new FREL;
        w->Form_Load();
        return static_cast<QWidget*>(w);
    });
    startup::registerWorkingWindow(QStringLiteral("FVISIT"), [] {
        auto* w = new FVISIT;
        w->Form_Load();
        return static_cast<QWidget*>(w);
    });
    startup::registerWorkingWindow(QStringLiteral("FRENTA"), [] {
        auto* w = new FRENTA;
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->Form_Load();
        return static_cast<QWidget*>(w);
    });
}

}  // namespace customers
