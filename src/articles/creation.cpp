#include "articles/creation.h"

#include "app/APPLIDEV.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"

#include <QKeyEvent>

namespace articles {

CREATION& creation()
{
    static CREATION c;
    return c;
}

void resetCreation() { creation() = CREATION{}; }

bool ouvreNomenclature(QWidget* parent, const QString& codeArticle)
{
    Q_UNUSED(parent);
    Q_UNUSED(codeArticle);
    // The nomenclature window is not part of this version: the work table is left as it is.
    ui::MsgBox(services::TRAD(QStringLiteral("La saisie de la nomenclature n'est pas disponible dans cette version.")));
    return false;
}

QString captionSuffix() { return QString(20, QLatin1Char(' ')) + app::applidev().Lib_Donnees; }

CreationDialog::CreationDialog(QWidget* parent) : QDialog(parent) { setModal(true); }

CreationDialog::~CreationDialog() { creation().Fl_CreaArti = false; }

void CreationDialog::Cmd_Annul_Click()
{
    creation().Fl_ArtiCree = false;
    close(CreationEnd::Cancelled);
}

void CreationDialog::Cmd_Quitter_Click() { close(CreationEnd::Quit); }

void CreationDialog::close(CreationEnd end)
{
    end_ = end;
    done(end == CreationEnd::Saved ? QDialog::Accepted : QDialog::Rejected);
}

void CreationDialog::done(int result)
{
    if (end_ == CreationEnd::Open)
        end_ = CreationEnd::Quit;
    creation().Fl_CreaArti = false;
    ui::closeAndUnload(this, unloading_, result);
}

void CreationDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::NoModifier) {
        Cmd_Update_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace articles
