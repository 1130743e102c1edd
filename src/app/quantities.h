// Quantities written with the application's quantity decimals (Gl_NbrDec of the stock database's
// parameters, read at start-up).
#pragma once

#include <QString>
#include <QVariant>

namespace app {

// services::Format_Qte with the quantity decimals Gl_NbrDec.
QString Format_Qte(const QVariant& Valeur);

}  // namespace app
