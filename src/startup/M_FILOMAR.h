// The document-link database FILOMAR.MDB, in the stock database's folder: the documents (photos,
// plans, data sheets, letters) that an outside viewer links to the records of the suite's modules.
// The program opens it and keeps the links of the current request, registers once the project of
// the quotes (so that the viewer can link documents to dossiers), opens a linked document with the
// desktop's program for it, and names a document's type from its extension.
#pragma once

#include "platform/db/db.h"

#include <QString>

class QWidget;

namespace startup {

// The module's state, kept for the program's life once the database has been opened.
struct Filomar {
    QString Rep_Liens;                 // folder of the database (the stock database's folder)
    QString Mdb_Liens;                 // "FILOMAR.MDB"
    db::DatabasePtr DB_Liens;          // none until the first successful opening
    db::RecordsetPtr RS_Proj;          // the projects
    db::RecordsetPtr RS_ProjDet;       // the documents of the current request
    QString Proj_Liens, Val_Liens;     // project and key value of the current request
};
Filomar& filomar();
// Forgets the open database and the request (tests; the program keeps them to its end).
void resetFilomar();

// True when FILOMAR.MDB is in the stock database's folder; the first call that finds it opens
// it, with the projects and the documents as dynasets, and later calls keep it. A missing file
// is no error (false, nothing said); a file that cannot be opened says "Ouvre_Filomar:" and why.
bool Ouvre_Filomar();

// Makes sure TPROJ holds the row of project Projet (pointing the viewer at the dossiers through
// the quote database's query RDOS); an existing row is never changed. Works on a connection of
// its own. A failure says "Crea proj: " and why, and adds nothing.
void Crea_Proj(const QString& Projet);

// The documents of project Projet linked to the record whose key is Valeur, as the current
// request (Proj_Liens, Val_Liens, RS_ProjDet). The database must be open (Ouvre_Filomar).
// Returns the number of documents.
int Charge_Documents(const QString& Projet, const QString& Valeur);

// The document-type label of an extension given in capitals without its dot ("PDF" gives
// "Fichier PDF"), or an empty text.
QString Type_Fichier(const QString& Extension);

// True when a linked document may be handed to the desktop's opener: its extension is one whose
// type Type_Fichier names, or a picture's; and it is no program or script, whatever its name
// says (an execute bit, or a script's or program's extension).
bool documentOuvrable(const QString& cheminLocal);

// Opens the document Chemin (a stored path) with the desktop's program for its type, the path
// passed as one argument, never through a shell. A document that documentOuvrable refuses, or
// that does not exist, is not opened and nothing is said. A failure to start the opener shows
// its description.
void Ouvre_Fichier(QWidget* Fenetre, const QString& Chemin);

}  // namespace startup
