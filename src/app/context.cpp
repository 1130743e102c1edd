/*
 * Keeps one lazily built quote context, reset by assigning defaults.
 */
#include "app/context.h"

namespace app {

ContexteDevis& contexteDevis()
{
    static ContexteDevis ctx;
    return ctx;
}

void resetContexteDevis()
{
    contexteDevis() = ContexteDevis{};
}

}  // namespace app
