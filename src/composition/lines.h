// The quote line format: what each cell of an article line holds, computed from the entry line
// without the word processor, so that the line writers, the recalculation and the imports agree
// on it to the character. The composition window (FCOMPO_lines.cpp) writes the cells this unit
// gives; the readers here turn cell texts back into numbers.
#pragma once

#include "platform/word/word.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace composition {

// Masks of the line format. Amounts of a line, unit prices, rate, weights.
inline const QString kMasquePrix = QStringLiteral("# ### ##0.00");
inline const QString kMasqueMontant = QStringLiteral("## ### ##0.00");
inline const QString kMasqueTaux = QStringLiteral("#0.00");
inline const QString kMasquePoids = QStringLiteral("### ##0.000");

// A number written with a mask of the line format, blanks trimmed at both ends.
QString texteMasque(double valeur, const QString& masque);
// A quantity with the quantity decimals: "### ##0." and NbrDec zeros, "### ##0" for 0, the
// number's own text for -1.
QString texteQuantite(double quantite, int nbrDec);

// A cell's number as the readers take it: empty text stays empty (an invalid QVariant is never
// returned: an empty text gives the empty QString), anything else gives a double. The first comma
// stands for the decimal point; blanks, tabs and line feeds are ignored; reading stops at the first
// character that cannot continue the number; a text that does not start with a number reads 0.
QVariant Conv_Nombre(const QString& texte);
// The same as a number, 0 for the empty text.
double nombreCellule(const QString& texte);

// A level field's value: the text read from its start as a number, a point or a comma as decimal
// separator, stopping at the first character that is not part of a number; 0 for an empty or
// non-numeric start.
double valeurNiveau(const QString& texte);

// The entry line as the line writer reads it (numbers already converted).
struct EntreeLigne {
    QString code, libelle, unite, type, codFourn, user1, user2, user3, user4, rempl, txtva;
    QString descr1, descr2;
    double qte = 0, pubrut = 0, pdr = 0, poids = 0;
};

// The print options and the descriptive-text options "in the table" that the writer reads.
struct OptionsLigne {
    bool prixMasques = false;     // "Imprimer le prix" unticked
    bool qteMasques = false;      // "Imprimer la quantité" unticked
    int nbrDec = 3;               // quantity decimals
    // Descriptive text k (0: text 1, 1: text 2) in the label cell for lines of type A, F, N.
    bool descrA[2] = {false, false}, descrF[2] = {false, false}, descrN[2] = {false, false};
    bool masqueDescr[2] = {false, false};   // "Masquer Descriptif k"
};

// The line's values, computed once.
struct ValeursLigne {
    double taux = 0, punet = 0, mtpdr = 0, mtbrut = 0, mtnet = 0, mtrem = 0, poidstot = 0;
};
ValeursLigne calculeLigne(const EntreeLigne& e, double taux);

// A code is indented when its first three characters are blanks.
bool codeIndente(const QString& code);
// A labour line's code: "MO*" first once trimmed.
bool codeMainOeuvre(const QString& code);

// The cells of the row, one per entry of the column map (codes in column order; an empty code
// gives an empty cell), with the partial formats of the code and label cells.
struct LigneEcrite {
    QVector<word::CellText> cellules;
    QVector<word::CharRun> parties;
};
LigneEcrite celluleLigne(const QStringList& colonnes, const EntreeLigne& e, const OptionsLigne& o,
                         const ValeursLigne& v);

// The discount rate of a line by its type and tariff mode (index 0 R, 1 V, 2 P), from what the
// class lookup gave. Writer: any non-empty type other than "A" takes the customer's rate. Update
// (Maj_ligne): only "A" has a discount.
double tauxLigne(const QString& type, int indexTarif, double remiseClient, bool trouve, double tauxV, double tauxP,
                 bool pourMiseAJour);

// Trims blanks (only the blank character, as the program's texts are trimmed).
QString sansBlancs(const QString& s);
// Adds a descriptive text to a label cell (column `colonne`, 1-based) as a paragraph of its own,
// hidden by a run of its own when `masque`.
void ajouteDescriptif(word::CellText& c, int colonne, const QString& texte, bool masque,
                      QVector<word::CharRun>& parties);
QString sansBlancsGauche(const QString& s);
// The leading blanks of a text.
QString blancsDeTete(const QString& s);

}  // namespace composition
