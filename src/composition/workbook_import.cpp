/*
 * Carries the rows of a nomenclature sheet into the text's tables: lisFeuilleImport finds the
 * sheet and its columns, Lignes_Import_ABC keeps the rows to write, and EcrivainImport writes
 * them. Free lines are held until their run breaks, so termine() must follow the last ecrit() or
 * the final run stays unwritten. For tables that add up quantities by code, TableCumul::place()
 * relies on the rows that litCodes() and ecrite() recorded before it.
 */
#include "composition/workbook_import.h"

#include "composition/lines.h"
#include "services/TRAD.h"

namespace composition {

FeuilleImport lisFeuilleImport(const excel::Application& excel, bool tolerant)
{
    FeuilleImport f;
    f.classeur = excel.ActiveWorkbook();
    const QString nomFeuille = Feuille_Nomenclature(f.classeur, tolerant);
    if (nomFeuille.isEmpty()) {
        // The sheet and columns stay unset on this return, so a caller must look at refus before
        // using them.
        f.refus = services::TRAD(QStringLiteral("Aucune feuille de nomenclature trouvée"));
        return f;
    }
    if (tolerant) {
        try {
            f.feuille = f.classeur.Worksheets().Item(nomFeuille);
            f.feuille.Select();
        } catch (const excel::Error&) {
            f.feuille = f.classeur.ActiveSheet();
        }
    } else {
        f.feuille = f.classeur.Worksheets().Item(nomFeuille);
        f.feuille.Select();
    }
    f.colonnes = Localise_Colonnes(f.classeur, f.feuille, tolerant);
    if (!f.colonnes.basesPresentes())
        f.refus = messageColonnesBase();
    return f;
}

LignesRetenues Lignes_Import_ABC(const QVector<LigneFeuille>& lignes)
{
    LignesRetenues r;
    for (const LigneFeuille& l : lignes) {
        if (!l.prise)
            continue;
        if (r.premiere == 0)
            r.premiere = l.ligne;
        // Set ahead of both tests, so an unreadable row and a row without quantity leave it true;
        // only a kept line clears it.
        r.videALaFin = true;
        if (!l.erreur.isEmpty()) {
            r.illisible = LigneIllisible{l.ligne, l.erreur};
            return r;
        }
        if (l.quantite == 0)
            continue;
        r.lignes.push_back({l.ligne, 0, l.code, l.libelle, l.codeFournisseur, l.quantite, l.prixAchat});
        r.videALaFin = false;
    }
    return r;
}

int lignesDuTableau(const QVector<LigneImport>& lignes, int k)
{
    int n = 0;
    for (int j = k; j < lignes.size() && lignes[j].bloc == lignes[k].bloc && !lignes[j].code.isEmpty(); ++j)
        ++n;
    return n;
}

void TableCumul::litCodes(const QStringList& codes)
{
    lignes.clear();
    for (int r = 0; r < codes.size(); ++r) {
        const QString code = sansBlancs(codes[r]);
        // The first row of a repeated code wins: "A", "", "A", "B" gives A row 1 and B row 4.
        if (!code.isEmpty() && !lignes.contains(code))
            lignes.insert(code, r + 1);
    }
}

TableCumul::Place TableCumul::place(const QString& code, const std::function<int()>& rangees)
{
    if (auto it = lignes.constFind(code); it != lignes.constEnd())
        return {Place::Cumul, *it};
    // With libre at 3 in a table of 4 rows, two new codes get rows 3 and 4; the third finds 5 and
    // is added at the end.
    if (libre > 0 && libre <= rangees())
        return {Place::Remplir, libre++};
    // Without this reset, rows added later would bring libre back within the count, and a filled
    // row would be given out as empty.
    libre = 0;
    return {Place::Ajouter, 0};
}

void TableCumul::ecrite(const QString& code, int rangee)
{
    derniere = rangee;
    const QString c = sansBlancs(code);
    if (!c.isEmpty() && !lignes.contains(c))
        lignes.insert(c, rangee);
}

GenreLigneImport EcrivainImport::ecrit(const LigneImport& ligne,
                                       const std::function<PlaceImport(GenreLigneImport)>& place)
{
    const GenreLigneImport genre = f_.charge(ligne);
    if (genre == GenreLigneImport::Ignoree)
        return genre;
    const PlaceImport p = place(genre);
    if (genre != GenreLigneImport::Libre) {
        termine();
        f_.ecritEntree(ligne, genre, p);
        return genre;
    }
    // A free line that does not continue the held run starts a run of its own.
    if (cellules_.isEmpty() || !(p.table == libres_.table) || p.rangee != libres_.rangee + int(cellules_.size())) {
        // A run held from row 5 with three lines goes on only at row 8 of the same table; anything
        // else writes it out first.
        termine();
        libres_ = p;
    }
    cellules_ << f_.cellulesLibres(ligne);
    return genre;
}

void EcrivainImport::termine()
{
    if (cellules_.isEmpty())
        return;
    const EcritureLibres e = ecritureLibres(cellules_, libres_.rangee, libres_.table.Rows().Count());
    // Emptied before the table is touched, so a write that throws does not leave the run to be
    // written again.
    cellules_.clear();
    // Written inside the office with its layout held until the last cell: set cell by cell from
    // here, every cell made the office lay the table out again.
    libres_.table.writeBack(e.apres, e.avant);
    // The whole block is shown first, then its hidden cells are hidden; the other way round would
    // reveal them.
    libres_.table.setHidden(e.visibles, false);
    if (!e.masquees.isEmpty())
        libres_.table.setHidden(e.masquees, true);
}

EcritureLibres ecritureLibres(const QVector<QVector<word::CellText>>& cellules, int premiere, int rangees)
{
    EcritureLibres e;
    int colonnes = 0;
    for (const auto& rangee : cellules)
        colonnes = qMax(colonnes, int(rangee.size()));
    // The rows are the empty ones just opened; the others are given as they are not read (read
    // back, a freshly grown table took seconds), and stay as they are.
    e.avant = QVector<QStringList>(rangees, QStringList(colonnes));
    e.apres = e.avant;
    for (int i = 0; i < cellules.size() && premiere - 1 + i < e.apres.size(); ++i) {
        QStringList& rangee = e.apres[premiere - 1 + i];
        for (int c = 0; c < rangee.size() && c < cellules[i].size(); ++c)
            rangee[c] = cellules[i][c].text;
    }
    const int derniere = premiere + int(cellules.size()) - 1;
    e.visibles = {{premiere, 1, derniere, colonnes}};
    // The hidden cells by runs of rows in each column.
    for (int c = 0; c < colonnes; ++c) {
        int debut = 0;
        // One turn past the last row closes a run that reaches the end. With premiere 5 and rows
        // hidden, hidden, shown, hidden, the blocks are rows 5 to 6 and row 8.
        for (int i = 0; i <= cellules.size(); ++i) {
            const bool masquee = i < cellules.size() && c < cellules[i].size() && cellules[i][c].hidden.value_or(false);
            if (masquee && debut == 0)
                debut = premiere + i;
            if (!masquee && debut != 0) {
                e.masquees.append({debut, c + 1, premiere + i - 1, c + 1});
                debut = 0;
            }
        }
    }
    return e;
}

}  // namespace composition
