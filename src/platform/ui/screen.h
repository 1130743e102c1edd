// Sizes and positions in twips, as the program's windows are laid out: 1440 twips an inch,
// 15 twips a device-independent pixel (96 dpi). The screen's size in twips comes from the primary
// screen, or from the value a test sets.
#pragma once

#include <QRect>

class QWidget;

namespace ui {

constexpr int TwipsPerPixel = 15;

// Conversions, rounded to the nearest whole value.
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);
QRect twipsToPixels(const QRect& twips);
QRect pixelsToTwips(const QRect& pixels);

// Screen.Width and Screen.Height in twips.
int screenWidthTwips();
int screenHeightTwips();

// Tests fix the screen's size (12000 x 9000 is an 800 x 600 screen); reset goes back to the
// real screen.
void setScreenSizeTwips(int width, int height);
void resetScreenSize();

// Placement of a window or a control in twips. A top-level window's left and top are those of its
// outer frame on the screen, its width and height those of its client area (the frame the
// desktop adds is not known before the window is shown, and a size set must read back the same);
// a control's are relative to its parent's client area.
int leftTwips(const QWidget* widget);
int topTwips(const QWidget* widget);
int widthTwips(const QWidget* widget);
int heightTwips(const QWidget* widget);
void setLeftTwips(QWidget* widget, int left);
void setTopTwips(QWidget* widget, int top);
void setWidthTwips(QWidget* widget, int width);
void setHeightTwips(QWidget* widget, int height);
// Moves (and, when given, sizes) in one call; a negative width or height keeps the current one.
void moveTwips(QWidget* widget, int left, int top, int width = -1, int height = -1);

// Mouse pressed on a frame (button 1 the left one; x and y in twips from the frame's corner):
// the move pointer within 300 twips of the top-left corner.
void Deplace_Debut(QWidget* Cadre, int Bouton, double x, double y);
// Mouse moved over the frame: within the corner zone, the move pointer, and with the left button
// held the frame's corner jumps to the pointer.
void Deplace_Cadre(QWidget* Cadre, int Bouton, double x, double y);

}  // namespace ui
