/*
 * Recalculates a quote held in a Word document and writes the results back into its tables and
 * bookmarks. lance drives the run: entreeEtStructure splits the tables and takes a snapshot of the
 * text, collecte copies the article rows into the work table TMP_TABLEAU with their new prices,
 * optional hooks may alter those rows, reecriture fills the cells and sub-totals, and totalisation
 * writes the totals. The steps pass their results through etat and totaux, and each relies on the
 * one before it, so their order is fixed. Tables are numbered from 1 in document order, and that
 * number links a work row to its table.
 */
#include "composition/recalcul.h"

#include "composition/lines.h"

#include "data/names.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/formats.h"
#include "services/values.h"
#include "services/best_effort.h"
#include "startup/trap.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace composition {

using services::Arrondi;
using services::TRAD;
namespace T = data::TMP_TABLEAU;

QString formate(double valeur, const QString& masque) { return services::formatNumber(valeur, masque).trimmed(); }


// ---------------------------------------------------------------------------------------------
// The work table.

namespace travail {

void vide(db::Database& loc) { loc.Execute(QStringLiteral("delete * from TMP_TABLEAU;")); }

// The order by TMP_NUM is the order of the rows in the document. remplit does not set that field,
// so a rewritten line keeps its place.
db::RecordsetPtr ouvre(db::Database& loc)
{
    return loc.OpenRecordset(QStringLiteral("select * from TMP_TABLEAU order by TMP_NUM;"), db::dbOpenDynaset);
}

// ecritTableau pairs these lines with the table's rows by position, which makes the sort
// essential.
db::RecordsetPtr ouvreTableau(db::Database& loc, int numtab)
{
    return loc.OpenRecordset(QStringLiteral("select * from TMP_TABLEAU where TMP_NUMTAB=") + QString::number(numtab)
                                 + QStringLiteral(" order by TMP_NUM;"),
                             db::dbOpenDynaset);
}

// Reads the current record. A null text gives an empty string and a null number 0, so callers need
// not test for nulls. The discount is narrowed to float, the type LigneTravail holds it in.
LigneTravail lis(const db::Recordset& rs)
{
    auto texte = [&](const char* f) { return services::textOrEmpty(rs.value(QLatin1String(f))); };
    auto nombre = [&](const char* f) { return rs.value(QLatin1String(f)).toDouble(); };
    LigneTravail l;
    l.numtab = rs.value(QLatin1String(T::Numtab)).toInt();
    l.codart = texte(T::Codart);
    l.codFourn = texte(T::CodFourn);
    l.type = texte(T::Type);
    l.niveau = rs.value(QLatin1String(T::Niveau)).toInt();
    l.qte = nombre(T::Qte);
    l.unite = texte(T::Unite);
    l.pdr = nombre(T::PDR);
    l.pubrut = nombre(T::PUBRUT);
    l.mtbrut = nombre(T::MTBRUT);
    l.pcrem = float(nombre(T::PCREM));
    l.punet = nombre(T::PUNET);
    l.mtnet = nombre(T::MTNET);
    l.mtrem = nombre(T::MTREM);
    l.poids = nombre(T::POIDS);
    l.txtva = texte(T::TXTVA);
    l.libelle = texte(T::Libelle);
    return l;
}

namespace {
// Sets fields only: the caller must have opened the record with AddNew or Edit, and must call
// Update afterwards.
void remplit(db::Recordset& rs, const LigneTravail& l)
{
    // Texts are cut to their fields' sizes, as the work table's text fields hold them.
    rs.setValue(QLatin1String(T::Codart), l.codart.left(50));
    rs.setValue(QLatin1String(T::CodFourn), l.codFourn.left(12));
    rs.setValue(QLatin1String(T::Type), l.type.left(3));
    rs.setValue(QLatin1String(T::Niveau), l.niveau);
    rs.setValue(QLatin1String(T::Qte), l.qte);
    rs.setValue(QLatin1String(T::Unite), l.unite.left(10));
    rs.setValue(QLatin1String(T::PDR), l.pdr);
    rs.setValue(QLatin1String(T::PUBRUT), l.pubrut);
    rs.setValue(QLatin1String(T::MTBRUT), l.mtbrut);
    rs.setValue(QLatin1String(T::PCREM), double(l.pcrem));
    rs.setValue(QLatin1String(T::PUNET), l.punet);
    rs.setValue(QLatin1String(T::MTNET), l.mtnet);
    rs.setValue(QLatin1String(T::MTREM), l.mtrem);
    rs.setValue(QLatin1String(T::POIDS), l.poids);
    rs.setValue(QLatin1String(T::Numtab), l.numtab);
    rs.setValue(QLatin1String(T::TXTVA), l.txtva.left(10));
    // An empty label is not written, so rewriting a line without its label leaves the stored one
    // in place.
    if (!l.libelle.isEmpty())
        rs.setValue(QLatin1String(T::Libelle), l.libelle.left(255));
}
}  // namespace

void ajoute(db::Recordset& rs, const LigneTravail& ligne)
{
    rs.AddNew();
    remplit(rs, ligne);
    rs.Update();
}

// Acts on the current record, so the recordset must already stand on the line to change.
void reecris(db::Recordset& rs, const LigneTravail& ligne)
{
    rs.Edit();
    remplit(rs, ligne);
    rs.Update();
}

// Uses a recordset of its own, so the position of one already open, such as etat.RS_Tab, does not
// move.
QVector<LigneTravail> toutes(db::Database& loc)
{
    QVector<LigneTravail> lignes;
    auto rs = ouvre(loc);
    for (; !rs->Eof(); rs->MoveNext())
        lignes << lis(*rs);
    return lignes;
}

}  // namespace travail

// ---------------------------------------------------------------------------------------------

namespace {

// The order of the names carries no meaning: limitesTotaux compares where the bookmarks stand in
// the text.
const QStringList& signetsTotaux()
{
    static const QStringList s{QStringLiteral("SMTBRUT"), QStringLiteral("SMTNET"), QStringLiteral("STTC"),
                               QStringLiteral("DEVISE")};
    return s;
}

// A run stopped by a message already shown.
struct Arret {};

}  // namespace

Recalcul::Recalcul(EntreeRecalcul entree) : in_(std::move(entree)) {}

void Recalcul::message(const QString& texte, int style)
{
    if (montreFenetre)
        montreFenetre();
    ui::MsgBox(texte, style ? style : ui::vbOKOnly);
}

// Gives the 1-based column, or 0 when the model does not have it; callers test for 0 before they
// use the number.
int Recalcul::colonne(const char* code) const
{
    auto it = in_.col.find(QLatin1String(code));
    return it == in_.col.end() ? 0 : it->second;
}

// A column the model lacks and a row too short to reach it both give an empty text, so code that
// must know whether the column exists asks colonne first.
QString Recalcul::cellule(const QStringList& cellules, const char* code) const
{
    const int c = colonne(code);
    if (c <= 0 || c > cellules.size())
        return QString();
    return cellules[c - 1];
}

// A missing column is passed over silently, which lets the write-back name all the columns it
// knows whatever the model contains.
void Recalcul::ecritCellule(QStringList& cellules, const char* code, const QString& texte) const
{
    const int c = colonne(code);
    if (c > 0 && c <= cellules.size())
        cellules[c - 1] = texte;
}

// In Word, replacing the text of a bookmark's range can remove the bookmark, so it is added again
// for the next run to find. A bookmark the model does not have is simply skipped.
void Recalcul::ecritSignet(word::Document& doc, const QString& nom, const QString& valeur)
{
    word::Bookmarks signets = doc.Bookmarks();
    if (!signets.Exists(nom))
        return;
    // The value replaces the bookmark's text and the bookmark is laid again over exactly it.
    word::Range r = signets(nom).Range();
    r.setText(valeur);
    signets.Add(nom, r);
}

// ---- Entry and table structure ---------------------------------------------------------------

bool Recalcul::entreeEtStructure()
{
    word::Document& doc = in_.doc;
    // The splits below work through the application's selection, which belongs to the active
    // document.
    doc.Activate();
    word::Bookmarks signets = doc.Bookmarks();
    // The column bookmarks: the table that holds them is the header table.
    auto dansTableau = [&](const QString& nom) {
        return signets(nom).Range().Information(word::wdWithInTable).toBool();
    };
    if (signets.Exists(QStringLiteral("CODART"))) {
        if (!dansTableau(QStringLiteral("CODART"))) {
            message(TRAD(QStringLiteral("Le signet CODART n'est pas dans un tableau!")));
            return false;
        }
        etat.Signet_Colonnes = QStringLiteral("CODART");
    } else if (signets.Exists(QStringLiteral("LIBART"))) {
        if (!dansTableau(QStringLiteral("LIBART"))) {
            message(TRAD(QStringLiteral("Le signet LIBART n'est pas dans un tableau!")));
            return false;
        }
        etat.Signet_Colonnes = QStringLiteral("LIBART");
    } else {
        message(TRAD(QStringLiteral("Les signets des tableaux n'ont pu être repérés, le recalcul ne peut pas s'effectuer")));
        return false;
    }

    // The order counts: separeTotaux needs the bookmark name found by limitesTotaux, and each
    // split adds a table and shifts the numbers of those after it. Table numbers are therefore
    // taken only from the snapshot that follows.
    separeEntete();
    limitesTotaux();
    separeTotaux();
    separeSousTotaux();
    // Without either cost column the text gives no cost price; totalisation uses this to choose
    // its warning about unreferenced articles.
    etat.Fl_SansPDR = colonne("PDR") == 0 && colonne("MTPDR") == 0;

    // The text as it stands after every split: the article zone, the totals and the sub-total
    // tables are told from it.
    QStringList places{etat.Signet_Colonnes};
    // The position in this list is the index used later with placement: 0 for the column bookmark,
    // 1 for the first total, 2 for the last. Without totals only index 0 exists.
    if (!etat.Signet_Totaux.isEmpty())
        places << etat.Signet_Totaux << etat.Signet_FinTotaux;
    etat.texte = doc.snapshot(places);
    etat.Nb_STOT = etat.Nb_STOTPLUS = 0;
    for (const auto& t : etat.texte.tables)
        for (const QString& m : t.subtotalMarks)
            (m.startsWith(QLatin1String("STOTPLUS"), Qt::CaseInsensitive) ? etat.Nb_STOTPLUS : etat.Nb_STOT)++;
    // 0 means that no table of the snapshot holds the column bookmark.
    etat.Num_TabEntete = 0;
    for (int i = 0; i < etat.texte.tables.size(); ++i)
        if (etat.texte.tables[i].placement.value(0) == word::Placement::Holds)
            etat.Num_TabEntete = i + 1;
    if (etat.Num_TabEntete > 0)
        etat.NbCol_Entete = etat.texte.tables[etat.Num_TabEntete - 1].columns;
    return true;
}

// A header table of a single row is left alone, so a second run on the same document does not
// split it again.
void Recalcul::separeEntete()
{
    word::Document& doc = in_.doc;
    word::Table entete = doc.Bookmarks()(etat.Signet_Colonnes).Range().Tables().Item(1);
    if (entete.Rows().Count() <= 1)
        return;
    // The rows under the header row form a table of their own, behind a one-point paragraph.
    auto sel = in_.wordApp.Selection();
    entete.Cell(2, 1).Select();
    sel.Collapse(word::wdCollapseStart);
    sel.SplitTable();
    // Splitting leaves an empty paragraph between the two tables. The caret goes up into it and
    // the selection is extended over its mark, so that the font size applies to that paragraph and
    // not to a cell.
    sel.MoveUp(word::wdLine, 1);
    sel.MoveRight(word::wdCharacter, 1, word::wdExtend);
    sel.Font().setSize(1);
}

// Finds the first and last totals bookmarks by position, the first by its start and the last by
// its end. If SMTNET stands above SMTBRUT and STTC closes the block, the bounds are SMTNET and
// STTC. Both names stay empty when no total is found, which later means that there is no totals
// zone.
void Recalcul::limitesTotaux()
{
    word::Document& doc = in_.doc;
    word::Bookmarks signets = doc.Bookmarks();
    etat.Signet_Totaux.clear();
    etat.Signet_FinTotaux.clear();
    word::Range debut, fin;
    for (const QString& nom : signetsTotaux()) {
        if (!signets.Exists(nom))
            continue;
        word::Range r = signets(nom).Range();
        // Only the main text's bookmarks bound the totals.
        try {
            if (etat.Signet_Totaux.isEmpty()) {
                // The result is not used: the comparison is there to throw when the bookmark lies
                // outside the main text, before it can become the starting point for the others.
                r.compareStarts(doc.Range());
                debut = fin = r;
                etat.Signet_Totaux = etat.Signet_FinTotaux = nom;
                continue;
            }
            if (r.compareStarts(debut) < 0) {
                debut = r;
                etat.Signet_Totaux = nom;
            }
            if (r.compareEnds(fin) > 0) {
                fin = r;
                etat.Signet_FinTotaux = nom;
            }
        } catch (const word::Error&) {
            continue;
        }
    }
}

// Separates the totals from article rows that share their table. The limit is found by the number
// of cells: from the bookmark's row it climbs while the row above has the same count. With rows of
// 8, 8, 8, 3, 3 and 3 cells and the bookmark in row 5, it stops at row 4 and splits there.
void Recalcul::separeTotaux()
{
    if (etat.Signet_Totaux.isEmpty())
        return;
    word::Document& doc = in_.doc;
    word::Range r = doc.Bookmarks()(etat.Signet_Totaux).Range();
    if (!r.Information(word::wdWithInTable).toBool())
        return;
    word::Table t = r.Tables().Item(1);
    auto sel = in_.wordApp.Selection();
    // The selection is moved to the bookmark so that its first row gives the row number within the
    // table.
    r.Select();
    const int ligne = sel.Rows().Item(1).Index();
    const QVector<QStringList> textes = t.texts();
    if (ligne < 1 || ligne > textes.size())
        return;
    const int largeur = int(textes[ligne - 1].size());
    int haut = ligne;
    // haut counts from 1, so haut - 2 is the list index of the row above it.
    while (haut > 1 && textes[haut - 2].size() == largeur)
        --haut;
    if (haut == 1)
        return;   // nothing of another column count above the totals
    // The totals rows become a table of their own.
    t.Cell(haut, 1).Select();
    sel.Collapse(word::wdCollapseStart);
    sel.SplitTable();
    sel.MoveUp(word::wdLine, 1);
    sel.MoveRight(word::wdCharacter, 1, word::wdExtend);
    sel.Font().setSize(1);
}

void Recalcul::separeSousTotaux()
{
    // Each sub-total row stands alone in a table of its own: the run tells it by that structure,
    // and needs no line or page of them (reading those lays the whole text out).
    QVector<int> lignes, pages;
    // The namespace is needed: without it the name would mean this member function, which takes no
    // arguments.
    composition::separeSousTotaux(in_.wordApp, false, lignes, pages, false);
    composition::separeSousTotaux(in_.wordApp, true, lignes, pages, false);
}

// ---- Collection and re-pricing -----------------------------------------------------------------

LigneTravail Recalcul::litLigne(const QStringList& c, bool avantTotaux, bool& nonRef)
{
    // Builds one work line in four stages: cell values, then what the stock, labour and supplier
    // tables replace, then the price for the adjustment mode, then the amounts. It also adds to
    // the hour and cost totals in etat, so it must be called once for each row.
    LigneTravail l;
    auto a = [&](const char* code) { return colonne(code) > 0; };
    nonRef = false;
    // Code and level: each group of three leading blanks is one level of decomposition.
    if (a("CODART")) {
        QString code = cellule(c, "CODART");
        // Six leading blanks give level 2. A remainder of one or two blanks adds no level and is
        // trimmed away with the rest.
        while (code.startsWith(QLatin1String("   "))) {
            ++l.niveau;
            code.remove(0, 3);
        }
        l.codart = code.trimmed();
    }
    const bool mo = l.codart.startsWith(QLatin1String("MO*"));
    if (a("UNITE"))
        l.unite = cellule(c, "UNITE");
    if (a("QTE")) {
        const QString q = cellule(c, "QTE").trimmed();
        l.qte = q.isEmpty() ? 0 : nombreCellule(q);
        // Hours are added for each labour row read, whereas the labour cost further down counts
        // only rows before the totals.
        if (mo)
            etat.Tot_Heures += l.qte;
    }
    if (a("POIDS")) {
        const QString p = cellule(c, "POIDS").trimmed();
        l.poids = p.isEmpty() ? 0 : Arrondi(nombreCellule(p), 3);
    }
    if (a("PCREM")) {
        const QString p = cellule(c, "PCREM").trimmed();
        l.pcrem = p.isEmpty() ? 0.f : float(nombreCellule(p));
    }
    if (a("PDR")) {
        const QString p = cellule(c, "PDR").trimmed();
        l.pdr = p.isEmpty() ? 0 : Arrondi(nombreCellule(p), 2);
    } else if (l.qte != 0 && a("MTPDR")) {
        // Without a unit cost column the cost is taken back from the amount: 37.50 for a quantity
        // of 3 gives 12.50. The test on the quantity prevents a division by zero.
        const QString p = cellule(c, "MTPDR").trimmed();
        l.pdr = p.isEmpty() ? 0 : Arrondi(nombreCellule(p) / l.qte, 2);
    }
    if (a("PUBRUT")) {
        const QString p = cellule(c, "PUBRUT").trimmed();
        // The gross price is the only price read from the cells that the conversion coefficient
        // multiplies.
        l.pubrut = p.isEmpty() ? 0 : Arrondi(nombreCellule(p) * in_.coefConversion, 2);
    }
    if (a("CODFOURN"))
        l.codFourn = cellule(c, "CODFOURN").left(12);
    // VAT rate: the model's default, else the dossier's, which a TXTVA cell replaces.
    if (!in_.depuisDossier) {
        l.txtva = services::numberText(in_.tvaDef);
    } else {
        // The rate goes through a number and back to text, so that different spellings of the
        // dossier's rate give a single text. The VAT groups are later matched by text.
        const QString dossier = services::numberText(services::Val_Num(in_.tauxDossier));
        l.txtva = dossier;
        if (a("TXTVA")) {
            const QString cel = cellule(c, "TXTVA");
            l.txtva = cel.isEmpty() ? dossier : cel;
        }
    }

    // Candidate sale prices, used only by the base price mode; they stay 0 when no source supplies
    // them.
    double vente1 = 0, vente2 = 0, venteHoraire = 0;
    if (mo) {
        if (in_.prod) {
            l.type = QStringLiteral("M");
            // Drops the "MO*" prefix: "MO*TOUR" looks up section "TOUR".
            const QString section = l.codart.mid(3);
            auto rs = in_.prod->OpenRecordset(QStringLiteral("select %1, %2 from %3 where %4 = ?")
                                                  .arg(QLatin1String(data::TSEC::CoutHRevient),
                                                       QLatin1String(data::TSEC::COUTHVENTE),
                                                       QLatin1String(data::TSEC::Table), QLatin1String(data::TSEC::CODSEC)),
                                              db::dbOpenSnapshot, 0, {section});
            if (rs->Eof()) {
                // The run goes on after the message, with the cost read from the cells and an
                // hourly sale price of 0.
                message(TRAD(QStringLiteral("Attention la section ")) + section + TRAD(QStringLiteral(" n'existe plus ! ")));
            } else {
                l.pdr = rs->value(0).toDouble();
                venteHoraire = rs->value(1).toDouble();
            }
            if (avantTotaux)
                etat.Tot_PdrMO += l.qte * l.pdr;
        }
    } else {
        bool trouve = false;
        if (in_.stock) {
            auto rs = in_.stock->OpenRecordset(
                QStringLiteral("select %1, %2, %3, %4, %5, %6, %7 from %8 where %9 = ?")
                    .arg(QLatin1String(data::TARTI::Type), QLatin1String(data::TARTI::UNST_LIB),
                         QLatin1String(data::TARTI::POIDS), QLatin1String(data::TARTI::PMP),
                         QLatin1String(data::TARTI::COEFFRG), QLatin1String(data::TARTI::PVU1),
                         QLatin1String(data::TARTI::PVU2), QLatin1String(data::TARTI::Table),
                         QLatin1String(data::TARTI::CODART)),
                db::dbOpenSnapshot, 0, {l.codart});
            if (!rs->Eof()) {
                trouve = true;
                l.type = services::textOrEmpty(rs->value(0));
                // The unit in stock replaces the cell's text, even when it is empty; the weight
                // just below is replaced only by a value other than zero.
                l.unite = services::textOrEmpty(rs->value(1));
                if (!rs->value(2).isNull() && rs->value(2).toDouble() != 0)
                    l.poids = rs->value(2).toDouble();
                // Only type "A" takes its cost from stock: the fourth value raised by the fifth as
                // a percentage, so 10.00 with 5 gives 10.50. Other types keep the cost read from
                // the row.
                if (l.type == QLatin1String("A"))
                    l.pdr = Arrondi(rs->value(3).toDouble() * (1 + rs->value(4).toDouble() / 100), 2);
                vente1 = rs->value(5).toDouble();
                vente2 = rs->value(6).toDouble();
            }
        }
        if (!trouve) {
            nonRef = true;
            // The row's own gross price stands in for both sale prices, so the base price mode
            // leaves an unknown article unchanged unless a supplier tariff line is found below.
            vente1 = vente2 = l.pubrut;
            if (in_.achat) {
                // The first tariff line of that supplier and reference, whatever the list shows.
                auto rs = in_.achat->OpenRecordset(
                    QStringLiteral("select %1, %2 from %3 where %4 = ? and %5 = ? order by rowid")
                        .arg(QLatin1String(data::TTRF::PUnit), QLatin1String(data::TTRF::PrixVen),
                             QLatin1String(data::TTRF::Table), QLatin1String(data::TTRF::CODFOURN),
                             QLatin1String(data::TTRF::REFFOURN)),
                    db::dbOpenSnapshot, 0, {l.codFourn, l.codart});
                if (!rs->Eof()) {
                    // A cost already given by the row wins over the supplier's; the sale prices
                    // are replaced in either case.
                    if (l.pdr == 0)
                        l.pdr = rs->value(0).toDouble();
                    vente1 = vente2 = rs->value(1).toDouble();
                }
            }
        }
        // With the cost-price tariff, an empty gross price or cost price takes the other.
        if (in_.tarMat == 0 || in_.modeAjust == AjustPrixRevient) {
            if (l.pubrut == 0 && l.pdr != 0)
                l.pubrut = l.pdr;
            if (l.pdr == 0 && l.pubrut != 0)
                l.pdr = l.pubrut;
        }
        // Lines of type F do not enter the material cost, nor do rows that are not before the
        // totals.
        if (l.type != QLatin1String("F") && avantTotaux)
            etat.Tot_PdrMat += l.qte * l.pdr;
    }

    // Re-pricing by adjustment mode.
    if (in_.modeAjust == AjustPrixRevient) {
        // A cost of zero counts as unknown and leaves the gross price as it was.
        if (l.pdr != 0)
            l.pubrut = l.pdr;
    } else if (in_.modeAjust == AjustPrixBase) {
        // Each family of lines follows its own tariff setting: labour uses tarMO, articles and
        // lines without a type use tarMat. Other types, and settings not listed here, keep their
        // gross price.
        if (l.type == QLatin1String("M")) {
            if (in_.tarMO == 0)
                l.pubrut = l.pdr;
            else if (in_.tarMO == 1)
                l.pubrut = venteHoraire;
        } else if (l.type == QLatin1String("A") || l.type.isEmpty()) {
            if (in_.tarMat == 0)
                l.pubrut = l.pdr;
            else if (in_.tarMat == 1)
                l.pubrut = vente1;
            else if (in_.tarMat == 2)
                l.pubrut = vente2;
        }
    }

    // The order matters, since each amount uses the one before. Quantity 4 at 25.00 with 10
    // percent gives 100.00 gross, 22.50 net a unit, 90.00 net and 10.00 discount. With no discount
    // the gross price is taken over without rounding.
    l.mtbrut = Arrondi(l.qte * l.pubrut, 2);
    l.punet = l.pcrem != 0 ? Arrondi((1 - double(l.pcrem) / 100) * l.pubrut, 2) : l.pubrut;
    l.mtnet = Arrondi(l.qte * l.punet, 2);
    l.mtrem = l.mtbrut - l.mtnet;
    return l;
}

// Selects the article tables of the snapshot and stores their rows in the work table. The choice
// is kept in collectee, so that reecriture writes to the same tables.
void Recalcul::collecte()
{
    db::Database& loc = *in_.loc;
    // The work table is refilled in one transaction: a line a write to the disk would cost more
    // than the whole text's reading.
    db::Transaction tx(loc);
    travail::vide(loc);
    // Stays open after this method, for the record count in lance, which closes it at the end of
    // the run.
    etat.RS_Tab = travail::ouvre(loc);
    etat.Tot_Heures = etat.Tot_PdrMO = etat.Tot_PdrMat = 0;
    etat.Tot_Brut = etat.Tot_Rem = etat.Tot_Poids = 0;
    etat.Num_TabTotaux = etat.Num_TabAvant = 0;
    etat.Fl_TabApresTotaux = false;
    etat.Fl_NonRef = false;
    const auto& tables = etat.texte.tables;
    etat.collectee = QVector<bool>(tables.size(), false);
    const bool aTotaux = !etat.Signet_Totaux.isEmpty();
    // The first table of the text is never an article table.
    for (int n = 2; n <= tables.size(); ++n) {
        const word::TableSnapshot& t = tables[n - 1];
        const word::Placement zone = t.placement.value(0, word::Placement::Elsewhere);
        // When there are no totals bookmarks, each table counts as standing before the totals, so
        // all the collected rows enter them.
        const word::Placement debut = aTotaux ? t.placement.value(1, word::Placement::Elsewhere) : word::Placement::Before;
        const word::Placement fin = aTotaux ? t.placement.value(2, word::Placement::Elsewhere) : word::Placement::Before;
        // A table is refused when it lies before the column bookmark or holds it, contains
        // sub-total marks, holds the first total, or differs in column count from the header. The
        // totals table is tested before the column count so that its number is recorded whatever
        // its width.
        bool prise = true;
        if (zone == word::Placement::Before || zone == word::Placement::Holds || n <= etat.Num_TabEntete) {
            prise = false;
        } else if (t.isSubtotal()) {
            prise = false;
        } else if (debut == word::Placement::Holds) {
            etat.Num_TabTotaux = n;
            prise = false;
        } else if (t.columns != etat.NbCol_Entete) {
            prise = false;
        }
        const bool avantTotaux = debut == word::Placement::Before;
        // Follows the last table before the totals, collected or not. ecritTableau compares table
        // numbers with it to decide which lines enter the quote's totals.
        if (avantTotaux)
            etat.Num_TabAvant = n;
        if (!prise)
            continue;
        etat.collectee[n - 1] = true;
        if (fin == word::Placement::After)
            etat.Fl_TabApresTotaux = true;
        for (const QStringList& cellules : t.texts) {
            bool nonRef = false;
            LigneTravail l = litLigne(cellules, avantTotaux, nonRef);
            // Any unreferenced coded row marks the run for the messages of the cost and base prices.
            if (nonRef && !l.codart.isEmpty())
                etat.Fl_NonRef = true;
            // This number is what lets the write-back find the lines of a given table again.
            l.numtab = n;
            travail::ajoute(*etat.RS_Tab, l);
        }
    }
    tx.commit();
}

// ---- Write-back ------------------------------------------------------------------------------

bool Recalcul::ecritTableau(int k, const word::TableSnapshot& t, double sommes[4])
{
    // The lines are read again from the work table and not kept from collecte, because the hooks
    // may have changed them in between. Line i belongs to row i of the table.
    auto rs = travail::ouvreTableau(*in_.loc, k);
    QVector<LigneTravail> lignes;
    for (; !rs->Eof(); rs->MoveNext())
        lignes << travail::lis(*rs);
    rs->Close();
    // A table without its lines, or with more lines than rows, is not the table collected.
    if (lignes.isEmpty() || lignes.size() > t.texts.size()) {
        message(TRAD(QStringLiteral("Structure en tableaux incorrecte - Le recalcul ne peut aboutir")));
        return false;
    }
    // The snapshot's texts stay untouched as the reference: the comparison at the end avoids any
    // write to a table whose cells did not change.
    QVector<QStringList> textes = t.texts;
    const QString blanc = QStringLiteral(" ");
    for (int i = 0; i < lignes.size(); ++i) {
        const LigneTravail& w = lignes[i];
        QStringList& row = textes[i];
        const int niveau = w.niveau;
        const double qte = w.qte;
        float remise = w.pcrem;
        const double poids = w.poids;
        const double pubrut = w.pubrut;
        // The gross amount comes from the work table, while the net price, net amount and discount
        // are worked out again from price and rate. Code that changes pubrut in a work line must
        // therefore update mtbrut as well.
        const double mtbrut = Arrondi(w.mtbrut, 2);
        const double pdr = w.pdr;
        const double mtpdr = pdr * qte;
        const double punet = remise == 0 ? pubrut : Arrondi((1 - double(remise) / 100) * pubrut, 2);
        const double mtnet = Arrondi(qte * punet, 2);
        const double mtrem = Arrondi(mtbrut - mtnet, 2);
        // A row without code, gross price or cost price, such as a heading, has its price cells
        // blanked and stays out of the sums.
        const bool vide = w.codart.isEmpty() && w.pubrut == 0 && w.pdr == 0;
        // Without a label column this star keeps a row from being judged blank merely because no
        // label could be read.
        QString libelle = QStringLiteral("*");
        if (colonne("LIBART") > 0 && colonne("LIBART") <= row.size())
            libelle = row[colonne("LIBART") - 1].trimmed();
        const bool blank = (w.codart.trimmed().isEmpty() && libelle.isEmpty()) || vide;
        // Components, at level 1 or deeper, are left out of all the sums, and their net amounts
        // are blanked below.
        const bool comptee = niveau == 0 && !vide;
        if (comptee) {
            if (w.numtab <= etat.Num_TabAvant) {
                etat.Tot_Brut += mtbrut;
                etat.Tot_Rem += mtrem;
                etat.Mt_Total += mtnet;
                // Only the lines counted in the net total carry VAT into the totals.
                const double taux = services::Val_Num(w.txtva);
                // VAT is rounded line by line and then added. Two lines of 10.12 at 20 percent
                // give 2.02 each, so 4.04, where their sum of 20.24 taxed at once would give 4.05.
                const double tva = Arrondi(taux / 100 * mtnet, 2);
                int s = 0;
                // Rates are matched by their text and kept in order of first appearance;
                // totalisation writes the first two into the numbered bookmarks.
                while (s < etat.Tva.size() && etat.Tva[s].taux != w.txtva)
                    ++s;
                if (s == etat.Tva.size())
                    etat.Tva.append({w.txtva, tva});
                else
                    etat.Tva[s].montant += tva;
            }
            // These sums feed the sub-totals and include lines of tables after the totals, which
            // the quote's own totals above leave out.
            sommes[0] += mtnet;
            sommes[1] += mtbrut;
            sommes[2] += mtpdr;
            sommes[3] += poids * qte;
            etat.Tot_Poids += poids * qte;
        }
        auto ecris = [&](const char* code, const QString& texte) { ecritCellule(row, code, texte); };
        const bool detail = niveau > 0;
        ecris("CODFOURN", w.codFourn);
        ecris("PDR", blank ? blanc : formate(pdr));
        ecris("PUBRUT", blank ? blanc : formate(pubrut));
        // Cleared only now, once the net price has used it, so that the discount cell of a
        // component is left blank.
        if (detail)
            remise = 0;
        ecris("PCREM", remise == 0 ? blanc : formate(double(remise)));
        ecris("PUNET", blank || detail ? blanc : formate(punet));
        ecris("MTNET", blank || detail ? blanc : formate(mtnet));
        ecris("MTBRUT", blank ? blanc : formate(mtbrut));
        ecris("MTPDR", blank || detail ? blanc : formate(mtpdr));
        ecris("MTREM", blank || detail ? blanc : formate(mtrem));
        ecris("POIDS", blank || detail || poids == 0 ? blanc : formate(poids, kMasquePoidsTotaux));
        ecris("POIDSTOT", blank || detail || poids == 0 ? blanc : formate(poids * qte, kMasquePoidsTotaux));
    }
    if (textes != t.texts)
        t.table.writeBack(textes, t.texts);
    return true;
}

// Goes through the tables in document order, because a sub-total shows what was written above it.
// After two article tables of 100 and 250 net, a plain sub-total shows 250 and a titled one 350;
// the titled sums then start again from zero. Tot_Brut, Tot_Rem and the VAT groups are not cleared
// here, so a second call without a fresh run would count them twice.
bool Recalcul::reecriture()
{
    etat.Mt_Total = 0;
    etat.Tot_Poids = 0;
    double simples[4] = {0, 0, 0, 0};    // net, gross, cost, weight of the last written table
    double titres[4] = {0, 0, 0, 0};     // the same since the last titled sub-total
    const auto& tables = etat.texte.tables;
    for (int k = 2; k <= tables.size(); ++k) {
        const word::TableSnapshot& t = tables[k - 1];
        if (t.isSubtotal()) {
            const word::Placement zone = t.placement.value(0, word::Placement::Elsewhere);
            if (zone == word::Placement::Before || zone == word::Placement::Holds || k <= etat.Num_TabEntete)
                continue;
            // One STOTPLUS mark, in capitals or not, is enough to make the sub-total a titled one.
            const bool titre = std::any_of(t.subtotalMarks.begin(), t.subtotalMarks.end(), [](const QString& m) {
                return m.startsWith(QLatin1String("STOTPLUS"), Qt::CaseInsensitive);
            });
            const double* s = titre ? titres : simples;
            QVector<QStringList> textes = t.texts;
            if (!textes.isEmpty()) {
                // Only the first row is filled, as the earlier split leaves each sub-total row in
                // a table of its own.
                QStringList& row = textes[0];
                auto ecris = [&](const char* code, const QString& texte) { ecritCellule(row, code, texte); };
                ecris("MTNET", formate(s[0]));
                ecris("MTBRUT", formate(s[1]));
                ecris("MTPDR", formate(s[2]));
                ecris("POIDSTOT", formate(s[3], kMasquePoidsTotaux));
                if (textes != t.texts)
                    t.table.writeBack(textes, t.texts);
            }
            if (titre)
                std::fill(titres, titres + 4, 0.0);
            continue;
        }
        if (!etat.collectee.value(k - 1))
            continue;
        // Cleared before each article table but not after a sub-total, so two plain sub-totals in
        // a row show the same figures.
        std::fill(simples, simples + 4, 0.0);
        if (!ecritTableau(k, t, simples))
            return false;
        for (int i = 0; i < 4; ++i)
            titres[i] += simples[i];
    }
    return true;
}

// ---- Totals ----------------------------------------------------------------------------------

void Recalcul::totalisation()
{
    word::Document& doc = in_.doc;
    TotauxRecalcul& r = totaux;
    const int mode = in_.modeAjust;
    r.net = Arrondi(etat.Mt_Total, 2);
    r.remise = Arrondi(etat.Tot_Rem, 2);
    r.brut = Arrondi(etat.Tot_Brut, 2);
    // A difference below 0.1 is taken as rounding and absorbed: with 1000.00 forced, a computed
    // 999.96 becomes 1000.00. A larger one is kept and reported through ecartForce.
    if (mode == AjustMontantForce && std::fabs(etat.Mt_Force - r.net) < 0.1)
        r.net = etat.Mt_Force;
    const bool colTva = colonne("TXTVA") > 0;
    r.tauxTva = 0;
    r.tva = 0;
    // With a rate column the VAT is the sum of the rounded line amounts and tauxTva stays 0, since
    // there may be several rates. Otherwise one rate applies to the whole net; an empty dossier
    // rate gives no VAT.
    if (colTva) {
        for (const TauxTva& s : etat.Tva)
            r.tva += s.montant;
    } else if (!in_.depuisDossier) {
        r.tauxTva = in_.tvaDef;
        r.tva = Arrondi(r.tauxTva / 100 * r.net, 2);
    } else if (!in_.tauxDossier.isEmpty()) {
        r.tauxTva = services::Val_Num(in_.tauxDossier);
        r.tva = Arrondi(r.tauxTva / 100 * r.net, 2);
    }
    r.ttc = r.net + r.tva;

    // Rounding checks of the discount.
    if (Arrondi(r.brut - r.net, 2) != Arrondi(r.remise, 2)) {
        if (r.remise > 0.01) {
            if (r.brut - r.net < 0.5)
                r.brut = r.net + r.remise;
            else
                message(TRAD(QStringLiteral("Vérifiez votre remise, un écart d'arrondi est intervenu dans le calcul")));
        } else {
            if (r.brut - r.net > 0.1)
                message(TRAD(QStringLiteral("Vérifiez votre calcul, un problème d'arrondi a pu se produire")));
            else
                r.brut = r.net;
        }
    }
    if (etat.Fl_SansPDR && etat.Fl_NonRef && mode == AjustPrixRevient)
        message(TRAD(QStringLiteral("Les articles non référencés n'ont pu être traités, ")) + QChar(13)
                + TRAD(QStringLiteral("leur prix de revient étant inconnu !")));
    if (etat.Fl_NonRef && mode == AjustPrixBase)
        message(TRAD(QStringLiteral("Les articles non référencés n'ont pu être traités, ")) + QChar(13)
                + TRAD(QStringLiteral("leur prix de base étant inconnu !")));

    r.pdrMat = etat.Tot_PdrMat;
    r.pdrMO = etat.Tot_PdrMO;
    r.pdrTot = etat.Tot_PdrMat + etat.Tot_PdrMO;
    // The margin is the net less the cost, and its percentage further down is taken on the cost:
    // 150 net for a cost of 100 gives 50 and 50 percent.
    r.marge = r.net - r.pdrTot;
    r.heures = etat.Tot_Heures;

    double baseDevise = 0;
    const QString blanc = QStringLiteral(" ");
    ecritSignet(doc, QStringLiteral("SMTBRUT"), formate(r.brut));
    ecritSignet(doc, QStringLiteral("SMTREM"), formate(r.remise));
    if (doc.Bookmarks().Exists(QStringLiteral("SMTNET"))) {
        ecritSignet(doc, QStringLiteral("SMTNET"), formate(r.net));
        baseDevise = r.net;
    }
    const bool slot0 = !etat.Tva.isEmpty();
    if (colTva && slot0) {
        ecritSignet(doc, QStringLiteral("STXTVA1"), formate(services::Val_Num(etat.Tva[0].taux)));
        ecritSignet(doc, QStringLiteral("SMTTVA1"), formate(etat.Tva[0].montant));
        const bool slot1 = etat.Tva.size() > 1;
        // A blank is written when there is no second rate, to clear what an earlier run may have
        // left. The model has two numbered slots here; further rates are counted in SMTTVA alone.
        ecritSignet(doc, QStringLiteral("STXTVA2"), slot1 ? formate(services::Val_Num(etat.Tva[1].taux)) : blanc);
        ecritSignet(doc, QStringLiteral("SMTTVA2"), slot1 ? formate(etat.Tva[1].montant) : blanc);
    }
    if (!colTva || !slot0)
        ecritSignet(doc, QStringLiteral("STXTVA"), formate(r.tauxTva));
    ecritSignet(doc, QStringLiteral("SMTTVA"), formate(r.tva));
    // Replaces the net amount as the base of the currency conversion, so DEVISE shows the total
    // with tax when the model has both bookmarks.
    if (doc.Bookmarks().Exists(QStringLiteral("STTC"))) {
        ecritSignet(doc, QStringLiteral("STTC"), formate(r.ttc));
        baseDevise = r.ttc;
    }
    if (in_.coefDev != 0)
        ecritSignet(doc, QStringLiteral("DEVISE"), (formate(in_.coefDev * baseDevise) + blanc + in_.libDev2).trimmed());
    ecritSignet(doc, QStringLiteral("SPDRMAT"), formate(r.pdrMat));
    ecritSignet(doc, QStringLiteral("SPDRMO"), formate(r.pdrMO));
    ecritSignet(doc, QStringLiteral("SPDRTOT"), formate(r.pdrTot));
    ecritSignet(doc, QStringLiteral("SMARGE"), formate(r.marge));
    // Without a cost the percentage cannot be computed, and the bookmark keeps its present text.
    if (r.pdrTot != 0)
        ecritSignet(doc, QStringLiteral("SPCMARGE"), formate(Arrondi(r.marge / r.pdrTot * 100, 2)));
    ecritSignet(doc, QStringLiteral("SPOIDS"), formate(etat.Tot_Poids, kMasquePoidsTotaux));

    // The markup bookmarks show no markup until the next one.
    ecritSignet(doc, QStringLiteral("PCPLUS"), services::formatNumber(0, QStringLiteral("#0")));
    ecritSignet(doc, QStringLiteral("MTPLUS"), services::formatNumber(0, QStringLiteral("### ##0.00")));
    ecritSignet(doc, QStringLiteral("SMTNETPLUS"), services::formatNumber(r.net, QStringLiteral("### ##0.00")));

    // An exact comparison is enough, because a net amount close to the forced one was set equal to
    // it above.
    r.ecartForce = mode == AjustMontantForce && r.net != etat.Mt_Force;
}

// ---- The run ---------------------------------------------------------------------------------

FinRecalcul Recalcul::lance()
{
    // Asked before anything is reset, so a refusal leaves the results of an earlier run and the
    // document as they were.
    if (!in_.depuisDossier) {
        const QString q = QStringLiteral("Cette fonction n'est pas active par défaut pour la composition des modèles de devis ...")
                          + QStringLiteral("\r\n") + QStringLiteral("Appliquer quand même cette fonction pour la composition du modèle ??");
        if (montreFenetre)
            montreFenetre();
        if (ui::MsgBox(q, ui::vbYesNo) != ui::vbYes)
            return FinRecalcul::Refuse;
    }
    // Totals, VAT groups and flags build up during the run and must start from their initial
    // values.
    etat = EtatRecalcul();
    totaux = TotauxRecalcul();
    // Showing marks is only a matter of display, so a failure to switch it does not stop the run.
    auto vue = [&](bool tout) {
        try {
            in_.wordApp.ActiveWindow().ActivePane().View().setShowAll(tout);
        } catch (const word::Error&) {
        }
    };
    ui::setMousePointer(ui::vbHourglass);
    FinRecalcul fin = FinRecalcul::Complet;
    // Once the structure is read (its splits move the caret by lines, which needs the layout),
    // nothing of the run reads the layout: the text is laid out once, after the run, and not after
    // each row and total it writes.
    word::LayoutHold miseEnPage;
    try {
        vue(true);
        if (in_.modeAjust == AjustMontantForce)
            etat.Mt_Force = services::Val_Num(in_.mtForce);
        if (!entreeEtStructure()) {
            fin = FinRecalcul::Signets;
        } else {
            miseEnPage = in_.doc.holdLayout();
            collecte();
            // The hooks run between the collection and the write-back, the one moment when a
            // change to the work lines still reaches the cells. The first is limited to the
            // percentage and forced amount modes; the second runs in all modes, after it.
            if (in_.modeAjust == AjustPourcentages || in_.modeAjust == AjustMontantForce)
                if (ajustement)
                    ajustement(*this);
            if (articlesFabriques)
                articlesFabriques(*this);
            if (etat.RS_Tab->RecordCount() == 0) {
                fin = FinRecalcul::Vide;
            } else if (!reecriture()) {
                fin = FinRecalcul::Structure;
            } else {
                totalisation();
                try {
                    // Leaves the caret at a table near the end of the work; it has no effect on
                    // the figures, so an error here is ignored.
                    in_.wordApp.Selection().GoTo(word::wdGoToTable, word::wdGoToPrevious);
                } catch (const word::Error&) {
                }
            }
        }
    } catch (const ArretRecalcul&) {
        // This kind of stop shows no message of its own, unlike the general case below.
        ui::setMousePointer(ui::vbDefault);
        vue(false);
        fin = FinRecalcul::Erreur;
    } catch (...) {
        // An end of the program or a box a test did not expect goes straight through.
        const QString d = startup::currentError().description;
        // The pointer and the view are restored before the message, so that the box does not
        // appear under an hourglass.
        ui::setMousePointer(ui::vbDefault);
        vue(false);
        message(QStringLiteral("Proc. recalcul : ") + d);
        fin = FinRecalcul::Erreur;
    }
    // Reached by completed and failed runs alike; the pointer is empty when the run stopped before
    // collecte opened the work table.
    if (etat.RS_Tab) {
        services::bestEffort("close the tables' list", [&] {
            etat.RS_Tab->Close();
        });
        etat.RS_Tab.reset();
    }
    // The error paths have already switched the view back.
    if (fin != FinRecalcul::Erreur)
        vue(false);
    try {
        // Released explicitly so that an exception raised by the release can be caught here and
        // the result still returned.
        miseEnPage.release();
    } catch (...) {
        // The office went meanwhile: nothing to lay out.
    }
    ui::setMousePointer(ui::vbDefault);
    return fin;
}

}  // namespace composition
