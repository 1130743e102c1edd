#include "platform/sys/dates.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    sys::DateForms forms;
    const char* expected;   // "yyyy-MM-dd HH:mm:ss", or nullptr for no date
};

const sys::DateForms Plain{};
const sys::DateForms Timed{.time = true};
const sys::DateForms Stored{.time = true, .stored = true};
const sys::DateForms Literal{.time = true, .stored = true, .monthFirst = true};
const sys::DateForms NoYear{.yearOptional = true};

}  // namespace

TEST(TypedDate, ReadsTheProgramsOneSetOfRules) {
    const Case cases[] = {
        // Day first, with each separator; years of four, two and one digits around the pivot.
        {"15/03/2024", Plain, "2024-03-15 00:00:00"},
        {" 1/2/2024 ", Plain, "2024-02-01 00:00:00"},
        {"31.12.1999", Plain, "1999-12-31 00:00:00"},
        {"5-6-2024", Plain, "2024-06-05 00:00:00"},
        {"01/02/29", Plain, "2029-02-01 00:00:00"},
        {"01/02/30", Plain, "1930-02-01 00:00:00"},
        {"1/2/00", Plain, "2000-02-01 00:00:00"},
        {"1/2/5", Plain, "2005-02-01 00:00:00"},
        {"29/02/2024", Plain, "2024-02-29 00:00:00"},
        // Days that do not exist, three-digit years, other text.
        {"29/02/2023", Plain, nullptr},
        {"31/02/2024", Plain, nullptr},
        {"13/13/2024", Plain, nullptr},
        {"1/2/123", Plain, nullptr},
        {"", Plain, nullptr},
        {"demain", Plain, nullptr},
        {"15/03/2024x", Plain, nullptr},
        // A time of day only where the field holds one.
        {"15/03/2024 14:30", Plain, nullptr},
        {"15/03/2024 14:30", Timed, "2024-03-15 14:30:00"},
        {"15/03/24 9:05:07", Timed, "2024-03-15 09:05:07"},
        {"15/03/2024 25:00", Timed, nullptr},
        {"15/03/2024 2:30 PM", Timed, "2024-03-15 14:30:00"},
        {"15/03/2024 12:00 am", Timed, "2024-03-15 00:00:00"},
        {"15/03/2024 13:00 PM", Timed, nullptr},
        // The stored form only where the database's text is read.
        {"2024-03-15", Plain, nullptr},
        {"2024-03-15", Stored, "2024-03-15 00:00:00"},
        {"2024-03-15T08:09:10", Stored, "2024-03-15 08:09:10"},
        {"2024-03-15 08:09", Stored, "2024-03-15 08:09:00"},
        {"2024-02-30", Stored, nullptr},
        {"15/03/2024", Stored, "2024-03-15 00:00:00"},
        // Month first for the literals of statements and formulas.
        {"03/15/2024", Literal, "2024-03-15 00:00:00"},
        {"3/15/24 1:00 PM", Literal, "2024-03-15 13:00:00"},
        {"15/03/2024", Literal, nullptr},
        // "day/month" alone only where allowed; never with a time.
        {"5/6", Plain, nullptr},
        {"5/6 10:00", Timed, nullptr},
    };
    for (const Case& c : cases) {
        const auto got = sys::readDateTime(QString::fromUtf8(c.text), c.forms);
        if (!c.expected) {
            EXPECT_FALSE(got.has_value()) << c.text << " read as " << got->toString(Qt::ISODate).toStdString();
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(got->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString::fromLatin1(c.expected)) << c.text;
    }
}

TEST(TypedDate, DayAndMonthAloneAreThisYearWhereAllowed) {
    const int year = QDate::currentDate().year();
    EXPECT_EQ(sys::readDate(QStringLiteral("5/6"), NoYear), QDate(year, 6, 5));
    EXPECT_EQ(sys::readDate(QStringLiteral("5.6.75"), NoYear), QDate(1975, 6, 5));
    EXPECT_FALSE(sys::readDate(QStringLiteral("31/2"), NoYear).has_value());
}

TEST(TypedDate, ReadDateDropsTheTimeOfDay) {
    EXPECT_EQ(sys::readDate(QStringLiteral("2024-03-15T23:59:00"), Stored), QDate(2024, 3, 15));
    EXPECT_FALSE(sys::readDate(QStringLiteral("2024-03-15T23:59:00"), {.stored = true}).has_value());
    EXPECT_EQ(sys::fullYear(29), 2029);
    EXPECT_EQ(sys::fullYear(30), 1930);
}
