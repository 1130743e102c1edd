// Screen calibration: the windows are laid out for a screen 9000 twips high; on any other screen
// Calibre_Ecran rescales a working window and its controls so that the window takes the main
// window's width and sits right under it.
//
// A window's controls are its named child widgets (Qt's own inner widgets, unnamed or named
// "qt_...", are not controls). Kinds: QCheckBox and QRadioButton check boxes and option buttons;
// QLineEdit text boxes without scroll bars, QTextEdit / QPlainTextEdit text boxes with them;
// QLabel labels; QPushButton command buttons; QToolButton the flat buttons of tool bars and quick
// bars (they keep their size and only move sideways); QGroupBox and plain QFrame frames (a QFrame
// drawn as a horizontal or vertical line is a line, never changed); QComboBox combo boxes and
// ui::BoundListCombo list combos; QTableView grids (ui::BoundGrid columns in its own units);
// QTabWidget tab controls. A control whose name begins with a capital "Z" is never touched;
// "PIC_BOUTONS..." and "FRM_BOUTONS..." (any case) are button bars that keep their height.
//
// What the toolkit does differently from the runtime the windows were designed for:
// - A font set on a frame reaches the controls inside it. Each control's font is therefore
//   scaled from the font it had before the calibration and kept as its own, so that the factor
//   is applied once, and the kinds whose font stays (grids, tool-bar buttons, "Z" controls) keep
//   theirs even inside a scaled frame.
// - Combo boxes and single-line text boxes never size themselves by their font: they are scaled
//   in height like the other controls, so that their text stays whole.
// - The command buttons of a button bar are the bar's kind of button: they keep their size, top
//   and font and only move sideways, so that they stay whole in a bar that keeps its height.
// - Places and sizes are scaled by their edges, so that controls that touch never overlap.
// - In mode -1 the factor is kept down to what lets the window fit under the main window, its
//   title bar included, and, for a window arranged by a layout, what lets that layout fit the
//   main window's width (never below 1).
#pragma once

#include <QtGlobal>

class QWidget;

namespace services {

// Mode -1 (every caller): fit Feuille under the main window, as wide as it, and scale its
// controls; -2: change nothing and give the window state; 2: scale the controls by the main
// window's width over the screen's; any other mode: by the screen's width over the main
// window's. Results: 0 on a screen 9000 twips high (nothing changed), -2 for a minimised window,
// -1 in mode -1 for a window wider than the main window (nothing changed), otherwise the window
// state (0 normal, 2 maximised) after the work.
qint16 Calibre_Ecran(QWidget* Feuille, int Mode);

// The window state as the windows read it: 0 normal, 1 minimised, 2 maximised.
int windowState(const QWidget* window);

}  // namespace services
