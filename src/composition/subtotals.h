// The figures of the quote text's sub-total rows, apart from the word processor: which bookmarks
// mark a sub-total row, the sums of the columns that a sub-total row totals, read from the texts
// of a table's cells, and their written form.
//
// A sub-total row sums four columns of the article tables: the net amount (MTNET), the gross
// amount (MTBRUT), the cost amount (MTPDR) and the total weight (POIDSTOT). Each is summed only
// when the model table has that column.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>


namespace composition {

// "STOT…" and not "STOTPLUS…" marks a simple sub-total row; "STOTPLUS…" a titled one (the test
// is made on the prefix alone, without regard to case: stored texts carry Word-made numbers).
bool estSigneSousTotal(const QString& nomSignet);
bool estSigneSousTotalPlus(const QString& nomSignet);

// The column numbers (1-based; 0 when the model table has no such column) of the four summed
// columns, in their order of writing.
struct ColonnesSomme {
    int mtnet = 0, mtbrut = 0, mtpdr = 0, poidstot = 0;
    QVector<int> dansLOrdre() const { return {mtnet, mtbrut, mtpdr, poidstot}; }
};

struct Sommes {
    double mtnet = 0, mtbrut = 0, mtpdr = 0, poidstot = 0;
    double valeur(int index) const;   // 0 MTNET, 1 MTBRUT, 2 MTPDR, 3 POIDSTOT
};

// Adds the rows of a table (its cell texts row by row, as the word layer reads them) to Sums: in
// each row, the trimmed text of each summed column that is not empty, read as the cell readers
// read numbers (Conv_Nombre). A row shorter than a column adds nothing for it.
void ajouteLignes(Sommes& sommes, const QVector<QStringList>& lignes, const ColonnesSomme& colonnes);

// The written sum of column Index (0 to 3), trimmed: the amounts with "# ### ##0.00", the weight
// with "# ### ##0.000".
QString texteSomme(const Sommes& sommes, int index);

}  // namespace composition
