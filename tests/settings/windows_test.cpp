// The settings windows opened by name, as the main window's menu items open them.
#include "settings/fixture.h"
#include "settings/windows.h"

#include "data/rows.h"
#include "platform/ui/windows.h"
#include "startup/working_windows.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"
#include "support/main_window.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(SettingsWindows, OpenByNameInTheirModesAndLeaveTheLoadedWindowsWhenClosed)
{
    kxtest::application();
    kxtest::SettingsSuite suite;
    data::addRow(*suite.quote(), "TPAR", {{"TPAR_LIBDEV1", "EUR"}});
    kxtest::ScriptedDialogs boxes;
    QPointer<QWidget> main = kxtest::loadMainWindow({"CMD_M_TABL_TYPE"});

    settings::registerSettingsWindows();
    for (const char* name : {"FSOC", "FPRO", "FCAT", "FPARGDEV", "FPERSO", "FTYP"})
        EXPECT_TRUE(startup::isWindowAvailable(name)) << name;

    // Modal windows hold the caller until they close, by their button or their title bar.
    for (const char* name : {"FSOC", "FPRO", "FCAT", "FPARGDEV", "FPERSO"}) {
        QTimer::singleShot(0, [name] {
            if (QWidget* w = ui::findWindow(name))
                w->close();
        });
        startup::showWorkingWindow(name, startup::WindowMode::Modal);
        EXPECT_EQ(ui::findWindow(name), nullptr) << name;
    }

    // The quote-type window is modeless and single.
    QWidget* ftyp = startup::showWorkingWindow("FTYP", startup::WindowMode::Modeless);
    ASSERT_NE(ftyp, nullptr);
    EXPECT_TRUE(ftyp->isVisible());
    EXPECT_EQ(startup::showWorkingWindow("FTYP", startup::WindowMode::Modeless), ftyp);
    ftyp->close();
    kxtest::processEvents();
    EXPECT_EQ(ui::findWindow("FTYP"), nullptr);

    for (const char* name : {"FSOC", "FPRO", "FCAT", "FPARGDEV", "FPERSO", "FTYP"})
        startup::registerWorkingWindow(name, {});
    ui::unload(main);
    kxtest::processEvents();
    delete main.data();
}

}  // namespace
