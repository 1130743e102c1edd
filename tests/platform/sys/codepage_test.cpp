/*
 * Converts short texts between Windows code pages and UTF-8 in both directions and compares the
 * bytes exactly, then checks that input or page names that cannot be handled raise sys::Error. The
 * expected bytes are written as escapes, so the results for the byte conversions do not depend on
 * how the source is encoded.
 */
#include "platform/sys/codepage.h"
#include "platform/sys/error.h"

#include <gtest/gtest.h>

TEST(CodePage, ConvertsBetweenWindowsAndUtf8) {
    struct Case {
        QByteArray windows1252;
        QByteArray utf8;
    };
    // The last case gives its length because a QByteArray made from a plain literal would stop at
    // the zero byte and hold only "a".
    const Case cases[] = {
        {"Devis n\xb0 12", "Devis n\xc2\xb0 12"},
        {"\xe9t\xe9 \x80", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"},  // été €
        {"\x9c\x8c", "\xc5\x93\xc5\x92"},                       // œŒ
        {"", ""},
        {QByteArray("a\0b", 3), QByteArray("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sys::convertCodePage(c.windows1252, QStringLiteral("windows-1252"),
                                       QStringLiteral("utf-8")),
                  c.utf8);
        // The way back uses other spellings, UTF-8 and CP1252, which must name the same pages.
        EXPECT_EQ(sys::convertCodePage(c.utf8, QStringLiteral("UTF-8"), QStringLiteral("CP1252")),
                  c.windows1252);
    }
    EXPECT_EQ(sys::decodeCodePage("\xe9\x80", QStringLiteral("windows-1252")), QStringLiteral("é€"));
    // The d is written \x64 because a plain d after \xf3 would be taken as another hex digit of
    // that escape.
    EXPECT_EQ(sys::encodeCodePage(QStringLiteral("Łódź"), QStringLiteral("windows-1250")),
              QByteArray("\xa3\xf3\x64\x9f"));
    // A long text goes through whole (the output grows as needed).
    const QByteArray longText(100000, '\xe9');
    // é takes one byte in windows-1252 and two in UTF-8, so 100000 bytes become 200000.
    EXPECT_EQ(sys::convertCodePage(longText, QStringLiteral("windows-1252"), QStringLiteral("utf-8"))
                  .size(),
              200000);
}

TEST(CodePage, ErrorsSayWhatWentWrong) {
    try {
        sys::convertCodePage("abc", QStringLiteral("windows-9999"), QStringLiteral("utf-8"));
        FAIL() << "an unknown code page was accepted";
    } catch (const sys::Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Page de code inconnue : windows-9999"));
    }
    // Now the target page is the unknown one, and the message must name it rather than the source.
    try {
        sys::convertCodePage("abc", QStringLiteral("utf-8"), QStringLiteral("pas-une-page"));
        FAIL() << "an unknown code page was accepted";
    } catch (const sys::Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Page de code inconnue : pas-une-page"));
    }
    // Invalid UTF-8, and a character with no counterpart in the target page.
    EXPECT_THROW(sys::convertCodePage("a\xff", QStringLiteral("utf-8"), QStringLiteral("windows-1252")),
                 sys::Error);
    // Ł has a place in windows-1250, used above, but none in windows-1252: an error is wanted, not
    // a substitute character.
    EXPECT_THROW(sys::encodeCodePage(QStringLiteral("Ł"), QStringLiteral("windows-1252")), sys::Error);
    // Truncated UTF-8 at the end.
    EXPECT_THROW(sys::convertCodePage("a\xc3", QStringLiteral("utf-8"), QStringLiteral("windows-1252")),
                 sys::Error);
}
