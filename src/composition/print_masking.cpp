#include "composition/print_masking.h"

#include <cmath>
#include <map>
#include <utility>

namespace composition {

namespace {

// The bookmarks the masking places the tables against: the two column bookmarks that find the
// article zone, then the totals.
const QStringList& signetsZone()
{
    static const QStringList s{QStringLiteral("CODART"), QStringLiteral("LIBART"), QStringLiteral("SMTBRUT"),
                               QStringLiteral("SMTNET"), QStringLiteral("STTC"), QStringLiteral("DEVISE")};
    return s;
}
constexpr int kCodart = 0, kLibart = 1, kPremierTotal = 2;

word::Error celluleAbsente()
{
    return word::Error(QStringLiteral("The requested member of the collection does not exist."));
}

// The table (0-based) that holds bookmark b; -1 when none does.
int tableQuiContient(const word::DocumentSnapshot& snap, int b)
{
    for (int i = 0; i < snap.tables.size(); ++i)
        if (snap.tables[i].placement.value(b) == word::Placement::Holds)
            return i;
    return -1;
}

// Where bookmark b lies in the main text, as an order key: 2k when it lies between tables k-1 and
// k (k tables before it), 2k+1 when table k holds it; -1 when it is not in the main text.
int rangSignet(const word::DocumentSnapshot& snap, int b)
{
    int avant = 0;
    for (const auto& t : snap.tables) {
        switch (t.placement.value(b, word::Placement::Elsewhere)) {
        case word::Placement::Elsewhere: return -1;
        case word::Placement::Before: ++avant; break;
        case word::Placement::Holds: return 2 * avant + 1;
        case word::Placement::After: return 2 * avant;
        }
    }
    return snap.tables.isEmpty() ? -1 : 2 * avant;
}

}  // namespace

double niveauLigne(const QString& code)
{
    int blancs = 0;
    while (blancs < code.size() && code[blancs] == QLatin1Char(' '))
        ++blancs;
    return blancs / 3.0;
}

bool estLigneMO(const QString& code) { return code.trimmed().startsWith(QLatin1String("MO*")); }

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
    if (!ok || !std::isfinite(v))
        return 0;
    // Halves go to the even number.
    const double arrondi = std::nearbyint(v);
    if (arrondi > 1e6)
        return 1000000;
    if (arrondi < -1e6)
        return -1000000;
    return int(arrondi);
}

QVector<word::Table::CellBlock> planMasque(const QVector<QStringList>& texts, const OptionsMasquage& options,
                                           const ColonnesMasquage& colonnes)
{
    const int detail = limiteNiveau(options.niveauDetail, 999);
    const int prix = std::min(limiteNiveau(options.niveauPrix, 999), detail);

    // Blocks grow down while the next row hides the same run of columns.
    QVector<word::Table::CellBlock> blocs;
    std::map<std::pair<int, int>, int> ouverts;   // (first, last column) -> index in blocs
    for (int r = 0; r < texts.size(); ++r) {
        const QStringList& ligne = texts[r];
        const int largeur = int(ligne.size());
        auto cellule = [&](int colonne) -> const QString& {
            if (colonne < 1 || colonne > largeur)
                throw celluleAbsente();
            return ligne[colonne - 1];
        };
        const QString& code = cellule(colonnes.codart);
        const double niveau = niveauLigne(code);
        QVector<bool> cache(largeur + 1, false);
        if (niveau > detail) {
            cache.fill(true);
        } else {
            if (estLigneMO(code))
                cache[colonnes.codart] = true;
            if (options.masqueQuantites)
                for (int c : {colonnes.qte, colonnes.unite})
                    if (c != 0) {
                        cellule(c);
                        cache[c] = true;
                    }
            if (niveau > prix || options.masquePrix)
                for (int c : colonnes.prix)
                    if (c != 0) {
                        cellule(c);
                        cache[c] = true;
                    }
        }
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
            c = fin;
        }
        ouverts = std::move(suite);
    }
    return blocs;
}

QVector<word::Table::CellBlock> blocsTableau(const QVector<QStringList>& texts)
{
    QVector<word::Table::CellBlock> blocs;
    for (int r = 0; r < texts.size(); ++r) {
        const int largeur = int(texts[r].size());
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
    const word::DocumentSnapshot snap = doc.snapshot(signetsZone());
    const auto signets = doc.Bookmarks();

    // The article zone: from the table of the CODART bookmark, else after the table of LIBART.
    int reference = -1, premiere = 0;
    if (signets.Exists(QStringLiteral("CODART"))) {
        reference = tableQuiContient(snap, kCodart);
        if (reference < 0) {
            resultat.refus = RefusMasquage::CodartHorsTableau;
            return resultat;
        }
        premiere = reference;
    } else if (signets.Exists(QStringLiteral("LIBART"))) {
        reference = tableQuiContient(snap, kLibart);
        if (reference < 0) {
            resultat.refus = RefusMasquage::LibartHorsTableau;
            return resultat;
        }
        premiere = reference + 1;
    } else {
        resultat.refus = RefusMasquage::SansSignets;
        return resultat;
    }
    const int largeurReference = snap.tables[reference].columns;

    // The table that holds the first of the totals is left alone.
    int rangTotaux = -1, signetTotaux = -1;
    for (int b = kPremierTotal; b < signetsZone().size(); ++b) {
        const int rang = rangSignet(snap, b);
        if (rang >= 0 && (rangTotaux < 0 || rang < rangTotaux)) {
            rangTotaux = rang;
            signetTotaux = b;
        }
    }
    const int tableTotaux = signetTotaux >= 0 && rangTotaux % 2 == 1 ? tableQuiContient(snap, signetTotaux) : -1;

    // The document's first table is never masked.
    for (int i = std::max(1, premiere); i < snap.tables.size(); ++i) {
        const word::TableSnapshot& t = snap.tables[i];
        if (i == tableTotaux || t.columns != largeurReference)
            continue;
        const auto caches = planMasque(t.texts, options, colonnes);
        t.table.setHidden(blocsTableau(t.texts), false);
        t.table.setHidden(caches, true);
        resultat.tablesTraitees << i + 1;
    }
    return resultat;
}

}  // namespace composition
