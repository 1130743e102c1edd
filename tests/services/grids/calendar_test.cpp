// The date pickers: which one opens, where it opens, the date it shows first, the date written
// into a field or a grid cell, and the request flag.
#include "platform/ui/bound/boundcontrols.h"
#include "support/customer_fixture.h"
#include "platform/ui/screen.h"
#include "services/grids/F_CALENDAR.h"
#include "app/APPLIDEV.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using services::calendrier;

// Runs Act on the picker once it is shown; when none (or another window) is shown the open
// window is closed and the test fails.
void whenPickerShown(const QString& name, std::function<void(services::DatePicker&)> act)
{
    // The zero timer fires in the first event loop that runs, which is the picker's own modal loop
    // inside Affiche_Calendrier. So this must be called before the call that opens the picker.
    // Name and Act are copied into the timer's lambda because they outlive this call; whatever Act
    // itself captures by reference must live until the picker has closed.
    QTimer::singleShot(0, [name, act] {
        auto* d = qobject_cast<services::DatePicker*>(QApplication::activeModalWidget());
        if (!d || d->objectName() != name) {
            ADD_FAILURE() << "expected picker " << name.toStdString();
            // Left open, this window would hold its modal loop and the test would never return
            // from the call that opened it.
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        act(*d);
    });
}

// Presses Enter in the calendar, as the user does to choose the day shown selected.
void enterDate(services::DatePicker& picker, const QDate& date)
{
    picker.CAL->setSelectedDate(date);
    // The key has to reach the table inside QCalendarWidget, which handles the keyboard; the
    // calendar gives no accessor for it, hence the search among its children.
    auto* view = picker.CAL->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_Return);
}

// The dossier window's situation: a date field on a frame inside the window.
struct DossierWindow {
    QWidget window;
    // The frame and the field belong to their Qt parents and go with the window, so the pointers
    // are never deleted here.
    QFrame* frame;
    ui::BoundTextBox* FDEV_DATE;

    DossierWindow(int left, int top)
    {
        window.setObjectName("FDEV");
        frame = new QFrame(&window);
        frame->setObjectName("FRM_Dossier");
        FDEV_DATE = new ui::BoundTextBox(frame, "FDEV_DATE");
        // Each place is relative to its parent: the field stands 600 + 300 = 900 twips from the
        // window's left and 900 + 450 = 1350 from its top.
        ui::moveTwips(&window, left, top, 9000, 6000);
        ui::moveTwips(frame, 600, 900, 6000, 3000);
        ui::moveTwips(FDEV_DATE, 300, 450, 1500, 300);
        window.show();
        // Affiche_Calendrier takes no argument, so the active window and the focused field are all
        // that the tests give it as a target. Both must be set after the window is shown.
        QApplication::setActiveWindow(&window);
        FDEV_DATE->setFocus();
    }
};

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application comes first because no widget can be built without it. Gl_Calendrier and
        // the request flag are shared by the whole process, so both are put back here; a value
        // left by an earlier test would change which picker opens.
        kxtest::application();
        app::resetApplidev();
        calendrier().Fl_Calendrier = false;
    }
    void TearDown() override { app::resetApplidev(); }
    kxtest::ScriptedDialogs boxes;
    // The size is in twips, and the test near the edges counts against the same 12000 and 9000.
    kxtest::ScreenSizeGuard screen{12000, 9000};
};

TEST_F(CalendarTest, MonthViewOpensBesideTheFieldOnItsDateAndWritesTheChosenDay)
{
    // With 1 the month view F_CALENDAR2 opens; the tests that leave the reset value expect
    // F_CALENDAR.
    app::applidev().Gl_Calendrier = 1;
    DossierWindow w(1500, 1200);
    w.FDEV_DATE->setText("05/03/2024");
    calendrier().Fl_Calendrier = true;
    int pickerLeft = 0, pickerTop = 0, pickerWidth = 0;
    whenPickerShown("F_CALENDAR2", [&](services::DatePicker& p) {
        // The request stays raised while the picker is open and is lowered by the time
        // Affiche_Calendrier returns.
        EXPECT_TRUE(calendrier().Fl_Calendrier);
        // The field's text is read day first: "05/03/2024" is 5 March, not 3 May.
        EXPECT_EQ(p.CAL->selectedDate(), QDate(2024, 3, 5));
        EXPECT_TRUE(p.windowTitle().isEmpty());
        pickerLeft = ui::leftTwips(&p);
        pickerTop = ui::topTwips(&p);
        pickerWidth = ui::widthTwips(&p);
        enterDate(p, QDate(2024, 3, 20));
    });
    // Blocks until the picker closes, so the places noted by the lambda are ready on the next
    // line.
    services::Affiche_Calendrier();
    // Right of the field, its top at the field's top, through the frame's and the window's places.
    // (Within a pixel: places are kept in pixels.)
    EXPECT_NEAR(pickerLeft, ui::leftTwips(&w.window) + 600 + 300 + 1500, 15);
    EXPECT_NEAR(pickerTop, ui::topTwips(&w.window) + 900 + 450, 15);
    // Shows that the lambda ran and measured a real window, as the width starts at 0.
    EXPECT_GT(pickerWidth, 0);
    EXPECT_EQ(w.FDEV_DATE->text(), "20/03/2024");
    // A picked date counts as the user's own input, so the field is marked as changed.
    EXPECT_TRUE(w.FDEV_DATE->DataChanged());
    EXPECT_FALSE(calendrier().Fl_Calendrier);
}

TEST_F(CalendarTest, CalendarPickerOpensOnTodayAndEscapeWritesNothing)
{
    DossierWindow w(1500, 1200);
    w.FDEV_DATE->setText("05/03/2024");
    calendrier().Fl_Calendrier = true;
    whenPickerShown("F_CALENDAR", [&](services::DatePicker& p) {
        // The field holds 5 March 2024, yet this picker starts on the current day: unlike the
        // month view, it does not open on the field's date.
        EXPECT_EQ(p.CAL->selectedDate(), QDate::currentDate());
        QTest::keyClick(p.CAL->findChild<QTableView*>(), Qt::Key_Escape);
    });
    services::Affiche_Calendrier();
    EXPECT_EQ(w.FDEV_DATE->text(), "05/03/2024");
    EXPECT_FALSE(calendrier().Fl_Calendrier);
}

TEST_F(CalendarTest, NearTheScreenEdgesThePickerOpensLeftOfTheFieldAndLevelWithItsBottom)
{
    app::applidev().Gl_Calendrier = 1;
    DossierWindow w(4000, 5200);
    // The field's right edge comes to about 4000 + 600 + 4000 + 1500 = 10100 and its top to 5200 +
    // 900 + 2400 = 8500. A picker wider than 1900 or taller than 500 twips would therefore leave
    // the 12000 by 9000 screen.
    ui::moveTwips(w.FDEV_DATE, 4000, 2400, 1500, 300);
    const int fieldLeft = ui::leftTwips(&w.window) + 600 + 4000;
    const int fieldTop = ui::topTwips(&w.window) + 900 + 2400;
    int left = 0, top = 0, width = 0, height = 0;
    whenPickerShown("F_CALENDAR2", [&](services::DatePicker& p) {
        left = ui::leftTwips(&p);
        top = ui::topTwips(&p);
        width = ui::widthTwips(&p);
        height = ui::heightTwips(&p);
        p.reject();
    });
    calendrier().Fl_Calendrier = true;
    services::Affiche_Calendrier();
    // Without these two conditions the picker has no reason to change sides, and the places
    // expected below would mean nothing.
    ASSERT_GT(fieldLeft + 1500 + width, 12000) << "the field must be near the right edge";
    ASSERT_GT(fieldTop + height, 9000) << "the field must be near the bottom";
    // The two 1500 cancel out: the picker's right edge touches the field's left. A picker 3000
    // wide beside a field at 8600 opens at 5600.
    EXPECT_NEAR(left, fieldLeft + 1500 - width - 1500, 15);
    // The bottoms are level: the field's bottom is its top plus its height of 300, and the
    // picker's height is taken off that.
    EXPECT_NEAR(top, fieldTop - height + 300, 15);
}

TEST_F(CalendarTest, AFieldThatHoldsNoDateOpensNoMonthViewAndClearsTheRequest)
{
    app::applidev().Gl_Calendrier = 1;
    DossierWindow w(1500, 1200);
    w.FDEV_DATE->setText("bientôt");
    calendrier().Fl_Calendrier = true;
    bool opened = false;
    // whenPickerShown cannot serve here, since it fails when no picker is shown.
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            opened = true;
            m->close();
        }
    });
    services::Affiche_Calendrier();
    // No modal loop has run, so the timer is still waiting. It must fire before Opened is checked,
    // and before the local variables it refers to are gone.
    kxtest::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(w.FDEV_DATE->text(), "bientôt");
    EXPECT_FALSE(calendrier().Fl_Calendrier);
}

TEST_F(CalendarTest, ADatePickedForAGridLandsInTheActiveCellAndIsWrittenWithTheRow)
{
    // Declared before the window so that it is destroyed after it: the database is closed before
    // its folder is removed.
    QTemporaryDir dir;
    const QString path = kxtest::makeCustomerDatabase(dir.path());
    kxtest::CustomerWindow w(path);
    ui::moveTwips(&w, 3000, 1500, 9000, 6000);
    w.show();
    QApplication::setActiveWindow(&w);
    w.DBG_CLI->setFocus();
    // The column comes first, then the row: column 4 holds the creation date and row 3 is customer
    // C003.
    w.DBG_CLI->SetActiveCell(4, 3);
    int left = -1, top = -1, width = 0, height = 0;
    whenPickerShown("F_CALENDAR", [&](services::DatePicker& p) {
        left = ui::leftTwips(&p);
        top = ui::topTwips(&p);
        width = ui::widthTwips(&p);
        height = ui::heightTwips(&p);
        enterDate(p, QDate(2024, 3, 5));
    });
    calendrier().Fl_Calendrier = true;
    services::Affiche_Calendrier();
    // Centred on the window's size, from the screen's top-left corner.
    EXPECT_NEAR(left, (ui::widthTwips(&w) - width) / 2, 15);
    // The window's own place at 3000, 1500 is not added: across, a picker 4000 wide would open at
    // (9000 - 4000) / 2 = 2500, not at 5500.
    EXPECT_NEAR(top, (ui::heightTwips(&w) - height) / 2, 15);
    // Row and Col choose the cell that Text reads.
    w.DBG_CLI->setRow(3);
    w.DBG_CLI->setCol(4);
    EXPECT_EQ(w.DBG_CLI->Text(), "05/03/2024");
    // Leaving row 3 is what writes it to the database, so the file can be read only after this
    // move.
    w.DBG_CLI->SetActiveCell(4, 1);
    EXPECT_EQ(kxtest::fieldOf(path, "C003", "TCLI_DATCRE").left(10), "2024-03-05");
}

TEST_F(CalendarTest, F4WhileADateCellIsTypedInPutsThePickedDateInTheCell)
{
    // The visits list's way: F4 sets the request on key-down, the picker opens on key-up.
    QTemporaryDir dir;
    const QString path = kxtest::makeCustomerDatabase(dir.path());
    kxtest::CustomerWindow w(path);
    w.show();
    QApplication::setActiveWindow(&w);
    auto* g = w.DBG_CLI;
    g->setFocus();
    g->SetActiveCell(4, 2);
    // The handler gets the key by pointer: setting it to 0 swallows F4 (code 115) before the grid
    // or its editor acts on it.
    QObject::connect(g, &ui::BoundGrid::KeyDown, [](int* key, int) {
        if (*key == 115) {
            calendrier().Fl_Calendrier = true;
            *key = 0;
        }
    });
    QObject::connect(g, &ui::BoundGrid::KeyUp, [](int key, int) {
        if (key == 115 && calendrier().Fl_Calendrier)
            services::Affiche_Calendrier();
    });
    QTest::keyClick(g, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // The "1" leaves a half-typed value in the open editor, which the picked date must replace
    // rather than follow.
    editor->selectAll();
    QTest::keyClicks(editor, "1");
    // Must be queued before the key: keyClick sends press and release, and the release handler
    // stays in the picker's modal loop until a date is chosen.
    whenPickerShown("F_CALENDAR", [](services::DatePicker& p) { enterDate(p, QDate(2024, 3, 5)); });
    QTest::keyClick(editor, Qt::Key_F4);
    EXPECT_FALSE(calendrier().Fl_Calendrier);
    EXPECT_EQ(editor->text(), "05/03/2024");
    g->SetActiveCell(4, 1);
    kxtest::processEvents();
    EXPECT_EQ(kxtest::fieldOf(path, "C002", "TCLI_DATCRE").left(10), "2024-03-05");
}

}  // namespace
