#include "support/qt_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <cstdlib>

namespace kxtest {

QApplication& application() {
    static int argc = 1;
    static char name[] = "korvanex-test";
    static char* argv[] = {name, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    // Tests run without a display unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void processEvents() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

}  // namespace kxtest
