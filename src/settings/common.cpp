/*
 * Derives the settings windows' paths from the application's current folders and file names on
 * each call, and holds their shared caption and bound-box helpers.
 */
#include "settings/common.h"

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/ui/bound/boundcontrols.h"
#include "app/APPLIDEV.h"

#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace settings {

QString quoteDatabasePath()
{
    const auto& a = app::applidev();
    return sys::toLocalPath(a.Rep_Devis + a.Mdb_Devis);
}

QString commercialDatabasePath()
{
    const auto& a = app::applidev();
    if (a.Rep_Com.isEmpty())
        return QString();
    return sys::toLocalPath(a.Rep_Com + a.Mdb_Com);
}

QString textsFolder()
{
    QString folder = sys::toLocalPath(app::applidev().Rep_Devis);
    // An empty folder stays empty: adding the slash would turn it into the root "/".
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void appendDataLabel(QWidget* window)
{
    window->setWindowTitle(window->windowTitle() + QString(20, QLatin1Char(' ')) + app::applidev().Lib_Donnees);
}

void setBoundText(ui::BoundTextBox* box, const QString& text)
{
    // Writing the same text again returns before the changed mark is set, so it creates no unsaved
    // input.
    if (box->text() == text)
        return;
    box->setText(text);
    box->setDataChanged(true);
}

}  // namespace settings
