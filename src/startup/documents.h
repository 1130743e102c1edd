// Where the program's documents lie (quote texts, pro-forma invoices, their PDF exports): in the
// texts folder (the quote database's folder, Rep_Devis) or in the documents folder inside it,
// Rep_GestDoc. Every place that opens, creates, copies, deletes, views or mails a document asks
// Rech_Doc for its path first.
//
// Folders are kept in the suite's stored form ("D:\DATA\SOC1\", or a local folder); the paths
// given back are in the same form, and reach the disk through sys::toLocalPath.
#pragma once

#include <QString>
#include <QVariant>

namespace startup {

// The documents folder: the texts folder followed by "DOC_" and the product name, set once at
// start-up (empty before).
QString& Rep_GestDoc();

// Sets Rep_GestDoc to Dossier, "DOC_" and Produit (without final separator) and creates that
// folder when it is missing (one level: Dossier itself must exist). True when it created it;
// False when it was there already or could not be made (silently).
bool Init_Rep_Doc(const QString& Dossier, const QString& Produit);

// The full path of the document NomFichier: Dossier followed by it while a file of that name lies
// in Dossier (a sub-folder, a hidden file or a device does not count; the name matches without
// regard to case); else its path in the documents folder while that folder exists, whether or
// not the document is there yet; else Dossier followed by it. Dossier ends with its separator.
// A failure of the lookup shows "Rech. doc: " and its description and gives an empty text.
QString Rech_Doc(const QString& Dossier, const QString& NomFichier);

// 1 when the document is a read-only file (its owner may not write it), an empty value
// otherwise. A hidden file (name beginning with ".") does not count, as it would carry further
// attributes. A file that does not exist raises sys::Error.
QVariant Est_LectureSeule(const QString& Chemin);

}  // namespace startup
