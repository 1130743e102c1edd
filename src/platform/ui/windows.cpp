/*
 * Keeps one list of the program's loaded windows, in load order, and answers lookups from it. The
 * list doesn't own the windows: its guarded pointers turn null when a window is destroyed, and
 * each lookup prunes those before it reads an entry. load() appends a window and unload() takes it
 * out, closes it and schedules its deletion. The order carries meaning: the first entry serves as
 * the main window, and searches run from the newest back.
 */
#include "platform/ui/windows.h"

#include "platform/ui/screen.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

std::vector<QPointer<QWidget>>& registry() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

// Drops the windows destroyed since the last look.
void prune() {
    std::erase_if(registry(), [](const QPointer<QWidget>& w) { return w.isNull(); });
}

constexpr qsizetype kCaptionCompared = 254;

}  // namespace

// Loading a window again changes nothing; it keeps its place in the order.
void load(QWidget* window) {
    if (window == nullptr || isLoaded(window))
        return;
    // The program's windows are laid out for the design font.
    useDesignFont(window);
    registry().emplace_back(window);
}

void unload(QWidget* window) {
    if (window == nullptr)
        return;
    prune();
    const bool wasLoaded = isLoaded(window);
    // Out of the list before close(), so that handlers run by the closing already see the window
    // as not loaded.
    std::erase_if(registry(), [window](const QPointer<QWidget>& w) { return w.data() == window; });
    window->close();
    // Deferred, because callers such as closeAndUnload() still use the window after this returns.
    if (wasLoaded)
        window->deleteLater();
}

// The caller's flag stops recursion: closing a visible dialog rejects it, which may lead back here
// through an overridden done(). The qualified QDialog::done() bypasses such an override. If the
// closing has already hidden the dialog, only the result is set, so the one asked for here
// replaces the rejection's.
void closeAndUnload(QDialog* window, bool& unloading, int result)
{
    if (!unloading) {
        unloading = true;
        if (isLoaded(window))
            unload(window);
    }
    if (window->isVisible())
        window->QDialog::done(result);
    else
        window->setResult(result);
}

// No entry is null after the prune, so a null window counts as not loaded.
bool isLoaded(const QWidget* window) {
    prune();
    return std::any_of(registry().begin(), registry().end(),
                       [window](const QPointer<QWidget>& w) { return w.data() == window; });
}

QList<QWidget*> loadedWindows() {
    prune();
    QList<QWidget*> list;
    for (const auto& w : registry())
        list.append(w.data());
    return list;
}

// The oldest window still loaded: once the first is unloaded, the next takes over.
QWidget* mainWindow() {
    prune();
    return registry().empty() ? nullptr : registry().front().data();
}

QWidget* lastLoadedWindow() {
    prune();
    return registry().empty() ? nullptr : registry().back().data();
}

QWidget* findWindow(const QString& name) {
    prune();
    for (auto it = registry().rbegin(); it != registry().rend(); ++it) {
        if ((*it)->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return it->data();
    }
    return nullptr;
}

QWidget* findWindowByCaption(const QString& fragment) {
    prune();
    std::vector<QWidget*> order;
    QWidget* active = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
                          ? QApplication::activeWindow()
                          : nullptr;
    // An active window that was never loaded is not a candidate.
    if (active != nullptr && isLoaded(active))
        order.push_back(active);
    for (auto it = registry().rbegin(); it != registry().rend(); ++it) {
        if (it->data() != active)
            order.push_back(it->data());
    }
    const QString wanted = fragment.toUpper();
    for (QWidget* window : order) {
        // Text past this length is never matched.
        const QString caption = window->windowTitle().left(kCaptionCompared);
        if (caption.isEmpty() || !window->isVisible())
            continue;
        if (caption.toUpper().contains(wanted))
            return window;
    }
    return nullptr;
}

void Premier_Plan(const QString& fragment) {
    if (QWidget* window = findWindowByCaption(fragment)) {
        window->raise();
        window->activateWindow();
    }
}

void centreWindow(QWidget* window, int zoneTopTwips, int zoneHeightTwips) {
    const QWidget* main = mainWindow();
    const int outerWidth = main != nullptr && main != window ? widthTwips(main) : screenWidthTwips();
    // An outer width of 12000 and a window of 6000 give a left of 3000.
    moveTwips(window, (outerWidth - widthTwips(window)) / 2,
              zoneTopTwips + (zoneHeightTwips - heightTwips(window)) / 2);
}

QString tag(const QObject* object) { return object->property("Tag").toString(); }

void setTag(QObject* object, const QString& tag) { object->setProperty("Tag", tag); }

QWidget* control(const QWidget* window, const QString& name) {
    // Searches nested children too, not only direct ones.
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

int titleBarNeeds(const QWidget* window)
{
    QFont font = QApplication::font();
    font.setBold(true);
    // The icon and the three buttons of the bar, with the spaces between them.
    const int chrome = QFontMetrics(font).height() * 7;
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + chrome;
}

void widenToTitle(QWidget* window)
{
    const int needs = titleBarNeeds(window);
    // Kept as its least width: a window sized by its layout when it shows stays that wide.
    window->setMinimumWidth(std::max(window->minimumWidth(), needs));
    if (window->width() >= needs)
        return;
    const QPoint centre = window->geometry().center();
    window->resize(needs, window->height());
    window->move(centre.x() - needs / 2, window->y());
}

}  // namespace ui
