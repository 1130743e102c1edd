// The import of the calculation workbook into the quote text, on a real word processor and
// spreadsheet: type X appends the taken lines to the caret's table, type M makes a table per block
// with the titles between them, the import command carries the display switches and the named
// values into the text's bookmarks and gives the display back when the import fails.
#include "compo_fixture.h"

#include "app/APPLIDEV.h"
#include "articles/G_STOCK.h"
#include "composition/feuille_nomenclature.h"
#include "data/databases.h"
#include "data/rows.h"
#include "platform/office/office_env.h"
#include "services/G_SERV.h"

#include <QCheckBox>
#include <csignal>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using composition::FCOMPO;
using kxtest::CompoTest;

static ::testing::Environment* const writerEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));
static ::testing::Environment* const calcEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Calc));

namespace {

const QString kPrixAchat = QStringLiteral(
    "Attention !! Les prix des articles importés du classeur Excel sont des prix d'achat fournisseur.");

struct Rangee {
    const char* marque;
    QVariant code, qte;
    const char *lib1, *lib2;
};

class ImportTest : public CompoTest {
protected:
    FCOMPO* c = nullptr;
    excel::Workbook book;

    void SetUp() override
    {
        CompoTest::SetUp();
        office::Process::shared(office::App::Calc)->setPinned(true);
    }

    void TearDown() override
    {
        if (c && !c->Gl_Excel.isNothing()) {
            try {
                c->Gl_Excel.Workbooks().Close();
            } catch (...) {
            }
            c->Gl_Excel = {};
        }
        CompoTest::TearDown();
    }

    // The composition of a text made from the model; Extra adds to it before it is saved.
    FCOMPO* ouvre(const std::function<void(word::Application&, word::Document&)>& extra = {})
    {
        const QString path = q.folder() + QStringLiteral("00007_01.ABC");
        word::Application app = word::Application::create();
        word::Document doc = app.Documents().Add(q.folder() + QStringLiteral("STD.dot"));
        if (extra)
            extra(app, doc);
        doc.SaveAs(path, word::wdFormatDocument);
        doc.Close(word::wdDoNotSaveChanges);
        dossiers::FDEV& f = dossierWindow();
        c = compose(&f, contexte(1, false));
        EXPECT_TRUE(c->documentPresent());
        return c;
    }

    // The quote workbook open in the composition's spreadsheet: a "Calcul" sheet and the
    // nomenclature sheet "Nomenclature" (header row 3: CODART B, QTE C, LIBART1 D, LIBART2 E).
    excel::Worksheet classeur(const QVector<Rangee>& rangees)
    {
        c->Gl_Excel = excel::Application::create();
        book = c->Gl_Excel.Workbooks().Add();
        book.Worksheets().Item(1).setName(QStringLiteral("Calcul"));
        excel::Worksheet f = book.Worksheets().Add(QStringLiteral("Nomenclature"));
        const QStringList noms{"CODART", "QTE", "LIBART1", "LIBART2"};
        for (int i = 0; i < noms.size(); ++i) {
            f.Cells(3, 2 + i).setValue(noms[i]);
            book.Names().Add(noms[i], f.Cells(3, 2 + i));
        }
        int r = 4;
        for (const Rangee& g : rangees) {
            f.Range(QStringLiteral("A%1:E%1").arg(r)).setValues(
                {{g.marque ? QVariant(QString::fromUtf8(g.marque)) : QVariant(), g.code, g.qte,
                  QVariant(QString::fromUtf8(g.lib1)), g.lib2 ? QVariant(QString::fromUtf8(g.lib2)) : QVariant()}});
            ++r;
        }
        f.Activate();
        return f;
    }

    word::Table tableDe(const QString& code, int* ligne)
    {
        word::Tables tables = c->Doc_Compo.Tables();
        for (int i = 1; i <= tables.Count(); ++i) {
            const auto textes = tables.Item(i).texts();
            for (int r = 0; r < textes.size(); ++r)
                if (!textes[r].isEmpty() && textes[r][0] == code) {
                    *ligne = r + 1;
                    return tables.Item(i);
                }
        }
        *ligne = 0;
        return {};
    }

    int indexTable(const word::Table& t)
    {
        word::Tables tables = c->Doc_Compo.Tables();
        for (int i = 1; i <= tables.Count(); ++i)
            if (tables.Item(i) == t)
                return i;
        return 0;
    }

    word::Table tableArticles() { return c->Obj_Word.Selection().Tables().Item(1); }
};

}  // namespace

// Type X: the taken rows with a code and a quantity go at the end of the caret's table, in sheet
// order; a row not taken, a title and a quantity 0 are left out; an unknown section says so and
// leaves no empty row behind; free lines carry the sheet's code, label and quantity, the
// quantity hidden when it is not to be printed.
TEST_F(ImportTest, TypeXAppendsTheTakenLinesToTheCaretsTable)
{
    ouvre();
    ASSERT_TRUE(c->Obj_Word.Selection().Information(word::wdWithInTable).toBool());
    const int avant = tableArticles().Rows().Count();
    classeur({{"#", "VIS8", 12, "Vis ", "M8"},
              {nullptr, "NON", 3, "Pas prise", nullptr},
              {"#", QVariant(), 0, "Un titre", nullptr},
              {"#", "ZERO", 0, "Quantité nulle", nullptr},
              {"#", "MO*XX", 2, "Soudure", nullptr},
              {"#", "ECR8", "2,5", "Ecrou", nullptr}});
    c->BXK_QTE->setChecked(false);
    boxes.expectMsgBox(QStringLiteral("ATTENTION : la section XX n'est pas connue"));
    // Sale prices asked for, purchase prices given: the user is told.
    ASSERT_TRUE(c->BXO_PrixMat[1]->isChecked());
    boxes.expectMsgBox(kPrixAchat);
    bool fini = false;
    c->Insert_Excel_XM(fini, QStringLiteral("X"));
    EXPECT_TRUE(fini);

    int r1 = 0, r2 = 0;
    word::Table t1 = tableDe(QStringLiteral("VIS8"), &r1);
    word::Table t2 = tableDe(QStringLiteral("ECR8"), &r2);
    ASSERT_GT(r1, 0);
    ASSERT_GT(r2, 0);
    EXPECT_TRUE(t1 == t2);
    EXPECT_EQ(r1, avant + 1);
    EXPECT_EQ(r2, avant + 2);
    EXPECT_EQ(t2.Rows().Count(), avant + 2) << "no row left for the unknown section";
    const QStringList vis = t1.texts()[r1 - 1];
    EXPECT_EQ(vis.value(0), QStringLiteral("VIS8"));
    EXPECT_EQ(vis.value(1), QStringLiteral("Vis M8"));
    EXPECT_TRUE(vis.value(2).startsWith(QStringLiteral("12"))) << vis.value(2).toStdString();
    EXPECT_EQ(t1.Cell(r1, 3).Range().Font().Hidden(), word::wdTrue);
    EXPECT_EQ(t1.Cell(r1, 1).Range().Font().Hidden(), word::wdFalse);
    EXPECT_TRUE(t2.texts()[r2 - 1].value(2).startsWith(QStringLiteral("2,5")));
    // The entry line is left empty.
    EXPECT_EQ(c->CTX_CODART->text(), QString());
    EXPECT_EQ(c->CTX_TPRO_PU->text(), QStringLiteral("0"));
}

// A sheet used 100,000 rows down, or holding more lines to take than a text can hold, is refused
// at once with the sheet named: nothing of it reaches the text or the work table.
TEST_F(ImportTest, AHugeSheetIsRefusedWithAMessageAndNothingImported)
{
    ouvre();
    if (!app::applidev().DB_Loc)
        app::applidev().DB_Loc = data::createWorkDatabase(q.folder() + QStringLiteral("BDLOC.MDB"));
    const int avant = tableArticles().Rows().Count();
    struct Case {
        const char* name;
        std::function<void(excel::Worksheet&)> fill;
        const char* message;
    } cases[] = {
        {"100,000 rows used", [](excel::Worksheet& f) { f.Cells(100003, 2).setValue(QStringLiteral("FIN")); },
         "La feuille Nomenclature compte 100000 lignes : l'import en lit au plus 65536. Rien n'a été importé."},
        {"more taken lines than an import takes",
         [](excel::Worksheet& f) {
             QVector<QVector<QVariant>> rows;
             for (int i = 0; i <= composition::MaxLignesImport; ++i)
                 rows.push_back({QStringLiteral("#"), QStringLiteral("VIS%1").arg(i), 1});
             f.Range(QStringLiteral("A4:C%1").arg(4 + composition::MaxLignesImport)).setValues(rows);
         },
         "La feuille Nomenclature a plus de 5000 lignes à importer. Rien n'a été importé."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (!c->Gl_Excel.isNothing())
            c->Gl_Excel.Workbooks().Close();
        excel::Worksheet f = classeur({{"#", "VIS8", 1, "Vis", nullptr}});
        k.fill(f);
        app::applidev().DB_Loc->Execute(QStringLiteral("DELETE FROM TMP_TABLEAU"));
        app::applidev().DB_Loc->Execute(QStringLiteral("INSERT INTO TMP_TABLEAU (TMP_CODART) VALUES ('AVANT')"));
        boxes.expectMsgBox(QString::fromUtf8(k.message)).containing();
        bool fini = true;
        c->Insert_Excel_XM(fini, QStringLiteral("X"));
        EXPECT_FALSE(fini);
        EXPECT_EQ(tableArticles().Rows().Count(), avant);
        int r = 0;
        tableDe(QStringLiteral("VIS8"), &r);
        EXPECT_EQ(r, 0);
        auto rs = app::applidev().DB_Loc->OpenRecordset(QStringLiteral("SELECT TMP_CODART FROM TMP_TABLEAU"), db::dbOpenSnapshot);
        EXPECT_EQ(rs->RecordCount(), 1);
    }
}

// Type X outside any table says so and writes nothing; a sheet without nomenclature names says
// that no nomenclature sheet was found.
TEST_F(ImportTest, TypeXRefusals)
{
    ouvre();
    classeur({{"#", "VIS8", 1, "Vis", nullptr}});
    c->Obj_Word.Selection().EndKey(word::wdStory);
    ASSERT_FALSE(c->Obj_Word.Selection().Information(word::wdWithInTable).toBool());
    boxes.expectMsgBox(QStringLiteral("Le curseur doit être positionné dans un tableau."));
    bool fini = true;
    c->Insert_Excel_XM(fini, QStringLiteral("X"));
    EXPECT_FALSE(fini);
    int r = 0;
    tableDe(QStringLiteral("VIS8"), &r);
    EXPECT_EQ(r, 0);

    c->Gl_Excel.Workbooks().Close();
    book = c->Gl_Excel.Workbooks().Add();
    boxes.expectMsgBox(QStringLiteral("Aucune feuille de nomenclature trouvée"));
    c->Insert_Excel_XM(fini, QStringLiteral("M"));
    EXPECT_FALSE(fini);
}

// Type M: each block becomes a table of its own, its title typed before it; a block whose lines
// were all left out disappears with its title; a title inside a block opens a new table after it.
TEST_F(ImportTest, TypeMMakesATablePerBlockWithItsTitle)
{
    ouvre();
    c->Obj_Word.Selection().EndKey(word::wdStory);
    classeur({{"#", QVariant(), QVariant(), "Chassis", nullptr},
              {"#", "TUBE", 4, "Tube", nullptr},
              {"#", "PLAT", 2, "Plat", nullptr},
              {nullptr, QVariant(), QVariant(), "", nullptr},
              {"#", QVariant(), QVariant(), "Vide", nullptr},
              {"#", "RIEN", 0, "Quantité nulle", nullptr},
              {nullptr, QVariant(), QVariant(), "", nullptr},
              {"#", QVariant(), QVariant(), "Peinture", nullptr},
              {"#", "PEINT", 1, "Peinture", nullptr},
              {"#", QVariant(), QVariant(), "Finition", nullptr},
              {"#", "VERNIS", 1, "Vernis", nullptr}});
    boxes.expectMsgBox(kPrixAchat);
    bool fini = false;
    c->Insert_Excel_XM(fini, QStringLiteral("M"));
    EXPECT_TRUE(fini);

    int rt = 0, rp = 0, rpe = 0, rv = 0;
    word::Table tube = tableDe(QStringLiteral("TUBE"), &rt);
    word::Table plat = tableDe(QStringLiteral("PLAT"), &rp);
    word::Table peint = tableDe(QStringLiteral("PEINT"), &rpe);
    word::Table vernis = tableDe(QStringLiteral("VERNIS"), &rv);
    ASSERT_GT(rt, 0);
    ASSERT_GT(rpe, 0);
    ASSERT_GT(rv, 0);
    EXPECT_TRUE(tube == plat);
    EXPECT_EQ(tube.Rows().Count(), 2);
    EXPECT_FALSE(tube == peint);
    EXPECT_FALSE(peint == vernis) << "the title inside the block opens a table of its own";
    EXPECT_EQ(indexTable(peint), indexTable(tube) + 1);
    EXPECT_EQ(indexTable(vernis), indexTable(peint) + 1);
    const QString texte = c->Doc_Compo.Range().Text();
    EXPECT_TRUE(texte.contains(QStringLiteral("Chassis")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Finition")));
    EXPECT_FALSE(texte.contains(QStringLiteral("Vide"))) << "a block without lines goes with its title";
    EXPECT_LT(texte.indexOf(QStringLiteral("Chassis")), texte.indexOf(QStringLiteral("Tube")));
    EXPECT_LT(texte.indexOf(QStringLiteral("Finition")), texte.indexOf(QStringLiteral("Vernis")));
    // Each title stands in a paragraph of its own between the tables, never in a table's cell.
    for (const char* titre : {"Chassis", "Peinture", "Finition"}) {
        word::Tables tables = c->Doc_Compo.Tables();
        for (int i = 1; i <= tables.Count(); ++i)
            for (const QStringList& rangee : tables.Item(i).texts())
                for (int k = 1; k < rangee.size(); ++k)   // the label cell of PEINT aside
                    EXPECT_FALSE(k != 1 && rangee[k].contains(QLatin1String(titre)))
                        << titre << " in table " << i << ": " << rangee.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(tube.texts().value(1).value(1), QStringLiteral("Plat"));
    EXPECT_EQ(peint.texts().value(0).value(1), QStringLiteral("Peinture"));
}

// The import command: the row options seen by their boxes, the display switches MSK_ hide or show
// their bookmarks, the named values replace their bookmarks' texts (a logical value leaves it, an
// empty one deletes it), and the workbook closes with the spreadsheet.
TEST_F(ImportTest, TheCommandCarriesSwitchesAndNamedValuesIntoTheText)
{
    ouvre([](word::Application& app, word::Document& doc) {
        auto sel = app.Selection();
        sel.EndKey(word::wdStory);
        for (const char* nom : {"MSK_OPTION1", "TOTALHT", "LOGIQUE", "VIDE"}) {
            sel.TypeParagraph();
            const QString texte = QStringLiteral("texte de ") + QLatin1String(nom);
            sel.TypeText(texte);
            sel.MoveLeft(word::wdCharacter, int(texte.size()), word::wdExtend);
            doc.Bookmarks().Add(QLatin1String(nom), sel.Range());
            sel.Collapse(word::wdCollapseEnd);
        }
    });
    excel::Worksheet f = classeur({{"#", "VIS8", 1, "Vis", nullptr}});
    excel::Worksheet calcul = book.Worksheets().Item(QStringLiteral("Calcul"));
    calcul.OLEObjects().AddCheckBox(QStringLiteral("MSK_OPTION1"), false, calcul.Range(QStringLiteral("D2")));
    calcul.Range(QStringLiteral("B2")).setValue(1250.5);
    book.Names().Add(QStringLiteral("TOTALHT"), calcul.Range(QStringLiteral("B2")));
    calcul.Range(QStringLiteral("B3")).setValue(QStringLiteral("VRAI"));
    book.Names().Add(QStringLiteral("LOGIQUE"), calcul.Range(QStringLiteral("B3")));
    book.Names().Add(QStringLiteral("VIDE"), calcul.Range(QStringLiteral("B4")));
    f.Activate();
    book.setSaved(true);
    c->Typ_Feuille = QStringLiteral("X");
    c->Cmd_InsExcel->setEnabled(true);
    boxes.expectMsgBox(kPrixAchat);
    c->Cmd_InsExcel_Click();

    auto signet = [&](const char* nom) { return c->Doc_Compo.Bookmarks().Item(QLatin1String(nom)).Range(); };
    EXPECT_EQ(signet("MSK_OPTION1").Font().Hidden(), word::wdTrue);
    EXPECT_EQ(signet("TOTALHT").Text(), QStringLiteral("1250,5"));
    EXPECT_EQ(signet("LOGIQUE").Text(), QStringLiteral("texte de LOGIQUE"));
    EXPECT_TRUE(c->Doc_Compo.Bookmarks().Exists(QStringLiteral("VIDE")));
    EXPECT_EQ(signet("VIDE").Text(), QString());
    EXPECT_TRUE(c->Gl_Excel.isNothing()) << "the spreadsheet is quit after a completed import";
    EXPECT_FALSE(c->Cmd_InsExcel->isEnabled());
    EXPECT_TRUE(c->Frm_Message->isHidden());
    EXPECT_TRUE(c->Obj_Word.ScreenUpdating());
}

// A failed import gives the display back: the button enabled, the message hidden, the text's
// screen updating on and the hidden-text view as it was; the workbook stays open.
TEST_F(ImportTest, AFailedImportGivesTheDisplayBack)
{
    ouvre();
    classeur({{"#", "VIS8", 1, "Vis", nullptr}});
    c->Obj_Word.Selection().EndKey(word::wdStory);
    const bool vue = c->Obj_Word.ActiveWindow().View().ShowHiddenText();
    c->Typ_Feuille = QStringLiteral("X");
    c->Cmd_InsExcel->setEnabled(true);
    boxes.expectMsgBox(QStringLiteral("Le curseur doit être positionné dans un tableau."));
    c->Cmd_InsExcel_Click();
    EXPECT_TRUE(c->Cmd_InsExcel->isEnabled());
    EXPECT_TRUE(c->Frm_Message->isHidden());
    EXPECT_TRUE(c->Obj_Word.ScreenUpdating());
    EXPECT_EQ(c->Obj_Word.ActiveWindow().View().ShowHiddenText(), vue);
    EXPECT_FALSE(c->Gl_Excel.isNothing());
}

namespace {

// Types A and B: the workbook's production sections, so that labour lines are priced.
class ImportABTest : public ImportTest {
protected:
    db::DatabasePtr prod;

    void SetUp() override
    {
        ImportTest::SetUp();
        auto& a = app::applidev();
        prod = data::createProductionDatabase(q.folder() + QStringLiteral("PROD.MDB"));
        a.DB_Prod = prod;
        data::RowWriter sections(*prod, QStringLiteral("TSEC"));
        sections.add({{QStringLiteral("TSEC_CODSEC"), QStringLiteral("DEB")}, {QStringLiteral("TSEC_CoutHRevient"), 30},
                      {QStringLiteral("TSEC_COUTHVENTE"), 45}});
        sections.add({{QStringLiteral("TSEC_CODSEC"), QStringLiteral("SOU")}, {QStringLiteral("TSEC_CoutHRevient"), 38},
                      {QStringLiteral("TSEC_COUTHVENTE"), 55}});
    }

    void TearDown() override
    {
        app::applidev().DB_Prod.reset();
        ImportTest::TearDown();
    }

    bool importe(const char* type)
    {
        c->Typ_Feuille = QString::fromLatin1(type);
        bool fini = false;
        c->Insert_Excel_AB(fini);
        return fini;
    }

    int tables() { return c->Doc_Compo.Tables().Count(); }
};

const char* const kColonnesPrix[] = {"PCREM", "PUNET", "PUBRUT", "MTBRUT", "MTNET", "MTPDR", "PDR"};

}  // namespace

// Types A and B write the same lines into a table titled with the chosen sheet's name (the lines
// come from the nomenclature sheet): labour lines priced from their section, a free line with the sheet's own values, a sub-total after two labour
// lines; B hides the seven price and amount columns, A hides none of them.
class ImportTypeTest : public ImportABTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ImportTypeTest, WritesATitledTableOfTheSheetsLines)
{
    const char* type = GetParam();
    {
        ouvre();
        classeur({{"#", "MO*SOU", 2, "Soudure", " cadre"},
                  {nullptr, "NON", 3, "Pas prise", nullptr},
                  {"#", "MO*DEB", 1, "Débit", nullptr},
                  {"#", "LIBRE1", 3, "Pièce libre", nullptr}});
        c->Num_Feuille = 0;   // "Calcul", not the nomenclature sheet
        c->Tar_MO = QStringLiteral("V");
        c->CTX_TYPE->setText(QStringLiteral("F"));
        ASSERT_TRUE(importe(type));

        int rs = 0, rd = 0, rl = 0, rn = 0;
        word::Table t = tableDe(QStringLiteral("MO*SOU"), &rs);
        ASSERT_GT(rs, 0);
        EXPECT_TRUE(t == tableDe(QStringLiteral("MO*DEB"), &rd));
        EXPECT_TRUE(t == tableDe(QStringLiteral("LIBRE1"), &rl));
        tableDe(QStringLiteral("NON"), &rn);
        EXPECT_EQ(rn, 0) << "a row not taken is not written";
        EXPECT_EQ(rd, rs + 1);
        EXPECT_EQ(rl, rs + 2);
        const QVector<QStringList> textes = t.texts();
        EXPECT_EQ(textes[rs - 1].value(1), QStringLiteral("Soudure cadre"));
        EXPECT_EQ(textes[rl - 1].value(1), QStringLiteral("Pièce libre"));
        const int cpu = c->col(QStringLiteral("PUBRUT"));
        ASSERT_GT(cpu, 0);
        EXPECT_TRUE(textes[rs - 1].value(cpu - 1).startsWith(QStringLiteral("55"))) << textes[rs - 1].value(cpu - 1).toStdString();

        // The title, in bold, right before the table.
        const QString texte = c->Doc_Compo.Range().Text();
        const int titre = texte.lastIndexOf(QStringLiteral("Calcul"), texte.indexOf(QStringLiteral("MO*SOU")));
        ASSERT_GE(titre, 0);
        EXPECT_EQ(texte.indexOf(QStringLiteral("Nomenclature")), -1);

        // The sub-total closes the table right after its last line.
        const int i = indexTable(t);
        ASSERT_GT(c->col(QStringLiteral("MTNET")), 0);
        EXPECT_EQ(t.Rows().Count(), rl);
        ASSERT_GT(tables(), i);
        EXPECT_TRUE(c->Doc_Compo.Tables().Item(i + 1).isSubtotal());

        for (const char* code : kColonnesPrix) {
            const int k = c->col(QLatin1String(code));
            if (k <= 0)
                continue;
            EXPECT_EQ(t.Cell(rs, k).Range().Font().Hidden(),
                      QByteArray(type) == "B" ? word::wdTrue : word::wdFalse)
                << code;
        }
        EXPECT_EQ(t.Cell(rs, 2).Range().Font().Hidden(), word::wdFalse);
        EXPECT_EQ(c->CTX_CODART->text(), QString());
        EXPECT_EQ(c->CTX_TPRO_PU->text(), QStringLiteral("0"));
    }
}

INSTANTIATE_TEST_SUITE_P(ValuedOrNot, ImportTypeTest, ::testing::Values("A", "B"));

// The article table before the totals whose first row is empty is filled after its last row,
// its title typed before it; a single labour line makes no sub-total and leaves the empty row
// opened after it. A table whose first row holds a line is followed by a new table.
TEST_F(ImportABTest, TheEmptyLastTableIsFilledElseANewTableFollows)
{
    ouvre();
    classeur({{"#", "MO*DEB", 1, "Débit", nullptr}});
    c->Num_Feuille = 1;
    // The last article table, right before the totals' table.
    const int avant = tables();
    const int rangees = c->Doc_Compo.Tables().Item(avant - 1).Rows().Count();
    ASSERT_TRUE(importe("A"));
    int r = 0;
    word::Table t = tableDe(QStringLiteral("MO*DEB"), &r);
    ASSERT_GT(r, 0);
    EXPECT_EQ(tables(), avant) << "the empty table is reused";
    EXPECT_EQ(indexTable(t), avant - 1);
    EXPECT_EQ(r, rangees);
    EXPECT_EQ(t.Rows().Count(), r + 1) << "no sub-total for a single line";
    const QString texte = c->Doc_Compo.Range().Text();
    EXPECT_GE(texte.indexOf(QStringLiteral("Nomenclature")), 0);
    EXPECT_LT(texte.indexOf(QStringLiteral("Nomenclature")), texte.indexOf(QStringLiteral("MO*DEB")));
}

TEST_F(ImportABTest, ATableHoldingLinesIsFollowedByANewTable)
{
    ouvre();
    classeur({{"#", "MO*DEB", 1, "Débit", nullptr}});
    c->Num_Feuille = 1;
    const int avant = tables();
    c->Doc_Compo.Tables().Item(avant - 1).Cell(1, 2).Range().setText(QStringLiteral("Déjà là"));
    ASSERT_TRUE(importe("A"));
    int r = 0;
    word::Table t = tableDe(QStringLiteral("MO*DEB"), &r);
    EXPECT_EQ(tables(), avant + 1);
    EXPECT_EQ(indexTable(t), avant);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c->Doc_Compo.Tables().Item(avant - 1).texts().value(0).value(1), QStringLiteral("Déjà là"));
    // The title in its own paragraph between the two tables, kept by a totalisation.
    const auto dansUnTableau = [&] {
        word::Tables tables = c->Doc_Compo.Tables();
        for (int i = 1; i <= tables.Count(); ++i)
            for (const QStringList& rangee : tables.Item(i).texts())
                for (const QString& cellule : rangee)
                    if (cellule.contains(QStringLiteral("Nomenclature")))
                        return true;
        return false;
    };
    EXPECT_FALSE(dansUnTableau());
    const QString texte = c->Doc_Compo.Range().Text();
    EXPECT_GT(texte.indexOf(QStringLiteral("Nomenclature")), texte.indexOf(QStringLiteral("Déjà là")));
    EXPECT_LT(texte.indexOf(QStringLiteral("Nomenclature")), texte.indexOf(QStringLiteral("MO*DEB")));
    app::applidev().DB_Loc = data::createWorkDatabase(q.folder() + QStringLiteral("BDLOC.MDB"));
    c->M_RECALCSIMPLE->trigger();
    EXPECT_TRUE(c->Doc_Compo.Range().Text().contains(QStringLiteral("Nomenclature")));
    EXPECT_FALSE(dansUnTableau());
}

// A taken row whose quantity is no number ends the import, naming the row; the lines before it
// stay, nothing of it nor after it is written and the import is not reported as done.
TEST_F(ImportABTest, AQuantityThatIsNoNumberEndsTheImport)
{
    ouvre();
    classeur({{"#", "MO*DEB", 1, "Débit", nullptr},
              {"#", "ECR8", "beaucoup", "Ecrou", nullptr},
              {"#", "APRES", 1, "Après", nullptr}});
    boxes.expectMsgBox(QStringLiteral("Excel n'est pas accessible\rLigne 5 : ")).containing();
    EXPECT_FALSE(importe("A"));
    int r = 0;
    tableDe(QStringLiteral("MO*DEB"), &r);
    EXPECT_GT(r, 0);
    tableDe(QStringLiteral("ECR8"), &r);
    EXPECT_EQ(r, 0);
    tableDe(QStringLiteral("APRES"), &r);
    EXPECT_EQ(r, 0);
}

// Through the command: a row that cannot be read ends a type B import with its row named, and
// the display is given back with the workbook left open for another try.
TEST_F(ImportABTest, TheCommandGivesTheDisplayBackWhenARowCannotBeRead)
{
    ouvre();
    classeur({{"#", "MO*DEB", 1, "Débit", nullptr}, {"#", "ECR8", "beaucoup", "Ecrou", nullptr}});
    book.setSaved(true);
    c->Typ_Feuille = QStringLiteral("B");
    c->Cmd_InsExcel->setEnabled(true);
    boxes.expectMsgBox(QStringLiteral("Excel n'est pas accessible\rLigne 5 : ")).containing();
    c->Cmd_InsExcel_Click();
    EXPECT_TRUE(c->Cmd_InsExcel->isEnabled());
    EXPECT_TRUE(c->Frm_Message->isHidden());
    EXPECT_TRUE(c->Obj_Word.ScreenUpdating());
    EXPECT_FALSE(c->Gl_Excel.isNothing());
}

// The panel offers every presentation type.
TEST_F(ImportABTest, ThePanelOffersEveryType)
{
    ouvre();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(c->BXO_TypFeuille[i]->isEnabled()) << i;
}

namespace {

struct RangeeC {
    const char* marque;
    QVariant code, qte;
    const char* lib;
    const char* fournisseur;
    QVariant prixAchat;
};

// Type C: a stock article, production sections with their labels, a supplier's tariff line; the
// sheet has CODFOURN and PRIXACH columns.
class ImportCTest : public ImportABTest {
protected:
    db::DatabasePtr stock, achat;

    void SetUp() override
    {
        ImportABTest::SetUp();
        articles::resetStock();
        auto& a = app::applidev();
        stock = data::createStockDatabase(q.folder() + QStringLiteral("BRELANCO.MDB"));
        data::addRow(*stock, QStringLiteral("TARTI"),
                     {{QStringLiteral("TARTI_CODART"), QStringLiteral("ART1")}, {QStringLiteral("TARTI_LIBART"), QStringLiteral("Article stock")},
                      {QStringLiteral("TARTI_Type"), QStringLiteral("A")}, {QStringLiteral("TARTI_UNST_LIB"), QStringLiteral("PCE")},
                      {QStringLiteral("TARTI_PMP"), 10}, {QStringLiteral("TARTI_PVU1"), 15}, {QStringLiteral("TARTI_PVU2"), 14},
                      {QStringLiteral("TARTI_DESCR"), QStringLiteral("Texte de l'article")}});
        a.Rep_Stock = q.folder();
        a.Mdb_Stock = QStringLiteral("BRELANCO.MDB");
        achat = data::createPurchasingDatabase(q.folder() + QStringLiteral("ACHAT.MDB"));
        data::addRow(*achat, QStringLiteral("TTRF"),
                     {{QStringLiteral("TTRF_CODART"), QStringLiteral("*")}, {QStringLiteral("TTRF_CODFOURN"), QStringLiteral("ACME")},
                      {QStringLiteral("TTRF_REFFOURN"), QStringLiteral("R-100")}, {QStringLiteral("TTRF_UN"), QStringLiteral("M")},
                      {QStringLiteral("TTRF_PUnit"), 8}, {QStringLiteral("TTRF_PrixVen"), 20}});
        a.DB_Achat = achat;
        prod->Execute(QStringLiteral("UPDATE TSEC SET TSEC_Libsec = 'Section soudure' WHERE TSEC_CODSEC = 'SOU'"));
        prod->Execute(QStringLiteral("UPDATE TSEC SET TSEC_Libsec = 'Section débit' WHERE TSEC_CODSEC = 'DEB'"));
    }

    void TearDown() override
    {
        if (c)
            c->RS_Arti.reset();
        articles::resetStock();
        app::applidev().DB_Achat.reset();
        ImportABTest::TearDown();
    }

    // The workbook: "Calcul" and "Nomenclature" (header row 3: CODART B, QTE C, LIBART1 D,
    // CODFOURN E, PRIXACH F).
    void classeurC(const QVector<RangeeC>& rangees)
    {
        if (c->Gl_Excel.isNothing())
            c->Gl_Excel = excel::Application::create();
        book = c->Gl_Excel.Workbooks().Add();
        book.Worksheets().Item(1).setName(QStringLiteral("Calcul"));
        excel::Worksheet f = book.Worksheets().Add(QStringLiteral("Nomenclature"));
        const QStringList noms{"CODART", "QTE", "LIBART1", "CODFOURN", "PRIXACH"};
        for (int i = 0; i < noms.size(); ++i) {
            f.Cells(3, 2 + i).setValue(noms[i]);
            book.Names().Add(noms[i], f.Cells(3, 2 + i));
        }
        int r = 4;
        for (const RangeeC& g : rangees) {
            auto texte = [](const char* t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); };
            f.Range(QStringLiteral("A%1:F%1").arg(r)).setValues(
                {{texte(g.marque), g.code, g.qte, texte(g.lib), texte(g.fournisseur), g.prixAchat}});
            ++r;
        }
        f.Activate();
        c->Num_Feuille = 0;
    }

    bool importeC()
    {
        c->Typ_Feuille = QStringLiteral("C");
        bool fini = false;
        c->Insert_Excel_C(fini);
        return fini;
    }

    word::Table tableSignet(const char* nom)
    {
        word::Bookmarks b = c->Doc_Compo.Bookmarks();
        if (!b.Exists(QLatin1String(nom)))
            return {};
        return b.Item(QLatin1String(nom)).Range().Tables().Item(1);
    }

    // The codes of a table's rows.
    QStringList codes(const word::Table& t)
    {
        QStringList r;
        for (const QStringList& rangee : t.texts())
            r << rangee.value(0).trimmed();
        return r;
    }

    QString cellule(const word::Table& t, const QString& code, const char* colonne)
    {
        const QStringList cs = codes(t);
        const int r = int(cs.indexOf(code));
        if (r < 0)
            return QStringLiteral("<absent>");
        return t.texts()[r].value(c->col(QLatin1String(colonne)) - 1).trimmed();
    }

    int sousTotaux()
    {
        int n = 0;
        word::Tables tables = c->Doc_Compo.Tables();
        for (int i = 1; i <= tables.Count(); ++i)
            n += tables.Item(i).isSubtotal() ? 1 : 0;
        return n;
    }

    // The main text's paragraphs and cells, in order.
    QStringList paragraphes()
    {
        return c->Doc_Compo.Range().Text().split(QLatin1Char('\r'));
    }
};

const QVector<RangeeC> kFeuilleC{
    {"#", "ART1", 2, "Article du classeur", nullptr, QVariant()},
    {"#", "MO*SOU", 3, "Soudure", nullptr, QVariant()},
    {"#", "R-100", 4, "Pièce tarif", "ACME", QVariant()},
    {nullptr, "NON", 9, "Pas prise", nullptr, QVariant()},
    {"#", "LIBRE", 1, "Pièce libre", "ACME", 7.5},
    {"#", "MO*XXX", 1, "Section inconnue", nullptr, QVariant()},
    {"#", "ZERO", 0, "Quantité nulle", nullptr, QVariant()},
    {"#", "ART1", 3, "Article encore", nullptr, QVariant()},
    {"#", "MO*DEB", 2, "Débit", nullptr, QVariant()},
};

}  // namespace

// A first import into the model's text (no ZTXT): the sheet's name in bold and the labels in a
// text part above the model table; the parts in the empty table that follows the model row, the
// labour in a new table below it, equal codes on one line; each table ends with a sub-total and
// shows no price.
TEST_F(ImportCTest, FirstImportMakesTheTextPartAndTheTwoTables)
{
    ouvre();
    classeurC(kFeuilleC);
    c->Tar_MO = QStringLiteral("V");
    boxes.expectMsgBox(QStringLiteral("ATTENTION : la section XXX n'est pas connue dans VESTRAND"));
    const int tablesAvant = tables();
    ASSERT_TRUE(importeC());

    // The text part, in sheet order, labour under its section's label, right above the model table.
    const QStringList p = paragraphes();
    const int titre = int(p.indexOf(QStringLiteral("Calcul")));
    ASSERT_GE(titre, 0) << p.join(QLatin1Char('|')).toStdString();
    const QStringList attendus{"Article du classeur", "Section soudure", "Pièce tarif", "Pièce libre",
                               "Section inconnue", "Article encore", "Section débit"};
    EXPECT_EQ(p.mid(titre + 1, attendus.size()), attendus);
    EXPECT_LT(p.indexOf(QStringLiteral("Montant HT")), titre) << "after the column titles";
    EXPECT_LT(titre, p.indexOf(QStringLiteral("ART1"))) << "before the tables";
    EXPECT_TRUE(c->Doc_Compo.Bookmarks().Exists(QStringLiteral("WTXT")));
    const int debutTitre = c->Doc_Compo.Range().Text().indexOf(QStringLiteral("Calcul\r"));
    EXPECT_EQ(c->Doc_Compo.Range(debutTitre, debutTitre + 6).Font().Bold(), word::wdTrue);
    EXPECT_EQ(c->Doc_Compo.Range(debutTitre + 8, debutTitre + 14).Font().Bold(), word::wdFalse);

    // The two tables after the model table, each followed by its sub-total: the parts fill the
    // empty article table from its first row.
    word::Table pieces = tableSignet("WPIE"), mdo = tableSignet("WMDO");
    ASSERT_FALSE(pieces.name().isEmpty());
    ASSERT_FALSE(mdo.name().isEmpty());
    const int modele = indexTable(tableSignet("CODART"));
    EXPECT_EQ(indexTable(pieces), modele + 1);
    EXPECT_EQ(indexTable(mdo), modele + 3);
    EXPECT_TRUE(c->Doc_Compo.Tables().Item(modele + 2).isSubtotal());
    EXPECT_TRUE(c->Doc_Compo.Tables().Item(modele + 4).isSubtotal());
    EXPECT_EQ(tables(), tablesAvant + 3);
    EXPECT_EQ(codes(pieces), (QStringList{"ART1", "R-100", "LIBRE"})) << "the empty table's rows are filled";
    EXPECT_EQ(codes(mdo), (QStringList{"MO*SOU", "MO*DEB"}));
    EXPECT_EQ(codes(tableSignet("CODART")), QStringList{""}) << "the model row is left as it was";

    // Quantities, prices, units: the stock article cumulated, the tariff line at the tariff's
    // sale price and purchase price, the free part at the sheet's purchase price; neither takes
    // the unit of the labour line before it.
    EXPECT_TRUE(cellule(pieces, "ART1", "QTE").startsWith(QStringLiteral("5"))) << cellule(pieces, "ART1", "QTE").toStdString();
    EXPECT_TRUE(cellule(pieces, "R-100", "PUBRUT").startsWith(QStringLiteral("20")));
    EXPECT_EQ(cellule(pieces, "R-100", "UNITE"), QStringLiteral("M"));
    EXPECT_EQ(cellule(pieces, "LIBRE", "UNITE"), QString());
    EXPECT_TRUE(cellule(pieces, "LIBRE", "PUBRUT").isEmpty() || cellule(pieces, "LIBRE", "PUBRUT").startsWith(QStringLiteral("0")))
        << cellule(pieces, "LIBRE", "PUBRUT").toStdString();
    EXPECT_EQ(cellule(pieces, "ART1", "LIBART"), QStringLiteral("Article du classeur"));
    EXPECT_TRUE(cellule(mdo, "MO*SOU", "PUBRUT").startsWith(QStringLiteral("55")));
    EXPECT_EQ(cellule(mdo, "MO*SOU", "LIBART"), QStringLiteral("Section soudure"));
    EXPECT_EQ(cellule(mdo, "MO*SOU", "UNITE"), QStringLiteral("H"));

    // No price shown in either table nor in their sub-totals; the code, label and quantity are.
    for (const word::Table& t : {pieces, mdo, c->Doc_Compo.Tables().Item(modele + 2)}) {
        for (const char* code : kColonnesPrix) {
            const int k = c->col(QLatin1String(code));
            if (k > 0) {
                EXPECT_EQ(t.Cell(1, k).Range().Font().Hidden(), word::wdTrue) << code;
            }
        }
        for (const char* code : {"LIBART", "QTE"})
            EXPECT_EQ(t.Cell(1, c->col(QLatin1String(code))).Range().Font().Hidden(), word::wdFalse) << code;
    }
    EXPECT_EQ(c->CTX_CODART->text(), QString());
    EXPECT_EQ(c->CTX_TPRO_PU->text(), QStringLiteral("0"));
}

// "Totalisation" then totals the imported lines: the net total is the sum of the two tables'
// sub-totals, the hidden prices counted.
TEST_F(ImportCTest, TotalisationTotalsTheImportedTables)
{
    app::applidev().DB_Loc = data::createWorkDatabase(q.folder() + QStringLiteral("BDLOC.MDB"));
    ouvre();
    classeurC(kFeuilleC);
    c->Tar_MO = QStringLiteral("V");
    boxes.expectMsgBox(QStringLiteral("ATTENTION : la section XXX n'est pas connue dans VESTRAND"));
    ASSERT_TRUE(importeC());
    c->M_RECALCSIMPLE->trigger();
    auto montant = [&](const QString& texte) { return services::Val_Num(texte.trimmed().remove(QLatin1Char(' '))); };
    double sousTotaux = 0;
    word::Tables tables = c->Doc_Compo.Tables();
    for (int i = 1; i <= tables.Count(); ++i)
        if (tables.Item(i).isSubtotal())
            sousTotaux += montant(tables.Item(i).texts().value(0).value(c->col(QStringLiteral("MTNET")) - 1));
    const double net = montant(c->Doc_Compo.Bookmarks().Item(QStringLiteral("SMTNET")).Range().Text());
    EXPECT_GT(net, 0);
    EXPECT_NEAR(net, sousTotaux, 0.005);
}

// A second import continues the same text part and tables: a second title and its labels, equal
// codes cumulated across the two imports, the labour table made below the parts table; the
// import's own sub-totals are set again, a sub-total of the user's elsewhere stays.
TEST_F(ImportCTest, ASecondImportContinuesTheSameTables)
{
    ouvre();
    classeurC({{"#", "ART1", 2, "Article", nullptr, QVariant()}, {"#", "LIBRE", 1, "Pièce libre", nullptr, 3}});
    ASSERT_TRUE(importeC());
    word::Table pieces = tableSignet("WPIE");
    ASSERT_FALSE(pieces.name().isEmpty());
    EXPECT_FALSE(c->Doc_Compo.Bookmarks().Exists(QStringLiteral("WMDO")));

    // The user's own sub-total, after a line in the model row.
    word::Table modele = tableSignet("CODART");
    modele.Cell(1, 2).Range().setText(QStringLiteral("Ligne de l'utilisateur"));
    modele.Cell(1, 1).Select();
    c->Obj_Word.Selection().Collapse(word::wdCollapseStart);
    c->InsertSTOT();
    ASSERT_EQ(sousTotaux(), 2);

    c->Gl_Excel.Workbooks().Close();
    classeurC({{"#", "ART1", 4, "Article", nullptr, QVariant()},
               {"#", "MO*DEB", 1, "Débit", nullptr, QVariant()},
               {"#", "NOUVEAU", 2, "Nouvelle pièce", nullptr, QVariant()}});
    c->Num_Feuille = 1;
    ASSERT_TRUE(importeC());

    EXPECT_TRUE(tableSignet("WPIE") == pieces);
    EXPECT_EQ(codes(pieces), (QStringList{"ART1", "LIBRE", "NOUVEAU"}));
    EXPECT_TRUE(cellule(pieces, "ART1", "QTE").startsWith(QStringLiteral("6"))) << cellule(pieces, "ART1", "QTE").toStdString();
    word::Table mdo = tableSignet("WMDO");
    ASSERT_FALSE(mdo.name().isEmpty());
    EXPECT_EQ(codes(mdo), QStringList{"MO*DEB"});
    const int i = indexTable(pieces);
    EXPECT_TRUE(c->Doc_Compo.Tables().Item(i + 1).isSubtotal());
    EXPECT_EQ(indexTable(mdo), i + 2);
    EXPECT_TRUE(c->Doc_Compo.Tables().Item(i + 3).isSubtotal());
    EXPECT_EQ(sousTotaux(), 3) << "the parts' sub-total set again, the labour's new, the user's kept";
    EXPECT_EQ(tableSignet("CODART").texts().value(0).value(1), QStringLiteral("Ligne de l'utilisateur"));

    // Two titles, each with its own labels.
    const QStringList p = paragraphes();
    const int t1 = int(p.indexOf(QStringLiteral("Calcul"))), t2 = int(p.indexOf(QStringLiteral("Nomenclature")));
    ASSERT_GE(t1, 0);
    ASSERT_GE(t2, 0);
    EXPECT_EQ(p.mid(t1 + 1, 2), (QStringList{"Article", "Pièce libre"}));
    EXPECT_EQ(p.mid(t2 + 1, 3), (QStringList{"Article", "Section débit", "Nouvelle pièce"}));
}

// With ZTXT in the text the part goes there; without a table after the model table the parts
// are added after the model row, and the labour table comes below the model table's sub-total.
TEST_F(ImportCTest, ZtxtAndTheModelTableAlone)
{
    ouvre([](word::Application& app, word::Document& doc) {
        word::Selection sel = app.Selection();
        sel.EndKey(word::wdStory);
        sel.TypeParagraph();
        sel.TypeText(QStringLiteral("Détail :"));
        sel.TypeParagraph();
        doc.Bookmarks().Add(QStringLiteral("ZTXT"));
        sel.TypeText(QStringLiteral("Fin du texte"));
    });
    // Nothing after the model table: neither the empty article table nor the totals.
    {
        const int m = indexTable(tableSignet("CODART"));
        while (tables() > m)
            c->Doc_Compo.Tables().Item(m + 1).Delete();
    }
    classeurC({{"#", "ART1", 2, "Article", nullptr, QVariant()}, {"#", "MO*SOU", 1, "Soudure", nullptr, QVariant()}});
    ASSERT_TRUE(importeC());
    const QString texte = c->Doc_Compo.Range().Text();
    EXPECT_TRUE(texte.contains(QStringLiteral("Détail :\r\rCalcul\rArticle\rSection soudure\rFin du texte")))
        << texte.toStdString();
    word::Table modele = tableSignet("CODART");
    EXPECT_TRUE(tableSignet("WPIE") == modele);
    EXPECT_EQ(codes(modele), (QStringList{"", "ART1"}));
    word::Table mdo = tableSignet("WMDO");
    ASSERT_FALSE(mdo.name().isEmpty());
    EXPECT_EQ(indexTable(mdo), indexTable(modele) + 2) << "after the model table's sub-total";
    EXPECT_EQ(codes(mdo), QStringList{"MO*SOU"});
}

// A taken row whose quantity is no number ends the import: the row is named, the lines before
// it and their labels stay and are found again by the next import, no sub-total is set.
TEST_F(ImportCTest, AQuantityThatIsNoNumberEndsTheImport)
{
    ouvre();
    classeurC({{"#", "ART1", 2, "Article", nullptr, QVariant()},
               {"#", "ECR8", "beaucoup", "Ecrou", nullptr, QVariant()},
               {"#", "APRES", 1, "Après", nullptr, QVariant()}});
    boxes.expectMsgBox(QStringLiteral("Excel n'est pas accessible\rLigne 5 : ")).containing();
    EXPECT_FALSE(importeC());
    word::Table pieces = tableSignet("WPIE");
    ASSERT_FALSE(pieces.name().isEmpty());
    EXPECT_EQ(codes(pieces), QStringList{"ART1"}) << "the empty rows it did not need go";
    EXPECT_EQ(sousTotaux(), 0);
    const QStringList p = paragraphes();
    EXPECT_TRUE(p.contains(QStringLiteral("Article")));
    EXPECT_FALSE(p.contains(QStringLiteral("Après")));
}

// A workbook without a nomenclature sheet, or whose sheet lacks a base column, is refused with its
// message before anything is written into the text.
TEST_F(ImportCTest, ASheetWithoutNomenclatureLeavesTheTextAsItWas)
{
    ouvre();
    const QString avant = c->Doc_Compo.Range().Text();
    c->Gl_Excel = excel::Application::create();
    const struct {
        QStringList noms;
        QString message;
    } cas[] = {{{"TOTAL"}, QStringLiteral("Aucune feuille de nomenclature trouvée")},
               {{"CODART", "QTE"},
                QStringLiteral("Les colonnes de bases (CODART, QTE, LIBART1) ne sont pas identifiées dans votre modèle Excel")}};
    for (const auto& k : cas) {
        SCOPED_TRACE(k.message.toStdString());
        book = c->Gl_Excel.Workbooks().Add();
        excel::Worksheet f = book.Worksheets().Item(1);
        for (int i = 0; i < k.noms.size(); ++i)
            book.Names().Add(k.noms[i], f.Cells(3, 2 + i));
        boxes.expectMsgBox(k.message);
        EXPECT_FALSE(importeC());
        EXPECT_EQ(c->Doc_Compo.Range().Text(), avant);
        EXPECT_FALSE(c->Doc_Compo.Bookmarks().Exists(QStringLiteral("WTXT")));
        book.Close(false);
    }
}

// Through the command: the import of type C runs, the workbook is closed and the spreadsheet
// quit.
TEST_F(ImportCTest, TheCommandImportsTypeC)
{
    ouvre();
    classeurC({{"#", "MO*DEB", 1, "Débit", nullptr, QVariant()}});
    book.setSaved(true);
    c->BXO_TypFeuille[3]->click();
    EXPECT_EQ(c->Typ_Feuille, QStringLiteral("C"));
    c->Cmd_InsExcel->setEnabled(true);
    c->Cmd_InsExcel_Click();
    EXPECT_EQ(codes(tableSignet("WMDO")), QStringList{"MO*DEB"});
    EXPECT_EQ(indexTable(tableSignet("WMDO")), indexTable(tableSignet("CODART")) + 1)
        << "no part written: the labour table comes right below the model table";
    EXPECT_TRUE(c->Gl_Excel.isNothing());
    EXPECT_TRUE(c->Frm_Message->isHidden());
}

namespace {

// Kept last: it ends the test program's spreadsheet office.
class ImportKilledTest : public ImportTest {};

}  // namespace

// The spreadsheet office stops under an import: the import is reported once, the text holds
// nothing of it, and the quote workbook on disk is as it was.
TEST_F(ImportKilledTest, TheSpreadsheetKilledDuringAnImport)
{
    ouvre();
    const int avant = tableArticles().Rows().Count();
    const QString texte = q.folder() + QStringLiteral("00007_01.ABC");
    const QByteArray texteAvant = kxtest::fileBytes(texte);
    classeur({{"#", "VIS8", 1, "Vis", nullptr}});
    const QString classeurDossier = q.folder() + QStringLiteral("00007.XLS");
    book.SaveAs(classeurDossier, excel::xlExcel8);
    const QByteArray classeurAvant = kxtest::fileBytes(classeurDossier);
    ::kill(static_cast<pid_t>(c->Gl_Excel.processId()), SIGKILL);
    const std::size_t avantBoites = boxes.recorded().size();
    boxes.expectMsgBox(QStringLiteral("Proc. Insert_Excel_XM (Err_Excel) : ")).containing();
    bool fini = true;
    c->Insert_Excel_XM(fini, QStringLiteral("X"));
    EXPECT_FALSE(fini);
    EXPECT_EQ(boxes.recorded().size(), avantBoites + 1) << "reported once";
    EXPECT_EQ(tableArticles().Rows().Count(), avant);
    int r = 0;
    tableDe(QStringLiteral("VIS8"), &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(kxtest::fileBytes(texte), texteAvant);
    EXPECT_EQ(kxtest::fileBytes(classeurDossier), classeurAvant);
    c->Gl_Excel = {};
}
