/*
 * Places windows by a work area that the installed reader supplies at each call, so a change of
 * that area is followed at the next centring.
 */
#include "services/workarea.h"

#include "platform/ui/screen.h"
#include "platform/ui/windows.h"

#include <QWidget>

namespace services {

namespace {
std::function<WorkArea()>& source()
{
    static std::function<WorkArea()> reader;
    return reader;
}
}  // namespace

void setWorkAreaSource(std::function<WorkArea()> reader) { source() = std::move(reader); }

WorkArea workArea() { return source() ? source()() : WorkArea{}; }

void centreInWorkArea(QWidget* window)
{
    const WorkArea area = workArea();
    QWidget* main = ui::mainWindow();
    const int mainWidth = main != nullptr && main != window ? ui::widthTwips(main) : ui::screenWidthTwips();
    // With a menu height of 600, a zone of 6000 and a window 1500 high, the top is 600 + 4500 / 2
    // = 2850 twips.
    const int top = area.Haut_Menu + (area.Haut_Zone - ui::heightTwips(window)) / 2;
    const int left = (mainWidth - ui::widthTwips(window)) / 2;
    ui::moveTwips(window, left, top);
}

}  // namespace services
