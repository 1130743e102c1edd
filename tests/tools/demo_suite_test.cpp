// The demo suite opens with the database layer, holds what the start-up and the first windows
// read, keeps its cross-database references whole, and is the same at every run.
#include "demo/demo_suite.h"

#include "data/databases.h"
#include "data/names.h"
#include "data/structure_update.h"
#include "dossiers/versions.h"
#include "platform/db/db.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QMultiMap>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <map>

namespace {

using Rows = QVector<QVariantMap>;

// Reads a whole table into memory, each row as a map from field name to value. The table name goes
// into the SQL as it stands, and no order is requested, so callers must not rely on the order of
// the rows.
Rows readAll(db::Database& database, const QString& table)
{
    Rows rows;
    auto rs = database.OpenRecordset(QStringLiteral("select * from %1").arg(table), db::dbOpenSnapshot);
    // An empty table is at its end at once and gives an empty list, which callers test with
    // isEmpty or size.
    while (!rs->Eof()) {
        QVariantMap row;
        for (int i = 0; i < rs->FieldCount(); ++i)
            row.insert(rs->FieldDefs()[i].Name, rs->value(i));
        rows.append(row);
        rs->MoveNext();
    }
    return rows;
}

// Collects the distinct values of one field as text, so that references can be checked as set
// membership or set equality. Duplicates collapse, and a Null or absent field becomes an empty
// string, which then has to exist in the other table like any code.
QSet<QString> column(const Rows& rows, const QString& field)
{
    QSet<QString> values;
    for (const QVariantMap& r : rows)
        values.insert(r.value(field).toString());
    return values;
}

// One suite shared by the tests that only read it.
class DemoSuite : public ::testing::Test {
protected:
    // Runs once before the first test of the fixture. Writing the suite is shared by all its
    // tests, so a test that changed the files would change what the later ones see.
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        layout_ = new demo::SuiteLayout(demo::writeDemoSuite(dir_->filePath(QStringLiteral("suite"))));
    }
    static void TearDownTestSuite()
    {
        // The layout goes first, then the temporary folder, whose destructor removes the suite
        // from the disk.
        delete layout_;
        delete dir_;
    }
    // Opens the database again at each call, from the file the layout gives for that application
    // number.
    static db::DatabasePtr open(int appli) { return db::DBEngine::OpenDatabase(layout_->databaseFile(appli)); }

    static QTemporaryDir* dir_;
    static demo::SuiteLayout* layout_;
};
QTemporaryDir* DemoSuite::dir_ = nullptr;
demo::SuiteLayout* DemoSuite::layout_ = nullptr;

// Reads the settings file as bytes, so that its line ends can be checked before they are trimmed
// away. Names are put in upper case, and a name that comes twice keeps its last value.
QMap<QString, QString> readSettings(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QMap<QString, QString> values;
    const QList<QByteArray> lines = bytes.split('\n');
    // The file ends with a line feed, so the split leaves an empty last piece, which the loop
    // skips. "LANGUE=0\r\n" gives "LANGUE=0\r" and "", and only the first is checked.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].endsWith('\r')) << "line " << i << " not ended by CR LF";
        const QString line = QString::fromLatin1(lines[i]).trimmed();
        // The reader stops at the first empty line: none may hide a setting.
        EXPECT_FALSE(line.isEmpty()) << "empty line " << i;
        // Lines without an equals sign, or starting with one, give no setting. Only the first sign
        // divides the line, so a value may hold others: "a = b=c" gives "A" and "b=c".
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(line.left(eq).trimmed().toUpper(), line.mid(eq + 1).trimmed());
    }
    return values;
}

TEST_F(DemoSuite, FoldersAreWhereTheProgramLooks)
{
    // The working folder's parent holds the settings file and the path database.
    EXPECT_TRUE(QFileInfo(layout_->workFolder).isDir());
    const QString parent = QFileInfo(layout_->workFolder).dir().absolutePath();
    EXPECT_TRUE(QFileInfo::exists(parent + QStringLiteral("/muraldis.ini")));
    EXPECT_TRUE(QFileInfo::exists(parent + QStringLiteral("/DBPATH.MDB")));
    for (const QString& f : {layout_->dataFolder, layout_->documentsFolder, layout_->excelFolder, layout_->evolutionFolder})
        EXPECT_TRUE(QFileInfo(f).isDir()) << f.toStdString();
    // The evolution folder is joined to the file name directly, so its text must carry its own
    // final separator; the work folder below needs the "/" added.
    EXPECT_TRUE(QFileInfo::exists(layout_->evolutionFolder + QLatin1String(data::files::EvolutionDatabase)));
    // The work database is made by the program at its start, not shipped.
    EXPECT_FALSE(QFileInfo::exists(layout_->workFolder + QStringLiteral("/BDLOC.MDB")));
}

TEST_F(DemoSuite, PathRowsPointAtExistingFilesInsideTheSuite)
{
    auto paths = db::DBEngine::OpenDatabase(layout_->pathDatabase(), false, true);
    const Rows rows = readAll(*paths, data::TPATH::Table);
    // Five rows here, together with the set of five numbers checked after the loop, mean that no
    // application number is missing or comes twice.
    ASSERT_EQ(rows.size(), 5);
    QSet<int> applis;
    for (const QVariantMap& r : rows) {
        applis.insert(r.value(data::TPATH::NumAppli).toInt());
        const QString folder = r.value(data::TPATH::path).toString();
        // The final "/" is what makes the plain joining of folder and file name below work.
        EXPECT_TRUE(folder.endsWith('/')) << folder.toStdString();
        EXPECT_FALSE(folder.contains('\\'));
        EXPECT_TRUE(folder.startsWith(layout_->root + '/')) << folder.toStdString();
        // Folder and file joined with nothing between them.
        const QString file = folder + r.value(data::TPATH::NOMMDB).toString();
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        // Being a file is not enough: the database layer must also be able to open it.
        EXPECT_NO_THROW(db::DBEngine::OpenDatabase(file)->Close()) << file.toStdString();
    }
    EXPECT_EQ(applis, (QSet<int>{1, 2, 3, 4, 5}));

    // The translation database lies in the folder of the lowest application number.
    auto first = paths->OpenRecordset(data::TPATH::Table, db::dbOpenTable);
    // The index must be chosen before MoveFirst: it is what makes the first record the one with
    // the lowest number, here 1.
    first->setIndex(data::PrimaryKey);
    first->MoveFirst();
    EXPECT_EQ(first->value(data::TPATH::NumAppli).toInt(), 1);
    const QString trad = first->value(data::TPATH::path).toString() + QLatin1String(data::files::TranslationDatabase);
    // Stops the test here when the file is absent, since the next step opens it.
    ASSERT_TRUE(QFileInfo::exists(trad));
    auto translations = db::DBEngine::OpenDatabase(trad);
    EXPECT_GE(readAll(*translations, data::TTRAD::Table).size(), 5);
}

TEST_F(DemoSuite, SettingsNameAnExistingCompanyAndSalesman)
{
    // The names are looked up in upper case because readSettings stores them that way, whatever
    // their case in the file.
    const auto settings = readSettings(layout_->settingsFile());
    EXPECT_EQ(settings.value("LANGUE"), QStringLiteral("0"));
    ASSERT_TRUE(settings.contains("DEVSOC"));
    ASSERT_TRUE(settings.contains("DEVCAL"));
    // The company code is checked in the quote database and the salesman code in the commercial
    // one, so a default that names no existing row fails here.
    EXPECT_TRUE(column(readAll(*open(data::appli::Quote), data::TSOC::Table), data::TSOC::CODE)
                    .contains(settings.value("DEVSOC")));
    EXPECT_TRUE(column(readAll(*open(data::appli::Commercial), data::TCAL::Table), data::TCAL::CODE)
                    .contains(settings.value("DEVCAL")));
}

TEST_F(DemoSuite, ParameterRecordPassesTheStartUp)
{
    auto quote = open(data::appli::Quote);
    const Rows par = readAll(*quote, data::TPAR::Table);
    // Exactly one parameter row is allowed, and the rest of the test reads par[0], so a different
    // count has to stop it.
    ASSERT_EQ(par.size(), 1);
    const QVariantMap& p = par[0];
    EXPECT_EQ(p.value(data::TPAR::Ver).toString(), QStringLiteral("9.5"));
    EXPECT_EQ(p.value(data::TPAR::DOCINIT).toInt(), -1);  // True: no help at every start
    // Fields the start-up reads into numbers and switches must hold a value.
    for (const char* f : {data::TPAR::TxTVADef, data::TPAR::Word_Rapide, data::TPAR::COEFFDEV})
        EXPECT_FALSE(p.value(f).isNull()) << f;
    EXPECT_TRUE(QString("RVP").contains(p.value(data::TPAR::TYP_TARIF_MAT).toString()));
    // A relative Excel path is resolved from the work folder, not from the folder the test runs
    // in; an absolute one is kept as it is.
    EXPECT_TRUE(QFileInfo(QDir(layout_->workFolder).absoluteFilePath(p.value(data::TPAR::PATH_EXCEL).toString())).isDir());

    // Free fields: a text with a choice list, a number and a date, within their dossier fields.
    const data::TableSchema tdos = data::tables::TDOS();
    QSet<QString> types;
    QStringList choiceTables;
    // The free fields are numbered from 1. A slot without a label is not in use, and its type,
    // length and list are not checked.
    for (int n = 1; n <= data::TPAR::UserFields; ++n) {
        if (p.value(data::TPAR::LIBUSER(n)).toString().isEmpty())
            continue;
        types.insert(p.value(data::TPAR::USER_TYP(n)).toString());
        // The length announced for a free field may not exceed the size of the dossier column that
        // will hold it, or a value accepted by its length would not fit.
        EXPECT_LE(p.value(data::TPAR::USER_LNG(n)).toInt(), tdos.field(data::TDOS::USER(n))->size) << n;
        // Null means a field without a choice list; the tables named here are looked for in the
        // choice database below.
        if (!p.value(data::TPAR::USER_TAB(n)).isNull())
            choiceTables << p.value(data::TPAR::USER_TAB(n)).toString();
    }
    // Set equality checks both ways: each of the three types is used at least once, and no other
    // type appears.
    EXPECT_EQ(types, (QSet<QString>{"C", "N", "D"}));
    ASSERT_FALSE(choiceTables.isEmpty());
    auto choices = db::DBEngine::OpenDatabase(layout_->dataFile(data::files::ChoiceDatabase));
    for (const QString& t : choiceTables) {
        // An absent table ends the test before OpenRecordset is asked for it.
        ASSERT_TRUE(choices->TableDefs().Exists(t)) << t.toStdString();
        auto rs = choices->OpenRecordset(t, db::dbOpenTable);
        rs->setIndex(data::PrimaryKey);
        // Not being at the end straight after opening means that the list offers at least one
        // choice.
        EXPECT_FALSE(rs->Eof()) << t.toStdString();
    }
}

// Every table the start-up and the first windows read has rows, so that nothing warns.
TEST_F(DemoSuite, TablesReadAtStartHaveRows)
{
    // Pairs each application number with the tables that must not be empty in its database. The
    // same table name can stand under two applications, as TCAT and TCDP do, and is then checked
    // in both files.
    const std::pair<int, std::vector<const char*>> expected[] = {
        {data::appli::Quote, {data::TPAR::Table, data::TSOC::Table, data::TDOS::Table, data::TDEV::Table, data::TTYP::Table,
                              data::TPRO::Table, data::TBUSER_LIBOPE::Table, data::TBUSER_NATVEH::Table,
                              data::TCAT::Table, data::TCDP::Table}},
        {data::appli::Commercial, {data::TCLI::Table, data::TCLI_CONTACT::Table, data::TCAT::Table, data::TCDP::Table,
                                   data::TPAYS::Table, data::TCAL::Table, data::TPRIX::Table, data::TREMI::Table,
                                   data::TVEH::Table, data::TVIS::Table}},
        {data::appli::Production, {data::TGAM::Table, data::TSEC::Table}},
        {data::appli::Purchasing, {data::TTRF::Table, data::TFOU::Table}},
        {data::appli::Stock, {data::TARTI::Table, data::TPARA::Table, data::TFAM::Table, data::TFAM_DETAIL::Table,
                              data::TLIEN::Table}},
    };
    for (const auto& [appli, tables] : expected) {
        auto database = open(appli);
        for (const char* t : tables)
            EXPECT_FALSE(readAll(*database, t).isEmpty()) << t << " of application " << appli;
    }
    // The structure update finds nothing to add (names compared exactly), so the start goes on.
    {
        auto quote = open(data::appli::Quote);
        for (const data::StructureItem& item : data::structureUpdateItems()) {
            // Must hold before the fields are read, since the table is fetched by this name just
            // below.
            ASSERT_TRUE(quote->TableDefs().ExistsExact(item.table)) << item.table.toStdString();
            if (item.kind == data::StructureItem::Kind::Field) {
                bool exact = false;
                // Goes through the fields and compares the names with ==, so a name that differs
                // only in case counts as absent.
                for (const db::Field& f : quote->TableDefs()[item.table].Fields())
                    exact = exact || f.Name == item.field.name;
                EXPECT_TRUE(exact) << item.field.name.toStdString();
            }
        }
    }
    // Every work-table template stands in the quote database.
    auto quote = open(data::appli::Quote);
    // The templates come from the same list the data layer defines, so a template added there must
    // also be written by the demo suite.
    for (const data::TableSchema& t : data::workTableTemplates())
        EXPECT_TRUE(quote->TableDefs().ExistsExact(t.name)) << t.name.toStdString();
    // Quantity decimals and article labels come from TPARA's first row.
    const Rows para = readAll(*open(data::appli::Stock), data::TPARA::Table);
    // The row count is asserted because para[0] is read next.
    ASSERT_EQ(para.size(), 1);
    EXPECT_FALSE(para[0].value(data::TPARA::NBRDEC).isNull());
}

TEST_F(DemoSuite, SampleDataHasTheAdvertisedShape)
{
    auto stock = open(data::appli::Stock);
    const Rows articles = readAll(*stock, data::TARTI::Table);
    EXPECT_EQ(articles.size(), 31);
    const Rows companies = readAll(*open(data::appli::Quote), data::TSOC::Table);
    EXPECT_EQ(companies.size(), 2);
    for (const QVariantMap& c : companies)
        EXPECT_GT(c.value(data::TSOC::NSEQ).toInt(), 0);

    const Rows customers = readAll(*open(data::appli::Commercial), data::TCLI::Table);
    EXPECT_GE(customers.size(), 12);
    int prospects = 0;
    // Adds 1 for each customer whose Valide is 0; a Null also converts to 0 and counts.
    for (const QVariantMap& c : customers)
        prospects += c.value(data::TCLI::Valide).toInt() == 0;
    // The two bounds together require both sorts of customer: at least one with Valide 0 and at
    // least one without.
    EXPECT_GT(prospects, 0);
    EXPECT_LT(prospects, customers.size());

    const Rows sections = readAll(*open(data::appli::Production), data::TSEC::Table);
    EXPECT_EQ(sections.size(), 3);
    for (const QVariantMap& s : sections) {
        EXPECT_GT(s.value(data::TSEC::CoutHRevient).toDouble(), 0);
        // Strictly above: a section whose two hourly amounts are equal fails. As the first is
        // above zero, the second is too.
        EXPECT_GT(s.value(data::TSEC::COUTHVENTE).toDouble(), s.value(data::TSEC::CoutHRevient).toDouble());
    }

    // Non-stock tariff lines carry the article code "*".
    EXPECT_TRUE(column(readAll(*open(data::appli::Purchasing), data::TTRF::Table), data::TTRF::CODART).contains("*"));
}

TEST_F(DemoSuite, CustomersCarryTheCountryCodesTheVatRuleKnows)
{
    // A new version takes the default VAT for a domestic customer and none for a foreign one:
    // the demo's French customers must get the default rate, the others none.
    auto com = open(data::appli::Commercial);
    std::map<QString, QString> countries;
    // Maps country code to label, because the customer row holds the code and the test below
    // recognises France by its label.
    for (const QVariantMap& p : readAll(*com, data::TPAYS::Table))
        countries[p.value(data::TPAYS::CODE).toString()] = p.value(data::TPAYS::LIBELLE).toString();
    int domestic = 0;
    int foreign = 0;
    for (const QVariantMap& c : readAll(*com, data::TCLI::Table)) {
        const QString code = c.value(data::TCLI::CODE).toString();
        const QVariant country = c.value(data::TCLI::Pays);
        // Checked before the map is indexed: operator[] would add an empty label for an unknown
        // code, and that customer would pass for a foreign one.
        ASSERT_TRUE(countries.count(country.toString())) << code.toStdString();
        const bool french = countries[country.toString()] == QLatin1String("France");
        (french ? domestic : foreign) += 1;
        // The rate comes back as text. From a default of 20.0, a French customer must get "20",
        // without decimals, and any other customer "0".
        EXPECT_EQ(dossiers::tauxTvaNouvelleVersion(country, 20.0), french ? QStringLiteral("20") : QStringLiteral("0"))
            << code.toStdString();
    }
    // Both counts must be above zero, otherwise one side of the rule would never have been tried.
    EXPECT_GT(domestic, 0);
    EXPECT_GT(foreign, 0);
}

TEST_F(DemoSuite, ReferencesAcrossTablesAndDatabasesExist)
{
    auto stock = open(data::appli::Stock);
    auto com = open(data::appli::Commercial);
    auto prod = open(data::appli::Production);
    auto achat = open(data::appli::Purchasing);
    auto quote = open(data::appli::Quote);

    const Rows articles = readAll(*stock, data::TARTI::Table);
    const QSet<QString> codes = column(articles, data::TARTI::CODART);
    // The codes of the articles whose Type is "F". Bills of materials and routings are both
    // compared with this set further down.
    QSet<QString> made;
    for (const QVariantMap& a : articles)
        if (a.value(data::TARTI::Type).toString() == QLatin1String("F"))
            made.insert(a.value(data::TARTI::CODART).toString());

    // Bills of materials: every code exists, every made article has one, and at least one made
    // article holds another made article (two levels).
    const Rows links = readAll(*stock, data::TLIEN::Table);
    QSet<QString> parents;
    bool twoLevels = false;
    for (const QVariantMap& l : links) {
        const QString parent = l.value(data::TLIEN::PERE).toString();
        const QString child = l.value(data::TLIEN::FILS).toString();
        EXPECT_TRUE(codes.contains(parent)) << parent.toStdString();
        EXPECT_TRUE(codes.contains(child)) << child.toStdString();
        parents.insert(parent);
        // Set as soon as one link has a made article as its child, which is a bill inside a bill.
        twoLevels = twoLevels || made.contains(child);
    }
    // Equality covers two faults at once: a made article without a bill, and a bill on an article
    // that is not made.
    EXPECT_EQ(parents, made);
    EXPECT_TRUE(twoLevels);
    // The deepest bill: a made article three levels down, and no bill that comes back to itself.
    QMultiMap<QString, QString> children;
    for (const QVariantMap& l : links)
        children.insert(l.value(data::TLIEN::PERE).toString(), l.value(data::TLIEN::FILS).toString());
    // Gives the number of links on the longest way down from an article. The path is passed by
    // value, so each branch has its own list: an article used in two branches is no loop, while
    // one that meets itself on its own way down is.
    std::function<int(const QString&, QStringList)> depth = [&](const QString& code, QStringList path) {
        if (path.contains(code)) {
            ADD_FAILURE() << "loop through " << code.toStdString();
            // Returning here ends the recursion, which would otherwise never stop on a loop.
            return 0;
        }
        path << code;
        int deepest = 0;
        for (const QString& c : children.values(code))
            deepest = std::max(deepest, 1 + depth(c, path));
        return deepest;
    };
    int deepest = 0;
    for (const QString& m : made)
        deepest = std::max(deepest, depth(m, {}));
    // Exactly three, so a change to the demo bills that makes them deeper or flatter shows up
    // here.
    EXPECT_EQ(deepest, 3);

    // Routings on existing articles and sections; every made article has one.
    const QSet<QString> sections = column(readAll(*prod, data::TSEC::Table), data::TSEC::CODSEC);
    const Rows ops = readAll(*prod, data::TGAM::Table);
    for (const QVariantMap& o : ops) {
        EXPECT_TRUE(codes.contains(o.value(data::TGAM::Codart).toString()));
        EXPECT_TRUE(sections.contains(o.value(data::TGAM::CodSec).toString()));
    }
    // As with the bills, equality also refuses a routing on an article that is not made.
    EXPECT_EQ(column(ops, data::TGAM::Codart), made);

    for (const QString& c : column(readAll(*com, data::TPRIX::Table), data::TPRIX::CODART))
        EXPECT_TRUE(codes.contains(c)) << c.toStdString();
    const QSet<QString> suppliers = column(readAll(*achat, data::TFOU::Table), data::TFOU::CodFourn);
    for (const QVariantMap& t : readAll(*achat, data::TTRF::Table)) {
        const QString code = t.value(data::TTRF::CODART).toString();
        // "*" stands in for an article code on non-stock lines, so it is accepted without being in
        // the article table. The supplier must exist on those lines too.
        EXPECT_TRUE(code == QLatin1String("*") || codes.contains(code)) << code.toStdString();
        EXPECT_TRUE(suppliers.contains(t.value(data::TTRF::CODFOURN).toString()));
    }
    for (const QVariantMap& a : articles) {
        // An article may have no supplier; only a value that is present has to be a known code.
        if (!a.value(data::TARTI::FOURN).isNull()) {
            EXPECT_TRUE(suppliers.contains(a.value(data::TARTI::FOURN).toString()));
        }
    }

    // Customers: categories, payment conditions, contacts, vehicles, discounts.
    const QSet<QString> categories = column(readAll(*com, data::TCAT::Table), data::TCAT::CODE);
    const QSet<QString> conditions = column(readAll(*com, data::TCDP::Table), data::TCDP::CODE);
    const Rows customers = readAll(*com, data::TCLI::Table);
    const QSet<QString> customerCodes = column(customers, data::TCLI::CODE);
    for (const QVariantMap& c : customers) {
        EXPECT_TRUE(categories.contains(c.value(data::TCLI::Categ).toString()));
        EXPECT_TRUE(conditions.contains(c.value(data::TCLI::CondPaie).toString()));
        EXPECT_FALSE(c.value(data::TCLI::CODE).toString().contains(' '));
    }
    // Equality here means that each customer has at least one contact and that no contact belongs
    // to an unknown customer. Vehicles and visits below are checked in one direction only, so a
    // customer may have none.
    EXPECT_EQ(column(readAll(*com, data::TCLI_CONTACT::Table), data::TCLI_CONTACT::CodCli), customerCodes);
    for (const QString& owner : column(readAll(*com, data::TVEH::Table), data::TVEH::CODCLI))
        EXPECT_TRUE(customerCodes.contains(owner));
    for (const QString& v : column(readAll(*com, data::TVIS::Table), data::TVIS::CodCli))
        EXPECT_TRUE(customerCodes.contains(v));
    const Rows discounts = readAll(*com, data::TREMI::Table);
    // Every category needs a discount row, and no row may name an unknown category.
    EXPECT_EQ(column(discounts, data::TREMI::CATEG), categories);
    // It is enough that a class appears in some discount row; the pairing of class and category is
    // not checked.
    for (const QString& cls : column(articles, data::TARTI::CLREM))
        EXPECT_TRUE(column(discounts, data::TREMI::CLREM).contains(cls)) << cls.toStdString();

    // Dossiers: company, customer, type and salesman exist; versions belong to a dossier; the
    // company counters are not below their dossiers.
    const Rows companies = readAll(*quote, data::TSOC::Table);
    std::map<QString, int> counters;
    // Keeps each company's NSEQ by company code, to be compared with the dossier numbers below.
    for (const QVariantMap& c : companies)
        counters[c.value(data::TSOC::CODE).toString()] = c.value(data::TSOC::NSEQ).toInt();
    const QSet<QString> types = column(readAll(*quote, data::TTYP::Table), data::TTYP::CODE);
    const QSet<QString> salesmen = column(readAll(*com, data::TCAL::Table), data::TCAL::CODE);
    QSet<QString> dossierKeys;
    for (const QVariantMap& d : readAll(*quote, data::TDOS::Table)) {
        const QString soc = d.value(data::TDOS::SOC).toString();
        // Asserted because indexing the map with an unknown company would add a counter of 0 and
        // hide the real cause.
        ASSERT_TRUE(counters.count(soc)) << soc.toStdString();
        // With a counter at 7, dossier numbers up to 7 pass and 8 fails: a counter lagging behind
        // could give out a number already in use.
        EXPECT_LE(d.value(data::TDOS::NUMDOSS).toInt(), counters[soc]);
        EXPECT_TRUE(customerCodes.contains(d.value(data::TDOS::CLIENT).toString()));
        EXPECT_TRUE(types.contains(d.value(data::TDOS::TYPE).toString()));
        EXPECT_TRUE(salesmen.contains(d.value(data::TDOS::CAL).toString()));
        // The key joins company and number, so a version must match a dossier on both; the same
        // number under another company does not count.
        dossierKeys.insert(soc + '/' + d.value(data::TDOS::NUMDOSS).toString());
    }
    for (const QVariantMap& v : readAll(*quote, data::TDEV::Table))
        EXPECT_TRUE(dossierKeys.contains(v.value(data::TDEV::SOC).toString() + '/' + v.value(data::TDEV::NUMDOSS).toString()));
}

// ---------------------------------------------------------------------------------------------

// Every row of every table of every database, with the suite's own folder written as <ROOT>.
QStringList dump(const demo::SuiteLayout& layout)
{
    // Turns a suite into lines of text that can be compared one by one. For each table there is a
    // heading with file, table and row count, then the rows. An empty table still gives its
    // heading, so its absence from one dump would show.
    QStringList out;
    const std::pair<QString, data::DatabaseSchema> files[] = {
        {layout.pathDatabase(), data::pathSchema()},
        {layout.databaseFile(data::appli::Stock), data::stockSchema()},
        {layout.databaseFile(data::appli::Commercial), data::commercialSchema()},
        {layout.databaseFile(data::appli::Production), data::productionSchema()},
        {layout.databaseFile(data::appli::Quote), data::quoteSchema()},
        {layout.databaseFile(data::appli::Purchasing), data::purchasingSchema()},
        {layout.dataFile(data::files::TranslationDatabase), data::translationSchema()},
        {layout.dataFile(data::files::ChoiceDatabase), data::choiceSchema({demo::ChoiceTable})},
        {layout.dataFile(data::files::DocumentLinkDatabase), data::documentLinkSchema()},
        {layout.evolutionFolder + data::files::EvolutionDatabase, data::evolutionSchema()},
    };
    for (const auto& [file, schema] : files) {
        auto database = db::DBEngine::OpenDatabase(file, false, true);
        // The tables come from the schema and not from the file, so both dumps list them in the
        // same order.
        for (const data::TableSchema& t : schema.tables) {
            QStringList rows;
            for (const QVariantMap& r : readAll(*database, t.name)) {
                QStringList cells;
                // QVariantMap keeps its keys sorted, so the cells come in order of field name,
                // whatever the order of the columns.
                for (auto it = r.begin(); it != r.end(); ++it) {
                    const QVariant& v = it.value();
                    // A Null gets its own mark so that it differs from an empty text. Doubles are
                    // written with 17 significant digits, enough to tell any two different values
                    // apart.
                    QString s = v.isNull() ? QStringLiteral("<Null>")
                                : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                                  : v.toString();
                    // Suites written to different folders differ in the paths they store;
                    // replacing the root makes those cells equal.
                    cells << it.key() + '=' + s.replace(layout.root, QStringLiteral("<ROOT>"));
                }
                rows << cells.join('|');
            }
            // The rows are read without a requested order, so they are sorted as text. Only a
            // difference in content can then make two dumps differ.
            rows.sort();
            out << QFileInfo(file).fileName() + ':' + t.name + ':' + QString::number(rows.size());
            out += rows;
        }
    }
    return out;
}

QByteArray fileBytes(const QString& path)
{
    // Gives an empty array when the file cannot be opened.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DemoSuiteRuns, SecondRunGivesTheSameData)
{
    QTemporaryDir dir;
    const auto a = demo::writeDemoSuite(dir.filePath(QStringLiteral("runA")));
    const auto b = demo::writeDemoSuite(dir.filePath(QStringLiteral("runB")));
    // Compared byte for byte with no replacement of the root, so the settings file may not contain
    // anything that depends on the suite's folder.
    EXPECT_EQ(fileBytes(a.settingsFile()), fileBytes(b.settingsFile()));
    const QStringList first = dump(a);
    const QStringList second = dump(b);
    // Keeps the comparison from succeeding on two dumps with next to nothing in them.
    EXPECT_GT(first.size(), 200);
    // The loop indexes both lists with the same number, so their lengths must agree first.
    // Comparing line by line then names the first line that differs.
    ASSERT_EQ(first.size(), second.size());
    for (int i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i].toStdString(), second[i].toStdString()) << "line " << i;

    // Again into the same folder once emptied.
    QDir(a.root).removeRecursively();
    // The folder must be gone or empty, since writeDemoSuite refuses one that holds files. The
    // first dump is already in memory, so removing the suite does not affect it.
    const auto again = demo::writeDemoSuite(a.root);
    EXPECT_EQ(dump(again), first);
}

TEST(DemoSuiteRuns, RefusesAFolderThatHoldsFilesAndLeavesItAlone)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("busy"));
    QDir().mkpath(folder);
    QFile keep(folder + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mes notes");
    // Closing writes out the buffered text, so the file is complete on disk before the refusal is
    // tried.
    keep.close();
    EXPECT_THROW(demo::writeDemoSuite(folder), demo::DemoError);
    // The whole listing is compared, so a file or folder added before the refusal would fail the
    // test, as would the loss of the note.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"notes.txt"});
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/notes.txt")), QByteArray("mes notes"));
}

// A suite whose folder is too deep for the path table fails part-way: nothing of it is left,
// and a folder that was there (empty) stays, empty.
TEST(DemoSuiteRuns, AFailureLeavesNothingBehind)
{
    QTemporaryDir dir;
    QString deep = dir.path();
    // Each turn adds a folder name of 36 characters, short enough for a single name on common file
    // systems, until the whole path has at least 300. The path as a whole is what gets too long.
    while (deep.size() < 300)
        deep += QStringLiteral("/dossier-de-la-suite-de-demonstration");
    // The new-folder case comes first, while the path does not exist yet; the second case then
    // creates it empty.
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "existing empty folder" : "new folder");
        if (existed) {
            ASSERT_TRUE(QDir().mkpath(deep));
        }
        try {
            demo::writeDemoSuite(deep);
            // Reached only when no error was thrown. FAIL leaves the test at once, so the second
            // case is not tried.
            FAIL() << "a suite whose folder does not fit the path table was written";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.number(), 3163);
            // The error must name the path column, which shows that the failure came from the long
            // folder and not from an earlier step.
            EXPECT_TRUE(e.description().contains(QLatin1String(data::TPATH::path))) << e.description().toStdString();
        }
        // The folder must be as it was before: absent in the first case, present in the second.
        EXPECT_EQ(QFileInfo(deep).isDir(), existed);
        if (existed) {
            // Hidden entries are counted as well, so a leftover file whose name starts with a dot
            // would be noticed.
            EXPECT_TRUE(QDir(deep).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        }
    }
}

TEST(DemoSuiteRuns, CommandLine)
{
    // The path of the demo program comes from the environment of the test run; without it the test
    // fails instead of being skipped.
    const QString program = qEnvironmentVariable("KORVANEX_DEMO");
    ASSERT_FALSE(program.isEmpty());
    QTemporaryDir dir;

    QProcess usage;
    usage.start(program, {});
    // Asserted at each run because an exit code means nothing until the process has ended.
    ASSERT_TRUE(usage.waitForFinished(60000));
    // The three runs pin down the exit codes: 2 for a call without a folder, 0 for a suite
    // written, 1 for a refused folder.
    EXPECT_EQ(usage.exitCode(), 2);
    EXPECT_TRUE(usage.readAllStandardError().contains("usage: korvanex-demo FOLDER"));

    QProcess run;
    run.start(program, {dir.filePath(QStringLiteral("suite"))});
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("suite/DBPATH.MDB"))));

    QProcess again;
    // Same folder as the run before, which has filled it, so this run depends on that one having
    // succeeded.
    again.start(program, {dir.filePath(QStringLiteral("suite"))});
    ASSERT_TRUE(again.waitForFinished(60000));
    EXPECT_EQ(again.exitCode(), 1);
    EXPECT_TRUE(again.readAllStandardError().contains("not empty"));
}

}  // namespace
