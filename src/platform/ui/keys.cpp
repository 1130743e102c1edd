#include "platform/ui/keys.h"

#include "platform/ui/error.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#include <map>

// Qt's own entry for key events that do not come from the window system: it gives the shortcut
// map (actions, menu accelerators) its turn first, as a real key press does. Exported by QtGui
// for its test library.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

namespace ui {

namespace {

struct NamedKey {
    int key;
    QString text;
};

const std::map<QString, NamedKey>& namedKeys() {
    static const std::map<QString, NamedKey> keys = [] {
        std::map<QString, NamedKey> k = {
            {QStringLiteral("TAB"), {Qt::Key_Tab, QStringLiteral("\t")}},
            {QStringLiteral("ENTER"), {Qt::Key_Return, QStringLiteral("\r")}},
            {QStringLiteral("ESC"), {Qt::Key_Escape, QStringLiteral("\x1b")}},
            {QStringLiteral("ESCAPE"), {Qt::Key_Escape, QStringLiteral("\x1b")}},
            {QStringLiteral("UP"), {Qt::Key_Up, {}}},
            {QStringLiteral("DOWN"), {Qt::Key_Down, {}}},
            {QStringLiteral("LEFT"), {Qt::Key_Left, {}}},
            {QStringLiteral("RIGHT"), {Qt::Key_Right, {}}},
            {QStringLiteral("HOME"), {Qt::Key_Home, {}}},
            {QStringLiteral("END"), {Qt::Key_End, {}}},
            {QStringLiteral("PGUP"), {Qt::Key_PageUp, {}}},
            {QStringLiteral("PGDN"), {Qt::Key_PageDown, {}}},
            {QStringLiteral("INSERT"), {Qt::Key_Insert, {}}},
            {QStringLiteral("INS"), {Qt::Key_Insert, {}}},
            {QStringLiteral("DELETE"), {Qt::Key_Delete, QStringLiteral("\x7f")}},
            {QStringLiteral("DEL"), {Qt::Key_Delete, QStringLiteral("\x7f")}},
            {QStringLiteral("BACKSPACE"), {Qt::Key_Backspace, QStringLiteral("\b")}},
            {QStringLiteral("BS"), {Qt::Key_Backspace, QStringLiteral("\b")}},
            {QStringLiteral("BKSP"), {Qt::Key_Backspace, QStringLiteral("\b")}},
            {QStringLiteral("BREAK"), {Qt::Key_Pause, {}}},
            {QStringLiteral("CAPSLOCK"), {Qt::Key_CapsLock, {}}},
            {QStringLiteral("NUMLOCK"), {Qt::Key_NumLock, {}}},
            {QStringLiteral("SCROLLLOCK"), {Qt::Key_ScrollLock, {}}},
            {QStringLiteral("PRTSC"), {Qt::Key_Print, {}}},
            {QStringLiteral("HELP"), {Qt::Key_Help, {}}},
            {QStringLiteral("ADD"), {Qt::Key_Plus, QStringLiteral("+")}},
            {QStringLiteral("SUBTRACT"), {Qt::Key_Minus, QStringLiteral("-")}},
            {QStringLiteral("MULTIPLY"), {Qt::Key_Asterisk, QStringLiteral("*")}},
            {QStringLiteral("DIVIDE"), {Qt::Key_Slash, QStringLiteral("/")}},
        };
        for (int n = 1; n <= 16; ++n)
            k[QStringLiteral("F%1").arg(n)] = NamedKey{Qt::Key_F1 + n - 1, {}};
        return k;
    }();
    return keys;
}

Error notationError(const QString& keys, const QString& why) {
    return Error(QStringLiteral("Touches non reconnues « %1 » : %2").arg(keys, why));
}

// The stroke of one plain character.
KeyStroke charStroke(QChar c) {
    KeyStroke s;
    if (c == u'\n' || c == u'\r') {
        s.key = Qt::Key_Return;
        s.text = QStringLiteral("\r");
        return s;
    }
    if (c == u'\t') {
        s.key = Qt::Key_Tab;
        s.text = QStringLiteral("\t");
        return s;
    }
    s.key = c.toUpper().unicode();
    s.text = QString(c);
    if (c.isLetter() && c.isUpper())
        s.modifiers = Qt::ShiftModifier;
    return s;
}

// Applies held modifiers to a stroke, as the keyboard would: Shift+Tab is Backtab, Shift on a
// letter types the capital, Ctrl on a letter types its control code, Alt types nothing.
KeyStroke withModifiers(KeyStroke s, Qt::KeyboardModifiers mods) {
    if (mods == Qt::NoModifier)
        return s;
    s.modifiers |= mods;
    if (mods & Qt::ShiftModifier) {
        if (s.key == Qt::Key_Tab)
            s.key = Qt::Key_Backtab;
        else if (s.text.size() == 1 && s.text[0].isLetter())
            s.text = s.text.toUpper();
    }
    if (mods & Qt::ControlModifier) {
        if (s.key >= Qt::Key_A && s.key <= Qt::Key_Z)
            s.text = QString(QChar(s.key - Qt::Key_A + 1));
        else if (s.key != Qt::Key_Return && s.key != Qt::Key_Escape && s.key != Qt::Key_Backspace)
            s.text.clear();
    }
    if (mods & Qt::AltModifier)
        s.text.clear();
    return s;
}

class Parser {
public:
    explicit Parser(const QString& keys) : keys_(keys) {}

    std::vector<KeyStroke> parse() {
        std::vector<KeyStroke> out;
        parseSequence(out, Qt::NoModifier, false);
        if (pos_ < keys_.size())
            throw notationError(keys_, QStringLiteral("parenthèse fermante sans ouvrante"));
        return out;
    }

private:
    // Parses until the end, or the closing parenthesis of a group.
    void parseSequence(std::vector<KeyStroke>& out, Qt::KeyboardModifiers groupMods, bool inGroup) {
        Qt::KeyboardModifiers held = Qt::NoModifier;
        while (pos_ < keys_.size()) {
            const QChar c = keys_[pos_];
            if (c == u')') {
                if (!inGroup)
                    throw notationError(keys_, QStringLiteral("parenthèse fermante sans ouvrante"));
                if (held != Qt::NoModifier)
                    emitModifiersAlone(out, groupMods | held);
                return;
            }
            ++pos_;
            if (c == u'+') {
                held |= Qt::ShiftModifier;
                continue;
            }
            if (c == u'^') {
                held |= Qt::ControlModifier;
                continue;
            }
            if (c == u'%') {
                held |= Qt::AltModifier;
                continue;
            }
            const Qt::KeyboardModifiers mods = groupMods | held;
            held = Qt::NoModifier;
            if (c == u'(') {
                parseSequence(out, mods, true);
                if (pos_ >= keys_.size() || keys_[pos_] != u')')
                    throw notationError(keys_, QStringLiteral("parenthèse non fermée"));
                ++pos_;
                continue;
            }
            if (c == u'{') {
                parseBrace(out, mods);
                continue;
            }
            if (c == u'}')
                throw notationError(keys_, QStringLiteral("accolade fermante sans ouvrante"));
            if (c == u'~') {
                out.push_back(namedStroke(namedKeys().at(QStringLiteral("ENTER")), mods));
                continue;
            }
            out.push_back(withModifiers(charStroke(c), mods));
        }
        if (inGroup)
            throw notationError(keys_, QStringLiteral("parenthèse non fermée"));
        if (held != Qt::NoModifier)
            emitModifiersAlone(out, groupMods | held);
    }

    // A modifier with no key after it ("%" alone) presses that modifier key by itself.
    static void emitModifiersAlone(std::vector<KeyStroke>& out, Qt::KeyboardModifiers mods) {
        KeyStroke s;
        s.modifiers = mods;
        s.key = (mods & Qt::AltModifier)       ? Qt::Key_Alt
                : (mods & Qt::ControlModifier) ? Qt::Key_Control
                                               : Qt::Key_Shift;
        out.push_back(s);
    }

    static KeyStroke namedStroke(const NamedKey& named, Qt::KeyboardModifiers mods) {
        KeyStroke s;
        s.key = named.key;
        s.text = named.text;
        return withModifiers(s, mods);
    }

    void parseBrace(std::vector<KeyStroke>& out, Qt::KeyboardModifiers mods) {
        // "{}}" and "{{}" name the braces themselves: the first character after "{" always
        // belongs to the name.
        const qsizetype start = pos_;
        if (start >= keys_.size())
            throw notationError(keys_, QStringLiteral("accolade non fermée"));
        const qsizetype close = keys_.indexOf(u'}', start + 1);
        if (close < 0)
            throw notationError(keys_, QStringLiteral("accolade non fermée"));
        const QString inside = keys_.mid(start, close - start);
        pos_ = close + 1;

        QString name = inside;
        int count = 1;
        const qsizetype blank = inside.lastIndexOf(u' ');
        if (blank > 0) {
            bool ok = false;
            const QString countText = inside.mid(blank + 1);
            count = countText.toInt(&ok);
            if (!ok || count < 0 || countText.startsWith(u'+') || countText.startsWith(u'-'))
                throw notationError(keys_, QStringLiteral("nombre de répétitions invalide"));
            name = inside.left(blank);
        }
        KeyStroke stroke;
        if (name.size() == 1) {
            stroke = withModifiers(charStroke(name[0]), mods);
        } else {
            const auto it = namedKeys().find(name.toUpper());
            if (it == namedKeys().end())
                throw notationError(keys_, QStringLiteral("touche inconnue {%1}").arg(name));
            stroke = namedStroke(it->second, mods);
        }
        for (int i = 0; i < count; ++i)
            out.push_back(stroke);
    }

    const QString& keys_;
    qsizetype pos_ = 0;
};

// Keys go through this object's event queue, one posted event per stroke, so that each one is
// delivered after the handler that sent it has returned, in order, to the widget that has the
// focus when its turn comes.
class KeyStrokeEvent final : public QEvent {
public:
    static QEvent::Type eventType() {
        static const int type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(type);
    }
    explicit KeyStrokeEvent(const KeyStroke& stroke) : QEvent(eventType()), stroke(stroke) {}
    KeyStroke stroke;
};

// Keys sent while none of the program's windows can take them (the start-up sends F1 before the
// main window shows) wait, in order, for a window of the program to get the focus.
class KeyDispatcher final : public QObject {
public:
    KeyDispatcher() {
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
                if (window != nullptr && !waiting_.empty())
                    QCoreApplication::postEvent(this, new QEvent(flushEventType()));
                if (!held_.empty())
                    QCoreApplication::postEvent(this, new QEvent(releaseEventType()));
            });
        }
    }

    // Keys held until no modal box or dialog is up (the help owed at start-up must reach the
    // program's window, not a box that happens to be open then).
    void holdUntilFree(const std::vector<KeyStroke>& strokes) {
        if (strokes.empty())
            return;
        held_.insert(held_.end(), strokes.begin(), strokes.end());
        QCoreApplication::postEvent(this, new QEvent(releaseEventType()));
    }

    bool event(QEvent* e) override {
        if (e->type() == releaseEventType()) {
            // Checked when the focus moves to another window (a box closing) and once after the
            // sending; a box opened meanwhile holds the keys until the next move.
            if (held_.empty() || QApplication::activeModalWidget() != nullptr || keyTarget() == nullptr)
                return true;
            std::vector<KeyStroke> strokes;
            strokes.swap(held_);
            for (const KeyStroke& stroke : strokes)
                post(stroke);
            return true;
        }
        if (e->type() == flushEventType()) {
            // Sent again, in order, behind nothing but themselves.
            std::vector<KeyStroke> strokes;
            strokes.swap(waiting_);
            for (const KeyStroke& stroke : strokes)
                post(stroke);
            return true;
        }
        if (e->type() != KeyStrokeEvent::eventType())
            return QObject::event(e);
        if (inFlight_ > 0)
            --inFlight_;
        const KeyStroke& stroke = static_cast<KeyStrokeEvent*>(e)->stroke;
        if (!waiting_.empty() || (stroke.key != Qt::Key_Print && keyTarget() == nullptr))
            waiting_.push_back(stroke);
        else
            deliver(stroke);
        return true;
    }

    void post(const KeyStroke& stroke) {
        ++inFlight_;
        QCoreApplication::postEvent(this, new KeyStrokeEvent(stroke));
    }

    bool pending() const { return inFlight_ > 0 || !waiting_.empty() || !held_.empty(); }

    void discard() {
        inFlight_ = 0;
        waiting_.clear();
        held_.clear();
        QCoreApplication::removePostedEvents(this, releaseEventType());
        QCoreApplication::removePostedEvents(this, KeyStrokeEvent::eventType());
        QCoreApplication::removePostedEvents(this, flushEventType());
    }

private:
    // The widget a real key press would reach now: a keyboard grab, an open popup (a list
    // combo's list), the focus widget, else the active window.
    static QWidget* keyTarget() {
        if (QWidget* grabber = QWidget::keyboardGrabber())
            return grabber;
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
        if (QWidget* focus = QApplication::focusWidget())
            return focus;
        return QApplication::activeWindow();
    }

    static void deliver(const KeyStroke& stroke) {
        if (stroke.key == Qt::Key_Print) {
            // The screen (the active window) is copied to the clipboard.
            QWidget* window = QApplication::activeWindow();
            if (window != nullptr && QGuiApplication::clipboard() != nullptr)
                QGuiApplication::clipboard()->setPixmap(window->grab());
            return;
        }
        QWidget* target = keyTarget();
        if (target == nullptr)
            return;
        QPointer<QWidget> guard(target);
        QKeyEvent press(QEvent::KeyPress, stroke.key, stroke.modifiers, stroke.text);
        if (!qt_sendShortcutOverrideEvent(target, press.timestamp(), stroke.key, stroke.modifiers,
                                          stroke.text, false, 1)) {
            if (guard.isNull())
                return;
            QCoreApplication::sendEvent(target, &press);
        }
        // The release goes where the focus is after the press (a Tab has moved it).
        QWidget* after = keyTarget();
        if (after == nullptr)
            return;
        QKeyEvent release(QEvent::KeyRelease, stroke.key, stroke.modifiers, stroke.text);
        QCoreApplication::sendEvent(after, &release);
    }

    static QEvent::Type flushEventType() {
        static const int type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(type);
    }

    static QEvent::Type releaseEventType() {
        static const int type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(type);
    }

    std::vector<KeyStroke> waiting_;
    std::vector<KeyStroke> held_;
    int inFlight_ = 0;  // strokes posted and not handled yet
};

QPointer<KeyDispatcher>& dispatcherInstance() {
    static QPointer<KeyDispatcher> instance;
    return instance;
}

KeysObserver& keysObserver() {
    static KeysObserver observer;
    return observer;
}

KeyDispatcher* dispatcher() {
    QPointer<KeyDispatcher>& instance = dispatcherInstance();
    if (instance.isNull()) {
        instance = new KeyDispatcher;
        // Dies with the application object, so that no stroke outlives it.
        instance->setParent(QCoreApplication::instance());
    }
    return instance.data();
}

// Enter on the command button that has the focus presses it. Qt presses a focused button on
// Enter only in dialogs and only for buttons marked as possible defaults; the program's users
// expect it of every button, in every window.
class EnterOnButtonFilter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                auto* button = qobject_cast<QPushButton*>(watched);
                if (button != nullptr && button == QApplication::focusWidget() && button->isEnabled()
                    && button->isVisible()) {
                    if (!key->isAutoRepeat())
                        button->click();
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void installEnterPressesButtons() {
    static QPointer<EnterOnButtonFilter> filter;
    if (!filter.isNull() || QCoreApplication::instance() == nullptr)
        return;
    filter = new EnterOnButtonFilter;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

std::vector<KeyStroke> parseKeys(const QString& keys) { return Parser(keys).parse(); }

void postKeys(const std::vector<KeyStroke>& strokes) {
    if (QCoreApplication::instance() == nullptr)
        throw Error(QStringLiteral("Envoi de touches impossible : l'application n'est pas démarrée."));
    KeyDispatcher* target = dispatcher();
    for (const KeyStroke& stroke : strokes)
        target->post(stroke);
}

void Envoi_Touches(const QString& keys, bool /*wait*/) {
    const std::vector<KeyStroke> strokes = parseKeys(keys);
    if (keysObserver())
        keysObserver()(keys);
    postKeys(strokes);
}

void sendKeysWhenFree(const QString& keys) {
    const std::vector<KeyStroke> strokes = parseKeys(keys);
    if (keysObserver())
        keysObserver()(keys);
    if (QCoreApplication::instance() == nullptr)
        throw Error(QStringLiteral("Envoi de touches impossible : l'application n'est pas démarrée."));
    dispatcher()->holdUntilFree(strokes);
}

void postKeysWhenFree(const std::vector<KeyStroke>& strokes) {
    if (QCoreApplication::instance() == nullptr)
        throw Error(QStringLiteral("Envoi de touches impossible : l'application n'est pas démarrée."));
    dispatcher()->holdUntilFree(strokes);
}

bool keysPending() {
    KeyDispatcher* d = dispatcherInstance().data();
    return d != nullptr && d->pending();
}

void discardPendingKeys() {
    if (KeyDispatcher* d = dispatcherInstance().data())
        d->discard();
}

KeysObserver setKeysObserver(KeysObserver observer) {
    KeysObserver previous = std::move(keysObserver());
    keysObserver() = std::move(observer);
    return previous;
}

// ---- Key codes of key events ---------------------------------------------------------------

int shiftState(const QKeyEvent& e)
{
    int s = 0;
    if (e.modifiers() & Qt::ShiftModifier) s |= 1;
    if (e.modifiers() & Qt::ControlModifier) s |= 2;
    if (e.modifiers() & Qt::AltModifier) s |= 4;
    return s;
}

int keyCode(const QKeyEvent& e)
{
    const int k = e.key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 65 + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (e.modifiers() & Qt::KeypadModifier) ? 96 + (k - Qt::Key_0) : 48 + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    if (e.modifiers() & Qt::KeypadModifier) {
        // The keypad's operators and its decimal key have codes of their own.
        switch (k) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: case Qt::Key_Comma: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // The punctuation keys of the main keyboard, by the character they type.
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: case Qt::Key_Less: return 188;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 189;
    case Qt::Key_Period: case Qt::Key_Greater: return 190;
    case Qt::Key_Slash: case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 222;
    default: return 0;
    }
}

int keyAscii(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0;
    default: break;
    }
    if (e.modifiers() & Qt::ControlModifier) {
        // Not every platform fills the text of Ctrl+letter.
        if (e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
            return 1 + (e.key() - Qt::Key_A);
        return 0;
    }
    const QString text = e.text();
    if (text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 127)
        return 0;
    return text.at(0).unicode();
}

bool isKeypadDecimal(const QKeyEvent& e)
{
    return (e.modifiers() & Qt::KeypadModifier) != 0 && (e.key() == Qt::Key_Period || e.key() == Qt::Key_Comma);
}

}  // namespace ui
