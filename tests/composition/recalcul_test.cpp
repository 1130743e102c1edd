// The totalisation on small quote texts made through the office link: the collection and its
// re-pricing, the rows and sub-totals written back, the total bookmarks, the VAT, the second
// currency, the splits, the messages, and a second run that changes nothing.
#include "recalcul_fixture.h"

#include "data/names.h"
#include "platform/office/office_env.h"
#include "platform/ui/app.h"
#include "services/formats.h"

#include <gtest/gtest.h>

#include <functional>

using composition::FinRecalcul;
using composition::Recalcul;
using kxtest::Ligne;
using kxtest::RecalculTest;

static ::testing::Environment* const officeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

namespace {

const QString B = QStringLiteral(" ");

// A stock article, a tariff line, a labour line, a decomposition line, an empty row and a code
// found nowhere.
QVector<Ligne> lignesMelangees()
{
    return {
        {{"CODART", "A1"}, {"LIBART", "Vis"}, {"QTE", "3"}, {"UNITE", "pce"}, {"PUBRUT", "19,99"}, {"PCREM", "10"}},
        {{"CODART", "R-100"}, {"LIBART", "Marteau"}, {"QTE", "1"}, {"UNITE", "U"}, {"PUBRUT", "25,00"}, {"CODFOURN", "ACME"}},
        {{"CODART", "MO*12"}, {"LIBART", "Soudure"}, {"QTE", "2"}, {"UNITE", "H"}, {"PUBRUT", "40,00"}},
        {{"CODART", "   A1"}, {"LIBART", "Vis du kit"}, {"QTE", "1"}, {"PUBRUT", "5,00"}, {"PCREM", "50"}},
        {},
        {{"CODART", "XYZ"}, {"LIBART", "Texte libre"}, {"QTE", "1"}, {"PUBRUT", "3,00"}},
    };
}

}  // namespace

// Every row's cells and every total bookmark of a quote of stock, tariff, labour, decomposition,
// empty and unknown lines, with its VAT column.
TEST_F(RecalculTest, QuoteOfEveryKindOfLineIsTotalled)
{
    texte({lignesMelangees()});
    Recalcul run(entree());
    ASSERT_EQ(run.lance(), FinRecalcul::Complet);
    EXPECT_EQ(ui::mousePointer(), ui::vbDefault);

    struct Attendu {
        int ligne;
        const char* code;
        QString texte;
    };
    const Attendu cellules[] = {
        // The stock article: its cost price from PMP and overheads, the cell's gross price,
        // 10 % discount on 19.99 x 3, its weight.
        {1, "PDR", "12,00"}, {1, "PUBRUT", "19,99"}, {1, "PCREM", "10,00"}, {1, "PUNET", "17,99"},
        {1, "MTBRUT", "59,97"}, {1, "MTNET", "53,97"}, {1, "MTREM", "6,00"}, {1, "MTPDR", "36,00"},
        {1, "POIDS", "1,500"}, {1, "POIDSTOT", "4,500"}, {1, "UNITE", "pce"}, {1, "QTE", "3"},
        // The tariff line: its cost price from the supplier's tariff, its gross price from the cell.
        {2, "PDR", "8,00"}, {2, "PUBRUT", "25,00"}, {2, "PCREM", B}, {2, "MTNET", "25,00"}, {2, "MTPDR", "8,00"},
        {2, "POIDS", B}, {2, "CODFOURN", "ACME"},
        // The labour line: the section's cost rate.
        {3, "PDR", "30,00"}, {3, "MTBRUT", "80,00"}, {3, "MTNET", "80,00"}, {3, "MTPDR", "60,00"},
        // The decomposition line: its prices and gross amount only.
        {4, "PDR", "12,00"}, {4, "PUBRUT", "5,00"}, {4, "MTBRUT", "5,00"}, {4, "PCREM", B}, {4, "PUNET", B},
        {4, "MTNET", B}, {4, "MTPDR", B}, {4, "MTREM", B}, {4, "POIDS", B}, {4, "POIDSTOT", B},
        // The empty row: a single blank in every price, amount and weight cell.
        {5, "PDR", B}, {5, "PUBRUT", B}, {5, "PCREM", B}, {5, "PUNET", B}, {5, "MTNET", B}, {5, "MTBRUT", B},
        {5, "MTPDR", B}, {5, "MTREM", B}, {5, "POIDS", B}, {5, "POIDSTOT", B},
        // The code found nowhere keeps the prices of its cells.
        {6, "PDR", "0,00"}, {6, "PUBRUT", "3,00"}, {6, "MTNET", "3,00"}, {6, "LIBART", "Texte libre"},
    };
    for (const Attendu& a : cellules)
        EXPECT_EQ(cellule(3, a.ligne, QLatin1String(a.code)), a.texte) << "line " << a.ligne << " " << a.code;

    const std::pair<const char*, QString> totaux[] = {
        {"SMTBRUT", "167,97"}, {"SMTREM", "6,00"},   {"SMTNET", "161,97"}, {"STXTVA1", "20,00"},
        {"SMTTVA1", "32,39"},  {"STXTVA2", B},       {"SMTTVA2", B},       {"STXTVA", ""},
        {"SMTTVA", "32,39"},   {"STTC", "194,36"},   {"DEVISE", ""},       {"SPDRMAT", "56,00"},
        {"SPDRMO", "60,00"},   {"SPDRTOT", "116,00"}, {"SMARGE", "45,97"}, {"SPCMARGE", "39,63"},
        {"SPOIDS", "4,500"},   {"PCPLUS", "0"},      {"MTPLUS", "0,00"},   {"SMTNETPLUS", "161,97"},
    };
    for (const auto& [nom, valeur] : totaux)
        EXPECT_EQ(signet(QLatin1String(nom)), valeur) << nom;
    EXPECT_DOUBLE_EQ(run.totaux.heures, 2);
    EXPECT_TRUE(run.etat.Fl_NonRef);
    EXPECT_FALSE(app.ActiveWindow().ActivePane().View().ShowAll()) << "hidden text is shown only while the run reads";

    // The work table holds one record per row, in document order.
    const auto lignes = composition::travail::toutes(*loc);
    ASSERT_EQ(lignes.size(), 6);
    EXPECT_EQ(lignes[0].type, QStringLiteral("A"));
    EXPECT_EQ(lignes[0].unite, QStringLiteral("U"));
    EXPECT_EQ(lignes[1].type, QString());
    EXPECT_EQ(lignes[2].type, QStringLiteral("M"));
    EXPECT_EQ(lignes[3].niveau, 1);
    EXPECT_EQ(lignes[3].codart, QStringLiteral("A1"));
    EXPECT_EQ(lignes[5].txtva, QStringLiteral("20"));
    for (const auto& l : lignes)
        EXPECT_EQ(l.numtab, 3);
}

// A second "Totalisation" on the text the first one left: no further split, the same figures.
TEST_F(RecalculTest, SecondRunChangesNothing)
{
    QVector<Ligne> lignes = lignesMelangees();
    lignes.append(Ligne{{"STOT", "STOT1"}});
    texte({lignes, {{{"CODART", "A1"}, {"QTE", "1"}, {"PUBRUT", "2,00"}}}});
    ASSERT_EQ(Recalcul(entree()).lance(), FinRecalcul::Complet);
    const int tables = doc.Tables().Count();
    QVector<QVector<QStringList>> avant;
    for (int n = 1; n <= tables; ++n)
        avant << tableau(n);
    QStringList signets;
    for (const QString& s : kxtest::signetsDuTotal())
        signets << signet(s);

    ASSERT_EQ(Recalcul(entree()).lance(), FinRecalcul::Complet);
    ASSERT_EQ(doc.Tables().Count(), tables);
    for (int n = 1; n <= tables; ++n)
        EXPECT_EQ(tableau(n), avant[n - 1]) << "table " << n;
    for (int i = 0; i < signets.size(); ++i)
        EXPECT_EQ(signet(kxtest::signetsDuTotal()[i]), signets[i]) << kxtest::signetsDuTotal()[i].toStdString();
}

// Simple and titled sub-total rows, split off their tables by the run: a simple one receives the
// sums of the table just above it, a titled one those of every table since the previous titled
// one; the split just above the totals leaves the last article table an article table.
TEST_F(RecalculTest, SubtotalsSumTheTablesAboveThem)
{
    texte({
        {{{"CODART", "A1"}, {"QTE", "2"}, {"PUBRUT", "10,00"}}, {{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "5,00"}},
         {{"STOT", "STOT1"}}},
        {{{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "7,00"}}},
        {{{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "4,00"}}, {{"STOT", "STOT2"}}},
        {{{"STOT", "STOTPLUS1"}}},
        {{{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "1,00"}}, {{"STOT", "STOTPLUS2"}}},
    });
    ASSERT_EQ(doc.Tables().Count(), 8);
    Recalcul run(entree());
    ASSERT_EQ(run.lance(), FinRecalcul::Complet);
    // Titles, header, [a b], STOT1, [c], [d], STOT2, STOTPLUS1, [e], STOTPLUS2, totals.
    ASSERT_EQ(doc.Tables().Count(), 11);
    EXPECT_EQ(run.etat.Num_TabTotaux, 11);
    EXPECT_EQ(run.etat.Num_TabAvant, 10);
    EXPECT_EQ(run.etat.Nb_STOT, 2);
    EXPECT_EQ(run.etat.Nb_STOTPLUS, 2);
    struct Attendu {
        int table;
        QString net, brut, pdr, poids;
    };
    const Attendu sommes[] = {
        {4, "25,00", "25,00", "24,00", "3,000"},    // STOT1: a and b
        {7, "4,00", "4,00", "0,00", "0,000"},       // STOT2: d only
        {8, "36,00", "36,00", "24,00", "3,000"},    // STOTPLUS1: a to d
        {10, "1,00", "1,00", "0,00", "0,000"},      // STOTPLUS2: e, from 0 again
    };
    for (const Attendu& s : sommes) {
        EXPECT_EQ(cellule(s.table, 1, "MTNET"), s.net) << "table " << s.table;
        EXPECT_EQ(cellule(s.table, 1, "MTBRUT"), s.brut) << "table " << s.table;
        EXPECT_EQ(cellule(s.table, 1, "MTPDR"), s.pdr) << "table " << s.table;
        EXPECT_EQ(cellule(s.table, 1, "POIDSTOT"), s.poids) << "table " << s.table;
        EXPECT_EQ(cellule(s.table, 1, "CODART"), QStringLiteral("*** Sous total")) << "table " << s.table;
    }
    EXPECT_EQ(cellule(9, 1, "MTNET"), QStringLiteral("1,00")) << "the last article table is written";
    EXPECT_EQ(signet(QStringLiteral("SMTNET")), QStringLiteral("37,00"));
    // The sub-total bookmarks stay in their rows.
    for (const char* s : {"STOT1", "STOT2", "STOTPLUS1", "STOTPLUS2"})
        EXPECT_TRUE(doc.Bookmarks().Exists(QLatin1String(s))) << s;
}

// The rows under the header row become a table of their own, which the run collects; a header
// table of one row is left as it is.
TEST_F(RecalculTest, HeaderRowsAreSplitOffAndCollected)
{
    texte({});
    word::Table entete = doc.Tables().Item(2);
    entete.writeRow(cellules({{"CODART", "XYZ"}, {"QTE", "2"}, {"PUBRUT", "3,00"}}));
    entete.writeRow(cellules({{"CODART", "A1"}, {"QTE", "1"}, {"PUBRUT", "1,00"}}));
    ASSERT_EQ(doc.Tables().Count(), 3);
    Recalcul run(entree());
    ASSERT_EQ(run.lance(), FinRecalcul::Complet);
    ASSERT_EQ(doc.Tables().Count(), 4);
    EXPECT_EQ(doc.Tables().Item(2).Rows().Count(), 1);
    EXPECT_EQ(run.etat.Num_TabEntete, 2);
    EXPECT_EQ(cellule(3, 1, "MTNET"), QStringLiteral("6,00"));
    EXPECT_EQ(cellule(3, 2, "PDR"), QStringLiteral("12,00"));
    EXPECT_EQ(signet(QStringLiteral("SMTNET")), QStringLiteral("7,00"));
    EXPECT_EQ(Recalcul(entree()).lance(), FinRecalcul::Complet);
    EXPECT_EQ(doc.Tables().Count(), 4);
}

// A model's composition asks first: No leaves the text and the work table as they were; Yes runs
// with the default VAT rate on every line, whatever its VAT cell holds.
TEST_F(RecalculTest, ModelModeAsksFirst)
{
    const QString question = QStringLiteral("Cette fonction n'est pas active par défaut pour la composition des modèles de devis ...\r\n"
                                            "Appliquer quand même cette fonction pour la composition du modèle ??");
    texte({{{{"CODART", "XYZ"}, {"QTE", "2"}, {"PUBRUT", "10,00"}, {"TXTVA", "20"}}}});
    composition::LigneTravail ancienne;
    ancienne.codart = QStringLiteral("ANCIEN");
    composition::travail::ajoute(*composition::travail::ouvre(*loc), ancienne);
    auto e = entree();
    e.depuisDossier = false;
    const auto avant = tableau(3);

    boxes->expectMsgBox(question, ui::vbNo);
    EXPECT_EQ(Recalcul(e).lance(), FinRecalcul::Refuse);
    EXPECT_EQ(tableau(3), avant);
    EXPECT_EQ(signet(QStringLiteral("SMTNET")), QString());
    ASSERT_EQ(composition::travail::toutes(*loc).size(), 1);
    EXPECT_EQ(ui::mousePointer(), ui::vbDefault);

    boxes->expectMsgBox(question, ui::vbYes);
    Recalcul run(e);
    EXPECT_EQ(run.lance(), FinRecalcul::Complet);
    EXPECT_EQ(signet(QStringLiteral("SMTNET")), QStringLiteral("20,00"));
    EXPECT_EQ(signet(QStringLiteral("STXTVA1")), QStringLiteral("5,50"));
    EXPECT_EQ(signet(QStringLiteral("SMTTVA")), QStringLiteral("1,10"));
    EXPECT_EQ(composition::travail::toutes(*loc).value(0).txtva, QStringLiteral("5,5"));
}

// Each misplaced or missing column bookmark stops the run with its message, before anything is
// written; the hidden text goes back out of view.
TEST_F(RecalculTest, ColumnBookmarkMessages)
{
    struct Cas {
        const char* nom;
        bool codartHors, libartHors, sansCodart, sansLibart;
        QString message;
    };
    const Cas cas[] = {
        {"CODART outside a table", true, false, false, false, "Le signet CODART n'est pas dans un tableau!"},
        {"LIBART outside a table", false, true, true, false, "Le signet LIBART n'est pas dans un tableau!"},
        {"neither", false, false, true, true,
         "Les signets des tableaux n'ont pu être repérés, le recalcul ne peut pas s'effectuer"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        texte({{{{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "1,00"}}}});
        auto sel = app.Selection();
        auto horsTableau = [&](const char* nom) {
            doc.Bookmarks()(QLatin1String(nom)).Delete();
            sel.EndKey(word::wdStory);
            sel.TypeParagraph();
            sel.TypeText(QStringLiteral("x"));
            doc.Bookmarks().Add(QLatin1String(nom));
        };
        if (c.sansCodart)
            doc.Bookmarks()(QStringLiteral("CODART")).Delete();
        if (c.sansLibart)
            doc.Bookmarks()(QStringLiteral("LIBART")).Delete();
        if (c.codartHors)
            horsTableau("CODART");
        if (c.libartHors)
            horsTableau("LIBART");
        const auto avant = tableau(3);
        boxes->expectMsgBox(c.message);
        EXPECT_EQ(Recalcul(entree()).lance(), FinRecalcul::Signets);
        EXPECT_EQ(tableau(3), avant);
        EXPECT_EQ(signet(QStringLiteral("SMTNET")), QString());
        EXPECT_EQ(ui::mousePointer(), ui::vbDefault);
        EXPECT_FALSE(app.ActiveWindow().ActivePane().View().ShowAll());
        doc.Close(word::wdDoNotSaveChanges);
    }
}

// The column bookmark over a paragraph of text, the first, one between the tables or the last one
// after the totals, laid over the whole paragraph: the run stops with the message and writes
// nothing.
TEST_F(RecalculTest, AColumnBookmarkOverAParagraphStopsTheRunWhereverItLies)
{
    struct Cas {
        const char* nom;
        std::function<void(word::Selection&)> place;
    };
    const Cas cas[] = {
        {"first paragraph", [](word::Selection& sel) { sel.HomeKey(word::wdStory); sel.EndKey(word::wdLine, word::wdExtend); }},
        {"between the tables", [this](word::Selection& sel) {
             word::Table t = doc.Tables().Item(3);
             t.Cell(t.Rows().Count(), 1).Select();
             sel.EndKey(word::wdRow);
             sel.Collapse(word::wdCollapseEnd);
             sel.MoveRight(word::wdCharacter, 1);
             sel.TypeText(QStringLiteral("Texte entre les tableaux"));
             sel.HomeKey(word::wdLine, word::wdExtend);
         }},
        {"last paragraph", [](word::Selection& sel) { sel.EndKey(word::wdStory); sel.HomeKey(word::wdLine, word::wdExtend); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        texte({{{{"CODART", "A1"}, {"LIBART", "Vis"}, {"QTE", "3"}, {"PUBRUT", "19,99"}}}});
        auto sel = app.Selection();
        doc.Bookmarks()(QStringLiteral("CODART")).Delete();
        c.place(sel);
        ASSERT_FALSE(sel.Information(word::wdWithInTable).toBool());
        doc.Bookmarks().Add(QStringLiteral("LIBART"));
        const auto avant = tableau(3);
        boxes->expectMsgBox(QStringLiteral("Le signet LIBART n'est pas dans un tableau!"));
        EXPECT_EQ(Recalcul(entree()).lance(), FinRecalcul::Signets);
        EXPECT_EQ(boxes->pending(), 0u);
        EXPECT_EQ(tableau(3), avant);
        EXPECT_EQ(signet(QStringLiteral("SMTNET")), QString());
        doc.Close(word::wdDoNotSaveChanges);
    }
}

// A table that passes every test without its lines in the work table, or with more lines than
// rows: one message, and no total is written.
TEST_F(RecalculTest, StructureFailureStopsTheRun)
{
    const QString message = QStringLiteral("Structure en tableaux incorrecte - Le recalcul ne peut aboutir");
    struct Cas {
        const char* nom;
        std::function<void(db::Database&)> change;
    };
    const Cas cas[] = {
        {"a table without records", [](db::Database& loc) { loc.Execute(QStringLiteral("delete from TMP_TABLEAU where TMP_Numtab = 4")); }},
        {"more records than rows",
         [](db::Database& loc) {
             composition::LigneTravail l;
             l.numtab = 4;
             l.codart = QStringLiteral("EN TROP");
             composition::travail::ajoute(*composition::travail::ouvre(loc), l);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        texte({{{{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "1,00"}}}, {{{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "2,00"}}}});
        Recalcul run(entree());
        run.articlesFabriques = [&](Recalcul& r) { c.change(*r.entree().loc); };
        boxes->expectMsgBox(message);
        EXPECT_EQ(run.lance(), FinRecalcul::Structure);
        EXPECT_EQ(cellule(3, 1, "MTNET"), QStringLiteral("1,00")) << "the table before stays written";
        EXPECT_EQ(signet(QStringLiteral("SMTNET")), QString());
        EXPECT_EQ(ui::mousePointer(), ui::vbDefault);
        doc.Close(word::wdDoNotSaveChanges);
    }
}

// The gross unit price (and the cost price) a line gets by tariff mode and adjustment mode.
TEST_F(RecalculTest, RepricingByTariffMode)
{
    const QString nonRef = QStringLiteral("Les articles non référencés n'ont pu être traités, \r") + QStringLiteral("leur prix de base étant inconnu !");
    struct Cas {
        const char* nom;
        int mode, tarMat, tarMO;
        Ligne ligne;
        QString pubrut, pdr;
        QStringList messages;
    };
    const Cas cas[] = {
        {"cost tariff fills the cost price", 0, 0, 0, {{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "12,50"}}, "12,50", "12,50", {}},
        {"cost tariff fills the gross price", 0, 0, 0, {{"CODART", "XYZ"}, {"QTE", "1"}, {"PDR", "8,00"}}, "8,00", "8,00", {}},
        {"sale tariff keeps the cell", 0, 1, 0, {{"CODART", "A1"}, {"QTE", "1"}, {"PUBRUT", "19,99"}}, "19,99", "12,00", {}},
        {"tariff line of the supplier", 0, 1, 0, {{"CODART", "R-100"}, {"QTE", "1"}, {"CODFOURN", "BETA"}}, "0,00", "99,00", {}},
        {"tariff line keeps the cell's cost", 0, 1, 0, {{"CODART", "R-100"}, {"QTE", "1"}, {"PDR", "7,00"}, {"CODFOURN", "ACME"}}, "0,00", "7,00", {}},
        {"base prices, sale price 1", 4, 1, 0, {{"CODART", "A1"}, {"QTE", "1"}, {"PUBRUT", "19,99"}}, "15,00", "12,00", {}},
        {"base prices, sale price 2", 4, 2, 0, {{"CODART", "A1"}, {"QTE", "1"}, {"PUBRUT", "19,99"}}, "14,00", "12,00", {}},
        {"base prices, cost price", 4, 0, 0, {{"CODART", "A1"}, {"QTE", "1"}, {"PUBRUT", "19,99"}}, "12,00", "12,00", {}},
        {"base prices, tariff line", 4, 1, 0, {{"CODART", "R-100"}, {"QTE", "1"}, {"CODFOURN", "ACME"}}, "20,00", "8,00", {nonRef}},
        {"base prices, made article kept", 4, 1, 0, {{"CODART", "F1"}, {"QTE", "1"}, {"PUBRUT", "50,00"}}, "50,00", "0,00", {}},
        {"base prices, labour at cost", 4, 1, 0, {{"CODART", "MO*12"}, {"QTE", "1"}, {"PUBRUT", "50,00"}}, "30,00", "30,00", {}},
        {"base prices, labour at sale", 4, 1, 1, {{"CODART", "MO*12"}, {"QTE", "1"}, {"PUBRUT", "50,00"}}, "45,00", "30,00", {}},
        {"base prices, lost section", 4, 1, 1, {{"CODART", "MO*99"}, {"QTE", "1"}, {"PUBRUT", "50,00"}, {"PDR", "3,00"}}, "0,00", "3,00",
         {QStringLiteral("Attention la section 99 n'existe plus ! ")}},
        {"small letters are no labour", 0, 1, 0, {{"CODART", "mo*12"}, {"QTE", "1"}, {"PUBRUT", "50,00"}}, "50,00", "0,00", {}},
        {"cost prices", 2, 1, 0, {{"CODART", "A1"}, {"QTE", "1"}, {"PUBRUT", "19,99"}}, "12,00", "12,00", {}},
        {"cost prices, unknown code", 2, 1, 0, {{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "19,99"}}, "19,99", "19,99", {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        texte({{c.ligne}});
        auto e = entree();
        e.modeAjust = c.mode;
        e.tarMat = c.tarMat;
        e.tarMO = c.tarMO;
        for (const QString& m : c.messages)
            boxes->expectMsgBox(m);
        EXPECT_EQ(Recalcul(e).lance(), FinRecalcul::Complet);
        EXPECT_EQ(cellule(3, 1, "PUBRUT"), c.pubrut);
        EXPECT_EQ(cellule(3, 1, "PDR"), c.pdr);
        doc.Close(word::wdDoNotSaveChanges);
    }
}

// In cost-price mode on a text without cost columns, unreferenced lines are reported.
TEST_F(RecalculTest, UnreferencedLinesWithoutCostColumns)
{
    colonnes = QStringList{"CODART", "LIBART", "QTE", "PUBRUT", "MTNET"};
    texte({{{{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "5,00"}}, {{"CODART", "A1"}, {"QTE", "1"}, {"PUBRUT", "5,00"}}}});
    auto e = entree();
    e.modeAjust = composition::AjustPrixRevient;
    boxes->expectMsgBox(QStringLiteral("Les articles non référencés n'ont pu être traités, \rleur prix de revient étant inconnu !"));
    Recalcul run(e);
    EXPECT_EQ(run.lance(), FinRecalcul::Complet);
    EXPECT_TRUE(run.etat.Fl_SansPDR);
    EXPECT_TRUE(run.etat.Fl_NonRef) << "any unreferenced coded row, not only the last";
    EXPECT_EQ(cellule(3, 2, "PUBRUT"), QStringLiteral("12,00"));
}

// The VAT bookmarks: with a VAT column the first two rates in their pairs and every rate in the
// total; without it the dossier's rate, or the default rate for a model; only the lines counted in
// the net total carry VAT.
TEST_F(RecalculTest, VatRates)
{
    auto ligne = [](const char* prix, const char* taux, const char* code = "XYZ") {
        return Ligne{{"CODART", code}, {"QTE", "1"}, {"PUBRUT", prix}, {"TXTVA", taux}};
    };
    {
        SCOPED_TRACE("two rates");
        texte({{ligne("100,00", "20"), ligne("10,00", "5,5"), ligne("50,00", "")}});
        EXPECT_EQ(Recalcul(entree()).lance(), FinRecalcul::Complet);
        EXPECT_EQ(signet(QStringLiteral("STXTVA1")), QStringLiteral("20,00"));
        EXPECT_EQ(signet(QStringLiteral("SMTTVA1")), QStringLiteral("30,00")) << "the empty cell takes the dossier's rate";
        EXPECT_EQ(signet(QStringLiteral("STXTVA2")), QStringLiteral("5,50"));
        EXPECT_EQ(signet(QStringLiteral("SMTTVA2")), QStringLiteral("0,55"));
        EXPECT_EQ(signet(QStringLiteral("SMTTVA")), QStringLiteral("30,55"));
        EXPECT_EQ(signet(QStringLiteral("STXTVA")), QString());
        EXPECT_EQ(signet(QStringLiteral("STTC")), QStringLiteral("190,55"));
        doc.Close(word::wdDoNotSaveChanges);
    }
    {
        SCOPED_TRACE("six rates, a decomposition line and a table after the totals");
        QVector<Ligne> lignes;
        for (int t = 1; t <= 6; ++t)
            lignes << Ligne{{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "100,00"}, {"TXTVA", QString::number(t)}};
        lignes << ligne("100,00", "7", "   XYZ");
        texte({lignes});
        tableauArticles({ligne("100,00", "8")});
        Recalcul run(entree());
        EXPECT_EQ(run.lance(), FinRecalcul::Complet);
        EXPECT_EQ(signet(QStringLiteral("SMTTVA")), QStringLiteral("21,00"));
        EXPECT_EQ(signet(QStringLiteral("SMTNET")), QStringLiteral("600,00"));
        EXPECT_TRUE(run.etat.Fl_TabApresTotaux);
        EXPECT_EQ(cellule(5, 1, "MTNET"), QStringLiteral("100,00")) << "the option after the totals is written";
        doc.Close(word::wdDoNotSaveChanges);
    }
    colonnes.removeAll(QStringLiteral("TXTVA"));
    struct Cas {
        const char* nom;
        bool dossier;
        QString taux, stxtva, smttva, sttc;
    };
    const Cas cas[] = {
        {"the dossier's rate", true, "19,6", "19,60", "19,60", "119,60"},
        {"a model's default rate", false, "19,6", "5,50", "5,50", "105,50"},
        {"an empty dossier rate", true, "", "0,00", "0,00", "100,00"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        texte({{{{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "100,00"}}}});
        auto e = entree();
        e.depuisDossier = c.dossier;
        e.tauxDossier = c.taux;
        if (!c.dossier)
            boxes->expectMsgBox(QStringLiteral("Appliquer quand même"), ui::vbYes).containing();
        EXPECT_EQ(Recalcul(e).lance(), FinRecalcul::Complet);
        EXPECT_EQ(signet(QStringLiteral("STXTVA")), c.stxtva);
        EXPECT_EQ(signet(QStringLiteral("SMTTVA")), c.smttva);
        EXPECT_EQ(signet(QStringLiteral("STTC")), c.sttc);
        EXPECT_EQ(signet(QStringLiteral("STXTVA1")), QString());
        doc.Close(word::wdDoNotSaveChanges);
    }
}

// A rate that is not a number stops the run once: nothing computed after it is written.
TEST_F(RecalculTest, RateThatIsNotANumberStopsTheRun)
{
    struct Cas {
        const char* nom;
        QString cellule, dossier;
    };
    const Cas cas[] = {{"a VAT cell", "vingt", "20"}, {"the dossier's rate", "", "vingt"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        texte({{{{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "100,00"}, {"TXTVA", c.cellule}}}});
        auto e = entree();
        e.tauxDossier = c.dossier;
        boxes->expectMsgBox(QStringLiteral("Proc. recalcul : ")).containing();
        EXPECT_EQ(Recalcul(e).lance(), FinRecalcul::Erreur);
        EXPECT_EQ(signet(QStringLiteral("SMTNET")), QString());
        EXPECT_EQ(signet(QStringLiteral("SMTTVA")), QString());
        EXPECT_EQ(ui::mousePointer(), ui::vbDefault);
        EXPECT_FALSE(app.ActiveWindow().ActivePane().View().ShowAll());
        doc.Close(word::wdDoNotSaveChanges);
    }
}

// The second currency follows the total including VAT, with its label.
TEST_F(RecalculTest, SecondCurrency)
{
    texte({{{{"CODART", "XYZ"}, {"QTE", "1"}, {"PUBRUT", "100,00"}}}});
    auto e = entree();
    e.coefDev = 6.55957;
    e.libDev2 = QStringLiteral("FRF");
    EXPECT_EQ(Recalcul(e).lance(), FinRecalcul::Complet);
    EXPECT_EQ(signet(QStringLiteral("STTC")), QStringLiteral("120,00"));
    EXPECT_EQ(signet(QStringLiteral("DEVISE")), QStringLiteral("787,15 FRF"));
}

// The rounding checks of the discount and the forced amount, on the sums a run hands the totals.
TEST_F(RecalculTest, RoundingChecksOfTheTotals)
{
    struct Cas {
        const char* nom;
        int mode;
        double brut, net, remise, force;
        QString smtbrut, smtnet, message;
        bool ecart;
    };
    const Cas cas[] = {
        {"net below gross without discount", 0, 100, 99.98, 0, 0, "99,98", "99,98", "", false},
        {"discount gap too large", 0, 100, 85, 15.01, 0, "100,00", "85,00",
         "Vérifiez votre remise, un écart d'arrondi est intervenu dans le calcul", false},
        {"gap without discount", 0, 100, 99.8, 0, 0, "100,00", "99,80", "Vérifiez votre calcul, un problème d'arrondi a pu se produire", false},
        {"small discount gap", 0, 10, 9.7, 0.31, 0, "10,01", "9,70", "", false},
        {"forced amount within 0.10", 3, 999.95, 999.95, 0, 1000, "1 000,00", "1 000,00", "", false},
        {"forced amount out of reach", 3, 999.85, 999.85, 0, 1000, "999,85", "999,85", "", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        texte({});
        auto e = entree();
        e.modeAjust = c.mode;
        Recalcul run(e);
        run.etat.Tot_Brut = c.brut;
        run.etat.Mt_Total = c.net;
        run.etat.Tot_Rem = c.remise;
        run.etat.Mt_Force = c.force;
        if (!c.message.isEmpty())
            boxes->expectMsgBox(c.message);
        run.totalisation();
        EXPECT_EQ(signet(QStringLiteral("SMTBRUT")), c.smtbrut);
        EXPECT_EQ(signet(QStringLiteral("SMTNET")), c.smtnet);
        EXPECT_EQ(run.totaux.ecartForce, c.ecart);
        EXPECT_EQ(signet(QStringLiteral("SPCMARGE")), QString()) << "no cost: the margin rate is left";
        doc.Close(word::wdDoNotSaveChanges);
    }
}
