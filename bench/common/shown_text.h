// A composition and its text on screen as the program shows them, for the shown runs (shown.h):
// the composition at the bottom of the work area, the office's window shown in the band between
// the main window and the composition, as wide as the composition, the text brought forward.
// Headless runs leave the text hidden, as before.
#pragma once

#include "app/APPLIDEV.h"
#include "composition/FCOMPO.h"
#include "gword/G_WORD.h"
#include "platform/ui/screen.h"
#include "shown.h"

#include <QCoreApplication>

namespace kxbench {

// The work area under a main window as tall as the program's, when no main window set it.
inline void workAreaWhenUnset()
{
    auto& a = app::applidev();
    if (a.Haut_Menu == 0)
        a.Haut_Menu = 1200;
    if (a.Haut_Zone == 0)
        a.Haut_Zone = ui::screenHeightTwips() - a.Haut_Menu;
}

// Shows the composition F and the text of its word processor as the opening of a text does.
inline void showAsProgram(composition::FCOMPO& f)
{
    if (!shownOffice())
        return;
    workAreaWhenUnset();
    const auto& a = app::applidev();
    f.placeWindow();
    f.show();
    auto& w = G_WORD::Gl_Word();
    w.W_FenAppAfficher(f.Obj_Word);
    w.W_FenAppRestauration(f.Obj_Word);
    w.W_FenAppDeplacement(f.Obj_Word, QStringLiteral("Microsoft Word"), 0, a.Haut_Menu / 20.0);
    w.W_FenAppDimension(f.Obj_Word, QStringLiteral("Microsoft Word"), ui::widthTwips(&f) / 20.0,
                        int((ui::topTwips(&f) - a.Haut_Menu - 1) / 20));
    f.Obj_Word.Activate();
    QCoreApplication::processEvents();
}

}  // namespace kxbench
