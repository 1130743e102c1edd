// A scratch folder and small databases for the database layer's tests.
#pragma once

#include "platform/db/db.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// googletest finds this overload by argument-dependent lookup, so it sits in the global namespace
// beside the Qt types. An empty list prints as {}.
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    // The separator goes before an item, and only when i is nonzero: a and b print as {"a", "b"},
    // with no trailing comma.
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << '}';
}

namespace kxtest {

class DbTest : public ::testing::Test {
protected:
    // googletest builds a new fixture object per test, so tests never share files. The destructor
    // removes the folder after the test body's locals and a derived fixture's members are gone.
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // A new database holding one table built from (name, type, size) fields.
    db::DatabasePtr create(const QString& name = QStringLiteral("test.mdb"))
    {
        // A second call in the same test needs its own name, or both calls target the same path.
        return db::DBEngine::CreateDatabase(path(name));
    }

    static db::Field field(const QString& name, int type, int size = 0, int attributes = 0)
    {
        db::Field f = db::TableDef::CreateField(name, type, size);
        // OR keeps the bits CreateField already set; the default 0 changes nothing.
        f.Attributes |= attributes;
        return f;
    }

    static db::Index index(const QString& name, const QStringList& fields, bool primary = false, bool unique = false)
    {
        db::Index i = db::TableDef::CreateIndex(name);
        i.Fields = fields;
        // The two flags are set independently: index("pk", {"id"}, true) assigns Primary true and
        // Unique false.
        i.Primary = primary;
        i.Unique = unique;
        return i;
    }
};

// Runs a statement and expects db::Error with this number.
#define EXPECT_DB_ERROR(statement, num)                                                   \
    do {                                                                                  \
        try {                                                                             \
            statement;                                                                    \
            ADD_FAILURE() << "no db::Error raised, expected " << (num);                   \
        } catch (const db::Error& e) {                                                    \
            EXPECT_EQ(e.number(), (num)) << e.description().toStdString();                \
        }                                                                                 \
    } while (0)

}  // namespace kxtest
