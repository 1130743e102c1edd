// The tariff list read again after a tariff line was created from the entry line.
#include "composition/FCOMPO.h"

namespace composition {

void FCOMPO::rafraichitTarifs()
{
    // The tariff list is not bound to its table in this version: there is nothing to read again.
}

}  // namespace composition
