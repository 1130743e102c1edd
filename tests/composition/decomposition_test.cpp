// A made article's decomposition without the word processor: the walk of the bill of materials
// (order, levels, quantities, validity dates, quantities of 0, missing components, loops, the
// deepest level, no links) and the cells of its lines and labour lines; the sub-totals' sums.
#include "composition/decomposition.h"
#include "composition/subtotals.h"

#include "support/french_locale.h"

#include <gtest/gtest.h>

using namespace composition;

namespace {

// The expected texts are written with decimal commas, hence the French locale under each test.
class Decomposition : public kxtest::FrenchLocale {};

// The walk receives its date as an argument. A fixed day keeps the results the same whenever the
// tests run, and the dates written as text in the cases are chosen around it: the 16th is over,
// the 18th has not begun.
const QDate kAujourdhui(2026, 12, 17);

// The quantity and the dates are variants so that a case can leave them empty. An empty date sets
// no limit, whereas an empty quantity ends the walk with an error.
LienNomenclature lien(const char* pere, const char* fils, QVariant qte, QVariant debut = {}, QVariant fin = {},
                      const char* variante = "00")
{
    return {QString::fromUtf8(pere), QString::fromUtf8(variante), QString::fromUtf8(fils), qte, debut, fin};
}

// "level:code:quantity" of each line, the indentation checked against the level.
QStringList lignes(const ParcoursDecomp& p)
{
    QStringList out;
    for (const LigneDecomp& l : p.lignes) {
        // A non-fatal check is needed here: Google Test's ASSERT macros return without a value,
        // which a function returning a list does not allow.
        EXPECT_EQ(l.indent, QString(3 * l.niveau, QLatin1Char(' '))) << l.code.toStdString();
        out << QStringLiteral("%1:%2:%3").arg(l.niveau).arg(l.code).arg(l.qte);
    }
    return out;
}

// One bill and the outcome of its walk. The lines are expected for failed walks too, since what
// was found before the stop is kept.
struct CasParcours {
    const char* nom;
    QVector<LienNomenclature> liens;
    QStringList inconnus;         // components missing from the articles
    QStringList attendu;          // lines
    ParcoursDecomp::Fin fin;
    // Its meaning depends on fin, and it is not compared for a walk that is complete or finds no
    // link.
    QString detail;               // the missing code, "A|B" for a loop, the error number
};

}  // namespace

TEST_F(Decomposition, WalksTheBillDepthFirst)
{
    const QDate hier = kAujourdhui.addDays(-1), demain = kAujourdhui.addDays(1);
    // The head is H with quantity 5 in each case. In the first, B gives 5 * 2 = 10, then D below
    // it 10 * 4 = 40, and only then C gives 5 * 3 = 15. In the last, the list is not empty but its
    // one link belongs to Z: what counts is whether the head itself has links.
    const CasParcours cas[] = {
        {"two levels, quantities multiplied down",
         {lien("H", "B", 2), lien("H", "C", 3), lien("B", "D", 4)},
         {},
         {"0:H:5", "1:B:10", "2:D:40", "1:C:15"},
         ParcoursDecomp::Complet,
         {}},
        {"dates: tomorrow's start and yesterday's end left out with what is below, today kept",
         {lien("H", "B", 1, demain), lien("H", "C", 1, {}, hier), lien("H", "E", 1, kAujourdhui, kAujourdhui),
          lien("B", "D", 1)},
         {},
         {"0:H:5", "1:E:5"},
         ParcoursDecomp::Complet,
         {}},
        {"dates held as text, year first or day first, limit the link as dates do",
         {lien("H", "B", 1, QStringLiteral("18/12/2026")), lien("H", "C", 1, {}, QStringLiteral("2026-12-16")),
          lien("H", "E", 1, QStringLiteral("17/12/2026"), QStringLiteral("2026-12-17 00:00:00"))},
         {},
         {"0:H:5", "1:E:5"},
         ParcoursDecomp::Complet,
         {}},
        {"a link of quantity 0: no line for it nor below it",
         {lien("H", "B", 0), lien("H", "C", 1), lien("B", "D", 4)},
         {},
         {"0:H:5", "1:C:5"},
         ParcoursDecomp::Complet,
         {}},
        {"a quantity 0 still walks below: a missing article there stops",
         {lien("H", "B", 0), lien("H", "C", 1), lien("B", "X", 4)},
         {"X"},
         {"0:H:5"},
         ParcoursDecomp::ComposantInconnu,
         QStringLiteral("X")},
        {"a missing component: the lines before it stay",
         {lien("H", "B", 1), lien("H", "X", 1), lien("H", "C", 1)},
         {"X"},
         {"0:H:5", "1:B:5"},
         ParcoursDecomp::ComposantInconnu,
         QStringLiteral("X")},
        {"a loop back to the head stops before writing it twice",
         {lien("H", "B", 1), lien("B", "H", 1)},
         {},
         {"0:H:5", "1:B:5"},
         ParcoursDecomp::Boucle,
         QStringLiteral("H|B")},
        {"a loop below the head",
         {lien("H", "B", 1), lien("B", "C", 2), lien("C", "B", 1)},
         {},
         {"0:H:5", "1:B:5", "2:C:10"},
         ParcoursDecomp::Boucle,
         QStringLiteral("B|C")},
        {"links of another parent variant do not count",
         {lien("H", "B", 1, {}, {}, "01"), lien("H", "C", 2)},
         {},
         {"0:H:5", "1:C:10"},
         ParcoursDecomp::Complet,
         {}},
        {"an empty quantity is the general error",
         {lien("H", "B", 1), lien("H", "C", QVariant())},
         {},
         {"0:H:5", "1:B:5"},
         ParcoursDecomp::Erreur,
         QStringLiteral("94")},
        {"no link: the head alone",
         {lien("Z", "B", 1)},
         {},
         {"0:H:5"},
         ParcoursDecomp::SansDecomposition,
         {}},
    };
    for (const CasParcours& c : cas) {
        // Adds the case's name to any failure inside the loop, which would otherwise not tell
        // which bill went wrong.
        SCOPED_TRACE(c.nom);
        // Links carry no order number, so components of one parent come out in the order of the
        // list. The function passed in answers whether an article exists; here each code does
        // unless the case lists it as missing.
        const ParcoursDecomp p = parcourtNomenclature(QStringLiteral("H"), 5, c.liens,
                                                      [&](const QString& code) { return !c.inconnus.contains(code); },
                                                      kAujourdhui);
        EXPECT_EQ(lignes(p), c.attendu);
        EXPECT_EQ(p.fin, c.fin);
        if (c.fin == ParcoursDecomp::ComposantInconnu)
            EXPECT_EQ(p.code, c.detail);
        // The first code is the component met again and the second the parent whose link leads
        // back to it. With B under H and H under B, that is H, then B.
        if (c.fin == ParcoursDecomp::Boucle)
            EXPECT_EQ(p.boucle1 + QLatin1Char('|') + p.boucle2, c.detail);
        if (c.fin == ParcoursDecomp::Erreur)
            EXPECT_EQ(QString::number(p.numeroErreur), c.detail);
    }
}

// A chain deeper than the deepest level: lines down to level 32, the made component there
// included, then the walk stops, naming that component.
TEST_F(Decomposition, StopsBelowTheDeepestLevel)
{
    // Builds H, N1 to N34, each the only component of the one before it: 35 codes, 34 links and
    // levels 0 to 34.
    QVector<LienNomenclature> liens;
    QStringList codes{QStringLiteral("H")};
    for (int i = 1; i <= 34; ++i)
        codes << QStringLiteral("N%1").arg(i);
    for (int i = 0; i + 1 < codes.size(); ++i)
        liens << LienNomenclature{codes[i], QStringLiteral("00"), codes[i + 1], 1.0, {}, {}};
    const ParcoursDecomp p = parcourtNomenclature(QStringLiteral("H"), 1, liens, [](const QString&) { return true; }, kAujourdhui);
    // Levels 0 to 32 make 33 lines. The assertion also protects the calls to last(), which need a
    // list that is not empty.
    ASSERT_EQ(p.lignes.size(), 33);
    EXPECT_EQ(p.lignes.last().niveau, 32);
    EXPECT_EQ(p.lignes.last().code, QStringLiteral("N32"));
    EXPECT_EQ(p.fin, ParcoursDecomp::TropProfonde);
    EXPECT_EQ(p.code, QStringLiteral("N32"));
}

namespace {

// The cells of a written line come in this order, so each expected list below has fifteen texts,
// with an empty one for a column that has no value.
const QStringList kColonnes{"CODART", "LIBART", "QTE", "UNITE", "PDR", "PUBRUT", "PCREM", "PUNET", "MTNET",
                            "MTBRUT", "MTPDR", "MTREM", "USER4", "POIDS", "CODFOURN"};

// Keeps the texts alone: hidden cells look like the others here, so visibility is checked
// separately through cellule().
QStringList textes(const LigneEcrite& l)
{
    QStringList t;
    for (const auto& c : l.cellules)
        t << c.text;
    return t;
}

// The code must be one of kColonnes, since indexOf gives -1 for any other. The result refers into
// l, which must live as long as it is used.
const word::CellText& cellule(const LigneEcrite& l, const char* code) { return l.cellules[kColonnes.indexOf(QLatin1String(code))]; }

}  // namespace

// The cells of the head line and of a bought component, by level and print options.
TEST_F(Decomposition, LineCellsFollowTheLevelAndTheMasks)
{
    // The values left unset must come out as empty cells and not as zeros. The rate 5 goes to
    // PCREM and the total weight 192 to POIDS.
    ValeursDecomp tete;
    tete.code = QStringLiteral("PORTAIL");
    tete.libelle = QStringLiteral("Portail");
    tete.unite = QStringLiteral("UN");
    tete.type = QStringLiteral("F");
    tete.qte = 2;
    tete.taux = 5;
    tete.poidstot = 192;
    tete.user4 = QStringLiteral("x");
    OptionsDecomp o;
    // Applies to the quantity, 2 giving "2,000"; the rate and the weight keep two decimals.
    o.nbrDec = 3;
    // The arguments start with the line's level, then the deepest level shown and the deepest
    // level showing prices; the last flag lets quantities be seen. At level 0 with both limits at
    // 32, nothing is hidden.
    const LigneEcrite h = celluleDecomp(kColonnes, tete, masquesNiveau(0, 32, 32, true, true), o);
    EXPECT_EQ(textes(h), (QStringList{"PORTAIL", "Portail", "2,000", "UN", "", "", "5,00", "", "", "", "", "", "x",
                                      "192,00", ""}));
    ASSERT_EQ(h.parties.size(), 2);
    EXPECT_TRUE(h.parties[0].bold.value_or(false) && h.parties[0].underline.value_or(false)) << "code bold, underlined";
    // Columns count from 1 in the formatted parts: 2 is LIBART, at index 1 in kColonnes.
    EXPECT_EQ(h.parties[1].column, 2);
    EXPECT_TRUE(h.parties[1].bold.value_or(false)) << "label of a made head";

    // A bought component at level 2: TARTI_PMP 10, frais 20 %, sale price 15, quantity 3, mode V.
    ValeursDecomp a;
    // The indent is given as text and is not worked out from niveau, so the test has to keep the
    // two in step: 2 levels, 6 spaces.
    a.indent = QString(6, QLatin1Char(' '));
    a.code = QStringLiteral("VIS");
    a.libelle = QStringLiteral("Vis");
    a.unite = QStringLiteral("U");
    a.type = QStringLiteral("A");
    a.niveau = 2;
    a.qte = 3;
    // The amounts are given ready made, 3 * 12 = 36 at cost and 3 * 15 = 45 gross; the function
    // only puts them in their cells.
    a.pdr = 10 * 1.2;
    a.pubrut = 15;
    a.mtbrut = 45;
    a.mtpdr = 36;
    a.user4 = QStringLiteral("0");
    const LigneEcrite c = celluleDecomp(kColonnes, a, masquesNiveau(2, 32, 32, true, true), o);
    EXPECT_EQ(textes(c), (QStringList{"      VIS", "Vis", "3,000", "U", "12,00", "15,00", "", "", "", "45,00", "36,00", "",
                                      "0", "", ""}));
    EXPECT_TRUE(c.parties.isEmpty()) << "below level 1 the code is plain";
    // The default of true makes an unset flag fail: the cell has to be marked visible explicitly,
    // not merely left alone.
    EXPECT_FALSE(cellule(c, "PDR").hidden.value_or(true));

    // Level limits: beyond the price level the prices hide, beyond the detail level the line.
    const LigneEcrite prix = celluleDecomp(kColonnes, a, masquesNiveau(2, 32, 1, true, true), o);
    EXPECT_TRUE(cellule(prix, "PDR").hidden.value_or(false));
    EXPECT_TRUE(cellule(prix, "MTBRUT").hidden.value_or(false));
    EXPECT_FALSE(cellule(prix, "QTE").hidden.value_or(true));
    EXPECT_FALSE(cellule(prix, "CODART").hidden.value_or(true));
    // Level 2 is past the detail limit of 1, which hides each cell, whatever the price limit
    // allows.
    const LigneEcrite cache = celluleDecomp(kColonnes, a, masquesNiveau(2, 1, 32, true, true), o);
    for (const auto& cell : cache.cellules)
        EXPECT_TRUE(cell.hidden.value_or(false));
    const LigneEcrite sansQte = celluleDecomp(kColonnes, a, masquesNiveau(2, 32, 32, true, false), o);
    EXPECT_TRUE(cellule(sansQte, "QTE").hidden.value_or(false));
    EXPECT_FALSE(cellule(sansQte, "PDR").hidden.value_or(true));

    // A first-level component: its code underlined, not its indent; a labour code hidden.
    a.niveau = 1;
    a.indent = QStringLiteral("   ");
    const LigneEcrite un = celluleDecomp(kColonnes, a, masquesNiveau(1, 32, 32, true, true), o);
    ASSERT_EQ(un.parties.size(), 1);
    // The start counts characters from 0, so 3 skips the indent and the length 3 covers VIS.
    EXPECT_EQ(un.parties[0].start, 3);
    EXPECT_EQ(un.parties[0].length, 3);
    EXPECT_TRUE(un.parties[0].underline.value_or(false));
    a.code = QStringLiteral("MO*SOU");
    const LigneEcrite mo = celluleDecomp(kColonnes, a, masquesNiveau(1, 32, 32, true, true), o);
    ASSERT_EQ(mo.parties.size(), 1);
    EXPECT_TRUE(mo.parties[0].hidden.value_or(false));
    EXPECT_FALSE(cellule(mo, "CODART").hidden.value_or(true)) << "the indent stays visible";
}

// A labour line: quantity 10, preparation 0.5 h and 0.1 h a piece on a section costing 30 and
// sold 45, mode V; the code cell hidden whole, one level below its article.
TEST_F(Decomposition, RoutingLineCells)
{
    OperationGamme op;
    op.section = QStringLiteral("SOU");
    op.libelle = QStringLiteral("Soudure");
    op.fournisseur = QStringLiteral("F9");
    // The hours arrive already totalled, 0.5 + 0.1 * 10 = 1.5, as celluleGamme receives no
    // quantity of pieces. The amounts follow from them: 1.5 * 45 = 67.50 gross and 1.5 * 30 =
    // 45.00 at cost.
    op.heures = 0.5 + 0.1 * 10;
    op.tauxRevient = 30;
    op.tauxBrut = 45;
    const LigneEcrite l = celluleGamme(kColonnes, op, 2, masquesNiveau(2, 32, 32, true, true));
    EXPECT_EQ(textes(l), (QStringList{"      MO*SOU", "Soudure", "1,50", "H", "30,00", "45,00", "", "", "", "67,50", "45,00",
                                      "", "", "", "F9"}));
    EXPECT_TRUE(cellule(l, "CODART").hidden.value_or(false));
    // With no hours, the quantity and the amount at cost are left blank instead of reading 0,00.
    op.heures = 0;
    op.tauxBrut = 0;
    const LigneEcrite vide = celluleGamme(kColonnes, op, 1, masquesNiveau(1, 32, 32, true, true));
    EXPECT_EQ(cellule(vide, "QTE").text, QString());
    EXPECT_EQ(cellule(vide, "MTPDR").text, QString());
    EXPECT_EQ(cellule(vide, "PDR").text, QStringLiteral("30,00")) << "the rates are typed";
}

// The sums of a sub-total: column titles add 0, empty cells nothing, commas are decimal points.
TEST_F(Decomposition, SubTotalSums)
{
    Sommes s;
    ColonnesSomme c;
    // Column numbers count from 1: 2 is Montant and 3 is Revient in the rows below.
    c.mtnet = 2;
    c.mtpdr = 3;
    // Net amounts: the title gives 0, then 1234.5 and 12.5 once the space and the percent sign are
    // passed over, 1247 in all. The last row stops at its first cell and adds nothing to either
    // sum.
    ajouteLignes(s, {{"Code", "Montant", "Revient"}, {"A", "1 234,50", ""}, {"B", "12,5 %", "3"}, {"C"}}, c);
    EXPECT_DOUBLE_EQ(s.mtnet, 1247.0);
    EXPECT_DOUBLE_EQ(s.mtpdr, 3.0);
    EXPECT_EQ(texteSomme(s, 0), QStringLiteral("1 247,00"));
    // No column was set for this sum, so it stays at zero and is written with three decimals where
    // the net amount has two.
    EXPECT_EQ(texteSomme(s, 3), QStringLiteral("0,000"));
}
