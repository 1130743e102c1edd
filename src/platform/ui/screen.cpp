#include "platform/ui/screen.h"

#include "platform/ui/windows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <optional>

namespace ui {

namespace {

std::optional<QSize>& fixedScreen() {
    static std::optional<QSize> size;
    return size;
}

QSize realScreenPixels() {
    if (QGuiApplication::instance() != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->geometry().size();
    }
    return QSize(800, 600);
}

QPoint placePixels(const QWidget* widget) {
    return widget->isWindow() ? widget->frameGeometry().topLeft() : widget->pos();
}

}  // namespace

int twipsToPixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPerPixel));
}

int pixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }

QRect twipsToPixels(const QRect& twips) {
    // By its edges, so that rectangles that touch in twips touch in pixels, never overlap.
    const int left = twipsToPixels(twips.x());
    const int top = twipsToPixels(twips.y());
    return QRect(left, top, twipsToPixels(twips.x() + twips.width()) - left,
                 twipsToPixels(twips.y() + twips.height()) - top);
}

QRect pixelsToTwips(const QRect& pixels) {
    return QRect(pixelsToTwips(pixels.x()), pixelsToTwips(pixels.y()),
                 pixelsToTwips(pixels.width()), pixelsToTwips(pixels.height()));
}

int screenWidthTwips() {
    if (fixedScreen())
        return fixedScreen()->width();
    return pixelsToTwips(realScreenPixels().width());
}

int screenHeightTwips() {
    if (fixedScreen())
        return fixedScreen()->height();
    return pixelsToTwips(realScreenPixels().height());
}

QFont designFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    // Where it is missing, the nearest sans serif of the same widths.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8);
    return font;
}

void useDesignFont(QWidget* window) {
    if (window != nullptr && !window->testAttribute(Qt::WA_SetFont))
        window->setFont(designFont());
}

int frameHeightTwips(const QWidget* window) {
    // A title bar and its borders as the usual window managers draw them.
    constexpr int UsualFramePixels = 30;
    if (window == nullptr || !window->isWindow() || (window->windowFlags() & Qt::FramelessWindowHint))
        return 0;
    const int measured = window->frameGeometry().height() - window->height();
    if (window->isVisible() && measured > 0)
        return pixelsToTwips(measured);
    // Not framed yet: the frame the desktop gives the main window, once it has framed it.
    const QWidget* main = mainWindow();
    if (main != nullptr && main != window && main->isVisible()) {
        const int mainFrame = main->frameGeometry().height() - main->height();
        if (mainFrame > 0)
            return pixelsToTwips(mainFrame);
    }
    return pixelsToTwips(UsualFramePixels);
}

void setScreenSizeTwips(int width, int height) { fixedScreen() = QSize(width, height); }

void resetScreenSize() { fixedScreen().reset(); }

int leftTwips(const QWidget* widget) { return pixelsToTwips(placePixels(widget).x()); }
int topTwips(const QWidget* widget) { return pixelsToTwips(placePixels(widget).y()); }

int widthTwips(const QWidget* widget) { return pixelsToTwips(widget->width()); }

int heightTwips(const QWidget* widget) { return pixelsToTwips(widget->height()); }

void setLeftTwips(QWidget* widget, int left) { moveTwips(widget, left, topTwips(widget)); }
void setTopTwips(QWidget* widget, int top) { moveTwips(widget, leftTwips(widget), top); }
void setWidthTwips(QWidget* widget, int width) {
    moveTwips(widget, leftTwips(widget), topTwips(widget), width, -1);
}
void setHeightTwips(QWidget* widget, int height) {
    moveTwips(widget, leftTwips(widget), topTwips(widget), -1, height);
}

void moveTwips(QWidget* widget, int left, int top, int width, int height) {
    // move() places a top-level window's frame and a control within its parent, as wanted.
    widget->move(twipsToPixels(left), twipsToPixels(top));
    if (width >= 0 || height >= 0) {
        // A control's size by its edges (see twipsToPixels); a window's outer place is not its
        // client area's, so its size is converted alone.
        auto span = [widget](int start, int length) {
            return widget->isWindow() ? twipsToPixels(length) : twipsToPixels(start + length) - twipsToPixels(start);
        };
        const int w = width >= 0 ? span(left, width) : widget->width();
        const int h = height >= 0 ? span(top, height) : widget->height();
        widget->resize(std::max(0, w), std::max(0, h));
    }
}

// ---- Dragging a frame -----------------------------------------------------------------------

namespace {
constexpr double CornerZone = 300;
bool inCorner(double x, double y) { return x <= CornerZone && y <= CornerZone; }
}  // namespace

void Deplace_Debut(QWidget* Cadre, int Bouton, double x, double y)
{
    Cadre->unsetCursor();
    if (Bouton == 1 && inCorner(x, y))
        Cadre->setCursor(Qt::SizeAllCursor);
}

void Deplace_Cadre(QWidget* Cadre, int Bouton, double x, double y)
{
    Cadre->unsetCursor();
    if (!inCorner(x, y))
        return;
    Cadre->setCursor(Qt::SizeAllCursor);
    if (Bouton == 1)
        moveTwips(Cadre, leftTwips(Cadre) + static_cast<int>(x), topTwips(Cadre) + static_cast<int>(y));
}

}  // namespace ui
