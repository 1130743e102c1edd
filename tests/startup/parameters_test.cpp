// Parameters and kept recordsets: the parameter record with its version check, the article
// labels, the commercial tables and the salesman check, the routings, and the start-up loaders.
#include "startup/parameters.h"

#include "app/APPLIDEV.h"
#include "startup/databases.h"
#include "startup/loaders.h"
#include "startup/paths.h"
#include "startup/suite.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using app::applidev;

// Common ground of these tests. The order is fixed: create() writes the databases, the test then
// alters their content, and start() opens them for the program. Rows changed after start() could
// miss what the start-up has already read.
class ParametersTest : public ::testing::Test {
protected:
    // The numbers choose which applications have a database; the tests use 1 for stock, 2 for
    // commercial and 4 for quotes. Leaving one out is how a test plays a partial installation.
    void create(const QList<int>& applis = {1, 2, 3, 4, 5}) { suite.createApplications(applis); }
    // Sets the globals that the start-up works from, then settles the paths before the databases
    // are opened from them.
    void start()
    {
        app::applidev().Num_Appli = 4;
        app::applidev().Tab_Applis = {4, 2, 5, 1, 3, 0};
        startup::Init_Path();
        startup::Ouverture_Bases();
    }
    // Opens the quote database through a handle of its own, which is released on return and so
    // before start() opens the same file.
    void setParameters(const QVariantMap& values)
    {
        auto quote = suite.openAppli(4);
        kxtest::TestSuite::setFirstRow(*quote, QStringLiteral("TPAR"), values);
    }
    kxtest::TestSuite suite;
};

// ----- The parameter record --------------------------------------------------------------------

struct VersionCase {
    const char* name;
    QVariant stored;
    bool ends;
};

class VersionCheck : public ParametersTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheck, ComparesTheStampAsText)
{
    create({4});
    // The stamp is written before start(), so the program meets it as it would in an existing
    // database.
    setParameters({{QStringLiteral("TPAR_Ver"), GetParam().stored}});
    kxtest::ScriptedDialogs boxes;
    start();
    if (GetParam().ends) {
        boxes.expectMsgBox(QStringLiteral("Ce programme est en version 9.5 et la base de données en version ")
                           + GetParam().stored.toString());
        // The end of the program arrives as an exception, which lets the test observe it and carry
        // on.
        EXPECT_THROW(startup::Lit_Parametres(), ui::ProgramEnded);
    } else {
        startup::Lit_Parametres();
        // The VAT rate shows that the reading went on past the version check.
        EXPECT_DOUBLE_EQ(app::applidev().Gl_TvaDef, 20.0);
        EXPECT_TRUE(boxes.recorded().empty());
    }
}

// The stamps are compared as text: 9.50 equals 9.5 as a number but differs as a string, so it ends
// the program just like 9.4. A Null stamp is let through without a message.
INSTANTIATE_TEST_SUITE_P(Cases, VersionCheck,
                         ::testing::Values(VersionCase{"Older", QStringLiteral("9.4"), true},
                                           VersionCase{"TrailingZero", QStringLiteral("9.50"), true},
                                           VersionCase{"Same", QStringLiteral("9.5"), false},
                                           VersionCase{"WithoutValue", QVariant(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParametersTest, AnEmptyParameterTableGetsItsRecordAndOpensTheHelp)
{
    create({4});
    {
        auto quote = suite.openAppli(4);
        kxtest::TestSuite::clearTable(*quote, QStringLiteral("TPAR"));
    }
    kxtest::application();
    // The help is requested by an F1 key press, so a field with the focus is needed to receive it.
    QLineEdit field;
    field.show();
    field.activateWindow();
    field.setFocus();
    int f1 = 0;
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        // Counts the F1 presses and returns false, so the field still gets the event.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1)
                ++*count;
            return false;
        }
    } counter(&f1);
    field.installEventFilter(&counter);

    kxtest::ScriptedDialogs boxes;
    start();
    // A new record holds no VAT rate: reported by number, and the reading goes on.
    boxes.expectMsgBox(QStringLiteral("94: Utilisation incorrecte de Null"));
    startup::Lit_Parametres();
    {
        // The database is opened again to see that the new record is really in the table, and that
        // there is exactly one.
        auto quote = suite.openAppli(4);
        EXPECT_EQ(kxtest::TestSuite::rowCount(*quote, QStringLiteral("TPAR")), 1);
    }
    // The Null rate leaves 0. The test on the next line reads a parameter as well, so one bad
    // value does not leave the globals unset.
    EXPECT_DOUBLE_EQ(app::applidev().Gl_TvaDef, 0.0);
    EXPECT_FALSE(app::applidev().Gl_WordRapide);
    // The key press may still be waiting in the event queue, so the queue is run before counting.
    kxtest::processEvents();
    EXPECT_EQ(f1, 1);
}

struct ExcelFolderCase {
    const char* name;
    QString stored;
    QString kept;
};

class ExcelFolder : public ParametersTest, public ::testing::WithParamInterface<ExcelFolderCase> {};

// File names are appended to this folder, so what matters is whether the kept text ends in a
// separator.
TEST_P(ExcelFolder, EndsWithItsSeparator)
{
    create({4});
    setParameters({{QStringLiteral("TPAR_PATH_EXCEL"), GetParam().stored}});
    kxtest::ScriptedDialogs boxes;
    start();
    startup::Lit_Parametres();
    EXPECT_EQ(app::applidev().Gl_PathExcel, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExcelFolder,
                         ::testing::Values(ExcelFolderCase{"Folder", "D:\\XLS", "D:\\XLS\\"},
                                           ExcelFolderCase{"Drive", "D:", "D:"},
                                           ExcelFolderCase{"WithSeparator", "D:\\XLS\\", "D:\\XLS\\"},
                                           ExcelFolderCase{"Empty", "", ""},
                                           ExcelFolderCase{"LocalFolder", "/srv/xls", "/srv/xls/"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParametersTest, ReadsEveryParameter)
{
    create({4});
    // Two values are set to Null on purpose. Unlike a Null VAT rate they raise no message: the
    // coefficient becomes 0 and the label an empty text. The other expected values come from the
    // record that the suite creates.
    setParameters({{QStringLiteral("TPAR_COEFFDEV"), QVariant()},
                   {QStringLiteral("TPAR_LIBDEV2"), QVariant()},
                   {QStringLiteral("TPAR_NOMFICH_EXCEL"), QStringLiteral("*.XLT")},
                   {QStringLiteral("TPAR_Word_Rapide"), true}});
    kxtest::ScriptedDialogs boxes;
    start();
    startup::Lit_Parametres();
    const auto& g = app::applidev();
    EXPECT_EQ(g.Gl_LibDev1, QStringLiteral("EUR"));
    EXPECT_TRUE(g.Gl_LibDev2.isEmpty());
    EXPECT_DOUBLE_EQ(g.Gl_CoefDev, 0.0);
    EXPECT_EQ(g.Gl_TarMatDef, QStringLiteral("V"));
    EXPECT_EQ(g.Gl_TarMODef, QStringLiteral("V"));
    EXPECT_EQ(g.Gl_FichExcel, QStringLiteral("*.XLT"));
    EXPECT_TRUE(g.Gl_WordRapide);
    EXPECT_TRUE(boxes.recorded().empty());
}

// ----- Stock labels, commercial tables, routings ------------------------------------------------

TEST_F(ParametersTest, KeptRecordsetsOfAFullSuite)
{
    create();
    app::applidev().Gl_Cal = QStringLiteral("JD");
    kxtest::ScriptedDialogs boxes;
    start();
    bool hidden = false;
    startup::Lit_LabelsArticles();
    startup::Ouvre_TablesCommerciales([&] { hidden = true; });
    startup::Ouvre_Gammes();
    const auto& g = app::applidev();
    EXPECT_EQ(g.Gl_LabArt1, QStringLiteral("Couleur"));
    EXPECT_EQ(g.Gl_LabArt2, QStringLiteral("Matière"));
    EXPECT_EQ(g.Gl_LabArt3, QStringLiteral("Finition"));
    ASSERT_TRUE(g.RS_Cli);
    EXPECT_EQ(g.RS_Cli->Index(), QStringLiteral("PrimaryKey"));
    // Seek searches through the current index, so it depends on the primary key selected when the
    // recordset was opened.
    g.RS_Cli->Seek(QStringLiteral("="), {QStringLiteral("dupont")});
    EXPECT_FALSE(g.RS_Cli->NoMatch());
    ASSERT_TRUE(g.RS_Prix);
    EXPECT_EQ(g.RS_Prix->Index(), QStringLiteral("PrimaryKey"));
    ASSERT_TRUE(g.RS_Gam);
    EXPECT_TRUE(g.DB_Prod);
    EXPECT_EQ(g.Gl_Cal, QStringLiteral("JD"));
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(boxes.recorded().empty());
}

// With salesmen in the table the code can be checked. ZZ is not among them, so it is reported and
// then emptied, and later code does not work with an unknown salesman.
TEST_F(ParametersTest, AnUnknownSalesmanIsReportedOnceAndForgotten)
{
    create({2, 4});
    app::applidev().Gl_Cal = QStringLiteral("ZZ");
    kxtest::ScriptedDialogs boxes;
    start();
    boxes.expectMsgBox(QStringLiteral("(Muraldis.ini) : Le code commercial <ZZ> n'est pas reconnu !!!"));
    startup::Ouvre_TablesCommerciales({});
    EXPECT_TRUE(app::applidev().Gl_Cal.isEmpty());
}

// An empty table gives nothing to compare with, so ZZ is kept without a message instead of being
// judged unknown. The price table is emptied too, which leaves RS_Prix null; code using it has to
// test for that.
TEST_F(ParametersTest, AnEmptySalesmenTableLeavesTheCodeUnchecked)
{
    create({2, 4});
    {
        auto commercial = suite.openAppli(2);
        kxtest::TestSuite::clearTable(*commercial, QStringLiteral("TCAL"));
        kxtest::TestSuite::clearTable(*commercial, QStringLiteral("TPRIX"));
    }
    app::applidev().Gl_Cal = QStringLiteral("ZZ");
    kxtest::ScriptedDialogs boxes;
    start();
    startup::Ouvre_TablesCommerciales({});
    EXPECT_EQ(app::applidev().Gl_Cal, QStringLiteral("ZZ"));
    EXPECT_FALSE(app::applidev().RS_Prix);  // no price band
    EXPECT_TRUE(boxes.recorded().empty());
}

// The counterpart of the full suite, with the quote database alone. The customers come from its
// own TCLI table, the callback is called, and the recordsets of the missing databases stay null.
// None of this is treated as an error.
TEST_F(ParametersTest, WithoutCommercialDatabaseCustomersComeFromTheQuoteDatabase)
{
    create({4});
    {
        auto quote = suite.openAppli(4);
        // This customer exists in the quote database alone, so finding it later proves which table
        // RS_Cli reads.
        kxtest::TestSuite::addRow(*quote, QStringLiteral("TCLI"), {{QStringLiteral("TCLI_CODE"), QStringLiteral("LOCAL")}});
    }
    app::applidev().Gl_Cal = QStringLiteral("ZZ");
    kxtest::ScriptedDialogs boxes;
    start();
    bool hidden = false;
    startup::Lit_LabelsArticles();
    startup::Ouvre_TablesCommerciales([&] { hidden = true; });
    startup::Ouvre_Gammes();
    const auto& g = app::applidev();
    EXPECT_TRUE(hidden);
    ASSERT_TRUE(g.RS_Cli);
    g.RS_Cli->Seek(QStringLiteral("="), {QStringLiteral("LOCAL")});
    EXPECT_FALSE(g.RS_Cli->NoMatch());
    EXPECT_FALSE(g.RS_Prix);
    EXPECT_FALSE(g.RS_Gam);
    EXPECT_EQ(g.Gl_Cal, QStringLiteral("ZZ"));
    EXPECT_TRUE(g.Gl_LabArt1.isEmpty());
    EXPECT_TRUE(boxes.recorded().empty());
}

// A stock database that exists but lacks TPARA is an error, while a missing stock database is
// silent. The engine's error comes first, then the plain message, and the labels stay empty.
TEST_F(ParametersTest, AStockDatabaseWithoutParameterTableIsReportedTwice)
{
    create({1, 4});
    {
        auto stock = suite.openAppli(1);
        stock->TableDefs().Delete(QStringLiteral("TPARA"));
    }
    kxtest::ScriptedDialogs boxes;
    start();
    // Only the error number is compared, as the text after it belongs to the database engine.
    boxes.expectMsgBox(QStringLiteral("3078: ")).containing();
    boxes.expectMsgBox(QStringLiteral("La table des paramètres articles n'est pas accessible."));
    startup::Lit_LabelsArticles();
    EXPECT_TRUE(app::applidev().Gl_LabArt1.isEmpty());
}

// ----- Loaders ------------------------------------------------------------------------------------

TEST_F(ParametersTest, PaymentConditionsEndWithAnEmptyEntry)
{
    create({2, 4});
    {
        auto commercial = suite.openAppli(2);
        // The codes are added out of order to show that the loader sorts them. The 30J that
        // appears between them in the result is already in the suite's table.
        for (const char* code : {"60J", "CPT", "10J"})
            kxtest::TestSuite::addRow(*commercial, QStringLiteral("TCDP"),
                                      {{QStringLiteral("TCDP_CODE"), QString::fromLatin1(code)},
                                       {QStringLiteral("TCDP_libelle"), QString(code) == "CPT" ? QVariant() : QVariant(QStringLiteral("à ") + code)}});
    }
    kxtest::ScriptedDialogs boxes;
    start();
    startup::Charge_ModesReglement();
    const auto& g = app::applidev();
    EXPECT_EQ(g.Tab_ModCode.size(), 11);
    EXPECT_EQ(g.Tab_ModLib.at(5), QStringLiteral("Billet à ordre"));
    EXPECT_EQ(g.Tab_CdpCode, (QStringList{"10J", "30J", "60J", "CPT", ""}));
    // CPT has a Null label. It becomes an empty text and keeps its place, so the labels stay in
    // line with the codes.
    EXPECT_EQ(g.Tab_CdpLib, (QStringList{"à 10J", "30 jours net", "à 60J", "", ""}));
}

// Without the commercial database the lists still hold their empty entry, and nothing is said.
TEST_F(ParametersTest, PaymentConditionsWithoutCommercialDatabase)
{
    create({4});
    kxtest::ScriptedDialogs boxes;
    start();
    startup::Charge_ModesReglement();
    EXPECT_EQ(app::applidev().Tab_CdpCode, QStringList{QString()});
    EXPECT_EQ(app::applidev().Tab_CdpLib, QStringList{QString()});
    EXPECT_TRUE(boxes.recorded().empty());
}

// Ends with the same lists as a missing database, but here the table exists and has no rows, which
// is worth a message.
TEST_F(ParametersTest, EmptyPaymentConditionsAreReported)
{
    create({2, 4});
    {
        auto commercial = suite.openAppli(2);
        kxtest::TestSuite::clearTable(*commercial, QStringLiteral("TCDP"));
    }
    kxtest::ScriptedDialogs boxes;
    start();
    boxes.expectMsgBox(QStringLiteral("Table de conditions de paiement vide."));
    startup::Charge_ModesReglement();
    EXPECT_EQ(app::applidev().Tab_CdpCode, QStringList{QString()});
    EXPECT_EQ(app::applidev().Tab_CdpLib, QStringList{QString()});
}

// A stored number of decimals and the value that the program must take from it.
struct DecimalsCase {
    const char* name;
    QVariant stored;
    qint16 decimals;
};

class QuantityDecimals : public ParametersTest, public ::testing::WithParamInterface<DecimalsCase> {};

TEST_P(QuantityDecimals, ComeFromTheStockParameters)
{
    create({1, 4});
    {
        auto stock = suite.openAppli(1);
        kxtest::TestSuite::setFirstRow(*stock, QStringLiteral("TPARA"), {{QStringLiteral("TPARA_NBRDEC"), GetParam().stored}});
    }
    kxtest::ScriptedDialogs boxes;
    start();
    startup::Init_NbrDec();
    EXPECT_EQ(app::applidev().Gl_NbrDec, GetParam().decimals);
}

// A stored number is taken unchanged, even -1, and 0 means 0. Null alone falls back to 3, so it
// must not be confused with zero.
INSTANTIATE_TEST_SUITE_P(Cases, QuantityDecimals,
                         ::testing::Values(DecimalsCase{"None", 0, 0}, DecimalsCase{"AsTyped", -1, -1},
                                           DecimalsCase{"Two", 2, 2}, DecimalsCase{"WithoutValue", QVariant(), 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParametersTest, QuantityDecimalsWithoutStockDatabase)
{
    create({4});
    kxtest::ScriptedDialogs boxes;
    start();
    // The globals outlive a test. Starting from 7 proves that Init_NbrDec itself sets the default
    // of 3 and does not just leave an older value.
    app::applidev().Gl_NbrDec = 7;
    startup::Init_NbrDec();
    EXPECT_EQ(app::applidev().Gl_NbrDec, 3);
}

// Two files of the same name are planted, and the one in the working folder must survive. No
// database is created or opened for this check.
TEST_F(ParametersTest, StaleEvolutionFileIsRemovedFromTheProgramFolderOnly)
{
    const QString inProgram = suite.path(QStringLiteral("PROG/EvolutionV95_New.mdb"));
    const QString inWorking = suite.path(QStringLiteral("KORVANEX/EvolutionV95_New.mdb"));
    // Both files are empty; each is closed when its QFile goes out of scope, before the check
    // tries to delete one.
    for (const QString& p : {inProgram, inWorking}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(startup::Verif_MAJ());
    EXPECT_FALSE(QFile::exists(inProgram));
    EXPECT_TRUE(QFile::exists(inWorking));
    // The second call finds nothing to remove, and gives the same answer as the first.
    EXPECT_FALSE(startup::Verif_MAJ());
}

}  // namespace
