// The main window's task buttons: one per working window (CMD_M_DEVI_DEVIS dossiers, CMD_M_COMPO
// composition, CMD_M_TABL_TYPE quote types, CMD_M_RELA reminders, CMD_M_CLIDEV customers). A
// working window shows its button when it loads and hides it when it unloads, and the visible
// buttons stay side by side from the left, 45 twips apart. The main window is the first loaded
// window; its task buttons are its controls whose names begin with "CMD_M_" (any case).
#pragma once

#include <QString>

namespace services {

// Space between two task buttons, and before the first one, in twips.
inline constexpr int EcartBoutons = 45;

// Shows the main window's task button named Nom (any case) at the right end of the bar. An
// unknown name, or one that does not begin with "CMD_M_", is reported and changes nothing.
void Allumer_Menu(const QString& Nom);

// Hides the main window's control named Nom (any case) and moves the task buttons to its right
// left by its width and the gap, so the bar stays packed. A control already hidden stays as it is
// and nothing moves. An unknown name is reported and changes nothing.
void Eteindre_Menu(const QString& Nom);

}  // namespace services
