// A table-type recordset: a cursor on one of the table's indexes (the primary key unless the
// program chooses another). It holds the current row among a few neighbours in index order and
// the current row's key, so that moves go on from it even when the row is gone. Moves, Seek,
// positions and finds are indexed queries from that key; a walk in one direction reads more
// neighbours at each step of it, so that a scan of the whole table costs a few statements.
#include "platform/db/recordset_kind.h"

#include <cstdlib>

namespace db {

using backend::quoteIdent;
using rs::RowStore;
using rs::StmtGuard;

namespace {

// The most neighbours one read of a walk brings.
constexpr int kWalkRows = 4096;

// The current row among its neighbours (ascending index order), and its key.
struct Cursor {
    enum State { First, Before, After, OnRow, Deleted, Empty };
    State state = First;          // First: at the first row, not looked for yet
    std::unique_ptr<RowStore> win;
    std::vector<std::uint32_t> winOrder;  // slots in index order
    int at = -1;                  // the current row in winOrder
    bool noneBefore = false;      // nothing before winOrder's first row
    bool noneAfter = false;       // nothing after its last row
    // The current row's key values, its row id last; taken from the neighbours only when a
    // query needs it (`keyPending`), as a walk over the neighbours does not.
    std::vector<Cell> anchor;
    std::vector<std::string> anchorText;
    bool keyPending = false;
    qint64 anchorRowid = 0;
    rs::Freshness fresh;
    int walkDir = 0;              // the direction of the last windows read by moves
    int walkRows = 0;
};

class TableCursor final : public RecordsetKind {
public:
    explicit TableCursor(Recordset::Impl& owner) : RecordsetKind(owner), cursor(std::make_unique<Cursor>()) {}

    std::unique_ptr<RecordsetKind> cloneFor(Recordset::Impl& owner) const override
    {
        auto c = std::make_unique<TableCursor>(owner);
        c->indexName_ = indexName_;
        c->keyCols = keyCols;
        c->keyDesc = keyDesc;
        c->keyText = keyText;
        c->keyUnique = keyUnique;
        c->serial = serial;
        c->cursor->state = Cursor::Before;
        return c;
    }

    void load(bool describe) override
    {
        if (!describe)
            r->baseMeta = r->dbi().tableMeta(QStringLiteral("main"), r->baseTable);
        r->describeTable();
        chooseKey();
        plans.clear();
        cursor = std::make_unique<Cursor>();
        serial = rs::nextSerial();
        r->lastModified = -1;
    }

    bool pastEnd(bool last) override
    {
        if (r->closed)
            return true;
        resolveFirst();
        const auto s = cursor->state;
        return s == (last ? Cursor::After : Cursor::Before) || s == Cursor::Empty;
    }

    void checkRow() override
    {
        r->checkOpen();
        resolveFirst();
        if (cursor->state == Cursor::Deleted)
            throw Error(3167, QStringLiteral("L'enregistrement en cours de « %1 » a été supprimé.").arg(r->source));
        if (cursor->state != Cursor::OnRow)
            throw Error(3021, QStringLiteral("Aucun enregistrement en cours dans « %1 ».").arg(r->source));
    }

    const Cell* currentRow() override
    {
        Cursor& k = *cursor;
        freshenWindow();
        if (!k.win && !readCurrent())
            r->deletedByOther();
        return windowRow(k.at);
    }

    const Cell* quickRow() override
    {
        Cursor& k = *cursor;
        if (k.state != Cursor::OnRow || !k.win || r->closed)
            return nullptr;
        if (!k.fresh.still(r->cn())) {
            dropWindow();
            return nullptr;
        }
        return windowRow(k.at);
    }

    void moveFirst() override
    {
        if (!edge(false))
            throw Error(3021, QStringLiteral("Aucun enregistrement dans « %1 ».").arg(r->source));
    }

    void moveLast() override
    {
        if (!edge(true))
            throw Error(3021, QStringLiteral("Aucun enregistrement dans « %1 ».").arg(r->source));
    }

    void moveNext() override
    {
        resolveFirst();
        const auto s = cursor->state;
        if (s == Cursor::After || s == Cursor::Empty)
            throw Error(3021, QStringLiteral("Aucun enregistrement en cours dans « %1 » (fin atteinte).").arg(r->source));
        step(1);
    }

    void movePrevious() override
    {
        resolveFirst();
        const auto s = cursor->state;
        if (s == Cursor::Before || s == Cursor::Empty)
            throw Error(3021, QStringLiteral("Aucun enregistrement en cours dans « %1 » (début atteint).").arg(r->source));
        step(-1);
    }

    // Moves `rows` rows from the current row (or from the deleted row's place, or from either
    // end); past an end, the cursor is past it.
    void move(int rows) override
    {
        resolveFirst();
        Cursor& k = *cursor;
        if (k.state == Cursor::Empty)
            return;
        const bool fwd = rows > 0;
        const int skip = std::abs(rows) - 1;
        Fetched f;
        if (k.state == Cursor::Before || k.state == Cursor::After) {
            if ((k.state == Cursor::Before) != fwd)
                return;
            f = fetch(Any, {}, false, !fwd, 1, skip);
        } else {
            f = fetch(fwd ? Gt : Lt, anchor(), true, false, 1, skip);
        }
        if (f.order.empty()) {
            dropWindow();
            k.state = fwd ? Cursor::After : Cursor::Before;
            return;
        }
        place(std::move(f), 0, false, false);
    }

    int recordCount() override { return countWhere(plan(Any, {}, false).count, {}, {}); }

    // Rows before the current one in index order.
    int absolutePosition() override
    {
        resolveFirst();
        if (cursor->state != Cursor::OnRow)
            return -1;
        const std::vector<Cell>& key = anchor();
        const Plan& p = plan(Lt, key, true);
        return countWhere(p.count, p.countBinds, key);
    }

    void setAbsolutePosition(int pos) override
    {
        Fetched f;
        if (pos >= 0)
            f = fetch(Any, {}, false, false, 1, pos);
        if (f.order.empty())
            throw Error(3001, QStringLiteral("Position %1 hors de « %2 » (%3 enregistrements).")
                                  .arg(QString::number(pos), r->source, QString::number(recordCount())));
        r->cancelEdit();
        place(std::move(f), 0, false, false);
    }

    Bookmark bookmark() override { return rs::makeTableBookmark(serial, cursor->anchorRowid); }

    void goToBookmark(const Bookmark& b) override
    {
        std::uint32_t s = 0;
        qint64 rowid = 0;
        if (!rs::readTableBookmark(b, s, rowid))
            throw Error(3159, QStringLiteral("Signet non valide pour « %1 ».").arg(r->source));
        if (s != serial)
            throw Error(3159, QStringLiteral("Signet non valide pour « %1 » (liste relue depuis).").arg(r->source));
        r->cancelEdit();
        if (!readRow(rowid))
            throw Error(3167, QStringLiteral("L'enregistrement de ce signet a été supprimé de « %1 ».").arg(r->source));
    }

    Bookmark lastModifiedBookmark() override { return rs::makeTableBookmark(serial, r->lastModified); }

    // Finds walk the rows in index order from the current row (from either end for First and
    // Last), a window at a time.
    void find(const QString& crit, FindHow how) override
    {
        r->compile(crit);
        const criteria::Expression& e = *r->compiled;
        resolveFirst();
        const bool forward = how == FindFirst || how == FindNext;
        Cursor& k = *cursor;
        std::vector<Cell> from;
        std::vector<std::string> texts;
        bool fromEdge = how == FindFirst || how == FindLast || (forward && k.state == Cursor::Before) ||
                        (!forward && k.state == Cursor::After);
        if (k.state == Cursor::Empty || (!fromEdge && (k.state == Cursor::After || k.state == Cursor::Before))) {
            r->noMatch = true;
            return;
        }
        if (!fromEdge)
            from = anchor();
        for (;;) {
            Fetched f = fromEdge ? fetch(Any, {}, false, !forward, rs::kWindow)
                                 : fetch(forward ? Gt : Lt, from, true, false, rs::kWindow);
            const int n = int(f.order.size());
            if (n == 0)
                break;
            for (int i = 0; i < n; ++i) {
                const int at = forward ? i : n - 1 - i;
                if (e.matches(f.rows->row(f.order[size_t(at)]))) {
                    place(std::move(f), at, false, false);
                    r->noMatch = false;
                    return;
                }
            }
            // Go on from the last row read.
            keyOf(f.rows->row(f.order[size_t(forward ? n - 1 : 0)]), from, texts);
            fromEdge = false;
            if (n < rs::kWindow)
                break;
        }
        r->noMatch = true;
    }

    void setIndex(const Index& idx) override
    {
        indexName_ = idx.Name;
        chooseKey();
        plans.clear();
        // A new index: the cursor is at the first row in its order.
        cursor = std::make_unique<Cursor>();
    }

    QString indexName() const override { return indexName_; }

    void seek(const QString& op, const QVariantList& keys) override
    {
        if (keyCols.isEmpty())
            throw Error(3019, QStringLiteral("Aucun index choisi pour chercher dans la table '%1'.").arg(r->baseTable));
        if (keys.isEmpty() || keys.size() > keyCols.size())
            throw Error(3001, QStringLiteral("Seek sur la table '%1' : %2 valeur(s) de clé pour un index de %3 champ(s).")
                                  .arg(r->baseTable)
                                  .arg(keys.size())
                                  .arg(keyCols.size()));
        const QString o = op.trimmed();
        Rel rel;
        if (o == QLatin1String("="))
            rel = Eq;
        else if (o == QLatin1String(">="))
            rel = Ge;
        else if (o == QLatin1String(">"))
            rel = Gt;
        else if (o == QLatin1String("<="))
            rel = Le;
        else if (o == QLatin1String("<"))
            rel = Lt;
        else
            throw Error(3001, QStringLiteral("Comparaison '%1' inconnue pour Seek (=, >=, >, <=, <).").arg(op));
        std::vector<Cell> cells(size_t(keys.size()), Cell::null());
        backend::Arena arena;
        for (int k = 0; k < keys.size(); ++k) {
            const Field& f = r->cols[keyCols[k]].def;
            if (!backend::variantToCell(keys[k], f.Type, cells[size_t(k)], arena))
                throw Error(3464, QStringLiteral("La valeur '%1' ne convient pas au champ '%2' de l'index de la table '%3'.")
                                      .arg(keys[k].toString(), f.Name, r->baseTable));
        }
        Fetched f = fetch(rel, cells, false, false, 1);
        r->noMatch = f.order.empty();
        if (!r->noMatch) {
            place(std::move(f), 0, false, false);
            cursor->walkDir = 0;
        }
    }

    qint64 currentRowid() override { return cursor->anchorRowid; }

    const Cell* reloadCurrent() override
    {
        if (!readCurrent())
            return nullptr;
        return windowRow(cursor->at);
    }

    void added(qint64 rowid) override
    {
        // The cursor stays where it was; the new row takes its place in index order.
        r->lastModified = rowid;
        if (cursor->state == Cursor::Empty)
            cursor->state = Cursor::Before;
    }

    void updated() override { r->lastModified = cursor->anchorRowid; }

    void removed() override
    {
        dropWindow();
        cursor->state = Cursor::Deleted;
    }

private:
    enum Rel { Eq, Gt, Ge, Lt, Le, Any };

    QString indexName_;
    QVector<int> keyCols;  // visible columns of the index, in key order
    QVector<bool> keyDesc;
    QVector<bool> keyText;
    bool keyUnique = false;   // the index holds each key once
    QString walkSql[2];       // walking on along a one-field index (see fetch)
    std::unique_ptr<Cursor> cursor;
    std::uint32_t serial = rs::nextSerial();
    mutable QString readContext_;

    void chooseKey()
    {
        keyCols.clear();
        keyDesc.clear();
        keyText.clear();
        keyUnique = false;
        walkSql[0].clear();
        walkSql[1].clear();
        const db::Index* idx = nullptr;
        if (!indexName_.isEmpty())
            idx = r->baseMeta.index(indexName_);
        else
            for (const db::Index& i : r->baseMeta.Indexes())
                if (i.Primary)
                    idx = &i;
        if (!idx)
            return;
        keyUnique = idx->Primary || idx->Unique;
        for (int k = 0; k < idx->Fields.size(); ++k) {
            const int c = r->findColumn(QString(), idx->Fields[k]);
            if (c < 0)
                continue;
            keyCols << c;
            keyDesc << (k < idx->Descending.size() && idx->Descending[k]);
            keyText << (r->cols[c].def.Type == dbText || r->cols[c].def.Type == dbMemo);
        }
    }

    QString keyExpr(int k) const
    {
        return quoteIdent(r->cols[keyCols[k]].def.Name) +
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
        const QString head = QStringLiteral("SELECT rowid, * FROM main.%1 WHERE ").arg(quoteIdent(r->baseTable));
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
        p.count = QStringLiteral("SELECT count(*) FROM main.%1 WHERE %2").arg(quoteIdent(r->baseTable), unbounded);
        return *plans.insert(key, p);
    }

    // Rows of the table in index order: those in `rel` to `vals`, ascending from the nearest for
    // Eq/Gt/Ge/Any, descending for Lt/Le (`backward` reverses Any), given in index order.
    struct Fetched {
        std::unique_ptr<RowStore> rows;
        std::vector<std::uint32_t> order;
    };
    Fetched fetch(Rel rel, const std::vector<Cell>& vals, bool withRowid, bool backward, int limit, int offset = 0)
    {
        if (rel == Lt || rel == Le)
            backward = true;
        auto& c = r->cn();
        cursor->fresh.begin(c);
        const Plan& p = plan(rel, vals, withRowid);
        Fetched out;
        auto run = [&](const QString& text, const std::vector<int>& binds, int want, int skip) {
            sqlite3_stmt* st = c.cached(text, readContext());
            StmtGuard g{st, false};
            int m = 1;
            for (int b : binds)
                rs::bindCell(st, m++, vals[size_t(b)]);
            sqlite3_bind_int(st, m++, want);
            sqlite3_bind_int(st, m++, skip);
            const int n = sqlite3_column_count(st);
            if (!out.rows)
                out.rows = std::make_unique<RowStore>(n);
            int got = 0;
            while (c.step(st, readContext())) {
                out.order.push_back(out.rows->addFrom(st, n));
                ++got;
            }
            return got;
        };
        if (rel == Gt && withRowid && !backward && offset == 0 && keyCols.size() == 1 && !keyDesc[0] &&
            vals[0].kind != Cell::Null) {
            // Walking on along a one-field index: the rows of the same key after this one, then
            // those of greater keys, each a plain range of the index.
            if (walkSql[0].isEmpty()) {
                const QString head = QStringLiteral("SELECT rowid, * FROM main.%1 WHERE ").arg(quoteIdent(r->baseTable));
                const QString tail = orderBy(false) + QStringLiteral(" LIMIT ? OFFSET ?");
                walkSql[0] = head + keyExpr(0) + QStringLiteral(" = ? AND rowid > ?") + tail;
                walkSql[1] = head + keyExpr(0) + QStringLiteral(" > ?") + tail;
            }
            const int ties = keyUnique ? 0 : run(walkSql[0], {0, 1}, limit, 0);
            if (ties < limit)
                run(walkSql[1], {0}, limit - ties, 0);
            if (!out.rows)
                out.rows = std::make_unique<RowStore>(r->columnCount);
            return out;
        }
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
            out.rows = std::make_unique<RowStore>(r->columnCount);
        return out;
    }

    const QString& readContext() const
    {
        if (readContext_.isEmpty())
            readContext_ = QStringLiteral("lecture de la table '%1'").arg(r->baseTable);
        return readContext_;
    }

    // Rows a select of a plan gives, however many.
    int countRows(const QString& select, const std::vector<int>& binds, const std::vector<Cell>& vals)
    {
        QString text = select;
        text.replace(QStringLiteral("SELECT rowid, * FROM"), QStringLiteral("SELECT count(*) FROM (SELECT rowid FROM"));
        text.replace(QStringLiteral(" LIMIT ? OFFSET ?"), QStringLiteral(")"));
        return countWhere(text, binds, vals);
    }

    int countWhere(const QString& text, const std::vector<int>& binds, const std::vector<Cell>& vals)
    {
        auto& c = r->cn();
        sqlite3_stmt* st = c.cached(text, readContext());
        StmtGuard g{st, false};
        int m = 1;
        for (int b : binds)
            rs::bindCell(st, m++, vals[size_t(b)]);
        return c.step(st, readContext()) ? sqlite3_column_int(st, 0) : 0;
    }

    // The fetched rows become the neighbours; `at` the current one.
    void place(Fetched&& f, int at, bool noneBefore, bool noneAfter)
    {
        Cursor& k = *cursor;
        k.win = std::move(f.rows);
        k.winOrder = std::move(f.order);
        k.noneBefore = noneBefore;
        k.noneAfter = noneAfter;
        k.state = Cursor::OnRow;
        k.fresh.renew(r->cn());
        moveTo(at);
    }
    const Cell* windowRow(int i) const { return cursor->win->row(cursor->winOrder[size_t(i)]); }

    // The current row becomes neighbour `at`; its key is taken when a query needs it.
    void moveTo(int at)
    {
        Cursor& k = *cursor;
        k.at = at;
        k.anchorRowid = windowRow(at)[0].i;
        k.keyPending = true;
    }

    // The key values of a row, its row id last (texts kept in `texts`).
    void keyOf(const Cell* row, std::vector<Cell>& out, std::vector<std::string>& texts) const
    {
        out.clear();
        texts.assign(size_t(keyCols.size()), std::string());
        for (int i = 0; i < keyCols.size(); ++i) {
            Cell cell = row[r->cols[keyCols[i]].store];
            if (cell.kind == Cell::Text || cell.kind == Cell::Blob) {
                texts[size_t(i)].assign(cell.p, cell.len);
                cell.p = texts[size_t(i)].data();
            }
            out.push_back(cell);
        }
        Cell id = Cell::null();
        id.kind = Cell::Integer;
        id.i = row[0].i;
        out.push_back(id);
    }

    // The current row's key, so that queries go on from it.
    const std::vector<Cell>& anchor()
    {
        Cursor& k = *cursor;
        if (k.keyPending && k.win) {
            keyOf(windowRow(k.at), k.anchor, k.anchorText);
            k.keyPending = false;
        }
        return k.anchor;
    }

    void dropWindow()
    {
        Cursor& k = *cursor;
        anchor();  // the key outlives the neighbours it was read with
        k.win.reset();
        k.winOrder.clear();
        k.at = -1;
        k.noneBefore = k.noneAfter = false;
    }

    // The first row, looked for when first needed after the open.
    void resolveFirst()
    {
        if (cursor->state != Cursor::First)
            return;
        Fetched f = fetch(Any, {}, false, false, rs::kCursorWindow);
        if (f.order.empty()) {
            dropWindow();
            cursor->state = Cursor::Empty;
            return;
        }
        const bool all = int(f.order.size()) < rs::kCursorWindow;
        place(std::move(f), 0, true, all);
    }

    // Reads a row by its row id as the only neighbour; false when it is gone.
    bool readRow(qint64 rowid)
    {
        auto& c = r->cn();
        cursor->fresh.begin(c);
        r->prepareWrites();
        sqlite3_stmt* st = c.cached(r->refetchSql, r->writeContext);
        StmtGuard g{st, false};
        sqlite3_bind_int64(st, 1, rowid);
        if (!c.step(st, r->writeContext))
            return false;
        Fetched f;
        const int n = sqlite3_column_count(st);
        f.rows = std::make_unique<RowStore>(n);
        f.order.push_back(f.rows->addFrom(st, n));
        place(std::move(f), 0, false, false);
        return true;
    }
    bool readCurrent() { return readRow(cursor->anchorRowid); }

    // Neighbours read before the file changed are read again.
    void freshenWindow()
    {
        Cursor& k = *cursor;
        if (k.win && !k.fresh.still(r->cn()))
            dropWindow();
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
                    moveTo(next);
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
                k.walkRows = std::min(kWalkRows, 4 * k.walkRows);
            } else {
                // A first step (after a seek, say) reads a few rows only.
                k.walkDir = dir;
                k.walkRows = 4;
            }
            Fetched f = fetch(dir > 0 ? Gt : Lt, anchor(), true, false, k.walkRows);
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
        Fetched f = fetch(Any, {}, false, last, rs::kCursorWindow);
        if (f.order.empty()) {
            dropWindow();
            cursor->state = Cursor::Empty;
            return false;
        }
        const int n = int(f.order.size());
        const bool all = n < rs::kCursorWindow;
        place(std::move(f), last ? n - 1 : 0, !last || all, last || all);
        return true;
    }
};

}  // namespace

std::unique_ptr<RecordsetKind> makeTableCursor(Recordset::Impl& owner) { return std::make_unique<TableCursor>(owner); }

}  // namespace db
