// The customer discount rate over a small commercial database: the rate that applies, the
// question on a 0 % rate and what each answer means, and no lookup where none is due.
#include "articles/discount.h"
#include "articles/fixture.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {

using kxtest::ArticleSuite;
using kxtest::ScriptedDialogs;

// The text names class B, so a case for another class that expects a question would need its own
// text.
const QString Question = QStringLiteral(
    "Classe de remise B: Taux de remise à 0% pour cet article et cette catégorie de client.\r\n\r\n"
    "Par défaut la remise client sera appliquée. Appliquer ce taux de remise 0% ? ");

struct RateCase {
    const char* discountClass;
    int mode;
    bool ask;
    // Otherwise the scripted reply: vbYes keeps the result true, vbNo makes it false, and both
    // leave the rates filled.
    int answer;     // 0: no question expected
    bool result;
    double rate1, rate2;
};

class DiscountRate : public ::testing::TestWithParam<RateCase> {
protected:
    void SetUp() override
    {
        // Discount state lives outside the fixture, so it is cleared before the new database is
        // set and again in TearDown, while the database and its folder still exist.
        articles::resetDiscounts();
        commercial = data::createCommercialDatabase(dir.path() + "/COM.MDB");
        // The constructor of suite has already reset the program's state, so this assignment is
        // not undone.
        app::applidev().DB_Com = commercial;
        data::addRow(*commercial, "TREMI", {{"TREMI_CATEG", "C1"}, {"TREMI_CLREM", "A"}, {"TREMI_PC1", 8.0}, {"TREMI_PC2", 8.0}});
        data::addRow(*commercial, "TREMI", {{"TREMI_CATEG", "C1"}, {"TREMI_CLREM", "B"}, {"TREMI_PC1", 0.0}, {"TREMI_PC2", 5.0}});
        // Same class under another category: a lookup that ignored the category could return 3 and
        // 4 for C1 instead of 0 and 5.
        data::addRow(*commercial, "TREMI", {{"TREMI_CATEG", "C2"}, {"TREMI_CLREM", "B"}, {"TREMI_PC1", 3.0}, {"TREMI_PC2", 4.0}});
        data::addRow(*suite.stock(), "TARTI", {{"TARTI_CODART", "ART1"}, {"TARTI_CLREM", "B"}});
    }
    void TearDown() override { articles::resetDiscounts(); }

    ArticleSuite suite;
    QTemporaryDir dir;
    db::DatabasePtr commercial;
};

TEST_P(DiscountRate, LooksUpAndAsks)
{
    const RateCase c = GetParam();
    ScriptedDialogs boxes;
    ASSERT_TRUE(articles::Ouvre_Stock());
    // Taux_Remise receives no article code; the record sought here is the one named in the
    // expected title, "Article ART1".
    articles::stock().RS_Arti->Seek("=", {"ART1"});
    if (c.answer)
        boxes.expectMsgBox(Question, c.answer).withStyle(ui::vbYesNo | ui::vbDefaultButton2).withTitle("Article ART1");
    // No row holds -1, so an expected 0 proves that the call wrote the rate, even when it returns
    // false.
    double rate1 = -1, rate2 = -1;
    EXPECT_EQ(articles::Taux_Remise("C1", c.discountClass, rate1, rate2, c.mode, c.ask), c.result);
    EXPECT_DOUBLE_EQ(rate1, c.rate1);
    EXPECT_DOUBLE_EQ(rate2, c.rate2);
}

// Class B for C1 holds 0 and 5: mode 1 asks, mode 2 does not, and ask = false accepts the 0
// silently. An empty class gives 0 and 0 although ART1 itself has class B.
INSTANTIATE_TEST_SUITE_P(Table, DiscountRate,
                         ::testing::Values(RateCase{"A", 1, true, 0, true, 8, 8},
                                           RateCase{"B", 2, true, 0, true, 0, 5},
                                           RateCase{"B", 1, true, ui::vbYes, true, 0, 5},
                                           RateCase{"B", 1, true, ui::vbNo, false, 0, 5},
                                           RateCase{"B", 1, false, 0, true, 0, 5},
                                           RateCase{"", 1, true, 0, false, 0, 0},
                                           RateCase{"A", 0, true, 0, false, 0, 0},
                                           RateCase{"Z", 1, true, 0, false, 0, 0},
                                           RateCase{"'", 2, true, 0, false, 0, 0}));

TEST(DiscountRateWithoutCommercialDatabase, GivesTheCustomersDiscount)
{
    // Its constructor resets the program's state and sets only stock and purchasing, so DB_Com
    // stays unset.
    ArticleSuite suite;
    articles::resetDiscounts();
    ScriptedDialogs boxes;
    double rate1 = -1, rate2 = -1;
    EXPECT_FALSE(articles::Taux_Remise("C1", "B", rate1, rate2, 1, true));
    EXPECT_EQ(rate1, 0);
    EXPECT_EQ(rate2, 0);
}

}  // namespace
