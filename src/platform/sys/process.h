// Starting outside programs. Always with an argument vector, never through a shell: folders and
// keys passed to them come from shared data.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace sys {

// Starts Program with Arguments, detached (not waited for). False when it cannot be started.
bool startProgram(const QString& program, const QStringList& arguments);

// Opens a local file with the desktop's program for its type (xdg-open). False when the opener
// cannot be started, the file does not exist, or it is a program or a script (isRunnableFile):
// a name found in shared data must never make this workstation run something.
bool openWithDesktop(const QString& localPath);

// True when a file must never be handed to the desktop's opener: programs and scripts (execute
// bit set, or a name ending in .exe, .bat, .com, .cmd, .sh, .desktop, .AppImage, .jar, .run,
// .py, .pl, .js, .vbs, .msi, .ps1 and the like).
bool isRunnableFile(const QString& localPath);

// Tests replace the starter to see what would be started without starting anything.
// The function receives the program and its arguments and returns whether it "started".
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
// Installs a starter and returns the previous one; an empty function restores the real one.
ProgramStarter setProgramStarter(ProgramStarter starter);

}  // namespace sys
