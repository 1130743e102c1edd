// The composition's table commands and sub-totals on a real (headless) word processor: a new
// table from the model row, the split, the table number, simple and titled sub-totals with their
// sums, bookmarks, refusals and placement, their separation and removal.
#include "tables_fixture.h"

#include "composition/subtotals.h"
#include "platform/office/office_env.h"
#include "services/formats.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <gtest/gtest.h>

using composition::FCOMPO;

static ::testing::Environment* const officeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

using kxtest::TablesTest;
using kxtest::texte;
using kxtest::tableau;
using kxtest::ligne;
using kxtest::montant;
using kxtest::poids;
using kxtest::kHorsTableau;
using kxtest::kSurSousTotal;
using kxtest::kTitre;

// The simple sub-total: the sums of the cursor's table in a blue one-row table that follows it,
// the column titles adding nothing, the article table unchanged, the bookmark STOT + digits.
TEST_F(TablesTest, SimpleSubTotalSumsTheCursorsTableBelowIt)
{
    const QVector<QStringList> lignes{{"Code", "Désignation", "Qté", "Montant", "Brut", "Revient", "Poids"},
                                      ligne("A1", "100", "120", "80", "1,5"),
                                      ligne("A2", "200,5", "240", "150", "2 000,25"),
                                      ligne("A3", "", "", "", "")};
    FCOMPO* c = composeText({tableau(lignes), texte("Après le tableau")});
    ASSERT_EQ(nbTables(c), 2);
    curseur(c, 2, 3, 2);
    c->InsertSTOT();
    ASSERT_EQ(nbTables(c), 3);
    EXPECT_EQ(table(c, 2).texts(), lignes) << "the article table keeps its rows";
    const QVector<QStringList> st = table(c, 3).texts();
    ASSERT_EQ(st.size(), 1);
    EXPECT_EQ(st[0], (QStringList{"*** Sous total", "", "", montant(300.5), montant(360), montant(230), poids(2001.75)}));
    const QMap<QString, int> signets = signetsSousTotal(c);
    ASSERT_EQ(signets.size(), 1);
    const QString nom = signets.firstKey();
    EXPECT_EQ(signets.first(), 3);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^STOT[0-9]+$")).match(nom).hasMatch()) << nom.toStdString();
    EXPECT_EQ(c->Doc_Compo.Bookmarks().Item(nom).Range().Text(), QStringLiteral("*** Sous total"));
    EXPECT_EQ(table(c, 3).Range().Font().ColorIndex(), word::wdBlue);
    EXPECT_EQ(table(c, 3).Range().Font().Hidden(), word::wdFalse);
    EXPECT_TRUE(selection(c).Range().InRange(table(c, 3).Range())) << "the cursor waits in the sub-total";
    EXPECT_TRUE(c->Doc_Compo.Range().Text().contains(QStringLiteral("Après le tableau")));
}

// A model table without cost or weight columns: those are neither summed nor written.
TEST_F(TablesTest, SubTotalWritesOnlyTheColumnsOfTheModel)
{
    FCOMPO* c = composeText({tableau({{"A1", "x", "1", "10", "7"}, {"A2", "y", "1", "5", "9"}})},
                            {"CODART", "LIBART", "QTE", "MTNET", "POIDS"});
    curseur(c, 2);
    c->InsertSTOT();
    ASSERT_EQ(nbTables(c), 3);
    EXPECT_EQ(table(c, 3).texts()[0], (QStringList{"*** Sous total", "", "", montant(15), ""}));
}

// Refusals: outside any table, and on a simple sub-total row for either command; a titled row
// refuses the titled command, while the simple command totals that one-row table.
TEST_F(TablesTest, SubTotalCommandsRefuseTheirPlaces)
{
    FCOMPO* c = composeText({tableau({ligne("A1", "10"), ligne("A2", "20")}), texte("Fin du texte")});
    curseurSurTexte(c, QStringLiteral("Fin du texte"));
    boxes.expectMsgBox(kHorsTableau);
    c->InsertSTOT();
    boxes.expectMsgBox(kHorsTableau);
    c->InsertSTOT_Plus();
    EXPECT_EQ(nbTables(c), 2);

    curseur(c, 2);
    c->InsertSTOT();
    ASSERT_EQ(nbTables(c), 3);
    curseur(c, 3);
    boxes.expectMsgBox(kSurSousTotal);
    c->InsertSTOT();
    boxes.expectMsgBox(kSurSousTotal);
    c->InsertSTOT_Plus();
    EXPECT_EQ(nbTables(c), 3);
    EXPECT_EQ(signetsSousTotal(c).size(), 1);

    // A titled sub-total after the simple one, then the commands on the titled row.
    curseur(c, 2);
    boxes.expectInputBox(kTitre, QStringLiteral("Lot 1"));
    c->InsertSTOT_Plus();
    ASSERT_EQ(nbTables(c), 4);
    curseur(c, 4);
    boxes.expectMsgBox(kSurSousTotal);
    c->InsertSTOT_Plus();
    EXPECT_EQ(nbTables(c), 4);
    c->InsertSTOT();
    EXPECT_EQ(nbTables(c), 5) << "the simple command totals the titled row's table";
    EXPECT_EQ(boxes.pending(), 0u);
}

// The titled sub-total needs an article table: in the totals table or in the model table it
// refuses as outside a table, asks no title and adds nothing.
TEST_F(TablesTest, TitledSubTotalRefusesOutsideTheArticleTables)
{
    FCOMPO* c = composeText({tableau({ligne("A1", "10"), ligne("A2", "20")}), texte("Totaux"),
                             tableau({{"Total brut", "", "", "30"}, {"Fin", "", "", "30"}}, QStringLiteral("SMTBRUT")),
                             texte("Fin du texte")});
    ASSERT_EQ(nbTables(c), 3);
    const QString avant = c->Doc_Compo.Range().Text();
    for (int t : {3, 1}) {
        SCOPED_TRACE(t);
        curseur(c, t);
        boxes.expectMsgBox(kHorsTableau);
        EXPECT_FALSE(c->InsertSTOT_Plus());
        EXPECT_EQ(nbTables(c), 3);
        EXPECT_TRUE(signetsSousTotal(c).isEmpty());
    }
    EXPECT_EQ(c->Doc_Compo.Range().Text(), avant);
    EXPECT_EQ(boxes.pending(), 0u);

    // In the article table it is made as before.
    curseur(c, 2);
    boxes.expectInputBox(kTitre, QStringLiteral("Lot"));
    ASSERT_TRUE(c->InsertSTOT_Plus());
    ASSERT_EQ(nbTables(c), 4);
    EXPECT_EQ(table(c, 3).texts()[0].mid(0, 4), (QStringList{"Sous-total", "Lot", "", montant(30)}));
}

// Titled sub-totals: the tables since the previous titled one (else since the model table),
// without the simple sub-total tables and the tables of another column count, the row after the
// simple sub-total that closes the cursor's table, the title in the second cell; a second one
// sums from the first; a cancelled title leaves the second cell empty; in the last table of the
// text no error is said.
TEST_F(TablesTest, TitledSubTotalsSumTheTablesSinceThePreviousOne)
{
    FCOMPO* c = composeText({tableau({ligne("A1", "100", "110", "", "1"), ligne("A2", "50")}),
                             tableau({{"X", "y", "z"}, {"1", "2", "3"}}),
                             tableau({ligne("B1", "1 000", "1 200", "900")}),
                             texte("Entre deux"),
                             tableau({ligne("C1", "7")}),
                             texte("Fin")});
    ASSERT_EQ(nbTables(c), 5);
    curseur(c, 4);
    c->InsertSTOT();   // a simple sub-total closes table 4: table 5
    ASSERT_EQ(nbTables(c), 6);
    curseur(c, 4);
    boxes.expectInputBox(kTitre, QStringLiteral("Lot charpente"));
    ASSERT_TRUE(c->InsertSTOT_Plus());
    ASSERT_EQ(nbTables(c), 7);
    const QStringList titre = table(c, 6).texts()[0];
    EXPECT_EQ(titre, (QStringList{"Sous-total", "Lot charpente", "", montant(1150), montant(1310), montant(900), poids(1)}));
    EXPECT_EQ(table(c, 5).texts()[0][0], QStringLiteral("*** Sous total")) << "the titled row follows the simple one";
    EXPECT_EQ(table(c, 6).Range().Font().Bold(), word::wdTrue);
    EXPECT_EQ(table(c, 6).Range().Font().Color(), word::wdColorRed);
    const QMap<QString, int> signets = signetsSousTotal(c);
    QString titreSigne;
    for (auto it = signets.begin(); it != signets.end(); ++it)
        if (it.value() == 6)
            titreSigne = it.key();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^STOTPLUS[0-9]+$")).match(titreSigne).hasMatch()) << titreSigne.toStdString();

    // The last table of the text, the title cancelled: only table 7 is summed.
    curseur(c, 7);
    boxes.expectInputBox(kTitre, std::nullopt);
    ASSERT_TRUE(c->InsertSTOT_Plus());
    ASSERT_EQ(nbTables(c), 8);
    EXPECT_EQ(table(c, 8).texts()[0], (QStringList{"Sous-total", "", "", montant(7), montant(0), montant(0), poids(0)}));
    EXPECT_EQ(boxes.recorded().size(), 2u) << "no error message";
    EXPECT_TRUE(c->Doc_Compo.Range().Text().contains(QStringLiteral("Fin")));
}

// A sub-total row joined to the table above is split off again; positions of the rows are
// recorded; a text without sub-totals gives 0 and no position matches.
TEST_F(TablesTest, SeparationSplitsJoinedSubTotalRowsAndRecordsThem)
{
    FCOMPO* c = composeText({tableau({ligne("A1", "10"), ligne("A2", "20"), {"*** Sous total", "", "", "30"}},
                                     QStringLiteral("STOT4321")),
                             texte("Fin")});
    ASSERT_EQ(nbTables(c), 2);
    curseur(c, 2);
    EXPECT_EQ(c->Separe_STOT(), 1);
    ASSERT_EQ(nbTables(c), 3);
    EXPECT_EQ(table(c, 2).Rows().Count(), 2);
    EXPECT_EQ(table(c, 3).Rows().Count(), 1);
    EXPECT_TRUE(FCOMPO::estTableauSousTotal(table(c, 3)));
    EXPECT_FALSE(FCOMPO::estTableauSousTotal(table(c, 2)));
    EXPECT_EQ(c->Separe_STOTPLUS(), 0);
    auto position = [&](int t) {
        curseur(c, t);
        return std::pair{selection(c).Information(word::wdFirstCharacterLineNumber).toInt(),
                         selection(c).Information(word::wdActiveEndAdjustedPageNumber).toInt()};
    };
    const auto [l3, p3] = position(3);
    EXPECT_TRUE(c->Est_Ligne_STOT(l3, p3));
    const auto [l2, p2] = position(2);
    EXPECT_FALSE(c->Est_Ligne_STOT(l2, p2));
    EXPECT_FALSE(c->Est_Ligne_STOTPLUS(l3, p3));
    EXPECT_EQ(c->Separe_STOT(), 1);
    EXPECT_EQ(nbTables(c), 3) << "a second pass splits nothing more";
    EXPECT_FALSE(composition::estSigneSousTotal(QStringLiteral("STOTPLUS12")));
    EXPECT_TRUE(composition::estSigneSousTotal(QStringLiteral("stot12")));
    EXPECT_TRUE(composition::estSigneSousTotalPlus(QStringLiteral("StotPlus7")));
}

// The removal takes the sub-total tables and the paragraph their split made, and keeps what
// follows each one: the text after it, or the next table's first row.
TEST_F(TablesTest, RemovalLeavesTheNextLineIntact)
{
    FCOMPO* c = composeText({tableau({ligne("A1", "10")}), texte("Texte après A"), tableau({ligne("B1", "20")}),
                             tableau({ligne("C1", "30")}), texte("Fin")});
    ASSERT_EQ(nbTables(c), 4);
    const QString texteInitial = c->Doc_Compo.Range().Text();
    curseur(c, 2);
    c->InsertSTOT();
    curseur(c, 4);   // B
    c->InsertSTOT();
    curseur(c, 6);   // C
    boxes.expectInputBox(kTitre, QStringLiteral("Lot"));
    c->InsertSTOT_Plus();
    ASSERT_EQ(nbTables(c), 7);
    c->Supprime_STOT();
    ASSERT_EQ(nbTables(c), 4);
    EXPECT_TRUE(signetsSousTotal(c).isEmpty());
    EXPECT_EQ(table(c, 2).texts(), (QVector<QStringList>{ligne("A1", "10")}));
    EXPECT_EQ(table(c, 3).texts(), (QVector<QStringList>{ligne("B1", "20")}));
    EXPECT_EQ(table(c, 4).texts(), (QVector<QStringList>{ligne("C1", "30")}));
    EXPECT_EQ(c->Doc_Compo.Range().Text(), texteInitial) << "nothing else goes, nothing is left";
}

// A new table: right under a table an empty paragraph comes first; between paragraphs none; the
// copy is the first row of the table after the model table, emptied, without its bookmarks; the
// user's clipboard is untouched.
TEST_F(TablesTest, NewTableOutsideATableCopiesTheRowAfterTheModel)
{
    FCOMPO* c = composeText({tableau({ligne("A1", "10"), ligne("A2", "20")}), texte("Ligne de texte"), texte("Fin")});
    QGuiApplication::clipboard()->setText(QStringLiteral("presse-papiers de l'utilisateur"));
    const int signets = c->Doc_Compo.Bookmarks().Count();

    curseurSurTexte(c, QStringLiteral("Ligne de texte"));
    ASSERT_FALSE(selection(c).Information(word::wdWithInTable).toBool());
    c->Ajout_Tableau();
    ASSERT_EQ(nbTables(c), 3);
    EXPECT_EQ(table(c, 2).texts().size(), 2) << "the table above keeps its rows";
    EXPECT_EQ(table(c, 3).texts(), (QVector<QStringList>{QStringList(QVector<QString>(7).toList())}));
    EXPECT_TRUE(selection(c).Range().InRange(table(c, 3).Range()));
    EXPECT_EQ(c->Doc_Compo.Bookmarks().Count(), signets);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("presse-papiers de l'utilisateur"));

    // Right under the new table: it stays one row, the next one is a table of its own.
    curseurSurTexte(c, QStringLiteral("Ligne de texte"));
    ASSERT_FALSE(selection(c).Information(word::wdWithInTable).toBool());
    c->Ajout_Tableau();
    ASSERT_EQ(nbTables(c), 4);
    EXPECT_EQ(table(c, 3).Rows().Count(), 1);
    EXPECT_EQ(table(c, 4).Rows().Count(), 1);
    EXPECT_TRUE(c->Doc_Compo.Range().Text().contains(QStringLiteral("Ligne de texte")));
}

// A new table inside a table: the table is left as it was, an empty row below it becomes a
// one-row table, the cursor in it.
TEST_F(TablesTest, NewTableInsideATableIsSplitOffItsEnd)
{
    FCOMPO* c = composeText({tableau({ligne("A1", "10"), ligne("A2", "20"), ligne("A3", "30")}), texte("Fin")});
    curseur(c, 2, 2, 2);
    c->Ajout_Tableau();
    ASSERT_EQ(nbTables(c), 3);
    EXPECT_EQ(table(c, 2).texts(), (QVector<QStringList>{ligne("A1", "10"), ligne("A2", "20"), ligne("A3", "30")}));
    EXPECT_EQ(table(c, 3).texts(), (QVector<QStringList>{QStringList(QVector<QString>(7).toList())}));
    EXPECT_TRUE(selection(c).Range().InRange(table(c, 3).Range()));
}

// A new table from an article table closed by its sub-totals: it comes after them (they stay
// under the lines they add up), before the next article table, empty and in the article table's
// look, the cursor in it.
TEST_F(TablesTest, NewTableGoesAfterTheSubTotalsOfTheCursorsTable)
{
    FCOMPO* c = composeText({tableau({ligne("A1", "10"), ligne("A2", "20")}), tableau({ligne("B1", "5")}), texte("Fin")});
    ASSERT_EQ(nbTables(c), 3);
    curseur(c, 2);
    c->InsertSTOT();
    curseur(c, 2);
    boxes.expectInputBox(kTitre, QStringLiteral("Lot A"));
    ASSERT_TRUE(c->InsertSTOT_Plus());
    ASSERT_EQ(nbTables(c), 5);   // A, its simple and titled sub-totals, B
    const QMap<QString, int> signets = signetsSousTotal(c);

    curseur(c, 2, 2, 2);
    c->Ajout_Tableau();
    ASSERT_EQ(nbTables(c), 6);
    EXPECT_EQ(table(c, 2).texts(), (QVector<QStringList>{ligne("A1", "10"), ligne("A2", "20")}));
    EXPECT_EQ(table(c, 3).texts()[0][0], QStringLiteral("*** Sous total"));
    EXPECT_EQ(table(c, 4).texts()[0][0], QStringLiteral("Sous-total"));
    EXPECT_EQ(table(c, 5).texts(), (QVector<QStringList>{QStringList(QVector<QString>(7).toList())}));
    EXPECT_EQ(table(c, 6).texts(), (QVector<QStringList>{ligne("B1", "5")}));
    EXPECT_EQ(signetsSousTotal(c), signets) << "the sub-totals are where they were";
    EXPECT_TRUE(selection(c).Range().InRange(table(c, 5).Range()));
    EXPECT_NE(table(c, 5).Range().Font().Color(), word::wdColorRed);
    EXPECT_NE(table(c, 5).Range().Font().Bold(), word::wdTrue);

    // From the last table, closed by a sub-total: after it, the text that follows kept.
    curseur(c, 6);
    c->InsertSTOT();
    ASSERT_EQ(nbTables(c), 7);
    curseur(c, 6);
    c->Ajout_Tableau();
    ASSERT_EQ(nbTables(c), 8);
    EXPECT_EQ(table(c, 7).texts()[0][0], QStringLiteral("*** Sous total"));
    EXPECT_EQ(table(c, 8).texts(), (QVector<QStringList>{QStringList(QVector<QString>(7).toList())}));
    EXPECT_TRUE(c->Doc_Compo.Range().Text().contains(QStringLiteral("Fin")));
}

// A text whose model table is the last table: the model row is copied without its bookmarks.
TEST_F(TablesTest, NewTableAfterALastModelTableCopiesTheModelRow)
{
    FCOMPO* c = composeText({texte("Seul texte")});
    ASSERT_EQ(nbTables(c), 1);
    const QStringList avant = c->Doc_Compo.Bookmarks().names();
    curseurSurTexte(c, QStringLiteral("Seul texte"));
    c->M_Ajout_Tab->trigger();
    ASSERT_EQ(nbTables(c), 2);
    EXPECT_EQ(c->Doc_Compo.Bookmarks().names(), avant);
    EXPECT_TRUE(c->Doc_Compo.Bookmarks().Item(QStringLiteral("CODART")).Range().InRange(table(c, 1).Range()));
    EXPECT_EQ(table(c, 2).Columns().Count(), 7);
}

// The split and the table number; the menu holds the four entries.
TEST_F(TablesTest, SplitAndTableNumber)
{
    FCOMPO* c = composeText({tableau({ligne("A1", "10"), ligne("A2", "20"), ligne("A3", "30")}), texte("Entre"),
                             tableau({ligne("B1", "1")}), texte("Fin")});
    QStringList entrees;
    for (QAction* a : c->M_TABLEAUX->actions())
        entrees << a->text();
    EXPECT_EQ(entrees, (QStringList{"Nouveau tableau", "Diviser le tableau", "Créer un sous total",
                                    "Créer un sous total étendu"}));
    curseur(c, 3);
    EXPECT_EQ(c->Num_Tableau(), 3);
    curseurSurTexte(c, QStringLiteral("Entre"));
    EXPECT_EQ(c->Num_Tableau(), 4);
    boxes.expectMsgBox(kHorsTableau);
    c->M_SplitTab->trigger();
    EXPECT_EQ(nbTables(c), 3);

    curseur(c, 2, 2);
    c->SplitTab();
    ASSERT_EQ(nbTables(c), 4);
    EXPECT_EQ(table(c, 2).texts(), (QVector<QStringList>{ligne("A1", "10")}));
    EXPECT_EQ(table(c, 3).texts(), (QVector<QStringList>{ligne("A2", "20"), ligne("A3", "30")}));
    curseur(c, 4);
    EXPECT_EQ(c->Num_Tableau(), 4);
}
