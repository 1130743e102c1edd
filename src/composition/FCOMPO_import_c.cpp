// The import of the nomenclature sheet as parts and labour grouped (type C): the chosen sheet's
// name in bold opens a text part where each line's label gets a paragraph, and the lines go into
// two tables, one for the parts and one for the labour, shown without their prices. Later imports
// continue the same text part and the same two tables, found again by their bookmarks (WTXT at the
// end of the text part, WPIE and WMDO in the last line of each table); a code already in its table
// has its quantity added to its line.
//
// The labels are typed into the text part in one go once the lines are written, and the tables'
// codes are read once per import: paragraph by paragraph and with a search of the table per line,
// a sheet of a hundred lines took many seconds through the office link.
#include "composition/FCOMPO.h"
#include "composition/feuille_nomenclature.h"
#include "composition/lines.h"
#include "composition/subtotals.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "gword/G_WORD.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/formats.h"
#include "services/values.h"
#include "services/best_effort.h"
#include "startup/trap.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>

namespace composition {

using services::TRAD;

namespace {

const QString kWTXT = QStringLiteral("WTXT");
const QString kWPIE = QStringLiteral("WPIE");
const QString kWMDO = QStringLiteral("WMDO");

const QString kNonTrouve = QStringLiteral("The requested member of the collection does not exist.");

// The number of Table among the document's tables (from 1; 0 when it is not one of them).
int rangTable(const word::Tables& tables, const word::Table& table)
{
    const int n = tables.Count();
    for (int k = 1; k <= n; ++k)
        if (tables.Item(k) == table)
            return k;
    return 0;
}

}  // namespace

QString FCOMPO::Charge_LigneC(const LigneFeuille& l, bool colonneFournisseur, bool colonnePrixAchat)
{
    // The descriptive texts of a stock article written before are not this line's.
    CTX_TPRO_DESCR->clear();
    CTX_TPRO_DESCR2->clear();
    if (l.code.left(3) == QLatin1String("MO*")) {
        // The line, and its paragraph, take the section's label.
        QString libelleSection;
        if (!chargeSectionImport(l.code.mid(3), l.quantite, QStringLiteral(" n'est pas connue dans VESTRAND"),
                                 libelleSection))
            return QString();
        CTX_TPRO_LIB->setText(libelleSection);
        return QStringLiteral("M");
    }
    if (chargeArticleImport(l.code, l.libelle, l.quantite))
        return QStringLiteral("S");
    // A part the stock does not hold: priced from the supplier tariffs when they know it, else
    // from the sheet. It is a tariff line, never of the kind or unit of the line before it.
    CTX_CODART->setText(l.code);
    CTX_TPRO_LIB->setText(l.libelle);
    CTX_QTE->setText(services::numberText(l.quantite));
    CTX_TPRO_PU->setText(QStringLiteral("0"));
    CTX_PDR->setText(colonnePrixAchat ? services::numberText(l.prixAchat) : QStringLiteral("0"));
    CTX_TYPE->setText(QStringLiteral("N"));
    CTX_UNITE->clear();
    if (colonneFournisseur) {
        if (const db::RecordsetPtr rs = tarifImport(l.codeFournisseur, l.code)) {
            auto prix = [&](const char* champ) {
                const QVariant v = rs->value(QLatin1String(champ));
                return v.isNull() ? 0.0 : v.toDouble();
            };
            CTX_CODFOURN->setText(l.codeFournisseur);
            CTX_TPRO_PU->setText(services::numberText(prix(data::TTRF::PrixVen)));
            if (services::Val_Num(CTX_PDR->text()) == 0)
                CTX_PDR->setText(services::numberText(prix(data::TTRF::PUnit)));
            CTX_UNITE->setText(services::textOrEmpty(rs->value(QLatin1String(data::TTRF::UN))));
        }
    }
    return QStringLiteral("S");
}

QString FCOMPO::sousTotalApres(const word::Table& table)
{
    word::Document doc = Obj_Word.ActiveDocument();
    word::Tables tables = doc.Tables();
    const int i = rangTable(tables, table);
    if (i == 0 || i == tables.Count())
        return {};
    const word::Table suivante = tables.Item(i + 1);
    if (!suivante.isSubtotal())
        return {};
    // The next table is a simple sub-total: it sums the rows above it since the previous one,
    // that is this table's.
    word::Bookmarks marques = doc.Bookmarks();
    for (const QString& nom : marques.names()) {
        if (!estSigneSousTotal(nom))
            continue;
        word::Tables t = marques.Item(nom).Range().Tables();
        if (t.Count() > 0 && t.Item(1) == suivante)
            return nom;
    }
    return {};
}

word::Table FCOMPO::tableImportApres(const word::Table& apres)
{
    word::Selection sel = Obj_Word.Selection();
    // The new table is split off an empty row added to the end of Apres: it takes the look of
    // that table's last row and lies right below it.
    apres.Cell(apres.Rows().Count(), 1).Select();
    sel.Collapse(word::wdCollapseStart);
    Ajout_Tableau();
    return Obj_Word.Selection().Tables().Item(1);
}

void FCOMPO::Insert_Excel_C(bool& resultat)
{
    resultat = false;
    auto& w = G_WORD::Gl_Word();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Fin {
        ~Fin() { QApplication::restoreOverrideCursor(); }
    } fin;

    FeuilleImport lu;
    // The sub-totals this import set after its two tables last time: they go and come again at
    // its end. The user's other sub-totals stay as they are.
    QStringList sousTotauxPropres;
    int pagesAvant = 0;
    try {
        services::bestEffort("hide the spreadsheet during the import", [&] {
            Gl_Excel.setVisible(false);
        });
        // A name or a sheet that the spreadsheet cannot give is passed over: the search goes on.
        lu = lisFeuilleImport(Gl_Excel, true);
        if (!lu.refus.isEmpty()) {
            messageCompo(lu.refus);
            return;
        }
        const QString titre = lu.classeur.Worksheets().Item(Num_Feuille + 1).Name();

        Obj_Word.Activate();
        G_WORD::Word_Rapide();
        Separe_STOT();
        word::Document doc = Obj_Word.ActiveDocument();
        word::Bookmarks signets = doc.Bookmarks();
        for (const QString& signet : {kWPIE, kWMDO}) {
            if (!signets.Exists(signet))
                continue;
            word::Tables t = signets.Item(signet).Range().Tables();
            if (t.Count() == 0)
                continue;
            const QString nom = sousTotalApres(t.Item(1));
            if (!nom.isEmpty())
                sousTotauxPropres << nom;
        }
        word::Selection sel = Obj_Word.Selection();
        if (!w.W_Existe_Signet(Obj_Word, QStringLiteral("SMTBRUT"))
            && !w.W_Existe_Signet(Obj_Word, QStringLiteral("SMTNET")))
            w.W_FinDocument(Obj_Word);
        sel.GoTo(word::wdGoToTable, word::wdGoToPrevious, 1);
        Obj_Word.ActiveWindow().View().setShowAll(true);
        if (sel.Information(word::wdWithInTable).toBool())
            sel.Cells().setHeightRule(word::wdRowHeightAuto);

        // The text part: at ZTXT, else in a new paragraph right above the model table.
        if (w.W_Existe_Signet(Obj_Word, QStringLiteral("ZTXT"))) {
            // What the model's author put under the bookmark stays: the part is typed before it.
            sel.Collapse(word::wdCollapseStart);
        } else if (w.W_Existe_Signet(Obj_Word, QStringLiteral("CODART"))) {
            word::Tables modeles = signets.Item(QStringLiteral("CODART")).Range().Tables();
            if (modeles.Count() > 0) {
                modeles.Item(1).Cell(1, 1).Select();
                sel.Collapse(word::wdCollapseStart);
            }
            sel.MoveUp(word::wdLine, 1);
            // At the end of the paragraph above the table, so that its own text is not split.
            if (!sel.Information(word::wdWithInTable).toBool())
                sel.EndKey(word::wdLine);
            sel.TypeParagraph();
            w.W_EditionSignet(Obj_Word, kWTXT);
        }
        sel.TypeParagraph();
        Police_Gras();
        sel.TypeText(titre);
        Police_Normale();
        sel.TypeParagraph();
        w.W_EditionSignet(Obj_Word, kWTXT);

        Obj_Word.Activate();
        G_WORD::Word_Rapide();
        pagesAvant = w.W_SelInfo(Obj_Word, word::wdNumberOfPagesInDocument).toInt();
        services::bestEffort("hide the spreadsheet during the import", [&] {
            Gl_Excel.setVisible(false);
        });
    } catch (...) {
        const QString d = startup::currentError().description;
        QApplication::restoreOverrideCursor();
        messageCompo(QStringLiteral("Proc. Insert Excel_C : ") + d);
        return;
    }

    // The lines. Whatever fails from here on ends the import where it stands.
    TableCumul pieces, mainOeuvre;
    pieces.signet = kWPIE;
    mainOeuvre.signet = kWMDO;
    QStringList paragraphes;   // labels not typed into the text part yet
    int ligneFeuille = 0;
    word::Selection sel = Obj_Word.Selection();
    const int colCode = Rech_Colonne(QStringLiteral("CODART"));

    auto tableDuSignet = [&](const QString& signet) {
        word::Bookmarks signets = Obj_Word.ActiveDocument().Bookmarks();
        if (!signets.Exists(signet))
            return word::Table();
        word::Tables t = signets.Item(signet).Range().Tables();
        return t.Count() > 0 ? t.Item(1) : word::Table();
    };
    auto modele = [&] {
        word::Table t = tableDuSignet(QStringLiteral("CODART"));
        if (t.name().isEmpty())
            throw word::Error(kNonTrouve);
        return t;
    };
    // The codes of a table holding lines already (a later import cumulates into them).
    auto litCodes = [&](TableCumul& t) { t.litCodes(colCode > 0 ? t.table.columnTexts(colCode) : QStringList()); };
    // An own sub-total right after Table goes now, before a table is put after it.
    auto sansSousTotal = [&](const word::Table& table) {
        const QString nom = sousTotalApres(table);
        if (!nom.isEmpty() && sousTotauxPropres.contains(nom)) {
            supprimeSousTotal(nom);
            sousTotauxPropres.removeAll(nom);
        }
    };
    auto etablitPieces = [&] {
        pieces.table = tableDuSignet(kWPIE);
        if (pieces.connue()) {
            litCodes(pieces);
            return;
        }
        const word::Table m = modele();
        word::Tables tables = Obj_Word.ActiveDocument().Tables();
        const int i = rangTable(tables, m);
        if (i == tables.Count()) {
            // No table after the model table: the parts go into it, after its rows.
            pieces.table = m;
            litCodes(pieces);
            return;
        }
        const word::Table suivante = tables.Item(i + 1);
        if (!suivante.isSubtotal() && suivante.Columns().Count() == m.Columns().Count()) {
            bool vide = true;
            for (const QStringList& rangee : suivante.texts())
                for (const QString& texte : rangee)
                    vide = vide && sansBlancs(texte).isEmpty();
            if (vide) {
                // The empty table the model keeps for them takes the parts from its first row.
                pieces.table = suivante;
                pieces.libre = 1;
                return;
            }
        }
        sansSousTotal(m);
        pieces.table = tableImportApres(m);
        pieces.libre = 1;
    };
    auto etablitMainOeuvre = [&] {
        mainOeuvre.table = tableDuSignet(kWMDO);
        if (mainOeuvre.connue()) {
            litCodes(mainOeuvre);
            return;
        }
        // Below the parts table, or below the model table while there is none.
        word::Table dessus = pieces.connue() ? pieces.table : tableDuSignet(kWPIE);
        if (dessus.name().isEmpty())
            dessus = modele();
        sansSousTotal(dessus);
        mainOeuvre.table = tableImportApres(dessus);
        mainOeuvre.libre = 1;
    };
    // The loaded entry line into its table: added to the line of the same code, else into the
    // next empty row, else into a new row at the end.
    auto placeLigne = [&](TableCumul& t, const QString& code) {
        const TableCumul::Place p = t.place(code, [&] { return t.table.Rows().Count(); });
        if (p.mode == TableCumul::Place::Cumul) {
            t.table.Cell(p.rangee, 1).Select();
            sel.Collapse(word::wdCollapseStart);
            Maj_ligne(services::Val_Num(CTX_QTE->text()));
            t.derniere = p.rangee;
            return;
        }
        CibleLigne cible;
        cible.table = t.table;
        cible.row = p.rangee;
        cible.mode = p.mode == TableCumul::Place::Remplir ? CibleLigne::Remplir : CibleLigne::Ajouter;
        cible_ = cible;
        Creation_ligne();
        t.ecrite(CTX_CODART->text(), ligneEcrite_.row);
    };
    // The labels into the text part at WTXT, and the tables' bookmarks at their last line: what
    // was written stays found by the next import, also when this one stopped on a row.
    auto termineLignes = [&] {
        if (!paragraphes.isEmpty()) {
            word::Bookmarks signets = Obj_Word.ActiveDocument().Bookmarks();
            signets.Item(kWTXT).Select();
            sel.Collapse(word::wdCollapseEnd);
            w.W_Masque(Obj_Word, 0);
            sel.TypeText(paragraphes.join(QLatin1Char('\r')) + QLatin1Char('\r'));
            w.W_EditionSignet(Obj_Word, kWTXT);
            paragraphes.clear();
        }
        for (TableCumul* t : {&pieces, &mainOeuvre}) {
            if (!t->connue() || t->derniere == 0)
                continue;
            // The empty rows of a table found empty that its lines did not need: a later import
            // adds its lines after the last one, not after a gap.
            if (t->libre > 1)
                for (int r = t->table.Rows().Count(); r >= t->libre; --r)
                    t->table.Rows().Item(r).Delete();
            t->libre = 0;
            t->table.Cell(t->derniere, 1).Select();
            sel.Collapse(word::wdCollapseStart);
            w.W_EditionSignet(Obj_Word, t->signet);
        }
    };
    auto echec = [&](const QString& cause) {
        services::bestEffort("end the lines written before the failure", [&] {
            termineLignes();
        });
        QString texte = TRAD(QStringLiteral("Excel n'est pas accessible"));
        if (ligneFeuille > 0)
            texte += QChar(13) + TRAD(QStringLiteral("Ligne ")) + QString::number(ligneFeuille) + QStringLiteral(" : ");
        else
            texte += QChar(13);
        messageCompo(texte + cause);
    };

    try {
        // From the row of the CODART name itself: its heading is passed over as any row without
        // a mark or a quantity.
        const LignesRetenues retenues = Lignes_Import_ABC(
            Lit_Lignes(lu.feuille, lu.colonnes, lu.colonnes.ligneEntete, CasesLignes(lu.feuille, Fl_OptionsExcel)));
        if (retenues.premiere > 0) {
            ligneFeuille = retenues.premiere;
            if (sel.Information(word::wdWithInTable).toBool())
                Posit_FinTableau();
        }
        // Labour into the labour table, everything else into the parts table; each line's label
        // into the text part.
        EcrivainImport::Fenetre fenetre;
        fenetre.charge = [&](const LigneImport& l) {
            videChampsImport();
            LigneFeuille f;
            f.ligne = l.ligne;
            f.code = l.code;
            f.libelle = l.libelle;
            f.quantite = l.quantite;
            f.codeFournisseur = l.codeFournisseur;
            f.prixAchat = l.prixAchat;
            const QString genre = Charge_LigneC(f, lu.colonnes.CODFOURN != -1, lu.colonnes.PRIXACH != -1);
            paragraphes << (genre.isEmpty() ? l.libelle : CTX_TPRO_LIB->text());
            return genre == QLatin1String("M")   ? GenreLigneImport::MainOeuvre
                   : genre == QLatin1String("S") ? GenreLigneImport::Article
                                                 : GenreLigneImport::Ignoree;
        };
        fenetre.ecritEntree = [&](const LigneImport& l, GenreLigneImport genre, const PlaceImport&) {
            placeLigne(genre == GenreLigneImport::MainOeuvre ? mainOeuvre : pieces, l.code);
        };
        auto place = [&](GenreLigneImport genre) {
            TableCumul& t = genre == GenreLigneImport::MainOeuvre ? mainOeuvre : pieces;
            if (!t.connue()) {
                if (genre == GenreLigneImport::MainOeuvre)
                    etablitMainOeuvre();
                else
                    etablitPieces();
            }
            return PlaceImport{t.table, 0};
        };
        EcrivainImport ecrivain(fenetre);
        for (const LigneImport& l : retenues.lignes) {
            ligneFeuille = l.ligne;
            ecrivain.ecrit(l, place);
        }
        if (retenues.videALaFin)
            videChampsImport();
        if (retenues.illisible) {
            ligneFeuille = retenues.illisible->ligne;
            throw *retenues.illisible;
        }
        ligneFeuille = 0;
        termineLignes();

        for (QLineEdit* c : {CTX_CODART, CTX_TPRO_LIB, CTX_UNITE, CTX_TYPE})
            c->clear();
        CTX_QTE->setText(QStringLiteral("0"));
        CTX_POIDS->setText(QStringLiteral("0"));

        // The sub-totals: those this import made last time go, each of its tables gets one again.
        Separe_STOT();
        for (const QString& nom : sousTotauxPropres)
            supprimeSousTotal(nom);
        Obj_Word.Activate();
        G_WORD::Word_Rapide();
        for (const QString& signet : {kWPIE, kWMDO}) {
            const word::Table table = tableDuSignet(signet);
            if (table.name().isEmpty())
                continue;
            word::Table sousTotal;
            if (col(QStringLiteral("MTNET")) > 0) {
                table.Cell(1, 1).Select();
                sel.Collapse(word::wdCollapseStart);
                InsertSTOT();
                // The caret is left in the sub-total just made.
                if (sel.Information(word::wdWithInTable).toBool() && sel.Tables().Item(1).isSubtotal())
                    sousTotal = sel.Tables().Item(1);
            }
            Obj_Word.ActiveWindow().View().setShowHiddenText(true);
            masqueColonnesPrix(table);
            masqueColonnesPrix(sousTotal);
        }

        Obj_Word.ActiveWindow().View().setShowAll(false);
        for (QLineEdit* c : {CTX_TPRO_LIB, CTX_CODART, CTX_QTE, CTX_TYPE})
            c->clear();
        CTX_POIDS->setText(QStringLiteral("0"));
        CTX_TPRO_PU->setText(QStringLiteral("0"));
        const int pagesApres = w.W_SelInfo(Obj_Word, word::wdNumberOfPagesInDocument).toInt();
        if (pagesAvant == 1 && pagesApres != 1)
            Maj_PagesSuite();
    } catch (const LigneIllisible& e) {
        echec(e.cause);
        return;
    } catch (...) {
        echec(startup::currentError().description);
        return;
    }
    resultat = true;
}

}  // namespace composition
