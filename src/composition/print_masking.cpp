/*
 * Decides which cells of a quote's article tables must not print, and marks them as hidden text.
 * planMasque works from codes, row widths and options alone and returns blocks of cells.
 * masqueTableaux locates the article tables through the bookmarks, then for each one makes all
 * cells visible and hides the planned blocks. Rows and columns are numbered from 1 in the blocks.
 */
#include "composition/print_masking.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <map>
#include <utility>

namespace composition {

namespace {

word::Error celluleAbsente()
{
    return word::Error(QStringLiteral("The requested member of the collection does not exist."));
}

}  // namespace

// The fraction is kept on purpose: a row with four blanks has level 1.33 and is therefore deeper
// than a limit of 1.
double niveauLigne(const QString& code)
{
    int blancs = 0;
    while (blancs < code.size() && code[blancs] == QLatin1Char(' '))
        ++blancs;
    return blancs / 3.0;
}

bool estLigneMO(const QString& code) { return code.trimmed().startsWith(QLatin1String("MO*")); }

// A comma ends the number here, so "1,9" gives 1, while "1.9" gives 2. For halves, "2.5" gives 2
// and "3.5" gives 4.
int limiteNiveau(const QString& texte, int parDefaut)
{
    if (texte.isEmpty())
        return parDefaut;
    // The number at the start of the text, up to the first character that cannot continue it.
    int i = 0;
    while (i < texte.size() && (texte[i] == QLatin1Char(' ') || texte[i] == QLatin1Char('\t')))
        ++i;
    QString nombre;
    if (i < texte.size() && (texte[i] == QLatin1Char('-') || texte[i] == QLatin1Char('+')))
        nombre += texte[i++];
    // A second point ends the number: "1.2.3" is read as 1.2.
    bool point = false;
    for (; i < texte.size(); ++i) {
        const QChar c = texte[i];
        if (c.isDigit() && c.unicode() < 128)
            nombre += c;
        else if (c == QLatin1Char('.') && !point) {
            point = true;
            nombre += c;
        } else
            break;
    }
    bool ok = false;
    const double v = nombre.toDouble(&ok);
    // Reached with no usable digits, as for "abc" or a lone sign. The limit is then 0, which
    // leaves only unindented rows within it, unlike an empty text, which takes the default.
    if (!ok || !std::isfinite(v))
        return 0;
    // Halves go to the even number.
    const double arrondi = std::nearbyint(v);
    // The bounds are applied before the conversion because turning a double outside the range of
    // int into an int is undefined in C++.
    if (arrondi > 1e6)
        return 1000000;
    if (arrondi < -1e6)
        return -1000000;
    return int(arrondi);
}

QVector<word::Table::CellBlock> planMasque(const QStringList& codes, const QVector<int>& largeurs,
                                           const OptionsMasquage& options, const ColonnesMasquage& colonnes)
{
    // An empty field gives 999, in effect no limit.
    const int detail = limiteNiveau(options.niveauDetail, 999);
    const int prix = std::min(limiteNiveau(options.niveauPrix, 999), detail);

    // Blocks grow down while the next row hides the same run of columns.
    QVector<word::Table::CellBlock> blocs;
    // Holds just the blocks that reach the previous row. If rows 1 to 3 each hide columns 4 and 5,
    // the first row opens a block and the next two move its last row, giving the single block (1,
    // 4, 3, 5).
    std::map<std::pair<int, int>, int> ouverts;   // (first, last column) -> index in blocs
    for (int r = 0; r < largeurs.size(); ++r) {
        const int largeur = largeurs[r];
        // Throws for a mapped column that the row lacks. The code column is checked on each row
        // and may not be 0; the other columns are checked only when they are about to be hidden
        // and may be 0.
        auto verifie = [&](int colonne) {
            if (colonne < 1 || colonne > largeur)
                throw celluleAbsente();
        };
        verifie(colonnes.codart);
        const QString code = codes.value(r);
        const double niveau = niveauLigne(code);
        // One element more than the row has cells, so that columns index it from 1; element 0 is
        // never read.
        QVector<bool> cache(largeur + 1, false);
        if (niveau > detail) {
            cache.fill(true);
        } else {
            if (estLigneMO(code))
                cache[colonnes.codart] = true;
            if (options.masqueQuantites)
                for (int c : {colonnes.qte, colonnes.unite})
                    if (c != 0) {
                        verifie(c);
                        cache[c] = true;
                    }
            if (niveau > prix || options.masquePrix)
                for (int c : colonnes.prix)
                    if (c != 0) {
                        verifie(c);
                        cache[c] = true;
                    }
        }
        // Replaces the open blocks at the end of the row. A run of columns missing from this row
        // is closed, and the same run further down starts a new block.
        std::map<std::pair<int, int>, int> suite;
        for (int c = 1; c <= largeur; ++c) {
            if (!cache[c])
                continue;
            int fin = c;
            while (fin + 1 <= largeur && cache[fin + 1])
                ++fin;
            const std::pair<int, int> cle{c, fin};
            auto it = ouverts.find(cle);
            if (it != ouverts.end()) {
                blocs[it->second].row2 = r + 1;
                suite[cle] = it->second;
            } else {
                blocs.push_back({r + 1, c, r + 1, fin});
                suite[cle] = int(blocs.size()) - 1;
            }
            // Jumps to the end of the run just handled; the loop's own step then moves past it.
            c = fin;
        }
        ouverts = std::move(suite);
    }
    return blocs;
}

QVector<word::Table::CellBlock> planMasque(const QVector<QStringList>& texts, const OptionsMasquage& options,
                                           const ColonnesMasquage& colonnes)
{
    QStringList codes;
    QVector<int> largeurs;
    for (const QStringList& ligne : texts) {
        // A row without the code column gets an empty code so that codes and widths stay aligned;
        // the other overload then throws for that row.
        codes << (colonnes.codart >= 1 && colonnes.codart <= ligne.size() ? ligne[colonnes.codart - 1] : QString());
        largeurs << int(ligne.size());
    }
    return planMasque(codes, largeurs, options, colonnes);
}

// row2 counts from 1 and r from 0, so they are equal exactly when the last block ends on the row
// above. Widths 5, 5, 3 give (1, 1, 2, 5) and (3, 1, 3, 3). A row without cells is left out and
// also breaks the block.
QVector<word::Table::CellBlock> blocsTableau(const QVector<int>& largeurs)
{
    QVector<word::Table::CellBlock> blocs;
    for (int r = 0; r < largeurs.size(); ++r) {
        const int largeur = largeurs[r];
        if (largeur == 0)
            continue;
        if (!blocs.isEmpty() && blocs.last().row2 == r && blocs.last().col2 == largeur)
            blocs.last().row2 = r + 1;
        else
            blocs.push_back({r + 1, 1, r + 1, largeur});
    }
    return blocs;
}

ResultatMasquage masqueTableaux(word::Document& doc, const OptionsMasquage& options, const ColonnesMasquage& colonnes)
{
    ResultatMasquage resultat;
    doc.ActiveWindow().View().setShowHiddenText(true);
    const auto signets = doc.Bookmarks();
    const auto tables = doc.Tables();
    const int nombre = tables.Count();
    QVector<word::Table> ordre;
    // The tables are listed once; the masking adds and removes none, so positions in this list
    // stay the document's table numbers less one.
    for (int i = 1; i <= nombre; ++i)
        ordre << tables.Item(i);
    // The number (0-based) of the main text's table that holds a range; -1 when none does.
    auto tableDe = [&](const word::Range& r) {
        if (!r.Information(word::wdWithInTable).toBool())
            return -1;
        const word::Table t = r.Tables().Item(1);
        for (int i = 0; i < ordre.size(); ++i)
            if (ordre[i] == t)
                return i;
        return -1;
    };

    // The article zone: from the table of the CODART bookmark, else after the table of LIBART.
    int reference = -1, premiere = 0;
    if (signets.Exists(QStringLiteral("CODART"))) {
        reference = tableDe(signets.Item(QStringLiteral("CODART")).Range());
        if (reference < 0) {
            resultat.refus = RefusMasquage::CodartHorsTableau;
            return resultat;
        }
        // With CODART the heading table itself is masked; with LIBART the masking starts at the
        // table after it.
        premiere = reference;
    } else if (signets.Exists(QStringLiteral("LIBART"))) {
        reference = tableDe(signets.Item(QStringLiteral("LIBART")).Range());
        if (reference < 0) {
            resultat.refus = RefusMasquage::LibartHorsTableau;
            return resultat;
        }
        premiere = reference + 1;
    } else {
        resultat.refus = RefusMasquage::SansSignets;
        return resultat;
    }
    QVector<int> largeurs;
    // Read for the widths. Without a code column, column 1 is asked for instead. The widest row
    // stands for the table, since merged cells can make some rows shorter.
    ordre[reference].columnTexts(std::max(colonnes.codart, 1), &largeurs);
    const int largeurReference = largeurs.isEmpty() ? 0 : *std::max_element(largeurs.begin(), largeurs.end());

    // The table that holds the first of the totals in the main text is left alone.
    std::optional<word::Range> premierTotal;
    for (const char* nom : {"SMTBRUT", "SMTNET", "STTC", "DEVISE"}) {
        if (!signets.Exists(QLatin1String(nom)))
            continue;
        const word::Range r = signets.Item(QLatin1String(nom)).Range();
        try {
            if (!premierTotal || r.compareStarts(*premierTotal) < 0)
                premierTotal = r;
        } catch (const word::Error&) {
            // A header's or footer's bookmark: not in the main text.
        }
    }
    int tableTotaux = -1;
    if (premierTotal) {
        try {
            tableTotaux = tableDe(*premierTotal);
        } catch (const word::Error&) {
        }
    }

    // The document's first table is never masked, unless it is the column headings' own table: the
    // headings over hidden columns go with them.
    for (int i = premiere; i < ordre.size(); ++i) {
        if (i == tableTotaux)
            continue;
        const QStringList codes = ordre[i].columnTexts(std::max(colonnes.codart, 1), &largeurs);
        const int colonnesTable = largeurs.isEmpty() ? 0 : *std::max_element(largeurs.begin(), largeurs.end());
        if (colonnesTable != largeurReference)
            continue;
        // Planned before anything is changed: if a row lacks a mapped column, the exception leaves
        // this table as it was, though the tables before it are already masked.
        const auto caches = planMasque(codes, largeurs, options, colonnes);
        // Showing all cells first removes what an earlier run hid, so cells no longer in the plan
        // become visible.
        ordre[i].setHidden(blocsTableau(largeurs), false);
        ordre[i].setHidden(caches, true);
        resultat.tablesTraitees << i + 1;
    }
    return resultat;
}

}  // namespace composition
