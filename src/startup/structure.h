// The structure update of the quote database: an older quote database lacks a few tables and
// fields this program needs. At each start the missing ones are added; when anything was added
// (or could not be), the user is told and the program must end, so that every workstation starts
// again on the updated database.
#pragma once

#include "platform/db/db.h"

namespace startup {

// Adds what is missing of: table TMP_MAIL, field TSOC_Desactive, field TDOS_NUMDOS, tables
// TMP_DOS and TMP_DEV (names compared exactly). Returns true when it added or tried to add
// anything, after one message saying what; the caller then ends the program.
bool Maj_Structure(db::Database& DB_Devis);

}  // namespace startup
