// The mail layer: the new mail handed to the desktop's programs (recording scripts in their
// place), the draft message, the decoding of messages, and the inbox read from a local server.
#include "platform/mail/mail.h"

#include "platform/sys/error.h"
#include "support/imap_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using kxtest::recorded;
using kxtest::recorder;

// Takes a copy of the desktop's programs and puts it back when the test's scope ends, even when an
// ASSERT leaves early. It must be created before a test changes the programs, or it would save the
// changed ones.
struct ProgramsGuard {
    mail::DesktopPrograms saved = mail::desktopPrograms();
    ~ProgramsGuard() { mail::desktopPrograms() = saved; }
};

TEST(NewMail, TheComposeCommandGetsEachValueAsItsOwnArgument)
{
    QTemporaryDir dir;
    ProgramsGuard guard;
    mail::desktopPrograms().compose = recorder(dir, QStringLiteral("compose"), 0);
    mail::desktopPrograms().opener = recorder(dir, QStringLiteral("open"), 0);
    const QString pdf = dir.filePath(QStringLiteral("00042_03_ABC.PDF"));
    // The file only has to exist, because compose refuses an attachment that is missing.
    QFile(pdf).open(QIODevice::WriteOnly);

    // A subject with shell characters and an apostrophe reaches the program unchanged.
    const QString subject = QStringLiteral("Devis n° 00042_03.ABC; $(rm -rf ~) 'x'");
    EXPECT_EQ(mail::compose(QStringLiteral("jean.dupont@exemple.fr"), subject, pdf), mail::Composed::MailProgram);
    // Each option and its value are separate arguments and the address comes last, so no shell
    // gets to split or interpret the subject.
    EXPECT_EQ(recorded(mail::desktopPrograms().compose),
              (QStringList{"--utf8", "--subject", subject, "--attach", pdf, "jean.dupont@exemple.fr"}));

    // No recipient: a mail without To, no address argument at all.
    EXPECT_EQ(mail::compose(QString(), QString()), mail::Composed::MailProgram);
    // An empty subject is still passed, as an empty argument after its option.
    EXPECT_EQ(recorded(mail::desktopPrograms().compose), (QStringList{"--utf8", "--subject", ""}));
    // The opener is only the next resort: once the compose command has succeeded it is not
    // started.
    EXPECT_EQ(recorded(mail::desktopPrograms().opener), QStringList{"<not run>"});
}

TEST(NewMail, RefusesWhatIsNotOneAddress)
{
    QTemporaryDir dir;
    ProgramsGuard guard;
    mail::desktopPrograms().compose = recorder(dir, QStringLiteral("compose"), 0);
    // Each entry breaks the rule in its own way: a question mark would add a URL parameter, a
    // comma or semicolon a second recipient, a leading dash would read as an option, and a line
    // break would start another header.
    for (const char* bad : {"a@b.fr?attach=/etc/passwd", "a@b.fr,c@d.fr", "a@b.fr; c@d.fr", "-a@b.fr", "jean dupont@b.fr",
                            "sans-arobase", "a@b.fr\nBcc: c@d.fr", "<a@b.fr>", "a%40b@c.fr", "a@@b.fr"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(mail::isSingleAddress(QString::fromUtf8(bad)));
        EXPECT_THROW(mail::compose(QString::fromUtf8(bad), QStringLiteral("s")), sys::Error);
    }
    // Checked after the whole loop: the refusal comes before the program is started, not from the
    // program itself.
    EXPECT_EQ(recorded(mail::desktopPrograms().compose), QStringList{"<not run>"});
    // An apostrophe, a plus sign and hyphens are allowed, and so is a host name without a dot.
    for (const char* good : {"a@b.fr", "jean-marc.o'neil+devis@sous.domaine-x.com", "x_1@localhost"})
        EXPECT_TRUE(mail::isSingleAddress(QString::fromUtf8(good))) << good;
}

TEST(NewMail, FallsBackToADraftThenToAMailtoUrl)
{
    QTemporaryDir dir;
    ProgramsGuard guard;
    // Made with 3 where the other tests pass 0; compose does not take this for success and goes on
    // to the draft.
    mail::desktopPrograms().compose = recorder(dir, QStringLiteral("compose"), 3);
    mail::desktopPrograms().opener = recorder(dir, QStringLiteral("open"), 0);
    const QString pdf = dir.filePath(QStringLiteral("devis.pdf"));
    {
        // The block closes the file, so its content is on disk before compose reads it for the
        // draft.
        QFile f(pdf);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4 test");
    }
    EXPECT_EQ(mail::compose(QStringLiteral("a@b.fr"), QStringLiteral("Devis n° 1"), pdf), mail::Composed::Draft);
    const QStringList opened = recorded(mail::desktopPrograms().opener);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QLatin1String(".eml")));
    // The draft holds the mail's text and attachment, so neither the group nor others may read it.
    EXPECT_EQ(QFileInfo(opened[0]).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    QFile draft(opened[0]);
    ASSERT_TRUE(draft.open(QIODevice::ReadOnly));
    const QByteArray raw = draft.readAll();
    // This header tells mail programs that the message has not been sent yet, so they open it for
    // editing.
    EXPECT_TRUE(raw.contains("X-Unsent: 1"));
    EXPECT_TRUE(raw.contains("To: a@b.fr"));
    EXPECT_TRUE(raw.contains("filename=devis.pdf"));
    // The degree sign is not ASCII and is encoded in the header, so the subject is compared after
    // decoding rather than looked for in the raw bytes.
    EXPECT_EQ(mail::parseMessage(raw).subject, QStringLiteral("Devis n° 1"));
    // The draft is still there when compose returns, since the opened program has yet to read it;
    // the test removes its folder itself.
    QDir(QFileInfo(opened[0]).path()).removeRecursively();

    // Neither program works: the URL; its subject is percent-encoded, so it adds no parameter.
    mail::desktopPrograms().compose = dir.filePath(QStringLiteral("absent"));
    // Only a URL succeeds: an opener that refuses .eml files.
    {
        // The script accepts only an argument that starts with mailto: and writes it beside
        // itself; for the .eml file it exits with 4. So the draft is tried and refused before the
        // URL gets its turn.
        const QString script = dir.filePath(QStringLiteral("urlonly"));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("#!/bin/sh\ncase \"$1\" in mailto:*) printf '%s' \"$1\" > '%1.args'; exit 0;; esac\nexit 4\n")
                    .arg(script)
                    .toUtf8());
        // Closed before it is run: Linux refuses to execute a file that is still open for writing.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        mail::desktopPrograms().opener = script;
    }
    EXPECT_EQ(mail::compose(QStringLiteral("a@b.fr"), QStringLiteral("R&D ?x=1"), pdf), mail::Composed::MailtoUrl);
    QFile url(mail::desktopPrograms().opener + QStringLiteral(".args"));
    url.open(QIODevice::ReadOnly);
    // In the subject & becomes %26, the space %20, ? becomes %3F and = becomes %3D, while the
    // address keeps its @. The attachment was passed as well, but the URL carries no trace of it.
    EXPECT_EQ(url.readAll(), QByteArray("mailto:a@b.fr?subject=R%26D%20%3Fx%3D1"));

    // With neither program present no way is left, and compose throws instead of returning a
    // result.
    mail::desktopPrograms().opener = dir.filePath(QStringLiteral("absent"));
    EXPECT_THROW(mail::compose(QStringLiteral("a@b.fr"), QString()), sys::Error);
    // A missing attachment is said, nothing is started.
    EXPECT_THROW(mail::compose(QStringLiteral("a@b.fr"), QString(), dir.filePath(QStringLiteral("none.pdf"))), sys::Error);
}

TEST(Messages, DecodesHeadersPartsAndMeetingRequests)
{
    // The same letter comes in two encodings: =C3=A7 is ç as two UTF-8 bytes, =E7 is ç as one
    // ISO-8859-1 byte. An underscore in an encoded header stands for a space.
    const QByteArray mixed =
        "From: =?UTF-8?Q?Fran=C3=A7ois_B=C3=A9ranger?= <fb@exemple.fr>\r\n"
        "Subject: =?ISO-8859-1?Q?Re=E7u_le_devis?=\r\n"
        "Date: Mon, 02 Nov 2026 10:30:00 +0000\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "Bien re=E7u, merci.\r\n"
        "--b\r\nContent-Type: text/html\r\n\r\n<p>Bien re&ccedil;u</p>\r\n--b--\r\n";
    const mail::Message m = mail::parseMessage(mixed);
    EXPECT_EQ(m.address, QStringLiteral("fb@exemple.fr"));
    EXPECT_EQ(m.name, QStringLiteral("François Béranger"));
    EXPECT_EQ(m.subject, QStringLiteral("Reçu le devis"));
    // Of the two alternatives the plain text is taken, decoded with the character set of its own
    // part.
    EXPECT_EQ(m.body.trimmed(), QStringLiteral("Bien reçu, merci."));
    // Compared in UTC, so the result does not depend on the time zone of the machine.
    EXPECT_EQ(m.sent.toUTC(), QDateTime(QDate(2026, 11, 2), QTime(10, 30), Qt::UTC));
    EXPECT_FALSE(m.meetingRequest);

    const QByteArray invite =
        "From: fb@exemple.fr\r\nSubject: Visite\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: text/plain\r\n\r\nInvitation\r\n"
        "--b\r\nContent-Type: text/calendar; charset=utf-8\r\n\r\nBEGIN:VCALENDAR\r\nMETHOD:REQUEST\r\nEND:VCALENDAR\r\n--b--\r\n";
    EXPECT_TRUE(mail::parseMessage(invite).meetingRequest);
    // Only the method changes, which shows that a calendar part alone does not make a meeting
    // request.
    QByteArray reply = invite;
    reply.replace("METHOD:REQUEST", "METHOD:REPLY");
    EXPECT_FALSE(mail::parseMessage(reply).meetingRequest);

    // Missing headers and an empty body are not an error: the strings stay empty and the date is
    // invalid.
    const mail::Message bare = mail::parseMessage("From: x@y.fr\r\n\r\n");
    EXPECT_TRUE(bare.subject.isEmpty());
    EXPECT_TRUE(bare.body.isEmpty());
    EXPECT_FALSE(bare.sent.isValid());
}

QByteArray message(const char* from, const char* subject, const char* date, const char* body)
{
    // The arg call with four strings fills all the places in one pass, so a percent sign and digit
    // inside a value is not replaced in turn. The empty line before %4 ends the headers.
    return QStringLiteral("From: %1\r\nTo: alice@localhost\r\nSubject: %2\r\nDate: %3\r\n\r\n%4\r\n")
        .arg(QString::fromUtf8(from), QString::fromUtf8(subject), QString::fromUtf8(date), QString::fromUtf8(body))
        .toUtf8();
}

// Gives each test its own server and an account that points to it. Where the server cannot run,
// the skip in SetUp keeps the test body from running.
class Inbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.available())
            GTEST_SKIP() << server.whyUnavailable().toStdString();
        account.server = QStringLiteral("localhost");
        account.port = server.port();
        account.user = server.user();
        account.password = server.password();
        // Makes the server's certificate acceptable for this account alone; the certificate test
        // below clears it again.
        account.extraCaFile = server.caFile();
        account.timeoutMs = 5000;
    }
    kxtest::ImapServer server;
    mail::ImapAccount account;
};

TEST_F(Inbox, ListsBySenderAndFetchesByUid)
{
    // Three deliveries get the UIDs 1, 2 and 3 in this order. The first and third come from the
    // same address, once with a display name and once without, and both must match.
    server.deliver(message("Bob <bob@exemple.fr>", "Un", "Mon, 2 Nov 2026 10:00:00 +0100", "corps un"));
    server.deliver(message("autre@exemple.fr", "Deux", "Mon, 2 Nov 2026 11:00:00 +0100", "corps deux"));
    server.deliver(message("bob@exemple.fr", "Trois", "Tue, 3 Nov 2026 09:00:00 +0100", "corps trois"));
    QStringList seen;
    const mail::InboxListing l = mail::listInboxFrom(account, QStringLiteral("bob@exemple.fr"),
                                                     [&](const QString& a) { seen << a; });
    // An ASSERT, because the entries are read by index below.
    ASSERT_EQ(l.mails.size(), 2u);
    EXPECT_NE(l.uidValidity, 0u);
    EXPECT_EQ(l.mails[0].uid, 1u);
    // The UID is 3, not 2: it belongs to the message in the inbox and is not its place in the
    // filtered list.
    EXPECT_EQ(l.mails[1].uid, 3u);
    EXPECT_EQ(l.mails[1].message.subject, QStringLiteral("Trois"));
    // The callback ran for the two matching mails and not for the other sender's.
    EXPECT_EQ(seen, (QStringList{"bob@exemple.fr", "bob@exemple.fr"}));

    EXPECT_TRUE(mail::parseMessage(mail::fetchInboxMessage(account, l.uidValidity, 3)).body.contains("corps trois"));
    try {
        // A UID means something only together with the UIDVALIDITY it was listed under. One more
        // than the listed value plays the part of an inbox renumbered since then, so UID 3 must
        // not be fetched although it exists.
        mail::fetchInboxMessage(account, l.uidValidity + 1, 3);
        ADD_FAILURE() << "a changed inbox was not noticed";
    } catch (const mail::ImapError& e) {
        EXPECT_EQ(e.kind(), mail::ImapError::Kind::Changed);
    }
    try {
        // Here the inbox is the same but no message has UID 99; the caller gets the same kind of
        // error and can list again in both cases.
        mail::fetchInboxMessage(account, l.uidValidity, 99);
        ADD_FAILURE() << "a missing message was not noticed";
    } catch (const mail::ImapError& e) {
        EXPECT_EQ(e.kind(), mail::ImapError::Kind::Changed);
    }
}

TEST_F(Inbox, TellsLoginConnectionAndCertificateFailuresApart)
{
    auto kindOf = [](const mail::ImapAccount& a) {
        try {
            mail::listInboxFrom(a, QStringLiteral("x@y.fr"));
        } catch (const mail::ImapError& e) {
            return e.kind();
        }
        // Reached when the listing throws nothing. None of the expectations below is Protocol, so
        // an unexpected success fails the test.
        return mail::ImapError::Kind::Protocol;
    };
    mail::ImapAccount wrong = account;
    // The quote and the backslash have to be escaped on their way to the server; otherwise the
    // command itself would be malformed and the refusal would not be about the login.
    wrong.password = QStringLiteral("faux\" \\ mot");
    EXPECT_EQ(kindOf(wrong), mail::ImapError::Kind::Login);
    // The test certificate is not trusted unless given: the checks stay on.
    mail::ImapAccount untrusted = account;
    untrusted.extraCaFile.clear();
    EXPECT_EQ(kindOf(untrusted), mail::ImapError::Kind::Connection);
    mail::ImapAccount down = account;
    // Nothing listens on a free port, so the connection is refused; it is reported as the same
    // kind as the certificate failure.
    down.port = kxtest::freeLocalPort();
    EXPECT_EQ(kindOf(down), mail::ImapError::Kind::Connection);
}

}  // namespace
