#include "services/G_SERV.h"

#include "platform/sys/system.h"
#include "platform/ui/app.h"
#include "platform/ui/keys.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace services {

ConversionError::ConversionError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description)
{
}

namespace {

Beeper& currentBeeper()
{
    static Beeper beeper;
    return beeper;
}

void beep()
{
    if (currentBeeper())
        currentBeeper()();
    else
        ui::Beep();
}

bool isBlankInNumber(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QLatin1Char('\t');
}

}  // namespace

Beeper setBeeper(Beeper beeper)
{
    Beeper previous = std::move(currentBeeper());
    currentBeeper() = std::move(beeper);
    return previous;
}

void Beep() { beep(); }

QChar decimalSeparator() { return sys::decimalSeparator(); }

bool Sep_Virgule() { return decimalSeparator() == QLatin1Char(','); }

double Val_Num(const QString& x)
{
    const QString trimmed = x.trimmed();
    if (trimmed.isEmpty() || std::all_of(trimmed.begin(), trimmed.end(), isBlankInNumber))
        return 0;
    // Either separator is the decimal one; blanks between digit groups are thousands separators.
    QString s;
    s.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (isBlankInNumber(c))
            continue;
        s.append(c == QLatin1Char(',') ? QLatin1Char('.') : c);
    }
    // Only a plain decimal number: an optional sign, digits, at most one separator, digits.
    int i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    int digits = 0, points = 0;
    for (; i < s.size(); ++i) {
        if (s[i].isDigit() && s[i].unicode() < 128)
            ++digits;
        else if (s[i] == QLatin1Char('.'))
            ++points;
        else
            break;
    }
    bool ok = i == s.size() && digits > 0 && points <= 1;
    double value = 0;
    if (ok)
        value = QLocale::c().toDouble(s, &ok);
    if (!ok)
        throw ConversionError(13, QStringLiteral("Incompatibilité de type"));
    if (!std::isfinite(value))
        throw ConversionError(6, QStringLiteral("Dépassement de capacité"));
    return value;
}

int Saisie_Num(int KeyAscii, int Decimales)
{
    return Saisie_Num(qobject_cast<QLineEdit*>(QApplication::focusWidget()), KeyAscii, Decimales);
}

int Saisie_Num(QLineEdit* control, int KeyAscii, int Decimales)
{
    if (KeyAscii == vbKeyReturn)
        return 0;  // moving to the next field is the caller's business
    const QChar separator = decimalSeparator();

    QString text;
    int caret = 0;
    int selected = 0;
    if (control != nullptr) {
        text = control->text();
        caret = control->hasSelectedText() ? control->selectionStart() : control->cursorPosition();
        selected = control->selectedText().size();
    }

    const bool signAllowed = caret == 0
                             && (selected != 0 || text.isEmpty()
                                 || (text[0] != QLatin1Char('+') && text[0] != QLatin1Char('-')));
    QString accepted = signAllowed ? QStringLiteral("0123456789+- ") : QStringLiteral("0123456789 ");
    if (Decimales != 0 && !text.contains(separator))
        accepted.append(separator);
    // Backspace, Ctrl+G, Ctrl+A, Ctrl+F, paste and escape; copy and cut are refused.
    for (const int control_code : {8, 7, 1, 6, 22, 27})
        accepted.append(QChar(control_code));

    if (KeyAscii > 0 && KeyAscii <= 0xFFFF && accepted.contains(QChar(KeyAscii)))
        return KeyAscii;
    beep();
    return 0;
}

bool filtreSaisieNum(QLineEdit* control, const QKeyEvent& key, int Decimales)
{
    if (ui::isKeypadDecimal(key)) {
        const QChar separator = decimalSeparator();
        if (Saisie_Num(control, separator.unicode(), Decimales) != 0 && control != nullptr)
            control->insert(QString(separator));
        return true;
    }
    const int ascii = ui::keyAscii(key);
    if (ascii == 0)
        return false;  // keys that type nothing (arrows, Delete) are not filtered
    return Saisie_Num(control, ascii, Decimales) == 0;
}

double Arrondi(double v, int Decimales)
{
    const double scale = std::pow(10.0, Decimales);
    double scaled = v * scale;
    // Rounded on the decimal value the user typed and sees, not on its binary neighbour: the
    // scaled value is taken at 15 significant digits first, so that 5,5 x 14,45 (79,474999... in
    // binary) is the half 79,475 and goes up to 79,48. Past 10^15 there is no fraction to round.
    if (std::isfinite(scaled) && std::fabs(scaled) < 1e15)
        scaled = QByteArray::number(scaled, 'g', 15).toDouble();
    const double result = std::floor(scaled + 0.5) / scale;
    if (!std::isfinite(result))
        throw ConversionError(6, QStringLiteral("Dépassement de capacité"));
    return result;
}

int Touche_Tab(int KeyCode)
{
    switch (KeyCode) {
    case vbKeyReturn:
    case vbKeyDown:
        ui::Envoi_Touches(QStringLiteral("{TAB}"));
        return 0;
    case vbKeyUp:
        ui::Envoi_Touches(QStringLiteral("+{TAB}"));
        return 0;
    default:
        return KeyCode;
    }
}

void Selection_Texte()
{
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        edit->setSelection(0, edit->text().size());
}

void Trace_Form(QWidget*, const QString&) {}

namespace {

// The handlers a text box of the program carries: select all on focus, Enter to the next field,
// and for numeric boxes the key filter.
class InputFilter final : public QObject {
public:
    InputFilter(QLineEdit* edit, bool numeric, int decimales)
        : QObject(edit), edit_(edit), numeric_(numeric), decimales_(decimales)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != edit_)
            return false;
        if (event->type() == QEvent::FocusIn) {
            // After the focus change settles (a mouse click would otherwise place the caret).
            QPointer<QLineEdit> edit = edit_;
            QTimer::singleShot(0, edit_, [edit] {
                if (edit && edit->hasFocus())
                    edit->selectAll();
            });
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ui::Envoi_Touches(QStringLiteral("{TAB}"));
            return true;
        }
        if (!numeric_)
            return false;
        return filtreSaisieNum(edit_, *key, decimales_);
    }

private:
    QLineEdit* edit_;
    bool numeric_;
    int decimales_;
};

}  // namespace

void installNumericInput(QLineEdit* control, int Decimales)
{
    control->installEventFilter(new InputFilter(control, true, Decimales));
}

void installTextInput(QLineEdit* control)
{
    control->installEventFilter(new InputFilter(control, false, 0));
}

}  // namespace services
