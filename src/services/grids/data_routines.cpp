/*
 * Looks after a window's data sources and bound controls, and deletes grid rows. Dirty, Init_Data
 * and Libere_RowSource first have collect flatten the window's object tree into a list, then pick
 * out the types they handle by cast. Spread_SupprimeLigne works on one grid through its current
 * row and column, which its steps move as they go, and ends by setting the change mark that Dirty
 * reads.
 */
#include "services/grids/data_routines.h"

#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"

#include <QWidget>

#include <algorithm>

namespace services {

namespace {

// Every object of the window in creation order, depth first, as the window's controls collection
// lists them.
void collect(QObject* o, QList<QObject*>& out)
{
    for (QObject* c : o->children()) {
        out.append(c);
        collect(c, out);
    }
}

}  // namespace

bool Dirty(QWidget* Feuille)
{
    QList<QObject*> all;
    collect(Feuille, all);
    for (QObject* o : std::as_const(all)) {
        if (auto* combo = qobject_cast<ui::BoundListCombo*>(o)) {
            if (!combo->DataChanged())
                continue;
            // A combo of kind List counts by its text, any other kind by its data field;
            // DataChanged has already been required of both.
            if (combo->kind() == ui::BoundListCombo::Kind::List ? !combo->currentText().isEmpty()
                                                                 : !combo->DataField().isEmpty())
                return true;
        } else if (auto* text = qobject_cast<ui::BoundTextBox*>(o)) {
            if (!text->DataField().isEmpty() && text->DataChanged())
                return true;
        } else if (auto* check = qobject_cast<ui::BoundCheckBox*>(o)) {
            if (!check->DataField().isEmpty() && check->DataChanged())
                return true;
        } else if (auto* grid = qobject_cast<ui::BoundGrid*>(o)) {
            if (grid->ChangeMade())
                return true;
        }
    }
    return false;
}

void Init_Data(QWidget* Feuille, const QString& Chemin)
{
    QList<QObject*> all;
    collect(Feuille, all);
    for (QObject* o : std::as_const(all))
        if (auto* data = qobject_cast<ui::DataSource*>(o))
            data->setDatabaseName(Chemin);
    // Comes last, once each data source has its database.
    Traduit_Form(Feuille);
}

void Libere_RowSource(QWidget* Feuille)
{
    QList<QObject*> all;
    collect(Feuille, all);
    for (QObject* o : std::as_const(all)) {
        if (auto* combo = qobject_cast<ui::BoundListCombo*>(o)) {
            try {
                combo->setRowSource(nullptr);
            } catch (...) {
                // Releasing goes on with the next combo whatever happens.
            }
        }
    }
}

void Init_Separateur(QWidget* Feuille)
{
    const QChar sep = decimalSeparator();
    for (ui::BoundGrid* grid : Feuille->findChildren<ui::BoundGrid*>()) {
        for (int c = 1; c <= grid->MaxCols(); ++c) {
            // Columns of other types keep the decimal character they have.
            const int type = grid->CellTypeOf(c);
            if (type == ui::CellTypeFloat || type == ui::CellTypeNumber)
                grid->setDecimalChar(c, sep);
        }
    }
}

bool Spread_SupprimeLigne(ui::BoundGrid& Grid)
{
    // With no block selected, the active row is made into one, from the leftmost shown column to
    // the last, so that the steps below work on a block in both cases.
    if (!Grid.IsBlockSelected()) {
        Grid.setRow(Grid.ActiveRow());
        Grid.setRow2(Grid.ActiveRow());
        Grid.setCol(Grid.LeftCol());
        Grid.setCol2(Grid.MaxCols());
        Grid.setAction(2);
    }
    Grid.setRow(Grid.ActiveRow());
    Grid.setAction(5);
    // Kept because the loops below move the grid's current row; the search for the next row starts
    // from it.
    const int R = Grid.Row();

    // Counted row by row, since MaxRows includes hidden rows and cannot tell whether one is left
    // to see.
    int visibles = 0;
    for (int r = 1; r <= Grid.MaxRows(); ++r) {
        Grid.setRow(r);
        if (!Grid.RowHidden())
            ++visibles;
    }
    if (visibles > 0) {
        int found = 0;
        // With R = 4 of 6 rows and rows 4 and 5 hidden, this finds 6; with 4 to 6 hidden, the loop
        // below goes down from 4 and finds 3. If the last row was deleted, R = 7 of 6, this loop
        // does not run and the next starts at 6. Together they cover every row, so found is set
        // whenever a visible row exists.
        for (int r = std::max(R, 1); r <= Grid.MaxRows() && !found; ++r) {
            Grid.setRow(r);
            if (!Grid.RowHidden())
                found = r;
        }
        for (int r = std::min(R, Grid.MaxRows()); r >= 1 && !found; --r) {
            Grid.setRow(r);
            if (!Grid.RowHidden())
                found = r;
        }
        Grid.setRow(found);
    } else {
        Grid.setMaxRows(Grid.MaxRows() + 1);
        Grid.setRow(Grid.MaxRows());
        Grid.setCol(1);
    }

    Grid.setChangeMade(true);
    if (Grid.IsBlockSelected())
        Grid.setAction(14);
    Grid.setRedraw(true);

    // The first unlocked column of the row takes the cursor; with every column locked the last
    // one stays current.
    for (int c = 1; c <= Grid.MaxCols(); ++c) {
        Grid.setCol(c);
        if (!Grid.Lock())
            break;
    }
    Grid.setAction(0);
    Grid.setEditModePermanent(true);
    Grid.setEditMode(true);
    return true;
}

}  // namespace services
