// Keyboard macros played into a small window of fields: the key notation, the print token with a
// fixture printer, the launcher with its picker, and the macro bar of a window.
#include "startup/macros.h"

#include "startup/suite.h"
#include "support/modal.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "platform/ui/keys.h"
#include "platform/ui/windows.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using startup::Execute_Macro;

// A window of three fields (the first has the focus) with a macro bar.
struct Form {
    // Builds the window in the state the macro tests start from: shown, active, the first field
    // focused, the bar hidden and its button disabled.
    explicit Form(const QString& name = QStringLiteral("FTEST"))
    {
        kxtest::application();
        window.setObjectName(name);
        auto* layout = new QVBoxLayout(&window);
        // Creation order is also tab order, so {TAB} goes from first to second to third.
        for (QLineEdit** f : {&first, &second, &third}) {
            *f = new QLineEdit(&window);
            layout->addWidget(*f);
        }
        bar = new QFrame(&window);
        // The bar functions receive only the window, so the object names of the bar and the button
        // are what lead to them.
        bar->setObjectName(QStringLiteral("Pic_Boutons_Macro"));
        button = new QPushButton(bar);
        button->setObjectName(QStringLiteral("TLB_MACRO"));
        button->setEnabled(false);
        bar->hide();
        layout->addWidget(bar);
        window.show();
        // The activation comes before the focus, because keys go to the focused field of the
        // active window.
        QApplication::setActiveWindow(&window);
        first->setFocus();
        kxtest::processEvents();
    }
    // Keys left unplayed would otherwise be typed into the next test's window.
    ~Form() { ui::discardPendingKeys(); }
    // The window system gives the activation back to the window once a dialog over it closes (the
    // offscreen platform has no window manager to do it).
    void reactivate()
    {
        kxtest::processEvents();
        QApplication::setActiveWindow(&window);
        kxtest::processEvents();
    }
    // A member rather than a call in the constructor body: members are built in declaration order,
    // and a QWidget needs the application object before it exists.
    struct ApplicationFirst {
        ApplicationFirst() { kxtest::application(); }
    } applicationFirst;
    QWidget window;
    // The window owns the fields, the bar and the button; these pointers do not delete anything.
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    QLineEdit* third = nullptr;
    QFrame* bar = nullptr;
    QPushButton* button = nullptr;
};

// What a print of the token saw.
struct PrintSeen {
    QString window;
    int orientation = 0;
    // The text at the moment of printing shows which keys had already arrived.
    QString firstField;
};

// Stands in for the printer: it notes each print in the test's list or, if told to fail, throws
// before noting anything.
class FixturePrinter final : public startup::FormPrinter {
public:
    FixturePrinter(std::vector<PrintSeen>* seen, QLineEdit* field, int orientation, bool fails)
        : seen_(seen), field_(field), orientation_(orientation), fails_(fails) {}
    int Orientation() const override { return orientation_; }
    void setOrientation(int o) override { orientation_ = o; }
    void PrintForm(QWidget* window) override
    {
        if (fails_)
            throw ui::Error(QStringLiteral("Imprimante hors ligne"));
        seen_->push_back({window ? window->objectName() : QString(), orientation_, field_->text()});
    }
    int orientation_now() const { return orientation_; }

private:
    // Belongs to the test, which must keep the list and the field alive as long as this printer is
    // installed.
    std::vector<PrintSeen>* seen_;
    QLineEdit* field_;
    int orientation_;
    bool fails_;
};

// Installs a printer for one scope and puts the former one back, even when a check leaves the test
// early.
struct PrinterGuard {
    // The plain pointer is taken before ownership moves to the program, so the test can still ask
    // the printer for its orientation.
    PrinterGuard(std::unique_ptr<FixturePrinter> p) : printer(p.get())
    {
        previous = startup::installFormPrinter(std::move(p));
    }
    ~PrinterGuard() { startup::installFormPrinter(std::move(previous)); }
    FixturePrinter* printer;
    std::unique_ptr<startup::FormPrinter> previous;
};

TEST(Macros, TheKeyNotationTypesIntoTheActiveWindow)
{
    struct Case {
        const char* macro;
        const char* first;
        const char* second;
    };
    // In the second case "abc" loses its c, the cursor steps back between a and b, X makes "aXb",
    // and {END} puts Z last: "aXbZ". In the third, a number after the key repeats it: three x,
    // then two dashes in the next field.
    const Case cases[] = {
        {"Dupont{TAB}Paris", "Dupont", "Paris"},
        {"abc{BKSP}{LEFT}X{END}Z", "aXbZ", ""},
        {"{x 3}{TAB}{- 2}", "xxx", "--"},
        {"+(ab)c^a{DEL}d", "d", ""},         // Shift on a group; Ctrl+A selects the whole text
        {"{{}{}}{+}{%}~", "{}+%", ""},       // braced characters; "~" is Enter
        {"{PRTSC}ok", "ok", ""},              // no meaning in a macro: left out
        {"1[impecran]2", "1[impecran]2", ""}, // other capitals: not the print token
    };
    for (const Case& c : cases) {
        Form form;
        // Emptied first, so that a picture found afterwards could only come from a macro that took
        // a screen copy.
        QGuiApplication::clipboard()->clear();
        Execute_Macro(QString::fromUtf8(c.macro));
        kxtest::processEvents();
        EXPECT_EQ(form.first->text(), QString::fromUtf8(c.first)) << c.macro;
        EXPECT_EQ(form.second->text(), QString::fromUtf8(c.second)) << c.macro;
        EXPECT_TRUE(QGuiApplication::clipboard()->pixmap().isNull()) << c.macro;
    }
}

// Null and empty texts are accepted quietly, while a wrong notation throws.
TEST(Macros, EmptyNullOrMalformedTextsTypeNothing)
{
    Form form;
    Execute_Macro(QVariant());
    Execute_Macro(QString());
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QString());
    // A malformed piece after a print token: nothing typed, nothing printed.
    std::vector<PrintSeen> seen;
    PrinterGuard guard(std::make_unique<FixturePrinter>(&seen, form.first, 1, false));
    // The whole text is checked before any of it is played: neither "ab" nor the print, both ahead
    // of the bad piece, leaves a trace.
    EXPECT_THROW(Execute_Macro(QStringLiteral("ab[ImpEcran]{NOKEY}")), ui::Error);
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QString());
    EXPECT_TRUE(seen.empty());
}

// The token splits the macro. In "a[ImpEcran]b[ImpEcran]" the first print must see "a" and the
// second "ab", so pending keys are delivered before each print.
TEST(Macros, ThePrintTokenPrintsTheActiveWindowInLandscapeAfterTheKeysBeforeIt)
{
    struct Case {
        const char* macro;
        int orientation;              // the printer's before the macro
        std::vector<const char*> printedWith;  // the first field's text at each print
        const char* last;
    };
    const Case cases[] = {
        {"ab[ImpEcran]cd", 1, {"ab"}, "abcd"},
        {"[ImpEcran]xy", 2, {""}, "xy"},
        {"a[ImpEcran]b[ImpEcran]", 1, {"a", "ab"}, "ab"},
    };
    for (const Case& c : cases) {
        Form form;
        std::vector<PrintSeen> seen;
        PrinterGuard guard(std::make_unique<FixturePrinter>(&seen, form.first, c.orientation, false));
        Execute_Macro(QString::fromUtf8(c.macro));
        kxtest::processEvents();
        // Fatal on purpose, as the loop below uses the same index in both lists.
        ASSERT_EQ(seen.size(), c.printedWith.size()) << c.macro;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].window, QStringLiteral("FTEST"));
            // Each print runs with orientation 2, whatever the printer had before; afterwards the
            // former value is back, so 1 becomes 2 and then 1 again.
            EXPECT_EQ(seen[i].orientation, 2);
            EXPECT_EQ(seen[i].firstField, QString::fromUtf8(c.printedWith[i])) << c.macro;
        }
        EXPECT_EQ(guard.printer->Orientation(), c.orientation) << c.macro;
        EXPECT_EQ(form.first->text(), QString::fromUtf8(c.last)) << c.macro;
    }
}

// The keys before the token are already typed when the print fails, so "ab" stays and "cd" is
// dropped. The error reaches the caller of Execute_Macro only after the orientation is restored.
TEST(Macros, AFailedPrintStopsTheMacroAndPutsTheOrientationBack)
{
    Form form;
    std::vector<PrintSeen> seen;
    PrinterGuard guard(std::make_unique<FixturePrinter>(&seen, form.first, 1, true));
    try {
        Execute_Macro(QStringLiteral("ab[ImpEcran]cd"));
        FAIL() << "the print failure must reach the caller";
    } catch (const ui::Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Imprimante hors ligne"));
    }
    kxtest::processEvents();
    EXPECT_EQ(guard.printer->Orientation(), 1);
    EXPECT_EQ(form.first->text(), QStringLiteral("ab"));
}

// ---- The launcher, the picker and the bar ------------------------------------------------------

class Launcher : public ::testing::Test {
protected:
    // Macros are read from the quotes database, so one is created and opened here as DB_Devis. The
    // suite member puts the program's state back afterwards.
    void SetUp() override
    {
        kxtest::application();
        suite.createApplications({4});
        app::applidev().DB_Devis = suite.openAppli(4);
    }
    // The form is the object name of the window the macro is meant for, or "*" for any window.
    void addMacro(const QString& name, const QString& form, const QString& detail)
    {
        kxtest::TestSuite::addRow(*app::applidev().DB_Devis, QLatin1String(data::TMACRO::Table),
                                  {{QLatin1String(data::TMACRO::NomMacro), name},
                                   {QLatin1String(data::TMACRO::Form), form},
                                   {QLatin1String(data::TMACRO::Detail), detail}});
    }
    kxtest::TestSuite suite;
};

// With one macro that applies there is nothing to choose, so it is played without the picker; the
// FDEV one does not count for a window named FTEST.
TEST_F(Launcher, OneApplicableMacroPlaysAtOnceAndOthersWindowsMacrosAreNotOffered)
{
    Form form;
    addMacro(QStringLiteral("Autre"), QStringLiteral("FDEV"), QStringLiteral("faux"));
    startup::Lance_Macro(&form.window);
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QString());  // nothing applies: nothing happens, no box

    addMacro(QStringLiteral("Ville"), QStringLiteral("FTEST"), QStringLiteral("Lyon{TAB}69"));
    startup::Lance_Macro(&form.window);
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QStringLiteral("Lyon"));
    EXPECT_EQ(form.second->text(), QStringLiteral("69"));
    EXPECT_EQ(startup::Gl_BaseMacro(), app::applidev().DB_Devis->Name());
}

// Two of the three macros apply, so the picker opens. Each block uses a fresh window, so text from
// one way of leaving the picker cannot pass for the result of another.
TEST_F(Launcher, ThePickerPlaysTheRowChosenByEnterOrDoubleClickAndNothingOnEscape)
{
    addMacro(QStringLiteral("Premier"), QStringLiteral("FTEST"), QStringLiteral("un"));
    addMacro(QStringLiteral("Partout"), QStringLiteral("*"), QStringLiteral("deux"));
    addMacro(QStringLiteral("Ailleurs"), QStringLiteral("FDEV"), QStringLiteral("trois"));

    {
        Form form;
        // Set up before the launch, because the picker is modal and Lance_Macro waits for it; the
        // handler acts while it is open.
        kxtest::whenShown<startup::FSELMACRO>([](startup::FSELMACRO& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Selectionnez la macro à exécuter :"));
            EXPECT_EQ(d.DBG_LSTMAC->MaxRows(), 2);  // the other window's macro is not offered
            EXPECT_EQ(d.DBG_LSTMAC->ActiveRow(), 1);
            QTest::keyClick(d.DBG_LSTMAC, Qt::Key_Return);
        });
        startup::Lance_Macro(&form.window);
        // The keys can reach the field only once the window under the picker is active again.
        form.reactivate();
        kxtest::processEvents();
        EXPECT_EQ(form.first->text(), QStringLiteral("un"));
    }
    {
        Form form;
        kxtest::whenShown<startup::FSELMACRO>([](startup::FSELMACRO& d) {
            QTest::keyClick(d.DBG_LSTMAC, Qt::Key_Escape);
        });
        startup::Lance_Macro(&form.window);
        form.reactivate();
        kxtest::processEvents();
        EXPECT_EQ(form.first->text(), QString());
    }
    {
        Form form;
        kxtest::whenShown<startup::FSELMACRO>([](startup::FSELMACRO& d) { d.Cmd_Quitter->click(); });
        startup::Lance_Macro(&form.window);
        form.reactivate();
        kxtest::processEvents();
        EXPECT_EQ(form.first->text(), QString());
    }
    {
        Form form;
        kxtest::whenShown<startup::FSELMACRO>([](startup::FSELMACRO& d) {
            QApplication::setActiveWindow(&d);  // the window system activates the modal picker
            d.DBG_LSTMAC->setFocus();
            QWidget* cells = d.DBG_LSTMAC->viewport();
            // The rectangle is in the coordinates of the viewport, so the mouse events go to the
            // viewport too. Index 1 is the second row, whose macro types "deux".
            const QPoint second = d.DBG_LSTMAC->visualRect(d.DBG_LSTMAC->model()->index(1, 0)).center();
            QTest::mouseDClick(cells, Qt::LeftButton, {}, second);
            QTest::mouseRelease(cells, Qt::LeftButton, {}, second);  // the button comes up: it plays
        });
        startup::Lance_Macro(&form.window);
        form.reactivate();
        kxtest::processEvents();
        EXPECT_EQ(form.first->text(), QStringLiteral("deux"));
    }
}

// The bar is judged afresh at each call: it stays hidden with no macro and shows once one applies.
TEST_F(Launcher, TheMacroBarShowsWhenAMacroAppliesToTheWindow)
{
    Form form;
    startup::connectMacroButton(&form.window);
    startup::Affiche_Barre_Macro(&form.window);
    EXPECT_TRUE(form.bar->isHidden());
    EXPECT_FALSE(form.button->isEnabled());

    addMacro(QStringLiteral("Partout"), QStringLiteral("*"), QStringLiteral("ok"));
    startup::Affiche_Barre_Macro(&form.window);
    EXPECT_FALSE(form.bar->isHidden());
    EXPECT_TRUE(form.button->isEnabled());

    // The button plays the window's macro into the field that had the focus.
    form.first->setFocus();
    // A click by program does not move the focus, so this checks the connection alone; the next
    // test uses the mouse.
    form.button->click();
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QStringLiteral("ok"));
}

TEST_F(Launcher, AClickOnTheMacroButtonLeavesTheKeysToTheFieldTheUserWasIn)
{
    // A window that makes its bar and connects its button as well, as the working windows do.
    Form form;
    // Deleting the bar takes its button along, so both pointers are cleared.
    delete form.bar;   // the window's bar is the one the program makes
    form.bar = nullptr;
    form.button = nullptr;
    QFrame* bar = startup::addMacroBar(&form.window);
    auto* button = bar->findChild<QPushButton*>(QStringLiteral("TLB_MACRO"));
    ASSERT_NE(button, nullptr);
    // The button now goes through addMacroBar and connectMacroButton. One click must still play
    // once: a second play would type "abc" into the third field and move the focus on.
    startup::connectMacroButton(&form.window);
    addMacro(QStringLiteral("Contremarque"), QStringLiteral("FTEST"), QStringLiteral("abc{TAB}"));
    startup::Affiche_Barre_Macro(&form.window);
    // The bar is placed at the bottom and raised so that it does not lie on the first fields and
    // receives the click itself.
    bar->move(0, form.window.height() - bar->height());
    bar->raise();
    kxtest::processEvents();
    ASSERT_TRUE(button->isEnabled());

    form.second->setFocus();
    kxtest::processEvents();
    // A real mouse press could give the focus to the button, and the keys would then miss the
    // second field.
    QTest::mouseClick(button, Qt::LeftButton);
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QString());
    EXPECT_EQ(form.second->text(), QStringLiteral("abc"));   // played once, where the user was
    EXPECT_TRUE(form.third->hasFocus());
    EXPECT_FALSE(button->hasFocus());

    // Through the picker too: Enter on the chosen macro types into the field left for it.
    addMacro(QStringLiteral("Autre"), QStringLiteral("*"), QStringLiteral("xyz"));
    // Two macros now apply, so the click opens the picker. Enter plays its active row, the first
    // macro, into this field, and the second field keeps its text.
    form.first->setFocus();
    kxtest::processEvents();
    kxtest::whenShown<startup::FSELMACRO>([](startup::FSELMACRO& d) { QTest::keyClick(d.DBG_LSTMAC, Qt::Key_Return); });
    QTest::mouseClick(button, Qt::LeftButton);
    form.reactivate();
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QStringLiteral("abc"));
    EXPECT_EQ(form.second->text(), QStringLiteral("abc"));
}

}  // namespace
