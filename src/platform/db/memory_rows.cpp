// Rows held in memory: a snapshot, and a dynaset that writes through to no table (grouping,
// DISTINCT, several tables, parameters...) or whose rows repeat a table row. Every row is read in
// one pass when the recordset opens and again at Requery; what others write shows only then. Rows
// written through the recordset are read back at once by their row id.
#include "platform/db/recordset_kind.h"

#include <numeric>

namespace db {

using rs::RowStore;
using rs::StmtGuard;

namespace {

class MemoryRows final : public OrderedKind {
public:
    explicit MemoryRows(Recordset::Impl& owner) : OrderedKind(owner), store(std::make_shared<RowStore>(1)) {}

    std::unique_ptr<RecordsetKind> cloneFor(Recordset::Impl& owner) const override
    {
        auto c = std::make_unique<MemoryRows>(owner);
        c->store = store;
        c->cur = -1;
        return c;
    }

    // Reads every row into memory.
    void load(bool describe) override
    {
        auto& c = r->cn();
        struct Release {
            backend::Connection& c;
            ~Release() { c.releaseAttachments(); }
        } release{c};
        const OpenPlan plan = r->openPlan();
        const jetsql::Translation& tr = plan.tr;
        const bool injected = tr.rowidInjected;
        const bool cachedStmt = tr.files.isEmpty();
        const QString context = r->context();
        sqlite3_stmt* st = cachedStmt ? c.cached(tr.sql, context) : c.prepare(tr.sql, r->sql);
        StmtGuard g{st, !cachedStmt};
        backend::Connection::bindAll(st, r->params);
        if (describe)
            r->describeQuery(st, injected);
        const int n = sqlite3_column_count(st);
        if (!describe && n != r->columnCount) {
            // The table changed shape since the recordset was opened (a field added by the
            // structure update): the columns are read again.
            if (r->updatable)
                r->baseMeta = r->dbi().tableMeta(QStringLiteral("main"), r->baseTable);
            r->describeQuery(st, injected);
        }
        r->columnCount = n;
        auto s = std::make_shared<RowStore>(n);
        while (c.step(st, context)) {
            Cell* row = s->appendRaw();
            for (int k = 0; k < n; ++k)
                backend::readCell(st, k, row[k], s->arena);
        }
        s->order.resize(s->rows());
        std::iota(s->order.begin(), s->order.end(), 0u);
        store = std::move(s);
        if (describe || r->unsettledTypes())
            r->settleExpressionTypes(*store);
        cur = size() > 0 ? 0 : -1;
        onDeleted = false;
        r->lastModified = -1;
    }

    bool pastEnd(bool last) override
    {
        if (size() == 0)
            return true;
        return !onDeleted && (last ? cur >= size() : cur < 0);
    }

    void checkRow() override
    {
        r->checkOpen();
        checkPosition(size());
    }

    const Cell* currentRow() override { return store->row(store->order[size_t(cur)]); }

    const Cell* quickRow() override
    {
        if (onDeleted || cur < 0 || cur >= size() || r->closed)
            return nullptr;
        return store->row(store->order[size_t(cur)]);
    }

    void moveFirst() override { toFirst(size()); }
    void moveLast() override { toLast(size()); }
    void moveNext() override { toNext(size()); }
    void movePrevious() override { toPrevious(size()); }
    void move(int rows) override { settleMove(moveTarget(rows), size()); }
    int recordCount() override { return size(); }
    int absolutePosition() override { return position(size()); }
    void setAbsolutePosition(int pos) override { toAbsolute(pos, size()); }

    Bookmark bookmark() override { return rs::makeBookmark(store->serial, store->order[size_t(cur)]); }

    void goToBookmark(const Bookmark& b) override
    {
        toBookmarked(store->positionOf(bookmarkedRow(b, store->serial, store->rows())));
    }

    Bookmark lastModifiedBookmark() override { return rs::makeBookmark(store->serial, std::uint32_t(r->lastModified)); }

    // Finds test the criterion on the rows held, in order; a criterion asking "column = value"
    // again and again looks the value up in an index of the column built for it.
    void find(const QString& crit, FindHow how) override
    {
        const auto [direction, start] = findWalk(how, cur, size(), onDeleted);
        r->compile(crit);
        const criteria::Expression& e = *r->compiled;
        if (start < 0 || start >= size()) {
            r->noMatch = true;
            return;
        }
        for (const auto& eq : e.equalities()) {
            const std::vector<int>* cand = store->candidates(eq);
            if (!cand)
                continue;
            if (direction > 0) {
                for (auto it = std::lower_bound(cand->begin(), cand->end(), start); it != cand->end(); ++it)
                    if (e.matches(store->row(store->order[size_t(*it)]))) {
                        found(*it);
                        return;
                    }
            } else {
                auto it = std::upper_bound(cand->begin(), cand->end(), start);
                while (it != cand->begin()) {
                    --it;
                    if (e.matches(store->row(store->order[size_t(*it)]))) {
                        found(*it);
                        return;
                    }
                }
            }
            r->noMatch = true;
            return;
        }
        for (int p = start; p >= 0 && p < size(); p += direction) {
            if (e.matches(store->row(store->order[size_t(p)]))) {
                found(p);
                return;
            }
        }
        r->noMatch = true;
    }

    qint64 currentRowid() override { return store->row(store->order[size_t(cur)])[0].i; }

    const Cell* reloadCurrent() override
    {
        const std::uint32_t row = store->order[size_t(cur)];
        store->changed();
        if (!r->refetchInto(store->row(row)[0].i, store->row(row), store->arena, false))
            return nullptr;
        return store->row(row);
    }

    void added(qint64 rowid) override
    {
        // The row as written (counter, defaults), read back by its row id.
        const std::uint32_t row = store->addRow();
        store->changed();
        r->refetchInto(rowid, store->row(row), store->arena, true);
        const int oldSize = size();
        store->order.push_back(row);
        if (cur >= oldSize)
            ++cur;
        r->lastModified = row;
    }

    void updated() override { r->lastModified = store->order[size_t(cur)]; }

    void removed() override
    {
        store->order.erase(store->order.begin() + cur);
        onDeleted = true;
    }

    void rowsChanged() override { store->changed(); }

private:
    std::shared_ptr<RowStore> store;

    int size() const { return int(store->order.size()); }
    void found(int p)
    {
        at(p);
        r->noMatch = false;
    }
};

}  // namespace

std::unique_ptr<RecordsetKind> makeMemoryRows(Recordset::Impl& owner) { return std::make_unique<MemoryRows>(owner); }

}  // namespace db
