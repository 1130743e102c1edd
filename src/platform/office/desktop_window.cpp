// The office's document windows on the desktop: their place in points, frame included.
//
// The office places and reports a top-level window by its client area (the corner of the client
// area, or with some window managers the corner of the frame, and the client's size); the program
// places windows by their frames (a band between the main window and the composition is filled by
// the whole window, title bar included). The frame the window manager draws is read from the X
// display (the extents it publishes for every window it frames): the window is found among the
// managed windows by the place and size the office reports for it. Without a display, or when the
// window manager publishes nothing, the window has no frame to allow for.
#include "platform/office/uno.h"

#include <com/sun/star/awt/PosSize.hpp>

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <memory>

#if KORVANEX_HAS_XCB
#include <xcb/xcb.h>
#endif

namespace office {

namespace {

struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool clientPlaced = false;   // the office reported the client area's corner, not the frame's
};

#if KORVANEX_HAS_XCB
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    Owned<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(qstrlen(name)), name), nullptr),
                                     &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Frame frameOf(const css::awt::Rectangle& r)
{
    Frame found;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return found;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (c == nullptr || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return found;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t clients = atom(c, "_NET_CLIENT_LIST"), extents = atom(c, "_NET_FRAME_EXTENTS");
    Owned<xcb_get_property_reply_t> list(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, clients, XCB_ATOM_WINDOW, 0, 4096), nullptr), &std::free);
    if (list && clients != XCB_ATOM_NONE && extents != XCB_ATOM_NONE) {
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        const int count = xcb_get_property_value_length(list.get()) / int(sizeof(xcb_window_t));
        for (int i = 0; i < count; ++i) {
            const xcb_window_t w = windows[i];
            Owned<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
            if (!g || g->width != r.Width || g->height != r.Height)
                continue;
            Owned<xcb_translate_coordinates_reply_t> at(
                xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr), &std::free);
            Owned<xcb_get_property_reply_t> e(
                xcb_get_property_reply(c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr), &std::free);
            if (!at || !e || xcb_get_property_value_length(e.get()) < int(4 * sizeof(uint32_t)))
                continue;
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(e.get()));
            Frame f{int(v[0]), int(v[1]), int(v[2]), int(v[3]), false};
            const int x = at->dst_x, y = at->dst_y;
            // The office reports its client area's corner or its frame's: an exact match of the
            // client's corner is looked at first (a border of a pixel would match both).
            if (x == r.X && y == r.Y) {
                f.clientPlaced = true;
                found = f;
                break;
            }
            if (x - f.left == r.X && y - f.top == r.Y) {
                found = f;
                break;
            }
        }
    }
    xcb_disconnect(c);
    return found;
}
#else
Frame frameOf(const css::awt::Rectangle&) { return {}; }
#endif

// The frame's place last asked of a window, and the client place the office was given for it.
struct LastPlace {
    Reference<css::awt::XWindow> window;
    int outerX = 0, outerY = 0;
    int clientX = 0, clientY = 0;
};

LastPlace& lastPlace()
{
    static LastPlace place;
    return place;
}

}  // namespace

double pixelsPerPoint(const Reference<css::awt::XWindow>&)
{
    return 96.0 / 72.0;
}

PointRect windowPoints(const Reference<css::awt::XWindow>& w)
{
    const double ppp = pixelsPerPoint(w);
    const auto r = w->getPosSize();
    const Frame f = frameOf(r);
    const int x = f.clientPlaced ? r.X - f.left : r.X, y = f.clientPlaced ? r.Y - f.top : r.Y;
    return {x / ppp, y / ppp, (r.Width + f.left + f.right) / ppp, (r.Height + f.top + f.bottom) / ppp};
}

void placeWindow(const Reference<css::awt::XWindow>& w, std::optional<double> l, std::optional<double> t,
                 std::optional<double> wd, std::optional<double> h)
{
    const double ppp = pixelsPerPoint(w);
    short flags = 0;
    if (l || t)
        flags |= css::awt::PosSize::POS;
    if (wd || h)
        flags |= css::awt::PosSize::SIZE;
    if (!flags)
        return;
    const auto r = w->getPosSize();
    const Frame f = frameOf(r);
    // What the office is asked: the client area that makes the frame asked.
    const PointRect now = windowPoints(w);
    int outerX = qRound((l ? *l : now.left) * ppp), outerY = qRound((t ? *t : now.top) * ppp);
    const int outerW = qRound((wd ? *wd : now.width) * ppp), outerH = qRound((h ? *h : now.height) * ppp);
    // A window moved while the window manager was still restoring it had no frame to allow for:
    // the place asked then is asked again, frame allowed for, with the next size.
    LastPlace& last = lastPlace();
    bool sameWindow = false;
    try {
        sameWindow = last.window.is() && last.window == w && last.clientX == r.X && last.clientY == r.Y;
    } catch (const css::uno::RuntimeException&) {
        last = {};   // the office of the window placed last has gone
    }
    if (!(flags & css::awt::PosSize::POS) && sameWindow && f.clientPlaced) {
        outerX = last.outerX;
        outerY = last.outerY;
        flags |= css::awt::PosSize::POS;
    }
    const int x = f.clientPlaced ? outerX + f.left : outerX, y = f.clientPlaced ? outerY + f.top : outerY;
    const int cx = std::max(1, outerW - f.left - f.right), cy = std::max(1, outerH - f.top - f.bottom);
    if (flags & css::awt::PosSize::POS)
        last = {w, outerX, outerY, x, y};

    auto holds = [&] {
        const auto n = w->getPosSize();
        const int tol = 2;
        return (!(flags & css::awt::PosSize::POS) || (std::abs(n.X - x) <= tol && std::abs(n.Y - y) <= tol)) &&
               (!(flags & css::awt::PosSize::SIZE) || (std::abs(n.Width - cx) <= tol && std::abs(n.Height - cy) <= tol));
    };
    w->setPosSize(x, y, cx, cy, flags);
    // The place must read back, and keep reading back a little while: a window manager still
    // busy with an earlier request (a restore, the mapping) may put the old place back just after.
    QElapsedTimer clock;
    clock.start();
    qint64 asked = 0;
    int held = 0;
    while (held < 4 && clock.elapsed() < 3000) {
        QThread::msleep(20);
        if (holds()) {
            ++held;
            continue;
        }
        held = 0;
        if (clock.elapsed() - asked >= 200) {
            asked = clock.elapsed();
            w->setPosSize(x, y, cx, cy, flags);
        }
    }
}

}  // namespace office
