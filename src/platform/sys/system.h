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

// The workstation's decimal separator, "," or ".": that of the locale the C library takes for
// numbers (the first of LC_ALL, LC_NUMERIC, LANG that is set), a comma when none is set, the C
// locale is set, or the locale's separator is neither of the two forms a typed number can take.
QChar decimalSeparator();

}  // namespace sys
