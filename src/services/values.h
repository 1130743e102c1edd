// Values read from a record into the program's variables, and the failure of the program's own
// making that such a reading (and the program's other checks) raises, with the number the
// messages show.
#pragma once

#include <QString>
#include <QVariant>

#include <stdexcept>

namespace services {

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

}  // namespace services
