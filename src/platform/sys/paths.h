// Paths as the suite stores them (Windows form: "D:\DATA\SOC1\DEVIS.MDB") and as this workstation
// finds them. Everything stored in the suite's databases and settings goes through toLocalPath
// before it reaches the file system; the folder rules below accept both forms ("\" and "/" alike),
// so a folder typed as a local path on this workstation works as well as one written by a
// Windows workstation of the suite.
#pragma once

#include <QString>

namespace sys {

// Turns a stored path into a local one:
//  - "\" becomes "/";
//  - a drive letter "X:" maps to the folder named by MURALDIS_DRIVE_X (upper- or lower-case
//    letter in the variable's name), or, when unset, to $HOME/.muraldis/x;
//  - each part of the path that does not exist as written is looked up without regard to case
//    (users typed names in any case); a part found neither way is kept as written, so a file
//    about to be created keeps the name given.
// A final separator is kept (a folder stays usable for joining a file name to it). An empty
// text stays empty. Relative paths stay relative to the current folder.
QString toLocalPath(const QString& storedPath);

// The local folder that a drive letter stands for (see toLocalPath), without a final "/".
QString driveFolder(QChar driveLetter);

// The same as toLocalPath, without the case-insensitive lookup: the plain mapping.
QString mapPathText(const QString& storedPath);

// True when the file or folder named by a stored path exists (after toLocalPath).
bool pathExists(const QString& storedPath);

// Parent-folder rule: the path up to and including its last "\", "/" or ":"; an empty text when
// it holds none. "D:\SUITE\QUOTES" gives "D:\SUITE\", "C:\" gives "C:\", "/srv/suite/quotes"
// gives "/srv/suite/".
QString Repert_Pere(const QString& path);

// The process's current folder, as a local path without final separator (a root stays "/").
QString currentFolder();

// The data-folder label of a folder that ends with its separator: the name of its last folder
// ("D:\DATA\SOC1\" gives "SOC1", "/srv/data/soc1/" gives "soc1"). A folder with no separator
// before its final character gives the whole folder text; an empty folder an empty label. A
// folder written without its final separator gives its last name too ("D:\DATA\SOC1").
QString dataFolderLabel(const QString& folder);

// A folder held with a final separator: a non-empty folder not ending with "\", "/" or ":" gets
// one appended ("/" when the folder is written with "/" only, else "\"). Empty stays empty.
QString withFinalSeparator(const QString& folder);

}  // namespace sys
