// Input and number routines shared by every working window: the key filter of numeric text boxes,
// the reading of a typed number whatever its decimal separator, rounding, the larger and smaller
// of two values, Enter and arrow keys moving between fields, the selection of a text box's whole
// text when it gets the focus, and the windows' activation hook.
//
// The workstation's decimal separator comes from the system locale (LC_ALL, else LC_NUMERIC, else
// LANG, as the C library takes them). A locale that says nothing about numbers (none set, "C",
// "POSIX", or a name Qt does not know) gives the French form, a comma: the program is French.
// It is read anew at every call, so a change of the setting takes effect at the next key press.
//
// The data-source and bound-control housekeeping (Dirty, Init_Data, Libere_RowSource,
// Init_Separateur) lives with the grid tools (services/grids/data_routines.h).
#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace services {

// A text that is not a number, or a value too large for its result: the caller's error handler
// reports the description ("Incompatibilité de type", "Dépassement de capacité").
class ConversionError : public std::runtime_error {
public:
    ConversionError(int number, const QString& description);
    int number() const { return number_; }
    QString description() const { return description_; }

private:
    int number_;
    QString description_;
};

// The workstation's decimal separator ("," or ".") and whether it is a comma.
QChar decimalSeparator();
bool Sep_Virgule();

// A typed number: either separator is taken as the decimal separator, blanks and no-break spaces
// between digit groups are thousands separators, a sign may lead. A blank text gives 0; anything
// else that is not a number raises ConversionError 13. The text itself is not changed.
double Val_Num(const QString& x);

// Numeric key filter for the key-press handler of a numeric text box: KeyAscii is the character
// code of the key; the result is the code to keep, or 0 to drop the key (a refused key beeps,
// Enter is dropped silently). Decimales 0 refuses the decimal separator; any other value allows
// one separator in the text. The text box is the screen's active control (the focus widget).
int Saisie_Num(int KeyAscii, int Decimales = 1);

// The same filter on a given text box (the active control of the screen is this one).
int Saisie_Num(QLineEdit* control, int KeyAscii, int Decimales = 1);

// The filter of a numeric text box on a key-press event: true when the event is to be dropped.
// Keys that type nothing (arrows, Delete) pass. The numeric keypad's decimal key stands for the
// workstation's decimal separator whatever it prints: the separator is typed into the box (when
// Saisie_Num takes it) and the key itself is dropped. A point of the main keyboard is filtered as
// it is, and refused with a beep where the separator is a comma.
bool filtreSaisieNum(QLineEdit* control, const QKeyEvent& key, int Decimales = 1);

// Round half up to Decimales decimals: floor(v x 10^n + 0.5) / 10^n, v x 10^n being taken at its
// 15-significant-digit decimal value so that binary noise does not decide a half (-2.5 gives -2,
// 1.005 to two decimals gives 1.01, 5.5 x 14.45 gives 79.48). A result that is not finite raises
// ConversionError 6.
double Arrondi(double v, int Decimales);

// The larger and the smaller of two values: Maxi gives the second when the first is less than or
// equal to it, Mini the first in that case.
template <typename A, typename B>
auto Maxi(const A& a, const B& b) { return a <= b ? b : a; }
template <typename A, typename B>
auto Mini(const A& a, const B& b) { return a <= b ? a : b; }

// Key codes as the key handlers of the program name them.
enum KeyCode : int {
    vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyEscape = 27, vbKeyUp = 38, vbKeyDown = 40,
    vbKeyF1 = 112, vbKeyF4 = 115, vbKeyF10 = 121, vbKeyF11 = 122, vbKeyF12 = 123,
};
// The key codes of a key event are given by ui::keyCode, ui::shiftState and ui::keyAscii
// (platform/ui/keys.h), the same for the windows and the grids.

// Key-release handler of a field: Enter and Down send "{TAB}", Up sends "+{TAB}", and the key is
// dropped (0); any other key code comes back unchanged and nothing is sent.
int Touche_Tab(int KeyCode);

// Selects the whole text of the screen's active control when it is a text box.
void Selection_Texte();

// The activation hook of the working windows: performs nothing.
void Trace_Form(QWidget* Feuille, const QString& base);

// Wires a numeric text box as the program's windows do: every key press goes through
// Saisie_Num (with Decimales), the whole text is selected when it gets the focus, and Enter moves
// to the next field.
void installNumericInput(QLineEdit* control, int Decimales = 1);
// Wires a text box: the whole text selected on focus, Enter moving to the next field.
void installTextInput(QLineEdit* control);

// The beep of a refused key; tests replace it to count beeps. An empty function restores the
// workstation's bell. Returns the previous one.
using Beeper = std::function<void()>;
Beeper setBeeper(Beeper beeper);
// A beep of the program through that same beeper (a refused entry, a refused level).
void Beep();

}  // namespace services
