// Declarative table definitions: every table of the suite's databases is described once, as data,
// and the same description creates the table, serves the structure update and lets tests compare a
// database with what it should hold.
#pragma once

#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace data {

struct FieldDef {
    QString name;
    int type = db::dbText;
    int size = 0;                 // characters for a text; 0 = the type's standard size
    bool autoNumber = false;      // an AutoNumber counter (Long)
    QVariant defaultValue;        // Null when none
    bool allowZeroLength = true;
    bool required = false;

    // The declared size as the engine reports it: the text's length, or the byte size of a number.
    int declaredSize() const;
};

struct IndexDef {
    QString name;                 // "PrimaryKey" for the primary key
    QStringList fields;
    bool primary = false;
    bool unique = false;
};

struct TableSchema {
    QString name;
    QVector<FieldDef> fields;
    QVector<IndexDef> indexes;

    const FieldDef* field(const QString& fieldName) const;  // exact name; nullptr when absent
    const IndexDef* index(const QString& indexName) const;
    const IndexDef* primaryKey() const;
    // The same table under another name (the work-table templates copy the dossier tables).
    TableSchema renamed(const QString& newName) const;
    // The same table without any key or index (the shape of a copied work table).
    TableSchema withoutIndexes() const;
};

// One database file: its tables in creation order.
struct DatabaseSchema {
    QString fileName;             // the file name the suite gives it (e.g. "DBPATH.MDB"); may be empty
    QVector<TableSchema> tables;

    const TableSchema* table(const QString& tableName) const;  // exact name
};

// Byte size of a number field of the given type, as the engine declares it (Boolean 1, Integer 2,
// Long 4, Double 8, Date 8 ...); 0 for texts of unknown size, memos and binaries.
int standardSize(int type);

// Builders that keep the table descriptions short and readable.
FieldDef text(const QString& name, int size);
FieldDef memo(const QString& name);
FieldDef boolean(const QString& name);
FieldDef booleanDefault(const QString& name, bool value);
FieldDef integer16(const QString& name);
FieldDef integer32(const QString& name);
FieldDef autoNumber(const QString& name);
FieldDef real(const QString& name);        // Double
FieldDef real32(const QString& name);      // Single
FieldDef currency(const QString& name);
FieldDef dateTime(const QString& name);
IndexDef primaryKey(const QStringList& fields);
IndexDef uniqueIndex(const QString& name, const QStringList& fields);
IndexDef plainIndex(const QString& name, const QStringList& fields);

// The engine's definitions of a described field, index and table.
db::Field toField(const FieldDef& def);
db::Index toIndex(const IndexDef& def);
db::TableDef toTableDef(const db::Database& database, const TableSchema& schema);

// Creates one table in an open database (db::Error 3010 when it exists).
void createTable(db::Database& database, const TableSchema& schema);

// Creates a new database file with every table of the schema. The file must not exist
// (db::Error 3204). Returns the open database.
db::DatabasePtr createDatabase(const QString& path, const DatabaseSchema& schema);

}  // namespace data
