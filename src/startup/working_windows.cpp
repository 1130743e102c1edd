#include "startup/working_windows.h"

#include "platform/ui/windows.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMap>
#include <QPointer>
#include <QWidget>

namespace startup {

namespace {

QMap<QString, WindowFactory>& factories()
{
    static QMap<QString, WindowFactory> map;
    return map;
}

// Ends a local event loop when its window is hidden by the program or destroyed. A close the
// window refuses (it asks whether to save, the user keeps working) and a hide that comes from
// the window system (the window is minimised with the main window) leave the caller held.
class CloseWatcher final : public QObject {
public:
    CloseWatcher(QWidget* window, QEventLoop* loop) : window_(window), loop_(loop)
    {
        window->installEventFilter(this);
    }
    ~CloseWatcher() override
    {
        if (window_)
            window_->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            loop_->quit();
        return false;
    }

private:
    QPointer<QWidget> window_;
    QEventLoop* loop_;
};

}  // namespace

void registerWorkingWindow(const QString& name, WindowFactory factory)
{
    if (factory)
        factories().insert(name.toUpper(), std::move(factory));
    else
        factories().remove(name.toUpper());
}

bool isWindowAvailable(const QString& name) { return factories().contains(name.toUpper()); }

QStringList registeredWorkingWindows() { return factories().keys(); }

void bringForward(QWidget* window)
{
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget* showWorkingWindow(const QString& name, WindowMode mode)
{
    QPointer<QWidget> window = ui::findWindow(name);
    if (window == nullptr) {
        const auto it = factories().constFind(name.toUpper());
        if (it == factories().constEnd())
            return nullptr;
        window = (*it)();
        if (window == nullptr)
            return nullptr;
        ui::load(window);
    }
    if (mode == WindowMode::Modeless) {
        bringForward(window);
        return window;
    }
    if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
        dialog->exec();
        return window;
    }
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    CloseWatcher watcher(window, &loop);
    window->show();
    window->raise();
    window->activateWindow();
    if (window && window->isVisible())
        loop.exec();
    return window;
}

}  // namespace startup
