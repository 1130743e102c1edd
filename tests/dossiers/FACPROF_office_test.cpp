// The pro-forma invoice made through a real (headless) word processor, from a pro-forma model and
// quote texts written as the composition writes them: the header groups of the first and the
// following pages, the totals with the second currency, the quote's body copied without its
// totals, the user's clipboard left alone, a stale copy never pasted, and an existing invoice
// kept as it is.
#include "facprof_fixture.h"

#include "demo/demo_proforma.h"
#include "gword/G_WORD.h"
#include "platform/office/office.h"
#include "platform/office/office_env.h"
#include "platform/word/word.h"
#include "services/formats.h"
#include "support/pdf_text.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using kxtest::FacprofTest;

static ::testing::Environment* const officeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

namespace {

QByteArray mark(const char* name, const QByteArray& text = {})
{
    return QByteArray("{\\*\\bkmkstart ") + name + "}" + text + "{\\*\\bkmkend " + name + "}";
}

// A document written from RTF through the word processor, saved in Word 97 form, or as an Office
// Open XML template for a model (the Word 97 form loses the bookmarks of a first-page header).
void write(const QString& path, const QByteArray& body, bool model)
{
    const QString rtf = path + QStringLiteral(".rtf");
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\paperw11906\\paperh16838\\margt1400\\margb1400 " +
            body + "}\n");
    f.close();
    word::Application app = word::Application::create();
    word::Document doc = app.Documents().Open(rtf);
    doc.SaveAs(path, model ? word::wdFormatXMLTemplate : word::wdFormatDocument);
    doc.Close(word::wdDoNotSaveChanges);
    QFile::remove(rtf);
}

// The pro-forma model: a first-page header with the "_P1" group, a header of the following pages
// with the group without suffix, a footer, and the totals' table.
QByteArray modelBody()
{
    // The first page's places hold a blank that the value typed there replaces.
    QByteArray b = "\\titlepg{\\headerf\\pard FACTURE PRO FORMA " + mark("NUMDEV_P1", " ") + " du " + mark("DATFACT_P1", " ") + "\\par";
    for (const char* n : {"RS_P1", "ADR1_P1", "ADR2_P1", "ADR3_P1", "ADR4_P1"})
        b += "\\pard " + mark(n, " ") + "\\par";
    b += "\\pard Contact : " + mark("CONTACT_P1", " ") + " Tel : " + mark("TEL_P1", " ") + "\\par}";
    b += "{\\header\\pard Suite de la facture " + mark("NUMDEV") + " du " + mark("DATFACT") + " pour " + mark("RS") + "\\par}";
    b += "{\\footer\\pard 12345678901234567890Pied de la facture\\par}";
    b += "\\pard Conditions : paiement a reception\\par";
    const std::pair<const char*, const char*> totals[] = {
        {"Total brut", "SHTBRUT"}, {"Remise", "SREM"}, {"Total HT", "SHTNET"},       {"Remise totale", "SMTREM"},
        {"Taux", "STXTVA"},        {"TVA", "SMTTVA"},  {"Total TTC", "STTC"},         {"HT devise", "DEVISEHT"},
        {"TTC devise", "DEVISE"}};
    for (const auto& [label, name] : totals)
        b += QByteArray("\\trowd\\cellx4000\\cellx8000\\pard\\intbl ") + label + "\\cell " + mark(name) + "\\cell\\row";
    b += "\\pard Fin du modele\\par";
    return b;
}

// A quote text: its header bookmarks, DEBTEXTE, Lines lines of body, its totals (in a table or on
// lines, with a second VAT rate), then FINTEXTE and the signature.
QByteArray quoteBody(int lines, bool totalsInTable)
{
    QByteArray b = "\\pard Devis n " + mark("NUMDEV", "00042_03") + "\\par";
    b += "\\pard " + mark("RS", "Garage Dupont") + "\\par";
    b += "\\pard " + mark("ADR1", "12 rue des Lilas") + "\\par";
    b += "\\pard " + mark("ADR2") + "\\par";
    b += "\\pard " + mark("ADR3", "14000 CAEN") + "\\par";
    b += "\\pard " + mark("ADR4", "FRANCE") + "\\par";
    b += "\\pard Contact " + mark("CONTACT", "M. Dupont") + "\\par";
    b += "\\pard Objet : portail" + mark("DEBTEXTE") + "\\par\\pard\\par\\pard\\par";
    for (int i = 1; i <= lines; ++i)
        b += "\\pard Ligne " + QByteArray::number(i) + " du devis : portail coulissant\\par";
    const std::pair<const char*, std::pair<const char*, const char*>> totals[] = {
        {"Total brut", {"SMTBRUT", "1 250,50"}}, {"Remise", {"SMTREM", "50,50"}}, {"Total HT", {"SMTNET", "1 200,00"}},
        {"Taux TVA", {"STXTVA", "20,00"}},       {"Montant TVA", {"SMTTVA", "240,00"}}, {"Total TTC", {"STTC", "1 440,00"}}};
    for (const auto& [label, t] : totals) {
        if (totalsInTable)
            b += QByteArray("\\trowd\\cellx4000\\cellx8000\\pard\\intbl ") + label + "\\cell " + mark(t.first, t.second) + "\\cell\\row";
        else
            b += QByteArray("\\pard ") + label + " : " + mark(t.first, t.second) + "\\par";
    }
    if (!totalsInTable)
        b += "\\pard TVA 5,5 : " + mark("SMTTVA2", "12,00") + "\\par";
    b += "\\pard " + mark("FINTEXTE") + "Bon pour accord, date et signature\\par";
    return b;
}

class FacprofOfficeTest : public FacprofTest {
protected:
    void SetUp() override
    {
        FacprofTest::SetUp();
        G_WORD::createGlWord();
        write(q.folder() + QStringLiteral("FACPROF.dotx"), modelBody(), true);
    }
    void TearDown() override
    {
        if (w && !w->Obj_Word.isNothing()) {
            w->Obj_Word.Quit(word::wdDoNotSaveChanges);
            w->Obj_Word = word::Application();
        }
        G_WORD::releaseGlWord();
        FacprofTest::TearDown();
    }

    // Makes the invoice of the row, the box ticked or not; answers are the boxes expected.
    void make(const QString& row, bool body, kxtest::ScriptedDialogs& boxes)
    {
        dossiers::FACPROF& f = w ? *w : open();
        choose(row);
        f.CTX_TXTVA->setText(QStringLiteral("20"));
        f.BXK_ImprDev->setChecked(body);
        f.Cmd_Editer->click();
        boxes.verifyAllShown();
    }

    // The words of the invoice as printed.
    QString printed(word::Document doc)
    {
        const QString pdf = q.folder() + QStringLiteral("facture.pdf");
        doc.ExportAsFixedFormat(pdf);
        return kxtest::pdfText(pdf, false);
    }
    static QString bookmark(word::Document doc, const char* name)
    {
        if (!doc.Bookmarks().Exists(QString::fromLatin1(name)))
            return QStringLiteral("<absent>");
        return doc.Bookmarks().Item(QString::fromLatin1(name)).Range().Text();
    }
};

TEST_F(FacprofOfficeTest, TheInvoiceTakesTheQuotesHeaderTotalsAndBody)
{
    struct Case {
        const char* name;
        int lines;
        bool table;
        bool body;
        bool twoPages;
    } cases[] = {
        {"one rate, totals in a table, two pages", 70, true, true, true},
        {"two rates, totals on lines, one page", 3, false, true, false},
        {"the body not asked for", 70, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString texte = q.folder() + QStringLiteral("00042_03.ABC");
        write(texte, quoteBody(c.lines, c.table), false);
        const QByteArray before = [&] {
            QFile f(texte);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QGuiApplication::clipboard()->setText(QStringLiteral("ce que l'utilisateur a copié"));
        kxtest::ScriptedDialogs boxes;
        if (QFileInfo::exists(startup::Rep_GestDoc() + QStringLiteral("/00042ABC.PRF")))
            boxes.expectMsgBox(QStringLiteral("Cette facture existe déjà. Voulez-vous conserver le texte existant ?"), ui::vbNo);
        make(QStringLiteral("00042_03.ABC"), c.body, boxes);
        EXPECT_TRUE(boxes.recorded().size() <= 1) << boxes.messageTexts().size();

        // Saved as the dossier's pro-forma document in the documents folder, left open.
        const QString prf = startup::Rep_GestDoc() + QStringLiteral("/00042ABC.PRF");
        ASSERT_TRUE(QFileInfo::exists(prf));
        ASSERT_FALSE(w->Obj_Word.isNothing());
        word::Document doc = w->Obj_Word.ActiveDocument();
        EXPECT_EQ(QFileInfo(doc.FullName()).fileName(), QStringLiteral("00042ABC.PRF"));
        // The quote text is as it was.
        QFile t(texte);
        t.open(QIODevice::ReadOnly);
        EXPECT_EQ(t.readAll(), before);
        // The user's clipboard is untouched.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ce que l'utilisateur a copié"));

        const auto f = [](double v, const char* m) { return services::formatNumber(v, QString::fromLatin1(m)); };
        const std::pair<const char*, QString> totals[] = {
            {"SHTBRUT", f(1250.5, "## ### ##0.00")},
            {"SREM", f(50.5, "# ### ##0.00")},
            {"SHTNET", f(1200, "## ### ##0.00")},
            {"SMTREM", f(50.5, "## ### ##0.00")},
            {"STXTVA", f(20, "#0.00") + QStringLiteral("%")},
            {"SMTTVA", f(240, "# ### ##0.00")},
            {"STTC", f(1440, "## ### ##0.00") + QStringLiteral(" EUR")},
            {"DEVISEHT", f(182.94, "## ### ##0.00")},
            {"DEVISE", f(219.53, "## ### ##0.00") + QStringLiteral(" FRF")},
            {"NUMDEV_P1", QStringLiteral("00042_03")},
            {"DATFACT_P1", QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))},
        };
        const QString text = printed(doc);
        for (const auto& [name, value] : totals)
            EXPECT_EQ(bookmark(doc, name), value) << name << "\n" << doc.Bookmarks().names().join(QLatin1Char(' ')).toStdString()
                                                  << "\n" << text.toStdString();
        // The address closes up over the empty line.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Garage Dupont\\s+12 rue des Lilas\\s+14000 CAEN\\s+FRANCE"))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Contact : M. Dupont")));
        EXPECT_EQ(text.contains(QStringLiteral("Ligne 2 du devis")), c.body);
        EXPECT_FALSE(text.contains(QStringLiteral("Bon pour accord")));
        EXPECT_FALSE(text.contains(QStringLiteral("Total brut 1 250")));
        EXPECT_FALSE(text.contains(QStringLiteral("Total brut : ")));
        // A second VAT rate on its own line stays with the body.
        EXPECT_EQ(text.contains(QStringLiteral("TVA 5,5")), c.body && !c.table);
        // The header of the following pages only when there are some.
        EXPECT_EQ(doc.pageCount() > 1, c.twoPages);
        EXPECT_EQ(text.contains(QStringLiteral("Suite de la facture 00042_03")), c.twoPages) << text.toStdString();
        // The footer of the following pages, less its first 20 characters (the first page has none).
        EXPECT_EQ(text.contains(QStringLiteral("Pied de la facture")), c.twoPages);
        EXPECT_FALSE(text.contains(QStringLiteral("12345678901234567890")));
        w->Obj_Word.Quit(word::wdDoNotSaveChanges);
        w->Obj_Word = word::Application();
    }
}

// The demo's own model (its places hold a blank, its totals lie right-aligned in a table) and a
// quote text whose totals lie in a table: the invoice written to disk holds the nine totals, keeps
// the model's bookmarks, the header of the following pages and the footer, and nothing is said.
TEST_F(FacprofOfficeTest, TheSavedInvoiceHoldsTheTotalsAndKeepsTheModel)
{
    demo::writeProformaModel(q.folder());
    QByteArray quote = "\\pard Devis n " + mark("NUMDEV", "ABC00042-03") + "\\par";
    quote += "\\pard " + mark("RS", "Garage Dupont") + "\\par";
    for (const char* n : {"ADR1", "ADR2", "ADR3", "ADR4"})
        quote += "\\pard " + mark(n, QByteArray("Ligne ") + n) + "\\par";
    quote += "\\pard Objet : portail" + mark("DEBTEXTE") + "\\par\\pard Corps du devis\\par";
    const std::pair<const char*, const char*> totals[] = {{"SMTBRUT", "1 100,00"}, {"SMTREM", "100,00"}, {"SMTNET", "1 000,00"},
                                                         {"STXTVA", "20,00"},      {"SMTTVA", "200,00"}, {"STTC", "1 200,00"}};
    for (const auto& [name, value] : totals)
        quote += QByteArray("\\trowd\\cellx4000\\cellx8000\\pard\\intbl ") + name + "\\cell " + mark(name, value) + "\\cell\\row";
    quote += "\\pard " + mark("FINTEXTE") + "Bon pour accord\\par";
    write(q.folder() + QStringLiteral("00042_03.ABC"), quote, false);

    kxtest::ScriptedDialogs boxes;
    make(QStringLiteral("00042_03.ABC"), false, boxes);
    const auto said = boxes.messageTexts();
    EXPECT_TRUE(said.empty()) << QStringList(said.begin(), said.end()).join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(w->Obj_Word.isNothing());
    w->Obj_Word.Quit(word::wdDoNotSaveChanges);
    w->Obj_Word = word::Application();

    // The document on disk, as the user opens it again.
    const QString prf = startup::Rep_GestDoc() + QStringLiteral("/00042ABC.PRF");
    ASSERT_TRUE(QFileInfo::exists(prf));
    word::Application app = word::Application::create();
    word::Document doc = app.Documents().Open(prf);
    const auto f = [](double v, const char* m) { return services::formatNumber(v, QString::fromLatin1(m)); };
    const std::pair<const char*, QString> written[] = {
        {"SHTBRUT", f(1100, "## ### ##0.00")},
        {"SREM", f(100, "# ### ##0.00")},
        {"SHTNET", f(1000, "## ### ##0.00")},
        {"SMTREM", f(100, "## ### ##0.00")},
        {"STXTVA", f(20, "#0.00") + QStringLiteral("%")},
        {"SMTTVA", f(200, "# ### ##0.00")},
        {"STTC", f(1200, "## ### ##0.00") + QStringLiteral(" EUR")},
        {"DEVISEHT", f(152.45, "## ### ##0.00")},
        {"DEVISE", f(182.94, "## ### ##0.00") + QStringLiteral(" FRF")},
        {"NUMDEV_P1", QStringLiteral("ABC00042-03")},
        {"DATFACT_P1", QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))},
    };
    const QStringList names = doc.Bookmarks().names();
    for (const auto& [name, value] : written)
        EXPECT_EQ(bookmark(doc, name).toStdString(), value.toStdString()) << name << "\n" << names.join(QLatin1Char(' ')).toStdString();
    // The model's places of the following pages' header stay for a longer invoice.
    for (const char* name : {"NUMDEV", "DATFACT", "RS", "RS_P1", "ADR1_P1"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name << "\n" << names.join(QLatin1Char(' ')).toStdString();
    // Header of the following pages and footer: shown once the invoice runs over a page.
    auto sel = app.Selection();
    sel.EndKey(word::wdStory);
    for (int i = 0; i < 80; ++i)
        sel.TypeText(QStringLiteral("Ligne ajoutee\r"));
    const QString text = printed(doc);
    EXPECT_TRUE(text.contains(QStringLiteral("Facture pro forma"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SARL au capital"))) << text.toStdString();
    doc.Close(word::wdDoNotSaveChanges);
    app.Quit(word::wdDoNotSaveChanges);
}

TEST_F(FacprofOfficeTest, AStaleCopyNeverEntersTheInvoice)
{
    write(q.folder() + QStringLiteral("00042_03.ABC"), quoteBody(3, true), false);
    // Something copied earlier through the word processor.
    {
        word::Application app = word::Application::create();
        word::Document other = app.Documents().Add();
        app.Selection().TypeText(QStringLiteral("TEXTE PERIME"));
        other.Range().Copy();
        other.Close(word::wdDoNotSaveChanges);
    }
    kxtest::ScriptedDialogs boxes;
    make(QStringLiteral("00042_03.ABC"), false, boxes);
    ASSERT_FALSE(w->Obj_Word.isNothing());
    const QString text = printed(w->Obj_Word.ActiveDocument());
    EXPECT_FALSE(text.contains(QStringLiteral("TEXTE PERIME"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("FACTURE PRO FORMA")));
}

TEST_F(FacprofOfficeTest, AnExistingInvoiceIsKeptAsItIs)
{
    write(q.folder() + QStringLiteral("00042_03.ABC"), quoteBody(3, true), false);
    const QString prf = startup::Rep_GestDoc() + QStringLiteral("/00042ABC.PRF");
    write(prf, "\\pard Facture deja faite\\par", false);
    const QByteArray before = [&] {
        QFile f(prf);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Cette facture existe déjà. Voulez-vous conserver le texte existant ?"), ui::vbYes);
    make(QStringLiteral("00042_03.ABC"), true, boxes);
    ASSERT_FALSE(w->Obj_Word.isNothing());
    word::Document doc = w->Obj_Word.ActiveDocument();
    EXPECT_EQ(QFileInfo(doc.FullName()).fileName(), QStringLiteral("00042ABC.PRF"));
    EXPECT_TRUE(doc.Range().Text().contains(QStringLiteral("Facture deja faite")));
    EXPECT_FALSE(doc.Bookmarks().Exists(QStringLiteral("SHTNET")));
    QFile f(prf);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

}  // namespace
