// The entry into the composition: the only way the windows open it, and the question the program
// asks it before ending. The composition window is provided by the part of the program that holds
// it, through the entry below; until one is installed, Lance_Composition says plainly that the
// function is not available and does nothing.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace app {

// The window that was active when the last composition was launched (the dossier window FDEV or
// the quote-type window FTYP); written only by Lance_Composition, never cleared. Null when none
// was launched yet, or when that window has been destroyed since.
QPointer<QWidget>& Form_Compo();

// What the composition provides: the making of its window FCOMPO (not shown yet; its load
// handler reads Form_Compo when Lance_Composition shows it), and the question it asks before the
// program ends while it runs (its own "save the document?" question): false when the user keeps
// working, so the program does not end.
struct CompositionEntry {
    std::function<QWidget*()> create;
    std::function<bool()> closeBeforeEnd;
};
void setCompositionEntry(CompositionEntry entry);
const CompositionEntry& compositionEntry();

// The only way into the composition. Refuses, with "Une composition est déjà en cours, veuillez
// la terminer d'abord", while a window named FCOMPO is loaded (Form_Compo unchanged); otherwise
// records the active window (the caller) in Form_Compo, shows FCOMPO modeless and returns true.
// While the composition is not installed it says so and returns false.
bool Lance_Composition();

// The composition is running: a window named FCOMPO is loaded.
bool compositionRunning();

// The message shown while the composition is not installed.
QString compositionNotAvailableMessage();

// Before the program ends: asks the running composition its save question. True when the
// program may end (no composition, or the user answered); false when the user keeps working.
bool compositionAllowsEnd();

}  // namespace app
