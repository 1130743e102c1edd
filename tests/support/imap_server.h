// A real IMAP server for the mail tests: Debian's dovecot, started on a free local port with its
// whole setup (configuration, TLS certificate made for the test, one user, the mailbox) in a
// temporary folder, without touching the system's service. TLS only (imaps), with a self-signed
// certificate that the tests trust explicitly (ImapAccount::extraCaFile).
//
//   kxtest::ImapServer server;
//   if (!server.available()) GTEST_SKIP() << server.whyUnavailable();
//   server.deliver(raw);      // a message into the inbox, as delivery does
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

namespace kxtest {

class ImapServer {
public:
    ImapServer();
    ~ImapServer();
    ImapServer(const ImapServer&) = delete;
    ImapServer& operator=(const ImapServer&) = delete;

    // False when dovecot is not installed on the machine (the reason says so); a server that is
    // installed but does not start fails the test instead.
    bool available() const { return available_; }
    QString whyUnavailable() const { return why_; }

    int port() const { return port_; }
    QString caFile() const;            // the test certificate
    static QString user() { return QStringLiteral("alice"); }
    static QString password() { return QStringLiteral("s3cret pass"); }

    // Delivers a whole message into the inbox (the next UID).
    void deliver(const QByteArray& raw);
    // Removes the message of that UID from the inbox.
    void expunge(std::uint32_t uid);
    // Stops the server (a "server down" case).
    void stop();

private:
    QString path(const QString& name) const;
    bool doveadm(const QStringList& args, const QByteArray& input = QByteArray());
    QTemporaryDir dir_;
    bool available_ = false;
    bool running_ = false;
    QString why_;
    int port_ = 0;
};

// A free local TCP port (taken from the system, then released).
int freeLocalPort();

// A program standing for one of the desktop's (mail composer, opener): a script in Dir that
// records its argument vector (one NUL-ended argument each) and ends with Code.
QString recorder(const QTemporaryDir& dir, const QString& name, int code);
// The arguments that script was given, or "<not run>".
QStringList recorded(const QString& script);

}  // namespace kxtest
