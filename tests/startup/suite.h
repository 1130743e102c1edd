// A small suite on disk for the start-up tests, made by the schema's create functions:
//
//   <root>/muraldis.ini, <root>/DBPATH.MDB     settings file and path database
//   <root>/DATA/SOC1/KORVANEX.MDB              quote database (application 4)
//   <root>/DATA/COM/COMMERC.MDB                commercial database (2)
//   <root>/DATA/ACHAT/ACHAT.MDB                purchasing database (5)
//   <root>/DATA/STOCK/STOCK.MDB                stock database (1)
//   <root>/DATA/PROD/PROD.MDB                  production database (3)
//   <root>/DATA/BDTRAD.MDB                     translation database (beside the stock database's row)
//   <root>/KORVANEX/                           the program's working folder (made current)
//   <root>/PROG/                               the program's own folder
//
// The suite's state (shared start-up state, translations, current folder, program folder) is
// reset when the suite is made and when it goes.
#pragma once

#include "platform/db/db.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

namespace kxtest {

class TestSuite {
public:
    TestSuite();
    ~TestSuite();
    TestSuite(const TestSuite&) = delete;
    TestSuite& operator=(const TestSuite&) = delete;

    QString root() const { return dir_.path(); }
    QString path(const QString& relative) const;  // <root>/<relative>
    QString working() const { return path(QStringLiteral("KORVANEX")); }

    // The folder that TPATH stores for an application ("<root>/DATA/SOC1/"), its file name.
    static QString folderOf(int appli);
    static QString fileOf(int appli);
    QString storedFolder(int appli) const;

    // Every database with its path row and its usual first rows (see suite.cpp).
    void createStandard();
    // Only the path database with rows for the given applications and their databases.
    void createApplications(const QList<int>& applis, bool oldQuoteDatabase = false);
    void createTranslations(const QList<QVariantMap>& rows);

    void writeSettings(const QByteArray& text);

    db::DatabasePtr open(const QString& relative) const;
    db::DatabasePtr openAppli(int appli) const;
    static void addRow(db::Database& database, const QString& table, const QVariantMap& values);
    // Sets fields of the first row of a table.
    static void setFirstRow(db::Database& database, const QString& table, const QVariantMap& values);
    static void clearTable(db::Database& database, const QString& table);
    static int rowCount(db::Database& database, const QString& table);

    void addPathRow(int appli, const QVariant& file, const QVariant& folder);
    void removePathRow(int appli);

private:
    QTemporaryDir dir_;
    QString previousFolder_;
};

// Resets the shared start-up and translation state.
void resetProgramState();

}  // namespace kxtest
