/*
 * Checks how dossiers and versions get their numbers and what a new version takes over from its
 * type or from the version before it. numeroterEtEcrire works out the company's next number,
 * passes it to the caller's write function and keeps the raised counter only if that write
 * succeeds. enregistrerNouvelleVersion ties the previous version's reminder to the new version's
 * write in the same way. The tariff and VAT helpers need no database and are checked on plain
 * values.
 */
#include "dossiers/numbering.h"
#include "dossiers/versions.h"

#include "fixture.h"
#include "services/G_SERV.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace dossiers;

TEST(Numbering, NewDossierTakesCounterPlusOneWithItsRow)
{
    kxtest::QuoteFixture f;
    f.addCompany(QStringLiteral("ABC"), 41);
    f.addCompany(QStringLiteral("NUL"), QVariant());
    // The callback inserts the dossier under the number it receives, so the counter and the row
    // can be checked together: 41 becomes 42 and one row has number 42.
    const qint64 n = numeroterEtEcrire(*f.base, QStringLiteral("ABC"), [&](qint64 num) { f.addDossier(QStringLiteral("ABC"), int(num)); });
    EXPECT_EQ(n, 42);
    EXPECT_EQ(f.scalar(QStringLiteral("select TSOC_NSEQ from TSOC where TSOC_CODE = 'ABC'")).toInt(), 42);
    EXPECT_EQ(f.scalar(QStringLiteral("select count(*) from TDOS where TDOS_NUMDOSS = 42")).toInt(), 1);
    // A counter never set gives number 1.
    EXPECT_EQ(numeroterEtEcrire(*f.base, QStringLiteral("NUL"), [&](qint64 num) { f.addDossier(QStringLiteral("NUL"), int(num)); }), 1);
}

TEST(Numbering, AFailedWriteGivesTheNumberBack)
{
    kxtest::QuoteFixture f;
    f.addCompany(QStringLiteral("ABC"), 41);
    f.addDossier(QStringLiteral("ABC"), 42);  // a row already under the next number: the write fails
    // The next number is 42 and its key is taken, so the insert throws inside the callback. The
    // error must reach the caller unchanged in type.
    EXPECT_THROW(numeroterEtEcrire(*f.base, QStringLiteral("ABC"), [&](qint64 num) { f.addDossier(QStringLiteral("ABC"), int(num)); }),
                 db::Error);
    // The counter is back at 41, so the failed attempt leaves no gap in the numbers.
    EXPECT_EQ(f.scalar(QStringLiteral("select TSOC_NSEQ from TSOC where TSOC_CODE = 'ABC'")).toInt(), 41);
    // A transaction left open would hold up later work on this connection.
    EXPECT_FALSE(f.base->inTransaction());
}

TEST(Numbering, RefusesPast99999AndUnknownCompanies)
{
    kxtest::QuoteFixture f;
    f.addCompany(QStringLiteral("ABC"), 99999);
    // Shows that the refusal comes before the callback runs, and so before anything is written.
    bool written = false;
    try {
        numeroterEtEcrire(*f.base, QStringLiteral("ABC"), [&](qint64) { written = true; });
        FAIL() << "no refusal";
    } catch (const Refus& r) {
        EXPECT_TRUE(r.description().contains(QStringLiteral("99999")));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(f.scalar(QStringLiteral("select TSOC_NSEQ from TSOC")).toInt(), 99999);
    // The apostrophe also checks that the code is handled as a value: the answer must be a Refus
    // for an unknown company, not an SQL error.
    EXPECT_THROW(numeroterEtEcrire(*f.base, QStringLiteral("O'B"), [](qint64) {}), Refus);
}

TEST(Numbering, TwoWorkstationsNeverShareANumber)
{
    kxtest::QuoteFixture f;
    f.addCompany(QStringLiteral("ABC"), 0);
    // The fixture's connection is closed so that only the two stations work on the file.
    f.base->Close();
    constexpr int perStation = 15;
    // Each thread fills its own vector, so no lock is needed, and both are read only after the
    // joins.
    std::vector<qint64> got[2];
    // Each station opens its own connection, as separate workstations would. An exception leaving
    // this function would end the whole test program, since it runs in a std::thread.
    auto station = [&](int i) {
        auto base = db::DBEngine::OpenDatabase(f.path);
        for (int k = 0; k < perStation; ++k)
            got[i].push_back(numeroterEtEcrire(*base, QStringLiteral("ABC"), [&](qint64 num) {
                data::addRow(*base, QStringLiteral("TDOS"), {{QStringLiteral("TDOS_SOC"), QStringLiteral("ABC")}, {QStringLiteral("TDOS_NUMDOSS"), num}});
            }));
    };
    std::thread a(station, 0), b(station, 1);
    a.join();
    b.join();
    std::set<qint64> all(got[0].begin(), got[0].end());
    all.insert(got[1].begin(), got[1].end());
    // A set drops duplicates, so it reaches 2 x 15 = 30 only if no number was given twice.
    EXPECT_EQ(all.size(), std::size_t(2 * perStation));
    auto base = db::DBEngine::OpenDatabase(f.path);
    auto rs = base->OpenRecordset(QStringLiteral("select TSOC_NSEQ from TSOC"), db::dbOpenSnapshot);
    // Starting from 0, a counter at 30 shows that no increment was lost and none was made without
    // a dossier.
    EXPECT_EQ(rs->value(0).toInt(), 2 * perStation);
}

TEST(Numbering, VersionNumbers)
{
    // Without an earlier version the first number is 0, not 1. 99 is the last one allowed, so
    // asking for the number after it is refused.
    EXPECT_EQ(numeroNouvelleVersion(std::nullopt), 0);
    EXPECT_EQ(numeroNouvelleVersion(2), 3);
    EXPECT_EQ(numeroNouvelleVersion(98), 99);
    EXPECT_THROW(numeroNouvelleVersion(99), Refus);

    kxtest::QuoteFixture f;
    f.addVersion(QStringLiteral("ABC"), 7, 0);
    f.addVersion(QStringLiteral("ABC"), 7, 1);
    // Dossier 70 has a higher version on purpose: if 7 were matched as a prefix, the answer below
    // would be 5 instead of 1.
    f.addVersion(QStringLiteral("ABC"), 70, 5);
    EXPECT_EQ(derniereVersion(*f.base, QStringLiteral("ABC"), 7), 1);
    EXPECT_EQ(derniereVersion(*f.base, QStringLiteral("ABC"), 8), std::nullopt);
    // A company code with an apostrophe finds nothing; it must not break the query.
    EXPECT_EQ(derniereVersion(*f.base, QStringLiteral("A'C"), 7), std::nullopt);
}

TEST(Versions, ReminderMovesOnlyWhenTheNewVersionIsSaved)
{
    kxtest::QuoteFixture f;
    const QDateTime rel(QDate(2024, 6, 1), QTime());
    f.addVersion(QStringLiteral("ABC"), 7, 2, rel);
    // The new version's write fails (same key): the previous reminder stays.
    EXPECT_THROW(enregistrerNouvelleVersion(*f.base, QStringLiteral("ABC"), 7, 2, [&] { f.addVersion(QStringLiteral("ABC"), 7, 2, rel); }),
                 db::Error);
    EXPECT_FALSE(f.scalar(QStringLiteral("select TDEV_DATREL from TDEV where TDEV_NSEQ = 2")).isNull());
    // The 2 is the version before the new one: once version 3 is written, version 2 loses its
    // reminder and only version 3 has one.
    enregistrerNouvelleVersion(*f.base, QStringLiteral("ABC"), 7, 2, [&] { f.addVersion(QStringLiteral("ABC"), 7, 3, rel); });
    EXPECT_TRUE(f.scalar(QStringLiteral("select TDEV_DATREL from TDEV where TDEV_NSEQ = 2")).isNull());
    EXPECT_FALSE(f.scalar(QStringLiteral("select TDEV_DATREL from TDEV where TDEV_NSEQ = 3")).isNull());
}

TEST(Versions, TariffModesAndVatRate)
{
    // The type's own mode wins over the default, P over V, and a Null labour mode falls back to
    // the default R.
    const ModesTarif t = modesDepuisType(QStringLiteral("P"), QVariant(), QStringLiteral("V"), QStringLiteral("R"));
    EXPECT_EQ(t.mat, QStringLiteral("P"));
    EXPECT_EQ(t.mo, QStringLiteral("R"));
    // An empty or blank mode counts as none, so both defaults apply.
    const ModesTarif e = modesDepuisType(QStringLiteral(""), QStringLiteral(" "), QStringLiteral("V"), QStringLiteral("R"));
    EXPECT_EQ(e.mat, QStringLiteral("V"));
    EXPECT_EQ(e.mo, QStringLiteral("R"));
    const ModesTarif v = modesDepuisVersion(QVariant(), QStringLiteral("V"));
    EXPECT_EQ(v.mat, QString());  // an empty mode of the last version is taken over too
    EXPECT_EQ(v.mo, QStringLiteral("V"));
    // X is no material mode, so the default V replaces it.
    const ModesTarif c = modesPourComposition(QStringLiteral("X"), QStringLiteral("P"), QStringLiteral("V"), QStringLiteral("R"));
    EXPECT_EQ(c.mat, QStringLiteral("V"));
    EXPECT_EQ(c.mo, QStringLiteral("R"));  // "P" is no labour mode
    // Modes that are valid are kept, so empty defaults do no harm here.
    EXPECT_EQ(modesPourComposition(QStringLiteral("P"), QStringLiteral("V"), {}, {}).mat, QStringLiteral("P"));

    // With true, V and P are shown as V1 and V2 and an unknown mode as nothing; with false, the
    // mode is shown as it is.
    EXPECT_EQ(modeMatiereAffiche(QStringLiteral("V"), true), QStringLiteral("V1"));
    EXPECT_EQ(modeMatiereAffiche(QStringLiteral("P"), true), QStringLiteral("V2"));
    EXPECT_EQ(modeMatiereAffiche(QStringLiteral("X"), true), QString());
    EXPECT_EQ(modeMatiereAffiche(QStringLiteral("X"), false), QStringLiteral("X"));

    struct Case { QVariant pays; const char* expected; };
    // A missing or blank country counts as F and gets the default rate of 19.6. The comparison is
    // case-sensitive, so "f" is treated like B and gets 0.
    const Case cases[] = {{QVariant(), "19,6"}, {QStringLiteral(""), "19,6"}, {QStringLiteral("  "), "19,6"},
                          {QStringLiteral("F"), "19,6"}, {QStringLiteral("B"), "0"}, {QStringLiteral("f"), "0"}};
    for (const Case& k : cases) {
        QString expected = QString::fromUtf8(k.expected);
        expected.replace(QLatin1Char(','), services::decimalSeparator());
        EXPECT_EQ(tauxTvaNouvelleVersion(k.pays, 19.6), expected) << k.pays.toString().toStdString();
    }
}
