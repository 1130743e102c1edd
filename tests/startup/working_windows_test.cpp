// Opening the registered working windows, modeless or modal.
#include "startup/working_windows.h"

#include "support/qt_app.h"

#include "platform/ui/windows.h"

#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using startup::WindowMode;

// Cases register factories that capture their own locals by reference, so TearDown overwrites both
// names with empty factories before those captures can be called again. Windows still loaded are
// unloaded too, and pending events are run before the next case.
class WorkingWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { kxtest::application(); }
    void TearDown() override
    {
        startup::registerWorkingWindow(QStringLiteral("FSOC"), {});
        startup::registerWorkingWindow(QStringLiteral("FREL"), {});
        for (QWidget* w : ui::loadedWindows())
            ui::unload(w);
        kxtest::processEvents();
    }
};

TEST_F(WorkingWindowsTest, AnUnregisteredWindowIsNotShown)
{
    EXPECT_FALSE(startup::isWindowAvailable(QStringLiteral("FSOC")));
    EXPECT_EQ(startup::showWorkingWindow(QStringLiteral("FSOC"), WindowMode::Modal), nullptr);
}

TEST_F(WorkingWindowsTest, AModelessWindowIsMadeOnceThenBroughtForward)
{
    int made = 0;
    startup::registerWorkingWindow(QStringLiteral("FREL"), [&] {
        ++made;
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("FREL"));
        return w;
    });
    // Registered as FREL and asked for as frel: the lookup must ignore case.
    EXPECT_TRUE(startup::isWindowAvailable(QStringLiteral("frel")));
    QWidget* first = startup::showWorkingWindow(QStringLiteral("FREL"), WindowMode::Modeless);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(ui::isLoaded(first));
    // Hidden, not unloaded: the window stays loaded, so the next call has to show the same object
    // instead of calling the factory again.
    first->hide();
    EXPECT_EQ(startup::showWorkingWindow(QStringLiteral("FREL"), WindowMode::Modeless), first);
    EXPECT_TRUE(first->isVisible());
    // A minimised window comes back to its size.
    first->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(startup::showWorkingWindow(QStringLiteral("FREL"), WindowMode::Modeless), first);
    EXPECT_FALSE(first->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(made, 1);
}

TEST_F(WorkingWindowsTest, AModalWindowHoldsTheCallerUntilItCloses)
{
    // Both kinds are tried because QDialog has a modal exec() of its own and a plain QWidget has
    // none.
    for (const bool dialog : {true, false}) {
        bool shownModal = false;
        startup::registerWorkingWindow(QStringLiteral("FSOC"), [&]() -> QWidget* {
            QWidget* w = dialog ? new QDialog : new QWidget;
            w->setObjectName(QStringLiteral("FSOC"));
            // A zero timer fires only once an event loop runs, here the one that holds the caller.
            // It is set before the window is shown, since the case gets no control back until the
            // window closes.
            QTimer::singleShot(0, w, [w, &shownModal] {
                shownModal = w->isVisible() && w->windowModality() != Qt::NonModal;
                ui::unload(w);
            });
            return w;
        });
        // QPointer turns null if the unloaded window has been deleted, where a raw pointer would
        // dangle.
        QPointer<QWidget> back = startup::showWorkingWindow(QStringLiteral("FSOC"), WindowMode::Modal);
        EXPECT_TRUE(shownModal) << dialog;
        EXPECT_FALSE(ui::isLoaded(back)) << "closed by the time the caller goes on";
        kxtest::processEvents();
    }
}

// A window that refuses its first close, as a window does whose user keeps working when asked
// whether to save.
class RefusingWindow : public QWidget {
public:
    // Closes still to be refused: with 1, the first close() is ignored and the second goes
    // through.
    int refusals = 1;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refusals > 0) {
            --refusals;
            event->ignore();
            return;
        }
        QWidget::closeEvent(event);
    }
};

TEST_F(WorkingWindowsTest, ARefusedCloseKeepsTheCallerHeld)
{
    QPointer<RefusingWindow> window;
    bool stillHeld = false;
    startup::registerWorkingWindow(QStringLiteral("FSOC"), [&]() -> QWidget* {
        window = new RefusingWindow;
        window->setObjectName(QStringLiteral("FSOC"));
        // The second timer is queued from the first, so it needs the loop to survive the refused
        // close. Had that close released the caller, stillHeld would still be false at the check
        // below.
        QTimer::singleShot(0, window, [&] {
            window->close();  // refused
            QTimer::singleShot(0, window, [&] {
                stillHeld = window->isVisible();
                window->close();  // accepted
            });
        });
        return window;
    });
    startup::showWorkingWindow(QStringLiteral("FSOC"), WindowMode::Modal);
    EXPECT_TRUE(stillHeld) << "the caller went on while the window was still open";
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
