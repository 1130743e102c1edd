// The program's help file: the file that F1 opens for the program's windows.
#pragma once

#include <QString>

namespace sys {

// Chooses the help file of the program named Name (without extension): Name + ".chm" in the
// program's folder when that file is there (the desktop's viewer opens it); otherwise Name +
// ".hlp" without a folder, which no viewer on this system opens (there is then no help).
void Init_Aide(const QString& name);

// The rule of Init_Aide on a given folder, without side effect.
QString chooseHelpFile(const QString& programFolder, const QString& name);

// The help file chosen by Init_Aide (empty before it ran).
QString helpFile();
void setHelpFile(const QString& file);

// True when the help file is a file that exists and can be shown.
bool helpAvailable();

// Opens the help file with the desktop's viewer; false when there is no help to show (no file,
// or the viewer could not be started).
bool openHelp();

}  // namespace sys
