// Error trapping at the boundary of the start-up's procedures: each procedure shows what failed
// (the error's number and description) in its own words and then leaves, resumes with its next
// action, or ends the program, as it must. Ending the program and a box that a test did not
// expect are never trapped: they go straight through. Each trapped error is written to the log
// (korvanex.trap) with the procedure that trapped it.
#pragma once

#include <QString>

#include <source_location>

namespace startup {

struct ErrorInfo {
    int number = 0;
    QString description;
};

// Describes the exception being handled; call inside a catch (...) block. Rethrows the end of
// the program and unexpected boxes. The first description of an error writes its log line, naming
// the procedure where it is called.
ErrorInfo currentError(const std::source_location& where = std::source_location::current());

// Runs Action; on a failure calls Report with what failed and returns false.
template <typename Action, typename Report>
bool trapped(Action&& action, Report&& report, const std::source_location& where = std::source_location::current())
{
    try {
        action();
        return true;
    } catch (...) {
        report(currentError(where));
        return false;
    }
}

}  // namespace startup

namespace startup {

// The start-up sequence's own trap: a failing action shows, untranslated, its number, ": " and
// its description, and the sequence goes on with its next action.
void reportStepError(const ErrorInfo& error);

template <typename Action>
bool step(Action&& action, const std::source_location& where = std::source_location::current())
{
    return trapped(action, reportStepError, where);
}

}  // namespace startup
