/*
 * Corrects a free-field row as its cells are edited. The label comes first: when it is empty, the
 * row falls back to no type and zero sizes. Otherwise the type letter decides which sizes are
 * fixed and which stay editable. The functions keep no state between calls; the row carries it
 * all.
 */
#include "settings/freefields.h"

namespace settings {

// Reads an optional sign and at most nine digits, so the result fits an int: "12ab" gives 12, "-3"
// gives -3, "abc" gives 0.
int leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    const int start = i;
    while (i < t.size() && t[i].isDigit() && i - start < 9)
        ++i;
    if (i == start)
        return 0;
    return t.left(i).toInt();
}

void labelRule(FreeFieldRow& row)
{
    if (!row.lib.isEmpty())
        return;
    row.typ.clear();
    row.dec = QStringLiteral("0");
    row.lng = QStringLiteral("0");
    row.tab.clear();
}

FreeFieldFocus typeRule(FreeFieldRow& row, int declaredSize, bool* beep)
{
    if (beep)
        *beep = false;
    if (row.lib.isEmpty()) {
        row.typ.clear();
        row.dec = QStringLiteral("0");
        row.lng = QStringLiteral("0");
        row.decEnabled = row.lngEnabled = true;
        return FreeFieldFocus::Stay;
    }
    row.typ = row.typ.toUpper();
    if (row.typ.isEmpty()) {
        if (beep)
            *beep = true;
        row.typ = QStringLiteral("C");
    }
    if (row.typ == QLatin1String("C")) {
        if (row.lng.isEmpty())
            row.lng = QStringLiteral("0");
        // A zero or non-numeric length takes the declared size: "0" with 30 becomes "30". A
        // negative size leaves it alone.
        if (leadingNumber(row.lng) == 0 && declaredSize >= 0)
            row.lng = QString::number(declaredSize);
        row.dec = QStringLiteral("0");
        row.decEnabled = false;
        row.lngEnabled = true;
        return FreeFieldFocus::Length;
    }
    if (row.typ == QLatin1String("N")) {
        row.lng = QStringLiteral("15");
        row.lngEnabled = false;
        row.decEnabled = true;
        return FreeFieldFocus::Decimals;
    }
    // Any other letter stays in the row, with its sizes and enabled flags untouched.
    if (row.typ == QLatin1String("D")) {
        row.dec = QStringLiteral("0");
        row.lng = QStringLiteral("10");
        row.decEnabled = row.lngEnabled = false;
    }
    return FreeFieldFocus::Stay;
}

void lengthRule(FreeFieldRow& row, int declaredSize)
{
    if (row.lng.isEmpty()) {
        row.lng = QStringLiteral("0");
        return;
    }
    // The length is capped, not refused: "80" with a declared size of 50 becomes "50". A negative
    // size means no cap.
    if (declaredSize >= 0 && leadingNumber(row.lng) > declaredSize)
        row.lng = QString::number(declaredSize);
}

void decimalsRule(FreeFieldRow& row)
{
    if (row.dec.isEmpty())
        row.dec = QStringLiteral("0");
}

// Recomputes only the enabled flags, leaving the values alone. Types match in upper case, the form
// typeRule stores.
void activationRule(FreeFieldRow& row)
{
    row.decEnabled = row.lngEnabled = true;
    if (row.lib.isEmpty())
        return;
    if (row.typ == QLatin1String("C"))
        row.decEnabled = false;
    else if (row.typ == QLatin1String("N"))
        row.lngEnabled = false;
    else if (row.typ == QLatin1String("D"))
        row.decEnabled = row.lngEnabled = false;
}

QStringList missingChoiceTables(const QStringList& named, const QStringList& tables)
{
    QStringList missing;
    for (const QString& n : named) {
        if (n.trimmed().isEmpty())
            continue;
        // Case is ignored in both tests, so "Tab" and "TAB" are reported once, in the first
        // spelling met.
        if (!tables.contains(n, Qt::CaseInsensitive) && !missing.contains(n, Qt::CaseInsensitive))
            missing << n;
    }
    return missing;
}

}  // namespace settings
