// The new mail: the desktop's compose command, else a draft message file, else a mailto: URL.
#include "platform/mail/mail.h"

#include "platform/sys/error.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace mail {

DesktopPrograms& desktopPrograms()
{
    static DesktopPrograms p;
    return p;
}

bool isSingleAddress(const QString& text)
{
    // A deliberately narrow form: the characters that a mail program or a mailto: URL could read
    // as a separator, a parameter or an option ("," ";" "?" "&" "%" blanks, a leading "-") are
    // refused, so a crafted address cannot add recipients, headers or attachments.
    static const QRegularExpression re(QStringLiteral(
        "^[A-Za-z0-9_][A-Za-z0-9._+'-]{0,63}@[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
        "(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return text.size() <= 254 && re.match(text).hasMatch();
}

namespace {

// Runs Program with Arguments (no shell). True when it ended well, or is still running after the
// wait: a mail program started in the foreground keeps running while the user writes.
bool run(const QString& program, const QStringList& arguments)
{
    auto* p = new QProcess;
    p->setProgram(program);
    p->setArguments(arguments);
    p->setStandardInputFile(QProcess::nullDevice());
    p->start();
    if (!p->waitForStarted(desktopPrograms().waitMs)) {
        delete p;
        return false;
    }
    if (!p->waitForFinished(desktopPrograms().waitMs)) {
        // Left to run; it is released when it ends.
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
        return true;
    }
    const bool ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    delete p;
    return ok;
}

}  // namespace

QString writePrivateTemporary(const QString& fileName, const QByteArray& bytes)
{
    // A private folder (owner only) that outlives this call: the mail program or the viewer reads
    // the file after the program has gone on.
    QTemporaryDir dir(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                          .filePath(QStringLiteral("korvanex-mail-XXXXXX")));
    if (!dir.isValid())
        throw sys::Error(QStringLiteral("impossible de créer un dossier temporaire (%1).").arg(dir.errorString()));
    dir.setAutoRemove(false);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = QDir(dir.path()).filePath(fileName);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw sys::Error(QStringLiteral("impossible d'écrire le fichier %1 (%2).").arg(path, f.errorString()));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

bool openWithDesktop(const QString& path) { return run(desktopPrograms().opener, {path}); }

void checkRecipient(const QString& to)
{
    if (!to.isEmpty() && !isSingleAddress(to))
        throw sys::Error(QStringLiteral("l'adresse « %1 » n'est pas une adresse de messagerie valide.").arg(to));
}

Composed compose(const QString& to, const QString& subject, const QString& attachment)
{
    checkRecipient(to);
    QString file;
    if (!attachment.isEmpty()) {
        const QFileInfo fi(attachment);
        if (!fi.isFile())
            throw sys::Error(QStringLiteral("la pièce jointe %1 est introuvable.").arg(attachment));
        file = fi.absoluteFilePath();
    }

    const DesktopPrograms& programs = desktopPrograms();
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject};
    if (!file.isEmpty())
        args << QStringLiteral("--attach") << file;
    if (!to.isEmpty())
        args << to;
    if (run(programs.compose, args))
        return Composed::MailProgram;

    // A draft message that the desktop opens in its mail program as a new mail.
    try {
        const QString draft = writePrivateTemporary(QStringLiteral("nouveau-mail.eml"), draftMessage(to, subject, file));
        if (run(programs.opener, {draft}))
            return Composed::Draft;
    } catch (const sys::Error&) {
        // The URL below still opens a mail.
    }

    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(to);
    const QString query = QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject));
    url.setQuery(query, QUrl::StrictMode);
    if (run(programs.opener, {url.toString(QUrl::FullyEncoded)}))
        return Composed::MailtoUrl;
    throw sys::Error(QStringLiteral("aucun programme de messagerie n'a pu être ouvert sur ce poste."));
}

}  // namespace mail
