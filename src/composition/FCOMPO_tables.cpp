// The composition's table commands and sub-totals: a new empty article table, the split of a
// table, and the two kinds of sub-total rows (simple: the totals of the cursor's table; titled:
// the totals of the tables since the previous titled one, under a typed title).
//
// A sub-total row is a one-row table of its own, marked by a bookmark on its first cell: "STOT"
// or "STOTPLUS" followed by the position of that cell's content. Every pass over the article
// tables must leave these tables out; the bookmark names stay as they are, since stored texts
// carry them.
//
// The commands work with the word layer's bulk calls: a table's cells read in one request for the
// sums, a sub-total row written in one, a row copied as a new table without the desktop's
// clipboard (the user's clipboard stays as it was).
#include "composition/FCOMPO.h"

#include "composition/subtotals.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "services/TRAD.h"
#include "services/best_effort.h"
#include "startup/trap.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPushButton>

namespace composition {

using services::TRAD;

namespace {

const QString kHorsTableau = QStringLiteral("Le curseur doit être positionné dans un tableau.");
const QString kSurSousTotal = QStringLiteral("Vous êtes positionné dans un tableau de sous-total");

QString descriptionCourante() { return startup::currentError().description; }

// Screen updating of the word processor switched off for the time of a pass, and on again
// whatever way the pass ends.
struct AffichageGele {
    G_WORD::WordApp& app;
    explicit AffichageGele(G_WORD::WordApp& a) : app(a) { app.setScreenUpdating(false); }
    ~AffichageGele()
    {
        services::bestEffort("let the text repaint", [&] {
            app.setScreenUpdating(true);
        });
    }
};

// A table that takes no titled sub-total: the model table or one before it, or the table of the
// totals (the row would land after the totals). The simple sub-total keeps every table: the
// imports close the blocks they write with it, in the model table too.
bool horsTableauxArticles(word::Document doc, const word::Table& table)
{
    word::Bookmarks marques = doc.Bookmarks();
    const word::Range ici = table.Range();
    if (marques.Exists(QStringLiteral("CODART")) && ici.compareStarts(marques.Item(QStringLiteral("CODART")).Range()) <= 0)
        return true;
    for (const char* nom : {"SMTBRUT", "SMTNET", "STTC", "DEVISE"}) {
        if (!marques.Exists(QLatin1String(nom)))
            continue;
        try {
            if (marques.Item(QLatin1String(nom)).Range().InRange(ici))
                return true;
        } catch (const word::Error&) {
            // A header's or footer's bookmark: in no table of the main text.
        }
    }
    return false;
}

}  // namespace

// ---- The menu --------------------------------------------------------------------------------

void FCOMPO::construitMenuTableaux()
{
    M_TABLEAUX = new QMenu(QStringLiteral("TABLEAUX"), this);
    M_TABLEAUX->setObjectName(QStringLiteral("M_TABLEAUX"));
    auto entree = [&](const char* nom, const QString& titre, void (FCOMPO::*commande)()) {
        QAction* a = M_TABLEAUX->addAction(titre);
        a->setObjectName(QLatin1String(nom));
        connect(a, &QAction::triggered, this, commande);
        return a;
    };
    M_Ajout_Tab = entree("M_Ajout_Tab", QStringLiteral("Nouveau tableau"), &FCOMPO::M_Ajout_Tab_Click);
    M_SplitTab = entree("M_SplitTab", QStringLiteral("Diviser le tableau"), &FCOMPO::M_SplitTab_Click);
    M_Insert_STOT = entree("M_Insert_STOT", QStringLiteral("Créer un sous total"), &FCOMPO::M_Insert_STOT_Click);
    M_Insert_STOT_Plus = entree("M_Insert_STOT_Plus", QStringLiteral("Créer un sous total étendu"),
                                &FCOMPO::M_Insert_STOT_Plus_Click);
    Cmd_Tableau->setToolTip(QStringLiteral("Gestion des tableaux dans le document Word"));
    // Cmd_Tableau and F7 show it at the pointer (with the window's keys).
}

void FCOMPO::M_Ajout_Tab_Click()
{
    // The operation traps nothing itself (the imports report its failures their own way): from
    // the menu a failure is said under the command's name.
    try {
        Ajout_Tableau();
    } catch (...) {
        const QString description = descriptionCourante();
        show();
        raise();
        ui::MsgBox(QStringLiteral("Proc. Ajout_Tableau : ") + description, ui::vbOKOnly);
        services::bestEffort("give the word processor back the focus", [&] {
            Obj_Word.Activate();
        });
    }
}

void FCOMPO::M_SplitTab_Click() { SplitTab(); }
void FCOMPO::M_Insert_STOT_Click() { InsertSTOT(); }
void FCOMPO::M_Insert_STOT_Plus_Click() { InsertSTOT_Plus(); }

// ---- Tables ----------------------------------------------------------------------------------

int FCOMPO::Num_Tableau()
{
    word::Document doc = Obj_Word.ActiveDocument();
    word::Tables tables = doc.Tables();
    const int n = tables.Count();
    word::Selection sel = Obj_Word.Selection();
    if (n == 0 || !sel.Information(word::wdWithInTable).toBool())
        return n + 1;
    const word::Table ici = sel.Tables().Item(1);
    for (int i = 1; i <= n; ++i)
        if (tables.Item(i) == ici)
            return i;
    return n + 1;
}

void FCOMPO::Ajout_Tableau()
{
    word::Document doc = Obj_Word.ActiveDocument();
    word::Selection sel = Obj_Word.Selection();
    // The row the new table copies, and that row in it: set when the new table is made after the
    // sub-totals that close the cursor's table.
    word::Table source;
    int ligneSource = 1;
    if (sel.Information(word::wdWithInTable).toBool()) {
        word::Table table = sel.Tables().Item(1);
        // The sub-total tables that follow the cursor's table total it: the new table goes after
        // them, so that they stay under the lines they add up.
        word::Tables toutes = doc.Tables();
        const int n = toutes.Count();
        int numero = 0;
        for (int i = 1; i <= n && numero == 0; ++i)
            if (toutes.Item(i) == table)
                numero = i;
        word::Table dernierSousTotal;
        for (int i = numero + 1; numero > 0 && i <= n && toutes.Item(i).isSubtotal(); ++i)
            dernierSousTotal = toutes.Item(i);
        if (!dernierSousTotal.name().isEmpty()) {
            const word::Range garde = sel.Range();
            const int lignes = dernierSousTotal.Rows().Count();
            dernierSousTotal.Cell(lignes, dernierSousTotal.Rows().Item(lignes).Cells().Count()).Select();
            sel.Collapse(word::wdCollapseEnd);
            sel.MoveRight(word::wdCharacter, 1);
            if (!sel.Information(word::wdWithInTable).toBool()) {
                source = table;
                ligneSource = table.Rows().Count();
            } else {
                // Another table right after the sub-totals: the new table under the cursor's.
                garde.Select();
            }
        }
    }
    if (source.name().isEmpty() && sel.Information(word::wdWithInTable).toBool()) {
        // An empty row appended to the cursor's table (formatted like its last row) becomes a
        // table of its own right below it; the cursor goes into it.
        word::Table table = sel.Tables().Item(1);
        table.Rows().Add();
        table.Cell(table.Rows().Count(), 1).Select();
        sel.Collapse(word::wdCollapseStart);
        sel.SplitTable();
        Obj_Word.Activate();
        return;
    }

    // The row copied: the first row of the table that follows the model table (the table of the
    // bookmark CODART), else, in a text whose model table is the last one, the model row itself.
    word::Bookmarks marques = doc.Bookmarks();
    if (source.name().isEmpty()) {
        word::Tables tables = doc.Tables();
        const int n = tables.Count();
        if (!marques.Exists(QStringLiteral("CODART")))
            throw word::Error(QStringLiteral("The requested member of the collection does not exist."));
        word::Tables tablesModele = marques.Item(QStringLiteral("CODART")).Range().Tables();
        if (tablesModele.Count() == 0)
            throw word::Error(QStringLiteral("The requested member of the collection does not exist."));
        const word::Table modele = tablesModele.Item(1);
        int numModele = 0;
        for (int i = 1; i <= n && numModele == 0; ++i)
            if (tables.Item(i) == modele)
                numModele = i;
        source = numModele > 0 && numModele < n ? tables.Item(numModele + 1) : modele;
    }

    // The cursor right under a table: an empty paragraph first, so that the new table does not
    // join the one above.
    word::Range ici = sel.Range();
    const bool sousUnTableau = sel.MoveUp(word::wdLine, 1) > 0 && sel.Information(word::wdWithInTable).toBool();
    ici.Select();
    if (sousUnTableau) {
        sel.TypeParagraph();
        ici = sel.Range();
    }

    const QStringList avant = marques.names();
    word::Table nouveau = source.cloneRow(ligneSource, ici);
    // The copy is emptied and keeps none of the bookmarks of its model (column or sub-total marks
    // copied with it would be taken for the real ones).
    for (const QString& nom : marques.names())
        if (!avant.contains(nom) && marques.Exists(nom))
            marques.Item(nom).Delete();
    const QVector<QStringList> textes = nouveau.texts();
    QVector<QStringList> vides;
    for (const QStringList& ligne : textes)
        vides << QStringList(QVector<QString>(ligne.size()).toList());
    nouveau.setTexts(vides);
    nouveau.Cell(1, 1).Select();
    sel.Collapse(word::wdCollapseStart);
    Obj_Word.Activate();
}

void FCOMPO::SplitTab()
{
    try {
        word::Selection sel = Obj_Word.Selection();
        if (!sel.Information(word::wdWithInTable).toBool()) {
            show();
            raise();
            ui::MsgBox(TRAD(kHorsTableau), ui::vbOKOnly);
        } else {
            sel.SplitTable();
        }
    } catch (...) {
        const QString description = descriptionCourante();
        ui::MsgBox(QStringLiteral("Proc. SplitTab : ") + description, ui::vbOKOnly);
    }
    services::bestEffort("give the word processor back the focus", [&] {
        Obj_Word.Activate();
    });
}

// ---- Sub-total rows --------------------------------------------------------------------------

bool FCOMPO::estTableauSousTotal(const word::Table& table) { return table.isSubtotal(); }

// The pass of Separe_STOT and Separe_STOTPLUS over the bookmarks of one kind (the totalisation
// makes it too).
int separeSousTotaux(word::Application& app, bool plus, QVector<int>& lignes, QVector<int>& pages, bool positions)
{
    word::Document doc = app.ActiveDocument();
    word::Selection sel = app.Selection();
    word::Bookmarks marques = doc.Bookmarks();
    QStringList noms;
    for (const QString& nom : marques.names())
        if (plus ? estSigneSousTotalPlus(nom) : estSigneSousTotal(nom))
            noms << nom;
    const word::Range garde = sel.Range();
    bool deplace = false;
    for (const QString& nom : noms) {
        word::Range marque = marques.Item(nom).Range();
        word::Tables tables = marque.Tables();
        if (tables.Count() == 0)
            continue;
        word::Table table = tables.Item(1);
        if (table.Rows().Count() <= 1)
            continue;
        // Joined to other rows (the paragraph between deleted): the sub-total row starts a table
        // of its own again, below an empty paragraph of 1 point.
        const int ligne = marque.Cells().Item(1).RowIndex();
        deplace = true;
        if (ligne > 1) {
            table.Cell(ligne, 1).Select();
            sel.Collapse(word::wdCollapseStart);
            sel.SplitTable();
            sel.MoveUp(word::wdLine, 1);
            if (!sel.Information(word::wdWithInTable).toBool()) {
                sel.MoveRight(word::wdCharacter, 1, word::wdExtend);
                sel.Font().setSize(1);
            }
            table = marques.Item(nom).Range().Tables().Item(1);
        }
        // Rows joined below it as well: they go back to a table of their own, so that the
        // sub-total table holds the sub-total row alone and no article line is taken for one.
        if (table.Rows().Count() > 1) {
            table.Cell(2, 1).Select();
            sel.Collapse(word::wdCollapseStart);
            sel.SplitTable();
        }
    }
    lignes.clear();
    pages.clear();
    if (positions) {
        for (const QString& nom : noms) {
            marques.Item(nom).Select();
            lignes << sel.Information(word::wdFirstCharacterLineNumber).toInt();
            pages << sel.Information(word::wdActiveEndAdjustedPageNumber).toInt();
        }
        deplace = deplace || !noms.isEmpty();
    }
    // The caret goes back where it was, when it moved.
    if (deplace)
        garde.Select();
    return int(noms.size());
}

namespace {

bool estLigne(const QVector<int>& lignes, const QVector<int>& pages, int ligne, int page)
{
    for (int i = 0; i < lignes.size() && i < pages.size(); ++i)
        if (lignes[i] == ligne && pages[i] == page)
            return true;
    return false;
}

}  // namespace

int FCOMPO::Separe_STOT()
{
    Obj_Word.Activate();
    G_WORD::Word_Rapide();
    int n = 0;
    {
        AffichageGele gele(Obj_Word);
        n = separeSousTotaux(Obj_Word, false, STOT_Lignes, STOT_Pages);
    }
    Obj_Word.Activate();
    G_WORD::Word_Rapide();
    return n;
}

int FCOMPO::Separe_STOTPLUS()
{
    Obj_Word.Activate();
    G_WORD::Word_Rapide();
    const int n = separeSousTotaux(Obj_Word, true, STOTPLUS_Lignes, STOTPLUS_Pages);
    Obj_Word.Activate();
    G_WORD::Word_Rapide();
    return n;
}

bool FCOMPO::Est_Ligne_STOT(const int& ligne, const int& page) const
{
    return estLigne(STOT_Lignes, STOT_Pages, ligne, page);
}

bool FCOMPO::Est_Ligne_STOTPLUS(const int& ligne, const int& page) const
{
    return estLigne(STOTPLUS_Lignes, STOTPLUS_Pages, ligne, page);
}

namespace {

ColonnesSomme colonnesSomme(const FCOMPO& f)
{
    ColonnesSomme c;
    c.mtnet = f.col(QStringLiteral("MTNET"));
    c.mtbrut = f.col(QStringLiteral("MTBRUT"));
    c.mtpdr = f.col(QStringLiteral("MTPDR"));
    c.poidstot = f.col(QStringLiteral("POIDSTOT"));
    return c;
}

// The cells of a sub-total row: the first cell's text and format, the second cell's text when
// given, and the written sums in their columns (MTPDR's visibility apart when asked).
QVector<word::CellText> ligneSousTotal(const word::CellText& premiere, const QString& titre, const Sommes& sommes,
                                       const ColonnesSomme& colonnes, bool toutesVisibles, int largeur)
{
    const QVector<int> cols = colonnes.dansLOrdre();
    int taille = 1;
    if (!titre.isEmpty())
        taille = 2;
    for (int c : cols)
        taille = std::max(taille, c);
    taille = std::min(std::max(taille, 1), std::max(largeur, 1));
    QVector<word::CellText> cells(taille);
    cells[0] = premiere;
    if (!titre.isEmpty() && taille >= 2)
        cells[1].text = titre;
    for (int i = 0; i < 4; ++i) {
        const int c = cols[i];
        if (c <= 0 || c > taille)
            continue;
        cells[c - 1].text = texteSomme(sommes, i);
        if (toutesVisibles || i == 2)
            cells[c - 1].hidden = false;
    }
    return cells;
}

// The steps of a sub-total command: a failing step is said under the command's name and the
// command goes on with the next one, as far as it can; a refusal says why and ends the steps.
struct EtapesSousTotal {
    FCOMPO& f;
    bool arret = false;

    template <typename Action>
    void etape(Action&& action)
    {
        if (arret)
            return;
        try {
            action();
        } catch (...) {
            const QString description = descriptionCourante();
            f.show();
            f.raise();
            ui::MsgBox(QStringLiteral("Proc. InsertSTOT : ") + description, ui::vbOKOnly);
        }
    }
    void refuse(const QString& message)
    {
        f.messageCompo(TRAD(message));
        arret = true;
    }
    // The sub-total row just written at row Rang of Table: its first cell marked (Prefixe and its
    // position), split off as a table of its own given its look, the caret in its first cell.
    void detache(const word::Table& table, int rang, const QString& prefixe,
                 const std::function<void(word::Font)>& look)
    {
        word::Selection sel = f.Obj_Word.Selection();
        etape([&] {
            table.Cell(rang, 1).Select();
            G_WORD::Gl_Word().W_EditionSignet(f.Obj_Word, prefixe + QString::number(sel.Start()));
        });
        word::Table sousTotal;
        etape([&] {
            table.Cell(rang, 1).Select();
            sel.Collapse(word::wdCollapseStart);
            if (rang > 1)
                sel.SplitTable();
            sousTotal = sel.Tables().Item(1);
        });
        etape([&] {
            if (sousTotal.name().isEmpty())
                return;
            look(sousTotal.Range().Font());
            sousTotal.Cell(1, 1).Select();
            sel.Collapse(word::wdCollapseStart);
        });
        etape([&] {
            f.Obj_Word.Activate();
            G_WORD::Word_Rapide();
        });
    }
    // The selection, when the caret stands in a table.
    bool selectionDansTableau(word::Selection& sel)
    {
        try {
            sel = f.Obj_Word.Selection();
            return sel.Information(word::wdWithInTable).toBool();
        } catch (...) {
            return false;
        }
    }
    // The caret's table takes no titled sub-total.
    bool horsArticles(word::Selection& sel)
    {
        try {
            return horsTableauxArticles(f.Obj_Word.ActiveDocument(), sel.Tables().Item(1));
        } catch (...) {
            return false;
        }
    }
};

}  // namespace

void FCOMPO::Cree_STOT() { InsertSTOT(); }

void FCOMPO::InsertSTOT()
{
    EtapesSousTotal etapes{*this};
    bool& arret = etapes.arret;
    auto etape = [&](auto&& action) { etapes.etape(action); };
    auto refuse = [&](const QString& message) { etapes.refuse(message); };

    word::Selection sel;
    if (!etapes.selectionDansTableau(sel)) {
        refuse(kHorsTableau);
        return;
    }
    word::Range garde;
    etape([&] {
        garde = sel.Range();
        Tableau_Curseur = Num_Tableau();
    });
    int n = 0;
    etape([&] { n = Separe_STOT(); });
    etape([&] {
        if (!garde.isNull())
            garde.Select();
        Ligne_Curseur = sel.Information(word::wdFirstCharacterLineNumber).toInt();
        Page_Curseur = sel.Information(word::wdActiveEndAdjustedPageNumber).toInt();
        if (n != 0 && Est_Ligne_STOT(Ligne_Curseur, Page_Curseur))
            refuse(kSurSousTotal);
    });
    if (arret)
        return;
    etape([&] {
        Obj_Word.Activate();
        G_WORD::Word_Rapide();
    });

    // The sums, from one read of the table's cells.
    const ColonnesSomme colonnes = colonnesSomme(*this);
    Sommes sommes;
    word::Table table;
    int largeur = 0;
    etape([&] {
        table = sel.Tables().Item(1);
        const QVector<QStringList> textes = table.texts();
        ajouteLignes(sommes, textes, colonnes);
        largeur = textes.isEmpty() ? 0 : int(textes.last().size());
    });
    if (table.name().isEmpty())
        return;

    // The sub-total row appended to the table, its first cell marked, then split off.
    int rang = 0;
    etape([&] {
        show();
        word::CellText premiere;
        premiere.text = QStringLiteral("*** Sous total");
        premiere.hidden = false;
        rang = table.writeRow(ligneSousTotal(premiere, QString(), sommes, colonnes, true, largeur));
    });
    if (rang == 0)
        return;
    etapes.detache(table, rang, QStringLiteral("STOT"), [](word::Font police) { police.setColorIndex(word::wdBlue); });
}

bool FCOMPO::InsertSTOT_Plus()
{
    EtapesSousTotal etapes{*this};
    bool& arret = etapes.arret;
    auto etape = [&](auto&& action) { etapes.etape(action); };
    auto refuse = [&](const QString& message) { etapes.refuse(message); };

    word::Selection sel;
    if (!etapes.selectionDansTableau(sel) || etapes.horsArticles(sel)) {
        refuse(kHorsTableau);
        return false;
    }
    word::Range garde;
    etape([&] { garde = sel.Range(); });
    int nStot = 0, nPlus = 0;
    etape([&] { nStot = Separe_STOT(); });
    etape([&] { nPlus = Separe_STOTPLUS(); });
    int ligne = 0, page = 0;
    etape([&] {
        if (!garde.isNull())
            garde.Select();
        ligne = sel.Information(word::wdFirstCharacterLineNumber).toInt();
        page = sel.Information(word::wdActiveEndAdjustedPageNumber).toInt();
        Tableau_Curseur = Num_Tableau();
        if ((nStot != 0 && Est_Ligne_STOT(ligne, page)) || (nPlus != 0 && Est_Ligne_STOTPLUS(ligne, page)))
            refuse(kSurSousTotal);
    });
    if (arret)
        return false;
    etape([&] {
        Obj_Word.Activate();
        G_WORD::Word_Rapide();
    });

    // The tables summed, from one read of the document's tables: from the one after the previous
    // titled sub-total (else after the model table) to the cursor's, leaving out the sub-total
    // tables and the tables whose column count differs from the first table's.
    const ColonnesSomme colonnes = colonnesSomme(*this);
    Sommes sommes;
    word::DocumentSnapshot vue;
    etape([&] {
        vue = Obj_Word.ActiveDocument().snapshot({QStringLiteral("CODART")});
        const int n = int(vue.tables.size());
        int numModele = 0, colonnesReference = 0;
        for (int i = 0; i < n && numModele == 0; ++i)
            if (!vue.tables[i].placement.isEmpty() && vue.tables[i].placement[0] == word::Placement::Holds)
                numModele = i + 1;
        if (numModele > 0 && n > 0)
            colonnesReference = vue.tables[0].columns;
        auto aUnSigne = [&](int numero, bool plus) {
            if (numero < 1 || numero > n)
                return false;
            for (const QString& nom : vue.tables[numero - 1].subtotalMarks)
                if (plus ? estSigneSousTotalPlus(nom) : estSigneSousTotal(nom))
                    return true;
            return false;
        };
        int precedent = 0;
        for (int i = 1; i < Tableau_Curseur && i <= n; ++i)
            if (aUnSigne(i, true))
                precedent = i;
        const int premier = precedent > 0 ? precedent + 1 : numModele + 1;
        for (int t = premier; t <= Tableau_Curseur && t <= n; ++t) {
            const word::TableSnapshot& s = vue.tables[t - 1];
            if (s.isSubtotal() || s.columns != colonnesReference)
                continue;
            ajouteLignes(sommes, s.texts, colonnes);
        }
        // The titled row goes after the simple sub-total that closes the cursor's table.
        if (aUnSigne(Tableau_Curseur + 1, false))
            ++Tableau_Curseur;
    });

    word::Table table;
    int largeur = 0;
    etape([&] {
        table = Obj_Word.ActiveDocument().Tables().Item(Tableau_Curseur);
        const int lignes = table.Rows().Count();
        largeur = table.Rows().Item(lignes).Cells().Count();
        table.Cell(lignes, 1).Select();
        sel.Collapse(word::wdCollapseStart);
        show();
    });
    if (table.name().isEmpty())
        return false;

    // The title, asked as it stands; Cancel gives an empty title and the row is made all the same.
    const QString titre = ui::InputBox(QStringLiteral("Titre du sous-total"),
                                       QStringLiteral("Insérer un sous-total au tableau"), QString(),
                                       QPoint(ui::widthTwips(this) / 4, ui::topTwips(this)));

    int rang = 0;
    etape([&] {
        word::CellText premiere;
        premiere.text = QStringLiteral("Sous-total");
        premiere.hidden = false;
        premiere.bold = true;
        rang = table.writeRow(ligneSousTotal(premiere, titre, sommes, colonnes, false, largeur));
    });
    if (rang == 0)
        return false;
    etapes.detache(table, rang, QStringLiteral("STOTPLUS"), [](word::Font police) {
        police.setBold(word::wdTrue);
        police.setColor(word::wdColorRed);
    });
    return !arret;
}

void FCOMPO::Supprime_STOT()
{
    word::Bookmarks marques = Obj_Word.ActiveDocument().Bookmarks();
    for (const QString& nom : marques.names())
        if (nom.startsWith(QLatin1String("STOT"), Qt::CaseInsensitive))
            supprimeSousTotal(nom);
}

void FCOMPO::supprimeSousTotal(const QString& nom)
{
    word::Selection sel = Obj_Word.Selection();
    word::Bookmarks marques = Obj_Word.ActiveDocument().Bookmarks();
    if (!marques.Exists(nom))
        return;
    word::Range marque = marques.Item(nom).Range();
    word::Tables tables = marque.Tables();
    if (tables.Count() == 0)
        return;
    word::Table table = tables.Item(1);
    if (table.Rows().Count() > 1) {
        // Still joined to other rows: the sub-total row alone goes.
        table.Rows().Item(marque.Cells().Item(1).RowIndex()).Delete();
        return;
    }
    // What lies right after the table: a table there would join the one above if the
    // separating paragraph went with it.
    const int lignes = table.Rows().Count();
    table.Cell(lignes, table.Rows().Item(lignes).Cells().Count()).Select();
    sel.Collapse(word::wdCollapseEnd);
    sel.MoveRight(word::wdCharacter, 1);
    const bool tableApres = sel.Information(word::wdWithInTable).toBool();
    // The empty paragraph the split left above the table.
    table.Cell(1, 1).Select();
    sel.Collapse(word::wdCollapseStart);
    bool separateur = false;
    word::Range avant;
    if (sel.MoveUp(word::wdLine, 1) > 0 && !sel.Information(word::wdWithInTable).toBool()) {
        avant = sel.Range();
        sel.HomeKey(word::wdLine);
        sel.EndKey(word::wdLine, word::wdExtend);
        separateur = sel.Text().remove(QLatin1Char('\r')).isEmpty();
        avant.Select();
    }
    table.Delete();
    if (separateur && !tableApres) {
        avant.Select();
        sel.Delete(word::wdCharacter, 1);
    }
}

}  // namespace composition
