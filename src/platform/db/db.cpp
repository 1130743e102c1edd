/*
 * Runs a Jet-style database interface (error numbers, field types, table, index and query
 * definitions, nested transactions) on SQLite files. A statement given to Database::Execute is
 * translated to SQLite SQL, perhaps attaching other files, then prepared, bound and stepped on the
 * connection held by Database::Impl. What SQLite cannot record about a field or index sits in side
 * tables, and tableMeta merges these with the real columns into a cached TableDef. Structure
 * changes run inside a Savepoint and afterwards drop the cached definitions and mark recordsets
 * for rereading. A closed base is caught in Impl::c(), which the other methods go through to reach
 * the connection.
 */
#include "platform/db/db.h"

#include "platform/db/internal.h"
#include "platform/sys/log.h"
#include "platform/sys/dates.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <dlfcn.h>
#include <sqlite3.h>

#include <cmath>

namespace db {

using backend::quoteIdent;

// The text is kept twice: as UTF-8 in the runtime_error, for handlers that only know
// std::exception, and as the QString given. Callers decide on the number, as createIndex does with
// 3022.
Error::Error(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description)
{
}

// ---------------------------------------------------------------------------------------------
// Quoting for statements kept as text

QString quoteText(const QString& text)
{
    // Doubling each apostrophe keeps it inside the literal instead of ending it: O'Neil becomes
    // 'O''Neil'. The result carries its own outer quotes, so a caller must not add more.
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString fileRef(const QString& path)
{
    // A bracket inside the path would end the bracketed name early and leave the rest to be read
    // as SQL, and there is no escape for it here, so such a path is refused.
    if (path.contains(QLatin1Char(']')) || path.contains(QLatin1Char('[')))
        throw Error(3044, QStringLiteral("Nom de fichier incorrect : ") + path);
    return QLatin1Char('[') + path + QLatin1Char(']');
}

QString quoteNumber(double value)
{
    // Infinity and NaN have no literal in SQL. They are written as Null, so a comparison built
    // with them is unknown and selects no row.
    if (!std::isfinite(value))
        return QStringLiteral("Null");
    // The shortest text that reads back as the same number: a value read from a row and written
    // into a condition finds that row again.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString quoteNumber(qint64 value) { return QString::number(value); }

QString quoteDate(const QDate& date)
{
    if (!date.isValid())
        return QStringLiteral("Null");
    // Month comes first whatever the locale of the workstation: 1 February 2024 gives
    // #02/01/2024#. The quotes in the format make # a literal character.
    return date.toString(QStringLiteral("'#'MM/dd/yyyy'#'"));
}

QString quoteDate(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return QStringLiteral("Null");
    const QTime t = dateTime.time();
    // Midnight is written as a date alone, so a date-only value gives the same text through either
    // overload. Milliseconds are not tested and do not appear in the longer form either:
    // 08:30:15.250 is written 08:30:15.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return quoteDate(dateTime.date());
    return dateTime.toString(QStringLiteral("'#'MM/dd/yyyy HH:mm:ss'#'"));
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool isHiddenTable(const QString& name)
{
    // Three kinds of table are kept out of TableDefs: names with the reserved prefix, SQLite's own
    // tables and the temporary copy rebuildTable works in. checkNames refuses the same names for
    // new tables, so a user table cannot vanish from the list by its name.
    return name.startsWith(QLatin1String("MSysKx"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String("_kx_rebuild"), Qt::CaseInsensitive);
}

namespace {

// Size in bytes of a fixed type, or the character count a text field gets when none is asked for.
// Memo, binary and unknown types give 0, meaning no size limit is recorded.
int defaultSize(int type)
{
    switch (type) {
    case dbBoolean: case dbByte: return 1;
    case dbInteger: return 2;
    case dbLong: case dbSingle: return 4;
    case dbCurrency: case dbDouble: case dbDate: return 8;
    case dbText: return 50;
    default: return 0;
    }
}

bool isTextType(int type) { return type == dbText || type == dbMemo; }

// SQL type written for a field. Each name must be one that fieldFromDeclaredType maps back to the
// same type, because that is how the field is read when no description is stored for it: FLOAT
// comes back as dbSingle, for instance, and DOUBLE as dbDouble. The collation is part of the
// column so that comparisons and indexes on it use the same text rules. An unknown type gives an
// empty string.
QString declaredType(const Field& f)
{
    switch (f.Type) {
    case dbBoolean: return QStringLiteral("BOOLEAN");
    case dbByte: return QStringLiteral("TINYINT");
    case dbInteger: return QStringLiteral("SMALLINT");
    case dbLong: return QStringLiteral("INTEGER");
    case dbCurrency: return QStringLiteral("CURRENCY");
    case dbSingle: return QStringLiteral("FLOAT");
    case dbDouble: return QStringLiteral("DOUBLE");
    case dbDate: return QStringLiteral("DATETIME");
    case dbText:
        return QStringLiteral("VARCHAR(%1) COLLATE %2").arg(f.Size > 0 ? f.Size : 255).arg(QLatin1String(backend::kTextCollation));
    case dbMemo: return QStringLiteral("TEXT COLLATE %1").arg(QLatin1String(backend::kTextCollation));
    case dbLongBinary: return QStringLiteral("BLOB");
    default: return QString();
    }
}

}  // namespace

// Guesses the field type from the SQL type text when the side tables do not describe the column.
// The tests go from the particular to the general and their order matters: TINYINT and SMALLINT
// both contain INT, so they must come before it. A type that matches nothing becomes a memo, which
// accepts any text.
Field fieldFromDeclaredType(const QString& name, const QString& decl, bool autoinc)
{
    Field f;
    f.Name = name;
    const QString t = decl.toUpper();
    static const QRegularExpression sizeRe(QStringLiteral("\\((\\d+)\\)"));
    if (autoinc) {
        f.Type = dbLong;
        f.Attributes = dbFixedField | dbAutoIncrField;
    } else if (t.contains(QLatin1String("BOOL")) || t == QLatin1String("BIT") || t.contains(QLatin1String("YESNO")))
        f.Type = dbBoolean;
    else if (t.contains(QLatin1String("TINYINT")) || t == QLatin1String("BYTE"))
        f.Type = dbByte;
    else if (t.contains(QLatin1String("SMALLINT")) || t == QLatin1String("SHORT"))
        f.Type = dbInteger;
    else if (t.contains(QLatin1String("INT")) || t == QLatin1String("LONG") || t == QLatin1String("COUNTER"))
        f.Type = dbLong;
    else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB"))) {
        // The number in brackets separates text from memo: VARCHAR(20) becomes dbText of size 20,
        // while TEXT or a bare VARCHAR becomes dbMemo.
        const auto m = sizeRe.match(t);
        if (m.hasMatch()) {
            f.Type = dbText;
            f.Size = m.captured(1).toInt();
        } else
            f.Type = dbMemo;
    } else if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        f.Type = dbDate;
    else if (t.contains(QLatin1String("CURR")) || t.contains(QLatin1String("MONEY")))
        f.Type = dbCurrency;
    else if (t.contains(QLatin1String("FLOA")) && !t.contains(QLatin1String("DOUB")))
        f.Type = dbSingle;
    else if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUM")) ||
             t.contains(QLatin1String("DEC")))
        f.Type = dbDouble;
    else if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BINARY")))
        f.Type = dbLongBinary;
    else
        f.Type = dbMemo;
    // A text field keeps the size just read from its declaration; the other types take their fixed
    // size, 4 for a counter.
    if (f.Type != dbText)
        f.Size = defaultSize(f.Type);
    if (!autoinc)
        f.Attributes = (f.Type == dbText || f.Type == dbMemo || f.Type == dbLongBinary) ? dbVariableField : dbFixedField;
    return f;
}

namespace {

// DEFAULT clause of a column, or nothing when the field has no usable default. Date() and Now()
// must stay expressions that SQLite evaluates at each insert; turning them into a value here would
// freeze the moment the table was created. Other defaults are resolved once by defaultFor and
// converted to the form in which rows are stored.
QString defaultClause(const Field& f)
{
    if (f.isAutoIncrement())
        return {};
    const QString raw = f.DefaultValue.toString().trimmed().toUpper();
    // SQLite accepts an expression as a default only inside parentheses. 'localtime' is needed
    // because its date functions work in UTC.
    if (raw == QLatin1String("DATE()"))
        return QStringLiteral(" DEFAULT (date('now','localtime'))");
    if (raw == QLatin1String("NOW()"))
        return QStringLiteral(" DEFAULT (strftime('%Y-%m-%dT%H:%M:%S','now','localtime'))");
    QVariant v;
    try {
        v = backend::toStorage(defaultFor(f), f, QString());
    } catch (const Error&) {
        // A default that does not convert to the field's type is left out of the SQL, and the
        // table is still created. Its text remains in the field's description.
        return {};
    }
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return QStringLiteral(" DEFAULT %1").arg(v.toLongLong());
    case QMetaType::Double:
        // Seventeen significant digits are enough for any double to read back as exactly the same
        // value.
        return QStringLiteral(" DEFAULT %1").arg(QString::number(v.toDouble(), 'g', 17));
    case QMetaType::QString:
        return QStringLiteral(" DEFAULT %1").arg(quoteText(v.toString()));
    default:
        return {};
    }
}

// Complete SQL for one column: type, default and CHECK constraints. The constraint names join a
// prefix and the field name, which tells in an error which rule of which field was broken. A CHECK
// that yields Null passes in SQLite, so the length and range rules let Null through. Required and
// AllowZeroLength are not expressed here; writeFieldMeta records them.
QString columnDef(const Field& f)
{
    const QString q = quoteIdent(f.Name);
    // Only the exact type INTEGER PRIMARY KEY makes the column another name for the row id, and
    // AUTOINCREMENT stops numbers of deleted rows from being given again. No other constraint is
    // added to a counter.
    if (f.isAutoIncrement())
        return q + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    QString s = q + QLatin1Char(' ') + declaredType(f) + defaultClause(f);
    if (f.Type == dbText && f.Size > 0)
        s += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                 .arg(quoteIdent(QStringLiteral("kxsize:") + f.Name), q)
                 .arg(f.Size);
    // Statements write values as they are given: a text that is no number, a number too large
    // for a whole-number field or anything but a date in a date field is refused, as the
    // recordsets refuse it, instead of lying in the file where later reads would misread it.
    const QString typeCheck = QStringLiteral(" CONSTRAINT %1 CHECK (%2)").arg(quoteIdent(QStringLiteral("kxtype:") + f.Name));
    // Bounds are inclusive and given by the caller as the limits of the Jet type, so 256 is
    // refused in a dbByte field even though SQLite could store it.
    auto range = [&](qint64 lo, qint64 hi) {
        return QStringLiteral(" CONSTRAINT %1 CHECK (%2 BETWEEN %3 AND %4)")
            .arg(quoteIdent(QStringLiteral("kxrange:") + f.Name), q)
            .arg(lo)
            .arg(hi);
    };
    switch (f.Type) {
    case dbBoolean:
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbCurrency:
    case dbSingle:
    case dbDouble:
        // The type test looks at what is really stored, since a SQLite column type is only a
        // preference and would let other kinds of value in. The currency, boolean and floating
        // types get this test alone; the three whole-number types add their range.
        s += typeCheck.arg(QStringLiteral("typeof(%1) IN ('integer', 'real', 'null')").arg(q));
        if (f.Type == dbByte)
            s += range(0, 255);
        else if (f.Type == dbInteger)
            s += range(-32768, 32767);
        else if (f.Type == dbLong)
            s += range(-2147483648LL, 2147483647LL);
        break;
    case dbDate:
        // Dates are stored as text starting with yyyy-MM-dd. The final * leaves room for a time,
        // so both 2024-02-01 and 2024-02-01T08:30:00 fit the pattern.
        s += typeCheck.arg(QStringLiteral("%1 IS NULL OR (typeof(%1) = 'text' AND %1 GLOB "
                                          "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]*')")
                               .arg(q));
        break;
    default:
        break;
    }
    return s;
}

// A savepoint that rolls back unless released: structure changes are all or nothing.
class Savepoint {
public:
    // Opens the savepoint at once. Savepoints may nest, even under the same name, because SQLite
    // resolves a name to the most recent one: makeTable holds kx_maketable while createTable opens
    // kx_ddl and createIndex opens kx_index inside it.
    Savepoint(backend::Connection& c, const char* name) : c_(c), name_(QLatin1String(name))
    {
        c_.exec(QStringLiteral("SAVEPOINT ") + name_);
    }
    ~Savepoint()
    {
        // The raw sqlite3_exec is used because Connection::exec reports failures by throwing,
        // which must not happen in a destructor that may run during another exception. ROLLBACK TO
        // undoes the work but leaves the savepoint open, so RELEASE has to follow to remove it.
        if (!done_) {
            sqlite3_exec(c_.handle(), QStringLiteral("ROLLBACK TO %1").arg(name_).toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_exec(c_.handle(), QStringLiteral("RELEASE %1").arg(name_).toUtf8().constData(), nullptr, nullptr, nullptr);
        }
    }
    void release()
    {
        c_.exec(QStringLiteral("RELEASE ") + name_);
        // Set only once RELEASE has succeeded. If it throws, done_ stays false and the destructor
        // still rolls back.
        done_ = true;
    }

private:
    // The connection is borrowed and must outlive this object.
    backend::Connection& c_;
    QString name_;
    bool done_ = false;
};

// Ends a statement on every way out of its scope, exceptions included. A statement left in the
// middle of its rows keeps a read lock and can block a later DROP or COMMIT, which is why several
// callers open a block just to end the guard early.
struct StmtGuard {
    sqlite3_stmt* st;
    bool finalize = true;  // false: a statement the connection keeps, reset for its next run
    ~StmtGuard()
    {
        if (finalize)
            sqlite3_finalize(st);
        else
            sqlite3_reset(st);
    }
};

// A SQL NULL gives a null QString and an empty text gives an empty one that is not null; querySql
// relies on the difference. The text must be fetched before its byte count, because the fetch may
// convert the value and change its length.
QString columnText(sqlite3_stmt* st, int i)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(st, i)) : QString();
}

}  // namespace

// Turns the default kept in a field, usually Jet expression text, into the value a new row
// receives. The order decides the meaning: quoted text first, then the words for true and false,
// the date functions, numbers and finally dates. An invalid QVariant means there is no default.
QVariant defaultFor(const Field& f)
{
    const QVariant dv = f.DefaultValue;
    // A Yes/No field has no Null state here, so without a default it starts at 0.
    if (!dv.isValid() || dv.isNull())
        return f.Type == dbBoolean ? QVariant(0) : QVariant();
    if (dv.typeId() != QMetaType::QString)
        return dv;
    QString t = dv.toString().trimmed();
    if (t.size() >= 2 && ((t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) ||
                          (t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\''))))) {
        // Quotes make the content literal, so "Yes" in quotes stays a word and does not become -1.
        // Inside, a doubled quote stands for one: 'O''Neil' gives O'Neil.
        const QChar q = t.front();
        return t.mid(1, t.size() - 2).replace(QString(2, q), QString(q));
    }
    const QString u = t.toUpper();
    // These words are recognised whatever the field type, so a text field whose default is the
    // word itself needs it in quotes. True is -1, the Jet value, not 1.
    if (u == QLatin1String("TRUE") || u == QLatin1String("YES") || u == QLatin1String("ON") || u == QLatin1String("VRAI"))
        return QVariant(-1);
    if (u == QLatin1String("FALSE") || u == QLatin1String("NO") || u == QLatin1String("OFF") || u == QLatin1String("FAUX"))
        return QVariant(0);
    if (u == QLatin1String("DATE()"))
        return QDateTime(QDate::currentDate(), QTime(0, 0));
    if (u == QLatin1String("NOW()")) {
        // Rebuilt from hour, minute and second to drop the milliseconds, matching the whole
        // seconds that the strftime default in defaultClause writes.
        const QDateTime now = QDateTime::currentDateTime();
        return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    }
    // An empty default means an empty text for text types, 0 for Yes/No and no default for the
    // rest.
    if (t.isEmpty())
        return isTextType(f.Type) ? QVariant(QString(QLatin1String(""))) : (f.Type == dbBoolean ? QVariant(0) : QVariant());
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok) {
        // A text field keeps the digits as typed: 007 stays 007 and 2.50 keeps its zero.
        if (isTextType(f.Type))
            return t;
        // Whole values become integers as long as a double holds them exactly, which is true below
        // 2^53, about 9.007e15; the limit of 9e15 stays just under it. So 5 gives the integer 5
        // and 2.5 stays a double.
        return d == std::floor(d) && std::fabs(d) < 9e15 ? QVariant(qlonglong(d)) : QVariant(d);
    }
    if (isTextType(f.Type))
        return t;
    if (f.Type == dbDate) {
        // A value between # signs is a Jet date literal and is first rewritten to the stored form;
        // anything else is taken as already being in that form.
        const QString text = t.startsWith(QLatin1Char('#')) && t.endsWith(QLatin1Char('#'))
                                 ? jetsql::dateLiteralToStorage(t.mid(1, t.size() - 2))
                                 : t;
        const std::optional<QDateTime> dt = sys::readDateTime(text, {.time = true, .stored = true});
        return dt ? QVariant(*dt) : QVariant(QDateTime());
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// TableDef

bool TableDef::hasField(const QString& name) const
{
    // Field names are compared without regard to case, as SQLite compares column names, so Code
    // and CODE are one field.
    for (const Field& f : fields_)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Throws 3265 when the field is missing, unlike index(), which returns nullptr. The reference
// points into this definition's own list, so do not keep it across AppendField.
const Field& TableDef::field(const QString& name) const
{
    for (const Field& f : fields_)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    throw Error(3265, QStringLiteral("Le champ '%1' n'existe pas dans la table '%2'.").arg(name, name_));
}

const Index* TableDef::index(const QString& name) const
{
    for (const Index& i : indexes_)
        if (i.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

// Builds a field without adding it to any table; AppendField does that. A size of 0 or less takes
// the type's own default, so a text field created without a size holds 50 characters.
Field TableDef::CreateField(const QString& name, int type, int size)
{
    Field f;
    f.Name = name;
    f.Type = type;
    f.Size = size > 0 ? size : defaultSize(type);
    f.Attributes = (type == dbText || type == dbMemo || type == dbLongBinary) ? dbVariableField : dbFixedField;
    return f;
}

Index TableDef::CreateIndex(const QString& name)
{
    Index i;
    i.Name = name;
    return i;
}

// Works in two ways. On a definition not yet attached to a base, the field is only collected until
// TableDefCollection::Append creates the table. On an attached one, the stored table is altered at
// once and the definition is read again from the file.
void TableDef::AppendField(const Field& f)
{
    if (f.Name.trimmed().isEmpty())
        throw Error(3264, QStringLiteral("Un champ sans nom ne peut pas être ajouté à la table '%1'.").arg(name_));
    if (hasField(f.Name))
        throw Error(3191, QStringLiteral("Le champ '%1' existe déjà dans la table '%2'.").arg(f.Name, name_));
    Field nf = f;
    nf.OrdinalPosition = int(fields_.size());
    if (nf.Size <= 0)
        nf.Size = defaultSize(nf.Type);
    if (db_) {
        // The pointer is held aside because the whole object is about to be overwritten with the
        // cached definition, and db_ has to be put back afterwards for the next change to reach
        // the file.
        Database* keep = db_;
        keep->impl().addField(name_, nf);
        *this = keep->impl().tableMeta(QStringLiteral("main"), name_);
        db_ = keep;
        return;
    }
    fields_.push_back(nf);
}

// Follows the same two ways as AppendField: collected when detached, created in the file and read
// back when attached.
void TableDef::AppendIndex(const Index& idx)
{
    if (index(idx.Name))
        throw Error(3284, QStringLiteral("L'index '%1' existe déjà dans la table '%2'.").arg(idx.Name, name_));
    if (db_) {
        db_->impl().checkWritable();
        Database* keep = db_;
        db_->impl().createIndex(QStringLiteral("main"), name_, idx, true);
        *this = keep->impl().tableMeta(QStringLiteral("main"), name_);
        db_ = keep;
        return;
    }
    indexes_.push_back(idx);
}

// ---------------------------------------------------------------------------------------------
// TableDefCollection

void TableDefCollection::load()
{
    // Old definitions are moved aside, not destroyed, because callers may still hold a TableDef&
    // obtained from operator[]. Such a reference stays valid after a reload but shows the table as
    // it was.
    for (auto& d : defs_)
        retired_.push_back(std::move(d));
    defs_.clear();
    auto& c = db_->impl().c();
    sqlite3_stmt* st = c.cached(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type='table' ORDER BY name"));
    QStringList names;
    // All names are read before any definition is built, since tableMeta runs queries of its own.
    // The statement is then reset so that it holds no read lock on the file.
    while (c.step(st))
        names << columnText(st, 0);
    sqlite3_reset(st);
    for (const QString& n : std::as_const(names)) {
        if (isHiddenTable(n))
            continue;
        auto d = std::make_unique<TableDef>(db_->impl().tableMeta(QStringLiteral("main"), n));
        // The cached definition has no base attached. Attaching the copy is what makes AppendField
        // and AppendIndex on it change the stored table.
        TableDefAccess::attach(*d, db_);
        defs_.push_back(std::move(d));
    }
    loaded_ = true;
}

int TableDefCollection::Count() const
{
    // The list is loaded on first use, and a const method may be that first use; hence the cast.
    if (!loaded_)
        const_cast<TableDefCollection*>(this)->load();
    return int(defs_.size());
}

TableDef& TableDefCollection::operator[](int i)
{
    if (!loaded_)
        load();
    if (i < 0 || size_t(i) >= defs_.size())
        throw Error(3265, QStringLiteral("Pas de table numéro %1 dans la base '%2'.").arg(i).arg(db_->impl().c().fileName()));
    return *defs_[size_t(i)];
}

TableDef& TableDefCollection::operator[](const QString& name)
{
    if (!loaded_)
        load();
    for (auto& d : defs_)
        if (d->Name().compare(name, Qt::CaseInsensitive) == 0)
            return *d;
    // A table made since the last Refresh by a statement or another workstation.
    if (!isHiddenTable(name) && db_->impl().tableExists(QStringLiteral("main"), name)) {
        load();
        for (auto& d : defs_)
            if (d->Name().compare(name, Qt::CaseInsensitive) == 0)
                return *d;
    }
    throw Error(3265, QStringLiteral("La table '%1' n'existe pas dans la base '%2'.").arg(name, db_->impl().c().fileName()));
}

// Asks the file directly instead of the loaded list, so it sees a table made since the last
// Refresh and does not load every definition.
bool TableDefCollection::Exists(const QString& name) const
{
    return !isHiddenTable(name) && db_->impl().tableExists(QStringLiteral("main"), name);
}

bool TableDefCollection::ExistsExact(const QString& name) const
{
    // Exists ignores case; this one also wants the stored spelling, so for a table stored as
    // Clients, CLIENTS gives false.
    return Exists(name) && db_->impl().realTableName(QStringLiteral("main"), name) == name;
}

void TableDefCollection::Append(const TableDef& def)
{
    db_->impl().checkWritable();
    db_->impl().createTable(QStringLiteral("main"), def);
    // The list is only marked stale; the next access reads it again with the new table in it. The
    // definition passed in stays detached, so a later AppendField on it does not touch the file.
    loaded_ = false;
}

void TableDefCollection::Delete(const QString& name)
{
    auto& impl = db_->impl();
    impl.checkWritable();
    // The stored spelling is used from here on, because the caller may have written the name in
    // another case.
    const QString real = impl.realTableName(QStringLiteral("main"), name);
    if (real.isEmpty() || isHiddenTable(real))
        throw Error(3265, QStringLiteral("La table '%1' n'existe pas dans la base '%2'.").arg(name, impl.c().fileName()));
    Savepoint sp(impl.c(), "kx_ddl");
    impl.c().exec(QStringLiteral("DROP TABLE main.%1").arg(quoteIdent(real)));
    // SQLite drops a table's indexes with it but knows nothing of the descriptions, which must go
    // in the same savepoint. One test covers both side tables, since ensureMetaTables creates them
    // together.
    if (impl.tableExists(QStringLiteral("main"), kFieldsTable)) {
        for (const QString& t : {kFieldsTable, kIndexesTable}) {
            sqlite3_stmt* st = impl.c().prepare(QStringLiteral("DELETE FROM main.%1 WHERE TableName = ?").arg(t));
            StmtGuard g{st};
            backend::Connection::bind(st, 1, real);
            impl.c().step(st);
        }
    }
    sp.release();
    // Kept statements and cached definitions may still refer to the dropped table. They are
    // cleared after the release, when the change is certain.
    impl.c().clearCache();
    impl.forgetMeta();
    impl.touchAll();
    loaded_ = false;
}

void TableDefCollection::Refresh()
{
    db_->impl().forgetMeta();
    loaded_ = false;
}

// ---------------------------------------------------------------------------------------------
// Database::Impl

backend::Connection& Database::Impl::c()
{
    // Close() leaves the Impl alive without a connection, so objects still holding the base get
    // error 3420 here instead of using a null pointer.
    if (!conn)
        throw Error(3420, QStringLiteral("La base '%1' a été fermée.").arg(QFileInfo(path).fileName()));
    return *conn;
}

void Database::Impl::checkWritable()
{
    if (c().readOnly())
        throw Error(3027, QStringLiteral("Mise à jour impossible : la base '%1' est ouverte en lecture seule.")
                              .arg(QFileInfo(path).fileName()));
}

// Finds a table whatever the case of the name given and returns the spelling stored in the file,
// or an empty string when there is none. The schema is pasted into the SQL because a schema name
// cannot be bound as a parameter.
QString Database::Impl::realTableName(const QString& schema, const QString& table)
{
    auto& cn = c();
    const QString sql = QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name = ? COLLATE NOCASE").arg(schema);
    // Only the query on main is kept prepared. Other schemas are aliases of attached files that
    // are released after use, and a kept statement would outlive its file.
    sqlite3_stmt* st = schema == QLatin1String("main") ? cn.cached(sql) : cn.prepare(sql);
    backend::Connection::bind(st, 1, table);
    QString name;
    if (cn.step(st))
        name = columnText(st, 0);
    if (schema == QLatin1String("main"))
        sqlite3_reset(st);
    else
        sqlite3_finalize(st);
    return name;
}

bool Database::Impl::tableExists(const QString& schema, const QString& table)
{
    return !realTableName(schema, table).isEmpty();
}

// Builds the full definition of a table from three sources: the real columns, the stored
// descriptions, and the SQL types for what is not described. The result is cached by schema and
// lower-case name. The reference points into that cache and dies with forgetMeta, so methods that
// change the structure, such as createIndex and addField, take a copy.
const TableDef& Database::Impl::tableMeta(const QString& schema, const QString& table)
{
    const QString key = schema + QLatin1Char('\t') + table.toLower();
    auto it = metaCache.constFind(key);
    if (it != metaCache.constEnd())
        return *it;
    auto& cn = c();
    const QString real = realTableName(schema, table);
    if (real.isEmpty())
        throw Error(3078, QStringLiteral("La table '%1' est introuvable dans la base '%2'.").arg(table, cn.fileName()));

    QString createSql;
    {
        sqlite3_stmt* st = cn.prepare(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type='table' AND name = ?").arg(schema));
        StmtGuard g{st};
        backend::Connection::bind(st, 1, real);
        if (cn.step(st))
            createSql = columnText(st, 0);
    }
    const bool hasAutoinc = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);

    QHash<QString, Field> metaFields;
    QVector<Index> metaIndexes;
    const bool hasMeta = tableExists(schema, kFieldsTable);
    if (hasMeta) {
        sqlite3_stmt* st = cn.prepare(QStringLiteral("SELECT FieldName, Type, Size, Attributes, DefaultValue, AllowZeroLength, "
                                                     "Required FROM %1.%2 WHERE TableName = ? COLLATE NOCASE")
                                          .arg(schema, kFieldsTable));
        StmtGuard g{st};
        backend::Connection::bind(st, 1, real);
        while (cn.step(st)) {
            Field f;
            f.Name = columnText(st, 0);
            f.Type = sqlite3_column_int(st, 1);
            f.Size = sqlite3_column_int(st, 2);
            f.Attributes = sqlite3_column_int(st, 3);
            // NULL leaves DefaultValue invalid, which means no default; an empty text is a default
            // of its own.
            if (sqlite3_column_type(st, 4) != SQLITE_NULL)
                f.DefaultValue = columnText(st, 4);
            f.AllowZeroLength = sqlite3_column_int(st, 5) != 0;
            f.Required = sqlite3_column_int(st, 6) != 0;
            metaFields.insert(f.Name.toLower(), f);
        }
    }
    if (tableExists(schema, kIndexesTable)) {
        sqlite3_stmt* st = cn.prepare(QStringLiteral("SELECT IndexName, Fields, IsPrimary, IsUnique, IgnoreNulls FROM %1.%2 "
                                                     "WHERE TableName = ? COLLATE NOCASE ORDER BY rowid")
                                          .arg(schema, kIndexesTable));
        StmtGuard g{st};
        backend::Connection::bind(st, 1, real);
        while (cn.step(st)) {
            Index i;
            i.Name = columnText(st, 0);
            // Fields are stored in one text, separated by semicolons, with a leading minus for
            // descending order. "CODE;-DATEF" gives the fields CODE and DATEF with Descending
            // false and true. The two lists must stay the same length.
            for (const QString& part : columnText(st, 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const bool desc = part.startsWith(QLatin1Char('-'));
                i.Fields << (desc ? part.mid(1) : part);
                i.Descending << desc;
            }
            i.Primary = sqlite3_column_int(st, 2) != 0;
            i.Unique = sqlite3_column_int(st, 3) != 0;
            i.IgnoreNulls = sqlite3_column_int(st, 4) != 0;
            metaIndexes.push_back(i);
        }
    }

    TableDef d(real);
    QVector<Field>& fields = TableDefAccess::fields(d);
    QString ipk;
    {
        sqlite3_stmt* st = cn.prepare(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, quoteIdent(real)));
        StmtGuard g{st};
        int pkCount = 0;
        QString pkName, pkType;
        while (cn.step(st)) {
            const QString name = columnText(st, 1);
            const QString decl = columnText(st, 2);
            const int pk = sqlite3_column_int(st, 5);
            // pk is the column's 1-based place in the primary key, or 0. Counting the key columns
            // shows below whether the key is a single column.
            if (pk > 0) {
                ++pkCount;
                pkName = name;
                pkType = decl;
            }
            Field f;
            auto m = metaFields.constFind(name.toLower());
            if (m != metaFields.constEnd()) {
                // The real columns lead: a description whose column no longer exists is ignored,
                // and the name and position come from the table, so only the type, size and rules
                // are taken from the stored description.
                f = *m;
                f.Name = name;
            } else {
                // A counter needs all three conditions: first in the key, AUTOINCREMENT in the
                // SQL, and exactly the type INTEGER.
                f = fieldFromDeclaredType(name, decl, pk == 1 && hasAutoinc && decl.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0);
                if (sqlite3_column_type(st, 4) != SQLITE_NULL) {
                    QString dflt = columnText(st, 4);
                    f.DefaultValue = dflt;
                }
                f.Required = sqlite3_column_int(st, 3) != 0;
            }
            f.OrdinalPosition = int(fields.size());
            fields.push_back(f);
        }
        // A single INTEGER key is the row id itself. SQLite has no separate index for it and does
        // not report one, which is why a PrimaryKey entry is made up below.
        if (pkCount == 1 && pkType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            ipk = pkName;
    }
    QVector<Index>& indexes = TableDefAccess::indexes(d);
    indexes = metaIndexes;
    if (metaFields.isEmpty()) {
        // A table made by another tool: its integer key and its own indexes, under their names.
        if (!ipk.isEmpty() && metaIndexes.isEmpty()) {
            Index pk;
            pk.Name = QStringLiteral("PrimaryKey");
            pk.Fields << ipk;
            pk.Primary = pk.Unique = true;
            indexes.push_back(pk);
        }
        sqlite3_stmt* st = cn.prepare(QStringLiteral("PRAGMA %1.index_list(%2)").arg(schema, quoteIdent(real)));
        StmtGuard g{st};
        QVector<QPair<QString, bool>> list;
        while (cn.step(st)) {
            const QString origin = columnText(st, 3);
            // Origin c marks indexes made by CREATE INDEX; those SQLite makes itself for UNIQUE or
            // PRIMARY KEY clauses have another origin and generated names.
            if (origin == QLatin1String("c"))
                list.push_back({columnText(st, 1), sqlite3_column_int(st, 2) != 0});
        }
        for (const auto& [iname, unique] : list) {
            Index i;
            i.Name = iname;
            i.Unique = unique;
            sqlite3_stmt* si = cn.prepare(QStringLiteral("PRAGMA %1.index_info(%2)").arg(schema, quoteIdent(iname)));
            StmtGuard gi{si};
            while (cn.step(si))
                i.Fields << columnText(si, 2);
            indexes.push_back(i);
        }
    }
    return *metaCache.insert(key, d);
}

QStringList Database::Impl::primaryKey(const QString& schema, const QString& table)
{
    // An empty list means the table has no known key. The field order is that of the index.
    const TableDef& d = tableMeta(schema, table);
    for (const Index& i : d.Indexes())
        if (i.Primary)
            return i.Fields;
    return {};
}

void Database::Impl::ensureMetaTables(const QString& schema)
{
    // The queries table is created last, so its presence shows that the two others were created
    // before it. If an earlier attempt stopped halfway, the test fails and the IF NOT EXISTS
    // statements complete the set.
    if (tableExists(schema, kQueriesTable))
        return;
    auto& cn = c();
    cn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (TableName TEXT NOT NULL COLLATE NOCASE, FieldName TEXT NOT NULL "
                           "COLLATE NOCASE, Ordinal INTEGER, Type INTEGER, Size INTEGER, Attributes INTEGER, DefaultValue TEXT, "
                           "AllowZeroLength INTEGER, Required INTEGER, PRIMARY KEY (TableName, FieldName))")
                .arg(schema, kFieldsTable));
    cn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (TableName TEXT NOT NULL COLLATE NOCASE, IndexName TEXT NOT NULL "
                           "COLLATE NOCASE, SqlName TEXT, Fields TEXT, IsPrimary INTEGER, IsUnique INTEGER, IgnoreNulls "
                           "INTEGER, PRIMARY KEY (TableName, IndexName))")
                .arg(schema, kIndexesTable));
    cn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (Name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, SQL TEXT)")
                .arg(schema, kQueriesTable));
}

// Stores what SQLite does not keep about a field. The key is table and field name, both ignoring
// case, so writing a field again replaces its description instead of adding a second one. The side
// tables must exist already.
void Database::Impl::writeFieldMeta(const QString& schema, const QString& table, const Field& f)
{
    auto& cn = c();
    sqlite3_stmt* st = cn.prepare(QStringLiteral("INSERT OR REPLACE INTO %1.%2 (TableName, FieldName, Ordinal, Type, Size, "
                                                 "Attributes, DefaultValue, AllowZeroLength, Required) VALUES (?,?,?,?,?,?,?,?,?)")
                                      .arg(schema, kFieldsTable));
    StmtGuard g{st};
    backend::Connection::bind(st, 1, table);
    backend::Connection::bind(st, 2, f.Name);
    backend::Connection::bind(st, 3, f.OrdinalPosition);
    backend::Connection::bind(st, 4, f.Type);
    backend::Connection::bind(st, 5, f.Size);
    backend::Connection::bind(st, 6, f.Attributes);
    const QVariant dv = f.DefaultValue;
    // The default is stored as its text, such as Date() or 5, and defaultFor interprets it when a
    // row needs it. Without a default, NULL is stored so that tableMeta finds none.
    backend::Connection::bind(st, 7, (dv.isValid() && !dv.isNull()) ? QVariant(dv.toString()) : QVariant());
    backend::Connection::bind(st, 8, f.AllowZeroLength ? 1 : 0);
    backend::Connection::bind(st, 9, f.Required ? 1 : 0);
    cn.step(st);
}

namespace {

// Checks made before any SQL runs, so that the caller gets a Jet error number and a clear message
// rather than a SQLite syntax or duplicate column error.
void checkNames(const TableDef& def)
{
    if (def.Name().trimmed().isEmpty())
        throw Error(3125, QStringLiteral("Une table sans nom ne peut pas être créée."));
    if (isHiddenTable(def.Name()))
        throw Error(3125, QStringLiteral("Le nom '%1' est réservé au moteur de base de données.").arg(def.Name()));
    if (def.Fields().isEmpty())
        throw Error(3264, QStringLiteral("La table '%1' n'a aucun champ.").arg(def.Name()));
    int autoCount = 0;
    for (int i = 0; i < def.Fields().size(); ++i) {
        const Field& f = def.Fields()[i];
        if (f.Name.trimmed().isEmpty())
            throw Error(3264, QStringLiteral("Un champ de la table '%1' n'a pas de nom.").arg(def.Name()));
        for (int j = 0; j < i; ++j)
            if (def.Fields()[j].Name.compare(f.Name, Qt::CaseInsensitive) == 0)
                throw Error(3191, QStringLiteral("Le champ '%1' est défini deux fois dans la table '%2'.").arg(f.Name, def.Name()));
        if (f.isAutoIncrement())
            ++autoCount;
    }
    // A counter becomes the INTEGER PRIMARY KEY of its table, and SQLite allows only one.
    if (autoCount > 1)
        throw Error(3000, QStringLiteral("La table '%1' ne peut avoir qu'un seul champ NuméroAuto.").arg(def.Name()));
}

QString createTableSql(const QString& schema, const QString& name, const QVector<Field>& fields)
{
    QStringList cols;
    for (const Field& f : fields)
        cols << columnDef(f);
    // The three values go in with a single arg call, which fills the places in one pass. Chained
    // calls would take a % followed by a digit inside a field name or a GLOB text for another
    // place to fill.
    return QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(schema, quoteIdent(name), cols.join(QStringLiteral(", ")));
}

// The SQL index of a Jet index; empty when the key is the AutoNumber (the row id itself).
QString indexSqlName(const QString& table, const Index& idx, const QVector<Field>& fields)
{
    if (idx.Primary && idx.Fields.size() == 1) {
        for (const Field& f : fields)
            if (f.isAutoIncrement() && f.Name.compare(idx.Fields[0], Qt::CaseInsensitive) == 0)
                return {};
    }
    // Index names are unique in a whole SQLite file but only within a table in Jet, so the table
    // name is put in front: PrimaryKey on CLIENTS becomes CLIENTS_PrimaryKey.
    return table + QLatin1Char('_') + idx.Name;
}

void runCreateIndex(backend::Connection& cn, const QString& schema, const QString& table, const Index& idx,
                    const QVector<Field>& fields)
{
    const QString sqlName = indexSqlName(table, idx, fields);
    // The key is the row id, which SQLite already keeps unique and ordered, so there is nothing to
    // create.
    if (sqlName.isEmpty())
        return;
    QStringList cols;
    for (int k = 0; k < idx.Fields.size(); ++k) {
        // Descending may be shorter than Fields, or empty; a missing entry means ascending.
        const bool desc = k < idx.Descending.size() && idx.Descending[k];
        cols << quoteIdent(idx.Fields[k]) + (desc ? QStringLiteral(" DESC") : QString());
    }
    const bool unique = idx.Primary || idx.Unique;
    // In CREATE INDEX the schema goes before the index name, and the table must be named without
    // one.
    cn.exec(QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
                .arg(unique ? QStringLiteral("UNIQUE ") : QString(), schema, quoteIdent(sqlName), quoteIdent(table),
                     cols.join(QStringLiteral(", "))),
            QStringLiteral("index '%1' de la table '%2'").arg(idx.Name, table));
}

}  // namespace

// Creates the SQL index and, when writeMeta is set, its description, both or neither. Names are
// checked against a copy of the definition, because forgetMeta at the end empties the cache it
// came from.
void Database::Impl::createIndex(const QString& schema, const QString& table, const Index& idx, bool writeMeta)
{
    auto& cn = c();
    const TableDef meta = tableMeta(schema, table);
    if (idx.Name.trimmed().isEmpty())
        throw Error(3264, QStringLiteral("Un index sans nom ne peut pas être créé sur la table '%1'.").arg(table));
    if (idx.Fields.isEmpty())
        throw Error(3264, QStringLiteral("L'index '%1' de la table '%2' n'a aucun champ.").arg(idx.Name, table));
    for (const QString& f : idx.Fields)
        if (!meta.hasField(f))
            throw Error(3265, QStringLiteral("Le champ '%1' de l'index '%2' n'existe pas dans la table '%3'.").arg(f, idx.Name, table));
    if (writeMeta) {
        if (meta.index(idx.Name))
            throw Error(3284, QStringLiteral("L'index '%1' existe déjà dans la table '%2'.").arg(idx.Name, table));
        // A table may have many unique indexes but one primary key. The check has to be made here
        // because in SQL a primary index is just another unique index.
        if (idx.Primary)
            for (const Index& i : meta.Indexes())
                if (i.Primary)
                    throw Error(3283, QStringLiteral("La table '%1' a déjà une clé primaire.").arg(table));
    }
    Savepoint sp(cn, "kx_index");
    try {
        runCreateIndex(cn, schema, meta.Name(), idx, meta.Fields());
    } catch (const Error& e) {
        // 3022 is the duplicate value error. It is raised again with a message that names the
        // index, since here the duplicates are in rows already stored, not in a row being written.
        if (e.number() == 3022)
            throw Error(3022, QStringLiteral("L'index '%1' ne peut pas être créé : la table '%2' contient des doublons.")
                                  .arg(idx.Name, table));
        throw;
    }
    if (writeMeta) {
        ensureMetaTables(schema);
        QStringList parts;
        for (int k = 0; k < idx.Fields.size(); ++k)
            parts << ((k < idx.Descending.size() && idx.Descending[k]) ? QStringLiteral("-") : QString()) + idx.Fields[k];
        sqlite3_stmt* st = cn.prepare(QStringLiteral("INSERT OR REPLACE INTO %1.%2 (TableName, IndexName, SqlName, Fields, "
                                                     "IsPrimary, IsUnique, IgnoreNulls) VALUES (?,?,?,?,?,?,?)")
                                          .arg(schema, kIndexesTable));
        StmtGuard g{st};
        backend::Connection::bind(st, 1, meta.Name());
        backend::Connection::bind(st, 2, idx.Name);
        // Empty for a key on the counter, which records that this index has no SQL object of its
        // own.
        backend::Connection::bind(st, 3, indexSqlName(meta.Name(), idx, meta.Fields()));
        backend::Connection::bind(st, 4, parts.join(QLatin1Char(';')));
        backend::Connection::bind(st, 5, idx.Primary ? 1 : 0);
        // A primary key is unique even if the caller did not say so; runCreateIndex applies the
        // same rule to the SQL index.
        backend::Connection::bind(st, 6, (idx.Unique || idx.Primary) ? 1 : 0);
        backend::Connection::bind(st, 7, idx.IgnoreNulls ? 1 : 0);
        cn.step(st);
    }
    sp.release();
    forgetMeta();
    touchAll();
}

// Creates the table, its field descriptions and its indexes as one step. It does not check that
// the base is writable; Append and makeTable do that before calling.
void Database::Impl::createTable(const QString& schema, const TableDef& def)
{
    checkNames(def);
    auto& cn = c();
    if (tableExists(schema, def.Name()))
        throw Error(3010, QStringLiteral("La table '%1' existe déjà dans la base '%2'.").arg(def.Name(), cn.fileName()));
    Savepoint sp(cn, "kx_ddl");
    ensureMetaTables(schema);
    QVector<Field> fields = def.Fields();
    for (int i = 0; i < fields.size(); ++i) {
        // Positions follow the order of the list, whatever the caller left in them, and missing
        // sizes are filled in before columnDef and writeFieldMeta use them.
        fields[i].OrdinalPosition = i;
        if (fields[i].Size <= 0)
            fields[i].Size = defaultSize(fields[i].Type);
    }
    cn.exec(createTableSql(schema, def.Name(), fields), QStringLiteral("création de la table '%1'").arg(def.Name()));
    for (const QString& t : {kFieldsTable, kIndexesTable}) {
        // A table of the same name dropped by a plain SQL statement can leave descriptions behind,
        // and tableMeta would mix them with the new table's own.
        sqlite3_stmt* st = cn.prepare(QStringLiteral("DELETE FROM %1.%2 WHERE TableName = ?").arg(schema, t));
        StmtGuard g{st};
        backend::Connection::bind(st, 1, def.Name());
        cn.step(st);
    }
    for (const Field& f : std::as_const(fields))
        writeFieldMeta(schema, def.Name(), f);
    // createIndex checks its fields through tableMeta, which must read the table just created and
    // not an earlier entry under the same name.
    forgetMeta();
    for (const Index& idx : def.Indexes())
        createIndex(schema, def.Name(), idx, true);
    sp.release();
    forgetMeta();
    touchAll();
}

// Adds a column to a stored table, by ALTER TABLE when SQLite allows it and otherwise by
// rebuilding the table. The copy of the definition matters, because the cache is emptied on the
// way.
void Database::Impl::addField(const QString& table, const Field& f)
{
    checkWritable();
    const TableDef meta = tableMeta(QStringLiteral("main"), table);
    if (meta.hasField(f.Name))
        throw Error(3191, QStringLiteral("Le champ '%1' existe déjà dans la table '%2'.").arg(f.Name, table));
    const QString dv = f.DefaultValue.toString().trimmed().toUpper();
    if (f.isAutoIncrement() || dv == QLatin1String("DATE()") || dv == QLatin1String("NOW()")) {
        // SQLite adds neither a counter nor a computed default to a table that has rows: the
        // table is rebuilt around the new field, keeping its rows, indexes and descriptions.
        rebuildTable(meta.Name(), f);
        return;
    }
    auto& cn = c();
    Savepoint sp(cn, "kx_ddl");
    ensureMetaTables(QStringLiteral("main"));
    Field nf = f;
    nf.OrdinalPosition = int(meta.Fields().size());
    cn.exec(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2").arg(quoteIdent(meta.Name()), columnDef(nf)),
            QStringLiteral("ajout du champ '%1' à la table '%2'").arg(f.Name, table));
    // Fields described only by their SQL type get their description now, so that it survives.
    for (const Field& old : meta.Fields())
        writeFieldMeta(QStringLiteral("main"), meta.Name(), old);
    writeFieldMeta(QStringLiteral("main"), meta.Name(), nf);
    sp.release();
    cn.clearCache();
    forgetMeta();
    touchAll();
}

// Replaces a table by a copy that has one more field: create the copy, move the rows, drop the
// original, rename the copy, then make the indexes and descriptions again. This all happens in one
// savepoint, so a failure, such as a row refused by a CHECK of the copy, leaves the original as it
// was.
void Database::Impl::rebuildTable(const QString& table, const Field& extra)
{
    auto& cn = c();
    const TableDef meta = tableMeta(QStringLiteral("main"), table);
    QVector<Field> fields = meta.Fields();
    if (extra.isAutoIncrement())
        for (const Field& f : fields)
            if (f.isAutoIncrement())
                throw Error(3000, QStringLiteral("La table '%1' a déjà un champ NuméroAuto ('%2').").arg(table, f.Name));
    Field nf = extra;
    nf.OrdinalPosition = int(fields.size());
    fields.push_back(nf);
    // Only the old columns are listed in the copy, so SQLite fills the new one itself: a counter
    // numbers the rows 1, 2, 3 in row id order, and a Date() default gives them all the current
    // date.
    QStringList oldCols;
    for (const Field& f : meta.Fields())
        oldCols << quoteIdent(f.Name);
    const QString tmp = meta.Name() + QStringLiteral("_kx_rebuild");

    // Statements kept prepared on the table could hold locks that make its DROP fail.
    cn.clearCache();
    // By default SQLite checks every view when a table is renamed, and it would stop on views that
    // name the table just dropped, such as those made by CreateQueryDef. The old behaviour skips
    // this check. It is switched outside the savepoint and must be switched back on both ways out.
    cn.exec(QStringLiteral("PRAGMA legacy_alter_table=ON"));
    try {
        Savepoint sp(cn, "kx_rebuild");
        ensureMetaTables(QStringLiteral("main"));
        // Removes a copy that an interrupted rebuild may have left under this name.
        cn.exec(QStringLiteral("DROP TABLE IF EXISTS main.%1").arg(quoteIdent(tmp)));
        cn.exec(createTableSql(QStringLiteral("main"), tmp, fields));
        cn.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM main.%3 ORDER BY rowid")
                    .arg(quoteIdent(tmp), oldCols.join(QStringLiteral(", ")), quoteIdent(meta.Name())),
                QStringLiteral("reconstruction de la table '%1'").arg(table));
        cn.exec(QStringLiteral("DROP TABLE main.%1").arg(quoteIdent(meta.Name())));
        cn.exec(QStringLiteral("ALTER TABLE main.%1 RENAME TO %2").arg(quoteIdent(tmp), quoteIdent(meta.Name())));
        // The indexes went with the original table, so their names are free again. Their stored
        // descriptions are keyed by the table name, which has not changed, and need no rewriting.
        for (const Index& idx : meta.Indexes())
            runCreateIndex(cn, QStringLiteral("main"), meta.Name(), idx, fields);
        for (const Field& f : std::as_const(fields))
            writeFieldMeta(QStringLiteral("main"), meta.Name(), f);
        if (nf.isAutoIncrement()) {
            // A declared key on other fields stays a unique index under its own name; the
            // counter becomes the row id.
        }
        sp.release();
    } catch (...) {
        // The savepoint has already rolled back here, since its destructor runs before the handler
        // is entered.
        cn.exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
        cn.clearCache();
        forgetMeta();
        throw;
    }
    cn.exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
    cn.clearCache();
    forgetMeta();
    touchAll();
}

// Translates Jet SQL with callbacks that map file paths, attach the files a statement names and
// look up keys. primaryKey takes schema then table, the reverse of the callback's order.
jetsql::Translation Database::Impl::translate(const QString& sql, bool injectRowid)
{
    jetsql::TranslateOptions o;
    o.mapPath = [](const QString& p) { return DBEngine::mapPath(p); };
    o.attach = [this](const QString& file) { return c().attach(file); };
    o.primaryKey = [this](const QString& table, const QString& schema) { return primaryKey(schema, table); };
    o.injectRowid = injectRowid;
    try {
        return jetsql::translate(sql, o);
    } catch (...) {
        // The attach callback may have attached files before the translation failed, and no caller
        // would receive the aliases needed to use them.
        c().releaseAttachments();
        throw;
    }
}

// Returns the translation of a statement, reusing an earlier one for the same text. kept comes
// back true when the plan is stored, including when it has just been stored; Execute uses it to
// decide whether the statement may stay prepared.
jetsql::Translation Database::Impl::executePlan(const QString& sql, bool& kept)
{
    auto it = writePlans.constFind(sql);
    kept = it != writePlans.constEnd();
    if (kept)
        return *it;
    jetsql::Translation tr = translate(sql, false);
    const bool writesRows = tr.kind == jetsql::Translation::Insert || tr.kind == jetsql::Translation::Update ||
                            tr.kind == jetsql::Translation::Delete;
    // A plan that names other files depends on aliases valid only while those files are attached,
    // so only row changes within this base are kept.
    if (writesRows && tr.files.isEmpty() && !tr.sql.isEmpty()) {
        // Callers that paste values into their SQL make a new text each time. Emptying the map
        // once it holds more than 200 plans bounds its size without tracking which ones are still
        // used.
        if (writePlans.size() > 200)
            writePlans.clear();
        writePlans.insert(sql, tr);
        kept = true;
    }
    return tr;
}

// Carries out SELECT ... INTO: works out the fields from the query's columns, creates the table,
// then fills it by running the query again as the source of an INSERT. Returns the number of rows
// written.
int Database::Impl::makeTable(const jetsql::Translation& tr, const QVariantList& params)
{
    auto& cn = c();
    // A negative index means the table goes into this base; otherwise it picks the alias of the
    // attached file that receives it.
    const QString schema = tr.intoFileIndex < 0 ? QStringLiteral("main") : tr.fileAliases[tr.intoFileIndex];
    if (schema != QLatin1String("main") || tr.intoFileIndex < 0)
        checkWritable();
    if (tableExists(schema, tr.intoTable))
        throw Error(3010, QStringLiteral("La table '%1' existe déjà dans la base '%2'.")
                              .arg(tr.intoTable, tr.intoFileIndex < 0 ? cn.fileName() : QFileInfo(tr.files[tr.intoFileIndex]).fileName()));

    TableDef def(tr.intoTable);
    QVector<Field>& fields = TableDefAccess::fields(def);
    {
        sqlite3_stmt* st = cn.prepare(tr.sql);
        StmtGuard g{st};
        backend::Connection::bindAll(st, params);
        const int n = sqlite3_column_count(st);
        bool stepped = false, hasRow = false;
        for (int i = 0; i < n; ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
            const char* dbn = sqlite3_column_database_name(st, i);
            const char* tbl = sqlite3_column_table_name(st, i);
            const char* org = sqlite3_column_origin_name(st, i);
            Field f;
            bool known = false;
            // These three names are given only for a result column taken straight from a table.
            // The source field's description is better than its SQL type, so it is tried first.
            if (dbn && tbl && org) {
                const TableDef& src = tableMeta(QString::fromUtf8(dbn), QString::fromUtf8(tbl));
                if (src.hasField(QString::fromUtf8(org))) {
                    f = src.field(QString::fromUtf8(org));
                    known = true;
                }
            }
            if (!known) {
                const char* decl = sqlite3_column_decltype(st, i);
                if (decl) {
                    f = fieldFromDeclaredType(name, QString::fromUtf8(decl), false);
                } else {
                    // An expression: the type of its first value.
                    if (!stepped) {
                        // Stepped at most once, and only if some expression has no declared type.
                        // The row is used for its value types alone; the rows themselves are
                        // copied later by the INSERT.
                        hasRow = cn.step(st);
                        stepped = true;
                    }
                    // With no row, or a Null in the first one, the type cannot be known and the
                    // field becomes a 255-character text. A first value of 3 gives a Long, and 2.5
                    // gives a Double.
                    const int t = hasRow ? sqlite3_column_type(st, i) : SQLITE_TEXT;
                    f = TableDef::CreateField(name, t == SQLITE_INTEGER ? dbLong : t == SQLITE_FLOAT ? dbDouble
                                                                                   : t == SQLITE_BLOB  ? dbLongBinary
                                                                                                       : dbText,
                                              t == SQLITE_TEXT || t == SQLITE_NULL ? 255 : 0);
                }
            }
            // A made table takes each field's type and size, nothing more: no default, no
            // required rule, and a counter becomes a plain Long holding the copied numbers (a
            // dossier copied through a work table must not carry its counter back with it).
            f.Name = name;
            f.Required = false;
            f.DefaultValue = QVariant();
            if (f.isAutoIncrement()) {
                // The counter bit is cleared, so isAutoIncrement no longer holds and columnDef
                // writes an ordinary column.
                f.Attributes = (f.Attributes & ~dbAutoIncrField) | dbFixedField;
                f.Type = dbLong;
                f.Size = defaultSize(dbLong);
            }
            // Two columns may share a name in a query but not in a table. The later one takes its
            // table as a prefix: a second CODE coming from LIGNES becomes LIGNES.CODE, or
            // Expr.CODE for an expression.
            for (const Field& other : std::as_const(fields))
                if (other.Name.compare(f.Name, Qt::CaseInsensitive) == 0)
                    f.Name = QStringLiteral("%1.%2").arg(QString::fromUtf8(tbl ? tbl : "Expr"), name);
            f.OrdinalPosition = int(fields.size());
            fields.push_back(f);
        }
    }
    // The statement that described the columns has ended with its block, so it no longer reads
    // while the structure changes. This savepoint encloses the one in createTable: if the INSERT
    // fails, the new table goes too.
    Savepoint sp(cn, "kx_maketable");
    createTable(schema, def);
    QStringList cols;
    for (const Field& f : std::as_const(fields))
        cols << quoteIdent(f.Name);
    sqlite3_stmt* ins = cn.prepare(QStringLiteral("INSERT INTO %1.%2 (%3) %4")
                                       .arg(schema, quoteIdent(tr.intoTable), cols.join(QStringLiteral(", ")), tr.sql));
    StmtGuard g{ins};
    backend::Connection::bindAll(ins, params);
    cn.step(ins, tr.sql);
    // SQLite reports the count of the last row-changing statement, which at this point is the
    // INSERT and not the description writes made by createTable.
    const int changed = cn.changes();
    sp.release();
    return changed;
}

// Text of a stored query, found whatever the case of the name. A null string means there is no
// such query, which is what QueryDefExists tests; a query stored with a NULL text is therefore
// returned as empty but not null.
QString Database::Impl::querySql(const QString& name)
{
    if (!tableExists(QStringLiteral("main"), kQueriesTable))
        return {};
    auto& cn = c();
    sqlite3_stmt* st = cn.cached(QStringLiteral("SELECT SQL FROM main.%1 WHERE Name = ?").arg(kQueriesTable));
    backend::Connection::bind(st, 1, name);
    QString sql;
    if (cn.step(st)) {
        sql = columnText(st, 0);
        if (sql.isNull())
            sql = QLatin1String("");
    }
    sqlite3_reset(st);
    return sql;
}

// ---------------------------------------------------------------------------------------------
// Database

Database::Database() : d_(new Impl), tabledefs_(new TableDefCollection(this)) {}

Database::~Database() = default;

QString Database::Name() const { return d_->path; }
QString Database::Version() const { return QStringLiteral("4.0"); }
bool Database::isReadOnly() const { return d_->readOnly; }
bool Database::isOpen() const { return d_->conn != nullptr; }

void Database::Close()
{
    // Closing twice is harmless. An open transaction is rolled back, not committed, and errors are
    // ignored because the connection is about to go anyway.
    if (!d_->conn)
        return;
    if (d_->conn->inTransaction())
        sqlite3_exec(d_->conn->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    d_->transDepth = 0;
    d_->conn.reset();
    d_->metaCache.clear();
}

// Runs a statement that returns no rows to the caller and gives the number of rows changed.
// Selections are refused with 3065. SELECT ... INTO goes to makeTable; everything else is
// prepared, bound and stepped here.
int Database::Execute(const QString& sql, int /*options*/, const QVariantList& params)
{
    auto& cn = d_->c();
    d_->checkWritable();
    // Undoes the per-statement state of the connection on every way out. It is declared before the
    // statement guards so that it is destroyed after them: SQLite cannot detach a file that a
    // statement still reads.
    struct Release {
        backend::Connection& c;
        ~Release()
        {
            c.setWriteSchema({});
            c.releaseAttachments();
        }
    } release{cn};
    bool kept = false;
    const jetsql::Translation tr = d_->executePlan(sql, kept);
    // The statement writes into another file, so the connection is told which schema that is
    // before anything runs. It is set back to none when Execute ends.
    if (tr.kind == jetsql::Translation::MakeTable && tr.intoFileIndex >= 0)
        cn.setWriteSchema(tr.fileAliases[tr.intoFileIndex]);
    else if (tr.targetFileIndex >= 0)
        cn.setWriteSchema(tr.fileAliases[tr.targetFileIndex]);
    if (tr.sql.isEmpty())
        throw Error(3129, QStringLiteral("Instruction vide pour la base '%1'.").arg(cn.fileName()));
    int changed = 0;
    if (tr.kind == jetsql::Translation::Select)
        throw Error(3065, QStringLiteral("Une requête Sélection ne peut pas être exécutée : « %1 ».").arg(sql));
    if (tr.kind == jetsql::Translation::MakeTable) {
        changed = d_->makeTable(tr, params);
    } else {
        // A statement with values to bind is one text run again and again: it stays prepared.
        const bool reuse = kept && !params.isEmpty();
        sqlite3_stmt* st = reuse ? cn.cached(tr.sql, sql) : cn.prepare(tr.sql, sql);
        // A reused statement belongs to the connection's cache and is only reset; any other is
        // finalized.
        StmtGuard g{st, !reuse};
        backend::Connection::bindAll(st, params);
        // Stepped to the end even if rows come back, because a statement may not have finished its
        // work before the last step.
        while (cn.step(st, sql)) {
        }
        changed = cn.changes();
        // Such a statement may have changed the structure, so kept statements and definitions are
        // dropped. st itself is not in that cache, since only inserts, updates and deletes have a
        // kept plan.
        if (tr.kind == jetsql::Translation::Other) {
            cn.clearCache();
            d_->forgetMeta();
        }
    }
    // Table recordsets of the written table read their rows again at their next seek.
    if (!tr.targetTable.isEmpty() && tr.targetFileIndex < 0)
        d_->touchTable(tr.targetTable);
    else
        d_->touchAll();
    d_->recordsAffected = changed;
    return changed;
}

int Database::RecordsAffected() const { return d_->recordsAffected; }

TableDefCollection& Database::TableDefs()
{
    // Called only for its check: it throws 3420 on a closed base before the caller gets a
    // collection it could not use.
    d_->c();
    return *tabledefs_;
}

void Database::CreateQueryDef(const QString& name, const QString& sql)
{
    auto& cn = d_->c();
    d_->checkWritable();
    if (name.trimmed().isEmpty())
        throw Error(3125, QStringLiteral("Une requête sans nom ne peut pas être enregistrée."));
    if (QueryDefExists(name))
        throw Error(3012, QStringLiteral("La requête '%1' existe déjà dans la base '%2'.").arg(name, cn.fileName()));
    // Jet keeps tables and queries in one set of names, and SQLite does the same for tables and
    // views.
    if (d_->tableExists(QStringLiteral("main"), name))
        throw Error(3012, QStringLiteral("Le nom '%1' est déjà celui d'une table de la base '%2'.").arg(name, cn.fileName()));
    // The text must at least read as a statement before it is kept.
    jetsql::tokenize(sql);
    Savepoint sp(cn, "kx_query");
    d_->ensureMetaTables(QStringLiteral("main"));
    sqlite3_stmt* st = cn.prepare(QStringLiteral("INSERT INTO main.%1 (Name, SQL) VALUES (?, ?)").arg(kQueriesTable));
    {
        StmtGuard g{st};
        backend::Connection::bind(st, 1, name);
        backend::Connection::bind(st, 2, sql);
        cn.step(st);
    }
    // Other tools read the query as a view; one that names other files stays a text only.
    try {
        // No attach callback is set, so trying the translation for the view does not attach any
        // file.
        jetsql::TranslateOptions o;
        o.primaryKey = [this](const QString& table, const QString& schema) { return d_->primaryKey(schema, table); };
        const jetsql::Translation tr = jetsql::translate(sql, o);
        if (tr.kind == jetsql::Translation::Select && tr.files.isEmpty()) {
            // An inner savepoint confines a failed CREATE VIEW, for example one whose table does
            // not exist yet. Only the view is undone; the query text inserted above stays, as
            // sqlite3_exec returns the failure instead of throwing it.
            cn.exec(QStringLiteral("SAVEPOINT kx_view"));
            if (sqlite3_exec(cn.handle(),
                             QStringLiteral("CREATE VIEW main.%1 AS %2").arg(quoteIdent(name), tr.sql).toUtf8().constData(),
                             nullptr, nullptr, nullptr) != SQLITE_OK)
                cn.exec(QStringLiteral("ROLLBACK TO kx_view"));
            cn.exec(QStringLiteral("RELEASE kx_view"));
        }
    } catch (const Error&) {
    }
    sp.release();
    cn.clearCache();
    d_->touchAll();
}

void Database::DeleteQueryDef(const QString& name)
{
    auto& cn = d_->c();
    // Deleting a query that does not exist does nothing, and that holds for a read-only base too,
    // because the writable check comes after.
    if (!QueryDefExists(name))
        return;
    d_->checkWritable();
    Savepoint sp(cn, "kx_query");
    sqlite3_stmt* st = cn.prepare(QStringLiteral("DELETE FROM main.%1 WHERE Name = ?").arg(kQueriesTable));
    {
        StmtGuard g{st};
        backend::Connection::bind(st, 1, name);
        cn.step(st);
    }
    // The view is looked up first, since CreateQueryDef may have stored the text without one. The
    // lookup ignores case and returns the spelling in the file.
    sqlite3_stmt* v = cn.prepare(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type='view' AND name = ? COLLATE NOCASE"));
    QString view;
    {
        StmtGuard g{v};
        backend::Connection::bind(v, 1, name);
        if (cn.step(v))
            view = columnText(v, 0);
    }
    if (!view.isEmpty())
        cn.exec(QStringLiteral("DROP VIEW main.%1").arg(quoteIdent(view)));
    sp.release();
    cn.clearCache();
    d_->touchAll();
}

bool Database::QueryDefExists(const QString& name) const { return !d_->querySql(name).isNull(); }

QVector<QueryDef> Database::QueryDefs() const
{
    QVector<QueryDef> out;
    if (!d_->tableExists(QStringLiteral("main"), kQueriesTable))
        return out;
    auto& cn = d_->c();
    sqlite3_stmt* st = cn.prepare(QStringLiteral("SELECT Name, SQL FROM main.%1 ORDER BY Name").arg(kQueriesTable));
    StmtGuard g{st};
    while (cn.step(st))
        out.push_back({columnText(st, 0), columnText(st, 1)});
    return out;
}

// Transactions nest as in Jet, which SQLite does not offer directly: the first level is a real
// transaction and deeper ones are savepoints named after the depth. Three calls run BEGIN
// IMMEDIATE, SAVEPOINT kx_t1 and SAVEPOINT kx_t2.
void Database::BeginTrans()
{
    auto& cn = d_->c();
    // IMMEDIATE takes the write lock at once, so a wait for another workstation happens here and
    // not at the first write in the middle of the work.
    if (d_->transDepth == 0)
        cn.exec(QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("début de transaction"));
    else
        cn.exec(QStringLiteral("SAVEPOINT kx_t%1").arg(d_->transDepth));
    // Counted only after the statement succeeded, so a BEGIN refused by a lock leaves no level to
    // close.
    ++d_->transDepth;
}

void Database::CommitTrans()
{
    auto& cn = d_->c();
    if (d_->transDepth == 0)
        throw Error(3034, QStringLiteral("Aucune transaction en cours sur la base '%1'.").arg(cn.fileName()));
    // Only the outermost level writes to the file. At depth 2 the savepoint to release is kx_t1,
    // hence the minus one; its changes can still be undone by the outer level.
    if (d_->transDepth == 1)
        cn.exec(QStringLiteral("COMMIT"), QStringLiteral("fin de transaction"));
    else
        cn.exec(QStringLiteral("RELEASE kx_t%1").arg(d_->transDepth - 1));
    // If COMMIT throws, the depth is unchanged and the caller can still call Rollback.
    --d_->transDepth;
    // SQLite refuses to detach a file inside a transaction, so files used during it can be let go
    // only now.
    cn.releaseAttachments();
}

void Database::Rollback()
{
    auto& cn = d_->c();
    if (d_->transDepth == 0)
        throw Error(3034, QStringLiteral("Aucune transaction en cours sur la base '%1'.").arg(cn.fileName()));
    if (d_->transDepth == 1)
        cn.exec(QStringLiteral("ROLLBACK"));
    else {
        // ROLLBACK TO leaves the savepoint on the stack; without the RELEASE, the next BeginTrans
        // would open a second one of the same name above it.
        cn.exec(QStringLiteral("ROLLBACK TO kx_t%1").arg(d_->transDepth - 1));
        cn.exec(QStringLiteral("RELEASE kx_t%1").arg(d_->transDepth - 1));
    }
    --d_->transDepth;
    // The rollback may have undone structure changes and rows that cached definitions and
    // recordsets already reflect.
    d_->forgetMeta();
    d_->touchAll();
    cn.releaseAttachments();
}

bool Database::inTransaction() const { return d_->transDepth > 0; }

// ---------------------------------------------------------------------------------------------
// DBEngine

namespace {
DBEngine::PathMapper& pathMapper()
{
    // One mapper for the whole process, created on first use so that it does not depend on the
    // order in which static objects are initialised.
    static DBEngine::PathMapper mapper;
    return mapper;
}
}  // namespace

void DBEngine::setPathMapper(PathMapper mapper) { pathMapper() = std::move(mapper); }

void DBEngine::setBusyHook(std::function<void()> hook) { backend::setBusyHook(std::move(hook)); }

void DBEngine::setLockWait(int ms) { backend::setLockWait(ms); }

int DBEngine::lockWait() { return backend::lockWait(); }

// Turns a path written inside a statement into one this system can open. Without a mapper only the
// separators change: DATA\BASE.MDB becomes DATA/BASE.MDB. OpenDatabase and CreateDatabase do not
// call it, so their callers map the path themselves if it needs it.
QString DBEngine::mapPath(const QString& path)
{
    if (pathMapper())
        return pathMapper()(path);
    return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Checks the path first so that a missing file and a folder each get their own Jet error. The
// connect string is accepted for the sake of the signature and ignored.
DatabasePtr DBEngine::OpenDatabase(const QString& path, bool exclusive, bool readOnly, const QString& /*connect*/)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists())
        throw Error(3024, QStringLiteral("Le fichier '%1' est introuvable.").arg(path));
    if (fi.isDir())
        throw Error(3051, QStringLiteral("'%1' est un dossier, pas une base de données.").arg(path));
    DatabasePtr db(new Database());
    // The absolute path is kept, so a later change of working directory does not affect Name() or
    // the messages.
    db->d_->path = fi.absoluteFilePath();
    db->d_->readOnly = readOnly;
    db->d_->conn = std::make_unique<backend::Connection>(db->d_->path, readOnly, false, exclusive);
    return db;
}

DatabasePtr DBEngine::CreateDatabase(const QString& path, const QString& /*locale*/, int /*options*/)
{
    const QFileInfo fi(path);
    if (fi.exists())
        throw Error(3204, QStringLiteral("La base '%1' existe déjà.").arg(path));
    if (!fi.absoluteDir().exists())
        throw Error(3044, QStringLiteral("Le dossier '%1' n'existe pas.").arg(fi.absolutePath()));
    DatabasePtr db(new Database());
    db->d_->path = fi.absoluteFilePath();
    db->d_->conn = std::make_unique<backend::Connection>(db->d_->path, false, true, false);
    // A new base gets its side tables at once; a base made elsewhere gets them at its first change
    // of structure or first stored query.
    db->d_->ensureMetaTables(QStringLiteral("main"));
    return db;
}

void DBEngine::Idle(int) {}

QString DBEngine::Version() { return QStringLiteral("3.6"); }

// Opens one level on the base and closes it when the object goes out of scope, by rollback unless
// commit() was called. Levels close from the innermost outwards, so these objects must end in the
// reverse of the order they were made. If BeginTrans throws, the destructor does not run and
// nothing is rolled back.
Transaction::Transaction(Database& base) : base_(base)
{
    base_.BeginTrans();
    open_ = true;
}

Transaction::Transaction(Database& base, const QStringList& otherFiles) : base_(base)
{
    auto& cn = base_.impl().c();
    try {
        // The files are attached before the transaction starts because BEGIN IMMEDIATE locks the
        // files attached at that moment; all of them are then locked for writing together.
        for (const QString& file : otherFiles)
            cn.attach(file);
        base_.BeginTrans();
    } catch (...) {
        cn.releaseAttachments();
        throw;
    }
    open_ = true;
}

Transaction::~Transaction()
{
    if (!open_)
        return;
    try {
        base_.Rollback();
    } catch (const std::exception& e) {
        // A destructor lets nothing through; the engine drops what was not committed anyway.
        qCWarning(sys::lcDatabase) << "a transaction left open could not be rolled back:" << e.what();
    }
}

void Transaction::commit()
{
    // open_ is cleared only after a successful commit, so one that throws is followed by a
    // rollback in the destructor. Call it once: a second call would close a level belonging to
    // someone else, or fail with 3034.
    base_.CommitTrans();
    open_ = false;
}

// Version of the library loaded at run time. It can differ from sqliteBuildVersionNumber, which is
// fixed by the header at compile time, when SQLite is a shared library.
int DBEngine::sqliteRuntimeVersionNumber() { return sqlite3_libversion_number(); }

int DBEngine::sqliteBuildVersionNumber() { return SQLITE_VERSION_NUMBER; }

QString DBEngine::sqliteLibraryPath()
{
    Dl_info info{};
    // dladdr finds the file whose code contains the given address, which is the program itself if
    // SQLite is linked into it. The canonical path follows symbolic links to the real file. The
    // bare library name is returned when the lookup fails.
    if (dladdr(reinterpret_cast<void*>(&sqlite3_libversion_number), &info) != 0 && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
    return QStringLiteral("libsqlite3");
}

}  // namespace db
