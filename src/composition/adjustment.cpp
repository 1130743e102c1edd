#include "composition/adjustment.h"

#include "data/names.h"
#include "services/G_SERV.h"

#include <cmath>

namespace composition {

using services::Arrondi;

namespace {

namespace T = data::TMP_TABLEAU;

QString F(const char* name) { return QString::fromLatin1(name); }

QString texte(const db::Recordset& rs, const char* field)
{
    const QVariant v = rs.value(F(field));
    return v.isNull() ? QString() : v.toString();
}

double nombre(const db::Recordset& rs, const char* field)
{
    const QVariant v = rs.value(F(field));
    return v.isNull() ? 0.0 : v.toDouble();
}

}  // namespace

LignesTravail litTravail(db::Database& loc)
{
    LignesTravail lignes;
    auto rs = loc.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(F(T::Table), F(T::NUM)),
                                db::dbOpenSnapshot);
    while (!rs->Eof()) {
        LigneTravail l;
        l.NUM = int(nombre(*rs, T::NUM));
        l.Numtab = int(nombre(*rs, T::Numtab));
        l.Codart = texte(*rs, T::Codart);
        l.Type = texte(*rs, T::Type);
        l.Niveau = int(nombre(*rs, T::Niveau));
        l.Qte = nombre(*rs, T::Qte);
        l.Unite = texte(*rs, T::Unite);
        l.PDR = nombre(*rs, T::PDR);
        l.PUBRUT = nombre(*rs, T::PUBRUT);
        l.MTBRUT = nombre(*rs, T::MTBRUT);
        l.PCREM = nombre(*rs, T::PCREM);
        l.PUNET = nombre(*rs, T::PUNET);
        l.MTNET = nombre(*rs, T::MTNET);
        l.MTREM = nombre(*rs, T::MTREM);
        l.POIDS = nombre(*rs, T::POIDS);
        lignes.push_back(std::move(l));
        rs->MoveNext();
    }
    return lignes;
}

void ecritTravail(db::Database& loc, LignesTravail& lignes)
{
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ?, %7 = ?, %8 = ?, %9 = ? "
                                       "WHERE %10 = ?")
                            .arg(F(T::Table), F(T::PDR), F(T::PUBRUT), F(T::MTBRUT), F(T::PUNET), F(T::MTNET),
                                 F(T::MTREM), F(T::POIDS), F(T::PCREM), F(T::NUM));
    {
        db::Transaction trans(loc);
        for (const LigneTravail& l : lignes)
            if (l.modifiee)
                loc.Execute(sql, 0, {l.PDR, l.PUBRUT, l.MTBRUT, l.PUNET, l.MTNET, l.MTREM, l.POIDS, l.PCREM, l.NUM});
        trans.commit();
    }
    for (LigneTravail& l : lignes)
        l.modifiee = false;
}

bool estComptee(const LignesTravail& lignes, std::size_t i)
{
    const LigneTravail& l = lignes[i];
    if (l.Type != QLatin1String("F") || i + 1 >= lignes.size())
        return true;
    return lignes[i + 1].Niveau == l.Niveau;
}

double tauxLigne(const LigneTravail& ligne, const Pourcentages& pc)
{
    if (ligne.Type == QLatin1String("M"))
        return pc.Mdo;
    if (ligne.Type.isEmpty())
        return pc.Four;
    if (ligne.Unite.compare(QLatin1String("UN"), Qt::CaseInsensitive) == 0)
        return pc.Un;
    return pc.Mat;
}

void recalculeMontants(LigneTravail& l)
{
    l.PUNET = Arrondi(l.PUBRUT * (1 - l.PCREM / 100), 2);
    l.MTBRUT = Arrondi(l.PUBRUT * l.Qte, 2);
    l.MTNET = Arrondi(l.PUNET * l.Qte, 2);
    l.MTREM = l.MTBRUT - l.MTNET;
    l.modifiee = true;
}

void ajusteLigne(LigneTravail& l, double taux)
{
    l.PUBRUT = Arrondi(l.PUBRUT * (1 + taux), 2);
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
    auto fin = [&](std::size_t i) { return !Fl_AvecOptions && lignes[i].Numtab > Num_TabAvant; };

    double somme = 0;
    for (std::size_t i = 0; i < lignes.size() && !fin(i); ++i)
        if (estComptee(lignes, i))
            somme += lignes[i].MTNET;
    if (Mode_Ajust == 3) {
        if (somme == 0)
            r.valorisationNulle = true;
        else
            r.coefficient = (Mt_Force - somme) / somme;
    }

    double total = 0;
    for (std::size_t i = 0; i < lignes.size() && !fin(i); ++i) {
        LigneTravail& l = lignes[i];
        if (!estComptee(lignes, i) || l.Qte == 0 || l.PUBRUT == 0)
            continue;
        ajusteLigne(l, Mode_Ajust == 3 ? r.coefficient : tauxLigne(l, pc) / 100);
        total += l.MTNET;
    }
    r.Mt_Total = total;
    return r;
}

ResultatResidu passesResiduelles(LignesTravail& lignes, double Mt_Force, double Mt_Total, int Num_TabAvant)
{
    ResultatResidu r;
    double diff = Arrondi(Mt_Force - Mt_Total, 2);
    while (r.passes < MaxPassesResiduelles) {
        ++r.passes;
        const double avant = std::fabs(diff);
        for (std::size_t i = 0; i < lignes.size() && lignes[i].Numtab <= Num_TabAvant; ++i) {
            LigneTravail& l = lignes[i];
            if (!estComptee(lignes, i) || l.Qte == 0 || l.PUBRUT == 0 || l.Qte > std::fabs(diff * 100) + 1e-9)
                continue;
            const double pas = Arrondi(diff / l.Qte, 2);
            if (std::fabs(pas) < 0.01 - 1e-9)
                continue;
            const LigneTravail ancienne = l;
            l.PUBRUT = l.PUBRUT + pas;
            recalculeMontants(l);
            if (l.MTNET == ancienne.MTNET) {
                // A line whose net does not follow its gross price takes none of the difference.
                l = ancienne;
                continue;
            }
            diff = Arrondi(diff - (l.MTNET - ancienne.MTNET), 2);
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
    int suivant = 0;
    double brut = 0, cout = 0, poids = 0;
    auto ajoute = [&](const LigneTravail& l) {
        brut += l.MTBRUT;
        cout += Arrondi(l.PDR * l.Qte, 2);
        poids += Arrondi(l.POIDS * l.Qte, 3);
    };
    for (std::size_t k = lignes.size(); k-- > 0;) {
        LigneTravail& l = lignes[k];
        const bool fabrique = l.Type == QLatin1String("F");
        if (l.Niveau == 0 && fabrique && suivant == 0) {
            const std::optional<Explosion> e = explose ? explose(l.Codart) : std::nullopt;
            ++r.explosions;
            if (e) {
                if (l.Numtab <= Num_TabAvant) {
                    r.Tot_PdrMat += Arrondi(l.Qte * e->matiere, 2);
                    r.Tot_PdrMO += Arrondi(l.Qte * e->mainOeuvre, 2);
                }
                l.PDR = e->matiere + e->mainOeuvre;
                l.POIDS = e->poids;
                if (Mode_Ajust == 2 || Mode_Ajust == 4) {
                    if (Mode_Ajust == 2) {
                        l.PUBRUT = e->matiere + e->mainOeuvre;
                    } else {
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
                        l.PUBRUT = prix;
                    }
                    l.PUNET = Arrondi(l.PUBRUT * (1 - l.PCREM / 100), 2);
                    l.MTBRUT = Arrondi(l.PUBRUT * l.Qte, 2);
                    l.MTNET = Arrondi(l.PUNET * l.Qte, 2);
                    l.MTREM = l.MTBRUT - l.MTNET;
                }
                l.modifiee = true;
            }
            brut = cout = poids = 0;
        } else if (l.Niveau == 0 && fabrique) {
            l.MTBRUT = brut;
            if (l.Qte != 0) {
                l.PUBRUT = Arrondi(brut / l.Qte, 2);
                l.PDR = Arrondi(cout / l.Qte, 2);
                l.POIDS = Arrondi(poids / l.Qte, 3);
            } else {
                l.PUBRUT = l.PDR = l.POIDS = 0;
            }
            l.PUNET = Arrondi(l.PUBRUT * (1 - l.PCREM / 100), 2);
            l.MTNET = Arrondi(l.PUNET * l.Qte, 2);
            l.MTREM = l.MTBRUT - l.MTNET;
            l.modifiee = true;
            brut = cout = poids = 0;
        } else if (l.Niveau == 0) {
            // Lines under another kind of level-0 line belong to no made article.
            brut = cout = poids = 0;
        } else if (!fabrique || suivant <= l.Niveau) {
            // A sub-assembly whose decomposition stops at its own line stands for its parts.
            ajoute(l);
        }
        suivant = l.Niveau;
    }
    return r;
}

}  // namespace composition
