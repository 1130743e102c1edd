// The suite settings file: keys in any case, with or without one blank before "=", the first
// empty line ending the reading, and the value forms of each key.
#include "startup/settings.h"

#include "app/APPLIDEV.h"
#include "startup/suite.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {

using app::applidev;

// One settings file and what both readers must leave behind. Empty texts, 0 and true are the
// defaults, expected where a key is absent or its line is not taken. The name becomes part of the
// test's name, so it may hold only letters, digits and underscores.
struct SettingsCase {
    const char* name;
    QByteArray file;
    QString soc;
    QString cal;
    QString site;
    qint16 calendrier;
    bool mire;
    QString image;
};

class SettingsFile : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, ReadsTheWorkstationSettings)
{
    const SettingsCase& c = GetParam();
    kxtest::TestSuite suite;
    suite.writeSettings(c.file);
    kxtest::ScriptedDialogs boxes;

    // Both readers are needed for a full case: Init_Params_Communs gives Gl_Cal and Gl_Calendrier,
    // Init_Params_Locaux gives Gl_Soc. Each goes through the file on its own.
    startup::Init_Params_Communs();
    startup::Init_Params_Locaux();

    const auto& g = app::applidev();
    EXPECT_EQ(g.Gl_Soc, c.soc);
    EXPECT_EQ(g.Gl_Cal, c.cal);
    EXPECT_EQ(g.Gl_Site, c.site);
    EXPECT_EQ(g.Gl_Calendrier, c.calendrier);
    EXPECT_EQ(g.Gl_Mire, c.mire);
    EXPECT_EQ(g.Gl_ImgAccueil, c.image);
}

// The pairs to keep in mind: a repeated DEVCAL takes the last value, but MIRE=ON does not undo an
// earlier off. SITE turns "A B" into "AB", while DEVCAL keeps "J D". A line of blanks ends the
// reading just as an empty one does. The splash picture needs its quotes, which are then dropped.
// CALENDRIER=2.5 gives 2, as a half goes to the even neighbour.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFile,
    ::testing::Values(
        SettingsCase{"BlankBeforeEqualsAndAroundValue", "[KORVANEX]\r\nDEVSOC = 01 \r\n", "01", "", "", 0, true, ""},
        SettingsCase{"KeyInSmallLetters", "devsoc=02\r\ndevcal=JD\r\n", "02", "JD", "", 0, true, ""},
        SettingsCase{"TwoBlanksBeforeEqualsSkipsTheLine", "DEVSOC  =03\r\n", "", "", "", 0, true, ""},
        SettingsCase{"NothingAfterEquals", "DEVSOC=\r\n", "", "", "", 0, true, ""},
        SettingsCase{"FirstLineEmptyGivesDefaults", "\r\nDEVSOC=01\r\nDEVCAL=JD\r\n", "", "", "", 0, true, ""},
        SettingsCase{"EmptyLineEndsTheReading", "DEVSOC=01\r\n   \r\nDEVCAL=JD\r\n", "01", "", "", 0, true, ""},
        SettingsCase{"QuotedSplashPicture", "MIREKORV=\"C:\\IMG\\korv ok.bmp\"\r\n", "", "", "", 0, true,
                     "C:\\IMG\\korv ok.bmp"},
        SettingsCase{"UnquotedSplashPictureIgnored", "MIREKORV=C:\\IMG\\korv.bmp\r\n", "", "", "", 0, true, ""},
        SettingsCase{"MireOffStaysOff", "Mire=off\r\nMIRE=ON\r\n", "", "", "", 0, false, ""},
        SettingsCase{"CalendarKeptByLaterLines", "CALENDRIER = 1\r\nDEVSOC=01\r\nSITE=X\r\n", "01", "", "X", 1, true, ""},
        SettingsCase{"SiteLosesItsBlanks", "SITE = A B\r\n", "", "", "AB", 0, true, ""},
        SettingsCase{"SalesmanKeepsInnerBlanks", "DEVCAL=J D\r\n", "", "J D", "", 0, true, ""},
        SettingsCase{"LastSalesmanWins", "DEVCAL=AA\r\nDEVCAL=BB\r\n", "", "BB", "", 0, true, ""},
        SettingsCase{"LinesEndedByCarriageReturnAlone", "DEVSOC=01\rDEVCAL=JD\r", "01", "JD", "", 0, true, ""},
        SettingsCase{"HalfRoundsToEven", "CALENDRIER=2.5\r\n", "", "", "", 2, true, ""}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST(SettingsFileMissing, EverySettingKeepsItsDefault)
{
    kxtest::TestSuite suite;
    kxtest::ScriptedDialogs boxes;
    // An old value is planted after the suite's reset, so the empty result below proves that the
    // readers clear the setting even when there is no file to read.
    app::applidev().Gl_Soc = QStringLiteral("XX");
    startup::Init_Params_Communs();
    startup::Init_Params_Locaux();
    EXPECT_TRUE(app::applidev().Gl_Mire);
    EXPECT_TRUE(app::applidev().Gl_Soc.isEmpty());
    EXPECT_EQ(app::applidev().Gl_Calendrier, 0);
}

TEST(SettingsFileErrors, ACalendarThatIsNotANumberEndsTheReaderWithItsMessage)
{
    kxtest::TestSuite suite;
    // The bad line stands between two good ones, so DEVCAL shows what was read before the error
    // and SITE what is no longer reached.
    suite.writeSettings("DEVCAL=JD\r\nCALENDRIER=abc\r\nSITE=S1\r\n");
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Procedure Init_Params_Communs : Incompatibilité de type"));
    startup::Init_Params_Communs();
    // What was read before the error stays; the reading ends there.
    EXPECT_EQ(app::applidev().Gl_Cal, QStringLiteral("JD"));
    // The failed conversion leaves the default in place.
    EXPECT_EQ(app::applidev().Gl_Calendrier, 0);
    EXPECT_TRUE(app::applidev().Gl_Site.isEmpty());
    // The next reader still reads the file.
    suite.writeSettings("DEVSOC=01\r\nCALENDRIER=abc\r\n");
    // The file was replaced just before, so "01" can only come from this reading. The error in the
    // first reader does not stop the second.
    startup::Init_Params_Locaux();
    EXPECT_EQ(app::applidev().Gl_Soc, QStringLiteral("01"));
}

TEST(SettingsFileErrors, ACalendarTooLargeForSixteenBitsIsAnOverflow)
{
    kxtest::TestSuite suite;
    // 70000 is above 32767, the largest qint16. It must be refused with a message and leave 0, not
    // wrap round to 70000 - 65536 = 4464.
    suite.writeSettings("CALENDRIER=70000\r\n");
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Procedure Init_Params_Communs : Dépassement de capacité"));
    startup::Init_Params_Communs();
    EXPECT_EQ(app::applidev().Gl_Calendrier, 0);
}

}  // namespace
