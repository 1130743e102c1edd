// The dossier window's duplication frame, its job command with the list's right click, and its
// linked-documents button, on the dossier window's test suite.
#include "dossiers/FDEV.h"
#include "fdev_fixture.h"

#include "data/databases.h"
#include "platform/sys/process.h"
#include "platform/sys/system.h"
#include "startup/M_FILOMAR.h"
#include "startup/document_links.h"
#include "services/grids/data_routines.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace dossiers;

namespace {

// The tests click the real buttons of the dossier window and then read the outcome back from the
// window, the databases, the documents folder and the recorded viewer starts. Each test first puts
// the window on one dossier through openOn, which also lets pending events run, and then works the
// frame or command under test. Message boxes are announced with expectMsgBox before the click that
// brings them up, with the answer to give where it matters. The databases q and com, the window w
// and the boxes come from the base fixture, so SetUp and TearDown add just the work database and
// the reset of the linked-documents state.
class FdevLinks : public kxtest::FdevTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, and the work database is then created in the folder of q,
        // before a test opens the window.
        FdevTest::SetUp();
        app::applidev().DB_Loc = data::createWorkDatabase(q.folder() + QStringLiteral("BDLOC.MDB"));
    }
    void TearDown() override
    {
        FdevTest::TearDown();
        startup::resetFilomar();
    }
    // The dossier window on dossier Soc Num, its last version shown.
    FDEV& openOn(const QString& soc, int num)
    {
        FDEV& f = open();
        // An expectation and not an assertion: gtest's ASSERT macros return without a value, which
        // a function returning a reference cannot do.
        EXPECT_TRUE(go(soc, num));
        kxtest::processEvents();
        return f;
    }
    void chooseTarget(FDEV& f, const QString& soc)
    {
        for (int row = 0; row < f.DBC_NEWSOC->count(); ++row)
            if (f.DBC_NEWSOC->columnText(row, 0) == soc) {
                f.DBC_NEWSOC->setCurrentIndex(row);
                // In Qt, setCurrentIndex does not emit activated, the signal of a choice made by
                // the user, so it is emitted by hand after the row is set.
                emit f.DBC_NEWSOC->activated(row);
                return;
            }
        // Reached only when no row carries the company. The failure is recorded but the test goes
        // on with the row that was selected before.
        ADD_FAILURE() << "no company " << soc.toStdString() << " offered";
    }
    // TSOC_NSEQ holds the last number given, not the next one: a duplication into XYZ takes it
    // from 3 to 4 and the new dossier is XYZ 4.
    qint64 counter(const QString& soc) { return q.scalar(QStringLiteral("select TSOC_NSEQ from TSOC where TSOC_CODE = ?"), {soc}).toLongLong(); }
    // Counts over all companies, so a copy made in any of them changes the result.
    int dossiers() { return sql(QStringLiteral("select count(*) from TDOS")).toInt(); }
};

TEST_F(FdevLinks, DuplicatesTheDossierShownIntoAnotherCompanyWithItsText)
{
    FDEV& f = openOn(QStringLiteral("ABC"), 7);
    ASSERT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("1"));
    // The text of version 1 of ABC 7. The name is the number on five digits, the version on two,
    // and the company as extension.
    q.touch(q.folder() + QStringLiteral("00007_01.ABC"));
    EXPECT_EQ(f.Cmd_DOSSDupli->text(), QStringLiteral("Dupl&i"));
    EXPECT_EQ(f.Cmd_DOSSDupli->toolTip(), QStringLiteral("Duplication du devis"));

    f.Cmd_DOSSDupli->click();
    ASSERT_TRUE(f.FRM_DupliDoss->isVisibleTo(&f));
    EXPECT_EQ(f.FRM_DupliDoss->title(), QStringLiteral("Duplication d'un dossier"));
    EXPECT_EQ(f.DBC_NEWSOC->columnText(f.DBC_NEWSOC->currentIndex(), 0), QStringLiteral("ABC")) << "its own company first";
    chooseTarget(f, QStringLiteral("XYZ"));
    // With this box ticked the text file is copied along with the dossier, which the last check of
    // the test looks for.
    f.CHK_DupliWord->setChecked(true);

    boxes.expectMsgBox(QStringLiteral("Confirmez la duplication (Dossier 7   version 1)"), ui::vbOK).withStyle(ui::vbOKCancel);
    f.CMD_OKDupli->click();
    kxtest::processEvents();

    EXPECT_FALSE(f.FRM_DupliDoss->isVisibleTo(&f));
    // Only the target company's counter moves; the source company stays at 8.
    EXPECT_EQ(counter(QStringLiteral("XYZ")), 4);
    EXPECT_EQ(counter(QStringLiteral("ABC")), 8);
    // The window shows the new dossier and its version 0.
    EXPECT_EQ(f.societeChoisie(), QStringLiteral("XYZ"));
    EXPECT_EQ(dossierNumber(), QStringLiteral("4"));
    // The copy starts again at version 0 although version 1 was duplicated, so the text
    // 00007_01.ABC arrives as 00004_00.XYZ.
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("0"));
    EXPECT_EQ(f.CTX_DOS_CodCli->text(), QStringLiteral("C1"));
    EXPECT_FALSE(services::Dirty(&f)) << "the window holds no input after a duplication";
    // The documents folder is there: a new text goes to it.
    EXPECT_TRUE(QFile::exists(startup::Rep_GestDoc() + QStringLiteral("/00004_00.XYZ")));
}

TEST_F(FdevLinks, CancelCopiesNothingAndClosesTheFrame)
{
    FDEV& f = openOn(QStringLiteral("ABC"), 7);
    f.Cmd_DOSSDupli->click();
    // Counted with the frame already open, so the comparison below covers just the refused
    // confirmation.
    const int before = dossiers();
    boxes.expectMsgBox(QStringLiteral("Confirmez la duplication (Dossier 7   version 1)"), ui::vbCancel);
    f.CMD_OKDupli->click();
    EXPECT_FALSE(f.FRM_DupliDoss->isVisibleTo(&f));
    EXPECT_EQ(dossiers(), before);
    EXPECT_EQ(counter(QStringLiteral("ABC")), 8);
    EXPECT_EQ(f.focusWidget(), f.CTX_DOS_CodCli);

    // "Annuler" closes the frame too, and so does the dossier's cancel command.
    f.Cmd_DOSSDupli->click();
    f.CMD_AnnulDupli->click();
    EXPECT_FALSE(f.FRM_DupliDoss->isVisibleTo(&f));
    f.Cmd_DOSSDupli->click();
    f.Cmd_DOSSAnnul->click();
    EXPECT_FALSE(f.FRM_DupliDoss->isVisibleTo(&f));
}

TEST_F(FdevLinks, NoVersionOrUnsavedInputOpensNothing)
{
    // ABC 8 is a dossier without version, so there is nothing to duplicate and the frame stays
    // shut.
    FDEV& f = openOn(QStringLiteral("ABC"), 8);
    boxes.expectMsgBox(QStringLiteral("Aucune version de ce devis n'a encore été créée"));
    f.Cmd_DOSSDupli->click();
    EXPECT_FALSE(f.FRM_DupliDoss->isVisibleTo(&f));

    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    f.FDOS_CM->setText(QStringLiteral("modifié"));
    f.FDOS_CM->setDataChanged(true);
    boxes.expectMsgBox(kxtest::kSaisie);
    f.Cmd_DOSSDupli->click();
    EXPECT_FALSE(f.FRM_DupliDoss->isVisibleTo(&f));
    // The button has just refused to open the frame, so it is shown by force to reach the check
    // that the OK command makes itself. Input can also begin after the frame was opened.
    f.FRM_DupliDoss->setVisible(true);
    boxes.expectMsgBox(kxtest::kSaisie);
    f.CMD_OKDupli->click();
    // The counter still at 8 shows that a refusal uses up no number.
    EXPECT_EQ(counter(QStringLiteral("ABC")), 8);

    // A version being created is pending input as well.
    f.Cmd_DOSSAnnul->click();
    // The cancel just before dropped the changed text, so the version being created is the only
    // pending input left.
    f.Cmd_DevADD->click();
    boxes.expectMsgBox(kxtest::kSaisie);
    f.CMD_OKDupli->click();
    EXPECT_EQ(counter(QStringLiteral("ABC")), 8);
}

TEST_F(FdevLinks, ADossierAlreadyUnderTheNewNumberIsRefusedInItsOwnWords)
{
    // The counter of XYZ lags behind: XYZ 4 was made elsewhere.
    q.addDossier(QStringLiteral("XYZ"), 4, QStringLiteral("C2"));
    FDEV& f = openOn(QStringLiteral("ABC"), 7);
    f.Cmd_DOSSDupli->click();
    chooseTarget(f, QStringLiteral("XYZ"));
    boxes.expectMsgBox(QStringLiteral("Confirmez la duplication (Dossier 7   version 1)"), ui::vbOK);
    // Shown after the confirmation. The counter at 3 leads to number 4, which is taken; the match
    // is on part of the text only.
    boxes.expectMsgBox(QStringLiteral("Le dossier XYZ00004 existe déjà")).containing();
    f.CMD_OKDupli->click();
    // The refusal leaves nothing half done: the counter keeps its value, no version row is written
    // under XYZ 4, and the window stays on ABC 7.
    EXPECT_EQ(counter(QStringLiteral("XYZ")), 3);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV where TDEV_SOC = 'XYZ' and TDEV_NUMDOSS = 4")).toInt(), 0);
    EXPECT_EQ(dossierNumber(), QStringLiteral("7"));
}

// ---- The job and the linked documents --------------------------------------------------------

TEST_F(FdevLinks, AffaireShowsTheJobOfTheDossierShownEveryTime)
{
    // Adds a job to the commercial database. TAFF_NUMDEV is the company and the five-digit number,
    // with or without a dash and the two-digit version.
    auto job = [&](const char* numdev, const char* numaff) {
        data::addRow(*com, QStringLiteral("TAFF"), {{QStringLiteral("TAFF_NUMDEV"), QString::fromLatin1(numdev)},
                                                  {QStringLiteral("TAFF_NUMAFF"), QString::fromLatin1(numaff)}});
    };
    // Four cases: the shown version, another version of the same dossier, a number without
    // version, and an empty number that must not match a dossier.
    job("ABC00007-01", "A100");
    job("ABC00007-00", "A101");
    job("XYZ00003", "X300");
    job("", "VIDE");
    FDEV& f = openOn(QStringLiteral("ABC"), 7);
    // Version 1 is the one shown, so A100 is expected and not A101 of version 0.
    boxes.expectMsgBox(QStringLiteral("A100")).withStyle(ui::vbOKOnly);
    f.CMD_Affaire->click();

    // A dossier without job: nothing is shown.
    ASSERT_TRUE(go(QStringLiteral("ABC"), 8));
    f.CMD_Affaire->click();

    // After a right click on ABC 7, "Affaire" on XYZ 3 still finds XYZ 3's job.
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    f.DBG_ListeDOSS_RightClick();
    ASSERT_TRUE(f.RS_Affaires);
    // The right click gathers the jobs of the whole dossier, A100 and A101, whatever version is
    // shown.
    EXPECT_EQ(f.RS_Affaires->RecordCount(), 2);
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));
    // RS_Affaires was filled for ABC 7, so the command has to search again for the dossier now
    // shown instead of reusing it.
    boxes.expectMsgBox(QStringLiteral("X300"));
    f.CMD_Affaire->click();
    boxes.verifyAllShown();
}

TEST_F(FdevLinks, WithoutTheCommercialDatabaseTheJobCommandsDoNothing)
{
    // ABC 7 does have a job here, so the silence below comes from the absent database and not from
    // an empty result.
    data::addRow(*com, QStringLiteral("TAFF"), {{QStringLiteral("TAFF_NUMDEV"), QStringLiteral("ABC00007")}, {QStringLiteral("TAFF_NUMAFF"), QStringLiteral("A1")}});
    FDEV& f = openOn(QStringLiteral("ABC"), 7);
    app::applidev().DB_Com.reset();
    f.CMD_Affaire->click();
    f.DBG_ListeDOSS_RightClick();
    EXPECT_FALSE(f.RS_Affaires);
}

TEST_F(FdevLinks, DocLiesMakesRdosOnceAndStartsTheViewerOnTheDossier)
{
    QTemporaryDir suite;
    const QString root = suite.path() + QLatin1Char('/');
    QDir(root).mkpath(QStringLiteral("PROG"));
    QDir(root).mkpath(QStringLiteral("STOCK"));
    // The viewer stands one level above the program folder PROG, which is why the expected path
    // below is the root and not PROG.
    q.touch(root + QStringLiteral("VFilomar.exe"));
    data::createDocumentLinkDatabase(root + QStringLiteral("STOCK/FILOMAR.MDB"));
    sys::setProgramFolder(root + QStringLiteral("PROG"));
    app::applidev().Rep_Stock = root + QStringLiteral("STOCK/");
    QList<QStringList> started;
    // Records each start instead of running a program, and answers true as for a successful start.
    // It refers to the local list, so it is valid only while this test runs.
    const auto previous = sys::setProgramStarter([&](const QString& program, const QStringList& arguments) {
        started.append(QStringList{program} + arguments);
        return true;
    });

    FDEV& f = openOn(QStringLiteral("ABC"), 7);
    EXPECT_EQ(f.Cmd_Images->text(), QStringLiteral("&Doc. liés"));
    EXPECT_EQ(f.Cmd_Images->toolTip(), QStringLiteral("Documents liés au devis"));
    // The query does not exist until the button is first used, which shows that the click creates
    // it.
    EXPECT_FALSE(q.base->QueryDefExists(QStringLiteral("RDOS")));
    f.Cmd_Images->click();
    ASSERT_TRUE(q.base->QueryDefExists(QStringLiteral("RDOS")));
    auto rs = q.base->OpenRecordset(QStringLiteral("select * from RDOS where TDOS_NUMDOSS = 7"), db::dbOpenSnapshot);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->value(QStringLiteral("NUMDEV")).toString(), QStringLiteral("ABC00007"));
    EXPECT_EQ(rs->value(QStringLiteral("TDOS_CLIENT")).toString(), QStringLiteral("C1"));
    ASSERT_EQ(started.size(), 1);
    // The viewer gets one single argument, three parts joined by commas: the stock folder with its
    // final slash, a fixed name, and the dossier as company and five-digit number.
    EXPECT_EQ(started[0], (QStringList{QDir::cleanPath(root + QStringLiteral("VFilomar.exe")),
                                       root + QStringLiteral("STOCK/,PLOVIR-DEVIS,ABC00007")}));

    // A query changed since stays as it is; the viewer starts again.
    q.base->DeleteQueryDef(QStringLiteral("RDOS"));
    // A query with other SQL under the same name: if the second click made RDOS again, this text
    // would be lost.
    q.base->CreateQueryDef(QStringLiteral("RDOS"), QStringLiteral("SELECT TDOS_SOC AS NUMDEV FROM TDOS;"));
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));
    f.Cmd_Images->click();
    EXPECT_EQ(q.base->QueryDefs().value(0).SQL, QStringLiteral("SELECT TDOS_SOC AS NUMDEV FROM TDOS;"));
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[1].value(1), root + QStringLiteral("STOCK/,PLOVIR-DEVIS,XYZ00003"));
    auto base = db::DBEngine::OpenDatabase(root + QStringLiteral("STOCK/FILOMAR.MDB"));
    // Two starts on two dossiers leave one project row, so the project is not added again at each
    // click.
    EXPECT_EQ(base->OpenRecordset(QStringLiteral("select * from TPROJ"), db::dbOpenSnapshot)->RecordCount(), 1);

    sys::setProgramStarter(previous);
    sys::setProgramFolder(QString());
}

}  // namespace
