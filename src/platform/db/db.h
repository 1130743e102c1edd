// The database engine the program calls: the subset of the DAO object model it uses
// (DBEngine, Database, TableDef, Field, Index, QueryDef, Recordset), over SQLite files.
//
// Values travel as QVariant: an invalid (default-constructed) QVariant is Null, which is never the
// same as an empty text. Yes/No values read back as int -1 / 0; dates as QDateTime (date-only
// values at midnight). Text comparison and ordering ignore case over the whole of Unicode, as the
// suite's databases always did, while accents stay significant.
//
// Every failure raises db::Error, whose description names the file, table or field involved.
//
// In the file: dates are text, "yyyy-MM-dd" at midnight and "yyyy-MM-ddTHH:mm:ss" otherwise (string
// order is time order); Yes/No is -1/0; text columns carry the collation described above; field
// descriptions (type, size, default, required, zero-length, AutoNumber), index names and saved
// queries live in hidden tables (MSys...) that TableDefs does not list. Statements are written in
// the suite's dialect; jetsql.h translates them (and cuts them for the lists' tools).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace db {

struct TableDefAccess;

// ---------------------------------------------------------------------------------------------
// Constants, with DAO's values so that numbers read in the program's messages mean the same.

enum DataType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,   // 16-bit
    dbLong = 4,      // 32-bit
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbText = 10,     // sized text (Size = 1..255)
    dbLongBinary = 11,
    dbMemo = 12,
};

enum FieldAttribute : int {
    dbFixedField = 1,
    dbVariableField = 2,
    dbAutoIncrField = 16,
};

enum RecordsetTypeEnum : int {
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
};

enum RecordsetOption : int {
    dbReadOnly = 4,
    dbSeeChanges = 512,
    dbFailOnError = 128,
};

enum EditModeEnum : int {
    dbEditNone = 0,
    dbEditInProgress = 1,
    dbEditAdd = 2,
};

enum IdleEnum : int { dbFreeLocks = 1 };

// ---------------------------------------------------------------------------------------------

// The one exception type of the layer. `number` follows the engine's error numbers where the
// program tests them:
//   3001 invalid argument (position, seek comparison)   3010 table already exists
//   3012 query already exists        3019 Seek without an index   3020 Update/setValue without Edit
//   3021 no current record           3022 duplicate key           3024 file not found
//   3027 read-only database/recordset 3034 no transaction         3044 folder not found
//   3051/3343/3049 file cannot be opened / not a database / damaged
//   3058 primary key Null            3061 unknown field or wrong parameter count in a statement
//   3065 SELECT given to Execute     3070 unknown field in a find criterion
//   3075 syntax error (statement, criterion, date literal)       3078 table or query not found
//   3085 unknown function            3159 invalid bookmark        3163 text longer than its field
//   3164 field cannot be written (joined table, AutoNumber)      3167 record deleted
//   3191 field defined twice         3204 database already exists 3219 not a table / not a SELECT
//   3251 operation needs a table-type recordset                  3260 locked by another user
//   3265 item not found in a collection (field, table, index field)
//   3283/3284 primary key / index already exists                 3314 required field Null
//   3315 zero-length text not allowed 3349 number too large for its field
//   3420 database or recordset closed 3421 value does not convert to the field's type
//   3464 Seek key of the wrong type  3800 not an index of the table
class Error : public std::runtime_error {
public:
    Error(int number, const QString& description);
    int number() const { return number_; }
    const QString& description() const { return description_; }

private:
    int number_;
    QString description_;
};

class Database;
class Recordset;
class TableDef;
using DatabasePtr = std::shared_ptr<Database>;
using RecordsetPtr = std::shared_ptr<Recordset>;

// A field definition (table structure) and, in a recordset, the description of a column.
struct Field {
    QString Name;
    int Type = dbText;
    int Size = 50;            // declared size: characters for dbText, bytes for numbers
    int Attributes = dbVariableField;
    QVariant DefaultValue;    // Null when none
    bool AllowZeroLength = true;
    bool Required = false;
    int OrdinalPosition = 0;

    bool isAutoIncrement() const { return (Attributes & dbAutoIncrField) != 0; }
};

struct Index {
    QString Name;             // "PrimaryKey" for the primary key
    QStringList Fields;       // in key order
    QVector<bool> Descending; // per field; empty = all ascending
    bool Primary = false;
    bool Unique = false;
    bool IgnoreNulls = false;
};

// A table's structure. Made by Database::CreateTableDef (not yet in the database, appended with
// TableDefs().Append) or read from the database (then AppendField/AppendIndex change the table
// in place: adding a field works for every type, AutoNumber included).
class TableDef {
public:
    TableDef() = default;
    explicit TableDef(QString name) : name_(std::move(name)) {}

    const QString& Name() const { return name_; }
    const QVector<Field>& Fields() const { return fields_; }
    const QVector<Index>& Indexes() const { return indexes_; }
    bool hasField(const QString& name) const;       // without regard to case
    const Field& field(const QString& name) const;  // throws 3265 when absent
    const Index* index(const QString& name) const;  // nullptr when absent
    bool isAttached() const { return db_ != nullptr; }

    static Field CreateField(const QString& name, int type, int size = 0);
    static Index CreateIndex(const QString& name);

    // On a definition not yet appended: adds to the definition. On an attached one: alters the
    // table in the database at once.
    void AppendField(const Field& f);
    void AppendIndex(const Index& idx);

private:
    friend class Database;
    friend struct TableDefAccess;
    QString name_;
    QVector<Field> fields_;
    QVector<Index> indexes_;
    Database* db_ = nullptr;
};

// The collection db.TableDefs(): enumeration, exact-name and any-case lookup, Append, Refresh.
class TableDefCollection {
public:
    int Count() const;
    TableDef& operator[](int i);
    TableDef& operator[](const QString& name);      // without regard to case; throws 3265
    bool Exists(const QString& name) const;         // without regard to case
    bool ExistsExact(const QString& name) const;    // case-sensitive, as the structure update tests
    void Append(const TableDef& def);               // creates the table; 3010 when it exists
    void Delete(const QString& name);               // drops the table
    void Refresh();

private:
    friend class Database;
    explicit TableDefCollection(Database* db) : db_(db) {}
    Database* db_;
    // Definitions handed out stay valid after a Refresh (the program keeps references to them).
    std::vector<std::unique_ptr<TableDef>> defs_;
    std::vector<std::unique_ptr<TableDef>> retired_;
    bool loaded_ = false;
    void load();
};

struct QueryDef {
    QString Name;
    QString SQL;  // the query's text as it was given
};

class Database : public std::enable_shared_from_this<Database> {
public:
    ~Database();

    // Full path of the file, as the engine reports it.
    QString Name() const;
    QString Version() const;  // "4.0"
    bool isReadOnly() const;
    void Close();
    bool isOpen() const;

    // Runs an action statement written in the suite's SQL dialect (see jetsql.h). `params` bind
    // the statement's `?` markers, in order. Returns the number of rows changed.
    // A make-table statement (SELECT ... INTO t) gives t the fields' types and sizes only: no key,
    // index, default or required rule, and a counter becomes a plain Long.
    // Every value written must suit its field: a text within its size, a number for a number
    // field (within its range for whole numbers), a date for a date field; otherwise 3163, 3421
    // or 3349 naming the field, and nothing of the statement is written.
    int Execute(const QString& sql, int options = 0, const QVariantList& params = {});
    int RecordsAffected() const;

    // `source`: a table name, a saved query name, or a SELECT statement.
    // type: dbOpenTable (a table name only; index order and Seek), dbOpenDynaset, dbOpenSnapshot.
    // Default: table for a table name, dynaset otherwise.
    //
    // What each kind holds:
    //  - dbOpenTable: a cursor on the chosen index (the primary key by default). It holds the
    //    current row and a few neighbours; moves, Seek, positions and finds are indexed queries,
    //    so opening a long table and seeking one key reads one row.
    //  - dbOpenDynaset written through to one table (one table, or LEFT JOINs onto it; no
    //    grouping, DISTINCT, TOP or parameters): a keyset, the row ids of the result in order
    //    (ties in the statement's order go by row id; without ORDER BY, row id order). The first
    //    rows are read when first needed; a forward walk reads ids and values together in
    //    windows that grow as it goes; a move elsewhere, a count or AddNew reads the remaining
    //    ids (the membership is settled then). Values are kept in a bounded cache. A row another
    //    connection changed shows its new values when it is read again; a row it deleted reads
    //    as error 3167. FindFirst and its kin are one statement (the dynaset's own with the
    //    criterion added); a row found beyond the ids read so far is found by its id, its
    //    position read when a move needs it; a criterion the store cannot take is tested row by
    //    row, in order.
    //  - dbOpenSnapshot, and a dynaset that writes through to no table: every row in memory,
    //    read when opened; what others write shows after Requery.
    RecordsetPtr OpenRecordset(const QString& source, int type = 0, int options = 0,
                               const QVariantList& params = {});

    TableDefCollection& TableDefs();
    TableDef CreateTableDef(const QString& name) const { return TableDef(name); }

    // Saved queries, kept in the file so that other tools (the report engine) can read them.
    void CreateQueryDef(const QString& name, const QString& sql);  // 3012 when the name exists
    void DeleteQueryDef(const QString& name);                      // a missing query is no error
    bool QueryDefExists(const QString& name) const;
    QVector<QueryDef> QueryDefs() const;

    // Transactions. BeginTrans takes the write lock at once, so that two workstations never
    // interleave a read-then-write.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool inTransaction() const;

    // Implementation details shared with the recordsets; not for the program.
    struct Impl;
    Impl& impl() { return *d_; }
    const Impl& impl() const { return *d_; }

private:
    friend class DBEngine;
    Database();
    std::unique_ptr<Impl> d_;
    std::unique_ptr<TableDefCollection> tabledefs_;
};

// A transaction on a database for the life of the guard: begun when it is made, committed by
// commit(), rolled back when the guard goes away without a commit (an error leaving the block).
// A failing rollback is not reported: the error that left the block is the one that counts.
//
// A save that writes more than one file names the other files: they are attached to the base's
// connection before the transaction begins (so that its start takes the write lock of every
// file at once), the statements reach their tables as [file].table (fileRef), and the commit
// writes every file or none: the engine commits attached files together through a super-journal
// beside the base's file, so a kill or a power cut at any point leaves all of them as they were
// or all of them written. The base is best a file of the shared folder: another workstation
// finishing the files' recovery must see the super-journal. A file that is the base itself is
// not attached again.
class Transaction {
public:
    explicit Transaction(Database& base);
    Transaction(Database& base, const QStringList& otherFiles);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& base_;
    bool open_ = false;
};

class DBEngine {
public:
    // Opens a file shared read-write (or read-only). 3024 when the file does not exist,
    // 3051/3343 when it cannot be opened or is not a database.
    static DatabasePtr OpenDatabase(const QString& path, bool exclusive = false, bool readOnly = false,
                                    const QString& connect = {});
    // Creates a new empty database file; 3204 when the file exists. `locale` and `options` are
    // accepted for compatibility (";LANGID=0x0409;CP=1252;COUNTRY=0", format versions).
    static DatabasePtr CreateDatabase(const QString& path, const QString& locale = {}, int options = 0);
    // Accepted and harmless: SQLite releases read locks at the end of each statement.
    static void Idle(int action = dbFreeLocks);
    static QString Version();  // "3.6"

    // The SQLite library under the engine, for the start-up's check: the version found at run
    // time and the one the program was built against (3040001 for 3.40.1), and the file of the
    // library loaded ("libsqlite3" when the system does not say).
    static int sqliteRuntimeVersionNumber();
    static int sqliteBuildVersionNumber();
    static QString sqliteLibraryPath();

    // File names written inside statements (`IN 'file'`, `[folder\\file].table`) are the suite's
    // Windows-form paths: this function turns them into local paths. Default: "\\" becomes "/".
    using PathMapper = std::function<QString(const QString&)>;
    static void setPathMapper(PathMapper mapper);
    static QString mapPath(const QString& path);

    // Called when a statement starts waiting for a lock another workstation holds (a save that
    // waits): the program shows that it is waiting. Empty: nobody is told.
    static void setBusyHook(std::function<void()> hook);
    // How long a statement waits for another workstation's lock before it fails (5 seconds
    // unless set; 0 fails at once).
    static void setLockWait(int ms);
    static int lockWait();
};

// A value of the current row, with its column's description.
class FieldValue {
public:
    const QString& Name() const;
    int Type() const;
    int Size() const;
    QVariant Value() const;
    void setValue(const QVariant& v);  // only between Edit/AddNew and Update
    bool isNull() const { return Value().isNull(); }

private:
    friend class Recordset;
    FieldValue(Recordset* rs, int i) : rs_(rs), i_(i) {}
    Recordset* rs_;
    int i_;
};

using Bookmark = QByteArray;

class Recordset {
public:
    ~Recordset();

    QString Name() const;
    int Type() const;         // dbOpenTable, dbOpenDynaset, dbOpenSnapshot
    bool Updatable() const;
    void Close();

    // Navigation. A move past either end sets EOF/BOF; on an empty recordset both are true.
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int rows);
    bool Eof() const;
    bool Bof() const;
    // The number of rows: exact at every call (a keyset reads the rest of its row ids first; a
    // table counts its rows), as the program has always relied on.
    int RecordCount() const;
    int AbsolutePosition() const;     // 0-based; -1 without a current row
    void setAbsolutePosition(int pos);
    Bookmark getBookmark() const;     // 3021 without a current row
    void setBookmark(const Bookmark& b);
    Bookmark LastModified() const;    // the row last added or changed through this recordset
    RecordsetPtr Clone() const;       // same rows, own position (before the first row)
    void Requery();                   // re-reads the source: rows added by others appear

    // Table-type recordsets: index order and Seek. op: "=", ">=", ">", "<=", "<". Keys may be
    // fewer than the index's fields (partial key). A failed seek leaves the current row where it
    // was and sets NoMatch.
    void setIndex(const QString& indexName);
    QString Index() const;
    void Seek(const QString& op, const QVariantList& keys);

    // Finds with a criterion in the suite's SQL dialect ("TCLI_CODE >= 'AB'", "[F] = #1/2/2024#").
    // A failed find leaves the current row where it was and sets NoMatch.
    void FindFirst(const QString& criteria);
    void FindNext(const QString& criteria);
    void FindLast(const QString& criteria);
    void FindPrevious(const QString& criteria);
    bool NoMatch() const;

    // Editing. Update writes the row (to the base table by its key for a dynaset over a join);
    // a text longer than its field's size is refused with 3163 naming the field.
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    int EditMode() const;

    // Columns of the current row.
    int FieldCount() const;
    QVector<Field> FieldDefs() const;
    FieldValue Fields(int i);
    FieldValue Fields(const QString& name);      // without regard to case; 3265 when absent
    FieldValue operator[](const QString& name) { return Fields(name); }
    FieldValue operator[](int i) { return Fields(i); }
    QVariant value(const QString& name) const;    // Null when the field is Null
    QVariant value(int i) const;
    void setValue(const QString& name, const QVariant& v);
    void setValue(int i, const QVariant& v);
    bool hasField(const QString& name) const;

    struct Impl;
    Impl& impl() { return *d_; }

private:
    friend class Database;
    Recordset();
    std::unique_ptr<Impl> d_;
};

// Literals for the few places where the program keeps a statement as text that is later cut and
// rewritten (the lists' select, search and sort tools): one quoting rule for each kind of value.
QString quoteText(const QString& text);          // 'O''Brien'
QString quoteNumber(double value);               // C locale, no thousands separator
QString quoteNumber(qint64 value);
QString quoteDate(const QDate& date);            // #mm/dd/yyyy#
QString quoteDate(const QDateTime& dateTime);    // #mm/dd/yyyy hh:mm:ss#, time dropped at midnight

// A file named inside a statement, between brackets ([folder/file].table): a name holding a
// bracket could end the name early, so it is refused (error 3044) rather than read as part of the
// statement.
QString fileRef(const QString& path);

}  // namespace db
