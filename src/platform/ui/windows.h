// The program's loaded windows, in load order: the main window first, the most recently loaded
// window last. A window is loaded explicitly (load) before anything reads or writes it; it
// leaves the list when it is unloaded or destroyed. The window's objectName is its name in the
// program (MENUDEV, FDEV, FCOMPO, ...).
#pragma once

#include <QList>
#include <QString>

class QDialog;
class QObject;
class QWidget;

namespace ui {

// Adds Window to the list of loaded windows (once; loading a loaded window does nothing) and gives
// it the design font unless it chose its own (see screen.h).
void load(QWidget* window);
// Removes Window from the list and closes it; it is deleted later (deleteLater), so the calling
// handler can still finish. Unloading a window that is not loaded only closes it.
void unload(QWidget* window);
// Ends a dialog window however it closes (its own buttons, Escape, the close box): unloads it the
// first time (Unloading remembers it was done) and ends its dialog with Result.
void closeAndUnload(QDialog* window, bool& unloading, int result);

bool isLoaded(const QWidget* window);
QList<QWidget*> loadedWindows();

// The first loaded window (the main window) and the most recently loaded one; null when none.
QWidget* mainWindow();
QWidget* lastLoadedWindow();

// The loaded window of that name (objectName, any case); null when none. When several windows of
// the same name are loaded, the most recently loaded one.
QWidget* findWindow(const QString& name);

// The first visible loaded window whose caption, turned to capitals, contains Fragment turned to
// capitals (at most 254 characters of the caption compared); windows with an empty caption are
// skipped; the active window comes first, then the others from the most recently loaded. An empty
// fragment matches the first visible window that has a caption. Null when none matches.
QWidget* findWindowByCaption(const QString& fragment);

// The same under the program's own name for it (only the program's own windows can be found).
inline QWidget* Cherche_Fenetre(const QString& fragment) { return findWindowByCaption(fragment); }

// Brings the window found by findWindowByCaption to the front; does nothing when none matches.
void Premier_Plan(const QString& fragment);

// Places a window the way the program's windows centre themselves when they load: its top at
// ZoneTop plus half the difference between ZoneHeight and its height, its left at half the
// difference between the main window's width and its own (the screen's width when no window is
// loaded). All values in twips.
void centreWindow(QWidget* window, int zoneTopTwips, int zoneHeightTwips);

// The width a window needs for its title bar to show its title whole: the title in the title
// bar's bold type, beside the window's icon and its three buttons (pixels).
int titleBarNeeds(const QWidget* window);
// Widens Window (keeping its centre) to titleBarNeeds when it is narrower.
void widenToTitle(QWidget* window);

// A window's or control's tag (a text the program keeps on it).
QString tag(const QObject* object);
void setTag(QObject* object, const QString& tag);

// The child control of Window named Name (objectName, any case); null when none.
QWidget* control(const QWidget* window, const QString& name);

}  // namespace ui
