/*
 * Hands new mails to a composer, and reads the inbox over IMAP into the work table TMP_MAIL, from
 * which one mail can later be opened. Listing and opening both take the account from
 * accountFromSettings at each call and run their server work inside withPassword, so the password
 * is asked at most once per run while it keeps working. The listing stores UID and UIDVALIDITY in
 * each row; the opening gets the two back as arguments and fetches the mail again. Composer,
 * keeper, run password and authority are function-local statics, reached through accessors that
 * return references. Failures end in a message box here, but ui::UnexpectedDialog is passed on by
 * the composing, listing and opening routines.
 */
#include "startup/mail.h"

#include "app/APPLIDEV.h"
#include "data/databases.h"
#include "data/names.h"
#include "data/schema.h"
#include "startup/settings.h"

#include "platform/mail/mail.h"
#include "platform/sys/error.h"
#include "platform/sys/profile.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "services/wait.h"

#include <QFileInfo>
#include <QLabel>

#include <exception>

namespace startup {

namespace {

MailComposer& composer()
{
    static MailComposer c;
    return c;
}

void desktopComposer(const QString& attachment, const QString& subject, const QString& to)
{
    // Only the mailto route opens the mail without its file, so the user is given the full path to
    // attach it by hand.
    if (mail::compose(to, subject, attachment) == mail::Composed::MailtoUrl && !attachment.isEmpty())
        ui::MsgBox(QStringLiteral("Le mail a été ouvert sans pièce jointe : joignez-y le fichier %1.")
                       .arg(QFileInfo(attachment).absoluteFilePath()),
                   ui::vbOKOnly | ui::vbInformation);
}

void newMail(const QString& attachment, const QString& subject, const QString& to)
{
    ui::DoEvents();
    ui::setMousePointer(ui::vbHourglass);
    try {
        // An empty std::function tests false, which is how an unset composer falls back to the
        // desktop's.
        if (composer())
            composer()(attachment, subject, to);
        else
            desktopComposer(attachment, subject, to);
    } catch (const ui::UnexpectedDialog&) {
        // This handler stands before the general one so that an unexpected dialog is not answered
        // with one more box; the pointer is restored first because the exception leaves the
        // function.
        ui::setMousePointer(ui::vbDefault);
        throw;
    } catch (const std::exception& e) {
        ui::setMousePointer(ui::vbDefault);
        ui::MsgBox(QStringLiteral("Envoi mail: ") + QString::fromUtf8(e.what()), ui::vbOKOnly);
        return;
    }
    ui::setMousePointer(ui::vbDefault);
}

// --- the inbox's account ------------------------------------------------------------------------

const QString keyringService = QStringLiteral("KORVANEX messagerie");

PasswordKeeper& keeper()
{
    static PasswordKeeper k;
    return k;
}

// A keeper counts as installed as soon as its read is set, and is then taken whole. Its write and
// forget must be set too, since withPassword calls them without a test and an empty std::function
// throws when called.
PasswordKeeper effectiveKeeper()
{
    if (keeper().read)
        return keeper();
    return PasswordKeeper{
        [](const QString& account) -> std::optional<QString> {
            const mail::KeyringResult r = mail::keyringRead(keyringService, account);
            // A failed keyring read counts as no password, so withPassword goes on to ask for one.
            return r.ok ? std::optional<QString>(r.text) : std::nullopt;
        },
        [](const QString& account, const QString& password) { return mail::keyringWrite(keyringService, account, password).ok; },
        [](const QString& account) { mail::keyringDelete(keyringService, account); },
    };
}

// Without a value until withPassword has seen an action succeed; a password that was only typed is
// not stored here.
std::optional<QString>& sessionPassword()
{
    static std::optional<QString> p;
    return p;
}

QString& authority()
{
    static QString a;
    return a;
}

mail::ImapAccount accountFromSettings()
{
    mail::ImapAccount a;
    if (const auto lines = settingLines()) {
        for (const QString& line : *lines) {
            // Server and port are read from the line stripped of its spaces. The user name is read
            // from the line as written, because stripping would also remove blanks inside it. When
            // a setting occurs twice, the last line wins.
            const QString packed = sys::withoutSpaces(line);
            if (sys::isSettingLine(packed, QStringLiteral("MAILSERVEUR")))
                a.server = sys::plainValue(packed).value_or(QString());
            else if (sys::isSettingLine(packed, QStringLiteral("MAILPORT")))
                a.port = sys::plainValue(packed).value_or(QStringLiteral("993")).toInt();
            else if (sys::isSettingLine(line, QStringLiteral("MAILUTILISATEUR")))
                a.user = sys::plainValue(line).value_or(QString());
        }
    }
    // Also reached when settingLines gives nothing, since both values are then still empty.
    if (a.server.isEmpty() || a.user.isEmpty())
        throw sys::Error(QStringLiteral("la messagerie n'est pas configurée sur ce poste (MAILSERVEUR et MAILUTILISATEUR "
                                        "dans muraldis.ini)."));
    // toInt gives 0 for text that is not a number, so a port of "abc" is refused here just like 0
    // or 70000.
    if (a.port <= 0 || a.port > 65535)
        throw sys::Error(QStringLiteral("le port de la messagerie (MAILPORT) n'est pas un numéro de port."));
    a.extraCaFile = authority();
    return a;
}

QString accountKey(const mail::ImapAccount& a) { return a.user + QLatin1Char('@') + a.server; }

// Runs Action with the account's password: the one of this run, the keyring's, or one asked. A
// password refused by the server is forgotten everywhere; a typed one that works is kept for the
// run and, when the user agrees, in the keyring.
template <typename Action>
void withPassword(mail::ImapAccount& account, Action&& action)
{
    const PasswordKeeper k = effectiveKeeper();
    const QString key = accountKey(account);
    bool typed = false;
    std::optional<QString> password = sessionPassword();
    if (!password)
        password = k.read(key);
    if (!password) {
        password = ui::askSecret(QStringLiteral("Mot de passe de la messagerie pour %1 :").arg(key));
        if (!password)
            throw sys::Error(QStringLiteral("aucun mot de passe n'a été donné."));
        typed = true;
    }
    account.password = *password;
    try {
        action();
    } catch (const mail::ImapError& e) {
        // Only a refused login drops the password; after another IMAP error it is kept and the
        // user is not asked again needlessly. The action is not retried here: the error goes to
        // the caller, and the next call starts without the refused password.
        if (e.kind() == mail::ImapError::Kind::Login) {
            sessionPassword().reset();
            k.forget(key);
        }
        throw;
    }
    // Reached only when the action returned, so the password is known to work. Later calls find it
    // here and leave typed false, so the keyring question is not repeated during the run.
    sessionPassword() = password;
    if (typed && ui::MsgBox(QStringLiteral("Garder le mot de passe de la messagerie dans le trousseau du bureau ?"),
                            ui::vbYesNo | ui::vbQuestion) == ui::vbYes)
        k.write(key, *password);
}

QString cut(const QString& text, int size) { return text.left(size); }

// The work table comes from the quote database, whose TMP_MAIL may still keep the mail number as
// a 32-bit signed field from the time it held positions: an IMAP UID may not fit it. The table
// holds only the rows of the last listing, so it is simply made again in the wide form.
void widenMailTable(db::Database& work)
{
    const QString name = QString::fromLatin1(data::TMP_MAIL::Table);
    // A signed 32-bit field ends at 2147483647 while a UID can reach 4294967295; a double holds
    // every such value exactly. A field that is already a double leaves the table untouched.
    for (const db::Field& f : work.TableDefs()[name].Fields())
        if (f.Name.compare(QLatin1String(data::TMP_MAIL::NUM), Qt::CaseInsensitive) == 0 && f.Type != db::dbDouble) {
            // The function must return after this, as the loop is walking the fields of the table
            // being deleted.
            work.TableDefs().Delete(name);
            data::createTable(work, data::tables::TMP_MAIL());
            return;
        }
}

// Shared by the listing and the opening, so a mail that cannot be opened is also reported under
// "Lister mails : ".
void listingFailed(const QString& description)
{
    services::Affiche_Message(QString());
    ui::setMousePointer(ui::vbDefault);
    ui::MsgBox(QStringLiteral("Lister mails : ") + description, ui::vbOKOnly);
}

}  // namespace

void setMailComposer(MailComposer c) { composer() = std::move(c); }

void Envoi_Mail(const QString& Destinataire, const QString& Sujet, const QString&)
{
    newMail(QString(), Sujet, Destinataire);
}

void Envoi_Mail_PJ(const QString& PieceJointe, const QString& Sujet, const QString& Destinataire)
{
    newMail(PieceJointe, Sujet, Destinataire);
}

QString& Adr_Mail()
{
    static QString a;
    return a;
}

void setPasswordKeeper(PasswordKeeper k) { keeper() = std::move(k); }
// Clears the run's copy only; a password held by the keeper stays and is read again at the next
// access.
void forgetMailPassword() { sessionPassword().reset(); }
void setMailAuthority(const QString& caFile) { authority() = caFile; }

bool Verifie_Destinataire(const QString& Destinataire)
{
    try {
        mail::checkRecipient(Destinataire);
        return true;
    } catch (const std::exception& e) {
        ui::MsgBox(QStringLiteral("Envoi mail: ") + QString::fromUtf8(e.what()), ui::vbOKOnly);
        return false;
    }
}

long Lister_Mails(const QString& Adresse, bool* Failed)
{
    if (Failed)
        *Failed = false;
    const QString searching = QStringLiteral("Recherche des messages en cours ...");
    services::Affiche_Message(searching);
    try {
        auto& g = app::applidev();
        if (!g.DB_Loc)
            throw sys::Error(QStringLiteral("la base de travail n'est pas ouverte."));
        // Must come before the recordset is opened, because it may delete the table and make it
        // again.
        widenMailTable(*g.DB_Loc);
        db::RecordsetPtr rs = g.DB_Loc->OpenRecordset(QString::fromLatin1(data::TMP_MAIL::Table), db::dbOpenTable);
        mail::ImapAccount account = accountFromSettings();
        mail::InboxListing listing;
        withPassword(account, [&] {
            listing = mail::listInboxFrom(account, Adresse, [&](const QString& sender) {
                // The wait window is looked up for each sender and may be absent; DoEvents then
                // lets the new text be painted during the search.
                if (services::Fmessage* w = services::waitWindow()) {
                    w->CTL_Texte()->setText(searching);
                    w->CTL_Infos()->setText(sender);
                }
                ui::DoEvents();
            });
        });
        for (const mail::ListedMail& m : listing.mails) {
            // The server's search ignores case; the listing keeps the mails of exactly this sender.
            if (m.message.meetingRequest || m.message.address != Adresse)
                continue;
            using namespace data::TMP_MAIL;
            rs->AddNew();
            rs->setValue(QString::fromLatin1(NUM), double(m.uid));
            rs->setValue(QString::fromLatin1(DATE), m.message.sent.isValid() ? QVariant(m.message.sent) : QVariant());
            // Address, subject and name are cut to 255 characters; the body is stored whole.
            rs->setValue(QString::fromLatin1(ADRESSE), cut(m.message.address, 255));
            rs->setValue(QString::fromLatin1(SUJET), cut(m.message.subject, 255));
            rs->setValue(QString::fromLatin1(CORPS), m.message.body);
            rs->setValue(QString::fromLatin1(NAME), cut(m.message.name, 255));
            rs->setValue(QString::fromLatin1(FILTER), QString::number(listing.uidValidity));
            rs->Update();
        }
        // Counts the whole table, not this call's additions: 2 mails added to 3 rows already there
        // give 5.
        const long count = rs->RecordCount();
        rs->Close();
        services::Affiche_Message(QString());
        return count;
    } catch (const ui::UnexpectedDialog&) {
        services::Affiche_Message(QString());
        throw;
    } catch (const std::exception& e) {
        // Rows already stored by Update are not taken back here, although the result is 0.
        listingFailed(QString::fromUtf8(e.what()));
        if (Failed)
            *Failed = true;
        return 0;
    }
}

void Affiche_Mail(double Num, const QString& Filtre)
{
    ui::setMousePointer(ui::vbHourglass);
    try {
        bool ok = false;
        const std::uint32_t validity = Filtre.toUInt(&ok);
        // The range is tested before the cast below, as converting a double outside the range of
        // uint32_t is undefined. An empty or non-numeric Filtre fails in toUInt and ends here too.
        if (!ok || Num < 1 || Num > 4294967295.0)
            throw sys::Error(QStringLiteral("ce mail n'a pas été listé depuis la boîte de réception."));
        mail::ImapAccount account = accountFromSettings();
        QByteArray raw;
        withPassword(account, [&] { raw = mail::fetchInboxMessage(account, validity, std::uint32_t(Num)); });
        const QString path = mail::writePrivateTemporary(QStringLiteral("mail.eml"), raw);
        // The message names the temporary copy, so the user can still open it by other means.
        if (!mail::openWithDesktop(path))
            throw sys::Error(QStringLiteral("aucun programme n'a pu ouvrir le mail (%1).").arg(path));
    } catch (const ui::UnexpectedDialog&) {
        ui::setMousePointer(ui::vbDefault);
        throw;
    } catch (const std::exception& e) {
        listingFailed(QString::fromUtf8(e.what()));
        return;
    }
    ui::setMousePointer(ui::vbDefault);
}

}  // namespace startup
