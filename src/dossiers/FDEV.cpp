// The dossier window: opening, building, loading, activation, keys and closing.
#include "dossiers/FDEV.h"
#include "dossiers/FDEV_parts.h"

#include "data/names.h"
#include "dossiers/numbering.h"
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
#include "services/grids/F_CALENDAR.h"
#include "services/grids/Outils_Grille.h"
#include "services/grids/data_routines.h"
#include "services/best_effort.h"
#include "app/APPLIDEV.h"
#include "startup/M_WINDOWS.h"
#include "startup/macros.h"
#include "startup/trap.h"
#include "startup/working_windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>

namespace dossiers {

using services::TRAD;
using namespace fdev;

namespace {

QPointer<FDEV> g_window;

// The dossier list of a salesman's workstation: his dossiers only.
QString listeDuCommercial(const QString& salesman)
{
    return QStringLiteral("select * from TDOS WHERE TDOS.TDOS_CAL = %1 order by TDOS_SOC, TDOS_NUMDOSS DESC;")
        .arg(db::quoteText(salesman));
}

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
    // Its controls still send events while they are taken down; the watch reads this window.
    delete mailEvents_;
    for (auto& rs : RS_User)
        rs.reset();
    if (g_window == this)
        g_window = nullptr;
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

db::DatabasePtr FDEV::baseClients() const
{
    // A commercial database configured but not open gives none: the customers are never looked
    // for in the quote database then, which would split the customer file.
    const auto& a = app::applidev();
    return a.Rep_Com.isEmpty() ? a.DB_Devis : a.DB_Com;
}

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
    auto step = [](auto&& action) { trap(numbered(QStringLiteral("Proc. FDEV.load : "), QStringLiteral("   -   ")), action); };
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
        // A salesman's list holds his dossiers from its first reading on.
        SQL_ListeDoss = a.Gl_Cal.isEmpty() ? kListeDoss : listeDuCommercial(a.Gl_Cal);
        DBD_DOS->setRecordSource(SQL_ListeDoss);
        DBD_DEV->setRecordSource(QStringLiteral("select * from TDEV where TDEV_SOC < ' '"));
        DBD_Contacts->setRecordSource(QStringLiteral("select * from TCLI_CONTACT where TCLI_CONTACT_Nom < ''"));
        DBD_CLILST->setRecordSource(QStringLiteral("select * from TCLI order by TCLI_Code"));
        DBD_CLILST->setReadOnly(true);
        // The pick list shows the customers as they were read: one deleted since stays listed,
        // and picking him says he is gone.
        DBD_CLILST->setRecordsetType(db::dbOpenSnapshot);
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
    } else {
        CMD_StatPDR->setVisible(false);
    }
    step([&] {
        // The customers' names of the list, from wherever the customers are kept.
        RS_CliListe.reset();
        if (const db::DatabasePtr clients = baseClients()) {
            RS_CliListe = clients->OpenRecordset(QString(data::TCLI::Table), db::dbOpenTable);
            RS_CliListe->setIndex(QString(data::PrimaryKey));
        }
    });
    Fl_RafraichirListeCli = false;
    a.Code_NouvCli.clear();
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
        // The pick list and the contacts read the customers where they are kept (the quote
        // database holds them when no commercial database is configured); the vehicles exist
        // only in the commercial database.
        for (ui::DataSource* s : {DBD_CLILST, DBD_Contacts})
            s->setDatabase(baseClients());
        DBD_VEH->setDatabase(commercialConfigure() ? a.DB_Com : nullptr);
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
        if (baseClients()) {
            DBD_CLILST->Refresh();
            // The reliability column shows only where the customer file has that field.
            if (DBD_CLILST->Recordset() && !DBD_CLILST->Recordset()->hasField(QString(data::TCLI::Fiabilite)))
                DBG_ListeCli->setDataField(5, QString());
        }
        DBD_DOS->Refresh();
    });
    step([&] { startup::Affiche_Barre_Macro(this); });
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
    // Free field 1 right above free field 2 (the height of field 2 alone would lay it 10 twips
    // over field 2).
    setTop(CTX_USER[0], ui::topTwips(CTX_USER[1]) - h(CTX_USER[0]));
    setTop(CTL_USER[0], ui::topTwips(CTX_USER[0]));
    setTop(CTL_USER[1], ui::topTwips(CTX_USER[1]));
}

void FDEV::Form_Activate()
{
    if (!loaded_)
        return;
    auto& a = app::applidev();
    auto step = [](auto&& action) { trap(numbered(QStringLiteral("Proc. FDEV_Activate : "), QStringLiteral("   -   ")), action); };
    // Coming back from a box or dialog of the window itself is no return from elsewhere.
    const bool retourPropre = versBoitePropre_;
    versBoitePropre_ = false;
    step([&] {
        if (!a.Gl_Cal.isEmpty()) {
            SQL_ListeDoss = listeDuCommercial(a.Gl_Cal);
            // Read again when the user comes back from another window (other workstations may
            // have added dossiers), never over a dossier or version being entered, nor after a
            // box of the window itself. The load has just read it for the first activation.
            const bool justRead = Fl_PremiereActivation && DBD_DOS->Recordset() && DBD_DOS->RecordSource() == SQL_ListeDoss;
            if (Fl_PremiereActivation && !justRead) {
                DBD_DOS->setRecordSource(SQL_ListeDoss);
                internalMove_ = true;
                DBD_DOS->Refresh();
                internalMove_ = false;
            } else if (!Fl_PremiereActivation && !retourPropre && !saisieEnAttente()) {
                relireListe();
            }
        }
    });
    internalMove_ = false;
    relectureListe_ = false;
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
        // Never narrower than the dossier and version frames above it, so that the free-fields
        // frame kept behind them stays hidden.
        const int w = std::max(ui::pixelsToTwips(width()) - 500,
                               ui::leftTwips(Frm_dev) + ui::widthTwips(Frm_dev) - ui::leftTwips(FRM_Liste));
        const int hgt = ui::pixelsToTwips(height()) - ui::pixelsToTwips(Frm_Dossier->height())
                        - ui::pixelsToTwips(Frm_Boutons_Barre->height()) - 200;
        // The list ends above the window's button bar, whose height stays when the window is
        // scaled to the screen.
        const int room = ui::topTwips(Frm_Boutons_Barre) - ui::topTwips(FRM_Liste);
        FRM_Liste->resize(ui::twipsToPixels(std::max(w, 1000)), ui::twipsToPixels(std::max(std::min(hgt, room), 600)));
        DBG_ListeDOSS->setGeometry(0, ui::twipsToPixels(200), FRM_Liste->width(), FRM_Liste->height() - ui::twipsToPixels(200));
    });
    Fl_PremiereActivation = false;
    ui::setMousePointer(ui::vbDefault);
}

void FDEV::showEvent(QShowEvent* event) { QWidget::showEvent(event); }

void FDEV::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !loaded_)
        return;
    if (!isActiveWindow()) {
        // Where the activation goes: a message box or dialog opened from this window (its own
        // boxes, the list tools) is modal and has this window among its parents.
        versBoitePropre_ = false;
        for (QWidget* w = QApplication::activeModalWidget(); w; w = w->parentWidget())
            if (w == this)
                versBoitePropre_ = true;
        return;
    }
    if (!Fl_PremiereActivation)
        Form_Activate();
}

void FDEV::relireListe()
{
    // The statement the list shows: the salesman's, or what the list tools made of it (a
    // selection, an order), which keeps the salesman's condition.
    const QString source = DBD_DOS->RecordSource();
    if (source.trimmed().isEmpty() || source == kListeDoss)
        DBD_DOS->setRecordSource(SQL_ListeDoss);
    QString soc;
    qint64 num = 0;
    auto rs = DBD_DOS->Recordset();
    const bool courant = listeADossiers() && rs && !rs->Eof() && !rs->Bof();
    if (courant) {
        soc = txt(rs->value(QString(data::TDOS::SOC)));
        num = rs->value(QString(data::TDOS::NUMDOSS)).toLongLong();
    }
    internalMove_ = true;
    relectureListe_ = true;
    bool revenu = false;
    try {
        DBD_DOS->Refresh();
        if (RS_DevListe)
            RS_DevListe->Requery();
        revenu = courant && findDossier(soc, num);
    } catch (...) {
        internalMove_ = false;
        relectureListe_ = false;
        throw;
    }
    internalMove_ = false;
    relectureListe_ = false;
    // The dossier shown is still in the list: the window keeps it, its customer and the version
    // shown. Otherwise the list's current dossier is shown in full.
    if (!revenu)
        DBD_DOS_Reposition();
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
    startup::trapped([&] {
        if (hasTaskButton())
            services::Eteindre_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
    }, [](const startup::ErrorInfo&) {});
    services::bestEffort("release the lists' rows", [&] {
        services::Libere_RowSource(this);
    });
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

}  // namespace dossiers
