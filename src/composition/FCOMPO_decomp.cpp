// The made article's decomposition into its bill of materials and routing, as the insertion
// commands call it. Until the decomposition is written, a made article goes in as one line.
#include "composition/FCOMPO.h"

namespace composition {

bool FCOMPO::decompositionDisponible() const { return false; }

void FCOMPO::Traiter_Decomp(bool Insertion)
{
    (void)Insertion;
    Creation_ligne();
}

}  // namespace composition
