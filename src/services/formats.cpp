#include "services/formats.h"

#include "services/G_SERV.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace services {

namespace {

// The digits of |Value| with Decimals decimals, rounded half away from zero on the number's
// 15-significant-digit decimal form: an integer part without leading zeros (empty for 0) and a
// fraction part of exactly Decimals digits.
struct Digits {
    QString integer;
    QString fraction;
};

Digits roundedDigits(double value, int decimals)
{
    const double a = std::fabs(value);
    // The decimal form Word and the users see: 15 significant digits.
    int exponent = a > 0 ? static_cast<int>(std::floor(std::log10(a))) : 0;
    const int precision = std::max(0, 14 - exponent);
    QString text = QLocale::c().toString(a, 'f', std::min(precision, 340));
    QString integer = text.section(QLatin1Char('.'), 0, 0);
    QString fraction = text.section(QLatin1Char('.'), 1);
    if (fraction.size() <= decimals) {
        fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
    } else {
        const bool up = fraction[decimals].unicode() >= '5';
        fraction.truncate(decimals);
        if (up) {
            // Carry through the fraction, then the integer part.
            QString all = integer + fraction;
            int i = all.size() - 1;
            while (i >= 0) {
                if (all[i] == QLatin1Char('9')) {
                    all[i] = QLatin1Char('0');
                    --i;
                } else {
                    all[i] = QChar(all[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                all.prepend(QLatin1Char('1'));
            integer = all.left(all.size() - decimals);
            fraction = all.right(decimals);
        }
    }
    while (integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    return {integer, fraction};
}

bool isPlace(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); }

}  // namespace

QString formatNumber(double value, const QString& mask)
{
    const qsizetype point = mask.indexOf(QLatin1Char('.'));
    const QString intMask = point < 0 ? mask : mask.left(point);
    const QString decMask = point < 0 ? QString() : mask.mid(point + 1);
    int decimals = 0;
    for (const QChar c : decMask)
        if (isPlace(c))
            ++decimals;
    if (!std::any_of(mask.begin(), mask.end(), isPlace))
        return mask;

    const Digits d = roundedDigits(value, decimals);

    // Integer part, from right to left. Each entry: the text and whether it is a digit.
    struct Piece {
        QString text;
        bool digit;
    };
    std::vector<Piece> pieces;
    int next = static_cast<int>(d.integer.size()) - 1;  // next digit to place, from the right
    qsizetype firstPlace = -1;
    for (qsizetype i = 0; i < intMask.size(); ++i)
        if (isPlace(intMask[i])) {
            firstPlace = i;
            break;
        }
    for (qsizetype i = intMask.size() - 1; i >= 0; --i) {
        const QChar c = intMask[i];
        if (!isPlace(c)) {
            pieces.push_back({QString(c), false});
            continue;
        }
        if (i == firstPlace && next >= 0) {
            // The first place takes every digit left.
            pieces.push_back({d.integer.left(next + 1), true});
            next = -1;
        } else if (next >= 0) {
            pieces.push_back({QString(d.integer[next]), true});
            --next;
        } else if (c == QLatin1Char('0')) {
            pieces.push_back({QStringLiteral("0"), true});
        }
    }
    // Characters of the mask before the first digit written are dropped.
    while (!pieces.empty() && !pieces.back().digit)
        pieces.pop_back();
    QString integer;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        integer += it->text;

    // Fraction part, from left to right; "#" places drop their trailing zeros.
    QString fraction;
    int optionalZeros = 0;  // trailing characters that "#" places may remove
    int placeIndex = 0;
    for (const QChar c : decMask) {
        if (!isPlace(c)) {
            fraction += c;
            continue;
        }
        const QChar digit = d.fraction[placeIndex++];
        fraction += digit;
        if (c == QLatin1Char('#') && digit == QLatin1Char('0'))
            ++optionalZeros;
        else
            optionalZeros = 0;
    }
    // Only the zeros of trailing "#" places go (a literal between them stops the removal).
    while (optionalZeros > 0 && fraction.endsWith(QLatin1Char('0'))) {
        fraction.chop(1);
        --optionalZeros;
    }

    QString result = integer;
    if (point >= 0)
        result += decimalSeparator() + fraction;
    const bool allZero = d.integer.isEmpty()
                         && std::all_of(d.fraction.begin(), d.fraction.end(),
                                        [](QChar c) { return c == QLatin1Char('0'); });
    if (value < 0 && !allZero)
        result.prepend(QLatin1Char('-'));
    return result;
}

QString numberText(double value)
{
    QString text = QLocale::c().toString(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Large or tiny numbers: written out in full as well, never in exponent form.
        text = QLocale::c().toString(value, 'f', 15);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    text.replace(QLatin1Char('.'), decimalSeparator());
    return text;
}

QString Lib_DepuisCode(const QString& Code, const QStringList& Codes, const QStringList& Libelles)
{
    for (qsizetype i = 0; i < Codes.size(); ++i) {
        if (Codes[i] == Code)
            return i < Libelles.size() ? Libelles[i] : QString();
    }
    return QString();
}

QString Format_Qte(const QVariant& Valeur, int NbrDec)
{
    const QString text = Valeur.toString();
    // Read as a number in every case: a field that is not a number is the caller's error.
    const double number = Valeur.typeId() == QMetaType::QString ? Val_Num(text) : Valeur.toDouble();
    if (NbrDec == -1)
        return text;
    if (NbrDec <= 0)
        return formatNumber(number, QStringLiteral("#######0"));
    return formatNumber(number, QStringLiteral("#######0.") + QString(NbrDec, QLatin1Char('0')));
}

}  // namespace services
