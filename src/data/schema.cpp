/*
 * Describes tables and indexes as plain values and turns them into engine objects. The small
 * builders fill FieldDef and IndexDef, toField and toIndex translate them, and toTableDef gathers
 * the results into a definition. createTable appends that definition to a database, taking a
 * longer path when a field is a counter, and createDatabase does this for each table in schema
 * order. The lookups return pointers into the schema's own lists, so a result is good only while
 * that schema lives and its lists stay unchanged.
 */
#include "data/schema.h"

#include "data/names.h"

namespace data {

// Size in bytes of a fixed-width type. Text, memo and other types not listed give 0, so callers
// must handle text before coming here.
int standardSize(int type)
{
    switch (type) {
    case db::dbBoolean: return 1;
    case db::dbByte: return 1;
    case db::dbInteger: return 2;
    case db::dbLong: return 4;
    case db::dbCurrency: return 8;
    case db::dbSingle: return 4;
    case db::dbDouble: return 8;
    case db::dbDate: return 8;
    default: return 0;
    }
}

// The size member counts for text only: text with size 0 gives 50, while a Long gives 4 whatever
// size holds, and a memo gives 0.
int FieldDef::declaredSize() const
{
    if (type == db::dbText)
        return size > 0 ? size : 50;  // the engine's default text size
    return standardSize(type);
}

// The match is case-sensitive and the first hit wins; null means there is no such field.
const FieldDef* TableSchema::field(const QString& fieldName) const
{
    for (const FieldDef& f : fields)
        if (f.name == fieldName)
            return &f;
    return nullptr;
}

const IndexDef* TableSchema::index(const QString& indexName) const
{
    for (const IndexDef& i : indexes)
        if (i.name == indexName)
            return &i;
    return nullptr;
}

const IndexDef* TableSchema::primaryKey() const
{
    for (const IndexDef& i : indexes)
        if (i.primary)
            return &i;
    return nullptr;
}

TableSchema TableSchema::renamed(const QString& newName) const
{
    TableSchema copy = *this;
    copy.name = newName;
    return copy;
}

TableSchema TableSchema::withoutIndexes() const
{
    TableSchema copy = *this;
    copy.indexes.clear();
    return copy;
}

const TableSchema* DatabaseSchema::table(const QString& tableName) const
{
    for (const TableSchema& t : tables)
        if (t.name == tableName)
            return &t;
    return nullptr;
}

FieldDef text(const QString& name, int size)
{
    FieldDef f;
    f.name = name;
    f.type = db::dbText;
    f.size = size;
    return f;
}

static FieldDef ofType(const QString& name, int type)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

FieldDef memo(const QString& name) { return ofType(name, db::dbMemo); }
FieldDef boolean(const QString& name) { return ofType(name, db::dbBoolean); }
FieldDef integer16(const QString& name) { return ofType(name, db::dbInteger); }
FieldDef integer32(const QString& name) { return ofType(name, db::dbLong); }
FieldDef real(const QString& name) { return ofType(name, db::dbDouble); }
FieldDef real32(const QString& name) { return ofType(name, db::dbSingle); }
FieldDef currency(const QString& name) { return ofType(name, db::dbCurrency); }
FieldDef dateTime(const QString& name) { return ofType(name, db::dbDate); }

FieldDef booleanDefault(const QString& name, bool value)
{
    FieldDef f = ofType(name, db::dbBoolean);
    f.defaultValue = value;
    return f;
}

FieldDef autoNumber(const QString& name)
{
    FieldDef f = ofType(name, db::dbLong);
    f.autoNumber = true;
    return f;
}

// The order of fields is kept as the order of the key's columns.
IndexDef primaryKey(const QStringList& fields)
{
    IndexDef i;
    i.name = QString::fromLatin1(PrimaryKey);
    i.fields = fields;
    i.primary = true;
    i.unique = true;
    return i;
}

IndexDef uniqueIndex(const QString& name, const QStringList& fields)
{
    IndexDef i;
    i.name = name;
    i.fields = fields;
    i.unique = true;
    return i;
}

IndexDef plainIndex(const QString& name, const QStringList& fields)
{
    IndexDef i;
    i.name = name;
    i.fields = fields;
    return i;
}

db::Field toField(const FieldDef& def)
{
    db::Field f = db::TableDef::CreateField(def.name, def.type, def.declaredSize());
    f.Size = def.declaredSize();
    // The three types of varying length get the variable flag, the rest the fixed one. The counter
    // flag is then added with |= so that this choice survives.
    f.Attributes = def.type == db::dbText || def.type == db::dbMemo || def.type == db::dbLongBinary
                       ? db::dbVariableField
                       : db::dbFixedField;
    if (def.autoNumber)
        f.Attributes |= db::dbAutoIncrField;
    f.DefaultValue = def.defaultValue;
    f.AllowZeroLength = def.allowZeroLength;
    f.Required = def.required;
    return f;
}

db::Index toIndex(const IndexDef& def)
{
    db::Index idx = db::TableDef::CreateIndex(def.name);
    idx.Fields = def.fields;
    idx.Primary = def.primary;
    // A primary index is made unique even if its definition leaves unique unset.
    idx.Unique = def.unique || def.primary;
    return idx;
}

db::TableDef toTableDef(const db::Database& database, const TableSchema& schema)
{
    db::TableDef def = database.CreateTableDef(schema.name);
    for (const FieldDef& f : schema.fields)
        def.AppendField(toField(f));
    for (const IndexDef& i : schema.indexes)
        def.AppendIndex(toIndex(i));
    return def;
}

void createTable(db::Database& database, const TableSchema& schema)
{
    // A table with a counter is made in two steps: first without the counter, with the indexes
    // that do not name it; then the counter is appended (it becomes the row id) and the indexes
    // on it follow. The engine reports the row id as the table's key as soon as the table has a
    // counter and no index of its own, so an index on the counter alone may already stand.
    const FieldDef* counter = nullptr;
    for (const FieldDef& f : schema.fields)
        if (f.autoNumber)
            counter = &f;
    if (!counter) {
        database.TableDefs().Append(toTableDef(database, schema));
        return;
    }
    TableSchema first = schema;
    first.fields.clear();
    first.indexes.clear();
    QVector<IndexDef> later;
    // Compares addresses, not names. This works because counter points into schema.fields itself,
    // which this loop walks too, and not into the copy.
    for (const FieldDef& f : schema.fields)
        if (&f != counter)
            first.fields.append(f);
    // An index naming the counter must wait, since its field is not in the first table. With a
    // counter Id, an index on (Name, id) goes to later, as case is ignored, and one on Name alone
    // goes to first.
    for (const IndexDef& i : schema.indexes)
        (i.fields.contains(counter->name, Qt::CaseInsensitive) ? later : first.indexes).append(i);
    const bool counterFirst = counter == &schema.fields.first();
    if (first.fields.isEmpty() || counterFirst) {
        // The counter keeps its place as the first field: make the table whole, then its indexes.
        TableSchema whole = schema;
        whole.indexes.clear();
        database.TableDefs().Append(toTableDef(database, whole));
        // Replaces the split made above: the whole table was created without indexes, so all of
        // them must be added now.
        later = schema.indexes;
    } else {
        database.TableDefs().Append(toTableDef(database, first));
        database.TableDefs().Refresh();
        // The counter lands after the other fields: a schema of A, Id, B, with Id as counter,
        // makes a table of A, B, Id.
        database.TableDefs()[schema.name].AppendField(toField(*counter));
    }
    database.TableDefs().Refresh();
    for (const IndexDef& i : later) {
        // Looked up again on each pass, because the Refresh that ends a pass may replace the
        // definitions and leave an older reference stale.
        db::TableDef& def = database.TableDefs()[schema.name];
        const db::Index* existing = def.index(i.name);
        // Skips an index that already stands, such as the key reported for the counter. Name,
        // field list and primary flag must all agree; a difference in unique alone does not cause
        // an append.
        if (existing && existing->Fields == i.fields && existing->Primary == i.primary)
            continue;
        def.AppendIndex(toIndex(i));
        database.TableDefs().Refresh();
    }
}

db::DatabasePtr createDatabase(const QString& path, const DatabaseSchema& schema)
{
    db::DatabasePtr database = db::DBEngine::CreateDatabase(path);
    for (const TableSchema& t : schema.tables)
        createTable(*database, t);
    database->TableDefs().Refresh();
    return database;
}

}  // namespace data
