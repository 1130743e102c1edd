// Duplication of a dossier: a new dossier made of the dossier shown and of its highest version,
// renumbered for a target company, with the text of the version shown copied along on request.
//
// The rows travel through the work tables TMP_DOS and TMP_DEV. The new number is taken from the
// target company's counter in the same transaction that appends the rows (the counter every
// workstation shares, as for a new dossier), so two workstations never get the same number. A
// dossier already holding that key is refused with nothing written; texts already lying under the
// new number belong to no dossier and are set aside (mettreDeCoteTextesOrphelins), never taken
// over. The text is copied last, inside the transaction and on the disk before the commit, and
// removed again when the transaction does not go through: either the whole new dossier is there,
// or nothing of it (a kill between the copy and the commit leaves only a text that the next
// dossier of that number sets aside).
#pragma once

#include "platform/db/db.h"

#include <QDate>
#include <QString>

namespace dossiers {

struct DemandeDuplication {
    QString soc;              // the dossier shown
    qint64 numDoss = 0;
    int nseqAffiche = 0;      // the version shown: its text is the one copied
    QString cible;            // the target company
    bool copierTexte = false;       // "Recopier les documents Word"
    bool copierChampsLibres = false;  // "Recopier les champs libres 3 à 15"
    QString dossierTextes;    // the texts folder (stored form)
};

struct ResultatDuplication {
    qint64 numero = 0;
    bool texteCopie = false;
};

// Runs the duplication on the quote database Devis through the work database Loc, dated Jour.
// Refus (numbering.h) when the new key already exists; any other failure is passed on. In both
// cases nothing is left behind: no row, no counter step, no file.
ResultatDuplication dupliquerDossier(db::Database& devis, db::Database& loc, const DemandeDuplication& demande,
                                     const QDate& jour);

}  // namespace dossiers
