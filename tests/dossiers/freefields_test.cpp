/*
 * Checks the conversion of typed numbers and dates, the reading of the free field definitions and
 * the lookup of choice tables. The two converters return an optional, which is empty when the
 * input is refused. The definitions come from the TPAR row of a quote database, and the choices
 * from a second database created in the same temporary folder. Number texts pass through local()
 * first, so the cases hold whatever decimal separator the workstation uses.
 */
#include "dossiers/freefields.h"

#include "fixture.h"
#include "services/G_SERV.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace dossiers;

namespace {
// Used on typed and expected texts alike: with a point as separator, "1 234,50" becomes "1
// 234.50". A text already written with a point is left alone, so the "1234.5" case shows that a
// point is accepted even where the separator is a comma.
QString local(const char* text)
{
    // Expected texts are written with a comma; the workstation's separator replaces it.
    QString s = QString::fromUtf8(text);
    s.replace(QLatin1Char(','), services::decimalSeparator());
    return s;
}
}  // namespace

TEST(FreeFields, NumbersRewrittenByDecimals)
{
    // dec is the number of decimals kept, with rounding: "1234,6" with 0 decimals gives "1 235". A
    // nullopt means the text must be refused.
    struct Case { const char* typed; int dec; std::optional<const char*> expected; };
    const Case cases[] = {
        {"1234,5", 2, "1 234,50"}, {"-1234,5", 2, "-1 234,50"}, {"12", 2, "12,00"},
        {"1234,6", 0, "1 235"}, {"1234567", 0, "1 234 567"}, {"1234.5", 1, "1 234,5"},
        {"1 234,50", 2, "1 234,50"},  // a rewritten value reads back the same
        {"abc", 2, std::nullopt}, {"12a", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = controleNombre(local(c.typed), c.dec);
        // value_or turns an unexpected refusal into a readable mismatch; reading an empty optional
        // directly would be undefined behaviour.
        if (c.expected)
            EXPECT_EQ(got.value_or(QStringLiteral("<none>")), local(*c.expected)) << c.typed;
        else
            EXPECT_FALSE(got.has_value()) << c.typed;
    }
}

TEST(FreeFields, DatesRewritten)
{
    // Points and slashes both separate the parts. Two-digit years fall in either century: 24 gives
    // 2024 and 75 gives 1975.
    EXPECT_EQ(controleDate(QStringLiteral("1/2/24")).value_or(QString()), QStringLiteral("01/02/2024"));
    EXPECT_EQ(controleDate(QStringLiteral("31.12.1999")).value_or(QString()), QStringLiteral("31/12/1999"));
    EXPECT_EQ(controleDate(QStringLiteral("5/6/75")).value_or(QString()), QStringLiteral("05/06/1975"));
    // A day the month does not have is refused, not carried over into March.
    EXPECT_FALSE(controleDate(QStringLiteral("31/02/2024")).has_value());
    EXPECT_FALSE(controleDate(QStringLiteral("demain")).has_value());
    // A lone day and month is this year; a year of three digits is no year of the window.
    EXPECT_EQ(controleDate(QStringLiteral("5/6")).value_or(QString()),
              QStringLiteral("05/06/%1").arg(QDate::currentDate().year()));
    EXPECT_FALSE(controleDate(QStringLiteral("1/2/123")).has_value());
}

TEST(FreeFields, DefinitionsAndChoiceTables)
{
    kxtest::QuoteFixture f;
    data::addRow(*f.base, QStringLiteral("TPAR"),
                 {{QStringLiteral("TPAR_LIBUSER1"), QStringLiteral("Délai")}, {QStringLiteral("TPAR_USER1_TYP"), QStringLiteral("C")},
                  {QStringLiteral("TPAR_USER1_LNG"), 10}, {QStringLiteral("TPAR_USER1_DEC"), 0}, {QStringLiteral("TPAR_USER1_TAB"), QStringLiteral("TDELAI")},
                  {QStringLiteral("TPAR_LIBUSER5"), QStringLiteral("Poids")}, {QStringLiteral("TPAR_USER5_TYP"), QStringLiteral("N")},
                  {QStringLiteral("TPAR_USER5_LNG"), 15}, {QStringLiteral("TPAR_USER5_DEC"), 2}});
    int errors = 0;
    // The callback gets field numbers counted from 1 while the result is indexed from 0: defs[0]
    // is field 1 and defs[4] is field 5. Field 1 is fully defined, so it must not be reported.
    auto defs = lireDefinitions(*f.base, true, [&](int n, const startup::ErrorInfo&) { ++errors; EXPECT_NE(n, 1); });
    EXPECT_EQ(defs[0].lib, QStringLiteral("Délai"));
    EXPECT_EQ(defs[0].lng, 10);
    EXPECT_EQ(defs[0].tab.toString(), QStringLiteral("TDELAI"));
    EXPECT_EQ(defs[4].typ, QStringLiteral("N"));
    EXPECT_EQ(defs[4].dec, 2);
    EXPECT_GT(errors, 0);  // Null lengths of the unused fields are reported, as they always were
    // With false, the choice table is left out even though the row names TDELAI.
    EXPECT_TRUE(lireDefinitions(*f.base, false, [](int, const startup::ErrorInfo&) {})[0].tab.isNull());

    auto ctrl = data::createChoiceDatabase(f.folder() + QStringLiteral("CTRLKORV.MDB"), {QStringLiteral("TDELAI")});
    data::addRow(*ctrl, QStringLiteral("TDELAI"), {{QStringLiteral("TBUSER_Libelle"), QStringLiteral("2 semaines")}});
    data::addRow(*ctrl, QStringLiteral("TDELAI"), {{QStringLiteral("TBUSER_Libelle"), QStringLiteral("1 mois")}});
    // Case does not matter in a table name, but the whole text must be the name: one followed by
    // more SQL is no table.
    EXPECT_TRUE(tableDeChoixExiste(*ctrl, QStringLiteral("tdelai")));
    EXPECT_FALSE(tableDeChoixExiste(*ctrl, QStringLiteral("TDELAI; DROP TABLE TDELAI")));
    EXPECT_FALSE(tableDeChoixExiste(*ctrl, QStringLiteral("")));
    try {
        ouvrirTableDeChoix(*ctrl, QStringLiteral("(select 1)"));
        // Reached only if nothing was thrown; FAIL also leaves the test at once.
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), 3078);
    }
    auto rs = ouvrirTableDeChoix(*ctrl, QStringLiteral("TDELAI"));
    // The choices come back sorted: "2 semaines" was added first but is listed second.
    EXPECT_EQ(choixDeLaTable(*rs), QStringList({QStringLiteral("1 mois"), QStringLiteral("2 semaines")}));
    // The list and both searches share one recordset, so a search must not depend on the position
    // the call before it left.
    EXPECT_TRUE(choixExiste(*rs, QStringLiteral("1 mois")));
    EXPECT_FALSE(choixExiste(*rs, QStringLiteral("3 mois")));
}
