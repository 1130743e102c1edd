// Shared between the database and recordset implementations; not for the program.
#pragma once

#include "platform/db/backend.h"
#include "platform/db/db.h"
#include "platform/db/jetsql.h"

#include <QHash>

#include <memory>
#include <vector>

namespace db {

struct TableDefAccess {
    static QVector<Field>& fields(TableDef& d) { return d.fields_; }
    static QVector<Index>& indexes(TableDef& d) { return d.indexes_; }
    static void setName(TableDef& d, const QString& n) { d.name_ = n; }
    static void attach(TableDef& d, Database* db) { d.db_ = db; }
};

// Names of the hidden tables that keep what SQLite does not: declared types and sizes,
// defaults, Jet index names, saved queries.
inline const QString kFieldsTable = QStringLiteral("MSysKxFields");
inline const QString kIndexesTable = QStringLiteral("MSysKxIndexes");
inline const QString kQueriesTable = QStringLiteral("MSysKxQueries");

bool isHiddenTable(const QString& name);

// The description of a column known only by its SQL declared type (a table made elsewhere).
Field fieldFromDeclaredType(const QString& name, const QString& decl, bool autoinc);

// A default value as the field's value ("" / "False" / 0 / Date()...), Null when none.
QVariant defaultFor(const Field& f);

// The statements a dynaset kept as a keyset reads its rows through, made from its own statement
// (see keysetText in recordset.cpp): its row ids alone in order, its rows by row id, a window of its
// rows in order, and the next rows after a row id.
struct KeysetStatements {
    bool joined = false;
    QString keysSql;
    QString valuesSql;
    QString describeSql;
    QString orderedSql;
    // The statement reads one table whole in row id order (no condition, order or join): a walk
    // reads on from the last row id rather than skipping the rows before.
    bool rowidOrder = false;
    QString nextSql;
};

// What opening a recordset on a statement settles from the statement's text alone, kept per
// text so that a list opened again and again is not translated each time (statements naming
// other files are not kept: their translation attaches the files).
struct OpenPlan {
    jetsql::Translation tr;
    bool keysetText = false;   // the text lends itself to a keyset (see recordset.cpp)
    KeysetStatements keyset;
};

struct Database::Impl {
    std::unique_ptr<backend::Connection> conn;
    QString path;
    bool readOnly = false;
    int recordsAffected = 0;
    int transDepth = 0;
    QHash<QString, TableDef> metaCache;  // "schema\ttable(lower)"
    // Change stamps: every change takes the next number; a table-type recordset re-reads its
    // rows when a stamp newer than its own touches its table.
    quint64 stamp = 0;
    quint64 globalStamp = 0;             // statements and structure changes (any table)
    QHash<QString, quint64> tableStamp;  // changes through recordsets, per table (lower case)

    backend::Connection& c();  // throws 3420 when closed
    void checkWritable();

    bool tableExists(const QString& schema, const QString& table);
    QString realTableName(const QString& schema, const QString& table);  // empty when absent
    // The table's structure (from the hidden tables, inferred for tables made elsewhere).
    const TableDef& tableMeta(const QString& schema, const QString& table);
    QHash<QString, OpenPlan> openPlans;  // by statement text
    // A keyset's finds as statements, by the keyset's statement and the criterion's shape (its
    // text literals as numbered markers); a null text when the criterion does not translate.
    QHash<QString, QString> findPlans;
    // Translations of statements that write rows (insert, update, delete) and name no other file,
    // by statement text: a work table filled by many statements of one text translates once.
    QHash<QString, jetsql::Translation> writePlans;
    void forgetMeta()
    {
        metaCache.clear();
        openPlans.clear();
        findPlans.clear();
        writePlans.clear();
    }
    QStringList primaryKey(const QString& schema, const QString& table);

    void ensureMetaTables(const QString& schema);
    void createTable(const QString& schema, const TableDef& def);
    void createIndex(const QString& schema, const QString& table, const Index& idx, bool writeMeta);
    void addField(const QString& table, const Field& f);
    void rebuildTable(const QString& table, const Field& extra);
    void writeFieldMeta(const QString& schema, const QString& table, const Field& f);

    // Translates a statement, attaching the files it names.
    jetsql::Translation translate(const QString& sql, bool injectRowid);
    // The translation of a statement to execute, kept in writePlans when it may be; `kept` tells.
    jetsql::Translation executePlan(const QString& sql, bool& kept);
    int makeTable(const jetsql::Translation& tr, const QVariantList& params);

    QString querySql(const QString& name);  // null when no such saved query

    void touchTable(const QString& table)
    {
        tableStamp[table.toLower()] = ++stamp;
        if (conn)
            conn->noteWrite();
    }
    void touchAll()
    {
        globalStamp = ++stamp;
        if (conn)
            conn->noteWrite();
    }
    quint64 stampOf(const QString& table) const { return std::max(globalStamp, tableStamp.value(table.toLower())); }
};

}  // namespace db
