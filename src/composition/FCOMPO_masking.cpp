// The print masking from the window: "Appliquer" of the options panel hides, in every article
// table, what the print options leave out; Cmd_Masque hides the table at the cursor, or shows it
// again. Each message comes with the composition in front, and the word processor comes back after
// it.
#include "composition/FCOMPO.h"

#include "composition/print_masking.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/TRAD.h"
#include "services/best_effort.h"
#include "startup/trap.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>

namespace composition {

using services::TRAD;

namespace {

// The composition in front for a box, the word processor back afterwards.
void message(FCOMPO& f, const QString& texte) { f.messageCompo(texte); }

}  // namespace

// Turns the panel's controls into plain values and leaves the hiding to masqueTableaux, whose
// refusal code picks the message. Without a CODART column it stops before the pointer changes.
// From the hourglass on, the work runs inside the try, so a closed document or a failing Word call
// ends in the one handler, which restores the pointer and shows the error.
void FCOMPO::masquage_sur_options()
{
    if (col(QStringLiteral("CODART")) == 0) {
        message(*this, TRAD(QStringLiteral("L'abscence de signet CODART empêche le travail de masquage des niveaux")));
        return;
    }
    OptionsMasquage options;
    // A missing box hides nothing: a null pointer gives false, and only an existing, unchecked box
    // gives true.
    options.masqueQuantites = BXK_QTE && !BXK_QTE->isChecked();
    options.masquePrix = BXK_PRIX && !BXK_PRIX->isChecked();
    options.niveauDetail = CTX_MaxNivDet ? CTX_MaxNivDet->text() : QString();
    options.niveauPrix = CTX_MaxNivPrix ? CTX_MaxNivPrix->text() : QString();
    ColonnesMasquage colonnes;
    colonnes.codart = col(QStringLiteral("CODART"));
    colonnes.qte = col(QStringLiteral("QTE"));
    colonnes.unite = col(QStringLiteral("UNITE"));
    for (const char* c : {"PDR", "MTPDR", "PUBRUT", "MTBRUT", "PUNET", "MTNET", "PCREM", "MTREM"})
        colonnes.prix << col(QLatin1String(c));

    ui::setMousePointer(ui::vbHourglass);
    try {
        if (!documentPresent())
            throw word::Error(TRAD(QStringLiteral("Le document composé n'est plus ouvert dans le traitement de texte : rien n'a été enregistré.")));
        const ResultatMasquage r = masqueTableaux(Doc_Compo, options, colonnes);
        // The pointer goes back before the switch because the refusal branches open a message; the
        // handler does the same when something throws.
        ui::setMousePointer(ui::vbDefault);
        switch (r.refus) {
        case RefusMasquage::Aucun:
            services::bestEffort("give the word processor back the focus", [&] {
                Obj_Word.Activate();
            });
            G_WORD::Word_Rapide();
            break;
        case RefusMasquage::CodartHorsTableau:
            message(*this, TRAD(QStringLiteral("Le signet CODART n'est pas das un tableau!")));
            break;
        case RefusMasquage::LibartHorsTableau:
            message(*this, TRAD(QStringLiteral("Le signet LIBART n'est pas das un tableau!")));
            break;
        case RefusMasquage::SansSignets:
            message(*this, TRAD(QStringLiteral("Les signets des tableaux n'ont pu être repérés, le recalcul ne peut pas s'effectuer")));
            break;
        }
    } catch (...) {
        const QString d = startup::currentError().description;
        ui::setMousePointer(ui::vbDefault);
        message(*this, QStringLiteral("Proc. masquage_sur_options : ") + d);
    }
}

// Toggles the hidden state of the whole table at the cursor. The direction comes from the
// selection's font, not from a stored flag, so it follows what the document holds at that moment.
// The selection is kept as a range first and selected again after the change.
void FCOMPO::Masque_Tableau()
{
    ui::setMousePointer(ui::vbHourglass);
    G_WORD::Word_Rapide();
    try {
        if (!documentPresent())
            throw word::Error(TRAD(QStringLiteral("Le document composé n'est plus ouvert dans le traitement de texte : rien n'a été enregistré.")));
        word::Selection sel = Obj_Word.Selection();
        if (!sel.Information(word::wdWithInTable).toBool()) {
            ui::setMousePointer(ui::vbDefault);
            message(*this, TRAD(QStringLiteral("Placez vous d'abord dans un tableau")));
            return;
        }
        const word::Range garde = sel.Range();
        const word::Table table = sel.Tables().Item(1);
        // Word answers true, false or an undefined value for mixed text. Comparing with wdFalse
        // puts the mixed case with the hidden one, so a partly hidden selection makes the table
        // visible again.
        const bool cache = sel.Font().Hidden() != word::wdFalse;
        const int code = col(QStringLiteral("CODART"));
        QVector<int> largeurs;
        // The row widths are needed even without a CODART column, so column 1 is read in that case
        // and its texts stay unused. Both lists are indexed from 0, while table rows and columns
        // count from 1.
        const QStringList codes = table.columnTexts(std::max(code, 1), &largeurs);
        // Run before each hiding, so that the hidden cells stay on screen and the cursor can still
        // be put in them to show the table again.
        auto vue = [&] { Doc_Compo.ActiveWindow().View().setShowHiddenText(true); };
        if (!cache) {
            vue();
            table.setHidden(blocsTableau(largeurs), true);
        } else {
            // Shown again whole, but for the codes of the labour lines, which never print.
            table.setHidden(blocsTableau(largeurs), false);
            if (code != 0) {
                QVector<word::Table::CellBlock> blocs;
                for (int r = 0; r < largeurs.size(); ++r) {
                    if (code > largeurs[r])
                        throw word::Error(QStringLiteral("The requested member of the collection does not exist."));
                    if (!estLigneMO(codes[r]))
                        continue;
                    // Neighbouring labour rows merge into one block. As r counts from 0 and row2
                    // from 1, row2 == r means the last block ends on the row just above. Labour
                    // lines at r = 2, 3 and 5 give a block for rows 3 to 4 and another for row 6.
                    if (!blocs.isEmpty() && blocs.last().row2 == r)
                        blocs.last().row2 = r + 1;
                    else
                        blocs.push_back({r + 1, code, r + 1, code});
                }
                if (!blocs.isEmpty()) {
                    vue();
                    table.setHidden(blocs, true);
                }
            }
        }
        garde.Select();
    } catch (...) {
        const QString d = startup::currentError().description;
        ui::setMousePointer(ui::vbDefault);
        message(*this, QStringLiteral("Proc. Masque_Tableau : ") + d);
        return;
    }
    ui::setMousePointer(ui::vbDefault);
}

}  // namespace composition
