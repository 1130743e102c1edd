// The program's run-time services that are not windows: ending the program at once, the mouse
// pointer, pending events, the beep, and the set-up of the program's own services.
#pragma once

#include <functional>

namespace ui {

// Installs what the program (not a test) runs with: Qt dialogs, ending by exit, the F1 help key,
// the toolkit's French texts. Call once, after the QApplication is made.
void installProgramRuntime();

// The toolkit's own texts (print preview, file and printer choices, standard buttons, calendar
// names) in French, the program's language: loads the toolkit's French catalogue from where the
// system keeps its translations and makes French the toolkit's locale. False when the catalogue
// is missing (the texts stay English). Installs once.
bool installToolkitTranslations();

// Raised by endProgram in tests (the default), so that a test can assert that the program ended.
// Deliberately not a std::exception: the program's error traps (which catch std::exception)
// must not turn the end of the program into a message and run on.
class ProgramEnded {
public:
    explicit ProgramEnded(int code) : code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

enum class EndMode {
    Throw,  // endProgram throws ProgramEnded (tests; the default)
    Exit,   // endProgram ends the process at once (the program)
};
void setEndMode(EndMode mode);
EndMode endMode();

// Ends the program at once: no window's closing handler runs and nothing is saved. The hooks
// added with atProgramEnd run first (the office link closes the office processes it started),
// in the reverse order of their adding. In tests it throws ProgramEnded instead (hooks are not
// run).
[[noreturn]] void endProgram(int code = 0);

// Adds a hook that endProgram runs before the process ends (in Exit mode).
void atProgramEnd(std::function<void()> hook);

// The mouse pointer as the program sets it: the hourglass (11) or the default (0). One global
// setting, not a stack: setting the default removes the hourglass however often it was set.
enum MousePointer : int { vbDefault = 0, vbHourglass = 11 };
void setMousePointer(int pointer);
int mousePointer();

// Shows the wait cursor until the program is back in its event loop (a save that waits for
// another workstation's lock calls it when the wait begins). Nothing changes while the program's
// own hourglass is shown.
void waitCursorUntilIdle();

// Runs the pending events (the program's long loops let the windows repaint).
void DoEvents();

// Sounds the workstation's bell.
void Beep();

}  // namespace ui
