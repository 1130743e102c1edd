// The program's databases for the tests. Making one from its schema writes and syncs every table
// one after the other (half a second a database on a busy machine); a case only needs an empty
// file of that schema. Each kind is made from the schema once per test program, in a template
// folder, and every case gets a copy of that file.
#pragma once

#include "platform/db/db.h"

#include <QString>

namespace kxtest {

// One of the data layer's makers: data::createQuoteDatabase, data::createCommercialDatabase...
using DatabaseMaker = db::DatabasePtr (*)(const QString& path);

// A new database at Path, as Make makes it (the same tables, indexes and relations), open. Where
// Make refuses (the file exists, the folder is missing) it is Make's own error that is thrown.
db::DatabasePtr madeOnce(DatabaseMaker make, const QString& path);

}  // namespace kxtest
