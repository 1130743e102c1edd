/*
 * Reads the rows of a calculation sheet that are to be imported, and reduces them to the lines
 * worth keeping. Workbook names lead to the sheet and then to its columns; Lit_Lignes combines
 * those columns with the tick boxes to turn one bulk read into row records, and Lignes_Import_XM
 * filters these into numbered blocks while collecting unreadable rows for lignesNonImportees. The
 * columns and the boxes must therefore be read before the rows. Spreadsheet failures are tolerated
 * to differing degrees: reading the boxes or locating the columns keeps what was obtained, whereas
 * a failure while reading the rows reaches the caller.
 */
#include "composition/feuille_nomenclature.h"

#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/values.h"

#include <QDateTime>
#include <QLocale>

namespace composition {

namespace {

// Column letters of a 1-based column number: A ... Z, AA ... AZ, BA ...
QString lettresColonne(int colonne)
{
    // There is no digit for zero in this numbering, hence the subtraction of 1 at each step.
    // Column 28 gives B with 1 left over, then A, so "AB"; column 26 gives Z with nothing left. A
    // number below 1 gives an empty text.
    QString lettres;
    while (colonne > 0) {
        const int reste = (colonne - 1) % 26;
        lettres.prepend(QChar('A' + reste));
        colonne = (colonne - 1) / 26;
    }
    return lettres;
}

// A reference's sheet: the text between the leading "=" and the first "!", apostrophes of a
// quoted sheet name removed (a doubled apostrophe inside stands for one).
QString feuilleDeReference(const QString& reference)
{
    // A reference without "!" has no sheet to give, and raises the same error type as the
    // spreadsheet so that Feuille_Nomenclature handles both in one place.
    const int bang = reference.indexOf(QLatin1Char('!'));
    if (bang < 0)
        throw excel::Error(QStringLiteral("La référence %1 ne désigne pas de cellule").arg(reference));
    QString feuille = reference.mid(1, bang - 1);
    if (feuille.size() >= 2 && feuille.startsWith(QLatin1Char('\'')) && feuille.endsWith(QLatin1Char('\'')))
        feuille = feuille.mid(1, feuille.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return feuille;
}

// The row index counts from 0 within the block read, the column from 1 as in the sheet. A column
// not found (-1) or a position outside the block gives an empty value, so callers need no bounds
// checks.
QVariant cellule(const QVector<QVector<QVariant>>& valeurs, int indexLigne, int colonne)
{
    if (colonne < 1 || indexLigne < 0 || indexLigne >= valeurs.size())
        return {};
    const auto& ligne = valeurs[indexLigne];
    return colonne - 1 < ligne.size() ? ligne[colonne - 1] : QVariant();
}

// A number cell: its value; a text: read as typed (either decimal separator, blanks for 0). A
// text that is no number leaves `erreur` set.
double nombreCellule(const QVariant& valeur, const QString& nomColonne, int ligne, QString& erreur)
{
    if (!valeur.isValid() || valeur.isNull())
        return 0;
    if (valeur.typeId() == QMetaType::Double || valeur.typeId() == QMetaType::Int ||
        valeur.typeId() == QMetaType::LongLong)
        return valeur.toDouble();
    // Other types, such as texts, dates and booleans, are converted through their text form.
    const QString texte = texteCellule(valeur);
    try {
        return services::Val_Num(texte);
    } catch (const services::ConversionError&) {
        // Only the first failure of a row is kept. Lit_Lignes reads the quantity before the price,
        // so the quantity's failure is the one reported when both are bad. The 0 returned is a
        // placeholder to be ignored when erreur is set.
        if (erreur.isEmpty())
            erreur = QStringLiteral("la cellule %1 de la ligne %2 (\"%3\") n'est pas un nombre")
                         .arg(nomColonne)
                         .arg(ligne)
                         .arg(texte);
        return 0;
    }
}

}  // namespace

QString texteCellule(const QVariant& valeur)
{
    if (!valeur.isValid() || valeur.isNull())
        return {};
    switch (valeur.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const double d = valeur.toDouble();
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads as 0.3, and 12.0 as 12.
        // The point is then replaced by the separator that the services use.
        QString t = QString::number(d, 'g', 15);
        t.replace(QLatin1Char('.'), services::decimalSeparator());
        return t;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = valeur.toDateTime();
        // A time of exactly midnight is taken as a date without time.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Bool:
        return valeur.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    default:
        return valeur.toString();
    }
}

QString Feuille_Nomenclature(const excel::Workbook& classeur, bool passeErreurs)
{
    QString feuille;
    const excel::Names noms = classeur.Names();
    const int n = noms.Count();
    // The spreadsheet's collections count from 1. The loop does not stop at a match, because a
    // later name replaces an earlier one.
    for (int i = 1; i <= n; ++i) {
        try {
            const excel::Name nom = noms.Item(i);
            // The sheet is assigned only when the reference could be read, so a name passed over
            // leaves the previous find in place.
            if (nom.name().right(6) == QLatin1String("CODART"))
                feuille = feuilleDeReference(nom.RefersToR1C1());
        } catch (const excel::Error&) {
            if (!passeErreurs)
                throw;
        }
    }
    return feuille;
}

QString messageColonnesBase()
{
    return services::TRAD(QStringLiteral("Les colonnes de bases (CODART, QTE, LIBART1) ")) +
           services::TRAD(QStringLiteral("ne sont pas identifiées dans votre modèle Excel"));
}

QString nomCaseLigne(int ligne)
{
    if (ligne >= 1000)
        return QStringLiteral("CHK_%1").arg(ligne);
    return QStringLiteral("CHK_%1").arg(ligne, 3, 10, QLatin1Char('0'));
}

// Stops at the first match. Unlike the CasesLignes constructor, it lets a spreadsheet failure
// through to the caller.
bool Options_Presentes(const excel::Worksheet& feuille)
{
    const excel::OLEObjects objets = feuille.OLEObjects();
    const int n = objets.Count();
    for (int i = 1; i <= n; ++i)
        if (objets.Item(i).Name().startsWith(QLatin1String("CHK_"), Qt::CaseInsensitive))
            return true;
    return false;
}

// Reads the boxes once into two tables, one under the names as written and one under their upper
// case form. Later row queries then need no call to the spreadsheet.
CasesLignes::CasesLignes(const excel::Worksheet& feuille, bool optionsExcel) : actives_(optionsExcel)
{
    if (!actives_)
        return;
    try {
        const excel::OLEObjects objets = feuille.OLEObjects();
        const int n = objets.Count();
        for (int i = 1; i <= n; ++i) {
            const excel::OLEObject objet = objets.Item(i);
            const QString nom = objet.Name();
            if (!nom.startsWith(QLatin1String("CHK_"), Qt::CaseInsensitive))
                continue;
            // A box whose state cannot be read is still recorded, as not ticked.
            bool coche = false;
            try {
                coche = objet.Value();
            } catch (const excel::Error&) {
                // An unreadable box takes no row.
            }
            // When several boxes share a name, the first in the sheet's list counts; the same
            // holds for names that differ only by case in the second table.
            if (!exactes_.contains(nom))
                exactes_.insert(nom, coche);
            if (!majuscules_.contains(nom.toUpper()))
                majuscules_.insert(nom.toUpper(), coche);
        }
    } catch (const excel::Error&) {
        // The boxes read so far stand; the others take no row.
    }
}

bool CasesLignes::Option_Excel_Cochee(int ligne) const
{
    if (!actives_)
        return false;
    const QString nom = nomCaseLigne(ligne);
    // An exact match settles the answer even when it is not ticked. For row 7, "CHK_007" is tried
    // first, and a box named "chk_007" is found only through the upper case table.
    if (auto it = exactes_.constFind(nom); it != exactes_.constEnd())
        return *it;
    return majuscules_.value(nom.toUpper(), false);
}

int ColonnesNomenclature::derniereColonne() const
{
    // The 1 keeps column A in the range even when no named column exists, since it carries the "#"
    // mark. Missing columns are -1 and so never win.
    int d = std::max({CODART, QTE, CODFOURN, PRIXACH, 1});
    for (int c : LIBART)
        d = std::max(d, c);
    return d;
}

ColonnesNomenclature Localise_Colonnes(const excel::Workbook& classeur, const excel::Worksheet& feuille,
                                       bool passeErreurs)
{
    ColonnesNomenclature colonnes;
    static const QStringList ordre{
        QStringLiteral("CODFOURN"), QStringLiteral("PRIXACH"), QStringLiteral("CODART"),  QStringLiteral("QTE"),
        QStringLiteral("LIBART1"),  QStringLiteral("LIBART2"), QStringLiteral("LIBART3"), QStringLiteral("LIBART4"),
        QStringLiteral("LIBART5"),  QStringLiteral("LIBART6"), QStringLiteral("LIBART7"), QStringLiteral("LIBART8"),
        QStringLiteral("LIBART9")};
    // Handles one workbook name: it is matched to a known column, then the cell is looked up and
    // its position stored. A name that matches none is ignored.
    auto lit = [&](const QString& prefixe, const excel::Names& noms, int i) {
        const QString nom = noms.Item(i).name();
        QString colonne;
        for (const QString& c : ordre)
            if (nom == c) {
                colonne = c;
                break;
            }
        if (colonne.isEmpty())
            for (const QString& c : ordre)
                if (nom == prefixe + c) {
                    colonne = c;
                    break;
                }
        if (colonne.isEmpty())
            return;
        // The lookup goes through the plain name even when the sheet's own form matched, so the
        // sheet decides which cell it stands for. The column number is read before anything is
        // stored, so a failure there leaves the column as it was.
        const excel::Range cellule = feuille.Range(colonne);
        const int numero = cellule.Column();
        if (colonne == QLatin1String("CODART")) {
            colonnes.CODART = numero;
            colonnes.ligneEntete = cellule.Row();
        } else if (colonne == QLatin1String("QTE")) {
            colonnes.QTE = numero;
        } else if (colonne == QLatin1String("CODFOURN")) {
            colonnes.CODFOURN = numero;
        } else if (colonne == QLatin1String("PRIXACH")) {
            colonnes.PRIXACH = numero;
        } else {
            // Only the label names remain at this point. The digit after "LIBART" gives the slot:
            // LIBART3 goes to index 2.
            colonnes.LIBART[colonne.mid(6).toInt() - 1] = numero;
        }
    };
    try {
        const QString prefixe = feuille.Name() + QLatin1Char('!');
        const excel::Names noms = classeur.Names();
        const int n = noms.Count();
        for (int i = 1; i <= n; ++i) {
            try {
                lit(prefixe, noms, i);
            } catch (const excel::Error&) {
                // Rethrowing leaves the loop for the outer handler, which ends the search without
                // passing the error on. The flag thus chooses between skipping one name and
                // stopping at it.
                if (!passeErreurs)
                    throw;
            }
        }
    } catch (const excel::Error&) {
        // The search ends with what it found; the base columns are checked next.
    }
    return colonnes;
}

// Produces one record for each row in the range, with the rows not taken carrying only their
// number. Lignes_Import_XM needs these gaps to separate blocks.
QVector<LigneFeuille> Lit_Lignes(const excel::Worksheet& feuille, const ColonnesNomenclature& colonnes,
                                 int premiere, const CasesLignes& cases)
{
    QVector<LigneFeuille> lignes;
    // Sheet rows start at 1, and both the address and the row index below rely on it.
    premiere = std::max(premiere, 1);
    const int derniere = feuille.Cells(1, 1).SpecialCells(excel::xlCellTypeLastCell).Row();
    if (derniere < premiere)
        return lignes;
    // A sheet used far down (a whole column formatted, a pasted list) would be read whole and its
    // lines written one by one into the text: refused before anything is read or written.
    if (derniere - premiere + 1 > MaxRangeesFeuille)
        throw services::RunError(7, services::TRAD(QStringLiteral("La feuille ")) + feuille.Name() + services::TRAD(QStringLiteral(" compte "))
                                        + QString::number(derniere - premiere + 1)
                                        + services::TRAD(QStringLiteral(" lignes : l'import en lit au plus "))
                                        + QString::number(MaxRangeesFeuille) + services::TRAD(QStringLiteral(". Rien n'a été importé.")));
    // With a first row of 5, a last row of 104 and a last column of 8, this gives "A5:H104", which
    // is 100 rows. The range starts at column A so that sheet column numbers can index the values
    // directly.
    const QString adresse = QStringLiteral("A%1:%2%3")
                                .arg(premiere)
                                .arg(lettresColonne(colonnes.derniereColonne()))
                                .arg(derniere);
    const QVector<QVector<QVariant>> valeurs = feuille.Range(adresse).Values();
    lignes.reserve(derniere - premiere + 1);
    int prises = 0;
    for (int ligne = premiere; ligne <= derniere; ++ligne) {
        const int i = ligne - premiere;
        LigneFeuille l;
        l.ligne = ligne;
        // The mark must be exactly "#", with no blanks around it. The boxes are consulted only
        // when it is absent.
        l.prise = texteCellule(cellule(valeurs, i, 1)) == QLatin1String("#") || cases.Option_Excel_Cochee(ligne);
        if (l.prise) {
            l.code = texteCellule(cellule(valeurs, i, colonnes.CODART));
            l.quantite = nombreCellule(cellule(valeurs, i, colonnes.QTE), QStringLiteral("QTE"), ligne, l.erreur);
            for (int c : colonnes.LIBART)
                if (c != -1)
                    l.libelle += texteCellule(cellule(valeurs, i, c));
            if (colonnes.CODFOURN != -1)
                l.codeFournisseur = texteCellule(cellule(valeurs, i, colonnes.CODFOURN));
            if (colonnes.PRIXACH != -1)
                l.prixAchat =
                    nombreCellule(cellule(valeurs, i, colonnes.PRIXACH), QStringLiteral("PRIXACH"), ligne, l.erreur);
        }
        // Counted after the test for a taken row, so gaps do not use up the limit. The 5000th
        // taken row is accepted and the next one refuses the whole sheet.
        if (l.prise && ++prises > MaxLignesImport)
            throw services::RunError(7, services::TRAD(QStringLiteral("La feuille ")) + feuille.Name()
                                            + services::TRAD(QStringLiteral(" a plus de ")) + QString::number(MaxLignesImport)
                                            + services::TRAD(QStringLiteral(" lignes à importer. Rien n'a été importé.")));
        lignes.push_back(std::move(l));
    }
    return lignes;
}

// Works in two passes: the first filters the rows and numbers the blocks, the second, for type M
// only, removes blocks without a coded row. New failures are added after whatever erreurs already
// holds.
QVector<LigneImport> Lignes_Import_XM(const QVector<LigneFeuille>& lignes, bool typeM, QVector<LigneIllisible>& erreurs)
{
    QVector<LigneImport> gardees;
    int bloc = 0;
    bool enSaut = false;
    for (const LigneFeuille& l : lignes) {
        if (!l.prise) {
            // A run of rows not taken raises the number once. If rows 2, 3 and 6 are taken and 4
            // and 5 are not, a reading from row 2 puts 2 and 3 in block 0 and 6 in block 1.
            if (!enSaut) {
                ++bloc;
                enSaut = true;
            }
            continue;
        }
        // Reset before the filters, so a taken row that is dropped afterwards still separates the
        // gaps on either side of it.
        enSaut = false;
        const bool code = !l.code.isEmpty();
        if (!code && !typeM)
            continue;
        // Must come before the quantity test: an unreadable quantity is held as 0, and the row
        // would otherwise vanish without being reported. A title is kept even if its numbers were
        // unreadable.
        if (code && !l.erreur.isEmpty()) {
            erreurs.push_back({l.ligne, l.erreur});
            continue;
        }
        if (code && l.quantite == 0)
            continue;
        // The code is cut to its first 50 characters here, while the sheet record keeps it whole.
        gardees.push_back({l.ligne, bloc, l.code.left(50), l.libelle, l.codeFournisseur, l.quantite, l.prixAchat});
    }
    if (!typeM)
        return gardees;
    // Blocks without any coded row bring nothing but titles: they are dropped whole.
    QVector<LigneImport> blocs;
    // Block numbers never decrease along the list, so the rows of a block are adjacent. Each turn
    // covers one whole block, and fin moves past at least one row, which guarantees the loop ends.
    for (int i = 0; i < gardees.size();) {
        int fin = i;
        bool codee = false;
        while (fin < gardees.size() && gardees[fin].bloc == gardees[i].bloc) {
            codee = codee || !gardees[fin].code.isEmpty();
            ++fin;
        }
        if (codee)
            for (int k = i; k < fin; ++k)
                blocs.push_back(gardees[k]);
        i = fin;
    }
    return blocs;
}

QString lignesNonImportees(const QVector<LigneIllisible>& erreurs)
{
    if (erreurs.isEmpty())
        return {};
    // Both lists follow the order of erreurs, so the causes come in the same order as the row
    // numbers listed above them.
    QStringList numeros, causes;
    for (const LigneIllisible& e : erreurs) {
        numeros << QString::number(e.ligne);
        causes << e.cause;
    }
    using services::TRAD;
    const QString rangees = erreurs.size() == 1
                                ? TRAD(QStringLiteral("ligne ")) + numeros.first() + TRAD(QStringLiteral(" non importée"))
                                : TRAD(QStringLiteral("lignes ")) + numeros.join(QStringLiteral(", "))
                                      + TRAD(QStringLiteral(" non importées"));
    // The parts are separated by a carriage return alone, with no line feed.
    return rangees + QChar(13) + causes.join(QChar(13));
}

}  // namespace composition
