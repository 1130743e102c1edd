/*
 * Builds the modal sort dialog and, in Cmd_GoClasser_Click, rebuilds the list's statement from the
 * shared OUTILS_GRILLE parts: SQL_Select, SQL_Where if there is one, and an order made of the
 * active column, alone or behind the former order. The select and where parts are only read here,
 * so a selection made earlier stays in force. The statement goes to the data source by
 * setRecordSource and then Refresh; if that fails, the former statement and order are put back.
 * Both buttons close the dialog through done().
 */
#include "services/grids/FCLASSE.h"

#include "platform/db/db.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/grids/Outils_Grille.h"
#include "services/workarea.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace services {

FCLASSE::FCLASSE(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCLASSE"));
    setWindowTitle(QStringLiteral("Classer"));
    setModal(true);

    FND_LabelClasser = new QLabel(QStringLiteral("Ordre de classement:"), this);
    FND_LabelClasser->setObjectName(QStringLiteral("FND_LabelClasser"));
    const QString labels[] = {QStringLiteral("croissant"), QStringLiteral("décroissant")};
    // Position 1 of this list is the descending choice tested in Cmd_GoClasser_Click; swapping the
    // labels would reverse the sorts.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(labels[i], this);
        b->setObjectName(QStringLiteral("FND3_OPTClasser"));
        b->setProperty("Index", i);
        b->installEventFilter(this);
        FND3_OPTClasser.append(b);
    }
    CHK_TYPTRI = new QCheckBox(QStringLiteral("Affiner le classement"), this);
    CHK_TYPTRI->setObjectName(QStringLiteral("CHK_TYPTRI"));
    Cmd_GoClasser = new QPushButton(QStringLiteral("&Classer"), this);
    Cmd_GoClasser->setObjectName(QStringLiteral("Cmd_GoClasser"));
    Cmd_FinClasser = new QPushButton(QStringLiteral("&Fermer"), this);
    Cmd_FinClasser->setObjectName(QStringLiteral("Cmd_FinClasser"));
    Cmd_FinClasser->setToolTip(QStringLiteral("Fermer la fenêtre"));
    for (QPushButton* b : {Cmd_GoClasser, Cmd_FinClasser}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* layout = new QGridLayout(this);
    layout->addWidget(FND_LabelClasser, 0, 0);
    layout->addWidget(FND3_OPTClasser[0], 1, 0);
    layout->addWidget(FND3_OPTClasser[1], 1, 1);
    layout->addWidget(CHK_TYPTRI, 2, 0, 1, 2);
    layout->addWidget(Cmd_GoClasser, 3, 0);
    layout->addWidget(Cmd_FinClasser, 3, 1);

    connect(Cmd_GoClasser, &QPushButton::clicked, this, &FCLASSE::Cmd_GoClasser_Click);
    connect(Cmd_FinClasser, &QPushButton::clicked, this, &FCLASSE::Cmd_FinClasser_Click);

    ui::load(this);
    centreInWorkArea(this);
    // Set after ui::load, so each opening starts with an ascending sort that does not refine the
    // former one.
    FND3_OPTClasser[0]->setChecked(true);
    CHK_TYPTRI->setChecked(false);
    setWindowTitle(TRAD("Classer sur [") + outilsGrille().Titre_Outil + QStringLiteral("]"));
    Traduit_Form(this);    ui::widenToTitle(this);
}

void FCLASSE::done(int result)
{
    QDialog::done(result);
    ui::setMousePointer(ui::vbDefault);
    if (ui::isLoaded(this))
        ui::unload(this);
}

bool FCLASSE::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ui::Envoi_Touches(QStringLiteral("{TAB}"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FCLASSE::Cmd_FinClasser_Click()
{
    done(QDialog::Rejected);
}

void FCLASSE::Cmd_GoClasser_Click()
{
    OUTILS_GRILLE& o = outilsGrille();
    ui::setMousePointer(ui::vbHourglass);
    // Kept for three uses: the leading part of a refined order, the test for a change, and the way
    // back after an error.
    const QString former = o.SQL_Order;
    o.SQL_Order = o.Champ_Outil + (FND3_OPTClasser[1]->isChecked() ? QStringLiteral(" DESC") : QString());
    QString order = o.SQL_Order;
    // With former order "Nom" and column "Ville" descending, the list is sorted by "Nom, Ville
    // DESC". Without a former order there is nothing to refine and the new key stands alone.
    if (CHK_TYPTRI->isChecked() && !former.isEmpty())
        order = former + QStringLiteral(", ") + o.SQL_Order;
    QString statement = o.SQL_Select;
    // Trimmed because FSELECT leaves blanks around its conditions; the keyword is left out when
    // there is no condition, as a bare Where would not parse.
    if (!o.SQL_Where.isEmpty())
        statement += QStringLiteral(" Where ") + o.SQL_Where.trimmed() + QLatin1Char(' ');
    statement += QStringLiteral(" Order by ") + order + QLatin1Char(';');

    if (former != o.SQL_Order) {
        ui::DataSource* data = o.Data_Outil;
        const QString formerStatement = data->RecordSource();
        try {
            data->setRecordSource(statement);
            data->Refresh();
        } catch (const db::Error& e) {
            // The list keeps the statement it shows.
            data->setRecordSource(formerStatement);
            // SQL_Order was changed before the query ran, so it must go back too, or the next tool
            // would build on an order that failed.
            o.SQL_Order = former;
            ui::setMousePointer(ui::vbDefault);
            ui::MsgBox(QStringLiteral("CLASSER (ERR. ") + QString::number(e.number()) + QStringLiteral("): ") + e.description(),
                       ui::vbOKOnly);
        }
    }
    done(QDialog::Accepted);
}

}  // namespace services
