// Numeric input and number reading: the key filter of numeric text boxes, the reading of typed
// numbers, rounding, Enter and the arrow keys, the decimal separator of the workstation.
#include "services/G_SERV.h"

#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "platform/ui/keys.h"
#include "support/env.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using services::Saisie_Num;
using services::Val_Num;

using kxtest::LocaleGuard;

TEST(DecimalSeparator, FollowsTheLocaleWithFrenchWhereItSaysNothing)
{
    struct Case {
        const char* locale;
        QChar expected;
    } cases[] = {
        {nullptr, ','}, {"C", ','}, {"POSIX", ','}, {"C.UTF-8", ','}, {"fr_FR.UTF-8", ','},
        {"de_DE.UTF-8@euro", ','}, {"en_US.UTF-8", '.'}, {"en_GB", '.'}, {"xx_YY", ','},
    };
    for (const auto& c : cases) {
        LocaleGuard guard(c.locale);
        EXPECT_EQ(services::decimalSeparator(), c.expected) << (c.locale ? c.locale : "(none)");
        EXPECT_EQ(services::Sep_Virgule(), c.expected == QLatin1Char(','));
    }
}

TEST(DecimalSeparator, LcNumericWinsOverLangButNotOverLcAll)
{
    LocaleGuard guard(nullptr);
    qputenv("LANG", "fr_FR.UTF-8");
    qputenv("LC_NUMERIC", "en_US.UTF-8");
    EXPECT_EQ(services::decimalSeparator(), QLatin1Char('.'));
    qputenv("LC_ALL", "fr_FR.UTF-8");
    EXPECT_EQ(services::decimalSeparator(), QLatin1Char(','));
}

TEST(ValNum, ReadsTypedNumbersWhateverTheSeparator)
{
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0}, {"   ", 0}, {"1.5", 1.5}, {"1,5", 1.5}, {" 12 ", 12}, {"-2,25", -2.25}, {"+3.5", 3.5},
        {"1 234,56", 1234.56}, {"1\u00a0234.5", 1234.5}, {"1\u202f234\u202f567", 1234567}, {",5", 0.5},
        {"12.", 12}, {"0", 0},
    };
    for (const char* locale : {"fr_FR.UTF-8", "en_US.UTF-8", "C"}) {
        LocaleGuard guard(locale);
        for (const auto& c : cases)
            EXPECT_DOUBLE_EQ(Val_Num(QString::fromUtf8(c.text)), c.expected) << c.text << " in " << locale;
    }
}

TEST(ValNum, GarbageRaisesAConversionError)
{
    LocaleGuard guard("fr_FR.UTF-8");
    for (const char* text : {"abc", "12a", "1,2,3", "1.2,3", "--1", "+", "-", ".", "1e5", "12-", "0x10", "inf", "nan"}) {
        try {
            Val_Num(QString::fromUtf8(text));
            ADD_FAILURE() << "no error for " << text;
        } catch (const services::ConversionError& e) {
            EXPECT_EQ(e.number(), 13) << text;
            EXPECT_EQ(e.description(), QStringLiteral("Incompatibilité de type"));
        }
    }
}

TEST(ValNum, LeavesTheTextAlone)
{
    const QString text = QStringLiteral("1.5");
    Val_Num(text);
    EXPECT_EQ(text, QStringLiteral("1.5"));
}

class SaisieNumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        previous_ = services::setBeeper([this] { ++beeps_; });
    }
    void TearDown() override { services::setBeeper(previous_); }

    // The filter on a text box holding Text, the caret at Caret and Selected characters selected
    // from there.
    int filter(const QString& text, int caret, int selected, QChar key, int decimals = 1)
    {
        QLineEdit edit;
        edit.setText(text);
        if (selected > 0)
            edit.setSelection(caret, selected);
        else
            edit.setCursorPosition(caret);
        return Saisie_Num(&edit, key.unicode(), decimals);
    }

    int beeps_ = 0;
    services::Beeper previous_;
};

TEST_F(SaisieNumTest, TheSignOnlyAtTheStartOfAnUnsignedText)
{
    LocaleGuard guard("fr_FR.UTF-8");
    struct Case {
        const char* text;
        int caret, selected;
        char key;
        bool accepted;
    } cases[] = {
        {"12", 0, 0, '-', true},   {"-12", 0, 0, '-', false}, {"-12", 0, 3, '-', true},
        {"12", 2, 0, '-', false},  {"", 0, 0, '+', true},     {"+5", 0, 0, '-', false},
        {"12", 1, 0, '+', false},  {"12", 0, 0, '+', true},
    };
    for (const auto& c : cases) {
        beeps_ = 0;
        const int result = filter(QString::fromUtf8(c.text), c.caret, c.selected, QLatin1Char(c.key));
        EXPECT_EQ(result, c.accepted ? c.key : 0) << c.text << " caret " << c.caret << " key " << c.key;
        EXPECT_EQ(beeps_, c.accepted ? 0 : 1) << c.text;
    }
}

TEST_F(SaisieNumTest, OneSeparatorOfTheWorkstationsForm)
{
    {
        LocaleGuard guard("fr_FR.UTF-8");
        EXPECT_EQ(filter(QStringLiteral("12"), 2, 0, ','), ',');
        EXPECT_EQ(filter(QStringLiteral("1,2"), 3, 0, ','), 0);
        EXPECT_EQ(filter(QStringLiteral("12"), 2, 0, '.'), 0);
        EXPECT_EQ(filter(QStringLiteral("1,2"), 3, 0, '.'), 0);
        EXPECT_EQ(filter(QStringLiteral("12"), 2, 0, ',', 0), 0);
        // The selected part holding the separator still counts.
        EXPECT_EQ(filter(QStringLiteral("1,2"), 0, 3, ','), 0);
    }
    {
        LocaleGuard guard("en_US.UTF-8");
        EXPECT_EQ(filter(QStringLiteral("12"), 2, 0, '.'), '.');
        EXPECT_EQ(filter(QStringLiteral("12"), 2, 0, ','), 0);
    }
}

TEST_F(SaisieNumTest, DigitsBlanksAndControlKeys)
{
    LocaleGuard guard("fr_FR.UTF-8");
    for (const char key : {'0', '5', '9', ' '})
        EXPECT_EQ(filter(QStringLiteral("1"), 1, 0, QLatin1Char(key)), key);
    for (const int key : {8, 7, 1, 6, 22, 27})
        EXPECT_EQ(filter(QStringLiteral("1"), 1, 0, QChar(key)), key) << key;
    beeps_ = 0;
    for (const int key : {3, 24, int('a'), int('e'), int('*'), int('/'), 0xE9})
        EXPECT_EQ(filter(QStringLiteral("1"), 1, 0, QChar(key)), 0) << key;
    EXPECT_EQ(beeps_, 7);
    beeps_ = 0;
    EXPECT_EQ(filter(QStringLiteral("1"), 1, 0, QChar(13)), 0);
    EXPECT_EQ(beeps_, 0) << "Enter is dropped without a beep";
}

TEST_F(SaisieNumTest, TypingIntoAWiredTextBox)
{
    LocaleGuard guard("fr_FR.UTF-8");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* amount = new QLineEdit;
    auto* next = new QLineEdit;
    amount->setObjectName(QStringLiteral("CTX_MONTANT"));
    layout->addWidget(amount);
    layout->addWidget(next);
    services::installNumericInput(amount, 2);
    window.show();
    amount->setFocus();
    kxtest::processEvents();
    QTest::keyClicks(amount, QStringLiteral("-1a2,5.0x"));
    EXPECT_EQ(amount->text(), QStringLiteral("-12,50"));
    EXPECT_EQ(beeps_, 3);
    // Arrows and Delete type nothing and are not filtered.
    QTest::keyClick(amount, Qt::Key_Home);
    QTest::keyClick(amount, Qt::Key_Delete);
    EXPECT_EQ(amount->text(), QStringLiteral("12,50"));
    // Enter moves to the next field and types nothing.
    QTest::keyClick(amount, Qt::Key_Return);
    kxtest::processEvents();
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(amount->text(), QStringLiteral("12,50"));
    // Coming back selects the whole text.
    amount->setFocus();
    kxtest::processEvents();
    EXPECT_EQ(amount->selectedText(), QStringLiteral("12,50"));
}

// The numeric keypad's decimal key types the workstation's separator, whatever the keypad prints
// (a point or a comma); the main keyboard's point keeps its meaning, refused where the separator
// is a comma; a second separator, or one in a box without decimals, is refused as typed.
TEST_F(SaisieNumTest, TheKeypadDecimalKeyTypesTheWorkstationsSeparator)
{
    struct Case {
        const char* locale;
        Qt::Key keypadKey;
        int decimals;
        const char* expected;
        int beeps;
    } cases[] = {
        {"fr_FR.UTF-8", Qt::Key_Period, 1, "12,5", 2},   // the main point and the second keypad key
        {"fr_FR.UTF-8", Qt::Key_Comma, 1, "12,5", 2},
        {"en_US.UTF-8", Qt::Key_Period, 1, "12.5", 1},   // the point is the separator: only the second
        {"fr_FR.UTF-8", Qt::Key_Period, 0, "125", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " keypad " + std::to_string(c.keypadKey) + " decimals "
                     + std::to_string(c.decimals));
        LocaleGuard guard(c.locale);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* coefficient = new QLineEdit;
        layout->addWidget(coefficient);
        services::installNumericInput(coefficient, c.decimals);
        window.show();
        coefficient->setFocus();
        kxtest::processEvents();
        beeps_ = 0;
        QTest::keyClicks(coefficient, QStringLiteral("12"));
        if (QByteArray(c.locale).startsWith("fr"))
            QTest::keyClick(coefficient, Qt::Key_Period);   // the main keyboard's point
        QTest::keyClick(coefficient, c.keypadKey, Qt::KeypadModifier);
        QTest::keyClick(coefficient, c.keypadKey, Qt::KeypadModifier);
        QTest::keyClick(coefficient, Qt::Key_5);
        EXPECT_EQ(coefficient->text(), QString::fromLatin1(c.expected));
        EXPECT_EQ(beeps_, c.beeps);
        EXPECT_DOUBLE_EQ(services::Val_Num(coefficient->text()), c.decimals ? 12.5 : 125);
    }
    // The keypad's digits and the keypad's Delete (its decimal key without Num Lock) are as usual.
    LocaleGuard guard("fr_FR.UTF-8");
    QLineEdit box;
    services::installNumericInput(&box, 1);
    box.setText(QStringLiteral("1,5"));
    box.setCursorPosition(0);
    QTest::keyClick(&box, Qt::Key_Delete, Qt::KeypadModifier);
    QTest::keyClick(&box, Qt::Key_7, Qt::KeypadModifier);
    EXPECT_EQ(box.text(), QStringLiteral("7,5"));
}

TEST(Arrondi, HalfUpAtTheBoundaries)
{
    struct Case {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {2.5, 0, 3},          {-2.5, 0, -2},        {-2.6, 0, -3},        {2.4999, 0, 2},
        {1.005, 2, 1.01},     {1234.5678, 2, 1234.57}, {0.125, 2, 0.13},  {-0.125, 2, -0.12},
        {1234.5, -2, 1200},   {1250, -2, 1300},     {0, 3, 0},            {12.3456, 3, 12.346},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(services::Arrondi(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

TEST(Arrondi, HalvesAreTakenOnTheDecimalValueNotItsBinaryForm)
{
    // Each value is a decimal half whose nearest double lies just under it: the half still goes up.
    // Halves of negative values go up too (towards zero), and what is not a half is not moved.
    struct Case {
        double value;
        double expected;
    } cases[] = {
        {5.5 * 14.45, 79.48},   {0.285, 0.29},         {8.325, 8.33},        {1.005, 1.01},
        {2.675, 2.68},          {-1.005, -1.0},        {-8.325, -8.32},      {12.34 * 1.1, 13.57},
        {13.57 * 0.95, 12.89},  {100.0 / 3, 33.33},    {7 * 0.9 * 1.115, 7.02}, {0.1 + 0.2, 0.3},
        {0.0049999, 0.0},       {4978.295, 4978.3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(services::Arrondi(c.value, 2), c.expected) << c.value;
    // A weight to three decimals and a price to the whole unit alike.
    EXPECT_DOUBLE_EQ(services::Arrondi(0.7 * 1.5075, 3), 1.055);
    EXPECT_DOUBLE_EQ(services::Arrondi(1.15 * 3, 1), 3.5);
}

TEST(Arrondi, AnOverflowIsRaised)
{
    EXPECT_THROW(services::Arrondi(1e308, 10), services::ConversionError);
}

TEST(MaxiMini, EqualValuesGiveTheSecondAndTheFirst)
{
    EXPECT_EQ(services::Maxi(2, 5), 5);
    EXPECT_EQ(services::Maxi(7, 5), 7);
    EXPECT_EQ(services::Mini(2, 5), 2);
    EXPECT_EQ(services::Mini(7, 5), 5);
    EXPECT_EQ(services::Maxi(QStringLiteral("b"), QStringLiteral("a")), QStringLiteral("b"));
    // Equal: Maxi gives its second argument, Mini its first (the type shows which).
    EXPECT_DOUBLE_EQ(services::Maxi(3, 3.0), 3.0);
    static_assert(std::is_same_v<decltype(services::Maxi(3, 3.0)), double>);
}

TEST(ToucheTab, EnterAndDownGoForwardUpGoesBack)
{
    kxtest::application();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QLineEdit first, second, third;
    layout->addWidget(&first);
    layout->addWidget(&second);
    layout->addWidget(&third);
    window.show();
    second.setFocus();
    kxtest::processEvents();

    EXPECT_EQ(services::Touche_Tab(services::vbKeyReturn), 0);
    kxtest::processEvents();
    EXPECT_TRUE(third.hasFocus());
    EXPECT_EQ(services::Touche_Tab(services::vbKeyUp), 0);
    kxtest::processEvents();
    EXPECT_TRUE(second.hasFocus());
    EXPECT_EQ(services::Touche_Tab(services::vbKeyDown), 0);
    kxtest::processEvents();
    EXPECT_TRUE(third.hasFocus());
    // Tab itself and other keys come back unchanged and send nothing.
    EXPECT_EQ(services::Touche_Tab(services::vbKeyTab), services::vbKeyTab);
    EXPECT_EQ(services::Touche_Tab('A'), 'A');
    kxtest::processEvents();
    EXPECT_TRUE(third.hasFocus());
}

TEST(SelectionTexte, SelectsTheActiveTextBoxWhole)
{
    kxtest::application();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QLineEdit edit;
    edit.setText(QStringLiteral("1 234,50"));
    layout->addWidget(&edit);
    window.show();
    edit.setFocus();
    edit.setCursorPosition(2);
    kxtest::processEvents();
    services::Selection_Texte();
    EXPECT_EQ(edit.selectedText(), QStringLiteral("1 234,50"));
}

}  // namespace
