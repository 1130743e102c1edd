/*
 * Builds the cells of an article row from an entry line, a discount rate and the print options,
 * and reads numbers back from cell texts. The rate comes from tauxLigne, calculeLigne derives the
 * rounded amounts from it, and celluleLigne then goes through the column map and writes each value
 * with its mask. Conv_Nombre, nombreCellule and valeurNiveau all read through lisNombre, so they
 * accept the same spellings. Nothing here keeps state between calls.
 */
#include "composition/lines.h"

#include "services/G_SERV.h"
#include "services/formats.h"

namespace composition {

// The run starts at the carriage return, not after it, so that a hidden text takes its paragraph
// break with it. Adding "Inox" to the label "Pompe" gives start 5 and length 5. The offsets are
// valid only while nothing is inserted before them in the cell, so the label must be set first.
void ajouteDescriptif(word::CellText& c, int colonne, const QString& texte, bool masque,
                      QVector<word::CharRun>& parties)
{
    const int debut = int(c.text.size());
    c.text += QLatin1Char('\r') + texte;
    if (!masque)
        return;
    word::CharRun r;
    r.column = colonne;
    r.start = debut;
    r.length = int(c.text.size()) - debut;
    r.hidden = true;
    parties << r;
}

// On a text of blanks alone the first loop brings a up to b, the second then stops at once and the
// result is empty.
QString sansBlancs(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == QLatin1Char(' '))
        ++a;
    while (b > a && s[b - 1] == QLatin1Char(' '))
        --b;
    return s.mid(a, b - a);
}

QString sansBlancsGauche(const QString& s)
{
    qsizetype a = 0;
    while (a < s.size() && s[a] == QLatin1Char(' '))
        ++a;
    return s.mid(a);
}

// The difference in length is the number of leading blanks; a text of blanks alone comes back
// whole.
QString blancsDeTete(const QString& s) { return s.left(s.size() - sansBlancsGauche(s).size()); }

QString texteMasque(double valeur, const QString& masque) { return sansBlancs(services::formatNumber(valeur, masque)); }

// -1 is tested first because it means no mask at all; other negative counts are treated like 0.
// With 3 the mask becomes "### ##0.000".
QString texteQuantite(double quantite, int nbrDec)
{
    if (nbrDec == -1)
        return sansBlancs(services::numberText(quantite));
    if (nbrDec <= 0)
        return texteMasque(quantite, QStringLiteral("### ##0"));
    return texteMasque(quantite, QStringLiteral("### ##0.") + QString(nbrDec, QLatin1Char('0')));
}

namespace {

// Reads a number from the start of a text as the program's number reader does: blanks, tabs and
// line feeds skipped anywhere, a sign, digits, a point, digits, an exponent.
double lisNombre(const QString& brut)
{
    // Blanks go before the reading starts, so "1 234.50" reads 1234.5. Other separators, a
    // no-break space for one, are kept and end the number.
    QString t;
    t.reserve(brut.size());
    for (QChar c : brut)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            t += c;
    qsizetype i = 0;
    QString lu;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        lu += t[i++];
    bool chiffres = false;
    // isDigit also accepts the digits of other scripts; the test on 128 keeps to 0-9.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        lu += t[i++];
        chiffres = true;
    }
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        lu += t[i++];
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            lu += t[i++];
            chiffres = true;
        }
    }
    // A lone sign or point is not a number. "-.5" has a digit after the point and goes on.
    if (!chiffres)
        return 0;
    if (i < t.size() && (t[i] == QLatin1Char('E') || t[i] == QLatin1Char('e') || t[i] == QLatin1Char('D')
                         || t[i] == QLatin1Char('d'))) {
        qsizetype j = i + 1;
        QString exposant = QStringLiteral("e");
        if (j < t.size() && (t[j] == QLatin1Char('-') || t[j] == QLatin1Char('+')))
            exposant += t[j++];
        bool chiffresExposant = false;
        while (j < t.size() && t[j].isDigit() && t[j].unicode() < 128) {
            exposant += t[j++];
            chiffresExposant = true;
        }
        if (chiffresExposant)
            lu += exposant;
    }
    bool ok = false;
    const double v = lu.toDouble(&ok);
    // A value too large for a double, such as 1e999, makes ok false and so reads 0, not infinity.
    return ok ? v : 0;
}

}  // namespace

QVariant Conv_Nombre(const QString& texte)
{
    if (texte.isEmpty())
        return QString();
    QString t = texte;
    // Only the first comma is changed. In "1,234,5" the second one stops the reading, which gives
    // 1.234.
    const qsizetype virgule = t.indexOf(QLatin1Char(','));
    if (virgule >= 0)
        t[virgule] = QLatin1Char('.');
    return lisNombre(t);
}

// The type of the variant tells the two cases apart: an empty text comes back as a QString and
// counts as 0.
double nombreCellule(const QString& texte)
{
    const QVariant v = Conv_Nombre(texte);
    return v.typeId() == QMetaType::Double ? v.toDouble() : 0.0;
}

double valeurNiveau(const QString& texte)
{
    QString t = texte;
    const qsizetype virgule = t.indexOf(QLatin1Char(','));
    if (virgule >= 0)
        t[virgule] = QLatin1Char('.');
    return lisNombre(t);
}

ValeursLigne calculeLigne(const EntreeLigne& e, double taux)
{
    using services::Arrondi;
    ValeursLigne v;
    v.taux = taux;
    v.punet = Arrondi((1 - taux / 100) * e.pubrut, 2);
    v.mtpdr = Arrondi(e.qte * e.pdr, 2);
    v.mtbrut = Arrondi(e.qte * e.pubrut, 2);
    v.mtnet = Arrondi(e.qte * v.punet, 2);
    v.mtrem = v.mtbrut - v.mtnet;
    v.poidstot = e.qte * e.poids;
    return v;
}

bool codeIndente(const QString& code) { return code.startsWith(QLatin1String("   ")); }

bool codeMainOeuvre(const QString& code) { return sansBlancs(code).startsWith(QLatin1String("MO*")); }

double tauxLigne(const QString& type, int indexTarif, double remiseClient, bool trouve, double tauxV, double tauxP,
                 bool pourMiseAJour)
{
    if (type != QLatin1String("A")) {
        if (pourMiseAJour)
            return 0;
        return type.isEmpty() ? 0 : remiseClient;
    }
    // For type "A", tariff mode 0 carries no discount, even when the class lookup succeeded. Modes
    // 1 and 2 take the class rate, or the customer's when the lookup found nothing.
    if (indexTarif != 1 && indexTarif != 2)
        return 0;
    if (trouve)
        return indexTarif == 1 ? tauxV : tauxP;
    return remiseClient;
}

LigneEcrite celluleLigne(const QStringList& colonnes, const EntreeLigne& e, const OptionsLigne& o, const ValeursLigne& v)
{
    LigneEcrite l;
    // A zero quantity leaves the quantity, price and amount cells empty. An indented component
    // with a quantity still shows its unit prices and rate, but neither net price nor amounts.
    const bool avecQte = e.qte != 0;
    const bool montants = avecQte && !codeIndente(e.code);
    for (int i = 0; i < colonnes.size(); ++i) {
        const QString& code = colonnes[i];
        word::CellText c;
        // Writes into the current cell and sets its hidden flag together, so a price cell left
        // empty is never marked hidden.
        auto prix = [&](double valeur, const QString& masque) {
            c.text = texteMasque(valeur, masque);
            c.hidden = o.prixMasques;
        };
        if (code == QLatin1String("CODART")) {
            c.text = e.code;
            c.hidden = codeMainOeuvre(e.code);
            // A first-level component's code is underlined, its indent not.
            const QString vu = sansBlancs(e.code);
            // The fourth character must not be a blank, which limits the underline to exactly
            // three blanks of indent. Labour codes are hidden whole and need none.
            if (codeIndente(e.code) && e.code.size() > 3 && e.code[3] != QLatin1Char(' ') && !codeMainOeuvre(e.code)
                && !vu.isEmpty()) {
                word::CharRun r;
                r.column = i + 1;
                r.length = int(vu.size());
                r.start = int(e.code.size() - vu.size());
                r.underline = true;
                l.parties << r;
            }
        } else if (code == QLatin1String("LIBART")) {
            c.text = e.libelle;
            c.hidden = false;
            const QString descr[2] = {e.descr1, e.descr2};
            for (int k = 0; k < 2; ++k) {
                const bool voulu = (e.type == QLatin1String("F") && o.descrF[k]) || (e.type == QLatin1String("A") && o.descrA[k])
                                   || (e.type == QLatin1String("N") && o.descrN[k]);
                // A blank descriptive text is skipped so that it adds no empty paragraph to the
                // label.
                if (!voulu || sansBlancs(descr[k]).isEmpty())
                    continue;
                ajouteDescriptif(c, i + 1, descr[k], o.masqueDescr[k], l.parties);
            }
        } else if (code == QLatin1String("QTE")) {
            if (avecQte) {
                c.text = texteQuantite(e.qte, o.nbrDec);
                c.hidden = o.qteMasques;
            }
        } else if (code == QLatin1String("UNITE")) {
            c.text = e.unite;
        } else if (code == QLatin1String("PDR")) {
            if (avecQte)
                prix(e.pdr, kMasquePrix);
        } else if (code == QLatin1String("PUBRUT")) {
            if (avecQte)
                prix(e.pubrut, kMasquePrix);
        } else if (code == QLatin1String("PCREM")) {
            if (avecQte && v.taux != 0)
                prix(v.taux, kMasqueTaux);
        } else if (code == QLatin1String("PUNET")) {
            if (montants)
                prix(v.punet, kMasquePrix);
        } else if (code == QLatin1String("MTNET")) {
            if (montants)
                prix(v.mtnet, kMasqueMontant);
        } else if (code == QLatin1String("MTPDR")) {
            if (montants)
                prix(v.mtpdr, kMasqueMontant);
        } else if (code == QLatin1String("MTBRUT")) {
            if (montants)
                prix(v.mtbrut, kMasqueMontant);
        } else if (code == QLatin1String("MTREM")) {
            if (montants)
                prix(v.mtrem, kMasquePrix);
        } else if (code == QLatin1String("USER1")) {
            c.text = e.user1;
        } else if (code == QLatin1String("USER2")) {
            c.text = e.user2;
        } else if (code == QLatin1String("USER3")) {
            c.text = e.user3;
        } else if (code == QLatin1String("USER4")) {
            c.text = e.user4;
        } else if (code == QLatin1String("CODFOURN")) {
            c.text = e.codFourn;
        } else if (code == QLatin1String("REMPL")) {
            c.text = e.rempl;
        } else if (code == QLatin1String("POIDS")) {
            // Weights do not depend on the quantity test or the indent; they are hidden along with
            // quantities, not with prices.
            if (e.poids != 0) {
                c.text = texteMasque(e.poids, kMasquePoids);
                c.hidden = o.qteMasques;
            }
        } else if (code == QLatin1String("POIDSTOT")) {
            if (v.poidstot != 0) {
                c.text = texteMasque(v.poidstot, kMasquePoids);
                c.hidden = o.qteMasques;
            }
        } else if (code == QLatin1String("TXTVA")) {
            c.text = e.txtva;
        }
        // A cell is added even when the code matched nothing, which keeps cell i on column i + 1.
        l.cellules << c;
    }
    return l;
}

}  // namespace composition
