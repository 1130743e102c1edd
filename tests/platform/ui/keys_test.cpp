/*
 * Checks how key text in the SendKeys notation becomes keystrokes, how those reach the focused
 * widget, and which numeric codes a Qt key event maps to. `parseKeys` is tested alone first; the
 * later tests go through `Envoi_Touches`, which parses at once but queues delivery until events
 * are processed. Those tests therefore send, call `processEvents()`, then look at the fields. The
 * key queue, the keys observer, the help file and the program starter outlive a single test, so a
 * test that changes them has to leave nothing behind that disturbs the next.
 */
#include "platform/sys/help.h"
#include "platform/sys/process.h"
#include "platform/ui/help.h"
#include "platform/ui/keys.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using ui::KeyStroke;

namespace {

// Builds an expected stroke. The text comes before the modifiers here, unlike in `KeyStroke`,
// because most table rows have a text and no modifier.
KeyStroke k(int key, QString text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    return KeyStroke{key, mods, std::move(text)};
}

const auto Shift = Qt::ShiftModifier;
const auto Ctrl = Qt::ControlModifier;
const auto Alt = Qt::AltModifier;

// Lets gtest print a stroke readably when a comparison fails. The key goes out in hexadecimal, as
// Qt lists its key values, and the stream is set back to decimal for what follows.
void PrintTo(const KeyStroke& s, std::ostream* os) {
    *os << "{key 0x" << std::hex << s.key << std::dec << " mods " << s.modifiers.toInt()
        << " text \"" << s.text.toStdString() << "\"}";
}

}  // namespace

namespace ui {
// gtest looks for `PrintTo` in the namespace of the printed type, so the one above would not be
// found for elements of a vector. The leading `::` selects that other function; without it this
// one would call itself.
void PrintTo(const KeyStroke& s, std::ostream* os) { ::PrintTo(s, os); }
}  // namespace ui

// Compares whole lists of strokes, so a wrong order, a missing stroke or an extra one fails as
// surely as a wrong key.
TEST(KeyNotation, ParsesTheKeysTheProgramSends) {
    struct Case {
        QString keys;
        std::vector<KeyStroke> strokes;
    };
    // `+`, `^` and `%` hold Shift, Ctrl and Alt for the next key or the next parenthesised group:
    // "+(ab)c" gives A and B with Shift, then a plain c. A number in braces repeats the key, so
    // "{LEFT 3}" is three strokes and "{TAB 0}" none. Ctrl with a letter carries the control
    // character, 3 for C, and "^C" adds Shift because the letter is a capital. Braces around a
    // special character make it literal, and key names ignore case.
    const std::vector<Case> cases = {
        {QStringLiteral("{TAB}"), {k(Qt::Key_Tab, QStringLiteral("\t"))}},
        {QStringLiteral("+{TAB}"), {k(Qt::Key_Backtab, QStringLiteral("\t"), Shift)}},
        {QStringLiteral("{ESC}"), {k(Qt::Key_Escape, QStringLiteral("\x1b"))}},
        {QStringLiteral("{F4}"), {k(Qt::Key_F4)}},
        {QStringLiteral("{f1}"), {k(Qt::Key_F1)}},
        {QStringLiteral("{F10}"), {k(Qt::Key_F10)}},
        {QStringLiteral("{F12}"), {k(Qt::Key_F12)}},
        {QStringLiteral("{DOWN}"), {k(Qt::Key_Down)}},
        {QStringLiteral("{down}{TAB}"), {k(Qt::Key_Down), k(Qt::Key_Tab, QStringLiteral("\t"))}},
        {QStringLiteral("{down}{up}"), {k(Qt::Key_Down), k(Qt::Key_Up)}},
        {QStringLiteral("{ENTER}"), {k(Qt::Key_Return, QStringLiteral("\r"))}},
        {QStringLiteral("~"), {k(Qt::Key_Return, QStringLiteral("\r"))}},
        {QStringLiteral("^{LEFT}"), {k(Qt::Key_Left, {}, Ctrl)}},
        {QStringLiteral("%"), {k(Qt::Key_Alt, {}, Alt)}},
        {QStringLiteral("%f"), {k(Qt::Key_F, {}, Alt)}},
        {QStringLiteral("^c"), {k(Qt::Key_C, QStringLiteral("\x03"), Ctrl)}},
        {QStringLiteral("^C"), {k(Qt::Key_C, QStringLiteral("\x03"), Ctrl | Shift)}},
        {QStringLiteral("+a"), {k(Qt::Key_A, QStringLiteral("A"), Shift)}},
        {QStringLiteral("aB1,"),
         {k(Qt::Key_A, QStringLiteral("a")), k(Qt::Key_B, QStringLiteral("B"), Shift),
          k(Qt::Key_1, QStringLiteral("1")), k(Qt::Key_Comma, QStringLiteral(","))}},
        {QStringLiteral("é"), {k(Qt::Key_Eacute, QStringLiteral("é"))}},
        {QStringLiteral("{LEFT 3}"), {k(Qt::Key_Left), k(Qt::Key_Left), k(Qt::Key_Left)}},
        {QStringLiteral("{x 2}"), {k(Qt::Key_X, QStringLiteral("x")), k(Qt::Key_X, QStringLiteral("x"))}},
        {QStringLiteral("{TAB 0}"), {}},
        {QStringLiteral("+(ab)c"),
         {k(Qt::Key_A, QStringLiteral("A"), Shift), k(Qt::Key_B, QStringLiteral("B"), Shift),
          k(Qt::Key_C, QStringLiteral("c"))}},
        {QStringLiteral("^+{END}"), {k(Qt::Key_End, {}, Ctrl | Shift)}},
        {QStringLiteral("{+}{^}{%}{~}{(}{)}"),
         {k(Qt::Key_Plus, QStringLiteral("+")), k(Qt::Key_AsciiCircum, QStringLiteral("^")),
          k(Qt::Key_Percent, QStringLiteral("%")), k(Qt::Key_AsciiTilde, QStringLiteral("~")),
          k(Qt::Key_ParenLeft, QStringLiteral("(")), k(Qt::Key_ParenRight, QStringLiteral(")"))}},
        {QStringLiteral("{{}{}}"),
         {k(Qt::Key_BraceLeft, QStringLiteral("{")), k(Qt::Key_BraceRight, QStringLiteral("}"))}},
        {QStringLiteral("[ImpEcran]"),
         {k(Qt::Key_BracketLeft, QStringLiteral("[")), k(Qt::Key_I, QStringLiteral("I"), Shift),
          k(Qt::Key_M, QStringLiteral("m")), k(Qt::Key_P, QStringLiteral("p")),
          k(Qt::Key_E, QStringLiteral("E"), Shift), k(Qt::Key_C, QStringLiteral("c")),
          k(Qt::Key_R, QStringLiteral("r")), k(Qt::Key_A, QStringLiteral("a")),
          k(Qt::Key_N, QStringLiteral("n")), k(Qt::Key_BracketRight, QStringLiteral("]"))}},
        {QStringLiteral("{BKSP}{BS}{BACKSPACE}"),
         {k(Qt::Key_Backspace, QStringLiteral("\b")), k(Qt::Key_Backspace, QStringLiteral("\b")),
          k(Qt::Key_Backspace, QStringLiteral("\b"))}},
        {QStringLiteral("{DEL}{INS}{HOME}{PGDN}{CAPSLOCK}{PRTSC}"),
         {k(Qt::Key_Delete, QStringLiteral("\x7f")), k(Qt::Key_Insert), k(Qt::Key_Home),
          k(Qt::Key_PageDown), k(Qt::Key_CapsLock), k(Qt::Key_Print)}},
        {QStringLiteral(" "), {k(Qt::Key_Space, QStringLiteral(" "))}},
        {QString(), {}},
    };
    // The source text is added to the message because the rows share one assertion and would
    // otherwise be hard to tell apart.
    for (const Case& c : cases)
        EXPECT_EQ(ui::parseKeys(c.keys), c.strokes) << c.keys.toStdString();
}

TEST(KeyNotation, MalformedTextIsRefusedWithItsText) {
    // Covers unknown names, braces or parentheses without their partner, an empty name, and repeat
    // counts that are not a number or are negative. A count of zero is not among them: it is valid
    // and gives no stroke.
    const QString bad[] = {
        QStringLiteral("{TABB}"), QStringLiteral("{TAB"),    QStringLiteral("TAB}"),
        QStringLiteral("{}"),     QStringLiteral("(ab"),     QStringLiteral("ab)"),
        QStringLiteral("{LEFT x}"), QStringLiteral("{LEFT -1}"), QStringLiteral("{"),
    };
    for (const QString& keys : bad) {
        try {
            ui::parseKeys(keys);
            // Reached only if nothing was thrown; without it, text wrongly accepted would pass in
            // silence.
            ADD_FAILURE() << "accepted: " << keys.toStdString();
        } catch (const ui::Error& e) {
            // The error has to quote the complete text, so that a message seen in use leads back
            // to the call that sent it.
            EXPECT_TRUE(e.description().contains(keys)) << e.description().toStdString();
        }
    }
}

namespace {

// A window with three fields; the first has the focus.
struct Form {
    Form() {
        kxtest::application();
        window.setObjectName(QStringLiteral("FTEST"));
        auto* layout = new QVBoxLayout(&window);
        // Walks the addresses of the three pointers so that each can be filled in. The order of
        // creation is also the Tab order, which the focus tests rely on.
        for (QLineEdit** f : {&first, &second, &third}) {
            *f = new QLineEdit(&window);
            layout->addWidget(*f);
        }
        first->setObjectName(QStringLiteral("CTX_1"));
        second->setObjectName(QStringLiteral("CTX_2"));
        third->setObjectName(QStringLiteral("CTX_3"));
        window.show();
        // The application's focus widget belongs to its active window, so the window is activated
        // before the field asks for the focus. The events are then processed so that both have
        // taken effect when a test starts.
        QApplication::setActiveWindow(&window);
        first->setFocus();
        kxtest::processEvents();
    }
    QWidget window;
    // The window is the parent of the fields and deletes them; these pointers are valid for as
    // long as the form is.
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    QLineEdit* third = nullptr;
};

}  // namespace

TEST(SendKeys, TypeIntoTheFocusedFieldAfterTheHandlerReturns) {
    Form form;
    ASSERT_EQ(QApplication::focusWidget(), form.first);
    ui::Envoi_Touches(QStringLiteral("Dupont"), true);
    // Queued, not typed yet: the calling handler is still running.
    EXPECT_EQ(form.first->text(), QString());
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QStringLiteral("Dupont"));

    // From "Dupont", the backspace leaves "Dupon", two steps left put the cursor after "Dup", x
    // gives "Dupxon", and é is added at the end: "Dupxoné".
    ui::Envoi_Touches(QStringLiteral("{BKSP}{LEFT 2}x{END}é"));
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QStringLiteral("Dupxoné"));

    // Ctrl+A selects the old text, so the A of the second call replaces it and the B follows. This
    // holds only if separate calls are delivered in the order they were made.
    ui::Envoi_Touches(QStringLiteral("^a"));
    ui::Envoi_Touches(QStringLiteral("+(ab)"));
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QStringLiteral("AB"));
}

TEST(SendKeys, EachKeyGoesWhereTheFocusIsWhenItsTurnComes) {
    Form form;
    // Enter handled as the next field, then typing: the text lands in the next field.
    ui::Envoi_Touches(QStringLiteral("1{TAB}2"));
    ui::Envoi_Touches(QStringLiteral("{TAB}3"));
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QStringLiteral("1"));
    EXPECT_EQ(form.second->text(), QStringLiteral("2"));
    EXPECT_EQ(form.third->text(), QStringLiteral("3"));
    EXPECT_EQ(QApplication::focusWidget(), form.third);

    // Shift+Tab is delivered as Qt's separate Backtab key, which moves the focus back from the
    // third field to the second.
    ui::Envoi_Touches(QStringLiteral("+{TAB}"));
    kxtest::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), form.second);
}

namespace {
// Records the keys a field receives, as a window's key handler sees them.
class KeyRecorder : public QObject {
public:
    std::vector<KeyStroke> pressed;
    bool eventFilter(QObject*, QEvent* e) override {
        // Qt also sends shortcut-override and release events for a key; keeping just the presses
        // gives one entry per stroke.
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            pressed.push_back(KeyStroke{key->key(), key->modifiers(), key->text()});
        }
        // Returning false lets the event go on to the widget, so recording does not change what
        // the key does.
        return false;
    }
};
}  // namespace

TEST(SendKeys, HandlersSeeTheKeysAndModifiers) {
    Form form;
    KeyRecorder recorder;
    form.first->installEventFilter(&recorder);
    ui::Envoi_Touches(QStringLiteral("{F4}^{LEFT}{ENTER}{ESC}"));
    kxtest::processEvents();
    // The strokes must arrive exactly as the parser built them, with the same key, modifiers and
    // text, since window handlers decide on those values.
    EXPECT_EQ(recorder.pressed,
              (std::vector<KeyStroke>{k(Qt::Key_F4), k(Qt::Key_Left, {}, Ctrl),
                                      k(Qt::Key_Return, QStringLiteral("\r")),
                                      k(Qt::Key_Escape, QStringLiteral("\x1b"))}));
}

TEST(SendKeys, ShortcutsAndOpenListsGetTheirKeys) {
    Form form;
    int saved = 0;
    QAction save(&form.window);
    save.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    form.window.addAction(&save);
    QObject::connect(&save, &QAction::triggered, [&saved] { ++saved; });
    // The shortcut has to win over the focused field: the action fires once and no character is
    // typed.
    ui::Envoi_Touches(QStringLiteral("^s"));
    kxtest::processEvents();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(form.first->text(), QString());

    // F4 opens a list combo's list; the next keys move in the list and choose.
    auto* combo = new QComboBox(&form.window);
    combo->addItems({QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")});
    form.window.layout()->addWidget(combo);
    combo->setFocus();
    kxtest::processEvents();
    ui::Envoi_Touches(QStringLiteral("{F4}"));
    // The list must be open before the next keys are sent, so the two steps are processed and
    // checked apart.
    kxtest::processEvents();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    // The combo starts on its first item, "01"; two steps down reach "03", and Enter chooses it
    // and closes the list.
    ui::Envoi_Touches(QStringLiteral("{DOWN}{DOWN}{ENTER}"));
    kxtest::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("03"));
}

TEST(SendKeys, PrintScreenCopiesTheActiveWindowToTheClipboard) {
    Form form;
    // An image left on the clipboard earlier would make the check below pass without any copy.
    QGuiApplication::clipboard()->clear();
    ui::Envoi_Touches(QStringLiteral("{PRTSC}"));
    kxtest::processEvents();
    EXPECT_FALSE(QGuiApplication::clipboard()->pixmap().isNull());
}

TEST(SendKeys, KeysSentBeforeAnyWindowHasTheFocusWaitForOne) {
    kxtest::application();
    // No window of the program is active (as at start-up, before the main window shows).
    QApplication::setActiveWindow(nullptr);
    kxtest::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    // Processing events with no focus anywhere must keep these keys, and the next call's keys must
    // queue behind them. Once the form is up, "ab" goes to the first field, Tab moves on and "c"
    // goes to the second.
    ui::Envoi_Touches(QStringLiteral("ab"));
    kxtest::processEvents();
    ui::Envoi_Touches(QStringLiteral("{TAB}c"));
    kxtest::processEvents();

    Form form;  // shows and activates its window, focus in the first field
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QStringLiteral("ab"));
    EXPECT_EQ(form.second->text(), QStringLiteral("c"));
}

TEST(SendKeys, TestsSeeTheKeysSentAndCanDropThemUndelivered) {
    Form form;
    std::vector<QString> sent;
    // The observer receives the text as written, not the parsed strokes, and does so during the
    // call, before events are processed.
    ui::setKeysObserver([&sent](const QString& keys) { sent.push_back(keys); });
    ui::Envoi_Touches(QStringLiteral("{F4}"), false);
    ui::Envoi_Touches(QStringLiteral("xy"), true);
    // Removed before the "z" call, which is why `sent` holds two entries. The lambda refers to
    // `sent`, so it must not stay installed once this test ends.
    ui::setKeysObserver(nullptr);
    ui::Envoi_Touches(QStringLiteral("z"));
    EXPECT_EQ(sent, (std::vector<QString>{QStringLiteral("{F4}"), QStringLiteral("xy")}));
    // Drops what is still queued, so processing events afterwards types nothing, not even the "z"
    // that the observer did not see.
    ui::discardPendingKeys();
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QString());
}

TEST(SendKeys, MalformedTextRaisesToTheCallerAndSendsNothing) {
    Form form;
    // The whole text is parsed before any of it is queued, so the valid "ab" in front of the bad
    // name is not typed either.
    EXPECT_THROW(ui::Envoi_Touches(QStringLiteral("ab{NOPE}")), ui::Error);
    kxtest::processEvents();
    EXPECT_EQ(form.first->text(), QString());
}

TEST(HelpKey, F1SaysPlainlyWhenThereIsNoHelpFile) {
    Form form;
    // When both help tests run in one process this is called twice, and the other test expects a
    // single program start, so a repeated call must not make F1 act twice.
    ui::installHelpKey();
    sys::setHelpFile(QStringLiteral("KORVANEX.hlp"));
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Aucune aide n'est disponible : le fichier d'aide n'est pas installé."))
        .withStyle(ui::vbOKOnly | ui::vbInformation);
    ui::Envoi_Touches(QStringLiteral("{F1}"));
    kxtest::processEvents();
    EXPECT_EQ(boxes.recorded().size(), 1u);
}

TEST(HelpKey, F1OpensTheHelpFileWithTheDesktopViewer) {
    Form form;
    ui::installHelpKey();
    QTemporaryDir dir;
    const QString chm = dir.path() + QStringLiteral("/KORVANEX.chm");
    {
        // Creates an empty file and closes it at the end of the block. Its presence on disk is
        // what separates this case from the previous test; its content is not looked at.
        QFile f(chm);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    sys::setHelpFile(chm);
    std::vector<QStringList> started;
    // Stands in for the real starter: it stores the program name followed by its arguments as one
    // list and returns true, so no viewer opens during the tests.
    auto previous = sys::setProgramStarter([&](const QString& program, const QStringList& args) {
        started.push_back(QStringList{program} + args);
        return true;
    });
    kxtest::ScriptedDialogs boxes;  // no box expected
    ui::Envoi_Touches(QStringLiteral("{F1}"));
    kxtest::processEvents();
    // The starter and the help file are put back before the assertion, which would leave the
    // function at once if it failed.
    sys::setProgramStarter(previous);
    sys::setHelpFile(QString());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (QStringList{QStringLiteral("xdg-open"), chm}));
    EXPECT_EQ(form.first->text(), QString());
}

TEST(SendKeys, EnterPressesTheFocusedCommandButtonInAnyWindow) {
    Form form;
    auto* button = new QPushButton(QStringLiteral("&Enregistrer"), &form.window);
    form.window.layout()->addWidget(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    KeyRecorder recorder;
    // The filter sits on the window, not on the button. A key press the button did not accept
    // would travel up to its parent and be recorded here.
    form.window.installEventFilter(&recorder);
    button->setFocus();
    kxtest::processEvents();
    ui::Envoi_Touches(QStringLiteral("{ENTER}"));
    kxtest::processEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(recorder.pressed.empty());  // the window never sees that Enter

    // A disabled button cannot have the focus; Enter in a field is the field's.
    form.first->setFocus();
    ui::Envoi_Touches(QStringLiteral("{ENTER}"));
    kxtest::processEvents();
    EXPECT_EQ(clicks, 1);
}

TEST(KeyCodes, OneCodeForEachKeyEverywhere)
{
    // One row is a key event and the three numbers expected from it. `shift` adds 1 for Shift, 2
    // for Ctrl and 4 for Alt, so all three held give 7; the keypad flag adds nothing. `code` names
    // the key and `ascii` the character: "a" and "A" share code 65 but differ in `ascii`, while
    // "é" has code 0 and is told by its character 0xe9.
    struct Case { int key; Qt::KeyboardModifiers modifiers; const char* text; int code; int shift; int ascii; };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", 65, 0, 'a'},
        {Qt::Key_A, Qt::ShiftModifier, "A", 65, 1, 'A'},
        {Qt::Key_A, Qt::ControlModifier, "", 65, 2, 1},            // Ctrl+A types control character 1
        {Qt::Key_5, Qt::NoModifier, "5", 53, 0, '5'},
        {Qt::Key_5, Qt::KeypadModifier, "5", 101, 0, '5'},         // keypad digits: 96 to 105
        {Qt::Key_0, Qt::KeypadModifier, "0", 96, 0, '0'},
        // The modifier keys themselves: their own code; the key being pressed is not yet held.
        {Qt::Key_Shift, Qt::ShiftModifier, "", 16, 0, 0},
        {Qt::Key_Control, Qt::ControlModifier, "", 17, 0, 0},
        {Qt::Key_Alt, Qt::AltModifier, "", 18, 0, 0},
        {Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, "", 16, 2, 0},
        {Qt::Key_F4, Qt::NoModifier, "", 115, 0, 0},
        {Qt::Key_F12, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, "", 123, 7, 0},
        {Qt::Key_Return, Qt::NoModifier, "\r", 13, 0, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13, 0, 13},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27, 0, 27},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", 8, 0, 8},
        {Qt::Key_Tab, Qt::NoModifier, "\t", 9, 0, 0},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", 46, 0, 0},        // Delete types nothing
        {Qt::Key_Down, Qt::NoModifier, "", 40, 0, 0},
        {Qt::Key_Space, Qt::NoModifier, " ", 32, 0, ' '},
        {Qt::Key_Eacute, Qt::NoModifier, "é", 0, 0, 0xe9},
        // Punctuation has its code: a handler that drops the keys it sets to 0 keeps them apart.
        {Qt::Key_Slash, Qt::NoModifier, "/", 191, 0, '/'},
        {Qt::Key_Period, Qt::NoModifier, ".", 190, 0, '.'},
        {Qt::Key_Comma, Qt::NoModifier, ",", 188, 0, ','},
        {Qt::Key_Minus, Qt::NoModifier, "-", 189, 0, '-'},
        {Qt::Key_Colon, Qt::ShiftModifier, ":", 186, 1, ':'},
        {Qt::Key_Apostrophe, Qt::NoModifier, "'", 222, 0, '\''},
        // The keypad's operators and decimal key: codes of their own, whatever they type.
        {Qt::Key_Slash, Qt::KeypadModifier, "/", 111, 0, '/'},
        {Qt::Key_Period, Qt::KeypadModifier, ".", 110, 0, '.'},
        {Qt::Key_Comma, Qt::KeypadModifier, ",", 110, 0, ','},
        {Qt::Key_Plus, Qt::KeypadModifier, "+", 107, 0, '+'},
        {Qt::Key_Minus, Qt::KeypadModifier, "-", 109, 0, '-'},
        {Qt::Key_Asterisk, Qt::KeypadModifier, "*", 106, 0, '*'},
    };
    for (const Case& c : cases) {
        // The event is built and passed directly, with no window or focus involved. The text goes
        // through UTF-8 because of the "é" row. Ctrl+A has an empty text and must still give 1, so
        // the character cannot be taken from the text alone.
        const QKeyEvent e(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
        // Adds the key's name to any failure in this round of the loop, since the three checks
        // print bare numbers.
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        EXPECT_EQ(ui::keyCode(e), c.code);
        EXPECT_EQ(ui::shiftState(e), c.shift);
        EXPECT_EQ(ui::keyAscii(e), c.ascii);
    }
}
