// UNO side of the office link, for platform/word and platform/excel only: the bridge to a running
// office, string conversions, the watch that tells when a document was closed or the office went,
// and the storing routine shared by texts and workbooks.
#pragma once

#include "platform/office/office.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseListener.hpp>
#include <rtl/ustring.hxx>

#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace office {

namespace css = ::com::sun::star;
using ::rtl::OUString;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

inline OUString ou(const QString& s)
{
    return OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), s.size());
}
inline QString qs(const OUString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}
inline QString qs(const css::uno::Exception& e) { return qs(e.Message); }

css::beans::PropertyValue prop(const char* name, const Any& value);
template <class T>
css::beans::PropertyValue prop(const char* name, const T& value)
{
    return prop(name, Any(value));
}

// Tells when a document goes: closed (by the program, or by the user in the office window),
// disposed, or its office gone. Shared with the listener, which the office calls on its own thread.
struct DocumentWatch {
    std::atomic<bool> closed{false};
    std::atomic<bool> closing{false};   // the program closes it itself
};

struct Process::Impl {
    App app = App::Writer;
    bool headless = true;
    bool pinned = false;
    qint64 pid = 0;
    QString pipe;
    QString profile;          // private profile folder (removed when the process ends)
    std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>>(false);   // bridge disposed
    std::atomic<bool> terminated{false};
    // Documents watched in it and not closed yet: those lost when it stops by itself.
    std::shared_ptr<std::atomic<int>> openDocuments = std::make_shared<std::atomic<int>>(0);
    // Closes of its watched documents whose outcome is settled: the office kept, or ended because
    // the user left nothing open in it (counted once that end is done).
    std::shared_ptr<std::atomic<int>> closesWeighed = std::make_shared<std::atomic<int>>(0);
    qint64 startedAtMs = 0;          // since the epoch
    bool startedAfterStop = false;   // started in the background after its forerunner stopped
    Reference<css::uno::XComponentContext> remote;
    Reference<css::lang::XMultiComponentFactory> factory;
    Reference<css::frame::XDesktop2> desktop;
    Reference<css::lang::XComponent> bridge;

    // Throws Error when the office has gone.
    void check() const;
    Reference<css::uno::XInterface> create(const char* service) const;

    // Loads a document; props are passed as they stand, with an interaction handler that answers
    // every question without a dialog (a locked file opens read-only).
    Reference<css::lang::XComponent> load(const QString& url, QVector<css::beans::PropertyValue> props) const;

    // Watches a loaded document: close and dispose listeners set watch->closed. With the process,
    // a close the program did not make itself (the user's) ends the office when nothing is left
    // open in it.
    static void watch(const Reference<css::lang::XComponent>& doc, const std::shared_ptr<DocumentWatch>& watch,
                      const std::shared_ptr<Process>& process = nullptr);
};

// Shows a document window and waits (a second at most) until the window manager has placed it,
// so that a placement made right after is not undone by the mapping.
void showSettled(const Reference<css::awt::XWindow>& window, bool visible);

// Points to pixels: the program's own scale (its twips are 15 a pixel, its points 20 twips), not
// the resolution the office reads from the display, so that a window given the program's sizes in
// points lies where the program's own windows of those sizes lie.
double pixelsPerPoint(const Reference<css::awt::XWindow>& window);

// The window's rectangle in points, its frame included (title bar and borders that the window
// manager draws), as the program's own windows are placed.
struct PointRect {
    double left = 0, top = 0, width = 0, height = 0;
};
PointRect windowPoints(const Reference<css::awt::XWindow>& window);

// Places the window, in points, frame included, keeping the sides not given. The window manager
// applies it in its own time, so this waits (two seconds at most, asking again while it does not
// hold) until the window reads back what was asked: the next setter then starts from the new
// place, not the old one.
void placeWindow(const Reference<css::awt::XWindow>& window, std::optional<double> left, std::optional<double> top,
                 std::optional<double> width, std::optional<double> height);

// The filter the office loaded the document with ("MS Word 97", "MS Excel 97 Vorlage/Template" ...);
// "" when it does not say.
QString loadedFilter(const Reference<css::frame::XModel>& model);

// A document made on a model is stored in the model's format, as a document: the document filter
// of a template filter ("MS Word 97 Vorlage" gives "MS Word 97"); "" for any other filter.
QString documentFilterOfTemplate(const QString& filter);

// The window of the document's frame; null once the document has no view (closed).
Reference<css::awt::XWindow> containerWindow(const Reference<css::frame::XModel>& model);

// A top window's state, as the window manager holds it.
enum class WindowState { Normal, Minimized, Maximized };
WindowState windowState(const Reference<css::awt::XWindow>& window);
void setWindowState(const Reference<css::awt::XWindow>& window, WindowState state);

// True when the process is running (also after the bridge went).
bool processRunning(qint64 pid);

// Stores the document under a temporary name in the target folder, then renames it over the
// target: a failed store never leaves half a file. With asCopy, the document keeps its own name
// and location (storeToURL); otherwise it takes the new one (storeAsURL) and the temporary name
// is then corrected by a second store. Returns normally or throws css exceptions / Error.
void storeWhole(const Reference<css::frame::XModel>& model, const QString& path, const QString& filter,
                bool asCopy, const QVector<css::beans::PropertyValue>& extra = {});

}   // namespace office
