// "Re&voir" on a real (headless) word processor: the version's text opens for editing in the
// window's own Word application.
#include "dossiers/FDEV.h"
#include "fdev_fixture.h"
#include "dossiers/demotexts.h"
#include <QFileInfo>

#include "gword/G_WORD.h"
#include "platform/office/office.h"
#include "platform/office/office_env.h"
#include "platform/word/word.h"

#include <QFile>

#include <gtest/gtest.h>

using kxtest::FdevTest;

// Runs dossier code against a real Writer process, registered here for the whole test program. One
// test checks that viewing a version opens its stored text for editing; the other checks that
// versions get texts generated from the model of their type. Both prepare their input the same
// way: raw RTF is written to disk, opened through the word layer and saved in a Word format. Each
// pins the shared process before its first word call.
static ::testing::Environment* const officeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

namespace {

// A small Word 97 text made through the word layer.
void makeText(const QString& path, const char* words)
{
    const QString rtf = path + QStringLiteral(".rtf");
    QFile f(rtf);
    // ASSERT_TRUE requires a function returning void, and a failure leaves only makeText: the
    // calling test continues.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The words go into the RTF unescaped, so they must be plain ASCII without backslashes or
    // braces.
    f.write(QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard\\plain ") + words + "\\par}\n");
    // Closing flushes the buffered bytes, so the word processor reads a complete file.
    f.close();
    word::Application app = word::Application::create();
    word::Document doc = app.Documents().Open(rtf);
    doc.SaveAs(path, word::wdFormatDocument);
    doc.Close(word::wdDoNotSaveChanges);
    QFile::remove(rtf);
}

}  // namespace

TEST_F(FdevTest, RevoirOpensTheTextInTheWordProcessor)
{
    office::Process::shared(office::App::Writer)->setPinned(true);
    G_WORD::createGlWord();
    // The name encodes the version: dossier 7 on five digits, version 1 on two, and the company as
    // extension. The file must exist before go(), because the text line is checked right after the
    // move.
    const QString path = startup::Rep_GestDoc() + QStringLiteral("/00007_01.ABC");
    makeText(path, "Devis de revision");
    dossiers::FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    EXPECT_EQ(f.CTL_InfosDev->text(), QStringLiteral("Fichier Word : ") + path);
    f.Cmd_DevVoir_Click();
    EXPECT_EQ(f.contexte().Dev_Fichier, QStringLiteral("00007_01.ABC"));
    ASSERT_FALSE(f.Obj_Word.isNothing());
    word::Document doc = f.Obj_Word.ActiveDocument();
    EXPECT_EQ(doc.FullName(), path);
    EXPECT_FALSE(doc.ReadOnly());
    EXPECT_TRUE(doc.Range().Text().contains(QStringLiteral("Devis de revision")));
    doc.Close(word::wdDoNotSaveChanges);
    f.Obj_Word.Quit();
    G_WORD::releaseGlWord();
}

TEST(DemoTexts, OneTextPerVersionFromItsTypeModel)
{
    office::Process::shared(office::App::Writer)->setPinned(true);
    kxtest::QuoteFixture q;
    q.addDossier(QStringLiteral("ABC"), 7);  // type STD, which has a model
    q.addVersion(QStringLiteral("ABC"), 7, 0);
    q.addVersion(QStringLiteral("ABC"), 7, 1);
    // Inserted directly because this dossier needs type NON, for which the folder holds no model.
    data::addRow(*q.base, QStringLiteral("TDOS"), {{QStringLiteral("TDOS_SOC"), QStringLiteral("ABC")}, {QStringLiteral("TDOS_NUMDOSS"), 8},
                                                   {QStringLiteral("TDOS_TYPE"), QStringLiteral("NON")}});
    q.addVersion(QStringLiteral("ABC"), 8, 0);  // a type without model: no text
    {
        const QString rtf = q.folder() + QStringLiteral("model.rtf");
        QFile f(rtf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard\\plain MODELE STANDARD\\par}\n");
        f.close();
        word::Application app = word::Application::create();
        word::Document doc = app.Documents().Open(rtf);
        // The model is found by its type code: STD gives STD.dot.
        doc.SaveAs(q.folder() + QStringLiteral("STD.dot"), word::wdFormatTemplate);
        doc.Close(word::wdDoNotSaveChanges);
    }
    const QStringList written = dossiers::writeQuoteTexts(q.folder(), *q.base);
    // Three versions exist but only the two of dossier 7 have a model. The assertion also protects
    // the indexing of written below.
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written[0].endsWith(QStringLiteral("00007_00.ABC")));
    EXPECT_FALSE(QFileInfo::exists(q.folder() + QStringLiteral("00008_00.ABC")));
    word::Application app = word::Application::create();
    word::Document doc = app.Documents().Open(written[1], true);
    const QString text = doc.Range().Text();
    EXPECT_TRUE(text.contains(QStringLiteral("MODELE STANDARD")));
    // The model lacks this reference, so finding it proves that the generation adds company,
    // dossier and version: ABC, 7 and 1 give ABC00007-01.
    EXPECT_TRUE(text.contains(QStringLiteral("ABC00007-01")));
    doc.Close(word::wdDoNotSaveChanges);
    // Existing texts are kept.
    EXPECT_TRUE(dossiers::writeQuoteTexts(q.folder(), *q.base).isEmpty());
}
