// The dossier window's mail: the new mail and the mail list from the contact's address, and the
// quote text sent as a PDF, exported by a real (headless) word processor. The mail program is a
// recorder in place of the desktop's.
#include "dossiers/FDEV.h"
#include "fdev_fixture.h"

#include "gword/G_WORD.h"
#include "platform/office/office.h"
#include "platform/office/office_env.h"
#include "platform/word/word.h"
#include "startup/mail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using kxtest::FdevTest;

// The tests follow a mail from the contact's address, through the page options, to the PDF export
// and the message handed to the mail program. Mails stands in for that program and keeps what it
// receives, while makeText supplies a real text to export and pdfPages checks how much of it was
// written. Tests that export create the global word instance before opening the window and release
// it at the end. The variable exists so that the office environment is registered during static
// initialisation, before gtest runs; gtest then owns the object.
static ::testing::Environment* const officeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

namespace {

// A Word 97 text of three pages, made through the word layer.
void makeText(const QString& path)
{
    // The text is first written as RTF, which can be spelled out by hand, and then converted to
    // the Word format under the wanted name.
    const QString rtf = path + QStringLiteral(".rtf");
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Two page breaks make three pages, the count that the export tests rely on.
    f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard\\plain Page un\\page Page deux\\page Page trois\\par}\n");
    // Closed before the word processor opens it, so that the whole content is on the disk.
    f.close();
    word::Application app = word::Application::create();
    word::Document doc = app.Documents().Open(rtf);
    doc.SaveAs(path, word::wdFormatDocument);
    doc.Close(word::wdDoNotSaveChanges);
    // Leaves only the converted text in the folder.
    QFile::remove(rtf);
}

// Returns -1 when the file cannot be opened, which no expected count can equal. Latin-1 turns each
// byte into one character, so binary content does not disturb the search.
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The look-ahead leaves out the "/Pages" nodes of the page tree. Only page objects written
    // uncompressed in the file are counted.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// The recorder is installed for the lifetime of the object and captures its address, so a Mails
// must stay where it was built and must not be copied. The destructor puts an empty composer back.
struct Mails {
    std::vector<QStringList> sent;  // attachment, subject, recipient
    Mails()
    {
        startup::setMailComposer([this](const QString& a, const QString& s, const QString& t) { sent.push_back({a, s, t}); });
    }
    ~Mails() { startup::setMailComposer({}); }
};

}  // namespace

// The company extension becomes a suffix in capitals, whatever its case in the text's name.
// Folders that contain the same letters, as in SOC.ABC/textes.abc, stay untouched. Without a
// company nothing is replaced and .PDF is added at the end.
TEST(NomPdfDevis, OnlyTheFileNameChanges)
{
    struct Case {
        const char *texte, *soc, *pdf;
    } cases[] = {
        {"/data/devis/00042_03.ABC", "ABC", "/data/devis/00042_03_ABC.PDF"},
        {"/data/devis/00042_03.abc", "abc", "/data/devis/00042_03_ABC.PDF"},
        {"/data/SOC.ABC/textes.abc/00042_03.ABC", "ABC", "/data/SOC.ABC/textes.abc/00042_03_ABC.PDF"},
        {"/data/devis/00042_03.XYZ", "", "/data/devis/00042_03.XYZ.PDF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dossiers::nomPdfDevis(QString::fromUtf8(c.texte), QString::fromUtf8(c.soc)), QString::fromUtf8(c.pdf)) << c.texte;
}

TEST_F(FdevTest, TheMailButtonsUseTheContactsAddress)
{
    Mails mails;
    dossiers::FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    EXPECT_TRUE(f.CMD_Mail->isEnabled());
    EXPECT_TRUE(f.CMD_Mails->isEnabled());
    // The address is read from the field at the moment of the click, so emptying it is enough to
    // make both commands stay quiet.
    f.FCLI_Mail1->setText(QString());
    f.CMD_Mail_Click();
    // A value left from an earlier use, to show that the list command clears it even when there is
    // no address.
    startup::Adr_Mail() = QStringLiteral("avant");
    f.CMD_Mails_Click();  // no address: no list window, nothing asked
    EXPECT_TRUE(startup::Adr_Mail().isEmpty());
    EXPECT_TRUE(mails.sent.empty());
    f.FCLI_Mail1->setText(QStringLiteral("obrien@dupont.fr"));
    f.CMD_Mail_Click();
    ASSERT_EQ(mails.sent.size(), 1u);
    // A new mail carries the recipient only; attachment and subject are empty.
    EXPECT_EQ(mails.sent[0], (QStringList{QString(), QString(), QStringLiteral("obrien@dupont.fr")}));
}

TEST_F(FdevTest, TheOptionsFrameOpensOnAllPagesAndKeepsThePageBoxes)
{
    dossiers::FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    EXPECT_FALSE(f.FRM_OptPDF->isVisible());
    f.CTL_MailPDF_Click();
    EXPECT_TRUE(f.FRM_OptPDF->isVisible());
    // Option 0 is all pages and option 1 a range; the page boxes can be used only with the second.
    EXPECT_TRUE(f.OPT_PagePDF[0]->isChecked());
    EXPECT_FALSE(f.CTX_PagePDF[0]->isEnabled());
    f.OPT_PagePDF[1]->click();
    EXPECT_TRUE(f.CTX_PagePDF[1]->isEnabled());
    f.CTX_PagePDF[1]->setText(QStringLiteral("4"));
    f.CMD_AnnulPDF_Click();
    EXPECT_FALSE(f.FRM_OptPDF->isVisible());
    f.CTL_MailPDF_Click();
    // Opening the frame again goes back to all pages, but the 4 typed before the cancel is still
    // in its disabled box.
    EXPECT_TRUE(f.OPT_PagePDF[0]->isChecked());
    EXPECT_FALSE(f.CTX_PagePDF[1]->isEnabled());
    EXPECT_EQ(f.CTX_PagePDF[1]->text(), QStringLiteral("4"));
    // A click in the dossier list puts it away too.
    emit f.DBG_ListeDOSS->Click(1, 1);
    EXPECT_FALSE(f.FRM_OptPDF->isVisible());
}

TEST_F(FdevTest, TheQuoteGoesAsAPdfOfAllPagesOrOfARange)
{
    office::Process::shared(office::App::Writer)->setPinned(true);
    G_WORD::createGlWord();
    Mails mails;
    // The PDF goes beside the text, under the name that nomPdfDevis gives: 00007_01.ABC becomes
    // 00007_01_ABC.PDF.
    const QString path = startup::Rep_GestDoc() + QStringLiteral("/00007_01.ABC");
    const QString pdf = startup::Rep_GestDoc() + QStringLiteral("/00007_01_ABC.PDF");
    // The text must be there before the export, which works on version 1 of ABC 7.
    makeText(path);
    dossiers::FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    f.FCLI_Mail1->setText(QStringLiteral("obrien@dupont.fr"));

    f.CTL_MailPDF_Click();
    f.CMD_OKPDF_Click();
    ASSERT_EQ(mails.sent.size(), 1u);
    EXPECT_EQ(mails.sent[0], (QStringList{pdf, QStringLiteral("Devis n° 00007_01.ABC"), QStringLiteral("obrien@dupont.fr")}));
    EXPECT_EQ(pdfPages(pdf), 3);
    EXPECT_EQ(f.contexte().Dev_Fichier, QStringLiteral("00007_01.ABC"));
    // The window lets go of its word object once the export is over.
    EXPECT_TRUE(f.Obj_Word.isNothing());

    // Pages 2 to 2; emptied boxes then give 1 to 99.
    f.CTL_MailPDF_Click();
    f.OPT_PagePDF[1]->click();
    f.CTX_PagePDF[0]->setText(QStringLiteral("2"));
    f.CTX_PagePDF[1]->setText(QStringLiteral("2"));
    f.CMD_OKPDF_Click();
    // The same PDF file is written again at each export, so its count goes from 3 pages to 1 and
    // back to 3.
    EXPECT_EQ(pdfPages(pdf), 1);
    f.CTL_MailPDF_Click();
    f.OPT_PagePDF[1]->click();
    // Both boxes are emptied after the range is chosen. The command fills in 1 and 99 itself, and
    // 99 lies past the end of the text, so the three pages are exported.
    f.CTX_PagePDF[0]->clear();
    f.CTX_PagePDF[1]->clear();
    f.FCLI_Mail1->clear();
    f.CMD_OKPDF_Click();
    EXPECT_EQ(f.CTX_PagePDF[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(f.CTX_PagePDF[1]->text(), QStringLiteral("99"));
    EXPECT_EQ(pdfPages(pdf), 3);
    ASSERT_EQ(mails.sent.size(), 3u);
    EXPECT_EQ(mails.sent[2][2], QString());  // a mail without recipient

    // Page boxes that are no page numbers: refused before anything starts.
    for (const char* bad : {"deux", "3", "0"}) {
        f.CTL_MailPDF_Click();
        f.OPT_PagePDF[1]->click();
        f.CTX_PagePDF[0]->setText(QString::fromUtf8(bad));
        f.CTX_PagePDF[1]->setText(QStringLiteral("2"));
        boxes.expectMsgBox(QStringLiteral("Les pages à exporter doivent être des nombres entiers, de 1 à 32767, la première "
                                          "ne dépassant pas la dernière."));
        f.CMD_OKPDF_Click();
        // Checked inside the loop, so that each value has to bring its own message.
        boxes.verifyAllShown();
    }
    // Still the three mails of the successful exports: the refused attempts prepared none.
    EXPECT_EQ(mails.sent.size(), 3u);
    G_WORD::releaseGlWord();
}

TEST_F(FdevTest, NoMailIsPreparedWhenNoPdfWasWritten)
{
    office::Process::shared(office::App::Writer)->setPinned(true);
    G_WORD::createGlWord();
    Mails mails;
    const QString path = startup::Rep_GestDoc() + QStringLiteral("/00007_01.ABC");
    makeText(path);
    // A folder stands where the PDF would go: the export cannot write it.
    ASSERT_TRUE(QDir().mkpath(startup::Rep_GestDoc() + QStringLiteral("/00007_01_ABC.PDF")));
    dossiers::FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    // The export's own error comes first and only its beginning is compared. The message that no
    // mail is prepared follows.
    boxes.expectMsgBox(QStringLiteral("Proc. FCMD/Cmd_Mail_click : ")).containing();
    boxes.expectMsgBox(QStringLiteral("Le fichier PDF n'a pas été créé : aucun mail n'est préparé."));
    f.CTL_MailPDF_Click();
    f.CMD_OKPDF_Click();
    boxes.verifyAllShown();
    EXPECT_TRUE(mails.sent.empty());
    // The word object is released after a failed export as well.
    EXPECT_TRUE(f.Obj_Word.isNothing());
    G_WORD::releaseGlWord();
}

TEST_F(FdevTest, WithoutVersionOrTextNothingIsExported)
{
    Mails mails;
    int beeps = 0;
    // Counts the beeps, since the first refusal below gives no other sign.
    services::setBeeper([&] { ++beeps; });
    dossiers::FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 8));
    // ABC 8 has no version: one beep and no message.
    f.CMD_OKPDF_Click();
    EXPECT_EQ(beeps, 1);
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    // Makes sure that the text is absent, so that the version exists but its file does not.
    QFile::remove(startup::Rep_GestDoc() + QStringLiteral("/00007_01.ABC"));
    boxes.expectMsgBox(QStringLiteral("Le texte du devis est introuvable."));
    f.CMD_OKPDF_Click();
    // The missing text gives a beep together with its message, which brings the total to 2.
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(mails.sent.empty());
}

TEST_F(FdevTest, AnAddressTheMailCannotTakeIsSaidBeforeAnyExport)
{
    Mails mails;
    const QString path = startup::Rep_GestDoc() + QStringLiteral("/00007_01.ABC");
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // Not a real Word text, which does not matter here: the address is refused before the file is
    // opened.
    text.write("texte");
    text.close();
    dossiers::FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    // Two addresses in one field are taken as a single address, and that one is not valid.
    f.FCLI_Mail1->setText(QStringLiteral("dupont@garage.fr; autre@garage.fr"));
    boxes.expectMsgBox(QStringLiteral("Envoi mail: l'adresse « dupont@garage.fr; autre@garage.fr » n'est pas une adresse de "
                                      "messagerie valide."));
    f.CTL_MailPDF_Click();
    f.CMD_OKPDF_Click();
    boxes.verifyAllShown();
    EXPECT_TRUE(mails.sent.empty());
    EXPECT_TRUE(f.Obj_Word.isNothing());   // no word processor started
    EXPECT_FALSE(QFileInfo::exists(startup::Rep_GestDoc() + QStringLiteral("/00007_01_ABC.PDF")));
}

TEST_F(FdevTest, AQuoteTextThatIsNoTextIsNeitherExportedNorMailed)
{
    office::Process::shared(office::App::Writer)->setPinned(true);
    G_WORD::createGlWord();
    Mails mails;
    const QString path = startup::Rep_GestDoc() + QStringLiteral("/00007_01.ABC");
    const QString pdf = startup::Rep_GestDoc() + QStringLiteral("/00007_01_ABC.PDF");
    QByteArray garbage;
    // A fixed formula gives the same 4096 bytes at each run, starting with 13 and 252. As 7919 is
    // odd, all 256 byte values occur, zero included.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919 + 13) % 256));
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
    text.write(garbage);
    text.close();
    dossiers::FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    // A valid address, so that the refusal can come only from the text.
    f.FCLI_Mail1->setText(QStringLiteral("obrien@dupont.fr"));
    boxes.expectMsgBox(QStringLiteral("Le fichier 00007_01.ABC n'est pas un texte lisible."));
    f.CTL_MailPDF_Click();
    f.CMD_OKPDF_Click();
    boxes.verifyAllShown();
    EXPECT_TRUE(mails.sent.empty());
    // No PDF is left behind that could later be taken for the quote.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(f.Obj_Word.isNothing());   // the instance started for the export has quit
    G_WORD::releaseGlWord();
}
