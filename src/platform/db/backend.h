// The SQLite side of the database layer: one connection to one file, its statement cache, the
// text collation and the functions the translated statements call, error mapping, and the ATTACH
// of other files. Everything that knows it talks to SQLite lives behind this boundary (with the
// SQL text the translator in jetsql.cpp writes), so that another store could take its place.
#pragma once

#include "platform/db/db.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

#include <cstring>

namespace db::backend {

// Name of the collation declared on every text column and put on text expressions: case is
// ignored over the whole of Unicode, accents count for equality but sort next to their letter.
inline constexpr const char* kTextCollation = "KXTEXT";

// The collation itself, on UTF-8 bytes (also used by the recordsets' in-memory seeks and finds,
// so that they order exactly as the database does).
int compareText(const char* a, int na, const char* b, int nb);

// A key equal for two texts exactly when the collation finds them equal (case folded,
// accents kept), for hashing.
std::string textKey(const char* s, int n);

// Storage form of a date: "yyyy-MM-dd" at midnight, "yyyy-MM-ddTHH:mm:ss" otherwise; string
// order is time order.
QString dateToStorage(const QDateTime& dt);
QString dateToStorage(const QDate& d);
// Parses the storage form (and, leniently, any date sys::readDateTime reads, with its time);
// invalid when not a date.
QDateTime dateFromStorage(const char* s, int n);

// Called when a statement starts waiting for a lock another workstation holds on a file (once
// per wait, before the first pause). Empty: nobody is told.
void setBusyHook(std::function<void()> hook);

// How long a statement waits for a lock another workstation holds before it fails with "locked"
// (kDefaultLockWaitMs unless set; 0 fails at once).
constexpr int kDefaultLockWaitMs = 5000;
void setLockWait(int ms);
int lockWait();

class Connection {
public:
    // Opens (or with `create`, creates) the file. Throws db::Error naming the file.
    Connection(const QString& path, bool readOnly, bool create, bool exclusive);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }
    QString fileName() const;  // the file's name without its folder, for messages
    bool readOnly() const { return readOnly_; }

    // Runs a statement without results (DDL, pragmas, BEGIN...). Throws on failure.
    void exec(const QString& sql, const QString& context = {});
    // A prepared statement from the cache (reset, bindings cleared). Never finalize it.
    sqlite3_stmt* cached(const QString& sql, const QString& context = {});
    // A new statement the caller finalizes.
    sqlite3_stmt* prepare(const QString& sql, const QString& context = {});
    void clearCache();

    // Binds a program value (invalid QVariant = Null; bool = -1/0; dates in storage form).
    static void bind(sqlite3_stmt* st, int index, const QVariant& v);
    static void bindAll(sqlite3_stmt* st, const QVariantList& params);
    // Steps; SQLITE_ROW -> true, SQLITE_DONE -> false, otherwise throws.
    bool step(sqlite3_stmt* st, const QString& context = {});
    int changes() const;
    qint64 lastInsertRowid() const;

    // Throws the db::Error matching the connection's last SQLite error.
    [[noreturn]] void fail(int rc, const QString& context) const;

    // Other files named in a statement. `attach` returns the schema name to use ("main" for this
    // very file); the file name is bound, never pasted. Inside a transaction the detach waits for
    // its end, as SQLite refuses to detach a file a transaction holds.
    QString attach(const QString& file);
    void releaseAttachments();
    // The file name (without folder) behind a schema name: this file for "main", the attached
    // file for an alias, so that messages name the file the user knows.
    QString fileNameOf(const QString& schema) const;
    // While a statement writes into an attached file, errors about the written rows (size, type,
    // duplicate key, required field) name that file; empty: this file.
    void setWriteSchema(const QString& schema) { writeSchema_ = schema; }
    bool inTransaction() const;

    // Bumped at every write made through this connection, so that recordsets can tell their
    // rows may be out of date.
    quint64 writeGeneration() const { return generation_; }
    void noteWrite()
    {
        ++generation_;
        ++*fileGeneration_;
        // A write may have gone to an attached file: its readers look again too.
        for (const Attached& a : attached_)
            ++*a.generation;
    }
    // Bumped at every write to this file by any connection of this program (the other windows'
    // connections to the same file included): checking it costs nothing, so recordsets check it
    // at every read.
    quint64 fileGeneration() const { return *fileGeneration_; }
    // SQLite's counter of changes committed by other connections to this file (other programs
    // included). Asking costs a visit to the file.
    qint64 dataVersion();

    // Rows this connection wrote itself (added, changed or deleted, by a recordset or a
    // statement), so that a recordset can tell its own program's change of a row from another
    // workstation's. Each write of a row of the file's own tables takes the next serial.
    quint64 ownWriteSerial() const { return ownSerial_; }
    // True when this connection wrote the row after `serial` was taken. A connection that wrote
    // more rows than it keeps track of answers true for the rows it no longer remembers.
    bool wroteSince(const QString& table, qint64 rowid, quint64 serial) const;

private:
    // Rollback journal and full synchronous writes on one of the connection's files.
    void setDurability(const QString& schema);

    sqlite3* db_ = nullptr;
    QString path_;
    bool readOnly_ = false;
    QHash<QString, sqlite3_stmt*> cache_;
    struct Attached {
        QString alias;
        QString file;
        std::shared_ptr<std::atomic<quint64>> generation;  // the attached file's write counter
    };
    QVector<Attached> attached_;
    int attachCounter_ = 0;
    QString writeSchema_;
    quint64 generation_ = 0;
    std::shared_ptr<std::atomic<quint64>> fileGeneration_;
    // Own writes: the serial of the last write of each row, by table and row id.
    static void rowWritten(void* self, int op, const char* schema, const char* table, sqlite3_int64 rowid);
    static quint64 rowKey(const char* table, int n, qint64 rowid);
    std::unordered_map<quint64, quint64> ownWrites_;
    quint64 ownSerial_ = 0;
    quint64 ownForgotten_ = 0;  // rows written up to this serial are no longer told apart
};

// Memory for recordset rows and texts, in blocks kept for reuse when a recordset goes: reading
// the same list again does not make the system hand out (and clear) fresh pages every time.
namespace blocks {
inline constexpr size_t kSize = 256 * 1024;
char* take();
void give(char* block);
struct Deleter {
    void operator()(char* b) const { give(b); }
};
using Ptr = std::unique_ptr<char, Deleter>;
}  // namespace blocks

// Bytes of the texts a recordset holds, in blocks that never move, so that cells can point
// into them however many rows are read.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    Arena(Arena&&) = default;
    Arena& operator=(Arena&&) = default;
    const char* copy(const char* s, size_t n)
    {
        if (n == 0)
            return "";
        if (n > left_)
            return copySlow(s, n);
        char* at = cur_;
        std::memcpy(at, s, n);
        cur_ += n;
        left_ -= n;
        return at;
    }

private:
    const char* copySlow(const char* s, size_t n);
    std::vector<blocks::Ptr> blocks_;
    std::vector<std::unique_ptr<char[]>> large_;
    char* cur_ = nullptr;
    size_t left_ = 0;
};

// A value as stored in a recordset's memory: the SQLite value of one column of one row.
// Trivial on purpose: rows are read into raw blocks that are written once.
struct Cell {
    enum Kind : std::uint8_t { Null = 0, Integer = 1, Real = 2, Text = 3, Blob = 4 };
    Kind kind;
    std::uint32_t len;
    union {
        std::int64_t i;
        double d;
        const char* p;  // Text/Blob: bytes in an arena
    };
    static Cell null()
    {
        Cell c;
        c.kind = Null;
        c.len = 0;
        c.i = 0;
        return c;
    }
};

// Compares two cells as SQLite orders them: Null < numbers < text < blob; text with the text
// collation when `textCollation`, byte order otherwise.
int compareCells(const Cell& a, const Cell& b, bool textCollation);

// Reads column `col` of the current row of `st` into a cell, its text into `arena`. Inline: it
// runs once per value of every row a recordset reads. The column's value is taken once and read
// through the value interface, which skips the per-call checks of the column interface (a
// connection is used by one thread at a time, see Connection).
inline void readCell(sqlite3_stmt* st, int col, Cell& out, Arena& arena)
{
    sqlite3_value* v = sqlite3_column_value(st, col);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out.kind = Cell::Integer;
        out.len = 0;
        out.i = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        out.kind = Cell::Real;
        out.len = 0;
        out.d = sqlite3_value_double(v);
        break;
    case SQLITE_TEXT: {
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        out.kind = Cell::Text;
        out.len = std::uint32_t(n);
        out.p = arena.copy(t, size_t(n));
        break;
    }
    case SQLITE_BLOB: {
        const char* t = static_cast<const char*>(sqlite3_value_blob(v));
        const int n = sqlite3_value_bytes(v);
        out.kind = Cell::Blob;
        out.len = std::uint32_t(n);
        out.p = arena.copy(t, size_t(n));
        break;
    }
    default:
        out = Cell::null();
        break;
    }
}

// The program's value of a cell for a field of type `type` (see db.h for the value rules).
QVariant cellToVariant(const Cell& c, int type);

// Converts a program value for a field into a cell (for seeks and finds). Returns false when the
// value does not convert (a text that is not a number for a number field...).
bool variantToCell(const QVariant& v, int type, Cell& out, Arena& arena);

// The value written to the file for a field; throws 3421 naming the field when it does not convert.
QVariant toStorage(const QVariant& v, const Field& f, const QString& table);

QString quoteIdent(const QString& name);  // "name" with doubled quotes

}  // namespace db::backend
