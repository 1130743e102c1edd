/*
 * Turns a quote type's code into the path of its .DOT file, and copies, renames or deletes such
 * files. A code is checked in modelName, then joined to the Rep_Devis folder either by resolved,
 * which can land on a file already there, or by asWritten, which keeps the name as given. Files to
 * test, read or delete are found through the first; a new name is formed with the second.
 */
#include "settings/models.h"

#include "platform/sys/error.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "settings/common.h"
#include "app/APPLIDEV.h"

#include <QFile>
#include <QFileInfo>

namespace settings {

namespace {

// The model's file name; a code that cannot name a file in the texts folder (one stored before
// the codes were checked) reaches no file at all.
QString modelName(const QString& code)
{
    if (code.isEmpty() || !sys::codeFitsFileName(code))
        throw sys::Error(sys::codeRefusedMessage(code));
    return code + QStringLiteral(".DOT");
}

QString resolved(const QString& name)
{
    return sys::toLocalPath(app::applidev().Rep_Devis + name);
}

// Only the folder goes through toLocalPath, so the name keeps its own case.
QString asWritten(const QString& name)
{
    const QString folder = sys::toLocalPath(app::applidev().Rep_Devis);
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

}  // namespace

QString modelPath(const QString& code)
{
    const QString found = resolved(modelName(code));
    return QFileInfo::exists(found) ? found : asWritten(modelName(code));
}

// The code is tested before modelName is called, which would throw for a refused one; here the
// answer is simply false.
bool modelExists(const QString& code)
{
    return !code.isEmpty() && sys::codeFitsFileName(code) && QFileInfo(resolved(modelName(code))).isFile();
}

QString emptyModelPath()
{
    return resolved(QStringLiteral("VIDE.DOT"));
}

void copyModelFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw sys::Error(QStringLiteral("Le fichier %1 est introuvable ou illisible").arg(QFileInfo(source).fileName()));
    const QByteArray data = in.readAll();
    // readAll returns what it got even when reading fails, so the error is tested before a
    // truncated model can replace the target.
    if (in.error() != QFileDevice::NoError)
        throw sys::Error(QStringLiteral("Lecture impossible du fichier %1").arg(QFileInfo(source).fileName()));
    sys::writeFileAtomically(target, data);
}

void renameModel(const QString& fromCode, const QString& toCode)
{
    const QString source = resolved(modelName(fromCode));
    if (!QFileInfo(source).isFile())
        throw sys::Error(QStringLiteral("Le modèle %1 est introuvable").arg(modelName(fromCode)));
    const QString existing = resolved(modelName(toCode));
    // A change of case only names the same file: it is renamed all the same.
    if (QFileInfo::exists(existing) && QFileInfo(existing).canonicalFilePath() != QFileInfo(source).canonicalFilePath())
        throw sys::Error(QStringLiteral("Le fichier %1 existe déjà").arg(QFileInfo(existing).fileName()));
    // The target comes from asWritten: for a rename of abc to ABC, resolved could find abc.DOT
    // again and leave the case unchanged.
    if (!QFile::rename(source, asWritten(modelName(toCode))))
        throw sys::Error(QStringLiteral("Le modèle %1 n'a pas pu être renommé en %2")
                             .arg(QFileInfo(source).fileName(), modelName(toCode)));
}

void deleteModel(const QString& code)
{
    const QString path = resolved(modelName(code));
    if (!QFileInfo(path).isFile())
        throw sys::Error(QStringLiteral("Le modèle %1 est introuvable").arg(modelName(code)));
    if (!QFile::remove(path))
        throw sys::Error(QStringLiteral("Le modèle %1 n'a pas pu être supprimé").arg(QFileInfo(path).fileName()));
}

}  // namespace settings
