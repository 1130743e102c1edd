// The demo models made through the word processor: Word 97 templates holding every bookmark the
// composition reads, the column bookmarks in the model row of the article table.
#include "settings/modelmaker.h"

#include "platform/office/office_env.h"
#include "platform/word/word.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace word;

static auto* const officeEnv = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

namespace {

QByteArray magic(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(4).toHex() : QByteArray();
}

TEST(ModelMaker, WritesTheEmptyModelAndOneModelPerTypeWithTheirBookmarks)
{
    QTemporaryDir dir;
    const QStringList written =
        settings::writeQuoteModels(dir.path(), {{"ABC", "Atelier"}, {"A/B", "Refusé"}, {"XYZ", "Chantier"}});
    const QDir d(dir.path());
    EXPECT_EQ(written, (QStringList{d.filePath("VIDE.DOT"), d.filePath("ABC.DOT"), d.filePath("XYZ.DOT")}));
    for (const QString& path : written)
        EXPECT_EQ(magic(path), QByteArray("d0cf11e0")) << path.toStdString();   // Word 97 binary
    EXPECT_TRUE(d.entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());

    auto app = Application::create();
    auto doc = app.Documents().Open(d.filePath("ABC.DOT"), true);
    auto marks = doc.Bookmarks();
    for (const QString& name : settings::modelHeaderBookmarks() + settings::modelTotalBookmarks() +
                                   QStringList{"NUMDEV_P2", "DATDEV_P2"})
        EXPECT_TRUE(marks.Exists(name)) << name.toStdString();

    // Every column bookmark sits in the first row of the article table, in its own column.
    const auto columns = settings::modelColumns();
    for (int c = 1; c <= columns.size(); ++c) {
        const Range r = marks.Item(columns[c - 1].first).Range();
        ASSERT_TRUE(r.Information(wdWithInTable).toBool()) << columns[c - 1].first.toStdString();
        const Cell cell = r.Cells().Item(1);
        EXPECT_EQ(cell.ColumnIndex(), c);
        EXPECT_EQ(cell.RowIndex(), 1);
        EXPECT_EQ(r.Tables().Item(1).Rows().Count(), 2) << "the model row and the row of the first line";
    }
    const Range total = marks.Item("SMTBRUT").Range();
    ASSERT_TRUE(total.Information(wdWithInTable).toBool());
    EXPECT_EQ(total.Tables().Item(1).Rows().Count(), settings::modelTotalBookmarks().size());
    EXPECT_EQ(doc.Tables().Count(), 3);
    EXPECT_TRUE(doc.Range().Text().contains("Devis - Atelier"));
    doc.Close(wdDoNotSaveChanges);
    app.Quit();
}

// The text of one page of a PDF, as pdftotext reads it.
QString pageText(const QString& pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                                          QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A quote made from a model prints as a real one: the designation column is the wide one, so that
// neither the column titles nor an article code wrap; the header of the following pages shows on
// those pages only; the first line goes into the row right under the model row.
TEST(ModelMaker, AQuoteFromTheModelPrintsLikeARealOne)
{
    QTemporaryDir dir;
    settings::writeQuoteModels(dir.path(), {{"ABC", "Atelier"}});
    auto app = Application::create();
    auto doc = app.Documents().Add(QDir(dir.path()).filePath("ABC.DOT"));
    EXPECT_TRUE(doc.PageSetup().DifferentFirstPageHeaderFooter());
    doc.Bookmarks()("NUMDEV").Range().setText("NUM-PAGE-UN");
    doc.Bookmarks()("NUMDEV_P2").Range().setText("NUM-PAGES-SUIVANTES");

    Table articles = doc.Bookmarks()("CODART").Range().Tables().Item(1);
    const auto columns = settings::modelColumns();
    double widest = 0;
    int widestColumn = 0;
    for (int c = 1; c <= columns.size(); ++c)
        if (articles.Columns().Item(c).Width() > widest) {
            widest = articles.Columns().Item(c).Width();
            widestColumn = c;
        }
    EXPECT_EQ(columns.value(widestColumn - 1).first, QStringLiteral("LIBART"));
    EXPECT_GT(widest, 140);
    EXPECT_GE(articles.Columns().Item(1).Width(), 60) << "an article code holds on one line";

    // The first line, then enough lines to reach a second page.
    articles.Cell(2, 1).Range().setText("THERMO-M2");
    articles.Cell(2, 2).Range().setText("Thermostat d'ambiance programmable");
    articles.Cell(2, 8).Range().setText("12 345,67");
    for (int i = 0; i < 70; ++i)
        articles.Rows().Add();
    ASSERT_GE(doc.pageCount(), 2);
    const QString pdf = QDir(dir.path()).filePath("devis.pdf");
    doc.ExportAsFixedFormat(pdf);
    const QString first = pageText(pdf, 1), second = pageText(pdf, 2);
    for (const char* whole : {"Désignation", "Montant HT", "P.U. brut", "THERMO-M2", "12 345,67", "NUM-PAGE-UN"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(whole))) << whole << " is not whole on page 1:\n" << first.toStdString();
    EXPECT_FALSE(first.contains("NUM-PAGES-SUIVANTES")) << "the following pages' header prints on page 1";
    EXPECT_EQ(first.count(QString::fromUtf8("Devis n°")), 1) << "page 1 shows the quote number once:\n" << first.toStdString();
    EXPECT_TRUE(second.contains("NUM-PAGES-SUIVANTES")) << second.toStdString();
    doc.Close(wdDoNotSaveChanges);
    app.Quit();
}

}  // namespace
