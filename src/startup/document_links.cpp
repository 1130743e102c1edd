/*
 * Starts an outside viewer on the documents of one project and key, once both the database and the
 * viewer are found on disk. Lance_LiensDoc takes the database folder from the application state
 * and the program from viewerProgram, then either shows one message naming what is missing or
 * makes sure of the project's row and launches. The registrar is a process-wide slot used in place
 * of Crea_Proj when filled, so it has to be set before the launch.
 */
#include "startup/document_links.h"

#include "app/APPLIDEV.h"
#include "platform/sys/error.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/system.h"
#include "platform/ui/dialogs.h"
#include "platform/sys/profile.h"
#include "services/TRAD.h"
#include "startup/M_FILOMAR.h"
#include "startup/settings.h"

#include <QDir>
#include <QFileInfo>

namespace startup {

namespace {

ProjectRegistrar& registrar()
{
    static ProjectRegistrar r;
    return r;
}

// The viewer: the program that VFILOMAR names in the suite settings (the workstation's own
// document-link viewer), else VFilomar.exe in the parent folder of the program's folder.
QString viewerProgram()
{
    if (const auto lines = settingLines()) {
        for (const QString& line : *lines) {
            if (sys::isSettingLine(line, QStringLiteral("VFILOMAR"))) {
                // A VFILOMAR line whose value cannot be read is passed over and the search goes
                // on, so the first readable one wins.
                if (const auto v = sys::plainValue(line))
                    return QDir::cleanPath(sys::toLocalPath(*v));
            }
        }
    }
    return QDir::cleanPath(QDir(sys::programFolder()).absoluteFilePath(QStringLiteral("../VFilomar.exe")));
}

}  // namespace

void setProjectRegistrar(ProjectRegistrar r) { registrar() = std::move(r); }

QString liensDocIncompleteMessage(bool baseMissing, bool viewerMissing, const QString& stockFolder)
{
    const QString crlf = QStringLiteral("\r\n");
    QString message = QStringLiteral("Configuration de la gestion des liens documentaires incomplète ...") + crlf;
    if (baseMissing)
        message += QStringLiteral("- Base de données <") + stockFolder + QStringLiteral("FILOMAR.MDB> introuvable") + crlf;
    if (viewerMissing)
        message += QStringLiteral("- Visionneuse VFilomar.exe manquante") + crlf;
    message += crlf;
    message += QStringLiteral("Contacter TESSAVINE pour finaliser sa mise en oeuvre ...") + crlf;
    return message;
}

void Lance_LiensDoc(const QString& Projet, const QString& Cle)
{
    const QString stockFolder = app::applidev().Rep_Stock;
    const QString base = stockFolder + QStringLiteral("FILOMAR.MDB");
    const QString viewer = viewerProgram();
    // The file name is appended as it is, so the folder must end with its separator. An empty
    // folder counts as missing, otherwise FILOMAR.MDB would be looked for in the current folder.
    const bool baseMissing = stockFolder.isEmpty() || !QFileInfo(sys::toLocalPath(base)).isFile();
    const bool viewerMissing = !QFileInfo(viewer).isFile();
    if (baseMissing || viewerMissing) {
        ui::MsgBox(services::TRAD(liensDocIncompleteMessage(baseMissing, viewerMissing, stockFolder)), ui::vbOKOnly);
        return;
    }
    if (Projet == QLatin1String("PLOVIR-DEVIS")) {
        if (registrar())
            registrar()(Projet);
        else
            Crea_Proj(Projet);
    }
    // One argument: folder, project and key separated by commas, passed as it is (no shell).
    const QString argument = stockFolder + QLatin1Char(',') + Projet + QLatin1Char(',') + Cle;
    // A failed start raises an error, unlike the missing pieces above, which end in a message and
    // a normal return.
    if (!sys::startProgram(viewer, {argument}))
        throw sys::Error(QStringLiteral("Impossible de lancer la visionneuse %1").arg(viewer));
}

}  // namespace startup
