// Three small windows that show a text and take no input: the wait window Fmessage (shown and
// closed through Affiche_Message around a long operation), the balloon Fbulle (a description
// beside a list of the composition, closed as soon as the mouse passes over its text) and the
// timed message F_MSGTIMER (closes itself after three seconds). None is translated.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace services {

// The wait window: caption "Message", dark grey; the message line CTL_Texte (bold yellow), a
// second line CTL_Infos (white) and "Veuillez patienter ..." (Label2, bold yellow). One instance,
// made by the first Affiche_Message with a text; callers may write CTL_Texte and CTL_Infos
// directly while it shows (the mail listing writes its progress there).
class Fmessage : public QWidget {
    Q_OBJECT
public:
    explicit Fmessage(QWidget* parent = nullptr);
    QLabel* CTL_Texte() const { return texte_; }
    QLabel* CTL_Infos() const { return infos_; }

private:
    QLabel* texte_;
    QLabel* infos_;
};

// The loaded wait window, or null.
Fmessage* waitWindow();

// A text shows the wait window with it as the message line and Infos as the second line (an
// empty second line when none is given), in front and painted at once; an empty text closes it.
// Never raises an error to its caller.
void Affiche_Message(const QString& Texte, const QString& Infos = QString());

// The balloon: no caption, light yellow, one label TxtBulle (black Arial, hidden until the caller
// shows it). The caller sets the label, places and sizes the balloon and shows it modeless; a
// mouse move over the label unloads it.
class Fbulle : public QWidget {
    Q_OBJECT
public:
    explicit Fbulle(QWidget* parent = nullptr);
    QLabel* TxtBulle() const { return bulle_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* bulle_;
};

// The timed message: caption "Message", dark grey, the label CTL_MESSAGE ("Message" until a
// caller changes it, light yellow Arial Narrow on blue, 10 twips from the edges) and the timer
// Timer1 (3,000 ms) that unloads the window. The window fits itself around its label.
class F_MSGTIMER : public QWidget {
    Q_OBJECT
public:
    explicit F_MSGTIMER(QWidget* parent = nullptr);
    QLabel* CTL_MESSAGE() const { return message_; }
    QTimer* Timer1() const { return timer_; }

    // The load handler: starts the timer, places the label and fits the window to it. Call after
    // setting the message.
    void Form_Load();

private:
    QLabel* message_;
    QTimer* timer_;
};

}  // namespace services
