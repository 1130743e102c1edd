// Facts about the workstation's system and the program's installation.
#pragma once

#include <QString>

namespace sys {

// The system's version as "major.minor" (decimal numbers without leading zeros) read from the
// kernel's release; "0.0" when the system refuses the call.
QString Version_OS();

// The program's own folder (where its executable lies), without final separator. Tests may set
// it; an empty text gives back the real one.
QString programFolder();
void setProgramFolder(const QString& localFolder);

}  // namespace sys
