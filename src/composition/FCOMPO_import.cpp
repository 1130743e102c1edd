// The import of the quote workbook's calculation into the quote text (Cmd_InsExcel): the import of
// the presentation type chosen, then the workbook's display switches and named values carried
// into the text's bookmarks, then the workbook closed and the spreadsheet quit.
//
// Whatever fails on the way is reported with its cause, and the display is given back as it was:
// the text's screen updating on, the transfer message hidden, the import button enabled and the
// hidden-text view as the user had it.
#include "composition/FCOMPO.h"
#include "composition/feuille_nomenclature.h"

#include "data/names.h"
#include "gword/G_WORD.h"
#include "app/APPLIDEV.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/formats.h"
#include "services/values.h"
#include "services/best_effort.h"
#include "startup/trap.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QListWidget>
#include <QPushButton>

namespace composition {

using services::TRAD;

namespace {

// The names of the nomenclature's columns: never carried into bookmarks.
bool estColonneNomenclature(const QString& nom)
{
    // Compared in upper case, so "Qte" is refused like "QTE". LIBART counts as a prefix (LIBART1,
    // LIBART2), while the other names must match whole.
    const QString n = nom.toUpper();
    return n == QLatin1String("CODART") || n == QLatin1String("QTE") || n == QLatin1String("CODFOURN")
           || n == QLatin1String("PRIXACH") || n.startsWith(QLatin1String("LIBART"));
}

// Tells the text of a logical value, French or English and in either case. Such a name holds a
// yes/no state, not wording for the quote, so Applique_ValeursNommees leaves its bookmark as it
// is.
bool estLogique(const QString& valeur)
{
    const QString v = valeur.toUpper();
    return v == QLatin1String("VRAI") || v == QLatin1String("TRUE") || v == QLatin1String("FAUX")
           || v == QLatin1String("FALSE");
}

}  // namespace

// Shows or hides parts of the text from the MSK_ controls found on the workbook's sheets. Control
// and bookmark are paired by name alone, and a control without its bookmark is passed over. The
// bookmarked text is not deleted, only its font's hidden attribute changes, so a later import can
// show it again.
void Applique_Commutateurs(const excel::Workbook& classeur, word::Document& doc)
{
    word::Bookmarks signets = doc.Bookmarks();
    const excel::Worksheets feuilles = classeur.Worksheets();
    const int nFeuilles = feuilles.Count();
    // Sheets, controls and names are numbered from 1 in the spreadsheet's collections, hence loops
    // that include the count.
    for (int f = 1; f <= nFeuilles; ++f) {
        const excel::OLEObjects objets = feuilles.Item(f).OLEObjects();
        const int n = objets.Count();
        for (int i = 1; i <= n; ++i) {
            const excel::OLEObject objet = objets.Item(i);
            // The switches keep their case: a control "msk_option" is no switch.
            if (objet.OLEType() != excel::xlOLEControl || !objet.Name().startsWith(QLatin1String("MSK_")))
                continue;
            if (!signets.Exists(objet.Name()))
                continue;
            // The sense is reversed: a ticked control gives hidden = wdFalse and its text shows,
            // an unticked one gives wdTrue and the text disappears from view.
            signets(objet.Name()).Range().Font().setHidden(objet.Value() ? word::wdFalse : word::wdTrue);
        }
    }
}

// Writes the workbook's named values over the bookmarks of the same name. The loop runs over the
// workbook's names, so a bookmark with no matching name keeps its text.
void Applique_ValeursNommees(const excel::Workbook& classeur, word::Document& doc)
{
    word::Bookmarks signets = doc.Bookmarks();
    const excel::Names noms = classeur.Names();
    const int n = noms.Count();
    for (int i = 1; i <= n; ++i) {
        const excel::Name nom = noms.Item(i);
        const QString texte = nom.name();
        // Tested before the cell is read: RefersToRange is asked only of names that have a
        // bookmark to fill.
        if (estColonneNomenclature(texte) || !signets.Exists(texte))
            continue;
        const QString valeur = texteCellule(nom.RefersToRange().Value());
        if (estLogique(valeur))
            continue;
        // The value replaces the bookmark's text (an empty value deletes it) and the bookmark is
        // laid again over exactly what is there now, so that a later import finds it.
        word::Range r = signets(texte).Range();
        r.setText(valeur);
        signets.Add(texte.toUpper(), r);
    }
}

// ---- The sheet's lines as entry lines ----------------------------------------------------------

void FCOMPO::videChampsImport()
{
    // Run before each line is loaded, so that a price, weight or supplier left by the previous
    // line cannot pass into the next one. Code, label and quantity are not in the list: the
    // loading methods set the label and quantity themselves.
    for (QLineEdit* c : {CTX_CODFOURN, CTX_TPRO_PU, CTX_PDR, CTX_POIDS, CTX_USER1, CTX_USER2, CTX_USER3, CTX_USER4,
                         CTX_REMPL})
        c->clear();
}

// Loads one sheet line into the entry fields and says what it turned out to be. The order of the
// tests decides: labour by its "MO*" prefix, then a known article, then a supplier's tariff, and
// whatever is left is a free line. A code known both as an article and in a tariff is therefore
// taken as the article.
FCOMPO::GenreLigneImport FCOMPO::Charge_LigneImport(const QString& code, const QString& libelle, double quantite,
                                                     const QString& codeFournisseur, bool colonneFournisseur)
{
    // "MO*12" asks for section "12". An unknown section makes the line Ignoree, and it is not
    // tried again as an article or a free line.
    if (code.left(3) == QLatin1String("MO*")) {
        QString libelleSection;
        if (!chargeSectionImport(code.mid(3), quantite, QStringLiteral(" n'est pas connue"), libelleSection))
            return GenreLigneImport::Ignoree;
        // The sheet's label is the one kept; the section's own, returned in libelleSection, is not
        // used here.
        CTX_TPRO_LIB->setText(libelle);
        return GenreLigneImport::MainOeuvre;
    }
    if (chargeArticleImport(code, libelle, quantite))
        return GenreLigneImport::Article;
    // The flag covers the whole sheet, not this line: Insert_Excel_XM sets it once one line has a
    // supplier code. A line without one is still looked up, with an empty supplier.
    if (colonneFournisseur) {
        if (const db::RecordsetPtr rs = tarifImport(codeFournisseur, code)) {
            chargeTarif([&](const QString& champ) { return rs->value(champ); }, QStringLiteral("Insert_Excel"));
            CTX_QTE->setText(services::numberText(quantite));
            return GenreLigneImport::Tarif;
        }
    }
    // No article or tariff was loaded for a free line: its cells come straight from the sheet
    // through celluleLibres.
    return GenreLigneImport::Libre;
}

// Loads a known article, with the sheet's label and quantity in place of what Init_Arti may have
// put there. Keep the order: both are set after Init_Arti so that they stand, and Prix_Tranche
// comes last, once the quantity is in its field.
bool FCOMPO::chargeArticleImport(const QString& code, const QString& libelle, double quantite)
{
    if (!Posit_Arti(code))
        return false;
    Init_Arti();
    CTX_TPRO_LIB->setText(libelle);
    CTX_QTE->setText(services::numberText(quantite));
    Prix_Tranche();
    return true;
}

// Finds the tariff row for a supplier and reference. Null means either no purchase database or no
// such row, and the caller treats both as a free line. Both values are passed as parameters, so a
// quote inside a reference does not break the statement.
db::RecordsetPtr FCOMPO::tarifImport(const QString& codeFournisseur, const QString& reference)
{
    const db::DatabasePtr achat = app::applidev().DB_Achat;
    if (!achat)
        return nullptr;
    // Asked of the table itself: the tariff list's own filter of the moment does not hide it.
    db::RecordsetPtr rs = achat->OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ?")
                                                   .arg(QLatin1String(data::TTRF::Table),
                                                        QLatin1String(data::TTRF::CODFOURN),
                                                        QLatin1String(data::TTRF::REFFOURN)),
                                               db::dbOpenSnapshot, 0, {codeFournisseur, reference});
    return rs->Eof() ? nullptr : rs;
}

// Loads a labour section as an entry line counted in hours. When it returns false the user has
// been told and no entry field has been touched. finMessage is the end of that message, translated
// here, so the caller passes it untranslated.
bool FCOMPO::chargeSectionImport(const QString& section, double quantite, const QString& finMessage,
                                 QString& libelleSection)
{
    auto& a = app::applidev();
    db::RecordsetPtr rs;
    if (a.DB_Prod)
        rs = a.DB_Prod->OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                                          .arg(QLatin1String(data::TSEC::Table), QLatin1String(data::TSEC::CODSEC)),
                                      db::dbOpenSnapshot, 0, {section});
    // Without the production database rs stays null, and the line ends with the same message as an
    // unknown section.
    if (!rs || rs->Eof()) {
        messageCompo(TRAD(QStringLiteral("ATTENTION : la section ")) + section + TRAD(finMessage));
        return false;
    }
    // A rate left Null in the table is written as "0" rather than as an empty field.
    auto taux = [&](const char* champ) {
        const QVariant v = rs->value(QLatin1String(champ));
        return v.isNull() ? QStringLiteral("0") : services::numberText(v.toDouble());
    };
    libelleSection = services::textOrEmpty(rs->value(QLatin1String(data::TSEC::Libsec)));
    CTX_CODART->setText(QStringLiteral("MO*") + section);
    CTX_UNITE->setText(QStringLiteral("H"));
    CTX_QTE->setText(services::numberText(quantite));
    CTX_POIDS->setText(QStringLiteral("0"));
    CTX_PDR->setText(taux(data::TSEC::CoutHRevient));
    // A labour line has no type of its own: what an earlier line left there must not stay.
    CTX_TYPE->clear();
    // Tar_MO picks the unit price: "R" the section's cost rate, "V" its sale rate. With another
    // value the price field is not written and stays empty after videChampsImport.
    if (Tar_MO == QLatin1String("R"))
        CTX_TPRO_PU->setText(taux(data::TSEC::CoutHRevient));
    else if (Tar_MO == QLatin1String("V"))
        CTX_TPRO_PU->setText(taux(data::TSEC::COUTHVENTE));
    return true;
}

// Builds the cells of a free line, one for each of the Nb_Colonnes columns, in the order of
// Tab_Colonnes. A column not recognised here still gets its cell, empty and visible, so that the
// texts stay aligned with the columns.
QVector<word::CellText> FCOMPO::celluleLibres(const QString& code, const QString& libelle, double quantite,
                                             const QString& codeFournisseur, double prixAchat, bool qteMasquee,
                                             bool codeMOMasque) const
{
    const int nbrDec = app::applidev().Gl_NbrDec;
    QVector<word::CellText> cellules(Nb_Colonnes);
    for (int i = 0; i < Nb_Colonnes; ++i) {
        const QString colonne = Tab_Colonnes.value(i);
        word::CellText& c = cellules[i];
        c.hidden = false;
        if (colonne == QLatin1String("CODART")) {
            c.text = code;
            // Only labour codes can be hidden here, and only when the caller asks for it;
            // Insert_Excel_XM passes false.
            c.hidden = codeMOMasque && code.trimmed().startsWith(QLatin1String("MO*"));
        } else if (colonne == QLatin1String("LIBART")) {
            c.text = libelle;
        } else if (colonne == QLatin1String("QTE")) {
            // A zero quantity leaves the cell empty instead of printing 0.
            if (quantite != 0) {
                // With nbrDec = 2 the mask is "### ##0.00"; with 0 or less it is "### ##0",
                // without a decimal point.
                const QString masque = nbrDec <= 0 ? QStringLiteral("### ##0")
                                                   : QStringLiteral("### ##0.") + QString(nbrDec, QLatin1Char('0'));
                c.text = services::formatNumber(quantite, masque).trimmed();
            }
            c.hidden = qteMasquee;
        } else if (colonne == QLatin1String("PDR") || colonne == QLatin1String("PUBRUT")) {
            // Both price columns take the sheet's purchase price, and a zero price leaves them
            // empty.
            if (prixAchat != 0)
                c.text = services::formatNumber(prixAchat, QStringLiteral("### ##0.00")).trimmed();
        } else if (colonne == QLatin1String("CODFOURN")) {
            c.text = codeFournisseur;
        }
    }
    return cellules;
}

// Gives the writer its three ways back into the form: load a line into the entry fields, write
// those fields as a table row, or build the cells of a free line. The functions hold this form's
// pointer, so the form must outlive the writer. The flags are copied, so a box changed during the
// import has no effect.
EcrivainImport::Fenetre FCOMPO::fenetreImport(bool colonneFournisseur, bool qteMasquee, bool codeMOMasque)
{
    EcrivainImport::Fenetre f;
    f.charge = [this, colonneFournisseur](const LigneImport& l) {
        videChampsImport();
        return Charge_LigneImport(l.code, l.libelle, l.quantite, l.codeFournisseur, colonneFournisseur);
    };
    // Only the row is used: the line's content is read from the entry fields, which must still
    // hold what charge put there.
    f.ecritEntree = [this](const LigneImport&, GenreLigneImport, const PlaceImport& p) { Creation_ligne_XL(p.rangee); };
    f.cellulesLibres = [this, qteMasquee, codeMOMasque](const LigneImport& l) {
        return celluleLibres(l.code, l.libelle, l.quantite, l.codeFournisseur, l.prixAchat, qteMasquee, codeMOMasque);
    };
    return f;
}

// ---- Types X and M ------------------------------------------------------------------------------

void FCOMPO::Insert_Excel_XM(bool& resultat, const QString& type)
{
    resultat = false;
    const bool typeM = type == QLatin1String("M");
    const bool qteMasquee = !BXK_QTE->isChecked();
    auto& w = G_WORD::Gl_Word();
    Cmd_Bas->setEnabled(false);
    // Its destructor runs on each way out, early returns included, so the button is enabled again
    // without every exit having to do it.
    struct Fin {
        FCOMPO* f;
        ~Fin()
        {
            f->Cmd_Bas->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } fin{this};
    auto message = [this](const QString& texte) {
        show();
        raise();
        ui::MsgBox(texte, ui::vbOKOnly);
    };

    // Where the lines go.
    try {
        word::Selection sel = Obj_Word.Selection();
        const bool enTableau = sel.Information(word::wdWithInTable).toBool();
        // Type M builds its own tables and may start anywhere in the text; type X adds rows to an
        // existing one and needs the caret inside it.
        if (!typeM && !enTableau) {
            message(TRAD(QStringLiteral("Le curseur doit être positionné dans un tableau.")));
            return;
        }
        if (enTableau) {
            sel.Cells().setHeightRule(word::wdRowHeightAuto);
            // The caret is saved and restored around the split, because the sub-total test that
            // follows asks for the table at the caret.
            Sauve_Position();
            Separe_STOT();
            Restaure_Position();
            // A sub-total row is a table of its own since the split, known by its bookmark.
            if (Obj_Word.Selection().Tables().Item(1).isSubtotal()) {
                message(TRAD(QStringLiteral("Vous êtes positionné dans un tableau de sous-total")));
                return;
            }
        }
        if (Gl_Excel.isNothing())
            return;
    } catch (...) {
        const QString d = startup::currentError().description;
        message(TRAD(QStringLiteral("Le curseur n'est pas positionné dans un tableau. ")) + d);
        services::bestEffort("give the word processor back the focus", [&] {
            Obj_Word.Activate();
        });
        return;
    }

    // Called from the catch blocks below, since it reports the error being handled. Each caller
    // returns straight after it, with resultat still false.
    auto erreurExcel = [&](const QString& ou) {
        const QString d = startup::currentError().description;
        message(QStringLiteral("Proc. Insert_Excel_XM (Err_Excel) : ") + (ou.isEmpty() ? d : ou + QStringLiteral(" : ") + d));
        services::bestEffort("give the word processor back the focus", [&] {
            Obj_Word.Activate();
        });
        G_WORD::Word_Rapide();
    };

    // Read and grouped: the lines kept, in sheet order, with their blocks.
    int pagesAvant = 0;
    QVector<LigneImport> lignes;
    try {
        Obj_Word.Activate();
        G_WORD::Word_Rapide();
        // Kept for the end, where it shows whether the import took the text past its first page.
        pagesAvant = w.W_SelInfo(Obj_Word, word::wdNumberOfPagesInDocument).toInt();

        const FeuilleImport lu = lisFeuilleImport(Gl_Excel, false);
        services::bestEffort("hide the spreadsheet during the import", [&] {
            Gl_Excel.setVisible(false);
        });
        if (!lu.refus.isEmpty()) {
            message(lu.refus);
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QVector<LigneIllisible> erreurs;
        // Reading starts on the row below the headings. Lines that cannot be read are gathered in
        // erreurs and reported together, and the import goes on with the others.
        lignes = Lignes_Import_XM(Lit_Lignes(lu.feuille, lu.colonnes, lu.colonnes.ligneEntete + 1,
                                             CasesLignes(lu.feuille, Fl_OptionsExcel)),
                                  typeM, erreurs);
        if (!erreurs.isEmpty())
            message(QStringLiteral("Proc. Insert_Excel_XM (Err_Excel) : ") + lignesNonImportees(erreurs));
        Remplit_TMP_TABLEAU(lignes);
    } catch (...) {
        erreurExcel(QString());
        return;
    }

    // Written: type X at the end of the caret's table, type M a table per block after its title.
    bool colonneFournisseur = false;
    // One supplier code anywhere in the sheet is enough to have the tariffs searched for all its
    // lines.
    for (const LigneImport& l : lignes)
        colonneFournisseur = colonneFournisseur || !l.codeFournisseur.isEmpty();
    try {
        if (!lignes.isEmpty()) {
            EcrivainImport ecrivain(fenetreImport(colonneFournisseur, qteMasquee, false));
            word::Table table;   // the table written into; type M: asked of the caret when a free line needs it
            int ligneTableau = 0;
            int blocCourant = -1;
            // True from the start because the caret may already stand in a table: a first title
            // must then leave that table before it is typed.
            bool tableauOuvert = true;
            bool nouveauTableau = false;
            auto quitteTableau = [&] {
                if (tableauOuvert && Obj_Word.Selection().Information(word::wdWithInTable).toBool())
                    caretApresTableau(Obj_Word.Selection().Tables().Item(1));
                tableauOuvert = false;
            };
            // Hidden formatting is switched off first, as typed text takes the caret's font and
            // the title could otherwise be invisible.
            auto titre = [&](const QString& texte) {
                word::Selection s = Obj_Word.Selection();
                s.Font().setHidden(false);
                s.TypeText(QStringLiteral("\r\n") + texte + QStringLiteral("\r\n\r"));
            };
            // Holds table and ligneTableau by reference, so each call gives the row reached at
            // that moment.
            auto place = [&](GenreLigneImport genre) {
                if (genre == GenreLigneImport::Libre && table.name().isEmpty())
                    table = Obj_Word.Selection().Tables().Item(1);
                return PlaceImport{table, ligneTableau};
            };
            if (!typeM) {
                table = Obj_Word.Selection().Tables().Item(1);
                const int lignesAvant = table.Rows().Count();
                // The new rows at the end of the table, whatever the row the caret stood on.
                table.Cell(lignesAvant, 1).Select();
                // One row is opened per line at once. With 4 rows and 3 lines, rows 5 to 7 are
                // added and writing starts at row 5.
                Obj_Word.Selection().InsertRowsBelow(int(lignes.size()));
                ligneTableau = lignesAvant + 1;
            }
            for (int k = 0; k < lignes.size(); ++k) {
                const LigneImport& l = lignes[k];
                if (typeM) {
                    // In type M a line without a code is a title: it is typed between tables and
                    // takes no row.
                    if (l.code.isEmpty()) {
                        // The writer is ended before the caret leaves for a title or a new table,
                        // and once more after the last line. Keep that order when adding a way out
                        // of a table.
                        ecrivain.termine();
                        quitteTableau();
                        titre(l.libelle);
                        // The block's lines after its title go into a table of their own.
                        nouveauTableau = true;
                        continue;
                    }
                    // The block number alone is not enough: lines after a title may carry the same
                    // number as those before it, and nouveauTableau still gives them a new table.
                    if (l.bloc != blocCourant || nouveauTableau) {
                        const int n = lignesDuTableau(lignes, k);
                        blocCourant = l.bloc;
                        nouveauTableau = false;
                        ecrivain.termine();
                        Ajout_Tableau();
                        // The new table is counted on to bring its first row, so 4 lines need only
                        // 3 more.
                        if (n > 1)
                            Obj_Word.Selection().InsertRowsBelow(n - 1);
                        tableauOuvert = true;
                        // Emptied so that place asks the caret for the new table; the old handle
                        // would send free lines into the previous one.
                        table = word::Table();
                        ligneTableau = 1;
                    }
                }
                // A line left out does not advance the row, and the next line takes its place.
                // With 3 rows opened from row 5 and one line left out, the count ends at 7 and row
                // 7 is the spare one removed below.
                if (ecrivain.ecrit(l, place) != GenreLigneImport::Ignoree)
                    ++ligneTableau;
            }
            ecrivain.termine();
            // Rows opened for lines that were then left out (an unknown section) go again.
            if (!typeM)
                for (int r = table.Rows().Count(); r >= ligneTableau; --r)
                    table.Rows().Item(r).Delete();
        }
    } catch (...) {
        erreurExcel(QString());
        return;
    }

    try {
        if (!lignes.isEmpty() && BXO_PrixMat[1]->isChecked()) {
            show();
            raise();
            ui::MsgBox(QStringLiteral("Attention !! Les prix des articles importés du classeur Excel sont des prix d'achat "
                                      "fournisseur."),
                       ui::vbOKOnly | ui::vbInformation);
        }
        QApplication::restoreOverrideCursor();
        // The entry fields served as a work area during the import; they are emptied so that the
        // last imported line does not look like one being entered.
        for (QLineEdit* c : {CTX_TPRO_LIB, CTX_CODART, CTX_QTE, CTX_TYPE, CTX_UNITE})
            c->clear();
        CTX_POIDS->setText(QStringLiteral("0"));
        CTX_TPRO_PU->setText(QStringLiteral("0"));
        const int pagesApres = w.W_SelInfo(Obj_Word, word::wdNumberOfPagesInDocument).toInt();
        // Only the step from one page to several counts: 1 to 3 updates the following pages, 2 to
        // 3 does not.
        if (pagesAvant == 1 && pagesApres != 1) {
            // Caught apart so that the message names this step. The imported lines are already in
            // the text by then, but resultat stays false.
            try {
                Maj_PagesSuite();
            } catch (...) {
                message(QStringLiteral("Proc. Insert_Excel_XM (Err_PGSuiv) : ") + startup::currentError().description);
                return;
            }
        }
    } catch (...) {
        erreurExcel(QString());
        return;
    }
    resultat = true;
}

void FCOMPO::caretApresTableau(const word::Table& table)
{
    // Selecting the table and moving one character right would leave the caret in its last
    // cell, where a title typed would join the cell's text (and go with the next totalisation).
    const int fin = table.Range().End();
    Obj_Word.Selection().SetRange(fin, fin);
}

// Replaces the content of the local work table with the lines about to be written. Emptying and
// filling share one transaction, committed after the last insert, so that a half-filled table is
// not what gets committed. Without a local database it does nothing and the import goes on.
void FCOMPO::Remplit_TMP_TABLEAU(const QVector<LigneImport>& lignes)
{
    const db::DatabasePtr base = app::applidev().DB_Loc;
    if (!base)
        return;
    namespace T = data::TMP_TABLEAU;
    db::Transaction transaction(*base);
    base->Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(T::Table)));
    const QString insertion = QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (?, ?, ?, ?, ?, ?)")
                                  .arg(QLatin1String(T::Table), QLatin1String(T::Codart), QLatin1String(T::Libelle),
                                       QLatin1String(T::Qte), QLatin1String(T::CodFourn), QLatin1String(T::PDR),
                                       QLatin1String(T::Numtab));
    // The code is cut to its first 50 characters in this table only; the lines written into the
    // text keep it whole.
    for (const LigneImport& l : lignes)
        base->Execute(insertion, 0, {l.code.left(50), l.libelle, l.quantite, l.codeFournisseur, l.prixAchat, l.bloc});
    transaction.commit();
}

// Runs the whole import in four steps whose name is kept in etape, so that a failure can say where
// it happened. Every way out after the button is disabled goes through rendAffichage.
void FCOMPO::Cmd_InsExcel_Click()
{
    if (Gl_Excel.isNothing())
        return;
    if (!Affiche_Excel())
        return;
    Cmd_InsExcel->setEnabled(false);

    bool vueMasqueeAvant = false;
    // True only while the hidden-text view differs from the user's choice, so that rendAffichage
    // does not touch a view never changed or already put back.
    bool vueChangee = false;
    bool termine = false;
    QString etape;
    // Each call to the word processor is a separate best effort, so one that fails does not keep
    // the next from being tried. The import button is enabled again only when the import did not
    // finish: after a success the workbook is closed and there is nothing left to import.
    auto rendAffichage = [&] {
        Frm_Message->lower();
        Frm_Message->hide();
        services::bestEffort("show the hidden text again as it was", [&] {
            if (vueChangee)
                Obj_Word.ActiveWindow().View().setShowHiddenText(vueMasqueeAvant);
        });
        services::bestEffort("give the word processor back the focus", [&] {
            Obj_Word.Activate();
        });
        services::bestEffort("let the text repaint", [&] {
            Obj_Word.setScreenUpdating(true);
        });
        QApplication::restoreOverrideCursor();
        if (!termine)
            Cmd_InsExcel->setEnabled(true);
    };

    try {
        etape = QStringLiteral("options");
        // Reset before the sheet is examined: if that fails, the answer from an earlier import
        // does not remain.
        Fl_OptionsExcel = false;
        excel::Worksheet active = Gl_Excel.ActiveSheet();
        Fl_OptionsExcel = Options_Presentes(active);
        Gl_Excel.setWindowState(excel::xlMinimized);

        Frm_Message->raise();
        Frm_Message->show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Obj_Word.Activate();
        Obj_Word.setScreenUpdating(false);

        etape = QStringLiteral("import");
        // Stays true for a sheet type matched by none of the branches, and the bookmarks are then
        // still filled.
        bool statut = true;
        if (Typ_Feuille == QLatin1String("X") || Typ_Feuille == QLatin1String("M"))
            Insert_Excel_XM(statut, Typ_Feuille);
        else if (Typ_Feuille == QLatin1String("A") || Typ_Feuille == QLatin1String("B"))
            Insert_Excel_AB(statut);
        else if (Typ_Feuille == QLatin1String("C"))
            Insert_Excel_C(statut);
        if (!statut) {
            // The workbook stays open and the spreadsheet started: the user may try again.
            rendAffichage();
            return;
        }

        etape = QStringLiteral("signets");
        excel::Workbook classeur = Gl_Excel.ActiveWorkbook();
        word::View vue = Obj_Word.ActiveWindow().View();
        vueMasqueeAvant = vue.ShowHiddenText();
        if (!vueMasqueeAvant) {
            vue.setShowHiddenText(true);
            // Set after the change has gone through, and cleared once the view is put back.
            vueChangee = true;
        }
        Applique_Commutateurs(classeur, Doc_Compo);
        Applique_ValeursNommees(classeur, Doc_Compo);
        if (vueChangee) {
            vue.setShowHiddenText(vueMasqueeAvant);
            vueChangee = false;
        }

        etape = QStringLiteral("fermeture");
        raise();
        activateWindow();
        // An unsaved calculation is offered for keeping only when modeVersion() holds; otherwise
        // it is closed without saving and without a question.
        if (!classeur.Saved()) {
            if (modeVersion()) {
                // The wait cursor is lifted while the user answers, then set again for the
                // closing.
                QApplication::restoreOverrideCursor();
                const int r = ui::MsgBox(TRAD(QStringLiteral("Voulez-vous conserver le calcul Excel")), ui::vbYesNo);
                QApplication::setOverrideCursor(Qt::WaitCursor);
                if (r == ui::vbYes) {
                    services::bestEffort("show the spreadsheet kept with its calculation", [&] {
                        Gl_Excel.setVisible(true);
                        Gl_Excel.Activate();
                    });
                    classeur.Close(true);
                } else {
                    classeur.Close(false);
                }
            } else {
                classeur.Close(false);
            }
        }
        quitteExcel();
        Nom_Classeur.clear();
        BXL_SHEETS->clear();
        // Set last: a failure while closing or quitting still leaves the import button enabled.
        termine = true;
    } catch (...) {
        // Taken before the display is given back, so that the cause reported is the one that
        // stopped the import. The message comes after, once the screen is repainting again.
        const auto e = startup::currentError();
        rendAffichage();
        raise();
        ui::MsgBox(QStringLiteral("Proc. Cmd_InsExcel (") + etape + QStringLiteral(") : ") + e.description, ui::vbOKOnly);
        return;
    }
    rendAffichage();
}

}  // namespace composition
