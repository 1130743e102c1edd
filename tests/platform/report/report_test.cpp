// The report engine on a small database: models read or refused, the selection formula turned
// into a bound condition (accepted and refused forms), sorts, groups with their sums, and the
// printed text compared through a PDF file.
#include "platform/report/report.h"

#include "platform/db/db.h"
#include "support/pdf_text.h"
#include "support/qt_app.h"

#include <QDate>
#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests edit this text by plain replacement before reading it, so the spellings of TVENTE and
// TVENTE.CLIENT matter to them. The layout matters as well: NUM stands at x 0 on the detail line,
// which lets numbers() recognise a record by a number at the start of its printed line, while the
// totals and the count are printed after a text.
const char* const Model = R"({
  "format": "korvanex-report 1",
  "orientation": "portrait",
  "tables": ["TVENTE"],
  "formulas": [ { "name": "Titre", "text": "\"Ventes de \" + {TVENTE.SOC}" } ],
  "sections": [
    { "kind": "pageHeader", "height": 12, "objects": [
        { "kind": "text", "text": "Liste des ventes", "x": 0, "width": 80, "bold": true },
        { "kind": "special", "value": "page", "x": 150, "width": 20, "align": "right" } ] },
    { "kind": "groupHeader", "field": "TVENTE.SOC", "height": 7, "objects": [
        { "kind": "formula", "name": "Titre", "x": 0, "width": 80 } ] },
    { "kind": "detail", "height": 5, "objects": [
        { "kind": "field", "field": "TVENTE.NUM", "x": 0, "width": 20 },
        { "kind": "field", "field": "TVENTE.CLIENT", "x": 25, "width": 60 },
        { "kind": "field", "field": "TVENTE.MONTANT", "x": 90, "width": 30, "align": "right", "mask": "0.00" } ] },
    { "kind": "groupFooter", "field": "TVENTE.SOC", "height": 6, "objects": [
        { "kind": "text", "text": "Total société", "x": 25, "width": 60 },
        { "kind": "sum", "field": "TVENTE.MONTANT", "x": 90, "width": 30, "align": "right", "mask": "0.00" } ] },
    { "kind": "reportFooter", "height": 6, "objects": [
        { "kind": "text", "text": "Nombre de ventes", "x": 25, "width": 60 },
        { "kind": "count", "x": 90, "width": 30, "align": "right" } ] }
  ]
})";

// Every test gets its own folder and a freshly filled database. SetUp() builds the file, model()
// reads a report and points it at that file, printed() renders it to PDF and gives back the text,
// and numbers() reduces that text to the NUM values in printed order.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because QPrinter and its fonts need a Qt application object to exist.
        kxtest::application();
        base_ = QDir(dir_.path()).filePath(QStringLiteral("VENTES.MDB"));
        auto d = db::DBEngine::CreateDatabase(base_);
        d->Execute(QStringLiteral("CREATE TABLE TVENTE (NUM INTEGER, SOC VARCHAR(3), CLIENT VARCHAR(40), MONTANT DOUBLE, JOUR DATETIME)"));
        // The rows go in as 3, 1, 2, 4, mixed in both NUM and SOC, so an ordered result must come
        // from the report. ABC holds 1 and 4 (40 + 60.25 = 100.25), DUR holds 3 and 2 (120.5 + 9.5
        // = 130). Without a sort field, the records of a group are expected in this insertion
        // order.
        const struct {
            int num;
            const char* soc;
            const char* client;
            double montant;
            QDate jour;
        } rows[] = {{3, "DUR", "Garage Dupont", 120.5, QDate(2026, 3, 2)},   {1, "ABC", "Menuiserie Roux", 40, QDate(2026, 1, 5)},
                    {2, "DUR", "O'Brien Ltd", 9.5, QDate(2026, 2, 7)},       {4, "ABC", "Atelier Blanc", 60.25, QDate(2026, 4, 1)}};
        // The values are bound, so the apostrophe of O'Brien needs no doubling here.
        for (const auto& r : rows)
            d->Execute(QStringLiteral("INSERT INTO TVENTE (NUM, SOC, CLIENT, MONTANT, JOUR) VALUES (?, ?, ?, ?, ?)"), 0,
                       {r.num, QString::fromUtf8(r.soc), QString::fromUtf8(r.client), r.montant, r.jour});
        // The report opens the file by its path later, so this connection is ended first.
        d->Close();
    }

    // The location is set here because the JSON names only the table, not its database, and
    // fetch() throws while no database is given.
    std::unique_ptr<report::Report> model(const QByteArray& json = Model)
    {
        auto r = report::Report::fromJson(json, QStringLiteral("VENTES.RPT"));
        r->tables()[0].location = base_;
        return r;
    }

    // preparePrinter() has to run between the choice of the output file and render(), and the PDF
    // is read only once render() has returned. The file name is the same for each call, so a
    // second call in a test replaces the first output. The page count is handed out only when a
    // pointer is given.
    QString printed(report::Report& r, int* pages = nullptr)
    {
        const QString pdf = QDir(dir_.path()).filePath(QStringLiteral("sortie.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        r.preparePrinter(printer);
        const int n = r.render(printer);
        if (pages)
            *pages = n;
        return kxtest::pdfText(pdf);
    }

    // Numbers of the detail lines in the order printed.
    static QStringList numbers(const QString& text)
    {
        QStringList out;
        // MultilineOption makes ^ match at each line. "3  Garage Dupont  120.50" gives 3, while
        // "Nombre de ventes  4" gives nothing because its number is not at the start.
        static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+\\S"), QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(text); it.hasNext();)
            out << it.next().captured(1);
        return out;
    }

    QTemporaryDir dir_;
    QString base_;
};

TEST_F(ReportTest, PrintsGroupsWithTheirSumsAndTheReportCount)
{
    auto r = model();
    int pages = 0;
    const QString text = printed(*r, &pages);
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Liste des ventes"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ventes de ABC")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ventes de DUR")));
    // Groups come in their field's order, each with its own sum.
    EXPECT_EQ(numbers(text), (QStringList{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("2")}));
    // The gap between label and amount depends on the column positions, hence \s+. The mask 0.00
    // explains the two decimals: 130 is looked for as 130.00.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total société\\s+100.25"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total société\\s+130.00"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Nombre de ventes\\s+4"))));
}

TEST_F(ReportTest, SortFieldsOrderTheRecordsWithinTheirGroups)
{
    auto r = model();
    // The false asks for descending order: 60.25 before 40 gives 4, 1, and 120.5 before 9.5 gives
    // 3, 2. The group order still comes first, otherwise record 3 with the largest amount would
    // lead.
    r->addSortField(QStringLiteral("TVENTE.MONTANT"), false);
    EXPECT_EQ(numbers(printed(*r)), (QStringList{QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")}));
}

TEST_F(ReportTest, ManyRecordsGoOnSeveralPagesWithTheirNumbers)
{
    auto d = db::DBEngine::OpenDatabase(base_);
    // Adds 120 rows, NUM 10 to 129, each with an amount of 1. With the four of SetUp() that makes
    // 124 detail lines and a ZED group whose sum is 120.00. JOUR is left null.
    for (int i = 10; i < 130; ++i)
        d->Execute(QStringLiteral("INSERT INTO TVENTE (NUM, SOC, CLIENT, MONTANT) VALUES (?, 'ZED', 'Client', 1)"), 0, {i});
    d->Close();
    auto r = model();
    int pages = 0;
    const QString text = printed(*r, &pages);
    EXPECT_GE(pages, 3);
    // The page header must appear once per page, whatever the exact number of pages. The count of
    // 124 below then shows that page breaks neither drop nor repeat a line.
    EXPECT_EQ(int(text.count(QStringLiteral("Liste des ventes"))), pages);
    EXPECT_EQ(numbers(text).size(), 124);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total société\\s+120.00"))));
}

// The selection formula: accepted forms become a condition with bound values and checked names.
TEST_F(ReportTest, SelectionFormulasBecomeBoundConditions)
{
    // The columns a formula may name. The condition uses the spelling of this list, so
    // {tvente.num} becomes [NUM].
    const QStringList fields = {QStringLiteral("NUM"), QStringLiteral("SOC"), QStringLiteral("CLIENT"), QStringLiteral("MONTANT"),
                                QStringLiteral("JOUR")};
    // Third case: 60.25 >= 60.25 keeps record 4, 120.5 keeps 3 and the client name keeps 2; the
    // ABC group prints first, hence 4, 3, 2. The doubled quote in 'O''Brien Ltd' is one quote in
    // the bound value. In the date case #2/7/2026# is month first, 7 February, so records 1 and 2
    // remain; read as 2 July it would keep all four.
    const struct {
        const char* formula;
        const char* sql;
        QVariantList params;
        QStringList numbers;   // what the report then prints
    } cases[] = {
        {"{TVENTE.NUM}= 3", "[NUM] = ?", {qint64(3)}, {"3"}},
        {"{tvente.num} <> 3 and {TVENTE.SOC} = \"DUR\"", "[NUM] <> ? AND [SOC] = ?", {qint64(3), QStringLiteral("DUR")}, {"2"}},
        {"{TVENTE.CLIENT} = 'O''Brien Ltd' or {TVENTE.MONTANT} >= 60.25",
         "[CLIENT] = ? OR [MONTANT] >= ?",
         {QStringLiteral("O'Brien Ltd"), 60.25},
         {"4", "3", "2"}},
        {"({TVENTE.NUM} < 2 OR {TVENTE.NUM} > 3) AND {TVENTE.MONTANT} > 0",
         "([NUM] < ? OR [NUM] > ?) AND [MONTANT] > ?",
         {qint64(2), qint64(3), qint64(0)},
         {"1", "4"}},
        {"{TVENTE.JOUR} <= #2/7/2026#", "[JOUR] <= ?", {QDate(2026, 2, 7)}, {"1", "2"}},
        // A text that looks like SQL stays a value.
        {"{TVENTE.CLIENT} = \"x' or 1=1 --\"", "[CLIENT] = ?", {QStringLiteral("x' or 1=1 --")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        // The conversion is checked alone first, then through a whole print, so a failure shows
        // whether the condition or its use is wrong.
        const report::Where w = report::selectionToWhere(QString::fromUtf8(c.formula), QStringLiteral("TVENTE"), fields);
        EXPECT_EQ(w.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(w.params, c.params);
        // A new report for each case keeps the previous formula from acting on this one.
        auto r = model();
        r->setRecordSelectionFormula(QString::fromUtf8(c.formula));
        QStringList expected;
        for (const auto& n : c.numbers)
            expected << n;
        EXPECT_EQ(numbers(printed(*r)), expected);
    }
}

// Anything else is refused with a message and never reaches the database.
TEST_F(ReportTest, OtherSelectionFormsAreRefused)
{
    // "{TVENTE.NUM} = 3 and" and "3 = {TVENTE.NUM}" share a message because whatever follows an
    // "and" is a new comparison, which must again start with a field. The date case has no valid
    // reading in either order, as there is no month 31.
    const struct {
        const char* formula;
        const char* why;   // part of the message
    } cases[] = {
        {"{TVENTE.NUM} = 3; DROP TABLE TVENTE", "caractère inattendu"},
        {"{TVENTE.NUM} = 3 DROP", "texte en trop"},
        {"{TVENTE.NUMX} = 3", "le champ NUMX n'existe pas"},
        {"{AUTRE.NUM} = 3", "la table AUTRE n'est pas celle"},
        {"{TVENTE.NUM} = {TVENTE.MONTANT}", "une valeur est attendue"},
        {"{TVENTE.NUM} LIKE 3", "opérateur de comparaison attendu"},
        {"3 = {TVENTE.NUM}", "commence par un champ"},
        {"({TVENTE.NUM} = 3", "parenthèse non fermée"},
        {"{TVENTE.CLIENT} = \"Dupont", "guillemet non fermé"},
        {"{TVENTE.NUM} = 3 and", "commence par un champ"},
        {"{TVENTE.JOUR} = #31/31/2026#", "date illisible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        auto r = model();
        // Both calls stand in the try, so the test does not fix which of them refuses the formula.
        // ADD_FAILURE, unlike FAIL, lets the remaining cases run.
        try {
            r->setRecordSelectionFormula(QString::fromUtf8(c.formula));
            r->fetch();
            ADD_FAILURE() << "accepted";
        } catch (const report::Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("refusée"))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.why))) << e.description().toStdString();
        }
    }
    // The table is still whole.
    auto r = model();
    // No formula is set on this report, so it counts the whole table: the four rows of SetUp().
    r->fetch();
    EXPECT_EQ(r->recordCount(), 4);
}

TEST_F(ReportTest, ModelsThatCannotBeReadAreToldByName)
{
    // Each model is valid up to the point it tests: not JSON, then a wrong format, no table, an
    // unknown section, an unknown object, and last a formula whose text opens a quote and never
    // closes it.
    const struct {
        QByteArray json;
        const char* message;
    } cases[] = {
        {"not a report", "n'est pas une description d'état lisible"},
        {R"({"format": "autre", "tables": ["TVENTE"]})", "n'est pas une description d'état de ce programme"},
        {R"({"format": "korvanex-report 1"})", "ne nomme aucune table"},
        {R"({"format": "korvanex-report 1", "tables": ["TVENTE"], "sections": [{"kind": "entete"}]})", "section de genre inconnu"},
        {R"({"format": "korvanex-report 1", "tables": ["TVENTE"], "sections": [{"kind": "detail", "objects": [{"kind": "image"}]}]})",
         "objet de genre inconnu"},
        {R"({"format": "korvanex-report 1", "tables": ["TVENTE"], "formulas": [{"name": "F", "text": "\"a"}]})", "guillemet non fermé"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            report::Report::fromJson(c.json, QStringLiteral("IMPRENTA9.RPT"));
            ADD_FAILURE() << "read";
        } catch (const report::Error& e) {
            // The message about the unclosed quote is allowed to come without the report's name;
            // the others must carry it.
            EXPECT_TRUE(e.description().contains(QStringLiteral("IMPRENTA9.RPT")) || QByteArray(c.message).contains("guillemet"))
                << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.message))) << e.description().toStdString();
        }
    }
    EXPECT_THROW(report::Report::open(QDir(dir_.path()).filePath(QStringLiteral("ABSENT.RPT"))), report::Error);
}

TEST_F(ReportTest, NamesOfTheModelAreCheckedAgainstTheTable)
{
    QByteArray json = Model;
    // The result is still a well-formed model, so model() reads it without an error. The unknown
    // column can only be noticed in fetch(), once the table's real columns are at hand.
    json.replace("TVENTE.CLIENT", "TVENTE.NOM");
    auto r = model(json);
    try {
        r->fetch();
        ADD_FAILURE() << "read";
    } catch (const report::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("TVENTE.NOM"))) << e.description().toStdString();
    }
    // A table without a database, or a database that is not there.
    auto none = report::Report::fromJson(Model, QStringLiteral("VENTES.RPT"));
    // This report was read without going through model(), so its location is still empty.
    EXPECT_THROW(none->fetch(), report::Error);
    none->tables()[0].location = QDir(dir_.path()).filePath(QStringLiteral("ABSENTE.MDB"));
    EXPECT_THROW(none->fetch(), report::Error);
}

}  // namespace

namespace {

// A table given as a statement: the report reads the statement's rows under the table's name, in
// its own connection, though the file holds no table or query of that name.
TEST_F(ReportTest, ATableGivenAsAStatementIsReadInPlace)
{
    QByteArray json(Model);
    // Renames the table and every field reference together, so the model stays consistent while
    // the file still holds only TVENTE.
    json.replace("TVENTE", "RVENTE");
    auto r = report::Report::fromJson(json, QStringLiteral("VENTES.RPT"));
    r->tables()[0].location = base_;
    // The statement brings its own condition, sort and final semicolon, and the report must cope
    // with all three. It yields rows 2 and 3; the formula set further down then narrows these to
    // row 3.
    r->tables()[0].statement = QStringLiteral("select * from TVENTE where SOC = 'DUR' order by NUM;");
    r->fetch();
    EXPECT_EQ(r->recordCount(), 2);
    EXPECT_TRUE(r->fieldNames(0).contains(QStringLiteral("CLIENT")));
    r->setRecordSelectionFormula(QStringLiteral("{RVENTE.NUM}= 3"));
    EXPECT_EQ(numbers(printed(*r)), QStringList{QStringLiteral("3")});
    // Without its statement the name is nothing in the file.
    r->tables()[0].statement.clear();
    // The location is still right, so the failure comes from the name RVENTE alone.
    EXPECT_THROW(r->fetch(), report::Error);
}

}  // namespace
