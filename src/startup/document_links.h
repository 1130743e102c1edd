// The document-link viewer: the documents linked to a project and a key (the dossier window's
// documents). The viewer is an outside program: the one that the key VFILOMAR of the suite
// settings names, else VFilomar.exe in the parent folder of the program's folder.
#pragma once

#include <QString>

#include <functional>

namespace startup {

// Making sure the project's row exists: Crea_Proj unless another is installed (tests).
using ProjectRegistrar = std::function<void(const QString& projet)>;
void setProjectRegistrar(ProjectRegistrar registrar);

// Starts the document-link viewer on a project and a key (the dossier window passes
// "PLOVIR-DEVIS" and the dossier key). The document-link database is FILOMAR.MDB in the stock
// database's folder. When
// either is missing, says which and starts nothing. Its one argument is the stock database's
// folder, the project and the key, separated by commas.
void Lance_LiensDoc(const QString& Projet, const QString& Cle);

// The message of an incomplete document-link configuration (each line ended by CR LF).
QString liensDocIncompleteMessage(bool baseMissing, bool viewerMissing, const QString& stockFolder);

}  // namespace startup
