#include "support/imap_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace kxtest {

// Listening on port 0 lets the system pick an unused port. The socket is closed again so that the
// caller's server can bind it, and nothing reserves the port after that.
int freeLocalPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const int port = s.serverPort();
    s.close();
    return port;
}

namespace {

const char* const dovecotBinary = "/usr/sbin/dovecot";
const char* const doveadmBinary = "/usr/bin/doveadm";

// Error output is merged into the normal output, so a caller can put the program's own message in
// its failure text. When the program does not start, output is left untouched.
bool run(const QString& program, const QStringList& args, const QByteArray& input = QByteArray(), QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return false;
    if (!input.isEmpty())
        p.write(input);
    // A program that reads its input to the end, as doveadm save does, would wait forever without
    // this.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

QString ImapServer::path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
// The certificate is self-signed, so it also serves as the authority a client checks it against.
QString ImapServer::caFile() const { return path(QStringLiteral("cert.pem")); }

ImapServer::ImapServer()
{
    if (!QFileInfo(QString::fromLatin1(dovecotBinary)).isExecutable()) {
        why_ = QStringLiteral("dovecot is not installed (Debian package dovecot-imapd; scripts/setup installs it)");
        return;
    }
    // From here on available_ only says that dovecot is installed: if the setup below fails, it
    // stays true while running_ stays false.
    available_ = true;
    QDir(dir_.path()).mkpath(QStringLiteral("run"));
    QDir(dir_.path()).mkpath(QStringLiteral("home"));
    QString out;
    const bool cert = run(QStringLiteral("openssl"),
                          {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                           "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", path("key.pem"), "-out",
                           path("cert.pem")},
                          {}, &out);
    if (!cert) {
        ADD_FAILURE() << "openssl could not make the test certificate: " << out.toStdString();
        return;
    }
    QFile users(path(QStringLiteral("users")));
    users.open(QIODevice::WriteOnly);
    users.write((user() + QStringLiteral(":{PLAIN}") + password() + QStringLiteral("\n")).toUtf8());
    users.close();

    // As root, the login processes run as dovecot's own unprivileged users and the mailbox belongs
    // to the dovecot user (dovecot refuses root for both); otherwise everything runs as the caller.
    uid_t mailUid = getuid();
    gid_t mailGid = getgid();
    QString loginUser, internalUser, internalGroup = QStringLiteral("dovecot");
    if (getuid() == 0) {
        const passwd* dv = getpwnam("dovecot");
        if (!dv || !getpwnam("dovenull")) {
            ADD_FAILURE() << "the users dovecot and dovenull of the dovecot package are missing";
            return;
        }
        mailUid = dv->pw_uid;
        mailGid = dv->pw_gid;
        loginUser = QStringLiteral("dovenull");
        internalUser = QStringLiteral("dovecot");
        ::chown(path(QStringLiteral("home")).toLocal8Bit().constData(), mailUid, mailGid);
        // The mail processes reach the mailbox through the temporary folder.
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ExeGroup | QFileDevice::ExeOther);
    } else {
        const passwd* me = getpwuid(getuid());
        // An account or group id may have no entry in the system's lists, as in some containers;
        // the lookup then gives null and a stock name is used.
        loginUser = internalUser = QString::fromLocal8Bit(me ? me->pw_name : "nobody");
        const group* mine = getgrgid(getgid());
        internalGroup = QString::fromLocal8Bit(mine ? mine->gr_name : "nogroup");
    }

    port_ = freeLocalPort();
    // The first arg call fills %1 to %3 together, then each later one takes the lowest number
    // left: port %4, uid %5, gid %6, group %7. Keep that order when adding a value. Port 0 turns
    // the plain imap and http listeners off, and the empty chroot settings let an ordinary user
    // run the server, since chroot needs root.
    const QString conf = QStringLiteral(
        "base_dir = %1/run\n"
        "state_dir = %1/run\n"
        "log_path = %1/dovecot.log\n"
        "protocols = imap\n"
        "listen = 127.0.0.1\n"
        "ssl = required\n"
        "ssl_cert = <%1/cert.pem\n"
        "ssl_key = <%1/key.pem\n"
        "default_login_user = %2\n"
        "default_internal_user = %3\n"
        "default_internal_group = %7\n"
        "first_valid_uid = 1\n"
        "auth_failure_delay = 0\n"
        "auth_mechanisms = plain login\n"
        "service imap-login {\n  chroot =\n  inet_listener imap {\n    port = 0\n  }\n"
        "  inet_listener imaps {\n    port = %4\n    ssl = yes\n  }\n}\n"
        "service anvil {\n  chroot =\n}\n"
        "service stats {\n  inet_listener http {\n    port = 0\n  }\n}\n"
        "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN %1/users\n}\n"
        "userdb {\n  driver = static\n  args = uid=%5 gid=%6 home=%1/home/%%u\n}\n"
        "mail_location = maildir:~/Maildir\n")
                             .arg(dir_.path(), loginUser, internalUser)
                             .arg(port_)
                             .arg(mailUid)
                             .arg(mailGid)
                             .arg(internalGroup);
    QFile f(path(QStringLiteral("dovecot.conf")));
    f.open(QIODevice::WriteOnly);
    f.write(conf.toUtf8());
    f.close();
    if (!run(QString::fromLatin1(dovecotBinary), {"-c", path("dovecot.conf")}, {}, &out)) {
        ADD_FAILURE() << "dovecot did not start: " << out.toStdString();
        return;
    }
    // Set before the wait, so that stop() also ends a server that started but never answered.
    running_ = true;
    // Ready when the port answers.
    for (int i = 0; i < 100; ++i) {
        // A fresh socket for each try: up to 200 ms to connect and 50 ms of pause, so 100 tries
        // last about 25 seconds at most.
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port_));
        if (s.waitForConnected(200))
            return;
        QThread::msleep(50);
    }
    ADD_FAILURE() << "dovecot does not listen on port " << port_;
}

// The members outlive this body, so the configuration that the stop command needs is still there.
ImapServer::~ImapServer() { stop(); }

void ImapServer::stop()
{
    if (!running_)
        return;
    // Cleared first, so a second call, such as the destructor's after an explicit stop(), does
    // nothing.
    running_ = false;
    run(QString::fromLatin1(dovecotBinary), {"-c", path("dovecot.conf"), "stop"});
    // The master removes its pid file when it has ended.
    for (int i = 0; i < 100 && QFileInfo::exists(path("run/master.pid")); ++i)
        QThread::msleep(50);
}

bool ImapServer::doveadm(const QStringList& args, const QByteArray& input)
{
    QString out;
    const bool ok = run(QString::fromLatin1(doveadmBinary), QStringList{"-c", path("dovecot.conf")} + args, input, &out);
    if (!ok)
        ADD_FAILURE() << "doveadm " << args.join(' ').toStdString() << ": " << out.toStdString();
    return ok;
}

// The message goes in on standard input. The result can be dropped because doveadm() has already
// recorded a failure.
void ImapServer::deliver(const QByteArray& raw) { doveadm({"save", "-u", user(), "-m", "INBOX"}, raw); }

void ImapServer::expunge(std::uint32_t uid)
{
    doveadm({"expunge", "-u", user(), "mailbox", "INBOX", "uid", QString::number(uid)});
}

// Writes a shell script that saves its arguments beside itself, each ended by a null byte so that
// spaces and line breaks survive, then exits with code. Called with "a b" and "c", it stores a b,
// null, c, null. A later run overwrites the record.
QString recorder(const QTemporaryDir& dir, const QString& name, int code)
{
    const QString script = dir.filePath(name);
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1.args'\nexit %2\n").arg(script).arg(code).toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return script;
}

QStringList recorded(const QString& script)
{
    QFile f(script + QStringLiteral(".args"));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<not run>")};
    QStringList out;
    for (const QByteArray& a : f.readAll().split('\0'))
        out << QString::fromUtf8(a);
    // The last null byte leaves an empty piece after the split: two arguments give three pieces. A
    // run without arguments reads back as one empty string, because printf still applies its
    // format once.
    out.removeLast();
    return out;
}

}  // namespace kxtest
