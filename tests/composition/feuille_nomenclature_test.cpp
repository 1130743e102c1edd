// Reading the nomenclature sheet of a calculation workbook: the sheet found by its CODART names,
// the named columns (one past Z), the rows taken by "#" or by their boxes, the sheet lines.
#include "composition/feuille_nomenclature.h"
#include "composition/workbook_import.h"
#include "platform/office/office_env.h"

#include <gtest/gtest.h>

using namespace composition;

// Registered while statics are initialised, so it exists before the tests run. GoogleTest takes
// ownership of the environment and deletes it itself, so this pointer must never be deleted here.
static auto* const officeEnv = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Calc));

namespace {

// Each test gets its own workbook with two sheets, Calcul and Devis client, and the column names
// point at the second. The tests change names, cells and boxes freely because nothing is shared
// from one test to the next.
class FeuilleNomenclatureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = excel::Application::create();
        book = app.Workbooks().Add();
        calcul = book.Worksheets().Item(1);
        calcul.setName("Calcul");
        // The blank in the sheet's name matters: a reference to it is written with quotes, as in
        // 'Devis client'!$B$4, and the search for the sheet has to give the name back without
        // them.
        feuille = book.Worksheets().Add("Devis client");
        // Header row 4: CODART B, QTE C, LIBART1 D, LIBART2 E, CODFOURN F, PRIXACH in AB (past Z).
        const QStringList noms{"CODART", "QTE", "LIBART1", "LIBART2", "CODFOURN"};
        // Each name covers one header cell, so it gives both the column and the header row: i = 0
        // puts CODART in column 2 (B), i = 4 puts CODFOURN in column 6 (F), all on row 4.
        for (int i = 0; i < noms.size(); ++i) {
            const excel::Range entete = feuille.Cells(4, 2 + i);
            entete.setValue(noms[i]);
            book.Names().Add(noms[i], entete);
        }
        feuille.Range("AB4").setValue("PRIXACH");
        book.Names().Add("PRIXACH", feuille.Range("AB4"));
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, so the workbook may not exist yet. False closes it
        // without keeping the changes.
        if (!book.isNull())
            book.Close(false);
    }
    // Fills one sheet row the way a user would. Code, quantity and price are variants so that a
    // test can put a number, a text or nothing in the cell.
    void ligne(int row, const QString& marque, const QVariant& code, const QVariant& qte, const QString& lib1,
               const QString& lib2 = {}, const QString& fourn = {}, const QVariant& prix = {})
    {
        // Columns A to F are written in one call, so the list must hold exactly six values. An
        // empty mark, second label or supplier goes in as a null variant instead of an empty text.
        feuille.Range(QStringLiteral("A%1:F%1").arg(row))
            .setValues({{marque.isEmpty() ? QVariant() : QVariant(marque), code, qte, lib1,
                         lib2.isEmpty() ? QVariant() : QVariant(lib2), fourn.isEmpty() ? QVariant() : QVariant(fourn)}});
        // The price has its own write since AB lies outside the A to F block. An explicit 0 is a
        // valid variant and would be written; the default argument leaves the cell alone.
        if (prix.isValid())
            feuille.Range(QStringLiteral("AB%1").arg(row)).setValue(prix);
    }

    excel::Application app;
    excel::Workbook book;
    excel::Worksheet calcul, feuille;
};

TEST(NomCaseLigne, ThreeDigitsBelowAThousandWholeNumberFrom)
{
    // The cases sit on both sides of the change of width: 7 is padded to 007, 999 fills its three
    // digits, and 1000 is written whole. Since 1012 keeps its four digits, its box cannot be
    // confused with that of row 12.
    const struct {
        int ligne;
        const char* nom;
    } cas[] = {{7, "CHK_007"}, {12, "CHK_012"}, {123, "CHK_123"}, {999, "CHK_999"}, {1000, "CHK_1000"},
               {1012, "CHK_1012"}};
    for (const auto& c : cas)
        EXPECT_EQ(nomCaseLigne(c.ligne), QString::fromLatin1(c.nom)) << c.ligne;
}

TEST_F(FeuilleNomenclatureTest, SheetOfTheLastCodartNameQuotedNameUnquoted)
{
    EXPECT_EQ(Feuille_Nomenclature(book), "Devis client");
    // A later name ending in CODART on another sheet wins.
    book.Names().Add("XCODART", calcul.Range("B2"));
    // XCODART comes after CODART both by order of creation and by alphabet, so the expected sheet
    // is the same whichever of the two orders the names are listed in.
    EXPECT_EQ(Feuille_Nomenclature(book), "Calcul");
}

TEST_F(FeuilleNomenclatureTest, NoCodartNameGivesNoSheet)
{
    // This workbook does have a name, TOTAL, so the empty result comes from no name matching and
    // not from an empty list of names. TearDown knows nothing of this second workbook, hence the
    // Close at the end.
    excel::Workbook autre = app.Workbooks().Add();
    autre.Names().Add("TOTAL", autre.Worksheets().Item(1).Range("A1"));
    EXPECT_EQ(Feuille_Nomenclature(autre), "");
    autre.Close(false);
}

TEST_F(FeuilleNomenclatureTest, ColumnsFoundPastZAndHeaderRow)
{
    const ColonnesNomenclature c = Localise_Colonnes(book, feuille);
    EXPECT_TRUE(c.basesPresentes());
    EXPECT_EQ(c.CODART, 2);
    EXPECT_EQ(c.ligneEntete, 4);
    EXPECT_EQ(c.QTE, 3);
    // LIBART is indexed from 0 while the names count from 1: LIBART1 in column D is LIBART[0] = 4.
    // LIBART3 has no name in the workbook, so LIBART[2] stays at -1, the value for a column not
    // found.
    EXPECT_EQ(c.LIBART[0], 4);
    EXPECT_EQ(c.LIBART[1], 5);
    EXPECT_EQ(c.LIBART[2], -1);
    EXPECT_EQ(c.CODFOURN, 6);
    // AB is 26 + 2 = 28, which a conversion reading a single column letter could not give.
    EXPECT_EQ(c.PRIXACH, 28);
}

TEST_F(FeuilleNomenclatureTest, MissingBaseColumnIsSeen)
{
    // A separate workbook is used because the fixture's already holds all the names. CODART and
    // QTE alone are not enough for basesPresentes.
    excel::Workbook autre = app.Workbooks().Add();
    excel::Worksheet f = autre.Worksheets().Item(1);
    autre.Names().Add("CODART", f.Range("A2"));
    autre.Names().Add("QTE", f.Range("B2"));
    const ColonnesNomenclature c = Localise_Colonnes(autre, f);
    EXPECT_FALSE(c.basesPresentes());
    autre.Close(false);
}

TEST_F(FeuilleNomenclatureTest, RowsTakenByMarkOrBoxAndReadIntoSheetLines)
{
    // The trailing blank in the first label is deliberate: the labels are joined as they stand, so
    // this row gives "Vis M8" while row 8, without the blank, gives "VisM8".
    ligne(5, "#", "VIS8", 2.5, "Vis ", "M8", "F01", 0.12);
    ligne(6, "", "ECR8", 4, "Ecrou");                       // not taken
    ligne(7, "#", "", QVariant(), "Titre");                 // taken, empty quantity
    ligne(8, "#", 1234, "2,5", "Vis", "M8");                // numeric code, quantity typed as text
    // A decimal point in typed text must be read as well as the comma of row 8, whatever separator
    // the locale uses.
    ligne(9, "#", "RON8", "1.5", "Rondelle");
    ligne(10, "#", "BAD", "deux", "Mauvaise quantité");
    // Rows 12 and 1012 have no mark, so their ticked box alone can take them. Their numbers share
    // the last digits, which would show a box name cut to three digits.
    ligne(12, "", "BOX12", 3, "Par sa case");
    ligne(1012, "", "BOX1012", 6, "Par la sienne");
    feuille.OLEObjects().AddCheckBox("CHK_012", true, feuille.Range("H12"));
    feuille.OLEObjects().AddCheckBox("CHK_1012", true, feuille.Range("H1012"));
    // This box is added with false, and row 6 must still read as not taken: having a box is not
    // enough.
    feuille.OLEObjects().AddCheckBox("chk_006", false, feuille.Range("H6"));
    ASSERT_TRUE(Options_Presentes(feuille));

    const ColonnesNomenclature c = Localise_Colonnes(book, feuille);
    // Reading starts just below the header, at 4 + 1 = 5. The last argument gives the state of the
    // row boxes; with true they are taken into account next to the "#" marks.
    const QVector<LigneFeuille> lignes = Lit_Lignes(feuille, c, c.ligneEntete + 1, CasesLignes(feuille, true));
    // One entry comes back for each row from 5 to 1012, blank rows included: 1012 - 4 = 1008. It
    // is an ASSERT because the lookups below index up to 1007 and would run off a shorter vector.
    ASSERT_EQ(lignes.size(), 1012 - 4);
    // Turns a sheet row into its index: row 5 is entry 0, row 1012 is entry 1007. This holds
    // because blank rows keep their place.
    auto l = [&](int row) { return lignes[row - 5]; };

    EXPECT_TRUE(l(5).prise);
    EXPECT_EQ(l(5).code, "VIS8");
    EXPECT_DOUBLE_EQ(l(5).quantite, 2.5);
    EXPECT_EQ(l(5).libelle, "Vis M8");
    EXPECT_EQ(l(5).codeFournisseur, "F01");
    EXPECT_DOUBLE_EQ(l(5).prixAchat, 0.12);
    EXPECT_TRUE(l(5).erreur.isEmpty());

    EXPECT_FALSE(l(6).prise);
    EXPECT_TRUE(l(7).prise);
    EXPECT_EQ(l(7).code, "");
    EXPECT_DOUBLE_EQ(l(7).quantite, 0);
    // The cell holds the number 1234, and the code must come out as plain digits with no decimal
    // part.
    EXPECT_EQ(l(8).code, "1234");
    EXPECT_DOUBLE_EQ(l(8).quantite, 2.5);
    EXPECT_EQ(l(8).libelle, "VisM8");
    EXPECT_DOUBLE_EQ(l(9).quantite, 1.5);
    EXPECT_FALSE(l(10).erreur.isEmpty());
    // The message has to quote what the cell holds, so that the user can find the bad entry.
    EXPECT_TRUE(l(10).erreur.contains("deux")) << l(10).erreur.toStdString();
    // Nothing was written on row 11, nor on row 1000 below: such rows are present in the result
    // but not taken.
    EXPECT_FALSE(l(11).prise);
    EXPECT_TRUE(l(12).prise);
    EXPECT_EQ(l(12).code, "BOX12");
    EXPECT_TRUE(l(1012).prise);
    EXPECT_EQ(l(1012).code, "BOX1012");
    EXPECT_FALSE(l(1000).prise);
}

TEST_F(FeuilleNomenclatureTest, BoxesIgnoredWithoutRowOptions)
{
    ligne(5, "#", "VIS8", 1, "Vis");
    ligne(6, "", "BOX6", 1, "Par sa case");
    feuille.OLEObjects().AddCheckBox("CHK_006", true, feuille.Range("H6"));
    const ColonnesNomenclature c = Localise_Colonnes(book, feuille);
    // The same sheet is read twice and the flag given to CasesLignes is all that changes. With
    // false, row 6 (entry 1) is left out although its box is ticked; row 5 is taken by its mark.
    const QVector<LigneFeuille> sans = Lit_Lignes(feuille, c, 5, CasesLignes(feuille, false));
    ASSERT_EQ(sans.size(), 2);
    EXPECT_TRUE(sans[0].prise);
    EXPECT_FALSE(sans[1].prise);
    const QVector<LigneFeuille> avec = Lit_Lignes(feuille, c, 5, CasesLignes(feuille, true));
    EXPECT_TRUE(avec[1].prise);
}

}  // namespace

namespace {

// Builds a taken row without a workbook, so the import rules can be tested on plain data. An empty
// code makes it a title and gives it a title's label; a text in erreur marks its quantity as
// unreadable.
LigneFeuille prise(int ligne, const QString& code, double qte, const QString& erreur = {})
{
    LigneFeuille l;
    l.ligne = ligne;
    l.prise = true;
    l.code = code;
    l.quantite = qte;
    l.libelle = code.isEmpty() ? QStringLiteral("Titre %1").arg(ligne) : QStringLiteral("Article %1").arg(ligne);
    l.erreur = erreur;
    return l;
}

// Sets the row number alone and relies on a new LigneFeuille being not taken. These rows are the
// gaps that separate blocks.
LigneFeuille sautee(int ligne)
{
    LigneFeuille l;
    l.ligne = ligne;
    return l;
}

// Puts the result in one string, for example "0:T 0:A 1:B", with T for a line without a code. A
// single comparison then checks the order, the blocks and the codes; labels, quantities and prices
// do not show in it.
QString resume(const QVector<LigneImport>& lignes)
{
    QStringList s;
    for (const auto& l : lignes)
        s << QStringLiteral("%1:%2").arg(l.bloc).arg(l.code.isEmpty() ? QStringLiteral("T") : l.code);
    return s.join(QLatin1Char(' '));
}

TEST(LignesImportXM, RowsKeptAndBlocksByTypeAsATable)
{
    // A gap of rows not taken moves the block number on by one, whatever its length: in the titles
    // case, rows 7 and 8 are skipped and row 9 is in block 1. Numbers are not closed up when a
    // block is dropped, so the line left after it keeps 1, as in "1:C".
    const struct {
        const char* nom;
        QVector<LigneFeuille> lignes;
        // False applies the rules of type X, where a line needs a code and a quantity. True
        // applies those of type M, where titles stay as long as their block keeps an article.
        bool typeM;
        const char* attendu;
        int erreurs;
    } cas[] = {
        {"first taken row right after the header is block 0", {prise(5, "A", 1), prise(6, "B", 2)}, false, "0:A 0:B", 0},
        {"a row not taken before makes block 1", {sautee(5), prise(6, "A", 1)}, false, "1:A", 0},
        {"type X drops titles and quantity 0", {prise(5, "", 0), prise(6, "A", 0), prise(7, "B", 3)}, false, "0:B", 0},
        {"type M keeps titles whatever their quantity",
         {prise(5, "", 0), prise(6, "A", 1), sautee(7), sautee(8), prise(9, "", 4), prise(10, "B", 1)},
         true, "0:T 0:A 1:T 1:B", 0},
        {"type M drops a block whose articles were all left out",
         {prise(5, "", 0), prise(6, "A", 0), prise(7, "B", 0), sautee(8), prise(9, "C", 1)}, true, "1:C", 0},
        {"type M drops titles alone", {prise(5, "", 0), prise(6, "", 0), sautee(7), prise(8, "C", 2)}, true, "1:C", 0},
        {"type M keeps a block of a single coded row", {prise(5, "A", 1)}, true, "0:A", 0},
        {"a quantity that is no number drops its row with a message",
         {prise(5, "A", 0, "la cellule QTE de la ligne 5 (\"deux\") n'est pas un nombre"), prise(6, "B", 1)}, false,
         "0:B", 1},
    };
    for (const auto& c : cas) {
        // A new list for each case, so that the count below covers the rows of this case alone.
        QVector<LigneIllisible> erreurs;
        EXPECT_EQ(resume(Lignes_Import_XM(c.lignes, c.typeM, erreurs)), QString::fromLatin1(c.attendu)) << c.nom;
        EXPECT_EQ(erreurs.size(), c.erreurs) << c.nom;
    }
}

// The rows left out are named, one or several, while the other rows are imported: the message
// does not say that the lines were not imported.
TEST(LignesImportXM, TheMessageNamesTheRowsLeftOut)
{
    const QString deux = QStringLiteral("la cellule QTE de la ligne 5 (\"deux\") n'est pas un nombre");
    const QString prix = QStringLiteral("la cellule PRIXACH de la ligne 9 (\"cher\") n'est pas un nombre");
    QVector<LigneIllisible> erreurs;
    // The row left out stands between two good ones, and both of these stay in block 0: an
    // unreadable row is not a gap. Unlike a plain quantity of 0, it is reported.
    const auto gardees =
        Lignes_Import_XM({prise(4, "A", 1), prise(5, "B", 0, deux), prise(6, "C", 2)}, false, erreurs);
    EXPECT_EQ(resume(gardees), QStringLiteral("0:A 0:C"));
    ASSERT_EQ(erreurs.size(), 1);
    EXPECT_EQ(erreurs[0].ligne, 5);
    // The heading is in the singular for one row, then comes the cause after a carriage return,
    // word for word as the sheet reading gave it.
    EXPECT_EQ(lignesNonImportees(erreurs), QStringLiteral("ligne 5 non importée\r") + deux);
    // Added by hand to get the plural heading: the rows are listed with commas, and the causes
    // follow in the same order, one to a line.
    erreurs.push_back({9, prix});
    EXPECT_EQ(lignesNonImportees(erreurs), QStringLiteral("lignes 5, 9 non importées\r") + deux + QLatin1Char('\r') + prix);
    // With no row left out the text is empty, without even a heading.
    EXPECT_EQ(lignesNonImportees({}), QString());
}

// Types A, B and C: the taken rows with a quantity, in order, up to the first row that cannot be
// read; whether the entry fields end cleared by a row left out after the last line.
TEST(LignesImportABC, TakenRowsWithAQuantityUpToTheFirstUnreadableRow)
{
    const QString illisible = QStringLiteral("la cellule QTE de la ligne 7 (\"deux\") n'est pas un nombre");
    const struct {
        const char* nom;
        QVector<LigneFeuille> lignes;
        // The block is 0 for every line here, even after a gap: rows 5 and 8 with row 7 skipped
        // give "0:A 0:C".
        const char* attendu;
        // Row number of the first taken row, 0 when there is none. It is set before the quantity
        // is looked at, so a first row with quantity 0, or an unreadable one, still counts.
        int premiere;
        int illisible;   // its row, 0 for none
        // True when a taken row was left out after the last line kept. A quantity of 0 on row 6
        // followed by a good row 8 gives false; the same row 6 followed by nothing but a skipped
        // row gives true.
        bool videALaFin;
    } cas[] = {
        {"no taken row", {sautee(5), sautee(6)}, "", 0, 0, false},
        {"rows not taken and quantity 0 are passed over",
         {sautee(4), prise(5, "A", 1), prise(6, "B", 0), sautee(7), prise(8, "C", 2)}, "0:A 0:C", 5, 0, false},
        {"titles and blocks mean nothing here", {prise(5, "", 1), sautee(6), prise(7, "B", 1)}, "0:T 0:B", 5, 0, false},
        {"a taken row of quantity 0 after the last line clears the fields",
         {prise(5, "A", 1), prise(6, "B", 0), sautee(7)}, "0:A", 5, 0, true},
        {"the first taken row counts even with quantity 0", {sautee(4), prise(5, "A", 0), prise(6, "B", 3)}, "0:B", 5, 0,
         false},
        {"an unreadable row ends the lines, those after it are not read",
         {prise(5, "A", 1), sautee(6), prise(7, "B", 0, illisible), prise(8, "C", 1)}, "0:A", 5, 7, true},
        {"an unreadable first row", {prise(7, "B", 0, illisible), prise(8, "C", 1)}, "", 7, 7, true},
    };
    for (const auto& c : cas) {
        const LignesRetenues r = Lignes_Import_ABC(c.lignes);
        EXPECT_EQ(resume(r.lignes), QString::fromLatin1(c.attendu)) << c.nom;
        EXPECT_EQ(r.premiere, c.premiere) << c.nom;
        // Sheet rows start at 1, so 0 can stand for no unreadable row.
        EXPECT_EQ(r.illisible ? r.illisible->ligne : 0, c.illisible) << c.nom;
        if (r.illisible)
            EXPECT_EQ(r.illisible->cause, illisible) << c.nom;
        EXPECT_EQ(r.videALaFin, c.videALaFin) << c.nom;
    }
    // The line keeps the sheet's code whole, its label, supplier and price.
    LigneFeuille l = prise(5, QString(60, QLatin1Char('X')) + QLatin1Char(' '), 2.5);
    l.codeFournisseur = QStringLiteral("F01");
    l.prixAchat = 12.5;
    const LignesRetenues r = Lignes_Import_ABC({l});
    ASSERT_EQ(r.lignes.size(), 1);
    // The code is 60 letters and a trailing blank, 61 characters in all: it must be neither cut
    // nor trimmed at this stage.
    EXPECT_EQ(r.lignes[0].code, l.code);
    EXPECT_EQ(r.lignes[0].ligne, 5);
    EXPECT_EQ(r.lignes[0].libelle, l.libelle);
    EXPECT_EQ(r.lignes[0].codeFournisseur, QStringLiteral("F01"));
    EXPECT_EQ(r.lignes[0].quantite, 2.5);
    EXPECT_EQ(r.lignes[0].prixAchat, 12.5);
}

// Type M: a table holds the coded lines that follow in the same block, up to a title.
TEST(LignesImportXM, TheRowsOfEachBlocksTable)
{
    // Two things end a table here: the title on row 8, inside block 0, and the gap on row 10,
    // which opens block 1.
    QVector<LigneFeuille> feuille{prise(5, "", 0), prise(6, "A", 1), prise(7, "B", 1), prise(8, "", 0),
                                  prise(9, "C", 1), sautee(10), prise(11, "D", 1), prise(12, "E", 1), prise(13, "F", 1)};
    QVector<LigneIllisible> erreurs;
    const QVector<LigneImport> lignes = Lignes_Import_XM(feuille, true, erreurs);
    // Stops the test if the lines differ, since the loop below reads attendu with the same index
    // and needs exactly these eight lines.
    ASSERT_EQ(resume(lignes), QStringLiteral("0:T 0:A 0:B 0:T 0:C 1:D 1:E 1:F"));
    // Each count runs from the line itself to the end of its table. A gives 2 (A and B, then a
    // title), C gives 1 as the next line is in block 1, D gives 3, and a title gives 0.
    const int attendu[] = {0, 2, 1, 0, 1, 3, 2, 1};
    for (int k = 0; k < lignes.size(); ++k)
        EXPECT_EQ(lignesDuTableau(lignes, k), attendu[k]) << k;
}

// Type C: a code already in its table takes the quantity there; else the next empty row of a
// table found empty, else a new row at the end.
TEST(TableCumulC, WhereEachCodeGoes)
{
    TableCumul t;
    // Positions count from 1. Codes are trimmed as they are read, and the first of two equal codes
    // wins, so VIS8 is at 1 and not 4. The empty and blank codes are not recorded, which leaves
    // two entries for five rows.
    t.litCodes({QStringLiteral(" VIS8 "), QString(), QStringLiteral("ECROU"), QStringLiteral("VIS8"), QStringLiteral("  ")});
    EXPECT_EQ(t.lignes.value(QStringLiteral("VIS8")), 1);
    EXPECT_EQ(t.lignes.value(QStringLiteral("ECROU")), 3);
    EXPECT_EQ(t.lignes.size(), 2);

    // Counts how often place asks for the number of rows, which is passed as a function so that it
    // is fetched when needed and not before.
    int demandes = 0;
    auto rangees = [&] {
        ++demandes;
        return 3;
    };
    using P = TableCumul::Place;
    auto vaut = [](P p, P::Mode mode, int rangee) { return p.mode == mode && p.rangee == rangee; };
    // A table with lines: no empty row to fill, its rows not even counted.
    EXPECT_TRUE(vaut(t.place(QStringLiteral("ECROU"), rangees), P::Cumul, 3));
    EXPECT_TRUE(vaut(t.place(QStringLiteral("RONDELLE"), rangees), P::Ajouter, 0));
    // No free row was set on this table, so neither call above had a reason to ask for its size.
    EXPECT_EQ(demandes, 0);
    // ecrite trims the code as litCodes does: it is given with a trailing blank and found without
    // it just after. It also moves derniere to the row written.
    t.ecrite(QStringLiteral("RONDELLE "), 6);
    EXPECT_EQ(t.derniere, 6);
    EXPECT_TRUE(vaut(t.place(QStringLiteral("RONDELLE"), rangees), P::Cumul, 6));
    // The code as written is looked for: blanks around it are not taken away.
    EXPECT_TRUE(vaut(t.place(QStringLiteral("VIS8 "), rangees), P::Ajouter, 0));

    // A table found empty fills its three rows, then grows; a code seen again goes to its row.
    TableCumul vide;
    // The caller marks a table as found empty by giving its first free row. From there place moves
    // libre on by itself: B and C get rows 2 and 3 although no ecrite comes between them.
    vide.libre = 1;
    EXPECT_TRUE(vaut(vide.place(QStringLiteral("A"), rangees), P::Remplir, 1));
    vide.ecrite(QStringLiteral("A"), 1);
    EXPECT_TRUE(vaut(vide.place(QStringLiteral("A"), rangees), P::Cumul, 1));
    EXPECT_TRUE(vaut(vide.place(QStringLiteral("B"), rangees), P::Remplir, 2));
    EXPECT_TRUE(vaut(vide.place(QStringLiteral("C"), rangees), P::Remplir, 3));
    EXPECT_TRUE(vaut(vide.place(QStringLiteral("D"), rangees), P::Ajouter, 0));
    // The three rows are used up when D arrives, and libre goes back to 0, the value of a table
    // with no free row. E is then added at the end in the same way.
    EXPECT_EQ(vide.libre, 0);
    EXPECT_TRUE(vaut(vide.place(QStringLiteral("E"), rangees), P::Ajouter, 0));
    // An empty code is never one to add to.
    vide.ecrite(QStringLiteral("   "), 4);
    EXPECT_FALSE(vide.lignes.contains(QString()));
    // The row was written even though its code is blank, so derniere moves to 4 while the code
    // itself is not recorded.
    EXPECT_EQ(vide.derniere, 4);
}

// A run of free lines: its texts written over the rows it holds, the others given empty as they
// are not read; its rows shown, then the hidden cells hidden by runs of rows in each column.
TEST(EcritureLibres, TextsAndHiddenCellsOfARun)
{
    auto cellule = [](const char* texte, bool masquee) {
        word::CellText c;
        c.text = QString::fromUtf8(texte);
        c.hidden = masquee;
        return c;
    };
    // Columns 1 and 3 are hidden on the MO* rows, but on the VIS8 row column 3 alone is, so that
    // one column gives broken runs and the other a continuous one.
    const QVector<QVector<word::CellText>> cellules{
        {cellule("MO*01", true), cellule("Pose", false), cellule("2", true)},
        {cellule("VIS8", false), cellule("Vis", false), cellule("4", true)},
        {cellule("MO*02", true), cellule("Reprise", false), cellule("1", true)},
    };
    // The three lines start at row 3 of a table of six rows and so fill rows 3 to 5, which are
    // indices 2 to 4 in avant and apres.
    const EcritureLibres e = ecritureLibres(cellules, 3, 6);
    ASSERT_EQ(e.avant.size(), 6);
    EXPECT_EQ(e.avant[0], QStringList({QString(), QString(), QString()}));
    // Rows outside the run are the same before and after, so comparing the two shows no change to
    // them.
    EXPECT_EQ(e.apres[1], e.avant[1]);
    EXPECT_EQ(e.apres[2], QStringList({"MO*01", "Pose", "2"}));
    EXPECT_EQ(e.apres[3], QStringList({"VIS8", "Vis", "4"}));
    EXPECT_EQ(e.apres[4], QStringList({"MO*02", "Reprise", "1"}));
    EXPECT_EQ(e.apres[5], e.avant[5]);
    using B = word::Table::CellBlock;
    // A block is first row, first column, last row, last column. The whole run, rows 3 to 5 over
    // three columns, is shown first so that cells hidden earlier do not stay hidden.
    EXPECT_EQ(e.visibles, QVector<B>({{3, 1, 5, 3}}));
    // Column 1 is hidden on rows 3 and 5 but not 4, which takes two blocks; column 3 is hidden on
    // all three rows and takes one. Column 2 gives none.
    EXPECT_EQ(e.masquees, QVector<B>({{3, 1, 3, 1}, {5, 1, 5, 1}, {3, 3, 5, 3}}));

    // Nothing hidden: the rows are only shown.
    const EcritureLibres visibles = ecritureLibres({{cellule("A", false), cellule("B", false)}}, 1, 1);
    EXPECT_EQ(visibles.apres, QVector<QStringList>({{"A", "B"}}));
    EXPECT_EQ(visibles.visibles, QVector<B>({{1, 1, 1, 2}}));
    EXPECT_TRUE(visibles.masquees.isEmpty());
}

}  // namespace
