#include "services/grids/placement.h"

#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "startup/APPLIDEV.h"

#include <QWidget>

namespace services {

void centreWindow(QWidget* window)
{
    // Vertically in the work area under the main window, horizontally on the main window.
    window->adjustSize();
    const auto& a = startup::applidev();
    QWidget* main = ui::mainWindow();
    const int mainWidth = main && main != window ? ui::widthTwips(main) : ui::screenWidthTwips();
    ui::setTopTwips(window, a.Haut_Menu + (a.Haut_Zone - ui::heightTwips(window)) / 2);
    ui::setLeftTwips(window, (mainWidth - ui::widthTwips(window)) / 2);
}

}  // namespace services
