// The quote line format without the word processor: the masks of the numbers, the cell reader's
// number, the line's values and discount, and what each cell of a line holds.
#include "composition/lines.h"

#include "support/french_locale.h"

#include <gtest/gtest.h>

using namespace composition;

namespace {

// The expected texts have a decimal comma and a space between thousands, so the tests build on the
// French locale fixture; on a workstation set otherwise the same numbers could come out as
// different texts.
class LineFormat : public kxtest::FrenchLocale {};

// The order is part of the tests: CellsOfADiscountedLine compares its expected texts with the
// cells by position, and cellule finds a cell by the position of its code here. A new column
// therefore needs its expected text at the same place. The empty code at the end stands for a
// column that is mapped to nothing and must stay untouched.
QStringList toutesColonnes()
{
    return {"CODART", "LIBART", "QTE",   "UNITE", "PDR",  "PUBRUT", "PCREM",    "PUNET", "MTNET", "MTPDR", "MTBRUT",
            "MTREM",  "USER1",  "CODFOURN", "USER2", "USER3", "USER4", "REMPL", "POIDS", "POIDSTOT", "TXTVA", ""};
}

// The cell of column Code.
const word::CellText& cellule(const LigneEcrite& l, const QString& code)
{
    // The code must be in toutesColonnes, since indexOf gives -1 for an unknown one and the access
    // would fall outside the cells. The reference points into l, so with a temporary line it may
    // only be used within the same expression.
    return l.cellules[toutesColonnes().indexOf(code)];
}

// A complete line on which single tests change one or two values. The numbers are chosen to be
// checked by hand: 3 x 12.5 is 37.5 gross, and a rate of 50 gives 6.25 a unit and 18.75 net. The
// two descriptive texts stay unset, so the label cell holds the label alone unless a test fills
// them.
EntreeLigne entree()
{
    EntreeLigne e;
    e.code = QStringLiteral("ART1");
    e.libelle = QStringLiteral("Vis inox");
    e.unite = QStringLiteral("U");
    e.type = QStringLiteral("A");
    e.codFourn = QStringLiteral("F01");
    e.user1 = QStringLiteral("u1");
    e.user2 = QStringLiteral("u2");
    e.user3 = QStringLiteral("u3");
    e.user4 = QStringLiteral("u4");
    e.rempl = QStringLiteral("ART2");
    e.txtva = QStringLiteral("20");
    e.qte = 3;
    e.pubrut = 12.5;
    e.pdr = 7.333;
    e.poids = 0.25;
    return e;
}

}  // namespace

TEST_F(LineFormat, MasksOfTheLineFormat)
{
    struct Case {
        double value;
        QString mask;
        QString expected;
    } cases[] = {
        {1234.5, kMasquePrix, "1 234,50"},
        {1234567.891, kMasqueMontant, "1 234 567,89"},
        {0, kMasquePrix, "0,00"},
        {-18.75, kMasquePrix, "-18,75"},
        {50, kMasqueTaux, "50,00"},
        {5.5, kMasqueTaux, "5,50"},
        {0.25, kMasquePoids, "0,250"},
        {12345.6789, kMasquePoids, "12 345,679"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texteMasque(c.value, c.mask), c.expected) << c.value << " " << c.mask.toStdString();
}

TEST_F(LineFormat, QuantityByTheQuantityDecimals)
{
    struct Case {
        double q;
        int decimals;
        QString expected;
    } cases[] = {
        {3, 3, "3,000"}, {1234.5, 2, "1 234,50"}, {1234.5, 0, "1 235"}, {2.125, -1, "2,125"}, {1500, -1, "1500"},
        {0.5, 1, "0,5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texteQuantite(c.q, c.decimals), c.expected) << c.q << " " << c.decimals;
}

// An empty text comes back as an empty string, so a caller can tell an empty cell from a zero,
// whereas blanks alone already count as the number 0. Otherwise blanks are skipped, comma and
// point both open the decimals, and reading stops at the first character that no longer fits:
// 1,234,56 stops at its second comma and gives 1.234.
TEST_F(LineFormat, CellTextsReadAsNumbers)
{
    EXPECT_EQ(Conv_Nombre(QString()), QVariant(QString()));
    struct Case {
        QString text;
        double expected;
    } cases[] = {
        {"   ", 0},       {"1 234,50", 1234.5}, {"12,5 %", 12.5}, {"Montant", 0}, {"1,234,56", 1.234},
        {"-3,5", -3.5},   {"12.50", 12.5},      {"\t7\n", 7},     {"2E3", 2000}, {"50,00", 50},
    };
    for (const Case& c : cases) {
        const QVariant v = Conv_Nombre(c.text);
        EXPECT_EQ(v.typeId(), QMetaType::Double) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(v.toDouble(), c.expected) << c.text.toStdString();
    }
}

// The number is read from the first character on and what follows it is dropped: "5 niveaux" gives
// 5, but "x3" gives 0 because no digit starts it. An empty text or a lone minus sign also counts
// as 0.
TEST_F(LineFormat, LevelFieldsReadFromTheirStart)
{
    struct Case {
        QString text;
        double expected;
    } cases[] = {{"", 0}, {"2", 2}, {"2,5", 2.5}, {"5 niveaux", 5}, {"x3", 0}, {"-", 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(valeurNiveau(c.text), c.expected) << c.text.toStdString();
}

// The three rates passed differ, so the result tells which one was taken. An A line gets 30 in
// mode 1 or 40 in mode 2 when its class is found, falls back to 10 when it is not, and gets 0 in
// mode 0 either way. N, F and O take the 10. For the update an N line drops to 0 while the A lines
// tried keep their rate, and a line without type has 0 in both cases.
TEST_F(LineFormat, DiscountByTypeAndTariffMode)
{
    // type, tariff index (0 R, 1 V, 2 P), class found, for the update, expected rate.
    struct Case {
        const char* type;
        int mode;
        bool found;
        bool update;
        double expected;
    } cases[] = {
        {"A", 1, true, false, 30}, {"A", 2, true, false, 40}, {"A", 0, true, false, 0},
        {"A", 1, false, false, 10}, {"A", 2, false, false, 10}, {"A", 0, false, false, 0},
        {"N", 0, false, false, 10}, {"F", 1, false, false, 10}, {"O", 2, false, false, 10},
        {"", 1, false, false, 0},   {"N", 1, false, true, 0},   {"A", 1, true, true, 30},
        {"A", 1, false, true, 10},  {"", 1, false, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(tauxLigne(QString::fromLatin1(c.type), c.mode, 10, c.found, 30, 40, c.update), c.expected)
            << c.type << " mode " << c.mode << " found " << c.found << " update " << c.update;
}

TEST_F(LineFormat, ValuesOfALine)
{
    EntreeLigne e = entree();
    // At 50 % the unit price is 12.5 / 2 = 6.25, the net amount 3 x 6.25 = 18.75, and the discount
    // amount is what separates it from the gross: 37.5 - 18.75 = 18.75.
    ValeursLigne v = calculeLigne(e, 50);
    EXPECT_DOUBLE_EQ(v.punet, 6.25);
    EXPECT_DOUBLE_EQ(v.mtbrut, 37.5);
    EXPECT_DOUBLE_EQ(v.mtnet, 18.75);
    EXPECT_DOUBLE_EQ(v.mtrem, 18.75);
    EXPECT_DOUBLE_EQ(v.mtpdr, 22.0);   // 3 x 7.333 rounded
    EXPECT_DOUBLE_EQ(v.poidstot, 0.75);
    // The net amount comes from the rounded net unit price.
    e.qte = 7;
    // The numbers make the order of rounding visible: 1.115 less 10 % is 1.0035, and 7 times that
    // would round to 7.02, while 7 times the rounded 1.00 is 7.00. A customer multiplying the
    // printed price must find the printed amount.
    e.pubrut = 1.115;
    v = calculeLigne(e, 10);
    EXPECT_DOUBLE_EQ(v.punet, 1.0);    // 1.0035 rounded
    EXPECT_DOUBLE_EQ(v.mtnet, 7.0);
    // A product ending in a half cent goes up, as it does by hand.
    e.qte = 5.5;
    // 5.5 x 14.45 is 79.475 on paper, but 14.45 has no exact binary form and the product may lie
    // just under the half cent. Rounding the raw double could then give 79.47 instead of 79.48.
    e.pubrut = 14.45;
    e.pdr = 2.17;
    v = calculeLigne(e, 0);
    EXPECT_DOUBLE_EQ(v.mtbrut, 79.48);
    EXPECT_DOUBLE_EQ(v.mtnet, 79.48);
    EXPECT_DOUBLE_EQ(v.mtpdr, 11.94);  // 11,935
}

TEST_F(LineFormat, CellsOfADiscountedLine)
{
    OptionsLigne o;
    const EntreeLigne e = entree();
    // The rate enters through calculeLigne alone, so the 50,00 expected under PCREM must have
    // travelled in the computed values. The raw cost price 7.333 is shown as 7,33, yet its amount
    // is 22,00 because it was multiplied before rounding.
    const LigneEcrite l = celluleLigne(toutesColonnes(), e, o, calculeLigne(e, 50));
    // Stops the test here if cells are lacking, as the loop below reads them by index.
    ASSERT_EQ(l.cellules.size(), toutesColonnes().size());
    const QStringList expected{"ART1", "Vis inox", "3,000", "U", "7,33", "12,50", "50,00", "6,25", "18,75", "22,00",
                               "37,50", "18,75", "u1", "F01", "u2", "u3", "u4", "ART2", "0,250", "0,750", "20", ""};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(l.cellules[i].text, expected[i]) << toutesColonnes()[i].toStdString();
    // Shown cells are written visible; the texts of the article keep the cell's own look.
    EXPECT_EQ(cellule(l, "CODART").hidden, std::optional<bool>(false));
    EXPECT_EQ(cellule(l, "MTNET").hidden, std::optional<bool>(false));
    EXPECT_EQ(cellule(l, "UNITE").hidden, std::nullopt);
    EXPECT_EQ(cellule(l, "TXTVA").hidden, std::nullopt);
    EXPECT_EQ(cellule(l, "").hidden, std::nullopt);
    // Runs come from an indented code or from masked descriptive texts, and this line has neither.
    EXPECT_TRUE(l.parties.isEmpty());
}

// Without a quantity the prices, the rate and the amounts are left blank, not written as zeros,
// while the texts and the unit weight stay; only the total weight goes. A zero rate blanks just
// its own cell: the discount amount still reads 0,00.
TEST_F(LineFormat, ZeroQuantityAndNoDiscount)
{
    OptionsLigne o;
    EntreeLigne e = entree();
    e.qte = 0;
    LigneEcrite l = celluleLigne(toutesColonnes(), e, o, calculeLigne(e, 50));
    for (const char* vide : {"QTE", "PDR", "PUBRUT", "PCREM", "PUNET", "MTNET", "MTPDR", "MTBRUT", "MTREM", "POIDSTOT"})
        EXPECT_EQ(cellule(l, vide).text, QString()) << vide;
    for (const char* ecrit : {"CODART", "LIBART", "UNITE", "USER1", "CODFOURN", "REMPL", "TXTVA"})
        EXPECT_FALSE(cellule(l, ecrit).text.isEmpty()) << ecrit;
    EXPECT_EQ(cellule(l, "POIDS").text, QStringLiteral("0,250"));

    e = entree();
    l = celluleLigne(toutesColonnes(), e, o, calculeLigne(e, 0));
    EXPECT_EQ(cellule(l, "PCREM").text, QString());
    EXPECT_EQ(cellule(l, "PUNET").text, QStringLiteral("12,50"));
    EXPECT_EQ(cellule(l, "MTREM").text, QStringLiteral("0,00"));
}

// Three leading blanks make a component, whose amounts stay blank; two are not enough, as "  X"
// keeps them. Exactly three blanks also underline the code, six do not, and a labour code starting
// with MO* is hidden instead, indented or not.
TEST_F(LineFormat, IndentedCodesAndLabourLines)
{
    OptionsLigne o;
    struct Case {
        QString code;
        bool amounts;
        bool underlined;
        bool hiddenCode;
    } cases[] = {
        {"   COMP1", false, true, false},
        {"      COMP2", false, false, false},
        {"MO*SOUD", true, false, true},
        {"   MO*SOUD", false, false, true},
        {"  X", true, false, false},
    };
    for (const Case& c : cases) {
        EntreeLigne e = entree();
        e.code = c.code;
        // The rate must not be 0 here, or the PCREM cell would be blank for that reason and the
        // check on the unit prices below would fail.
        const LigneEcrite l = celluleLigne(toutesColonnes(), e, o, calculeLigne(e, 10));
        const std::string why = c.code.toStdString();
        EXPECT_EQ(cellule(l, "CODART").text, c.code) << why;
        EXPECT_EQ(cellule(l, "CODART").hidden, std::optional<bool>(c.hiddenCode)) << why;
        for (const char* montant : {"PUNET", "MTNET", "MTPDR", "MTBRUT", "MTREM"})
            EXPECT_EQ(cellule(l, montant).text.isEmpty(), !c.amounts) << why << " " << montant;
        for (const char* prix : {"PDR", "PUBRUT", "PCREM"})
            EXPECT_FALSE(cellule(l, prix).text.isEmpty()) << why << " " << prix;
        ASSERT_EQ(l.parties.size(), c.underlined ? 1 : 0) << why;
        if (c.underlined) {
            EXPECT_EQ(l.parties[0].column, 1);
            // Positions count from 0: in "   COMP1" the run skips the three blanks and covers the
            // five characters of COMP1.
            EXPECT_EQ(l.parties[0].start, 3);
            EXPECT_EQ(l.parties[0].length, 5);
            EXPECT_EQ(l.parties[0].underline, std::optional<bool>(true));
        }
    }
}

TEST_F(LineFormat, PrintOptionsHideTheirCells)
{
    // The four combinations show that the two options act independently, each on its own group of
    // cells, and that neither touches the label.
    for (bool prix : {false, true})
        for (bool qte : {false, true}) {
            OptionsLigne o;
            o.prixMasques = prix;
            o.qteMasques = qte;
            const EntreeLigne e = entree();
            const LigneEcrite l = celluleLigne(toutesColonnes(), e, o, calculeLigne(e, 50));
            for (const char* c : {"PDR", "PUBRUT", "PCREM", "PUNET", "MTNET", "MTPDR", "MTBRUT", "MTREM"})
                EXPECT_EQ(cellule(l, c).hidden, std::optional<bool>(prix)) << c;
            for (const char* c : {"QTE", "POIDS", "POIDSTOT"})
                EXPECT_EQ(cellule(l, c).hidden, std::optional<bool>(qte)) << c;
            EXPECT_EQ(cellule(l, "LIBART").hidden, std::optional<bool>(false));
        }
}

TEST_F(LineFormat, DescriptiveTextsInTheLabelCell)
{
    // type, boxes ticked (A1, F1, N1, A2, F2, N2), masks (1, 2), expected label cell, hidden runs.
    struct Case {
        // A text is added only when the box for the line's own type is ticked: the N line with
        // just its A and F boxes ticked gets none. O and empty types have no box, so ticking all
        // six changes nothing.
        const char* type;
        bool a1, f1, n1, a2, f2, n2, m1, m2;
        QString texte;
        QVector<QPair<int, int>> masques;
    } cases[] = {
        {"A", true, false, false, false, false, false, false, false, "Vis inox\rTexte un", {}},
        {"A", true, false, false, true, false, false, true, false, "Vis inox\rTexte un\r  Texte deux", {{8, 9}}},
        {"F", false, true, false, false, true, false, false, true, "Vis inox\rTexte un\r  Texte deux", {{17, 13}}},
        {"N", false, false, true, false, false, false, false, false, "Vis inox\rTexte un", {}},
        {"N", true, true, false, true, true, false, false, false, "Vis inox", {}},
        {"O", true, true, true, true, true, true, false, false, "Vis inox", {}},
        {"", true, true, true, true, true, true, false, false, "Vis inox", {}},
    };
    for (const Case& c : cases) {
        OptionsLigne o;
        o.descrA[0] = c.a1;
        o.descrF[0] = c.f1;
        o.descrN[0] = c.n1;
        o.descrA[1] = c.a2;
        o.descrF[1] = c.f2;
        o.descrN[1] = c.n2;
        o.masqueDescr[0] = c.m1;
        o.masqueDescr[1] = c.m2;
        EntreeLigne e = entree();
        e.type = QString::fromLatin1(c.type);
        e.descr1 = QStringLiteral("Texte un");
        e.descr2 = QStringLiteral("  Texte deux");
        const LigneEcrite l = celluleLigne(toutesColonnes(), e, o, calculeLigne(e, 0));
        EXPECT_EQ(cellule(l, "LIBART").text, c.texte) << c.type;
        QVector<QPair<int, int>> masques;
        // A masked text is still written, and its run also hides the carriage return before it.
        // "Vis inox" has 8 characters, so the first run starts at 8 and spans 1 + 8 = 9; the
        // second starts at 17 and spans 1 + 12 = 13, its two leading blanks included.
        for (const auto& r : l.parties)
            if (r.hidden == std::optional<bool>(true))
                masques << qMakePair(r.start, r.length);
        EXPECT_EQ(masques, c.masques) << c.type;
    }
    // A text of blanks only is not written.
    OptionsLigne o;
    o.descrA[0] = true;
    EntreeLigne e = entree();
    e.descr1 = QStringLiteral("   ");
    // No carriage return may be left either, or the cell would show an empty line under the label.
    EXPECT_EQ(cellule(celluleLigne(toutesColonnes(), e, o, calculeLigne(e, 0)), "LIBART").text, QStringLiteral("Vis inox"));
}

TEST_F(LineFormat, AnEmptyColumnMapWritesNothing)
{
    const EntreeLigne e = entree();
    EXPECT_TRUE(celluleLigne({}, e, OptionsLigne{}, calculeLigne(e, 0)).cellules.isEmpty());
}
