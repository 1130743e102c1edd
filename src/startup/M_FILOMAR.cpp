/*
 * Holds one shared connection to the link database and runs the queries and file openings built
 * around it. Ouvre_Filomar must have succeeded before Charge_Documents, which replaces the shared
 * detail recordset with the rows of one project and key. Crea_Proj works apart, on a connection it
 * opens and closes itself. Ouvre_Fichier passes a path to the desktop only after documentOuvrable
 * accepts it. Errors raised inside trapped end in a message box, while those of Charge_Documents
 * reach its caller.
 */
#include "startup/M_FILOMAR.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "platform/sys/error.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/ui/dialogs.h"
#include "services/values.h"
#include "startup/trap.h"

#include <QFileInfo>

namespace startup {

namespace {

QString fileMdb() { return QString(data::files::DocumentLinkDatabase); }

// The link database's file, local, as the stock database's folder names it.
QString cheminBase(const QString& dossier) { return sys::toLocalPath(dossier + fileMdb()); }

// An empty folder is refused first, since the bare file name would otherwise be a relative path.
// isFile also rejects a directory of that name.
bool baseLiensPresente(const QString& dossier)
{
    return !dossier.isEmpty() && QFileInfo(cheminBase(dossier)).isFile();
}

// Picture types the desktop shows: a linked photo or plan is opened like a document.
const QStringList& extensionsImages()
{
    static const QStringList images = {QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("PNG"),
                                       QStringLiteral("GIF"), QStringLiteral("BMP"),  QStringLiteral("TIF"),
                                       QStringLiteral("TIFF"), QStringLiteral("WEBP"), QStringLiteral("WMF"),
                                       QStringLiteral("EMF")};
    return images;
}

}  // namespace

Filomar& filomar()
{
    static Filomar f;
    return f;
}

// Assigns over the single object, so references obtained from filomar() stay valid while its
// pointers and request are cleared.
void resetFilomar() { filomar() = Filomar{}; }

bool Ouvre_Filomar()
{
    auto& f = filomar();
    bool ouverte = false;
    trapped(
        [&] {
            f.Rep_Liens = app::applidev().Rep_Stock;
            f.Mdb_Liens = fileMdb();
            // Leaves only the lambda, with ouverte still false; this holds even when a connection
            // is already kept.
            if (!baseLiensPresente(f.Rep_Liens))
                return;
            // DB_Liens is set last: if either recordset fails to open, it stays null and the next
            // call starts the opening again.
            if (!f.DB_Liens) {
                auto base = db::DBEngine::OpenDatabase(cheminBase(f.Rep_Liens));
                f.RS_Proj = base->OpenRecordset(QString(data::TPROJ::Table), db::dbOpenDynaset);
                f.RS_ProjDet = base->OpenRecordset(QString(data::TPROJ_DETAIL::Table), db::dbOpenDynaset);
                f.DB_Liens = base;
            }
            ouverte = true;
        },
        [](const ErrorInfo& e) { ui::MsgBox(QStringLiteral("Ouvre_Filomar:") + e.description, ui::vbOKOnly); });
    return ouverte;
}

void Crea_Proj(const QString& Projet)
{
    trapped(
        [&] {
            const QString dossier = app::applidev().Rep_Stock;
            auto base = db::DBEngine::OpenDatabase(cheminBase(dossier));
            {
                // The inner block releases the recordset before its database is closed.
                auto rs = base->OpenRecordset(
                    QStringLiteral("select * from %1 where %2 = ?").arg(QString(data::TPROJ::Table), QString(data::TPROJ::PROJET)),
                    db::dbOpenDynaset, 0, {Projet});
                // Only a missing project is added, so a repeated call with the same name writes
                // nothing.
                if (rs->Eof()) {
                    rs->AddNew();
                    rs->setValue(QString(data::TPROJ::PROJET), Projet);
                    rs->setValue(QString(data::TPROJ::PATHBASE), dossier);
                    rs->setValue(QString(data::TPROJ::NOMBASE), QString(data::files::QuoteDatabase));
                    rs->setValue(QString(data::TPROJ::NomTable), QString(data::RDOS::Query));
                    rs->setValue(QString(data::TPROJ::Nomchamp), QString(data::RDOS::NUMDEV));
                    rs->setValue(QString(data::TPROJ::Nomchamp2), QString(data::TDOS::CLIENT));
                    rs->setValue(QString(data::TPROJ::Nomchamp3), QString(data::TDOS::RESUME));
                    rs->Update();
                }
                rs->Close();
            }
            base->Close();
        },
        [](const ErrorInfo& e) { ui::MsgBox(QStringLiteral("Crea proj: ") + e.description, ui::vbOKOnly); });
}

int Charge_Documents(const QString& Projet, const QString& Valeur)
{
    auto& f = filomar();
    // Tested before the request fields change, so a refused call leaves the previous request
    // intact.
    if (!f.DB_Liens)
        throw sys::Error(QStringLiteral("La base des liens documentaires n'est pas ouverte."));
    f.Proj_Liens = Projet;
    f.Val_Liens = Valeur;
    // Only table and field names are put into the text; both values are bound, so an apostrophe in
    // a key needs no escaping.
    f.RS_ProjDet = f.DB_Liens->OpenRecordset(
        QStringLiteral("select * from %1 where %2 = ? and %3 = ?")
            .arg(QString(data::TPROJ_DETAIL::Table), QString(data::TPROJ_DETAIL::PROJET), QString(data::TPROJ_DETAIL::VALCHAMP)),
        db::dbOpenDynaset, 0, {Projet, Valeur});
    if (f.RS_ProjDet->Eof())
        return 0;
    // As in DAO, a dynaset counts only the rows reached so far, hence the trip to the end. With
    // three links this returns 3 and leaves the cursor on the first.
    f.RS_ProjDet->MoveLast();
    const int n = f.RS_ProjDet->RecordCount();
    f.RS_ProjDet->MoveFirst();
    return n;
}

QString Type_Fichier(const QString& Extension)
{
    struct Entree {
        std::initializer_list<const char*> extensions;
        const char* libelle;
    };
    static const Entree table[] = {
        {{"TXT", "LST"}, "Fichier Texte"},
        {{"DOC", "DOCX"}, "Document WORD"},
        {{"DOT"}, "Modèle WORD"},
        {{"PPT"}, "Document POWERPOINT"},
        {{"PPS"}, "Présentation POWERPOINT"},
        {{"XLS", "XLSX"}, "Feuille EXCEL"},
        {{"PDF"}, "Fichier PDF"},
        {{"MDB"}, "Base de données ACCESS"},
        {{"MP3", "WAV", "WMA"}, "Fichier Audio"},
        {{"AVI", "MPG", "WMV"}, "Fichier multimédia"},
    };
    // The comparison is exact: "PDF" finds its label, "pdf" finds nothing, so callers must pass
    // capitals.
    for (const Entree& e : table)
        for (const char* ext : e.extensions)
            if (Extension == QLatin1String(ext))
                return QString::fromUtf8(e.libelle);
    return {};
}

bool documentOuvrable(const QString& cheminLocal)
{
    const QString nom = QFileInfo(cheminLocal).fileName();
    // The last dot decides: "plan.v2.pdf" gives PDF and is accepted by type, "plan.pdf.sh" gives
    // SH and is refused. A name ending in a dot gives an empty extension, refused too.
    const qsizetype point = nom.lastIndexOf(u'.');
    if (point < 0)
        return false;
    const QString extension = nom.mid(point + 1).toUpper();
    if (Type_Fichier(extension).isEmpty() && !extensionsImages().contains(extension))
        return false;
    // A name can lie: a program or a script is refused whatever its extension.
    return !sys::isRunnableFile(cheminLocal);
}

void Ouvre_Fichier(QWidget* Fenetre, const QString& Chemin)
{
    Q_UNUSED(Fenetre);
    trapped(
        [&] {
            const QString local = sys::toLocalPath(Chemin);
            if (!documentOuvrable(local) || !QFileInfo(local).isFile())
                return;
            // A false result becomes an error so that the handler below shows it.
            if (!sys::openWithDesktop(local))
                throw sys::Error(QStringLiteral("Le document %1 n'a pas pu être ouvert : aucun programme ne l'ouvre sur ce poste.")
                                     .arg(local));
        },
        [](const ErrorInfo& e) { ui::MsgBox(e.description, ui::vbOKOnly); });
}

}  // namespace startup
