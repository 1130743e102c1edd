// The path database DBPATH.MDB (parent folder of the current folder) and its table TPATH: where
// each application of the suite keeps its database. An application is configured on this
// workstation when its folder variable is not empty after Init_Path.
#pragma once

#include <QString>

namespace startup {

// Local path of the path database for the process's current folder.
QString pathDatabasePath();

// True when a stored path (folder followed by file name) names an existing file.
bool databaseFileFound(const QString& storedPath);

// Reads TPATH for the program's own application and every application of Tab_Applis; sets the
// folder and file variables, Rep_Trad, Mdb_Trad and Lib_Donnees. Ends the program when the
// program's own row or its database file is missing.
void Init_Path();

}  // namespace startup
