// Window placement and state of the text and spreadsheet windows, on a real X display: the program
// starts a virtual display (Xvfb) and a window manager (openbox) of its own, since minimising and
// maximising need one. Skips, saying why, when either is missing.
#include "platform/excel/excel.h"
#include "platform/office/office.h"
#include "platform/word/word.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QThread>

#include <cmath>

namespace {

class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (xvfb.isEmpty() || openbox.isEmpty()) {
            missing = QStringLiteral("Xvfb and openbox are needed (scripts/setup installs them)");
            return;
        }
        server.setProgram(xvfb);
        server.setArguments({"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
        server.start();
        if (!server.waitForStarted(10000) || !server.waitForReadyRead(10000)) {
            missing = QStringLiteral("the virtual display did not start");
            return;
        }
        const QByteArray display = ":" + server.readLine().trimmed();
        qputenv("DISPLAY", display);
        // The office must show real windows here, whatever the test platform of Qt.
        qputenv("KORVANEX_OFFICE_HEADLESS", "0");
        // The window manager runs its start-up command once it manages the display: the windows
        // opened after that are placed by it.
        const QString ready = wmDir.filePath(QStringLiteral("ready"));
        wm.setProgram(openbox);
        wm.setArguments({"--sm-disable", "--startup", QStringLiteral("touch %1").arg(ready)});
        wm.start();
        if (!wm.waitForStarted(10000)) {
            missing = QStringLiteral("the window manager did not start");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(ready) && clock.elapsed() < 60000)
            QThread::msleep(50);
        if (!QFileInfo::exists(ready))
            missing = QStringLiteral("the window manager did not take the display within a minute");
    }
    void TearDown() override
    {
        for (auto app : {office::App::Writer, office::App::Calc})
            office::Process::shared(app)->terminate();
        wm.kill();
        wm.waitForFinished(5000);
        server.kill();
        server.waitForFinished(5000);
    }
    static inline QString missing;
    QProcess server, wm;
    QTemporaryDir wmDir;
};

auto* const displayEnv = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

#define NEED_DISPLAY()                                                   \
    if (!DisplayEnvironment::missing.isEmpty())                          \
        GTEST_SKIP() << DisplayEnvironment::missing.toStdString()

// The window manager places windows in its own time: give it a moment before reading back.
template <class App>
void waitForGeometry(App& app, double left, double top, double width, double height)
{
    for (int i = 0; i < 300; ++i) {
        if (std::abs(app.Left() - left) <= 2 && std::abs(app.Top() - top) <= 2 && std::abs(app.Width() - width) <= 2 &&
            std::abs(app.Height() - height) <= 2)
            return;
        QThread::msleep(50);
    }
}

template <class App>
void waitFor(App& app, int state)
{
    for (int i = 0; i < 300 && app.WindowState() != state; ++i)
        QThread::msleep(50);
}

}   // namespace

TEST(OfficeWindows, TheTextWindowIsShownPlacedSizedMaximisedAndMinimised)
{
    NEED_DISPLAY();
    auto app = word::Application::create();
    auto doc = app.Documents().Add();
    EXPECT_FALSE(app.Visible());
    app.setVisible(true);
    EXPECT_TRUE(app.Visible());
    app.setWindowState(word::wdWindowStateNormal);
    // The band above the composition window: positions and sizes in points.
    app.Move(30, 45);
    app.Resize(600, 300);
    waitForGeometry(app, 30, 45, 600, 300);
    EXPECT_NEAR(app.Left(), 30, 2);
    EXPECT_NEAR(app.Top(), 45, 2);
    EXPECT_NEAR(app.Width(), 600, 2);
    EXPECT_NEAR(app.Height(), 300, 2);
    app.setWindowState(word::wdWindowStateMaximize);
    waitFor(app, word::wdWindowStateMaximize);
    EXPECT_EQ(app.WindowState(), int(word::wdWindowStateMaximize));
    app.setWindowState(word::wdWindowStateMinimize);
    waitFor(app, word::wdWindowStateMinimize);
    EXPECT_EQ(app.WindowState(), int(word::wdWindowStateMinimize));
    app.setWindowState(word::wdWindowStateNormal);
    waitFor(app, word::wdWindowStateNormal);
    EXPECT_EQ(app.WindowState(), int(word::wdWindowStateNormal));
    app.Activate();
    app.Quit();
}

TEST(OfficeWindows, TheSpreadsheetWindowIsShownPlacedAndItsStateSet)
{
    NEED_DISPLAY();
    auto app = excel::Application::create();
    auto book = app.Workbooks().Add();
    app.setVisible(true);
    EXPECT_TRUE(app.Visible());
    app.Activate();
    app.setWindowState(excel::xlNormal);
    app.setLeft(0);
    app.setTop(60);
    app.setWidth(900);
    app.setHeight(375);
    waitForGeometry(app, 0, 60, 900, 375);
    EXPECT_NEAR(app.Left(), 0, 2);
    EXPECT_NEAR(app.Top(), 60, 2);
    EXPECT_NEAR(app.Width(), 900, 2);
    EXPECT_NEAR(app.Height(), 375, 2);
    for (int state : {excel::xlMaximized, excel::xlMinimized, excel::xlNormal}) {
        app.setWindowState(state);
        waitFor(app, state);
        EXPECT_EQ(app.WindowState(), state);
    }
    app.setVisible(false);
    EXPECT_FALSE(app.Visible());
    app.Quit();
}
