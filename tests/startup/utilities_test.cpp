// The small routines the windows share: code-to-label lookup and quantities (services, app), a
// grid line's deletion (services/grids), the read-only test of a document, the document-link
// viewer and the mail (startup), dragging a frame (platform/ui), the dossier counters (data).
#include "app/quantities.h"
#include "data/databases.h"
#include "data/counters.h"
#include "services/formats.h"
#include "startup/documents.h"
#include "startup/document_links.h"
#include "startup/mail.h"

#include "app/APPLIDEV.h"
#include "startup/suite.h"

#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "platform/sys/error.h"
#include "platform/sys/process.h"
#include "platform/sys/system.h"
#include "platform/ui/app.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "platform/ui/bound/boundgrid.h"
#include "support/french_locale.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace startup;

// Codes and labels are two parallel lists: VIA stands at index 2, so the third label comes back.
// An unknown code, a code in the wrong case or empty lists give an empty string, not an exception,
// so a caller can show the result without checking it first.
TEST(LibDepuisCode, FindsTheLabelAtTheSameIndex)
{
    const QStringList codes = {QStringLiteral("CHQ"), QStringLiteral("VIR"), QStringLiteral("VIA")};
    const QStringList labels = {QStringLiteral("Chèque"), QStringLiteral("Virement"), QStringLiteral("Virement admin.")};
    EXPECT_EQ(services::Lib_DepuisCode(QStringLiteral("VIA"), codes, labels), QStringLiteral("Virement admin."));
    EXPECT_EQ(services::Lib_DepuisCode(QStringLiteral("CHQ"), codes, labels), QStringLiteral("Chèque"));
    EXPECT_EQ(services::Lib_DepuisCode(QStringLiteral("via"), codes, labels), QString()) << "case counts";
    EXPECT_EQ(services::Lib_DepuisCode(QStringLiteral("XYZ"), codes, labels), QString());
    EXPECT_EQ(services::Lib_DepuisCode(QStringLiteral("CHQ"), {}, {}), QString());
    // The payment conditions end with an empty entry, which an empty code finds.
    EXPECT_EQ(services::Lib_DepuisCode(QString(), {QStringLiteral("30J"), QString()}, {QStringLiteral("30 jours"), QString()}),
              QString());
}

using FormatQteTest = kxtest::FrenchLocale;

// With zero or more decimals the value is rounded and padded to exactly that many digits, so
// 1234.56 gives 1235 with 0 and 1234,560 with 3. Text is read with a point or a comma, a half
// rounds away from zero (-2,5 gives -3) and no thousands separator is put in. With -1 the text
// comes back as it was, its point included.
TEST_F(FormatQteTest, ByTheQuantityDecimals)
{
    struct Case {
        QVariant value;
        int decimals;
        const char* expected;
    } cases[] = {
        {1234.56, 0, "1235"},
        {1234.56, 3, "1234,560"},
        {QStringLiteral("1234.56"), -1, "1234.56"},
        {QStringLiteral("1234,56"), 3, "1234,560"},
        {QStringLiteral("0"), 2, "0,00"},
        {QStringLiteral("-2,5"), 0, "-3"},
        {QStringLiteral("12345678,9"), 1, "12345678,9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services::Format_Qte(c.value, c.decimals), QString::fromUtf8(c.expected)) << c.value.toString().toStdString();
    EXPECT_THROW(services::Format_Qte(QStringLiteral("abc"), 3), services::ConversionError);
    // A count of -1 leaves the text unformatted but does not skip the conversion: text that is no
    // number still throws.
    EXPECT_THROW(services::Format_Qte(QStringLiteral("abc"), -1), services::ConversionError);
}

TEST_F(FormatQteTest, TheProgramsQuantityDecimalsByDefault)
{
    // The settings are shared by the whole process, so they are reset before the test, to start
    // from known values, and after it, so that the 2 decimals set here do not reach another test.
    app::resetApplidev();
    app::applidev().Gl_NbrDec = 2;
    EXPECT_EQ(app::Format_Qte(QStringLiteral("3")), QStringLiteral("3,00"));
    app::resetApplidev();
}

// The answer has three forms: an invalid QVariant for a file that can be written, 1 for a
// read-only one, and an exception when the file does not exist. A caller must therefore test
// isValid() and be ready for sys::Error.
TEST(EstLectureSeule, AReadOnlyFileGivesOne)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("00012_00.SOC"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(Est_LectureSeule(path).isValid());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(Est_LectureSeule(path), QVariant(1));
    // The leading dot makes the copy a hidden file on Unix. It is read-only like the first one,
    // yet the answer is the invalid value: being hidden takes precedence over being read-only.
    const QString hidden = QDir(dir.path()).filePath(QStringLiteral(".00013_00.SOC"));
    QFile::copy(path, hidden);
    QFile(hidden).setPermissions(QFileDevice::ReadOwner);
    EXPECT_FALSE(Est_LectureSeule(hidden).isValid());
    EXPECT_THROW(Est_LectureSeule(QDir(dir.path()).filePath(QStringLiteral("absent.SOC"))), sys::Error);
    // The write permission is given back before the temporary folder is removed with its content,
    // as some platforms refuse to delete a read-only file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Builds a small installation in a temporary folder: the program in SUITE/PROG, the viewer
// expected one level above it in SUITE, the data in DATA/STOCK. Starting a program is replaced by
// a recorder, so no test launches anything; started_ gathers every program asked for, while
// arguments_ keeps those of the last start alone.
class LiensDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        app::resetApplidev();
        QDir(dir_.path()).mkpath(QStringLiteral("SUITE/PROG"));
        QDir(dir_.path()).mkpath(QStringLiteral("DATA/STOCK"));
        sys::setProgramFolder(QDir(dir_.path()).filePath(QStringLiteral("SUITE/PROG")));
        // The path ends with a slash because the file name is appended to it directly, in the
        // tests as well as in the expected message and the viewer's argument.
        stock_ = QDir(dir_.path()).filePath(QStringLiteral("DATA/STOCK")) + QLatin1Char('/');
        app::applidev().Rep_Stock = stock_;
        // The replacement answers true, as a successful start would. The starter it displaces is
        // kept so that TearDown can put it back.
        previous_ = sys::setProgramStarter([this](const QString& program, const QStringList& arguments) {
            started_.append(program);
            arguments_ = arguments;
            return true;
        });
    }
    // The hooks are process-wide and outlive the fixture. The starter captures this, and one
    // test's registrar captures a local list by reference, so both must be gone before those
    // objects are destroyed.
    void TearDown() override
    {
        sys::setProgramStarter(previous_);
        sys::setProgramFolder(QString());
        setProjectRegistrar({});
        app::resetApplidev();
    }
    // Creates an empty file, enough where only its presence counts. The ASSERT leaves this helper
    // alone, not the test that called it.
    void touch(const QString& relative)
    {
        QFile f(QDir(dir_.path()).filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir_;
    QString stock_;
    QStringList started_;
    QStringList arguments_;
    sys::ProgramStarter previous_;
};

TEST_F(LiensDocTest, BothFilesMissingNamesBothDatabaseFirst)
{
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Configuration de la gestion des liens documentaires incomplète ...\r\n"
                                      "- Base de données <") + stock_ +
                       QStringLiteral("FILOMAR.MDB> introuvable\r\n"
                                      "- Visionneuse VFilomar.exe manquante\r\n"
                                      "\r\n"
                                      "Contacter TESSAVINE pour finaliser sa mise en oeuvre ...\r\n"))
        .withStyle(ui::vbOKOnly);
    Lance_LiensDoc(QStringLiteral("PLOVIR-DEVIS"), QStringLiteral("0100012"));
    EXPECT_TRUE(started_.isEmpty());
}

// The viewer exists and the database does not, so the expected message is built with true for the
// database and false for the viewer.
TEST_F(LiensDocTest, OneMissingFileNamesOnlyIt)
{
    touch(QStringLiteral("SUITE/VFilomar.exe"));
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(liensDocIncompleteMessage(true, false, stock_));
    Lance_LiensDoc(QStringLiteral("PLOVIR-DEVIS"), QStringLiteral("0100012"));
    EXPECT_TRUE(started_.isEmpty());
}

// The stock folder, the project and the key travel as one argument joined by commas. The viewer's
// path is expected in its shortest form, SUITE/VFilomar.exe, with no step up from PROG left in it.
TEST_F(LiensDocTest, TheViewerGetsOneArgumentWithoutBlanks)
{
    touch(QStringLiteral("SUITE/VFilomar.exe"));
    // An empty file can stand for the database here because the registrar set below just notes the
    // project and opens nothing.
    touch(QStringLiteral("DATA/STOCK/FILOMAR.MDB"));
    QStringList registered;
    setProjectRegistrar([&](const QString& projet) { registered.append(projet); });
    Lance_LiensDoc(QStringLiteral("PLOVIR-DEVIS"), QStringLiteral("0100012"));
    ASSERT_EQ(started_.size(), 1);
    EXPECT_EQ(started_[0], QDir::cleanPath(QDir(dir_.path()).filePath(QStringLiteral("SUITE/VFilomar.exe"))));
    EXPECT_EQ(arguments_, QStringList{stock_ + QStringLiteral(",PLOVIR-DEVIS,0100012")});
    EXPECT_EQ(registered, QStringList{QStringLiteral("PLOVIR-DEVIS")});
    // Another project does not register its row.
    Lance_LiensDoc(QStringLiteral("PLOVIR-ARTICLES"), QStringLiteral("ART1"));
    EXPECT_EQ(registered.size(), 1);
    EXPECT_EQ(started_.size(), 2);
}

// No registrar is installed, so the launch itself writes the project's row. That takes a real
// database with its tables, where the test before could do with an empty file.
TEST_F(LiensDocTest, TheQuotesProjectIsRegisteredInTheDocumentLinkDatabase)
{
    touch(QStringLiteral("SUITE/VFilomar.exe"));
    data::createDocumentLinkDatabase(stock_ + QStringLiteral("FILOMAR.MDB"));
    Lance_LiensDoc(QStringLiteral("PLOVIR-DEVIS"), QStringLiteral("0100012"));
    auto base = db::DBEngine::OpenDatabase(stock_ + QStringLiteral("FILOMAR.MDB"));
    EXPECT_EQ(base->OpenRecordset(QStringLiteral("select * from TPROJ where PROJET = 'PLOVIR-DEVIS'"), db::dbOpenSnapshot)->RecordCount(), 1);
    EXPECT_EQ(started_.size(), 1);
}

TEST(EnvoiMailPJ, AMissingAttachmentIsSaidAndThePointerRestored)
{
    kxtest::application();
    setMailComposer({});
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Envoi mail: la pièce jointe /tmp/absent-00012_00.pdf est introuvable."))
        .withStyle(ui::vbOKOnly);
    Envoi_Mail_PJ(QStringLiteral("/tmp/absent-00012_00.pdf"), QStringLiteral("Devis n° 00012_00"), QStringLiteral("a@b.fr"));
    EXPECT_EQ(ui::mousePointer(), ui::vbDefault);
}

// With a composer installed the three values are handed over as they are; nothing creates
// /tmp/a.pdf, and no missing attachment is reported. The pointer is read inside the composer, the
// one moment when the hourglass can be seen, and it must be back to the default after a failure as
// well as after a success.
TEST(EnvoiMailPJ, TheClientGetsTheMailAndItsFailureIsShown)
{
    kxtest::application();
    QStringList got;
    int pointerDuring = -1;
    setMailComposer([&](const QString& attachment, const QString& subject, const QString& to) {
        pointerDuring = ui::mousePointer();
        got = {attachment, subject, to};
        // What the composer throws becomes the text of the box, after the prefix "Envoi mail: ".
        if (to.isEmpty())
            throw std::runtime_error("Destinataire manquant");
    });
    Envoi_Mail_PJ(QStringLiteral("/tmp/a.pdf"), QStringLiteral("Devis n° A"), QStringLiteral("x@y.fr"));
    EXPECT_EQ(got, (QStringList{QStringLiteral("/tmp/a.pdf"), QStringLiteral("Devis n° A"), QStringLiteral("x@y.fr")}));
    EXPECT_EQ(pointerDuring, ui::vbHourglass);
    EXPECT_EQ(ui::mousePointer(), ui::vbDefault);
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Envoi mail: Destinataire manquant"));
    Envoi_Mail_PJ(QStringLiteral("/tmp/a.pdf"), QStringLiteral("Devis n° A"), QString());
    EXPECT_EQ(ui::mousePointer(), ui::vbDefault);
    // The composer captures local variables by reference, so it is removed before they go out of
    // scope.
    setMailComposer({});
}

// The corner moves by the pointer's position inside the frame, not by its distance from where the
// drag began: from 1500,1500 with the pointer at 300,150 it goes to 1800,1650.
TEST(DeplaceCadre, TheCornerFollowsThePointerWithTheLeftButton)
{
    kxtest::application();
    QWidget window;
    auto* frame = new QFrame(&window);
    ui::moveTwips(frame, 1500, 1500, 3000, 2000);
    ui::Deplace_Debut(frame, 1, 150, 150);
    EXPECT_EQ(frame->cursor().shape(), Qt::SizeAllCursor);
    ui::Deplace_Debut(frame, 2, 150, 150);
    EXPECT_EQ(frame->cursor().shape(), Qt::ArrowCursor);
    ui::Deplace_Cadre(frame, 1, 300, 150);
    EXPECT_EQ(ui::leftTwips(frame), 1800);
    EXPECT_EQ(ui::topTwips(frame), 1650);
    // Without the button the pointer shows the move but nothing moves; outside the zone nothing.
    ui::Deplace_Cadre(frame, 0, 150, 150);
    EXPECT_EQ(ui::leftTwips(frame), 1800);
    ui::Deplace_Cadre(frame, 1, 450, 150);
    EXPECT_EQ(ui::leftTwips(frame), 1800);
    EXPECT_EQ(frame->cursor().shape(), Qt::ArrowCursor);
}

// The counter becomes the larger of its own value and the highest dossier number: 01 goes from 12
// to 15, 02 stays at 20 although its highest dossier is 18. A null counter is left null even when
// the company has a dossier.
TEST(ActuNumDossiers, CountersRiseToTheHighestDossierAndNeverFall)
{
    kxtest::TestSuite suite;
    suite.createStandard();
    auto base = suite.openAppli(4);
    kxtest::TestSuite::clearTable(*base, QStringLiteral("TSOC"));
    kxtest::TestSuite::clearTable(*base, QStringLiteral("TDOS"));
    auto societe = [&](const char* code, const QVariant& nseq) {
        kxtest::TestSuite::addRow(*base, QStringLiteral("TSOC"),
                                  {{QStringLiteral("TSOC_CODE"), QLatin1String(code)}, {QStringLiteral("TSOC_NSEQ"), nseq}});
    };
    auto dossier = [&](const char* soc, int num) {
        kxtest::TestSuite::addRow(*base, QStringLiteral("TDOS"),
                                  {{QStringLiteral("TDOS_SOC"), QLatin1String(soc)}, {QStringLiteral("TDOS_NUMDOSS"), num}});
    };
    societe("01", 12);
    societe("02", 20);
    societe("03", 4);
    societe("04", QVariant());
    societe("O'1", 1);  // a code with a quote is passed as a value
    // The highest number is put in the middle, so taking the first or the last row instead of the
    // maximum would show.
    for (int n : {3, 15, 9})
        dossier("01", n);
    dossier("02", 18);
    dossier("04", 7);
    dossier("O'1", 2);
    data::Actu_NumDossiers(*base);
    auto rs = base->OpenRecordset(QStringLiteral("SELECT TSOC_CODE, TSOC_NSEQ FROM TSOC ORDER BY TSOC_CODE"));
    QMap<QString, QVariant> counters;
    for (; !rs->Eof(); rs->MoveNext())
        counters[rs->value(0).toString()] = rs->value(1);
    EXPECT_EQ(counters[QStringLiteral("01")].toInt(), 15);
    EXPECT_EQ(counters[QStringLiteral("02")].toInt(), 20);
    EXPECT_EQ(counters[QStringLiteral("03")].toInt(), 4) << "no dossiers: kept";
    EXPECT_TRUE(counters[QStringLiteral("04")].isNull()) << "an empty counter stays empty";
    EXPECT_EQ(counters[QStringLiteral("O'1")].toInt(), 2);
}

TEST(ActuNumDossiers, AnEmptyCompanyTableChangesNothing)
{
    kxtest::TestSuite suite;
    suite.createStandard();
    auto base = suite.openAppli(4);
    kxtest::TestSuite::clearTable(*base, QStringLiteral("TSOC"));
    data::Actu_NumDossiers(*base);
    EXPECT_EQ(kxtest::TestSuite::rowCount(*base, QStringLiteral("TSOC")), 0);
}

}  // namespace
