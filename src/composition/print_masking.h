// The print masking of the quote text, without the window: what the customer sees of the article
// tables once printed. Hidden text stays on the screen (the display of hidden text is switched on)
// and is left out in print.
//
// "Appliquer" of the options panel (masqueTableaux) applies the print options to every article
// table: whole rows deeper than the decomposition level, quantities and units when they are not
// printed, prices and amounts when they are not printed or when the row lies deeper than the price
// level, and the code of every labour line. Every other row is made visible again first, so a new
// run replaces the previous one. The table holding the totals is never touched, nor the document's
// first table unless it holds the column bookmarks (the headings' row), nor tables of another width
// than the article table.
//
// Only the code column of each table is read (a few requests a table) and each table's hidden cells
// are marked by blocks, so that a quote of hundreds of lines is masked in well under a second.
#pragma once

#include "platform/word/word.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace composition {

// The print options of the options panel as the masking reads them.
struct OptionsMasquage {
    bool masqueQuantites = false;   // "Imprimer la quantité" unticked
    bool masquePrix = false;        // "Imprimer le prix" unticked
    QString niveauDetail;           // "Décompositions jusqu'au niveau", as typed
    QString niveauPrix;             // "Prix jusqu'au niveau", as typed
};

// The columns of the article tables the masking acts on (1-based; 0 when the table has none).
struct ColonnesMasquage {
    int codart = 0, qte = 0, unite = 0;
    // PDR, MTPDR, PUBRUT, MTBRUT, PUNET, MTNET, PCREM, MTREM, in that order.
    QVector<int> prix;
};

// The level of a line: the blanks before its code, divided by 3 (four blanks give 1.33).
double niveauLigne(const QString& code);
// A labour line: its code, trimmed, starts with "MO*".
bool estLigneMO(const QString& code);

// A level limit as typed: Default when empty; otherwise the number read from the start of the text
// (a point as decimal separator; a text that does not start with a number reads 0), rounded to the
// nearest whole number, halves to the even one.
int limiteNiveau(const QString& texte, int parDefaut);

// The cells to hide in one table, given the text of each row's code cell (hidden text included)
// and each row's number of cells, as blocks of cells. Every row within the decomposition level is
// visible but for these; a row deeper than it is hidden whole. Throws word::Error when a row has
// no cell at a mapped column.
QVector<word::Table::CellBlock> planMasque(const QStringList& codes, const QVector<int>& largeurs,
                                           const OptionsMasquage& options, const ColonnesMasquage& colonnes);
// The same from the texts of every cell, row by row.
QVector<word::Table::CellBlock> planMasque(const QVector<QStringList>& texts, const OptionsMasquage& options,
                                           const ColonnesMasquage& colonnes);

// Every cell of a table as blocks of whole rows (rows of the same width together), from each row's
// number of cells.
QVector<word::Table::CellBlock> blocsTableau(const QVector<int>& largeurs);

// What stopped the masking before anything was hidden.
enum class RefusMasquage {
    Aucun,
    CodartHorsTableau,   // the CODART bookmark is not in a table
    LibartHorsTableau,   // no CODART, and the LIBART bookmark is not in a table
    SansSignets,         // neither bookmark
};

struct ResultatMasquage {
    RefusMasquage refus = RefusMasquage::Aucun;
    QVector<int> tablesTraitees;   // numbers (1-based, document order) of the tables masked
};

// The masking of "Appliquer" on the document. The display of hidden text is switched on first.
// Word errors go to the caller (what was hidden before stays hidden).
ResultatMasquage masqueTableaux(word::Document& doc, const OptionsMasquage& options, const ColonnesMasquage& colonnes);

}  // namespace composition
