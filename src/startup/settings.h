// The suite settings file muraldis.ini, read in the parent folder of the current folder: the
// settings of the workstation that the suite's modules share. The program only reads it.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace startup {

// Local path of the suite settings file for the process's current folder.
QString settingsFilePath();

// The lines of the settings file up to its first empty line; nullopt when there is no file.
std::optional<QStringList> settingLines();

// Splash pictures, salesman, site and date-picker choice (MIRE, MIRE<module>, DEVCAL, SITE,
// CALENDRIER). A value that cannot be read shows "Procedure Init_Params_Communs : " and its
// description and ends the reading.
void Init_Params_Communs();

// Default company (DEVSOC).
void Init_Params_Locaux();

}  // namespace startup
