// Number masks of amounts, weights and quantities.
#include "services/formats.h"
#include "support/french_locale.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using kxtest::FrenchLocale;

using Masks = FrenchLocale;

TEST_F(Masks, EachMaskOnATableOfValues)
{
    // Halves round away from zero (2.5 gives 3, -2.5 gives -3), judged on the decimal value: 1.005
    // is stored slightly below itself yet gives 1,01. A negative that rounds to zero loses its
    // sign. Digits beyond the mask are kept, ungrouped, in front: 123456 789 012,00. The separator
    // stays even with no decimals after it, as in "2,".
    struct Case {
        const char* mask;
        double value;
        const char* expected;
    } cases[] = {
        {"# ### ##0.00", 1234.5, "1 234,50"},
        {"# ### ##0.00", -1234.5, "-1 234,50"},
        {"# ### ##0.00", 12, "12,00"},
        {"# ### ##0.00", 0, "0,00"},
        {"# ### ##0.00", 0.005, "0,01"},
        {"# ### ##0.00", -0.004, "0,00"},
        {"# ### ##0.00", 1234567.891, "1 234 567,89"},
        {"# ### ##0.00", 123456789012.0, "123456 789 012,00"},
        {"# ### ##0.00", 999.995, "1 000,00"},
        {"# ### ##0.00", 1.005, "1,01"},
        {"## ### ##0.00", 12345678.9, "12 345 678,90"},
        {"### ##0.00", 5, "5,00"},
        {"# ### ##0.000", 1234.5678, "1 234,568"},
        {"### ##0.000", 0.0005, "0,001"},
        {"# ### ##0", 1234567.5, "1 234 568"},
        {"# ### ##0", -0.5, "-1"},
        {"### ##0.", 12, "12,"},
        {"#######0", 1234.56, "1235"},
        {"#######0.000", 1234.56, "1234,560"},
        {"#####0.000", -3, "-3,000"},
        {"#0.00", 0.5, "0,50"},
        {"#0", 7.49, "7"},
        {"00000", 42, "00042"},
        {"0000", 123456, "123456"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"#", 0, ""},
        {"0.##", 1.5, "1,5"},
        {"0.##", 2, "2,"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services::formatNumber(c.value, QString::fromUtf8(c.mask)), QString::fromUtf8(c.expected))
            << c.mask << " / " << c.value;
}

// A plain TEST, since the French fixture would set the wrong locale. The point in the mask follows
// the locale, while the spaces between groups stay.
TEST(MasksInAPointLocale, TheMasksPointIsTheWorkstationsSeparator)
{
    const auto saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(services::formatNumber(1234.5, QStringLiteral("# ### ##0.00")), QStringLiteral("1 234.50"));
    EXPECT_EQ(services::numberText(12.5), QStringLiteral("12.5"));
    // The checks above are non-fatal, so this line still runs after a failure and later tests get
    // the previous locale back.
    qputenv("LC_ALL", saved);
}

TEST_F(Masks, PlainNumberText)
{
    // Without a mask there is no grouping, exponent or negative zero. The sum 0.1 + 0.2, held as
    // 0.30000000000000004, must come out as 0,3.
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {12.5, "12,5"}, {3, "3"}, {-0.25, "-0,25"}, {0, "0"}, {-0.0, "0"}, {1234567.125, "1234567,125"},
        {0.1 + 0.2, "0,3"}, {1e16, "10000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services::numberText(c.value), QString::fromUtf8(c.expected)) << c.value;
}

}  // namespace
