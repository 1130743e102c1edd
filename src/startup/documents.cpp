#include "startup/documents.h"

#include "app/APPLIDEV.h"

#include "platform/sys/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/sys/error.h"

#include <QDir>
#include <QFileInfo>

namespace startup {

namespace {

// The separator a stored folder is written with: "/" for a local folder, "\" otherwise.
QChar separatorOf(const QString& folder)
{
    return folder.contains(QLatin1Char('/')) && !folder.contains(QLatin1Char('\\')) ? QLatin1Char('/')
                                                                                     : QLatin1Char('\\');
}

bool isFolder(const QString& storedFolder)
{
    const QString local = sys::toLocalPath(storedFolder);
    return !local.isEmpty() && QFileInfo(local).isDir();
}

}  // namespace

QString& Rep_GestDoc() { return app::applidev().Rep_GestDoc; }

bool Init_Rep_Doc(const QString& Dossier, const QString& Produit)
{
    Rep_GestDoc() = Dossier + QStringLiteral("DOC_") + Produit;
    try {
        const QString local = sys::toLocalPath(Rep_GestDoc());
        if (QFileInfo(local).isDir())
            return false;
        // One level only: the texts folder itself must be there.
        return QDir().mkdir(local);
    } catch (...) {
        return false;
    }
}

QString Rech_Doc(const QString& Dossier, const QString& NomFichier)
{
    // The name comes from the quote records: it must name a document inside the folder, never a
    // path that leads elsewhere.
    if (NomFichier.isEmpty() || NomFichier.contains(QLatin1Char('/')) || NomFichier.contains(QLatin1Char('\\'))
        || NomFichier == QLatin1String(".") || NomFichier == QLatin1String("..") || NomFichier.contains(QChar(0))) {
        ui::MsgBox(QStringLiteral("Rech. doc: ") + QStringLiteral("Nom de document incorrect : « %1 »").arg(NomFichier),
                   ui::vbOKOnly);
        return QString();
    }
    try {
        const QString localFolder = sys::toLocalPath(Dossier);
        const QDir folder(localFolder.isEmpty() ? QStringLiteral(".") : localFolder);
        // Ordinary files only: sub-folders, hidden files and devices do not count.
        const QStringList files = folder.entryList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QString& file : files)
            if (file.compare(NomFichier, Qt::CaseInsensitive) == 0)
                return Dossier + NomFichier;
        const QString& documents = Rep_GestDoc();
        if (!documents.isEmpty() && isFolder(documents))
            return documents + separatorOf(documents) + NomFichier;
        return Dossier + NomFichier;
    } catch (const std::exception& e) {
        ui::MsgBox(QStringLiteral("Rech. doc: ") + QString::fromUtf8(e.what()), ui::vbOKOnly);
        return QString();
    }
}

QVariant Est_LectureSeule(const QString& Chemin)
{
    const QFileInfo file(sys::toLocalPath(Chemin));
    if (!file.exists())
        throw sys::Error(QStringLiteral("Fichier introuvable : %1").arg(Chemin));
    if (!file.isFile() || file.fileName().startsWith(QLatin1Char('.')))
        return QVariant();
    if (!(file.permissions() & QFileDevice::WriteOwner))
        return 1;
    return QVariant();
}

}  // namespace startup
