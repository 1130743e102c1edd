#include "platform/ui/screen.h"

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
    return QRect(twipsToPixels(twips.x()), twipsToPixels(twips.y()), twipsToPixels(twips.width()),
                 twipsToPixels(twips.height()));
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
        const int w = width >= 0 ? twipsToPixels(width) : widget->width();
        const int h = height >= 0 ? twipsToPixels(height) : widget->height();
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
