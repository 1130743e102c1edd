// Reading what the user types into the list tools, and writing it as literals of a condition.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace services {

// A date in the user's notation: day/month/year with a four- or two-digit year (a two-digit year
// is read 1930-2029, as the workstation does); "-" and "." are accepted as separators. nullopt
// when the text is not a date.
std::optional<QDate> readTypedDate(const QString& text);

// The number as a literal of a condition: with a point, whole numbers without decimals.
QString numberLiteral(double value);

}  // namespace services
