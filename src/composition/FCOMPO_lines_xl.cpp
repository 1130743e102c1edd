// The line writer of the workbook imports: the entry line written into a given row of the table
// that holds the selection, each cell reached by its address, so that an import fills rows one
// after the other without moving the selection. The cells are those of the quote line format
// (composition/lines.h), with the import's differences: the weight column holds the line's total
// weight, the total weight and VAT rate columns are left alone, a cell not written keeps what it
// held, and a descriptive text made of blanks still counts.
#include "composition/FCOMPO.h"

#include "app/APPLIDEV.h"
#include "articles/discount.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "startup/trap.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace composition {

namespace {

// The columns always written; the others only when the line format gives them a value.
bool toujoursEcrite(const QString& code)
{
    static const QStringList codes{"CODART", "LIBART", "UNITE", "USER1", "USER2", "USER3", "USER4", "CODFOURN", "REMPL"};
    return codes.contains(code);
}

}  // namespace

void FCOMPO::Creation_ligne_XL(int Ligne)
{
    EntreeLigne e;
    try {
        const OptionsLigne o = lireOptionsLigne();
        if (o.prixMasques || o.qteMasques)
            Obj_Word.ActiveWindow().View().setShowHiddenText(true);
        auto nombre = [](QLineEdit* champ) {
            if (champ->text().isEmpty())
                champ->setText(QStringLiteral("0"));
            return services::Val_Num(champ->text());
        };
        e.pubrut = nombre(CTX_TPRO_PU);
        e.pdr = nombre(CTX_PDR);
        e.qte = nombre(CTX_QTE);
        e.poids = nombre(CTX_POIDS);
        textesSaisie(e);

        // The discount as the line writer takes it, the window left where it is.
        const double taux = tauxSaisie(e.type, false, false);
        const ValeursLigne v = calculeLigne(e, taux);

        const QStringList colonnes = colonnesModele();
        // The label cell is made here: the descriptive texts follow the import's own rule.
        EntreeLigne sansDescriptifs = e;
        sansDescriptifs.descr1.clear();
        sansDescriptifs.descr2.clear();
        const LigneEcrite l = celluleLigne(colonnes, sansDescriptifs, o, v);
        QVector<std::optional<word::CellText>> cellules(colonnes.size());
        QVector<word::CharRun> parties;
        for (const word::CharRun& r : l.parties)
            if (colonnes.value(r.column - 1) == QLatin1String("CODART"))
                parties << r;
        for (int i = 0; i < colonnes.size(); ++i) {
            const QString& code = colonnes[i];
            word::CellText c = l.cellules[i];
            if (code == QLatin1String("LIBART")) {
                c.hidden.reset();   // the label takes the cell's own format
                const QString descr[2] = {e.descr1, e.descr2};
                for (int k = 0; k < 2; ++k) {
                    const bool voulu = (e.type == QLatin1String("F") && o.descrF[k]) || (e.type == QLatin1String("A") && o.descrA[k])
                                       || (e.type == QLatin1String("N") && o.descrN[k]);
                    if (!voulu || descr[k].isEmpty())
                        continue;
                    ajouteDescriptif(c, i + 1, descr[k], o.masqueDescr[k], parties);
                }
                cellules[i] = c;
            } else if (code == QLatin1String("POIDS")) {
                // The line's total weight, not rounded.
                const double total = e.qte * e.poids;
                if (total != 0) {
                    c.text = texteMasque(total, kMasquePoids);
                    c.hidden = o.qteMasques;
                    cellules[i] = c;
                }
            } else if (code == QLatin1String("POIDSTOT") || code == QLatin1String("TXTVA") || code.isEmpty()) {
                // Never written: the cell keeps what it held.
            } else if (toujoursEcrite(code) || !c.text.isEmpty()) {
                cellules[i] = c;
            }
        }
        word::Table table = Obj_Word.Selection().Tables().Item(1);
        table.writeCells(Ligne, cellules, parties);

        // The descriptive texts outside the tables bring the caret back to the row written, so
        // it goes there first when there are some to write.
        auto choisi = [&](QCheckBox* n, QCheckBox* a, QCheckBox* f) {
            return (e.type == QLatin1String("N") && n->isChecked()) || (e.type == QLatin1String("A") && a->isChecked())
                   || (e.type == QLatin1String("F") && f->isChecked());
        };
        const bool horsTableau = (Fl_DescrHT && choisi(BXK_TRF1_HT, BXK_DART1A_HT, BXK_DART1F_HT) && !sansBlancs(e.descr1).isEmpty())
                                 || (Fl_DescrTHT && choisi(BXK_TRF2_HT, BXK_DART2A_HT, BXK_DART2F_HT)
                                     && !sansBlancs(e.descr2).isEmpty());
        if (horsTableau) {
            table.Cell(Ligne, 1).Select();
            Obj_Word.Selection().Collapse(word::wdCollapseStart);
        }
    } catch (...) {
        const QString d = startup::currentError().description;
        messageCompo(QStringLiteral("Proc. Création_ligne: ") + d);
        return;
    }
    Descr_HorsTableau(QString());
}

}  // namespace composition
