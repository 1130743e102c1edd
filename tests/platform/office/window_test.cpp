// Window placement and state of the text and spreadsheet windows, on a real X display: the program
// starts a virtual display (Xvfb) and a window manager (openbox) of its own, since minimising and
// maximising need one. Skips, saying why, when either is missing.
#include "platform/excel/excel.h"
#include "platform/office/office.h"
#include "platform/office/uno.h"
#include "platform/word/word.h"

#include <com/sun/star/awt/Key.hpp>
#include <com/sun/star/awt/KeyEvent.hpp>
#include <com/sun/star/awt/KeyModifier.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XToolkitRobot.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XDispatch.hpp>
#include <com/sun/star/util/URL.hpp>
#include <com/sun/star/util/URLTransformer.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFramesSupplier.hpp>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QThread>

#include <cmath>
#include <functional>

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
        // Only the offices still running: asking for the shared one would start an office to end it.
        for (auto app : {office::App::Writer, office::App::Calc})
            if (auto process = office::Process::running(app))
                process->terminate();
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

// The window manager places windows in its own time, later still on a loaded machine: the tests
// wait for what they asked to hold (two minutes at most, then the check says what it found).
bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 120000)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Whether the window came to hold what was asked: a case stops at the first that never does, rather
// than waiting the two minutes again for every later step.
template <class App>
bool waitForGeometry(App& app, double left, double top, double width, double height)
{
    return waitUntil([&] {
        return std::abs(app.Left() - left) <= 2 && std::abs(app.Top() - top) <= 2 && std::abs(app.Width() - width) <= 2 &&
               std::abs(app.Height() - height) <= 2;
    });
}

template <class App>
bool waitFor(App& app, int state)
{
    return waitUntil([&] { return app.WindowState() == state; });
}

// A key pressed and released in the office's text window that has the keyboard, as the user types it.
void pressInTextWindow(const std::shared_ptr<office::Process>& process, sal_Int16 key, sal_Int16 modifiers = 0,
                       char16_t character = 0)
{
    using namespace office;
    auto frame = process->impl().desktop->getCurrentFrame();
    ASSERT_TRUE(frame.is());
    frame->activate();
    frame->getComponentWindow()->setFocus();
    Reference<css::awt::XToolkitRobot> robot(css::awt::Toolkit::create(process->impl().remote), UNO_QUERY_THROW);
    css::awt::KeyEvent e;
    e.Source = frame->getComponentWindow();
    e.KeyCode = key;
    e.Modifiers = modifiers;
    e.KeyChar = character;
    robot->keyPress(e);
    robot->keyRelease(e);
}

// The office's windows shown on the display now.
int shownOfficeWindows(const std::shared_ptr<office::Process>& process)
{
    using namespace office;
    Reference<css::frame::XFramesSupplier> desktop(process->impl().desktop, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> frames(desktop->getFrames(), UNO_QUERY_THROW);
    int shown = 0;
    for (sal_Int32 i = 0; i < frames->getCount(); ++i) {
        try {
            Reference<css::frame::XFrame> frame(frames->getByIndex(i), UNO_QUERY);
            Reference<css::awt::XWindow2> window(frame.is() ? frame->getContainerWindow() : nullptr, UNO_QUERY);
            if (window.is() && window->isVisible())
                ++shown;
        } catch (const css::uno::Exception&) {
            // A window the office is closing right now is not shown.
        }
    }
    return shown;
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
    ASSERT_TRUE(waitForGeometry(app, 30, 45, 600, 300)) << app.Left() << ", " << app.Top() << ", " << app.Width() << ", " << app.Height();
    EXPECT_NEAR(app.Left(), 30, 2);
    EXPECT_NEAR(app.Top(), 45, 2);
    EXPECT_NEAR(app.Width(), 600, 2);
    EXPECT_NEAR(app.Height(), 300, 2);
    app.setWindowState(word::wdWindowStateMaximize);
    ASSERT_TRUE(waitFor(app, word::wdWindowStateMaximize)) << app.WindowState();
    EXPECT_EQ(app.WindowState(), int(word::wdWindowStateMaximize));
    app.setWindowState(word::wdWindowStateMinimize);
    ASSERT_TRUE(waitFor(app, word::wdWindowStateMinimize)) << app.WindowState();
    EXPECT_EQ(app.WindowState(), int(word::wdWindowStateMinimize));
    app.setWindowState(word::wdWindowStateNormal);
    ASSERT_TRUE(waitFor(app, word::wdWindowStateNormal)) << app.WindowState();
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
    ASSERT_TRUE(waitForGeometry(app, 0, 60, 900, 375)) << app.Left() << ", " << app.Top() << ", " << app.Width() << ", " << app.Height();
    EXPECT_NEAR(app.Left(), 0, 2);
    EXPECT_NEAR(app.Top(), 60, 2);
    EXPECT_NEAR(app.Width(), 900, 2);
    EXPECT_NEAR(app.Height(), 375, 2);
    for (int state : {excel::xlMaximized, excel::xlMinimized, excel::xlNormal}) {
        app.setWindowState(state);
        ASSERT_TRUE(waitFor(app, state)) << state << ": " << app.WindowState();
    }
    app.setVisible(false);
    EXPECT_FALSE(app.Visible());
    app.Quit();
}

TEST(OfficeWindows, TheTextOfficeStaysWithoutAWindowOfItsOwnOnceTheUserClosesItsLastText)
{
    NEED_DISPLAY();
    auto app = word::Application::create();
    app.Documents().Add();
    app.setVisible(true);
    auto process = office::Process::running(office::App::Writer);
    ASSERT_TRUE(process);
    ASSERT_TRUE(waitUntil([&] { return shownOfficeWindows(process) == 1; }));
    // The user closes the text with the office's own command (its menu's "Close").
    {
        using namespace office;
        Reference<css::frame::XDispatchProvider> frame(process->impl().desktop->getCurrentFrame(), UNO_QUERY_THROW);
        css::util::URL url;
        url.Complete = ".uno:CloseDoc";
        css::util::URLTransformer::create(process->impl().remote)->parseStrict(url);
        auto close = frame->queryDispatch(url, "_self", 0);
        ASSERT_TRUE(close.is());
        close->dispatch(url, {});   // as a click: the office closes the text in its own time
    }
    // No start window takes the text's place, and the office stays for the next text.
    EXPECT_TRUE(waitUntil([&] { return process->documentCount() == 0 && shownOfficeWindows(process) == 0; }))
        << shownOfficeWindows(process) << " window(s) shown";
    EXPECT_TRUE(process->isAlive());
    auto next = app.Documents().Add();
    EXPECT_EQ(app.processId(), process->pid());
    app.Quit();
    EXPECT_TRUE(process->isAlive());
}

TEST(OfficeWindows, TheProgramsKeysActFromTheTextWindowAndTheOthersStayTheWordProcessors)
{
    NEED_DISPLAY();
    // The program's main thread, where the keys are handed over.
    static int argc = 1;
    static char name[] = "office_window_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    auto app = word::Application::create();
    auto doc = app.Documents().Add();
    app.setVisible(true);
    auto process = office::Process::running(office::App::Writer);
    ASSERT_TRUE(process);
    std::vector<std::pair<int, int>> got;
    app.setProgramKeys({113, 116, 119, 27}, [&](int code, int shift) { got.emplace_back(code, shift); });
    const auto arrived = [&](size_t n) {
        return waitUntil([&] {
            QCoreApplication::processEvents();
            return got.size() >= n;
        });
    };
    // F8 and Shift+F5 reach the program, on its own thread, and not the word processor.
    pressInTextWindow(process, css::awt::Key::F8);
    ASSERT_TRUE(arrived(1));
    pressInTextWindow(process, css::awt::Key::F5, css::awt::KeyModifier::SHIFT);
    ASSERT_TRUE(arrived(2));
    EXPECT_EQ(got[0], std::make_pair(119, 0));
    EXPECT_EQ(got[1], std::make_pair(116, 1));
    // Other keys stay the word processor's: a letter is typed into the text.
    pressInTextWindow(process, css::awt::Key::A, 0, u'a');
    EXPECT_TRUE(waitUntil([&] { return doc.Range().Text().contains(QLatin1Char('a'), Qt::CaseInsensitive); }));
    EXPECT_EQ(got.size(), 2u);
    // Given back: F8 is the word processor's again (the office handles its keys in order: once the
    // letter after it is typed, F8 went to the office).
    app.setProgramKeys({}, nullptr);
    pressInTextWindow(process, css::awt::Key::F8);
    pressInTextWindow(process, css::awt::Key::B, 0, u'b');
    EXPECT_TRUE(waitUntil([&] { return doc.Range().Text().contains(QLatin1Char('b'), Qt::CaseInsensitive); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), 2u);
    app.Quit();
}
