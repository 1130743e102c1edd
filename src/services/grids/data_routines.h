// The housekeeping of a window's data sources and bound controls.
#pragma once

#include <QString>
#include "platform/ui/bound/boundgrid.h"

class QWidget;

namespace services {

// True when a bound control of Window holds input not written yet: a bound text box, check box or
// data-bound combo with DataChanged, a list combo with a text and DataChanged, a grid with
// ChangeMade. Controls are visited in the window's order; unbound controls never count.
bool Dirty(QWidget* Feuille);

// Every data source of Window takes the database Path; then the window is translated.
void Init_Data(QWidget* Feuille, const QString& Chemin);

// Every bound list combo of Window loses its row source (before the window unloads).
void Libere_RowSource(QWidget* Feuille);

// Float and number columns of Window's grids take the workstation's decimal separator.
void Init_Separateur(QWidget* Feuille);

// Deletes the grid's active row (or the selected block's rows), then leaves the grid on the
// nearest following visible row, else the nearest preceding one; a grid left without a visible
// row gets a new empty row. The grid ends marked as changed, in edit mode on the first unlocked
// column. Always true.
bool Spread_SupprimeLigne(ui::BoundGrid& Grid);

}  // namespace services
