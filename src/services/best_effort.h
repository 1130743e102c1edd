// Steps whose failure the program passes over: closing a text that may be gone already, giving
// the office window the focus, releasing a list's rows... Such a step says what it does; when the
// office link or a database fails it, the failure is written to the log (korvanex.besteffort) with
// the procedure and what was being done, and the procedure goes on. Any other failure (the
// program's own, a box nobody expected, the end of the program) is not passed over: it reaches the
// procedure's trap.
#pragma once

#include "platform/db/db.h"
#include "platform/sys/error.h"

#include <source_location>

namespace services {

// Whether the failure is the office link's, the word processor's or the spreadsheet's.
bool isOfficeLinkFailure(const sys::PlatformError& error);

// Writes the passed-over failure to the log.
void notePassedOver(const char* what, int number, const QString& description, const std::source_location& where);

// Runs Action; true when it ran through, false when the office or a database failed it (logged).
template <typename Action>
bool bestEffort(const char* what, Action&& action, const std::source_location& where = std::source_location::current())
{
    try {
        action();
        return true;
    } catch (const db::Error& e) {
        notePassedOver(what, e.number(), e.description(), where);
    } catch (const sys::PlatformError& e) {
        if (!isOfficeLinkFailure(e))
            throw;
        notePassedOver(what, e.number(), e.description(), where);
    }
    return false;
}

}  // namespace services
