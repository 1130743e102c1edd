// A made article's decomposition apart from the word processor: the walk of its bill of materials
// (which lines, in which order, at which level, with which quantity, and why the walk stops), and
// the cells of a decomposition line and of a routing labour line in the quote line format.
//
// The walk is depth first: the head article (level 0), then each component of its bill valid
// today in the order of the links, each made component followed at once by its own components
// before the next component of its parent; the quantities multiply down the levels. A line is
// indented by three blanks per level.
#pragma once

#include "composition/lines.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace composition {

// The deepest level a component line can take.
inline constexpr int kNiveauMax = 32;

// One bill-of-materials link as the stock database holds it (empty fields as Null).
struct LienNomenclature {
    QString pere, varPere;
    QVariant fils, qteUni, debut, fin;
};

// One line of the decomposition: its indentation, code, quantity and level.
struct LigneDecomp {
    QString indent, code;
    double qte = 0;
    int niveau = 0;
};

struct ParcoursDecomp {
    enum Fin {
        Complet,             // every component written
        SansDecomposition,   // the head has no link: its line alone
        ComposantInconnu,    // a component missing from the articles (code)
        Boucle,              // a made component already on the path (boucle1, boucle2)
        TropProfonde,        // a made component at the deepest level has components (code)
        Erreur,              // an empty link field (erreur)
    };
    QVector<LigneDecomp> lignes;   // in writing order, head first
    Fin fin = Complet;
    QString code, boucle1, boucle2;
    int numeroErreur = 0;
    QString erreur;
};

// The walk from the head article Tete with quantity Q over Liens (in the order of parent, parent
// variant, order number); only links of parent variant "00" count. ArticleExiste says whether a
// component is among the articles. A link is left out, with everything below it, when its start
// date lies after Aujourdhui or its end date before it. A component of quantity 0 gets no line,
// nor does anything below it, but the walk still goes through them (loops and missing articles
// below it still stop it). The path of made articles checked for loops starts with the head, so
// that a bill holding its own head stops before writing it twice.
ParcoursDecomp parcourtNomenclature(const QString& tete, double q, const QVector<LienNomenclature>& liens,
                                    const std::function<bool(const QString&)>& articleExiste,
                                    const QDate& aujourdhui);

// Visible (false) or hidden (true) parts of a line of a level: the whole line beyond the detail
// level; prices beyond either level, or when prices are not printed; quantities beyond the detail
// level, or when quantities are not printed.
struct MasquesNiveau {
    bool ligne = false, prix = false, qte = false;
};
MasquesNiveau masquesNiveau(int niveau, int nivMaxDet, int nivMaxPrix, bool prixImprimes, bool qteImprimees);

// The values of a decomposition line (head or component).
struct ValeursDecomp {
    QString indent, code, unite, libelle, user1, user2, user3, user4, rempl, type, descr[2];
    int niveau = 0;
    double qte = 0, pdr = 0, pubrut = 0, taux = 0, mtbrut = 0, mtpdr = 0, poidstot = 0;
};

// Descriptive text k (0, 1) in the label cell, and whether it is hidden; the quantity decimals.
struct OptionsDecomp {
    bool descr[2] = {false, false};
    bool masqueDescr[2] = {false, false};
    int nbrDec = 3;
};

// The cells of a decomposition line over the column map (codes in column order): the code cell
// holds the indentation then the code (bold and underlined at level 0, underlined at level 1; a
// labour code hidden), the label cell the label then the descriptive texts; component lines carry
// the cost and gross prices of bought articles, the head line its discount and total weight.
LigneEcrite celluleDecomp(const QStringList& colonnes, const ValeursDecomp& v, const MasquesNiveau& m,
                          const OptionsDecomp& o);

// One routing operation written as a labour line.
struct OperationGamme {
    QString section, libelle, fournisseur;
    double heures = 0, tauxRevient = 0, tauxBrut = 0;
};

// The cells of a labour line of level Niveau (one below its article): the code cell hidden whole
// ("MO*" and the section after the indentation), the hours, the unit "H", the supplier, the rates
// and amounts.
LigneEcrite celluleGamme(const QStringList& colonnes, const OperationGamme& op, int niveau, const MasquesNiveau& m);

}  // namespace composition
