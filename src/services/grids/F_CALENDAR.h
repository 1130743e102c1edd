// The date pickers: F4 in a date field or a date grid asks for one through Affiche_Calendrier;
// the picker opens beside the field (centred for a grid), and the chosen date lands in the field,
// or in the grid's active cell as dd/mm/yyyy. Escape closes it without writing.
//
// F_CALENDAR opens on today's date; F_CALENDAR2 (the month view) on the date the field holds.
// The suite setting CALENDRIER chooses between them (Gl_Calendrier: 0 F_CALENDAR, else
// F_CALENDAR2).
#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>

class QCalendarWidget;

namespace services {

// The request flag: a date field sets it before it asks for a picker, so its own focus-lost check
// stays silent while the focus moves to the picker; the picker clears it when it closes, and
// Affiche_Calendrier clears it when no picker could open.
struct CALENDRIER {
    bool Fl_Calendrier = false;
};
CALENDRIER& calendrier();

// Shows the chosen picker modally for the active control of the active window.
void Affiche_Calendrier();

// What the two pickers share: the target, the placement, the writing of the date.
class DatePicker : public QDialog {
    Q_OBJECT
public:
    QCalendarWidget* CAL = nullptr;
    QWidget* target() const { return target_; }
    // Writes Date into the target and closes.
    void chooseDate(const QDate& date);

protected:
    DatePicker(QWidget* parent, const QString& name);
    // Takes the target (the active control of the active window) and places the picker.
    void takeTargetAndPlace();
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QWidget> target_;
};

class F_CALENDAR : public DatePicker {
    Q_OBJECT
public:
    explicit F_CALENDAR(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

class F_CALENDAR2 : public DatePicker {
    Q_OBJECT
public:
    explicit F_CALENDAR2(QWidget* parent = nullptr);
    // False when the target's text is not a date: the picker must not open.
    bool loadedOk() const { return loadedOk_; }
    QDate initialDate() const { return initial_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDate initial_;
    bool loadedOk_ = true;
};

}  // namespace services
