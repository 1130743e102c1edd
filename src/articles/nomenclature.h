// The lines of a made article's decomposition as the nomenclature window FCREANOM holds them, the
// level rule that says where a line may go, their copy into the work table TMP_NOMENC, and the
// save that turns them into new articles, bill-of-materials links and routing operations.
//
// A line is one row of the window's grid: sixteen cells numbered as the grid's columns, each with
// its lock. A component line has its type cell open; an operation line (type "M") has it locked.
#pragma once

#include "platform/db/db.h"
#include "services/values.h"

#include <QString>
#include <QVariant>

#include <array>
#include <vector>

namespace articles {

// The grid's columns, fixed from 1 to 16.
enum NomCol : int {
    ColNiveau = 1,
    ColCodart = 2,
    ColType = 3,
    ColQteUni = 4,
    ColUnite = 5,
    ColLibart = 6,
    ColPMP = 7,
    ColPVU1 = 8,
    ColPVU2 = 9,
    ColPere = 10,
    ColTmpPrep = 11,
    ColTmpPie = 12,
    ColNote = 13,
    ColNumOpe = 14,
    ColNewLig = 15,
    ColNumLig = 16,
    NomColCount = 16,
};

// One line: texts as QString (empty = empty cell), numbers as double or Null (cell left without
// a value), the level as int or Null, TMP_NewLig as bool.
struct NomLine {
    std::array<QVariant, NomColCount + 1> cell;   // index 0 unused
    std::array<bool, NomColCount + 1> lock{};     // index 0 unused

    QString text(int col) const { return services::textOrEmpty(cell[col]); }
    double number(int col) const { return cell[col].isNull() ? 0.0 : cell[col].toDouble(); }
    bool hasLevel() const { return !cell[ColNiveau].isNull() && !text(ColNiveau).trimmed().isEmpty(); }
    int level() const { return hasLevel() ? cell[ColNiveau].toInt() : 0; }
    bool isNew() const { return cell[ColNewLig].toBool(); }
    // An operation line for the entry rules: its type cell is locked.
    bool operationLine() const { return lock[ColType]; }
    // Nothing typed or filled in the line.
    bool blank() const;
};

using NomLines = std::vector<NomLine>;

// The level rule: may line Row (from 1) take Level? Row 1 takes 0 and 1 only; another row never
// 0; a deeper level only under a made article ("F") typed in the window (its code cell open),
// found as the nearest line above of the level just higher, with no shallower line between.
bool Control_niveau(const NomLines& lines, int row, int level);

// Rewrites the work table with the grid's lines: every line that holds anything, numbered with
// its row (TMP_NumLig), empty cells as Null. The work table then holds exactly the grid.
void writeWorkTable(db::Database& work, const NomLines& lines);

// What a save reports back to its caller.
struct SaveCounts {
    int articles = 0;
    int links = 0;
    int operations = 0;
};

// A save refused because it would make an article part of its own bill, directly or through other
// articles: Component is the article the new link would take under Parent, and Parent already
// lies in Component's bill (or is Component itself).
struct NomenclatureLoop {
    QString component;
    QString parent;
};

// The save of a decomposition, from the work table, for the head article Head. The lines are
// read in TMP_NumLig order; those without type or code are deleted from the work table; every
// line gets its parent (TMP_Pere) from the levels. Then, for the lines entered in the window
// (TMP_NewLig True): a component not yet among the articles is added (sub-type "SEM" when made),
// its link to its parent is added when missing, and an operation is added to its parent's routing
// under the next free number (1, 6, 11 ... starting again at 1 after each component line).
//
// A link that would close a loop in the bills of materials (those stored and those the save adds)
// refuses the whole save before anything is written: NomenclatureLoop is raised. Every later walk
// of the bills (explosion, decomposition, cost) relies on there being none.
//
// The stock and production writes and the marks of the work table form one transaction over the
// three files (the production and work files attached to the stock's connection): a failure, a
// kill or a power cut leaves none of them changed, and a failure raises db::Error. Once written,
// the lines are marked as not new in the work table, so that the same decomposition saved again
// adds nothing and numbers no operation again.
// Production null: no operation is written (the window has none without the production database).
SaveCounts Enreg_Nomenc(db::Database& work, db::Database& stockBase, db::Database* production, const QString& head);

}  // namespace articles
