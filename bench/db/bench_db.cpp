// The database layer against raw SQLite on the same files: a 100,000-row scan, opening a long
// dynaset to read its first rows, opening a long table to seek one key, 10,000 seeks on a primary
// key, 10,000 AddNew/Update, 10,000 FindFirst on a 10,000-row dynaset and finds on a 100,000-row
// one. Every case opens its recordset inside the clock, as the program opens one before it reads.
// Each layer case sits next to its raw case so that the ratios read straight from one run. Every
// case checks what it read: a scan its row count and sums against the figures raw SQLite gives,
// a seek or a find the row it landed on.
#include "../common/memory.h"
#include "platform/db/backend.h"
#include "platform/db/db.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Must stay above 7 * (kOps - 1) = 69993, since the seek cases multiply a key below kOps by 7 and
// expect that article to exist in the long table.
constexpr int kScanRows = 100000;
// Serves three purposes at once: the operations timed per iteration, the rows of the small table
// and the upper bound of the random keys. The finds on the small table hit because the last two
// are equal.
constexpr int kOps = 10000;

// Padding to six digits keeps the codes at nine characters and makes their text order the numeric
// order: 42 gives ART000042, which sorts before ART000100. The first-rows and last-row checks
// depend on that order.
QString code(int i) { return QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')); }

// One folder for the run: a 100,000-row article table and a 10,000-row one.
struct Data {
    // Declared first because both database paths are made from it. The folder and the files in it
    // go when this object is destroyed.
    QTemporaryDir dir;
    QString big;
    QString small;
    std::vector<int> keys;  // random article numbers, the same for the layer and raw SQLite
    // The long table's figures as raw SQLite gives them: rows, sum of prices, sum of quantities.
    int rows = 0;
    // With 1.5 * i as the price of row i, the long table gives 1.5 * 4,999,950,000 =
    // 7,499,925,000.
    double priceSum = 0;
    // Quantities run 0 to 99 and sum to 4950 per hundred rows, so 100,000 rows give 4,950,000.
    qint64 quantitySum = 0;

    // Both files have to be written before the totals are queried. If that query fails the totals
    // stay at zero, and a scan that read rows then fails its check.
    Data()
    {
        big = dir.filePath(QStringLiteral("big.mdb"));
        small = dir.filePath(QStringLiteral("small.mdb"));
        make(big, kScanRows);
        make(small, kOps);
        // The fixed seed gives the same key sequence in each run, so timings of different runs
        // cover the same look-ups. Keys are drawn with repetition from 0 to 9999.
        QRandomGenerator rng(42);
        for (int i = 0; i < kOps; ++i)
            keys.push_back(int(rng.bounded(kOps)));
        sqlite3* db = nullptr;
        // No collation is registered on this connection: the query only counts and sums numbers,
        // so it compares no text.
        sqlite3_open_v2(big.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*), sum(TARTI_PVU1), sum(TARTI_QTE) FROM TARTI", -1, &st, nullptr);
        // An aggregate without GROUP BY returns one row even over an empty table, so a single step
        // is enough.
        if (sqlite3_step(st) == SQLITE_ROW) {
            rows = sqlite3_column_int(st, 0);
            priceSum = sqlite3_column_double(st, 1);
            quantitySum = sqlite3_column_int64(st, 2);
        }
        // The statement has to be finalized before the close, as sqlite3_close refuses a
        // connection that still has live statements.
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    // Creates two tables of the same layout: TARTI, filled here and only read by the cases, and
    // TNEW, left empty for the insert cases. Emptying TNEW between iterations therefore never
    // disturbs the rows the finds look for.
    static void make(const QString& path, int rows)
    {
        db::DatabasePtr d = db::DBEngine::CreateDatabase(path);
        for (const char* name : {"TARTI", "TNEW"}) {
            db::TableDef t = d->CreateTableDef(QString::fromLatin1(name));
            // The order in which the fields are appended is the column order the cases read by
            // number: 0 code, 1 label, 2 price, 3 quantity. Moving one breaks the INSERT below and
            // the positional reads.
            t.AppendField(db::TableDef::CreateField(QStringLiteral("TARTI_CODART"), db::dbText, 20));
            t.AppendField(db::TableDef::CreateField(QStringLiteral("TARTI_LIB"), db::dbText, 50));
            t.AppendField(db::TableDef::CreateField(QStringLiteral("TARTI_PVU1"), db::dbDouble));
            t.AppendField(db::TableDef::CreateField(QStringLiteral("TARTI_QTE"), db::dbLong));
            // The table cases pass this exact name to setIndex before they seek.
            db::Index pk = db::TableDef::CreateIndex(QStringLiteral("PrimaryKey"));
            pk.Fields << QStringLiteral("TARTI_CODART");
            pk.Primary = true;
            t.AppendIndex(pk);
            d->TableDefs().Append(t);
        }
        // One transaction round all the inserts; otherwise SQLite would commit each row on its own
        // and building the long table would take far longer.
        d->BeginTrans();
        // Every expected value comes from this formula: row 1234 is ART001234 at 1851.0 with
        // quantity 34. Prices are multiples of 0.5, which a double holds exactly, so the cases can
        // compare them with == and !=.
        for (int i = 0; i < rows; ++i)
            d->Execute(QStringLiteral("INSERT INTO TARTI VALUES (?, ?, ?, ?)"), 0,
                       {code(i), QStringLiteral("Article de démonstration numéro %1").arg(i), 1.5 * i, i % 100});
        d->CommitTrans();
    }
};

// Built on the first call and then shared. Each case calls it before its timing loop, so the cost
// of making the files stays out of the measurements, and the benchmark library can re-enter a case
// without rebuilding them.
Data& data()
{
    static Data d;
    return d;
}

// What a scan read against the table's figures.
struct Tally {
    int rows = 0;
    double prices = 0;
    qint64 quantities = 0;
    // Not checked against anything; it exists so that the two text columns are really read and
    // converted.
    qsizetype chars = 0;
    // Row count and quantities must match exactly. The price tolerance is relative, about 7500 on
    // the long table's 7,499,925,000, with a floor of 1e-6 for sums below 1.
    void check(benchmark::State& state) const
    {
        const Data& d = data();
        if (rows != d.rows || std::abs(prices - d.priceSum) > 1e-6 * std::max(1.0, d.priceSum) || quantities != d.quantitySum)
            state.SkipWithError("the scan did not read the table's rows");
    }
};

// The caller owns the connection and closes it. The flags leave out SQLITE_OPEN_CREATE, so a wrong
// path fails instead of producing an empty database.
sqlite3* openRaw(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The raw side needs the text collation the columns are declared with: the same one.
    sqlite3_create_collation(db, "KXTEXT", SQLITE_UTF8, nullptr, [](void*, int na, const void* a, int nb, const void* b) {
        // SQLite passes lengths in bytes and text that need not end in a null, so both lengths go
        // along. Collations belong to one connection: without this registration, a statement that
        // compares or sorts TARTI_CODART would not prepare.
        return db::backend::compareText(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
    });
    return db;
}

// --- scan -------------------------------------------------------------------------------------

void Layer_Scan100k(benchmark::State& state)
{
    // The database is opened once outside the loop; only the recordset is opened per iteration,
    // matching the raw case, which prepares its statement per iteration.
    db::DatabasePtr d = db::DBEngine::OpenDatabase(data().big);
    for (auto _ : state) {
        db::RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TARTI"), db::dbOpenDynaset);
        Tally t;
        while (!rs->Eof()) {
            t.chars += rs->value(0).toString().size() + rs->value(1).toString().size();
            t.prices += rs->value(2).toDouble();
            t.quantities += rs->value(3).toInt();
            ++t.rows;
            rs->MoveNext();
        }
        // Keeps the compiler from dropping the text reads, whose total is otherwise unused.
        benchmark::DoNotOptimize(t.chars);
        t.check(state);
    }
    // Turns the time into rows per second, the figure to compare with the raw case.
    state.SetItemsProcessed(state.iterations() * kScanRows);
}

void Raw_Scan100k(benchmark::State& state)
{
    sqlite3* db = openRaw(data().big);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // No ORDER BY, like the layer's query, so neither side asks for an order.
        sqlite3_prepare_v2(db, "SELECT * FROM TARTI", -1, &st, nullptr);
        Tally t;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The UTF-8 text is decoded to a QString because the layer hands out QStrings; without
            // it the raw case would skip work the layer has to do.
            t.chars += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0)).size();
            t.chars += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1)).size();
            t.prices += sqlite3_column_double(st, 2);
            t.quantities += sqlite3_column_int(st, 3);
            ++t.rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(t.chars);
        t.check(state);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kScanRows);
}

// A table-type recordset walks the primary key's order.
void Layer_TableScan100k(benchmark::State& state)
{
    db::DatabasePtr d = db::DBEngine::OpenDatabase(data().big);
    for (auto _ : state) {
        // No index is chosen, so the walk uses the recordset's default order.
        db::RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TARTI"), db::dbOpenTable);
        Tally t;
        while (!rs->Eof()) {
            t.chars += rs->value(0).toString().size() + rs->value(1).toString().size();
            t.prices += rs->value(2).toDouble();
            t.quantities += rs->value(3).toInt();
            ++t.rows;
            rs->MoveNext();
        }
        benchmark::DoNotOptimize(t.chars);
        t.check(state);
    }
    state.SetItemsProcessed(state.iterations() * kScanRows);
}

void Raw_TableScan100k(benchmark::State& state)
{
    sqlite3* db = openRaw(data().big);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // The ORDER BY asks for the order the table-type recordset walks in. The tally can't tell
        // a different order, as counts and sums come out the same, so a change here would alter
        // the comparison without failing the check.
        sqlite3_prepare_v2(db, "SELECT * FROM TARTI ORDER BY TARTI_CODART", -1, &st, nullptr);
        Tally t;
        while (sqlite3_step(st) == SQLITE_ROW) {
            t.chars += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0)).size();
            t.chars += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1)).size();
            t.prices += sqlite3_column_double(st, 2);
            t.quantities += sqlite3_column_int(st, 3);
            ++t.rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(t.chars);
        t.check(state);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kScanRows);
}

// --- seek -------------------------------------------------------------------------------------

void Layer_Seek10k(benchmark::State& state)
{
    db::DatabasePtr d = db::DBEngine::OpenDatabase(data().big);
    // The codes are formatted before the clock starts. Multiplying by 7 spreads the seeks over the
    // long table up to row 69993: key 1234 becomes ART008638, priced 12957.
    std::vector<QString> keys;
    for (int k : data().keys)
        keys.push_back(code(k * 7));
    for (auto _ : state) {
        db::RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TARTI"), db::dbOpenTable);
        // Seek works through the current index, so the index has to be chosen first.
        rs->setIndex(QStringLiteral("PrimaryKey"));
        int right = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            rs->Seek(QStringLiteral("="), {keys[i]});
            // NoMatch is tested before the value is read, as a failed seek leaves no row to read.
            // Hits are counted and judged once after the loop, so one miss among the 10,000 is
            // enough to fail the case.
            if (!rs->NoMatch() && rs->value(2).toDouble() == 1.5 * data().keys[i] * 7)
                ++right;
        }
        if (right != kOps)
            state.SkipWithError("a seek did not land on its article");
    }
    state.SetItemsProcessed(state.iterations() * kOps);
}

void Raw_Seek10k(benchmark::State& state)
{
    sqlite3* db = openRaw(data().big);
    std::vector<QString> keys;
    for (int k : data().keys)
        keys.push_back(code(k * 7));
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // Prepared once per iteration and reused for all 10,000 keys, as the layer case reuses one
        // open recordset.
        sqlite3_prepare_v2(db, "SELECT * FROM TARTI WHERE TARTI_CODART = ?", -1, &st, nullptr);
        int right = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            const QByteArray u = keys[i].toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding does not depend on the
            // byte array, which ends with this pass of the loop.
            sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_double(st, 2) == 1.5 * data().keys[i] * 7)
                ++right;
            // A stepped statement must be reset before it accepts a new binding; otherwise the
            // next bind is refused and the old key stays.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        if (right != kOps)
            state.SkipWithError("a seek did not land on its article");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kOps);
}

// --- AddNew / Update --------------------------------------------------------------------------

void Layer_AddNew10k(benchmark::State& state)
{
    db::DatabasePtr d = db::DBEngine::OpenDatabase(data().small);
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration inserts the same codes again, which the primary key would reject if the
        // previous rows were still there. The delete runs with the clock paused.
        d->Execute(QStringLiteral("delete * from TNEW"));
        state.ResumeTiming();
        db::RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TNEW"), db::dbOpenTable);
        // All 10,000 rows go into one transaction, and its commit is inside the clock, as in the
        // raw case.
        d->BeginTrans();
        for (int i = 0; i < kOps; ++i) {
            // AddNew starts a blank row, setValue fills it by column number and Update stores it;
            // a row without its Update would not be added.
            rs->AddNew();
            rs->setValue(0, code(i));
            rs->setValue(1, QStringLiteral("Nouvel article"));
            rs->setValue(2, 2.5 * i);
            rs->setValue(3, i);
            rs->Update();
        }
        d->CommitTrans();
        state.PauseTiming();
        // Counted through a newly opened recordset, outside the clock, so the check covers what is
        // in the table and not what the inserting recordset remembers.
        if (d->OpenRecordset(QStringLiteral("TNEW"))->RecordCount() != kOps)
            state.SkipWithError("the rows added are not all in the table");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kOps);
}

void Raw_AddNew10k(benchmark::State& state)
{
    sqlite3* db = openRaw(data().small);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM TNEW", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        // IMMEDIATE takes the write lock at the start instead of at the first insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO TNEW (TARTI_CODART, TARTI_LIB, TARTI_PVU1, TARTI_QTE) VALUES (?, ?, ?, ?)", -1, &st,
                           nullptr);
        for (int i = 0; i < kOps; ++i) {
            const QByteArray c = code(i).toUtf8();
            const QByteArray l = QStringLiteral("Nouvel article").toUtf8();
            sqlite3_bind_text(st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, l.constData(), int(l.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, 2.5 * i);
            sqlite3_bind_int(st, 4, i);
            // The step performs the insert, and the reset makes the statement ready for the next
            // row's bindings.
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kOps);
}

// --- FindFirst --------------------------------------------------------------------------------

void Layer_FindFirst10k(benchmark::State& state)
{
    db::DatabasePtr d = db::DBEngine::OpenDatabase(data().small);
    // Criteria are built and quoted before the clock starts, so the case times the finds and not
    // the string work.
    std::vector<QString> criteria;
    for (int k : data().keys)
        criteria.push_back(QStringLiteral("TARTI_CODART = ") + db::quoteText(code(k)));
    for (auto _ : state) {
        // One dynaset serves all 10,000 finds of an iteration, so its opening cost is spread over
        // them.
        db::RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TARTI order by TARTI_CODART"), db::dbOpenDynaset);
        int right = 0;
        for (size_t i = 0; i < criteria.size(); ++i) {
            rs->FindFirst(criteria[i]);
            if (!rs->NoMatch() && rs->value(3).toInt() == data().keys[i] % 100)
                ++right;
        }
        if (right != kOps)
            state.SkipWithError("a find did not land on its article");
    }
    state.SetItemsProcessed(state.iterations() * kOps);
}

// The raw equivalent of a find: the first matching row in the same order, through the index.
void Raw_FindFirst10k(benchmark::State& state)
{
    sqlite3* db = openRaw(data().small);
    std::vector<QString> keys;
    for (int k : data().keys)
        keys.push_back(code(k));
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // This query returns two columns, so the quantity is column 1 here and not 3 as in the
        // SELECT * cases.
        sqlite3_prepare_v2(db, "SELECT rowid, TARTI_QTE FROM TARTI WHERE TARTI_CODART = ? ORDER BY TARTI_CODART LIMIT 1", -1, &st,
                           nullptr);
        int right = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            const QByteArray u = keys[i].toUtf8();
            sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 1) == data().keys[i] % 100)
                ++right;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        if (right != kOps)
            state.SkipWithError("a find did not land on its article");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kOps);
}

// --- opening a long recordset -------------------------------------------------------------------

// Reads the first `rows` rows of an open recordset as a list shows them.
double readRows(db::Recordset& rs, int rows)
{
    // Text lengths and numbers are folded into one figure so that a single comparison covers all
    // four columns. Reading starts at the current row and stops early at the end; the recordset is
    // left after the last row read.
    double sum = 0;
    for (int i = 0; i < rows && !rs.Eof(); ++i) {
        sum += double(rs.value(0).toString().size() + rs.value(1).toString().size());
        sum += rs.value(2).toDouble() + rs.value(3).toInt();
        rs.MoveNext();
    }
    return sum;
}

// What readRows gives over the first `rows` articles in key order, worked out from how the table
// was made.
double firstRowsSum(int rows)
{
    // Row 0 gives 9 + 33 characters and no price or quantity, so 42; row 12 gives 9 + 34 + 18 + 12
    // = 73. The first 50 rows come to 5202.5. All terms are multiples of 0.5, so the callers can
    // compare exactly.
    double sum = 0;
    for (int i = 0; i < rows; ++i) {
        sum += double(code(i).size() + QStringLiteral("Article de démonstration numéro %1").arg(i).size());
        sum += 1.5 * i + i % 100;
    }
    return sum;
}

// A window's list over the long table: open the dynaset in key order, read the first 50 rows.
void Layer_OpenDynasetFirst50(benchmark::State& state)
{
    db::DatabasePtr d = db::DBEngine::OpenDatabase(data().big);
    for (auto _ : state) {
        db::RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TARTI order by TARTI_CODART"), db::dbOpenDynaset);
        // The expected sum is worked out inside the clock here and in the raw case, so it adds the
        // same work to both.
        if (readRows(*rs, 50) != firstRowsSum(50))
            state.SkipWithError("the first rows read are not the table's first rows");
    }
}

// Raw SQLite doing the same: the statement prepared and its first 50 rows read.
void Raw_OpenDynasetFirst50(benchmark::State& state)
{
    sqlite3* db = openRaw(data().big);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM TARTI ORDER BY TARTI_CODART", -1, &st, nullptr);
        double sum = 0;
        // The row limit is tested before the step, so no 51st row is fetched.
        for (int i = 0; i < 50 && sqlite3_step(st) == SQLITE_ROW; ++i) {
            // Sizes are taken after decoding because the expected lengths count characters: in
            // UTF-8 bytes each é would count twice.
            sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0)).size();
            sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1)).size();
            sum += sqlite3_column_double(st, 2) + sqlite3_column_int(st, 3);
        }
        sqlite3_finalize(st);
        if (sum != firstRowsSum(50))
            state.SkipWithError("the first rows read are not the table's first rows");
    }
    sqlite3_close(db);
}

// Raw SQLite's look-up of one article: the statement prepared, its key bound, the price read.
double rawPrice(sqlite3* db, const char* sql, const QString& key)
{
    // The SQL given must have one parameter, the code, and return the price as its third column.
    // The statement is prepared and finalized per call, to match a layer case that opens a
    // recordset per look-up. Without a matching row the result is 0.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const QByteArray u = key.toUtf8();
    sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    double v = 0;
    if (sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_double(st, 2);
    sqlite3_finalize(st);
    return v;
}

// Opening the long dynaset, going to its last row and back to its first, with the memory the case
// made the process grow by (the layer must not hold the whole result).
void Layer_OpenDynasetLastRowMemory(benchmark::State& state)
{
    db::DatabasePtr d = db::DBEngine::OpenDatabase(data().big);
    double growth = 0;
    for (auto _ : state) {
        // Measured anew in each iteration, before the recordset exists, so the database opened
        // above is not counted.
        const double start = kxbench::startMemory();
        {
            db::RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TARTI order by TARTI_CODART"), db::dbOpenDynaset);
            rs->MoveLast();
            // Read before MoveFirst leaves the row; the code expected is ART099999.
            const bool last = rs->value(0).toString() == code(kScanRows - 1);
            rs->MoveFirst();
            // The count is asked for after the visit to the last row, since a DAO dynaset is only
            // sure of its full count then.
            if (!last || readRows(*rs, 50) != firstRowsSum(50) || rs->RecordCount() != kScanRows)
                state.SkipWithError("the last row, the first rows or the count are not the table's");
            // Taken inside the block, while the recordset is still open, so what it holds is part
            // of the figure. The largest growth of the iterations is kept.
            growth = std::max(growth, kxbench::memoryGrowth(start));
        }
    }
    state.counters["growth_mb"] = growth;
    // Judged after the loop, so the counter is set even when the limit is passed.
    if (growth > 20)
        state.SkipWithError("the case grew the process by more than 20 MB");
}

// The program's usual look-up: open a table, choose its index, seek one key, read the row.
void Layer_OpenTableSeekOne(benchmark::State& state)
{
    db::DatabasePtr d = db::DBEngine::OpenDatabase(data().big);
    // Kept outside the loop so that successive iterations seek different keys; the modulo starts
    // the list again after 10,000.
    int i = 0;
    for (auto _ : state) {
        db::RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TARTI"), db::dbOpenTable);
        rs->setIndex(QStringLiteral("PrimaryKey"));
        const int k = data().keys[size_t(i++ % kOps)] * 7;
        rs->Seek(QStringLiteral("="), {code(k)});
        if (rs->NoMatch() || rs->value(2).toDouble() != 1.5 * k)
            state.SkipWithError("the seek did not land on its article");
    }
}

void Raw_OpenTableSeekOne(benchmark::State& state)
{
    sqlite3* db = openRaw(data().big);
    int i = 0;
    for (auto _ : state) {
        const int k = data().keys[size_t(i++ % kOps)] * 7;
        if (rawPrice(db, "SELECT * FROM TARTI WHERE TARTI_CODART = ?", code(k)) != 1.5 * k)
            state.SkipWithError("the seek did not land on its article");
    }
    sqlite3_close(db);
}

// A find on the long dynaset for a row near its end: the criterion a list's search tool gives.
void Layer_OpenFindFirst100k(benchmark::State& state)
{
    db::DatabasePtr d = db::DBEngine::OpenDatabase(data().big);
    int i = 0;
    for (auto _ : state) {
        db::RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TARTI order by TARTI_CODART"), db::dbOpenDynaset);
        // Runs from 99999 down to 99900 and then repeats. A find that walked from the first row
        // would have to pass at least 99,900 rows, so this case shows whether the layer finds the
        // row without walking.
        const int k = kScanRows - 1 - (i++ % 100);
        rs->FindFirst(QStringLiteral("TARTI_CODART = ") + db::quoteText(code(k)));
        if (rs->NoMatch() || rs->value(2).toDouble() != 1.5 * k)
            state.SkipWithError("the find did not land on its article");
    }
}

void Raw_OpenFindFirst100k(benchmark::State& state)
{
    sqlite3* db = openRaw(data().big);
    int i = 0;
    for (auto _ : state) {
        const int k = kScanRows - 1 - (i++ % 100);
        // The ORDER BY and LIMIT 1 ask for the first match in the dynaset's order, which is what
        // FindFirst returns.
        if (rawPrice(db, "SELECT * FROM TARTI WHERE TARTI_CODART = ? ORDER BY TARTI_CODART LIMIT 1", code(k)) != 1.5 * k)
            state.SkipWithError("the find did not land on its article");
    }
    sqlite3_close(db);
}

}  // namespace

BENCHMARK(Layer_OpenDynasetFirst50)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_OpenDynasetFirst50)->Unit(benchmark::kMillisecond);
// A fixed count stops the library from repeating the case until its minimum time is reached.
BENCHMARK(Layer_OpenDynasetLastRowMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Layer_OpenTableSeekOne)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_OpenTableSeekOne)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_OpenFindFirst100k)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_OpenFindFirst100k)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_Scan100k)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_Scan100k)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_TableScan100k)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_TableScan100k)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_Seek10k)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_Seek10k)->Unit(benchmark::kMillisecond);
// Both insert cases run five iterations, so each goes through the same number of emptyings and
// refills of TNEW.
BENCHMARK(Layer_AddNew10k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Raw_AddNew10k)->Unit(benchmark::kMillisecond)->Iterations(5);
// Only the layer side has a fixed count; the two still compare by time per iteration and items per
// second, which don't depend on the number of iterations.
BENCHMARK(Layer_FindFirst10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Raw_FindFirst10k)->Unit(benchmark::kMillisecond);

// Supplies main, which reads the benchmark options and runs the cases registered above;
// --benchmark_filter=Seek, for example, runs only the seek cases.
BENCHMARK_MAIN();
