// The one reader of dates written as text: what a user types in a field or a grid, a date literal
// of a statement or a report formula, a date the database stores as text. Every window, query and
// check reads dates here, so that one typed date means the same thing everywhere.
//
// The rules:
// - day, month and year separated by "/", "." or "-", day first as French users write them
//   (month first only for the literals of statements and report formulas, "#03/15/2024#");
// - a year of four digits is taken as it is; a year of one or two digits is placed by the
//   workstations' window: 00-29 in this century, 30-99 in the last (see fullYear);
// - where a field holds a time of day, "hh:mm" or "hh:mm:ss" may follow the date after a space,
//   with "AM"/"PM" as statements write it;
// - where the database stores dates, the stored form "yyyy-mm-dd" (with "Thh:mm[:ss]" or
//   " hh:mm[:ss]") is read as well;
// - where a field allows it, "day/month" alone is that day of the current year.
// Anything else, and a day that does not exist (31/02), is no date.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace sys {

// What a caller accepts beyond "day/month/year".
struct DateForms {
    bool time = false;          // a time of day after the date
    bool stored = false;        // the stored form yyyy-mm-dd[Thh:mm[:ss]]
    bool monthFirst = false;    // month before day (statement and formula literals)
    bool yearOptional = false;  // "day/month" alone: this year
};

// The full year of a typed year of one or two digits: 0-29 -> 2000-2029, 30-99 -> 1930-1999.
int fullYear(int shortYear);

// The date and time Text means under the rules above, or nothing. Without a time the time of day
// is midnight.
std::optional<QDateTime> readDateTime(const QString& text, DateForms forms = {});

// The day Text means; a time of day, where accepted, is read and dropped.
std::optional<QDate> readDate(const QString& text, DateForms forms = {});

}  // namespace sys
