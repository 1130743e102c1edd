// The demo suite's pro-forma invoice model FACPROF.dotx: a first-page header with the customer
// block, the quote number and the invoice date ("_P1" bookmarks), a header of the following pages,
// a footer and the totals' table. Needs the office.
#pragma once

#include <QString>

namespace demo {

// Writes FACPROF.dotx into TextsFolder (a local folder); returns its path.
QString writeProformaModel(const QString& textsFolder);

}  // namespace demo
