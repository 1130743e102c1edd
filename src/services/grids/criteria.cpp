/*
 * Turns a double into a number literal for a condition.
 */
#include "services/grids/criteria.h"

#include "platform/db/db.h"

#include <cmath>

namespace services {

QString numberLiteral(double value)
{
    // 3.0 goes through qint64 as 3, while 2.5 stays a double. The limit lies below 2^53, up to
    // which a double holds every whole number exactly.
    if (value == std::floor(value) && std::fabs(value) < 9.0e15)
        return db::quoteNumber(qint64(value));
    return db::quoteNumber(value);
}

}  // namespace services
