// The entry line of the composition: loading a stock article or a tariff row into its fields.
#include "composition/FCOMPO.h"

namespace composition {

bool FCOMPO::Posit_Arti(const QVariant& code)
{
    Q_UNUSED(code);
    return false;
}

void FCOMPO::Init_Arti() {}

void FCOMPO::Init_TTRF(int row)
{
    Q_UNUSED(row);
}

}  // namespace composition
