// A dynaset written through to one table, kept as a keyset: the row ids of its result in order and
// the values of the rows read lately.
//  - Opening reads the first rows, ids and values, through the dynaset's own statement. A forward
//    walk goes on through the same statement, in windows that grow as the walk goes on, reading
//    ids and values together; the cache of values stays bounded, only the ids are all kept. A move
//    elsewhere, a count or AddNew reads the remaining ids at once (the membership is settled then).
//  - Values are read again once the file changed: a row another connection changed shows its new
//    values; a row it deleted reads as error 3167.
//  - A find whose criterion the store can take is one statement: the dynaset's own with the
//    criterion added, in the same order, the first row it gives found among the ids (a row beyond
//    the ids read so far is found by its id alone, its position settled when a move needs it). A
//    criterion the store cannot take is tested row by row, in the same order.
#include "platform/db/recordset_kind.h"

#include <climits>
#include <numeric>
#include <unordered_set>

namespace db {

using rs::RowStore;
using rs::StmtGuard;

namespace {

// Row ids a dynaset reads when it opens.
constexpr int kFirstKeys = rs::kWindow;
// The largest window of a forward walk, in values (a few megabytes of cells, whatever the
// number of columns), and the rows the cache of values keeps otherwise.
constexpr int kScanCells = 1 << 18;
constexpr std::uint32_t kCacheRows = 8 * rs::kWindow;
// Positions up to which values are read through the dynaset's own statement (in order, skipping
// the rows before) rather than by row id, whatever the window.
constexpr int kOrderedReach = 1024;

// Makes room for `n` items in `v`, at least doubling what it holds.
template <class T>
void reserveGrowing(std::vector<T>& v, size_t n)
{
    if (n > v.capacity())
        v.reserve(std::max(n, 2 * v.capacity()));
}

// The keyset: row ids by key number, and the positions of the recordset as key numbers (a row
// deleted through the recordset leaves the positions, its key number stays unused). Shared by a
// recordset and its clones, as their bookmarks are.
struct Keyset {
    std::vector<qint64> ids;
    std::vector<std::uint32_t> order;
    bool complete = false;
    std::uint32_t serial = rs::nextSerial();
    mutable std::vector<int> posOf;
    mutable bool posValid = false;
    // Key numbers by row id, for the ids known so far (built as finds need them).
    std::unordered_map<qint64, std::uint32_t> keyOf;
    size_t keyOfSize = 0;
    // The file as the ids were read: while it has not changed, the statement gives its rows in
    // the keyset's order.
    rs::Freshness fresh;
    bool stale = false;

    void changed() { posValid = false; }
    // Positions and key numbers are one and the same until a row is deleted through the recordset.
    bool straight() const { return order.size() == ids.size(); }
    int positionOf(std::uint32_t r) const
    {
        if (straight())
            return r < ids.size() ? int(r) : -1;
        if (!posValid) {
            posOf.assign(ids.size(), -1);
            for (size_t p = 0; p < order.size(); ++p)
                posOf[order[p]] = int(p);
            posValid = true;
        }
        return r < posOf.size() ? posOf[r] : -1;
    }
    int keyNumberOf(qint64 id)
    {
        for (; keyOfSize < ids.size(); ++keyOfSize)
            keyOf.emplace(ids[keyOfSize], std::uint32_t(keyOfSize));
        auto it = keyOf.find(id);
        return it == keyOf.end() ? -1 : int(it->second);
    }
    // The position of a row id; -1 when it is not among the ids read.
    int positionOfId(qint64 id)
    {
        const int k = keyNumberOf(id);
        return k < 0 ? -1 : positionOf(std::uint32_t(k));
    }
    // The statement still gives the rows in the keyset's order.
    bool inOrder(backend::Connection& c)
    {
        if (!stale && !fresh.still(c))
            stale = true;
        return !stale && straight();
    }
};

// The values of the rows read lately, by key number.
struct ValueCache {
    std::unique_ptr<RowStore> rows;
    // Slots by key number: a run of consecutive key numbers in consecutive slots (what a walk
    // reads), the others one by one.
    std::uint32_t runKey = 0;
    std::uint32_t runSlot = 0;
    std::uint32_t runCount = 0;
    std::unordered_map<std::uint32_t, std::uint32_t> slotOf;
    std::vector<char> gone;  // per slot: the row was deleted by someone else
    rs::Freshness fresh;
    int lastStart = -1;
    int lastEnd = -1;
    int window = rs::kWindow;
    std::uint32_t lastRow = ~std::uint32_t(0);  // the row read last, found again at once
    const Cell* lastCells = nullptr;

    explicit ValueCache(int columns) : rows(std::make_unique<RowStore>(columns)) {}
    void clear()
    {
        rows = std::make_unique<RowStore>(rows->stride);
        slotOf.clear();
        runCount = 0;
        gone.clear();
        lastStart = lastEnd = -1;
        lastRow = ~std::uint32_t(0);
        lastCells = nullptr;
    }
    // Room for `n` more rows, the cache started afresh when it would hold too many.
    void makeRoom(int n)
    {
        if (rows->rows() + std::uint32_t(n) > std::max<std::uint32_t>(kCacheRows, std::uint32_t(n))) {
            const int start = lastStart, end = lastEnd, w = window;
            clear();
            lastStart = start;
            lastEnd = end;
            window = w;
        }
    }
    // The slot of a key number; -1 when its row is not held.
    std::int64_t slotOfKey(std::uint32_t key) const
    {
        if (key - runKey < runCount)
            return std::int64_t(runSlot + (key - runKey));
        auto it = slotOf.find(key);
        return it == slotOf.end() ? -1 : std::int64_t(it->second);
    }
    void place(std::uint32_t key, std::uint32_t slot)
    {
        if (runCount > 0 && key == runKey + runCount && slot == runSlot + runCount)
            ++runCount;
        else if (runCount == 0) {
            runKey = key;
            runSlot = slot;
            runCount = 1;
        } else {
            slotOf[key] = slot;
        }
        gone.push_back(0);
    }
    // Reads the statement's current row in as the row of key number `key`; its cells.
    const Cell* put(std::uint32_t key, sqlite3_stmt* st, int columns)
    {
        const std::uint32_t slot = rows->addFrom(st, columns);
        place(key, slot);
        return rows->row(slot);
    }
};

class KeysetRows final : public OrderedKind {
public:
    KeysetRows(Recordset::Impl& owner, const KeysetStatements& statements) : OrderedKind(owner), stmts(statements) {}

    std::unique_ptr<RecordsetKind> cloneFor(Recordset::Impl& owner) const override
    {
        // The clone shares the ids: they are read from the first ones on before it is made.
        const_cast<KeysetRows*>(this)->ensureFirst();
        auto c = std::make_unique<KeysetRows>(*this);
        c->r = &owner;
        c->cache = std::make_unique<ValueCache>(owner.columnCount);
        c->cache->fresh.renew(owner.cn());
        c->cur = -1;
        c->onDeleted = false;
        c->dropDetached();
        c->pendingModified = -1;
        return c;
    }

    KeysetRows(const KeysetRows& o) : OrderedKind(*o.r), stmts(o.stmts), keys(o.keys) {}

    void load(bool describe) override
    {
        auto& c = r->cn();
        const QString context = r->context();
        {
            sqlite3_stmt* st = c.cached(stmts.describeSql, context);
            StmtGuard g{st, false};
            const int n = sqlite3_column_count(st);
            if (describe || n != r->columnCount) {
                // Opening, or the table changed shape since (a field added by the structure update).
                if (!describe)
                    r->baseMeta = r->dbi().tableMeta(QStringLiteral("main"), r->baseTable);
                r->describeQuery(st, true);
            }
            r->columnCount = n;
        }
        keys = std::make_shared<Keyset>();
        cache = std::make_unique<ValueCache>(r->columnCount);
        dropDetached();
        pendingModified = -1;
        // The statement is prepared now, so that one the store refuses fails at the open.
        c.cached(stmts.orderedSql, context);
        cur = -1;
        onDeleted = false;
        r->lastModified = -1;
        // The first rows are read when first needed: a find straight after the open does not
        // need them. A join is read at once, as its rows may repeat a table row.
        pendingFirst = true;
        if ((stmts.joined || (describe && r->unsettledTypes())) && !ensureFirst())
            return;  // the rows repeat a table row: they are held in memory instead
        if (describe && r->unsettledTypes()) {
            if (size() > 0)
                cellsAt(0);
            r->settleExpressionTypes(*cache->rows);
        }
    }

    bool pastEnd(bool last) override
    {
        if (!ensureFirst())
            return r->kind->pastEnd(last);
        if (detached)
            return false;
        if (size() == 0 && !keys->complete && !reach(0))
            return r->kind->pastEnd(last);
        if (size() == 0)
            return true;
        return !onDeleted && (last ? cur >= size() : cur < 0);
    }

    void checkRow() override
    {
        r->checkOpen();
        if (detached)
            return;
        if (!ensureFirst())
            return r->kind->checkRow();
        checkPosition(size());
    }

    const Cell* currentRow() override
    {
        if (detached)
            return detachedCells();
        return cellsAt(cur);
    }

    const Cell* quickRow() override
    {
        if (pendingFirst || detached || onDeleted || cur < 0 || cur >= size() || r->closed)
            return nullptr;
        backend::Connection* c = r->dbi().conn.get();
        if (!c)
            return nullptr;  // the database was closed: the full path says so
        ValueCache& cc = *cache;
        if (!cc.fresh.still(*c)) {
            cc.clear();
            return nullptr;
        }
        const std::uint32_t k = keys->order[size_t(cur)];
        if (k == cc.lastRow && cc.lastCells)
            return cc.lastCells;
        // The row's values are held already (a walk reads them ahead): no need to go further.
        const std::int64_t slot = cc.slotOfKey(k);
        if (slot < 0 || cc.gone[size_t(slot)])
            return nullptr;
        cc.lastRow = k;
        cc.lastCells = cc.rows->row(std::uint32_t(slot));
        return cc.lastCells;
    }

    void moveFirst() override
    {
        if (!ensureFirst())
            return r->kind->moveFirst();
        dropDetached();
        if (size() == 0 && !reach(0))
            return r->kind->moveFirst();
        toFirst(size());
    }

    void moveLast() override
    {
        if (!ensureFirst())
            return r->kind->moveLast();
        dropDetached();
        if (!completeKeys())
            return r->kind->moveLast();
        toLast(size());
    }

    void moveNext() override
    {
        if (!ensureFirst())
            return r->kind->moveNext();
        if (!resolveDetached())
            return r->kind->moveNext();
        // The row that followed a deleted one now sits at its position.
        const int next = onDeleted ? cur : cur + 1;
        if (next >= size() && !reach(next))
            return onDeleted ? void() : r->kind->moveNext();
        toNext(size());
    }

    void movePrevious() override
    {
        if (!ensureFirst())
            return r->kind->movePrevious();
        if (!resolveDetached())
            return r->kind->movePrevious();
        toPrevious(size());
    }

    void move(int rows) override
    {
        if (!ensureFirst())
            return r->kind->move(rows);
        if (!resolveDetached())
            return r->kind->move(rows);
        const long target = moveTarget(rows);
        if (target >= size() && !reach(int(std::min<long>(target, INT_MAX - 1))))
            return r->kind->move(rows);
        settleMove(target, size());
    }

    int recordCount() override
    {
        if (!ensureFirst())
            return r->kind->recordCount();
        if (!completeKeys())
            return r->kind->recordCount();
        return size();
    }

    int absolutePosition() override
    {
        if (!ensureFirst())
            return r->kind->absolutePosition();
        if (!resolveDetached())
            return r->kind->absolutePosition();
        return position(size());
    }

    void setAbsolutePosition(int pos) override
    {
        if (!ensureFirst())
            return r->kind->setAbsolutePosition(pos);
        if (pos >= size() && !reach(pos))
            return r->kind->setAbsolutePosition(pos);
        toAbsolute(pos, size());
        dropDetached();
    }

    Bookmark bookmark() override
    {
        if (!ensureFirst())
            return r->kind->bookmark();
        if (!resolveDetached())
            return r->kind->bookmark();
        return rs::makeBookmark(keys->serial, keys->order[size_t(cur)]);
    }

    void goToBookmark(const Bookmark& b) override
    {
        if (!ensureFirst())
            return r->kind->goToBookmark(b);
        toBookmarked(keys->positionOf(bookmarkedRow(b, keys->serial, keys->ids.size())));
        dropDetached();
    }

    Bookmark lastModifiedBookmark() override
    {
        if (!ensureFirst())
            return r->kind->lastModifiedBookmark();
        if (pendingModified >= 0) {
            if (!completeKeys())
                return r->kind->lastModifiedBookmark();
            const int k = keys->keyNumberOf(pendingModified);
            pendingModified = -1;
            r->lastModified = k;
            if (k < 0)
                throw Error(3021, QStringLiteral("Aucun enregistrement modifié dans « %1 ».").arg(r->source));
        }
        return rs::makeBookmark(keys->serial, std::uint32_t(r->lastModified));
    }

    void find(const QString& crit, FindHow how) override
    {
        if (how != FindFirst && !ensureFirst())
            return r->kind->find(crit, how);
        if (how == FindFirst || how == FindLast)
            dropDetached();
        else if (!resolveDetached())
            return r->kind->find(crit, how);
        if (how == FindLast || how == FindPrevious) {
            if (!completeKeys())
                return r->kind->find(crit, how);
        }
        const auto [direction, start] = findWalk(how, cur, size(), onDeleted);
        if (direction > 0 && start >= size() && !pendingFirst && !reach(start))
            return r->kind->find(crit, how);
        if (start < 0 || (start >= size() && keys->complete)) {
            r->compile(crit);
            r->noMatch = true;
            return;
        }
        Query q;
        if (findQuery(crit, q)) {
            findByStatement(crit, how, q, direction, start);
            return;
        }
        findByWalking(crit, how, direction, start);
    }

    void beforeAdd() override
    {
        if (!ensureFirst())
            return r->kind->beforeAdd();
        // A keyset's new rows come after all of its rows: every row id is read first.
        if (!resolveDetached() || !completeKeys())
            return r->kind->beforeAdd();
    }

    qint64 currentRowid() override { return detached ? detachedId : keys->ids[keys->order[size_t(cur)]]; }

    const Cell* reloadCurrent() override
    {
        if (!ensureFirst())
            return r->kind->reloadCurrent();
        if (detached) {
            Cell* row = detachedRow->row(0);
            if (!r->refetchInto(detachedId, row, detachedRow->arena, false))
                return nullptr;
            detachedFresh.renew(r->cn());
            return row;
        }
        const qint64 rowid = keys->ids[keys->order[size_t(cur)]];
        Cell* row;
        try {
            row = const_cast<Cell*>(cellsAt(cur));
        } catch (const Error&) {
            return nullptr;
        }
        if (!r->refetchInto(rowid, row, cache->rows->arena, false))
            return nullptr;
        return row;
    }

    void added(qint64 rowid) override
    {
        const int oldSize = size();
        const std::uint32_t row = append(rowid);
        if (cur >= oldSize)
            ++cur;
        r->lastModified = row;
    }

    void updated() override
    {
        if (detached) {
            pendingModified = detachedId;
            r->lastModified = 0;
            return;
        }
        r->lastModified = keys->order[size_t(cur)];
    }

    void removed() override
    {
        if (!ensureFirst())
            return r->kind->removed();
        if (!resolveDetached())
            return r->kind->removed();
        keys->order.erase(keys->order.begin() + cur);
        onDeleted = true;
        keys->changed();
    }

    void rowsChanged() override { keys->changed(); }

private:
    KeysetStatements stmts;
    std::shared_ptr<Keyset> keys;
    std::unique_ptr<ValueCache> cache;
    // A row found beyond the ids read so far: known by its id, its position read when needed.
    bool detached = false;
    qint64 detachedId = 0;
    std::unique_ptr<RowStore> detachedRow;
    rs::Freshness detachedFresh;
    bool detachedStale = false;
    qint64 pendingModified = -1;  // the row last changed, while detached
    int scanWindow = rs::kWindow;
    bool pendingFirst = false;  // the first rows are not read yet

    // Reads the first rows if they are not read yet; false when the keyset gave way.
    bool ensureFirst()
    {
        if (!pendingFirst)
            return true;
        pendingFirst = false;
        if (!readFirst())
            return false;
        if (!detached) {
            cur = size() > 0 ? 0 : -1;
            onDeleted = false;
        }
        return true;
    }

    int size() const { return int(keys->order.size()); }
    int scanRows() const { return std::max(rs::kWindow, kScanCells / std::max(1, r->columnCount)); }
    backend::Connection& cn() const { return r->cn(); }

    void found(int p)
    {
        dropDetached();
        at(p);
        r->noMatch = false;
    }

    // --- the ids ---------------------------------------------------------------------------

    // Reads the first row ids and the values of their rows, in one statement. False when the
    // keyset gave way to rows in memory.
    bool readFirst()
    {
        auto& c = cn();
        const QString context = r->context();
        ValueCache& cc = *cache;
        keys->fresh.settle(c);
        cc.fresh.begin(c);
        std::vector<qint64> ids;
        {
            sqlite3_stmt* st = c.cached(stmts.orderedSql, context);
            StmtGuard g{st, false};
            sqlite3_bind_int(st, 1, kFirstKeys);
            sqlite3_bind_int(st, 2, 0);
            const int n = sqlite3_column_count(st);
            while (c.step(st, context))
                ids.push_back(cc.put(std::uint32_t(ids.size()), st, n)[0].i);
        }
        cc.lastStart = 0;
        cc.lastEnd = int(ids.size());
        cc.fresh.renew(c);
        return takeKeys(std::move(ids), false);
    }

    bool takeKeys(std::vector<qint64>&& ids, bool all)
    {
        if (stmts.joined) {
            // A LEFT JOIN giving a table row twice: row ids no longer name result rows.
            std::unordered_set<qint64> seen(ids.begin(), ids.end());
            if (seen.size() != ids.size()) {
                r->giveWayToMemory(cur);
                return false;
            }
        }
        Keyset& k = *keys;
        if (!all) {
            k.complete = int(ids.size()) < kFirstKeys;
            k.ids = std::move(ids);
            k.order.resize(k.ids.size());
            std::iota(k.order.begin(), k.order.end(), 0u);
            k.changed();
            return true;
        }
        // The rows known already keep their places; rows another user added or removed since
        // the first read are added at the end or read as deleted.
        const size_t known = k.ids.size();
        if (ids.size() < known || !std::equal(k.ids.begin(), k.ids.end(), ids.begin())) {
            std::unordered_set<qint64> have(k.ids.begin(), k.ids.end());
            for (qint64 id : ids)
                if (!have.count(id))
                    append(id);
            k.stale = true;
        } else {
            for (size_t i = known; i < ids.size(); ++i)
                append(ids[i]);
        }
        k.complete = true;
        k.changed();
        return true;
    }

    std::uint32_t append(qint64 id)
    {
        keys->ids.push_back(id);
        const auto n = std::uint32_t(keys->ids.size() - 1);
        keys->order.push_back(n);
        keys->changed();
        return n;
    }

    // Makes every row id known; false when the keyset gave way to rows in memory.
    bool completeKeys()
    {
        if (keys->complete)
            return resolveDetached();
        auto& c = cn();
        const bool first = pendingFirst;
        if (first) {
            pendingFirst = false;
            keys->fresh.settle(c);
        }
        const QString context = r->context();
        std::vector<qint64> ids;
        {
            sqlite3_stmt* st = c.cached(stmts.keysSql, context);
            StmtGuard g{st, false};
            while (c.step(st, context))
                ids.push_back(sqlite3_column_int64(st, 0));
        }
        if (!takeKeys(std::move(ids), true))
            return false;
        if (first && !detached) {
            cur = size() > 0 ? 0 : -1;
            onDeleted = false;
        }
        return resolveDetached();
    }

    // Makes position p known when the result has that many rows: a forward walk reads on
    // through the statement, ids and values together, in growing windows; anything else reads
    // the remaining ids. False when the keyset gave way to rows in memory.
    bool reach(int p)
    {
        while (p >= size() && !keys->complete) {
            if (stmts.joined || !keys->inOrder(cn()) || p >= size() + scanWindow) {
                if (!completeKeys())
                    return false;
                break;
            }
            readOn();
        }
        return true;
    }

    // Reads the next window of rows after the ids known, through the dynaset's statement.
    void readOn()
    {
        auto& c = cn();
        const QString context = r->context();
        ValueCache& cc = *cache;
        cc.fresh.begin(c);
        if (!cc.fresh.still(c))
            cc.clear();
        scanWindow = std::min(scanRows(), scanWindow * 8);
        const int want = scanWindow;
        const int from = size();
        cc.makeRoom(want);
        int got = 0;
        {
            // In row id order the next rows are those after the last id read; otherwise the
            // statement skips the rows read already.
            const bool byId = stmts.rowidOrder && from > 0;
            sqlite3_stmt* st = c.cached(byId ? stmts.nextSql : stmts.orderedSql, context);
            StmtGuard g{st, false};
            if (byId) {
                sqlite3_bind_int64(st, 1, keys->ids.back());
                sqlite3_bind_int(st, 2, want);
            } else {
                sqlite3_bind_int(st, 1, want);
                sqlite3_bind_int(st, 2, from);
            }
            const int n = sqlite3_column_count(st);
            // Room made by doubling: a walk reads many windows, and room made to the window's
            // measure would copy every id read so far at each one.
            reserveGrowing(keys->ids, size_t(from + want));
            reserveGrowing(keys->order, size_t(from + want));
            while (c.step(st, context)) {
                const auto k = std::uint32_t(keys->ids.size());
                keys->ids.push_back(cc.put(k, st, n)[0].i);  // the row id comes first
                keys->order.push_back(k);
                ++got;
            }
        }
        if (got < want)
            keys->complete = true;
        keys->changed();
        cc.lastStart = from;
        cc.lastEnd = from + got;
        cc.window = want;
        cc.fresh.renew(c);
    }

    // --- values ----------------------------------------------------------------------------

    // The cells of the row at position p. Throws 3167 for a row another user deleted.
    const Cell* cellsAt(int p)
    {
        ValueCache& cc = *cache;
        if (!cc.fresh.still(cn()))
            cc.clear();
        const std::uint32_t k = keys->order[size_t(p)];
        if (k == cc.lastRow && cc.lastCells)
            return cc.lastCells;
        std::int64_t slot = cc.slotOfKey(k);
        if (slot < 0) {
            loadWindow(p);
            slot = cc.slotOfKey(k);
        }
        if (slot < 0 || cc.gone[size_t(slot)])
            r->deletedByOther();
        cc.lastRow = k;
        cc.lastCells = cc.rows->row(std::uint32_t(slot));
        return cc.lastCells;
    }

    // Reads the values of the rows around position p into the cache: a window that grows while
    // the reads go on forward, through the statement in order where that is cheap, by row id
    // otherwise.
    void loadWindow(int p)
    {
        ValueCache& cc = *cache;
        int start = p;
        int window = rs::kWindow;
        if (cc.lastStart >= 0 && p < cc.lastStart)
            start = std::max(0, p - rs::kWindow + 1);  // reading backwards
        else if (p == cc.lastEnd)
            window = std::min(scanRows(), cc.window * 4);  // reading on
        const int end = std::min(size(), start + window);
        cc.makeRoom(end - start);
        auto& c = cn();
        cc.fresh.begin(c);
        const QString context = r->context();
        std::unordered_map<qint64, std::uint32_t> wanted;
        for (int k = start; k < end; ++k) {
            const std::uint32_t n = keys->order[size_t(k)];
            if (cc.slotOfKey(n) < 0)
                wanted.emplace(keys->ids[n], n);
        }
        auto take = [&](sqlite3_stmt* st) {
            const int n = sqlite3_column_count(st);
            while (c.step(st, context)) {
                auto w = wanted.find(sqlite3_column_int64(st, 0));
                if (w == wanted.end())
                    continue;
                cc.put(w->second, st, n);
                wanted.erase(w);
            }
        };
        if (keys->straight() && (start < kOrderedReach || (!keys->stale && (end - start) * 8 >= start))) {
            // The statement itself gives the rows in order at little cost: a row it no longer
            // gives (changed or deleted since) is then read by id.
            sqlite3_stmt* st = c.cached(stmts.orderedSql, context);
            StmtGuard g{st, false};
            sqlite3_bind_int(st, 1, end - start);
            sqlite3_bind_int(st, 2, start);
            take(st);
        }
        while (!wanted.empty()) {
            sqlite3_stmt* st = c.cached(stmts.valuesSql, context);
            StmtGuard g{st, false};
            int k = 0;
            for (auto it = wanted.begin(); it != wanted.end() && k < rs::kWindow; ++it)
                sqlite3_bind_int64(st, ++k, it->first);
            const int bound = k;
            while (k < rs::kWindow)
                sqlite3_bind_null(st, ++k);
            std::vector<qint64> asked;
            int i = 0;
            for (auto it = wanted.begin(); it != wanted.end() && i < bound; ++it, ++i)
                asked.push_back(it->first);
            take(st);
            // What the store did not give is gone.
            for (qint64 id : asked) {
                auto w = wanted.find(id);
                if (w == wanted.end())
                    continue;
                const std::uint32_t slot = cc.rows->addRow();
                Cell* row = cc.rows->row(slot);
                row[0].kind = Cell::Integer;
                row[0].i = id;
                cc.place(w->second, slot);
                cc.gone.back() = 1;
                wanted.erase(w);
            }
        }
        cc.lastStart = start;
        cc.lastEnd = end;
        cc.window = end - start;
        cc.fresh.renew(c);
    }

    // --- a row found beyond the ids read -----------------------------------------------------

    void dropDetached()
    {
        detached = false;
        detachedRow.reset();
    }

    void detach(qint64 id, std::unique_ptr<RowStore> row)
    {
        detached = true;
        detachedId = id;
        detachedRow = std::move(row);
        detachedFresh.renew(cn());
        detachedStale = false;
        onDeleted = false;
        r->noMatch = false;
    }

    const Cell* detachedCells()
    {
        if (!detachedFresh.still(cn()) || detachedStale) {
            auto& c = cn();
            const QString context = r->context();
            sqlite3_stmt* st = c.cached(stmts.valuesSql, context);
            StmtGuard g{st, false};
            sqlite3_bind_int64(st, 1, detachedId);
            for (int k = 2; k <= rs::kWindow; ++k)
                sqlite3_bind_null(st, k);
            if (!c.step(st, context))
                r->deletedByOther();
            detachedRow = std::make_unique<RowStore>(r->columnCount);
            detachedRow->addFrom(st, sqlite3_column_count(st));
            detachedFresh.renew(c);
            detachedStale = false;
        }
        return detachedRow->row(0);
    }

    // Settles the position of a detached row (every id read); false when the keyset gave way.
    bool resolveDetached()
    {
        if (!detached)
            return true;
        const qint64 id = detachedId;
        detached = false;  // completeKeys comes back here
        if (!completeKeys())
            return false;
        detachedRow.reset();
        const int pos = keys->positionOfId(id);
        if (pos >= 0) {
            cur = pos;
            onDeleted = false;
        } else {
            cur = size();
            onDeleted = true;  // deleted by another user since it was found
        }
        return true;
    }

    // --- finds -----------------------------------------------------------------------------

    // A find as a statement: the dynaset's own with the criterion added to its condition, in the
    // same order, its text literals bound rather than written (so that one statement serves
    // every value looked for).
    struct Query {
        QString sql;
        QStringList texts;
    };

    bool findQuery(const QString& crit, Query& q)
    {
        QVector<jetsql::Token> toks;
        try {
            toks = jetsql::tokenize(crit);
        } catch (const Error&) {
            return false;
        }
        auto comparison = [](const jetsql::Token& t) {
            return t.kind == jetsql::Token::Symbol &&
                   (t.value == QLatin1String("=") || t.value == QLatin1String("<>") || t.value == QLatin1String("<") ||
                    t.value == QLatin1String(">") || t.value == QLatin1String("<=") || t.value == QLatin1String(">="));
        };
        QString shape;
        int from = 0;
        for (int i = 0; i < toks.size(); ++i) {
            const jetsql::Token& t = toks[i];
            if (t.kind == jetsql::Token::Param)
                return false;
            if (t.kind != jetsql::Token::String)
                continue;
            if (!((i > 0 && comparison(toks[i - 1])) || (i + 1 < toks.size() && comparison(toks[i + 1]))))
                continue;
            q.texts << t.value;
            shape += crit.mid(from, t.pos - from);
            shape += QStringLiteral("'\x01kx%1\x01'").arg(q.texts.size());
            from = t.pos + t.len;
        }
        shape += crit.mid(from);
        auto& d = r->dbi();
        const QString key = r->sql + QLatin1Char('\n') + shape;
        auto it = d.findPlans.constFind(key);
        if (it == d.findPlans.constEnd()) {
            QString text = translateFind(shape);
            for (int i = 1; !text.isNull() && i <= q.texts.size(); ++i) {
                const QString marker = QStringLiteral("'\x01kx%1\x01'").arg(i);
                if (!text.contains(marker))
                    text = QString();  // the translation changed the literal: not bound
                else
                    text.replace(marker, QStringLiteral("?%1").arg(i));
            }
            if (text.isNull() && !q.texts.isEmpty()) {
                // Written as it is, for this text alone.
                q.texts.clear();
                q.sql = translateFind(crit);
                return !q.sql.isNull();
            }
            if (d.findPlans.size() > 500)
                d.findPlans.clear();
            it = d.findPlans.insert(key, text);
        }
        q.sql = *it;
        return !q.sql.isNull();
    }

    // The dynaset's statement with the criterion added, as the store's SQL; null when it does
    // not translate.
    QString translateFind(const QString& crit)
    {
        try {
            const jetsql::StatementParts parts = jetsql::splitStatement(r->sql);
            const QString cond = parts.hasWhere ? QStringLiteral("(%1) AND (%2)").arg(parts.condition, crit) : crit;
            QString text = parts.select + QStringLiteral(" WHERE ") + cond;
            if (parts.hasOrder)
                text += QStringLiteral(" ORDER BY ") + parts.order;
            const jetsql::Translation tr = r->dbi().translate(text, true);
            if (tr.kind != jetsql::Translation::Select || !tr.rowidInjected || !tr.files.isEmpty())
                return {};
            const QString sql = rs::asSubquery(tr.sql);
            // Prepared once here so that a criterion naming an unknown field goes to the row
            // by row test, which names the field in its error.
            cn().cached(sql + QStringLiteral(" LIMIT ?"), crit);
            return sql;
        } catch (const Error&) {
            return {};
        }
    }

    // The rows that meet the criterion: the first at or after `start` (direction 1), or the
    // last at or before it (-1), by the positions of their ids. One row meeting it is read with
    // its values and is the answer, wherever it stands; several are compared by position.
    void findByStatement(const QString& crit, FindHow how, const Query& q, int direction, int start)
    {
        auto& c = cn();
        auto bind = [&](sqlite3_stmt* st, int limit) {
            for (int i = 0; i < q.texts.size(); ++i) {
                const QByteArray u = q.texts[i].toUtf8();
                sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
            if (limit != 0)
                sqlite3_bind_int(st, sqlite3_bind_parameter_count(st), limit);
        };
        {
            sqlite3_stmt* st = c.cached(q.sql + QStringLiteral(" LIMIT ?"), crit);
            StmtGuard g{st, false};
            bind(st, 2);
            if (!c.step(st, crit)) {
                r->noMatch = true;
                return;
            }
            const qint64 id = sqlite3_column_int64(st, 0);
            auto row = std::make_unique<RowStore>(r->columnCount);
            row->addFrom(st, sqlite3_column_count(st));
            if (!c.step(st, crit)) {
                // The only row meeting the criterion.
                const int pos = keys->positionOfId(id);
                if (pos >= 0 && (direction > 0 ? pos >= start : pos <= start)) {
                    found(pos);
                    return;
                }
                if (pos < 0 && direction > 0 && !keys->complete) {
                    // Beyond the ids read so far: found by its id alone.
                    detach(id, std::move(row));
                    return;
                }
                r->noMatch = true;
                return;
            }
        }
        int best = -1;
        bool beyond = false;
        {
            sqlite3_stmt* st = c.cached(QStringLiteral("SELECT kx_rowid FROM (%1)").arg(q.sql), crit);
            StmtGuard g{st, false};
            bind(st, 0);
            while (c.step(st, crit)) {
                const int pos = keys->positionOfId(sqlite3_column_int64(st, 0));
                if (pos < 0)
                    beyond = true;
                else if (direction > 0 ? (pos >= start && (best < 0 || pos < best)) : (pos <= start && pos > best))
                    best = pos;
            }
        }
        if (best < 0 && beyond && direction > 0 && !keys->complete) {
            // The answer lies beyond the ids read so far: every id is read to place it.
            if (!completeKeys())
                return r->kind->find(crit, how);
            return findByStatement(crit, how, q, direction, start);
        }
        if (best < 0) {
            r->noMatch = true;
            return;
        }
        found(best);
    }

    // A criterion the store cannot take is tested on the rows' values, in order.
    void findByWalking(const QString& crit, FindHow how, int direction, int start)
    {
        if (!ensureFirst())
            return r->kind->find(crit, how);
        r->compile(crit);
        const criteria::Expression& e = *r->compiled;
        for (int p = start; p >= 0; p += direction) {
            if (p >= size()) {
                if (!reach(p))
                    return r->kind->find(crit, how);
                if (p >= size())
                    break;
            }
            const Cell* row;
            try {
                row = cellsAt(p);
            } catch (const Error&) {
                continue;  // deleted by another user
            }
            if (e.matches(row)) {
                found(p);
                return;
            }
        }
        r->noMatch = true;
    }
};

}  // namespace

std::unique_ptr<RecordsetKind> makeKeysetRows(Recordset::Impl& owner, const KeysetStatements& statements)
{
    return std::make_unique<KeysetRows>(owner, statements);
}

}  // namespace db
