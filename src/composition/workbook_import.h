// The steps that the imports of the calculation workbook into the quote text share, whatever the
// presentation (X and M, A and B, C): the read of the nomenclature sheet, the grouping of its rows
// into the lines an import writes, and the one writer that puts each of those lines into a table
// of the text, through the entry line (labour, stock articles, supplier tariffs) or as the sheet's
// own values (a free line). The import procedures of the composition window only lay out the
// titles and tables around these steps.
#pragma once

#include "composition/feuille_nomenclature.h"
#include "platform/excel/excel.h"
#include "platform/word/word.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace composition {

// ---- Read -----------------------------------------------------------------------------------

// The nomenclature sheet of the active workbook, selected, with its columns.
struct FeuilleImport {
    excel::Workbook classeur;
    excel::Worksheet feuille;
    ColonnesNomenclature colonnes;
    // Why nothing can be imported, as the user is told ("Aucune feuille de nomenclature trouvée",
    // or the base columns missing); empty when the sheet can be read.
    QString refus;
};
// Reads the workbook's names for the sheet and its columns. Tolerant (type C): a name the
// spreadsheet cannot resolve is passed over, and a sheet that cannot be selected is replaced by
// the workbook's active sheet; otherwise excel::Error goes to the caller.
FeuilleImport lisFeuilleImport(const excel::Application& excel, bool tolerant);

// ---- Group ----------------------------------------------------------------------------------

// The lines an import of type A, B or C writes: the taken rows with a quantity, in sheet order, up
// to the first taken row whose quantity or price is no number, which ends the import once the
// lines before it are written.
struct LignesRetenues {
    QVector<LigneImport> lignes;
    int premiere = 0;                         // the first taken row's number, 0 when none is taken
    std::optional<LigneIllisible> illisible;  // the row that ends the import
    // The last taken row looked at is not a line of `lignes` (no quantity, or unreadable): the
    // entry fields that the import clears before each row end cleared.
    bool videALaFin = false;
};
LignesRetenues Lignes_Import_ABC(const QVector<LigneFeuille>& lignes);

// Type M: the number of coded lines from line `k` on that stay in k's block, the rows of the
// table that k opens.
int lignesDuTableau(const QVector<LigneImport>& lignes, int k);

// One of type C's two tables (parts, labour) as an import run knows it: the rows of the codes it
// holds, where a code already there takes the quantity of the new line.
struct TableCumul {
    QString signet;               // WPIE or WMDO
    word::Table table;            // unknown until the run's first line of its kind
    QHash<QString, int> lignes;   // the code of each row, blanks trimmed, and its first row
    int libre = 0;                // the next empty row to fill (found empty), 0: add rows at the end
    int derniere = 0;             // the last row written or updated by the run
    bool connue() const { return !table.name().isEmpty(); }

    // The codes of the table's rows, top to bottom (an empty row is no line to add to).
    void litCodes(const QStringList& codes);
    // Where the line of `code` goes; `rangees` gives the table's number of rows, asked only when
    // an empty row is still to fill.
    struct Place {
        enum Mode { Cumul, Remplir, Ajouter };
        Mode mode = Ajouter;
        int rangee = 0;   // Cumul and Remplir: the row
    };
    Place place(const QString& code, const std::function<int()>& rangees);
    // The line just written at `rangee`, its code as the entry line shows it.
    void ecrite(const QString& code, int rangee);
};

// ---- Write ----------------------------------------------------------------------------------

// What a sheet line became in the entry line.
enum class GenreLigneImport { Ignoree, MainOeuvre, Article, Tarif, Libre };

// Where a line goes: row `rangee` of `table` (type C: the table, its row chosen by the code).
struct PlaceImport {
    word::Table table;
    int rangee = 0;
};

// The one writer of an import's lines. Each line is loaded into the entry line by the composition
// window and written where the import places it; free lines are held and written by runs of
// consecutive rows of one table, their texts in one request and their visibility in one or two:
// a line at a time, 300 rows took seconds through the office link.
class EcrivainImport {
public:
    // What the composition window does for the writer.
    struct Fenetre {
        // The entry line loaded from the line, the fields the line before left cleared first.
        std::function<GenreLigneImport(const LigneImport&)> charge;
        // The loaded entry line written at its place.
        std::function<void(const LigneImport&, GenreLigneImport, const PlaceImport&)> ecritEntree;
        // A free line's cells by the column map.
        std::function<QVector<word::CellText>(const LigneImport&)> cellulesLibres;
    };
    explicit EcrivainImport(Fenetre fenetre) : f_(std::move(fenetre)) {}

    // Writes one line: loaded, placed by `place` once its kind is known, written (a free line
    // held); what it became. An ignored line is not placed.
    GenreLigneImport ecrit(const LigneImport& ligne, const std::function<PlaceImport(GenreLigneImport)>& place);
    // The free lines held, written. Before anything else changes their table's rows.
    void termine();

private:
    Fenetre f_;
    PlaceImport libres_;                        // the table and first row of the held run
    QVector<QVector<word::CellText>> cellules_;  // the held run's cells, row by row
};

// The writing of a held run of free lines: the texts of rows `premiere`.. of a table of `rangees`
// rows, given for a write back that leaves the other rows as they are (what they hold is given
// as empty, not read), and the blocks of cells to hide.
struct EcritureLibres {
    QVector<QStringList> avant, apres;
    QVector<word::Table::CellBlock> visibles, masquees;
};
EcritureLibres ecritureLibres(const QVector<QVector<word::CellText>>& cellules, int premiere, int rangees);

}  // namespace composition
