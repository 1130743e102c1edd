/*
 * Turns date text into a QDateTime by matching it against one of two patterns, then checking the
 * numbers as a real day and time. DateForms decides which pattern and which optional parts are
 * accepted, and a failed check gives nothing rather than a corrected date. readDate uses the same
 * path and keeps the day.
 */
#include "platform/sys/dates.h"

#include <QRegularExpression>

namespace sys {

// Expects 0 to 99: 2024 would give 3924, so readDateTime checks the digit count before calling it.
int fullYear(int shortYear)
{
    return shortYear + (shortYear < 30 ? 2000 : 1900);
}

namespace {

// The time of day after a date, from the captures hours, minutes, seconds and AM/PM starting at
// First; midnight when there is none.
std::optional<QTime> timeOf(const QRegularExpressionMatch& m, int first)
{
    if (m.captured(first).isEmpty())
        return QTime(0, 0);
    int hh = m.captured(first).toInt();
    // Captures are read by position from First: hours, minutes, seconds, AM/PM. Changing the
    // groups of the typed pattern means changing these offsets.
    const QString ampm = m.captured(first + 3).toUpper();
    if (!ampm.isEmpty()) {
        // With AM or PM the hour must be on the 12-hour clock, so "0:30 AM" and "13:00 PM" are
        // refused.
        if (hh < 1 || hh > 12)
            return std::nullopt;
        // 1 PM becomes 13 and 12 AM becomes 0, while 12 PM stays 12.
        if (ampm == QLatin1String("PM") && hh < 12)
            hh += 12;
        else if (ampm == QLatin1String("AM") && hh == 12)
            hh = 0;
    }
    const QTime t(hh, m.captured(first + 1).toInt(), m.captured(first + 2).toInt());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

}  // namespace

std::optional<QDateTime> readDateTime(const QString& text, DateForms forms)
{
    // Day, month, optional year, optional time of day (hours, minutes, seconds, AM/PM).
    static const QRegularExpression typed(QStringLiteral(
        "^(\\d{1,2})[/.-](\\d{1,2})(?:[/.-](\\d{4}|\\d{1,2}))?"
        "(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s*([AaPp][Mm]))?)?$"));
    static const QRegularExpression stored(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int y = 0, mo = 0, d = 0;
    QRegularExpressionMatch m;
    std::optional<QTime> time;
    if (forms.stored && (m = stored.match(t)).hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
        // Set explicitly because a default QTime is invalid and would fail the check below.
        time = QTime(0, 0);
        if (!m.captured(4).isEmpty())
            time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time->isValid())
            return std::nullopt;
    } else {
        m = typed.match(t);
        if (!m.hasMatch())
            return std::nullopt;
        d = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        // "03/15/2024" is first read as day 3, month 15, then swapped to day 15, month 3. The
        // stored form is not affected.
        if (forms.monthFirst)
            std::swap(d, mo);
        if (m.captured(3).isEmpty()) {
            if (!forms.yearOptional)
                return std::nullopt;
            y = QDate::currentDate().year();
        } else {
            y = m.captured(3).toInt();
            // The number of digits decides, not the value: "24" becomes 2024, but "0024" stays
            // year 24.
            if (m.captured(3).size() <= 2)
                y = fullYear(y);
        }
        // A time needs a written year, so "15/03 10:30" is refused even when both options are on.
        if (!m.captured(4).isEmpty() && (!forms.time || m.captured(3).isEmpty()))
            return std::nullopt;
        time = timeOf(m, 4);
        if (!time)
            return std::nullopt;
    }
    // QDate does the calendar check: 29/02 passes in 2024 but not in 2023.
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    // Typed times were already refused above, so this concerns the stored form: "2024-03-15T00:00"
    // passes as a plain date, "2024-03-15T10:30" does not.
    if (!forms.time && *time != QTime(0, 0))
        return std::nullopt;
    return QDateTime(date, *time);
}

std::optional<QDate> readDate(const QString& text, DateForms forms)
{
    // Without forms.time, a time other than midnight is refused, not dropped.
    const std::optional<QDateTime> dt = readDateTime(text, forms);
    if (!dt)
        return std::nullopt;
    return dt->date();
}

}  // namespace sys
