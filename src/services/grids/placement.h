// Where the list dialogs and the pickers open.
#pragma once

class QWidget;

namespace services {

// Centres Window as every window of the program centres itself when it loads: vertically in the
// work area under the main window, horizontally on the main window.
void centreWindow(QWidget* window);

}  // namespace services
