// The rules that keep a free dossier field definition coherent, applied when a box of its row is
// left: a field without a label has no type, no length and no decimals; a text has no decimals
// and a length no greater than its dossier field; a number is fifteen long; a date ten long
// without decimals.
#pragma once

#include <QString>
#include <QStringList>

namespace settings {

struct FreeFieldRow {
    QString lib, typ, dec, lng, tab;
    bool decEnabled = true;
    bool lngEnabled = true;
};

// Where the focus goes after the type rule.
enum class FreeFieldFocus { Stay, Length, Decimals };

// The numeric value of a typed text: the number it begins with, 0 when none.
int leadingNumber(const QString& text);

// Leaving the label. An empty label empties the row.
void labelRule(FreeFieldRow& row);
// Leaving the type. DeclaredSize is the size of the dossier field (-1 unknown: no cap, and an
// unknown size is never put in the length). Beep tells an empty type was turned into "C".
FreeFieldFocus typeRule(FreeFieldRow& row, int declaredSize, bool* beep);
void lengthRule(FreeFieldRow& row, int declaredSize);
void decimalsRule(FreeFieldRow& row);
// The enabled states of the row's decimals and length boxes for its stored type.
void activationRule(FreeFieldRow& row);

// The choice tables named by the definitions that the choice database does not hold (compared
// without regard to case). With no choice database, Tables is empty and every named table is
// missing.
QStringList missingChoiceTables(const QStringList& named, const QStringList& tables);

}  // namespace settings
