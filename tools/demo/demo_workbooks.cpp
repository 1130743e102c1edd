/*
 * Builds two Excel calculation templates from literal row tables, a made-to-measure gate and a
 * surface treatment, and returns the paths they were saved under. For each one a new workbook gets
 * a quote sheet, then a nomenclature sheet, and is saved and closed before the next begins. The
 * sheets are tied together by workbook names: the quote sheet defines LARGEUR and HAUTEUR, and the
 * quantity formulas refer to them, so both must go into the same book.
 */
#include "demo/demo_workbooks.h"

#include "platform/excel/excel.h"

#include <QDir>

namespace demo {

namespace {

// One row of a nomenclature sheet: its mark ("#" always taken, "" left to its check box, or no
// box at all when Box is false), code, quantity (a number or a formula), designation in two
// pieces, supplier and purchase price.
struct Row {
    // A row with an empty mark and no box, such as "Ossature", is neither always taken nor
    // selectable and serves as a heading.
    const char* mark;
    bool box;
    const char* code;
    // Kept as text because the first character decides: a leading '=' makes it a formula,
    // otherwise it is converted to a number.
    const char* quantity;
    const char* label1;
    const char* label2;
    const char* supplier;
    // 0 means no price: the cell is left empty rather than showing a zero.
    double price;
};

// The quote sheet: the names the composition fills (header, dossier fields, customer), two inputs
// the quantities follow, and a named total that the import copies into the text.
void quoteSheet(excel::Workbook& book, excel::Worksheet& sheet, const QString& title)
{
    sheet.setName(QStringLiteral("Devis"));
    sheet.Range(QStringLiteral("A1")).setValue(title);
    const char* const shown[][2] = {
        {"Devis n°", "NUMDEV"},   {"Date", "DATDEV"},     {"Client", "CODCLI"},  {"Raison sociale", "CLIRS"},
        {"Ville", "CLIVILLE"},    {"Commercial", "NOMCAL"}, {"Opération", "LIBOPE"}, {"Délai", "AFFUSER1"},
    };
    // The eight fields take rows 3 to 10, with the label in A and the named, still empty cell in
    // B. The extra step after the loop leaves row 11 blank, so LARGEUR is B12 and HAUTEUR is B13.
    int row = 3;
    for (const auto& s : shown) {
        sheet.Range(QStringLiteral("A%1").arg(row)).setValue(QString::fromUtf8(s[0]));
        book.Names().Add(QLatin1String(s[1]), sheet.Range(QStringLiteral("B%1").arg(row)));
        ++row;
    }
    ++row;
    sheet.Range(QStringLiteral("A%1").arg(row)).setValue(QStringLiteral("Largeur (mm)"));
    // Sample dimension in millimetres; the formulas divide by 1000 to reach metres.
    sheet.Range(QStringLiteral("B%1").arg(row)).setValue(3000);
    book.Names().Add(QStringLiteral("LARGEUR"), sheet.Range(QStringLiteral("B%1").arg(row)));
    ++row;
    sheet.Range(QStringLiteral("A%1").arg(row)).setValue(QStringLiteral("Hauteur (mm)"));
    sheet.Range(QStringLiteral("B%1").arg(row)).setValue(1500);
    book.Names().Add(QStringLiteral("HAUTEUR"), sheet.Range(QStringLiteral("B%1").arg(row)));
}

// The rows' formulas use LARGEUR and HAUTEUR, so quoteSheet is called on the book first.
void nomenclatureSheet(excel::Workbook& book, const std::initializer_list<Row>& rows)
{
    excel::Worksheet n = book.Worksheets().Add(QStringLiteral("Nomenclature"));
    const char* const headers[] = {"", "CODART", "QTE", "LIBART1", "LIBART2", "CODFOURN", "PRIXACH"};
    const char* const columns = "ABCDEFG";
    // Each name marks the header cell in row 4, not the data below it: CODART is B4 and PRIXACH is
    // G4. Column A holds the marks and has an empty header, hence no name.
    for (int c = 0; c < 7; ++c) {
        n.Range(QStringLiteral("%1%2").arg(QLatin1Char(columns[c])).arg(4)).setValue(QString::fromUtf8(headers[c]));
        if (c > 0)
            book.Names().Add(QString::fromUtf8(headers[c]), n.Range(QStringLiteral("%1%2").arg(QLatin1Char(columns[c])).arg(4)));
    }
    n.Range(QStringLiteral("A2")).setValue(QStringLiteral("# : ligne toujours reprise ; cases : lignes au choix"));
    // Data starts directly under the headers in row 4, and the rows follow each other without
    // gaps.
    int r = 5;
    for (const Row& row : rows) {
        n.Range(QStringLiteral("A%1").arg(r)).setValue(QString::fromUtf8(row.mark));
        n.Range(QStringLiteral("B%1").arg(r)).setValue(QString::fromUtf8(row.code));
        const QString q = QString::fromUtf8(row.quantity);
        if (q.startsWith(QLatin1Char('=')))
            n.Range(QStringLiteral("C%1").arg(r)).setFormula(q);
        else
            n.Range(QStringLiteral("C%1").arg(r)).setValue(q.toDouble());
        n.Range(QStringLiteral("D%1").arg(r)).setValue(QString::fromUtf8(row.label1));
        n.Range(QStringLiteral("E%1").arg(r)).setValue(QString::fromUtf8(row.label2));
        n.Range(QStringLiteral("F%1").arg(r)).setValue(QString::fromUtf8(row.supplier));
        if (row.price != 0)
            n.Range(QStringLiteral("G%1").arg(r)).setValue(row.price);
        // The box's name carries its row number padded to three digits, which keeps names unique
        // within the sheet: row 14 gets CHK_014, placed at H14.
        if (row.box)
            n.OLEObjects().AddCheckBox(QStringLiteral("CHK_%1").arg(r, 3, 10, QLatin1Char('0')), false,
                                       n.Range(QStringLiteral("H%1").arg(r)));
        ++r;
    }
}

// Creates the target folder first, since a template may go into a subfolder such as GALVAEST. The
// book is closed here, so callers must finish both sheets beforehand and not use it afterwards.
QString save(excel::Workbook& book, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    book.SaveAs(path, excel::xlTemplate8);
    book.Close();
    return path;
}

}  // namespace

QStringList writeCalculationTemplates(const QString& excelFolder)
{
    // absolutePath drops any final separator, so exactly one is added whether or not the caller's
    // folder ends with one.
    const QString folder = QDir(excelFolder).absolutePath() + QLatin1Char('/');
    excel::Application app = excel::Application::create();
    QStringList written;
    {
        // A swing gate: frame tubes from the two dimensions, fittings, paint and labour; the
        // motorisation and the remote control are options the user ticks.
        excel::Workbook book = app.Workbooks().Add();
        excel::Worksheet devis = book.Worksheets().Item(1);
        quoteSheet(book, devis, QStringLiteral("Portail battant sur mesure"));
        // With the default 3000 x 1500, the frame needs 2*4500/1000 = 9 and the bars 3000/150 = 20
        // pieces of 1.5, so 30. Paint comes to 4.5 and welding to 2+3 = 5.
        nomenclatureSheet(book, {
            {"", false, "", "0", "Ossature", "", "", 0},
            {"#", false, "TUBE40X40X2", "=ROUND(2*(LARGEUR+HAUTEUR)/1000;2)", "Tube carré 40x40x2", "", "ACINORD", 4.05},
            {"#", false, "TUBE20X20X15", "=ROUND(LARGEUR/150*HAUTEUR/1000;2)", "Tube carré 20x20x1,5", " (barreaudage)", "ACINORD", 1.80},
            {"#", false, "GOND-16", "4", "Gond à sceller D16", "", "QUINCAPRO", 6.20},
            {"#", false, "SERRURE-PORT", "1", "Serrure applique portail", "", "QUINCAPRO", 41.00},
            {"#", false, "PEINT-7016", "=ROUND(LARGEUR*HAUTEUR/1000000;1)", "Laque RAL 7016", "", "PEINTOUEST", 13.90},
            {"#", false, "MO*DEB", "3", "Débit et préparation", "", "", 0},
            {"#", false, "MO*SOU", "=ROUND(2+LARGEUR/1000;1)", "Soudure et assemblage", "", "", 0},
            {"#", false, "MO*PEI", "2", "Peinture", "", "", 0},
            {"", true, "*", "1", "Motorisation portail battant 24 V", "", "QUINCAPRO", 385.00},
            {"", true, "*", "2", "Télécommande 4 canaux", "", "QUINCAPRO", 24.00},
        });
        excel::Worksheet n = book.Worksheets().Item(QStringLiteral("Nomenclature"));
        // This box belongs to no row: it sits beside the headers and its name lacks the CHK_
        // prefix of the row boxes.
        n.OLEObjects().AddCheckBox(QStringLiteral("MSK_OPTIONS"), true, n.Range(QStringLiteral("J4")));
        written << save(book, folder + QStringLiteral("PORTAIL.xlt"));
    }
    {
        // Galvanising and lacquering of a welded part, priced by the galvaniser's weight and area.
        excel::Workbook book = app.Workbooks().Add();
        excel::Worksheet devis = book.Worksheets().Item(1);
        quoteSheet(book, devis, QStringLiteral("Traitement de surface"));
        // With the default dimensions the area is 4.5 m2, giving 4.5*23.6 = 106.2 for galvanising,
        // and 9 for lacquering, which counts both faces.
        nomenclatureSheet(book, {
            {"#", false, "*", "=ROUND(LARGEUR*HAUTEUR/1000000*23.6;1)", "Galvanisation à chaud", " (au kg)", "GALVAEST", 0.95},
            {"", true, "*", "=ROUND(2*LARGEUR*HAUTEUR/1000000;2)", "Thermolaquage", " (au m2)", "GALVAEST", 14.00},
            {"#", false, "MO*DEB", "1", "Préparation des pièces", "", "", 0},
        });
        written << save(book, folder + QStringLiteral("GALVAEST/GALVA.xlt"));
    }
    // Both books are already closed by save at this point.
    app.Quit();
    return written;
}

}  // namespace demo
