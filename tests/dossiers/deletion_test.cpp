/*
 * Checks that a dossier's rows and its text files are deleted together or both left alone. The
 * fixture builds dossiers 7 and 70 of one company, with the texts of dossier 7 spread over two
 * folders. Each test lists those texts first, then passes them to supprimerAvecTextes with a
 * callback that deletes the rows. The cases are a plain deletion, one text that is held, and a row
 * delete that throws halfway.
 */
#include "dossiers/deletion.h"
#include "dossiers/numbering.h"

#include "fixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace dossiers;

namespace {

struct DeletionFixture : kxtest::QuoteFixture {
    QString docs;
    DeletionFixture()
    {
        docs = folder() + QStringLiteral("DOC_KORVANEX/");
        QDir().mkpath(docs);
        addDossier(QStringLiteral("ABC"), 7);
        // Number 70 guards against a loose match on 7: its rows and 00070_00.ABC have to outlive
        // the deletion of dossier 7.
        addDossier(QStringLiteral("ABC"), 70);
        addVersion(QStringLiteral("ABC"), 7, 0);
        addVersion(QStringLiteral("ABC"), 7, 1);
        addVersion(QStringLiteral("ABC"), 70, 0);
        touch(folder() + QStringLiteral("00007_00.ABC"));
        touch(docs + QStringLiteral("00007_01.ABC"));
        touch(folder() + QStringLiteral("00070_00.ABC"));
    }
    void deleteDossier7()
    {
        const QStringList textes = textesDuDossier(folder(), docs, 7, QStringLiteral("ABC"));
        supprimerAvecTextes(*base, textes, [&] {
            supprimerVersionsDuDossier(*base, QStringLiteral("ABC"), 7);
            base->Execute(QStringLiteral("DELETE FROM TDOS WHERE TDOS_SOC = ? AND TDOS_NUMDOSS = ?"), 0, {QStringLiteral("ABC"), 7});
        });
    }
    // The table name is pasted into the SQL, since a name cannot be a bound parameter; pass
    // literals only.
    int rows(const char* table) { return scalar(QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table))).toInt(); }
};

}  // namespace

TEST(Deletion, RemovesRowsAndTextsOfBothFolders)
{
    DeletionFixture f;
    EXPECT_EQ(textesDuDossier(f.folder(), f.docs, 7, QStringLiteral("ABC")).size(), 2);
    f.deleteDossier7();
    EXPECT_EQ(f.rows("TDOS"), 1);
    EXPECT_EQ(f.rows("TDEV"), 1);  // dossier 70's version stays
    EXPECT_FALSE(QFileInfo::exists(f.folder() + QStringLiteral("00007_00.ABC")));
    EXPECT_FALSE(QFileInfo::exists(f.docs + QStringLiteral("00007_01.ABC")));
    EXPECT_TRUE(QFileInfo::exists(f.folder() + QStringLiteral("00070_00.ABC")));
    // The suffix of texts set aside during a deletion: none may remain in the main folder once it
    // has succeeded.
    EXPECT_TRUE(QDir(f.folder()).entryList({QStringLiteral("*.kxsuppr")}, QDir::Files).isEmpty());
}

TEST(Deletion, OneTextHeldMeansNothingIsDeleted)
{
    // Both cases hold version 1's text only. Version 0's stays free, so finding it afterwards
    // shows that one held text protects the others too.
    struct Case { const char* what; std::function<void(DeletionFixture&)> hold; };
    const Case cases[] = {
        {"read-only", [](DeletionFixture& f) {
             QFile::setPermissions(f.docs + QStringLiteral("00007_01.ABC"), QFile::ReadOwner | QFile::ReadGroup);
         }},
        {"open in the office", [](DeletionFixture& f) { f.touch(f.docs + QStringLiteral(".~lock.00007_01.ABC#")); }},
    };
    for (const Case& c : cases) {
        DeletionFixture f;
        c.hold(f);
        EXPECT_THROW(f.deleteDossier7(), Refus) << c.what;
        EXPECT_EQ(f.rows("TDOS"), 2) << c.what;
        EXPECT_EQ(f.rows("TDEV"), 3) << c.what;
        EXPECT_TRUE(QFileInfo::exists(f.folder() + QStringLiteral("00007_00.ABC"))) << c.what;
        EXPECT_TRUE(QFileInfo::exists(f.docs + QStringLiteral("00007_01.ABC"))) << c.what;
    }
}

TEST(Deletion, AFailingRowDeletePutsTheTextsBack)
{
    DeletionFixture f;
    const QStringList textes = textesDuDossier(f.folder(), f.docs, 7, QStringLiteral("ABC"));
    EXPECT_THROW(supprimerAvecTextes(*f.base, textes, [&] {
                     // The version rows are really deleted before the throw, so the count of 3
                     // below can only come from a rollback.
                     supprimerVersionsDuDossier(*f.base, QStringLiteral("ABC"), 7);
                     throw db::Error(3260, QStringLiteral("verrouillé"));
                 }),
                 db::Error);
    EXPECT_EQ(f.rows("TDEV"), 3);
    EXPECT_TRUE(QFileInfo::exists(f.folder() + QStringLiteral("00007_00.ABC")));
    EXPECT_TRUE(QFileInfo::exists(f.docs + QStringLiteral("00007_01.ABC")));
}
