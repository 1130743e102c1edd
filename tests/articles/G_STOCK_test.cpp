// The stock link over a small stock database: opened once, its parameters read, its messages.
#include "articles/G_STOCK.h"

#include "data/databases.h"
#include "data/rows.h"
#include "startup/APPLIDEV.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kxtest::ScriptedDialogs;

class StockLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        startup::resetApplidev();
        articles::resetStock();
        base = data::createStockDatabase(dir.path() + "/BRELANCO.MDB");
    }
    void TearDown() override
    {
        articles::resetStock();
        startup::resetApplidev();
    }
    void configure()
    {
        auto& a = startup::applidev();
        a.Rep_Stock = dir.path() + "/";
        a.Mdb_Stock = "BRELANCO.MDB";
    }
    void parameters(const QVariant& decimals, bool lots)
    {
        data::addRow(*base, "TPARA",
                     {{"TPARA_NBRDEC", decimals}, {"TPARA_LABIMP1", "Affaire"}, {"TPARA_LABIMP2", "Atelier"},
                      {"TPARA_GestLots", lots}, {"TPARA_MultiEmpl", true}});
    }

    QTemporaryDir dir;
    db::DatabasePtr base;
};

TEST_F(StockLink, RefusesAtEachCallWithoutAStockDatabase)
{
    ScriptedDialogs boxes;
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
    data::addRow(*base, "TSite", {{"TSite_Code", "S1"}});
    ScriptedDialogs boxes;
    ASSERT_TRUE(articles::Ouvre_Stock());
    const auto& s = articles::stock();
    EXPECT_TRUE(s.RS_Arti && s.RS_Fam && s.RS_FamDet && s.RS_Mvts);
    EXPECT_FALSE(s.RS_Artis);
    EXPECT_EQ(s.RS_Arti->Index(), "PrimaryKey");
    EXPECT_EQ(s.RS_Fam->Index(), "PrimaryKey");
    EXPECT_EQ(startup::applidev().Gl_NbrDec, 0);
    EXPECT_EQ(s.Gl_LabImp1, "Affaire");
    EXPECT_EQ(s.Gl_LabImp2, "Atelier");
    EXPECT_TRUE(s.Gl_MultiEmpl);
    EXPECT_TRUE(s.Gl_MultiSite);
    EXPECT_TRUE(startup::applidev().DB_Stock);

    // A second call reads nothing again.
    base->Execute("UPDATE TPARA SET TPARA_NBRDEC = 5");
    EXPECT_TRUE(articles::Ouvre_Stock());
    EXPECT_EQ(startup::applidev().Gl_NbrDec, 0);
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

TEST_F(StockLink, DefaultsWithoutParameters)
{
    configure();
    ScriptedDialogs boxes;
    startup::applidev().Gl_NbrDec = 7;
    ASSERT_TRUE(articles::Ouvre_Stock());
    const auto& s = articles::stock();
    EXPECT_EQ(startup::applidev().Gl_NbrDec, 3);
    EXPECT_EQ(s.Gl_LabImp1, "");
    EXPECT_FALSE(s.Gl_GestLots);
    EXPECT_FALSE(s.Gl_MultiEmpl);
    EXPECT_FALSE(s.Gl_MultiSite);
}

TEST_F(StockLink, NullDecimalsMeanThree)
{
    configure();
    parameters(QVariant(), false);
    ScriptedDialogs boxes;
    ASSERT_TRUE(articles::Ouvre_Stock());
    EXPECT_EQ(startup::applidev().Gl_NbrDec, 3);
}

TEST_F(StockLink, BatchesWithoutTheirTableStopAfterTheOtherTablesAndLaterCallsSayOpen)
{
    configure();
    parameters(2, true);
    base->TableDefs().Delete("TARTIS");
    ScriptedDialogs boxes;
    boxes.expectMsgBox("   err.: ").containing();
    boxes.expectMsgBox("La gestion du stock par lots est demandée,\rmais la table des lots est inaccessible !");
    EXPECT_FALSE(articles::Ouvre_Stock());
    const auto& s = articles::stock();
    EXPECT_TRUE(s.RS_Arti && s.RS_Fam && s.RS_FamDet && s.RS_Mvts);
    EXPECT_TRUE(articles::Ouvre_Stock());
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

}  // namespace
