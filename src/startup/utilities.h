// The application's small utilities shared by several windows: code-to-label lookup, quantity formatting, the document-link viewer, the read-only test of a
// document, a new mail with one attachment, dragging a frame, and the realignment of the
// companies' dossier counters.
//
// The mail client and the document-link database are provided by the parts of the program that
// hold them, through the entries below; until one is installed, the
// routine that needs it says plainly that the function is not available and does nothing.
#pragma once

#include "platform/db/db.h"
#include "platform/ui/bound/boundgrid.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace startup {

// ---- Small utilities ------------------------------------------------------------------------

// The label at the index of the first entry of Codes equal to Code (exact, case-sensitive), or
// "" when none is.
QString Lib_DepuisCode(const QString& Code, const QStringList& Codes, const QStringList& Libelles);

// A quantity written with the quantity decimals Gl_NbrDec: -1 the value's own text, unchanged;
// 0 the mask "#######0"; n the mask "#######0." followed by n zeros. The value is read as a
// number first in every case (a text that is not one raises services::ConversionError).
QString Format_Qte(const QVariant& Valeur);
QString Format_Qte(const QVariant& Valeur, int NbrDec);

// Deletes the grid's active row (or the selected block's rows), then leaves the grid on the
// nearest following visible row, else the nearest preceding one; a grid left without a visible
// row gets a new empty row. The grid ends marked as changed, in edit mode on the first unlocked
// column. Always true.
bool Spread_SupprimeLigne(ui::BoundGrid& Grid);

// 1 when the document is a read-only file (its owner may not write it), an empty value
// otherwise. A hidden file (name beginning with ".") does not count, as it would carry further
// attributes. A file that does not exist raises sys::Error.
QVariant Est_LectureSeule(const QString& Chemin);

// ---- Document links -------------------------------------------------------------------------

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

// ---- Mail -----------------------------------------------------------------------------------

// What the mail client provides: a new mail shown to the user, with a recipient, a subject and
// one attachment, not sent. It raises an error the user can read when it fails.
using MailComposer = std::function<void(const QString& attachment, const QString& subject, const QString& to)>;
void setMailComposer(MailComposer composer);

// Opens a new mail to Destinataire with Sujet and the file PieceJointe attached, for the user to
// complete and send. Any failure, or no mail client installed, shows "Envoi mail: " and what
// failed, untranslated.
void Envoi_Mail_PJ(const QString& PieceJointe, const QString& Sujet, const QString& Destinataire);

// ---- Dragging a frame -----------------------------------------------------------------------

// Mouse pressed on a frame (button 1 the left one; x and y in twips from the frame's corner):
// the move pointer within 300 twips of the top-left corner.
void Deplace_Debut(QWidget* Cadre, int Bouton, double x, double y);
// Mouse moved over the frame: within the corner zone, the move pointer, and with the left button
// held the frame's corner jumps to the pointer.
void Deplace_Cadre(QWidget* Cadre, int Bouton, double x, double y);

// ---- Dossier counters -----------------------------------------------------------------------

// Raises each company's counter TSOC_NSEQ of the quote database to its highest dossier number
// when it lags behind; a counter is never lowered, an empty one stays empty.
void Actu_NumDossiers();
void Actu_NumDossiers(db::Database& base);

}  // namespace startup
