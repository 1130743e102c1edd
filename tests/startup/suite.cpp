/*
 * Builds a small working installation in a temporary folder and lets tests change its databases
 * and settings. The constructor clears the program's shared state, makes the folders and moves the
 * current and program folders into them; the destructor puts this back. createApplications takes
 * each number's folder and file name, makes the database with its first rows, closes it and then
 * adds its TPATH row. The TPATH helpers open DBPATH.MDB anew at each call, so it must have been
 * created before. Since the state and the current folder belong to the whole process, two suites
 * must not be alive together.
 */
#include "startup/suite.h"

#include "data/databases.h"
#include "data/names.h"
#include "platform/sys/system.h"
#include "services/TRAD.h"
#include "services/workarea.h"
#include "app/APPLIDEV.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace kxtest {

// These values outlive a single test, so without the reset the folders, language or work area of
// one test would reach the next.
void resetProgramState()
{
    app::resetApplidev();
    services::resetTraduction();
    services::setWorkAreaSource({});
}

TestSuite::TestSuite()
{
    // Checked before anything is changed: a constructor that throws gets no destructor call, so
    // nothing would be put back.
    if (!dir_.isValid())
        throw std::runtime_error("temporary folder");
    resetProgramState();
    for (const char* folder : {"KORVANEX", "PROG", "DATA/SOC1", "DATA/COM", "DATA/ACHAT", "DATA/STOCK", "DATA/PROD"})
        QDir(root()).mkpath(QLatin1String(folder));
    // The old folder has to be noted before the move, which itself needs the folders made above.
    previousFolder_ = QDir::currentPath();
    QDir::setCurrent(working());
    sys::setProgramFolder(path(QStringLiteral("PROG")));
}

// The body runs before dir_ removes the temporary folder. The current folder must be moved out by
// then, as some systems refuse to delete a folder in use.
TestSuite::~TestSuite()
{
    resetProgramState();
    sys::setProgramFolder(QString());
    QDir::setCurrent(previousFolder_);
}

QString TestSuite::path(const QString& relative) const
{
    return QDir(root()).filePath(relative);
}

// The closing slash is part of the value: file names are appended directly, and TPATH stores the
// folder in this form. A number outside 1 to 5 gives an empty text.
QString TestSuite::folderOf(int appli)
{
    switch (appli) {
    case 1: return QStringLiteral("DATA/STOCK/");
    case 2: return QStringLiteral("DATA/COM/");
    case 3: return QStringLiteral("DATA/PROD/");
    case 4: return QStringLiteral("DATA/SOC1/");
    case 5: return QStringLiteral("DATA/ACHAT/");
    }
    return {};
}

QString TestSuite::fileOf(int appli)
{
    switch (appli) {
    case 1: return QStringLiteral("STOCK.MDB");
    case 2: return QStringLiteral("COMMERC.MDB");
    case 3: return QStringLiteral("PROD.MDB");
    case 4: return QStringLiteral("KORVANEX.MDB");
    case 5: return QStringLiteral("ACHAT.MDB");
    }
    return {};
}

QString TestSuite::storedFolder(int appli) const
{
    return path(folderOf(appli));
}

db::DatabasePtr TestSuite::open(const QString& relative) const
{
    return db::DBEngine::OpenDatabase(path(relative));
}

db::DatabasePtr TestSuite::openAppli(int appli) const
{
    return open(folderOf(appli) + fileOf(appli));
}

// AddNew only prepares a row and Update writes it. Fields that are not in the map are left as the
// new row has them, and a QVariant without value is passed on as such, which is how tests store a
// missing folder or file name.
void TestSuite::addRow(db::Database& database, const QString& table, const QVariantMap& values)
{
    auto rs = database.OpenRecordset(table, db::dbOpenTable);
    rs->AddNew();
    for (auto it = values.begin(); it != values.end(); ++it)
        rs->setValue(it.key(), it.value());
    rs->Update();
    rs->Close();
}

void TestSuite::setFirstRow(db::Database& database, const QString& table, const QVariantMap& values)
{
    auto rs = database.OpenRecordset(table, db::dbOpenTable);
    // Edit works on the current row, so the table must hold at least one.
    rs->MoveFirst();
    rs->Edit();
    for (auto it = values.begin(); it != values.end(); ++it)
        rs->setValue(it.key(), it.value());
    rs->Update();
    rs->Close();
}

void TestSuite::clearTable(db::Database& database, const QString& table)
{
    database.Execute(QStringLiteral("DELETE * FROM %1;").arg(table));
}

// Counts by walking a snapshot to its end, which gives 0 for an empty table without a special
// case.
int TestSuite::rowCount(db::Database& database, const QString& table)
{
    auto rs = database.OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(table), db::dbOpenSnapshot);
    int n = 0;
    for (; !rs->Eof(); rs->MoveNext())
        ++n;
    return n;
}

// File and folder are QVariant so that a test can store a missing value as well as a text. An
// existing row for the number is not looked for; to change one, call removePathRow first.
void TestSuite::addPathRow(int appli, const QVariant& file, const QVariant& folder)
{
    auto paths = open(QStringLiteral("DBPATH.MDB"));
    addRow(*paths, QStringLiteral("TPATH"),
           {{QStringLiteral("TPATH_NumAppli"), appli}, {QStringLiteral("TPATH_NOMMDB"), file},
            {QStringLiteral("TPATH_path"), folder}});
}

void TestSuite::removePathRow(int appli)
{
    auto paths = open(QStringLiteral("DBPATH.MDB"));
    paths->Execute(QStringLiteral("DELETE * FROM TPATH WHERE TPATH_NumAppli = %1;").arg(appli));
}

// The numbers must lie between 1 and 5, as no other one makes a database for the Close below. The
// old structure concerns application 4 only.
void TestSuite::createApplications(const QList<int>& applis, bool oldQuoteDatabase)
{
    // An existing path database is kept, so a further call adds its rows to those already there. A
    // new one is closed at once, because addPathRow opens it by itself.
    if (!QFile::exists(path(QStringLiteral("DBPATH.MDB"))))
        data::createPathDatabase(path(QStringLiteral("DBPATH.MDB")))->Close();
    for (int appli : applis) {
        const QString file = path(folderOf(appli) + fileOf(appli));
        db::DatabasePtr database;
        switch (appli) {
        case 1:
            database = data::createStockDatabase(file);
            addRow(*database, QStringLiteral("TPARA"),
                   {{QStringLiteral("TPARA_LABART1"), QStringLiteral("Couleur")},
                    {QStringLiteral("TPARA_LABART2"), QStringLiteral("Matière")},
                    {QStringLiteral("TPARA_LABART3"), QStringLiteral("Finition")},
                    {QStringLiteral("TPARA_NBRDEC"), 2}});
            break;
        case 2:
            database = data::createCommercialDatabase(file);
            addRow(*database, QStringLiteral("TCLI"),
                   {{QStringLiteral("TCLI_CODE"), QStringLiteral("DUPONT")}, {QStringLiteral("TCLI_RS"), QStringLiteral("Dupont SA")}});
            addRow(*database, QStringLiteral("TCAL"),
                   {{QStringLiteral("TCAL_CODE"), QStringLiteral("JD")}, {QStringLiteral("TCAL_NOM"), QStringLiteral("Jean Durand")}});
            addRow(*database, QStringLiteral("TPRIX"),
                   {{QStringLiteral("TPRIX_CODART"), QStringLiteral("A1")}, {QStringLiteral("TPRIX_MAXTRANCHE"), 10},
                    {QStringLiteral("TPRIX_PUV1"), 5.0}, {QStringLiteral("TPRIX_PUV2"), 4.0}});
            addRow(*database, QStringLiteral("TCDP"),
                   {{QStringLiteral("TCDP_CODE"), QStringLiteral("30J")}, {QStringLiteral("TCDP_libelle"), QStringLiteral("30 jours net")}});
            break;
        case 3:
            database = data::createProductionDatabase(file);
            break;
        case 4:
            database = oldQuoteDatabase ? data::createOldQuoteDatabase(file) : data::createQuoteDatabase(file);
            addRow(*database, QStringLiteral("TPAR"),
                   {{QStringLiteral("TPAR_Ver"), QStringLiteral("9.5")}, {QStringLiteral("TPAR_DOCINIT"), true},
                    {QStringLiteral("TPAR_LIBDEV1"), QStringLiteral("EUR")}, {QStringLiteral("TPAR_COEFFDEV"), 0.0},
                    {QStringLiteral("TPAR_TxTVADef"), 20.0}, {QStringLiteral("TPAR_TYP_TARIF_MAT"), QStringLiteral("V")},
                    {QStringLiteral("TPAR_TYP_TARIF_MO"), QStringLiteral("V")},
                    {QStringLiteral("TPAR_Word_Rapide"), false}});
            // Code "01" is the company that the settings files of the tests name with DEVSOC=01.
            addRow(*database, QStringLiteral("TSOC"),
                   {{QStringLiteral("TSOC_CODE"), QStringLiteral("01")}, {QStringLiteral("TSOC_LIB"), QStringLiteral("Bernard")},
                    {QStringLiteral("TSOC_NSEQ"), 0}});
            break;
        case 5:
            database = data::createPurchasingDatabase(file);
            break;
        }
        // Closed before the row is added, so that the suite holds no connection when the program
        // opens the database.
        database->Close();
        addPathRow(appli, fileOf(appli), storedFolder(appli));
    }
}

void TestSuite::createStandard()
{
    createApplications({1, 2, 3, 4, 5});
}

// The file goes beside the stock database because the program looks in the folder of the lowest
// application number. It is therefore found only when application 1 is among those created. Each
// map is one TTRAD row, with field names as keys.
void TestSuite::createTranslations(const QList<QVariantMap>& rows)
{
    auto database = data::createTranslationDatabase(path(QStringLiteral("DATA/STOCK/BDTRAD.MDB")));
    for (const QVariantMap& row : rows)
        addRow(*database, QStringLiteral("TTRAD"), row);
    database->Close();
}

void TestSuite::writeSettings(const QByteArray& text)
{
    // Opened without text mode, so the bytes, lone carriage returns included, reach the disk as
    // the test gives them. Earlier settings are replaced, and the file is closed on return, ready
    // for the readers.
    QFile f(path(QStringLiteral("muraldis.ini")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("muraldis.ini");
    f.write(text);
}

}  // namespace kxtest
