// The document-link viewer: the documents linked to a project and a key (the dossier window's
// documents). The document-link database is provided by the part of the program that holds it,
// through the entry below; until one is installed, the viewer says plainly that the function is
// not available and does nothing.
#pragma once

#include <QString>

#include <functional>

namespace startup {

// What the document-link database provides: making sure the project's row exists (Crea_Proj).
using ProjectRegistrar = std::function<void(const QString& projet)>;
void setProjectRegistrar(ProjectRegistrar registrar);

// Starts the document-link viewer on a project and a key (the dossier window passes
// "PLOVIR-DEVIS" and the dossier key). The viewer is VFilomar.exe in the parent folder of the
// program's folder; the document-link database FILOMAR.MDB in the stock database's folder. When
// either is missing, says which and starts nothing. Its one argument is the stock database's
// folder, the project and the key, separated by commas.
void Lance_LiensDoc(const QString& Projet, const QString& Cle);

// The message of an incomplete document-link configuration (each line ended by CR LF).
QString liensDocIncompleteMessage(bool baseMissing, bool viewerMissing, const QString& stockFolder);

}  // namespace startup
