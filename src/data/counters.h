// The companies' dossier counters of the quote database.
#pragma once

#include "platform/db/db.h"

namespace data {

// Raises each company's counter TSOC_NSEQ of the quote database Base to its highest dossier number
// when it lags behind; a counter is never lowered, an empty one stays empty.
void Actu_NumDossiers(db::Database& base);

}  // namespace data
