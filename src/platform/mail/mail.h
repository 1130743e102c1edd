// Mail on the workstation: a new mail shown by the desktop's mail program for the user to write
// and send (the program never sends anything), and the reading of the user's inbox over IMAP.
//
// The desktop's programs are started with argument lists, never through a shell; their names
// can be replaced (a test puts a recording script in their place).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace mail {

// ---------------------------------------------------------------------------------------------
// New mail

// The desktop programs used: the compose command (xdg-email) and the opener (xdg-open).
struct DesktopPrograms {
    QString compose = QStringLiteral("xdg-email");
    QString opener = QStringLiteral("xdg-open");
    // How long a program is waited for before it is taken as started and left to run (ms).
    int waitMs = 15000;
};
DesktopPrograms& desktopPrograms();

// True when Text is exactly one mail address (local part, "@", domain), with nothing around it
// that a mail program could read as more addresses or URL parameters.
bool isSingleAddress(const QString& text);

// Throws sys::Error (French description) when To is not empty and not one address.
void checkRecipient(const QString& to);

// How the new mail reached the user.
enum class Composed {
    MailProgram,  // the compose command took it
    Draft,        // a draft message file opened with the opener
    MailtoUrl,    // a mailto: URL opened with the opener: no attachment could be joined
};

// Opens a new mail to To (may be empty: no recipient) with Subject and, when Attachment is not
// empty, that file attached. Tries the compose command, then a draft file, then a mailto: URL.
// Throws sys::Error (French description) when To is not empty and not one address, when the
// attachment does not exist, or when no program could be started.
Composed compose(const QString& to, const QString& subject, const QString& attachment = QString());

// Opens a local file with the desktop's opener; false when it could not.
bool openWithDesktop(const QString& path);

// The draft message file: To, Subject, "X-Unsent: 1", an empty text and the attachment.
QByteArray draftMessage(const QString& to, const QString& subject, const QString& attachment);

// Writes Bytes whole to a new private file named FileName in a private folder of the temporary
// folder, and returns its local path. Throws sys::Error.
QString writePrivateTemporary(const QString& fileName, const QByteArray& bytes);

// ---------------------------------------------------------------------------------------------
// Reading a message

struct Message {
    QDateTime sent;      // the Date header (invalid when absent)
    QString address;     // the first sender's address
    QString name;        // the first sender's display name
    QString subject;     // decoded, empty when absent
    QString body;        // the plain text, empty when the message has none
    bool meetingRequest = false;  // it holds a text/calendar part of METHOD REQUEST
};

// Decodes a whole message (headers, MIME parts, encoded words, transfer encodings, charsets).
Message parseMessage(const QByteArray& raw);

// ---------------------------------------------------------------------------------------------
// The inbox over IMAP (TLS from the first byte; certificates checked)

struct ImapAccount {
    QString server;
    int port = 993;
    QString user;
    QString password;
    // A certificate authority file trusted besides the system's (empty: the system's only).
    QString extraCaFile;
    int timeoutMs = 20000;
};

// Why an IMAP exchange failed: the user can act differently on each.
class ImapError : public std::runtime_error {
public:
    enum class Kind { Connection, Login, Protocol, Changed };
    ImapError(Kind kind, const QString& description);
    Kind kind() const { return kind_; }
    QString description() const { return QString::fromUtf8(what()); }

private:
    Kind kind_;
};

struct ListedMail {
    std::uint32_t uid = 0;
    Message message;
};

struct InboxListing {
    std::uint32_t uidValidity = 0;
    std::vector<ListedMail> mails;  // in the inbox's order (ascending UIDs)
};

// The inbox's messages whose sender may be Address (the server's search, which ignores case),
// read without marking them as read. Progress is called with each message's sender address.
InboxListing listInboxFrom(const ImapAccount& account, const QString& address,
                           const std::function<void(const QString&)>& progress = {});

// The whole message of that UID, when the inbox's UIDVALIDITY is still the one given; throws
// ImapError (Changed) when the inbox was rebuilt or the message is gone.
QByteArray fetchInboxMessage(const ImapAccount& account, std::uint32_t uidValidity, std::uint32_t uid);

// ---------------------------------------------------------------------------------------------
// The desktop keyring (Secret Service). Each call waits for the keyring's answer.

struct KeyringResult {
    bool ok = false;
    QString text;  // the secret read, or the keyring's error
};
KeyringResult keyringRead(const QString& service, const QString& key);
KeyringResult keyringWrite(const QString& service, const QString& key, const QString& secret);
KeyringResult keyringDelete(const QString& service, const QString& key);

}  // namespace mail
