#include "services/values.h"

#include <cmath>
#include <limits>

namespace services {

RunError::RunError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description)
{
}

namespace {
[[noreturn]] void nullValue()
{
    throw RunError(94, QStringLiteral("Utilisation incorrecte de Null"));
}
}  // namespace

QString textOrEmpty(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

double toDouble(const QVariant& value)
{
    if (value.isNull())
        nullValue();
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw RunError(13, QStringLiteral("Incompatibilité de type"));
    return d;
}

bool toBoolean(const QVariant& value)
{
    if (value.isNull())
        nullValue();
    // A text is compared with the four words first; anything else must be a number, so "0,0" is
    // false, "-1" is true and "oui" raises 13.
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("Vrai"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("Faux"), Qt::CaseInsensitive) == 0)
            return false;
        return parseNumber(s) != 0;
    }
    return toDouble(value) != 0;
}

QString toText(const QVariant& value)
{
    if (value.isNull())
        nullValue();
    return value.toString();
}

qint16 toInteger16(const QVariant& value)
{
    return roundToInteger16(toDouble(value));
}

double parseNumber(const QString& text)
{
    QString s = text.trimmed();
    // With the comma made a point, "12,5" reads as 12.5, while "1.234,5" becomes "1.234.5" and
    // raises 13.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok || s.isEmpty())
        throw RunError(13, QStringLiteral("Incompatibilité de type"));
    return d;
}

qint16 roundToInteger16(double value)
{
    const double r = std::nearbyint(value);  // the default rounding mode: halves to the even one
    // The range is tested after rounding: 32767.4 fits as 32767, while 32767.5 rounds to 32768 and
    // raises 6.
    if (!std::isfinite(r) || r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max())
        throw RunError(6, QStringLiteral("Dépassement de capacité"));
    return static_cast<qint16>(r);
}

}  // namespace services
