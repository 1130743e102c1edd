// The price adjustment of a quote's work lines (the lines of the work table TMP_TABLEAU that the
// whole-document recalculation collected), and the settling of its made articles.
//
// The recalculation's hooks read the work table into memory once (litTravail), adjust and settle
// the lines here, and write back only the lines that changed (ecritTravail). The
// functions over the lines are pure: no window, no message, no database; the messages they lead to
// are told back to the caller in their results.
//
// Adjustment modes (Mode_Ajust): 0 plain totalisation, 1 percentages, 2 cost prices, 3 forced net
// amount, 4 base prices by the tariff modes, 5 markup of the net total.
#pragma once

#include "composition/recalcul.h"
#include "platform/db/db.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace composition {

using LignesTravail = std::vector<LigneTravail>;

// The work table, in document order (TMP_NUM), read in one statement; Numeros receives each
// record's TMP_NUM.
LignesTravail litTravail(db::Database& loc, std::vector<int>& Numeros);
// Rewrites, in one transaction, the figures of the records whose line differs from Avant (the lines
// as read): cost, prices, amounts and weight. A failure raises db::Error and writes nothing.
void ecritTravail(db::Database& loc, const std::vector<int>& Numeros, const LignesTravail& avant,
                  const LignesTravail& lignes);

// The four percentages of mode 1, in per cent.
struct Pourcentages {
    double Mat = 0;   // material
    double Un = 0;    // components counted by the unit ("UN")
    double Mdo = 0;   // labour
    double Four = 0;  // special supplies (lines of no stock type)
};

// A line is counted by the adjustment unless it is a made article whose next line has another
// level: such a made article stands for its decomposition lines, which are counted instead.
bool estComptee(const LignesTravail& lignes, std::size_t i);

// The percentage of a line in mode 1: labour PC_Mdo, no type PC_Four, unit "UN" (any case) PC_Un,
// any other line PC_Mat.
double tauxLigne(const LigneTravail& ligne, const Pourcentages& pc);

// The line's prices and amounts after its gross unit price is multiplied by (1 + rate), the rate
// as a fraction; each result rounded to the cent before the next one is computed.
void ajusteLigne(LigneTravail& ligne, double taux);
// Net unit price, gross and net amounts and discount amount rebuilt from the gross unit price.
void recalculeMontants(LigneTravail& ligne);

// What applique_coef did.
struct ResultatCoef {
    double Mt_Total = 0;        // the net sum of the lines the second walk adjusted
    double coefficient = 0;     // mode 3: (forced - sum) / sum; 0 with a zero sum
    bool valorisationNulle = false;  // mode 3 with a zero net sum: nothing can be prorated
};

// The percentage (mode 1) or forced-amount (mode 3) adjustment of the counted lines of the tables
// up to Num_TabAvant (and of the tables after the totals too when Fl_AvecOptions). Lines whose
// quantity or gross unit price is 0 are left as they are. Other modes change nothing.
ResultatCoef applique_coef(LignesTravail& lignes, int Mode_Ajust, int Num_TabAvant, bool Fl_AvecOptions,
                           const Pourcentages& pc, double Mt_Force);

// What the residual passes did.
struct ResultatResidu {
    double difference = 0;   // forced amount - net sum still left, to the cent
    int passes = 0;
};

// The residual passes of a forced amount: the rounding difference left by applique_coef is put,
// a whole number of cents per unit at a time, on single counted lines of the tables up to
// Num_TabAvant, until it is below a cent either way. A pass that does not bring the difference
// closer to 0 is the last one, a step that does not move a line's net amount (a full discount) is
// taken back, and the passes are bounded.
ResultatResidu passesResiduelles(LignesTravail& lignes, double Mt_Force, double Mt_Total, int Num_TabAvant);
inline constexpr int MaxPassesResiduelles = 100;

// --- made articles --------------------------------------------------------------------------

// The six figures of a made article's explosion, per unit of the article.
struct Explosion {
    double matiere = 0;      // material cost
    double mainOeuvre = 0;   // labour cost at the sections' cost rates
    double poids = 0;
    double vente1 = 0;       // components at sale price 1
    double vente2 = 0;       // components at sale price 2
    double mainOeuvreVente = 0;  // labour at the sections' sale rates
};

// Tariff modes of the composition: material 0 cost, 1 sale price 1, 2 sale price 2 (-1 none);
// labour 0 cost rate, 1 sale rate (-1 none).
struct ModesTarif {
    int matiere = -1;
    int mainOeuvre = -1;
};

// The explosion of one made article by its code; empty when it handed back no figures (a missing
// article, an error), in which case the line keeps its cost, weight and price.
using Exploseur = std::function<std::optional<Explosion>(const QString& code)>;

// What the settling of the made articles adds to the run's cost totals.
struct ResultatFabriques {
    double Tot_PdrMat = 0;
    double Tot_PdrMO = 0;
    int explosions = 0;
};

// Settles every made article of level 0, walking the lines from the last to the first: one
// followed by its decomposition lines takes their gross amount, cost and weight (per unit); one
// standing alone takes its cost and weight from its explosion, and in modes 2 and 4 its gross
// price too. Decomposition lines under a level-0 line that is not a made article feed no made
// article, and a made sub-assembly whose decomposition stops at its own line counts as a component
// of the made article above it. The exploded costs of a made article in a table after the totals
// (beyond Num_TabAvant) stay out of the cost totals, as the other lines of those tables do.
ResultatFabriques regleFabriques(LignesTravail& lignes, int Mode_Ajust, const ModesTarif& modes, int Num_TabAvant,
                                 const Exploseur& explose);

}  // namespace composition
