/*
 * Shows a modal calendar and writes the picked date into the control that had the focus when the
 * dialog was built. The base constructor takes that target before the dialog is shown; each
 * derived constructor then fixes its size and calls takeTargetAndPlace, which needs the final size
 * to work out the position. A click or Enter leads to chooseDate, Escape to reject, and both end
 * in done, which clears the shared request flag and unloads the dialog.
 */
#include "services/grids/F_CALENDAR.h"

#include "platform/sys/dates.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "app/APPLIDEV.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace services {

CALENDRIER& calendrier()
{
    static CALENDRIER state;
    return state;
}

namespace {

// The grid a focused part (its viewport, an open cell editor) belongs to.
ui::BoundGrid* gridOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* g = qobject_cast<ui::BoundGrid*>(p))
            return g;
    return nullptr;
}

// An open cell editor resolves to its grid, because chooseDate writes through the grid's active
// cell and not into the editor. Null when nothing has the focus; the picker is then centred on the
// screen and writes nothing.
QWidget* activeControl()
{
    QWidget* window = QApplication::activeWindow();
    QWidget* focus = window ? window->focusWidget() : QApplication::focusWidget();
    if (!focus)
        return nullptr;
    if (ui::BoundGrid* g = gridOf(focus))
        return g;
    return focus;
}

void showMonthView(QWidget* parent)
{
    auto* picker = new F_CALENDAR2(parent);
    if (!picker->loadedOk()) {
        // Nothing opens; the request flag must not stay set, or the field's own date check would
        // stay silent from now on.
        calendrier().Fl_Calendrier = false;
        ui::unload(picker);
        return;
    }
    picker->exec();
}

}  // namespace

DatePicker::DatePicker(QWidget* parent, const QString& name) : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(QString());
    setModal(true);
    CAL = new QCalendarWidget(this);
    CAL->setObjectName(QStringLiteral("CAL"));
    CAL->installEventFilter(this);
    // The calendar's inner widgets take the key presses themselves, so each needs the filter for
    // Escape to be seen wherever the focus is.
    for (QWidget* w : CAL->findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(CAL, &QCalendarWidget::clicked, this, &DatePicker::chooseDate);
    connect(CAL, &QCalendarWidget::activated, this, &DatePicker::chooseDate);
    // Must be read before the dialog shows, since showing it moves the focus away from the field.
    target_ = activeControl();
    ui::load(this);
}

void DatePicker::takeTargetAndPlace()
{
    const int pw = ui::widthTwips(this);
    const int ph = ui::heightTwips(this);
    QWidget* window = target_ ? target_->window() : QApplication::activeWindow();
    if (!target_ || !window) {
        ui::moveTwips(this, (ui::screenWidthTwips() - pw) / 2, (ui::screenHeightTwips() - ph) / 2);
        return;
    }
    if (qobject_cast<ui::BoundGrid*>(target_)) {
        // Centred on the window's size, measured from the screen's top-left corner.
        ui::moveTwips(this, (ui::widthTwips(window) - pw) / 2, (ui::heightTwips(window) - ph) / 2);
        return;
    }
    // Starts at the field's right edge and adds the offset of each parent up to the window. A
    // field at 1000, 1500 wide, in a frame at 200 of a window at 3000 gives x = 5700.
    int x = ui::leftTwips(target_) + ui::widthTwips(target_);
    int y = ui::topTwips(target_);
    for (QWidget* c = target_->parentWidget(); c; c = c->parentWidget()) {
        x += ui::leftTwips(c);
        y += ui::topTwips(c);
        if (c == window)
            break;
    }
    // Too low for the screen, the picker is raised until its bottom meets the field's bottom: with
    // y 10000, height 3555, a field 300 high and a screen of 12000, y becomes 6745.
    if (ph + y > ui::screenHeightTwips())
        y = y - ph + ui::heightTwips(target_);
    // x is the field's right edge here, so taking off both widths puts the picker's right edge
    // against the field's left edge.
    if (pw + x > ui::screenWidthTwips())
        x = x - pw - ui::widthTwips(target_);
    ui::moveTwips(this, x, y);
}

void DatePicker::chooseDate(const QDate& date)
{
    // target_ is a QPointer: if the control has been destroyed meanwhile, each cast gives null,
    // nothing is written and the dialog still closes.
    if (auto* grid = qobject_cast<ui::BoundGrid*>(target_.data())) {
        grid->setRow(grid->ActiveRow());
        grid->setCol(grid->ActiveCol());
        grid->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
    } else if (auto* edit = qobject_cast<QDateEdit*>(target_.data())) {
        edit->setDate(date);
    } else if (auto* line = qobject_cast<QLineEdit*>(target_.data())) {
        line->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
        // A picked date is input like a typed one: the record gets it when written.
        if (auto* bound = dynamic_cast<ui::BoundControl*>(line))
            bound->setDataChanged(true);
    }
    accept();
}

void DatePicker::done(int result)
{
    QDialog::done(result);
    // Accepting and rejecting both come through here, so the flag is cleared whether or not a date
    // was chosen.
    calendrier().Fl_Calendrier = false;
    if (ui::isLoaded(this))
        ui::unload(this);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

F_CALENDAR::F_CALENDAR(QWidget* parent) : DatePicker(parent, QStringLiteral("F_CALENDAR"))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ui::twipsToPixels(4035), ui::twipsToPixels(3555));
    ui::moveTwips(CAL, 30, 30, 3975, 3495);
    takeTargetAndPlace();
}

void F_CALENDAR::showEvent(QShowEvent* event)
{
    DatePicker::showEvent(event);
    CAL->setSelectedDate(QDate::currentDate());
}

F_CALENDAR2::F_CALENDAR2(QWidget* parent) : DatePicker(parent, QStringLiteral("F_CALENDAR2"))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    CAL->adjustSize();
    ui::moveTwips(CAL, 5, 5);
    setFixedSize(CAL->width() + ui::twipsToPixels(10), CAL->height() + ui::twipsToPixels(10));
    // A grid or an empty field leaves initial_ invalid and the view opens on today; a text that
    // readDate refuses clears loadedOk_, and showMonthView then drops the picker.
    if (target_ && !qobject_cast<ui::BoundGrid*>(target_.data())) {
        QString text;
        if (auto* line = qobject_cast<QLineEdit*>(target_.data()))
            text = line->text();
        else if (auto* edit = qobject_cast<QDateEdit*>(target_.data()))
            text = edit->date().toString(QStringLiteral("dd/MM/yyyy"));
        if (!text.trimmed().isEmpty()) {
            const auto d = sys::readDate(text);
            if (d)
                initial_ = *d;
            else
                loadedOk_ = false;
        }
    }
    takeTargetAndPlace();
}

void F_CALENDAR2::showEvent(QShowEvent* event)
{
    DatePicker::showEvent(event);
    CAL->setSelectedDate(QDate::currentDate());
    if (initial_.isValid())
        CAL->setSelectedDate(initial_);
}

// ---------------------------------------------------------------------------------------------

void Affiche_Calendrier()
{
    QWidget* parent = QApplication::activeWindow();
    if (app::applidev().Gl_Calendrier != 0) {
        showMonthView(parent);
        return;
    }
    // If building or running F_CALENDAR throws, the month view takes its place.
    try {
        auto* picker = new F_CALENDAR(parent);
        picker->exec();
    } catch (...) {
        showMonthView(parent);
    }
}

}  // namespace services
