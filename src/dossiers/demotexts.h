// The quote texts of a demo suite: one text per version of its quote database, made from the
// Word model of the dossier's quote type, so that the dossier window shows and opens real texts.
// Needs the office.
#pragma once

#include "platform/db/db.h"

#include <QString>
#include <QStringList>

namespace dossiers {

// For every version of Quote (TDEV joined to its TDOS), makes its text in TextsFolder (a local
// folder ending with "/") from the model TextsFolder + type code + ".dot" (or ".dotm", ".dotx"),
// with the dossier's operation and the quote number written at its end, and stores it under the
// quote text name in the model's format. A version whose text exists, or whose type has no model,
// is left alone. Returns the texts written.
QStringList writeQuoteTexts(const QString& textsFolder, db::Database& quote);

}  // namespace dossiers
