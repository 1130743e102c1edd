// Reading what the user types into the list tools, and writing it as literals of a condition.
#pragma once

#include <QString>

namespace services {

// The number as a literal of a condition: with a point, whole numbers without decimals.
QString numberLiteral(double value);

}  // namespace services
