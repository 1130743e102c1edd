// The application's shared state: what the start-up finds and opens, read by every window for the
// program's run. One instance, reached through applidev().
//
// Folders (Rep_*) are kept as the path table stores them, ending with their separator ("\" or
// "/"), and are joined to their file names (Mdb_*) with nothing between them; an empty folder means
// that the application is not configured on this workstation. Files are reached through
// sys::toLocalPath.
//
// The translation settings (Gl_Langue, Gl_Charset, Gl_Font) and the translation recordset RS_Trad
// live with the translation services (services::traduction()), which read them for every text.
#pragma once

#include "platform/db/db.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <QStringList>

#include <array>
#include <memory>

namespace startup {
class WorkDatabaseLock;  // made and held by the start-up; the state only keeps it alive
}

namespace app {

struct APPLIDEV {
    // Application list
    qint16 Num_Appli = 0;                 // the program's own application number (4)
    std::array<qint16, 6> Tab_Applis{};   // 4, 2, 5, 1, 3; index 5 stays 0

    // Window placement, in twips
    int Haut_Menu = 0;                    // top of the work area under the main window
    int Haut_Zone = 0;                    // height of the work area, set by the splash window

    // Composition entry and documents folder
    QPointer<QWidget> Form_Compo;         // the window that launched the last composition
    QString Rep_GestDoc;                  // documents folder: texts folder + "DOC_KORVANEX"

    // The customer window works for the dossier window (it closes itself after saving)
    bool Fl_CliDepuisDev = false;
    // Code of the customer last created in the customer window
    QString Code_NouvCli;

    // Suite settings file (muraldis.ini)
    bool Gl_Mire = true;
    QString Gl_ImgAccueil;                // MIREKORV: this program's splash picture
    QString Gl_MireBREL, Gl_MireSUMT, Gl_MireVEST, Gl_MireDAVO, Gl_MireHULO, Gl_MireZINO, Gl_MireFEPA;
    QString Gl_Cal;                       // salesman of the workstation
    QString Gl_Site;
    qint16 Gl_Calendrier = 0;             // 0 calendar picker, other values month view
    QString Gl_Soc;                       // default company

    // Path database: folder and file of each application, and its open database
    QString Rep_Stock, Mdb_Stock;         // 1 stock database
    QString Rep_Com, Mdb_Com;             // 2 commercial database
    QString Rep_Prod, Mdb_Prod;           // 3 production database
    QString Rep_Devis, Mdb_Devis;         // 4 quote database (the program's own)
    QString Rep_Achat, Mdb_Achat;         // 5 purchasing database
    db::DatabasePtr DB_Stock, DB_Com, DB_Prod, DB_Devis, DB_Achat;
    QString Rep_Trad;                     // folder of the translation database
    QString Mdb_Trad;                     // "BDTRAD.MDB"
    QString Lib_Donnees;                  // last folder name of the quote database, for captions

    // Version property of the database opened last (chooses the work database's format)
    QString Version_Derniere_Base;

    // Work database BDLOC.MDB and the lock that tells a second running copy it is in use
    db::DatabasePtr DB_Loc;
    std::shared_ptr<startup::WorkDatabaseLock> Verrou_Loc;

    // Parameter record TPAR
    QString Gl_LibDev1, Gl_LibDev2;
    double Gl_CoefDev = 0;
    QString Gl_TarMatDef, Gl_TarMODef;
    double Gl_TvaDef = 0;
    QString Gl_PathExcel, Gl_FichExcel;
    bool Gl_WordRapide = false;

    // Stock database parameters
    QString Gl_LabArt1, Gl_LabArt2, Gl_LabArt3;
    qint16 Gl_NbrDec = 3;                 // quantity decimals; -1: quantities as typed

    // Kept recordsets, each on a database object of its own where the start-up opens one
    db::DatabasePtr DB_Cli, DB_Prix;
    db::RecordsetPtr RS_Cli, RS_Prix, RS_Gam;

    // Payment modes (fixed) and payment conditions (TCDP), code and label at the same index
    QStringList Tab_ModCode, Tab_ModLib;
    QStringList Tab_CdpCode, Tab_CdpLib;

    // The folder, file and database variables of an application number (1 to 5); any other
    // number throws std::out_of_range.
    QString& repertoire(int appli);
    QString& fichier(int appli);
    db::DatabasePtr& base(int appli);
};

APPLIDEV& applidev();
// Back to the state of a program that has done nothing yet (tests start each case from it);
// closes what the previous state held open.
void resetApplidev();

// The program's version, shown in captions and compared with the quote database's TPAR_Ver.
inline constexpr int VersionMajeure = 9;
inline constexpr int VersionMineure = 5;
inline constexpr int VersionRevision = 1;

}  // namespace app
