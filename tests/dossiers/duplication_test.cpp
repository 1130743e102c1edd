// Duplication of a dossier on a small quote database and work database: what the new dossier and
// its version 0 hold, the text copied along, the number taken while another workstation numbers
// dossiers of the same company, and the refusals and failures that leave nothing behind.
#include "dossiers/duplication.h"

#include "dossiers/numbering.h"
#include "fixture.h"
#include "platform/sys/error.h"
#include "startup/documents.h"
#include "support/sync_kill.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace dossiers;

namespace {

// Common ground of the tests: ABC has last given number 7 and XYZ 3, so the next dossiers are ABC
// 8 and XYZ 4. The one source dossier is ABC 7, with versions 0 to 2.
class Duplication : public ::testing::Test {
protected:
    kxtest::QuoteFixture q;
    // Declared after q, so it is released first, while the fixture whose folder holds its file
    // still exists.
    db::DatabasePtr loc;
    // A fixed day, handed to each duplication, so that the date written can be compared exactly.
    const QDate today{2026, 12, 17};

    void SetUp() override
    {
        // Rep_GestDoc() hands out a reference that outlives a test. It is cleared here and in
        // TearDown so that the folder set by one test does not redirect the texts of the next.
        startup::Rep_GestDoc().clear();
        loc = data::createWorkDatabase(q.folder() + QStringLiteral("BDLOC.MDB"));
        q.addCompany(QStringLiteral("ABC"), 7);
        q.addCompany(QStringLiteral("XYZ"), 3);
        q.addDossier(QStringLiteral("ABC"), 7, QStringLiteral("C1"));
        // Each free field gets a value naming its own column, TDOS_USER3 = 'U3' for instance, so a
        // field copied into the wrong column shows up.
        QStringList sets;
        for (int n = 1; n <= 15; ++n)
            sets << QStringLiteral("TDOS_USER%1 = 'U%1'").arg(n);
        q.base->Execute(QStringLiteral("UPDATE TDOS SET TDOS_RESUME = 'Portail', TDOS_CAL = 'JD', %1").arg(sets.join(QStringLiteral(", "))));
        // The three versions differ in every column set here: amounts 100, 200 and 300, and TARMAT
        // 'P' for version 2 alone. 300, 'P' and "note 2" in a copy therefore prove that it came
        // from the highest version.
        for (int v = 0; v <= 2; ++v) {
            q.addVersion(QStringLiteral("ABC"), 7, v, kxtest_when(2024, 6, 30));
            q.base->Execute(QStringLiteral("UPDATE TDEV SET TDEV_MONTANT = ?, TDEV_TARMAT = ?, TDEV_NOTE = ? WHERE TDEV_NSEQ = ?"), 0,
                            {100.0 * (v + 1), v == 2 ? QStringLiteral("P") : QStringLiteral("R"), QStringLiteral("note %1").arg(v), v});
        }
        // Version 0 gets no text on purpose: a test below shows that version and expects a
        // duplication without text.
        writeText(QStringLiteral("00007_01.ABC"), "texte de la version 1");
        writeText(QStringLiteral("00007_02.ABC"), "texte de la version 2");
    }
    void TearDown() override { startup::Rep_GestDoc().clear(); }

    static QVariant kxtest_when(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime()); }
    void writeText(const QString& name, const QByteArray& content)
    {
        QFile f(q.folder() + name);
        // ASSERT_TRUE only leaves this helper; the calling test goes on with the failure recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray readText(const QString& name)
    {
        QFile f(q.folder() + name);
        // A missing file and an empty one both read as an empty array, so the tests check absence
        // with QFile::exists instead.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Builds a request on ABC 7. The version shown decides which text is copied; the columns of
    // the new version 0 come from the highest version whatever is shown.
    DemandeDuplication demande(const QString& cible, int shown, bool texte, bool libres)
    {
        DemandeDuplication d;
        d.soc = QStringLiteral("ABC");
        d.numDoss = 7;
        d.nseqAffiche = shown;
        d.cible = cible;
        d.copierTexte = texte;
        d.copierChampsLibres = libres;
        d.dossierTextes = q.folder();
        return d;
    }
    int count(const QString& sql, const QVariantList& params = {})
    {
        // Counts the records of the set itself, so callers pass a plain "select *" and not a
        // count(*), which would give 1.
        return q.base->OpenRecordset(sql, db::dbOpenSnapshot, 0, params)->RecordCount();
    }
    // The last number given in the company, not the next one.
    qint64 counter(const QString& soc) { return q.scalar(QStringLiteral("select TSOC_NSEQ from TSOC where TSOC_CODE = ?"), {soc}).toLongLong(); }
    // Nothing of a duplication is there: the counters, the rows and the texts as set up.
    void expectNothingWritten()
    {
        EXPECT_EQ(counter(QStringLiteral("ABC")), 7);
        EXPECT_EQ(counter(QStringLiteral("XYZ")), 3);
        EXPECT_EQ(count(QStringLiteral("select * from TDOS")), 1);
        EXPECT_EQ(count(QStringLiteral("select * from TDEV")), 3);
        // The source's texts end in _01 and _02, so they do not match. A version 0 text would, and
        // so would a leftover with a longer name such as 00004_00.XYZ.tmp-copie.
        EXPECT_EQ(QDir(q.folder()).entryList({QStringLiteral("0000?_00.*")}, QDir::Files), QStringList());
    }
};

TEST_F(Duplication, NewDossierCarriesTheHighestVersionAndTheShownText)
{
    // The cases share one database, so the expected numbers build on each other: ABC goes 7, 8, 9
    // and XYZ 3, 4, 5. Moving or adding a case changes the numbers after it.
    struct Case {
        const char* cible;
        int shown;
        bool texte, libres;
        qint64 numero;
        const char* texteAttendu;  // null: no text
    } cases[] = {
        {"ABC", 2, false, false, 8, nullptr},
        {"XYZ", 1, true, true, 4, "texte de la version 1"},
        {"XYZ", 0, true, false, 5, nullptr},  // no text for the version shown: none, silently
        {"ABC", 2, true, false, 9, "texte de la version 2"},
    };
    // Read before the loop, while TDOS holds the source alone and the query needs no condition.
    const qint64 numdosSource = q.scalar(QStringLiteral("select TDOS_NUMDOS from TDOS")).toLongLong();
    for (const Case& c : cases) {
        const QString cible = QString::fromLatin1(c.cible);
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(cible).arg(c.numero).toStdString());
        // The counter of the company that is not the target; it has to be the same after the call.
        const qint64 autre = counter(cible == QLatin1String("ABC") ? QStringLiteral("XYZ") : QStringLiteral("ABC"));
        const ResultatDuplication r = dupliquerDossier(*q.base, *loc, demande(cible, c.shown, c.texte, c.libres), today);
        EXPECT_EQ(r.numero, c.numero);
        EXPECT_EQ(r.texteCopie, c.texteAttendu != nullptr);
        EXPECT_EQ(counter(cible), c.numero);
        EXPECT_EQ(counter(cible == QLatin1String("ABC") ? QStringLiteral("XYZ") : QStringLiteral("ABC")), autre);

        auto dos = q.base->OpenRecordset(QStringLiteral("select * from TDOS where TDOS_SOC = ? and TDOS_NUMDOSS = ?"), db::dbOpenSnapshot, 0,
                                         {cible, c.numero});
        // Stops the test here if the row is missing, as the reads below need a current record.
        ASSERT_FALSE(dos->Eof());
        EXPECT_EQ(dos->value(QStringLiteral("TDOS_CLIENT")).toString(), QStringLiteral("C1"));
        EXPECT_EQ(dos->value(QStringLiteral("TDOS_RESUME")).toString(), QStringLiteral("Portail"));
        EXPECT_EQ(dos->value(QStringLiteral("TDOS_USER1")).toString(), QStringLiteral("U1"));
        EXPECT_EQ(dos->value(QStringLiteral("TDOS_USER2")).toString(), QStringLiteral("U2"));
        // Fields 1 and 2 are copied in every case, 3 to 15 only when the free fields are asked
        // for. The separate isNull check is needed because a Null also turns into an empty string
        // and would pass the comparison.
        for (int n = 3; n <= 15; ++n) {
            const QVariant v = dos->value(QStringLiteral("TDOS_USER%1").arg(n));
            EXPECT_EQ(v.toString(), c.libres ? QStringLiteral("U%1").arg(n) : QString()) << n;
            EXPECT_FALSE(v.isNull()) << "an empty text, not Null";
        }
        // A fresh auto-number, not the source's.
        EXPECT_FALSE(dos->value(QStringLiteral("TDOS_NUMDOS")).isNull());
        EXPECT_NE(dos->value(QStringLiteral("TDOS_NUMDOS")).toLongLong(), numdosSource);

        auto dev = q.base->OpenRecordset(QStringLiteral("select * from TDEV where TDEV_SOC = ? and TDEV_NUMDOSS = ?"), db::dbOpenSnapshot, 0,
                                         {cible, c.numero});
        // One version only, although the source has three, and its numbering starts again at 0.
        ASSERT_EQ(dev->RecordCount(), 1);
        EXPECT_EQ(dev->value(QStringLiteral("TDEV_NSEQ")).toInt(), 0);
        EXPECT_DOUBLE_EQ(dev->value(QStringLiteral("TDEV_MONTANT")).toDouble(), 300.0) << "the highest version's columns";
        EXPECT_EQ(dev->value(QStringLiteral("TDEV_TARMAT")).toString(), QStringLiteral("P"));
        EXPECT_EQ(dev->value(QStringLiteral("TDEV_NOTE")).toString(), QStringLiteral("note 2"));
        EXPECT_EQ(dev->value(QStringLiteral("TDEV_DATE")).toDateTime(), QDateTime(today, QTime()));
        EXPECT_TRUE(dev->value(QStringLiteral("TDEV_DATREL")).isNull());

        // The number is padded to five digits: 4 in XYZ gives 00004_00.XYZ.
        const QString nom = QStringLiteral("%1_00.%2").arg(c.numero, 5, 10, QLatin1Char('0')).arg(cible);
        if (c.texteAttendu)
            EXPECT_EQ(readText(nom), QByteArray(c.texteAttendu));
        else
            EXPECT_FALSE(QFile::exists(q.folder() + nom));
    }
    // The source dossier is untouched.
    EXPECT_EQ(count(QStringLiteral("select * from TDEV where TDEV_SOC = 'ABC' and TDEV_NUMDOSS = 7")), 3);
    EXPECT_EQ(q.scalar(QStringLiteral("select TDOS_USER15 from TDOS where TDOS_SOC = 'ABC' and TDOS_NUMDOSS = 7")).toString(),
              QStringLiteral("U15"));
}

TEST_F(Duplication, TheNewTextGoesToTheDocumentsFolder)
{
    startup::Rep_GestDoc() = q.folder() + QStringLiteral("DOC_KORVANEX");
    QDir().mkpath(startup::Rep_GestDoc());
    // The source text is still read from q.folder(); only the copy goes to the documents folder.
    dupliquerDossier(*q.base, *loc, demande(QStringLiteral("XYZ"), 1, true, false), today);
    QFile copie(startup::Rep_GestDoc() + QStringLiteral("/00004_00.XYZ"));
    ASSERT_TRUE(copie.open(QIODevice::ReadOnly));
    EXPECT_EQ(copie.readAll(), QByteArray("texte de la version 1"));
}

TEST_F(Duplication, TheNumberIsTakenAfterAnotherWorkstationsNumber)
{
    // Another workstation numbers a dossier of XYZ and holds its transaction open while the
    // duplication starts: the duplication waits for it and takes the next number.
    std::atomic<bool> holding{false};
    // The thread opens its own connection, as another workstation would. The flag is raised inside
    // the callback, after the row is added and before numeroterEtEcrire returns, and the sleep
    // keeps that transaction open long enough for the duplication to run into it.
    std::thread other([&] {
        auto base = db::DBEngine::OpenDatabase(q.path);
        numeroterEtEcrire(*base, QStringLiteral("XYZ"), [&](qint64 num) {
            data::addRow(*base, QStringLiteral("TDOS"), {{QStringLiteral("TDOS_SOC"), QStringLiteral("XYZ")}, {QStringLiteral("TDOS_NUMDOSS"), num}});
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
    });
    // Without this wait the duplication could start first and take number 4 itself.
    while (!holding)
        std::this_thread::yield();
    const ResultatDuplication r = dupliquerDossier(*q.base, *loc, demande(QStringLiteral("XYZ"), 2, false, false), today);
    other.join();
    // The counter stood at 3: the other thread took 4, which leaves 5.
    EXPECT_EQ(r.numero, 5);
    EXPECT_EQ(counter(QStringLiteral("XYZ")), 5);
    EXPECT_EQ(count(QStringLiteral("select * from TDOS where TDOS_SOC = 'XYZ'")), 2);
    EXPECT_EQ(count(QStringLiteral("select * from TDEV where TDEV_SOC = 'XYZ' and TDEV_NUMDOSS = 5")), 1);
    // The other thread adds no version, so one found under 4 would mean that the duplication wrote
    // with a number read too early.
    EXPECT_EQ(count(QStringLiteral("select * from TDEV where TDEV_SOC = 'XYZ' and TDEV_NUMDOSS = 4")), 0);
}

TEST_F(Duplication, AKeyAlreadyThereIsRefusedWithNothingWritten)
{
    // A counter behind the company's dossiers: XYZ 4 exists already.
    q.addDossier(QStringLiteral("XYZ"), 4, QStringLiteral("C9"));
    EXPECT_THROW(dupliquerDossier(*q.base, *loc, demande(QStringLiteral("XYZ"), 1, true, true), today), Refus);
    EXPECT_EQ(counter(QStringLiteral("XYZ")), 3);
    EXPECT_EQ(count(QStringLiteral("select * from TDEV where TDEV_SOC = 'XYZ'")), 0) << "no version attached to the existing dossier";
    EXPECT_EQ(q.scalar(QStringLiteral("select TDOS_CLIENT from TDOS where TDOS_SOC = 'XYZ'")).toString(), QStringLiteral("C9"));
    EXPECT_FALSE(QFile::exists(q.folder() + QStringLiteral("00004_00.XYZ")));
    // Takes away the row this test added, because expectNothingWritten counts a single dossier in
    // the whole table.
    q.base->Execute(QStringLiteral("DELETE FROM TDOS WHERE TDOS_SOC = 'XYZ'"));

    expectNothingWritten();
}

TEST_F(Duplication, TextsLeftUnderTheNewNumberAreSetAsideNotTakenOver)
{
    // Texts under XYZ 4, which no dossier holds: a copy stopped before its commit, and a later
    // version's text put there by hand.
    writeText(QStringLiteral("00004_00.XYZ"), "texte d'un autre client");
    writeText(QStringLiteral("00004_03.XYZ"), "autre version");
    // The first case takes number 4 and copies a text, the second takes 5 without one. Old texts
    // have to be set aside even when nothing is copied over them.
    struct Case {
        bool texte;
        const char* attendu;  // the new dossier's text, null: none
    } cases[] = {{true, "texte de la version 1"}, {false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texte);
        const ResultatDuplication r = dupliquerDossier(*q.base, *loc, demande(QStringLiteral("XYZ"), 1, c.texte, false), today);
        const QString nom = QStringLiteral("%1_00.XYZ").arg(r.numero, 5, 10, QLatin1Char('0'));
        if (c.attendu)
            EXPECT_EQ(readText(nom), QByteArray(c.attendu));
        else
            EXPECT_FALSE(QFile::exists(q.folder() + nom)) << "nothing offered to the new dossier";
        // Written after the first duplication, this is the leftover that the second one meets
        // under number 5. The second pass writes it again, after the duplication, so only the
        // .orphelin copy is checked at the end.
        writeText(QStringLiteral("00005_00.XYZ"), "laissé pour le suivant");
    }
    EXPECT_EQ(readText(QStringLiteral("00004_00.XYZ.orphelin")), QByteArray("texte d'un autre client"));
    EXPECT_EQ(readText(QStringLiteral("00004_03.XYZ.orphelin")), QByteArray("autre version"));
    EXPECT_EQ(readText(QStringLiteral("00005_00.XYZ.orphelin")), QByteArray("laissé pour le suivant"));
    EXPECT_FALSE(QFile::exists(q.folder() + QStringLiteral("00004_03.XYZ")));
}

TEST_F(Duplication, CompanyCodesNameTheTextOrAreRefusedBeforeAnythingIsWritten)
{
    // The code becomes the file's extension, so one with a slash or backslash would lead to
    // another path. The quote in A'B is allowed in a file name and also has to get through the
    // SQL.
    struct Case {
        const char* code;
        bool fits;
    } cases[] = {{"A'B", true}, {"A B", true}, {"A/B", false}, {"../", false}, {"A\\", false}};
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        SCOPED_TRACE(c.code);
        q.addCompany(code, 0);
        // Folders and hidden files are listed too, so that a leftover of either kind makes the
        // comparison fail. It is taken after addCompany, just before the call.
        const QStringList before = QDir(q.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (c.fits) {
            const ResultatDuplication r = dupliquerDossier(*q.base, *loc, demande(code, 1, true, false), today);
            // The company was added with counter 0, so its first dossier is number 1.
            EXPECT_EQ(r.numero, 1);
            EXPECT_EQ(readText(QStringLiteral("00001_00.") + code), QByteArray("texte de la version 1"));
            continue;
        }
        try {
            dupliquerDossier(*q.base, *loc, demande(code, 1, true, false), today);
            ADD_FAILURE() << "refused";
        } catch (const Refus& r) {
            EXPECT_TRUE(r.description().contains(QStringLiteral("ne peut pas servir de nom de fichier"))) << r.description().toStdString();
        }
        EXPECT_EQ(counter(code), 0);
        EXPECT_EQ(count(QStringLiteral("select * from TDOS where TDOS_SOC = ?"), {code}), 0);
        EXPECT_EQ(QDir(q.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    }
    // A code that the table cannot hold never reaches a file name: the company is refused.
    EXPECT_THROW(q.addCompany(QString(200, QLatin1Char('A')), 0), db::Error);
}

TEST_F(Duplication, AFailingCopyLeavesNeitherRowsNorCounterNorText)
{
    // The text cannot be written (its place is taken by a folder): the rows already appended and
    // the counter go back.
    QDir(q.folder()).mkpath(QStringLiteral("00004_00.XYZ.tmp-copie/bloque"));
    // The subfolder keeps the blocking folder from being empty, so it cannot simply be removed as
    // an empty one. Version 2 has a text, so the copy is really attempted.
    try {
        dupliquerDossier(*q.base, *loc, demande(QStringLiteral("XYZ"), 2, true, false), today);
        ADD_FAILURE() << "the copy fails";
    } catch (const sys::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("n'a pas pu être copié"))) << e.description().toStdString();
    }
    QDir(q.folder() + QStringLiteral("00004_00.XYZ.tmp-copie")).removeRecursively();
    expectNothingWritten();

    // A target company that is not there: nothing either.
    EXPECT_THROW(dupliquerDossier(*q.base, *loc, demande(QStringLiteral("NON"), 2, true, false), today), Refus);
    expectNothingWritten();
}

TEST_F(Duplication, StrayVersionsUnderTheNewKeyAreRefusedToo)
{
    // Versions left under the new key by a dossier removed elsewhere: the new version 0 would
    // collide with them, and the others would join the new dossier.
    q.addVersion(QStringLiteral("XYZ"), 4, 0);
    // No dossier XYZ 4 exists here, only a version under that key. A check on TDOS alone would let
    // the duplication through, so the refusal has to come from TDEV.
    EXPECT_THROW(dupliquerDossier(*q.base, *loc, demande(QStringLiteral("XYZ"), 2, true, false), today), Refus);
    EXPECT_EQ(counter(QStringLiteral("XYZ")), 3);
    EXPECT_EQ(count(QStringLiteral("select * from TDOS where TDOS_SOC = 'XYZ'")), 0);
    EXPECT_FALSE(QFile::exists(q.folder() + QStringLiteral("00004_00.XYZ")));
}

}  // namespace

namespace {

// The duplication of ABC 7 to XYZ with its text, as a child of this program killed at a disk sync
// runs it (support/sync_kill.h) on the files of the folder it is given.
TEST(DuplicationKilled, Child)
{
    // In an ordinary run of the tests there is no folder to work on, so the test skips itself.
    if (!kxtest::inSyncRun())
        GTEST_SKIP() << "run by the kill test below";
    // The kill test passes the folder without a final slash, and the file names are appended
    // directly.
    const QString folder = kxtest::syncRunArgument() + QLatin1Char('/');
    auto devis = db::DBEngine::OpenDatabase(folder + QStringLiteral("KORVANEX.MDB"));
    auto loc = db::DBEngine::OpenDatabase(folder + QStringLiteral("BDLOC.MDB"));
    DemandeDuplication d;
    d.soc = QStringLiteral("ABC");
    d.numDoss = 7;
    d.nseqAffiche = 1;
    d.cible = QStringLiteral("XYZ");
    d.copierTexte = true;
    d.dossierTextes = folder;
    dupliquerDossier(*devis, *loc, d, QDate(2026, 12, 17));
}

TEST_F(Duplication, KilledAtAnySyncTheCopyIsWholeOrTheNextDossierFindsNoText)
{
    // First a run with 0 goes to its end and counts the disk syncs. Then, for each n up to that
    // count, a child is killed at sync n on fresh files, and this process reopens the databases to
    // see what was left.
    QTemporaryDir scratch;
    const QString pristine = scratch.filePath(QStringLiteral("pristine"));
    QDir().mkpath(pristine);
    const QStringList files = {QStringLiteral("KORVANEX.MDB"), QStringLiteral("BDLOC.MDB"), QStringLiteral("00007_01.ABC"),
                               QStringLiteral("00007_02.ABC")};
    for (const QString& f : files)
        ASSERT_TRUE(QFile::copy(q.folder() + f, pristine + QLatin1Char('/') + f));
    // Gives each run its own copy of the starting files, so no run sees what an earlier one left.
    // EXPECT is used since ASSERT cannot stand in a lambda that returns a value.
    auto fresh = [&](const QString& name) {
        const QString folder = scratch.filePath(name);
        QDir().mkpath(folder);
        for (const QString& f : files)
            EXPECT_TRUE(QFile::copy(pristine + QLatin1Char('/') + f, folder + QLatin1Char('/') + f));
        return folder;
    };
    auto scalar = [](db::Database& base, const QString& sql) {
        return base.OpenRecordset(sql, db::dbOpenSnapshot)->value(0).toString();
    };

    const kxtest::SyncRun counted = kxtest::runKilledAtSync("DuplicationKilled.Child", 0, fresh(QStringLiteral("whole")));
    ASSERT_EQ(counted.exitCode, 0);
    // With no syncs counted the loop below would not run, and the test would pass without having
    // killed anything.
    ASSERT_GT(counted.syncs, 0);
    for (int n = 1; n <= counted.syncs; ++n) {
        SCOPED_TRACE(n);
        const QString folder = fresh(QStringLiteral("kill%1").arg(n));
        // The child must really have been killed; a run that reached its end would say nothing
        // about an interruption.
        ASSERT_TRUE(kxtest::runKilledAtSync("DuplicationKilled.Child", n, folder).killed);
        auto devis = db::DBEngine::OpenDatabase(folder + QStringLiteral("/KORVANEX.MDB"));
        // The counter, the dossiers and the versions of XYZ in one string. "4 1 1" is a whole copy
        // and "3 0 0" none; a mix such as "4 1 0" would be a half-written duplication and fails
        // the assertion below.
        const QString state = QStringList{scalar(*devis, QStringLiteral("SELECT TSOC_NSEQ FROM TSOC WHERE TSOC_CODE = 'XYZ'")),
                                          scalar(*devis, QStringLiteral("SELECT COUNT(*) FROM TDOS WHERE TDOS_SOC = 'XYZ'")),
                                          scalar(*devis, QStringLiteral("SELECT COUNT(*) FROM TDEV WHERE TDEV_SOC = 'XYZ'"))}
                                  .join(QLatin1Char(' '));
        QFile text(folder + QStringLiteral("/00004_00.XYZ"));
        if (state == QLatin1String("4 1 1")) {
            // The whole copy: the rows and the text.
            ASSERT_TRUE(text.open(QIODevice::ReadOnly));
            EXPECT_EQ(text.readAll(), QByteArray("texte de la version 1"));
            continue;
        }
        ASSERT_EQ(state, QStringLiteral("3 0 0")) << "nothing of the rows";
        // The next dossier of XYZ takes number 4, for another purpose: it finds no text of its own.
        auto loc = db::DBEngine::OpenDatabase(folder + QStringLiteral("/BDLOC.MDB"));
        // No text is asked for, so a file under number 4 afterwards could only be the stopped
        // copy's. The folder is replaced because demande() points to the fixture's own, not to
        // this run's.
        DemandeDuplication next = demande(QStringLiteral("XYZ"), 2, false, false);
        next.dossierTextes = folder + QLatin1Char('/');
        EXPECT_EQ(dupliquerDossier(*devis, *loc, next, today).numero, 4);
        EXPECT_FALSE(text.exists()) << "a text left by the stopped copy is not taken over";
    }
}

}  // namespace
