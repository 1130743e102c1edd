// Error trapping at the boundary of the start-up's procedures: each procedure shows what failed
// (the error's number and description) in its own words and then leaves, resumes with its next
// action, or ends the program, as it must. Ending the program and a box that a test did not
// expect are never trapped: they go straight through.
#pragma once

#include <QString>

#include <stdexcept>

namespace startup {

// A failure of the program's own making, with the number the messages show: 94 a field without
// value read into a number or a Boolean, 13 a text that is not a number, 6 a number too large.
class RunError : public std::runtime_error {
public:
    RunError(int number, const QString& description);
    int number() const { return number_; }
    const QString& description() const { return description_; }

private:
    int number_;
    QString description_;
};

struct ErrorInfo {
    int number = 0;
    QString description;
};

// Describes the exception being handled; call inside a catch (...) block. Rethrows the end of
// the program and unexpected boxes.
ErrorInfo currentError();

// Runs Action; on a failure calls Report with what failed and returns false.
template <typename Action, typename Report>
bool trapped(Action&& action, Report&& report)
{
    try {
        action();
        return true;
    } catch (...) {
        report(currentError());
        return false;
    }
}

// Values read from a record into the program's variables.
QString textOrEmpty(const QVariant& value);        // Null gives an empty text
double toDouble(const QVariant& value);           // Null: RunError 94
bool toBoolean(const QVariant& value);            // Null: RunError 94
QString toText(const QVariant& value);            // Null: RunError 94
qint16 toInteger16(const QVariant& value);        // Null: 94; out of range: 6

// A text read as a number the way the settings readers read it: blanks around it allowed, a
// point or a comma as decimal separator; RunError 13 when it is not a number.
double parseNumber(const QString& text);
// A number as a 16-bit integer, rounded to the nearest whole number with halves to the even one;
// RunError 6 when it does not fit.
qint16 roundToInteger16(double value);

}  // namespace startup

namespace startup {

// The start-up sequence's own trap: a failing action shows, untranslated, its number, ": " and
// its description, and the sequence goes on with its next action.
void reportStepError(const ErrorInfo& error);

template <typename Action>
bool step(Action&& action)
{
    return trapped(action, reportStepError);
}

}  // namespace startup
