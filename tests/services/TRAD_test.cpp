// Translation of messages and windows over a small translation table (TMP_TRAD of a work
// database, indexed on its 20-character abbreviation).
#include "services/TRAD.h"

#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "data/databases.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/windows.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using services::TRAD;

// Each test gets its own work database in a temporary folder, holding nine French texts with their
// translations. TRAD and Traduit_Form take the open table, the language and the font from the
// shared state behind services::traduction(), so the fixture fills that state before a test and
// resets it afterwards; otherwise one test's language or font would carry over into the next.
class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        services::resetTraduction();
        database_ = data::createWorkDatabase(QDir(dir_.path()).filePath(QStringLiteral("BDLOC.MDB")));
        const QList<QPair<QString, QString>> rows = {
            {QStringLiteral("Bonjour"), QStringLiteral("Hello")},
            {QStringLiteral("&Devis"), QStringLiteral("&Quotes")},
            {QStringLiteral("Fiche client"), QStringLiteral("Customer card")},
            {QStringLiteral("Etablissement des offres de prix"), QStringLiteral("Price offers")},
            {QStringLiteral("Etablissement des offres de service"), QStringLiteral("Service offers")},
            {QStringLiteral("Société"), QStringLiteral("Company")},
            {QStringLiteral("Cadre"), QStringLiteral("Frame")},
            {QStringLiteral("Code"), QStringLiteral("Code EN")},
            {QStringLiteral("Case"), QStringLiteral("Check")},
        };
        auto rs = database_->OpenRecordset(QStringLiteral("TMP_TRAD"), db::dbOpenTable);
        for (const auto& [french, english] : rows) {
            rs->AddNew();
            // The key keeps only the first 20 characters, while T_VALEUR holds the whole text.
            // Both "Etablissement des offres de ..." rows therefore get the key "Etablissement des
            // of", and only T_VALEUR tells them apart.
            rs->setValue(QStringLiteral("T_ABREGE"), french.left(20));
            rs->setValue(QStringLiteral("T_VALEUR"), french);
            rs->setValue(QStringLiteral("T_TRAD"), english);
            rs->Update();
        }
        rs->Close();
        // Two rows share a key, so this index has to accept duplicates; a unique one could not
        // hold both.
        db::Index index = db::TableDef::CreateIndex(QStringLiteral("NTX_ABREGE"));
        index.Fields << QStringLiteral("T_ABREGE");
        database_->TableDefs()[QStringLiteral("TMP_TRAD")].AppendIndex(index);
        auto& t = services::traduction();
        // Opened only once the rows and the index exist, since the next line selects that index by
        // name. This recordset stays open for the whole test.
        t.RS_Trad = database_->OpenRecordset(QStringLiteral("TMP_TRAD"), db::dbOpenTable);
        t.RS_Trad->setIndex(QStringLiteral("NTX_ABREGE"));
        // A language other than 0 turns the lookup on; the test without a language sets it back to
        // 0.
        t.Gl_Langue = 2;
    }
    // Runs before the members below are destroyed, so the shared state is reset while the database
    // and its folder still exist.
    void TearDown() override { services::resetTraduction(); }

    // Members are destroyed in reverse order: the database handle goes first, then the folder with
    // the file. Keep dir_ declared before database_.
    QTemporaryDir dir_;
    db::DatabasePtr database_;
};

TEST_F(TranslationTest, FindsTheTranslationAndKeepsTheBlanksAround)
{
    kxtest::ScriptedDialogs boxes;
    EXPECT_EQ(TRAD(QStringLiteral("Bonjour")), QStringLiteral("Hello"));
    // The blanks are set aside for the lookup and put back as they were: two before and one after
    // "Hello".
    EXPECT_EQ(TRAD(QStringLiteral("  Bonjour ")), QStringLiteral("  Hello "));
    EXPECT_EQ(TRAD(QStringLiteral("&Devis         ")), QStringLiteral("&Quotes         "));
    // Case does not matter; the translation comes back as stored.
    EXPECT_EQ(TRAD(QStringLiteral("FICHE CLIENT")), QStringLiteral("Customer card"));
    // The accented capitals must match "Société" too, so a comparison folding only ASCII letters
    // would fail here.
    EXPECT_EQ(TRAD(QStringLiteral("SOCIÉTÉ")), QStringLiteral("Company"));
    EXPECT_EQ(TRAD(QStringLiteral("Bonjour"), false), QStringLiteral("Hello"));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(TranslationTest, TextsSharingTheirFirstTwentyCharactersAreToldApart)
{
    kxtest::ScriptedDialogs boxes;
    EXPECT_EQ(TRAD(QStringLiteral("Etablissement des offres de prix")), QStringLiteral("Price offers"));
    EXPECT_EQ(TRAD(QStringLiteral("Etablissement des offres de service")), QStringLiteral("Service offers"));
    // Has the same 20-character key as two rows but equals neither in full, so the French text
    // comes back rather than a neighbour's translation.
    EXPECT_EQ(TRAD(QStringLiteral("Etablissement des offres de travaux")), QStringLiteral("Etablissement des offres de travaux"));
}

TEST_F(TranslationTest, TextsWithoutTranslationComeBackUnchanged)
{
    kxtest::ScriptedDialogs boxes;
    // The trailing blank survives even when no row matches.
    EXPECT_EQ(TRAD(QStringLiteral("Inconnu ")), QStringLiteral("Inconnu "));
    EXPECT_EQ(TRAD(QString()), QString());
    EXPECT_EQ(TRAD(QStringLiteral("   ")), QStringLiteral("   "));
    EXPECT_EQ(TRAD(QStringLiteral("Bonjour\t")), QStringLiteral("Bonjour\t"));  // a tab belongs to the text
    EXPECT_EQ(TRAD(QStringLiteral("Zzz")), QStringLiteral("Zzz"));              // past the table's end
    EXPECT_EQ(TRAD(QStringLiteral("A")), QStringLiteral("A"));                  // before its first row
}

TEST_F(TranslationTest, WithoutLanguageNothingChanges)
{
    kxtest::ScriptedDialogs boxes;
    services::traduction().Gl_Langue = 0;
    // A font is set on purpose: with language 0 it must be ignored just as the texts are.
    services::traduction().Gl_Font = QStringLiteral("Liberation Serif");
    EXPECT_EQ(TRAD(QStringLiteral("Bonjour")), QStringLiteral("Bonjour"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fiche client"));
    auto* label = new QLabel(QStringLiteral("Bonjour"), &window);
    // Read before the call and compared afterwards, because the default family depends on the
    // platform.
    const QString family = label->font().family();
    services::Traduit_Form(&window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Fiche client"));
    EXPECT_EQ(label->text(), QStringLiteral("Bonjour"));
    EXPECT_EQ(label->font().family(), family);
}

TEST_F(TranslationTest, ATableThatIsNotReadyShowsOneMessagePerText)
{
    kxtest::ScriptedDialogs boxes;
    // The language stays at 2, so TRAD still tries to translate but has no table to search. It
    // shows the message and hands the text back.
    services::traduction().RS_Trad.reset();
    boxes.expectMsgBox(QStringLiteral("Proc. TRAD : La table des traductions n'est pas ouverte.")).withTitle(QStringLiteral("KORVANEX"));
    EXPECT_EQ(TRAD(QStringLiteral("Bonjour")), QStringLiteral("Bonjour"));
}

TEST_F(TranslationTest, TranslatesAWindowItsControlsAndMenus)
{
    kxtest::ScriptedDialogs boxes;
    services::traduction().Gl_Font = QStringLiteral("Liberation Serif");
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Fiche client"));
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Devis         "));
    QAction* separator = menu->addSeparator();
    // No row holds "-", so the separator's text must come through unchanged and without a message.
    separator->setText(QStringLiteral("-"));
    QAction* item = menu->addAction(QStringLiteral("Bonjour"));
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    auto* button = new QPushButton(QStringLiteral("Société"), central);
    button->setToolTip(QStringLiteral("Fiche client"));
    // The tag is translated like the caption, as the check for "Code EN" below shows.
    ui::setTag(button, QStringLiteral("Code"));
    auto* check = new QCheckBox(QStringLiteral("Case"), central);
    check->setToolTip(QStringLiteral("Fiche client"));
    auto* frame = new QGroupBox(QStringLiteral("Cadre"), central);
    auto* grid = new QTableView(central);
    auto* model = new QStandardItemModel(0, 2, grid);
    model->setHorizontalHeaderLabels({QStringLiteral("Code"), QString()});
    grid->setModel(model);
    // A bound grid keeps its headers itself; a list combo's tip and rows are not translated.
    auto* bound = new ui::BoundGrid(central, QStringLiteral("SPR_LISTE"));
    // The third column gets no header text, to check that an empty header stays empty.
    bound->setMaxCols(3);
    bound->setColHeaderText(1, QStringLiteral("Société"));
    bound->setColHeaderText(2, QStringLiteral("  Code "));
    bound->setToolTip(QStringLiteral("Fiche client"));
    auto* combo = new ui::BoundListCombo(central, QStringLiteral("CMB_SOC"));
    // The tab splits the row into columns. "Code" has a translation in the table, so finding it
    // unchanged afterwards proves that rows are skipped.
    combo->AddItem(QStringLiteral("Code\tSociété"));
    combo->setToolTip(QStringLiteral("Fiche client"));

    services::Traduit_Form(&window);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Customer card"));
    EXPECT_EQ(menu->title(), QStringLiteral("&Quotes         "));
    EXPECT_EQ(separator->text(), QStringLiteral("-"));
    EXPECT_EQ(item->text(), QStringLiteral("Hello"));
    EXPECT_EQ(button->text(), QStringLiteral("Company"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Customer card"));
    EXPECT_EQ(ui::tag(button), QStringLiteral("Code EN"));
    EXPECT_EQ(check->text(), QStringLiteral("Check"));
    EXPECT_EQ(check->toolTip(), QStringLiteral("Fiche client"));  // a check box's tip stays
    EXPECT_EQ(frame->title(), QStringLiteral("Frame"));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Code EN"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QString());
    // QFont::family() gives the family asked for, so this holds even where that font is not
    // installed.
    EXPECT_EQ(button->font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(bound->ColHeaderText(1), QStringLiteral("Company"));
    EXPECT_EQ(bound->ColHeaderText(2), QStringLiteral("  Code EN "));
    EXPECT_EQ(bound->ColHeaderText(3), QString());
    // The grid counts columns from 1 and its model from 0, so section 0 is column 1.
    EXPECT_EQ(bound->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Company"));
    EXPECT_EQ(bound->toolTip(), QStringLiteral("Customer card"));
    EXPECT_EQ(combo->toolTip(), QStringLiteral("Fiche client"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Code"));
    // The font reaches the combo even though its tip and rows keep their French text.
    EXPECT_EQ(combo->font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_TRUE(boxes.recorded().empty());
}

}  // namespace
