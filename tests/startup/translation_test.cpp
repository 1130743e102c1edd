// The translation table loaded at start-up: the language settings, the copy of one language's
// translations into the work database, and the cases that leave the program in French.
#include "startup/translation.h"

#include "app/APPLIDEV.h"
#include "startup/databases.h"
#include "startup/paths.h"
#include "startup/suite.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "services/TRAD.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using app::applidev;
using services::traduction;

// Each test gets its own fixture, and so a fresh suite and reset state. Settings and translations
// must be written before start(), which reads them.
class TranslationTableTest : public ::testing::Test {
protected:
    // Application 4 is needed because Init_Path ends the program without its row. Application 1
    // makes DATA/STOCK/ the translation folder, the place where createTranslations puts its file.
    void SetUp() override { suite.createApplications({1, 4}); }
    // Locates and opens the databases and makes the work database, then loads the translations.
    void start()
    {
        app::applidev().Num_Appli = 4;
        app::applidev().Tab_Applis = {4, 2, 5, 1, 3, 0};
        // Init_Path comes first, as it finds the folders and file names of the databases that
        // Ouverture_Bases opens.
        startup::Init_Path();
        startup::Ouverture_Bases();
    }
    void addTranslations()
    {
        // Column T_TRAD2 belongs to language 2. "Fiche client" has an empty text there, and the
        // last two rows begin alike, so that they share one abbreviation. No row fills a third
        // language.
        suite.createTranslations({
            {{"T_VALEUR", "Bonjour"}, {"T_TRAD1", "Hello"}, {"T_TRAD2", "Hallo"}},
            {{"T_VALEUR", "Fiche client"}, {"T_TRAD1", "Customer card"}, {"T_TRAD2", ""}},
            {{"T_VALEUR", "Etablissement des offres de prix"}, {"T_TRAD2", "Preisangebote"}},
            {{"T_VALEUR", "Etablissement des offres de service"}, {"T_TRAD2", "Dienstangebote"}},
        });
    }
    kxtest::TestSuite suite;
};

TEST_F(TranslationTableTest, NoLanguageLeavesTheTranslationDatabaseAlone)
{
    suite.writeSettings("DEVSOC=01\r\nCHARSET=abc\r\n");  // not read without a language
    kxtest::ScriptedDialogs boxes;
    start();
    EXPECT_EQ(traduction().Gl_Langue, 0);
    EXPECT_EQ(traduction().Gl_Charset, 0);
    // No translation database exists in this test, and yet there is neither a recordset nor a
    // message: without a language it is not looked for.
    EXPECT_FALSE(traduction().RS_Trad);
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(TranslationTableTest, CopiesTheChosenLanguageAndIndexesIt)
{
    addTranslations();
    suite.writeSettings("Langue = 2\r\nCHARSET=238\r\nFONT=Liberation Sans\r\n");
    kxtest::ScriptedDialogs boxes;
    start();
    EXPECT_EQ(traduction().Gl_Langue, 2);
    EXPECT_EQ(traduction().Gl_Charset, 238);
    EXPECT_EQ(traduction().Gl_Font, QStringLiteral("Liberation Sans"));
    ASSERT_TRUE(traduction().RS_Trad);
    EXPECT_EQ(traduction().RS_Trad->Index(), QStringLiteral("NTX_ABREGE"));
    // The empty translation is not copied; both long texts keep the same abbreviation.
    EXPECT_EQ(kxtest::TestSuite::rowCount(*app::applidev().DB_Loc, QStringLiteral("TMP_TRAD")), 3);
    auto& defs = app::applidev().DB_Loc->TableDefs();
    defs.Refresh();
    const db::Index* index = defs[QStringLiteral("TMP_TRAD")].index(QStringLiteral("NTX_ABREGE"));
    ASSERT_NE(index, nullptr);
    // Two of the copied rows have the same abbreviation, so a primary or unique index would refuse
    // the second.
    EXPECT_FALSE(index->Primary);
    EXPECT_FALSE(index->Unique);

    // The trailing blank does not hinder the search and comes back after the translation.
    EXPECT_EQ(services::TRAD(QStringLiteral("Bonjour ")), QStringLiteral("Hallo "));
    // This text was not copied, so it comes back in French.
    EXPECT_EQ(services::TRAD(QStringLiteral("Fiche client")), QStringLiteral("Fiche client"));
    // The index alone would stop at either of the two long texts. Getting "Dienstangebote" and not
    // "Preisangebote" shows that the full text is compared among rows with the same abbreviation.
    EXPECT_EQ(services::TRAD(QStringLiteral("Etablissement des offres de service")), QStringLiteral("Dienstangebote"));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(TranslationTableTest, ALanguageWithoutAnyTranslationIsSilentlyFrench)
{
    addTranslations();
    suite.writeSettings("LANGUE=3\r\n");
    kxtest::ScriptedDialogs boxes;
    start();
    // The language was asked for, but no row came out of the copy, so it is set back to 0 as if
    // none had been chosen.
    EXPECT_EQ(traduction().Gl_Langue, 0);
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(TranslationTableTest, AMissingTranslationDatabaseEndsTheProgram)
{
    // No addTranslations here: once a language is set, the missing file is fatal, unlike in the
    // test without a language.
    suite.writeSettings("LANGUE=2\r\n");
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Base de traduction non trouvée (Translation database not found)"));
    EXPECT_THROW(start(), ui::ProgramEnded);
}

TEST_F(TranslationTableTest, ALanguageWithoutColumnLeavesOneMessageAndFrench)
{
    addTranslations();
    suite.writeSettings("LANGUE=9\r\n");
    kxtest::ScriptedDialogs boxes;
    // Only the start of the message is fixed here; what follows describes the failed access to the
    // column for language 9. The program goes on.
    boxes.expectMsgBox(QStringLiteral("Procedure Ouvre_Trad : ")).containing();
    start();
    EXPECT_EQ(traduction().Gl_Langue, 0);
    // Later texts come back in French without a message each.
    EXPECT_EQ(services::TRAD(QStringLiteral("Bonjour")), QStringLiteral("Bonjour"));
    EXPECT_EQ(boxes.recorded().size(), 1u);
}

TEST_F(TranslationTableTest, ACharsetThatIsNotANumberLeavesFrench)
{
    addTranslations();
    // The language itself is good and has translations, but the bad character set comes with it
    // and undoes the choice. Without a language the same value went unnoticed.
    suite.writeSettings("LANGUE=2\r\nCHARSET=abc\r\n");
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Procedure Ouvre_Trad : Incompatibilité de type"));
    start();
    EXPECT_EQ(traduction().Gl_Langue, 0);
    EXPECT_EQ(services::TRAD(QStringLiteral("Bonjour")), QStringLiteral("Bonjour"));
}

TEST_F(TranslationTableTest, ALanguageThatIsNotANumberIsReported)
{
    addTranslations();
    suite.writeSettings("LANGUE=en\r\n");
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Procedure Ouvre_Trad : Incompatibilité de type"));
    // The start returns normally, so a language that cannot be read costs one message and leaves
    // French, unlike a missing database.
    start();
    EXPECT_EQ(traduction().Gl_Langue, 0);
}

}  // namespace
