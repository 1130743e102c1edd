/*
 * Formats quantities with the Gl_NbrDec value current at each call.
 */
#include "app/quantities.h"

#include "app/APPLIDEV.h"
#include "services/formats.h"

namespace app {

QString Format_Qte(const QVariant& Valeur) { return services::Format_Qte(Valeur, applidev().Gl_NbrDec); }

}  // namespace app
