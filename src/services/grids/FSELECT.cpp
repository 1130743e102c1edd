/*
 * Builds the modal selection dialog and filters the list on the active column.
 * Cmd_GoSelection_Click turns operator and value into a condition, adds it to the shared
 * SQL_Where, assembles the whole statement and refreshes the data source, so successive selections
 * narrow the list. An empty value goes the other way and returns SQL_Where to the starting
 * condition held in the calling window's tag. The value is checked before SQL_Where is touched, so
 * a refused one leaves the shared state as it was. A failed refresh restores the former statement
 * and splits it back into the shared parts.
 */
#include "services/grids/FSELECT.h"

#include "platform/db/db.h"
#include "platform/sys/dates.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/grids/Outils_Grille.h"
#include "services/grids/criteria.h"
#include "services/workarea.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace services {

namespace {

constexpr int TypeMismatch = 13;

// Indexed by the position in the operator list. "Commençant par" (0) reads as "=" wherever it has
// no branch of its own, and "Contient" (5) has no entry here, so it must be dealt with before the
// table is used.
const char* const Operators[] = {"=", "=", "<>", ">", "<"};

}  // namespace

FSELECT::FSELECT(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSELECT"));
    setWindowTitle(QStringLiteral("Sélectionner"));
    setModal(true);

    DBC3_SELECTION = new QComboBox(this);
    DBC3_SELECTION->setObjectName(QStringLiteral("DBC3_SELECTION"));
    // The positions are used as numbers in Cmd_GoSelection_Click and as indexes into Operators;
    // moving an entry means changing both.
    DBC3_SELECTION->addItems({QStringLiteral("Commençant par "), QStringLiteral("Egal à"), QStringLiteral("Différent de"),
                              QStringLiteral("Supérieur à"), QStringLiteral("Inférieur à"), QStringLiteral("Contient")});
    CTX3_SELECTION = new QLineEdit(this);
    CTX3_SELECTION->setObjectName(QStringLiteral("CTX3_SELECTION"));
    Cmd_GoSelection = new QPushButton(QStringLiteral("&Sélectionner"), this);
    Cmd_GoSelection->setObjectName(QStringLiteral("Cmd_GoSelection"));
    Cmd_GoSelection->setToolTip(QStringLiteral("Lancer la sélection"));
    Cmd_FinSelection = new QPushButton(QStringLiteral("&Fermer"), this);
    Cmd_FinSelection->setObjectName(QStringLiteral("Cmd_FinSelection"));
    Cmd_FinSelection->setToolTip(QStringLiteral("Fermer la fenêtre"));
    for (QPushButton* b : {Cmd_GoSelection, Cmd_FinSelection}) {
        // Enter belongs to the fields (it moves to the next one), never to a default button.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* layout = new QGridLayout(this);
    layout->addWidget(DBC3_SELECTION, 0, 0);
    layout->addWidget(CTX3_SELECTION, 0, 1);
    layout->addWidget(Cmd_GoSelection, 1, 0);
    layout->addWidget(Cmd_FinSelection, 1, 1);

    connect(Cmd_GoSelection, &QPushButton::clicked, this, &FSELECT::Cmd_GoSelection_Click);
    connect(Cmd_FinSelection, &QPushButton::clicked, this, &FSELECT::Cmd_FinSelection_Click);
    CTX3_SELECTION->installEventFilter(this);
    DBC3_SELECTION->installEventFilter(this);

    // Load: every opening starts on the first operator with an empty value.
    ui::load(this);
    centreInWorkArea(this);
    DBC3_SELECTION->setCurrentIndex(0);
    CTX3_SELECTION->clear();
    setWindowTitle(TRAD("Sélection sur [") + outilsGrille().Titre_Outil + QStringLiteral("]"));
    Traduit_Form(this);
    ui::widenToTitle(this);
}

void FSELECT::done(int result)
{
    QDialog::done(result);
    // Cmd_GoSelection_Click relies on this: after a refused operator or a successful refresh, the
    // hourglass stays on until here.
    ui::setMousePointer(ui::vbDefault);
    if (ui::isLoaded(this))
        ui::unload(this);
}

bool FSELECT::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter in the value box goes straight to the button that runs the selection, while in the
        // operator list it acts as Tab.
        if (watched == CTX3_SELECTION) {
            if (enter) {
                Cmd_GoSelection->setFocus();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                Cmd_FinSelection_Click();
                return true;
            }
        } else if (watched == DBC3_SELECTION && enter) {
            ui::Envoi_Touches(QStringLiteral("{TAB}"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString FSELECT::callerTag() const
{
    // The window whose list the tools work on, whose tag the grid tools filled.
    if (outilsGrille().Grille_Outil)
        return ui::tag(callingWindow(outilsGrille().Grille_Outil));
    const QList<QWidget*> windows = ui::loadedWindows();
    // The caller is taken to be the window just before this dialog in the list: with the dialog at
    // position 2, the tag of position 1 is read. Position 0 has no predecessor and -1 means not
    // found.
    const qsizetype me = windows.indexOf(const_cast<FSELECT*>(this));
    if (me > 0)
        return ui::tag(windows.at(me - 1));
    return ui::lastLoadedWindow() && ui::lastLoadedWindow() != this ? ui::tag(ui::lastLoadedWindow()) : QString();
}

void FSELECT::Cmd_FinSelection_Click()
{
    done(QDialog::Rejected);
}

void FSELECT::Cmd_GoSelection_Click()
{
    OUTILS_GRILLE& o = outilsGrille();
    ui::setMousePointer(ui::vbHourglass);
    const int entry = DBC3_SELECTION->currentIndex();
    if (entry < 0) {
        DBC3_SELECTION->setFocus();
        ui::setMousePointer(ui::vbDefault);
        return;
    }
    const QString f = o.Champ_Outil;
    const QString v = CTX3_SELECTION->text();
    const int type = o.Type_Outil;
    // Turns an existing " A " into "A and ", ready for the next condition; an empty SQL_Where
    // stays empty. Call it only once the value has been accepted, or a dangling "and" would
    // remain.
    auto join = [&o] {
        if (!o.SQL_Where.isEmpty())
            o.SQL_Where = o.SQL_Where.trimmed() + QStringLiteral(" and ");
    };
    // The value can be corrected, so the dialog stays open with the focus in the box; refuse()
    // below closes it, since the operator does not suit the column.
    auto conversionError = [this](const QString& what) {
        ui::setMousePointer(ui::vbDefault);
        ui::MsgBox(QStringLiteral("SELECTION ERR. ") + QString::number(TypeMismatch) + TRAD(what), ui::vbOKOnly);
        CTX3_SELECTION->setFocus();
    };
    auto refuse = [this] {
        ui::MsgBox(TRAD("Ce mode de sélection est impossible sur ce type colonne..."), ui::vbOKOnly);
        done(QDialog::Rejected);
    };

    // Tested before the operator and the cell type, so it holds for all of them. The tag "***"
    // stands for no starting condition and gives an empty SQL_Where.
    if (v.isEmpty()) {
        const QString start = callerTag();
        o.SQL_Where = start == QLatin1String("***") ? QString() : start;
    } else if (entry == 0 && type == ui::CellTypeEdit) {
        join();
        // "Du" on a field Nom gives left(Nom,2) = followed by the quoted text, the length being
        // taken from the value itself.
        o.SQL_Where += QStringLiteral(" left(") + f + QLatin1Char(',') + QString::number(v.size())
                       + QStringLiteral(") = ") + db::quoteText(v) + QLatin1Char(' ');
    } else if (type == ui::CellTypeDate) {
        if (entry == 5) {
            refuse();
            return;
        }
        // Both words mean an empty date: positions 0 and 1 give Is Null, position 2 gives Is Not
        // Null.
        const QString u = v.toUpper();
        if (u == QLatin1String("NULL") || u == QLatin1String("VIDE")) {
            // "Greater" or "less" than nothing means nothing: refused like a wrong operator.
            if (entry >= 3) {
                refuse();
                return;
            }
            join();
            o.SQL_Where += QLatin1Char(' ') + f + (entry == 2 ? QStringLiteral(" Is Not Null ") : QStringLiteral(" Is Null "));
        } else {
            const auto d = sys::readDate(v);
            if (!d) {
                conversionError(QStringLiteral(" Saisie d'une date attendue "));
                return;
            }
            join();
            o.SQL_Where += QLatin1Char(' ') + f + QLatin1String(Operators[entry]) + QLatin1Char(' ')
                           + db::quoteDate(*d) + QLatin1Char(' ');
        }
    } else if (type == ui::CellTypeCheckBox) {
        if (entry == 5) {
            refuse();
            return;
        }
        const QString u = v.toUpper();
        CTX3_SELECTION->setText(u);
        if (u == "TRUE" || u == "VRAI" || u == "OUI") {
            join();
            o.SQL_Where += QLatin1Char(' ') + f;
        } else if (u == "FALSE" || u == "FAUX" || u == "NON") {
            join();
            o.SQL_Where += QStringLiteral(" not ") + f;
        }
    } else if (type == ui::CellTypeFloat || type == ui::CellTypeInteger || type == ui::CellTypeNumber) {
        if (entry == 5) {
            refuse();
            return;
        }
        double n = 0;
        try {
            n = Val_Num(v);
        } catch (const ConversionError&) {
            conversionError(QStringLiteral(" Saisie d'une valeur numérique attendue "));
            return;
        }
        join();
        o.SQL_Where += QLatin1Char(' ') + f + QLatin1String(Operators[entry]) + numberLiteral(n) + QLatin1Char(' ');
    } else {
        join();
        if (entry == 5)
            o.SQL_Where += QStringLiteral(" InStr(1, ") + f + QStringLiteral(", ") + db::quoteText(v) + QStringLiteral(") <> 0 ");
        else
            o.SQL_Where += QLatin1Char(' ') + f + QLatin1String(Operators[entry]) + QLatin1Char(' ') + db::quoteText(v) + QLatin1Char(' ');
    }

    // Apply.
    ui::BoundGrid* grid = o.Grille_Outil;
    ui::DataSource* data = o.Data_Outil;
    const QString statement = assembleStatement(o.SQL_Select, o.SQL_Where, o.SQL_Order, QStringLiteral(";"));
    const QString formerStatement = data->RecordSource();
    // Redrawing stays off while the rows are emptied and reloaded; both branches at the end turn
    // it on again.
    grid->setRedraw(false);
    data->setRecordSource(statement);
    if (grid->VirtualMode())
        grid->setVirtualMaxRows(-1);
    else
        grid->setMaxRows(0);
    try {
        data->Refresh();
    } catch (const db::Error& e) {
        // The list goes back to the statement it showed, so the next tool starts from a sound one
        // and the grid shows its rows again.
        data->setRecordSource(formerStatement);
        // A second failure is caught here so that the shared parts are still restored and the
        // first error is still shown.
        try {
            data->Refresh();
        } catch (const db::Error&) {
            // Reported below with the first failure.
        }
        // SQL_Where already holds the new condition, so the three parts are taken again from the
        // statement put back.
        Decoupe_SQL(formerStatement, o.SQL_Select, o.SQL_Where, o.SQL_Order);
        ui::setMousePointer(ui::vbDefault);
        ui::MsgBox(QStringLiteral("SELECTION (ERREUR ") + QString::number(e.number()) + QStringLiteral("): ")
                       + e.description(),
                   ui::vbOKOnly);
    }
    auto rs = data->Recordset();
    // Both ends at once mean no record at all. Otherwise the grid is put on its first row, in the
    // column held in Col_Outil.
    if (rs && !(rs->Bof() && rs->Eof())) {
        grid->setCol(o.Col_Outil);
        grid->setRow(1);
        grid->setAction(0);
        grid->setRedraw(true);
    } else {
        // Turned on before the message box, so the emptied grid can be painted while the message
        // waits.
        grid->setRedraw(true);
        ui::MsgBox(TRAD("Sélection vide."), ui::vbOKOnly);
    }
    done(QDialog::Accepted);
}

}  // namespace services
