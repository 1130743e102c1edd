// Sizes and positions in twips, as the program's windows are laid out: 1440 twips an inch,
// 15 twips a device-independent pixel (96 dpi). The screen's size in twips comes from the primary
// screen, or from the value a test sets.
#pragma once

#include <QFont>
#include <QRect>

class QWidget;

namespace ui {

constexpr int TwipsPerPixel = 15;

// Conversions, rounded to the nearest whole value; a rectangle by its edges.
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

// The font the windows' twips were measured against: the 8-point sans serif of the design
// screen, whose widths Liberation Sans shares. A window takes it when it loads (unless it chose
// a font of its own), so that its captions fit the controls laid out for them; the screen
// calibration scales it with the window.
QFont designFont();
// Gives Window the design font unless it set a font of its own.
void useDesignFont(QWidget* window);

// The height the desktop adds to a window's client area (title bar and borders), in twips: the
// real one once the window has been shown with its frame, otherwise that of a usual title bar;
// none for a window without frame.
int frameHeightTwips(const QWidget* window);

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
