// A save over two database files: one transaction over the base and the file attached to it,
// written whole or not at all in both files, whatever disk sync the program is killed at.
#include "fixture.h"

#include "platform/db/backend.h"
#include "support/sync_kill.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

using namespace db;

namespace {

// The two files of a save: the stock of parts and the routing of their operations, each with a
// row the save changes and rows it adds.
class TwoFileSave : public kxtest::DbTest {
protected:
    static void makeFile(const QString& file, const QString& table)
    {
        DatabasePtr d = DBEngine::CreateDatabase(file);
        TableDef t = d->CreateTableDef(table);
        t.AppendField(TableDef::CreateField(QStringLiteral("K"), dbText, 10));
        t.AppendField(TableDef::CreateField(QStringLiteral("V"), dbLong));
        Index pk = TableDef::CreateIndex(QStringLiteral("PrimaryKey"));
        pk.Fields = {QStringLiteral("K")};
        pk.Primary = true;
        t.AppendIndex(pk);
        d->TableDefs().Append(t);
        d->Execute(QStringLiteral("INSERT INTO %1 (K, V) VALUES ('A', 0)").arg(table));
    }

    // The save itself, as the program makes it: the base's rows and the other file's in one
    // transaction.
    static void save(const QString& folder)
    {
        DatabasePtr stock = DBEngine::OpenDatabase(folder + QStringLiteral("/stock.mdb"));
        const QString routing = folder + QStringLiteral("/routing.mdb");
        Transaction t(*stock, {routing});
        stock->Execute(QStringLiteral("UPDATE PARTS SET V = 1 WHERE K = 'A'"));
        for (int i = 0; i < 50; ++i)
            stock->Execute(QStringLiteral("INSERT INTO PARTS (K, V) VALUES (?, 1)"), 0, {QStringLiteral("P%1").arg(i)});
        stock->Execute(QStringLiteral("UPDATE %1.OPS SET V = 1 WHERE K = 'A'").arg(fileRef(routing)));
        for (int i = 0; i < 50; ++i)
            stock->Execute(QStringLiteral("INSERT INTO %1.OPS (K, V) VALUES (?, 1)").arg(fileRef(routing)), 0,
                           {QStringLiteral("O%1").arg(i)});
        t.commit();
    }

    // What a file holds, read alone as another workstation would first meet it: the changed
    // row's value and the number of rows; the file's integrity is checked on the way.
    static QString state(const QString& file, const QString& table)
    {
        QString integrity;
        {
            // The program's own connection: the text collation the file's indexes use.
            backend::Connection cn(file, false, false, false);
            sqlite3_stmt* st = cn.prepare(QStringLiteral("PRAGMA integrity_check"));
            if (sqlite3_step(st) == SQLITE_ROW)
                integrity = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        DatabasePtr d = DBEngine::OpenDatabase(file);
        auto rs = d->OpenRecordset(QStringLiteral("SELECT (SELECT V FROM %1 WHERE K = 'A'), COUNT(*) FROM %1").arg(table),
                                   dbOpenSnapshot);
        return QStringLiteral("%1 %2 %3").arg(integrity, rs->value(0).toString(), rs->value(1).toString());
    }
};

TEST_F(TwoFileSave, Child)
{
    if (!kxtest::inSyncRun())
        GTEST_SKIP() << "run by the kill test below";
    save(kxtest::syncRunArgument());
}

TEST_F(TwoFileSave, KilledAtEverySyncLeavesBothFilesBeforeOrBothAfter)
{
    const QString pristine = path(QStringLiteral("pristine"));
    QDir().mkpath(pristine);
    makeFile(pristine + QStringLiteral("/stock.mdb"), QStringLiteral("PARTS"));
    makeFile(pristine + QStringLiteral("/routing.mdb"), QStringLiteral("OPS"));
    auto fresh = [&](const QString& name) {
        const QString folder = path(name);
        QDir().mkpath(folder);
        for (const char* f : {"stock.mdb", "routing.mdb"})
            EXPECT_TRUE(QFile::copy(pristine + QLatin1Char('/') + QLatin1String(f), folder + QLatin1Char('/') + QLatin1String(f)));
        return folder;
    };
    const QString before = QStringLiteral("ok 0 1"), after = QStringLiteral("ok 1 51");

    // Once without a kill: how many syncs the save makes, and what it writes.
    const QString whole = fresh(QStringLiteral("whole"));
    const kxtest::SyncRun counted = kxtest::runKilledAtSync("TwoFileSave.Child", 0, whole);
    ASSERT_FALSE(counted.killed);
    ASSERT_EQ(counted.exitCode, 0);
    ASSERT_GT(counted.syncs, 2);
    EXPECT_EQ(state(whole + QStringLiteral("/stock.mdb"), QStringLiteral("PARTS")), after);
    EXPECT_EQ(state(whole + QStringLiteral("/routing.mdb"), QStringLiteral("OPS")), after);

    for (int n = 1; n <= counted.syncs; ++n) {
        SCOPED_TRACE(n);
        const QString folder = fresh(QStringLiteral("kill%1").arg(n));
        ASSERT_TRUE(kxtest::runKilledAtSync("TwoFileSave.Child", n, folder).killed);
        // The routing first, alone: it must not keep its half of a save whose stock half is gone.
        const QString routing = state(folder + QStringLiteral("/routing.mdb"), QStringLiteral("OPS"));
        const QString stock = state(folder + QStringLiteral("/stock.mdb"), QStringLiteral("PARTS"));
        EXPECT_TRUE(stock == before || stock == after) << stock.toStdString();
        EXPECT_EQ(routing, stock) << "both files before the save, or both after";
    }
}

}  // namespace
