// The cost price of a made article by the explosion of its bill of materials and routing: per unit
// of the article, its material cost, its labour cost at the sections' cost rates, its weight, the
// sums of its components' two sale prices and its labour at the sections' sale rates.
//
// The walk goes down the links (TLIEN) depth first, children before the next sibling in the order
// of the links' key, to the bought components, and prices the routing operations (TGAM) of the
// article and of every made sub-assembly met on the way at the hourly rates of their sections
// (TSEC). A bought component counts when the link that led to it is valid today: today lies
// between the link's dates (an empty date sets no limit). Only bought components are held to
// their link's dates: a made sub-assembly whose link is out of its dates still has its routing and
// parts counted. A component used under several parents is counted once per link, with its own
// cumulative quantity.
//
// It reads the kept recordsets of the stock link (RS_Arti, RS_Lien) and the routing recordset of
// the start-up (RS_Gam), and leaves them where the walk left them.
#pragma once

#include "platform/db/db.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace articles {

// The six figures, per unit of the article asked for; nothing is rounded.
struct CoutExplose {
    double matiere = 0;          // sum of PMP x (1 + COEFFRG / 100) x quantity of the components
    double mainOeuvre = 0;       // sum of (preparation / launch quantity + unit time) x cost rate
    double poids = 0;
    double vente1 = 0;
    double vente2 = 0;
    double mainOeuvreVente = 0;  // the labour at the sections' sale rates
};

// Deepest level of a bill of materials: a made article with parts met at this level means a bill
// too deep for the program, or one that contains itself.
inline constexpr int NiveauMaxExplosion = 20;

// How the explosion speaks to the user: the composition shows itself before its messages and gives
// the word processor back afterwards. Unset: a plain message box.
using Annonce = std::function<void(const QString& message)>;

// Explodes the made article Code for the nomenclature variant Variante ("00" from the quote).
// Sections: the production sections (TSEC) as the composition holds them, on their key; unset, the
// table is opened on the production database for this call.
//
// Returns the six figures, zero-based at every call. Nothing comes back (the caller keeps the
// line as it was) when an article of the walk is missing ("L'article <code> n'existe plus") or a
// database fails ("Proc. pdr_explose : " and the description). A section missing from TSEC is told
// once per operation naming it ("La section <code> n'existe plus ! ") and only leaves that
// operation out. A bill deeper than NiveauMaxExplosion is told ("Le nombre de niveaux dépasse les
// possibilités actuelles du programme") and gives six zeros. Without the production database no
// routing is priced.
std::optional<CoutExplose> pdr_explose(const QString& Code, const QString& Variante, const Annonce& annonce = {},
                                       db::RecordsetPtr sections = nullptr, const QDate& aujourdhui = QDate::currentDate());

// The production sections (TSEC) of Prod, on their key, as pdr_explose reads them.
db::RecordsetPtr ouvreSections(db::Database& prod);

// What the user is told when a bill is deeper than a decomposition can follow: the article whose
// bill it is, the number of levels followed and the component below which the walk stops.
QString messageNomenclatureTropProfonde(const QString& article, int niveaux, const QString& composant);

// Whether a link with these dates counts on a day: the day lies between them, each bound included;
// a Null or empty date sets no limit.
bool lienValide(const QVariant& debut, const QVariant& fin, const QDate& jour);

}  // namespace articles
