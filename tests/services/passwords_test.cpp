// The password forms of the user profiles: the packed number of older rows and the salted digest
// written today, and the check that accepts both.
#include "services/passwords.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using services::Code_MDP;
using services::Decode_MDP;
using services::Empreinte_MDP;
using services::Verifie_MDP;

TEST(Code_MDP, RefusesAnythingButFourCapitals)
{
    const QVariant refused[] = {
        QVariant(QStringLiteral("abcd")),  QVariant(QStringLiteral("ABC")),  QVariant(QStringLiteral("ABCDE")),
        QVariant(QStringLiteral("")),      QVariant(QStringLiteral("AB1D")), QVariant(QStringLiteral("AB D")),
        QVariant(QStringLiteral("ÉÈÀÇ")),  QVariant(QStringLiteral("@ABC")), QVariant(QStringLiteral("ABC[")),
        QVariant(),  // Null
    };
    for (const QVariant& v : refused)
        EXPECT_EQ(Code_MDP(v), -1) << v.toString().toStdString();
}

TEST(Code_MDP, GivesDistinctPositiveNumbersThatDecodeBack)
{
    std::set<int> seen;
    // Every password whose letters are taken from a spread of the alphabet, in every order.
    const QString letters = QStringLiteral("AZMBQY");
    for (QChar a : letters)
        for (QChar b : letters)
            for (QChar c : letters)
                for (QChar d : letters) {
                    const QString p = QString(a) + b + c + d;
                    const int code = Code_MDP(p);
                    ASSERT_GT(code, 0) << p.toStdString();
                    EXPECT_TRUE(seen.insert(code).second) << p.toStdString();
                    EXPECT_EQ(Decode_MDP(code), p);
                }
    EXPECT_EQ(Decode_MDP(Code_MDP(QStringLiteral("ZZZZ"))), QStringLiteral("ZZZZ"));
    EXPECT_NE(Code_MDP(QStringLiteral("ABCD")), Code_MDP(QStringLiteral("DCBA")));
}

TEST(Verifie_MDP, AcceptsDigestsAndLegacyNumbers)
{
    const QString digest = Empreinte_MDP(QStringLiteral("ROSE"));
    EXPECT_TRUE(digest.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(digest.contains(QStringLiteral("ROSE")));
    EXPECT_TRUE(Verifie_MDP(digest, QStringLiteral("ROSE")));
    EXPECT_FALSE(Verifie_MDP(digest, QStringLiteral("ROSA")));
    EXPECT_FALSE(Verifie_MDP(digest, QStringLiteral("rose")));

    // Two rows of the same password: two salts, either accepts it.
    const QString again = Empreinte_MDP(QStringLiteral("ROSE"));
    EXPECT_NE(digest, again);
    EXPECT_TRUE(Verifie_MDP(again, QStringLiteral("ROSE")));

    // An older row holds the packed number, as text or as a number.
    const int code = Code_MDP(QStringLiteral("LILA"));
    EXPECT_TRUE(Verifie_MDP(QString::number(code), QStringLiteral("LILA")));
    EXPECT_TRUE(Verifie_MDP(code, QStringLiteral("LILA")));
    EXPECT_FALSE(Verifie_MDP(QString::number(code), QStringLiteral("LILY")));

    // Nothing else matches.
    for (const QVariant& stored : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("LILA")),
                                   QVariant(QStringLiteral("-1")), QVariant(QStringLiteral("$argon2id$broken"))})
        EXPECT_FALSE(Verifie_MDP(stored, QStringLiteral("LILA")));
}

TEST(Empreinte_MDP, RefusesAnInvalidPassword)
{
    EXPECT_THROW(Empreinte_MDP(QStringLiteral("ab12")), std::runtime_error);
}

}  // namespace
