// The entry into the composition: the only way the windows open it, and the question the program
// asks it before ending. The composition window is provided by the part of the program that holds
// it, through the entry below; until one is installed, Lance_Composition says plainly that the
// function is not available and does nothing.
#pragma once

#include "app/context.h"

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace app {

// The window that launched the last composition (the dossier window FDEV or the quote-type window
// FTYP); written only by Lance_Composition, never cleared. Null when none was launched yet, or
// when that window has been destroyed since.
QPointer<QWidget>& Form_Compo();

// What the composition provides: the making of its window FCOMPO for the window that launches it,
// with the quote context and the quote's header that window hands over and the way that window
// takes back what the composition gives (the window is not shown yet; Form_Compo already names
// the caller), and the question it asks before the program ends while it runs (its own "save the
// document?" question): false when the user keeps working, so the program does not end. The
// context and the header are the caller's: the composition copies what it keeps.
struct CompositionEntry {
    std::function<QWidget*(QWidget* caller, const ContexteDevis& ctx, const EnteteDevis& entete, AppliqueRetour retour)>
        create;
    std::function<bool()> closeBeforeEnd;
};
void setCompositionEntry(CompositionEntry entry);
const CompositionEntry& compositionEntry();

// The only way into the composition, for the window Caller, with the quote context Ctx and the
// quote's header Entete that window built for it from its own controls (every field of them read
// by the composition; nothing is taken from another window), and Retour, by which that window
// applies what the composition gives back (amount, hours, tariff modes; may be empty). Refuses, with "Une composition est déjà en cours, veuillez la terminer d'abord", while
// a window named FCOMPO is loaded (Form_Compo unchanged); otherwise records the caller in
// Form_Compo, makes FCOMPO for the caller and the context, shows it modeless and returns true.
// While the composition is not installed it says so and returns false.
bool Lance_Composition(QWidget* caller, const ContexteDevis& ctx, const EnteteDevis& entete = {},
                       AppliqueRetour retour = {});

// The composition is running: a window named FCOMPO is loaded.
bool compositionRunning();

// The message shown while the composition is not installed.
QString compositionNotAvailableMessage();

// Before the program ends: asks the running composition its save question. True when the
// program may end (no composition, or the user answered); false when the user keeps working.
bool compositionAllowsEnd();

}  // namespace app
