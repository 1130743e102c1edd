/*
 * Checks how the program ends and how the mouse pointer is kept. Under the test guard endProgram
 * throws ui::ProgramEnded with its code and leaves the hooks alone, while in Exit mode it runs
 * them and leaves the process, which needs a death test. The pointer tests compare two things that
 * can differ: the setting the program made, read with mousePointer, and the cursor Qt really
 * shows.
 */
#include "platform/ui/app.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QCursor>

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>

TEST(EndProgram, ThrowsInTestsWithItsCode) {
    kxtest::EndProgramGuard guard;
    try {
        ui::endProgram(3);
        FAIL() << "endProgram returned";
    } catch (const ui::ProgramEnded& e) {
        EXPECT_EQ(e.code(), 3);
    }
    EXPECT_THROW(ui::endProgram(), ui::ProgramEnded);
    // An error trap that catches every error of the program lets the end pass.
    bool trapped = false;
    EXPECT_THROW(
        {
            try {
                // This holds only while ProgramEnded does not derive from std::exception; if it
                // did, the inner catch would take it and the program would run on.
                ui::endProgram(2);
            } catch (const std::exception&) {
                trapped = true;
            }
        },
        ui::ProgramEnded);
    EXPECT_FALSE(trapped);
}

TEST(EndProgram, HooksDoNotRunWhenATestEndsTheProgram) {
    kxtest::EndProgramGuard guard;
    bool ran = false;
    ui::atProgramEnd([&ran] { ran = true; });
    EXPECT_THROW(ui::endProgram(1), ui::ProgramEnded);
    EXPECT_FALSE(ran);
}

TEST(EndProgramDeathTest, ExitsAtOnceRunningTheHooksLastAddedFirst) {
    // In this style the child process starts the test binary afresh for this one test, so hooks
    // registered by other tests are not in it. The expected text shows the order: the last hook
    // writes "dernier ", the middle one throws, and the first still writes "premier".
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ui::setEndMode(ui::EndMode::Exit);
            ui::atProgramEnd([] { std::fputs("premier\n", stderr); });
            ui::atProgramEnd([] { throw 1; });  // a failing hook stops nothing
            ui::atProgramEnd([] { std::fputs("dernier ", stderr); });
            ui::endProgram(7);
        },
        ::testing::ExitedWithCode(7), "dernier premier");
}

TEST(MousePointer, HourglassIsOneSettingNotAStack) {
    kxtest::application();
    ui::setMousePointer(ui::vbHourglass);
    ui::setMousePointer(ui::vbHourglass);
    EXPECT_EQ(ui::mousePointer(), ui::vbHourglass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack, so two pushes would need two restores. One vbDefault
    // has to undo both calls above.
    ui::setMousePointer(ui::vbDefault);
    EXPECT_EQ(ui::mousePointer(), ui::vbDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ui::setMousePointer(ui::vbDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(MousePointer, AWaitForAnotherWorkstationShowsTheWaitCursorUntilTheEventLoop) {
    kxtest::application();
    ui::waitCursorUntilIdle();
    ui::waitCursorUntilIdle();  // a second wait in the same statement changes nothing
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The wait cursor is shown without touching the program's own setting, which still reads as
    // default.
    EXPECT_EQ(ui::mousePointer(), ui::vbDefault);
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Under the program's own hourglass the hourglass stays when the wait ends.
    ui::setMousePointer(ui::vbHourglass);
    ui::waitCursorUntilIdle();
    QCoreApplication::processEvents();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The override cursor belongs to the whole application, so the test must not leave one behind
    // for the next.
    ui::setMousePointer(ui::vbDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
