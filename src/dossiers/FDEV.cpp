#include "dossiers/FDEV.h"
#include "app/composition_entry.h"

#include "data/names.h"
#include "dossiers/context.h"
#include "dossiers/deletion.h"
#include "dossiers/numbering.h"
#include "dossiers/records.h"
#include "dossiers/versions.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/buttonbar.h"
#include "services/calibration.h"
#include "services/formats.h"
#include "services/grids/F_CALENDAR.h"
#include "services/grids/Outils_Grille.h"
#include "services/grids/data_routines.h"
#include "app/APPLIDEV.h"
#include "startup/M_WINDOWS.h"
#include "startup/documents.h"
#include "startup/trap.h"
#include "startup/utilities.h"
#include "startup/working_windows.h"

#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>

namespace dossiers {

using services::TRAD;

namespace {

QPointer<FDEV> g_window;

const QString kSaisie = QStringLiteral("Enregistrez ou annulez d'abord votre saisie");
const QString kListeDoss = QStringLiteral("select * from TDOS order by TDOS_SOC, TDOS_NUMDOSS DESC;");

QString txt(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Places a control in twips inside its parent.
template <typename W>
W* place(W* w, int left, int top, int width, int height)
{
    w->setGeometry(ui::twipsToPixels(QRect(left, top, width, height)));
    return w;
}

QString errorText(const startup::ErrorInfo& e) { return e.description; }

// The procedure's box: its name, then what failed, untranslated.
void report(const QString& prefix)
{
    const startup::ErrorInfo e = startup::currentError();
    ui::MsgBox(prefix + errorText(e));
}

void reportNumbered(const QString& prefix, const QString& sep)
{
    const startup::ErrorInfo e = startup::currentError();
    ui::MsgBox(prefix + QString::number(e.number) + sep + e.description);
}

// The window's task button lives in the main window; without one (the window opened on its own)
// there is no button to show or hide.
bool hasTaskButton()
{
    QWidget* main = ui::mainWindow();
    return main && ui::control(main, QStringLiteral("CMD_M_DEVI_DEVIS"));
}

QString localFolder(const QString& stored) { return stored.isEmpty() ? QString() : sys::toLocalPath(stored); }

}  // namespace

FDEV* dossierWindow() { return g_window.data(); }

void registerFDEV()
{
    startup::registerWorkingWindow(QStringLiteral("FDEV"), [] { return static_cast<QWidget*>(openFDEV()); });
}

FDEV* openFDEV()
{
    if (g_window) {
        g_window->show();
        g_window->raise();
        g_window->activateWindow();
        g_window->Form_Activate();
        return g_window;
    }
    auto* w = new FDEV;
    g_window = w;
    w->Form_Load();
    w->show();
    w->activateWindow();
    w->Form_Activate();
    return w;
}

// ---------------------------------------------------------------------------------------------
// Building the window

FDEV::FDEV(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FDEV"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("KORVANEX: Gestion des devis"));
    buildControls();
    connectEvents();
}

FDEV::~FDEV()
{
    for (auto& rs : RS_User)
        rs.reset();
    if (g_window == this)
        g_window = nullptr;
}

void FDEV::buildControls()
{
    resize(ui::twipsToPixels(12030), ui::twipsToPixels(8565));
    auto source = [this](const char* name) { return new ui::DataSource(this, QString::fromLatin1(name)); };
    DBD_DOS = source("DBD_DOS");
    DBD_DEV = source("DBD_DEV");
    DBD_SOC = source("DBD_SOC");
    DBD_NEWSOC = source("DBD_NEWSOC");
    DBD_TYP = source("DBD_TYP");
    DBD_CLILST = source("DBD_CLILST");
    DBD_Contacts = source("DBD_Contacts");
    DBD_VEH = source("DBD_VEH");
    xDBD_ListeDoss = source("xDBD_ListeDoss");

    auto frame = [](QWidget* parent, const char* name, const QString& caption) {
        auto* f = new QGroupBox(caption, parent);
        f->setObjectName(QString::fromLatin1(name));
        return f;
    };
    auto label = [](QWidget* parent, const char* name, const QString& caption) {
        auto* l = new QLabel(caption, parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto box = [](QWidget* parent, const char* name) {
        auto* b = new QLineEdit(parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto bound = [](QWidget* parent, const char* name, ui::DataSource* src, const QString& field, int maxLength) {
        auto* b = new ui::BoundTextBox(parent, QString::fromLatin1(name));
        b->setDataField(field);
        b->setDataSource(src);
        if (maxLength > 0)
            b->setMaxLength(maxLength);
        return b;
    };
    auto button = [](QWidget* parent, const char* name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };

    // Dossier frame
    Frm_Dossier = place(frame(this, "Frm_Dossier", QString()), 0, 0, 7875, 4755);
    place(label(Frm_Dossier, "CTL_SOC", QStringLiteral("Emetteur")), 60, 240, 900, 255);
    DBC_SOC = place(new ui::BoundListCombo(Frm_Dossier, QStringLiteral("DBC_SOC")), 1000, 240, 2200, 300);
    DBC_SOC->setDataField(QString(data::TDOS::SOC));
    DBC_SOC->setDataSource(DBD_DOS);
    place(label(Frm_Dossier, "CTL_NUMDOSS", QStringLiteral("N°")), 3300, 240, 300, 255);
    FDOS_NUMDOSS = place(bound(Frm_Dossier, "FDOS_NUMDOSS", DBD_DOS, QString(data::TDOS::NUMDOSS), 6), 3600, 240, 900, 300);
    FDOS_NUMDOSS->setReadOnly(true);
    place(label(Frm_Dossier, "CTL_TYP", QStringLiteral("Type")), 4600, 240, 500, 255);
    DBC_TYP = place(new ui::BoundListCombo(Frm_Dossier, QStringLiteral("DBC_TYP")), 5150, 240, 2600, 300);
    DBC_TYP->setDataField(QString(data::TDOS::TYPE));
    DBC_TYP->setDataSource(DBD_DOS);

    FRM_CLI = place(frame(Frm_Dossier, "FRM_CLI", QString()), 60, 600, 7755, 1500);
    place(label(FRM_CLI, "CTL_Client", QStringLiteral("Client")), 60, 150, 700, 255);
    CTX_DOS_CodCli = place(bound(FRM_CLI, "CTX_DOS_CodCli", DBD_DOS, QString(data::TDOS::CLIENT), 12), 800, 150, 1400, 300);
    Cmd_Lst_CodCli = place(button(FRM_CLI, "Cmd_Lst_CodCli", QStringLiteral("..."), QString()), 2220, 150, 300, 300);
    FCLI_RS = place(box(FRM_CLI, "FCLI_RS"), 2600, 150, 3400, 300);
    FCLI_RS->setReadOnly(true);
    CTL_Valide = place(label(FRM_CLI, "CTL_Valide", QStringLiteral("(Client validé)")), 6050, 150, 1600, 255);
    CTL_Valide->setVisible(false);
    place(label(FRM_CLI, "CTL_Contact", QStringLiteral("Contact")), 60, 500, 700, 255);
    FCLI_Contact = place(bound(FRM_CLI, "FCLI_Contact", DBD_DOS, QString(data::TDOS::CONTACT), 40), 800, 500, 3000, 300);
    FCLI_Contact->setToolTip(QStringLiteral("Contact chez le client"));
    DBC_Contact = place(new ui::BoundListCombo(FRM_CLI, QStringLiteral("DBC_Contact")), 3820, 500, 300, 300);
    DBC_Contact->setKind(ui::BoundListCombo::Kind::List);
    place(label(FRM_CLI, "CTL_Tel", QStringLiteral("Tél.")), 4200, 500, 400, 255);
    FCLI_TEL1 = place(box(FRM_CLI, "FCLI_TEL1"), 4650, 500, 1400, 300);
    place(label(FRM_CLI, "CTL_Fax", QStringLiteral("Fax")), 60, 850, 700, 255);
    FCLI_FAX1 = place(box(FRM_CLI, "FCLI_FAX1"), 800, 850, 1400, 300);
    FCLI_Portab1 = place(box(FRM_CLI, "FCLI_Portab1"), 2300, 850, 1400, 300);
    place(label(FRM_CLI, "CTL_Mail", QStringLiteral("mail")), 3800, 850, 400, 255);
    FCLI_Mail1 = place(box(FRM_CLI, "FCLI_Mail1"), 4200, 850, 2200, 300);
    CMD_Mail = place(button(FRM_CLI, "CMD_Mail", QStringLiteral("@"), QStringLiteral("Envoyer un mail")), 6450, 850, 300, 300);
    CMD_Mails = place(button(FRM_CLI, "CMD_Mails", QStringLiteral("Mails"), QString()), 6800, 850, 700, 300);
    Cmd_NouvCli = place(button(FRM_CLI, "Cmd_NouvCli", QStringLiteral("C&lient"), QStringLiteral("Création d'un nouveau prospect")),
                        6800, 150, 800, 300);

    place(label(Frm_Dossier, "CTL_CAL", QStringLiteral("Commercial")), 60, 2200, 1000, 255);
    FDOS_CAL = place(bound(Frm_Dossier, "FDOS_CAL", DBD_DOS, QString(data::TDOS::CAL), 10), 1100, 2200, 1200, 300);
    DBC_Cal = place(new ui::BoundListCombo(Frm_Dossier, QStringLiteral("DBC_Cal")), 2320, 2200, 300, 300);
    DBC_Cal->setKind(ui::BoundListCombo::Kind::List);
    place(label(Frm_Dossier, "CTL_CM", QStringLiteral("Contremarque")), 2800, 2200, 1100, 255);
    FDOS_CM = place(bound(Frm_Dossier, "FDOS_CM", DBD_DOS, QString(data::TDOS::CM), 32), 3950, 2200, 2500, 300);
    place(label(Frm_Dossier, "CTL_RESUME", QStringLiteral("Opération")), 60, 2550, 1000, 255);
    FDOS_RESUME = place(bound(Frm_Dossier, "FDOS_RESUME", DBD_DOS, QString(data::TDOS::RESUME), 50), 1100, 2550, 4500, 300);
    BXC_LibOpe = place(new QComboBox(Frm_Dossier), 1100, 2550, 4500, 300);
    BXC_LibOpe->setObjectName(QStringLiteral("BXC_LibOpe"));
    BXC_LibOpe->setEditable(true);
    BXC_LibOpe->setVisible(false);
    place(label(Frm_Dossier, "CTL_STYPTRAV", QStringLiteral("Sous-type")), 5700, 2550, 900, 255);
    CTX_STYPTRAV = place(bound(Frm_Dossier, "CTX_STYPTRAV", DBD_DOS, QString(data::TDOS::STYPTRAV), 3), 6650, 2550, 700, 300);
    place(label(Frm_Dossier, "CTL_NatVeh", QStringLiteral("Marque")), 60, 2900, 1000, 255);
    FDOS_NatVeh = place(bound(Frm_Dossier, "FDOS_NatVeh", DBD_DOS, QString(data::TDOS::NATVEH), 25), 1100, 2900, 2000, 300);
    BXC_NatVeh = place(new QComboBox(Frm_Dossier), 1100, 2900, 2000, 300);
    BXC_NatVeh->setObjectName(QStringLiteral("BXC_NatVeh"));
    BXC_NatVeh->setEditable(true);
    BXC_NatVeh->setVisible(false);
    place(label(Frm_Dossier, "CTL_IMMAT", QStringLiteral("Immat.")), 3200, 2900, 600, 255);
    FDOS_IMMAT = place(bound(Frm_Dossier, "FDOS_IMMAT", DBD_DOS, QString(data::TDOS::IMMAT), 12), 3800, 2900, 1200, 300);
    CTL_LstImmat = place(label(Frm_Dossier, "CTL_LstImmat", QStringLiteral("(F4)")), 5020, 2900, 400, 255);
    place(label(Frm_Dossier, "CTL_COMPLIDENT", QStringLiteral("Compl.id")), 5450, 2900, 800, 255);
    FDOS_COMPLIDENT = place(bound(Frm_Dossier, "FDOS_COMPLIDENT", DBD_DOS, QString(data::TDOS::ComplIdent), 20), 6250, 2900, 1500, 300);

    // Free fields: 1 and 2 in the dossier frame, 3 to 15 in the free-fields frame.
    FRM_Infos = place(frame(this, "FRM_Infos", QStringLiteral("Infos complémentaires")), 4740, 660, 7155, 5415);
    for (int i = 0; i < NbChampsLibres; ++i) {
        QWidget* parent = i < 2 ? static_cast<QWidget*>(Frm_Dossier) : static_cast<QWidget*>(FRM_Infos);
        const QByteArray ln = QStringLiteral("CTL_USER(%1)").arg(i).toLatin1();
        const QByteArray bn = QStringLiteral("CTX_USER(%1)").arg(i).toLatin1();
        CTL_USER[i] = label(parent, ln.constData(), QString());
        CTX_USER[i] = bound(parent, bn.constData(), DBD_DOS, data::TDOS::USER(i + 1), i < 2 ? 15 : 50);
        if (i < 2) {
            place(CTL_USER[i], 60, 3300 + 300 * i, 1455, 255);
            place(CTX_USER[i], 1620, 3300 + 300 * i, 2775, 255);
        } else {
            place(CTL_USER[i], 120, 240 + 360 * (i - 2), 1515, 315);
            place(CTX_USER[i], 1740, 240 + 360 * (i - 2), 3135, 315);
        }
    }
    FRM_TBUSER = place(frame(FRM_Infos, "FRM_TBUSER", QStringLiteral("Choix")), 3180, 1740, 3615, 2055);
    DBG_TBUSER = place(new ui::BoundGrid(FRM_TBUSER, QStringLiteral("DBG_TBUSER")), 60, 240, 3495, 1695);
    FRM_TBUSER01 = place(frame(Frm_Dossier, "FRM_TBUSER01", QStringLiteral("Choix")), 4140, 1860, 3615, 2055);
    DBG_TBUSER01 = place(new ui::BoundGrid(FRM_TBUSER01, QStringLiteral("DBG_TBUSER01")), 60, 240, 3495, 1695);
    for (ui::BoundGrid* g : {DBG_TBUSER, DBG_TBUSER01}) {
        g->setMaxCols(1);
        g->setMaxRows(0);
        g->setColLocked(1, true);
    }
    FRM_TBUSER->setVisible(false);
    FRM_TBUSER01->setVisible(false);
    Frm_boutons_FermerInfos = place(frame(FRM_Infos, "Frm_boutons_FermerInfos", QString()), 5400, 4900, 1600, 450);
    Cmd_FermerInfos = place(button(Frm_boutons_FermerInfos, "Cmd_FermerInfos", QStringLiteral("&Fermer"), QString()), 60, 60, 1400, 330);

    // Dossier button bar
    Frm_Boutons_BarreDoss = place(frame(Frm_Dossier, "Frm_Boutons_BarreDoss", QString()), 0, 4300, 7875, 455);
    Cmd_DOSSADD = place(button(Frm_Boutons_BarreDoss, "Cmd_DOSSADD", QStringLiteral("&Créer"), QStringLiteral("Saisir un nouveau dossier")), 60, 60, 800, 330);
    Cmd_DOSSUpdate = place(button(Frm_Boutons_BarreDoss, "Cmd_DOSSUpdate", QStringLiteral("&Enreg."), QStringLiteral("Enregistrer le dossier")), 880, 60, 800, 330);
    Cmd_DOSSAnnul = place(button(Frm_Boutons_BarreDoss, "Cmd_DOSSAnnul", QStringLiteral("A&nnul"), QStringLiteral("Annuler la saisie")), 1700, 60, 800, 330);
    Cmd_DOSSDelete = place(button(Frm_Boutons_BarreDoss, "Cmd_DOSSDelete", QStringLiteral("&Suppr."), QStringLiteral("Supprimer le dossier")), 2520, 60, 800, 330);
    Cmd_DOSSDupli = place(button(Frm_Boutons_BarreDoss, "Cmd_DOSSDupli", QStringLiteral("Dupli."), QString()), 3340, 60, 800, 330);
    Cmd_Infos = place(button(Frm_Boutons_BarreDoss, "Cmd_Infos", QStringLiteral("C&ompl."), QString()), 4160, 60, 800, 330);
    CMD_REFRESH = place(button(Frm_Boutons_BarreDoss, "CMD_REFRESH", QStringLiteral("Ac&tu."), QStringLiteral("Actualiser l'affichage")), 4980, 60, 800, 330);
    Cmd_Images = place(button(Frm_Boutons_BarreDoss, "Cmd_Images", QStringLiteral("Docs"), QString()), 5800, 60, 700, 330);
    Cmd_Relances = place(button(Frm_Boutons_BarreDoss, "Cmd_Relances", QStringLiteral("Relances"), QString()), 6520, 60, 900, 330);

    // Version frame
    Frm_dev = place(frame(this, "Frm_dev", QString()), 7860, 0, 4095, 4755);
    FRM_DevVide = place(frame(this, "FRM_DevVide", QString()), 7860, 0, 4095, 4755);
    FRM_DevVide->setVisible(false);
    place(label(Frm_dev, "CTL_NSEQ", QStringLiteral("Version")), 60, 240, 900, 255);
    FDEV_NSEQ = place(bound(Frm_dev, "FDEV_NSEQ", DBD_DEV, QString(data::TDEV::NSEQ), 2), 1000, 240, 450, 300);
    CTL_NBRDEV = place(label(Frm_dev, "CTL_NBRDEV", QStringLiteral("0 à")), 1500, 240, 350, 255);
    CTX_NBRDEV = place(box(Frm_dev, "CTX_NBRDEV"), 1900, 240, 450, 300);
    CTX_NBRDEV->setReadOnly(true);
    place(label(Frm_dev, "CTL_DATE", QStringLiteral("Date")), 2450, 240, 500, 255);
    FDEV_DATE = place(bound(Frm_dev, "FDEV_DATE", DBD_DEV, QString(data::TDEV::DATE), 10), 2950, 240, 1050, 300);
    const char* navCaptions[4][2] = {{"|<", "Première version"}, {"<", "Version précédente"}, {">", "Version suivante"},
                                     {">|", "Dernière version"}};
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QStringLiteral("Nav_Dev(%1)").arg(i).toLatin1();
        Nav_Dev[i] = place(button(Frm_dev, n.constData(), QString::fromLatin1(navCaptions[i][0]), QString::fromUtf8(navCaptions[i][1])),
                           2700 + 330 * i, 600, 320, 300);
    }
    place(label(Frm_dev, "CTL_DATREL", QStringLiteral("A Relancer le")), 60, 600, 1300, 255);
    FDEV_DATREL = place(bound(Frm_dev, "FDEV_DATREL", DBD_DEV, QString(data::TDEV::DATREL), 10), 1400, 600, 1200, 300);
    place(label(Frm_dev, "CTL_MONTANT", QStringLiteral("Mt H.T.")), 60, 960, 900, 255);
    FDEV_MONTANT = place(bound(Frm_dev, "FDEV_MONTANT", DBD_DEV, QString(data::TDEV::MONTANT), 0), 1000, 960, 1400, 300);
    CTX_DEVISE = place(box(Frm_dev, "CTX_DEVISE"), 2450, 960, 1550, 300);
    CTX_DEVISE->setReadOnly(true);
    place(label(Frm_dev, "CTL_TEMPS", QStringLiteral("Temps estimé")), 60, 1320, 1200, 255);
    FDEV_TEMPS = place(bound(Frm_dev, "FDEV_TEMPS", DBD_DEV, QString(data::TDEV::TEMPS), 0), 1300, 1320, 900, 300);
    place(label(Frm_dev, "CTL_Heures", QStringLiteral("(en heures)")), 2250, 1320, 1000, 255);
    place(label(Frm_dev, "CTL_TXTVA", QStringLiteral("TVA")), 60, 1680, 500, 255);
    CTX_TXTVA = place(bound(Frm_dev, "CTX_TXTVA", DBD_DEV, QString(data::TDEV::TXTVA), 0), 600, 1680, 700, 300);
    place(label(Frm_dev, "CTL_TARMAT", QStringLiteral("Mat")), 1400, 1680, 400, 255);
    CTX_TARMAT = place(box(Frm_dev, "CTX_TARMAT"), 1800, 1680, 450, 300);
    place(label(Frm_dev, "CTL_TARMO", QStringLiteral("MO")), 2350, 1680, 400, 255);
    CTX_TARMO = place(box(Frm_dev, "CTX_TARMO"), 2750, 1680, 450, 300);
    CTX_TARMAT->setReadOnly(true);
    CTX_TARMO->setReadOnly(true);
    place(label(Frm_dev, "CTL_NOTE", QStringLiteral("Particularités de la version")), 60, 2040, 3000, 255);
    FDEV_NOTE = place(new NoteBox(Frm_dev, QStringLiteral("FDEV_NOTE")), 60, 2300, 3950, 900);
    FDEV_NOTE->setDataField(QString(data::TDEV::NOTE));
    FDEV_NOTE->setDataSource(DBD_DEV);
    CMD_Affaire = place(button(Frm_dev, "CMD_Affaire", QStringLiteral("Affaire"), QString()), 60, 3300, 1000, 330);
    CTL_InfosDev = place(label(Frm_dev, "CTL_InfosDev", QString()), 60, 3700, 3950, 255);
    CTL_InfosDev->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CTL_MailPDF = place(label(Frm_dev, "CTL_MailPDF", QStringLiteral("Mail PDF")), 3000, 3640, 1000, 255);
    CTL_MailPDF->setVisible(false);
    CTL_MailPDF->setEnabled(false);
    Frm_Boutons_Barre_Courte = place(frame(Frm_dev, "Frm_Boutons_Barre_Courte", QString()), 0, 4000, 4095, 755);
    Cmd_DevADD = place(button(Frm_Boutons_Barre_Courte, "Cmd_DevADD", QStringLiteral("C&réer"), QStringLiteral("Saisir une nouvelle fiche")), 60, 40, 650, 330);
    Cmd_DevUpdate = place(button(Frm_Boutons_Barre_Courte, "Cmd_DevUpdate", QStringLiteral("Enre&g."), QStringLiteral("Enregistrer la saisie (F10)")), 730, 40, 650, 330);
    Cmd_DevAnnul = place(button(Frm_Boutons_Barre_Courte, "Cmd_DevAnnul", QStringLiteral("&Annul"), QStringLiteral("Annuler les modifications")), 1400, 40, 650, 330);
    Cmd_DevDelete = place(button(Frm_Boutons_Barre_Courte, "Cmd_DevDelete", QStringLiteral("S&uppr."), QStringLiteral("Supprimer la fiche")), 2070, 40, 650, 330);
    Cmd_DevEditer = place(button(Frm_Boutons_Barre_Courte, "Cmd_DevEditer", QStringLiteral("E&diter"), QStringLiteral("Créer le document")), 60, 390, 650, 330);
    Cmd_DevVoir = place(button(Frm_Boutons_Barre_Courte, "Cmd_DevVoir", QStringLiteral("Re&voir"), QStringLiteral("Revoir le document")), 730, 390, 650, 330);
    Cmd_MailPDF = place(button(Frm_Boutons_Barre_Courte, "Cmd_MailPDF", QStringLiteral("PDF"), QString()), 1400, 390, 650, 330);

    // List frame
    FRM_Liste = place(frame(this, "FRM_Liste", QString()), 0, 4680, 11955, 3135);
    DBG_ListeDOSS = place(new ui::BoundGrid(FRM_Liste, QStringLiteral("DBG_ListeDOSS")), 0, 200, 11955, 2935);
    DBG_ListeDOSS->setToolTip(QStringLiteral("Liste des dossiers"));
    Frm_Boutons_Barre = place(frame(this, "Frm_Boutons_Barre", QString()), 0, 7900, 12030, 455);
    const char* tools[] = {"Sélection", "Recherche", "Classement", "Impression", "Excel"};
    for (int i = 0; i < 5; ++i) {
        const QByteArray n = QStringLiteral("Cmd_ToolBar(%1)").arg(i).toLatin1();
        Cmd_ToolBar[i] = place(button(Frm_Boutons_Barre, n.constData(), QString::fromUtf8(tools[i]), QString()), 60 + 900 * i, 60, 880, 330);
    }
    CMD_SOCSUIV = place(button(Frm_Boutons_Barre, "CMD_SOCSUIV", QStringLiteral("Société suivante >"), QString()), 4700, 60, 1800, 330);
    CMD_DernDevis = place(button(Frm_Boutons_Barre, "CMD_DernDevis", QStringLiteral("Derniers Devis >"), QString()), 6550, 60, 1700, 330);
    CMD_StatPDR = place(button(Frm_Boutons_Barre, "CMD_StatPDR", QStringLiteral("Stats"), QString()), 8300, 60, 900, 330);
    Cmd_Quitter = place(button(Frm_Boutons_Barre, "Cmd_Quitter", QStringLiteral("&Quitter"), QString()), 10900, 60, 1000, 330);

    // Customer pick list
    FRM_ListeCli = place(frame(this, "FRM_ListeCli", QString()), 1000, 600, 7000, 3600);
    DBG_ListeCli = place(new ui::BoundGrid(FRM_ListeCli, QStringLiteral("DBG_ListeCli")), 60, 240, 6880, 2800);
    DBG_ListeCli->setToolTip(QStringLiteral("ListeClients"));
    CTX_Buffer = place(box(FRM_ListeCli, "CTX_Buffer"), 60, 3100, 1500, 300);
    Cmd_RazBuffer = place(button(FRM_ListeCli, "Cmd_RazBuffer", QStringLiteral("X"), QStringLiteral("Restauration de la liste initiale")), 1600, 3100, 300, 300);
    for (int i = 0; i < 5; ++i) {
        const QByteArray n = QStringLiteral("Cmd_ToolBarCli(%1)").arg(i).toLatin1();
        Cmd_ToolBarCli[i] = place(button(FRM_ListeCli, n.constData(), QString::fromUtf8(tools[i]).left(3), QString()), 2000 + 500 * i, 3100, 480, 300);
    }
    Cmd_FermerCli = place(button(FRM_ListeCli, "Cmd_FermerCli", QStringLiteral("&Fermer"), QStringLiteral("Fermer la fenêtre")), 5800, 3100, 1100, 300);
    FRM_ListeCli->setVisible(false);

    // Vehicle list
    Frm_Immat = place(frame(this, "Frm_Immat", QString()), 0, 4680, 11955, 3135);
    DBG_Immat = place(new ui::BoundGrid(Frm_Immat, QStringLiteral("DBG_Immat")), 60, 600, 11800, 2400);
    OPT_Veh[0] = place(new QRadioButton(QStringLiteral("Toutes les immat."), Frm_Immat), 60, 200, 2200, 300);
    OPT_Veh[1] = place(new QRadioButton(QStringLiteral("Immat. du client"), Frm_Immat), 2400, 200, 2200, 300);
    OPT_Veh[0]->setObjectName(QStringLiteral("OPT_Veh(0)"));
    OPT_Veh[1]->setObjectName(QStringLiteral("OPT_Veh(1)"));
    Cmd_Fermer_Immat = place(button(Frm_Immat, "Cmd_Fermer_Immat", QStringLiteral("&Fermer"), QStringLiteral("Fermer la fenêtre")), 10600, 200, 1200, 300);
    const char* immatTips[] = {"Sélection de lignes de la liste", "Recherche dans la liste", "Classement de la liste",
                               "Restauration de la liste initiale"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QStringLiteral("Cmd_Op_Immat(%1)").arg(i).toLatin1();
        Cmd_Op_Immat[i] = place(button(Frm_Immat, n.constData(), QString::fromUtf8(tools[i]).left(3), QString::fromUtf8(immatTips[i])),
                                5000 + 600 * i, 200, 560, 300);
    }
    Frm_Immat->setVisible(false);

    // Columns of the lists.
    struct Col { const char* header; QString field; double width; };
    const Col cols[16] = {
        {"Soc.", data::TDOS::SOC, 4.12}, {"Doss.", data::TDOS::NUMDOSS, 4.62}, {"Client", data::TDOS::CLIENT, 12},
        {"Categ.", QString(), 4.75}, {"Type", data::TDOS::TYPE, 4.12}, {"S/Type", data::TDOS::STYPTRAV, 4.75},
        {"Cal.", data::TDOS::CAL, 5.12}, {"", data::TDOS::USER(1), 11.75}, {"", data::TDOS::USER(2), 11.75},
        {"Opération", data::TDOS::RESUME, 22.62}, {"Date", QString(), 7.25}, {"Contremarque", data::TDOS::CM, 11.5},
        {"Immat.", data::TDOS::IMMAT, 7.87}, {"Raison sociale", QString(), 18.25}, {"Soc2", data::TDOS::SOC, 0},
        {"Affaire", QString(), 0},
    };
    DBG_ListeDOSS->setMaxCols(16);
    for (int c = 1; c <= 16; ++c) {
        DBG_ListeDOSS->setDataField(c, cols[c - 1].field);
        DBG_ListeDOSS->setColHeaderText(c, QString::fromUtf8(cols[c - 1].header));
        DBG_ListeDOSS->setColWidth(c, cols[c - 1].width);
        DBG_ListeDOSS->setColLocked(c, true);
    }
    DBG_ListeDOSS->setColHidden(15, true);
    DBG_ListeDOSS->setColHidden(16, true);
    DBG_ListeDOSS->setProtect(true);
    DBG_ListeDOSS->setDataSource(DBD_DOS);
    DBG_ListeDOSS->setRowFillHook([this](ui::RowFill& f) { rowFill(f); });

    const char* cliCols[5][2] = {{"Code", "TCLI_Code"}, {"Raison sociale", "TCLI_RS"}, {"Ville", "TCLI_Ville"},
                                 {"Validé", "TCLI_Valide"}, {"Fiab.", "TCLI_Fiabilite"}};
    DBG_ListeCli->setMaxCols(5);
    for (int c = 1; c <= 5; ++c) {
        DBG_ListeCli->setDataField(c, QString::fromLatin1(cliCols[c - 1][1]));
        DBG_ListeCli->setColHeaderText(c, QString::fromUtf8(cliCols[c - 1][0]));
        DBG_ListeCli->setColLocked(c, true);
    }
    DBG_ListeCli->setDataSource(DBD_CLILST);
    DBG_ListeCli->setRowFillHook([](ui::RowFill& f) {
        // Validated customers in black, the others (an empty cell included) in blue.
        const QVariant v = f.field(QStringLiteral("TCLI_Valide"));
        f.setForeColor(-1, (!v.isNull() && v.toInt() != 0) ? QColor(0, 0, 0) : QColor(0, 0, 255));
    });
    const char* vehCols[4][2] = {{"Immat.", "TVEH_IMMAT"}, {"N° de chassis", "TVEH_ComplIdent"}, {"Marque", "TVEH_MARQUE"},
                                 {"Client", "TVEH_CODCLI"}};
    DBG_Immat->setMaxCols(4);
    for (int c = 1; c <= 4; ++c) {
        DBG_Immat->setDataField(c, QString::fromLatin1(vehCols[c - 1][1]));
        DBG_Immat->setColHeaderText(c, QString::fromUtf8(vehCols[c - 1][0]));
        DBG_Immat->setColLocked(c, true);
    }
    DBG_Immat->setDataSource(DBD_VEH);

    DBC_Contact->setRowSource(DBD_Contacts, {QStringLiteral("TCLI_CONTACT_Nom")}, QStringLiteral("TCLI_CONTACT_Nom"));

    // Commands of later parts of the window: placed, not available yet.
    for (QWidget* w : std::initializer_list<QWidget*>{CMD_Mail, CMD_Mails, Cmd_NouvCli, Cmd_MailPDF, Cmd_DOSSDupli, CMD_Affaire,
                                                      Cmd_Images, CMD_StatPDR, Cmd_Relances, CTL_MailPDF})
        w->setEnabled(false);
}

void FDEV::connectEvents()
{
    connect(DBD_DOS, &ui::DataSource::Reposition, this, &FDEV::DBD_DOS_Reposition);
    connect(DBD_DEV, &ui::DataSource::Reposition, this, &FDEV::DBD_DEV_Reposition);
    // Leaving a dossier with unsaved input is refused: the list stays on the dossier being edited.
    connect(DBD_DOS, &ui::DataSource::Validate, this, [this](int* action, bool*) {
        if (internalMove_ || *action == ui::vbDataActionUpdate || *action == ui::vbDataActionAddNew)
            return;
        // A new dossier is left only by its save or its cancel: moving off it, even with nothing
        // typed, would leave the window entering a new dossier over an existing one, whose next
        // save would give that dossier a new number.
        const bool quitteNouveau = Fl_NouvDossier && *action != ui::vbDataActionUnload;
        if (quitteNouveau || saisieEnCours()) {
            *action = ui::vbDataActionCancel;
            ui::MsgBox(TRAD(kSaisie));
            FDOS_RESUME->setFocus();
        }
    });
    connect(DBD_DEV, &ui::DataSource::Validate, this, [this](int* action, bool* save) {
        if (*action == ui::vbDataActionUpdate || *action == ui::vbDataActionAddNew)
            return;
        if (*action == ui::vbDataActionUnload && saisieEnCours()) {
            *action = ui::vbDataActionCancel;
            ui::MsgBox(TRAD(kSaisie));
            return;
        }
        // A new version is written by its save command only, with its keys and its number: when
        // the versions are re-read under it (the dossier cancelled, say), it is dropped.
        auto dv = DBD_DEV->Recordset();
        if (dv && dv->EditMode() == db::dbEditAdd)
            *save = false;
    });
    connect(DBD_DEV, &ui::DataSource::Error, this, [](int number, const QString& description, int* response) {
        ui::MsgBox(TRAD(QStringLiteral("Le fichier des devis a été défaillant")));
        ui::MsgBox(QStringLiteral("DBD_DEV : ") + description);
        Q_UNUSED(number);
        *response = 0;
        ui::setMousePointer(ui::vbDefault);
    });

    connect(Cmd_DOSSADD, &QPushButton::clicked, this, &FDEV::Cmd_DOSSADD_Click);
    connect(Cmd_DOSSUpdate, &QPushButton::clicked, this, &FDEV::Cmd_DOSSUpdate_Click);
    connect(Cmd_DOSSAnnul, &QPushButton::clicked, this, &FDEV::Cmd_DOSSAnnul_Click);
    connect(Cmd_DOSSDelete, &QPushButton::clicked, this, &FDEV::Cmd_DOSSDelete_Click);
    connect(Cmd_DevADD, &QPushButton::clicked, this, &FDEV::Cmd_DevADD_Click);
    connect(Cmd_DevUpdate, &QPushButton::clicked, this, &FDEV::Cmd_DevUpdate_Click);
    connect(Cmd_DevAnnul, &QPushButton::clicked, this, &FDEV::Cmd_DevAnnul_Click);
    connect(Cmd_DevDelete, &QPushButton::clicked, this, &FDEV::Cmd_DevDelete_Click);
    connect(Cmd_DevEditer, &QPushButton::clicked, this, &FDEV::Cmd_DevEditer_Click);
    connect(Cmd_DevVoir, &QPushButton::clicked, this, &FDEV::Cmd_DevVoir_Click);
    connect(CMD_REFRESH, &QPushButton::clicked, this, &FDEV::CMD_REFRESH_Click);
    for (int i = 0; i < 4; ++i)
        connect(Nav_Dev[i], &QPushButton::clicked, this, [this, i] { Nav_Dev_Click(i); });
    connect(CMD_SOCSUIV, &QPushButton::clicked, this, &FDEV::CMD_SOCSUIV_Click);
    connect(CMD_DernDevis, &QPushButton::clicked, this, &FDEV::CMD_DernDevis_Click);
    connect(Cmd_Quitter, &QPushButton::clicked, this, &FDEV::Cmd_Quitter_Click);
    connect(Cmd_Infos, &QPushButton::clicked, this, &FDEV::Cmd_Infos_Click);
    connect(Cmd_FermerInfos, &QPushButton::clicked, this, [this] {
        FRM_Infos->lower();
        Cmd_Infos->setFocus();
    });
    for (int i = 0; i < 5; ++i) {
        connect(Cmd_ToolBar[i], &QPushButton::clicked, this, [this, i] { Cmd_ToolBar_Click(i); });
        connect(Cmd_ToolBarCli[i], &QPushButton::clicked, this, [this, i] {
            if (DBC_SOC->isEnabled())
                DBC_SOC->setFocus();
            qint16 action = qint16(i);
            services::Outils_Grille(action, DBG_ListeCli, DBD_CLILST);
        });
    }
    connect(DBG_ListeDOSS, &ui::BoundGrid::Click, this, [this](int, int) {
        services::Marque_Colonne(DBG_ListeDOSS);
        Frm_Immat->setVisible(false);
    });

    // Customer block
    connect(Cmd_Lst_CodCli, &QPushButton::clicked, this, [this] {
        CTX_DOS_CodCli->setFocus();
        Affiche_ListeCli();
    });
    connect(DBG_ListeCli, &ui::BoundGrid::DblClick, this, [this](int, int) { DBG_ListeCli_DblClick(); });
    connect(DBG_ListeCli, &ui::BoundGrid::KeyDown, this, [this](int* key, int) { DBG_ListeCli_KeyDown(key); });
    connect(DBG_ListeCli, &ui::BoundGrid::Click, this, [this](int, int) { services::Marque_Colonne(DBG_ListeCli); });
    connect(CTX_Buffer, &QLineEdit::textChanged, this, &FDEV::Recherche_Cli);
    connect(Cmd_RazBuffer, &QPushButton::clicked, this, [this] {
        CTX_Buffer->clear();
        DBG_ListeCli->setFocus();
    });
    connect(Cmd_FermerCli, &QPushButton::clicked, this, &FDEV::Fermer_ListeCli);
    connect(DBC_Contact, qOverload<int>(&QComboBox::activated), this, [this](int) { DBC_Contact_Click(); });
    connect(FCLI_Contact, &QLineEdit::textEdited, this, [this](const QString& t) {
        // An apostrophe in a contact name is stored as a blank.
        if (t.contains(QLatin1Char('\''))) {
            const int pos = FCLI_Contact->cursorPosition();
            FCLI_Contact->setText(QString(t).replace(QLatin1Char('\''), QLatin1Char(' ')));
            FCLI_Contact->setCursorPosition(pos);
            FCLI_Contact->setDataChanged(true);
        }
    });

    // Header fields
    connect(FDOS_CAL, &QLineEdit::textChanged, this, &FDEV::FDOS_CAL_Change);
    connect(DBC_TYP, qOverload<int>(&QComboBox::activated), this, [this](int) { DBC_TYP_Click(); });
    connect(DBC_SOC, &QComboBox::currentTextChanged, this, [this](const QString&) { DBC_SOC_Change(); });
    connect(DBC_Cal, qOverload<int>(&QComboBox::activated), this, [this](int row) {
        setBound(FDOS_CAL, DBC_Cal->columnText(row, 0));
    });
    for (QComboBox* c : {BXC_LibOpe, BXC_NatVeh}) {
        connect(c, qOverload<int>(&QComboBox::activated), this, [this, c](int) {
            ui::BoundTextBox* covered = c == BXC_LibOpe ? FDOS_RESUME : FDOS_NatVeh;
            setBound(covered, c->currentText());
            covered->setFocus();
        });
    }
    // The make keeps its 25 characters: typing stops there, Backspace still works.
    BXC_NatVeh->lineEdit()->setMaxLength(25);
    BXC_LibOpe->lineEdit()->setMaxLength(50);
    for (QComboBox* c : {BXC_LibOpe, BXC_NatVeh}) {
        // A label combo stands over its text box and is bound to the same field: it shows the
        // dossier's value, and what the user types in it is the dossier's input.
        ui::BoundTextBox* covered = c == BXC_LibOpe ? FDOS_RESUME : FDOS_NatVeh;
        c->setInsertPolicy(QComboBox::NoInsert);
        connect(covered, &QLineEdit::textChanged, c, [c](const QString& t) {
            if (c->currentText() != t)
                c->setEditText(t);
        });
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, covered](const QString& t) { setBound(covered, t); });
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
    }
    connect(DBG_Immat, &ui::BoundGrid::DblClick, this, [this](int, int) { DBG_Immat_DblClick(); });
    connect(DBG_Immat, &ui::BoundGrid::Click, this, [this](int, int) { services::Marque_Colonne(DBG_Immat); });
    connect(OPT_Veh[0], &QRadioButton::clicked, this, [this] {
        Charge_Immat(QString());
        if (Frm_Immat->isVisibleTo(this))
            DBG_Immat->setFocus();
    });
    connect(OPT_Veh[1], &QRadioButton::clicked, this, [this] {
        Charge_Immat(CTX_DOS_CodCli->text());
        if (Frm_Immat->isVisibleTo(this))
            DBG_Immat->setFocus();
    });
    for (int i = 0; i < 4; ++i)
        connect(Cmd_Op_Immat[i], &QPushButton::clicked, this, [this, i] {
            services::Filtre_Grille(DBD_VEH, DBG_Immat, qint16(i));
            DBG_Immat->setFocus();
        });
    connect(Cmd_Fermer_Immat, &QPushButton::clicked, this, [this] {
        Frm_Immat->setVisible(false);
        Frm_Immat->lower();
        FDOS_IMMAT->setFocus();
    });

    // Versions
    connect(FDEV_MONTANT, &QLineEdit::textChanged, this, &FDEV::FDEV_MONTANT_Change);
    services::installNumericInput(FDEV_MONTANT);
    services::installNumericInput(FDEV_TEMPS);
    services::installNumericInput(CTX_TXTVA);

    // Free-field choice lists
    connect(DBG_TBUSER, &ui::BoundGrid::DblClick, this, [this](int, int row) { DBG_TBUSER_DblClick(row); });
    connect(DBG_TBUSER01, &ui::BoundGrid::DblClick, this, [this](int, int row) { DBG_TBUSER_DblClick(row); });
    for (ui::BoundGrid* g : {DBG_TBUSER, DBG_TBUSER01})
        connect(g, &ui::BoundGrid::KeyDown, this, [this](int* key, int) {
            if (*key == 27) {
                *key = 0;
                CTX_USER[Num_User]->setFocus();
            }
        });

    // Focus and key events of the fields are watched here.
    for (QWidget* w : std::initializer_list<QWidget*>{DBC_SOC, DBC_TYP, CTX_DOS_CodCli, FDOS_CAL, FDOS_RESUME, CTX_STYPTRAV, FDOS_IMMAT, FDEV_DATE,
                                                      FDEV_DATREL, CTX_TXTVA, FDOS_CM, FDOS_NatVeh, FDOS_COMPLIDENT, FDEV_MONTANT, FDEV_TEMPS})
        w->installEventFilter(this);
    for (auto* b : CTX_USER)
        b->installEventFilter(this);
    CTL_LstImmat->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool FDEV::saisieEnCours()
{
    DBC_Contact->setDataChanged(false);
    return services::Dirty(this);
}

bool FDEV::saisieEnAttente()
{
    auto dos = DBD_DOS->Recordset();
    auto dev = DBD_DEV->Recordset();
    return Fl_NouvDossier || (dos && dos->EditMode() != db::dbEditNone) || (dev && dev->EditMode() != db::dbEditNone)
           || saisieEnCours();
}

bool FDEV::refuseSiSaisie()
{
    if (!saisieEnCours())
        return false;
    ui::MsgBox(TRAD(kSaisie));
    return true;
}

void FDEV::setField(QLineEdit* box, const QString& text) { box->setText(text); }

void FDEV::setBound(ui::BoundTextBox* box, const QString& text)
{
    box->setText(text);
    box->setDataChanged(true);
}

void FDEV::viderInfosCli()
{
    for (QLineEdit* b : {FCLI_RS, FCLI_TEL1, FCLI_FAX1, FCLI_Portab1, FCLI_Mail1})
        b->clear();
}

void FDEV::viderInfosContact()
{
    for (QLineEdit* b : {FCLI_TEL1, FCLI_FAX1, FCLI_Portab1, FCLI_Mail1})
        b->clear();
}

void FDEV::chargeContacts(const QString& codeClient)
{
    DBD_Contacts->setRecordSource(QStringLiteral("select * from TCLI_CONTACT where TCLI_CONTACT_CodCli = %1 order by TCLI_CONTACT_Num; ")
                                      .arg(db::quoteText(codeClient)));
    if (!DBD_Contacts->Database())
        return;
    DBD_Contacts->Refresh();
    DBC_Contact->ReFill();
}

void FDEV::chargeSocietes(bool actives)
{
    // A new dossier chooses among the active companies; a dossier shown may be of any company.
    DBD_SOC->setRecordSource(actives ? QStringLiteral("select * from TSOC where TSOC_Desactive=false;") : QStringLiteral("select * from TSOC;"));
    DBD_SOC->Refresh();
    DBC_SOC->ReFill();
}

bool FDEV::commercialConfigure() const { return !app::applidev().Rep_Com.isEmpty() && app::applidev().DB_Com; }

bool FDEV::listeADossiers() const
{
    auto rs = DBD_DOS->Recordset();
    return rs && !(rs->Bof() && rs->Eof() && rs->EditMode() != db::dbEditAdd) && rs->RecordCount() > 0;
}

bool FDEV::dossierAVersions() const
{
    auto rs = DBD_DEV->Recordset();
    return rs && rs->RecordCount() > 0 && !(rs->Bof() && rs->Eof());
}

QString FDEV::societeChoisie() const
{
    // The company list keeps the company source on the row it shows.
    const QVariant v = DBC_SOC->BoundText();
    if (!v.isNull())
        return v.toString();
    auto rs = DBD_SOC->Recordset();
    if (rs && !rs->Eof() && !rs->Bof())
        return txt(rs->value(QString(data::TSOC::CODE)));
    return {};
}

bool FDEV::findDossier(const QString& soc, qint64 num)
{
    const QString crit = QStringLiteral("TDOS_SOC = %1 AND TDOS_NUMDOSS = %2").arg(db::quoteText(soc), QString::number(num));
    internalMove_ = true;
    DBD_DOS->FindFirst(crit);
    internalMove_ = false;
    return !DBD_DOS->Recordset()->NoMatch();
}

// ---------------------------------------------------------------------------------------------
// Load, activation, keys, closing

void FDEV::Form_Load()
{
    auto& a = app::applidev();
    auto step = [](auto&& action) {
        try {
            action();
        } catch (...) {
            reportNumbered(QStringLiteral("Proc. FDEV.load : "), QStringLiteral("   -   "));
        }
    };
    ui::load(this);
    loaded_ = true;
    Fl_PremiereActivation = true;
    step([&] { services::Calibre_Ecran(this, -1); });
    step([&] {
        if (hasTaskButton())
            services::Allumer_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
    });
    Fl_Chargement = true;
    Fl_Suppression = false;
    step([&] {
        DBD_SOC->setRecordSource(QStringLiteral("select * from TSOC;"));
        DBD_NEWSOC->setRecordSource(QStringLiteral("select * from TSOC where TSOC_Desactive=false;"));
        DBD_DOS->setRecordSource(kListeDoss);
        SQL_ListeDoss = kListeDoss;
        DBD_DEV->setRecordSource(QStringLiteral("select * from TDEV where TDEV_SOC < ' '"));
        DBD_Contacts->setRecordSource(QStringLiteral("select * from TCLI_CONTACT where TCLI_CONTACT_Nom < ''"));
        DBD_CLILST->setRecordSource(QStringLiteral("select * from TCLI order by TCLI_Code"));
        DBD_CLILST->setReadOnly(true);
    });
    step([&] {
        services::Init_Data(this, sys::toLocalPath(a.Rep_Devis + a.Mdb_Devis));
        // The quote sources work on the program's open quote database, so that a dossier, its
        // number and its versions are written in the transactions of that connection.
        for (ui::DataSource* s : {DBD_DOS, DBD_DEV, DBD_SOC, DBD_NEWSOC, DBD_TYP, xDBD_ListeDoss})
            s->setDatabase(a.DB_Devis);
    });
    if (commercialConfigure()) {
        step([&] { CMD_StatPDR->setVisible(true); });
        step([&] {
            RS_Cal = a.DB_Com->OpenRecordset(QString(data::TCAL::Table), db::dbOpenTable);
            RS_Cal->setIndex(QStringLiteral("PrimaryKey"));
            if (RS_Cal->RecordCount() > 0 || !RS_Cal->Eof()) {
                DBC_Cal->Clear();
                if (!a.Gl_Cal.isEmpty()) {
                    RS_Cal->Seek(QStringLiteral("="), {a.Gl_Cal});
                    if (RS_Cal->NoMatch()) {
                        ui::MsgBox(QStringLiteral("Code commercial <") + a.Gl_Cal + QStringLiteral("> inconnu !!!"));
                    } else {
                        DBC_Cal->AddItem(txt(RS_Cal->value(QString(data::TCAL::CODE))) + QLatin1Char('\t')
                                         + txt(RS_Cal->value(QString(data::TCAL::NOM))));
                        DBC_Cal->setCurrentIndex(0);
                    }
                } else {
                    DBC_Cal->setVisible(true);
                    RS_Cal->MoveFirst();
                    while (!RS_Cal->Eof()) {
                        DBC_Cal->AddItem(txt(RS_Cal->value(QString(data::TCAL::CODE))) + QLatin1Char('\t')
                                         + txt(RS_Cal->value(QString(data::TCAL::NOM))));
                        RS_Cal->MoveNext();
                    }
                }
            }
        });
        step([&] {
            RS_CliListe = a.DB_Com->OpenRecordset(QString(data::TCLI::Table), db::dbOpenTable);
            RS_CliListe->setIndex(QStringLiteral("PrimaryKey"));
        });
    } else {
        CMD_StatPDR->setVisible(false);
    }
    Fl_RafraichirListeCli = false;
    Fl_NouvDossier = false;
    Fl_Ctrl = false;
    DB_Ctrl.reset();
    step([&] {
        const QString ctrl = sys::toLocalPath(a.Rep_Devis + QString(data::files::ChoiceDatabase));
        if (!a.Rep_Devis.isEmpty() && QFileInfo::exists(ctrl)) {
            DB_Ctrl = db::DBEngine::OpenDatabase(ctrl);
            Fl_Ctrl = true;
        }
    });
    step([&] {
        // Without the commercial database the pick list, the contacts and the vehicles stay empty.
        for (ui::DataSource* s : {DBD_CLILST, DBD_Contacts, DBD_VEH}) {
            if (commercialConfigure())
                s->setDatabase(a.DB_Com);
            else
                s->setDatabase(nullptr);
        }
    });
    Init_ChampsUser();
    step([&] {
        for (int c : {8, 9}) {
            const QString lib = Defs[c - 8].lib;
            if (lib.isEmpty())
                DBG_ListeDOSS->setColHidden(c, true);
            else
                DBG_ListeDOSS->setColHeaderText(c, lib);
        }
    });
    FRM_Infos->lower();
    if (a.Gl_CoefDev == 0)
        CTX_DEVISE->setVisible(false);
    step([&] {
        RS_DevListe = a.DB_Devis->OpenRecordset(QString(data::TDEV::Table), db::dbOpenTable);
        RS_DevListe->setIndex(QStringLiteral("PrimaryKey"));
        db::DBEngine::Idle(db::dbFreeLocks);
    });
    step([&] {
        DBD_TYP->setRecordSource(QStringLiteral("select * from TTYP order by TTYP_Desactive DESC, TTYP_LIB"));
        DBD_TYP->setReadOnly(true);
    });
    step([&] {
        DBD_SOC->Refresh();
        DBD_TYP->Refresh();
        DBC_SOC->setRowSource(DBD_SOC, {QString(data::TSOC::LIB), QString(data::TSOC::CODE)}, QString(data::TSOC::CODE));
        DBC_TYP->setRowSource(DBD_TYP, {QString(data::TTYP::LIB), QString(data::TTYP::CODE)}, QString(data::TTYP::CODE));
        if (commercialConfigure()) {
            DBD_CLILST->Refresh();
            // The reliability column shows only where the customer file has that field.
            if (DBD_CLILST->Recordset() && !DBD_CLILST->Recordset()->hasField(QStringLiteral("TCLI_Fiabilite")))
                DBG_ListeCli->setDataField(5, QString());
        }
        DBD_DOS->Refresh();
    });
    ui::setMousePointer(ui::vbDefault);
    QString caption = TRAD(QStringLiteral("KORVANEX: Gestion des devis")) + QString(20, QLatin1Char(' ')) + a.Lib_Donnees;
    if (!a.Gl_Cal.isEmpty())
        caption += QStringLiteral(" (") + a.Gl_Cal + QLatin1Char(')');
    setWindowTitle(caption);
    placeLayout();
}

void FDEV::placeLayout()
{
    auto h = [](QWidget* w) { return ui::pixelsToTwips(w->height()); };
    auto setTop = [](QWidget* w, int top) { w->move(w->x(), ui::twipsToPixels(top)); };
    setTop(Frm_Dossier, 0);
    setTop(Frm_dev, 0);
    setTop(Frm_Boutons_BarreDoss, h(Frm_Dossier) - h(Frm_Boutons_BarreDoss));
    setTop(Frm_Boutons_Barre_Courte, h(Frm_dev) - h(Frm_Boutons_Barre_Courte));
    setTop(CMD_Affaire, h(Frm_dev) - h(Frm_Boutons_Barre_Courte) - h(CMD_Affaire));
    setTop(CTX_USER[1], h(Frm_Dossier) - h(Frm_Boutons_BarreDoss) - h(CTX_USER[1]) - 10);
    setTop(CTX_USER[0], h(Frm_Dossier) - h(Frm_Boutons_BarreDoss) - h(CTX_USER[0]) - h(CTX_USER[1]));
    setTop(CTL_USER[0], ui::topTwips(CTX_USER[0]));
    setTop(CTL_USER[1], ui::topTwips(CTX_USER[1]));
}

void FDEV::Form_Activate()
{
    if (!loaded_)
        return;
    auto& a = app::applidev();
    auto step = [](auto&& action) {
        try {
            action();
        } catch (...) {
            reportNumbered(QStringLiteral("Proc. FDEV_Activate : "), QStringLiteral("   -   "));
        }
    };
    step([&] {
        if (!a.Gl_Cal.isEmpty()) {
            SQL_ListeDoss = QStringLiteral("select * from TDOS WHERE TDOS.TDOS_CAL = %1 ").arg(db::quoteText(a.Gl_Cal));
            // The window comes back active after each message box it shows: re-reading the list
            // then would drop a dossier or version being entered, so the list is re-read only
            // when nothing is pending.
            if (!saisieEnAttente()) {
                DBD_DOS->setRecordSource(SQL_ListeDoss);
                internalMove_ = true;
                DBD_DOS->Refresh();
                internalMove_ = false;
            }
        }
    });
    internalMove_ = false;
    step([&] {
        if (Fl_RafraichirListeCli) {
            Fl_RafraichirListeCli = false;
            auto rs = DBD_CLILST->Recordset();
            if (rs && !(rs->Bof() && rs->Eof())) {
                ui::setMousePointer(ui::vbHourglass);
                DBC_SOC->setFocus();
                DBD_CLILST->Refresh();
                DBD_CLILST->MoveLast();
                ui::setMousePointer(ui::vbDefault);
            } else {
                ui::Beep();
                ui::MsgBox(TRAD(QStringLiteral("La table des clients est vide.")));
            }
        }
    });
    if (Fl_Chargement) {
        DBG_ListeDOSS->setFocus();
        Fl_Chargement = false;
    }
    step([&] {
        auto& ctx = app::contexteDevis();
        if (ctx.Fl_RelDossier) {
            // The request is taken once; cleared first, as the box below activates the window again.
            ctx.Fl_RelDossier = false;
            // Moving to another dossier would write a dossier or version being entered as it
            // stands (a new dossier without its number): the user saves or cancels it first.
            if (saisieEnAttente())
                ui::MsgBox(TRAD(kSaisie));
            else if (!findDossier(ctx.Dev_Soc, ctx.Dev_NumDoss))
                ui::MsgBox(TRAD(QStringLiteral("Erreur interne : dossier inaccessible")));
        }
    });
    services::Trace_Form(this, a.Mdb_Devis);
    step([&] {
        // The first activation shows the current dossier in full: its move processing was
        // skipped while the window loaded.
        if (Fl_PremiereActivation && listeADossiers())
            DBD_DOS_Reposition();
    });
    FDOS_CAL->setEnabled(a.Gl_Cal.isEmpty());
    DBC_Cal->setVisible(a.Gl_Cal.isEmpty());
    if (Fl_PremiereActivation)
        Source_ListeCli = DBD_CLILST->RecordSource();
    FRM_ListeCli->move(DBC_SOC->mapTo(this, QPoint(0, 0)).x(), FRM_CLI->mapTo(this, QPoint(0, 0)).y());
    if (Fl_PremiereActivation) {
        step([&] { Charge_NatVeh(); });
        step([&] { Charge_LibOpe(); });
    }
    step([&] {
        const int w = ui::pixelsToTwips(width()) - 500;
        const int hgt = ui::pixelsToTwips(height()) - ui::pixelsToTwips(Frm_Dossier->height())
                        - ui::pixelsToTwips(Frm_Boutons_Barre->height()) - 200;
        FRM_Liste->resize(ui::twipsToPixels(std::max(w, 1000)), ui::twipsToPixels(std::max(hgt, 600)));
        DBG_ListeDOSS->setGeometry(0, ui::twipsToPixels(200), FRM_Liste->width(), FRM_Liste->height() - ui::twipsToPixels(200));
    });
    Fl_PremiereActivation = false;
    ui::setMousePointer(ui::vbDefault);
}

void FDEV::showEvent(QShowEvent* event) { QWidget::showEvent(event); }

void FDEV::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !Fl_PremiereActivation && loaded_)
        Form_Activate();
}

void FDEV::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F8:
        Cmd_DOSSUpdate_Click();
        return;
    case Qt::Key_F10:
        Cmd_DevUpdate_Click();
        return;
    case Qt::Key_F12:
        if (windowState() & Qt::WindowMaximized) {
            setWindowState(windowState() & ~Qt::WindowMaximized);
            app::contexteDevis().Etat_Fenetre = 0;
        } else {
            setWindowState(windowState() | Qt::WindowMaximized);
            app::contexteDevis().Etat_Fenetre = 2;
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void FDEV::Cmd_Quitter_Click()
{
    if (refuseSiSaisie())
        return;
    closing_ = true;
    if (QWidget* stats = ui::findWindow(QStringLiteral("FLSTAFF")))
        ui::unload(stats);
    close();
    ui::setMousePointer(ui::vbDefault);
}

void FDEV::closeEvent(QCloseEvent* event)
{
    try {
        if (hasTaskButton())
            services::Eteindre_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
    } catch (...) {
    }
    try {
        services::Libere_RowSource(this);
    } catch (...) {
    }
    ui::unload(this);
    loaded_ = false;
    QWidget::closeEvent(event);
}

bool FDEV::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int key = ke->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == CTX_DOS_CodCli) {
            if (key == Qt::Key_F4) {
                Affiche_ListeCli();
                return true;
            }
            if (enter) {
                focusNextChild();
                return true;
            }
        }
        if (watched == FDOS_IMMAT && key == Qt::Key_F4) {
            Affiche_ListeImmat();
            return true;
        }
        if ((watched == FDEV_DATE || watched == FDEV_DATREL) && key == Qt::Key_F4) {
            services::calendrier().Fl_Calendrier = true;
            services::Affiche_Calendrier();
            return true;
        }
        for (int i = 0; i < NbChampsLibres; ++i) {
            if (watched != CTX_USER[i])
                continue;
            if (key == Qt::Key_F4) {
                if (Defs[i].typ == QLatin1String("D")) {
                    services::calendrier().Fl_Calendrier = true;
                    services::Affiche_Calendrier();
                    return true;
                }
                if (Defs[i].typ == QLatin1String("C")) {
                    Num_User = i;
                    Affiche_ChoixUser(i);
                    return true;
                }
                return false;
            }
            if (enter) {
                if (i == 0) {
                    (CTX_USER[1]->isVisibleTo(this) ? static_cast<QWidget*>(CTX_USER[1]) : FDOS_RESUME)->setFocus();
                } else if (i == 1) {
                    FDOS_RESUME->setFocus();
                } else {
                    int first = -1, last = -1;
                    for (int k = 2; k < NbChampsLibres; ++k)
                        if (CTX_USER[k]->isVisibleTo(this)) {
                            if (first < 0)
                                first = k;
                            last = k;
                        }
                    if (first == last) {
                        ui::Beep();
                    } else if (i == last) {
                        CTX_USER[first]->setFocus();
                    } else {
                        for (int k = i + 1; k < NbChampsLibres; ++k)
                            if (CTX_USER[k]->isVisibleTo(this)) {
                                CTX_USER[k]->setFocus();
                                break;
                            }
                    }
                }
                return true;
            }
            if (key == Qt::Key_Escape) {
                FRM_Infos->lower();
                if (Cmd_Infos->isEnabled())
                    Cmd_Infos->setFocus();
                return true;
            }
        }
        const bool labelCombo = watched == BXC_LibOpe || watched == BXC_LibOpe->lineEdit() || watched == BXC_NatVeh
                                || watched == BXC_NatVeh->lineEdit();
        if (enter && (watched == DBC_SOC || watched == DBC_TYP || watched == FDOS_CAL || watched == FDOS_CM || watched == FDOS_RESUME || watched == CTX_STYPTRAV
                      || watched == FDOS_NatVeh || watched == FDOS_IMMAT || watched == FDEV_DATE || watched == FDEV_DATREL || labelCombo)) {
            focusNextChild();
            return true;
        }
        if (enter && watched == CTX_TXTVA) {
            // The VAT rate is the version's last field: Enter goes to the version's save button,
            // and no further.
            Cmd_DevUpdate->setFocus();
            return true;
        }
        if ((watched == FDEV_MONTANT || watched == FDEV_TEMPS) && (key == Qt::Key_Down || key == Qt::Key_Up)) {
            // Down moves on as Enter does, Up moves back.
            if (key == Qt::Key_Down)
                focusNextChild();
            else
                focusPreviousChild();
            return true;
        }
    } else if (type == QEvent::FocusIn) {
        if (watched == FDEV_DATE)
            FDEV_DATE_GotFocus();
        for (int i = 0; i < NbChampsLibres; ++i)
            if (watched == CTX_USER[i]) {
                FRM_TBUSER->setVisible(false);
                FRM_TBUSER01->setVisible(false);
                CTX_USER[i]->selectAll();
            }
        if (watched == CTX_DOS_CodCli || watched == FDOS_RESUME || watched == FDEV_DATREL || watched == CTX_TXTVA)
            static_cast<QLineEdit*>(watched)->selectAll();
    } else if (type == QEvent::FocusOut) {
        if (watched == CTX_DOS_CodCli)
            CTX_DOS_CodCli_LostFocus();
        else if (watched == FDOS_CAL)
            FDOS_CAL_LostFocus();
        else if (watched == FDEV_DATE || watched == FDEV_DATREL)
            Date_LostFocus(static_cast<ui::BoundTextBox*>(watched));
        for (int i = 0; i < NbChampsLibres; ++i)
            if (watched == CTX_USER[i])
                CTX_USER_LostFocus(i);
    } else if (type == QEvent::MouseButtonPress && watched == CTL_LstImmat) {
        Affiche_ListeImmat();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Dossier list and browsing

void FDEV::rowFill(ui::RowFill& fill)
{
    const QString soc = txt(fill.field(QString(data::TDOS::SOC)));
    const QVariant num = fill.field(QString(data::TDOS::NUMDOSS));
    try {
        if (RS_DevListe && !(RS_DevListe->Bof() && RS_DevListe->Eof()) && !num.isNull()) {
            RS_DevListe->Seek(QStringLiteral(">="), {soc, num.toLongLong(), 9999});
            if (RS_DevListe->NoMatch() || RS_DevListe->Eof()) {
                RS_DevListe->MoveLast();
            } else {
                RS_DevListe->MovePrevious();
                if (RS_DevListe->Bof())
                    RS_DevListe->MoveFirst();
            }
            db::DBEngine::Idle(db::dbFreeLocks);
            if (txt(RS_DevListe->value(QString(data::TDEV::SOC))).compare(soc, Qt::CaseInsensitive) == 0
                && RS_DevListe->value(QString(data::TDEV::NUMDOSS)).toLongLong() == num.toLongLong()) {
                const QVariant d = RS_DevListe->value(QString(data::TDEV::DATE));
                if (!d.isNull())
                    fill.setValue(11, d.toDateTime().date().toString(QStringLiteral("dd/MM/yy")));
            }
        }
        if (commercialConfigure() && RS_CliListe) {
            RS_CliListe->Seek(QStringLiteral("="), {txt(fill.field(QString(data::TDOS::CLIENT)))});
            db::DBEngine::Idle(db::dbFreeLocks);
            if (!RS_CliListe->NoMatch()) {
                fill.setValue(14, txt(RS_CliListe->value(QString(data::TCLI::RS))));
                // The customer's discount category, read from the same record.
                fill.setValue(4, txt(RS_CliListe->value(QStringLiteral("TCLI_Categ"))));
            }
        }
    } catch (const std::exception&) {
        // A row whose computed columns cannot be read shows them empty.
    }
}

std::optional<int> FDEV::derniereVersionAffichee()
{
    auto rs = DBD_DEV->Recordset();
    if (!rs || rs->RecordCount() == 0)
        return std::nullopt;
    auto c = rs->Clone();
    c->MoveLast();
    return c->value(QString(data::TDEV::NSEQ)).toInt();
}

void FDEV::DBD_DOS_Reposition()
{
    DBC_SOC->setEnabled(false);
    auto rs = DBD_DOS->Recordset();
    if (Fl_Chargement || Fl_Suppression || !rs)
        return;
    if (rs->EditMode() != db::dbEditAdd && (rs->Eof() || rs->Bof()))
        return;
    try {
        if (!Fl_NouvDossier) {
            Refresh_Infos_Cli();
            if (commercialConfigure())
                Recherche_Contact(FCLI_Contact->text());
        }
        ui::setMousePointer(ui::vbDefault);
        if (Fl_NouvDossier) {
            Frm_dev->setVisible(false);
            FRM_DevVide->setVisible(true);
            CTX_NBRDEV->clear();
            CTL_NBRDEV->setVisible(false);
            FDEV_NSEQ->setVisible(false);
            Verrouille_Version(true);
            return;
        }
        const QString soc = txt(rs->value(QString(data::TDOS::SOC)));
        const qint64 num = rs->value(QString(data::TDOS::NUMDOSS)).toLongLong();
        std::optional<int> garde;
        try {
            auto dv = DBD_DEV->Recordset();
            if (FDEV_NSEQ->isVisibleTo(this) && dv && dv->RecordCount() > 0 && !dv->Eof() && !dv->Bof()
                && txt(dv->value(QString(data::TDEV::SOC))) == soc && dv->value(QString(data::TDEV::NUMDOSS)).toLongLong() == num)
                garde = dv->value(QString(data::TDEV::NSEQ)).toInt();
        } catch (const std::exception&) {
            garde.reset();
        }
        DBD_DEV->setRecordSource(QStringLiteral("select * from TDEV where ( TDEV_SOC = %1 and TDEV_NUMDOSS = %2) order by TDEV_NSEQ")
                                     .arg(db::quoteText(soc))
                                     .arg(num));
        DBD_DEV->Refresh();
        auto dv = DBD_DEV->Recordset();
        if (dv && !(dv->Bof() && dv->Eof())) {
            DBD_DEV->MoveLast();
            CTX_NBRDEV->setText(QString::number(dv->RecordCount() - 1));
            if (garde)
                DBD_DEV->FindFirst(QStringLiteral("TDEV_NumDoss = %1 And TDEV_SOC = %2 and TDEV_NSEQ = %3")
                                       .arg(num)
                                       .arg(db::quoteText(soc))
                                       .arg(*garde));
            CTL_NBRDEV->setVisible(true);
            FDEV_NSEQ->setVisible(true);
            Verrouille_Version(false);
        } else {
            CTX_NBRDEV->clear();
            CTL_NBRDEV->setVisible(false);
            FDEV_NSEQ->setVisible(false);
            CTX_TARMAT->clear();
            CTX_TARMO->clear();
            Verrouille_Version(true);
        }
        Frm_dev->setVisible(true);
        FRM_DevVide->setVisible(false);
    } catch (...) {
        reportNumbered(QStringLiteral("Proc. DBD_DOS_Reposition : "), QStringLiteral(" - "));
    }
}

void FDEV::Refresh_ListeDoss()
{
    DBD_DOS->setRecordSource(SQL_ListeDoss);
    internalMove_ = true;
    try {
        DBD_DOS->Refresh();
    } catch (...) {
        internalMove_ = false;
        throw;
    }
    internalMove_ = false;
    DBG_ListeDOSS->setFocus();
}

void FDEV::Cmd_ToolBar_Click(int index)
{
    // The list takes the focus, which it refuses while input is pending; its tools re-read the
    // list, which would drop a dossier or version being entered.
    if (saisieEnAttente()) {
        ui::MsgBox(TRAD(kSaisie));
        FDOS_RESUME->setFocus();
        return;
    }
    DBG_ListeDOSS->setFocus();
    qint16 action = qint16(index);
    services::Outils_Grille(action, DBG_ListeDOSS, DBD_DOS);
    auto rs = DBD_DOS->Recordset();
    if (!rs || (rs->Bof() && rs->Eof()))
        Refresh_ListeDoss();
}

void FDEV::CMD_SOCSUIV_Click()
{
    if (Fl_NouvDossier)
        return;
    auto rs = DBD_DOS->Recordset();
    if (!rs || rs->Eof() || rs->Bof())
        return;
    const QString soc = txt(rs->value(QString(data::TDOS::SOC)));
    const db::Bookmark avant = rs->getBookmark();
    if (!DBD_DOS->FindFirst(QStringLiteral("TDOS_SOC > %1").arg(db::quoteText(soc))))
        return;
    if (rs->NoMatch()) {
        DBD_DOS->setBookmark(avant);
        DBD_DOS->MoveFirst();
    }
    DBG_ListeDOSS->setFocus();
}

void FDEV::CMD_DernDevis_Click()
{
    if (Fl_NouvDossier) {
        CTX_DOS_CodCli->setFocus();
        return;
    }
    try {
        if (!RS_DernDevis) {
            RS_DernDevis = app::applidev().DB_Devis->OpenRecordset(
                QStringLiteral("SELECT TDEV.TDEV_SOC AS SOC, Max(TDEV.TDEV_NUMDOSS) AS NUMDOSS, Max(TDEV.TDEV_DATE) AS DATMAX "
                               "FROM TDEV INNER JOIN TDOS ON (TDEV.TDEV_NUMDOSS = TDOS.TDOS_NUMDOSS) AND (TDEV.TDEV_SOC = TDOS.TDOS_SOC) "
                               "GROUP BY TDEV.TDEV_SOC ORDER BY TDEV.TDEV_SOC;"),
                db::dbOpenSnapshot);
            if (RS_DernDevis->Bof() && RS_DernDevis->Eof())
                return;
            RS_DernDevis->MoveFirst();
        } else {
            if (RS_DernDevis->Bof() && RS_DernDevis->Eof())
                return;
            const QString crit = QStringLiteral("DATMAX = %1").arg(db::quoteDate(RS_DernDevis->value(QStringLiteral("DATMAX")).toDateTime()));
            RS_DernDevis->FindNext(crit);
            if (RS_DernDevis->NoMatch()) {
                RS_DernDevis->MoveFirst();
                const QString crit1 = QStringLiteral("DATMAX = %1").arg(db::quoteDate(RS_DernDevis->value(QStringLiteral("DATMAX")).toDateTime()));
                RS_DernDevis->FindNext(crit1);
                if (RS_DernDevis->NoMatch())
                    RS_DernDevis->MoveFirst();
            }
        }
        const QString soc = txt(RS_DernDevis->value(QStringLiteral("SOC")));
        const qint64 num = RS_DernDevis->value(QStringLiteral("NUMDOSS")).toLongLong();
        auto rs = DBD_DOS->Recordset();
        const db::Bookmark avant = rs && !rs->Eof() && !rs->Bof() ? rs->getBookmark() : db::Bookmark();
        DBD_DOS->FindFirst(QStringLiteral("TDOS_SOC = %1 AND TDOS_NUMDOSS = %2").arg(db::quoteText(soc), QString::number(num)));
        if (rs && rs->NoMatch() && !avant.isEmpty())
            rs->setBookmark(avant);
    } catch (const std::exception& e) {
        ui::MsgBox(QString::fromUtf8(e.what()));
    }
    DBG_ListeDOSS->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Dossier record commands

void FDEV::Cmd_DOSSADD_Click()
{
    auto& a = app::applidev();
    try {
        auto typ = DBD_TYP->Recordset();
        if (!typ || (typ->Bof() && typ->Eof())) {
            ui::MsgBox(TRAD(QStringLiteral("Vous devez préalablement créer vos modèles (Types de devis)")));
            return;
        }
        if (refuseSiSaisie())
            return;
        auto rs = DBD_DOS->Recordset();
        if (rs->EditMode() != db::dbEditAdd) {
            Fl_NouvDossier = true;
            if (!DBD_DOS->beforeMove(ui::vbDataActionAddNew)) {
                Fl_NouvDossier = false;
                return;
            }
            rs->AddNew();
            DBD_DOS->notifyMoved();
            viderInfosCli();
            if (!a.Gl_Cal.isEmpty())
                setBound(FDOS_CAL, a.Gl_Cal);
            DBC_SOC->setEnabled(true);
        }
    } catch (...) {
        report(QStringLiteral("Proc. Cmd_DossAdd : "));
        Fl_NouvDossier = false;
        return;
    }
    try {
        chargeSocietes(true);
    } catch (...) {
    }
    try {
        DBC_SOC->setCurrentIndex(-1);
        DBC_SOC->setEditText(QString());
        DBC_SOC_Change();
        if (!a.Gl_Soc.isEmpty()) {
            auto t = a.DB_Devis->OpenRecordset(QString(data::TSOC::Table), db::dbOpenTable);
            t->setIndex(QStringLiteral("PrimaryKey"));
            t->Seek(QStringLiteral("="), {a.Gl_Soc});
            if (!t->NoMatch()) {
                const int row = DBC_SOC->findText(txt(t->value(QString(data::TSOC::LIB))));
                if (row >= 0) {
                    DBC_SOC->setCurrentIndex(row);
                    DBC_SOC->setDataChanged(true);
                }
            }
        }
    } catch (...) {
    }
    DBC_SOC->setFocus();
}

void FDEV::Cmd_DOSSUpdate_Click()
{
    auto& a = app::applidev();
    if (Frm_dev->isVisibleTo(this))
        Cmd_DevUpdate_Click();
    FRM_Infos->lower();
    if (!a.Gl_Cal.isEmpty() && FDOS_CAL->text() != a.Gl_Cal)
        setBound(FDOS_CAL, a.Gl_Cal);
    const QString soc = societeChoisie();
    const QVariant typ = DBC_TYP->BoundText();
    if (soc.trimmed().isEmpty() || CTX_DOS_CodCli->text().trimmed().isEmpty() || typ.isNull() || typ.toString().trimmed().isEmpty()) {
        ui::MsgBox(TRAD(QStringLiteral("Données incomplètes, enregistrement impossible")));
        return;
    }
    auto rs = DBD_DOS->Recordset();
    const bool nouveau = Fl_NouvDossier;
    qint64 numero = 0;
    try {
        if (nouveau) {
            // The number is taken and the dossier written in one transaction: the number is never
            // lost to a failed write, and never shared with another workstation.
            numero = numeroterEtEcrire(*a.DB_Devis, soc, [&](qint64 n) {
                setBound(FDOS_NUMDOSS, QString::number(n));
                DBC_SOC->setDataChanged(true);
                DBD_DOS->UpdateRecord();
                if (rs->EditMode() == db::dbEditAdd)
                    throw db::Error(3021, QStringLiteral("Le dossier n'a pas été écrit."));
            });
        } else {
            DBD_DOS->UpdateRecord();
        }
    } catch (...) {
        report(QStringLiteral("Proc. Cmd_DossUpdate: "));
        if (nouveau && rs && rs->EditMode() != db::dbEditAdd) {
            // The new dossier stays pending with what the user typed, under no number.
            FDOS_NUMDOSS->clear();
            rs->AddNew();
        }
        return;
    }
    if (nouveau) {
        Fl_NouvDossier = false;
        try {
            chargeSocietes(false);
        } catch (...) {
            report(QStringLiteral("Proc. Cmd_DossUpdate: "));
        }
        try {
            internalMove_ = true;
            DBD_DOS->Refresh();
            internalMove_ = false;
            findDossier(soc, numero);
            DBD_DOS_Reposition();
        } catch (...) {
            internalMove_ = false;
            report(QStringLiteral("Proc. Cmd_DossUpdate: "));
        }
        Cmd_DevADD->setFocus();
    } else {
        DBG_ListeDOSS->refillRows();
        DBC_SOC->setEnabled(false);
        CTX_DOS_CodCli->setFocus();
    }
}

void FDEV::Cmd_DOSSAnnul_Click()
{
    auto step = [](auto&& action) {
        try {
            action();
        } catch (...) {
            report(QStringLiteral("Proc. Cmd_DossAnnul : "));
        }
    };
    auto rs = DBD_DOS->Recordset();
    step([&] {
        if (!rs || rs->RecordCount() == 0) {
            Fl_NouvDossier = false;
            DBC_TYP->setDataChanged(false);
            DBC_SOC->setDataChanged(false);
            FCLI_Contact->setDataChanged(false);
            viderInfosCli();
        }
    });
    step([&] {
        chargeSocietes(false);
    });
    Fl_NouvDossier = false;
    step([&] {
        DBD_DOS->UpdateControls();
        DBD_DOS->notifyMoved();
    });
    step([&] {
        Frm_dev->setVisible(true);
        FRM_DevVide->setVisible(false);
    });
    DBC_SOC->setEnabled(false);
    CTX_DOS_CodCli->setFocus();
}

void FDEV::Cmd_DOSSDelete_Click()
{
    auto& a = app::applidev();
    auto rs = DBD_DOS->Recordset();
    if (!rs || rs->RecordCount() == 0) {
        ui::Beep();
        return;
    }
    if (Fl_NouvDossier) {
        ui::Beep();
        DBC_SOC->setFocus();
        return;
    }
    if (ui::MsgBox(TRAD(QStringLiteral("Confirmer la suppression du dossier")), ui::vbYesNo) != ui::vbYes) {
        DBC_SOC->setFocus();
        return;
    }
    try {
        const QString soc = txt(rs->value(QString(data::TDOS::SOC)));
        const qint64 num = rs->value(QString(data::TDOS::NUMDOSS)).toLongLong();
        app::contexteDevis().Dev_Fichier = motifTextesDossier(num, soc);
        const QStringList textes = textesDuDossier(localFolder(a.Rep_Devis), localFolder(startup::Rep_GestDoc()), num, soc);
        if (!textes.isEmpty()
            && ui::MsgBox(TRAD(QStringLiteral("Les textes des devis de ce dossier vont être supprimés")), ui::vbYesNo) != ui::vbYes) {
            DBC_SOC->setFocus();
            return;
        }
        Fl_Suppression = true;
        try {
            // The dossier goes with its versions and their texts, or nothing goes.
            supprimerAvecTextes(*a.DB_Devis, textes, [&] {
                supprimerVersionsDuDossier(*a.DB_Devis, soc, num);
                rs->Delete();
            });
        } catch (...) {
            Fl_Suppression = false;
            throw;
        }
        Fl_Suppression = false;
        if (RS_DevListe)
            RS_DevListe->Requery();
        if (rs->RecordCount() == 0 || (rs->Bof() && rs->Eof())) {
            internalMove_ = true;
            DBD_DOS->Refresh();
            internalMove_ = false;
            Frm_dev->setVisible(false);
            FRM_DevVide->setVisible(true);
            Cmd_DOSSADD->setFocus();
        } else {
            internalMove_ = true;
            rs->MoveNext();
            if (rs->Eof())
                rs->MoveLast();
            const QString nextSoc = txt(rs->value(QString(data::TDOS::SOC)));
            const qint64 nextNum = rs->value(QString(data::TDOS::NUMDOSS)).toLongLong();
            DBD_DOS->Refresh();
            internalMove_ = false;
            findDossier(nextSoc, nextNum);
            DBG_ListeDOSS->setFocus();
        }
    } catch (...) {
        internalMove_ = false;
        report(QStringLiteral("Proc. Cmd_DossDelete : "));
    }
}

// ---------------------------------------------------------------------------------------------
// Customer block

void FDEV::Refresh_Infos_Cli()
{
    auto& a = app::applidev();
    if (a.Rep_Com.isEmpty())
        return;
    auto& ctx = app::contexteDevis();
    auto step = [](auto&& action) {
        try {
            action();
        } catch (...) {
            report(QStringLiteral("Proc. Refresh_Infos_Cli: "));
        }
    };
    viderInfosCli();
    ctx.Dev_RemCli = 0;
    ctx.Dev_CategCli.clear();
    const QString code = CTX_DOS_CodCli->text();
    if (code.isEmpty() || !a.RS_Cli)
        return;
    bool trouve = false;
    step([&] {
        a.RS_Cli->Seek(QStringLiteral("="), {code});
        db::DBEngine::Idle(db::dbFreeLocks);
        trouve = !a.RS_Cli->NoMatch();
    });
    if (!trouve) {
        ui::MsgBox(TRAD(QStringLiteral("Le client ")) + code + TRAD(QStringLiteral(" n'existe plus, choisissez un client valide")));
        CTX_DOS_CodCli->setFocus();
        return;
    }
    step([&] {
        FCLI_RS->setText(txt(a.RS_Cli->value(QString(data::TCLI::RS))));
        chargeContacts(txt(a.RS_Cli->value(QString(data::TCLI::CODE))));
    });
    step([&] {
        const QVariant rem = a.RS_Cli->value(QStringLiteral("TCLI_Pcremise"));
        if (!rem.isNull()) {
            ctx.Dev_RemCli = rem.toDouble();
            ctx.Dev_CategCli = txt(a.RS_Cli->value(QStringLiteral("TCLI_Categ")));
        }
    });
    step([&] {
        const QVariant v = a.RS_Cli->value(QStringLiteral("TCLI_VALIDE"));
        CTL_Valide->setVisible(!v.isNull() && v.toInt() != 0);
    });
}

void FDEV::Recherche_Contact(const QString& nom)
{
    viderInfosContact();
    auto rs = DBD_Contacts->Recordset();
    if (!rs || (rs->Bof() && rs->Eof()))
        return;
    rs->FindFirst(QStringLiteral("TCLI_CONTACT_Nom = %1").arg(db::quoteText(nom)));
    if (rs->NoMatch())
        return;
    FCLI_TEL1->setText(txt(rs->value(QStringLiteral("TCLI_CONTACT_Tel"))));
    FCLI_FAX1->setText(txt(rs->value(QStringLiteral("TCLI_CONTACT_Fax"))));
    FCLI_Portab1->setText(txt(rs->value(QStringLiteral("TCLI_CONTACT_Portab"))));
    FCLI_Mail1->setText(txt(rs->value(QStringLiteral("TCLI_CONTACT_mail"))));
}

void FDEV::DBC_Contact_Click()
{
    auto& a = app::applidev();
    const QString nom = DBC_Contact->currentText();
    setBound(FCLI_Contact, nom);
    DBC_Contact->setDataChanged(false);
    try {
        if (!a.RS_Cli)
            return;
        a.RS_Cli->Seek(QStringLiteral("="), {CTX_DOS_CodCli->text()});
        db::DBEngine::Idle(db::dbFreeLocks);
        if (a.RS_Cli->NoMatch()) {
            ui::MsgBox(TRAD(QStringLiteral("Le client ")) + CTX_DOS_CodCli->text() + TRAD(QStringLiteral(" n'existe plus !")));
            return;
        }
        Recherche_Contact(nom);
    } catch (...) {
        report(QStringLiteral("Proc. DBC_Contact_Click : "));
    }
}

void FDEV::Affiche_ListeCli()
{
    try {
        FRM_ListeCli->raise();
        FRM_ListeCli->setVisible(true);
        const QString code = CTX_DOS_CodCli->text();
        if (DBD_CLILST->Recordset()) {
            if (!code.isEmpty())
                DBD_CLILST->FindFirst(QStringLiteral("TCLI_CODE >= %1").arg(db::quoteText(code)));
            else
                DBD_CLILST->MoveFirst();
        }
        DBG_ListeCli->setFocus();
    } catch (...) {
        report(QStringLiteral("Proc. Affiche_ListeCli: "));
    }
}

void FDEV::CTX_DOS_CodCli_LostFocus()
{
    auto& a = app::applidev();
    try {
        auto lst = DBD_CLILST->Recordset();
        if (!lst || (lst->Bof() && lst->Eof()) || FRM_ListeCli->isVisibleTo(this)) {
            ui::Beep();
            return;
        }
        const QString code = CTX_DOS_CodCli->text();
        if (code.isEmpty() || !CTX_DOS_CodCli->DataChanged() || !a.RS_Cli)
            return;
        viderInfosCli();
        setBound(FCLI_Contact, QString());
        a.RS_Cli->Seek(QStringLiteral(">="), {code});
        db::DBEngine::Idle(db::dbFreeLocks);
        const bool found = !a.RS_Cli->NoMatch() && !a.RS_Cli->Eof();
        if (found && txt(a.RS_Cli->value(QString(data::TCLI::CODE))) == code) {
            FCLI_RS->setText(txt(a.RS_Cli->value(QString(data::TCLI::RS))));
            chargeContacts(code);
            const QVariant v = a.RS_Cli->value(QStringLiteral("TCLI_VALIDE"));
            if (v.isNull() || v.toInt() == 0)
                ui::MsgBox(TRAD(QStringLiteral("Ce client n'est pas validé")));
        } else {
            // Only an exact code is taken: anything else lets the user choose in the list.
            Affiche_ListeCli();
        }
    } catch (...) {
        report(QStringLiteral("Proc. CTX_DOS_CODCLI.lostfocus : "));
    }
}

void FDEV::Recherche_Cli(const QString& buffer)
{
    if (buffer.isEmpty() || !DBD_CLILST->Recordset())
        return;
    DBD_CLILST->MoveFirst();
    DBD_CLILST->FindFirst(QStringLiteral("left(TCLI_Code,%1) >= %2").arg(buffer.size()).arg(db::quoteText(buffer)));
    if (DBD_CLILST->Recordset()->NoMatch())
        DBD_CLILST->MoveLast();
}

void FDEV::DBG_ListeCli_KeyDown(int* keyCode)
{
    try {
        int k = *keyCode;
        if (k >= 96 && k <= 105)
            k -= 48;
        if ((k >= 65 && k <= 90) || (k >= 48 && k <= 57)) {
            Buffer_Cli += QChar(k);
            CTX_Buffer->setText(CTX_Buffer->text() + QChar(k));
            ui::DoEvents();
            *keyCode = 0;
        } else if (k == 8) {
            if (!Buffer_Cli.isEmpty())
                Buffer_Cli.chop(1);
            CTX_Buffer->setText(Buffer_Cli);
        } else if (k == 13) {
            *keyCode = 0;
            DBG_ListeCli_DblClick();
        } else if (k == 27) {
            *keyCode = 0;
            Fermer_ListeCli();
        }
    } catch (...) {
        report(QStringLiteral("Proc. DBG_ListeCli_Keydown : "));
    }
}

void FDEV::Fermer_ListeCli()
{
    CTX_Buffer->clear();
    Buffer_Cli.clear();
    FRM_ListeCli->setVisible(false);
    CTX_DOS_CodCli->setFocus();
    try {
        DBD_CLILST->setRecordSource(Source_ListeCli);
        if (DBD_CLILST->Database())
            DBD_CLILST->Refresh();
    } catch (...) {
        report(QStringLiteral("Proc. DBG_ListeCli_Keydown : "));
    }
}

void FDEV::DBG_ListeCli_DblClick()
{
    auto& a = app::applidev();
    try {
        auto lst = DBD_CLILST->Recordset();
        if (!lst || lst->Eof() || lst->Bof())
            return;
        const QString code = txt(lst->value(QString(data::TCLI::CODE)));
        setBound(CTX_DOS_CodCli, code);
        a.RS_Cli->Seek(QStringLiteral("="), {code});
        db::DBEngine::Idle(db::dbFreeLocks);
        if (a.RS_Cli->NoMatch()) {
            ui::MsgBox(TRAD(QStringLiteral("Le client ")) + code + TRAD(QStringLiteral(" vient d'être supprimé !")));
        } else {
            FCLI_RS->setText(txt(a.RS_Cli->value(QString(data::TCLI::RS))));
            chargeContacts(code);
            setBound(FCLI_Contact, QString());
            viderInfosContact();
            FRM_ListeCli->setVisible(false);
            CTX_DOS_CodCli->setFocus();
        }
        DBD_CLILST->setRecordSource(Source_ListeCli);
        DBD_CLILST->Refresh();
    } catch (...) {
        report(QStringLiteral("Proc. DBG_ListeCli_DblClick : "));
    }
}

// ---------------------------------------------------------------------------------------------
// Versions

void FDEV::Verrouille_Version(bool locked)
{
    for (QPushButton* b : {Cmd_DevDelete, Cmd_DevUpdate, Cmd_DevAnnul, Cmd_DevEditer, Cmd_DevVoir})
        b->setEnabled(!locked);
    for (QPushButton* b : Nav_Dev)
        b->setEnabled(!locked);
    FDEV_NOTE->setLocked(locked);
    for (QLineEdit* f : {FDEV_NSEQ, FDEV_DATE, FDEV_DATREL, FDEV_TEMPS, CTX_TXTVA})
        f->setReadOnly(locked);
}

void FDEV::Cmd_DevADD_Click()
{
    auto& a = app::applidev();
    auto& ctx = app::contexteDevis();
    try {
        if (!dossierAVersions())
            for (ui::BoundTextBox* f : {static_cast<ui::BoundTextBox*>(FDEV_NOTE), FDEV_TEMPS, FDEV_NSEQ, FDEV_DATE, FDEV_DATREL, CTX_TXTVA})
                f->setDataChanged(false);
        if (refuseSiSaisie())
            return;
        if (!listeADossiers()) {
            ui::Beep();
            return;
        }
        auto dv = DBD_DEV->Recordset();
        if (dv->EditMode() != db::dbEditAdd) {
            const std::optional<int> derniere = derniereVersionAffichee();
            NSeq_Nouv = qint16(numeroNouvelleVersion(derniere));
            QString datrel;
            if (derniere) {
                DBD_DEV->MoveLast();
                const ModesTarif m = modesDepuisVersion(dv->value(QString(data::TDEV::TARMAT)), dv->value(QString(data::TDEV::TARMO)));
                ctx.Dev_TarMat = m.mat;
                ctx.Dev_TarMO = m.mo;
                FDEV_NSEQ->setVisible(true);
                datrel = FDEV_DATREL->text();
                // The reminder passes to the new version when it is saved, not before.
            } else {
                auto typ = DBD_TYP->Recordset();
                const QVariant code = DBC_TYP->BoundText();
                if (typ && !code.isNull())
                    typ->FindFirst(QStringLiteral("TTYP_CODE = %1").arg(db::quoteText(code.toString())));
                const bool ok = typ && !typ->NoMatch() && !typ->Eof() && !typ->Bof();
                const ModesTarif m = modesDepuisType(ok ? typ->value(QString(data::TTYP::TARMAT)) : QVariant(),
                                                     ok ? typ->value(QString(data::TTYP::TARMO)) : QVariant(), a.Gl_TarMatDef,
                                                     a.Gl_TarMODef);
                ctx.Dev_TarMat = m.mat;
                ctx.Dev_TarMO = m.mo;
            }
            if (!DBD_DEV->beforeMove(ui::vbDataActionAddNew))
                return;
            dv->AddNew();
            DBD_DEV->notifyMoved();
            setBound(FDEV_NSEQ, QString::number(NSeq_Nouv));
            CTX_TARMAT->setText(modeMatiereAffiche(ctx.Dev_TarMat, true));
            CTX_TARMO->setText(ctx.Dev_TarMO);
            QVariant pays;
            if (a.RS_Cli && !a.RS_Cli->Eof() && !a.RS_Cli->Bof() && a.RS_Cli->hasField(QStringLiteral("TCLI_PAYS")))
                pays = a.RS_Cli->value(QStringLiteral("TCLI_PAYS"));
            setBound(CTX_TXTVA, tauxTvaNouvelleVersion(pays, a.Gl_TvaDef));
            setBound(FDEV_DATREL, datrel);
        }
        FDEV_DATE->setFocus();
        FDEV_DATE_GotFocus();
        Verrouille_Version(false);
    } catch (...) {
        report(QStringLiteral("Proc Cmd_DevAdd : "));
    }
}

void FDEV::Cmd_DevUpdate_Click()
{
    auto& a = app::applidev();
    auto& ctx = app::contexteDevis();
    if (!listeADossiers()) {
        ui::Beep();
        return;
    }
    if (Fl_NouvDossier) {
        ui::Beep();
        ui::MsgBox(TRAD(QStringLiteral("Enregistrez d'abord votre dossier")));
        Cmd_DOSSUpdate->setFocus();
        return;
    }
    auto dv = DBD_DEV->Recordset();
    const bool nouveau = dv && dv->EditMode() == db::dbEditAdd;
    if (!nouveau && !dossierAVersions()) {
        ui::MsgBox(QStringLiteral("Aucun devis créé pour ce dossier ..."));
        return;
    }
    try {
        if (FDEV_TEMPS->text().isEmpty())
            setBound(FDEV_TEMPS, QStringLiteral("0"));
        if (nouveau) {
            const QString soc = societeChoisie();
            const qint64 num = FDOS_NUMDOSS->text().toLongLong();
            const std::optional<int> precedente = derniereVersion(*a.DB_Devis, soc, num);
            enregistrerNouvelleVersion(*a.DB_Devis, soc, num, precedente, [&] {
                dv->setValue(QString(data::TDEV::SOC), soc);
                dv->setValue(QString(data::TDEV::NUMDOSS), num);
                dv->setValue(QString(data::TDEV::NSEQ), NSeq_Nouv);
                dv->setValue(QString(data::TDEV::TARMAT), ctx.Dev_TarMat.isEmpty() ? QVariant() : QVariant(ctx.Dev_TarMat));
                dv->setValue(QString(data::TDEV::TARMO), ctx.Dev_TarMO.isEmpty() ? QVariant() : QVariant(ctx.Dev_TarMO));
                FDEV_NSEQ->setDataChanged(true);
                DBD_DEV->UpdateRecord();
                if (dv->EditMode() == db::dbEditAdd)
                    throw db::Error(3021, QStringLiteral("La version n'a pas été écrite."));
            });
            const QString date = FDEV_DATE->text();
            DBD_DEV->Refresh();
            DBD_DEV->MoveLast();
            CTX_NBRDEV->setText(QString::number(NSeq_Nouv));
            CTL_NBRDEV->setVisible(true);
            FDEV_NSEQ->setVisible(true);
            if (RS_DevListe)
                RS_DevListe->Requery();
            DBG_ListeDOSS->refillRows();
            Q_UNUSED(date);
            Cmd_DevEditer->setFocus();
            Verrouille_Version(false);
        } else {
            if (FDEV_DATREL->DataChanged() && FDEV_DATREL->text().trimmed().isEmpty()) {
                // An emptied reminder date is stored as no date.
                FDEV_DATREL->setDataChanged(false);
                if (dv->EditMode() == db::dbEditNone)
                    dv->Edit();
                dv->setValue(QString(data::TDEV::DATREL), QVariant());
                if (!DBD_DEV->hasPendingInput())
                    dv->Update();
            }
            DBD_DEV->UpdateRecord();
            if (RS_DevListe)
                RS_DevListe->Requery();
            DBG_ListeDOSS->refillRows();
            FDEV_DATE->setFocus();
        }
    } catch (...) {
        report(QStringLiteral("Proc. Cmd_DevUpdate : "));
        // A refused new version stays pending with what was typed.
        if (nouveau && dv && dv->EditMode() != db::dbEditAdd)
            dv->AddNew();
    }
}

void FDEV::Cmd_DevAnnul_Click()
{
    try {
        auto dv = DBD_DEV->Recordset();
        if (!dossierAVersions()) {
            DBD_DEV->UpdateControls();
            for (auto* b : DBD_DEV->boundControls())
                b->setDataChanged(false);
            CTX_TARMAT->clear();
            CTX_TARMO->clear();
            Verrouille_Version(true);
            return;
        }
        Verrouille_Version(false);
        DBD_DEV->UpdateControls();
        if (dv && (dv->Eof() || dv->Bof()))
            DBD_DEV->MoveLast();
        DBD_DEV->notifyMoved();
        CTX_DOS_CodCli->setFocus();
    } catch (...) {
        report(QStringLiteral("Proc. Cmd_DevAnnul : "));
    }
}

void FDEV::Cmd_DevDelete_Click()
{
    auto& a = app::applidev();
    if (!listeADossiers()) {
        ui::Beep();
        return;
    }
    if (!dossierAVersions())
        return;
    if (ui::MsgBox(TRAD(QStringLiteral("Confirmer la suppression du devis")), ui::vbYesNo) != ui::vbYes) {
        FDEV_DATE->setFocus();
        return;
    }
    try {
        auto dv = DBD_DEV->Recordset();
        const QString nom = nomTexteDevis(FDOS_NUMDOSS->text(), FDEV_NSEQ->text(), societeChoisie());
        app::contexteDevis().Dev_Fichier = nom;
        const QString place = sys::toLocalPath(startup::Rech_Doc(a.Rep_Devis, nom));
        QStringList textes;
        if (QFileInfo(place).isFile()) {
            if (ui::MsgBox(TRAD(QStringLiteral("Le texte du devis va être supprimé")), ui::vbYesNo) != ui::vbYes) {
                FDEV_DATE->setFocus();
                return;
            }
            textes << place;
        }
        supprimerAvecTextes(*a.DB_Devis, textes, [&] { dv->Delete(); });
        DBD_DEV->Refresh();
        if (RS_DevListe)
            RS_DevListe->Requery();
        DBG_ListeDOSS->refillRows();
        if (!dossierAVersions()) {
            CTX_NBRDEV->clear();
            CTL_NBRDEV->setVisible(false);
            FDEV_NSEQ->setVisible(false);
            Cmd_DevADD->setFocus();
        } else {
            DBD_DEV->MoveLast();
            CTX_NBRDEV->setText(FDEV_NSEQ->text());
            FDEV_DATE->setFocus();
        }
    } catch (...) {
        report(QStringLiteral("Proc. Cmd_DevDelete : "));
    }
}

void FDEV::CMD_REFRESH_Click()
{
    try {
        if (refuseSiSaisie())
            return;
        if (Fl_NouvDossier) {
            ui::Beep();
            DBC_SOC->setFocus();
            return;
        }
        auto rs = DBD_DOS->Recordset();
        if (listeADossiers() && !rs->Eof() && !rs->Bof()) {
            const QString soc = txt(rs->value(QString(data::TDOS::SOC)));
            const qint64 num = rs->value(QString(data::TDOS::NUMDOSS)).toLongLong();
            internalMove_ = true;
            DBD_DOS->Refresh();
            internalMove_ = false;
            if (RS_DevListe)
                RS_DevListe->Requery();
            if (!soc.isEmpty())
                findDossier(soc, num);
            CTX_DOS_CodCli->setFocus();
        }
    } catch (...) {
        internalMove_ = false;
        report(QStringLiteral("Proc. Cmd_Refresh : "));
    }
}

void FDEV::DBD_DEV_Reposition()
{
    CTL_InfosDev->clear();
    CTL_MailPDF->setVisible(false);
    try {
        auto dv = DBD_DEV->Recordset();
        if (dossierAVersions()) {
            if (dv->EditMode() != db::dbEditAdd && !dv->Eof()) {
                CTX_TARMAT->setText(modeMatiereAffiche(txt(dv->value(QString(data::TDEV::TARMAT))), false));
                CTX_TARMO->setText(txt(dv->value(QString(data::TDEV::TARMO))));
            }
            Verrouille_Version(false);
        } else {
            CTX_TARMAT->clear();
            CTX_TARMO->clear();
            CTX_DEVISE->clear();
            Verrouille_Version(true);
        }
    } catch (...) {
        report(QStringLiteral("Proc. DBD_DEV_Reposition : "));
    }
    Affiche_InfosDev();
}

void FDEV::FDEV_DATE_GotFocus()
{
    try {
        auto dv = DBD_DEV->Recordset();
        if (!dossierAVersions() && !(dv && dv->EditMode() == db::dbEditAdd)) {
            Cmd_DevADD->setFocus();
            return;
        }
        if (FDEV_DATE->text().isEmpty())
            setBound(FDEV_DATE, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        FDEV_DATE->selectAll();
    } catch (...) {
    }
}

bool FDEV::Date_LostFocus(ui::BoundTextBox* field)
{
    const QString t = field->text().trimmed();
    if (t.isEmpty())
        return true;
    const std::optional<QString> d = controleDate(t);
    if (d) {
        if (*d != field->text()) {
            const bool changed = field->DataChanged();
            field->setText(*d);
            field->setDataChanged(changed);
        }
        return true;
    }
    if (services::calendrier().Fl_Calendrier)
        return false;
    ui::Beep();
    ui::MsgBox(TRAD(QStringLiteral("Date incorrecte.")));
    field->setFocus();
    return false;
}

void FDEV::Nav_Dev_Click(int index)
{
    // Browsing the dossier's versions; a version being entered or changed is saved or cancelled
    // first, as for the dossiers.
    if (!dossierAVersions())
        return;
    if (refuseSiSaisie())
        return;
    auto dv = DBD_DEV->Recordset();
    if (dv->EditMode() == db::dbEditAdd) {
        ui::MsgBox(TRAD(kSaisie));
        return;
    }
    try {
        switch (index) {
        case 0:
            DBD_DEV->MoveFirst();
            break;
        case 1:
        case 2: {
            // The arrows stop on the first and the last version.
            const int pos = dv->AbsolutePosition() + (index == 1 ? -1 : 1);
            if (pos >= 0 && pos < dv->RecordCount())
                DBD_DEV->setAbsolutePosition(pos);
            break;
        }
        default:
            DBD_DEV->MoveLast();
            break;
        }
    } catch (...) {
        report(QStringLiteral("Proc. DBD_DEV_Reposition : "));
    }
}

void FDEV::FDEV_MONTANT_Change()
{
    auto& a = app::applidev();
    if (a.Gl_CoefDev == 0 || FDEV_MONTANT->text().isEmpty())
        return;
    try {
        const double v = services::Arrondi(services::Val_Num(FDEV_MONTANT->text()) * a.Gl_CoefDev, 2);
        CTX_DEVISE->setText(services::formatNumber(v, QStringLiteral("#0.00")) + QLatin1Char(' ') + a.Gl_LibDev2);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------
// Composing and viewing a version's text

void FDEV::Cmd_DevEditer_Click()
{
    auto& a = app::applidev();
    auto& ctx = app::contexteDevis();
    try {
        if (!dossierAVersions()) {
            ui::MsgBox(QStringLiteral("Enregistrer tout d'abord créer une première version du devis (boutons 'Créer'/'Enreg.')..."));
            return;
        }
        if (refuseSiSaisie())
            return;
        if (!a.RS_Cli || (a.RS_Cli->Bof() && a.RS_Cli->Eof())) {
            ui::Beep();
            ui::MsgBox(TRAD(QStringLiteral("La table des clients est vide.")));
            return;
        }
        if (!listeADossiers() || !dossierAVersions()) {
            ui::Beep();
            return;
        }
        const QString code = CTX_DOS_CodCli->text();
        a.RS_Cli->Seek(QStringLiteral("="), {code});
        db::DBEngine::Idle(db::dbFreeLocks);
        if (a.RS_Cli->NoMatch()) {
            ui::MsgBox(TRAD(QStringLiteral("Le client ")) + code + TRAD(QStringLiteral(" n'existe plus")) + QChar(13)
                       + TRAD(QStringLiteral("vous devez choisir un client valide")));
            setBound(CTX_DOS_CodCli, QString());
            CTX_DOS_CodCli->setFocus();
            return;
        }
        if (FDOS_NUMDOSS->text().trimmed().isEmpty() || FDEV_NSEQ->text().trimmed().isEmpty())
            return;
        auto dv = DBD_DEV->Recordset();
        auto dos = DBD_DOS->Recordset();
        preparerContexte(ctx, FDOS_NUMDOSS->text(), FDEV_NSEQ->text(), societeChoisie(), txt(dv->value(QString(data::TDEV::TARMAT))),
                         txt(dv->value(QString(data::TDEV::TARMO))), a.Gl_TarMatDef, a.Gl_TarMODef, a.Rep_Devis,
                         txt(dos->value(QString(data::TDOS::TYPE))));
        const QString place = sys::toLocalPath(startup::Rech_Doc(a.Rep_Devis, ctx.Dev_Fichier));
        if (QFileInfo(place).isFile()) {
            if (!startup::Est_LectureSeule(place).isNull()) {
                ui::MsgBox(TRAD(QStringLiteral("Le fichier ") + place + QStringLiteral(" est vérrouillé en lecture seule..."))
                           + QStringLiteral("\r\n")
                           + TRAD(QStringLiteral("Il ne devrait plus être modifié. Il convient de créer une nouvelle version du devis ...")));
                return;
            }
            const int r = ui::MsgBox(TRAD(QStringLiteral("Voulez-vous conserver le texte existant ?")), ui::vbYesNoCancel);
            if (r == ui::vbCancel)
                return;
            if (r == ui::vbYes) {
                ctx.Dev_Nouveau = false;
            } else {
                ctx.Dev_Nouveau = ui::MsgBox(TRAD(QStringLiteral("Confirmez-vous l'écrasement du texte existant ?")), ui::vbYesNo) == ui::vbYes;
            }
        }
        if (!ctx.Dev_Nouveau) {
            app::Lance_Composition();
            return;
        }
        if (!QFileInfo(sys::toLocalPath(ctx.Dev_Modele + QStringLiteral(".dot"))).isFile()) {
            ui::MsgBox(TRAD(QStringLiteral("Le fichier modèle ")) + ctx.Dev_Modele + QStringLiteral(".dot")
                       + TRAD(QStringLiteral(" est introuvable.")));
            return;
        }
        app::Lance_Composition();
    } catch (...) {
        report(QStringLiteral("Proc Editer: "));
    }
}

void FDEV::Cmd_DevVoir_Click()
{
    auto& a = app::applidev();
    auto& ctx = app::contexteDevis();
    try {
        if (!dossierAVersions()) {
            ui::Beep();
            return;
        }
        if (refuseSiSaisie())
            return;
        if (!listeADossiers()) {
            ui::Beep();
            return;
        }
        if (FDOS_NUMDOSS->text().trimmed().isEmpty() || FDEV_NSEQ->text().trimmed().isEmpty())
            return;
        ctx.Dev_Fichier = nomTexteDevis(FDOS_NUMDOSS->text(), FDEV_NSEQ->text(), societeChoisie());
        const QString stored = startup::Rech_Doc(a.Rep_Devis, ctx.Dev_Fichier);
        if (!QFileInfo(sys::toLocalPath(stored)).isFile()) {
            ui::Beep();
            ui::MsgBox(TRAD(QStringLiteral("Le texte du devis est introuvable.")));
            Cmd_DevEditer->setFocus();
            return;
        }
        auto& w = G_WORD::Gl_Word();
        w.W_CreationObjet(Obj_Word);
        w.W_FenAppRestauration(Obj_Word);
        w.W_FenAppDeplacement(Obj_Word, QStringLiteral("Microsoft Word"), 0, 0);
        w.W_FenAppDimension(Obj_Word, QStringLiteral("Microsoft Word"), ui::screenWidthTwips() / 19.2, ui::screenHeightTwips() / 19.2);
        w.W_FenAppAfficher(Obj_Word);
        w.W_FichierOuvrir(Obj_Word, sys::toLocalPath(startup::Rech_Doc(a.Rep_Devis, ctx.Dev_Fichier)));
        startup::Active_Application(Obj_Word, QStringLiteral("Microsoft Word"));
    } catch (...) {
        report(QStringLiteral("Cmd_DevVoir: "));
    }
}

void FDEV::Affiche_InfosDev()
{
    CTL_InfosDev->clear();
    // The line sits just above the version's button bar, the mail link 60 twips above it.
    const int top = ui::pixelsToTwips(Frm_dev->height()) - ui::pixelsToTwips(Frm_Boutons_Barre_Courte->height())
                    - ui::pixelsToTwips(CTL_InfosDev->height());
    CTL_InfosDev->move(CTL_InfosDev->x(), ui::twipsToPixels(top));
    CTL_MailPDF->move(CTL_MailPDF->x(), ui::twipsToPixels(top - 60));
    CTL_MailPDF->setVisible(false);
    try {
        auto dv = DBD_DEV->Recordset();
        if (!dv || dv->Eof() || dv->Bof() || dv->EditMode() == db::dbEditAdd)
            return;
        const QString nom = nomTexteDevis(dv->value(QString(data::TDEV::NUMDOSS)).toLongLong(), dv->value(QString(data::TDEV::NSEQ)).toInt(),
                                          txt(dv->value(QString(data::TDEV::SOC))));
        const QString place = startup::Rech_Doc(app::applidev().Rep_Devis, nom);
        if (QFileInfo(sys::toLocalPath(place)).isFile()) {
            CTL_InfosDev->setText(QStringLiteral("Fichier Word : ") + place);
            // The mail link shows beside a text; it stays disabled until mailing a text exists.
            CTL_MailPDF->setVisible(true);
        }
    } catch (...) {
        CTL_InfosDev->clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Header fields

void FDEV::FDOS_CAL_Change()
{
    auto& ctx = app::contexteDevis();
    ctx.Dev_NomCal.clear();
    try {
        if (commercialConfigure() && RS_Cal && !(RS_Cal->Bof() && RS_Cal->Eof())) {
            RS_Cal->Seek(QStringLiteral("="), {FDOS_CAL->text()});
            db::DBEngine::Idle(db::dbFreeLocks);
            if (!RS_Cal->NoMatch())
                ctx.Dev_NomCal = txt(RS_Cal->value(QString(data::TCAL::NOM)));
        }
    } catch (...) {
    }
}

bool FDEV::FDOS_CAL_LostFocus()
{
    if (FDOS_CAL->text().isEmpty() || !commercialConfigure() || !RS_Cal)
        return true;
    RS_Cal->Seek(QStringLiteral("="), {FDOS_CAL->text()});
    db::DBEngine::Idle(db::dbFreeLocks);
    if (!RS_Cal->NoMatch())
        return true;
    ui::MsgBox(TRAD(QStringLiteral("Commercial inconnu")));
    setBound(FDOS_CAL, QString());
    FDOS_CAL->setFocus();
    return false;
}

void FDEV::chargeLabels(QComboBox* combo, const QString& table, QLineEdit* covered)
{
    combo->setVisible(false);
    auto& defs = app::applidev().DB_Devis->TableDefs();
    if (!defs.ExistsExact(table))
        return;
    auto rs = app::applidev().DB_Devis->OpenRecordset(QStringLiteral("select * from %1 order by TBUSER_Ordre;").arg(table),
                                                          db::dbOpenSnapshot);
    if (!(rs->Bof() && rs->Eof())) {
        combo->clear();
        combo->addItem(QString());
        while (!rs->Eof()) {
            const QString lib = txt(rs->value(QString(data::TBUSER::Libelle)));
            if (!lib.isEmpty())
                combo->addItem(lib);
            rs->MoveNext();
        }
        combo->setGeometry(covered->geometry());
        combo->setVisible(true);
        combo->setCurrentIndex(-1);
        combo->setEditText(covered->text());
        // The box under the combo takes no focus of its own: whatever gives it the focus (a pick,
        // a tab) gives it to the combo that covers it.
        covered->setFocusProxy(combo);
    }
    rs->Close();
}

void FDEV::Charge_LibOpe() { chargeLabels(BXC_LibOpe, QStringLiteral("TBUSER_LIBOPE"), FDOS_RESUME); }
void FDEV::Charge_NatVeh() { chargeLabels(BXC_NatVeh, QStringLiteral("TBUSER_NATVEH"), FDOS_NatVeh); }

void FDEV::DBC_TYP_Click()
{
    auto dos = DBD_DOS->Recordset();
    if (!dos || dos->EditMode() != db::dbEditAdd)
        return;
    auto typ = DBD_TYP->Recordset();
    if (!typ || typ->Eof() || typ->Bof())
        return;
    const QVariant des = typ->value(QString(data::TTYP::Desactive));
    if (!des.isNull() && des.toInt() != 0) {
        if (ui::MsgBox(TRAD(QStringLiteral("Ce modèle a été désactivé. Désirez-vous l'utiliser quand même ??")),
                       ui::vbOKCancel | ui::vbInformation)
            == ui::vbCancel) {
            DBC_TYP->setCurrentIndex(-1);
            DBC_TYP->setEditText(QString());
            DBC_TYP->setFocus();
        }
    }
}

void FDEV::DBC_SOC_Change()
{
    // With a single company to choose for a new dossier, it is chosen and the entry moves on.
    try {
        auto dos = DBD_DOS->Recordset();
        auto soc = DBD_SOC->Recordset();
        if (!dos || dos->EditMode() != db::dbEditAdd || !soc || DBC_SOC->count() != 1 || DBC_SOC->currentIndex() == 0)
            return;
        DBC_SOC->setCurrentIndex(0);
        DBC_SOC->setDataChanged(true);
        if (DBC_SOC->hasFocus())
            focusNextChild();
    } catch (...) {
    }
}

void FDEV::Charge_Immat(const QString& codeClient)
{
    if (!DBD_VEH->Database())
        return;
    if (OPT_Veh[0]->isChecked())
        DBD_VEH->setRecordSource(QStringLiteral("select * from TVEH order by TVEH_CODCLI, TVEH_IMMAT"));
    else
        DBD_VEH->setRecordSource(QStringLiteral("select * from TVEH where TVEH_CODCLI=%1 order by TVEH_CODCLI, TVEH_IMMAT")
                                     .arg(db::quoteText(codeClient)));
    DBD_VEH->Refresh();
    auto rs = DBD_VEH->Recordset();
    if (rs && !(rs->Bof() && rs->Eof())) {
        DBD_VEH->MoveFirst();
        const QString immat = FDOS_IMMAT->text();
        if (immat.size() >= 5) {
            DBD_VEH->FindFirst(QStringLiteral("TVEH_IMMAT = %1").arg(db::quoteText(immat)));
            if (rs->NoMatch())
                DBD_VEH->MoveFirst();
        }
    }
}

void FDEV::Affiche_ListeImmat()
{
    if (!DBD_VEH->Database()) {
        // Without the commercial database there is no vehicle file to choose from.
        ui::Beep();
        return;
    }
    try {
        OPT_Veh[0]->setChecked(true);
        Charge_Immat(FDOS_IMMAT->text());
        Frm_Immat->raise();
        Frm_Immat->setVisible(true);
        DBG_Immat->setFocus();
    } catch (...) {
        report(QStringLiteral("Proc. Charge_Immat : "));
    }
}

void FDEV::DBG_Immat_DblClick()
{
    auto rs = DBD_VEH->Recordset();
    if (!rs || rs->Eof() || rs->Bof())
        return;
    setBound(FDOS_IMMAT, txt(rs->value(QString(data::TVEH::IMMAT))));
    setBound(FDOS_COMPLIDENT, txt(rs->value(QString(data::TVEH::ComplIdent))));
    Appel_TVEH(FDOS_IMMAT->text(), QString());
    Frm_Immat->setVisible(false);
    Frm_Immat->lower();
    FDOS_IMMAT->setFocus();
}

void FDEV::Appel_TVEH(const QString& immat, const QString& complIdent)
{
    try {
        auto& a = app::applidev();
        if (!a.DB_Com)
            throw db::Error(91, QStringLiteral("La base commerciale n'est pas ouverte."));
        auto rs = a.DB_Com->OpenRecordset(QString(data::TVEH::Table), db::dbOpenDynaset);
        if (rs->Bof() && rs->Eof())
            return;
        rs->MoveLast();
        rs->MoveFirst();
        bool trouve = false;
        if (!complIdent.isEmpty()) {
            rs->FindFirst(QStringLiteral("TVEH_COMPLIDENT =%1").arg(db::quoteText(complIdent)));
            trouve = !rs->NoMatch();
        }
        if (!trouve && immat.size() >= 5) {
            rs->FindFirst(QStringLiteral("TVEH_IMMAT=%1").arg(db::quoteText(immat)));
            trouve = !rs->NoMatch();
        }
        if (!trouve)
            return;
        for (int n = 3; n <= NbChampsLibres; ++n) {
            const QVariant v = rs->value(data::TVEH::USER(n));
            if (!v.isNull())
                setBound(CTX_USER[n - 1], v.toString());
        }
        setBound(FDOS_NatVeh, txt(rs->value(QString(data::TVEH::MARQUE))));
    } catch (...) {
        const startup::ErrorInfo e = startup::currentError();
        ui::MsgBox(QStringLiteral("Proc. Appel_TVEH, Erreur ") + QString::number(e.number) + QStringLiteral(" : ") + e.description);
    }
}

// ---------------------------------------------------------------------------------------------
// Free fields

void FDEV::Init_ChampsUser()
{
    auto erreur = [](int, const startup::ErrorInfo& e) {
        ui::MsgBox(QStringLiteral("Initialisation champs Userx : ") + QString::number(e.number) + QLatin1Char(' ') + e.description);
    };
    for (auto& rs : RS_User)
        rs.reset();
    Defs = DefinitionsChamps{};
    try {
        Defs = lireDefinitions(*app::applidev().DB_Devis, Fl_Ctrl, erreur);
    } catch (...) {
        erreur(0, startup::currentError());
    }
    bool infos = false;
    for (int i = 0; i < NbChampsLibres; ++i) {
        DefinitionChamp& d = Defs[i];
        if (Fl_Ctrl && DB_Ctrl && !d.tab.isNull() && !d.tab.toString().isEmpty()) {
            try {
                RS_User[i] = ouvrirTableDeChoix(*DB_Ctrl, d.tab.toString());
            } catch (...) {
                erreur(i + 1, startup::currentError());
                RS_User[i].reset();
                d.tab = QString();
            }
        }
        QLabel* l = CTL_USER[i];
        ui::BoundTextBox* b = CTX_USER[i];
        l->setText(d.lib);
        l->setStyleSheet(QStringLiteral("color: black"));
        if (!d.tab.isNull() && !d.tab.toString().isEmpty()) {
            l->setText(d.lib + QStringLiteral(" (F4)"));
            if (i >= 2)
                l->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
            b->setToolTip(QStringLiteral("Liste de choix par F4"));
        }
        b->setVisible(!d.lib.isEmpty());
        if (d.lng == 0)
            d.lng = 15;
        const int width = b->width();
        if (d.typ == QLatin1String("C") || d.typ == QLatin1String("D")) {
            b->setMaxLength(d.lng);
            b->resize(width * d.lng / 15, b->height());
        } else if (d.typ == QLatin1String("N")) {
            b->setMaxLength(d.lng);
            b->resize(width * 10 / 15, b->height());
        }
        if (i >= 2 && !d.lib.isEmpty())
            infos = true;
    }
    Cmd_Infos->setEnabled(infos);
}

bool FDEV::CTX_USER_LostFocus(int i)
{
    ui::BoundTextBox* b = CTX_USER[i];
    const QString typ = Defs[i].typ;
    const QString t = b->text();
    if (typ == QLatin1String("N") && !t.isEmpty()) {
        const std::optional<QString> n = controleNombre(t, Defs[i].dec);
        if (!n) {
            ui::Beep();
            ui::MsgBox(TRAD(QStringLiteral("Valeur numérique attendue.")));
            setBound(b, QString());
            b->setFocus();
            return false;
        }
        if (*n != t)
            setBound(b, *n);
    } else if (typ == QLatin1String("D") && !t.isEmpty()) {
        const std::optional<QString> d = controleDate(t);
        if (!d) {
            if (services::calendrier().Fl_Calendrier)
                return false;
            ui::Beep();
            ui::MsgBox(TRAD(QStringLiteral("Date incorrecte.")));
            setBound(b, QString());
            b->setFocus();
            return false;
        }
        if (*d != t)
            setBound(b, *d);
    }
    const QString v = b->text();
    if (!v.isEmpty() && Fl_Ctrl && RS_User[i] && !Defs[i].tab.toString().isEmpty()) {
        try {
            if (!choixExiste(*RS_User[i], v) && i >= 2) {
                FRM_TBUSER->setVisible(true);
                Num_User = i;
                Affiche_ChoixUser(i);
            }
        } catch (...) {
        }
    }
    return true;
}

void FDEV::Affiche_ChoixUser(int i)
{
    if (!RS_User[i] || Defs[i].tab.toString().isEmpty())
        return;
    QGroupBox* frame = i < 2 ? FRM_TBUSER01 : FRM_TBUSER;
    ui::BoundGrid* grid = i < 2 ? DBG_TBUSER01 : DBG_TBUSER;
    Num_User = i;
    frame->setVisible(true);
    frame->raise();
    frame->setTitle(QStringLiteral("Choix: ") + CTL_USER[i]->text());
    grid->setMaxRows(0);
    const QStringList choix = choixDeLaTable(*RS_User[i]);
    grid->setMaxRows(int(choix.size()));
    for (int r = 0; r < choix.size(); ++r) {
        grid->setCol(1);
        grid->setRow(r + 1);
        grid->setText(choix[r]);
    }
    frame->setVisible(true);
    grid->setFocus();
}

void FDEV::DBG_TBUSER_DblClick(int row)
{
    ui::BoundGrid* grid = Num_User < 2 ? DBG_TBUSER01 : DBG_TBUSER;
    if (grid->MaxRows() >= 1 && row >= 1) {
        grid->setCol(1);
        grid->setRow(row);
        setBound(CTX_USER[Num_User], grid->Text());
    }
    CTX_USER[Num_User]->setFocus();
    FRM_TBUSER->setVisible(false);
    FRM_TBUSER01->setVisible(false);
}

void FDEV::Cmd_Infos_Click()
{
    Frm_boutons_FermerInfos->move(Frm_boutons_FermerInfos->x(), FRM_Infos->height() - Frm_boutons_FermerInfos->height());
    FRM_Infos->raise();
    for (int i = 2; i < NbChampsLibres; ++i)
        if (CTX_USER[i]->isVisibleTo(this)) {
            CTX_USER[i]->setFocus();
            break;
        }
}

}  // namespace dossiers
