// The whole-document recalculation of a quote text ("Totalisation"), apart from the window: one run
// reads every article table of the text into the work table TMP_TABLEAU, re-prices each line from
// the stock articles, the production sections and the supplier tariffs by the composition's tariff
// modes, lets the price adjustments act on the work lines, writes the lines and the sub-total rows
// back, and fills the total bookmarks. The composition window (FCOMPO_totals.cpp) gives it what it
// reads of the window and takes the figures it shows.
//
// The text is read in one call (Document::snapshot) after every split the run makes, and each
// table is written back in one call (Table::writeBack), which keeps each cell's font and hidden
// parts. Sub-total tables are told by structure: a table holding a STOT… or STOTPLUS… bookmark.
//
// A failure stops the run once, with "Proc. recalcul : " and its description: nothing computed
// after it is written. The run hands the window its outcome; the window clears the adjustment state
// on every end.
//
// The price adjustments build on the run: the adjustment of the work lines (modes 1 and 3) and the
// roll-up of made articles act through the two hooks `ajustement` and `articlesFabriques`, between
// the collection and the write-back, on TMP_TABLEAU and on the run state.
#pragma once

#include "platform/db/db.h"
#include "platform/word/word.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <map>
#include <optional>

namespace composition {

// The adjustment modes of a run (Mode_Ajust).
enum ModeAjust : int {
    AjustAucun = 0,        // plain totalisation
    AjustPourcentages = 1,
    AjustPrixRevient = 2,
    AjustMontantForce = 3,
    AjustPrixBase = 4,
    AjustMajoration = 5,
};

// The amount, price and weight masks of the quote text.
inline const QString kMasqueTotaux = QStringLiteral("# ### ##0.00");
inline const QString kMasquePoidsTotaux = QStringLiteral("# ### ##0.000");
// A value formatted with a mask and trimmed of the blanks the mask leaves.
QString formate(double valeur, const QString& masque = kMasqueTotaux);


// The line engine's split of the sub-total rows of one kind (STOTPLUS… when Plus, else STOT…) so
// that each stands alone in a table of its own; their line and page keys in Lignes and Pages
// (read only when Positions: reading them lays the whole text out); the number of such rows
// (FCOMPO_tables.cpp).
int separeSousTotaux(word::Application& app, bool plus, QVector<int>& lignes, QVector<int>& pages,
                     bool positions = true);

// ---------------------------------------------------------------------------------------------
// The work table TMP_TABLEAU: one record per row of a collected article table, in document order.

struct LigneTravail {
    int numtab = 0;          // TMP_Numtab: the document table's number, from 1
    QString codart;          // TMP_Codart
    QString codFourn;        // TMP_CodFourn
    QString type;            // TMP_Type: "M" labour, the stock type, "" otherwise
    int niveau = 0;          // TMP_Niveau
    double qte = 0;          // TMP_Qte
    QString unite;           // TMP_Unite
    double pdr = 0;          // TMP_PDR
    double pubrut = 0;       // TMP_PUBRUT
    double mtbrut = 0;       // TMP_MTBRUT
    float pcrem = 0;         // TMP_PCREM
    double punet = 0;        // TMP_PUNET
    double mtnet = 0;        // TMP_MTNET
    double mtrem = 0;        // TMP_MTREM
    double poids = 0;        // TMP_POIDS
    QString txtva;           // TMP_TXTVA
    QString libelle;         // TMP_Libelle (the workbook import only)
};

namespace travail {
// Empties TMP_TABLEAU.
void vide(db::Database& loc);
// TMP_TABLEAU in document order, as an updatable dynaset (RS_Tab).
db::RecordsetPtr ouvre(db::Database& loc);
// The records of document table Numtab, in document order (updatable).
db::RecordsetPtr ouvreTableau(db::Database& loc, int numtab);
// The record the recordset stands on.
LigneTravail lis(const db::Recordset& rs);
// Adds a record (AddNew ... Update).
void ajoute(db::Recordset& rs, const LigneTravail& ligne);
// Rewrites the record the recordset stands on (Edit ... Update).
void reecris(db::Recordset& rs, const LigneTravail& ligne);
// Every record, in document order.
QVector<LigneTravail> toutes(db::Database& loc);
}  // namespace travail

// ---------------------------------------------------------------------------------------------
// What a run reads of the composition.

struct EntreeRecalcul {
    word::Application wordApp;
    word::Document doc;
    std::map<QString, int> col;       // the column map: CODART ... TXTVA, 0 when absent
    bool depuisDossier = true;        // launched from the dossier window FDEV (not a model)
    QString tauxDossier;              // the dossier window's CTX_TXTVA
    int tarMat = 1;                   // material tariff button selected: 0 R, 1 V, 2 P, -1 none
    int tarMO = 0;                    // labour tariff button selected: 0 R, 1 V, -1 none
    int modeAjust = AjustAucun;
    double coefConversion = 1.0;      // multiplies every gross unit price read
    QString mtForce;                  // the forced amount typed (mode 3)
    db::DatabasePtr loc;              // the work database
    db::DatabasePtr stock, prod, achat;   // null when not configured
    double tvaDef = 0;                // Gl_TvaDef
    double coefDev = 0;               // Gl_CoefDev
    QString libDev2;                  // Gl_LibDev2
};

// The VAT met: a rate as the lines carry it, and the VAT of the counted lines at that rate.
struct TauxTva {
    QString taux;
    double montant = 0;
};

// The values one run shares between its phases.
struct EtatRecalcul {
    int NbCol_Entete = 0;
    int Num_TabEntete = 0;           // the table holding the column bookmark
    QString Signet_Colonnes;         // CODART, or LIBART without it
    QString Signet_Totaux;           // the total bookmark that starts first; "" when none
    QString Signet_FinTotaux;        // the total bookmark that ends last; "" when none
    int Nb_STOT = 0, Nb_STOTPLUS = 0;
    bool Fl_SansPDR = false;
    double Mt_Force = 0;
    double Mt_Total = 0;
    int Num_TabTotaux = 0;
    int Num_TabAvant = 0;
    bool Fl_TabApresTotaux = false;
    bool Fl_NonRef = false;
    db::RecordsetPtr RS_Tab;
    double Tot_Heures = 0, Tot_PdrMO = 0, Tot_PdrMat = 0;
    double Tot_Brut = 0, Tot_Rem = 0, Tot_Poids = 0;
    QVector<TauxTva> Tva;            // in order of first appearance
    word::DocumentSnapshot texte;    // the text as read after the splits
    // Per document table (index 0 = table 1): whether the collection took its rows.
    QVector<bool> collectee;
};

// The figures a completed run leaves for the window.
struct TotauxRecalcul {
    double net = 0, remise = 0, brut = 0;
    double tauxTva = 0, tva = 0, ttc = 0;
    double pdrMat = 0, pdrMO = 0, pdrTot = 0, marge = 0;
    double heures = 0;
    bool ecartForce = false;         // mode 3: the net total could not be forced exactly
};

// Thrown by a phase of the price adjustments that has already told the user why it stops: the run
// ends there without a further message.
struct ArretRecalcul {};

enum class FinRecalcul {
    Refuse,        // the model's question answered No: nothing changed
    Signets,       // a column bookmark message
    Structure,     // "Structure en tableaux incorrecte"
    Erreur,        // "Proc. recalcul : "
    Vide,          // no line collected: only the closing steps
    Complet,
};

class Recalcul {
public:
    explicit Recalcul(EntreeRecalcul entree);

    // The phases the price adjustments fill: the adjustment of the work lines (modes 1 and 3) and
    // the roll-up of made articles. Both run after the collection, before the write-back.
    std::function<void(Recalcul&)> ajustement;
    std::function<void(Recalcul&)> articlesFabriques;
    // Brings the composition window forward before a message.
    std::function<void()> montreFenetre;

    // The whole run.
    FinRecalcul lance();

    const EntreeRecalcul& entree() const { return in_; }
    EtatRecalcul etat;
    TotauxRecalcul totaux;

    // The phases, in run order (lance calls them; exposed for the adjustments and the tests).
    bool entreeEtStructure();        // false: a column bookmark message was shown
    void collecte();
    bool reecriture();               // false: the structure message was shown
    void totalisation();

    // The text of the value written into a total bookmark, when written (exposed for the tests).
    static void ecritSignet(word::Document& doc, const QString& nom, const QString& valeur);

private:
    void message(const QString& texte, int style = 0);
    void separeEntete();
    void separeTotaux();
    void separeSousTotaux();
    void limitesTotaux();
    LigneTravail litLigne(const QStringList& cellules, bool avantTotaux, bool& nonRef);
    // The column of a code in the column map; 0 when the text has no such column.
    int colonne(const char* code) const;
    QString cellule(const QStringList& cellules, const char* code) const;
    // Writes texte into the cell of a code's column, when the row reaches that column.
    void ecritCellule(QStringList& cellules, const char* code, const QString& texte) const;
    bool ecritTableau(int k, const word::TableSnapshot& t, double sommes[4]);

    EntreeRecalcul in_;
};

}  // namespace composition
