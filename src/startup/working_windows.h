// The working windows the main window opens, by name (FDEV, FACPROF, FCLIDEV, ...). Each part of
// the program that builds a window registers how to make it; the main window's menu items and
// task buttons open registered windows only, and keep the others disabled.
//
// Showing a window that is already loaded brings it forward. A modal window holds the caller
// until it closes; a modeless one returns at once.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace startup {

enum class WindowMode { Modeless, Modal };

// Makes the window (not shown yet); its constructor or load handler loads it (ui::load).
using WindowFactory = std::function<QWidget*()>;

// Registers (or, with an empty factory, forgets) how to make the window Name.
void registerWorkingWindow(const QString& name, WindowFactory factory);
bool isWindowAvailable(const QString& name);
// The names of the registered windows (in capitals, sorted).
QStringList registeredWorkingWindows();

// Shows a loaded window in front, active; a minimised one comes back to its size first (a task
// button or a menu item that brings a window back must make it seen).
void bringForward(QWidget* window);

// Shows the window Name in the given mode: brings it forward when it is loaded, otherwise makes,
// loads and shows it. Returns the window (null when it is not registered, or when a modal window
// has closed by the time this returns).
QWidget* showWorkingWindow(const QString& name, WindowMode mode);

}  // namespace startup
