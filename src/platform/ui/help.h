// F1: the program's help, shown with the desktop's viewer, or a plain message when there is none.
#pragma once

#include <QString>

namespace ui {

// The message shown when there is no help file to open.
QString noHelpMessage();

// Opens the help file chosen by sys::Init_Aide; when there is none, says so in a message box.
void showHelp();

// Makes F1 open the help in every window of the program (an application-wide key filter).
// Idempotent.
void installHelpKey();

}  // namespace ui
