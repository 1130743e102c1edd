/*
 * Finds a dossier's text files and removes them together with its database rows. Files cannot join
 * a database transaction, so supprimerAvecTextes renames them first, which can be undone, and
 * removes them after the commit. The check by obstacleSuppression comes earlier and does not
 * replace the handling of a rename that fails later. Setting orphan texts aside is a separate path
 * that deletes nothing.
 */
#include "dossiers/deletion.h"

#include "dossiers/numbering.h"
#include "dossiers/records.h"
#include "startup/documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace dossiers {

QString obstacleSuppression(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return {};
    // A failing read-only test counts as an obstacle instead of escaping to the caller.
    try {
        if (!startup::Est_LectureSeule(path).isNull())
            return QStringLiteral("Le texte %1 est en lecture seule.").arg(path);
    } catch (...) {
        return QStringLiteral("Le texte %1 est inaccessible.").arg(path);
    }
    // The office keeps a lock file beside a text it has open for editing.
    const QString lock = fi.absolutePath() + QStringLiteral("/.~lock.") + fi.fileName() + QLatin1Char('#');
    // For a text named a.odt the lock is .~lock.a.odt# in the same folder.
    if (QFileInfo::exists(lock))
        return QStringLiteral("Le texte %1 est ouvert sur un poste.").arg(path);
    if (!QFileInfo(fi.absolutePath()).isWritable())
        return QStringLiteral("Le dossier %1 n'accepte pas la suppression de ses textes.").arg(fi.absolutePath());
    return {};
}

QStringList textesDuDossier(const QString& dossierTextes, const QString& dossierDocuments, qint64 numDoss,
                            const QString& soc)
{
    const QString motif = motifTextesDossier(numDoss, soc);
    QStringList textes = fichiersSelonMotif(dossierTextes, motif);
    // Canonical paths are compared so that one folder reached by two spellings or a link is not
    // listed twice.
    if (!dossierDocuments.isEmpty() && QDir(dossierDocuments).exists()
        && QFileInfo(dossierDocuments).canonicalFilePath() != QFileInfo(dossierTextes).canonicalFilePath())
        textes += fichiersSelonMotif(dossierDocuments, motif);
    return textes;
}

void supprimerAvecTextes(db::Database& base, const QStringList& textes, const std::function<void()>& supprimerLignes)
{
    // All texts are checked before the first rename, so a refusal here has nothing to undo.
    for (const QString& t : textes) {
        const QString obstacle = obstacleSuppression(t);
        if (!obstacle.isEmpty())
            throw Refus(70, obstacle + QStringLiteral(" Rien n'a été supprimé."));
    }
    std::vector<std::pair<QString, QString>> misDeCote;  // original, temporary
    auto remettre = [&] {
        for (auto it = misDeCote.rbegin(); it != misDeCote.rend(); ++it)
            QFile::rename(it->second, it->first);
    };
    for (const QString& t : textes) {
        // Skips a missing text, and also a path listed twice, whose file has already been renamed.
        if (!QFileInfo::exists(t))
            continue;
        const QString tmp = t + QStringLiteral(".kxsuppr");
        // QFile::rename does not overwrite, so a leftover temporary file would block it.
        QFile::remove(tmp);
        if (!QFile::rename(t, tmp)) {
            remettre();
            throw Refus(70, QStringLiteral("Le texte %1 ne peut pas être supprimé. Rien n'a été supprimé.").arg(t));
        }
        misDeCote.emplace_back(t, tmp);
    }
    try {
        // Declared inside the try so that it is destroyed, and rolled back if uncommitted, before
        // the handler restores the files.
        db::Transaction transaction(base);
        supprimerLignes();
        transaction.commit();
    } catch (...) {
        // The rows are back (the transaction rolled back as it went): the texts come back too.
        remettre();
        throw;
    }
    for (const auto& [orig, tmp] : misDeCote)
        QFile::remove(tmp);
}

QStringList mettreDeCoteTextesOrphelins(const QStringList& textes)
{
    QStringList deCote;
    for (const QString& t : textes) {
        if (!QFileInfo::exists(t))
            continue;
        QString cible = t + QStringLiteral(".orphelin");
        // If a.odt.orphelin is taken, a.odt.orphelin-2 is tried, then -3, so earlier orphans are
        // kept.
        for (int n = 2; QFileInfo::exists(cible); ++n)
            cible = t + QStringLiteral(".orphelin-%1").arg(n);
        // Texts already moved keep their new names when a later one is refused.
        if (!QFile::rename(t, cible))
            throw Refus(70, QStringLiteral("Le texte %1, laissé sans dossier, ne peut pas être mis de côté.").arg(t));
        deCote << cible;
    }
    return deCote;
}

// Opens no transaction of its own, so the caller decides what it is grouped with.
void supprimerVersionsDuDossier(db::Database& base, const QString& soc, qint64 numDoss)
{
    base.Execute(QStringLiteral("DELETE FROM TDEV WHERE TDEV_SOC = ? AND TDEV_NUMDOSS = ?"), 0, {soc, numDoss});
}

}  // namespace dossiers
