// The failures of the word processor, the spreadsheet and the office link as the user reads them:
// in French, like every message of the program. The layers describe their failures in the words of
// the programs they stand for (English, as those programs spoke), and pass on the office's own
// texts; neither ever reaches a box as it is.
#pragma once

#include "platform/sys/error.h"

#include <QString>

namespace services {

// Error numbers of the three layers (word::Error, excel::Error, office::Error).
constexpr int kWordErrorNumber = 4198;
constexpr int kSpreadsheetErrorNumber = 1004;
constexpr int kOfficeErrorNumber = 429;

// Whether a failure with this number comes from the office (its text is then to be given in French).
bool isOfficeFailure(int number);

// The French text of an office failure's description: a known text in French (its names, paths
// and numbers kept), anything else the office said replaced by a French sentence naming which
// program could not do what was asked. number is the failure's error number.
QString frenchOfficeText(int number, const QString& description);

// The description of any failure as a box shows it: French for an office failure, as it is else.
QString userDescription(const sys::PlatformError& error);

}  // namespace services
