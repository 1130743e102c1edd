// A new mail with one attachment, for the user to complete and send. The mail client is provided
// by the part of the program that holds it, through the entry below; until one is installed, the
// mail says plainly that the mail client is not configured.
#pragma once

#include <QString>

#include <functional>

namespace startup {

// What the mail client provides: a new mail shown to the user, with a recipient, a subject and
// one attachment, not sent. It raises an error the user can read when it fails.
using MailComposer = std::function<void(const QString& attachment, const QString& subject, const QString& to)>;
void setMailComposer(MailComposer composer);

// Opens a new mail to Destinataire with Sujet and the file PieceJointe attached, for the user to
// complete and send. Any failure, or no mail client installed, shows "Envoi mail: " and what
// failed, untranslated.
void Envoi_Mail_PJ(const QString& PieceJointe, const QString& Sujet, const QString& Destinataire);

}  // namespace startup
