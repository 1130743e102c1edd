// The stock link over a small stock database: opened once, its parameters read, its messages.
#include "articles/G_STOCK.h"

#include "data/databases.h"
#include "data/rows.h"
#include "app/APPLIDEV.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kxtest::ScriptedDialogs;

// Opens the stock link on a temporary BRELANCO.MDB whose tables and parameter row each test shapes
// beforehand. SetUp clears the shared application and stock state before it builds the database
// and TearDown clears it again, so one test's recordsets do not reach the next. A test points the
// application state at the file, calls Ouvre_Stock, then looks in stock() and applidev() for what
// was opened and read. Message boxes are announced to ScriptedDialogs in order, before the call
// that raises them.
class StockLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        app::resetApplidev();
        articles::resetStock();
        base = data::createStockDatabase(dir.path() + "/BRELANCO.MDB");
    }
    void TearDown() override
    {
        articles::resetStock();
        app::resetApplidev();
    }
    // SetUp leaves these two fields unset, so a test that skips this call meets the link without a
    // stock database.
    void configure()
    {
        auto& a = app::applidev();
        a.Rep_Stock = dir.path() + "/";
        a.Mdb_Stock = "BRELANCO.MDB";
    }
    // Call it before Ouvre_Stock, which reads the row at the opening and not again. The decimals
    // come as a QVariant so that a test can store a null as well as a number.
    void parameters(const QVariant& decimals, bool lots)
    {
        data::addRow(*base, "TPARA",
                     {{"TPARA_NBRDEC", decimals}, {"TPARA_LABIMP1", "Affaire"}, {"TPARA_LABIMP2", "Atelier"},
                      {"TPARA_GestLots", lots}, {"TPARA_MultiEmpl", true}});
    }

    // Declared before base: members are destroyed in reverse order, so the database handle is let
    // go before the folder is removed.
    QTemporaryDir dir;
    db::DatabasePtr base;
};

TEST_F(StockLink, RefusesAtEachCallWithoutAStockDatabase)
{
    ScriptedDialogs boxes;
    // The second turn shows that the refusal is not remembered: the same message comes again.
    for (int i = 0; i < 2; ++i) {
        boxes.expectMsgBox("Cette fonction ne peut pas fonctionner sans BRELANCO");
        EXPECT_FALSE(articles::Ouvre_Stock());
    }
    EXPECT_FALSE(articles::stock().RS_Arti);
}

TEST_F(StockLink, OpensOnceAndReadsTheParametersOnce)
{
    configure();
    parameters(0, false);
    // This row goes with Gl_MultiSite being true below; DefaultsWithoutParameters adds no site and
    // finds it false.
    data::addRow(*base, "TSite", {{"TSite_Code", "S1"}});
    ScriptedDialogs boxes;
    ASSERT_TRUE(articles::Ouvre_Stock());
    const auto& s = articles::stock();
    EXPECT_TRUE(s.RS_Arti && s.RS_Fam && s.RS_FamDet && s.RS_Mvts);
    // Batches are off in the parameter row, so their table is left unopened although it exists.
    EXPECT_FALSE(s.RS_Artis);
    EXPECT_EQ(s.RS_Arti->Index(), "PrimaryKey");
    EXPECT_EQ(s.RS_Fam->Index(), "PrimaryKey");
    // A stored 0 is a real setting and must not be confused with a null or an absent row, which
    // both give 3.
    EXPECT_EQ(app::applidev().Gl_NbrDec, 0);
    EXPECT_EQ(s.Gl_LabImp1, "Affaire");
    EXPECT_EQ(s.Gl_LabImp2, "Atelier");
    EXPECT_TRUE(s.Gl_MultiEmpl);
    EXPECT_TRUE(s.Gl_MultiSite);
    EXPECT_TRUE(app::applidev().DB_Stock);

    // A second call reads nothing again.
    base->Execute("UPDATE TPARA SET TPARA_NBRDEC = 5");
    EXPECT_TRUE(articles::Ouvre_Stock());
    // Reading the row again would give 5 here.
    EXPECT_EQ(app::applidev().Gl_NbrDec, 0);
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

TEST_F(StockLink, DefaultsWithoutParameters)
{
    configure();
    ScriptedDialogs boxes;
    // Planted so that the 3 expected below can only come from the opening, not from a value left
    // in place.
    app::applidev().Gl_NbrDec = 7;
    ASSERT_TRUE(articles::Ouvre_Stock());
    const auto& s = articles::stock();
    EXPECT_EQ(app::applidev().Gl_NbrDec, 3);
    EXPECT_EQ(s.Gl_LabImp1, "");
    EXPECT_FALSE(s.Gl_GestLots);
    EXPECT_FALSE(s.Gl_MultiEmpl);
    EXPECT_FALSE(s.Gl_MultiSite);
}

TEST_F(StockLink, NullDecimalsMeanThree)
{
    configure();
    // The row exists but its decimals are null, a different path from having no row at all.
    parameters(QVariant(), false);
    ScriptedDialogs boxes;
    ASSERT_TRUE(articles::Ouvre_Stock());
    EXPECT_EQ(app::applidev().Gl_NbrDec, 3);
}

TEST_F(StockLink, BatchesWithoutTheirTableStopAfterTheOtherTablesAndLaterCallsSayOpen)
{
    configure();
    parameters(2, true);
    base->TableDefs().Delete("TARTIS");
    ScriptedDialogs boxes;
    // Two boxes come for one failure: the error text first, matched on a fragment, then the
    // sentence meant for the user.
    boxes.expectMsgBox("   err.: ").containing();
    boxes.expectMsgBox("La gestion du stock par lots est demandée,\rmais la table des lots est inaccessible !");
    EXPECT_FALSE(articles::Ouvre_Stock());
    const auto& s = articles::stock();
    // The four other tables are already open when the batch table fails. That is why the next call
    // returns true although this one returned false.
    EXPECT_TRUE(s.RS_Arti && s.RS_Fam && s.RS_FamDet && s.RS_Mvts);
    EXPECT_TRUE(articles::Ouvre_Stock());
}

TEST_F(StockLink, EachMissingTableGivesItsOwnMessageAndStopsTheOpening)
{
    struct Case {
        const char* table;
        const char* message;
    };
    const Case cases[] = {
        {"TARTI", "L'ouverture du fichier ARTICLES n'a pu se faire normalement"},
        {"TFAM", "L'ouverture du fichier des familles d'articles n'a pu se faire normalement"},
        {"TFAM_DETAIL", "L'ouverture du fichier des familles d'articles n'a pu se faire normalement"},
        {"TMVTS", "L'ouverture du fichier des mouvements de stock n'a pu se faire normalement"},
    };
    for (const Case& c : cases) {
        // SetUp ran once for the whole loop, so each case clears the shared state itself.
        articles::resetStock();
        app::resetApplidev();
        // A folder for each case keeps the table deleted in one from being missing in the next.
        QTemporaryDir own;
        auto& a = app::applidev();
        a.Rep_Stock = own.path() + "/";
        a.Mdb_Stock = "BRELANCO.MDB";
        {
            // The inner scope drops this handle before Ouvre_Stock opens the file through its own
            // path.
            auto stockBase = data::createStockDatabase(own.path() + "/BRELANCO.MDB");
            stockBase->TableDefs().Delete(c.table);
        }
        ScriptedDialogs boxes;
        boxes.expectMsgBox("   err.: ").containing();
        boxes.expectMsgBox(c.message);
        EXPECT_FALSE(articles::Ouvre_Stock()) << c.table;
        EXPECT_EQ(boxes.pending(), 0u) << c.table;
        // The link counts as open once the articles are: a later call does not try again.
        // Without the articles it tries again, and says so again.
        const bool articlesOpen = QString(c.table) != "TARTI";
        if (!articlesOpen) {
            boxes.expectMsgBox("   err.: ").containing();
            boxes.expectMsgBox(c.message);
        }
        // With TFAM missing, the first call has opened the articles before failing, so this one
        // returns true without a box. With TARTI missing it returns false after the two boxes
        // announced again above.
        EXPECT_EQ(articles::Ouvre_Stock(), articlesOpen) << c.table;
        EXPECT_EQ(boxes.pending(), 0u) << c.table;
        // The shared state outlives own, so its connection is released before the folder is
        // removed at the end of the turn.
        a.DB_Stock.reset();
        articles::resetStock();
    }
}

TEST_F(StockLink, AStockDatabaseThatCannotBeOpenedIsReported)
{
    auto& a = app::applidev();
    // This folder is never created, so the opening fails while the database made by SetUp stays
    // usable through base.
    a.Rep_Stock = dir.path() + "/absent/";
    a.Mdb_Stock = "BRELANCO.MDB";
    ScriptedDialogs boxes;
    boxes.expectMsgBox("   err.: ").containing();
    boxes.expectMsgBox("L'ouverture de la base BRELANCO n'a pu se faire normalement");
    EXPECT_FALSE(articles::Ouvre_Stock());
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(articles::stock().RS_Arti);

    // The connection opened at start-up stays in use when the new opening fails.
    a.DB_Stock = base;
    // Only the error box is expected now: with a connection already in place, the sentence about
    // BRELANCO does not follow and the call succeeds.
    boxes.expectMsgBox("   err.: ").containing();
    EXPECT_TRUE(articles::Ouvre_Stock());
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(a.DB_Stock, base);
}

TEST_F(StockLink, BatchesManagedOpenTheirTable)
{
    configure();
    parameters(3, true);
    ScriptedDialogs boxes;
    ASSERT_TRUE(articles::Ouvre_Stock());
    const auto& s = articles::stock();
    EXPECT_TRUE(s.Gl_GestLots);
    ASSERT_TRUE(s.RS_Artis);
    EXPECT_EQ(s.RS_Artis->Index(), "PrimaryKey");
    EXPECT_EQ(app::applidev().Gl_NbrDec, 3);
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

TEST_F(StockLink, MissingFamilySegmentsGiveTheFamiliesMessage)
{
    configure();
    base->TableDefs().Delete("TFAM_DETAIL");
    ScriptedDialogs boxes;
    boxes.expectMsgBox("   err.: ").containing();
    boxes.expectMsgBox("L'ouverture du fichier des familles d'articles n'a pu se faire normalement");
    EXPECT_FALSE(articles::Ouvre_Stock());
}

TEST_F(StockLink, TheBillOfMaterialsLinksOpenOnceOnTheirKeyAndAreKept)
{
    configure();
    // The links are added out of key order, CADRE before BATI.
    data::addRow(*base, "TLIEN", {{"TLIEN_PERE", "CADRE"}, {"TLIEN_VARPERE", "00"}, {"TLIEN_FILS", "TUBE"},
                                  {"TLIEN_VARFILS", "00"}, {"TLIEN_NUMORD", 1}, {"TLIEN_QTEUNI", 4.0}});
    data::addRow(*base, "TLIEN", {{"TLIEN_PERE", "BATI"}, {"TLIEN_VARPERE", "00"}, {"TLIEN_FILS", "CADRE"},
                                  {"TLIEN_VARFILS", "00"}, {"TLIEN_NUMORD", 1}, {"TLIEN_QTEUNI", 2.0}});
    ScriptedDialogs boxes;
    // Nothing to open them on before the stock link is open.
    EXPECT_FALSE(articles::RS_Lien());
    ASSERT_TRUE(articles::Ouvre_Stock());
    const db::RecordsetPtr links = articles::RS_Lien();
    ASSERT_TRUE(links);
    EXPECT_EQ(links->Index(), "PrimaryKey");
    // One value is given for the leading part of the key. BATI sorts before C and CADRE after it,
    // so the seek lands on the link from CADRE to TUBE.
    links->Seek(">=", {"C"});
    ASSERT_FALSE(links->NoMatch());
    EXPECT_EQ(links->value("TLIEN_PERE").toString(), "CADRE");
    EXPECT_EQ(links->value("TLIEN_FILS").toString(), "TUBE");
    // Kept: the next caller gets the same recordset, where the first left it.
    EXPECT_EQ(articles::RS_Lien(), links);
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

TEST_F(StockLink, MissingBillOfMaterialsLinksAreReportedAndTriedAgainLater)
{
    configure();
    base->TableDefs().Delete("TLIEN");
    ScriptedDialogs boxes;
    // The link opens without TLIEN, because that table is opened only when RS_Lien asks for it.
    ASSERT_TRUE(articles::Ouvre_Stock());
    boxes.expectMsgBox("   err.: ").containing();
    EXPECT_FALSE(articles::RS_Lien());
    EXPECT_EQ(boxes.pending(), 0u);
    // A failed opening is not kept, so the second request tries again and raises its box again.
    boxes.expectMsgBox("   err.: ").containing();
    EXPECT_FALSE(articles::RS_Lien());
    EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace
