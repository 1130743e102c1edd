// What every recordset does alike, whatever holds its rows: opening (choosing the kind), the
// columns and their names, the edit buffer and the writes, and the program's calls, each handed to
// the kind (recordset_kind.h) for what depends on the rows. No statement stays open between calls,
// so no read lock stays on the file (another workstation can always write). Values read from the
// file are read again once the file changed: at once for a change made by this program (any of its
// connections), and within a few hundredths of a second for one made by another program. Writes go
// to the file at once, by row id.
//
// Several workstations on one file: a recordset remembers the current row as it gave it to the
// program (a print of its fields, taken at the first value read after a move, and again after
// each write of its own). Edit refuses with 3197 a row the file now holds otherwise, unless the
// change was this connection's own (another recordset of the program, a statement), and the row
// shown becomes the file's, so that a new Edit goes ahead over what the program now shows. Update
// writes only if the row still holds, field by field, what Edit read. A row gone gives 3167.
#include "platform/db/db.h"

#include "platform/db/recordset_kind.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <cstring>
#include <string_view>

namespace db {

using backend::quoteIdent;

namespace rs {

// Parameter numbers start at 1, as SQLite counts them. SQLITE_TRANSIENT makes SQLite copy the text
// or bytes during the call, so the cell's memory may be reused before the statement is stepped. A
// kind not listed is bound as NULL.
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

// Makes a statement fit to stand between parentheses, where a final semicolon would be a syntax
// error. Trimming after each cut also takes semicolons set apart by blanks: "SELECT 1 ; ;" gives
// "SELECT 1".
QString asSubquery(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

// The length is tested before the expression runs, which spares most other texts the cost. Only
// the form counts: "2024-03-05" and "2024-03-05T08:30:00" pass, and so would "2024-99-99".
bool looksLikeStoredDate(const char* s, int n)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}(T\\d{2}:\\d{2}:\\d{2})?$"));
    return (n == 10 || n == 19) && re.match(QString::fromUtf8(s, n)).hasMatch();
}

// Eight bytes: the serial of the list, then the row's number in it, both in the machine's own byte
// order. A row number means nothing without its serial, which bookmarkedRow compares.
Bookmark makeBookmark(std::uint32_t serial, std::uint32_t row)
{
    const std::uint32_t parts[2] = {serial, row};
    return Bookmark(reinterpret_cast<const char*>(parts), sizeof parts);
}

// Twelve bytes, four for the serial and eight for the row id. The length differs from
// makeBookmark's eight, so each reader refuses the other's form. memcpy is used because the row id
// starts at byte 4, which need not suit a 64-bit access.
Bookmark makeTableBookmark(std::uint32_t serial, qint64 rowid)
{
    char bytes[sizeof(std::uint32_t) + sizeof(qint64)];
    std::memcpy(bytes, &serial, sizeof serial);
    std::memcpy(bytes + sizeof serial, &rowid, sizeof rowid);
    return Bookmark(bytes, sizeof bytes);
}

// Checks the length only. On false, serial and row keep what the caller had put in them; whether
// the serial is still the right one is for the caller to test.
bool readBookmark(const Bookmark& b, std::uint32_t& serial, std::uint32_t& row)
{
    std::uint32_t parts[2] = {0, 0};
    if (b.size() != sizeof parts)
        return false;
    std::memcpy(parts, b.constData(), sizeof parts);
    serial = parts[0];
    row = parts[1];
    return true;
}

bool readTableBookmark(const Bookmark& b, std::uint32_t& serial, qint64& rowid)
{
    if (b.size() != int(sizeof serial + sizeof rowid))
        return false;
    std::memcpy(&serial, b.constData(), sizeof serial);
    std::memcpy(&rowid, b.constData() + sizeof serial, sizeof rowid);
    return true;
}

// Gives the positions in `order`, rising, of the rows whose column equals the value. Null means
// "no index, read the rows"; a pointer to an empty list means that no row matches. The two must
// not be confused. The lists belong to the store and describe `order` as it was when the index was
// built.
const std::vector<int>* RowStore::candidates(const criteria::Expression::Equality& e)
{
    static const std::vector<int> none;
    // One column can have two indexes, one for numbers and one for text: column 3 uses key 6 for
    // numbers and key 7 for text.
    const int key = 2 * e.column + (e.text ? 1 : 0);
    auto it = eq.find(key);
    if (it == eq.end()) {
        if (findUses[key]++ < 1)
            return nullptr;  // one find reads the rows; the second builds the index
        EqIndex idx;
        // The first value of an unsuited kind stops the build. The index is still kept, marked
        // unusable, so that later finds on this key get null at once instead of trying the build
        // again.
        for (size_t p = 0; p < order.size() && idx.usable; ++p) {
            const Cell& c = row(order[p])[e.column];
            // A Null equals nothing, so its row goes in no list, and it does not make the index
            // unusable either.
            if (c.kind == Cell::Null)
                continue;
            if (e.text) {
                if (c.kind != Cell::Text)
                    idx.usable = false;
                else
                    idx.texts[backend::textKey(c.p, int(c.len))].push_back(int(p));
            } else {
                // Whole numbers and reals share one map, so 5 and 5.0 fall under the same key.
                // Adding 0.0 turns -0.0 into 0.0. Whole numbers beyond 2^53 may round to one
                // double, so a list can then hold rows whose exact values differ.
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
        // The value is looked up as it stands, while the rows were filed under textKey: it matches
        // only if it is already in that form.
        auto f = idx.texts.find(e.value);
        return f == idx.texts.end() ? &none : &f->second;
    }
    auto f = idx.numbers.find(e.number + 0.0);
    return f == idx.numbers.end() ? &none : &f->second;
}

}  // namespace rs

// --- positions over rows held in order -------------------------------------------------------

void OrderedKind::toAbsolute(int pos, int size)
{
    // Valid positions run from 0 to size - 1; an empty set refuses them all. The test comes before
    // cancelEdit, so a refused position leaves the pending edit and the current row as they were.
    if (pos < 0 || pos >= size)
        throw Error(3001, QStringLiteral("Position %1 hors de « %2 » (%3 enregistrements).")
                              .arg(QString::number(pos), r->source, QString::number(size)));
    r->cancelEdit();
    at(pos);
}

// Turns a bookmark into a row number of the list, not a position in its order: the caller finds
// the position and hands it to toBookmarked.
std::uint32_t OrderedKind::bookmarkedRow(const Bookmark& b, std::uint32_t serial, size_t rows) const
{
    std::uint32_t taken = 0, row = 0;
    if (!rs::readBookmark(b, taken, row))
        throw Error(3159, QStringLiteral("Signet non valide pour « %1 ».").arg(r->source));
    // Row numbers hold for one reading of the list. A bookmark taken on row 5 under serial 7 is
    // refused once the serial is 8, since row 5 may now be another record.
    if (taken != serial || row >= rows)
        throw Error(3159, QStringLiteral("Signet non valide pour « %1 » (liste relue depuis).").arg(r->source));
    return row;
}

void OrderedKind::toBookmarked(int pos)
{
    // A negative position is how the caller says that the bookmarked row is no longer in the
    // order. As in toAbsolute, the refusal comes before the edit is dropped.
    if (pos < 0)
        throw Error(3167, QStringLiteral("L'enregistrement de ce signet a été supprimé de « %1 ».").arg(r->source));
    r->cancelEdit();
    at(pos);
}

// Does not return. Standing on a deleted row (3167) is told apart from having no row at all
// (3021), so the program can react differently.
void OrderedKind::noCurrentRow() const
{
    if (onDeleted)
        throw Error(3167, QStringLiteral("L'enregistrement en cours de « %1 » a été supprimé.").arg(r->source));
    throw Error(3021, QStringLiteral("Aucun enregistrement en cours dans « %1 ».").arg(r->source));
}

void OrderedKind::noRows() const { throw Error(3021, QStringLiteral("Aucun enregistrement dans « %1 ».").arg(r->source)); }

void OrderedKind::pastTheEnd(bool forward) const
{
    throw Error(3021, forward ? QStringLiteral("Aucun enregistrement en cours dans « %1 » (fin atteinte).").arg(r->source)
                              : QStringLiteral("Aucun enregistrement en cours dans « %1 » (début atteint).").arg(r->source));
}

using rs::ColumnInfo;
using rs::RowStore;
using rs::StmtGuard;

// --- columns ---------------------------------------------------------------------------------

int Recordset::Impl::findColumn(const QString& table, const QString& name) const
{
    // Three tries when a table is given: the column of that name from that table, then a column
    // whose whole name is "table.name", then the name alone. An unknown table therefore does not
    // stop a known name from being found.
    if (!table.isEmpty()) {
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].def.Name.compare(name, Qt::CaseInsensitive) == 0 &&
                cols[i].table.compare(table, Qt::CaseInsensitive) == 0)
                return i;
        // The call with an empty table skips this whole block, so it goes one level deep and no
        // further.
        const int whole = findColumn(QString(), table + QLatin1Char('.') + name);
        if (whole >= 0)
            return whole;
    }
    // The exact spelling goes first, so two columns that differ only by case, "Nom" and "NOM", can
    // both be reached. Other spellings get the first of them.
    auto it = byName.constFind(name);
    if (it != byName.constEnd())
        return *it;
    auto lt = byLowerName.constFind(name.toLower());
    if (lt != byLowerName.constEnd())
        return *lt;
    return -1;
}

int Recordset::Impl::column(const QString& name) const
{
    checkOpen();
    // The whole name is tried before it is split, so a column really named "a.b" wins over column
    // b of table a. The split is at the first dot, and a name that starts with a dot is not split.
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

void Recordset::Impl::buildNames()
{
    byName.clear();
    byLowerName.clear();
    for (int i = 0; i < cols.size(); ++i) {
        // The first column of a name keeps it. In a join with two columns "Id", "Id" alone gives
        // the first one, and the second is reached through its table's name.
        if (!byName.contains(cols[i].def.Name))
            byName.insert(cols[i].def.Name, i);
        const QString lower = cols[i].def.Name.toLower();
        if (!byLowerName.contains(lower))
            byLowerName.insert(lower, i);
    }
}

void Recordset::Impl::describeTable()
{
    // The defaults, flags and statement texts of prepareWrites are laid out by column number, so
    // new columns make them stale.
    writesPrepared = false;
    cols.clear();
    for (int i = 0; i < baseMeta.Fields().size(); ++i) {
        ColumnInfo c;
        c.def = baseMeta.Fields()[i];
        // Cell 0 of a row holds the row id, so the fields start at cell 1: a table of three fields
        // fills cells 1 to 3, and columnCount is 4.
        c.store = i + 1;
        c.base = i;
        c.table = baseTable;
        cols.push_back(c);
    }
    hasRowid = true;
    columnCount = int(cols.size()) + 1;
    buildNames();
}

// Reads `updatable`, baseTable and baseMeta to decide which columns can be written, so load
// settles these before the kind loads. With `injected`, statement column 0 is the added row id: it
// gets no entry in cols, but the other columns keep their statement number as cell number.
void Recordset::Impl::describeQuery(sqlite3_stmt* st, bool injected)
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
        // SQLite gives these names only for a column taken directly from a table; for an
        // expression they are null, and the column keeps no base field.
        if (dbn && tbl && org) {
            const QString table = QString::fromUtf8(tbl);
            const QString origin = QString::fromUtf8(org);
            const TableDef& meta = d.tableMeta(QString::fromUtf8(dbn), table);
            ci.table = meta.Name();
            if (meta.hasField(origin)) {
                ci.def = meta.field(origin);
                known = true;
            }
            // Only columns of the base table in the main file get a `base`. The others keep a
            // negative one, and setValue refuses to write them.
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
        // The name shown is the statement's, set after the table's definition was copied. With
        // SELECT Nom AS N the program sees N, while the writes still find Nom through `base`.
        ci.def.Name = name;
        cols.push_back(ci);
    }
    buildNames();
}

// Type 0 marks a column still waiting for a value to tell its type. settleExpressionTypes leaves
// none, since it falls back on text.
bool Recordset::Impl::unsettledTypes() const
{
    for (const ColumnInfo& c : cols)
        if (c.def.Type == 0)
            return true;
    return false;
}

// Expression columns take their type from the first value that is not Null.
void Recordset::Impl::settleExpressionTypes(const RowStore& rows)
{
    for (ColumnInfo& c : cols) {
        if (c.def.Type != 0)
            continue;
        // The type kept when there are no rows, or when each value of the column is Null.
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
                type = rs::looksLikeStoredDate(cell.p, int(cell.len)) ? dbDate : dbText;
            break;
        }
        c.def.Type = type;
        c.def.Size = type == dbText ? 255 : (type == dbLong ? 4 : 8);
    }
}

// --- opening ---------------------------------------------------------------------------------

// Opens (`describe`: settles the kind and the columns) or reads again (Requery).
void Recordset::Impl::load(bool describe)
{
    // A table cursor is made once and kept: Requery makes the same object load again. It needs no
    // statement, so no plan is asked for.
    if (tableType) {
        if (!kind)
            kind = makeTableCursor(*this);
        kind->load(describe);
        return;
    }
    auto& d = dbi();
    const OpenPlan plan = openPlan();
    const jetsql::Translation& tr = plan.tr;
    if (tr.kind != jetsql::Translation::Select)
        throw Error(3219, QStringLiteral("« %1 » n'est pas une requête de sélection.").arg(sql));
    if (describe) {
        // Writing is allowed only when the translation says so, carries the row id, and its first
        // table is found in the main file. The row id is what the writes use to name the row.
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
        if (plan.keysetText && type == dbOpenDynaset && updatable && params.isEmpty())
            kind = makeKeysetRows(*this, plan.keyset);
        else
            kind = makeMemoryRows(*this);
    }
    // With `describe` false the kind is the one already there, so a recordset that moved to memory
    // stays in memory after a Requery.
    kind->load(describe);
}

// Changes the way the rows are held while the recordset stays open. `keep` is the position to
// stand on afterwards, or a negative number for none.
void Recordset::Impl::giveWayToMemory(int keep)
{
    // The old kind is held in `retired`, not destroyed, so a call still running inside it keeps a
    // live object.
    retired = std::move(kind);
    kind = makeMemoryRows(*this);
    // False, because the columns are already described: the program keeps the same fields, numbers
    // and types.
    kind->load(false);
    // The new reading may hold fewer rows than before. A position past its end is dropped instead
    // of being asked for, since asking could throw.
    if (keep >= 0 && keep < kind->recordCount())
        kind->setAbsolutePosition(keep);
}

// The statement's translation, and whether and how it makes a keyset.
OpenPlan Recordset::Impl::openPlan()
{
    auto& d = dbi();
    // Plans are kept by the exact text of the statement, so recordsets opened again and again on
    // one query skip the translation. Two texts that differ by a single blank are two plans.
    auto it = d.openPlans.constFind(sql);
    if (it != d.openPlans.constEnd())
        return *it;
    OpenPlan p;
    p.tr = d.translate(sql, true);
    // A statement that brings in other files is translated at each opening: it is neither
    // remembered nor made a keyset.
    if (!p.tr.files.isEmpty())
        return p;
    p.keysetText = keysetText(p);
    // Keeps the store of plans bounded for programs that build their statements with values in the
    // text. Once it holds more than 200 it is emptied whole, and later openings fill it again.
    if (d.openPlans.size() > 200)
        d.openPlans.clear();
    d.openPlans.insert(sql, p);
    return p;
}

bool Recordset::Impl::keysetText(OpenPlan& p)
{
    const jetsql::Translation& tr = p.tr;
    if (tr.kind != jetsql::Translation::Select || !tr.updatable || !tr.rowidInjected)
        return false;
    const jetsql::StatementParts parts = jetsql::splitStatement(sql);
    // Each of these words rules out a keyset: a parameter would need a value in statements that
    // bind only row ids and limits, and the others make the result depend on more than one table
    // row at a time.
    for (const jetsql::Token& t : jetsql::tokenize(sql))
        if (t.kind == jetsql::Token::Param || t.is("TOP") || t.is("DISTINCT") || t.is("UNION") || t.is("GROUP") ||
            t.is("HAVING"))
            return false;
    // The select part is translated by itself, since values are later read from it by row id. It
    // must carry kx_rowid too, or that filter would have no column to test.
    jetsql::Translation values;
    try {
        values = dbi().translate(parts.select, true);
    } catch (const Error&) {
        // Not an error for the program: without a keyset the rows are simply held in memory.
        return false;
    }
    if (values.kind != jetsql::Translation::Select || !values.rowidInjected || !values.files.isEmpty())
        return false;
    // Each refusal comes above this line, so p.keyset is either filled whole or not touched.
    KeysetStatements& ks = p.keyset;
    for (const jetsql::Token& t : jetsql::tokenize(parts.select))
        ks.joined = ks.joined || t.is("JOIN");
    // Every read of the keyset (its ids alone, or ids and values a window at a time) must give
    // the rows in one order, whatever plan the store picks for each (reading the ids alone it may
    // walk another index): the order is made total with the row id, last. Rows equal on the
    // statement's own order come in the order they were written, whichever way that order runs.
    QString ordered = rs::asSubquery(tr.sql);
    if (parts.hasOrder) {
        // Added to the end of the text, which works because ORDER BY comes last and asSubquery has
        // taken the semicolon off: "ORDER BY Nom" becomes "ORDER BY Nom, kx_rowid".
        ordered += QStringLiteral(", kx_rowid");
    } else {
        ordered += QStringLiteral(" ORDER BY kx_rowid");
    }
    ks.keysSql = QStringLiteral("SELECT kx_rowid FROM (%1)").arg(ordered);
    ks.describeSql = rs::asSubquery(values.sql);
    // The number of marks is fixed at kWindow, so one statement text serves each window of rows.
    QStringList marks;
    for (int k = 0; k < rs::kWindow; ++k)
        marks << QStringLiteral("?");
    ks.valuesSql = QStringLiteral("SELECT * FROM (%1) WHERE kx_rowid IN (%2)").arg(ks.describeSql, marks.join(QLatin1Char(',')));
    ks.orderedSql = QStringLiteral("SELECT * FROM (%1) LIMIT ? OFFSET ?").arg(ordered);
    // True when the rows simply come by rising row id. nextSql continues correctly only in that
    // order: after row id 120 it takes the next ids above 120, without walking over the rows
    // already passed as an OFFSET does.
    ks.rowidOrder = !parts.hasWhere && !parts.hasOrder && !ks.joined;
    ks.nextSql = QStringLiteral("SELECT * FROM (%1) WHERE kx_rowid > ? LIMIT ?").arg(ordered);
    return true;
}

// --- writing ---------------------------------------------------------------------------------

void Recordset::Impl::prepareWrites()
{
    // The work is done once for each description of the columns, so callers such as refetchInto
    // can ask for it each time at the cost of one test.
    if (writesPrepared)
        return;
    tableKey = baseTable.toLower();
    // The row id comes first and the fields follow in table order; fillRow counts on this layout.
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
        // These two defaults depend on the moment. They are only marked here and worked out at
        // each AddNew; storing a value now would give each later record the same time.
        const QString dv = f.DefaultValue.toString().trimmed().toUpper();
        if (dv == QLatin1String("DATE()") || dv == QLatin1String("NOW()")) {
            computedDefault[i] = 1;
            continue;
        }
        // A default that cannot be turned into a stored value is left empty, so it does not
        // prevent adding. If the field is required and the program does not fill it, Update
        // refuses with 3314.
        try {
            defaults[i] = backend::toStorage(defaultFor(f), f, baseTable);
        } catch (const Error&) {
        }
    }
    insertSql.clear();
    updateSql.clear();
    writesPrepared = true;
}

// Copies a base-table row (rowid first, then the table's columns) into row cells.
void Recordset::Impl::fillRow(sqlite3_stmt* st, Cell* row, backend::Arena& arena, bool fresh)
{
    // Cell 0 exists only when the kind's rows carry the row id; without it the first column
    // already starts there.
    if (hasRowid) {
        row[0].kind = Cell::Integer;
        row[0].len = 0;
        row[0].i = sqlite3_column_int64(st, 0);
    }
    for (const ColumnInfo& ci : std::as_const(cols)) {
        // The statement has the row id in column 0, so table field 2 is read from column 3, then
        // put in the cell where this recordset keeps it. A column from elsewhere becomes Null in a
        // fresh row and keeps its present value in a row read again.
        if (ci.base >= 0)
            backend::readCell(st, ci.base + 1, row[ci.store], arena);
        else if (fresh)
            row[ci.store] = Cell::null();
    }
}

// Reads a base-table row back into row cells. False when the row is gone.
bool Recordset::Impl::refetchInto(qint64 rowid, Cell* row, backend::Arena& arena, bool fresh)
{
    prepareWrites();
    auto& c = cn();
    sqlite3_stmt* st = c.cached(refetchSql, writeContext);
    StmtGuard g{st, false};
    sqlite3_bind_int64(st, 1, rowid);
    // When the row is gone the cells are left as they were, so the caller still has the old
    // values.
    if (!c.step(st, writeContext))
        return false;
    fillRow(st, row, arena, fresh);
    return true;
}

// The edit buffer holds values in their stored form. Passing them through a cell uses the same
// conversion as a row read from the file, so a field has the same type during an edit as outside
// it.
QVariant Recordset::Impl::storedToValue(const QVariant& v, int type) const
{
    Cell c = Cell::null();
    backend::Arena arena;
    backend::variantToCell(v, 0, c, arena);
    return backend::cellToVariant(c, type);
}

void Recordset::Impl::markWritten()
{
    auto& d = dbi();
    // Fills tableKey, which the next line needs.
    prepareWrites();
    // Each write gets a new number and leaves it on the table, under its lower-case name, so a
    // reader that remembers the number it saw can tell that the table has changed since.
    d.tableStamp[tableKey] = ++d.stamp;
    kind->rowsChanged();
}

// Two equal rows give equal prints, and a changed row almost surely another one. Update does not
// rely on it and compares the real values. The text part uses std::hash, so a print is for use
// within the running program and should not be stored.
quint64 Recordset::Impl::rowPrint(const Cell* row) const
{
    quint64 h = 0x84222325CBF29CE4ULL;
    auto mix = [&h](quint64 v) { h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2); };
    auto number = [&mix](double d) {
        d += 0.0;  // -0 as 0
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        mix(1);
        mix(bits);
    };
    for (const ColumnInfo& ci : cols) {
        // Columns that do not come from the base table are left out: a change in a joined table
        // does not count as a change of this row.
        if (ci.base < 0)
            continue;
        const Cell& c = row[ci.store];
        switch (c.kind) {
        case Cell::Integer:
            // A whole number a real can carry exactly prints as that real: the same value
            // stored either way is the same value.
            if (c.i > -(qint64(1) << 53) && c.i < (qint64(1) << 53)) {
                number(double(c.i));
            } else {
                // From 2^53 on, neighbours round to the same real: 2^53 and 2^53 + 1 would print
                // alike. The exact bits are mixed instead, under a mark of their own.
                mix(2);
                mix(quint64(c.i));
            }
            break;
        case Cell::Real:
            number(c.d);
            break;
        case Cell::Text:
        case Cell::Blob:
            // The kind goes in first, so a text and a blob with the same bytes print differently.
            mix(c.kind);
            mix(std::hash<std::string_view>{}(std::string_view(c.p, c.len)));
            break;
        default:
            mix(0);
            break;
        }
    }
    return h;
}

void Recordset::Impl::changedByOther()
{
    throw Error(3197, QStringLiteral("L'enregistrement de la table '%1' a été modifié par un autre poste depuis que vous l'avez "
                                     "lu ; votre modification n'a pas été enregistrée.")
                          .arg(baseTable));
}

void Recordset::Impl::compile(const QString& crit)
{
    // A program that loops on FindNext with one criterion compiles it once.
    if (!compiled || crit != lastCriteria) {
        compiled = criteria::Expression::compile(crit, [this](const QString& t, const QString& n) {
            const int i = findColumn(t, n);
            // Gives the cell number, not the column number, because the expression is tested on
            // the rows' cells and RowStore::candidates indexes by cell.
            return i < 0 ? -1 : cols[i].store;
        });
        // Set only after the compilation has succeeded: if it throws, the earlier text and its
        // expression stay together.
        lastCriteria = crit;
    }
}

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
    // A source made of one word or one name is a table or a saved query; anything longer is taken
    // as a statement.
    const bool bare = toks.size() == 1 && (toks[0].kind == jetsql::Token::Word || toks[0].kind == jetsql::Token::Name);
    if (bare) {
        const QString name = toks[0].kind == jetsql::Token::Name ? toks[0].value : toks[0].text;
        const QString real = d_->realTableName(QStringLiteral("main"), name);
        // A hidden table is treated as if it did not exist: the name is looked for among the
        // queries, and failing that gives the same 3078 as an unknown name.
        if (!real.isEmpty() && !isHiddenTable(real)) {
            if (type == 0)
                type = dbOpenTable;
            // Type 0 on a table has just become dbOpenTable, so a table named without a type opens
            // as a cursor. Asked for as another type, it goes through a SELECT, and load chooses
            // how to hold it.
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
    // Kept apart from `updatable`, which tells whether the rows could be written at all.
    // Updatable() asks for both.
    r.readOnly = type == dbOpenSnapshot || (options & dbReadOnly) != 0 || d_->readOnly;
    // Comes last, since the kind is built from all the state set above. If it throws, the
    // recordset is destroyed here and the caller gets none.
    r.load(true);
    return rs;
}

Recordset::Recordset() : d_(new Impl) {}
Recordset::~Recordset() = default;

QString Recordset::Name() const { return d_->source; }
int Recordset::Type() const { return d_->type; }
bool Recordset::Updatable() const { return d_->updatable && !d_->readOnly; }

// After this, RecordCount gives 0 and AbsolutePosition -1 from the `closed` flag, while Eof and
// Bof have no such test and ask the empty set.
void Recordset::Close()
{
    d_->cancelEdit();
    d_->closed = true;
    if (d_->kind)
        d_->kind->close();
    // A closed recordset holds no rows: an empty set in memory answers what may still be asked.
    d_->kind = makeMemoryRows(*d_);
    d_->retired.reset();
}

// Like the other moves, drops a pending edit without writing it: the program must call Update
// before it moves.
void Recordset::MoveFirst()
{
    d_->checkOpen();
    d_->cancelEdit();
    d_->kind->moveFirst();
}

void Recordset::MoveLast()
{
    d_->checkOpen();
    d_->cancelEdit();
    d_->kind->moveLast();
}

void Recordset::MoveNext()
{
    d_->checkOpen();
    d_->cancelEdit();
    d_->kind->moveNext();
}

void Recordset::MovePrevious()
{
    d_->checkOpen();
    d_->cancelEdit();
    d_->kind->movePrevious();
}

void Recordset::Move(int rows)
{
    auto& r = *d_;
    r.checkOpen();
    // Move 0 stays on the row but still ends the edit, as the other moves do. The row is checked
    // first, so the error for a missing row comes before the edit is dropped.
    if (rows == 0) {
        r.kind->checkRow();
        r.cancelEdit();
        return;
    }
    r.cancelEdit();
    r.kind->move(rows);
}

bool Recordset::Eof() const { return d_->kind->pastEnd(true); }
bool Recordset::Bof() const { return d_->kind->pastEnd(false); }

int Recordset::RecordCount() const
{
    if (d_->closed)
        return 0;
    return d_->kind->recordCount();
}

int Recordset::AbsolutePosition() const
{
    if (d_->closed)
        return -1;
    return d_->kind->absolutePosition();
}

// The edit is not cancelled here, unlike in the moves: the kind does it once the position is
// accepted, as OrderedKind::toAbsolute shows. setBookmark works the same way.
void Recordset::setAbsolutePosition(int pos)
{
    d_->checkOpen();
    d_->kind->setAbsolutePosition(pos);
}

Bookmark Recordset::getBookmark() const
{
    d_->checkOpen();
    d_->kind->checkRow();
    return d_->kind->bookmark();
}

void Recordset::setBookmark(const Bookmark& b)
{
    d_->checkOpen();
    d_->kind->goToBookmark(b);
}

Bookmark Recordset::LastModified() const
{
    const auto& r = *d_;
    r.checkOpen();
    // Negative means that this recordset has added or changed nothing yet; a clone starts that way
    // too.
    if (r.lastModified < 0)
        throw Error(3021, QStringLiteral("Aucun enregistrement modifié dans « %1 ».").arg(r.source));
    return r.kind->lastModifiedBookmark();
}

RecordsetPtr Recordset::Clone() const
{
    d_->checkOpen();
    RecordsetPtr c(new Recordset());
    auto& r = *c->d_;
    // Copies only the plain state. The kind lies outside it and is made last, by cloneFor, which
    // is handed the copy with its columns and table already in place.
    static_cast<RecordsetState&>(r) = static_cast<const RecordsetState&>(*d_);
    // The copied state may include an edit under way in the source. The clone drops its copy, and
    // the source keeps its own.
    r.cancelEdit();
    r.noMatch = false;
    r.lastModified = -1;
    r.kind = d_->kind->cloneFor(r);
    return c;
}

void Recordset::Requery()
{
    d_->checkOpen();
    d_->cancelEdit();
    // False keeps the columns and the kind; only the rows are read again.
    d_->load(false);
}

void Recordset::setIndex(const QString& indexName)
{
    auto& r = *d_;
    r.checkOpen();
    if (!r.tableType)
        throw Error(3251, QStringLiteral("« %1 » n'est pas une table : pas d'index.").arg(r.source));
    // Looked up before anything changes: an unknown name leaves both the pending edit and the
    // present index in place.
    const db::Index* idx = r.baseMeta.index(indexName);
    if (!idx)
        throw Error(3800, QStringLiteral("'%1' n'est pas un index de la table '%2'.").arg(indexName, r.baseTable));
    r.cancelEdit();
    r.kind->setIndex(*idx);
}

QString Recordset::Index() const { return d_->kind->indexName(); }

void Recordset::Seek(const QString& op, const QVariantList& keys)
{
    auto& r = *d_;
    r.checkOpen();
    if (!r.tableType)
        throw Error(3251, QStringLiteral("Seek ne s'emploie que sur une table ; « %1 » n'en est pas une.").arg(r.source));
    r.cancelEdit();
    r.kind->seek(op, keys);
}

// As with the other finds, the pending edit is dropped before the search, so it is lost even when
// no row matches.
void Recordset::FindFirst(const QString& criteria)
{
    d_->checkOpen();
    d_->cancelEdit();
    d_->kind->find(criteria, RecordsetKind::FindFirst);
}

void Recordset::FindLast(const QString& criteria)
{
    d_->checkOpen();
    d_->cancelEdit();
    d_->kind->find(criteria, RecordsetKind::FindLast);
}

void Recordset::FindNext(const QString& criteria)
{
    d_->checkOpen();
    d_->cancelEdit();
    d_->kind->find(criteria, RecordsetKind::FindNext);
}

void Recordset::FindPrevious(const QString& criteria)
{
    d_->checkOpen();
    d_->cancelEdit();
    d_->kind->find(criteria, RecordsetKind::FindPrevious);
}

bool Recordset::NoMatch() const { return d_->noMatch; }

void Recordset::AddNew()
{
    auto& r = *d_;
    r.checkUpdatable();
    r.cancelEdit();
    // Must come before `defaults` and computedDefault are used below.
    r.prepareWrites();
    r.kind->beforeAdd();
    r.editMode = dbEditAdd;
    r.buf = r.defaults;
    // Defaults do not count as set by the program. Update writes them all the same, because for a
    // new record any value that is not Null is written.
    r.dirty.fill(0, r.cols.size());
    for (int i = 0; i < r.cols.size(); ++i) {
        // DATE() and NOW() are worked out here, so each new record gets its own time.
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
    r.kind->checkRow();
    r.endEdit();
    // The row as it is in the file now. When the program read it before, what it read must
    // still be what the file holds, unless the change is this connection's own: an edit made
    // over values another workstation has changed since would write them back unseen. Refused,
    // the row shown becomes the file's, so that a new Edit goes ahead over what is now shown.
    const bool seen = r.seenValid;
    const quint64 print = r.seenHash;
    const quint64 serial = r.seenSerial;
    const Cell* cells = r.kind->reloadCurrent();
    if (!cells)
        r.deletedByOther();
    r.see(cells);
    // Example: the program read 10 and another workstation wrote 12. The prints differ and this
    // connection wrote nothing, so 3197 is raised before the edit begins. The next Edit compares
    // 12 with 12 and goes ahead. A row the program never read is not refused.
    if (seen && r.seenHash != print && !r.cn().wroteSince(r.baseTable, r.kind->currentRowid(), serial))
        r.changedByOther();
    r.editMode = dbEditInProgress;
    r.buf.resize(r.cols.size());
    r.dirty.fill(0, r.cols.size());
    // Type 0 asks for the value as stored, not as the field shows it; this is the form that Update
    // binds.
    for (int i = 0; i < r.cols.size(); ++i)
        r.buf[i] = backend::cellToVariant(cells[r.cols[i].store], 0);
    // setValue changes only `buf`. This copy keeps what was read, for Update to compare with the
    // file.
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
    // The mask has one character for each column: with columns 1 and 3 of four written it is
    // "0101". It serves as the key of the statement texts, so the same set of fields uses the same
    // text again.
    QVarLengthArray<int, 32> written;
    // Every writable field is checked, even one the program did not touch. A refusal throws before
    // anything is written and leaves the edit open, so the program can correct the field and call
    // Update again.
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
        // For a new record, an untouched Null is left out, so the table's own default can apply; a
        // Null the program set itself is written. In an edit only the fields that were set are
        // written, even if set to the same value.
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
            // SQLite has no INSERT with an empty column list; this form makes a record from the
            // table's defaults alone.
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
        // The id is read before any other INSERT can run on this connection and replace it.
        r.kind->added(c.lastInsertRowid());
    } else {
        const qint64 rowid = r.kind->currentRowid();
        // An Edit followed by Update with no field set runs no UPDATE, but still ends as a write
        // below.
        if (!written.isEmpty()) {
            // Written only if the row still holds what Edit read, in every field the recordset
            // reads (texts byte for byte): a counter another workstation moved meanwhile is
            // never overwritten with a stale number, nor another field's change lost. One
            // statement tests and writes, under the file's write lock.
            QVarLengthArray<int, 64> compared;
            for (int i = 0; i < r.cols.size(); ++i)
                if (r.cols[i].base >= 0)
                    compared.push_back(i);
            auto it = r.updateSql.constFind(mask);
            if (it == r.updateSql.constEnd()) {
                QStringList sets, same;
                for (int i : written)
                    sets << nameOf(i) + QStringLiteral(" = ?");
                // IS matches Null with Null, where = would match nothing and refuse each row that
                // has an empty field. COLLATE BINARY sets aside the column's own collation, so
                // "abc" and "ABC" count as different.
                for (int i : compared)
                    same << nameOf(i) + QStringLiteral(" IS ? COLLATE BINARY");
                it = r.updateSql.insert(mask, QStringLiteral("UPDATE main.%1 SET %2 WHERE rowid = ? AND %3")
                                                  .arg(quoteIdent(table), sets.join(QStringLiteral(", ")),
                                                       same.join(QStringLiteral(" AND "))));
            }
            sqlite3_stmt* st = c.cached(*it, r.writeContext);
            {
                StmtGuard g{st, false};
                // The order of the binds follows the text: with two fields written and four
                // compared, parameters 1 and 2 are the new values, 3 is the row id and 4 to 7 are
                // the old values.
                int k = 1;
                for (int i : written)
                    backend::Connection::bind(st, k++, r.buf[i]);
                sqlite3_bind_int64(st, k++, rowid);
                for (int i : compared)
                    backend::Connection::bind(st, k++, r.original.value(i));
                c.step(st, r.writeContext);
            }
            // No row changed means that it is gone or no longer holds what Edit read. The lines
            // below find out which.
            bool changed = c.changes() > 0;
            if (!changed && r.kind->reloadCurrent() && c.wroteSince(table, rowid, r.seenSerial)) {
                // The row moved under the edit through this very connection (another recordset
                // of the program): its own change, written over as the program asks.
                QStringList sets;
                for (int i : written)
                    sets << nameOf(i) + QStringLiteral(" = ?");
                // The same write without the comparison, so it runs only once the change is known
                // to be this connection's own. It comes from prepare, not from the cached
                // statements, and its guard is given true where theirs get false.
                sqlite3_stmt* own = c.prepare(QStringLiteral("UPDATE main.%1 SET %2 WHERE rowid = ?")
                                                  .arg(quoteIdent(table), sets.join(QStringLiteral(", "))),
                                              r.writeContext);
                StmtGuard g{own, true};
                int k = 1;
                for (int i : written)
                    backend::Connection::bind(own, k++, r.buf[i]);
                sqlite3_bind_int64(own, k++, rowid);
                c.step(own, r.writeContext);
                changed = c.changes() > 0;
            }
            // Read back from the file instead of copied from the buffer, so the program sees what
            // the table really holds, including what a trigger may have changed.
            const Cell* now = r.kind->reloadCurrent();
            if (!now) {
                r.endEdit();
                r.deletedByOther();
            }
            // What the recordset holds of the row from here on: the file's row, as written.
            r.see(now);
            // The edit ends before the error is raised, and the recordset already shows the file's
            // row, so the program can call Edit again on those values.
            if (!changed) {
                r.endEdit();
                r.changedByOther();
            }
        }
        r.kind->updated();
    }
    // Reached only when the write went through. If a statement throws, the edit stays open with
    // its values.
    r.endEdit();
    r.markWritten();
}

void Recordset::CancelUpdate()
{
    d_->checkOpen();
    d_->endEdit();
}

// Deletes by row id alone, without the field by field comparison that Update makes.
void Recordset::Delete()
{
    auto& r = *d_;
    r.checkUpdatable();
    r.kind->checkRow();
    r.cancelEdit();
    auto& c = r.cn();
    // Read before removed() is called, while the kind still stands on the row.
    const qint64 rowid = r.kind->currentRowid();
    sqlite3_stmt* st = c.cached(QStringLiteral("DELETE FROM main.%1 WHERE rowid = ?").arg(quoteIdent(r.baseTable)));
    {
        StmtGuard g{st, false};
        sqlite3_bind_int64(st, 1, rowid);
        c.step(st, QStringLiteral("suppression dans la table '%1'").arg(r.baseTable));
    }
    // The kind learns which row went before markWritten tells it that the table has changed.
    r.kind->removed();
    r.markWritten();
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
    // Holds the recordset and the column number, not a value: it reads whatever row is current
    // when asked, and must not outlive the recordset.
    return FieldValue(this, i);
}

FieldValue Recordset::Fields(const QString& name) { return FieldValue(this, d_->column(name)); }

QVariant Recordset::value(const QString& name) const { return value(d_->column(name)); }

QVariant Recordset::value(int i) const
{
    auto& r = *d_;
    // The common case first: a column of a current row the kind holds at hand.
    if (r.editMode == dbEditNone && i >= 0 && i < r.cols.size()) {
        if (const Cell* row = r.kind->quickRow()) {
            // Only the first read after a move takes the print, so that it describes what the
            // program saw first. A recordset that cannot be updated has no Edit to use it.
            if (!r.seenValid && r.updatable)
                r.see(row);
            const ColumnInfo& c = r.cols[i];
            return backend::cellToVariant(row[c.store], c.def.Type);
        }
    }
    r.checkIndex(i);
    const ColumnInfo& c = r.cols[i];
    // During an edit the buffer answers, so the program reads back what it has just set.
    if (r.editMode != dbEditNone)
        return r.storedToValue(r.buf[i], c.def.Type);
    r.kind->checkRow();
    const Cell* row = r.kind->currentRow();
    if (!r.seenValid && r.updatable)
        r.see(row);
    return backend::cellToVariant(row[c.store], c.def.Type);
}

void Recordset::setValue(const QString& name, const QVariant& v) { setValue(d_->column(name), v); }

void Recordset::setValue(int i, const QVariant& v)
{
    auto& r = *d_;
    r.checkIndex(i);
    if (r.editMode == dbEditNone)
        throw Error(3020, QStringLiteral("Écriture du champ '%1' sans AddNew ni Edit dans « %2 ».").arg(r.cols[i].def.Name, r.source));
    const ColumnInfo& c = r.cols[i];
    // Expressions and columns of other tables have no field in the base table to be written to.
    if (c.base < 0)
        throw Error(3164, QStringLiteral("Le champ '%1' ne peut pas être modifié ici (il ne vient pas de la table '%2').")
                              .arg(c.def.Name, r.baseTable));
    const Field& f = r.baseMeta.Fields()[c.base];
    if (f.isAutoIncrement())
        throw Error(3164, QStringLiteral("Le champ NuméroAuto '%1' de la table '%2' ne peut pas être modifié.").arg(f.Name, r.baseTable));
    // The conversion comes before the mark: if it throws, the field keeps its earlier value and is
    // not counted as set.
    r.buf[i] = backend::toStorage(v, f, r.baseTable);
    r.dirty[i] = 1;
}

// Looks for the name as a whole: it does not split "table.name" as column() does.
bool Recordset::hasField(const QString& name) const { return d_->findColumn(QString(), name) >= 0; }

// ---------------------------------------------------------------------------------------------

const QString& FieldValue::Name() const { return rs_->impl().cols[i_].def.Name; }
int FieldValue::Type() const { return rs_->impl().cols[i_].def.Type; }
int FieldValue::Size() const { return rs_->impl().cols[i_].def.Size; }
QVariant FieldValue::Value() const { return rs_->value(i_); }
void FieldValue::setValue(const QVariant& v) { rs_->setValue(i_, v); }

}  // namespace db
