// The customer discount rate of a quote line: the two percentages of TREMI (commercial database)
// for the customer's discount category and the article's discount class, one for each sale-price
// tariff, and the question asked when the one that applies is 0.
#pragma once

#include <QString>

namespace articles {

// Category and class name the TREMI row; Rate1 and Rate2 receive TREMI_PC1 and TREMI_PC2 (0 when
// nothing is found). Mode 1: rate 1 applies (sale price 1), 2: rate 2, any other: no lookup.
// True tells the caller to use the rate that applies; False that no rate was found, that the user
// declined a 0 % rate (when Ask), or that there is no commercial database to look in.
bool Taux_Remise(const QString& category, const QString& discountClass, double& rate1, double& rate2, int mode,
                 bool ask);

// Forgets the kept discount recordset (tests start each case from it).
void resetDiscounts();

}  // namespace articles
