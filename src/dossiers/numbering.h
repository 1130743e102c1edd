// Numbering of new dossiers and versions.
//
// The company counter TSOC_NSEQ is the one value every workstation updates in common. A new
// dossier takes the counter plus one and is written in the same transaction (which takes the
// database's write lock at its start): two workstations never get the same number, and a dossier
// is never written under a number its workstation did not take: when anything fails, the counter
// goes back to where it was and nothing is written.
#pragma once

#include "platform/db/db.h"
#include "startup/trap.h"
#include "services/values.h"

#include <QString>

#include <functional>
#include <optional>

namespace dossiers {

// A refusal of the dossier rules (a counter at the end of its room, a version past 99, an unknown
// company). Number 6 (overflow) or 3021 (no such record), so the window's messages read alike.
class Refus : public services::RunError {
public:
    using services::RunError::RunError;
};

// Within an open transaction of Base: TSOC_NSEQ of company Soc plus one, written back and
// returned. A Null counter counts as 0. Refus when the company does not exist or when the next
// number would pass 99999 (the counter is then left as it was).
qint64 prendreNumeroDossier(db::Database& base, const QString& soc);

// Takes the next number of Soc and calls Ecrire with it (the caller writes the dossier row on the
// same database), all in one transaction. Returns the number. On any failure the transaction is
// rolled back (counter unchanged, no row) and the error passed on.
qint64 numeroterEtEcrire(db::Database& base, const QString& soc, const std::function<void(qint64)>& ecrire);

// The number of a new version: 0 for the first, the last version's number plus one otherwise.
// Refus when that number would pass 99.
int numeroNouvelleVersion(std::optional<int> derniereVersion);

// The highest version number of a dossier, none when it has no version.
std::optional<int> derniereVersion(db::Database& base, const QString& soc, qint64 numDoss);

}  // namespace dossiers
