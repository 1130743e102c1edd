// What the three kinds of recordset share, and the one interface they answer through; not for
// the program. recordset.cpp holds what every recordset does alike (columns, the edit buffer,
// writes); each kind keeps its own rows and rules in its own file:
//  - memory_rows.cpp: every row held in memory (snapshots, dynasets that write through to no table);
//  - keyset_rows.cpp: a dynaset kept as a keyset (row ids in order, values read as needed);
//  - table_cursor.cpp: a table-type recordset, a cursor on one of the table's indexes.
#pragma once

#include "platform/db/criteria.h"
#include "platform/db/internal.h"

#include <QHash>

#include <sqlite3.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace db {

using backend::Cell;

namespace rs {

// Bookmarks carry the serial of the rows they were taken in: after a Requery they name no row.
inline std::uint32_t nextSerial()
{
    static std::atomic<std::uint32_t> next{0};
    return ++next;
}

// Rows per read of values (a dynaset's window, a table cursor's neighbours).
inline constexpr int kWindow = 64;
inline constexpr int kCursorWindow = 32;
// How old a check for another program's changes may be before values are trusted again.
inline constexpr std::int64_t kRecheckMs = 20;

// A clock read at every value a recordset gives: the coarse one costs a few nanoseconds and
// ticks often enough for a recheck measured in hundredths of a second.
inline std::int64_t coarseMilliseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The rows of a recordset: cells in blocks of rows that never move (reading 100,000 rows costs
// no copying), texts in an arena.
struct RowStore {
    int stride = 1;
    std::uint32_t blockRows = 1;
    std::uint32_t count = 0;
    std::vector<backend::blocks::Ptr> blocks;
    backend::Arena arena;
    std::vector<std::uint32_t> order;  // the recordset's rows, as storage row numbers
    mutable std::vector<int> posOf;
    mutable bool posValid = false;

    // Positions of each value of a column, built when finds look for "column = constant"
    // repeatedly; dropped at every change of the rows.
    struct EqIndex {
        bool usable = true;
        std::unordered_map<std::string, std::vector<int>> texts;
        std::unordered_map<double, std::vector<int>> numbers;
    };
    std::unordered_map<int, EqIndex> eq;  // by 2 * column + (text ? 1 : 0)
    std::unordered_map<int, int> findUses;

    std::uint32_t serial = 0;

    explicit RowStore(int columns) : stride(std::max(1, columns))
    {
        serial = nextSerial();
        blockRows = std::uint32_t(backend::blocks::kSize / (sizeof(Cell) * size_t(stride)));
    }
    void changed()
    {
        posValid = false;
        eq.clear();
        findUses.clear();
    }
    std::uint32_t rows() const { return count; }
    Cell* row(std::uint32_t r)
    {
        return reinterpret_cast<Cell*>(blocks[r / blockRows].get()) + size_t(r % blockRows) * size_t(stride);
    }
    const Cell* row(std::uint32_t r) const
    {
        return reinterpret_cast<const Cell*>(blocks[r / blockRows].get()) + size_t(r % blockRows) * size_t(stride);
    }
    // A new row, its cells not yet written.
    Cell* appendRaw()
    {
        if (count % blockRows == 0)
            blocks.push_back(backend::blocks::Ptr(backend::blocks::take()));
        return row(count++);
    }
    std::uint32_t addRow()
    {
        Cell* r = appendRaw();
        for (int k = 0; k < stride; ++k)
            r[k] = Cell::null();
        return count - 1;
    }
    // Appends the current row of a statement (its first `stride` columns).
    std::uint32_t addFrom(sqlite3_stmt* st, int columns)
    {
        Cell* r = appendRaw();
        const int n = std::min(columns, stride);
        for (int k = 0; k < n; ++k)
            backend::readCell(st, k, r[k], arena);
        for (int k = n; k < stride; ++k)
            r[k] = Cell::null();
        return count - 1;
    }
    int positionOf(std::uint32_t r) const
    {
        if (!posValid) {
            posOf.assign(rows(), -1);
            for (size_t p = 0; p < order.size(); ++p)
                posOf[order[p]] = int(p);
            posValid = true;
        }
        return r < posOf.size() ? posOf[r] : -1;
    }
    // Positions holding the value, in order; nullptr when the column does not lend itself to it
    // (mixed kinds) or when a plain read is still the cheaper way.
    const std::vector<int>* candidates(const criteria::Expression::Equality& e);
};

struct ColumnInfo {
    Field def;
    int store = 0;      // column in the row store
    int base = -1;      // field of the base table written through, -1 when read-only
    QString table;      // table the column comes from, when known
};

struct StmtGuard {
    sqlite3_stmt* st;
    bool finalize;
    ~StmtGuard()
    {
        if (finalize)
            sqlite3_finalize(st);
        else if (st)
            sqlite3_reset(st);
    }
};

// Tells whether values read from the file may still be shown: the program's own writes to the
// file are seen through a counter that costs nothing to read; another program's, through the
// file's change counter, asked at most every kRecheckMs.
struct Freshness {
    quint64 generation = ~quint64(0);
    qint64 version = -1;
    std::int64_t checked = 0;

    bool still(backend::Connection& c)
    {
        const quint64 g = c.fileGeneration();
        const std::int64_t now = coarseMilliseconds();
        if (g == generation && now - checked < kRecheckMs)
            return true;
        const qint64 v = c.dataVersion();
        const bool same = g == generation && v == version;
        generation = g;
        version = v;
        checked = now;
        return same;
    }
    // What was just read is fresh. The file's change counter is not asked again here: the next
    // check that finds it moved only reads the values once more.
    void renew(backend::Connection& c)
    {
        generation = c.fileGeneration();
        checked = coarseMilliseconds();
    }
    // Before a first read: the file's change counter asked once, so that the first recheck has
    // something to compare with (otherwise it would find a change that never was and read the
    // values again).
    void begin(backend::Connection& c)
    {
        if (version < 0)
            settle(c);
    }
    // Fresh from now on, the file's change counter asked at once (what is read next is measured
    // against the file as it is now).
    void settle(backend::Connection& c)
    {
        generation = c.fileGeneration();
        version = c.dataVersion();
        checked = coarseMilliseconds();
    }
};

void bindCell(sqlite3_stmt* st, int i, const Cell& c);
// A translated statement without its final semicolon, to be read as a sub-query.
QString asSubquery(QString sql);
bool looksLikeStoredDate(const char* s, int n);

// A bookmark names a row of one reading of the rows: the reading's serial, then the row (its
// storage number, or for a table its row id).
Bookmark makeBookmark(std::uint32_t serial, std::uint32_t row);
Bookmark makeTableBookmark(std::uint32_t serial, qint64 rowid);
bool readBookmark(const Bookmark& b, std::uint32_t& serial, std::uint32_t& row);
bool readTableBookmark(const Bookmark& b, std::uint32_t& serial, qint64& rowid);

}  // namespace rs

class RecordsetKind;

// What every recordset holds whatever its kind: its source, its columns, the edit buffer and
// what writes need (a clone copies it whole); the rows themselves are the kind's.
struct RecordsetState {
    DatabasePtr db;
    QString source;
    QString sql;          // the statement in the suite's dialect (not for table-type)
    QVariantList params;
    int type = dbOpenDynaset;
    int options = 0;
    bool readOnly = false;
    bool tableType = false;
    bool updatable = false;
    bool hasRowid = false;
    bool closed = false;
    int columnCount = 0;

    QString baseTable;    // real name of the table written through
    TableDef baseMeta;
    QVector<rs::ColumnInfo> cols;
    QHash<QString, int> byName;
    QHash<QString, int> byLowerName;

    bool noMatch = false;
    int editMode = dbEditNone;
    QVector<QVariant> buf;       // values in their stored form
    QVector<QVariant> original;  // the row as Edit read it, to tell another user's change
    QVector<char> dirty;
    // The current row as this recordset last gave it to the program (its values read, or the
    // row it wrote), over the base table's columns: an Edit of a row another connection changed
    // since is refused. Taken at the first value read after a move; `seenSerial` is the
    // connection's own-write serial at that moment (its own later writes are no conflict).
    bool seenValid = false;
    quint64 seenHash = 0;
    quint64 seenSerial = 0;
    // The row last added or changed, as the kind names its rows (storage row, key number, row id).
    qint64 lastModified = -1;

    QString lastCriteria;
    std::shared_ptr<criteria::Expression> compiled;

    // What writes need, made once per recordset (again when its columns are read again).
    bool writesPrepared = false;
    QString tableKey;
    QString refetchSql;
    QString writeContext;
    QVector<QVariant> defaults;     // stored form of each column's default, for AddNew
    QVector<char> keyField;         // the column belongs to the primary key
    QVector<char> computedDefault;  // Date() / Now(): computed at each AddNew
    QHash<QByteArray, QString> insertSql;  // by the set of columns written
    QHash<QByteArray, QString> updateSql;
};

struct Recordset::Impl : RecordsetState {
    std::unique_ptr<RecordsetKind> kind;
    // A kind that gave way to another while one of its calls was running: kept until the next
    // change of kind, so that the running call can still return.
    std::unique_ptr<RecordsetKind> retired;

    Database::Impl& dbi() { return db->impl(); }
    backend::Connection& cn() const { return db->impl().c(); }
    QString context() const { return sql.isEmpty() ? source : sql; }

    void checkOpen() const
    {
        if (closed)
            throw Error(3420, QStringLiteral("Le recordset « %1 » a été fermé.").arg(source));
    }
    void checkUpdatable() const
    {
        checkOpen();
        if (!updatable || readOnly)
            throw Error(3027, QStringLiteral("Mise à jour impossible : « %1 » est en lecture seule.").arg(source));
    }
    void checkIndex(int i) const
    {
        checkOpen();
        if (i < 0 || i >= cols.size())
            throw Error(3265, QStringLiteral("Pas de champ numéro %1 dans « %2 ».").arg(i).arg(source));
    }
    // Ends an edit, the row staying the current one (what was seen of it stays).
    void endEdit()
    {
        editMode = dbEditNone;
        buf.clear();
        original.clear();
        dirty.clear();
    }
    // Ends an edit for a move: the row the program saw is forgotten with it.
    void cancelEdit()
    {
        endEdit();
        seenValid = false;
    }
    // The base table's columns of a row, as a fingerprint: equal values give equal prints (a
    // number the same whether stored whole or as a real, -0 as 0), a Null differs from an empty
    // text, and a text's case counts.
    quint64 rowPrint(const Cell* row) const;
    void see(const Cell* row)
    {
        seenHash = rowPrint(row);
        seenSerial = cn().ownWriteSerial();
        seenValid = true;
    }
    [[noreturn]] void changedByOther();
    [[noreturn]] void deletedByOther() const
    {
        throw Error(3167, QStringLiteral("L'enregistrement a été supprimé par un autre utilisateur (table '%1').").arg(baseTable));
    }

    int findColumn(const QString& table, const QString& name) const;
    int column(const QString& name) const;

    // Columns.
    void buildNames();
    void describeTable();
    void describeQuery(sqlite3_stmt* st, bool injected);
    bool unsettledTypes() const;
    void settleExpressionTypes(const rs::RowStore& rows);

    // Opening: the statement's plan, the kind, its rows.
    OpenPlan openPlan();
    bool keysetText(OpenPlan& p);
    void load(bool describe);
    // The keyset gives way to rows held in memory, at position `keep`.
    void giveWayToMemory(int keep);

    // Writing.
    void prepareWrites();
    void fillRow(sqlite3_stmt* st, Cell* row, backend::Arena& arena, bool fresh);
    bool refetchInto(qint64 rowid, Cell* row, backend::Arena& arena, bool fresh);
    QVariant storedToValue(const QVariant& v, int type) const;
    void markWritten();

    // Finds: the criterion compiled for the rows held.
    void compile(const QString& crit);
};

// The rows of a recordset and the moves over them, one class per kind.
class RecordsetKind {
public:
    explicit RecordsetKind(Recordset::Impl& owner) : r(&owner) {}
    virtual ~RecordsetKind() = default;

    // A new kind object on the same rows for a clone (shared rows, own position before the first).
    virtual std::unique_ptr<RecordsetKind> cloneFor(Recordset::Impl& owner) const = 0;
    // Opens (`describe`: settles the columns too) or reads the rows again (Requery).
    virtual void load(bool describe) = 0;
    virtual void close() {}

    // EOF (`last`) or BOF: past that end of the rows, or no rows at all.
    virtual bool pastEnd(bool last) = 0;
    // Throws 3021 without a current row, 3167 when it was deleted.
    virtual void checkRow() = 0;
    // The cells of the current row (after checkRow).
    virtual const Cell* currentRow() = 0;
    // The cells of the current row when they can be given at once (no error to raise, nothing
    // to read); nullptr otherwise.
    virtual const Cell* quickRow() { return nullptr; }

    virtual void moveFirst() = 0;
    virtual void moveLast() = 0;
    virtual void moveNext() = 0;
    virtual void movePrevious() = 0;
    virtual void move(int rows) = 0;
    virtual int recordCount() = 0;
    virtual int absolutePosition() = 0;
    virtual void setAbsolutePosition(int pos) = 0;
    virtual Bookmark bookmark() = 0;
    virtual void goToBookmark(const Bookmark& b) = 0;
    virtual Bookmark lastModifiedBookmark() = 0;

    enum FindHow { FindFirst, FindLast, FindNext, FindPrevious };
    virtual void find(const QString& crit, FindHow how) = 0;

    // Where a find of the rows held in order begins and which way it walks, from the current row
    // (past a deleted row, the next is the one that took its place).
    struct FindWalk {
        int direction = 1;
        int start = 0;
    };
    static FindWalk findWalk(FindHow how, int cur, int size, bool onDeleted)
    {
        switch (how) {
        case FindFirst:
            return {1, 0};
        case FindLast:
            return {-1, size - 1};
        case FindNext:
            return {1, onDeleted ? cur : (cur < 0 ? 0 : cur + 1)};
        case FindPrevious:
            return {-1, cur >= size ? size - 1 : cur - 1};
        }
        return {};
    }

    // Table cursors only.
    virtual void setIndex(const Index&) {}
    virtual QString indexName() const { return {}; }
    virtual void seek(const QString&, const QVariantList&) {}

    // Writing: before AddNew; the current row's id; the current row read again from the file
    // (nullptr when it is gone); after a row was added, changed, deleted.
    virtual void beforeAdd() {}
    virtual qint64 currentRowid() = 0;
    virtual const Cell* reloadCurrent() = 0;
    virtual void added(qint64 rowid) = 0;
    virtual void updated() = 0;
    virtual void removed() = 0;
    virtual void rowsChanged() {}

protected:
    Recordset::Impl* r;
};

// What the kinds holding their rows in an order share (rows in memory, a keyset's ids): the
// position and the rules of the moves over it. `cur` is the current row's position, -1 before
// the first row, the count of rows past the last; after the current row was deleted through the
// recordset, `onDeleted` tells it is gone and that the row which followed it now stands at `cur`.
// The kind reads the rows a move needs (a keyset's further ids) before it asks these rules.
class OrderedKind : public RecordsetKind {
public:
    using RecordsetKind::RecordsetKind;

protected:
    int cur = -1;
    bool onDeleted = false;

    void at(int p)
    {
        cur = p;
        onDeleted = false;
    }
    // Throws 3167 on a deleted row, 3021 without a current row.
    void checkPosition(int size) const
    {
        if (onDeleted || cur < 0 || cur >= size)
            noCurrentRow();
    }
    // The first or the last of `size` rows; 3021 when there are none.
    void toFirst(int size)
    {
        if (size == 0)
            noRows();
        at(0);
    }
    void toLast(int size)
    {
        if (size == 0)
            noRows();
        at(size - 1);
    }
    // The row after the current one (once the rows up to it are read): the one that took the
    // place of a deleted row, or past the last.
    void toNext(int size)
    {
        if (onDeleted) {
            onDeleted = false;
            cur = std::min(cur, size);
            return;
        }
        if (cur >= size || size == 0)
            pastTheEnd(true);
        ++cur;
    }
    void toPrevious(int size)
    {
        if (onDeleted) {
            onDeleted = false;
            cur = std::max(-1, cur - 1);
            return;
        }
        if (cur < 0 || size == 0)
            pastTheEnd(false);
        --cur;
    }
    // Where a move of `rows` leads (from the gap of a deleted row, a step forward lands on the
    // row that took its place); then `settleMove` puts the position there, clamped to the rows.
    long moveTarget(int rows)
    {
        const int start = onDeleted && rows > 0 ? cur - 1 : cur;
        onDeleted = false;
        return long(start) + rows;
    }
    void settleMove(long target, int size) { cur = target < 0 ? -1 : (target >= size ? size : int(target)); }
    int position(int size) const { return onDeleted || cur < 0 || cur >= size ? -1 : cur; }
    // AbsolutePosition = pos over `size` rows: 3001 outside them; the edit under way is dropped.
    void toAbsolute(int pos, int size);
    // The row a bookmark names among `rows` rows of the reading `serial`: 3159 for another
    // reading's or no bookmark. Then `toBookmarked` goes to that row's position (3167 when the
    // row was deleted: no position).
    std::uint32_t bookmarkedRow(const Bookmark& b, std::uint32_t serial, size_t rows) const;
    void toBookmarked(int pos);

private:
    [[noreturn]] void noCurrentRow() const;
    [[noreturn]] void noRows() const;
    [[noreturn]] void pastTheEnd(bool forward) const;
};

std::unique_ptr<RecordsetKind> makeMemoryRows(Recordset::Impl& owner);
std::unique_ptr<RecordsetKind> makeKeysetRows(Recordset::Impl& owner, const KeysetStatements& statements);
std::unique_ptr<RecordsetKind> makeTableCursor(Recordset::Impl& owner);

}  // namespace db
