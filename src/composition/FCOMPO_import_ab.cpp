// The import of the nomenclature sheet as one titled article table (types A and B): the chosen
// sheet's name in bold before the table, one line per taken row (labour, stock article, supplier
// tariff or the sheet's own values), a sub-total when at least two article or labour lines were
// written, and for type B the price and amount columns of the table hidden.
#include "composition/FCOMPO.h"
#include "composition/feuille_nomenclature.h"

#include "gword/G_WORD.h"
#include "platform/ui/dialogs.h"
#include "services/TRAD.h"
#include "services/best_effort.h"
#include "startup/trap.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace composition {

using services::TRAD;

void FCOMPO::masqueColonnesPrix(const word::Table& table)
{
    static const char* const codes[] = {"PCREM", "PUNET", "PUBRUT", "MTBRUT", "MTNET", "MTPDR", "PDR"};
    if (table.name().isEmpty())
        return;
    const int rangees = table.Rows().Count();
    const int colonnes = table.Columns().Count();
    QVector<word::Table::CellBlock> blocs;
    for (const char* code : codes) {
        const int c = col(QLatin1String(code));
        if (c > 0 && c <= colonnes)
            blocs.append({1, c, rangees, c});
    }
    if (!blocs.isEmpty())
        table.setHidden(blocs, true);
}

void FCOMPO::Insert_Excel_AB(bool& resultat)
{
    resultat = false;
    const bool typeB = Typ_Feuille == QLatin1String("B");
    const bool qteMasquee = !BXK_QTE->isChecked();
    auto& w = G_WORD::Gl_Word();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Fin {
        ~Fin() { QApplication::restoreOverrideCursor(); }
    } fin;
    auto message = [this](const QString& texte) { messageCompo(texte); };

    // The sheet and its columns, read before anything is written into the text: a sheet without
    // nomenclature leaves the text as it was.
    FeuilleImport lu;
    QString titre;
    word::Table table;
    try {
        services::bestEffort("hide the spreadsheet during the import", [&] {
            Gl_Excel.setVisible(false);
        });
        lu = lisFeuilleImport(Gl_Excel, false);
        if (!lu.refus.isEmpty()) {
            message(lu.refus);
            return;
        }
        // The title is the sheet chosen in the list, which need not be the nomenclature sheet.
        titre = lu.classeur.Worksheets().Item(Num_Feuille + 1).Name();

        // Where the table goes: the last article table before the totals.
        Obj_Word.Activate();
        G_WORD::Word_Rapide();
        Separe_STOT();
        word::Selection sel = Obj_Word.Selection();
        Obj_Word.ActiveWindow().View().setShowAll(true);
        if (sel.Information(word::wdWithInTable).toBool())
            sel.Cells().setHeightRule(word::wdRowHeightAuto);

        // A model table of another width than the column map: the imported table is made from an
        // empty copy split off its end.
        word::Bookmarks signets = Obj_Word.ActiveDocument().Bookmarks();
        if (signets.Exists(QStringLiteral("CODART"))) {
            signets.Item(QStringLiteral("CODART")).Select();
            const int debut = sel.Range().Start();
            sel.GoTo(word::wdGoToTable, word::wdGoToNext, 1);
            if (sel.Range().Start() != debut && sel.Information(word::wdWithInTable).toBool()
                && sel.Tables().Item(1).Columns().Count() != Nb_Colonnes) {
                signets.Item(QStringLiteral("CODART")).Select();
                Ajout_Tableau();
            }
        }
        if (!w.W_Existe_Signet(Obj_Word, QStringLiteral("SMTBRUT"))
            && !w.W_Existe_Signet(Obj_Word, QStringLiteral("SMTNET")))
            w.W_FinDocument(Obj_Word);
        sel.GoTo(word::wdGoToTable, word::wdGoToPrevious, 1);
        if (!sel.Information(word::wdWithInTable).toBool())
            throw word::Error(QStringLiteral("The requested member of the collection does not exist."));
        word::Table precedent = sel.Tables().Item(1);
        precedent.Cell(1, 1).Select();
        sel.Collapse(word::wdCollapseStart);
        // An empty table is filled rather than followed by another, unless it is a sub-total.
        const bool reprise = !precedent.isSubtotal() && Ligne_Vide();

        if (reprise) {
            // The title in the paragraph before the table, after what that paragraph holds.
            precedent.Cell(1, 1).Select();
            sel.Collapse(word::wdCollapseStart);
            sel.MoveUp(word::wdLine, 1);
            sel.EndKey(word::wdLine);
        } else {
            caretApresTableau(precedent);
            sel.TypeParagraph();
        }
        sel.TypeParagraph();
        Police_Gras();
        sel.TypeText(titre);
        Police_Normale();
        sel.TypeParagraph();
        if (reprise) {
            table = precedent;
            table.Cell(1, 1).Select();
            sel.Collapse(word::wdCollapseStart);
        } else {
            sel.TypeParagraph();
            Ajout_Tableau();
            table = Obj_Word.Selection().Tables().Item(1);
        }
    } catch (...) {
        const QString d = startup::currentError().description;
        message(QStringLiteral("Proc. Insert_Excel_AB : ") + d);
        return;
    }

    // The lines. Whatever fails from here on ends the import where it stands.
    int ligneFeuille = 0;
    try {
        const int pagesAvant = w.W_SelInfo(Obj_Word, word::wdNumberOfPagesInDocument).toInt();
        services::bestEffort("hide the spreadsheet during the import", [&] {
            Gl_Excel.setVisible(false);
        });
        // From the row of the CODART name itself: its heading is passed over as any row without
        // a mark or a quantity.
        const LignesRetenues retenues = Lignes_Import_ABC(
            Lit_Lignes(lu.feuille, lu.colonnes, lu.colonnes.ligneEntete, CasesLignes(lu.feuille, Fl_OptionsExcel)));
        Posit_FinTableau();
        // A labour code whose section is not known to this base is not printed.
        EcrivainImport ecrivain(fenetreImport(lu.colonnes.CODFOURN != -1, qteMasquee, true));
        auto place = [&](GenreLigneImport) { return PlaceImport{table, table.Rows().Count()}; };
        int compte = 0;
        for (const LigneImport& l : retenues.lignes) {
            ligneFeuille = l.ligne;
            const GenreLigneImport genre = ecrivain.ecrit(l, place);
            if (genre == GenreLigneImport::Ignoree)
                continue;
            if (genre == GenreLigneImport::MainOeuvre || genre == GenreLigneImport::Article)
                ++compte;
            // The next line's row.
            table.Rows().Add();
            table.Cell(table.Rows().Count(), 1).Select();
            Obj_Word.Selection().Collapse(word::wdCollapseStart);
        }
        ecrivain.termine();
        if (retenues.videALaFin)
            videChampsImport();
        if (retenues.illisible)
            throw *retenues.illisible;
        ligneFeuille = 0;

        for (QLineEdit* c : {CTX_CODART, CTX_TPRO_LIB, CTX_UNITE, CTX_TYPE})
            c->clear();
        CTX_QTE->setText(QStringLiteral("0"));
        CTX_POIDS->setText(QStringLiteral("0"));
        Obj_Word.Activate();
        G_WORD::Word_Rapide();

        word::Table sousTotal;
        if (compte >= 2 && col(QStringLiteral("MTNET")) > 0) {
            // The sub-total takes the place of the empty row opened after the last line.
            const int n = table.Rows().Count();
            if (n > 1)
                table.Rows().Item(n).Delete();
            table.Cell(table.Rows().Count(), 1).Select();
            Obj_Word.Selection().Collapse(word::wdCollapseStart);
            InsertSTOT();
            word::Selection s = Obj_Word.Selection();
            if (s.Information(word::wdWithInTable).toBool() && s.Tables().Item(1).isSubtotal())
                sousTotal = s.Tables().Item(1);
        }

        if (typeB) {
            Obj_Word.ActiveWindow().View().setShowHiddenText(true);
            masqueColonnesPrix(table);
            masqueColonnesPrix(sousTotal);
        }

        for (QLineEdit* c : {CTX_TPRO_LIB, CTX_CODART, CTX_QTE, CTX_TYPE})
            c->clear();
        CTX_POIDS->setText(QStringLiteral("0"));
        CTX_TPRO_PU->setText(QStringLiteral("0"));
        Obj_Word.ActiveWindow().View().setShowAll(false);
        const int pagesApres = w.W_SelInfo(Obj_Word, word::wdNumberOfPagesInDocument).toInt();
        if (pagesAvant == 1 && pagesApres != 1)
            Maj_PagesSuite();
    } catch (const LigneIllisible& e) {
        message(TRAD(QStringLiteral("Excel n'est pas accessible")) + QChar(13) + TRAD(QStringLiteral("Ligne ")) +
                QString::number(e.ligne) + QStringLiteral(" : ") + e.cause);
        return;
    } catch (...) {
        const QString d = startup::currentError().description;
        QString texte = TRAD(QStringLiteral("Excel n'est pas accessible")) + QChar(13);
        if (ligneFeuille > 0)
            texte += TRAD(QStringLiteral("Ligne ")) + QString::number(ligneFeuille) + QStringLiteral(" : ");
        message(texte + d);
        return;
    }
    resultat = true;
}

}  // namespace composition
