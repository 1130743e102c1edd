/*
 * Checks the naming helpers for quote texts: the file name built from a number, a sequence and a
 * suffix, the dossier key, and the wildcard pattern that gathers the files of one number. The
 * pattern from motifTextesDossier goes both to correspondMotif, on bare names, and to
 * fichiersSelonMotif, on files in a temporary folder, so the two must read it alike.
 */
#include "dossiers/records.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dossiers;

TEST(Records, QuoteTextNames)
{
    struct Case { qint64 num; int nseq; const char* soc; const char* expected; };
    const Case cases[] = {
        {7, 0, "ABC", "00007_00.ABC"},
        {7, 12, "ABC", "00007_12.ABC"},
        {42, 3, "ABC", "00042_03.ABC"},
        {99999, 99, "D", "99999_99.D"},
        {123456, 5, "AB", "23456_05.AB"},  // only the last five digits enter the name
    };
    for (const Case& c : cases)
        EXPECT_EQ(nomTexteDevis(c.num, c.nseq, QString::fromUtf8(c.soc)), QString::fromUtf8(c.expected)) << c.num;
    // The text overload pads like the numeric one.
    EXPECT_EQ(nomTexteDevis(QStringLiteral("42"), QStringLiteral("3"), QStringLiteral("ABC")), QStringLiteral("00042_03.ABC"));
}

TEST(Records, DossierKeyAndPattern)
{
    EXPECT_EQ(cleDossier(QStringLiteral("ABC"), 42), QStringLiteral("ABC00042"));
    // The prefix is not padded: two letters give a key of seven characters, three give eight.
    EXPECT_EQ(cleDossier(QStringLiteral("AB"), 42), QStringLiteral("AB00042"));
    EXPECT_EQ(cleDossier(QStringLiteral("ABC"), 42).size(), 8);
    const QString motif = motifTextesDossier(7, QStringLiteral("ABC"));
    EXPECT_EQ(motif, QStringLiteral("00007_??.ABC"));
    EXPECT_TRUE(correspondMotif(QStringLiteral("00007_00.ABC"), motif));
    EXPECT_TRUE(correspondMotif(QStringLiteral("00007_12.abc"), motif));
    // Padding is compared place by place, so 70 is not taken for 7.
    EXPECT_FALSE(correspondMotif(QStringLiteral("00070_00.ABC"), motif));
    EXPECT_FALSE(correspondMotif(QStringLiteral("00007_00.ABC.pdf"), motif));
    // Each ? stands for exactly one character.
    EXPECT_FALSE(correspondMotif(QStringLiteral("00007_1.ABC"), motif));
}

TEST(Records, FilesMatchingThePattern)
{
    QTemporaryDir dir;
    for (const char* n : {"00007_00.ABC", "00007_12.ABC", "00070_00.ABC", "00007_00.ABD"}) {
        QFile f(dir.filePath(QString::fromUtf8(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList found = fichiersSelonMotif(dir.path(), motifTextesDossier(7, QStringLiteral("ABC")));
    ASSERT_EQ(found.size(), 2);
    // The order is checked too: sequence 00 comes before 12.
    EXPECT_TRUE(found[0].endsWith(QStringLiteral("00007_00.ABC")));
    EXPECT_TRUE(found[1].endsWith(QStringLiteral("00007_12.ABC")));
    // A missing folder gives an empty list.
    EXPECT_TRUE(fichiersSelonMotif(dir.path() + QStringLiteral("/absent"), QStringLiteral("*")).isEmpty());
}
