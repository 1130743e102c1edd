// The nomenclature sheet of a dossier's calculation workbook, as the imports into the quote text
// read it: the sheet, its named columns, the rows the user takes ("#" in column A, or a ticked row
// box "CHK_nnn") and each taken row read into a sheet line.
//
// The sheet is read in one bulk read of its used area and its row boxes in one pass over the
// sheet's controls: cell by cell, a sheet of 500 rows took over half a minute through the office
// link.
#pragma once

#include "platform/excel/excel.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <array>

namespace composition {

// The nomenclature sheet: the sheet that the workbook's names ending in "CODART" refer to (CODART,
// Feuil1!CODART, XCODART...), the last such name of the workbook's list winning. A sheet name the
// spreadsheet writes between apostrophes in references ('Devis client'!R4C2) comes back without
// them, so that it can be selected. Empty when no name ends in "CODART"; excel::Error when such a
// name denotes no cell (a constant), unless passeErreurs: that name is then passed over.
QString Feuille_Nomenclature(const excel::Workbook& classeur, bool passeErreurs = false);

// The name of the box that takes sheet row `ligne`: "CHK_" and the row on three digits (CHK_007);
// from row 1000 on, the whole number (CHK_1012), so that row 1012 is not taken by row 12's box.
QString nomCaseLigne(int ligne);

// The sheet holds row boxes: a control whose name begins with "CHK_", in any case.
bool Options_Presentes(const excel::Worksheet& feuille);

// The ticked state of the sheet's row boxes, read once; a box asked for that the sheet does not
// hold is not ticked. Names are matched exactly first, then without regard to case.
class CasesLignes {
public:
    CasesLignes() = default;
    // With `optionsExcel` false no box is read and none counts as ticked.
    CasesLignes(const excel::Worksheet& feuille, bool optionsExcel);
    bool Option_Excel_Cochee(int ligne) const;

private:
    bool actives_ = false;
    QHash<QString, bool> exactes_, majuscules_;
};

// The named columns of the sheet, 1-based (-1 while not found), and the header row (the row of
// CODART's cell).
struct ColonnesNomenclature {
    int CODART = -1, QTE = -1, CODFOURN = -1, PRIXACH = -1;
    std::array<int, 9> LIBART{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int ligneEntete = -1;
    // CODART, QTE and LIBART1 are there.
    bool basesPresentes() const { return CODART != -1 && QTE != -1 && LIBART[0] != -1; }
    int derniereColonne() const;
};

// Finds the columns by the workbook's names: the plain column name (CODART, QTE, LIBART1 ...
// LIBART9, CODFOURN, PRIXACH) or the sheet's own form of it ("Nomenclature!QTE"), compared with
// case; the column is that of the cell the plain name denotes from the sheet. A failure of the
// spreadsheet ends the search with what was found, or with passeErreurs passes over that name.
ColonnesNomenclature Localise_Colonnes(const excel::Workbook& classeur, const excel::Worksheet& feuille,
                                       bool passeErreurs = false);

// The message when CODART, QTE or LIBART1 is missing, its two pieces translated each.
QString messageColonnesBase();

// One row of the sheet between the first row asked and the last used row.
struct LigneFeuille {
    int ligne = 0;              // the sheet's row number
    bool prise = false;         // "#" in column A, or its box ticked
    QString code;               // as written (not trimmed)
    double quantite = 0;
    QString libelle;            // LIBART1 followed by the LIBART2...9 that exist, without separator
    QString codeFournisseur;    // empty without a CODFOURN column
    double prixAchat = 0;       // 0 without a PRIXACH column
    // Set when the quantity or the purchase price holds a text that is not a number: the
    // description of the failure, naming the cell. The row is not to be written with a made-up
    // value.
    QString erreur;
};

// The rows from `premiere` to the sheet's last used row, in order, every one of them (taken or
// not: the imports separate blocks at rows not taken). Only taken rows have their cells read.
// A sheet of more than MaxRangeesFeuille rows from `premiere`, or of more than MaxLignesImport
// taken rows, is refused (services::RunError naming the sheet) before anything is imported: the
// import stays within bounded time and memory.
inline constexpr int MaxRangeesFeuille = 65536;   // the rows of a workbook of the suite's format
inline constexpr int MaxLignesImport = 5000;
QVector<LigneFeuille> Lit_Lignes(const excel::Worksheet& feuille, const ColonnesNomenclature& colonnes,
                                 int premiere, const CasesLignes& cases);

// A sheet line kept by the imports of types X and M, with its block: a run of taken rows, numbered
// from 0 and counted up once at each run of rows not taken (a run before the first taken row
// included).
struct LigneImport {
    int ligne = 0;
    int bloc = 0;
    QString code, libelle, codeFournisseur;
    double quantite = 0, prixAchat = 0;
};

// A row of the sheet that cannot be written as it stands: its number goes with the message.
struct LigneIllisible {
    int ligne;
    QString cause;
};

// The lines an import of type X (typeM false) or M keeps, in sheet order. Type X keeps the rows
// with a code and a quantity; type M keeps the coded rows with a quantity and every row without a
// code (a title), then drops the blocks that hold no coded row (a title whose lines were all left
// out, titles alone). A coded row whose quantity or price is no number is left out, its row and
// failure added to `erreurs`.
QVector<LigneImport> Lignes_Import_XM(const QVector<LigneFeuille>& lignes, bool typeM, QVector<LigneIllisible>& erreurs);

// What the user is told of the rows an import of type X or M left out while it imported the
// others: the rows named ("ligne 5 non importée", "lignes 5, 9 non importées"), then the failure
// of each, one a line.
QString lignesNonImportees(const QVector<LigneIllisible>& erreurs);

// A cell value as the imports read it as text: a number without useless decimals and with the
// decimal comma, a date as dd/mm/yyyy, a text as it is, nothing as "".
QString texteCellule(const QVariant& valeur);

}  // namespace composition
