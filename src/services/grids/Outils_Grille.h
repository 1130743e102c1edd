// The list tools of the working windows: select rows, search, sort, print and export a grid to an
// Excel file (Outils_Grille with the dialogs FSELECT, FCHERCHE and FCLASSE), the quick filter
// without dialogs (Filtre_Grille), the italic header of the active column (Marque_Colonne) and the
// cutting of a list's statement (Decoupe_SQL).
//
// Values the user types reach a statement only as literals of the database layer: texts quoted,
// numbers read with either decimal separator and written with a point, dates read in the user's
// notation and written with a four-digit year.
#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace ui {
class BoundGrid;
class DataSource;
}  // namespace ui

namespace services {

// The variables shared by the list tools and their dialogs, for the program's life.
struct OUTILS_GRILLE {
    ui::BoundGrid* Grille_Outil = nullptr;   // set while a dialog is open
    ui::DataSource* Data_Outil = nullptr;    // set while a dialog is open
    qint32 Col_Outil = 0;                    // the active column when the tool was pressed
    QString Champ_Outil;                     // its data field
    QString Titre_Outil;                     // its header text
    qint16 Type_Outil = 0;                   // its cell type
    QString SQL_Select;                      // the statement's parts; SQL_Where and SQL_Order are
    QString SQL_Where;                       // rewritten by the dialogs and read later by the
    QString SQL_Order;                       // visit window
    // The grid whose statement SQL_Where and SQL_Order were cut from (null once it is gone): a
    // window reads them as its own only when it is its own grid's.
    QPointer<QObject> Grille_SQL;
};

OUTILS_GRILLE& outilsGrille();
// The window whose tag holds the starting condition of Grid's list: the grid's own window (the
// most recently loaded window when there is no grid).
QWidget* callingWindow(const ui::BoundGrid* grid);
// Back to the state of a program that has used no tool (tests start each case from it).
void resetOutilsGrille();

// Tool-bar actions and quick-bar modes.
enum : qint16 { OutilSelection = 0, OutilRecherche = 1, OutilClassement = 2, OutilImpression = 3, OutilExport = 4 };
enum : qint16 { FiltreCritere = 0, FiltreRecherche = 1, FiltreClassement = 2, FiltreRestauration = 3 };

// Runs tool Action on Grid and its data source. False only when the user refuses the export (or
// refuses to replace an existing file of the same name).
bool Outils_Grille(qint16& Action, ui::BoundGrid* Grille, ui::DataSource* Data);

// Cuts Statement into its select part, condition and order list, at the statement's own WHERE and
// ORDER BY (never inside a quoted value). Keywords and names come back in upper case, quoted values
// as written. An empty statement leaves the three parts as they were.
void Decoupe_SQL(const QString& Statement, QString& Select, QString& Condition, QString& Order);

// Shows the header of Grid's active column in italics (and no other).
void Marque_Colonne(ui::BoundGrid* Grille);

// The quick filter: 0 a condition typed in an input box, 1 a search typed in an input box, 2 a
// sort on the active column, 3 back to the list the data source showed at the first use.
void Filtre_Grille(ui::DataSource* Data, ui::BoundGrid* Grille, qint16 Mode);

// The statement of a list rebuilt from its parts: select, " Where " condition, " Order by "
// order (each only when not empty), and Terminator.
QString assembleStatement(const QString& select, const QString& condition, const QString& order,
                          const QString& terminator);

}  // namespace services
