// Number forms of the program: amounts "# ### ##0.00", weights "# ### ##0.000", quantities
// "#######0.000" and the like.
//
// In a mask, "0" is a digit always shown, "#" a digit shown when the number has one there, the
// first "." stands for the workstation's decimal separator, and every other character (the blank
// between digit groups) is written as it stands. The number is rounded half away from zero to the
// mask's decimals, on its 15-digit decimal form (1.005 gives 1,01). Digits beyond the mask's
// integer places all go in front of its first place ("#0" writes 12345 whole).
//
// The result never begins with blanks: the mask's characters that would stand before the first
// digit written are dropped, and a minus sign stands right before that digit ("-1 234,50",
// "5,00" with "# ### ##0.00"). A number whose written digits are all zero has no sign.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace services {

QString formatNumber(double value, const QString& mask);

// A number written without a mask, as a typed number would be: up to 15 significant digits,
// no thousands separator, the workstation's decimal separator, no trailing zeros (12,5; 3; -0,25).
QString numberText(double value);

// The label at the index of the first entry of Codes equal to Code (exact, case-sensitive), or
// "" when none is.
QString Lib_DepuisCode(const QString& Code, const QStringList& Codes, const QStringList& Libelles);

// A quantity written with NbrDec quantity decimals: -1 the value's own text, unchanged; 0 the mask
// "#######0"; n the mask "#######0." followed by n zeros. The value is read as a number first in
// every case (a text that is not one raises services::ConversionError). app::Format_Qte writes it
// with the application's quantity decimals.
QString Format_Qte(const QVariant& Valeur, int NbrDec);

}  // namespace services
