// The workbook link of the composition on a real word processor and spreadsheet: the Excel panel
// and its listing, the quote workbook made from a template or opened again with its questions and
// file effects, the sheet choice writing the quote's data into the named cells, and the save
// question when the panel or the composition closes.
#include "compo_fixture.h"
#include "workbook_fixture.h"

#include "data/databases.h"
#include "platform/office/office_env.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

using composition::FCOMPO;

static ::testing::Environment* const writerEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));
static ::testing::Environment* const calcEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Calc));

namespace {

const QString kChange = QStringLiteral("Confirmez-vous le changement de classeur");
const QString kExiste = QStringLiteral("Un classeur Excel de ce type existe déjà pour ce devis") + QChar(13)
                        + QStringLiteral("Voulez-vous le conserver? ");
const QString kEcrase = QStringLiteral("Confirmez-vous l'écrasement du classeur existant");
const QString kRafraichir = QStringLiteral("Souhaitez-vous raffraichir les données");
const QString kEnregistrer = QStringLiteral("Voulez-vous enregistrer votre fichier Excel");

QStringList entries(const QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

void key(QWidget* w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

}  // namespace

class ExcelPanelTest : public kxtest::CompoTest {
protected:
    QString xl;   // the Excel folder
    db::DatabasePtr achat;

    void SetUp() override
    {
        CompoTest::SetUp();
        office::Process::shared(office::App::Calc)->setPinned(true);
        xl = q.folder() + QStringLiteral("EXCEL/");
        QDir().mkpath(xl);
        auto& a = app::applidev();
        a.Gl_PathExcel = xl;
        a.Gl_FichExcel = QStringLiteral("*.XLT");
        achat = data::createPurchasingDatabase(q.folder() + QStringLiteral("ACHAT.MDB"));
        for (const char* f : {"F01", "F02"})
            data::addRow(*achat, QStringLiteral("TFOU"), {{QStringLiteral("TFOU_CodFourn"), QString::fromLatin1(f)},
                                                          {QStringLiteral("TFOU_RSfourn"), QStringLiteral("Fournisseur")}});
        a.DB_Achat = achat;
        a.Rep_Achat = q.folder();
    }

    void TearDown() override
    {
        if (auto* c = compo(); c && !c->Gl_Excel.isNothing()) {
            try {
                c->Gl_Excel.Workbooks().Close();
            } catch (...) {
            }
            c->Gl_Excel = {};
        }
        CompoTest::TearDown();
    }

    // A composition of version 1 of dossier ABC 7 from the dossier window, after Prepare has set
    // that window's fields (the composition takes the header as the window shows it then).
    FCOMPO* composition(const std::function<void(dossiers::FDEV&)>& prepare = {})
    {
        makeText(q.folder() + QStringLiteral("00007_01.ABC"));
        dossiers::FDEV& f = dossierWindow();
        if (prepare)
            prepare(f);
        return compose(&f, contexte(1, false));
    }

    // Opens the panel and double-clicks the entry Entry of the listed folder.
    void choose(FCOMPO* c, const QString& entry)
    {
        const auto found = c->BXL_FICXLS->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        c->BXL_FICXLS->setCurrentItem(found.first());
        key(c->BXL_FICXLS, Qt::Key_Return);
    }

    static QString cell(const QString& path, const QString& address)
    {
        excel::Application app = excel::Application::create();
        excel::Workbook b = app.Workbooks().Open(path, true);
        const QString v = b.Worksheets().Item(1).Range(address).Value().toString();
        b.Close();
        return v;
    }
};

// The root lists the supplier sub-folders then the templates, matched without regard to case; a
// folder that names no supplier is not listed; navigation goes into a sub-folder and back; the
// sheet list is emptied by every move; Escape closes the panel and the next opening starts over.
TEST_F(ExcelPanelTest, ThePanelListsSupplierFoldersAndTemplates)
{
    kxtest::makeCalcTemplate(xl + QStringLiteral("DEVIS.XLT"), {QStringLiteral("NUMDEV")});
    QFile::copy(xl + QStringLiteral("DEVIS.XLT"), xl + QStringLiteral("calcul.xlt"));
    QFile::copy(xl + QStringLiteral("DEVIS.XLT"), xl + QStringLiteral("CALCUL_ABC00007.xls"));   // a quote workbook
    QDir().mkpath(xl + QStringLiteral("F01"));
    QDir().mkpath(xl + QStringLiteral("F02"));
    QDir().mkpath(xl + QStringLiteral("AUTRE"));
    QFile::copy(xl + QStringLiteral("DEVIS.XLT"), xl + QStringLiteral("F01/TOLE.xlt"));
    QFile::copy(xl + QStringLiteral("DEVIS.XLT"), xl + QStringLiteral("AUTRE/CACHE.xlt"));

    FCOMPO* c = composition();
    ASSERT_TRUE(c->documentPresent());
    EXPECT_TRUE(c->Frm_Excel->isHidden());
    EXPECT_EQ(c->Cmd_Excel->toolTip(), QStringLiteral("Chargement feuille de calcul Excel"));
    c->Type_Feuille = QStringLiteral("C");
    c->Cmd_Excel->click();
    EXPECT_TRUE(c->Frm_Excel->isVisible());
    EXPECT_EQ(entries(c->BXL_FICXLS), (QStringList{"<F01>", "<F02>", "calcul", "DEVIS"}));
    EXPECT_EQ(c->BXL_FICXLS->currentRow(), 0);
    EXPECT_EQ(c->CTL_PathXLT->text(), xl);
    EXPECT_EQ(c->Typ_Feuille, QStringLiteral("X"));
    EXPECT_TRUE(c->BXO_TypFeuille[0]->isChecked());
    EXPECT_FALSE(c->Cmd_InsExcel->isEnabled());
    EXPECT_FALSE(c->BXL_SHEETS->isEnabled());
    EXPECT_TRUE(c->Nom_Classeur.isEmpty());

    // The list that has the focus shows it.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(c->BXL_FICXLS, &in);
    EXPECT_EQ(c->BXL_FICXLS->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(c->CTL_FICXLS->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(c->BXL_FICXLS, &out);
    EXPECT_EQ(c->BXL_FICXLS->palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_EQ(c->CTL_FICXLS->palette().color(QPalette::WindowText), QColor(0, 0, 0));

    choose(c, QStringLiteral("<F01>"));
    EXPECT_EQ(entries(c->BXL_FICXLS), (QStringList{"..", "TOLE"}));
    EXPECT_EQ(c->CTL_PathXLT->text(), xl + QStringLiteral("F01/"));
    choose(c, QStringLiteral(".."));
    choose(c, QStringLiteral("<F02>"));
    EXPECT_EQ(entries(c->BXL_FICXLS), QStringList{".."}) << "an empty supplier folder shows only the way back";
    choose(c, QStringLiteral(".."));
    EXPECT_EQ(entries(c->BXL_FICXLS).size(), 4);

    // Arrows move without closing; Escape closes.
    key(c->BXL_FICXLS, Qt::Key_Down);
    EXPECT_TRUE(c->Frm_Excel->isVisible());
    key(c->BXL_FICXLS, Qt::Key_Escape);
    EXPECT_TRUE(c->Frm_Excel->isHidden());
    EXPECT_TRUE(c->Gl_Excel.isNothing());

    // Without a purchasing database the templates still list; F9 opens the panel too.
    app::applidev().DB_Achat.reset();
    key(c, Qt::Key_F9);
    EXPECT_TRUE(c->Frm_Excel->isVisible());
    EXPECT_EQ(entries(c->BXL_FICXLS), (QStringList{"calcul", "DEVIS"}));
    EXPECT_TRUE(boxes.recorded().empty());
}

// The general parameters checked before anything is listed, each with its message; the panel
// stays closed.
TEST_F(ExcelPanelTest, TheExcelFolderAndPatternAreCheckedFirst)
{
    FCOMPO* c = composition();
    ASSERT_TRUE(c->documentPresent());
    auto& a = app::applidev();
    const QString troisLignes = QStringLiteral("Pour utiliser cette fonction, vous devez d'abord") + QChar(13)
                                + QStringLiteral("initialiser le nom du fichier des modèles et le chemin Excel") + QChar(13)
                                + QStringLiteral("dans les paramètres généraux (menu Tables)");
    struct Case {
        QString folder, pattern, message;
    };
    const Case cases[] = {
        {QStringLiteral("  "), QStringLiteral(" "), troisLignes},
        {xl + QStringLiteral("ABSENT/"), QStringLiteral("*.XLT"),
         QStringLiteral("Chemin d'accès aux classeurs EXCEL <") + xl + QStringLiteral("ABSENT/*.XLT> inconnu ou incorrect ...")},
        {xl, QStringLiteral("*.XLT"), QStringLiteral("Aucun classeur EXCEL trouvé...")},
    };
    for (const Case& k : cases) {
        a.Gl_PathExcel = k.folder;
        a.Gl_FichExcel = k.pattern;
        boxes.expectMsgBox(k.message);
        c->Calc_EXCEL();
        EXPECT_TRUE(c->Frm_Excel->isHidden()) << k.message.toStdString();
    }
    // A pattern of blanks with a folder set: "*.XLT", kept in the parameter.
    kxtest::makeCalcTemplate(xl + QStringLiteral("DEVIS.xlt"), {QStringLiteral("NUMDEV")});
    a.Gl_FichExcel = QStringLiteral("   ");
    c->Calc_EXCEL();
    EXPECT_EQ(a.Gl_FichExcel, QStringLiteral("*.XLT"));
    EXPECT_EQ(entries(c->BXL_FICXLS), QStringList{"DEVIS"});
}

// A template of a supplier folder makes the dossier's workbook in the Excel folder itself, in the
// template's format, saved once; its sheets are listed; a second choice asks before the first
// workbook goes, and No keeps it; the version does not enter the name.
TEST_F(ExcelPanelTest, ATemplateMakesTheQuoteWorkbookInTheExcelFolder)
{
    QDir().mkpath(xl + QStringLiteral("F01"));
    kxtest::makeCalcTemplate(xl + QStringLiteral("F01/CALCUL.XLT"), {QStringLiteral("NUMDEV")});
    kxtest::makeCalcTemplate(xl + QStringLiteral("AUTRE.xlt"), {QStringLiteral("NUMDEV")});
    const QByteArray templ = kxtest::fileBytes(xl + QStringLiteral("F01/CALCUL.XLT"));
    FCOMPO* c = composition();
    c->Calc_EXCEL();
    choose(c, QStringLiteral("<F01>"));
    choose(c, QStringLiteral("CALCUL"));
    const QString path = xl + QStringLiteral("CALCUL_ABC00007.xls");
    EXPECT_EQ(c->classeurDevis(QStringLiteral("CALCUL")), QStringLiteral("CALCUL_ABC00007.xls"));
    ASSERT_TRUE(QFileInfo(path).isFile());
    EXPECT_TRUE(kxtest::fileBytes(path).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) << "Excel 97 stays Excel 97";
    EXPECT_EQ(kxtest::fileBytes(xl + QStringLiteral("F01/CALCUL.XLT")), templ) << "the template is untouched";
    EXPECT_TRUE(c->Fl_NouveauClasseur);
    ASSERT_FALSE(c->Gl_Excel.isNothing());
    EXPECT_TRUE(c->Gl_Excel.ActiveWorkbook().Saved());
    EXPECT_FALSE(c->Gl_Excel.Visible());
    EXPECT_EQ(entries(c->BXL_SHEETS), (QStringList{"Calcul", "Nomenclature"}));
    EXPECT_EQ(c->BXL_SHEETS->currentRow(), 0);
    EXPECT_TRUE(c->BXL_SHEETS->isEnabled());
    EXPECT_FALSE(c->Cmd_InsExcel->isEnabled());

    // The button does nothing while a workbook is open.
    c->Cmd_Excel->click();
    EXPECT_EQ(entries(c->BXL_SHEETS).size(), 2);

    // Another template: asked first; No leaves the workbook open, unchanged.
    c->Gl_Excel.ActiveWorkbook().Worksheets().Item(1).Range(QStringLiteral("B2")).setValue(QStringLiteral("gardé"));
    choose(c, QStringLiteral(".."));
    boxes.expectMsgBox(kChange, ui::vbNo);
    choose(c, QStringLiteral("AUTRE"));
    EXPECT_EQ(c->Gl_Excel.ActiveWorkbook().Name(), QStringLiteral("CALCUL_ABC00007.xls"));
    EXPECT_FALSE(QFileInfo(xl + QStringLiteral("AUTRE_ABC00007.xls")).exists());
    // Yes: the first goes without its change, the second is made.
    boxes.expectMsgBox(kChange, ui::vbYes);
    choose(c, QStringLiteral("AUTRE"));
    EXPECT_EQ(c->Gl_Excel.Workbooks().Count(), 1);
    EXPECT_EQ(c->Gl_Excel.ActiveWorkbook().Name(), QStringLiteral("AUTRE_ABC00007.xls"));
    EXPECT_EQ(cell(path, QStringLiteral("B2")), QString());
}

// An existing quote workbook: each answer and its effect on the file. Kept: opened as it is.
// Replaced: made again from the template (the old content gone). Replacement refused: nothing
// made, the file byte for byte as it was. Held by another workstation: said, and left alone.
TEST_F(ExcelPanelTest, AnExistingQuoteWorkbookIsKeptReplacedOrLeftAlone)
{
    kxtest::makeCalcTemplate(xl + QStringLiteral("CALCUL.xlt"), {QStringLiteral("NUMDEV")});
    const QString path = xl + QStringLiteral("CALCUL_ABC00007.xls");
    kxtest::makeCalcTemplate(path, {QStringLiteral("NUMDEV")}, {}, QStringLiteral("ancien"));
    {
        // The same content stored as a workbook, not a template.
        excel::Application app = excel::Application::create();
        excel::Workbook b = app.Workbooks().Open(path);
        b.SaveAs(path, excel::xlExcel8);
        b.Close();
    }
    const QByteArray before = kxtest::fileBytes(path);
    FCOMPO* c = composition();
    c->Calc_EXCEL();

    struct Case {
        const char* what;
        std::vector<std::pair<QString, int>> answers;
        bool opened;
        QString marker;   // Calcul!D1 of the file afterwards
        bool untouched;
    };
    const Case cases[] = {
        {"kept", {{kExiste, ui::vbYes}}, true, QStringLiteral("ancien"), true},
        {"refused", {{kExiste, ui::vbNo}, {kEcrase, ui::vbNo}}, false, QStringLiteral("ancien"), true},
        {"replaced", {{kExiste, ui::vbNo}, {kEcrase, ui::vbYes}}, true, QStringLiteral("modèle"), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (!c->Gl_Excel.isNothing())
            boxes.expectMsgBox(kChange, ui::vbYes);
        for (const auto& [text, answer] : k.answers)
            boxes.expectMsgBox(text, answer);
        choose(c, QStringLiteral("CALCUL"));
        EXPECT_EQ(!c->Gl_Excel.isNothing(), k.opened);
        if (k.opened) {
            EXPECT_EQ(c->Fl_NouveauClasseur, !k.untouched);
            EXPECT_EQ(entries(c->BXL_SHEETS), (QStringList{"Calcul", "Nomenclature"}));
            c->Gl_Excel.Workbooks().Close();
        } else {
            EXPECT_EQ(c->BXL_SHEETS->count(), 0);
        }
        EXPECT_EQ(cell(path, QStringLiteral("D1")), k.marker);
        if (k.untouched) {
            EXPECT_EQ(kxtest::fileBytes(path), before);
        }
        EXPECT_EQ(QDir(xl).entryList({QStringLiteral("*.xls")}, QDir::Files), QStringList{"CALCUL_ABC00007.xls"});
    }

    // Held by another workstation: neither opened nor replaced.
    c->Gl_Excel = {};
    const QByteArray replaced = kxtest::fileBytes(path);
    {
        QFile lock(xl + QStringLiteral(".~lock.CALCUL_ABC00007.xls#"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("Marie Curie,mcurie,poste-bureau-2,17.12.2026 09:12,file:///home/mcurie/.config/office;");
    }
    boxes.expectMsgBox(QStringLiteral("Le classeur ") + path + QStringLiteral(" est déjà ouvert par Marie Curie.") + QChar(13)
                       + QStringLiteral("Il ne peut être ni ouvert ni remplacé ici tant qu'il l'est."));
    choose(c, QStringLiteral("CALCUL"));
    EXPECT_TRUE(c->Gl_Excel.isNothing());
    EXPECT_EQ(kxtest::fileBytes(path), replaced);
}

// What cannot be done is said, and nothing is shown as if it had worked: a template gone since the
// listing, a model workbook missing in model mode, a company code that cannot name a file.
TEST_F(ExcelPanelTest, AMissingTemplateOrModelWorkbookOrABadCodeIsReported)
{
    kxtest::makeCalcTemplate(xl + QStringLiteral("CALCUL.xlt"), {QStringLiteral("NUMDEV")});
    FCOMPO* c = composition();
    c->Calc_EXCEL();
    QFile::remove(xl + QStringLiteral("CALCUL.xlt"));
    boxes.expectMsgBox(QStringLiteral("Le modèle de classeur ") + xl + QStringLiteral("CALCUL.xlt est introuvable."));
    choose(c, QStringLiteral("CALCUL"));
    EXPECT_TRUE(c->Gl_Excel.isNothing());
    EXPECT_EQ(c->BXL_SHEETS->count(), 0);
    EXPECT_FALSE(QFileInfo(xl + QStringLiteral("CALCUL_ABC00007.xls")).exists());

    kxtest::makeCalcTemplate(xl + QStringLiteral("CALCUL.xlt"), {QStringLiteral("NUMDEV")});
    c->ctx.Dev_Fichier = QStringLiteral("00007_01.A/B");
    boxes.expectMsgBox(QStringLiteral("Le code")).containing();
    choose(c, QStringLiteral("CALCUL"));
    EXPECT_TRUE(c->Gl_Excel.isNothing());
    EXPECT_EQ(QDir(xl).entryList(QDir::Files), QStringList{"CALCUL.xlt"});

    // Model mode: the model workbook is opened when it exists, and said missing otherwise.
    c->Doc_Compo = {};   // closed without its question
    c->close();
    delete c;
    auto* ftyp = new QWidget;
    ftyp->setObjectName(QStringLiteral("FTYP"));
    ui::load(ftyp);
    ftyp->show();
    composition::Contexte k;
    k.Dev_Fichier = QStringLiteral("STD.dot");
    k.Dev_TarMat = QStringLiteral("V");
    k.Dev_TarMO = QStringLiteral("V");
    c = compose(ftyp, k);
    ASSERT_TRUE(c->modeModele());
    c->Calc_EXCEL();
    boxes.expectMsgBox(QStringLiteral("Le classeur modèle ") + xl + QStringLiteral("CALCUL.xls est introuvable."));
    choose(c, QStringLiteral("CALCUL"));
    EXPECT_TRUE(c->Gl_Excel.isNothing());
    kxtest::makeCalcTemplate(xl + QStringLiteral("calcul.XLS"), {QStringLiteral("NUMDEV")});
    choose(c, QStringLiteral("CALCUL"));
    ASSERT_FALSE(c->Gl_Excel.isNothing());
    EXPECT_TRUE(c->Fl_NouveauClasseur);
    EXPECT_EQ(entries(c->BXL_SHEETS), (QStringList{"Calcul", "Nomenclature"}));
    // No question and no named cell in model mode.
    key(c->BXL_SHEETS, Qt::Key_Return);
    EXPECT_TRUE(c->Cmd_InsExcel->isEnabled());
    EXPECT_EQ(c->Gl_Excel.ActiveSheet().Range(QStringLiteral("NUMDEV")).Value(), QVariant());
    c->Gl_Excel.Workbooks().Close();
    c->Gl_Excel = {};
}

// The sheet chosen: Excel shown, the sheet active, the quote's data in the named cells as typed
// values (a date a date, a number a number, a text beginning with "=" still a text, a Null field
// an empty cell), the names the workbook lacks or keeps on another sheet skipped without a word.
TEST_F(ExcelPanelTest, TheSheetChosenReceivesTheQuoteDataInItsNamedCells)
{
    com->Execute(QStringLiteral("UPDATE TCLI SET TCLI_RS = '=SOMME(1;2)', TCLI_USER1 = NULL, TCLI_CODP = '75001', "
                                "TCLI_VILLE = 'Paris', TCLI_Notes1 = '2,5' WHERE TCLI_CODE = 'C1'"));
    const QStringList names{"NUMDEV", "CODCLI", "COMMERCIAL", "NOMCAL", "DATDEV", "AFFUSER1", "AFFUSER3",
                            "CLIRS", "CLIUSER1", "CLICODP", "CLINOTES1", "CLIADR2"};
    kxtest::makeCalcTemplate(xl + QStringLiteral("CALCUL.xlt"), names, {QStringLiteral("CLIVILLE")});
    dossiers::FDEV* f = nullptr;
    FCOMPO* c = composition([&](dossiers::FDEV& w) {
        f = &w;
        w.CTX_USER[0]->setText(QStringLiteral("Chantier nord"));
        w.CTX_USER[2]->setText(QString());
    });
    ASSERT_NE(f, nullptr);
    // The customer field of the window's dossier, whatever the kept recordset stood on.
    app::applidev().RS_Cli->MoveLast();
    c->Calc_EXCEL();
    choose(c, QStringLiteral("CALCUL"));
    ASSERT_FALSE(c->Gl_Excel.isNothing());
    c->BXL_SHEETS->setCurrentRow(0);
    key(c->BXL_SHEETS, Qt::Key_Return);

    EXPECT_TRUE(boxes.recorded().empty());
    EXPECT_TRUE(c->Gl_Excel.Visible());
    EXPECT_TRUE(c->Cmd_InsExcel->isEnabled());
    EXPECT_EQ(c->Num_Feuille, 0);
    EXPECT_EQ(c->Nom_Classeur, QStringLiteral("CALCUL_ABC00007.xls"));
    EXPECT_EQ(c->BXL_SHEETS->currentRow(), -1);
    excel::Workbook b = c->Gl_Excel.ActiveWorkbook();
    EXPECT_EQ(c->Gl_Excel.ActiveSheet().Name(), QStringLiteral("Calcul"));
    auto value = [&](const char* name) { return b.Names().Item(QLatin1String(name)).RefersToRange().Value(); };
    EXPECT_EQ(value("NUMDEV"), QVariant(QStringLiteral("ABC00007-01")));
    EXPECT_EQ(value("CODCLI"), QVariant(QStringLiteral("C1")));
    EXPECT_EQ(value("COMMERCIAL"), QVariant(QStringLiteral("JD")));
    EXPECT_EQ(value("NOMCAL"), QVariant(QStringLiteral("Jean Dubois")));
    EXPECT_EQ(value("DATDEV").toDateTime().date(), QDate::fromString(f->FDEV_DATE->text(), QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(value("AFFUSER1"), QVariant(QStringLiteral("Chantier nord")));
    EXPECT_EQ(value("AFFUSER3"), QVariant());
    EXPECT_EQ(value("CLIRS"), QVariant(QStringLiteral("=SOMME(1;2)"))) << "never a formula";
    EXPECT_EQ(b.Names().Item(QStringLiteral("CLIRS")).RefersToRange().Formula(), QString());
    EXPECT_EQ(value("CLIUSER1"), QVariant()) << "a Null field leaves the cell empty";
    EXPECT_EQ(value("CLICODP").toDouble(), 75001.0);
    EXPECT_EQ(value("CLINOTES1").toDouble(), 2.5);
    EXPECT_EQ(value("CLIVILLE"), QVariant()) << "a name of another sheet is not written";
    // Written, not saved: the file holds none of it until the workbook is saved.
    EXPECT_FALSE(b.Saved());

    // Another sheet chosen: the names of the first are out of its sight.
    b.Names().Item(QStringLiteral("CODCLI")).RefersToRange().setValue(QStringLiteral("x"));
    c->BXL_SHEETS->setCurrentRow(1);
    key(c->BXL_SHEETS, Qt::Key_Return);
    EXPECT_EQ(c->Num_Feuille, 1);
    EXPECT_EQ(c->Gl_Excel.ActiveSheet().Name(), QStringLiteral("Nomenclature"));
    EXPECT_EQ(value("CODCLI"), QVariant(QStringLiteral("x")));
    EXPECT_EQ(value("CLIVILLE"), QVariant(QStringLiteral("Paris")));
}

// A workbook opened again asks before writing; No writes nothing. A customer gone from the
// customer file: the dossier's names are written, then the message, then no customer name.
TEST_F(ExcelPanelTest, AReopenedWorkbookAsksAndAnUnknownCustomerIsSaid)
{
    kxtest::makeCalcTemplate(xl + QStringLiteral("CALCUL.xlt"), {QStringLiteral("NUMDEV"), QStringLiteral("CLIRS")});
    // The dossier's customer code names a customer gone from the customer file.
    FCOMPO* c = composition([](dossiers::FDEV& w) { w.CTX_DOS_CodCli->setText(QStringLiteral("C9")); });
    c->Calc_EXCEL();
    choose(c, QStringLiteral("CALCUL"));
    c->Gl_Excel.Workbooks().Close();
    boxes.expectMsgBox(kChange, ui::vbYes);
    boxes.expectMsgBox(kExiste, ui::vbYes);
    choose(c, QStringLiteral("CALCUL"));
    EXPECT_FALSE(c->Fl_NouveauClasseur);
    boxes.expectMsgBox(kRafraichir, ui::vbNo);
    key(c->BXL_SHEETS, Qt::Key_Return);
    excel::Workbook b = c->Gl_Excel.ActiveWorkbook();
    EXPECT_EQ(b.Names().Item(QStringLiteral("NUMDEV")).RefersToRange().Value(), QVariant());
    EXPECT_TRUE(c->Cmd_InsExcel->isEnabled());
    EXPECT_TRUE(c->Gl_Excel.Visible());

    c->BXL_SHEETS->setCurrentRow(0);
    boxes.expectMsgBox(kRafraichir, ui::vbYes);
    boxes.expectMsgBox(QStringLiteral("Client C9 inconnu"));
    key(c->BXL_SHEETS, Qt::Key_Return);
    EXPECT_EQ(b.Names().Item(QStringLiteral("NUMDEV")).RefersToRange().Value(), QVariant(QStringLiteral("ABC00007-01")));
    EXPECT_EQ(b.Names().Item(QStringLiteral("CLIRS")).RefersToRange().Value(), QVariant());
}

// The panel's closing and the composition's closing ask about a workbook with changes: Yes saves
// it whole under its own name, No drops the changes; either way the spreadsheet goes.
TEST_F(ExcelPanelTest, ClosingAsksWhetherToSaveTheWorkbooksChanges)
{
    kxtest::makeCalcTemplate(xl + QStringLiteral("CALCUL.xlt"), {QStringLiteral("NUMDEV")});
    const QString path = xl + QStringLiteral("CALCUL_ABC00007.xls");
    FCOMPO* c = composition();
    c->Calc_EXCEL();
    choose(c, QStringLiteral("CALCUL"));
    key(c->BXL_SHEETS, Qt::Key_Return);
    ASSERT_FALSE(c->Gl_Excel.ActiveWorkbook().Saved());
    boxes.expectMsgBox(kEnregistrer, ui::vbYes);
    c->Cmd_FermerSheets->click();
    EXPECT_TRUE(c->Gl_Excel.isNothing());
    EXPECT_TRUE(c->Frm_Excel->isHidden());
    EXPECT_EQ(cell(path, QStringLiteral("B2")), QStringLiteral("ABC00007-01"));

    // Changes dropped: the file stays as saved.
    const QByteArray saved = kxtest::fileBytes(path);
    c->Calc_EXCEL();
    boxes.expectMsgBox(kExiste, ui::vbYes);
    choose(c, QStringLiteral("CALCUL"));
    c->Gl_Excel.ActiveWorkbook().Worksheets().Item(1).Range(QStringLiteral("B2")).setValue(QStringLiteral("perdu"));
    boxes.expectMsgBox(kEnregistrer, ui::vbNo);
    c->Cmd_FermerSheets_Click();
    EXPECT_EQ(kxtest::fileBytes(path), saved);

    // The composition closing with a changed workbook asks the same question.
    c->Calc_EXCEL();
    boxes.expectMsgBox(kExiste, ui::vbYes);
    choose(c, QStringLiteral("CALCUL"));
    excel::Workbook b = c->Gl_Excel.ActiveWorkbook();
    b.Worksheets().Item(1).Range(QStringLiteral("B2")).setValue(QStringLiteral("gardé"));
    c->Obj_Word.Selection().TypeText(QStringLiteral("changement"));
    boxes.expectMsgBox(QStringLiteral("Enregistrer le document?"), ui::vbNo);
    boxes.expectMsgBox(kEnregistrer, ui::vbYes);
    c->Cmd_Close_Click();
    kxtest::processEvents();
    EXPECT_EQ(compo(), nullptr);
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(cell(path, QStringLiteral("B2")), QStringLiteral("gardé"));
}

// The panel over the composition at 1280x1024: inside the window above the bottom buttons, its
// controls inside it and not overlapping; a picture of it when pictures are asked for.
TEST_F(ExcelPanelTest, ThePanelFitsTheCompositionWindow)
{
    kxtest::ScreenSizeGuard screen(1280 * ui::TwipsPerPixel, 1024 * ui::TwipsPerPixel);
    kxtest::makeCalcTemplate(xl + QStringLiteral("CALCUL.xlt"), {QStringLiteral("NUMDEV")});
    FCOMPO* c = composition();
    c->Calc_EXCEL();
    kxtest::processEvents();
    const QRect panneau = c->Frm_Excel->geometry();
    EXPECT_TRUE(c->rect().contains(panneau));
    EXPECT_LE(panneau.bottom(), c->Frm_boutons_BarreBas->geometry().top());
    const QList<QWidget*> controls{c->FRM_SHEETS, c->FRM_INSEXCEL, c->Cmd_InsExcel, c->Cmd_FermerSheets};
    for (QWidget* w : controls) {
        EXPECT_TRUE(c->Frm_Excel->rect().contains(w->geometry())) << w->objectName().toStdString();
        for (QWidget* o : controls)
            if (o != w) {
                EXPECT_FALSE(w->geometry().intersects(o->geometry())) << w->objectName().toStdString();
            }
    }
    for (QRadioButton* r : c->BXO_TypFeuille) {
        EXPECT_GE(r->width(), r->sizeHint().width()) << r->text().toStdString();
        EXPECT_TRUE(c->FRM_INSEXCEL->rect().contains(r->geometry())) << r->text().toStdString();
    }
    EXPECT_GE(c->BXL_FICXLS->height(), 60);
    if (const QByteArray dir = qgetenv("KORVANEX_WINDOW_PICTURES"); !dir.isEmpty())
        c->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/FCOMPO-excel.png"));
}
