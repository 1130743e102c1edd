// The composition's entry line over small stock, commercial and purchasing databases: the prices
// of a loaded article or tariff row by tariff mode, the quantity bands, the floor price, F4, the
// clear button, the lookup of a typed code per tab and the creation windows it opens, with the
// created row coming back into the entry line.
#include "composition/FCOMPO.h"

#include "articles/FCOMPART.h"
#include "articles/FCREANOM.h"
#include "articles/FCREARTI.h"
#include "articles/FCRETTRF.h"
#include "articles/fixture.h"

#include "platform/ui/keys.h"
#include "platform/ui/windows.h"
#include "support/french_locale.h"
#include "support/modal.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using kxtest::ArticleSuite;
using kxtest::ScriptedDialogs;
using Row = data::RowValues;

// A default QVariant, which stands for an empty column: the pricing cases need it apart from 0.0,
// since the two are different stored values that must give the same price.
const QVariant Null;

// Rows go into the databases first, then open() builds the window, then the test drives its
// fields. The order matters most for bands, because open() looks at TPRIX once and hands over a
// recordset only if it already holds rows.
class EntryLine : public kxtest::FrenchLocale {
protected:
    void SetUp() override
    {
        // withStock() is a virtual call made from SetUp, not from the constructor, so the override
        // in a derived fixture is the one that answers, and a test parameter can be read there.
        FrenchLocale::SetUp();
        suite.emplace(withStock());
        auto& a = app::applidev();
        // Quantities are shown with three decimals in these tests, so "1" becomes "1,000" when the
        // field is left.
        a.Gl_NbrDec = 3;
        commercial = kxtest::madeOnce(data::createCommercialDatabase, dir.path() + "/COM.MDB");
        a.DB_Com = commercial;
        // A path that is not empty is what marks the commercial database as present;
        // BandsAreLeftAloneWithoutThem clears it to stop the band lookup.
        a.Rep_Com = dir.path() + "/";
        // F01 is the supplier that the tariff creation tests type into the creation window.
        data::addRow(*suite->purchasing(), "TFOU", {{"TFOU_CodFourn", "F01"}, {"TFOU_RSfourn", "Aciers du Nord"}});
    }
    // The window goes first, while the databases it reads are still open. Keys still queued are
    // dropped before events run, so that a pending tab cannot act on a later test. The suite is
    // released after that, and the base class last, in the reverse order of SetUp.
    void TearDown() override
    {
        compo.reset();
        ui::discardPendingKeys();
        kxtest::processEvents();
        suite.reset();
        FrenchLocale::TearDown();
    }
    // Tells SetUp whether to build the suite with a stock database; the fixtures for a workstation
    // without stock override it.
    virtual bool withStock() const { return true; }

    // Values holds the other columns only: the code is prepended here, on a copy of the caller's
    // list. A test leaves a column out to have it empty, as the one without a PMP does.
    void article(const QString& code, Row values)
    {
        values.prepend({"TARTI_CODART", code});
        data::addRow(*suite->stock(), "TARTI", values);
    }
    // Adds one price band of an article. The limit upTo is outside the band: with bands up to 10
    // and up to 50, a quantity of 9 is in the first and a quantity of 10 in the second.
    void band(const QString& code, double upTo, const QVariant& p1, const QVariant& p2)
    {
        data::addRow(*commercial, "TPRIX",
                     {{"TPRIX_CODART", code}, {"TPRIX_MAXTRANCHE", upTo}, {"TPRIX_PUV1", p1}, {"TPRIX_PUV2", p2}});
    }
    // The article code "*" marks a line that is not a stock article; listTariffsFromTable filters
    // on it, so rows added here appear in the list it reads.
    void tariff(const QString& supplier, const QString& reference, Row more = {})
    {
        Row r{{"TTRF_CODART", "*"}, {"TTRF_CODFOURN", supplier}, {"TTRF_REFFOURN", reference}};
        r.append(more);
        data::addRow(*suite->purchasing(), "TTRF", r);
    }
    // The composition on mode Mode, its lists as tabs, with the header its caller handed over.
    composition::FCOMPO& open(const QString& mode, const app::EnteteDevis& entete = {})
    {
        auto& a = app::applidev();
        auto rs = commercial->OpenRecordset("TPRIX", db::dbOpenTable);
        // With no band at all RS_Prix is left as it was. Otherwise the table is opened on its
        // primary key, because a table recordset needs a current index before it can be sought by
        // key.
        if (!rs->Eof()) {
            rs->setIndex("PrimaryKey");
            a.RS_Prix = rs;
        }
        composition::Contexte ctx;
        ctx.Dev_TarMat = mode;
        compo = std::make_unique<composition::FCOMPO>(nullptr, ctx, entete);
        compo->Tar_Mat = mode;
        // The tab decides what a typed code is looked up in: 1 is the stock, 3 the tariff, and on
        // 0 and 2 nothing is sought. Tests start on the stock tab and change it when they need
        // another.
        compo->SST_PROD->setCurrentIndex(1);
        return *compo;
    }
    // Row Row of a list read from Sql, counted as the list's grid counts them: row 0 is the header.
    QVariant listRow(const QString& sql, int row, const QString& field) const
    {
        // The header and negative numbers, such as the -1 of a failed search, give an empty value.
        // Row 1 is the first record, so row 3 takes two moves, and a row past the end gives an
        // empty value as well.
        if (row <= 0)
            return QVariant();
        // The query runs again at each call. It is slow but lets a row created in the middle of a
        // test show up in the list at the next read.
        auto rs = suite->purchasing()->OpenRecordset(sql, db::dbOpenSnapshot);
        for (int i = 1; i < row && !rs->Eof(); ++i)
            rs->MoveNext();
        return rs->Eof() ? QVariant() : rs->value(field);
    }
    // The tariff list as the composition lists it: non-stock lines by supplier, then reference.
    void listTariffsFromTable()
    {
        // Must be called after open(), since it sets a member of the window. The lambda keeps a
        // pointer to the fixture, which is sound because TearDown destroys the window while the
        // fixture is still alive.
        compo->lecteurTarifs = [this](int row, const QString& field) -> QVariant {
            return listRow("SELECT * FROM TTRF WHERE TTRF_CODART = '*' ORDER BY TTRF_CODFOURN, TTRF_REFFOURN", row, field);
        };
    }
    // Qt gives keyboard focus within the active window, so tests that check hasFocus() or rely on
    // focus handlers call this first. Tests that call the handlers directly can do without it.
    void showActive()
    {
        compo->show();
        QApplication::setActiveWindow(compo.get());
        kxtest::processEvents();
    }
    // Leaves Field for Next, as a user does.
    void leave(QLineEdit* field, QWidget* next)
    {
        // Events run after each step so that entering the field is handled before leaving it. The
        // handler for the field left may send the focus elsewhere, so Next does not necessarily
        // have it on return.
        field->setFocus();
        kxtest::processEvents();
        next->setFocus();
        kxtest::processEvents();
    }
    // The unit price, the alternative price and the cost price, in that order, which is also the
    // order of the expected texts in the case tables.
    QStringList prices() const
    {
        return {compo->CTX_TPRO_PU->text(), compo->CTX_TPRO_PU_Bis->text(), compo->CTX_PDR->text()};
    }

    // Members are destroyed in reverse order, so the window, the commercial database and the suite
    // are released before the temporary directory and the files in it are removed. Keep dir first.
    QTemporaryDir dir;
    std::optional<ArticleSuite> suite;
    db::DatabasePtr commercial;
    std::unique_ptr<composition::FCOMPO> compo;
};

// ---- Article prices by tariff mode ---------------------------------------------------------------

struct PricingCase {
    const char* mode;
    // Stored values of the article row. They are QVariant and not double so that a case can leave
    // a column empty.
    QVariant pmp, coeffrg, pvu1, pvu2;
    // Expected texts, already formatted: the unit price, then the alternative price, then the cost
    // price.
    const char* unit;
    const char* alternative;
    const char* cost;
};

class ArticlePricing : public EntryLine, public ::testing::WithParamInterface<PricingCase> {};

// Posit_Arti places the article recordset on the row and Init_Arti fills the fields from it, so
// the search is asserted: without a current row the second call would have nothing to load.
TEST_P(ArticlePricing, FillsTheThreePriceFields)
{
    const PricingCase c = GetParam();
    article("A1", {{"TARTI_LIBART", "Article"}, {"TARTI_UNST_LIB", "U"}, {"TARTI_Type", "A"}, {"TARTI_PMP", c.pmp},
                   {"TARTI_COEFFRG", c.coeffrg}, {"TARTI_PVU1", c.pvu1}, {"TARTI_PVU2", c.pvu2}});
    auto& f = open(c.mode);
    ASSERT_TRUE(f.Posit_Arti("A1"));
    f.Init_Arti();
    EXPECT_EQ(prices(), (QStringList{c.unit, c.alternative, c.cost}));
}

// The overhead is a percentage on the PMP: 10 with 15 gives 11,50. The case 1.234 with 10 gives
// 1.3574, shown as 1,36; rounding the PMP to 1.23 first would give 1.353 and show 1,35. No case
// has an empty PMP, because that is refused with a message and has its own test.
INSTANTIATE_TEST_SUITE_P(
    Modes, ArticlePricing,
    ::testing::Values(
        // R: the cost price with its overhead everywhere.
        PricingCase{"R", 10.0, 15.0, 20.0, 30.0, "11,50", "11,50", "11,50"},
        PricingCase{"R", 10.0, 0.0, 20.0, 30.0, "10,00", "10,00", "10,00"},
        PricingCase{"R", 10.0, Null, 20.0, 30.0, "10,00", "10,00", "10,00"},
        // Held unrounded, shown with two decimals.
        PricingCase{"R", 1.234, 10.0, 0.0, 0.0, "1,36", "1,36", "1,36"},
        PricingCase{"R", 1234.5, 0.0, 0.0, 0.0, "1 234,50", "1 234,50", "1 234,50"},
        // V: price 1 then price 2; P the other way; a zero or empty price takes the other one.
        PricingCase{"V", 5.0, 10.0, 8.0, 9.0, "8,00", "9,00", "5,50"},
        PricingCase{"P", 5.0, 10.0, 8.0, 9.0, "9,00", "8,00", "5,50"},
        PricingCase{"V", 5.0, 0.0, 0.0, 12.5, "12,50", "12,50", "5,00"},
        PricingCase{"P", 5.0, 0.0, 10.0, Null, "10,00", "10,00", "5,00"},
        PricingCase{"V", 5.0, 0.0, Null, Null, "0,00", "0,00", "5,00"},
        PricingCase{"V", 5.0, 0.0, 0.0, 0.0, "0,00", "0,00", "5,00"},
        // No known mode: no price.
        PricingCase{"X", 5.0, 0.0, 8.0, 9.0, "0,00", "0,00", "5,00"}));

// Only the decimal sign follows the locale: the thousands are still set apart by a space. Price 2
// is left out, so the alternative field takes price 1, and the cost is 10 plus 15 percent.
TEST_F(EntryLine, PricesUseTheWorkstationsDecimalSeparator)
{
    kxtest::LocaleGuard english("en_US.UTF-8");
    article("A1", {{"TARTI_PMP", 10.0}, {"TARTI_COEFFRG", 15.0}, {"TARTI_PVU1", 1234.5}});
    auto& f = open("V");
    ASSERT_TRUE(f.Posit_Arti("A1"));
    f.Init_Arti();
    EXPECT_EQ(prices(), (QStringList{"1 234.50", "1 234.50", "11.50"}));
}

// The second label wins when it holds text and is kept with its trailing blank; a label made of
// blanks counts as empty and gives way to the first one.
TEST_F(EntryLine, ArticleFieldsComeAsStoredAndTheRestStays)
{
    article("VIS-M8", {{"TARTI_LIBART", "Vis M8"}, {"TARTI_libart2", "Vis tête hexagonale M8 "}, {"TARTI_UNST_LIB", "BT"},
                       {"TARTI_Type", "A"}, {"TARTI_POIDS", 0.25}, {"TARTI_PMP", 4.0}, {"TARTI_COEFFRG", 0.0},
                       {"TARTI_USER1", "U1"}, {"TARTI_USER4", 7.0}, {"TARTI_REMPL", "VIS-M8B"}, {"TARTI_CLREM", "B"},
                       {"TARTI_DESCR", "Acier zingué"}, {"TARTI_INFOS", "Boîte de 100"}});
    article("BLANC", {{"TARTI_LIBART", "Premier libellé"}, {"TARTI_libart2", "   "}, {"TARTI_PMP", 1.0}});
    auto& f = open("V");
    // These values are in place before the load to tell apart what an article replaces from what
    // it leaves: the supplier and the USER2 text must go, while the quantity, the VAT rate and the
    // no-discount box must stay.
    f.CTX_CODFOURN->setText("F01");
    f.CTX_QTE->setText("5");
    f.CTX_TXTVA->setText("20");
    f.CHK_PasDeRemise->setChecked(true);
    f.CTX_USER2->setText("ancien");
    // The search ignores case, and the field then shows the code as it is stored, VIS-M8.
    ASSERT_TRUE(f.Posit_Arti("vis-m8"));
    f.Init_Arti();
    EXPECT_EQ(f.CTX_CODART->text(), "VIS-M8");
    EXPECT_EQ(f.CTX_CODFOURN->text(), "");
    EXPECT_EQ(f.CTX_UNITE->text(), "BT");
    EXPECT_EQ(f.CTX_TYPE->text(), "A");
    EXPECT_EQ(f.CTX_POIDS->text(), "0,25");
    EXPECT_EQ(f.CTX_USER1->text(), "U1");
    EXPECT_EQ(f.CTX_USER2->text(), "");
    EXPECT_EQ(f.CTX_USER4->text(), "7");
    EXPECT_EQ(f.CTX_REMPL->text(), "VIS-M8B");
    EXPECT_EQ(f.CTX_CLREM->text(), "B");
    EXPECT_EQ(f.CTX_TPRO_LIB->text(), "Vis tête hexagonale M8 ");
    EXPECT_EQ(f.CTX_TPRO_DESCR->text(), "Acier zingué");
    EXPECT_EQ(f.CTX_TPRO_DESCR2->text(), "Boîte de 100");
    EXPECT_EQ(f.CTX_QTE->text(), "5");
    EXPECT_EQ(f.CTX_TXTVA->text(), "20");
    EXPECT_TRUE(f.CHK_PasDeRemise->isChecked());

    // BLANC is loaded over VIS-M8 without clearing in between, so an empty weight, unit or
    // description here shows that a missing column wipes the former value.
    ASSERT_TRUE(f.Posit_Arti("BLANC"));
    f.Init_Arti();
    EXPECT_EQ(f.CTX_TPRO_LIB->text(), "Premier libellé");
    EXPECT_EQ(f.CTX_POIDS->text(), "");
    EXPECT_EQ(f.CTX_UNITE->text(), "");
    EXPECT_EQ(f.CTX_TPRO_DESCR->text(), "");
}

// BON is loaded first so that the fields hold something; otherwise finding them empty after SANS
// would prove nothing. The row SANS exists, so Posit_Arti succeeds and it is Init_Arti that
// refuses it.
TEST_F(EntryLine, AnArticleWithoutPurchasePriceLeavesAnEmptyLineAndSaysSo)
{
    article("BON", {{"TARTI_LIBART", "Bon"}, {"TARTI_UNST_LIB", "U"}, {"TARTI_PMP", 2.0}, {"TARTI_CLREM", "A"}});
    article("SANS", {{"TARTI_LIBART", "Sans prix"}, {"TARTI_UNST_LIB", "M"}});
    auto& f = open("V");
    ASSERT_TRUE(f.Posit_Arti("BON"));
    f.Init_Arti();
    ScriptedDialogs boxes;
    // The answer has to be queued before Init_Arti is called, because the box comes up inside that
    // call.
    boxes.expectMsgBox("Proc. Init_Arti: le prix d'achat (PMP) de l'article SANS n'est pas renseigné.")
        .withStyle(ui::vbOKOnly);
    ASSERT_TRUE(f.Posit_Arti("SANS"));
    f.Init_Arti();
    for (QLineEdit* e : {f.CTX_CODART, f.CTX_TPRO_LIB, f.CTX_UNITE, f.CTX_CLREM, f.CTX_TPRO_PU, f.CTX_TPRO_PU_Bis, f.CTX_PDR})
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
}

TEST_F(EntryLine, PositArtiSaysWhetherTheArticleExists)
{
    auto& f = open("V");
    EXPECT_FALSE(f.Posit_Arti("A1"));  // no article at all
    // Drops any recordset left by the search on the empty table, so that the rows added next are
    // searched in a new one.
    f.RS_Arti.reset();
    article("A1", {{"TARTI_PMP", 1.0}});
    article("A2", {{"TARTI_PMP", 2.0}});
    EXPECT_TRUE(f.Posit_Arti("A2"));
    // The same code twice in a row: the recordset already stands on A2, and a search from there
    // must still find it.
    EXPECT_TRUE(f.Posit_Arti("A2"));
    EXPECT_EQ(f.RS_Arti->value("TARTI_CODART").toString(), "A2");
    EXPECT_FALSE(f.Posit_Arti("ZZ"));
    // The quote would end a text literal too early if the code were put into a criterion as typed;
    // here it must simply be an article not found.
    EXPECT_FALSE(f.Posit_Arti("O'Brien"));
    // A1 comes before A2 and follows two failed searches, so this fails if a search went on from
    // the current position instead of covering the table.
    EXPECT_TRUE(f.Posit_Arti("A1"));
}

// ---- Tariff rows ---------------------------------------------------------------------------------

struct TariffCase {
    const char* mode;
    // A rate of 0 on the tariff line counts as no rate.
    double vat;
    // Expected for both the unit and the alternative field, since a tariff row has a single sale
    // price.
    const char* unit;
    const char* cost;
    const char* vatShown;
};

class TariffPricing : public EntryLine, public ::testing::WithParamInterface<TariffCase> {};

// The dossier's rate of 20 is handed over in each case, which shows that it fills in for a missing
// rate but does not override the 5.5 of a row that has one.
TEST_P(TariffPricing, LoadsTheRowOfTheList)
{
    const TariffCase c = GetParam();
    tariff("F01", "REF-1", {{"TTRF_LIBART", "Joint"}, {"TTRF_UN", "PC"}, {"TTRF_PUnit", 3.2}, {"TTRF_PrixVen", 5.75},
                            {"TTRF_Memo", "Descriptif 1"}, {"TTRF_Memo2", "Descriptif 2"}, {"TTRF_TauxTVA", c.vat},
                            {"TTRF_PasDeRemise", true}});
    // The dossier window's VAT rate, when the tariff line has none.
    app::EnteteDevis dossier;
    dossier.Origine = app::Lanceur::Version;
    dossier.TauxTVA = "20";
    auto& f = open(c.mode, dossier);
    listTariffsFromTable();
    // Weight, class and user text are filled beforehand: none of them is given by the tariff row,
    // so they must end up empty and not stay from an earlier item.
    f.CTX_POIDS->setText("1");
    f.CTX_CLREM->setText("A");
    f.CTX_USER1->setText("x");
    // Row 1 is the first line of the list, because row 0 is its header.
    f.Init_TTRF(1);
    EXPECT_EQ(f.CTX_TYPE->text(), "N");
    EXPECT_EQ(f.CTX_CODFOURN->text(), "F01");
    EXPECT_EQ(f.CTX_CODART->text(), "REF-1");
    EXPECT_EQ(f.CTX_UNITE->text(), "PC");
    EXPECT_EQ(f.CTX_TPRO_LIB->text(), "Joint");
    EXPECT_EQ(f.CTX_TPRO_DESCR->text(), "Descriptif 1");
    EXPECT_EQ(f.CTX_TPRO_DESCR2->text(), "Descriptif 2");
    EXPECT_EQ(prices(), (QStringList{c.unit, c.unit, c.cost}));
    EXPECT_EQ(f.CTX_TXTVA->text(), c.vatShown);
    EXPECT_TRUE(f.CHK_PasDeRemise->isChecked());
    for (QLineEdit* e : {f.CTX_POIDS, f.CTX_CLREM, f.CTX_USER1})
        EXPECT_EQ(e->text(), "");
}

// Mode R puts the purchase price 3.2 in the three fields. Modes V and P both use the sale price
// 5.75 and keep the purchase price as cost.
INSTANTIATE_TEST_SUITE_P(Modes, TariffPricing,
                         ::testing::Values(TariffCase{"R", 0, "3,20", "3,20", "20"},
                                           TariffCase{"V", 5.5, "5,75", "3,20", "5,5"},
                                           TariffCase{"P", 5.5, "5,75", "3,20", "5,5"}));

TEST_F(EntryLine, TariffRowWithoutRateOnATypesModelTakesTheDefaultRate)
{
    tariff("F01", "REF-1", {{"TTRF_PrixVen", 2.0}});
    // No dossier header is handed to open() here, so the rate has to come from this workstation
    // default and not from a dossier's TauxTVA.
    app::applidev().Gl_TvaDef = 19.6;
    auto& f = open("V");
    listTariffsFromTable();
    // For row 0 the reader gives empty values, hence the default rate, a box left unchecked and a
    // cost shown as 0,00.
    f.Init_TTRF(0);
    EXPECT_EQ(f.CTX_TXTVA->text(), "19,6");
    EXPECT_FALSE(f.CHK_PasDeRemise->isChecked());
    EXPECT_EQ(f.CTX_PDR->text(), "0,00");
}

// ---- Quantity bands ------------------------------------------------------------------------------

struct BandCase {
    // Each case starts from the same two prices, and the quantity is typed as text so that a
    // decimal comma is covered too.
    const char* mode;
    const char* quantity;
    const char* unit;        // expected prices; "=" where they stay as they were
    const char* alternative;
};

class QuantityBands : public EntryLine, public ::testing::WithParamInterface<BandCase> {};

TEST_P(QuantityBands, PriceTheQuantity)
{
    const BandCase c = GetParam();
    // AAA and TUBF sort just around TUBE. Their prices of 1 and 2 appear in no expected result, so
    // a search that slips onto a neighbouring code is noticed.
    band("AAA", 1000, 1.0, 1.0);
    band("TUBE", 10, 12.0, 11.0);
    // The zero stands for a missing price 2 in the middle band.
    band("TUBE", 50, 8.0, 0.0);
    band("TUBE", 100, 7.0, 9.0);
    band("TUBF", 10, 2.0, 2.0);
    auto& f = open(c.mode);
    f.CTX_CODART->setText("TUBE");
    // Two prices that no band holds, so an untouched field can be told from one that was priced
    // again.
    f.CTX_TPRO_PU->setText("99,00");
    f.CTX_TPRO_PU_Bis->setText("98,00");
    f.CTX_QTE->setText(c.quantity);
    f.CTX_QTE_LostFocus();
    const QString unit = QString::fromUtf8(c.unit) == "=" ? "99,00" : c.unit;
    const QString alternative = QString::fromUtf8(c.alternative) == "=" ? "98,00" : c.alternative;
    EXPECT_EQ(f.CTX_TPRO_PU->text(), unit);
    EXPECT_EQ(f.CTX_TPRO_PU_Bis->text(), alternative);
}

// A quantity of 10 is not below 10 and falls in the band up to 50, where price 2 is zero, so both
// fields show 8,00. With 99,5 the band holds 7 and 9: P shows 7 then 9, V shows 9 then 7. This
// order is the opposite of the one used for article prices, where V takes price 1 first.
INSTANTIATE_TEST_SUITE_P(
    Table, QuantityBands,
    ::testing::Values(BandCase{"P", "9", "12,00", "11,00"},   // first band
                      BandCase{"P", "0", "12,00", "11,00"},
                      BandCase{"P", "10", "8,00", "8,00"},    // between: price 2 empty takes price 1
                      BandCase{"V", "10", "8,00", "8,00"},
                      BandCase{"P", "99,5", "7,00", "9,00"},
                      BandCase{"V", "99,5", "9,00", "7,00"},  // V takes band price 2 first
                      BandCase{"P", "100", "=", "="},          // at or above the last band: unchanged
                      BandCase{"V", "150", "=", "="},
                      BandCase{"R", "9", "=", "="}));         // mode R: no band

// One code sorts before TUBE, one is a prefix of it and one sorts after it. A search for the
// nearest key could stop on TUBE for the first two, so an exact match on the code is required.
TEST_F(EntryLine, BandsAreLeftAloneWithoutThem)
{
    band("TUBE", 10, 12.0, 11.0);
    auto& f = open("V");
    f.CTX_TPRO_PU->setText("5");
    for (const char* code : {"AUTRE", "TUB", "ZZZ"}) {
        f.CTX_CODART->setText(code);
        f.CTX_QTE->setText("1");
        f.CTX_QTE_LostFocus();
        EXPECT_EQ(f.CTX_TPRO_PU->text(), "5") << code;
    }
    // Without the commercial database nothing is consulted.
    f.CTX_CODART->setText("TUBE");
    // Clearing the path is enough, although the band recordset is still open. The quantity is
    // formatted all the same, as the last check shows: the two steps do not depend on each other.
    app::applidev().Rep_Com.clear();
    f.CTX_QTE_LostFocus();
    EXPECT_EQ(f.CTX_TPRO_PU->text(), "5");
    EXPECT_EQ(f.CTX_QTE->text(), "1,000");
}

// Mode R is used so that no band comes into play. With no decimals 12,6 is rounded to 13 and not
// cut to 12.
TEST_F(EntryLine, AnEmptyQuantityBecomesZeroWithTheQuantityDecimals)
{
    auto& f = open("R");
    f.CTX_QTE->clear();
    f.CTX_QTE_LostFocus();
    EXPECT_EQ(f.CTX_QTE->text(), "0,000");
    app::applidev().Gl_NbrDec = 0;
    f.CTX_QTE->setText("12,6");
    f.CTX_QTE_LostFocus();
    EXPECT_EQ(f.CTX_QTE->text(), "13");
}

// ---- Floor price, F4, keys, clear ----------------------------------------------------------------

struct FloorCase {
    // The code selects one of the three articles the test creates, or none with INCONNU.
    const char* code;
    const char* price;
    // Also says where the focus ends: back in the price field when the message is shown, in the
    // quantity field otherwise.
    bool message;
    bool hintShown;  // the F4 hint once the field is left
    const char* mode = "V";
};

class FloorPrice : public EntryLine, public ::testing::WithParamInterface<FloorCase> {};

// The price is typed and left through real focus changes. A refused price is not corrected or
// erased: the text stays, and the user is put back on it.
TEST_P(FloorPrice, KeepsThePriceAndTheFocusUnderIt)
{
    const FloorCase c = GetParam();
    article("PLANCHER", {{"TARTI_PMP", 5.0}, {"TARTI_PVUMIN", 10.0}});
    article("ZERO", {{"TARTI_PMP", 5.0}, {"TARTI_PVUMIN", 0.0}});
    article("VIDE", {{"TARTI_PMP", 5.0}});
    auto& f = open(c.mode);
    showActive();
    f.CTX_CODART->setText(c.code);
    f.CTX_TPRO_PU_Bis->setText("12");
    ScriptedDialogs boxes;
    if (c.message)
        boxes.expectMsgBox("Le prix plancher est de 10,00").withStyle(ui::vbOKOnly);
    // Entering the price field must show the F4 hint in each case, including those where it is
    // hidden again on leaving.
    f.CTX_TPRO_PU->setFocus();
    kxtest::processEvents();
    EXPECT_TRUE(f.CTL_ChoixPrix->isVisible());
    f.CTX_TPRO_PU->setText(c.price);
    f.CTX_QTE->setFocus();
    kxtest::processEvents();
    EXPECT_EQ(f.CTX_TPRO_PU->text(), c.price);
    EXPECT_EQ(f.CTX_TPRO_PU->hasFocus(), c.message);
    EXPECT_EQ(f.CTL_ChoixPrix->isVisible(), c.hintShown);
}

// The floor itself is accepted: 9,99 is refused and 10 passes. A floor of zero, an empty one and
// an unknown article mean no check. An empty price is not checked either and lets the focus go,
// yet the hint stays shown.
INSTANTIATE_TEST_SUITE_P(Table, FloorPrice,
                         ::testing::Values(FloorCase{"PLANCHER", "9,99", true, true}, FloorCase{"PLANCHER", "10", false, false},
                                           FloorCase{"PLANCHER", "", false, true}, FloorCase{"ZERO", "1", false, false},
                                           FloorCase{"VIDE", "1", false, false}, FloorCase{"INCONNU", "1", false, false},
                                           // The floor is a sale price: a cost under it is not refused.
                                           FloorCase{"PLANCHER", "5", false, false, "R"},
                                           FloorCase{"PLANCHER", "9,99", true, true, "P"}));

// Two boxes are queued for two attempts, so a refusal must not be remembered: each time the focus
// comes back, leaving again has to check the price again.
TEST_F(EntryLine, FloorPriceMessageComesAgainAtEachAttempt)
{
    article("PLANCHER", {{"TARTI_PMP", 5.0}, {"TARTI_PVUMIN", 1234.5}});
    auto& f = open("V");
    showActive();
    f.CTX_CODART->setText("PLANCHER");
    f.CTX_TPRO_PU->setText("100");
    ScriptedDialogs boxes;
    boxes.expectMsgBox("Le prix plancher est de 1 234,50");
    boxes.expectMsgBox("Le prix plancher est de 1 234,50");
    for (int i = 0; i < 2; ++i) {
        leave(f.CTX_TPRO_PU, f.CTX_UNITE);
        EXPECT_TRUE(f.CTX_TPRO_PU->hasFocus());
    }
}

// The exchange goes through numbers, so the texts lose their trailing zeros: 11,00 comes back as
// 11 and 12,50 as 12,5. With an empty alternative the price must not be replaced by nothing.
TEST_F(EntryLine, F4ExchangesTheTwoPrices)
{
    auto& f = open("V");
    showActive();
    f.CTX_TPRO_PU->setFocus();
    f.CTX_TPRO_PU->setText("12,50");
    QTest::keyClick(f.CTX_TPRO_PU, Qt::Key_F4);
    EXPECT_EQ(f.CTX_TPRO_PU->text(), "12,50");  // no alternative price: nothing
    f.CTX_TPRO_PU_Bis->setText("11,00");
    QTest::keyClick(f.CTX_TPRO_PU, Qt::Key_F4);
    EXPECT_EQ(f.CTX_TPRO_PU->text(), "11");
    EXPECT_EQ(f.CTX_TPRO_PU_Bis->text(), "12,5");
}

TEST_F(EntryLine, KeysMoveAsTheFieldsSay)
{
    auto& f = open("V");
    showActive();
    QStringList sent;
    // In the code field Return does not set the focus itself but sends a tab key, which the
    // observer records as text. In the fields further down Return moves the focus directly.
    ui::setKeysObserver([&](const QString& k) { sent << k; });
    f.CTX_CODART->setFocus();
    QTest::keyClick(f.CTX_CODART, Qt::Key_Return);
    EXPECT_EQ(sent, QStringList{"{TAB}"});
    // The observer refers to the local list, so it is removed before the test ends. The queued tab
    // is dropped too, as it would otherwise move the focus during the checks below.
    ui::setKeysObserver({});
    ui::discardPendingKeys();

    f.CTX_QTE->setFocus();
    f.CTX_QTE->clear();
    // Letters are refused as they are typed, while digits and the comma are kept. keyClicks is
    // needed here because setText would bypass the key handling.
    QTest::keyClicks(f.CTX_QTE, "1a2,5");
    EXPECT_EQ(f.CTX_QTE->text(), "12,5");
    QTest::keyClick(f.CTX_QTE, Qt::Key_Return);
    EXPECT_TRUE(f.CTX_TPRO_PU->hasFocus());
    QTest::keyClick(f.CTX_TPRO_PU, Qt::Key_Return);
    EXPECT_TRUE(f.CTX_QTE->hasFocus());
    f.CTX_UNITE->setFocus();
    QTest::keyClick(f.CTX_UNITE, Qt::Key_Return);
    EXPECT_TRUE(f.CTX_TYPE->hasFocus());
    QTest::keyClick(f.CTX_TYPE, Qt::Key_Return);
    EXPECT_TRUE(f.CTX_TPRO_LIB->hasFocus());
    // With the type field hidden, Return in the unit field must skip it and go straight to the
    // label, or the focus would be sent to a field the user cannot see.
    f.CTX_TYPE->hide();
    f.CTX_UNITE->setFocus();
    QTest::keyClick(f.CTX_UNITE, Qt::Key_Return);
    EXPECT_TRUE(f.CTX_TPRO_LIB->hasFocus());
    f.CTX_TXTVA->setFocus();
    f.CTX_TXTVA->clear();
    QTest::keyClicks(f.CTX_TXTVA, "5x,5");
    // The VAT field is the end of the path: Return leaves the focus where it is.
    QTest::keyClick(f.CTX_TXTVA, Qt::Key_Return);
    EXPECT_EQ(f.CTX_TXTVA->text(), "5,5");
    EXPECT_TRUE(f.CTX_TXTVA->hasFocus());
}

// The button clears less than a failed code lookup does: CodeNotFound expects cost, weight,
// descriptions and the no-discount box to be cleared as well, but the quantity to be kept, whereas
// the button sets it to zero.
TEST_F(EntryLine, ClearEmptiesTheLineButKeepsCostWeightVatAndTexts)
{
    auto& f = open("V");
    showActive();
    for (QLineEdit* e : {f.CTX_CODART, f.CTX_UNITE, f.CTX_TYPE, f.CTX_CODFOURN, f.CTX_USER1, f.CTX_USER2, f.CTX_USER3,
                         f.CTX_USER4, f.CTX_REMPL, f.CTX_CLREM, f.CTX_TPRO_PU, f.CTX_TPRO_PU_Bis, f.CTX_TPRO_LIB,
                         f.CTX_PDR, f.CTX_POIDS, f.CTX_TXTVA, f.CTX_TPRO_DESCR, f.CTX_TPRO_DESCR2})
        e->setText("7");
    f.CTX_QTE->setText("3");
    f.CHK_PasDeRemise->setChecked(true);
    f.Cmd_Annule->click();
    for (QLineEdit* e : {f.CTX_CODART, f.CTX_UNITE, f.CTX_TYPE, f.CTX_CODFOURN, f.CTX_USER1, f.CTX_USER2, f.CTX_USER3,
                         f.CTX_USER4, f.CTX_REMPL, f.CTX_CLREM, f.CTX_TPRO_PU, f.CTX_TPRO_PU_Bis, f.CTX_TPRO_LIB})
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    for (QLineEdit* e : {f.CTX_PDR, f.CTX_POIDS, f.CTX_TXTVA, f.CTX_TPRO_DESCR, f.CTX_TPRO_DESCR2})
        EXPECT_EQ(e->text(), "7") << e->objectName().toStdString();
    // The quantity is set to a plain "0"; the three decimals come when the field is left.
    EXPECT_EQ(f.CTX_QTE->text(), "0");
    EXPECT_TRUE(f.CHK_PasDeRemise->isChecked());
    EXPECT_TRUE(f.CTX_CODART->hasFocus());
    EXPECT_EQ(f.Cmd_Annule->text(), "E&ffacer");
}

// ---- Code lookup and creation ----------------------------------------------------------------------

const QString NotInStock = QStringLiteral("Cet article n'existe pas en stock.\n\rDésirez-vous le créer ?");
const QString NotInTariff = QStringLiteral("Cet article n'existe pas en tarif.\n\rDésirez-vous le créer dans la base tarif ?");

// The user was heading for the label, but a code that is found takes the focus to the quantity,
// the next thing to fill in, and puts it back to 0 even though 5 had been typed.
TEST_F(EntryLine, AStockCodeFoundComesWithItsStoredCode)
{
    article("TUBE40", {{"TARTI_LIBART", "Tube 40"}, {"TARTI_PMP", 4.0}, {"TARTI_PVU1", 6.0}});
    auto& f = open("V");
    showActive();
    f.CTX_QTE->setText("5");
    f.CTX_CODART->setText("tube40");
    leave(f.CTX_CODART, f.CTX_TPRO_LIB);
    EXPECT_EQ(f.CTX_CODART->text(), "TUBE40");
    EXPECT_EQ(f.CTX_TPRO_LIB->text(), "Tube 40");
    EXPECT_EQ(f.CTX_TPRO_PU->text(), "6,00");
    EXPECT_EQ(f.CTX_QTE->text(), "0");
    EXPECT_TRUE(f.CTX_QTE->hasFocus());
}

TEST_F(EntryLine, LeavingTheCodeDoesNothingOrMovesOnWhereNothingIsSought)
{
    auto& f = open("V");
    showActive();
    ScriptedDialogs boxes;  // no box at all
    f.CTX_CODART->clear();
    leave(f.CTX_CODART, f.CTX_TPRO_LIB);
    // On this tab the code is kept as typed and the focus goes where the user sent it.
    f.SST_PROD->setCurrentIndex(2);
    f.CTX_CODART->setText("DEB");
    leave(f.CTX_CODART, f.CTX_TPRO_LIB);
    EXPECT_EQ(f.CTX_CODART->text(), "DEB");
    EXPECT_TRUE(f.CTX_TPRO_LIB->hasFocus());
    // On the first tab there is still no search, but the focus is led to the unit field instead of
    // the label.
    f.SST_PROD->setCurrentIndex(0);
    leave(f.CTX_CODART, f.CTX_TPRO_LIB);
    EXPECT_TRUE(f.CTX_UNITE->hasFocus());
}

// The user meant to go to the label; after No the focus is brought back to the emptied code so
// that another one can be typed. Fl_CreaArti must not stay set, as no creation is under way.
TEST_F(EntryLine, AnUnknownArticleRefusedEmptiesTheCode)
{
    auto& f = open("V");
    showActive();
    ScriptedDialogs boxes;
    boxes.expectMsgBox(NotInStock, ui::vbNo).withStyle(ui::vbYesNo);
    f.CTX_CODART->setText("NOUVEAU");
    leave(f.CTX_CODART, f.CTX_TPRO_LIB);
    EXPECT_EQ(f.CTX_CODART->text(), "");
    EXPECT_TRUE(f.CTX_CODART->hasFocus());
    EXPECT_FALSE(f.Fl_CreaArti);
}

TEST_F(EntryLine, AnArticleCreatedComesIntoTheEntryLine)
{
    auto& f = open("P");
    showActive();
    ScriptedDialogs boxes;
    boxes.expectMsgBox(NotInStock, ui::vbYes);
    bool creating = false;
    // The callback is registered before the code is left, because the handler returns only after
    // the creation window has closed. What the window shows and what the user does in it therefore
    // has to be handled in here.
    kxtest::whenShown<articles::FCREARTI>([&](articles::FCREARTI& w) {
        creating = f.Fl_CreaArti;
        EXPECT_EQ(w.CTX_CODART->text(), "NOUV-1");
        EXPECT_EQ(w.CTX_LIBART->text(), "Support mural");
        // The cost is 100 plus 10 percent, 110, and the sale price 110 plus 20 percent, 132, as
        // the entry line must show afterwards. Calcul_PV is called by hand because setText moves
        // no focus and so sets off no calculation on leaving a field.
        w.CTX_PMP->setText("100");
        w.CTX_CoefFRG->setText("10");
        w.CTX_COEFU2->setText("20");
        w.Calcul_PV();
        w.Cmd_Update_Click();
    });
    f.CTX_CODART->setText("NOUV-1");
    f.CTX_TPRO_LIB->setText("Support mural");
    f.CTX_CODART_LostFocus();
    EXPECT_TRUE(creating);
    // Both flags must be down again once the article is loaded, or a later activation could take
    // the creation for one still waiting.
    EXPECT_FALSE(f.Fl_CreaArti);
    EXPECT_FALSE(f.Fl_ArtiCree);
    EXPECT_EQ(f.CTX_CODART->text(), "NOUV-1");
    EXPECT_EQ(f.CTX_TPRO_LIB->text(), "Support mural");
    EXPECT_EQ(f.CTX_UNITE->text(), "UN");
    EXPECT_EQ(f.CTX_TYPE->text(), "A");
    EXPECT_EQ(prices(), (QStringList{"132,00", "132,00", "110,00"}));
    EXPECT_EQ(f.CTX_QTE->text(), "0");
}

// Cancelling drops the request with its code and writes no row. Leaving the same window with Quit
// keeps the code, as the StockQuit case of CodeNotFound shows.
TEST_F(EntryLine, AnArticleCreationCancelledEmptiesTheLine)
{
    auto& f = open("V");
    showActive();
    ScriptedDialogs boxes;
    boxes.expectMsgBox(NotInStock, ui::vbYes);
    kxtest::whenShown<articles::FCREARTI>([](articles::FCREARTI& w) { w.Cmd_Annul_Click(); });
    f.CTX_CODART->setText("NOUV-2");
    f.CTX_TPRO_LIB->setText("Libellé");
    f.CTX_UNITE->setText("M");
    f.CTX_TYPE->setText("A");
    f.CTX_CODART_LostFocus();
    for (QLineEdit* e : {f.CTX_CODART, f.CTX_TPRO_LIB, f.CTX_UNITE, f.CTX_TYPE})
        EXPECT_EQ(e->text(), "");
    EXPECT_EQ(suite->count(suite->stock(), "TARTI"), 0);
    EXPECT_FALSE(f.Fl_CreaArti);
}

TEST_F(EntryLine, AMadeArticleOffersItsDecompositionThenComesIntoTheLine)
{
    auto& f = open("V");
    showActive();
    ScriptedDialogs boxes;
    boxes.expectMsgBox(NotInStock, ui::vbYes);
    // This second question comes after the creation window is saved with type F, so the two boxes
    // are queued in the order in which they appear.
    boxes.expectMsgBox("Désirez-vous saisir la décomposition de cet article (nomenclature et gamme) ?", ui::vbYes);
    bool nomenclature = false;
    kxtest::whenShown<articles::FCREARTI>([&](articles::FCREARTI& w) {
        w.CTX_TYPE->setText("F");
        w.CTX_TYPE_LostFocus();
        // Registered from inside the first callback, before the save that leads to the second
        // window. The flag shows that this window did open; its checks alone would be skipped
        // silently if it did not.
        kxtest::whenShown<articles::FCREANOM>([&](articles::FCREANOM& n) {
            nomenclature = true;
            EXPECT_EQ(n.CTX_CODART->text(), "ENS-1");
            n.Cmd_Quitter->click();
        });
        w.Cmd_Update_Click();
    });
    f.CTX_CODART->setText("ENS-1");
    f.CTX_TPRO_LIB->setText("Ensemble");
    f.CTX_CODART_LostFocus();
    EXPECT_TRUE(nomenclature);
    EXPECT_EQ(f.CTX_CODART->text(), "ENS-1");
    EXPECT_EQ(f.CTX_TYPE->text(), "F");
}

TEST_F(EntryLine, AFamilyCodeOpensTheCodeCompositionAndItsCodeComesBack)
{
    data::addRow(*suite->stock(), "TFAM", {{"TFAM_CODE", "TUBE"}, {"TFAM_LIB", "Tubes"}});
    // The single detail gives the suffix "-", so the composed code is TUBE followed by it,
    // "TUBE-".
    data::addRow(*suite->stock(), "TFAM_DETAIL", {{"TFAM_DETAIL_CODE", "TUBE"}, {"TFAM_DETAIL_NUMORD", 1},
                                                  {"TFAM_DETAIL_TYPE", "K"}, {"TFAM_DETAIL_LONG", 1},
                                                  {"TFAM_DETAIL_TITRE", "-"}});
    auto& f = open("V");
    showActive();
    ScriptedDialogs boxes;
    f.CTX_CODART->setText("TUBE");
    f.CTX_CODART_LostFocus();
    // Unlike the article creation window, this one is still open when the handler returns. It is
    // therefore looked up by name and driven from the test itself.
    auto* w = qobject_cast<articles::FCOMPART*>(ui::findWindow("FCOMPART"));
    ASSERT_NE(w, nullptr);
    // While the window is open Code_Arti holds the family code. The composed code comes back
    // through the same member, which is emptied once the code is in the field.
    EXPECT_EQ(f.Code_Arti, "TUBE");
    EXPECT_EQ(w->CTX_SUITE_CODE->text(), "-");
    EXPECT_EQ(f.CTX_TPRO_LIB->text(), "");  // nothing loaded
    w->Cmd_Ok_Click();
    // The code is taken over when events run after the window closes, not inside the click, so the
    // checks have to wait for this.
    kxtest::processEvents();
    EXPECT_EQ(f.CTX_CODART->text(), "TUBE-");
    EXPECT_EQ(f.Code_Arti, "");
}

TEST_F(EntryLine, AComposedCodeWaitingComesAtTheNextActivation)
{
    auto& f = open("V");
    showActive();
    f.Code_Arti = "TUBE040-2.0";
    // Entering the code field copies the code handed over and leaves it waiting.
    f.CTX_TPRO_LIB->setFocus();
    f.CTX_CODART->setFocus();
    kxtest::processEvents();
    EXPECT_EQ(f.CTX_CODART->text(), "TUBE040-2.0");
    EXPECT_EQ(f.Code_Arti, "TUBE040-2.0");
    // The field is emptied before the focus leaves it, so no lookup starts. The focus is moved
    // away so that its return can be seen after Reprise_Creation, which is called here in place of
    // an activation.
    f.CTX_CODART->clear();
    f.CTX_TPRO_LIB->setFocus();
    f.Reprise_Creation();
    EXPECT_EQ(f.CTX_CODART->text(), "TUBE040-2.0");
    EXPECT_EQ(f.Code_Arti, "");
    EXPECT_TRUE(f.CTX_CODART->hasFocus());
}

// A reference not in the tariff may still be a valid free line, so No keeps the code and leads to
// the label, not to the quantity the user was going to. The stock tab empties the code in the same
// situation.
TEST_F(EntryLine, AnUnknownReferenceRefusedKeepsTheCodeForAFreeLine)
{
    auto& f = open("V");
    showActive();
    listTariffsFromTable();
    f.SST_PROD->setCurrentIndex(3);
    ScriptedDialogs boxes;
    boxes.expectMsgBox(NotInTariff, ui::vbNo).withStyle(ui::vbYesNo);
    f.CTX_CODART->setText("LIBRE-1");
    leave(f.CTX_CODART, f.CTX_QTE);
    EXPECT_EQ(f.CTX_CODART->text(), "LIBRE-1");
    EXPECT_TRUE(f.CTX_TPRO_LIB->hasFocus());
}

// The second of two rows is sought, in lower case. Its label and price differ from the first
// row's, so loading the wrong row number would show.
TEST_F(EntryLine, AReferenceFoundLoadsItsTariffRow)
{
    tariff("F01", "A-1", {{"TTRF_LIBART", "Premier"}, {"TTRF_PrixVen", 1.0}});
    tariff("F01", "B-2", {{"TTRF_LIBART", "Second"}, {"TTRF_PrixVen", 2.0}, {"TTRF_TauxTVA", 10.0}});
    auto& f = open("V");
    showActive();
    listTariffsFromTable();
    f.SST_PROD->setCurrentIndex(3);
    f.CTX_CODART->setText("b-2");
    f.CTX_CODART_LostFocus();
    EXPECT_EQ(f.CTX_CODART->text(), "B-2");
    EXPECT_EQ(f.CTX_TPRO_LIB->text(), "Second");
    EXPECT_EQ(f.CTX_TPRO_PU->text(), "2,00");
    EXPECT_EQ(f.CTX_QTE->text(), "0");
}

// Sorted by label in descending order the rows are Troisième, Second, Premier, so A-1 is row 3 and
// C-3 row 1. chercheTarif and Init_TTRF must go through the same reader, since a row number means
// nothing in another order. A reference not found gives -1.
TEST_F(EntryLine, AReferenceIsFoundInTheListAsTheUserSortedIt)
{
    tariff("F01", "A-1", {{"TTRF_LIBART", "Premier"}});
    tariff("F02", "B-2", {{"TTRF_LIBART", "Second"}});
    tariff("F03", "C-3", {{"TTRF_LIBART", "Troisième"}});
    auto& f = open("V");
    // The list sorted on the label, descending: the table's order no longer gives the row.
    f.lecteurTarifs = [this](int row, const QString& field) -> QVariant {
        return listRow("SELECT * FROM TTRF ORDER BY TTRF_LIBART DESC", row, field);
    };
    EXPECT_EQ(f.chercheTarif("A-1"), 3);
    EXPECT_EQ(f.chercheTarif("c-3"), 1);
    EXPECT_EQ(f.chercheTarif("Z-9"), -1);
    f.Init_TTRF(f.chercheTarif("B-2"));
    EXPECT_EQ(f.CTX_TPRO_LIB->text(), "Second");
}

// A code not found, the creation refused or left without saving: nothing of the item picked
// before stays beside the new code (the next line written would mix the two); the quantity and
// the VAT rate stay. The stock tab empties the code, the tariff tab keeps it for a free line.
struct NotFoundCase {
    // Used as the suffix of the test name.
    const char* name;
    // 1 for the stock tab, 3 for the tariff tab; it also decides which question and which creation
    // window are expected.
    int tab;
    bool quit;   // Yes, then the creation window left with Quit; otherwise No
    const char* codeLeft;
};

class CodeNotFound : public EntryLine, public ::testing::WithParamInterface<NotFoundCase> {};

TEST_P(CodeNotFound, ClearsTheRestOfTheEntryLine)
{
    const NotFoundCase c = GetParam();
    article("VIS-M8", {{"TARTI_LIBART", "Vis M8"}, {"TARTI_UNST_LIB", "BT"}, {"TARTI_Type", "A"}, {"TARTI_POIDS", 0.25},
                       {"TARTI_PMP", 4.0}, {"TARTI_PVU1", 6.0}, {"TARTI_PVU2", 7.0}, {"TARTI_USER1", "U1"},
                       {"TARTI_USER4", 7.0}, {"TARTI_REMPL", "VIS-M8B"}, {"TARTI_CLREM", "B"},
                       {"TARTI_DESCR", "Acier zingué"}, {"TARTI_INFOS", "Boîte de 100"}});
    auto& f = open("V");
    showActive();
    listTariffsFromTable();
    f.SST_PROD->setCurrentIndex(c.tab);
    // The article is loaded on the tariff tab as well: what matters is that the line is full of
    // another item's data before the unknown code is typed.
    ASSERT_TRUE(f.Posit_Arti("VIS-M8"));
    f.Init_Arti();
    // Set after Init_Arti, which empties the supplier field.
    f.CTX_CODFOURN->setText("F01");
    f.CHK_PasDeRemise->setChecked(true);
    f.CTX_QTE->setText("3");
    f.CTX_TXTVA->setText("5,5");
    ScriptedDialogs boxes;
    // The question is asked in each case; the answer alone decides whether a creation window
    // opens, so a callback is registered below for the Yes cases only.
    boxes.expectMsgBox(c.tab == 1 ? NotInStock : NotInTariff, c.quit ? ui::vbYes : ui::vbNo);
    if (c.quit && c.tab == 1)
        kxtest::whenShown<articles::FCREARTI>([](articles::FCREARTI& w) { w.Cmd_Quitter_Click(); });
    else if (c.quit)
        kxtest::whenShown<articles::FCRETTRF>([](articles::FCRETTRF& w) { w.Cmd_Quitter_Click(); });
    f.CTX_CODART->setText("INCONNU");
    f.CTX_CODART_LostFocus();
    EXPECT_EQ(f.CTX_CODART->text(), c.codeLeft);
    for (QLineEdit* e : {f.CTX_TPRO_LIB, f.CTX_UNITE, f.CTX_TYPE, f.CTX_CODFOURN, f.CTX_TPRO_PU, f.CTX_TPRO_PU_Bis,
                         f.CTX_PDR, f.CTX_POIDS, f.CTX_USER1, f.CTX_USER2, f.CTX_USER3, f.CTX_USER4, f.CTX_REMPL,
                         f.CTX_CLREM, f.CTX_TPRO_DESCR, f.CTX_TPRO_DESCR2})
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    EXPECT_FALSE(f.CHK_PasDeRemise->isChecked());
    // A code that is found resets the quantity to 0; here the 3 typed by the user stays.
    EXPECT_EQ(f.CTX_QTE->text(), "3");
    EXPECT_EQ(f.CTX_TXTVA->text(), "5,5");
    // Confirms that the question was really asked and its queued answer used.
    EXPECT_EQ(boxes.pending(), 0u);
}

// Quit keeps the code on both tabs, whereas No empties it on the stock tab. The last argument
// names each test after its case; such names must be unique and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Answers, CodeNotFound,
    ::testing::Values(NotFoundCase{"StockNo", 1, false, ""}, NotFoundCase{"StockQuit", 1, true, "INCONNU"},
                      NotFoundCase{"TariffNo", 3, false, "INCONNU"}, NotFoundCase{"TariffQuit", 3, true, "INCONNU"}),
    [](const ::testing::TestParamInfo<NotFoundCase>& i) { return std::string(i.param.name); });

// The parameter says whether there is a stock database. It reaches the suite through withStock(),
// which SetUp calls before the test body runs.
class TariffCreation : public EntryLine, public ::testing::WithParamInterface<bool> {
protected:
    bool withStock() const override { return GetParam(); }
};

// No list reader is set up here, so the new row has to reach the entry line without being found in
// the list. The article code "*" checked below shows that it was written as a line outside the
// stock.
TEST_P(TariffCreation, ALineCreatedComesIntoTheEntryLineWithOrWithoutStock)
{
    auto& f = open("V");
    showActive();
    f.SST_PROD->setCurrentIndex(3);
    ScriptedDialogs boxes;
    boxes.expectMsgBox(NotInTariff, ui::vbYes);
    kxtest::whenShown<articles::FCRETTRF>([](articles::FCRETTRF& w) {
        w.DBC_CodFourn->setEditText("F01");
        w.CTX_PrxAchat->setText("3,5");
        w.CTX_PrxVente->setText("6");
        w.Cmd_Update_Click();
    });
    f.CTX_CODART->setText("JT-20");
    f.CTX_TPRO_LIB->setText("Joint torique");
    f.CTX_CODART_LostFocus();
    EXPECT_EQ(suite->row(suite->purchasing(), "TTRF", "TTRF_REFFOURN", "JT-20")["TTRF_CODART"].toString(), "*");
    EXPECT_EQ(f.CTX_TYPE->text(), "N");
    EXPECT_EQ(f.CTX_CODFOURN->text(), "F01");
    EXPECT_EQ(f.CTX_CODART->text(), "JT-20");
    EXPECT_EQ(f.CTX_TPRO_LIB->text(), "Joint torique");
    EXPECT_EQ(f.CTX_UNITE->text(), "UN");
    EXPECT_EQ(prices(), (QStringList{"6,00", "6,00", "3,50"}));
    EXPECT_EQ(f.CTX_QTE->text(), "0");
    EXPECT_FALSE(f.Fl_ArtiCree);
    EXPECT_FALSE(f.Fl_CreaArti);
}

INSTANTIATE_TEST_SUITE_P(Stock, TariffCreation, ::testing::Bool());

// Here the list is read from the table, so the new row can be found in it once the creation window
// has saved it. In mode R the purchase price of 3,5 fills the three price fields.
TEST_F(EntryLine, ALineCreatedIsFoundInTheListWhenTheListShowsIt)
{
    tariff("F01", "JT-20", {{"TTRF_LIBART", "Autre fournisseur"}, {"TTRF_CODFOURN", "F00"}});
    auto& f = open("R");
    showActive();
    listTariffsFromTable();
    f.SST_PROD->setCurrentIndex(3);
    ScriptedDialogs boxes;
    f.CTX_CODART->setText("JT-21");
    boxes.expectMsgBox(NotInTariff, ui::vbYes);
    kxtest::whenShown<articles::FCRETTRF>([](articles::FCRETTRF& w) {
        w.DBC_CodFourn->setEditText("F01");
        w.CTX_PrxAchat->setText("3,5");
        w.Cmd_Update_Click();
    });
    f.CTX_TPRO_LIB->setText("Joint");
    f.CTX_CODART_LostFocus();
    EXPECT_EQ(f.CTX_CODART->text(), "JT-21");
    EXPECT_EQ(f.CTX_CODFOURN->text(), "F01");
    EXPECT_EQ(prices(), (QStringList{"3,50", "3,50", "3,50"}));
}

// The supplier typed beforehand is emptied along with the code, the label, the unit and the type,
// and no tariff row is written.
TEST_F(EntryLine, ATariffCreationCancelledEmptiesTheLineAndSupplier)
{
    auto& f = open("V");
    showActive();
    f.SST_PROD->setCurrentIndex(3);
    ScriptedDialogs boxes;
    boxes.expectMsgBox(NotInTariff, ui::vbYes);
    kxtest::whenShown<articles::FCRETTRF>([](articles::FCRETTRF& w) { w.Cmd_Annul_Click(); });
    f.CTX_CODART->setText("JT-20");
    f.CTX_CODFOURN->setText("F09");
    f.CTX_TPRO_LIB->setText("Joint");
    f.CTX_CODART_LostFocus();
    for (QLineEdit* e : {f.CTX_CODART, f.CTX_TPRO_LIB, f.CTX_UNITE, f.CTX_TYPE, f.CTX_CODFOURN})
        EXPECT_EQ(e->text(), "");
    EXPECT_EQ(suite->count(suite->purchasing(), "TTRF"), 0);
}

class WithoutStock : public EntryLine {
protected:
    bool withStock() const override { return false; }
};

// Without a stock database an unknown code cannot be told from a known one, so no creation is
// offered and the code stays. A price of 0,01 passes for the same reason: there is no article to
// give a floor.
TEST_F(WithoutStock, NoArticleLookupNorFloorPrice)
{
    auto& f = open("V");
    showActive();
    ScriptedDialogs boxes;  // no box
    f.CTX_CODART->setText("A1");
    f.CTX_CODART_LostFocus();
    EXPECT_EQ(f.CTX_CODART->text(), "A1");
    f.CTX_TPRO_PU->setText("0,01");
    f.CTX_TPRO_PU_LostFocus();
    EXPECT_FALSE(f.Posit_Arti("A1"));
}

}  // namespace
