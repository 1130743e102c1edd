/*
 * Looks up the program's windows by caption and raises the match, falls back to a replaceable
 * office hook when there is none, and centres windows through the shared services' work area.
 */
#include "startup/M_WINDOWS.h"

#include "app/APPLIDEV.h"

#include "platform/ui/windows.h"
#include "services/workarea.h"

#include <QWidget>

namespace startup {

namespace {
OfficeWindowRaiser& officeRaiser()
{
    static OfficeWindowRaiser raiser;
    return raiser;
}
}  // namespace

QWidget* Cherche_Fenetre(const QString& Fragment)
{
    try {
        return ui::findWindowByCaption(Fragment);
    } catch (...) {
        return nullptr;
    }
}

void Premier_Plan(const QString& Fragment)
{
    if (QWidget* window = Cherche_Fenetre(Fragment)) {
        window->raise();
        window->activateWindow();
        return;
    }
    // Calling an empty std::function would throw, hence the test.
    if (officeRaiser())
        officeRaiser()(Fragment);
}

OfficeWindowRaiser setOfficeWindowRaiser(OfficeWindowRaiser raiser)
{
    OfficeWindowRaiser previous = std::move(officeRaiser());
    officeRaiser() = std::move(raiser);
    return previous;
}

void installWorkArea()
{
    // Haut_Menu and Haut_Zone are read at each call of the lambda, so later changes are followed.
    services::setWorkAreaSource([] {
        const app::APPLIDEV& g = app::applidev();
        return services::WorkArea{g.Haut_Menu, g.Haut_Zone};
    });
}

void Centre_Fenetre(QWidget* Feuille)
{
    installWorkArea();
    services::centreInWorkArea(Feuille);
}

}  // namespace startup
