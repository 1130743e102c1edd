/*
 * Recognises sub-total rows by their bookmark prefix, adds table cells into four sums and gives
 * each sum as text. The index 0 to 3 ties the steps together: it follows the order of
 * ColonnesSomme::dansLOrdre() throughout.
 */
#include "composition/subtotals.h"

#include "composition/lines.h"
#include "services/formats.h"

namespace composition {

bool estSigneSousTotalPlus(const QString& nomSignet)
{
    return nomSignet.startsWith(QLatin1String("STOTPLUS"), Qt::CaseInsensitive);
}

bool estSigneSousTotal(const QString& nomSignet)
{
    // "STOTPLUS" also begins with "STOT": without the second test a titled row would pass as both
    // kinds.
    return nomSignet.startsWith(QLatin1String("STOT"), Qt::CaseInsensitive) && !estSigneSousTotalPlus(nomSignet);
}

double Sommes::valeur(int index) const
{
    switch (index) {
    case 0: return mtnet;
    case 1: return mtbrut;
    case 2: return mtpdr;
    default: return poidstot;
    }
}

void ajouteLignes(Sommes& sommes, const QVector<QStringList>& lignes, const ColonnesSomme& colonnes)
{
    double* cibles[] = {&sommes.mtnet, &sommes.mtbrut, &sommes.mtpdr, &sommes.poidstot};
    const QVector<int> cols = colonnes.dansLOrdre();
    for (const QStringList& ligne : lignes) {
        for (int i = 0; i < 4; ++i) {
            const int c = cols[i];
            // Column 0 is absent from the model; column 5 of a four-cell row would read past its
            // end.
            if (c <= 0 || c > ligne.size())
                continue;
            const QString texte = ligne[c - 1].trimmed();
            if (!texte.isEmpty())
                *cibles[i] += nombreCellule(texte);
        }
    }
}

QString texteSomme(const Sommes& sommes, int index)
{
    const QString masque = index == 3 ? QStringLiteral("# ### ##0.000") : QStringLiteral("# ### ##0.00");
    return services::formatNumber(sommes.valeur(index), masque).trimmed();
}

}  // namespace composition
