// Keystrokes the program sends to its own windows, in the usual key notation:
//  - plain characters stand for themselves; "~" is Enter;
//  - braces name a key, in any case: {TAB} {ENTER} {ESC} {F1}..{F16} {UP} {DOWN} {LEFT} {RIGHT}
//    {HOME} {END} {PGUP} {PGDN} {INSERT}/{INS} {DELETE}/{DEL} {BACKSPACE}/{BS}/{BKSP} {BREAK}
//    {CAPSLOCK} {NUMLOCK} {SCROLLLOCK} {PRTSC} {HELP} {ADD} {SUBTRACT} {MULTIPLY} {DIVIDE};
//    a brace holding one character sends that character ({+} {^} {%} {~} {(} {)} {{} {}});
//    a count after a blank repeats the key ({LEFT 3}, {x 10});
//  - "+" Shift, "^" Ctrl and "%" Alt hold for the next key, or for a group in parentheses
//    ("+(ab)").
// Keys are delivered after the calling handler has returned to the event loop, one after the
// other, each where a key pressed at that moment would go: an open list (a list combo's list
// after "{F4}"), else the widget that has the focus (so "{TAB}x" types x into the next field);
// shortcuts and menu accelerators get their turn first, as with a real key press. "{PRTSC}"
// copies the active window to the clipboard. Keys cannot reach other programs.
#pragma once

#include <QString>
#include <Qt>

class QKeyEvent;

#include <functional>
#include <vector>

namespace ui {

struct KeyStroke {
    int key = 0;                                        // Qt::Key
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;                                       // the text the key types, if any
    bool operator==(const KeyStroke&) const = default;
};

// Parses the notation; throws ui::Error naming the text on a malformed one (unknown key name,
// unbalanced braces or parentheses, a count that is not a number).
std::vector<KeyStroke> parseKeys(const QString& keys);

// Queues the keystrokes for delivery (see above); returns at once.
void postKeys(const std::vector<KeyStroke>& strokes);

// Sends Keys (the notation above). The wait flag has no effect: the call returns as soon as the
// keys are queued. Keys sent while no window of the program has the focus wait for one.
void Envoi_Touches(const QString& keys, bool wait = false);

// Sends Keys like Envoi_Touches, but only once no modal box or dialog of the program is up and
// a window of the program has the focus: keys meant for a window never go to a box that happens
// to be open when they are sent.
void sendKeysWhenFree(const QString& keys);

// The same for keystrokes already parsed (a caller that leaves some keys out).
void postKeysWhenFree(const std::vector<KeyStroke>& strokes);

// True while keys sent are not all delivered (queued, held for a box or waiting for a focus).
bool keysPending();

// Drops the keys queued or waiting and not yet delivered (tests end with it, so that keys sent by
// one test never reach the windows of the next).
void discardPendingKeys();

// Enter (either key) on a command button that has the focus presses it, in every window, as a
// click or the space bar does; the button's window then never sees that Enter. Installed once
// for the whole program (installProgramRuntime; the test application does it too).
void installEnterPressesButtons();

// Tests see the texts passed to Envoi_Touches (the keys are still sent). Returns the previous
// observer; an empty function removes it.
using KeysObserver = std::function<void(const QString& keys)>;
KeysObserver setKeysObserver(KeysObserver observer);

// The key codes of a key event, the same for every window and every grid (what KeyDown and KeyUp
// handlers receive): letters and digits their character code ('A' 65, '0' 48), keypad digits 96 to
// 105, F1 to F24 112 onwards, Backspace 8, Tab 9, Enter 13, Shift 16, Ctrl 17, Alt 18, Escape 27,
// Space 32, Page Up/Down 33/34, End 35, Home 36, arrows 37 to 40, Insert 45, Delete 46, the keypad's
// * + - . / 106, 107, 109, 110, 111, the punctuation keys by the character they type (; 186, = 187,
// , 188, - 189, . 190, / 191, ` 192, [ 219, \ 220, ] 221, ' 222); 0 when the key has no code (a
// letter with an accent, a key the keyboard names alone). A handler that drops a key sets its code
// to 0: a key that came with 0 was not dropped by it.
int keyCode(const QKeyEvent& event);
// The shift state of a key event: Shift 1, Ctrl 2, Alt 4, added together.
int shiftState(const QKeyEvent& event);
// The character code a key types (what KeyAscii receives): its text's first character, Enter 13,
// Backspace 8, Escape 27, Ctrl+letter 1-26; 0 for keys that type nothing (arrows, function keys,
// Tab, Delete).
int keyAscii(const QKeyEvent& event);
// Whether a key event is the numeric keypad's decimal key (a point or a comma on the keypad,
// whatever the keyboard layout prints on it).
bool isKeypadDecimal(const QKeyEvent& event);

}  // namespace ui
