// The report models shipped with the demo suite read the tables their printing windows give
// them: the issued quotes of the work table TMP_RENTA and the visits of the query RImpVis of the
// commercial database, whole or for one visit.
#include "demo/demo_suite.h"

#include "data/databases.h"
#include "data/names.h"
#include "platform/db/db.h"
#include "platform/report/report.h"
#include "support/pdf_text.h"
#include "support/qt_app.h"

#include <QDate>
#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The root of the source tree comes from the environment variable. When it is unset, the path
// resolves against the working directory.
QString modelPath(const QString& name)
{
    return QDir(qEnvironmentVariable("KORVANEX_SOURCE_DIR")).filePath(QStringLiteral("tools/demo/reports/") + name);
}

// Checks are made on the text extracted from the finished PDF, that is on what reached the page.
// When pages is not null it receives the value render returns.
QString print(report::Report& r, const QString& pdf, int* pages = nullptr)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    r.preparePrinter(printer);
    const int n = r.render(printer);
    if (pages)
        *pages = n;
    return kxtest::pdfText(pdf);
}

TEST(ReportModels, IssuedQuotesByCompanyAndBySalesman)
{
    kxtest::application();
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).filePath(QStringLiteral("BDLOC.MDB"));
    auto work = data::createWorkDatabase(base);
    // The two groupings cut these rows differently. By SOC, DUR gives 1250.5 + 800 = 2050.50 and
    // CAR 99.50; by CAL, JD gives 1250.5 + 99.5 = 1350.00 and ML 800.00. A change to a row must be
    // carried into the totals below.
    const struct {
        const char* soc;
        int dossier;
        double amount;
        const char* cal;
    } rows[] = {{"DUR", 42, 1250.5, "JD"}, {"DUR", 43, 800, "ML"}, {"CAR", 7, 99.5, "JD"}};
    for (const auto& r : rows)
        work->Execute(QStringLiteral("INSERT INTO TMP_RENTA (SOC, NUMDOSS, NUMDEV, DATDEV, MONTANT, CLIENT, TYPE, CAL, RESUME) "
                                     "VALUES (?, ?, 0, ?, ?, 'DUPONT', 'POR', ?, 'Portail coulissant')"),
                      0, {QString::fromLatin1(r.soc), r.dossier, QDate(2026, 11, 3), r.amount, QString::fromLatin1(r.cal)});
    // The rows are written and the base closed before a report is pointed at its file.
    work->Close();
    const struct {
        const char* model;
        const char* title;
        const char* group;
        QStringList totals;
    } cases[] = {
        {"IMPRENTA.rpt", "Devis émis et affaires", "Total société", {"99.50", "2 050.50"}},
        {"IMPRENTA2.rpt", "Devis émis par commercial", "Total commercial", {"1 350.00", "800.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        auto r = report::Report::open(modelPath(QString::fromLatin1(c.model)));
        // Only numbers that carry a mask get two decimals. Anything else passes as plain text, and
        // a date with time loses its time.
        r->setFormatter([](const QVariant& v, const QString& mask) {
            // The program's blank between digit groups, enough for these amounts.
            if (mask.isEmpty() || (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int))
                return v.typeId() == QMetaType::QDateTime ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
            QString s = QString::number(v.toDouble(), 'f', 2);
            // Six characters are the last three digits, the point and the decimals: 1250.50
            // becomes 1 250.50, while 800.00 is left as it is.
            if (s.size() > 6)
                s.insert(s.size() - 6, QLatin1Char(' '));
            return s;
        });
        // The temporary base takes the place of the location held in the model.
        r->tables()[0].location = base;
        int pages = 0;
        // Both models print to the same file name, so the text is taken before the next pass
        // writes over it.
        const QString text = print(*r, QDir(dir.path()).filePath(QStringLiteral("renta.pdf")), &pages);
        EXPECT_EQ(pages, 1);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << text.toStdString();
        // The rows hold two companies and two salesmen, hence two group totals with either model.
        EXPECT_EQ(int(text.count(QString::fromUtf8(c.group))), 2);
        // A whole number stands between the label and the amount. The amount is escaped so that
        // its point matches only a point.
        for (const QString& total : c.totals)
            EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(c.group) + QStringLiteral("\\s+\\d+\\s+") +
                                                         QRegularExpression::escape(total))))
                << total.toStdString() << "\n" << text.toStdString();
        // The grand total does not depend on the grouping: three quotes, 1250.5 + 800 + 99.5.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total général\\s+3\\s+2 150.00"))));
        EXPECT_TRUE(text.contains(QStringLiteral("03/11/2026")));
        // Extracted text may space the pieces of a line differently, so several spacings are
        // accepted.
        EXPECT_TRUE(text.contains(QStringLiteral("Page 1 / 1")) || text.contains(QStringLiteral("Page 1/ 1")) ||
                    text.contains(QRegularExpression(QStringLiteral("Page\\s*1\\s*/\\s*1"))));
    }
}

// The expected figures are read from the generated database, so the test follows the demo data
// when it changes.
TEST(ReportModels, VisitsOfTheCommercialDatabaseWholeOrOne)
{
    kxtest::application();
    QTemporaryDir dir;
    const demo::SuiteLayout layout = demo::writeDemoSuite(dir.filePath(QStringLiteral("suite")));
    const QString commercial = layout.databaseFile(2);
    auto com = db::DBEngine::OpenDatabase(commercial);
    // The left join keeps visits whose client code has no match, so they count too.
    com->CreateQueryDef(QLatin1String(data::RImpVis::Query),
                        QStringLiteral("Select * from TVIS left join TCLI on TVIS.TVIS_CODCLI = TCLI.TCLI_CODE ;"));
    auto visits = com->OpenRecordset(QStringLiteral("select TVIS_NumLig, TCLI_RS from TVIS left join TCLI on TVIS.TVIS_CODCLI = "
                                                    "TCLI.TCLI_CODE order by TVIS_NumLig"),
                                     db::dbOpenSnapshot);
    // Without a first row there would be nothing to read below, so the test stops here.
    ASSERT_FALSE(visits->Eof());
    const int first = visits->value(0).toInt();
    const QString firstName = visits->value(1).toString();
    const int count = visits->RecordCount();
    com->Close();

    auto r = report::Report::open(modelPath(QStringLiteral("IMPVISIT.rpt")));
    r->tables()[0].location = commercial;
    QString text = print(*r, QDir(dir.path()).filePath(QStringLiteral("visites.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Suivi des visites"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Nombre de visites\\s+%1").arg(count))));

    // The model is opened afresh, so nothing set or read in the full printing carries over.
    r = report::Report::open(modelPath(QStringLiteral("IMPVISIT.rpt")));
    r->tables()[0].location = commercial;
    // The formula names the field through the query, and keeps the single visit read first above.
    r->setRecordSelectionFormula(QStringLiteral("{RImpVis.TVIS_NumLig}= %1").arg(first));
    text = print(*r, QDir(dir.path()).filePath(QStringLiteral("visite.pdf")));
    // The word boundary keeps a count such as 10 or 12 from passing for 1.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Nombre de visites\\s+1\\b")))) << text.toStdString();
    // Only the first twenty characters are compared, so a longer name cut or wrapped after them
    // still passes.
    EXPECT_TRUE(text.contains(firstName.left(20)));
}

}  // namespace
