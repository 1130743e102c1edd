#include "support/qt_app.h"

#include "platform/ui/keys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <cstdlib>

#include <gtest/gtest.h>

namespace kxtest {

namespace {

// Keys a test sent that no window took (none had the focus) must not reach the next test's
// windows.
class PendingKeysCleaner final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { ui::discardPendingKeys(); }
};

}  // namespace

QApplication& application() {
    static int argc = 1;
    static char name[] = "korvanex-test";
    static char* argv[] = {name, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    // Tests run without a display unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        // The program's own key rules, as installProgramRuntime sets them.
        ui::installEnterPressesButtons();
        ::testing::UnitTest::GetInstance()->listeners().Append(new PendingKeysCleaner);
        return made;
    }();
    return *app;
}

void processEvents() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

}  // namespace kxtest
