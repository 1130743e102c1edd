// Where the program's windows centre themselves when they load: vertically in the work area under
// the main window, horizontally on the main window. The work area's top (Haut_Menu) and height
// (Haut_Zone) belong to the start-up, which tells this module where to read them; the main window
// is the first loaded window.
#pragma once

#include <functional>

class QWidget;

namespace services {

struct WorkArea {
    int Haut_Menu = 0;  // top of the work area, in twips
    int Haut_Zone = 0;  // its height, in twips
};

// Installs the reader of the work area (the start-up does it once); an empty function leaves the
// work area at 0 and 0.
void setWorkAreaSource(std::function<WorkArea()> source);
WorkArea workArea();

// Centres Window: its top becomes Haut_Menu plus half of (Haut_Zone minus its height), its left
// half of (the main window's width minus its width). Sizes are in twips. A window that is itself
// the main window, or that comes when no main window is loaded, centres on the screen's width.
void centreInWorkArea(QWidget* window);

}  // namespace services
