/*
 * Checks how settings files and INI files are read and written, mostly against real files in a
 * temporary folder. The SettingsFile tests put raw bytes on disk through writeFile, so line ends
 * and encodings reach readSettingLines exactly as given; the key and value helpers are then tested
 * on plain strings. The IniFile tests go through setValue, save and a fresh load, so they compare
 * what reached the disk and not what memory still held. A missing file, an empty one and an
 * unreadable one have three different results: no value, an empty list and a thrown sys::Error.
 */
#include "platform/sys/error.h"
#include "platform/sys/profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Opens without the Text flag, so "\r\n" is stored byte for byte. The bytes are flushed when f is
// destroyed on return, before the caller reads the path. A failed open is reported with EXPECT
// because ASSERT cannot be used in a function that returns a value.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.path() + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

}  // namespace

TEST(SettingsFile, ReadsTrimmedLinesUpToTheFirstEmptyOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    // The row "blank line ends" carries the main rule: "   " trims to an empty line, so reading
    // stops there and B=2 is not returned. Trimming works on the ends of a line, which is why the
    // tab inside "DEVSOC\t=01" is kept.
    const Case cases[] = {
        {"crlf", "[MURALDIS]\r\n  DEVSOC = 01  \r\nMIRE=OFF\r\n",
         {"[MURALDIS]", "DEVSOC = 01", "MIRE=OFF"}},
        {"cr alone", "A=1\rB=2\r", {"A=1", "B=2"}},
        {"lf alone", "A=1\nB=2", {"A=1", "B=2"}},
        {"blank line ends", "A=1\r\n   \r\nB=2\r\n", {"A=1"}},
        {"first line empty", "\r\nDEVSOC=01\r\n", {}},
        {"empty file", "", {}},
        {"last line without end", "A=1\r\nB=2", {"A=1", "B=2"}},
        {"tab kept inside", "DEVSOC\t=01\r\n", {"DEVSOC\t=01"}},
    };
    for (const Case& c : cases) {
        // The same name serves for all cases: WriteOnly truncates, so nothing of a longer earlier
        // case is left behind a shorter one.
        const QString path = writeFile(dir, QStringLiteral("muraldis.ini"), c.bytes);
        const auto lines = sys::readSettingLines(path);
        // An empty file, or one whose first line is empty, must still give a list. The assertion
        // also guards the dereference below, which is undefined on an empty optional.
        ASSERT_TRUE(lines.has_value()) << c.name;
        EXPECT_EQ(*lines, c.lines) << c.name;
    }
}

TEST(SettingsFile, MissingFileIsNoFile) {
    QTemporaryDir dir;
    EXPECT_FALSE(sys::readSettingLines(dir.path() + QStringLiteral("/muraldis.ini")).has_value());
    // A folder of that name is not a settings file either.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("muraldis.ini")));
    // The path is the one just tested as missing, now taken by a folder; the answer must be the
    // same empty optional, not an exception.
    EXPECT_FALSE(sys::readSettingLines(dir.path() + QStringLiteral("/muraldis.ini")).has_value());
}

TEST(SettingsFile, UnreadableFileIsAnError) {
    // Permission bits do not stop the super-user, so the open would succeed and the expected throw
    // could not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the super-user reads every file";
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("muraldis.ini"), "A=1\r\n");
    // An empty permission set leaves even the owner without read access. The file exists but
    // cannot be opened, which has to stay distinct from a missing file: the caller gets an
    // exception here, not an empty optional.
    QFile::setPermissions(path, QFileDevice::Permissions());
    EXPECT_THROW(sys::readSettingLines(path), sys::Error);
}

TEST(SettingsFile, WindowsTextAndUtf8TextBothRead) {
    QTemporaryDir dir;
    // "FONT=Arial Négritude" in Windows-1252, then in UTF-8.
    const QString ansi = writeFile(dir, QStringLiteral("a.ini"), "FONT=Arial N\xe9gritude\r\n");
    // A hex escape takes in every hex digit that follows it. The "g" after \xa9 ends the escape; a
    // letter from a to f there would be swallowed into it.
    const QString utf8 = writeFile(dir, QStringLiteral("b.ini"), "FONT=Arial N\xc3\xa9gritude\r\n");
    const QString expected = QStringLiteral("FONT=Arial Négritude");
    // The byte E9 followed by "g" is not valid UTF-8, so the same reader has to tell the two
    // encodings apart from the bytes alone.
    EXPECT_EQ(sys::readSettingLines(ansi)->value(0), expected);
    EXPECT_EQ(sys::readSettingLines(utf8)->value(0), expected);
    // A byte with no character in Windows-1252 does not make the file unreadable.
    const QString odd = writeFile(dir, QStringLiteral("c.ini"), "SITE=A\x81\xe9\r\nDEVSOC=01\r\n");
    const auto lines = sys::readSettingLines(odd);
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 2);
    // The byte 81 comes back as the code point of the same number, and E9 after it is still read
    // as "é". One odd byte therefore costs neither its neighbours nor the next line.
    EXPECT_EQ(lines->at(0), QStringLiteral("SITE=A") + QChar(0x81) + QStringLiteral("é"));
    EXPECT_EQ(lines->at(1), QStringLiteral("DEVSOC=01"));
}

TEST(SettingsFile, KeyIsRecognisedInAnyCaseWithAtMostOneBlankBeforeEquals) {
    struct Case {
        const char* line;
        const char* key;
        bool sets;
    };
    // The key must start the line and be followed by "=" directly or after one space. "DevSoc =01"
    // passes; in "DEVSOC  = 01" a second space stands where "=" is needed. Spaces after "=" do not
    // matter to the match.
    const Case cases[] = {
        {"DEVSOC=01", "DEVSOC", true},
        {"DEVSOC = 01", "DEVSOC", true},
        {"devsoc=01", "DEVSOC", true},
        {"DevSoc =01", "DEVSOC", true},
        {"DEVSOC  = 01", "DEVSOC", false},  // two blanks
        {"DEVSOC\t=01", "DEVSOC", false},   // a tab
        {"DEVSOCX=01", "DEVSOC", false},
        {"MIREKORV=\"x\"", "MIRE", false},  // a longer key is another key
        {"MIRE=OFF", "MIRE", true},
        {"DEVSOC", "DEVSOC", false},
        {"; DEVSOC=01", "DEVSOC", false},
        {"Langue=2", "LANGUE", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sys::isSettingLine(QString::fromUtf8(c.line), QString::fromUtf8(c.key)), c.sets)
            << c.line;
}

TEST(SettingsFile, ValueForms) {
    using opt = std::optional<QString>;
    // Plain form: after the first "=", trimmed; nothing there means no value.
    EXPECT_EQ(sys::plainValue(QStringLiteral("DEVSOC = 01")), opt(QStringLiteral("01")));
    EXPECT_EQ(sys::plainValue(QStringLiteral("DEVCAL=J  M")), opt(QStringLiteral("J  M")));
    // Only the first "=" separates, so a value may hold others: "A=b=c" gives "b=c".
    EXPECT_EQ(sys::plainValue(QStringLiteral("A=b=c")), opt(QStringLiteral("b=c")));
    EXPECT_EQ(sys::plainValue(QStringLiteral("DEVSOC=")), std::nullopt);
    EXPECT_EQ(sys::plainValue(QStringLiteral("DEVSOC =   ")), std::nullopt);
    EXPECT_EQ(sys::plainValue(QStringLiteral("DEVSOC")), std::nullopt);

    // Quoted form: between the first double quote and the final one, unchanged.
    EXPECT_EQ(sys::quotedValue(QStringLiteral("MIREKORV=\"C:\\Images\\korv.bmp\"")),
              opt(QStringLiteral("C:\\Images\\korv.bmp")));
    EXPECT_EQ(sys::quotedValue(QStringLiteral("MIREKORV=\" a b \"")), opt(QStringLiteral(" a b ")));
    // An empty pair of quotes is a value, unlike the bare "DEVSOC=" of the plain form. QString
    // compares null and empty as equal, so either would pass here.
    EXPECT_EQ(sys::quotedValue(QStringLiteral("MIREKORV=\"\"")), opt(QString()));
    EXPECT_EQ(sys::quotedValue(QStringLiteral("MIREKORV=C:\\Images\\korv.bmp")), std::nullopt);
    // One quote is not a pair, whether it stands at the start or at the end of the value.
    EXPECT_EQ(sys::quotedValue(QStringLiteral("MIREKORV=korv.bmp\"")), std::nullopt);
    EXPECT_EQ(sys::quotedValue(QStringLiteral("MIREKORV=\"korv.bmp")), std::nullopt);

    // Switch form: off when the line ends with OFF in any case.
    EXPECT_TRUE(sys::switchIsOff(QStringLiteral("MIRE=OFF")));
    EXPECT_TRUE(sys::switchIsOff(QStringLiteral("mire = off")));
    EXPECT_TRUE(sys::switchIsOff(QStringLiteral("MIRE=Off")));
    EXPECT_FALSE(sys::switchIsOff(QStringLiteral("MIRE=ON")));
    EXPECT_FALSE(sys::switchIsOff(QStringLiteral("MIRE=")));

    // Prefixed form: the rest after the key and "=" or " =", trimmed.
    EXPECT_EQ(sys::prefixedValue(QStringLiteral("Langue=2"), QStringLiteral("LANGUE")),
              opt(QStringLiteral("2")));
    EXPECT_EQ(sys::prefixedValue(QStringLiteral("FONT = Arial Narrow"), QStringLiteral("FONT")),
              opt(QStringLiteral("Arial Narrow")));
    // Here nothing after "=" gives an empty text, while plainValue gives no value for the same
    // shape. An empty optional from this form means that the key did not match.
    EXPECT_EQ(sys::prefixedValue(QStringLiteral("CHARSET="), QStringLiteral("CHARSET")), opt(QString()));
    EXPECT_EQ(sys::prefixedValue(QStringLiteral("CHARSET  =238"), QStringLiteral("CHARSET")),
              std::nullopt);
    EXPECT_EQ(sys::prefixedValue(QStringLiteral("FONTS=x"), QStringLiteral("FONT")), std::nullopt);

    // Spaces inside the value go too, so "A B" becomes "AB".
    EXPECT_EQ(sys::withoutSpaces(QStringLiteral("SITE = A B")), QStringLiteral("SITE=AB"));
}

TEST(IniFile, RoundTripsAndReplacesWhole) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/korvanex.ini");
    sys::IniFile ini = sys::IniFile::load(path);  // missing: empty
    EXPECT_TRUE(ini.sections().isEmpty());
    ini.setValue(QStringLiteral("Poste"), QStringLiteral("SeparateurDecimal"), QStringLiteral(","));
    ini.setValue(QStringLiteral("Poste"), QStringLiteral("Visionneuse"), QStringLiteral("/opt/v x/bin"));
    ini.setValue(QStringLiteral("Bureau"), QStringLiteral("Messagerie"), QStringLiteral("évolution"));
    // Same section and key in another case: this replaces "," with "." instead of adding a second
    // entry. The first spelling is kept, as the section list below still says "Poste".
    ini.setValue(QStringLiteral("poste"), QStringLiteral("separateurdecimal"), QStringLiteral("."));
    ini.save(path);

    const sys::IniFile back = sys::IniFile::load(path);
    // Sections come back in the order they were first set, not sorted.
    EXPECT_EQ(back.sections(), QStringList({QStringLiteral("Poste"), QStringLiteral("Bureau")}));
    EXPECT_EQ(back.value(QStringLiteral("POSTE"), QStringLiteral("SeparateurDecimal")),
              std::optional<QString>(QStringLiteral(".")));
    EXPECT_EQ(back.value(QStringLiteral("Poste"), QStringLiteral("Visionneuse"), QString()),
              QStringLiteral("/opt/v x/bin"));
    EXPECT_EQ(back.value(QStringLiteral("Bureau"), QStringLiteral("Messagerie"), QString()),
              QStringLiteral("évolution"));
    // Without a default the result is an optional, so an absent key differs from an empty value;
    // with a third argument the default is returned instead.
    EXPECT_EQ(back.value(QStringLiteral("Bureau"), QStringLiteral("Absent")), std::nullopt);
    EXPECT_EQ(back.value(QStringLiteral("Absent"), QStringLiteral("X"), QStringLiteral("def")),
              QStringLiteral("def"));

    sys::IniFile changed = back;
    changed.remove(QStringLiteral("Poste"), QStringLiteral("VISIONNEUSE"));
    changed.save(path);
    // Loading again shows that the removed key is gone from the disk: save replaces the old
    // content and does not merge with it.
    EXPECT_EQ(sys::IniFile::load(path).keys(QStringLiteral("Poste")),
              QStringList({QStringLiteral("SeparateurDecimal")}));
    // Only the file itself is left in the folder: no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("korvanex.ini")}));
}

TEST(IniFile, RefusesWhatWouldBreakTheFile) {
    sys::IniFile ini;
    // Written as it is, this value would end its line early and "B=1" would be read back as a key
    // of its own.
    EXPECT_THROW(ini.setValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a\nB=1")),
                 sys::Error);
    // With "=" in the key, the text could no longer be split back into the same key and value.
    EXPECT_THROW(ini.setValue(QStringLiteral("S"), QStringLiteral("K=1"), QStringLiteral("a")),
                 sys::Error);
    // The bracket would close the section header too early.
    EXPECT_THROW(ini.setValue(QStringLiteral("S]"), QStringLiteral("K"), QStringLiteral("a")),
                 sys::Error);
    EXPECT_THROW(ini.setValue(QStringLiteral("S"), QString(), QStringLiteral("a")), sys::Error);
    // The refusals come before any change: not even the section "S" was created by the failed
    // calls.
    EXPECT_TRUE(ini.sections().isEmpty());
}
