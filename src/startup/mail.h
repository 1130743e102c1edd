// The program's mail: a new mail for the user to complete and send in their own mail program
// (Envoi_Mail, Envoi_Mail_PJ), the listing of the inbox mails sent from one address into the work
// table TMP_MAIL (Lister_Mails), the opening of one of them (Affiche_Mail), and the mail list
// window FLSTMAIL. The program never sends a mail itself.
//
// The inbox is the workstation's IMAP account, named by the settings file (muraldis.ini):
//   MAILSERVEUR=imap.exemple.fr   MAILPORT=993 (the default)   MAILUTILISATEUR=jean.dupont
// The password is asked at the first listing of the run; it is kept in the desktop's keyring only
// when the user agrees, never in a file or a table.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace startup {

// What makes a new mail: by default the desktop's mail program (platform/mail). Tests put a
// recorder in its place; an empty composer brings the desktop's back. It raises an error the user
// can read when it fails.
using MailComposer = std::function<void(const QString& attachment, const QString& subject, const QString& to)>;
void setMailComposer(MailComposer composer);

// Opens a new mail to Destinataire with Sujet, for the user to write and send (the third value is
// not used). An empty recipient opens a mail without recipient; one that is not a single address
// is refused. Failures show "Envoi mail: " and what failed.
void Envoi_Mail(const QString& Destinataire, const QString& Sujet, const QString& NonUtilise = QString());

// The same with the file PieceJointe attached.
void Envoi_Mail_PJ(const QString& PieceJointe, const QString& Sujet, const QString& Destinataire);

// The address whose mails the mail list window lists (set by its caller).
QString& Adr_Mail();

// Where the inbox's password is kept when the user agrees: by default the desktop's keyring.
struct PasswordKeeper {
    std::function<std::optional<QString>(const QString& account)> read;
    std::function<bool(const QString& account, const QString& password)> write;
    std::function<void(const QString& account)> forget;
};
void setPasswordKeeper(PasswordKeeper keeper);  // an empty keeper brings the keyring back
// Forgets the password typed during this run.
void forgetMailPassword();
// A certificate authority trusted besides the system's for the mail server, for this run.
void setMailAuthority(const QString& caFile);

// Adds to TMP_MAIL of the work database one row per inbox mail sent from exactly Adresse (case
// and blanks significant; meeting requests left out), in the inbox's order, and returns the table's
// row count; 0 after a failure, shown as "Lister mails : " and its description (Failed, when
// given, tells it apart from an inbox without such mails). TMAIL_NUM holds the mail's IMAP UID and
// TMAIL_FILTER the inbox's UIDVALIDITY, which Affiche_Mail needs.
long Lister_Mails(const QString& Adresse, bool* Failed = nullptr);

// Whether a new mail can go to Destinataire: empty (a mail without recipient) or one address.
// Otherwise says why, in the words of the mail routines ("Envoi mail: " and the reason), and gives
// false: a caller checks it before it prepares what the mail would carry.
bool Verifie_Destinataire(const QString& Destinataire);

// Opens the listed mail of that UID in the desktop's mail reader (a private temporary copy); a
// mail that is gone, or an inbox rebuilt since the listing, shows "Lister mails : " and why.
void Affiche_Mail(double Num, const QString& Filtre);

}  // namespace startup
