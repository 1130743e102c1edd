/*
 * Builds and drives three small message windows. Affiche_Message makes the wait window when a text
 * comes and none exists, rewrites it on later texts and unloads it on an empty one; a single
 * static pointer, which waitWindow also reads, holds it. The balloon loads itself in its
 * constructor and unloads when the mouse moves over its label. The timed message is only built by
 * its constructor: the caller sets the text and then calls Form_Load, which starts the countdown
 * and fits the window.
 */
#include "services/wait.h"

#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/error.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/workarea.h"
#include "platform/sys/log.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace services {

namespace {

// A QPointer turns null by itself when its window is destroyed, so it can be tested again after
// events have run. It is returned by reference, which lets Affiche_Message both fill and clear it.
QPointer<Fmessage>& theWaitWindow()
{
    static QPointer<Fmessage> window;
    return window;
}

void paintBackground(QWidget* w, const QColor& colour)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

QLabel* colouredLabel(QWidget* parent, const char* name, const QString& text, const QColor& colour, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

// CustomizeWindowHint with only a title leaves out the close button, so the user is not offered a
// way to close the window during the operation.
Fmessage::Fmessage(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("Fmessage"));
    setWindowTitle(QStringLiteral("Message"));
    paintBackground(this, QColor(0x40, 0x40, 0x40));
    auto* layout = new QVBoxLayout(this);
    texte_ = colouredLabel(this, "CTL_Texte", QString(), Qt::yellow, true);
    infos_ = colouredLabel(this, "CTL_Infos", QString(), Qt::white, false);
    auto* patience = colouredLabel(this, "Label2", QStringLiteral("Veuillez patienter ..."), Qt::yellow, true);
    texte_->setWordWrap(true);
    infos_->setWordWrap(true);
    layout->addWidget(texte_);
    layout->addWidget(infos_);
    layout->addWidget(patience);
    ui::moveTwips(this, 0, 0, 5400, 1500);
}

Fmessage* waitWindow() { return theWaitWindow().data(); }

void Affiche_Message(const QString& Texte, const QString& Infos)
{
    // The wait window is a courtesy: nothing it does may break the operation it brackets.
    try {
        auto& window = theWaitWindow();
        if (Texte.isEmpty()) {
            if (window)
                ui::unload(window);
            window.clear();
            return;
        }
        if (!window) {
            window = new Fmessage;
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            ui::load(window);
            centreInWorkArea(window);
        }
        window->CTL_Texte()->setText(Texte);
        window->CTL_Infos()->setText(Infos);
        // DoEvents may run a handler that calls Affiche_Message with an empty text. The local name
        // refers to the shared pointer, so the test that follows sees it null and nothing is
        // shown.
        ui::DoEvents();
        if (!window)
            return;  // closed by an event handled meanwhile
        window->show();
        window->raise();
        window->activateWindow();
        // repaint draws at once, without waiting for an event loop that the long operation may not
        // reach for a while.
        window->repaint();
    } catch (const ui::UnexpectedDialog&) {
        throw;
    } catch (const ui::Error& e) {
        // The wait window only informs: the work goes on without it.
        qCInfo(sys::lcBestEffort) << "wait window not shown:" << e.what();
    }
}

Fbulle::Fbulle(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Fbulle"));
    paintBackground(this, QColor(0xFF, 0xFF, 0xC0));
    bulle_ = new QLabel(this);
    bulle_->setObjectName(QStringLiteral("TxtBulle"));
    QFont f(QStringLiteral("Arial"));
    bulle_->setFont(f);
    QPalette p = bulle_->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    bulle_->setPalette(p);
    bulle_->setWordWrap(true);
    // Without mouse tracking, moves are reported only while a button is held, and a passing mouse
    // would not close the balloon.
    bulle_->setMouseTracking(true);
    bulle_->hide();
    bulle_->installEventFilter(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    ui::load(this);
}

bool Fbulle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bulle_ && event->type() == QEvent::MouseMove) {
        ui::unload(this);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

F_MSGTIMER::F_MSGTIMER(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("F_MSGTIMER"));
    setWindowTitle(QStringLiteral("Message"));
    paintBackground(this, QColor(0x40, 0x40, 0x40));
    message_ = new QLabel(QStringLiteral("Message"), this);
    message_->setObjectName(QStringLiteral("CTL_MESSAGE"));
    // A label draws no background of its own unless auto-fill is on; without it the blue would not
    // appear.
    message_->setAutoFillBackground(true);
    QPalette p = message_->palette();
    p.setColor(QPalette::Window, Qt::blue);
    p.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0xC0));
    message_->setPalette(p);
    message_->setFont(QFont(QStringLiteral("Arial Narrow")));
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    // The three seconds run from Form_Load, not from construction.
    timer_->setInterval(3000);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
        timer_->stop();
        ui::unload(this);
    });
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void F_MSGTIMER::Form_Load()
{
    ui::load(this);
    timer_->start();
    // The label takes the size of its current text before the window is measured from it, so the
    // text must be set before this call.
    message_->adjustSize();
    ui::moveTwips(message_, 10, 10);
    // The inner area fits the label with 10 twips all round.
    resize(message_->width() + ui::twipsToPixels(20), message_->height() + ui::twipsToPixels(20));
    // A short message still leaves the title whole.
    ui::widenToTitle(this);
}

}  // namespace services
