#include "services/buttonbar.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"

#include <QAction>
#include <QWidget>

namespace services {

namespace {

bool isTaskButton(const QObject* control)
{
    return control->objectName().left(6).toUpper() == QLatin1String("CMD_M_");
}

// The main window's controls in the window's order: its widgets, depth first, as created.
QList<QWidget*> controlsOf(QWidget* window)
{
    return window != nullptr ? window->findChildren<QWidget*>() : QList<QWidget*>();
}

void unknownControl(const char* procedure, const QString& name)
{
    ui::MsgBox(TRAD(QStringLiteral("Procédure %1 : Nom de contrôle inconnu ").arg(QLatin1String(procedure))) + name,
               ui::vbOKOnly);
}

}  // namespace

void Allumer_Menu(const QString& Nom)
{
    QWidget* named = nullptr;
    int largestLeft = 0;
    int width = 0;
    for (QWidget* control : controlsOf(ui::mainWindow())) {
        if (!isTaskButton(control))
            continue;
        if (control->objectName().compare(Nom, Qt::CaseInsensitive) == 0) {
            named = control;
        } else if (!control->isHidden() && ui::leftTwips(control) > largestLeft) {
            largestLeft = ui::leftTwips(control);
            width = ui::widthTwips(control);
        }
    }
    if (named == nullptr) {
        unknownControl("Allumer_Menu", Nom);
        return;
    }
    ui::setLeftTwips(named, largestLeft + width + EcartBoutons);
    named->setVisible(true);
}

void Eteindre_Menu(const QString& Nom)
{
    QWidget* main = ui::mainWindow();
    QWidget* named = nullptr;
    for (QWidget* control : controlsOf(main))
        if (control->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
            named = control;
    if (named == nullptr) {
        // A menu item of the main window counts as one of its controls too; it has no place in
        // the bar, so hiding it moves nothing.
        if (main != nullptr) {
            QAction* item = nullptr;
            for (QAction* action : main->findChildren<QAction*>())
                if (action->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
                    item = action;
            if (item != nullptr) {
                item->setVisible(false);
                return;
            }
        }
        unknownControl("Eteindre_Menu", Nom);
        return;
    }
    // A button already hidden has left its place long ago: moving the others again would open
    // a gap or push them over each other.
    if (named->isHidden())
        return;
    const int left = ui::leftTwips(named);
    const int width = ui::widthTwips(named);
    named->setVisible(false);
    for (QWidget* control : controlsOf(main)) {
        if (isTaskButton(control) && !control->isHidden()
            && ui::leftTwips(control) > left)
            ui::setLeftTwips(control, ui::leftTwips(control) - (width + EcartBoutons));
    }
}

}  // namespace services
