// The three kinds of recordset, by what they hold (see db.h):
//  - a table-type recordset is a cursor on the table's index: its moves, Seek and finds are
//    indexed queries from the current row's key, which bring the current row and a few of its
//    neighbours in index order;
//  - a dynaset written through to one table is a keyset: the row ids of its result in order, read
//    when it opens (the first ones at once, the rest when a move, a count or a find needs them),
//    and the values of windows of rows read by id when the rows are read, in a small cache;
//  - a snapshot, and a dynaset that writes through to no table (grouping, DISTINCT, several
//    tables, parameters...), hold their rows in memory, read in one pass when opened.
// No statement stays open between calls, so no read lock stays on the file (another workstation
// can always write). Values read from the file are read again once the file changed: at once for
// a change made by this program (any of its connections), and within a few hundredths of a
// second for one made by another program. Writes go to the file at once, by row id.
#include "platform/db/db.h"

#include "platform/db/criteria.h"
#include "platform/db/internal.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace db {

using backend::Cell;
using backend::quoteIdent;

namespace {

// Bookmarks carry the serial of the rows they were taken in: after a Requery they name no row.
std::uint32_t nextSerial()
{
    static std::atomic<std::uint32_t> next{0};
    return ++next;
}

// Rows per read of values (a dynaset's window, a table cursor's neighbours) and the rows a
// dynaset keeps in its cache before it starts afresh.
constexpr int kWindow = 64;
constexpr int kCursorWindow = 32;
constexpr std::uint32_t kCacheRows = 8 * kWindow;
// Row ids a dynaset reads when it opens; the rest come when something needs them.
constexpr int kFirstKeys = kWindow;
// Positions up to which a dynaset reads values through its own statement (in order, skipping
// the rows before) rather than by row id.
constexpr int kOrderedReach = 1024;
// How old a check for another program's changes may be before values are trusted again.
constexpr auto kRecheck = std::chrono::milliseconds(20);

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
    std::unordered_map<int, EqIndex> eq;      // by 2 * column + (text ? 1 : 0)
    std::unordered_map<int, int> findUses;

    void changed()
    {
        posValid = false;
        eq.clear();
        findUses.clear();
    }

    // Positions holding the value, in order; nullptr when the column does not lend itself to it
    // (mixed kinds) or when a plain read is still the cheaper way.
    const std::vector<int>* candidates(const criteria::Expression::Equality& e)
    {
        static const std::vector<int> none;
        const int key = 2 * e.column + (e.text ? 1 : 0);
        auto it = eq.find(key);
        if (it == eq.end()) {
            if (findUses[key]++ < 1)
                return nullptr;  // one find reads the rows; the second builds the index
            EqIndex idx;
            for (size_t p = 0; p < order.size() && idx.usable; ++p) {
                const Cell& c = row(order[p])[e.column];
                if (c.kind == Cell::Null)
                    continue;
                if (e.text) {
                    if (c.kind != Cell::Text)
                        idx.usable = false;
                    else
                        idx.texts[backend::textKey(c.p, int(c.len))].push_back(int(p));
                } else {
                    if (c.kind == Cell::Integer)
                        idx.numbers[double(c.i) + 0.0].push_back(int(p));
                    else if (c.kind == Cell::Real)
                        idx.numbers[c.d + 0.0].push_back(int(p));
                    else
                        idx.usable = false;
                }
            }
            it = eq.emplace(key, std::move(idx)).first;
        }
        const EqIndex& idx = it->second;
        if (!idx.usable)
            return nullptr;
        if (e.text) {
            auto f = idx.texts.find(e.value);
            return f == idx.texts.end() ? &none : &f->second;
        }
        auto f = idx.numbers.find(e.number + 0.0);
        return f == idx.numbers.end() ? &none : &f->second;
    }

    // Bookmarks carry the serial of the rows they were taken in: after a Requery they no longer
    // name a row.
    std::uint32_t serial = 0;

    explicit RowStore(int columns) : stride(std::max(1, columns))
    {
        serial = nextSerial();
        blockRows = std::uint32_t(backend::blocks::kSize / (sizeof(Cell) * size_t(stride)));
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

bool looksLikeStoredDate(const char* s, int n)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}(T\\d{2}:\\d{2}:\\d{2})?$"));
    return (n == 10 || n == 19) && re.match(QString::fromUtf8(s, n)).hasMatch();
}


// Tells whether values read from the file may still be shown: the program's own writes to the
// file are seen through a counter that costs nothing to read; another program's, through the
// file's change counter, asked at most every kRecheck.
struct Freshness {
    quint64 generation = ~quint64(0);
    qint64 version = -1;
    std::chrono::steady_clock::time_point checked{};

    bool still(backend::Connection& c)
    {
        const quint64 g = c.fileGeneration();
        const auto now = std::chrono::steady_clock::now();
        if (g == generation && now - checked < kRecheck)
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
        checked = std::chrono::steady_clock::now();
    }
};

// A dynaset's keyset: row ids by key number, and the positions of the recordset as key numbers
// (a row deleted through the recordset leaves the positions, its key number stays unused).
// Shared by a recordset and its clones, as their bookmarks are.
struct Keyset {
    std::vector<qint64> ids;
    std::vector<std::uint32_t> order;
    bool complete = false;
    std::uint32_t serial = nextSerial();
    mutable std::vector<int> posOf;
    mutable bool posValid = false;

    void changed() { posValid = false; }
    int positionOf(std::uint32_t r) const
    {
        if (!posValid) {
            posOf.assign(ids.size(), -1);
            for (size_t p = 0; p < order.size(); ++p)
                posOf[order[p]] = int(p);
            posValid = true;
        }
        return r < posOf.size() ? posOf[r] : -1;
    }
};

// The values of the dynaset rows read lately, by key number.
struct ValueCache {
    std::unique_ptr<RowStore> rows;
    std::unordered_map<std::uint32_t, std::uint32_t> slotOf;
    std::vector<char> gone;  // per slot: the row was deleted by someone else
    Freshness fresh;
    int lastStart = -1;
    std::uint32_t lastRow = ~std::uint32_t(0);  // the row read last, found again at once
    const Cell* lastCells = nullptr;

    explicit ValueCache(int columns) : rows(std::make_unique<RowStore>(columns)) {}
    void clear(int columns)
    {
        rows = std::make_unique<RowStore>(columns);
        slotOf.clear();
        gone.clear();
        lastStart = -1;
        lastRow = ~std::uint32_t(0);
        lastCells = nullptr;
    }
};

// A table cursor: the current row among a few neighbours in index order (ascending), and the
// current row's key, kept so that moves go on from it even when the row is gone.
struct Cursor {
    enum State { First, Before, After, OnRow, Deleted, Empty };
    State state = First;          // First: at the first row, not looked for yet
    std::unique_ptr<RowStore> win;
    std::vector<std::uint32_t> winOrder;  // slots in index order
    int at = -1;                  // the current row in winOrder
    bool noneBefore = false;      // nothing before winOrder's first row
    bool noneAfter = false;       // nothing after its last row
    std::vector<Cell> anchor;     // the current row's key values, its row id last
    std::vector<std::string> anchorText;
    qint64 anchorRowid = 0;
    Freshness fresh;
    int walkDir = 0;              // the direction of the last windows read by moves
    int walkRows = 0;

    void dropWindow()
    {
        win.reset();
        winOrder.clear();
        at = -1;
        noneBefore = noneAfter = false;
    }
};

void bindCell(sqlite3_stmt* st, int i, const Cell& c)
{
    switch (c.kind) {
    case Cell::Integer:
        sqlite3_bind_int64(st, i, c.i);
        break;
    case Cell::Real:
        sqlite3_bind_double(st, i, c.d);
        break;
    case Cell::Text:
        sqlite3_bind_text(st, i, c.p, int(c.len), SQLITE_TRANSIENT);
        break;
    case Cell::Blob:
        sqlite3_bind_blob(st, i, c.p, int(c.len), SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(st, i);
        break;
    }
}

// A translated statement without its final semicolon, to be read as a sub-query.
QString asSubquery(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

}  // namespace

struct Recordset::Impl {
    enum Mode { Memory, Keys, Table };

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
    Mode mode = Memory;

    QString baseTable;    // real name of the table written through
    TableDef baseMeta;
    QVector<ColumnInfo> cols;
    QHash<QString, int> byName;
    QHash<QString, int> byLowerName;

    // Table cursors: the index and its key columns.
    QString indexName;
    QVector<int> keyCols;     // visible columns of the index, in key order
    QVector<bool> keyDesc;
    QVector<bool> keyText;
    std::shared_ptr<Cursor> cursor;

    // Memory: the rows.
    std::shared_ptr<RowStore> store;
    // Keyset: the row ids, the statements that read ids and values, the values read lately.
    std::shared_ptr<Keyset> keys;
    QString keysSql;
    QString valuesSql;
    QString describeSql;
    QString orderedSql;
    bool joined = false;
    std::shared_ptr<ValueCache> cache;

    int cur = -1;
    bool onDeleted = false;
    bool noMatch = false;

    int editMode = dbEditNone;
    QVector<QVariant> buf;  // values in their stored form
    QVector<QVariant> original;  // the row as Edit read it, to tell another user's change
    QVector<char> dirty;
    qint64 lastModified = -1;  // storage row (memory), key number (keyset), row id (table)

    QString lastCriteria;
    std::shared_ptr<criteria::Expression> compiled;

    Database::Impl& dbi() { return db->impl(); }
    backend::Connection& cn() const { return db->impl().c(); }

    // --- positions, whatever holds the rows -------------------------------------------------

    int size() const
    {
        if (mode == Keys)
            return int(keys->order.size());
        return int(store->order.size());
    }
    std::uint32_t rowAt(int p) const { return mode == Keys ? keys->order[size_t(p)] : store->order[size_t(p)]; }
    qint64 rowidOf(std::uint32_t r) const { return mode == Keys ? keys->ids[r] : store->row(r)[0].i; }
    std::uint32_t serial() const { return mode == Keys ? keys->serial : store->serial; }
    std::uint32_t storedRows() const { return mode == Keys ? std::uint32_t(keys->ids.size()) : store->rows(); }
    int positionOf(std::uint32_t r) const { return mode == Keys ? keys->positionOf(r) : store->positionOf(r); }

    // The cells of the row at position p (memory and keyset). Throws 3167 for a row another
    // user deleted.
    const Cell* cellsAt(int p) const
    {
        if (mode != Keys)
            return store->row(store->order[size_t(p)]);
        ValueCache& cc = *cache;
        if (!cc.fresh.still(cn()))
            cc.clear(columnCount);
        const std::uint32_t r = keys->order[size_t(p)];
        if (r == cc.lastRow && cc.lastCells)
            return cc.lastCells;
        auto it = cc.slotOf.find(r);
        if (it == cc.slotOf.end()) {
            const_cast<Impl*>(this)->loadWindow(p);
            it = cc.slotOf.find(r);
        }
        if (it == cc.slotOf.end() || cc.gone[it->second])
            throw Error(3167, QStringLiteral("L'enregistrement a été supprimé par un autre utilisateur (table '%1').").arg(baseTable));
        cc.lastRow = r;
        cc.lastCells = cc.rows->row(it->second);
        return cc.lastCells;
    }
    const Cell* currentRow() const
    {
        if (mode == Table)
            return const_cast<Impl*>(this)->cursorRow();
        return cellsAt(cur);
    }

    void checkOpen() const
    {
        if (closed)
            throw Error(3420, QStringLiteral("Le recordset « %1 » a été fermé.").arg(source));
    }
    void checkRow() const
    {
        checkOpen();
        if (mode == Table) {
            const_cast<Impl*>(this)->resolveFirst();
            if (cursor->state == Cursor::Deleted)
                throw Error(3167, QStringLiteral("L'enregistrement en cours de « %1 » a été supprimé.").arg(source));
            if (cursor->state != Cursor::OnRow)
                throw Error(3021, QStringLiteral("Aucun enregistrement en cours dans « %1 ».").arg(source));
            return;
        }
        if (onDeleted)
            throw Error(3167, QStringLiteral("L'enregistrement en cours de « %1 » a été supprimé.").arg(source));
        if (cur < 0 || cur >= size())
            throw Error(3021, QStringLiteral("Aucun enregistrement en cours dans « %1 ».").arg(source));
    }
    void checkUpdatable() const
    {
        checkOpen();
        if (!updatable || readOnly)
            throw Error(3027, QStringLiteral("Mise à jour impossible : « %1 » est en lecture seule.").arg(source));
    }
    void cancelEdit()
    {
        editMode = dbEditNone;
        buf.clear();
        original.clear();
        dirty.clear();
    }

    int findColumn(const QString& table, const QString& name) const
    {
        if (!table.isEmpty()) {
            for (int i = 0; i < cols.size(); ++i)
                if (cols[i].def.Name.compare(name, Qt::CaseInsensitive) == 0 &&
                    cols[i].table.compare(table, Qt::CaseInsensitive) == 0)
                    return i;
            const int whole = findColumn(QString(), table + QLatin1Char('.') + name);
            if (whole >= 0)
                return whole;
        }
        auto it = byName.constFind(name);
        if (it != byName.constEnd())
            return *it;
        auto lt = byLowerName.constFind(name.toLower());
        if (lt != byLowerName.constEnd())
            return *lt;
        return -1;
    }
    int column(const QString& name) const
    {
        checkOpen();
        int i = findColumn(QString(), name);
        if (i < 0) {
            const int dot = int(name.indexOf(QLatin1Char('.')));
            if (dot > 0)
                i = findColumn(name.left(dot), name.mid(dot + 1));
        }
        if (i < 0)
            throw Error(3265, QStringLiteral("Le champ '%1' n'existe pas dans « %2 ».").arg(name, source));
        return i;
    }
    void checkIndex(int i) const
    {
        checkOpen();
        if (i < 0 || i >= cols.size())
            throw Error(3265, QStringLiteral("Pas de champ numéro %1 dans « %2 ».").arg(i).arg(source));
    }

    // EOF (`last`) or BOF: past that end of the rows, or no rows at all.
    bool pastEnd(bool last) const
    {
        if (mode == Table) {
            if (closed)
                return true;
            const_cast<Impl*>(this)->resolveFirst();
            const auto s = cursor->state;
            return s == (last ? Cursor::After : Cursor::Before) || s == Cursor::Empty;
        }
        if (size() == 0)
            return true;
        return !onDeleted && (last ? cur >= size() : cur < 0);
    }

    // --- describing the columns -------------------------------------------------------------

    void chooseKey()
    {
        keyCols.clear();
        keyDesc.clear();
        keyText.clear();
        const db::Index* idx = nullptr;
        if (!indexName.isEmpty())
            idx = baseMeta.index(indexName);
        else
            for (const db::Index& i : baseMeta.Indexes())
                if (i.Primary)
                    idx = &i;
        if (!idx)
            return;
        for (int k = 0; k < idx->Fields.size(); ++k) {
            const int c = findColumn(QString(), idx->Fields[k]);
            if (c < 0)
                continue;
            keyCols << c;
            keyDesc << (k < idx->Descending.size() && idx->Descending[k]);
            keyText << (cols[c].def.Type == dbText || cols[c].def.Type == dbMemo);
        }
    }

    void describeTable()
    {
        writesPrepared = false;
        cols.clear();
        for (int i = 0; i < baseMeta.Fields().size(); ++i) {
            ColumnInfo c;
            c.def = baseMeta.Fields()[i];
            c.store = i + 1;
            c.base = i;
            c.table = baseTable;
            cols.push_back(c);
        }
        hasRowid = true;
        columnCount = int(cols.size()) + 1;
        buildNames();
        chooseKey();
    }

    void buildNames()
    {
        byName.clear();
        byLowerName.clear();
        for (int i = 0; i < cols.size(); ++i) {
            if (!byName.contains(cols[i].def.Name))
                byName.insert(cols[i].def.Name, i);
            const QString lower = cols[i].def.Name.toLower();
            if (!byLowerName.contains(lower))
                byLowerName.insert(lower, i);
        }
    }

    void describeQuery(sqlite3_stmt* st, bool injected)
    {
        writesPrepared = false;
        cols.clear();
        auto& d = dbi();
        const int n = sqlite3_column_count(st);
        hasRowid = injected;
        for (int c = injected ? 1 : 0; c < n; ++c) {
            ColumnInfo ci;
            ci.store = c;
            const QString name = QString::fromUtf8(sqlite3_column_name(st, c));
            const char* dbn = sqlite3_column_database_name(st, c);
            const char* tbl = sqlite3_column_table_name(st, c);
            const char* org = sqlite3_column_origin_name(st, c);
            bool known = false;
            if (dbn && tbl && org) {
                const QString table = QString::fromUtf8(tbl);
                const QString origin = QString::fromUtf8(org);
                const TableDef& meta = d.tableMeta(QString::fromUtf8(dbn), table);
                ci.table = meta.Name();
                if (meta.hasField(origin)) {
                    ci.def = meta.field(origin);
                    known = true;
                }
                if (updatable && qstrcmp(dbn, "main") == 0 && table.compare(baseTable, Qt::CaseInsensitive) == 0) {
                    for (int k = 0; k < baseMeta.Fields().size(); ++k)
                        if (baseMeta.Fields()[k].Name.compare(origin, Qt::CaseInsensitive) == 0)
                            ci.base = k;
                }
            }
            if (!known) {
                const char* decl = sqlite3_column_decltype(st, c);
                if (decl)
                    ci.def = fieldFromDeclaredType(name, QString::fromUtf8(decl), false);
                else
                    ci.def.Type = 0;  // settled from the values once read
            }
            ci.def.Name = name;
            cols.push_back(ci);
        }
        buildNames();
    }

    bool unsettledTypes() const
    {
        for (const ColumnInfo& c : cols)
            if (c.def.Type == 0)
                return true;
        return false;
    }

    // Expression columns take their type from the first value that is not Null.
    void settleExpressionTypes(const RowStore& rows)
    {
        for (ColumnInfo& c : cols) {
            if (c.def.Type != 0)
                continue;
            int type = dbText;
            for (std::uint32_t r = 0; r < rows.rows(); ++r) {
                const Cell& cell = rows.row(r)[c.store];
                if (cell.kind == Cell::Null)
                    continue;
                if (cell.kind == Cell::Integer)
                    type = dbLong;
                else if (cell.kind == Cell::Real)
                    type = dbDouble;
                else if (cell.kind == Cell::Blob)
                    type = dbLongBinary;
                else
                    type = looksLikeStoredDate(cell.p, int(cell.len)) ? dbDate : dbText;
                break;
            }
            c.def.Type = type;
            c.def.Size = type == dbText ? 255 : (type == dbLong ? 4 : 8);
        }
    }

    // --- opening ----------------------------------------------------------------------------

    // Opens (`describe`: settles the kind and the columns) or reads again (Requery).
    void load(bool describe)
    {
        if (tableType) {
            if (describe) {
                mode = Table;
                describeTable();
            } else {
                baseMeta = dbi().tableMeta(QStringLiteral("main"), baseTable);
                describeTable();
            }
            cursor = std::make_shared<Cursor>();
            cursorSerial = nextSerial();
            lastModified = -1;
            return;
        }
        auto& d = dbi();
        const OpenPlan plan = openPlan();
        const jetsql::Translation& tr = plan.tr;
        if (tr.kind != jetsql::Translation::Select)
            throw Error(3219, QStringLiteral("« %1 » n'est pas une requête de sélection.").arg(sql));
        if (describe) {
            updatable = false;
            if (tr.updatable && tr.rowidInjected) {
                const QString real = d.realTableName(QStringLiteral("main"), tr.firstTable);
                if (!real.isEmpty()) {
                    baseTable = real;
                    baseMeta = d.tableMeta(QStringLiteral("main"), real);
                    updatable = true;
                }
            }
            // A dynaset is kept as a keyset when its rows are the first table's own, one result
            // row per table row, and its values can be read again by row id.
            mode = Memory;
            if (plan.keysetText && type == dbOpenDynaset && updatable && params.isEmpty()) {
                mode = Keys;
                joined = plan.joined;
                keysSql = plan.keysSql;
                valuesSql = plan.valuesSql;
                orderedSql = plan.orderedSql;
                describeSql = plan.describeSql;
            }
        }
        if (mode == Keys)
            loadKeys(describe);
        if (mode == Memory)
            loadMemory(describe, tr);
    }

    // The statement's translation, and whether and how it makes a keyset.
    OpenPlan openPlan()
    {
        auto& d = dbi();
        auto it = d.openPlans.constFind(sql);
        if (it != d.openPlans.constEnd())
            return *it;
        OpenPlan p;
        p.tr = d.translate(sql, true);
        if (!p.tr.files.isEmpty())
            return p;
        p.keysetText = keysetText(p);
        if (d.openPlans.size() > 200)
            d.openPlans.clear();
        d.openPlans.insert(sql, p);
        return p;
    }

    bool keysetText(OpenPlan& p)
    {
        const jetsql::Translation& tr = p.tr;
        if (tr.kind != jetsql::Translation::Select || !tr.updatable || !tr.rowidInjected)
            return false;
        const jetsql::StatementParts parts = jetsql::splitStatement(sql);
        for (const jetsql::Token& t : jetsql::tokenize(sql))
            if (t.kind == jetsql::Token::Param || t.is("TOP") || t.is("DISTINCT") || t.is("UNION") || t.is("GROUP") ||
                t.is("HAVING"))
                return false;
        jetsql::Translation values;
        try {
            values = dbi().translate(parts.select, true);
        } catch (const Error&) {
            return false;
        }
        if (values.kind != jetsql::Translation::Select || !values.rowidInjected || !values.files.isEmpty())
            return false;
        for (const jetsql::Token& t : jetsql::tokenize(parts.select))
            p.joined = p.joined || t.is("JOIN");
        p.keysSql = QStringLiteral("SELECT kx_rowid FROM (%1)").arg(asSubquery(tr.sql));
        p.describeSql = asSubquery(values.sql);
        QStringList marks;
        for (int k = 0; k < kWindow; ++k)
            marks << QStringLiteral("?");
        p.valuesSql = QStringLiteral("SELECT * FROM (%1) WHERE kx_rowid IN (%2)").arg(p.describeSql, marks.join(QLatin1Char(',')));
        p.orderedSql = QStringLiteral("SELECT * FROM (%1) LIMIT ? OFFSET ?").arg(asSubquery(tr.sql));
        return true;
    }

    void loadKeys(bool describe)
    {
        auto& c = cn();
        const QString context = sql.isEmpty() ? source : sql;
        {
            sqlite3_stmt* st = c.cached(describeSql, context);
            StmtGuard g{st, false};
            const int n = sqlite3_column_count(st);
            if (describe || n != columnCount) {
                // Opening, or the table changed shape since (a field added by the structure update).
                if (!describe)
                    baseMeta = dbi().tableMeta(QStringLiteral("main"), baseTable);
                describeQuery(st, true);
            }
            columnCount = n;
        }
        keys = std::make_shared<Keyset>();
        cache = std::make_shared<ValueCache>(columnCount);
        readFirst();
        if (mode != Keys)
            return;  // the rows repeat a table row: they are held in memory instead
        cur = size() > 0 ? 0 : -1;
        onDeleted = false;
        lastModified = -1;
        if (describe && unsettledTypes()) {
            if (size() > 0)
                cellsAt(0);
            settleExpressionTypes(*cache->rows);
        }
    }

    // Reads the first row ids and the values of the first window of rows, in one statement.
    void readFirst()
    {
        auto& c = cn();
        const QString context = sql.isEmpty() ? source : sql;
        ValueCache& cc = *cache;
        std::vector<qint64> ids;
        {
            sqlite3_stmt* st = c.cached(orderedSql, context);
            StmtGuard g{st, false};
            sqlite3_bind_int(st, 1, kFirstKeys);
            sqlite3_bind_int(st, 2, 0);
            const int n = std::min(sqlite3_column_count(st), cc.rows->stride);
            while (c.step(st, context)) {
                if (ids.size() < size_t(kWindow)) {
                    Cell* row = cc.rows->appendRaw();
                    for (int k = 0; k < cc.rows->stride; ++k)
                        row[k] = Cell::null();
                    for (int k = 0; k < n; ++k)
                        backend::readCell(st, k, row[k], cc.rows->arena);
                    cc.slotOf[std::uint32_t(ids.size())] = cc.rows->rows() - 1;
                    cc.gone.push_back(0);
                }
                ids.push_back(sqlite3_column_int64(st, 0));
            }
        }
        cc.lastStart = 0;
        cc.fresh.renew(c);
        takeKeys(std::move(ids), false);
    }

    // Reads the first row ids (`all` false) or the rest of them.
    void readKeys(bool all)
    {
        auto& c = cn();
        const QString context = sql.isEmpty() ? source : sql;
        std::vector<qint64> ids;
        {
            sqlite3_stmt* st = c.cached(all ? keysSql : keysSql + QStringLiteral(" LIMIT %1").arg(kFirstKeys), context);
            StmtGuard g{st, false};
            while (c.step(st, context))
                ids.push_back(sqlite3_column_int64(st, 0));
        }
        takeKeys(std::move(ids), all);
    }

    void takeKeys(std::vector<qint64>&& ids, bool all)
    {
        if (joined) {
            // A LEFT JOIN giving a table row twice: row ids no longer name result rows.
            std::unordered_set<qint64> seen(ids.begin(), ids.end());
            if (seen.size() != ids.size()) {
                toMemory();
                return;
            }
        }
        Keyset& k = *keys;
        if (!all) {
            k.complete = int(ids.size()) < kFirstKeys;
            k.ids = std::move(ids);
            k.order.resize(k.ids.size());
            std::iota(k.order.begin(), k.order.end(), 0u);
            k.changed();
            return;
        }
        // The rows known already keep their places; rows another user added or removed since
        // the first read are added at the end or read as deleted.
        const size_t known = k.ids.size();
        size_t from = known;
        if (ids.size() < known || !std::equal(k.ids.begin(), k.ids.end(), ids.begin())) {
            std::unordered_set<qint64> have(k.ids.begin(), k.ids.end());
            for (qint64 id : ids)
                if (!have.count(id))
                    append(id);
        } else {
            for (size_t i = from; i < ids.size(); ++i)
                append(ids[i]);
        }
        k.complete = true;
        k.changed();
    }
    std::uint32_t append(qint64 id)
    {
        keys->ids.push_back(id);
        const auto r = std::uint32_t(keys->ids.size() - 1);
        keys->order.push_back(r);
        return r;
    }
    // Makes every row id known (moves to the end, counts, finds).
    void completeKeys() const
    {
        if (mode == Keys && !keys->complete)
            const_cast<Impl*>(this)->readKeys(true);
    }

    // The keyset gives way to rows held in memory, at the same position.
    void toMemory()
    {
        const int keep = cur;
        mode = Memory;
        keys.reset();
        cache.reset();
        loadMemory(false, openPlan().tr);
        if (unsettledTypes())
            settleExpressionTypes(*store);
        if (keep >= 0 && keep < size())
            cur = keep;
    }

    // Reads the values of the rows around position p into the cache.
    void loadWindow(int p)
    {
        ValueCache& cc = *cache;
        int start = p;
        if (cc.lastStart >= 0 && p < cc.lastStart)
            start = std::max(0, p - kWindow + 1);  // reading backwards
        const int end = std::min(size(), start + kWindow);
        if (cc.rows->rows() + std::uint32_t(end - start) > kCacheRows)
            cc.clear(columnCount);
        auto& c = cn();
        const QString context = sql.isEmpty() ? source : sql;
        std::unordered_map<qint64, std::uint32_t> wanted;
        for (int k = start; k < end; ++k) {
            const std::uint32_t r = keys->order[size_t(k)];
            if (!cc.slotOf.count(r))
                wanted.emplace(keys->ids[r], r);
        }
        auto take = [&](sqlite3_stmt* st) {
            const int n = std::min(sqlite3_column_count(st), cc.rows->stride);
            while (c.step(st, context)) {
                auto w = wanted.find(sqlite3_column_int64(st, 0));
                if (w == wanted.end())
                    continue;
                const std::uint32_t r = w->second;
                wanted.erase(w);
                Cell* row = cc.rows->appendRaw();
                for (int k = 0; k < cc.rows->stride; ++k)
                    row[k] = Cell::null();
                for (int k = 0; k < n; ++k)
                    backend::readCell(st, k, row[k], cc.rows->arena);
                cc.slotOf[r] = cc.rows->rows() - 1;
                cc.gone.push_back(0);
            }
        };
        if (start < kOrderedReach && keys->order.size() == keys->ids.size()) {
            // Near the top of a list, the statement itself gives the rows in order at little
            // cost: a row it no longer gives (changed or deleted since) is then read by id.
            sqlite3_stmt* st = c.cached(orderedSql, context);
            StmtGuard g{st, false};
            sqlite3_bind_int(st, 1, end - start);
            sqlite3_bind_int(st, 2, start);
            take(st);
        }
        if (!wanted.empty()) {
            sqlite3_stmt* st = c.cached(valuesSql, context);
            StmtGuard g{st, false};
            int k = 0;
            for (const auto& [id, r] : wanted)
                sqlite3_bind_int64(st, ++k, id);
            while (k < kWindow)
                sqlite3_bind_null(st, ++k);
            take(st);
        }
        for (const auto& [id, r] : wanted) {
            Cell* row = cc.rows->appendRaw();
            for (int k = 0; k < cc.rows->stride; ++k)
                row[k] = Cell::null();
            row[0].kind = Cell::Integer;
            row[0].i = id;
            cc.slotOf[r] = cc.rows->rows() - 1;
            cc.gone.push_back(1);
        }
        cc.lastStart = start;
        cc.fresh.renew(c);
    }

    // Reads every row into memory (snapshots and dynasets that are not keysets).
    void loadMemory(bool describe, const jetsql::Translation& tr)
    {
        auto& c = cn();
        struct Release {
            backend::Connection& c;
            ~Release() { c.releaseAttachments(); }
        } release{c};
        const QString text = tr.sql;
        const bool injected = tr.rowidInjected;
        const bool cachedStmt = tr.files.isEmpty();
        sqlite3_stmt* st = cachedStmt ? c.cached(text, sql.isEmpty() ? source : sql) : c.prepare(text, sql);
        StmtGuard g{st, !cachedStmt};
        backend::Connection::bindAll(st, params);
        if (describe)
            describeQuery(st, injected);
        const int n = sqlite3_column_count(st);
        if (!describe && n != columnCount) {
            // The table changed shape since the recordset was opened (a field added by the
            // structure update): the columns are read again.
            if (updatable)
                baseMeta = dbi().tableMeta(QStringLiteral("main"), baseTable);
            describeQuery(st, injected);
        }
        columnCount = n;
        auto s = std::make_shared<RowStore>(n);
        const QString context = sql.isEmpty() ? source : sql;
        while (c.step(st, context)) {
            Cell* row = s->appendRaw();
            for (int k = 0; k < n; ++k)
                backend::readCell(st, k, row[k], s->arena);
        }
        s->order.resize(s->rows());
        std::iota(s->order.begin(), s->order.end(), 0u);
        store = std::move(s);
        if (describe)
            settleExpressionTypes(*store);
        cur = size() > 0 ? 0 : -1;
        onDeleted = false;
        lastModified = -1;
    }

    // --- table cursors ----------------------------------------------------------------------

    std::uint32_t cursorSerial = 0;

    enum Rel { Eq, Gt, Ge, Lt, Le, Any };

    QString keyExpr(int k) const
    {
        return quoteIdent(cols[keyCols[k]].def.Name) +
               (keyText[k] ? QStringLiteral(" COLLATE ") + QLatin1String(backend::kTextCollation) : QString());
    }
    QString orderBy(bool backward) const
    {
        QStringList parts;
        for (int k = 0; k < keyCols.size(); ++k)
            parts << keyExpr(k) + ((keyDesc[k] != backward) ? QStringLiteral(" DESC") : QString());
        parts << (backward ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
        return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
    }

    // The condition "the row's key stands in `rel` to the values" in index order, over the first
    // `n` parts of the key (the row id after the index's fields when `withRowid`; `nulls` tells
    // which values are Null). NULL sorts first, as in the index. `binds` receives, for each
    // marker, the number of the value it takes. `ranged`: the condition starts with a plain bound
    // on the first part ("part >= ?" / "part <= ?"), so that the store starts its index walk there.
    QString relation(Rel rel, int n, quint32 nulls, bool withRowid, std::vector<int>& binds, bool& ranged) const
    {
        ranged = false;
        if (rel == Any)
            return QStringLiteral("1");
        auto isNull = [&](int i) { return (nulls >> i) & 1u; };
        auto expr = [&](int i) { return withRowid && i == n - 1 ? QStringLiteral("rowid") : keyExpr(i); };
        auto desc = [&](int i) { return withRowid && i == n - 1 ? false : bool(keyDesc[i]); };
        auto eq = [&](int i) {
            if (isNull(i))
                return expr(i) + QStringLiteral(" IS NULL");
            binds.push_back(i);
            return expr(i) + QStringLiteral(" = ?");
        };
        // Strictly after (in index order) or strictly before the value, on part i.
        auto beyond = [&](int i, bool after) {
            const bool larger = after != desc(i);
            if (isNull(i))
                return larger ? expr(i) + QStringLiteral(" IS NOT NULL") : QStringLiteral("0");
            binds.push_back(i);
            if (larger)
                return expr(i) + QStringLiteral(" > ?");
            return QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(expr(i));
        };
        QStringList ors;
        QString range;
        const bool forward = rel == Gt || rel == Ge || rel == Eq;
        if (n > 0 && !desc(0) && !isNull(0)) {
            binds.push_back(0);
            range = expr(0) + (forward ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?"));
            ranged = true;
        }
        if (rel == Eq) {
            QStringList ands;
            for (int i = 0; i < n; ++i)
                ands << eq(i);
            ors << ands.join(QStringLiteral(" AND "));
        } else {
            const bool after = rel == Gt || rel == Ge;
            for (int i = 0; i < n; ++i) {
                QStringList ands;
                for (int j = 0; j < i; ++j)
                    ands << eq(j);
                ands << beyond(i, after);
                ors << QLatin1Char('(') + ands.join(QStringLiteral(" AND ")) + QLatin1Char(')');
            }
            if (rel == Ge || rel == Le) {
                QStringList ands;
                for (int i = 0; i < n; ++i)
                    ands << eq(i);
                ors << QLatin1Char('(') + ands.join(QStringLiteral(" AND ")) + QLatin1Char(')');
            }
        }
        const QString cond = QLatin1Char('(') + ors.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        return range.isEmpty() ? cond : range + QStringLiteral(" AND ") + cond;
    }

    // The statements of one relation, made once per recordset and kind of call.
    struct Plan {
        QString select[2];         // by direction (backward second)
        std::vector<int> binds;
        bool ranged = false;
        QString nullSelect;        // backward and ranged: the rows with a Null first part
        std::vector<int> nullBinds;
        QString count;             // rows in the relation, without the bound
        std::vector<int> countBinds;
    };
    QHash<quint64, Plan> plans;

    const Plan& plan(Rel rel, const std::vector<Cell>& vals, bool withRowid)
    {
        const int n = int(vals.size());
        quint32 nulls = 0;
        for (int i = 0; i < n; ++i)
            if (vals[size_t(i)].kind == Cell::Null)
                nulls |= 1u << i;
        const quint64 key = quint64(rel) | (quint64(n) << 3) | (quint64(withRowid) << 8) | (quint64(nulls) << 9);
        auto it = plans.constFind(key);
        if (it != plans.constEnd())
            return *it;
        Plan p;
        const QString cond = relation(rel, n, nulls, withRowid, p.binds, p.ranged);
        const QString head = QStringLiteral("SELECT rowid, * FROM main.%1 WHERE ").arg(quoteIdent(baseTable));
        const QString tail = QStringLiteral(" LIMIT ? OFFSET ?");
        p.select[0] = head + cond + orderBy(false) + tail;
        p.select[1] = head + cond + orderBy(true) + tail;
        QString unbounded = cond;
        p.countBinds = p.binds;
        if (p.ranged) {
            unbounded = cond.mid(cond.indexOf(QStringLiteral(" AND ")) + 5);
            p.countBinds.erase(p.countBinds.begin());
            if (!keyCols.isEmpty() || !withRowid) {
                p.nullBinds = p.countBinds;
                p.nullSelect = head + keyExpr(0) + QStringLiteral(" IS NULL AND ") + unbounded + orderBy(true) + tail;
            }
        }
        p.count = QStringLiteral("SELECT count(*) FROM main.%1 WHERE %2").arg(quoteIdent(baseTable), unbounded);
        return *plans.insert(key, p);
    }

    // Reads rows of the table in index order: those in `rel` to `vals`, ascending from the
    // nearest for Eq/Gt/Ge/Any, descending for Lt/Le (`backward` reverses Any). Returns the rows
    // in index order (ascending).
    struct Fetched {
        std::unique_ptr<RowStore> rows;
        std::vector<std::uint32_t> order;
    };
    Fetched fetch(Rel rel, const std::vector<Cell>& vals, bool withRowid, bool backward, int limit, int offset = 0)
    {
        if (rel == Lt || rel == Le)
            backward = true;
        auto& c = cn();
        const Plan& p = plan(rel, vals, withRowid);
        Fetched out;
        auto run = [&](const QString& text, const std::vector<int>& binds, int want, int skip) {
            sqlite3_stmt* st = c.cached(text, readContext());
            StmtGuard g{st, false};
            int m = 1;
            for (int b : binds)
                bindCell(st, m++, vals[size_t(b)]);
            sqlite3_bind_int(st, m++, want);
            sqlite3_bind_int(st, m++, skip);
            const int n = sqlite3_column_count(st);
            if (!out.rows)
                out.rows = std::make_unique<RowStore>(n);
            int got = 0;
            while (c.step(st, readContext())) {
                Cell* row = out.rows->appendRaw();
                for (int k = 0; k < out.rows->stride; ++k)
                    row[k] = Cell::null();
                for (int k = 0; k < std::min(n, out.rows->stride); ++k)
                    backend::readCell(st, k, row[k], out.rows->arena);
                out.order.push_back(out.rows->rows() - 1);
                ++got;
            }
            return got;
        };
        const int got = run(p.select[backward ? 1 : 0], p.binds, limit, offset);
        if (backward && !p.nullSelect.isEmpty() && got < limit) {
            // The bound left out the rows whose first key part is Null, which come before every
            // other row: read on among them.
            int skip = 0;
            if (offset > 0 && got == 0)
                skip = std::max(0, offset - countRows(p.select[1], p.binds, vals));
            run(p.nullSelect, p.nullBinds, limit - got, skip);
        }
        if (backward)
            std::reverse(out.order.begin(), out.order.end());
        if (!out.rows)
            out.rows = std::make_unique<RowStore>(columnCount);
        return out;
    }

    mutable QString readContext_;
    const QString& readContext() const
    {
        if (readContext_.isEmpty())
            readContext_ = QStringLiteral("lecture de la table '%1'").arg(baseTable);
        return readContext_;
    }

    // Rows a select of a plan gives, however many.
    int countRows(const QString& select, const std::vector<int>& binds, const std::vector<Cell>& vals)
    {
        QString text = select;
        text.replace(QStringLiteral("SELECT rowid, * FROM"), QStringLiteral("SELECT count(*) FROM (SELECT rowid FROM"));
        text.replace(QStringLiteral(" LIMIT ? OFFSET ?"), QStringLiteral(")"));
        auto& c = cn();
        sqlite3_stmt* st = c.cached(text, readContext());
        StmtGuard g{st, false};
        int m = 1;
        for (int b : binds)
            bindCell(st, m++, vals[size_t(b)]);
        return c.step(st, readContext()) ? sqlite3_column_int(st, 0) : 0;
    }

    int countWhere(const QString& text, const std::vector<int>& binds, const std::vector<Cell>& vals)
    {
        auto& c = cn();
        sqlite3_stmt* st = c.cached(text, readContext());
        StmtGuard g{st, false};
        int m = 1;
        for (int b : binds)
            bindCell(st, m++, vals[size_t(b)]);
        return c.step(st, readContext()) ? sqlite3_column_int(st, 0) : 0;
    }

    // The fetched rows become the neighbours; `at` the current one.
    void place(Fetched&& f, int at, bool noneBefore, bool noneAfter)
    {
        Cursor& k = *cursor;
        k.win = std::move(f.rows);
        k.winOrder = std::move(f.order);
        k.at = at;
        k.noneBefore = noneBefore;
        k.noneAfter = noneAfter;
        k.state = Cursor::OnRow;
        k.fresh.renew(cn());
        setAnchor();
    }
    const Cell* windowRow(int i) const { return cursor->win->row(cursor->winOrder[size_t(i)]); }

    // Keeps the current row's key and row id, so that moves go on from it.
    void setAnchor()
    {
        Cursor& k = *cursor;
        const Cell* row = windowRow(k.at);
        k.anchor.clear();
        k.anchorText.assign(size_t(keyCols.size()), std::string());
        for (int i = 0; i < keyCols.size(); ++i) {
            Cell cell = row[cols[keyCols[i]].store];
            if (cell.kind == Cell::Text || cell.kind == Cell::Blob) {
                k.anchorText[size_t(i)].assign(cell.p, cell.len);
                cell.p = k.anchorText[size_t(i)].data();
            }
            k.anchor.push_back(cell);
        }
        Cell id;
        id.kind = Cell::Integer;
        id.len = 0;
        id.i = row[0].i;
        k.anchor.push_back(id);
        k.anchorRowid = row[0].i;
    }

    // The first row, looked for when first needed after the open.
    void resolveFirst()
    {
        if (mode != Table || cursor->state != Cursor::First)
            return;
        Fetched f = fetch(Any, {}, false, false, kCursorWindow);
        if (f.order.empty()) {
            cursor->dropWindow();
            cursor->state = Cursor::Empty;
            return;
        }
        const bool all = int(f.order.size()) < kCursorWindow;
        place(std::move(f), 0, true, all);
    }

    // Reads the current row again by its row id; false when it is gone.
    bool reloadCurrent()
    {
        Cursor& k = *cursor;
        auto& c = cn();
        prepareWrites();
        sqlite3_stmt* st = c.cached(refetchSql, writeContext);
        StmtGuard g{st, false};
        sqlite3_bind_int64(st, 1, k.anchorRowid);
        if (!c.step(st, writeContext))
            return false;
        Fetched f;
        const int n = sqlite3_column_count(st);
        f.rows = std::make_unique<RowStore>(n);
        Cell* row = f.rows->appendRaw();
        for (int i = 0; i < n; ++i)
            backend::readCell(st, i, row[i], f.rows->arena);
        f.order.push_back(0);
        place(std::move(f), 0, false, false);
        return true;
    }

    const Cell* cursorRow()
    {
        resolveFirst();
        checkRow();
        Cursor& k = *cursor;
        if (k.win && !k.fresh.still(cn()))
            k.dropWindow();
        if (!k.win && !reloadCurrent())
            throw Error(3167, QStringLiteral("L'enregistrement a été supprimé par un autre utilisateur (table '%1').").arg(baseTable));
        return windowRow(k.at);
    }

    // Neighbours read before the file changed are read again.
    void freshenWindow()
    {
        Cursor& k = *cursor;
        if (k.win && !k.fresh.still(cn()))
            k.dropWindow();
    }

    // Moves one row on (dir 1) or back (dir -1); false past the end.
    bool step(int dir)
    {
        resolveFirst();
        Cursor& k = *cursor;
        freshenWindow();
        switch (k.state) {
        case Cursor::Empty:
            return false;
        case Cursor::Before:
            if (dir < 0)
                return false;
            return edge(false);
        case Cursor::After:
            if (dir > 0)
                return false;
            return edge(true);
        case Cursor::OnRow:
            if (k.win) {
                const int next = k.at + dir;
                if (next >= 0 && next < int(k.winOrder.size())) {
                    k.at = next;
                    setAnchor();
                    return true;
                }
                if ((dir > 0 && k.noneAfter) || (dir < 0 && k.noneBefore)) {
                    k.state = dir > 0 ? Cursor::After : Cursor::Before;
                    return false;
                }
            }
            [[fallthrough]];
        case Cursor::Deleted:
        case Cursor::First: {
            // A walk in one direction reads more rows at each step of it.
            if (dir == k.walkDir) {
                k.walkRows = std::min(16 * kCursorWindow, 4 * k.walkRows);
            } else {
                // A first step (after a seek, say) reads a few rows only.
                k.walkDir = dir;
                k.walkRows = 4;
            }
            Fetched f = fetch(dir > 0 ? Gt : Lt, k.anchor, true, false, k.walkRows);
            if (f.order.empty()) {
                k.state = dir > 0 ? Cursor::After : Cursor::Before;
                return false;
            }
            const int n = int(f.order.size());
            const bool short_ = n < k.walkRows;
            place(std::move(f), dir > 0 ? 0 : n - 1, dir < 0 && short_, dir > 0 && short_);
            return true;
        }
        }
        return false;
    }

    // The first (last: the last) row; false when the table is empty.
    bool edge(bool last)
    {
        Fetched f = fetch(Any, {}, false, last, kCursorWindow);
        if (f.order.empty()) {
            cursor->dropWindow();
            cursor->state = Cursor::Empty;
            return false;
        }
        const int n = int(f.order.size());
        const bool all = n < kCursorWindow;
        place(std::move(f), last ? n - 1 : 0, !last || all, last || all);
        return true;
    }

    int tableCount()
    {
        return countWhere(plan(Any, {}, false).count, {}, {});
    }

    // Rows before the current one in index order.
    int cursorPosition()
    {
        const Plan& p = plan(Lt, cursor->anchor, true);
        return countWhere(p.count, p.countBinds, cursor->anchor);
    }

    // Moves `rows` rows from the current row (or from the deleted row's place, or from either
    // end); false when that passes an end (the cursor is then past it).
    bool moveBy(int rows)
    {
        resolveFirst();
        Cursor& k = *cursor;
        if (k.state == Cursor::Empty)
            return false;
        const bool fwd = rows > 0;
        const int skip = std::abs(rows) - 1;
        Fetched f;
        if (k.state == Cursor::Before || k.state == Cursor::After) {
            if ((k.state == Cursor::Before) != fwd) {
                return false;
            }
            f = fetch(Any, {}, false, !fwd, 1, skip);
        } else {
            f = fetch(fwd ? Gt : Lt, k.anchor, true, false, 1, skip);
        }
        if (f.order.empty()) {
            k.dropWindow();
            k.state = fwd ? Cursor::After : Cursor::Before;
            return false;
        }
        place(std::move(f), 0, false, false);
        return true;
    }

    // --- writing ----------------------------------------------------------------------------

    // What writes need, made once per recordset (again when its columns are read again).
    bool writesPrepared = false;
    QString tableKey;
    QString refetchSql;
    QString writeContext;
    QVector<QVariant> defaults;  // stored form of each column's default, for AddNew
    QVector<char> keyField;      // the column belongs to the primary key
    QVector<char> computedDefault;  // Date() / Now(): computed at each AddNew
    QHash<QByteArray, QString> insertSql;  // by the set of columns written
    QHash<QByteArray, QString> updateSql;

    void prepareWrites()
    {
        if (writesPrepared)
            return;
        tableKey = baseTable.toLower();
        refetchSql = QStringLiteral("SELECT rowid, * FROM main.%1 WHERE rowid = ?").arg(quoteIdent(baseTable));
        writeContext = QStringLiteral("écriture dans la table '%1'").arg(baseTable);
        QStringList pk;
        for (const db::Index& i : baseMeta.Indexes())
            if (i.Primary)
                pk = i.Fields;
        defaults.fill(QVariant(), cols.size());
        keyField.fill(0, cols.size());
        computedDefault.fill(0, cols.size());
        for (int i = 0; i < cols.size(); ++i) {
            if (cols[i].base < 0)
                continue;
            const Field& f = baseMeta.Fields()[cols[i].base];
            keyField[i] = pk.contains(f.Name, Qt::CaseInsensitive) ? 1 : 0;
            if (f.isAutoIncrement())
                continue;
            const QString dv = f.DefaultValue.toString().trimmed().toUpper();
            if (dv == QLatin1String("DATE()") || dv == QLatin1String("NOW()")) {
                computedDefault[i] = 1;
                continue;
            }
            try {
                defaults[i] = backend::toStorage(defaultFor(f), f, baseTable);
            } catch (const Error&) {
            }
        }
        insertSql.clear();
        updateSql.clear();
        plans.clear();
        writesPrepared = true;
    }

    // Copies a base-table row (rowid first, then the table's columns) into row cells.
    void fillRow(sqlite3_stmt* st, Cell* row, backend::Arena& arena, bool fresh)
    {
        if (hasRowid) {
            row[0].kind = Cell::Integer;
            row[0].len = 0;
            row[0].i = sqlite3_column_int64(st, 0);
        }
        for (const ColumnInfo& ci : std::as_const(cols)) {
            if (ci.base >= 0)
                backend::readCell(st, ci.base + 1, row[ci.store], arena);
            else if (fresh)
                row[ci.store] = Cell::null();
        }
    }

    // Reads a base-table row back into row cells. False when the row is gone.
    bool refetchInto(qint64 rowid, Cell* row, backend::Arena& arena, bool fresh)
    {
        prepareWrites();
        auto& c = cn();
        sqlite3_stmt* st = c.cached(refetchSql, writeContext);
        StmtGuard g{st, false};
        sqlite3_bind_int64(st, 1, rowid);
        if (!c.step(st, writeContext))
            return false;
        fillRow(st, row, arena, fresh);
        return true;
    }

    // Reads the row at position p back from its table (Edit, Update). False when it is gone.
    bool refetchAt(int p)
    {
        const std::uint32_t r = rowAt(p);
        const qint64 rowid = rowidOf(r);
        if (mode == Memory) {
            store->changed();
            return refetchInto(rowid, store->row(r), store->arena, false);
        }
        Cell* row;
        try {
            row = const_cast<Cell*>(cellsAt(p));
        } catch (const Error&) {
            return false;
        }
        return refetchInto(rowid, row, cache->rows->arena, false);
    }

    QVariant storedToValue(const QVariant& v, int type) const
    {
        Cell c = Cell::null();
        backend::Arena arena;
        backend::variantToCell(v, 0, c, arena);
        return backend::cellToVariant(c, type);
    }

    void written()
    {
        auto& d = dbi();
        prepareWrites();
        d.tableStamp[tableKey] = ++d.stamp;
        if (mode == Memory)
            store->changed();
        else if (mode == Keys)
            keys->changed();
    }

    // --- finds ------------------------------------------------------------------------------

    void compile(const QString& crit)
    {
        if (!compiled || crit != lastCriteria) {
            compiled = criteria::Expression::compile(crit, [this](const QString& t, const QString& n) {
                const int i = findColumn(t, n);
                return i < 0 ? -1 : cols[i].store;
            });
            lastCriteria = crit;
        }
    }

    void found(int p)
    {
        cur = p;
        onDeleted = false;
        noMatch = false;
    }

    // Finds from position `start` on (direction 1) or back (-1), memory and keyset.
    void find(const QString& crit, int direction, int start)
    {
        checkOpen();
        cancelEdit();
        compile(crit);
        if (mode == Keys && direction > 0 && start >= size())
            completeKeys();
        if (start < 0 || start >= size()) {
            noMatch = true;
            return;
        }
        if (mode == Keys) {
            findInKeyset(crit, direction, start);
            return;
        }
        for (const auto& e : compiled->equalities()) {
            const std::vector<int>* cand = store->candidates(e);
            if (!cand)
                continue;
            if (direction > 0) {
                for (auto it = std::lower_bound(cand->begin(), cand->end(), start); it != cand->end(); ++it)
                    if (compiled->matches(store->row(store->order[size_t(*it)]))) {
                        found(*it);
                        return;
                    }
            } else {
                auto it = std::upper_bound(cand->begin(), cand->end(), start);
                while (it != cand->begin()) {
                    --it;
                    if (compiled->matches(store->row(store->order[size_t(*it)]))) {
                        found(*it);
                        return;
                    }
                }
            }
            noMatch = true;
            return;
        }
        for (int p = start; p >= 0 && p < size(); p += direction) {
            if (compiled->matches(store->row(store->order[size_t(p)]))) {
                found(p);
                return;
            }
        }
        noMatch = true;
    }

    // The row ids of the rows that meet the criterion, by the store itself (the recordset's own
    // statement with the criterion added to its condition); false when the criterion does not
    // translate.
    bool matchingIds(const QString& crit, std::unordered_set<qint64>& out)
    {
        try {
            const jetsql::StatementParts parts = jetsql::splitStatement(sql);
            const QString cond = parts.hasWhere ? QStringLiteral("(%1) AND (%2)").arg(parts.condition, crit) : crit;
            const jetsql::Translation tr = dbi().translate(parts.select + QStringLiteral(" WHERE ") + cond, true);
            if (tr.kind != jetsql::Translation::Select || !tr.rowidInjected || !tr.files.isEmpty())
                return false;
            auto& c = cn();
            sqlite3_stmt* st = c.prepare(QStringLiteral("SELECT kx_rowid FROM (%1)").arg(asSubquery(tr.sql)), crit);
            StmtGuard g{st, true};
            while (c.step(st, crit))
                out.insert(sqlite3_column_int64(st, 0));
            return true;
        } catch (const Error&) {
            return false;
        }
    }

    // A find on a keyset asks the store which rows meet the criterion, then walks the row ids
    // from the start position; a criterion the store cannot take is tested on the rows' values.
    void findInKeyset(const QString& crit, int direction, int start)
    {
        std::unordered_set<qint64> ids;
        if (matchingIds(crit, ids)) {
            if (direction < 0)
                completeKeys();
            for (int pass = 0; pass < 2; ++pass) {
                if (!ids.empty()) {
                    for (int p = start; p >= 0 && p < size(); p += direction)
                        if (ids.count(keys->ids[keys->order[size_t(p)]])) {
                            found(p);
                            return;
                        }
                }
                if (keys->complete || direction < 0)
                    break;
                const int known = size();
                completeKeys();
                start = std::max(start, known);
            }
            noMatch = true;
            return;
        }
        if (direction < 0)
            completeKeys();
        for (int p = start; p >= 0; p += direction) {
            if (p >= size()) {
                if (keys->complete)
                    break;
                completeKeys();
                if (p >= size())
                    break;
            }
            const Cell* row;
            try {
                row = cellsAt(p);
            } catch (const Error&) {
                continue;  // deleted by another user
            }
            if (compiled->matches(row)) {
                found(p);
                return;
            }
        }
        noMatch = true;
    }

    // Finds on a table cursor: the rows are walked in index order from the current row (from
    // either end for First and Last), a few at a time.
    void findInTable(const QString& crit, int how)  // 0 first, 1 last, 2 next, 3 previous
    {
        checkOpen();
        cancelEdit();
        compile(crit);
        resolveFirst();
        const bool forward = how == 0 || how == 2;
        Cursor& k = *cursor;
        std::vector<Cell> from;
        std::vector<std::string> texts;
        bool fromEdge = how < 2 || (forward && k.state == Cursor::Before) || (!forward && k.state == Cursor::After);
        if (k.state == Cursor::Empty || (!fromEdge && (k.state == Cursor::After || k.state == Cursor::Before))) {
            noMatch = true;
            return;
        }
        if (!fromEdge)
            from = k.anchor;
        for (;;) {
            Fetched f = fromEdge ? fetch(Any, {}, false, !forward, kWindow) : fetch(forward ? Gt : Lt, from, true, false, kWindow);
            const int n = int(f.order.size());
            if (n == 0)
                break;
            for (int i = 0; i < n; ++i) {
                const int at = forward ? i : n - 1 - i;
                if (compiled->matches(f.rows->row(f.order[size_t(at)]))) {
                    place(std::move(f), at, false, false);
                    noMatch = false;
                    return;
                }
            }
            // Go on from the last row read.
            const Cell* last = f.rows->row(f.order[size_t(forward ? n - 1 : 0)]);
            from.clear();
            texts.assign(size_t(keyCols.size()), std::string());
            for (int i = 0; i < keyCols.size(); ++i) {
                Cell cell = last[cols[keyCols[i]].store];
                if (cell.kind == Cell::Text || cell.kind == Cell::Blob) {
                    texts[size_t(i)].assign(cell.p, cell.len);
                    cell.p = texts[size_t(i)].data();
                }
                from.push_back(cell);
            }
            Cell id = Cell::null();
            id.kind = Cell::Integer;
            id.i = last[0].i;
            from.push_back(id);
            fromEdge = false;
            if (n < kWindow)
                break;
        }
        noMatch = true;
    }
};

// ---------------------------------------------------------------------------------------------

RecordsetPtr Database::OpenRecordset(const QString& source, int type, int options, const QVariantList& params)
{
    auto& cn = d_->c();
    RecordsetPtr rs(new Recordset());
    Recordset::Impl& r = *rs->d_;
    r.db = shared_from_this();
    r.source = source;
    r.options = options;
    r.params = params;
    r.store = std::make_shared<RowStore>(1);
    const QString src = source.trimmed();
    const QVector<jetsql::Token> toks = jetsql::tokenize(src);
    if (toks.isEmpty())
        throw Error(3078, QStringLiteral("Aucune table ni requête indiquée pour la base '%1'.").arg(cn.fileName()));
    const bool bare = toks.size() == 1 && (toks[0].kind == jetsql::Token::Word || toks[0].kind == jetsql::Token::Name);
    if (bare) {
        const QString name = toks[0].kind == jetsql::Token::Name ? toks[0].value : toks[0].text;
        const QString real = d_->realTableName(QStringLiteral("main"), name);
        if (!real.isEmpty() && !isHiddenTable(real)) {
            if (type == 0)
                type = dbOpenTable;
            if (type == dbOpenTable) {
                r.tableType = true;
                r.updatable = true;
                r.baseTable = real;
                r.baseMeta = d_->tableMeta(QStringLiteral("main"), real);
            } else {
                r.sql = QStringLiteral("SELECT * FROM [%1]").arg(real);
            }
        } else {
            const QString q = d_->querySql(name);
            if (q.isNull())
                throw Error(3078, QStringLiteral("La table ou la requête '%1' est introuvable dans la base '%2'.")
                                      .arg(name, cn.fileName()));
            if (type == dbOpenTable)
                throw Error(3219, QStringLiteral("'%1' est une requête : elle ne s'ouvre pas comme une table.").arg(name));
            r.sql = q;
        }
    } else {
        if (type == dbOpenTable)
            throw Error(3219, QStringLiteral("Un recordset de type table s'ouvre sur une table, pas sur « %1 ».").arg(src));
        r.sql = src;
    }
    if (type == 0)
        type = dbOpenDynaset;
    r.type = type;
    r.readOnly = type == dbOpenSnapshot || (options & dbReadOnly) != 0 || d_->readOnly;
    r.load(true);
    return rs;
}

Recordset::Recordset() : d_(new Impl) {}
Recordset::~Recordset() = default;

QString Recordset::Name() const { return d_->source; }
int Recordset::Type() const { return d_->type; }
bool Recordset::Updatable() const { return d_->updatable && !d_->readOnly; }

void Recordset::Close()
{
    d_->cancelEdit();
    d_->closed = true;
    d_->store = std::make_shared<RowStore>(1);
    d_->mode = Impl::Memory;
    d_->keys.reset();
    d_->cache.reset();
    d_->cursor.reset();
    d_->cur = -1;
}

void Recordset::MoveFirst()
{
    auto& r = *d_;
    r.checkOpen();
    r.cancelEdit();
    if (r.mode == Impl::Table) {
        if (!r.edge(false))
            throw Error(3021, QStringLiteral("Aucun enregistrement dans « %1 ».").arg(r.source));
        return;
    }
    if (r.size() == 0)
        throw Error(3021, QStringLiteral("Aucun enregistrement dans « %1 ».").arg(r.source));
    r.cur = 0;
    r.onDeleted = false;
}

void Recordset::MoveLast()
{
    auto& r = *d_;
    r.checkOpen();
    r.cancelEdit();
    if (r.mode == Impl::Table) {
        if (!r.edge(true))
            throw Error(3021, QStringLiteral("Aucun enregistrement dans « %1 ».").arg(r.source));
        return;
    }
    r.completeKeys();
    if (r.size() == 0)
        throw Error(3021, QStringLiteral("Aucun enregistrement dans « %1 ».").arg(r.source));
    r.cur = r.size() - 1;
    r.onDeleted = false;
}

void Recordset::MoveNext()
{
    auto& r = *d_;
    r.checkOpen();
    r.cancelEdit();
    if (r.mode == Impl::Table) {
        r.resolveFirst();
        const auto s = r.cursor->state;
        if (s == Cursor::After || s == Cursor::Empty)
            throw Error(3021, QStringLiteral("Aucun enregistrement en cours dans « %1 » (fin atteinte).").arg(r.source));
        r.step(1);
        return;
    }
    if (r.onDeleted) {
        // The row that followed the deleted one now sits at the same position.
        r.onDeleted = false;
        if (r.cur >= r.size())
            r.completeKeys();
        r.cur = std::min(r.cur, r.size());
        return;
    }
    if (r.cur + 1 >= r.size())
        r.completeKeys();
    if (r.cur >= r.size() || r.size() == 0)
        throw Error(3021, QStringLiteral("Aucun enregistrement en cours dans « %1 » (fin atteinte).").arg(r.source));
    ++r.cur;
}

void Recordset::MovePrevious()
{
    auto& r = *d_;
    r.checkOpen();
    r.cancelEdit();
    if (r.mode == Impl::Table) {
        r.resolveFirst();
        const auto s = r.cursor->state;
        if (s == Cursor::Before || s == Cursor::Empty)
            throw Error(3021, QStringLiteral("Aucun enregistrement en cours dans « %1 » (début atteint).").arg(r.source));
        r.step(-1);
        return;
    }
    if (r.onDeleted) {
        r.onDeleted = false;
        r.cur = std::max(-1, r.cur - 1);
        return;
    }
    if (r.cur < 0 || r.size() == 0)
        throw Error(3021, QStringLiteral("Aucun enregistrement en cours dans « %1 » (début atteint).").arg(r.source));
    --r.cur;
}

void Recordset::Move(int rows)
{
    auto& r = *d_;
    r.checkOpen();
    if (rows == 0) {
        r.checkRow();
        r.cancelEdit();
        return;
    }
    r.cancelEdit();
    if (r.mode == Impl::Table) {
        r.moveBy(rows);
        return;
    }
    const int start = r.onDeleted && rows > 0 ? r.cur - 1 : r.cur;
    r.onDeleted = false;
    const long target = long(start) + rows;
    if (target >= r.size())
        r.completeKeys();
    r.cur = target < 0 ? -1 : (target >= r.size() ? r.size() : int(target));
}

bool Recordset::Eof() const { return d_->pastEnd(true); }
bool Recordset::Bof() const { return d_->pastEnd(false); }

int Recordset::RecordCount() const
{
    auto& r = *d_;
    if (r.closed)
        return 0;
    if (r.mode == Impl::Table)
        return r.tableCount();
    r.completeKeys();
    return r.size();
}

int Recordset::AbsolutePosition() const
{
    auto& r = *d_;
    if (r.mode == Impl::Table) {
        if (r.closed)
            return -1;
        r.resolveFirst();
        if (r.cursor->state != Cursor::OnRow)
            return -1;
        return r.cursorPosition();
    }
    if (r.onDeleted || r.cur < 0 || r.cur >= r.size())
        return -1;
    return r.cur;
}

void Recordset::setAbsolutePosition(int pos)
{
    auto& r = *d_;
    r.checkOpen();
    if (r.mode == Impl::Table) {
        Impl::Fetched f;
        if (pos >= 0)
            f = r.fetch(Impl::Any, {}, false, false, 1, pos);
        if (f.order.empty())
            throw Error(3001, QStringLiteral("Position %1 hors de « %2 » (%3 enregistrements).")
                                  .arg(QString::number(pos), r.source, QString::number(r.tableCount())));
        r.cancelEdit();
        r.place(std::move(f), 0, false, false);
        return;
    }
    if (pos >= r.size())
        r.completeKeys();
    if (pos < 0 || pos >= r.size())
        throw Error(3001, QStringLiteral("Position %1 hors de « %2 » (%3 enregistrements).").arg(QString::number(pos), r.source, QString::number(r.size())));
    r.cancelEdit();
    r.cur = pos;
    r.onDeleted = false;
}

namespace {
// A bookmark names a row of one reading of the rows: the reading's serial, then the row (its
// storage number, or for a table its row id).
Bookmark makeBookmark(std::uint32_t serial, std::uint32_t row)
{
    const std::uint32_t parts[2] = {serial, row};
    return Bookmark(reinterpret_cast<const char*>(parts), sizeof parts);
}
Bookmark makeTableBookmark(std::uint32_t serial, qint64 rowid)
{
    char bytes[sizeof(std::uint32_t) + sizeof(qint64)];
    std::memcpy(bytes, &serial, sizeof serial);
    std::memcpy(bytes + sizeof serial, &rowid, sizeof rowid);
    return Bookmark(bytes, sizeof bytes);
}
}  // namespace

Bookmark Recordset::getBookmark() const
{
    auto& r = *d_;
    r.checkRow();
    if (r.mode == Impl::Table)
        return makeTableBookmark(r.cursorSerial, r.cursor->anchorRowid);
    return makeBookmark(r.serial(), r.rowAt(r.cur));
}

void Recordset::setBookmark(const Bookmark& b)
{
    auto& r = *d_;
    r.checkOpen();
    if (r.mode == Impl::Table) {
        std::uint32_t serial = 0;
        qint64 rowid = 0;
        if (b.size() != int(sizeof serial + sizeof rowid))
            throw Error(3159, QStringLiteral("Signet non valide pour « %1 ».").arg(r.source));
        std::memcpy(&serial, b.constData(), sizeof serial);
        std::memcpy(&rowid, b.constData() + sizeof serial, sizeof rowid);
        if (serial != r.cursorSerial)
            throw Error(3159, QStringLiteral("Signet non valide pour « %1 » (liste relue depuis).").arg(r.source));
        r.cancelEdit();
        const qint64 keep = r.cursor->anchorRowid;
        r.cursor->anchorRowid = rowid;
        if (!r.reloadCurrent()) {
            r.cursor->anchorRowid = keep;
            throw Error(3167, QStringLiteral("L'enregistrement de ce signet a été supprimé de « %1 ».").arg(r.source));
        }
        return;
    }
    std::uint32_t parts[2] = {0, 0};
    if (b.size() != sizeof parts)
        throw Error(3159, QStringLiteral("Signet non valide pour « %1 ».").arg(r.source));
    std::memcpy(parts, b.constData(), sizeof parts);
    if (parts[0] != r.serial() || parts[1] >= r.storedRows())
        throw Error(3159, QStringLiteral("Signet non valide pour « %1 » (liste relue depuis).").arg(r.source));
    const int pos = r.positionOf(parts[1]);
    if (pos < 0)
        throw Error(3167, QStringLiteral("L'enregistrement de ce signet a été supprimé de « %1 ».").arg(r.source));
    r.cancelEdit();
    r.cur = pos;
    r.onDeleted = false;
}

Bookmark Recordset::LastModified() const
{
    const auto& r = *d_;
    r.checkOpen();
    if (r.lastModified < 0)
        throw Error(3021, QStringLiteral("Aucun enregistrement modifié dans « %1 ».").arg(r.source));
    if (r.mode == Impl::Table)
        return makeTableBookmark(r.cursorSerial, r.lastModified);
    return makeBookmark(r.serial(), std::uint32_t(r.lastModified));
}

RecordsetPtr Recordset::Clone() const
{
    d_->checkOpen();
    RecordsetPtr c(new Recordset());
    *c->d_ = *d_;
    auto& r = *c->d_;
    r.cancelEdit();
    r.cur = -1;
    r.onDeleted = false;
    r.noMatch = false;
    r.lastModified = -1;
    if (r.mode == Impl::Keys) {
        r.cache = std::make_shared<ValueCache>(r.columnCount);
        r.cache->fresh.renew(r.cn());
    }
    if (r.mode == Impl::Table) {
        r.cursor = std::make_shared<Cursor>();
        r.cursor->state = Cursor::Before;
    }
    return c;
}

void Recordset::Requery()
{
    d_->checkOpen();
    d_->cancelEdit();
    d_->load(false);
}

void Recordset::setIndex(const QString& indexName)
{
    auto& r = *d_;
    r.checkOpen();
    if (!r.tableType)
        throw Error(3251, QStringLiteral("« %1 » n'est pas une table : pas d'index.").arg(r.source));
    const db::Index* idx = r.baseMeta.index(indexName);
    if (!idx)
        throw Error(3800, QStringLiteral("'%1' n'est pas un index de la table '%2'.").arg(indexName, r.baseTable));
    r.cancelEdit();
    r.indexName = idx->Name;
    r.chooseKey();
    r.plans.clear();
    // A new index: the cursor is at the first row in its order.
    r.cursor = std::make_shared<Cursor>();
}

QString Recordset::Index() const { return d_->indexName; }

void Recordset::Seek(const QString& op, const QVariantList& keys)
{
    auto& r = *d_;
    r.checkOpen();
    if (!r.tableType)
        throw Error(3251, QStringLiteral("Seek ne s'emploie que sur une table ; « %1 » n'en est pas une.").arg(r.source));
    r.cancelEdit();
    if (r.keyCols.isEmpty())
        throw Error(3019, QStringLiteral("Aucun index choisi pour chercher dans la table '%1'.").arg(r.baseTable));
    if (keys.isEmpty() || keys.size() > r.keyCols.size())
        throw Error(3001, QStringLiteral("Seek sur la table '%1' : %2 valeur(s) de clé pour un index de %3 champ(s).")
                              .arg(r.baseTable)
                              .arg(keys.size())
                              .arg(r.keyCols.size()));
    const QString o = op.trimmed();
    Impl::Rel rel;
    if (o == QLatin1String("="))
        rel = Impl::Eq;
    else if (o == QLatin1String(">="))
        rel = Impl::Ge;
    else if (o == QLatin1String(">"))
        rel = Impl::Gt;
    else if (o == QLatin1String("<="))
        rel = Impl::Le;
    else if (o == QLatin1String("<"))
        rel = Impl::Lt;
    else
        throw Error(3001, QStringLiteral("Comparaison '%1' inconnue pour Seek (=, >=, >, <=, <).").arg(op));
    std::vector<Cell> cells(size_t(keys.size()), Cell::null());
    backend::Arena arena;
    for (int k = 0; k < keys.size(); ++k) {
        const Field& f = r.cols[r.keyCols[k]].def;
        if (!backend::variantToCell(keys[k], f.Type, cells[size_t(k)], arena))
            throw Error(3464, QStringLiteral("La valeur '%1' ne convient pas au champ '%2' de l'index de la table '%3'.")
                                  .arg(keys[k].toString(), f.Name, r.baseTable));
    }
    Impl::Fetched f = r.fetch(rel, cells, false, false, 1);
    r.noMatch = f.order.empty();
    if (!r.noMatch) {
        r.place(std::move(f), 0, false, false);
        r.cursor->walkDir = 0;
    }
}

void Recordset::FindFirst(const QString& criteria)
{
    if (d_->mode == Impl::Table)
        return d_->findInTable(criteria, 0);
    d_->find(criteria, 1, 0);
}

void Recordset::FindLast(const QString& criteria)
{
    if (d_->mode == Impl::Table)
        return d_->findInTable(criteria, 1);
    d_->completeKeys();
    d_->find(criteria, -1, d_->size() - 1);
}

void Recordset::FindNext(const QString& criteria)
{
    if (d_->mode == Impl::Table)
        return d_->findInTable(criteria, 2);
    const int start = d_->onDeleted ? d_->cur : (d_->cur < 0 ? 0 : d_->cur + 1);
    d_->find(criteria, 1, start);
}

void Recordset::FindPrevious(const QString& criteria)
{
    if (d_->mode == Impl::Table)
        return d_->findInTable(criteria, 3);
    const int start = d_->cur >= d_->size() ? d_->size() - 1 : d_->cur - 1;
    d_->find(criteria, -1, start);
}

bool Recordset::NoMatch() const { return d_->noMatch; }

void Recordset::AddNew()
{
    auto& r = *d_;
    r.checkUpdatable();
    r.cancelEdit();
    r.prepareWrites();
    // A keyset's new rows come after all of its rows: every row id is read first.
    r.completeKeys();
    r.editMode = dbEditAdd;
    r.buf = r.defaults;
    r.dirty.fill(0, r.cols.size());
    for (int i = 0; i < r.cols.size(); ++i) {
        if (r.computedDefault[i]) {
            const Field& f = r.baseMeta.Fields()[r.cols[i].base];
            r.buf[i] = backend::toStorage(defaultFor(f), f, r.baseTable);
        }
    }
}

void Recordset::Edit()
{
    auto& r = *d_;
    r.checkUpdatable();
    r.checkRow();
    r.cancelEdit();
    // The row as it is in the file now: a counter another workstation moved is seen.
    const Cell* cells = nullptr;
    if (r.mode == Impl::Table) {
        if (r.reloadCurrent())
            cells = r.windowRow(r.cursor->at);
    } else if (r.refetchAt(r.cur)) {
        cells = r.cellsAt(r.cur);
    }
    if (!cells)
        throw Error(3167, QStringLiteral("L'enregistrement a été supprimé par un autre utilisateur (table '%1').").arg(r.baseTable));
    r.editMode = dbEditInProgress;
    r.buf.resize(r.cols.size());
    r.dirty.fill(0, r.cols.size());
    for (int i = 0; i < r.cols.size(); ++i)
        r.buf[i] = backend::cellToVariant(cells[r.cols[i].store], 0);
    r.original = r.buf;
}

void Recordset::Update()
{
    auto& r = *d_;
    r.checkOpen();
    if (r.editMode == dbEditNone)
        throw Error(3020, QStringLiteral("Update sans AddNew ni Edit dans « %1 ».").arg(r.source));
    auto& c = r.cn();
    r.prepareWrites();
    const QString& table = r.baseTable;

    // What is written, checked against the table's rules first.
    QByteArray mask(r.cols.size(), '0');
    QVarLengthArray<int, 32> written;
    for (int i = 0; i < r.cols.size(); ++i) {
        const ColumnInfo& ci = r.cols[i];
        if (ci.base < 0)
            continue;
        const Field& f = r.baseMeta.Fields()[ci.base];
        if (f.isAutoIncrement())
            continue;
        const QVariant& v = r.buf[i];
        const bool isNull = !v.isValid() || v.isNull();
        if (isNull && f.Required)
            throw Error(3314, QStringLiteral("Le champ '%1' de la table '%2' doit être renseigné.").arg(f.Name, table));
        if (isNull && r.keyField[i])
            throw Error(3058, QStringLiteral("La clé primaire de la table '%1' ne peut pas être vide (champ '%2').").arg(table, f.Name));
        if (!isNull && !f.AllowZeroLength && (f.Type == dbText || f.Type == dbMemo) && v.toString().isEmpty())
            throw Error(3315, QStringLiteral("Le champ '%1' de la table '%2' ne peut pas être une chaîne vide.").arg(f.Name, table));
        const bool write = r.editMode == dbEditAdd ? (!isNull || r.dirty[i]) : bool(r.dirty[i]);
        if (write) {
            written.push_back(i);
            mask[i] = '1';
        }
    }
    auto nameOf = [&](int i) { return quoteIdent(r.baseMeta.Fields()[r.cols[i].base].Name); };

    if (r.editMode == dbEditAdd) {
        auto it = r.insertSql.constFind(mask);
        if (it == r.insertSql.constEnd()) {
            QString text;
            if (written.isEmpty()) {
                text = QStringLiteral("INSERT INTO main.%1 DEFAULT VALUES").arg(quoteIdent(table));
            } else {
                QStringList q, marks;
                for (int i : written) {
                    q << nameOf(i);
                    marks << QStringLiteral("?");
                }
                text = QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                           .arg(quoteIdent(table), q.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            }
            it = r.insertSql.insert(mask, text);
        }
        sqlite3_stmt* st = c.cached(*it, r.writeContext);
        {
            StmtGuard g{st, false};
            for (int k = 0; k < written.size(); ++k)
                backend::Connection::bind(st, k + 1, r.buf[written[k]]);
            while (c.step(st, r.writeContext)) {
            }
        }
        const qint64 rowid = c.lastInsertRowid();
        if (r.mode == Impl::Table) {
            // The cursor stays where it was; the new row takes its place in index order.
            r.lastModified = rowid;
            if (r.cursor->state == Cursor::Empty)
                r.cursor->state = Cursor::Before;
        } else if (r.mode == Impl::Keys) {
            const int oldSize = r.size();
            const std::uint32_t row = r.append(rowid);
            if (r.cur >= oldSize)
                ++r.cur;
            r.lastModified = row;
        } else {
            // The row as written (counter, defaults), read back by its row id.
            const std::uint32_t row = r.store->addRow();
            r.store->changed();
            r.refetchInto(rowid, r.store->row(row), r.store->arena, true);
            const int oldSize = r.size();
            r.store->order.push_back(row);
            if (r.cur >= oldSize)
                ++r.cur;
            r.lastModified = row;
        }
    } else {
        const qint64 rowid = r.mode == Impl::Table ? r.cursor->anchorRowid : r.rowidOf(r.rowAt(r.cur));
        if (!written.isEmpty()) {
            // Written only if the fields still hold what Edit read: a counter another
            // workstation moved meanwhile is never overwritten with a stale number.
            auto it = r.updateSql.constFind(mask);
            if (it == r.updateSql.constEnd()) {
                QStringList sets, same;
                for (int i : written) {
                    sets << nameOf(i) + QStringLiteral(" = ?");
                    same << nameOf(i) + QStringLiteral(" IS ?");
                }
                it = r.updateSql.insert(mask, QStringLiteral("UPDATE main.%1 SET %2 WHERE rowid = ? AND %3")
                                                  .arg(quoteIdent(table), sets.join(QStringLiteral(", ")),
                                                       same.join(QStringLiteral(" AND "))));
            }
            sqlite3_stmt* st = c.cached(*it, r.writeContext);
            {
                StmtGuard g{st, false};
                int k = 1;
                for (int i : written)
                    backend::Connection::bind(st, k++, r.buf[i]);
                sqlite3_bind_int64(st, k++, rowid);
                for (int i : written)
                    backend::Connection::bind(st, k++, r.original.value(i));
                c.step(st, r.writeContext);
            }
            const bool changed = c.changes() > 0;
            const bool there = r.mode == Impl::Table ? r.reloadCurrent() : r.refetchAt(r.cur);
            if (!there)
                throw Error(3167, QStringLiteral("L'enregistrement a été supprimé par un autre utilisateur (table '%1').").arg(table));
            if (!changed) {
                r.cancelEdit();
                throw Error(3197, QStringLiteral("Un autre utilisateur a modifié cet enregistrement de la table '%1' depuis le "
                                                 "début de votre modification ; elle n'a pas été enregistrée.")
                                      .arg(table));
            }
        }
        r.lastModified = r.mode == Impl::Table ? rowid : qint64(r.rowAt(r.cur));
    }
    r.cancelEdit();
    r.written();
}

void Recordset::CancelUpdate()
{
    d_->checkOpen();
    d_->cancelEdit();
}

void Recordset::Delete()
{
    auto& r = *d_;
    r.checkUpdatable();
    r.checkRow();
    r.cancelEdit();
    auto& c = r.cn();
    const qint64 rowid = r.mode == Impl::Table ? r.cursor->anchorRowid : r.rowidOf(r.rowAt(r.cur));
    sqlite3_stmt* st = c.cached(QStringLiteral("DELETE FROM main.%1 WHERE rowid = ?").arg(quoteIdent(r.baseTable)));
    {
        StmtGuard g{st, false};
        sqlite3_bind_int64(st, 1, rowid);
        c.step(st, QStringLiteral("suppression dans la table '%1'").arg(r.baseTable));
    }
    if (r.mode == Impl::Table) {
        r.cursor->dropWindow();
        r.cursor->state = Cursor::Deleted;
    } else if (r.mode == Impl::Keys) {
        r.keys->order.erase(r.keys->order.begin() + r.cur);
        r.onDeleted = true;
    } else {
        r.store->order.erase(r.store->order.begin() + r.cur);
        r.onDeleted = true;
    }
    r.written();
}

int Recordset::EditMode() const { return d_->editMode; }

int Recordset::FieldCount() const { return int(d_->cols.size()); }

QVector<Field> Recordset::FieldDefs() const
{
    QVector<Field> out;
    for (const auto& c : d_->cols)
        out.push_back(c.def);
    return out;
}

FieldValue Recordset::Fields(int i)
{
    d_->checkIndex(i);
    return FieldValue(this, i);
}

FieldValue Recordset::Fields(const QString& name) { return FieldValue(this, d_->column(name)); }

QVariant Recordset::value(const QString& name) const { return value(d_->column(name)); }

QVariant Recordset::value(int i) const
{
    const auto& r = *d_;
    // The common case first: reading a column of the current row of rows held in memory.
    if (r.mode == Impl::Memory && r.editMode == dbEditNone && !r.onDeleted && !r.closed && r.cur >= 0 &&
        r.cur < r.size() && i >= 0 && i < r.cols.size()) {
        const ColumnInfo& c = r.cols[i];
        return backend::cellToVariant(r.currentRow()[c.store], c.def.Type);
    }
    r.checkIndex(i);
    const ColumnInfo& c = r.cols[i];
    if (r.editMode != dbEditNone)
        return r.storedToValue(r.buf[i], c.def.Type);
    r.checkRow();
    return backend::cellToVariant(r.currentRow()[c.store], c.def.Type);
}

void Recordset::setValue(const QString& name, const QVariant& v) { setValue(d_->column(name), v); }

void Recordset::setValue(int i, const QVariant& v)
{
    auto& r = *d_;
    r.checkIndex(i);
    if (r.editMode == dbEditNone)
        throw Error(3020, QStringLiteral("Écriture du champ '%1' sans AddNew ni Edit dans « %2 ».").arg(r.cols[i].def.Name, r.source));
    const ColumnInfo& c = r.cols[i];
    if (c.base < 0)
        throw Error(3164, QStringLiteral("Le champ '%1' ne peut pas être modifié ici (il ne vient pas de la table '%2').")
                              .arg(c.def.Name, r.baseTable));
    const Field& f = r.baseMeta.Fields()[c.base];
    if (f.isAutoIncrement())
        throw Error(3164, QStringLiteral("Le champ NuméroAuto '%1' de la table '%2' ne peut pas être modifié.").arg(f.Name, r.baseTable));
    r.buf[i] = backend::toStorage(v, f, r.baseTable);
    r.dirty[i] = 1;
}

bool Recordset::hasField(const QString& name) const { return d_->findColumn(QString(), name) >= 0; }

// ---------------------------------------------------------------------------------------------

const QString& FieldValue::Name() const { return rs_->impl().cols[i_].def.Name; }
int FieldValue::Type() const { return rs_->impl().cols[i_].def.Type; }
int FieldValue::Size() const { return rs_->impl().cols[i_].def.Size; }
QVariant FieldValue::Value() const { return rs_->value(i_); }
void FieldValue::setValue(const QVariant& v) { rs_->setValue(i_, v); }

}  // namespace db
