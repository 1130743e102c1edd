// The demo models made through the word processor: Word 97 templates holding every bookmark the
// composition reads, the column bookmarks in the model row of the article table.
#include "settings/modelmaker.h"

#include "platform/office/office_env.h"
#include "platform/word/word.h"

#include <QDir>
#include <QFile>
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
        EXPECT_EQ(r.Tables().Item(1).Rows().Count(), 4);
    }
    const Range total = marks.Item("SMTBRUT").Range();
    ASSERT_TRUE(total.Information(wdWithInTable).toBool());
    EXPECT_EQ(total.Tables().Item(1).Rows().Count(), settings::modelTotalBookmarks().size());
    EXPECT_EQ(doc.Tables().Count(), 3);
    EXPECT_TRUE(doc.Range().Text().contains("Devis - Atelier"));
    doc.Close(wdDoNotSaveChanges);
    app.Quit();
}

}  // namespace
