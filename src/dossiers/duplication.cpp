#include "dossiers/duplication.h"

#include "data/names.h"
#include "dossiers/deletion.h"
#include "dossiers/numbering.h"
#include "dossiers/records.h"
#include "platform/sys/error.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "startup/documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace dossiers {

namespace {

// Copies the current row of From into a new row of To, field by field (the work tables have
// exactly the fields of their tables); Skip is left to its default.
void copierLigne(db::Recordset& from, db::Recordset& to, const QString& skip = {})
{
    to.AddNew();
    for (const db::Field& f : from.FieldDefs()) {
        if (f.Name.compare(skip, Qt::CaseInsensitive) == 0 || !to.hasField(f.Name))
            continue;
        to.setValue(f.Name, from.value(f.Name));
    }
    to.Update();
}

// Copies File to Target whole: through a temporary file beside it, on the disk before it is
// renamed to its name, the rename itself on the disk before the caller commits.
void copierFichier(const QString& source, const QString& cible)
{
    QFile depuis(source);
    if (!depuis.open(QIODevice::ReadOnly))
        throw sys::Error(QStringLiteral("Le texte %1 n'a pas pu être copié vers %2.").arg(source, cible));
    const QByteArray contenu = depuis.readAll();
    depuis.close();
    const QString temporaire = cible + QStringLiteral(".tmp-copie");
    QFile::remove(temporaire);
    QFile vers(temporaire);
    if (!vers.open(QIODevice::WriteOnly | QIODevice::NewOnly) || vers.write(contenu) != contenu.size() || !vers.flush()
        || ::fsync(vers.handle()) != 0) {
        vers.close();
        QFile::remove(temporaire);
        throw sys::Error(QStringLiteral("Le texte %1 n'a pas pu être copié vers %2.").arg(source, cible));
    }
    vers.close();
    if (!QFile::rename(temporaire, cible)) {
        QFile::remove(temporaire);
        throw sys::Error(QStringLiteral("Le texte %1 n'a pas pu être écrit.").arg(cible));
    }
    const int dossier = ::open(QFile::encodeName(QFileInfo(cible).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dossier >= 0) {
        ::fsync(dossier);
        ::close(dossier);
    }
}

}  // namespace

ResultatDuplication dupliquerDossier(db::Database& devis, db::Database& loc, const DemandeDuplication& d, const QDate& jour)
{
    using namespace data;
    const QString tdos = QString(TDOS::Table), tdev = QString(TDEV::Table);
    const QString tmpDos = QString(TMP_DOS::Table), tmpDev = QString(TMP_DEV::Table);

    // The company codes name the texts ("00042_03.<code>"): a code left in the tables by an
    // older version that could not name a file inside the texts folder is refused before
    // anything is written.
    for (const QString& code : {d.cible, d.soc})
        if (!sys::codeFitsFileName(code))
            throw Refus(3022, sys::codeRefusedMessage(code));

    // The work tables hold the rows of this duplication only.
    loc.Execute(QStringLiteral("DELETE FROM %1").arg(tmpDos));
    loc.Execute(QStringLiteral("DELETE FROM %1").arg(tmpDev));

    ResultatDuplication resultat;
    QString texteEcrit;  // the copied text, removed again when the transaction does not go through
    try {
        db::Transaction transaction(devis);

        // The source dossier and its versions, the highest first.
        {
            auto source = devis.OpenRecordset(QStringLiteral("select * from %1 where %2 = ? and %3 = ?")
                                                  .arg(tdos, QString(TDOS::SOC), QString(TDOS::NUMDOSS)),
                                              db::dbOpenSnapshot, 0, {d.soc, d.numDoss});
            if (source->Eof())
                throw Refus(3021, QStringLiteral("Le dossier %1 n'existe plus.").arg(cleDossier(d.soc, d.numDoss)));
            auto travail = loc.OpenRecordset(tmpDos, db::dbOpenTable);
            copierLigne(*source, *travail);
        }
        {
            auto source = devis.OpenRecordset(QStringLiteral("select * from %1 where %2 = ? and %3 = ? order by %4 desc")
                                                  .arg(tdev, QString(TDEV::SOC), QString(TDEV::NUMDOSS), QString(TDEV::NSEQ)),
                                              db::dbOpenSnapshot, 0, {d.soc, d.numDoss});
            // Only the highest version travels on.
            if (!source->Eof()) {
                auto travail = loc.OpenRecordset(tmpDev, db::dbOpenTable);
                copierLigne(*source, *travail);
            }
        }

        // The number: the target company's counter, taken under the write lock of this
        // transaction.
        const qint64 numero = prendreNumeroDossier(devis, d.cible);
        resultat.numero = numero;
        if (devis.OpenRecordset(QStringLiteral("select 1 from %1 where %2 = ? and %3 = ?").arg(tdos, QString(TDOS::SOC), QString(TDOS::NUMDOSS)),
                                db::dbOpenSnapshot, 0, {d.cible, numero})
                ->RecordCount()
            > 0
            || devis.OpenRecordset(QStringLiteral("select 1 from %1 where %2 = ? and %3 = ?").arg(tdev, QString(TDEV::SOC), QString(TDEV::NUMDOSS)),
                                   db::dbOpenSnapshot, 0, {d.cible, numero})
                       ->RecordCount()
                   > 0)
            throw Refus(3022, QStringLiteral("Le dossier %1 existe déjà : le compteur de dossiers de la société %2 est en retard "
                                             "sur ses dossiers. Réalignez les compteurs (Sociétés) puis recommencez.")
                                  .arg(cleDossier(d.cible, numero), d.cible));

        {
            auto rs = loc.OpenRecordset(tmpDos, db::dbOpenTable);
            rs->Edit();
            rs->setValue(QString(TDOS::SOC), d.cible);
            rs->setValue(QString(TDOS::NUMDOSS), numero);
            if (!d.copierChampsLibres)
                for (int n = 3; n <= 15; ++n)
                    rs->setValue(QStringLiteral("TDOS_USER%1").arg(n), QString());
            rs->Update();
        }
        {
            auto rs = loc.OpenRecordset(tmpDev, db::dbOpenTable);
            if (!rs->Eof()) {
                rs->Edit();
                rs->setValue(QString(TDEV::SOC), d.cible);
                rs->setValue(QString(TDEV::NUMDOSS), numero);
                rs->setValue(QString(TDEV::NSEQ), 0);
                rs->setValue(QString(TDEV::DATE), QDateTime(jour, QTime()));
                rs->setValue(QString(TDEV::DATREL), QVariant());
                rs->Update();
            }
        }

        // Texts already under the new number belong to no dossier (no row holds that number, and
        // the number is taken under this transaction's lock): a copy stopped before its commit,
        // or a text put there by hand. The new dossier does not take them over.
        const QString dossierDocuments = startup::Rep_GestDoc().isEmpty() ? QString() : sys::toLocalPath(startup::Rep_GestDoc());
        mettreDeCoteTextesOrphelins(textesDuDossier(sys::toLocalPath(d.dossierTextes), dossierDocuments, numero, d.cible));

        // The text: the version shown's, under the name of version 0 of the new dossier.
        QString sourceTexte, cibleTexte;
        if (d.copierTexte) {
            sourceTexte = sys::toLocalPath(startup::Rech_Doc(d.dossierTextes, nomTexteDevis(d.numDoss, d.nseqAffiche, d.soc)));
            cibleTexte = sys::toLocalPath(startup::Rech_Doc(d.dossierTextes, nomTexteDevis(numero, 0, d.cible)));
            if (!QFileInfo(sourceTexte).isFile())
                sourceTexte.clear();
        }

        // The appends: the new row gets a fresh TDOS_NUMDOS.
        {
            auto travail = loc.OpenRecordset(tmpDos, db::dbOpenTable);
            auto cible = devis.OpenRecordset(tdos, db::dbOpenTable);
            for (; !travail->Eof(); travail->MoveNext())
                copierLigne(*travail, *cible, QString(TDOS::NUMDOS));
        }
        {
            auto travail = loc.OpenRecordset(tmpDev, db::dbOpenTable);
            auto cible = devis.OpenRecordset(tdev, db::dbOpenTable);
            for (; !travail->Eof(); travail->MoveNext())
                copierLigne(*travail, *cible);
        }

        // The text last, on the disk before the commit: a failure here still undoes the rows and
        // the counter; a kill between the copy and the commit leaves a text under a number no
        // dossier holds, which the next dossier given that number sets aside.
        if (!sourceTexte.isEmpty()) {
            copierFichier(sourceTexte, cibleTexte);
            texteEcrit = cibleTexte;
            resultat.texteCopie = true;
        }
        transaction.commit();
    } catch (...) {
        if (!texteEcrit.isEmpty())
            QFile::remove(texteEcrit);
        throw;
    }
    return resultat;
}

}  // namespace dossiers
