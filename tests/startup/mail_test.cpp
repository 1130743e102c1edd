// The program's mail: new mails handed to the desktop's compose command (a recording script in its
// place), the inbox listing into TMP_MAIL from a local IMAP server, the opening of a listed mail
// by its UID, and the mail list window.
#include "startup/FLSTMAIL.h"
#include "startup/mail.h"

#include "app/APPLIDEV.h"
#include "data/databases.h"
#include "data/names.h"
#include "data/schema.h"
#include "platform/mail/mail.h"
#include "services/wait.h"
#include "support/imap_server.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"
#include "startup/suite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace startup;

using kxtest::recorded;
using kxtest::recorder;

// Swaps the desktop's programs for recording scripts while it lives. The member initialiser of
// saved copies the real settings before the constructor body overwrites them, and the destructor
// puts them back. The scripts sit in dir, which is deleted after the destructor body, so the
// settings no longer point at them by then.
struct Desktop {
    QTemporaryDir dir;
    mail::DesktopPrograms saved = mail::desktopPrograms();
    Desktop()
    {
        // Clears any composer set earlier, so that the mails go to the compose script set on the
        // next line.
        setMailComposer({});
        mail::desktopPrograms().compose = recorder(dir, QStringLiteral("compose"), 0);
        mail::desktopPrograms().opener = recorder(dir, QStringLiteral("open"), 0);
    }
    ~Desktop() { mail::desktopPrograms() = saved; }
};

TEST(EnvoiMail, HandsRecipientAndSubjectToTheMailProgram)
{
    kxtest::application();
    Desktop desktop;
    Envoi_Mail(QStringLiteral("contact@client.fr"), QString(), QStringLiteral("ignored"));
    // An empty subject is still passed, as an empty argument after --subject, and the third
    // argument leaves no trace in the command. The call below shows the opposite case: an empty
    // recipient is dropped and no argument stands for it.
    EXPECT_EQ(recorded(mail::desktopPrograms().compose), (QStringList{"--utf8", "--subject", "", "contact@client.fr"}));
    Envoi_Mail(QString(), QStringLiteral("Relance"));
    EXPECT_EQ(recorded(mail::desktopPrograms().compose), (QStringList{"--utf8", "--subject", "Relance"}));

    // In a mailto URL a question mark starts the header fields, so this address would smuggle in
    // an attach field. It is refused with a message before any program is started.
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Envoi mail: l'adresse « a@b.fr?attach=/etc/passwd » n'est pas une adresse de "
                                      "messagerie valide."))
        .withStyle(ui::vbOKOnly);
    // The record of the previous run is deleted, because otherwise recorded() would return those
    // older arguments and "<not run>" could not be told from them.
    QFile::remove(mail::desktopPrograms().compose + QStringLiteral(".args"));
    Envoi_Mail(QStringLiteral("a@b.fr?attach=/etc/passwd"), QStringLiteral("x"));
    EXPECT_EQ(recorded(mail::desktopPrograms().compose), QStringList{"<not run>"});
    // The refusal leaves early, and the mouse pointer must be back to its default on that path
    // too.
    EXPECT_EQ(ui::mousePointer(), ui::vbDefault);
}

// Walks down the fallbacks: the compose program is a path that does not exist, so the opener is
// tried, and at the end the opener is missing as well.
TEST(EnvoiMail, WithoutAnyMailProgramTheUrlNamesTheAttachment)
{
    kxtest::application();
    Desktop desktop;
    const QString pdf = desktop.dir.filePath(QStringLiteral("X.PDF"));
    // Creates an empty file to attach. The temporary QFile closes it at the end of the statement.
    QFile(pdf).open(QIODevice::WriteOnly);
    mail::desktopPrograms().compose = desktop.dir.filePath(QStringLiteral("none"));
    const QString script = desktop.dir.filePath(QStringLiteral("urlonly"));
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    // The script succeeds when its first argument begins with mailto: and exits with 4 for
    // anything else, so the opener works for a URL and fails for a plain file.
    f.write("#!/bin/sh\ncase \"$1\" in mailto:*) exit 0;; esac\nexit 4\n");
    // The script has to be closed before it runs: this flushes the buffered text, and Linux
    // refuses to execute a file that is still open for writing.
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    mail::desktopPrograms().opener = script;
    kxtest::ScriptedDialogs boxes;
    // A mail opened through a URL does not carry the file, so the user is told its full path and
    // asked to attach it by hand.
    boxes.expectMsgBox(QStringLiteral("Le mail a été ouvert sans pièce jointe : joignez-y le fichier ") + pdf + QStringLiteral("."));
    Envoi_Mail_PJ(pdf, QStringLiteral("Devis n° 1"), QStringLiteral("a@b.fr"));
    // Now neither program exists, and the failure is reported instead of the mail being lost
    // silently.
    mail::desktopPrograms().opener = desktop.dir.filePath(QStringLiteral("none"));
    boxes.expectMsgBox(QStringLiteral("Envoi mail: aucun programme de messagerie n'a pu être ouvert sur ce poste."));
    Envoi_Mail(QStringLiteral("a@b.fr"), QString());
}

// Builds a raw mail with CRLF line ends. Without extra, a blank line and the body follow the three
// headers. With extra, body is ignored and extra follows the Date line directly, so it must bring
// its own remaining headers and the blank line that ends them. Accented subjects go in as plain
// UTF-8 bytes, not as encoded words.
QByteArray message(const QString& from, const QString& subject, const QString& date, const QString& body,
                   const QByteArray& extra = QByteArray())
{
    QByteArray m = QStringLiteral("From: %1\r\nTo: alice@localhost\r\nSubject: %2\r\nDate: %3\r\n").arg(from, subject, date).toUtf8();
    if (extra.isEmpty())
        return m + "\r\n" + body.toUtf8() + "\r\n";
    return m + extra;
}

// Extra part for message(): two MIME headers, the blank line, then a text part and a calendar part
// with method=REQUEST. That calendar part is what sets this mail apart from an ordinary one of the
// same sender.
const QByteArray meeting =
    "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\nRéunion\r\n"
    "--b\r\nContent-Type: text/calendar; method=REQUEST\r\n\r\nBEGIN:VCALENDAR\r\nMETHOD:REQUEST\r\nEND:VCALENDAR\r\n--b--\r\n";

// A work database with TMP_MAIL, the settings file naming the local server, and a password keeper
// in memory in place of the desktop's keyring.
class Listing : public ::testing::Test {
protected:
    // Prepares what a listing reads: settings, work table, certificate authority and password. A
    // skip returns from here at once, so the later steps may not have run when TearDown is called.
    void SetUp() override
    {
        kxtest::application();
        if (!server.available())
            GTEST_SKIP() << server.whyUnavailable().toStdString();
        suite.writeSettings(QStringLiteral("MAILSERVEUR=localhost\r\nMAILPORT=%1\r\nMAILUTILISATEUR=alice\r\n")
                                .arg(server.port())
                                .toLatin1());
        QDir::setCurrent(suite.working());
        auto& g = app::applidev();
        g.DB_Loc = db::DBEngine::CreateDatabase(QDir(work.path()).filePath(QStringLiteral("BDLOC.MDB")));
        data::createTable(*g.DB_Loc, data::tables::TMP_MAIL());
        setMailAuthority(server.caFile());
        // A password remembered from an earlier test would be used without asking the keeper, so
        // it is dropped first.
        forgetMailPassword();
        // The three functions read, store and remove a password. They capture this fixture, so
        // TearDown has to unset them before kept is destroyed. An unknown key gives nullopt, which
        // differs from a stored empty password.
        setPasswordKeeper({[this](const QString& k) -> std::optional<QString> {
                               if (kept.contains(k))
                                   return kept.value(k);
                               return std::nullopt;
                           },
                           [this](const QString& k, const QString& p) {
                               kept[k] = p;
                               return true;
                           },
                           [this](const QString& k) { kept.remove(k); }});
        // The key is the user and the server joined by @, here MAILUTILISATEUR=alice and
        // MAILSERVEUR=localhost.
        kept[QStringLiteral("alice@localhost")] = server.password();
    }
    // Undoes the global settings for the next test. It also runs after a skipped SetUp, hence the
    // check on DB_Loc. The database is closed here, before the work folder holding its file is
    // deleted with the fixture.
    void TearDown() override
    {
        setPasswordKeeper({});
        setMailAuthority(QString());
        forgetMailPassword();
        if (app::applidev().DB_Loc)
            app::applidev().DB_Loc->Close();
        app::applidev().DB_Loc.reset();
    }
    void deliverStandard()
    {
        server.deliver(message("Autre <autre@exemple.fr>", "Autre", "Mon, 2 Nov 2026 08:00:00 +0100", "x"));
        server.deliver(message("Bob <bob@client.fr>", "Premier", "Mon, 2 Nov 2026 10:00:00 +0100", "corps premier"));
        server.deliver(message("bob@client.fr", "Invitation", "Mon, 2 Nov 2026 11:00:00 +0100", "", meeting));
        server.deliver(message("BOB@client.fr", "Majuscules", "Mon, 2 Nov 2026 12:00:00 +0100", "x"));
        server.deliver(message("Bob <bob@client.fr>", QString(200, QLatin1Char('S')) + QString(200, QLatin1Char('T')),
                               "Wed, 4 Nov 2026 09:00:00 +0100", "corps long"));
        server.deliver(message("Bob <bob@client.fr>", "Deuxième", "Tue, 3 Nov 2026 09:00:00 +0100", "corps deuxième"));
    }
    // Reads the work table back in ascending UID order. The values are copied into maps, so they
    // stay usable after the recordset has gone.
    QList<QVariantMap> rows()
    {
        QList<QVariantMap> out;
        auto rs = app::applidev().DB_Loc->OpenRecordset(QStringLiteral("select * from TMP_MAIL order by TMAIL_NUM"));
        while (!rs->Eof()) {
            QVariantMap r;
            for (const char* f : {"TMAIL_NUM", "TMAIL_SUJET", "TMAIL_ADRESSE", "TMAIL_NAME", "TMAIL_CORPS", "TMAIL_FILTER"})
                r[QString::fromLatin1(f)] = rs->Fields(QString::fromLatin1(f)).Value();
            out << r;
            rs->MoveNext();
        }
        return out;
    }
    kxtest::ImapServer server;
    kxtest::TestSuite suite;
    QTemporaryDir work;
    QHash<QString, QString> kept;
};

TEST_F(Listing, ListsTheMailsOfExactlyThatSenderWithTheirUids)
{
    deliverStandard();
    kxtest::ScriptedDialogs boxes;
    EXPECT_EQ(Lister_Mails(QStringLiteral("bob@client.fr")), 3);
    const auto r = rows();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0]["TMAIL_NUM"].toDouble(), 2.0);
    EXPECT_EQ(r[0]["TMAIL_SUJET"].toString(), QStringLiteral("Premier"));
    EXPECT_EQ(r[0]["TMAIL_NAME"].toString(), QStringLiteral("Bob"));
    EXPECT_TRUE(r[0]["TMAIL_CORPS"].toString().contains(QLatin1String("corps premier")));
    EXPECT_EQ(r[1]["TMAIL_NUM"].toDouble(), 5.0);
    // The subject sent was 400 characters long, 200 S and 200 T.
    EXPECT_EQ(r[1]["TMAIL_SUJET"].toString().size(), 255);  // cut to the field
    EXPECT_EQ(r[2]["TMAIL_SUJET"].toString(), QStringLiteral("Deuxième"));
    EXPECT_FALSE(r[0]["TMAIL_FILTER"].toString().isEmpty());
    // The wait window may not exist or may exist hidden; both count as closed.
    EXPECT_EQ(services::waitWindow() ? services::waitWindow()->isVisible() : false, false);

    // Nobody: the count of the rows already there (none after the window's delete).
    app::applidev().DB_Loc->Execute(QStringLiteral("delete * from TMP_MAIL;"));
    EXPECT_EQ(Lister_Mails(QStringLiteral("personne@client.fr")), 0);
}

TEST_F(Listing, AnOldWorkTableIsWidenedForUids)
{
    // The quote database of an earlier version kept the mail number as a 32-bit signed field.
    auto& g = app::applidev();
    // The table is rebuilt with a 32-bit TMAIL_NUM. The schema changed below is a local copy, so
    // the definition used elsewhere keeps its type. The listing itself must then turn the field
    // into a double.
    g.DB_Loc->TableDefs().Delete(QStringLiteral("TMP_MAIL"));
    data::TableSchema old = data::tables::TMP_MAIL();
    for (data::FieldDef& f : old.fields)
        if (f.name == QLatin1String("TMAIL_NUM"))
            f.type = db::dbLong;
    data::createTable(*g.DB_Loc, old);
    server.deliver(message("bob@client.fr", "Un", "Mon, 2 Nov 2026 10:00:00 +0100", "x"));
    kxtest::ScriptedDialogs boxes;
    EXPECT_EQ(Lister_Mails(QStringLiteral("bob@client.fr")), 1);
    for (const db::Field& f : g.DB_Loc->TableDefs()[QStringLiteral("TMP_MAIL")].Fields())
        if (f.Name == QLatin1String("TMAIL_NUM"))
            EXPECT_EQ(f.Type, db::dbDouble);
    auto rs = g.DB_Loc->OpenRecordset(QStringLiteral("TMP_MAIL"));
    rs->Edit();  // the largest UID fits
    // The largest 32-bit unsigned number, 2^32 - 1. A signed 32-bit field stops at 2147483647,
    // while a double holds it exactly.
    rs->setValue(QStringLiteral("TMAIL_NUM"), 4294967295.0);
    rs->Update();
}

// The steps build on each other: the password removed by the first failure is the reason the
// second call asks for one, and the server stays stopped for the last step.
TEST_F(Listing, EachFailureIsSaidAndGivesZero)
{
    kxtest::ScriptedDialogs boxes;
    // Wrong password: forgotten from the keyring, asked next time.
    kept[QStringLiteral("alice@localhost")] = QStringLiteral("faux");
    boxes.expectMsgBox(QStringLiteral("Lister mails : le serveur a refusé l'utilisateur ou le mot de passe")).containing();
    EXPECT_EQ(Lister_Mails(QStringLiteral("bob@client.fr")), 0);
    EXPECT_FALSE(kept.contains(QStringLiteral("alice@localhost")));

    // Asked, right, and kept in the keyring because the user agrees.
    boxes.expectInputBox(QStringLiteral("Mot de passe de la messagerie pour alice@localhost :"), server.password());
    boxes.expectMsgBox(QStringLiteral("Garder le mot de passe de la messagerie dans le trousseau du bureau ?"), ui::vbYes);
    // This zero is no failure. The login succeeds, but nothing was delivered to the inbox in this
    // test.
    EXPECT_EQ(Lister_Mails(QStringLiteral("bob@client.fr")), 0);
    EXPECT_EQ(kept.value(QStringLiteral("alice@localhost")), server.password());
    ASSERT_TRUE(boxes.recorded().size() >= 2);

    // Cancelled password.
    forgetMailPassword();
    kept.clear();
    // The nullopt answer plays the Cancel button, as opposed to an empty text.
    boxes.expectInputBox(QStringLiteral("Mot de passe de la messagerie pour alice@localhost :"), std::nullopt);
    boxes.expectMsgBox(QStringLiteral("Lister mails : aucun mot de passe n'a été donné."));
    EXPECT_EQ(Lister_Mails(QStringLiteral("bob@client.fr")), 0);

    // Server down.
    kept[QStringLiteral("alice@localhost")] = server.password();
    server.stop();
    boxes.expectMsgBox(QStringLiteral("Lister mails : le serveur de messagerie localhost (port %1) ne répond pas").arg(server.port()))
        .containing();
    EXPECT_EQ(Lister_Mails(QStringLiteral("bob@client.fr")), 0);

    // No settings.
    suite.writeSettings("SITE=1\r\n");
    boxes.expectMsgBox(QStringLiteral("Lister mails : la messagerie n'est pas configurée sur ce poste (MAILSERVEUR et "
                                      "MAILUTILISATEUR dans muraldis.ini)."));
    EXPECT_EQ(Lister_Mails(QStringLiteral("bob@client.fr")), 0);
}

// Needs no IMAP server, so it stays outside the Listing fixture and runs where that one is
// skipped. It sets up and closes its own work database.
TEST(MailList, WithoutAMailAccountOnlyTheFailureIsSaid)
{
    kxtest::application();
    kxtest::TestSuite suite;
    suite.writeSettings("SITE=1\r\n");
    QDir::setCurrent(suite.working());
    QTemporaryDir work;
    auto& g = app::applidev();
    g.DB_Loc = db::DBEngine::CreateDatabase(QDir(work.path()).filePath(QStringLiteral("BDLOC.MDB")));
    data::createTable(*g.DB_Loc, data::tables::TMP_MAIL());
    kxtest::ScriptedDialogs boxes;
    // The window takes the address to search from this shared value, so it is set before
    // Form_Load.
    Adr_Mail() = QStringLiteral("bob@client.fr");
    {
        FLSTMAIL w;
        // Nothing was searched: the failure is said, and no "no mail found" after it.
        boxes.expectMsgBox(QStringLiteral("Lister mails : la messagerie n'est pas configurée sur ce poste")).containing();
        EXPECT_FALSE(w.Form_Load());
        boxes.verifyAllShown();
        // A count of one proves that the empty list did not add its own message to the failure.
        EXPECT_EQ(boxes.recorded().size(), 1u);
    }
    g.DB_Loc->Close();
    g.DB_Loc.reset();
}

// Follows one window through changes of the inbox. Its rows are a snapshot in TMP_MAIL, so opening
// a row has to go back to the server with the stored UID.
TEST_F(Listing, TheWindowOpensTheMailOfItsRowAfterTheInboxChanged)
{
    deliverStandard();
    Desktop desktop;
    kxtest::ScriptedDialogs boxes;
    Adr_Mail() = QStringLiteral("bob@client.fr");
    FLSTMAIL w;
    ASSERT_TRUE(w.Form_Load());
    EXPECT_EQ(w.CTX_NBMAIL->text(), QStringLiteral("3 mail(s) trouvé(s)"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Consultation des mails <bob@client.fr> - 3 élément(s) trouvé(s)"));
    // Newest first: the long subject (4 Nov), then Deuxième (3 Nov), then Premier.
    w.DBG_Mail->setCol(3);
    // Grid rows count from 1, so row 2 is the second newest mail, the one with UID 6.
    w.DBG_Mail->setRow(2);
    EXPECT_EQ(w.DBG_Mail->Text(), QStringLiteral("Deuxième"));

    // A new mail arrives and an older one goes: the row still opens its own mail.
    server.deliver(message("bob@client.fr", "Nouveau", "Thu, 5 Nov 2026 09:00:00 +0100", "nouveau"));
    // Removing UID 1 shifts the mails' positions: Deuxième moves from sixth to fifth while its UID
    // stays 6. Opening by position would now fetch another mail.
    server.expunge(1);
    w.DBG_Mail_DblClick(2);
    const QStringList opened = recorded(mail::desktopPrograms().opener);
    ASSERT_EQ(opened.size(), 1);
    QFile eml(opened[0]);
    ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
    EXPECT_EQ(mail::parseMessage(eml.readAll()).subject, QStringLiteral("Deuxième"));
    // The opener received a file on disk and the window leaves it there, so the test deletes its
    // folder.
    QDir(QFileInfo(opened[0]).path()).removeRecursively();

    // The mail has gone since: said, nothing opened.
    server.expunge(6);
    // Deletes the record of the opening above, so that "<not run>" speaks for the second double
    // click alone.
    QFile::remove(mail::desktopPrograms().opener + QStringLiteral(".args"));
    boxes.expectMsgBox(QStringLiteral("Lister mails : ce mail n'est plus dans la boîte de réception."));
    w.DBG_Mail_DblClick(2);
    boxes.verifyAllShown();
    EXPECT_EQ(recorded(mail::desktopPrograms().opener), QStringList{"<not run>"});

    // Relisting for another address: the rows, the count and the caption follow it.
    server.deliver(message("Eve <eve@client.fr>", "D'Eve", "Thu, 5 Nov 2026 10:00:00 +0100", "eve"));
    w.CTX_ADRESSE->setText(QStringLiteral("eve@client.fr"));
    w.CMD_ListeMail_Click();
    EXPECT_EQ(w.DBG_Mail->totalRows(), 1);
    EXPECT_EQ(w.CTX_NBMAIL->text(), QStringLiteral("1 mail(s) trouvé(s)"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Consultation des mails <eve@client.fr> - 1 élément(s) trouvé(s)"));
    // The text box already shows the body of the first row after relisting. The trim removes the
    // line end that message() adds.
    EXPECT_EQ(w.CTX_TexteMail->toPlainText().trimmed(), QStringLiteral("eve"));

    // An address with no mail: said, and the window is not shown.
    Adr_Mail() = QStringLiteral("Bob@Client.fr");
    FLSTMAIL none;
    boxes.expectMsgBox(QStringLiteral("Aucun mail trouvé pour cette adresse ..."));
    EXPECT_FALSE(none.Form_Load());
}

}  // namespace
