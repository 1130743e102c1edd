/*
 * Turns a bill of materials into quote lines in two separate stages. parcourtNomenclature groups
 * the links by parent, then a recursive walker appends lines to a shared result until the bill is
 * exhausted or a stop reason is recorded; lines written before a stop stay in the result. The cell
 * builders take one line's values and the masks worked out by masquesNiveau, and return one cell
 * per column of the map plus the character runs that need their own formatting. Nothing here
 * touches a document or a database, so the masks and values must be ready before the cells are
 * built.
 */
#include "composition/decomposition.h"

#include "articles/cost_explosion.h"

#include <QHash>

namespace composition {

namespace {

// State shared by all the recursion levels of one walk. The references must outlive it, which
// holds because parcourtNomenclature owns or receives everything they point to.
struct Marche {
    const QHash<QString, QVector<const LienNomenclature*>>& enfants;
    const std::function<bool(const QString&)>& articleExiste;
    QDate aujourdhui;
    ParcoursDecomp& p;
    QStringList chemin;   // the made articles whose components are walked, head first
    // Once set, each level on the stack leaves its loop before handling another link, so a single
    // stop unwinds the whole recursion.
    bool fini = false;

    void erreur(int numero, const QString& description)
    {
        p.fin = ParcoursDecomp::Erreur;
        p.numeroErreur = numero;
        p.erreur = description;
        fini = true;
    }

    // Writes the components of pere, where qtePere is the quantity of pere already multiplied down
    // from the head. It calls itself for made components, and kNiveauMax bounds how deep that
    // goes.
    void composants(const QString& pere, double qtePere, int niveau)
    {
        const auto it = enfants.constFind(pere);
        if (it == enfants.constEnd())
            return;
        for (const LienNomenclature* l : *it) {
            if (fini)
                return;
            // Validity is tested before the fields are read, so an outdated link with empty fields
            // is passed over instead of stopping the walk.
            if (!articles::lienValide(l->debut, l->fin, aujourdhui))
                continue;
            if (l->fils.isNull() || l->qteUni.isNull() || l->fils.toString().isEmpty()) {
                erreur(94, QStringLiteral("Invalid use of Null"));
                return;
            }
            const QString c = l->fils.toString();
            // With a head quantity of 2 and links of 3 then 0.5, the components get 6, then 3.
            const double qte = l->qteUni.toDouble() * qtePere;
            if (!articleExiste(c.trimmed())) {
                p.fin = ParcoursDecomp::ComposantInconnu;
                p.code = c;
                fini = true;
                return;
            }
            const QString indent(3 * niveau, QLatin1Char(' '));
            // Having links of variant "00" is what makes a component a made one, even if none of
            // them is valid today; in that case the recursive call simply adds nothing.
            if (enfants.contains(c)) {
                // The loop test comes before the line is written, so the repeated article does not
                // appear a second time under its own descendant.
                const int deja = int(chemin.indexOf(c));
                if (deja >= 0) {
                    p.fin = ParcoursDecomp::Boucle;
                    p.boucle1 = chemin[deja];
                    p.boucle2 = pere;
                    fini = true;
                    return;
                }
                // A quantity of 0 suppresses the line but not the descent: everything below also
                // multiplies to 0, and is still checked for loops and unknown articles.
                if (qte != 0)
                    p.lignes << LigneDecomp{indent, c, qte, niveau};
                // The component at the deepest level already has its line when the walk stops
                // here; only its own components are missing.
                if (niveau >= kNiveauMax) {
                    p.fin = ParcoursDecomp::TropProfonde;
                    p.code = c;
                    fini = true;
                    return;
                }
                // The path must hold just the ancestors of the current component. Without the
                // removal after the call, an article used in two separate branches would be taken
                // for a loop.
                chemin << c;
                composants(c, qte, niveau + 1);
                chemin.removeLast();
            } else if (qte != 0) {
                p.lignes << LigneDecomp{indent, c, qte, niveau};
            }
        }
    }
};

}  // namespace

ParcoursDecomp parcourtNomenclature(const QString& tete, double q, const QVector<LienNomenclature>& liens,
                                    const std::function<bool(const QString&)>& articleExiste,
                                    const QDate& aujourdhui)
{
    // The groups hold pointers into liens, so the list must not change during the walk. Appending
    // keeps the order of the links within each parent.
    QHash<QString, QVector<const LienNomenclature*>> enfants;
    for (const LienNomenclature& l : liens)
        if (l.varPere == QLatin1String("00"))
            enfants[l.pere].append(&l);
    ParcoursDecomp p;
    const QString code = tete.trimmed();
    // The head is written before its bill is looked up, so the result has at least this line
    // whatever the outcome. It keeps the code as received, while the lookups use the trimmed one.
    p.lignes << LigneDecomp{QString(), tete, q, 0};
    if (!enfants.contains(code)) {
        p.fin = ParcoursDecomp::SansDecomposition;
        return p;
    }
    Marche m{enfants, articleExiste, aujourdhui, p, {code}};
    m.composants(code, q, 1);
    return p;
}

// A hidden line also hides its prices and quantity, so a cell that replaces the line's mask with
// one of these can never reveal part of a hidden line. With a detail level of 3 and a price level
// of 1, a level 2 line shows its quantity but not its prices, if both are printed.
MasquesNiveau masquesNiveau(int niveau, int nivMaxDet, int nivMaxPrix, bool prixImprimes, bool qteImprimees)
{
    MasquesNiveau m;
    m.ligne = niveau > nivMaxDet;
    m.prix = niveau > nivMaxDet || niveau > nivMaxPrix || !prixImprimes;
    m.qte = niveau > nivMaxDet || !qteImprimees;
    return m;
}

LigneEcrite celluleDecomp(const QStringList& colonnes, const ValeursDecomp& v, const MasquesNiveau& m,
                          const OptionsDecomp& o)
{
    LigneEcrite l;
    const bool tete = v.niveau == 0;
    for (int i = 0; i < colonnes.size(); ++i) {
        const QString& code = colonnes[i];
        word::CellText c;
        // Each cell starts from the line's mask and a plain font.
        c.hidden = m.ligne;
        c.bold = false;
        c.underline = false;
        // A zero value leaves the cell empty under the line's mask; the mask passed in applies
        // only once there is text.
        auto nombre = [&](double valeur, const QString& masque, bool masquer) {
            if (valeur == 0)
                return;
            c.text = texteMasque(valeur, masque);
            c.hidden = masquer;
        };
        if (code == QLatin1String("CODART")) {
            c.text = v.indent + v.code;
            word::CharRun r;
            r.column = i + 1;
            // The run starts after the indentation, so underlining or hiding touches the code
            // alone: at level 2 it starts at 6. Columns in runs count from 1, unlike i.
            r.start = int(v.indent.size());
            r.length = int(v.code.size());
            if (codeMainOeuvre(v.code)) {
                r.hidden = true;
            } else if (v.niveau == 0) {
                r.bold = true;
                r.underline = true;
            } else if (v.niveau == 1) {
                r.underline = true;
            }
            if (r.length > 0 && (r.hidden || r.bold || r.underline))
                l.parties << r;
        } else if (code == QLatin1String("LIBART")) {
            c.text = v.libelle;
            if (v.type == QLatin1String("F") && v.niveau <= 1 && !v.libelle.isEmpty()) {
                word::CharRun r;
                r.column = i + 1;
                r.length = int(v.libelle.size());
                r.underline = true;
                if (v.niveau == 0)
                    r.bold = true;
                l.parties << r;
            }
            for (int k = 0; k < 2; ++k) {
                if (!o.descr[k] || sansBlancs(v.descr[k]).isEmpty())
                    continue;
                // A text is hidden separately only when the line itself is visible, since the cell
                // is otherwise hidden already.
                ajouteDescriptif(c, i + 1, v.descr[k], o.masqueDescr[k] && !m.ligne, l.parties);
            }
        } else if (code == QLatin1String("QTE")) {
            if (v.qte != 0) {
                c.text = texteQuantite(v.qte, o.nbrDec);
                c.hidden = m.qte;
            }
        } else if (code == QLatin1String("UNITE")) {
            c.text = v.unite;
        } else if (code == QLatin1String("PDR")) {
            nombre(v.pdr, kMasquePrix, m.prix);
        } else if (code == QLatin1String("PUBRUT")) {
            nombre(v.pubrut, kMasquePrix, m.prix);
        } else if (code == QLatin1String("PCREM")) {
            if (tete)
                nombre(v.taux, kMasqueTaux, m.prix);
        } else if (code == QLatin1String("MTBRUT")) {
            nombre(v.mtbrut, kMasqueMontant, m.prix);
        } else if (code == QLatin1String("MTPDR")) {
            nombre(v.mtpdr, kMasqueMontant, m.prix);
        } else if (code == QLatin1String("PUNET") || code == QLatin1String("MTNET") || code == QLatin1String("MTREM")) {
            // These columns get no text in a decomposition line, but still follow the price mask.
            c.hidden = m.prix;
        } else if (code == QLatin1String("USER1")) {
            c.text = v.user1;
        } else if (code == QLatin1String("USER2")) {
            c.text = v.user2;
        } else if (code == QLatin1String("USER3")) {
            c.text = v.user3;
        } else if (code == QLatin1String("USER4")) {
            c.text = v.user4;
        } else if (code == QLatin1String("REMPL")) {
            c.text = v.rempl;
        } else if (code == QLatin1String("POIDS")) {
            if (tete && v.poidstot != 0)
                c.text = texteMasque(v.poidstot, kMasquePrix);
        }
        // A column code without a branch still yields an empty cell, which keeps the cells aligned
        // with the column map.
        l.cellules << c;
    }
    return l;
}

// The amounts are computed from the hours and the two rates: 1.5 hours at a gross rate of 40 give
// a gross amount of 60.
LigneEcrite celluleGamme(const QStringList& colonnes, const OperationGamme& op, int niveau, const MasquesNiveau& m)
{
    LigneEcrite l;
    const double mtbrut = op.heures * op.tauxBrut;
    const double mtpdr = op.heures * op.tauxRevient;
    for (int i = 0; i < colonnes.size(); ++i) {
        const QString& code = colonnes[i];
        word::CellText c;
        c.hidden = m.ligne;
        c.bold = false;
        c.underline = false;
        auto nombre = [&](double valeur, const QString& masque) {
            if (valeur == 0)
                return;
            c.text = texteMasque(valeur, masque);
            c.hidden = m.prix;
        };
        if (code == QLatin1String("CODART")) {
            c.text = QString(3 * niveau, QLatin1Char(' ')) + QStringLiteral("MO*") + op.section;
            // Hidden whatever the masks say, so the rest of the line can be visible while this
            // marker stays out of sight.
            c.hidden = true;
        } else if (code == QLatin1String("LIBART")) {
            c.text = op.libelle;
        } else if (code == QLatin1String("QTE")) {
            if (op.heures != 0) {
                c.text = texteMasque(op.heures, QStringLiteral("### ##0.00"));
                c.hidden = m.qte;
            }
        } else if (code == QLatin1String("UNITE")) {
            c.text = QStringLiteral("H");
        } else if (code == QLatin1String("CODFOURN")) {
            c.text = op.fournisseur;
        } else if (code == QLatin1String("PDR")) {
            nombre(op.tauxRevient, kMasquePrix);
        } else if (code == QLatin1String("PUBRUT")) {
            nombre(op.tauxBrut, kMasquePrix);
        } else if (code == QLatin1String("MTBRUT")) {
            nombre(mtbrut, kMasqueMontant);
        } else if (code == QLatin1String("MTPDR")) {
            nombre(mtpdr, kMasqueMontant);
        } else if (code == QLatin1String("PCREM") || code == QLatin1String("PUNET") || code == QLatin1String("MTNET")
                   || code == QLatin1String("MTREM")) {
            c.hidden = m.prix;
        }
        l.cellules << c;
    }
    return l;
}

}  // namespace composition
