// Loaders of the start-up: payment modes and conditions, quantity decimals, and the removal of a
// stale downloaded evolution file. Their failures are left to the caller's trap.
#pragma once

namespace startup {

void Charge_ModesReglement();
void Init_NbrDec();
// Deletes "EvolutionV95_New.mdb" in the program's folder when it is there; errors are passed
// over. Always false.
bool Verif_MAJ();

}  // namespace startup
