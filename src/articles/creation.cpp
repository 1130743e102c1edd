/*
 * Keeps the one CREATION state that the creation windows share, opens the nomenclature window and
 * gives the creation windows a common way to close. The buttons go through close, which records
 * the ending before calling done; a closing that reaches done directly is recorded there as Quit.
 * Both done and the destructor clear Fl_CreaArti.
 */
#include "articles/creation.h"

#include "articles/FCREANOM.h"
#include "articles/G_STOCK.h"
#include "app/APPLIDEV.h"
#include "data/names.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/values.h"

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
    auto& a = app::applidev();
    QString label, unit;
    try {
        if (a.DB_Loc)
            a.DB_Loc->Execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(data::TMP_NOMENC::Table)));
        if (Ouvre_Stock()) {
            auto arti = stock().RS_Arti;
            arti->Seek(QStringLiteral("="), {codeArticle});
            db::DBEngine::Idle(db::dbFreeLocks);
            // An unknown article is no error: the window opens with an empty label and unit.
            if (!arti->NoMatch()) {
                const QVariant l = arti->value(QString::fromLatin1(data::TARTI::LIBART));
                const QVariant u = arti->value(QString::fromLatin1(data::TARTI::UNST_LIB));
                label = services::textOrEmpty(l);
                unit = services::textOrEmpty(u);
            }
        }
    } catch (const db::Error& e) {
        ui::MsgBox(e.description());
        return false;
    }
    auto* w = new FCREANOM(codeArticle, label, unit, parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->Form_Load();
    // With WA_DeleteOnClose set, exec deletes the window before returning, so w must not be used
    // after this call.
    return w->exec() == QDialog::Accepted;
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
    // Set before done, which would otherwise find Open and record Quit.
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
    // Only the bare key saves; F10 with Shift, Ctrl or Alt goes on to QDialog.
    if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::NoModifier) {
        Cmd_Update_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace articles
