/*
 * Opens the composition window through functions installed by setCompositionEntry, and relays the
 * question asked before the program ends. Whether a composition runs is not stored but read from
 * the loaded windows' object names, so the window that create returns must be named FCOMPO for the
 * second-launch refusal and the end question to work.
 */
#include "app/composition_entry.h"

#include "app/APPLIDEV.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"

#include <QWidget>

#include <algorithm>

namespace app {

namespace {

CompositionEntry& entry()
{
    static CompositionEntry e;
    return e;
}

const QString kCompo = QStringLiteral("FCOMPO");

}  // namespace

QPointer<QWidget>& Form_Compo() { return applidev().Form_Compo; }

void setCompositionEntry(CompositionEntry e) { entry() = std::move(e); }
const CompositionEntry& compositionEntry() { return entry(); }

QString compositionNotAvailableMessage()
{
    return QStringLiteral("La composition des documents n'est pas encore disponible dans cette version.");
}

bool compositionRunning()
{
    const QList<QWidget*> windows = ui::loadedWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* w) { return w->objectName() == kCompo; });
}

bool Lance_Composition(QWidget* caller, const ContexteDevis& ctx, const EnteteDevis& entete, AppliqueRetour retour)
{
    if (compositionRunning()) {
        ui::MsgBox(services::TRAD(QStringLiteral("Une composition est déjà en cours, veuillez la terminer d'abord")),
                   ui::vbOKOnly);
        return false;
    }
    if (!entry().create) {
        ui::MsgBox(services::TRAD(compositionNotAvailableMessage()), ui::vbOKOnly | ui::vbInformation);
        return false;
    }
    // Set before create runs, so the new window can already find its caller; it stays set even
    // when create returns null.
    Form_Compo() = caller;
    QWidget* compo = entry().create(caller, ctx, entete, std::move(retour));
    if (compo == nullptr)
        return false;
    ui::load(compo);
    compo->show();
    return true;
}

bool compositionAllowsEnd()
{
    // closeBeforeEnd is optional: without it a running composition does not hold the program back.
    if (!compositionRunning() || !entry().closeBeforeEnd)
        return true;
    return entry().closeBeforeEnd();
}

}  // namespace app
