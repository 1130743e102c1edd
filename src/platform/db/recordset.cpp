// Recordsets hold their rows in memory, read in one pass when opened: membership is fixed at open
// as the program expects of a dynaset, no read lock stays on the file between calls (a second
// workstation can always write), and moves, seeks and finds cost no round trip to the file.
// Writes go to the file at once (by row id), then the written row is read back.
#include "platform/db/db.h"

#include "platform/db/criteria.h"
#include "platform/db/internal.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>
#include <unordered_map>

namespace db {

using backend::Cell;
using backend::quoteIdent;

namespace {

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
        static std::atomic<std::uint32_t> next{0};
        serial = ++next;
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

}  // namespace

struct Recordset::Impl {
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
    QVector<ColumnInfo> cols;
    QHash<QString, int> byName;
    QHash<QString, int> byLowerName;

    // Table-type order and Seek.
    QString indexName;
    QVector<int> keyCols;     // visible columns of the index, in key order
    QVector<bool> keyDesc;
    QVector<bool> keyText;
    quint64 loadedStamp = 0;
    qint64 loadedVersion = 0;

    std::shared_ptr<RowStore> store;
    int cur = -1;
    bool onDeleted = false;
    bool noMatch = false;

    int editMode = dbEditNone;
    QVector<QVariant> buf;  // values in their stored form
    QVector<QVariant> original;  // the row as Edit read it, to tell another user's change
    QVector<char> dirty;
    qint64 lastModified = -1;

    QString lastCriteria;
    std::shared_ptr<criteria::Expression> compiled;

    Database::Impl& dbi() { return db->impl(); }
    backend::Connection& cn() { return db->impl().c(); }
    int size() const { return int(store->order.size()); }
    const Cell* currentRow() const { return store->row(store->order[size_t(cur)]); }

    void checkOpen() const
    {
        if (closed)
            throw Error(3420, QStringLiteral("Le recordset « %1 » a été fermé.").arg(source));
    }
    void checkRow() const
    {
        checkOpen();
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

    QString orderClause()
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
        QStringList parts;
        if (idx) {
            for (int k = 0; k < idx->Fields.size(); ++k) {
                const int c = findColumn(QString(), idx->Fields[k]);
                if (c < 0)
                    continue;
                const bool desc = k < idx->Descending.size() && idx->Descending[k];
                const bool text = cols[c].def.Type == dbText || cols[c].def.Type == dbMemo;
                keyCols << c;
                keyDesc << desc;
                keyText << text;
                parts << quoteIdent(cols[c].def.Name) +
                             (text ? QStringLiteral(" COLLATE ") + QLatin1String(backend::kTextCollation) : QString()) +
                             (desc ? QStringLiteral(" DESC") : QString());
            }
        }
        parts << QStringLiteral("rowid");
        return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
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
        buildNames();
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

    void settleExpressionTypes()
    {
        for (ColumnInfo& c : cols) {
            if (c.def.Type != 0)
                continue;
            int type = dbText;
            for (std::uint32_t r = 0; r < store->rows(); ++r) {
                const Cell& cell = store->row(r)[c.store];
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

    // Reads the rows; `describe` also settles the columns and what is written through.
    void load(bool describe)
    {
        auto& d = dbi();
        auto& c = cn();
        struct Release {
            backend::Connection& c;
            ~Release() { c.releaseAttachments(); }
        } release{c};
        QString text;
        bool injected = false;
        bool cachedStmt = true;
        if (tableType) {
            if (describe)
                describeTable();
            text = QStringLiteral("SELECT rowid AS kx_rowid, * FROM main.%1").arg(quoteIdent(baseTable)) + orderClause();
            injected = true;
        } else {
            const jetsql::Translation tr = d.translate(sql, true);
            if (tr.kind != jetsql::Translation::Select)
                throw Error(3219, QStringLiteral("« %1 » n'est pas une requête de sélection.").arg(sql));
            text = tr.sql;
            injected = tr.rowidInjected;
            cachedStmt = tr.files.isEmpty();
            if (describe) {
                updatable = false;
                if (tr.updatable && injected) {
                    const QString real = d.realTableName(QStringLiteral("main"), tr.firstTable);
                    if (!real.isEmpty()) {
                        baseTable = real;
                        baseMeta = d.tableMeta(QStringLiteral("main"), real);
                        updatable = true;
                    }
                }
            }
        }
        sqlite3_stmt* st = cachedStmt ? c.cached(text, sql.isEmpty() ? source : sql) : c.prepare(text, sql);
        StmtGuard g{st, !cachedStmt};
        backend::Connection::bindAll(st, params);
        if (describe && !tableType)
            describeQuery(st, injected);
        const int n = sqlite3_column_count(st);
        if (!describe && n != columnCount) {
            // The table changed shape since the recordset was opened (a field added by the
            // structure update): the columns are read again.
            if (tableType) {
                baseMeta = d.tableMeta(QStringLiteral("main"), baseTable);
                describeTable();
            } else {
                if (updatable)
                    baseMeta = d.tableMeta(QStringLiteral("main"), baseTable);
                describeQuery(st, injected);
            }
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
            settleExpressionTypes();
        if (tableType) {
            loadedStamp = d.stampOf(baseTable);
            loadedVersion = c.dataVersion();
        }
        cur = size() > 0 ? 0 : -1;
        onDeleted = false;
        lastModified = -1;
    }

    // A table-type recordset sees what others wrote since it read its rows, as a table does.
    void refreshIfStale()
    {
        auto& c = cn();
        if (dbi().stampOf(baseTable) == loadedStamp && c.dataVersion() == loadedVersion)
            return;
        qint64 rowid = 0;
        const bool had = !onDeleted && cur >= 0 && cur < size();
        if (had)
            rowid = currentRow()[0].i;
        const qint64 modifiedRowid = lastModified >= 0 ? store->row(std::uint32_t(lastModified))[0].i : 0;
        const bool hadModified = lastModified >= 0;
        const bool wasEof = cur >= size();
        load(false);
        if (had)
            cur = -1;
        for (int p = 0; p < size(); ++p) {
            const std::uint32_t r = store->order[size_t(p)];
            const qint64 id = store->row(r)[0].i;
            if (had && id == rowid)
                cur = p;
            if (hadModified && id == modifiedRowid)
                lastModified = r;
        }
        if (!had)
            cur = wasEof ? size() : -1;
    }

    // Compares the row at position p with the key cells (only the first keys.size() fields).
    int compareKey(int p, const std::vector<Cell>& keys) const
    {
        const Cell* row = store->row(store->order[size_t(p)]);
        for (size_t k = 0; k < keys.size(); ++k) {
            int c = backend::compareCells(row[cols[keyCols[int(k)]].store], keys[k], keyText[int(k)]);
            if (keyDesc[int(k)])
                c = -c;
            if (c != 0)
                return c;
        }
        return 0;
    }
    int lowerBound(const std::vector<Cell>& keys) const
    {
        int lo = 0, hi = size();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (compareKey(mid, keys) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
    int upperBound(const std::vector<Cell>& keys) const
    {
        int lo = 0, hi = size();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (compareKey(mid, keys) <= 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    // Key cells of a stored row, for placing it in index order (they point into the store).
    int sortedPosition(std::uint32_t r) const
    {
        std::vector<Cell> keys;
        const Cell* row = store->row(r);
        for (int k : keyCols)
            keys.push_back(row[cols[k].store]);
        return upperBound(keys);
    }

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
        writesPrepared = true;
    }

    // Copies a base-table row (rowid first, then the table's columns) into the store.
    void fillRow(sqlite3_stmt* st, std::uint32_t r, bool fresh)
    {
        store->changed();
        Cell* row = store->row(r);
        if (hasRowid) {
            row[0].kind = Cell::Integer;
            row[0].len = 0;
            row[0].i = sqlite3_column_int64(st, 0);
        }
        for (const ColumnInfo& ci : std::as_const(cols)) {
            if (ci.base >= 0)
                backend::readCell(st, ci.base + 1, row[ci.store], store->arena);
            else if (fresh)
                row[ci.store] = Cell::null();
        }
    }

    // Reads a base-table row back into the store. False when the row is gone.
    bool refetch(qint64 rowid, std::uint32_t r, bool fresh)
    {
        prepareWrites();
        auto& c = cn();
        sqlite3_stmt* st = c.cached(refetchSql, writeContext);
        StmtGuard g{st, false};
        sqlite3_bind_int64(st, 1, rowid);
        if (!c.step(st, writeContext))
            return false;
        fillRow(st, r, fresh);
        return true;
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
        if (tableType)
            loadedStamp = d.stampOf(baseTable);
        store->changed();
    }

    void find(const QString& crit, int direction, int start)
    {
        checkOpen();
        cancelEdit();
        if (!compiled || crit != lastCriteria) {
            compiled = criteria::Expression::compile(crit, [this](const QString& t, const QString& n) {
                const int i = findColumn(t, n);
                return i < 0 ? -1 : cols[i].store;
            });
            lastCriteria = crit;
        }
        if (start < 0 || start >= size()) {
            noMatch = true;
            return;
        }
        for (const auto& e : compiled->equalities()) {
            const std::vector<int>* cand = store->candidates(e);
            if (!cand)
                continue;
            if (direction > 0) {
                for (auto it = std::lower_bound(cand->begin(), cand->end(), start); it != cand->end(); ++it)
                    if (compiled->matches(store->row(store->order[size_t(*it)]))) {
                        cur = *it;
                        onDeleted = false;
                        noMatch = false;
                        return;
                    }
            } else {
                auto it = std::upper_bound(cand->begin(), cand->end(), start);
                while (it != cand->begin()) {
                    --it;
                    if (compiled->matches(store->row(store->order[size_t(*it)]))) {
                        cur = *it;
                        onDeleted = false;
                        noMatch = false;
                        return;
                    }
                }
            }
            noMatch = true;
            return;
        }
        for (int p = start; p >= 0 && p < size(); p += direction) {
            if (compiled->matches(store->row(store->order[size_t(p)]))) {
                cur = p;
                onDeleted = false;
                noMatch = false;
                return;
            }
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
    d_->cur = -1;
}

void Recordset::MoveFirst()
{
    d_->checkOpen();
    d_->cancelEdit();
    if (d_->size() == 0)
        throw Error(3021, QStringLiteral("Aucun enregistrement dans « %1 ».").arg(d_->source));
    d_->cur = 0;
    d_->onDeleted = false;
}

void Recordset::MoveLast()
{
    d_->checkOpen();
    d_->cancelEdit();
    if (d_->size() == 0)
        throw Error(3021, QStringLiteral("Aucun enregistrement dans « %1 ».").arg(d_->source));
    d_->cur = d_->size() - 1;
    d_->onDeleted = false;
}

void Recordset::MoveNext()
{
    d_->checkOpen();
    d_->cancelEdit();
    if (d_->onDeleted) {
        // The row that followed the deleted one now sits at the same position.
        d_->onDeleted = false;
        d_->cur = std::min(d_->cur, d_->size());
        return;
    }
    if (d_->cur >= d_->size() || d_->size() == 0)
        throw Error(3021, QStringLiteral("Aucun enregistrement en cours dans « %1 » (fin atteinte).").arg(d_->source));
    ++d_->cur;
}

void Recordset::MovePrevious()
{
    d_->checkOpen();
    d_->cancelEdit();
    if (d_->onDeleted) {
        d_->onDeleted = false;
        d_->cur = std::max(-1, d_->cur - 1);
        return;
    }
    if (d_->cur < 0 || d_->size() == 0)
        throw Error(3021, QStringLiteral("Aucun enregistrement en cours dans « %1 » (début atteint).").arg(d_->source));
    --d_->cur;
}

void Recordset::Move(int rows)
{
    d_->checkOpen();
    if (rows == 0) {
        d_->checkRow();
        d_->cancelEdit();
        return;
    }
    d_->cancelEdit();
    const int start = d_->onDeleted && rows > 0 ? d_->cur - 1 : d_->cur;
    d_->onDeleted = false;
    const long target = long(start) + rows;
    d_->cur = target < 0 ? -1 : (target >= d_->size() ? d_->size() : int(target));
}

bool Recordset::Eof() const
{
    if (d_->size() == 0)
        return true;
    return !d_->onDeleted && d_->cur >= d_->size();
}

bool Recordset::Bof() const
{
    if (d_->size() == 0)
        return true;
    return !d_->onDeleted && d_->cur < 0;
}

int Recordset::RecordCount() const { return d_->closed ? 0 : d_->size(); }

int Recordset::AbsolutePosition() const
{
    if (d_->onDeleted || d_->cur < 0 || d_->cur >= d_->size())
        return -1;
    return d_->cur;
}

void Recordset::setAbsolutePosition(int pos)
{
    d_->checkOpen();
    if (pos < 0 || pos >= d_->size())
        throw Error(3001, QStringLiteral("Position %1 hors de « %2 » (%3 enregistrements).").arg(QString::number(pos), d_->source, QString::number(d_->size())));
    d_->cancelEdit();
    d_->cur = pos;
    d_->onDeleted = false;
}

namespace {
Bookmark makeBookmark(std::uint32_t serial, std::uint32_t row)
{
    const std::uint32_t parts[2] = {serial, row};
    return Bookmark(reinterpret_cast<const char*>(parts), sizeof parts);
}
}  // namespace

Bookmark Recordset::getBookmark() const
{
    d_->checkRow();
    return makeBookmark(d_->store->serial, d_->store->order[size_t(d_->cur)]);
}

void Recordset::setBookmark(const Bookmark& b)
{
    d_->checkOpen();
    std::uint32_t parts[2] = {0, 0};
    if (b.size() != sizeof parts)
        throw Error(3159, QStringLiteral("Signet non valide pour « %1 ».").arg(d_->source));
    std::memcpy(parts, b.constData(), sizeof parts);
    if (parts[0] != d_->store->serial || parts[1] >= d_->store->rows())
        throw Error(3159, QStringLiteral("Signet non valide pour « %1 » (liste relue depuis).").arg(d_->source));
    const int pos = d_->store->positionOf(parts[1]);
    if (pos < 0)
        throw Error(3167, QStringLiteral("L'enregistrement de ce signet a été supprimé de « %1 ».").arg(d_->source));
    d_->cancelEdit();
    d_->cur = pos;
    d_->onDeleted = false;
}

Bookmark Recordset::LastModified() const
{
    d_->checkOpen();
    if (d_->lastModified < 0)
        throw Error(3021, QStringLiteral("Aucun enregistrement modifié dans « %1 ».").arg(d_->source));
    return makeBookmark(d_->store->serial, std::uint32_t(d_->lastModified));
}

RecordsetPtr Recordset::Clone() const
{
    d_->checkOpen();
    RecordsetPtr c(new Recordset());
    *c->d_ = *d_;
    c->d_->cancelEdit();
    c->d_->cur = -1;
    c->d_->onDeleted = false;
    c->d_->noMatch = false;
    c->d_->lastModified = -1;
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
    d_->checkOpen();
    if (!d_->tableType)
        throw Error(3251, QStringLiteral("« %1 » n'est pas une table : pas d'index.").arg(d_->source));
    const db::Index* idx = d_->baseMeta.index(indexName);
    if (!idx)
        throw Error(3800, QStringLiteral("'%1' n'est pas un index de la table '%2'.").arg(indexName, d_->baseTable));
    d_->cancelEdit();
    d_->indexName = idx->Name;
    d_->load(false);
}

QString Recordset::Index() const { return d_->indexName; }

void Recordset::Seek(const QString& op, const QVariantList& keys)
{
    auto& r = *d_;
    r.checkOpen();
    if (!r.tableType)
        throw Error(3251, QStringLiteral("Seek ne s'emploie que sur une table ; « %1 » n'en est pas une.").arg(r.source));
    r.cancelEdit();
    r.refreshIfStale();
    if (r.keyCols.isEmpty())
        throw Error(3019, QStringLiteral("Aucun index choisi pour chercher dans la table '%1'.").arg(r.baseTable));
    if (keys.isEmpty() || keys.size() > r.keyCols.size())
        throw Error(3001, QStringLiteral("Seek sur la table '%1' : %2 valeur(s) de clé pour un index de %3 champ(s).")
                              .arg(r.baseTable)
                              .arg(keys.size())
                              .arg(r.keyCols.size()));
    const QString o = op.trimmed();
    std::vector<Cell> cells(size_t(keys.size()), Cell::null());
    backend::Arena arena;
    for (int k = 0; k < keys.size(); ++k) {
        const Field& f = r.cols[r.keyCols[k]].def;
        if (!backend::variantToCell(keys[k], f.Type, cells[size_t(k)], arena))
            throw Error(3464, QStringLiteral("La valeur '%1' ne convient pas au champ '%2' de l'index de la table '%3'.")
                                  .arg(keys[k].toString(), f.Name, r.baseTable));
    }
    int pos = -1;
    if (o == QLatin1String("=")) {
        const int lb = r.lowerBound(cells);
        if (lb < r.size() && r.compareKey(lb, cells) == 0)
            pos = lb;
    } else if (o == QLatin1String(">=")) {
        const int lb = r.lowerBound(cells);
        pos = lb < r.size() ? lb : -1;
    } else if (o == QLatin1String(">")) {
        const int ub = r.upperBound(cells);
        pos = ub < r.size() ? ub : -1;
    } else if (o == QLatin1String("<=")) {
        pos = r.upperBound(cells) - 1;
    } else if (o == QLatin1String("<")) {
        pos = r.lowerBound(cells) - 1;
    } else {
        throw Error(3001, QStringLiteral("Comparaison '%1' inconnue pour Seek (=, >=, >, <=, <).").arg(op));
    }
    r.noMatch = pos < 0;
    if (!r.noMatch) {
        r.cur = pos;
        r.onDeleted = false;
    }
}

void Recordset::FindFirst(const QString& criteria) { d_->find(criteria, 1, 0); }
void Recordset::FindLast(const QString& criteria) { d_->find(criteria, -1, d_->size() - 1); }

void Recordset::FindNext(const QString& criteria)
{
    const int start = d_->onDeleted ? d_->cur : (d_->cur < 0 ? 0 : d_->cur + 1);
    d_->find(criteria, 1, start);
}

void Recordset::FindPrevious(const QString& criteria)
{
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
    const std::uint32_t row = r.store->order[size_t(r.cur)];
    const qint64 rowid = r.store->row(row)[0].i;
    if (!r.refetch(rowid, row, false))
        throw Error(3167, QStringLiteral("L'enregistrement a été supprimé par un autre utilisateur (table '%1').").arg(r.baseTable));
    r.editMode = dbEditInProgress;
    r.buf.resize(r.cols.size());
    r.dirty.fill(0, r.cols.size());
    const Cell* cells = r.store->row(row);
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
        const std::uint32_t row = r.store->addRow();
        {
            StmtGuard g{st, false};
            for (int k = 0; k < written.size(); ++k)
                backend::Connection::bind(st, k + 1, r.buf[written[k]]);
            // On failure the new slot stays out of every order: no recordset shows it.
            while (c.step(st, r.writeContext)) {
            }
        }
        // The row as written (counter, defaults), read back by its row id.
        r.refetch(c.lastInsertRowid(), row, true);
        const int oldSize = r.size();
        int pos = oldSize;
        if (r.tableType && !r.keyCols.isEmpty())
            pos = r.sortedPosition(row);
        r.store->order.insert(r.store->order.begin() + pos, row);
        if (r.cur >= pos || r.cur >= oldSize)
            ++r.cur;
        r.lastModified = row;
    } else {
        const std::uint32_t row = r.store->order[size_t(r.cur)];
        const qint64 rowid = r.store->row(row)[0].i;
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
            if (!r.refetch(rowid, row, false))
                throw Error(3167, QStringLiteral("L'enregistrement a été supprimé par un autre utilisateur (table '%1').").arg(table));
            if (!changed) {
                r.cancelEdit();
                throw Error(3197, QStringLiteral("Un autre utilisateur a modifié cet enregistrement de la table '%1' depuis le "
                                                 "début de votre modification ; elle n'a pas été enregistrée.")
                                      .arg(table));
            }
            bool keyChanged = false;
            for (int k : std::as_const(r.keyCols))
                keyChanged = keyChanged || r.dirty[k];
            if (r.tableType && keyChanged) {
                r.store->order.erase(r.store->order.begin() + r.cur);
                const int pos = r.sortedPosition(row);
                r.store->order.insert(r.store->order.begin() + pos, row);
                r.cur = pos;
            }
        }
        r.lastModified = row;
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
    const std::uint32_t row = r.store->order[size_t(r.cur)];
    const qint64 rowid = r.store->row(row)[0].i;
    sqlite3_stmt* st = c.cached(QStringLiteral("DELETE FROM main.%1 WHERE rowid = ?").arg(quoteIdent(r.baseTable)));
    {
        StmtGuard g{st, false};
        sqlite3_bind_int64(st, 1, rowid);
        c.step(st, QStringLiteral("suppression dans la table '%1'").arg(r.baseTable));
    }
    r.store->order.erase(r.store->order.begin() + r.cur);
    r.onDeleted = true;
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
    // The common case first: reading a column of the current row in a scan.
    if (r.editMode == dbEditNone && !r.onDeleted && !r.closed && r.cur >= 0 && r.cur < r.size() && i >= 0 &&
        i < r.cols.size()) {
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
