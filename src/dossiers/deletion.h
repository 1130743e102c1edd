// Deleting a dossier or a version together with its quote texts, all or nothing.
//
// Every text is checked first (a read-only text, a text open in the office, a folder the
// workstation may not write); when one cannot go, nothing is deleted. The texts are then set aside
// under a temporary name in their own folder, the rows are deleted in one transaction, and only
// when that transaction is committed are the texts removed; a failure of the rows puts the texts
// back.
#pragma once

#include "platform/db/db.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace dossiers {

// Why the text at Path (a local path) cannot be deleted now; empty when it can.
QString obstacleSuppression(const QString& path);

// The texts of every version of a dossier in the texts folder and in the documents folder (local
// folders; the documents folder may be empty or missing).
QStringList textesDuDossier(const QString& dossierTextes, const QString& dossierDocuments, qint64 numDoss,
                            const QString& soc);

// Deletes the texts and, in one transaction of Base, what SupprimerLignes deletes. Raises Refus
// naming the first text that cannot go (nothing deleted), or the rows' error (texts kept).
void supprimerAvecTextes(db::Database& base, const QStringList& textes, const std::function<void()>& supprimerLignes);

// Texts left without a dossier: a text lying under the name of a dossier or version that is being
// created now was not made by that creation (a duplication stopped between its copy and its
// commit, a text put there by hand). It is never offered to the new dossier: each one is renamed
// to "<name>.orphelin" (then ".orphelin-2"...) in its folder, kept for whoever wants it back.
// Returns the new names. Raises Refus naming the first text that cannot be moved.
QStringList mettreDeCoteTextesOrphelins(const QStringList& textes);

// The version rows of a dossier (the dossier row is deleted by its window's data source).
void supprimerVersionsDuDossier(db::Database& base, const QString& soc, qint64 numDoss);

}  // namespace dossiers
