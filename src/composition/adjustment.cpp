/*
 * Reprices quote lines held in memory and rewrites the changed ones in the work table. litTravail
 * yields the lines and their record numbers as two vectors that share an index, and ecritTravail
 * relies on that pairing, so lines must be neither inserted, removed nor reordered in between. For
 * a forced amount, applique_coef prorates the gross prices and its Mt_Total gives
 * passesResiduelles the cents still to place. Both change a line through its gross unit price and
 * let recalculeMontants derive the rest. regleFabriques rebuilds made articles from their parts or
 * from an explosion.
 */
#include "composition/adjustment.h"

#include "data/names.h"
#include "services/G_SERV.h"

#include <cmath>

namespace composition {

using services::Arrondi;

LignesTravail litTravail(db::Database& loc, std::vector<int>& Numeros)
{
    namespace T = data::TMP_TABLEAU;
    LignesTravail lignes;
    Numeros.clear();
    auto rs = loc.OpenRecordset(QStringLiteral("select * from TMP_TABLEAU order by TMP_NUM;"), db::dbOpenSnapshot);
    for (; !rs->Eof(); rs->MoveNext()) {
        lignes.push_back(travail::lis(*rs));
        Numeros.push_back(rs->value(QLatin1String(T::NUM)).toInt());
    }
    return lignes;
}

// The vector avant must be at least as long as the lines walked, because only lignes and Numeros
// bound the loop.
void ecritTravail(db::Database& loc, const std::vector<int>& Numeros, const LignesTravail& avant,
                  const LignesTravail& lignes)
{
    namespace T = data::TMP_TABLEAU;
    // The comparison is exact, with no tolerance: figures that come out identical cost no UPDATE.
    auto change = [](const LigneTravail& a, const LigneTravail& b) {
        return a.pdr != b.pdr || a.pubrut != b.pubrut || a.mtbrut != b.mtbrut || a.punet != b.punet
               || a.mtnet != b.mtnet || a.mtrem != b.mtrem || a.poids != b.poids;
    };
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ?, %7 = ?, %8 = ? WHERE %9 = ?")
                            .arg(QLatin1String(T::Table), QLatin1String(T::PDR), QLatin1String(T::PUBRUT),
                                 QLatin1String(T::MTBRUT), QLatin1String(T::PUNET), QLatin1String(T::MTNET),
                                 QLatin1String(T::MTREM), QLatin1String(T::POIDS), QLatin1String(T::NUM));
    db::Transaction trans(loc);
    for (std::size_t i = 0; i < lignes.size() && i < Numeros.size(); ++i) {
        const LigneTravail& l = lignes[i];
        if (change(avant[i], l))
            loc.Execute(sql, 0, {l.pdr, l.pubrut, l.mtbrut, l.punet, l.mtnet, l.mtrem, l.poids, Numeros[i]});
    }
    trans.commit();
}

bool estComptee(const LignesTravail& lignes, std::size_t i)
{
    const LigneTravail& l = lignes[i];
    // The last line has no successor to compare, so it counts even when it is a made article.
    if (l.type != QLatin1String("F") || i + 1 >= lignes.size())
        return true;
    return lignes[i + 1].niveau == l.niveau;
}

// The order of the tests matters: a labour line in "UN" takes Mdo, and a line with no type in "UN"
// takes Four.
double tauxLigne(const LigneTravail& ligne, const Pourcentages& pc)
{
    if (ligne.type == QLatin1String("M"))
        return pc.Mdo;
    if (ligne.type.isEmpty())
        return pc.Four;
    if (ligne.unite.compare(QLatin1String("UN"), Qt::CaseInsensitive) == 0)
        return pc.Un;
    return pc.Mat;
}

// The net amount comes from the rounded net unit price, not from the discounted gross amount. With
// gross 10.05, discount 15 and quantity 3, the net price is 8.54 and the net amount 25.62, whereas
// discounting 30.15 directly would give 25.63.
void recalculeMontants(LigneTravail& l)
{
    l.punet = Arrondi(l.pubrut * (1 - double(l.pcrem) / 100), 2);
    l.mtbrut = Arrondi(l.pubrut * l.qte, 2);
    l.mtnet = Arrondi(l.punet * l.qte, 2);
    l.mtrem = l.mtbrut - l.mtnet;
}

void ajusteLigne(LigneTravail& l, double taux)
{
    l.pubrut = Arrondi(l.pubrut * (1 + taux), 2);
    recalculeMontants(l);
}

ResultatCoef applique_coef(LignesTravail& lignes, int Mode_Ajust, int Num_TabAvant, bool Fl_AvecOptions,
                           const Pourcentages& pc, double Mt_Force)
{
    ResultatCoef r;
    if (Mode_Ajust != 1 && Mode_Ajust != 3)
        return r;
    // The work table is in document order: past the first line of a table after the totals, every
    // later line lies after them too.
    auto fin = [&](std::size_t i) { return !Fl_AvecOptions && lignes[i].numtab > Num_TabAvant; };

    // The sum must be complete before any line changes, since the mode 3 coefficient depends on
    // it: 1100 forced over a sum of 1000 gives 0.1.
    double somme = 0;
    for (std::size_t i = 0; i < lignes.size() && !fin(i); ++i)
        if (estComptee(lignes, i))
            somme += lignes[i].mtnet;
    if (Mode_Ajust == 3) {
        if (somme == 0)
            r.valorisationNulle = true;
        else
            r.coefficient = (Mt_Force - somme) / somme;
    }

    double total = 0;
    for (std::size_t i = 0; i < lignes.size() && !fin(i); ++i) {
        LigneTravail& l = lignes[i];
        // Lines skipped here stay out of Mt_Total too.
        if (!estComptee(lignes, i) || l.qte == 0 || l.pubrut == 0)
            continue;
        ajusteLigne(l, Mode_Ajust == 3 ? r.coefficient : tauxLigne(l, pc) / 100);
        total += l.mtnet;
    }
    r.Mt_Total = total;
    return r;
}

// A positive difference raises prices and a negative one lowers them. With 0.05 left and an
// undiscounted quantity of 3, the step is 0.02, the net moves by 0.06 and -0.01 remains, which a
// later line of quantity 1 can absorb.
ResultatResidu passesResiduelles(LignesTravail& lignes, double Mt_Force, double Mt_Total, int Num_TabAvant)
{
    ResultatResidu r;
    double diff = Arrondi(Mt_Force - Mt_Total, 2);
    while (r.passes < MaxPassesResiduelles) {
        ++r.passes;
        const double avant = std::fabs(diff);
        for (std::size_t i = 0; i < lignes.size() && lignes[i].numtab <= Num_TabAvant; ++i) {
            LigneTravail& l = lignes[i];
            // One cent on the unit price moves an undiscounted net by as many cents as the
            // quantity, so larger quantities would overshoot. The tolerance absorbs binary error:
            // 0.29 * 100 falls just under 29.
            if (!estComptee(lignes, i) || l.qte == 0 || l.pubrut == 0 || l.qte > std::fabs(diff * 100) + 1e-9)
                continue;
            const double pas = Arrondi(diff / l.qte, 2);
            // Negative quantities pass the test above and can still give a step that rounds to
            // zero.
            if (std::fabs(pas) < 0.01 - 1e-9)
                continue;
            const LigneTravail ancienne = l;
            l.pubrut = l.pubrut + pas;
            recalculeMontants(l);
            if (l.mtnet == ancienne.mtnet) {
                // A line whose net does not follow its gross price takes none of the difference.
                l = ancienne;
                continue;
            }
            // The real movement of the net is deducted, not step times quantity, because a
            // discount makes it smaller.
            diff = Arrondi(diff - (l.mtnet - ancienne.mtnet), 2);
        }
        if (std::fabs(diff) < 0.01 - 1e-9 || !(std::fabs(diff) < avant))
            break;
    }
    r.difference = diff;
    return r;
}

ResultatFabriques regleFabriques(LignesTravail& lignes, int Mode_Ajust, const ModesTarif& modes, int Num_TabAvant,
                                 const Exploseur& explose)
{
    ResultatFabriques r;
    // Level of the line below, which the backward walk has just visited; starting at 0 makes a
    // final level-0 made article stand alone.
    int suivant = 0;
    double brut = 0, cout = 0, poids = 0;
    // Part quantities are those of the whole article line, as the sums are divided by the
    // article's quantity afterwards.
    auto ajoute = [&](const LigneTravail& l) {
        brut += l.mtbrut;
        cout += Arrondi(l.pdr * l.qte, 2);
        poids += Arrondi(l.poids * l.qte, 3);
    };
    for (std::size_t k = lignes.size(); k-- > 0;) {
        LigneTravail& l = lignes[k];
        const bool fabrique = l.type == QLatin1String("F");
        if (l.niveau == 0 && fabrique && suivant == 0) {
            const std::optional<Explosion> e = explose ? explose(l.codart) : std::nullopt;
            ++r.explosions;
            if (e) {
                if (l.numtab <= Num_TabAvant) {
                    r.Tot_PdrMat += Arrondi(l.qte * e->matiere, 2);
                    r.Tot_PdrMO += Arrondi(l.qte * e->mainOeuvre, 2);
                }
                // Cost and weight are replaced in every mode, while the selling figures move only
                // in modes 2 and 4.
                l.pdr = e->matiere + e->mainOeuvre;
                l.poids = e->poids;
                if (Mode_Ajust == 2 || Mode_Ajust == 4) {
                    if (Mode_Ajust == 2) {
                        l.pubrut = e->matiere + e->mainOeuvre;
                    } else {
                        // A tariff mode of -1 contributes nothing. With labour mode 1 at 35 and
                        // material mode 1 at 80, the price is 115.
                        double prix = 0;
                        if (modes.mainOeuvre == 0)
                            prix = e->mainOeuvre;
                        else if (modes.mainOeuvre == 1)
                            prix = e->mainOeuvreVente;
                        if (modes.matiere == 0)
                            prix += e->matiere;
                        else if (modes.matiere == 1)
                            prix += e->vente1;
                        else if (modes.matiere == 2)
                            prix += e->vente2;
                        l.pubrut = prix;
                    }
                    recalculeMontants(l);
                }
            }
            brut = cout = poids = 0;
        } else if (l.niveau == 0 && fabrique) {
            // The gross amount keeps the exact sum of the parts, which recalculeMontants would
            // overwrite. For 100 over a quantity of 3, the unit price is 33.33, the gross stays
            // 100 and the undiscounted net is 99.99, leaving 0.01 in mtrem.
            l.mtbrut = brut;
            if (l.qte != 0) {
                l.pubrut = Arrondi(brut / l.qte, 2);
                l.pdr = Arrondi(cout / l.qte, 2);
                l.poids = Arrondi(poids / l.qte, 3);
            } else {
                // A zero quantity has no per-unit figures, and dividing by it must be avoided.
                l.pubrut = l.pdr = l.poids = 0;
            }
            l.punet = Arrondi(l.pubrut * (1 - double(l.pcrem) / 100), 2);
            l.mtnet = Arrondi(l.punet * l.qte, 2);
            l.mtrem = l.mtbrut - l.mtnet;
            brut = cout = poids = 0;
        } else if (l.niveau == 0) {
            // Lines under another kind of level-0 line belong to no made article.
            brut = cout = poids = 0;
        } else if (!fabrique || suivant <= l.niveau) {
            // A sub-assembly whose decomposition stops at its own line stands for its parts.
            ajoute(l);
        }
        // Needed after every branch: for levels 0, 1, 2, 2 with made articles at 0 and 1, it lets
        // the level-1 line be skipped, its two parts being already summed.
        suivant = l.niveau;
    }
    return r;
}

}  // namespace composition
