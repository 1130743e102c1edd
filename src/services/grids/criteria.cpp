#include "services/grids/criteria.h"

#include "platform/db/db.h"

#include <QRegularExpression>

#include <cmath>

namespace services {

std::optional<QDate> readTypedDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4}|\\d{2})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 30 ? 2000 : 1900;
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString numberLiteral(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 9.0e15)
        return db::quoteNumber(qint64(value));
    return db::quoteNumber(value);
}

}  // namespace services
