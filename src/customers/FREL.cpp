// The reminders window: its list, the contact of each row, and the commands of a row.
#include "customers/FREL.h"

#include "app/APPLIDEV.h"
#include "app/context.h"
#include "customers/FCLIDEV_parts.h"
#include "customers/followup.h"
#include "data/names.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/buttonbar.h"
#include "services/calibration.h"
#include "services/grids/Outils_Grille.h"
#include "services/grids/data_routines.h"
#include "services/values.h"
#include "services/wait.h"
#include "startup/macros.h"
#include "startup/mail.h"
#include "startup/working_windows.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>

namespace customers {

using fclidev::place;
using services::TRAD;
using services::textOrEmpty;

namespace {

// The same name is passed to Allumer_Menu on load and to Eteindre_Menu on close, so both act on
// one button.
const QString TaskButton = QStringLiteral("CMD_M_RELA");
constexpr int WidthTwips = 12000;
constexpr int HeightTwips = 8400;

// Identifies a quote version within abandoned_. The tabs keep the parts apart, so dossier 12
// version 3 and dossier 1 version 23 get different keys, and the company code is folded so its
// case does not matter. fillRow builds the key from fields and abandonRow from cell texts, so the
// two must yield the same text for a row to match.
QString rowKey(const QString& soc, const QString& num, const QString& nseq)
{
    return soc.toCaseFolded() + QLatin1Char('\t') + num + QLatin1Char('\t') + nseq;
}

// What a failing command of a row reports: the command and the error's description.
template <typename Action>
void step(const QString& name, Action&& action)
{
    // The error stops here: the caller's code after step runs even when the action failed, and a
    // return inside the action leaves the action only.
    startup::trapped(action, [&](const startup::ErrorInfo& e) { ui::MsgBox(name + QStringLiteral(" : ") + e.description); });
}

}  // namespace

// Builds the controls and connects them, but opens no database. Form_Load supplies the database
// and does the first read.
FREL::FREL(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FREL"));
    setWindowTitle(QStringLiteral("KORVANEX: Relances"));
    // Closing must not delete the object; closeEvent does the unloading through ui::unload
    // instead.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(ui::twipsToPixels(WidthTwips), ui::twipsToPixels(HeightTwips));

    DBD_REL = new ui::DataSource(this, QStringLiteral("DBD_REL"));
    DBD_REL->setCaption(QStringLiteral("Devis à relancer"));
    // The empty argument stands for no salesman. Form_Activate replaces this statement when the
    // workstation has one.
    DBD_REL->setRecordSource(remindersStatement(QString()));

    DBG_Liste = place(new ui::BoundGrid(this, QStringLiteral("DBG_Liste")), 60, 60, WidthTwips - 120, HeightTwips - 760);
    DBG_Liste->setToolTip(QStringLiteral("Devis à relancer"));
    struct Col {
        const char* header;
        const char* field;
        double width;
    };
    // Entry c - 1 describes column c, so the order must follow the Column enum: entry 6, "Relancer
    // au", is column 7, ColDatRel. A null field leaves the column unbound, and fillRow supplies
    // its text. Column 15 repeats the company code with a width of zero.
    const Col cols[16] = {
        {"Soc.", data::TDEV::SOC, 4.87},          {"Doss.", data::TDEV::NUMDOSS, 6.25},
        {"Devis", data::TDEV::NSEQ, 5.25},        {"Client", data::TDOS::CLIENT, 15},
        {"Résumé", data::TDOS::RESUME, 29.25},    {"Commercial", data::TDOS::CAL, 9.87},
        {"Relancer au", data::TDEV::DATREL, 9.87}, {"", nullptr, 2.37},
        {"Voir dossier", nullptr, 10},          {"Contact", data::TDOS::CONTACT, 15.75},
        {"Fonction", nullptr, 10.75},             {"Tél.", nullptr, 9.25},
        {"Portable", nullptr, 9.25},              {"eMail", nullptr, 16.12},
        {"Soc.", data::TDEV::SOC, 0},             {"", nullptr, 3.25},
    };
    DBG_Liste->setMaxCols(16);
    for (int c = 1; c <= 16; ++c) {
        const Col& col = cols[c - 1];
        DBG_Liste->setDataField(c, col.field ? QString::fromLatin1(col.field) : QString());
        DBG_Liste->setColHeaderText(c, QString::fromUtf8(col.header));
        DBG_Liste->setColWidth(c, col.width);
        DBG_Liste->setColLocked(c, true);
    }
    DBG_Liste->setCellTypeOf(ColDatRel, ui::CellTypeDate);
    DBG_Liste->setProtect(true);
    // The hook is in place before the source is attached, so rows read from then on pass through
    // fillRow for their unbound columns.
    DBG_Liste->setRowFillHook([this](ui::RowFill& fill) { fillRow(fill); });
    DBG_Liste->setDataSource(DBD_REL);

    auto* bar = place(ui::frame(this, "Frm_Boutons_Barre", QString()), 0, HeightTwips - 640, WidthTwips, 640);
    const char* const toolCaptions[5] = {"Sél.", "Rech.", "Tri", "Impr.", "Excel"};
    const char* const toolTips[5] = {"Sélection de lignes", "Recherche", "Classement", "Impression de la liste",
                                     "Exportation vers Excel"};
    for (int i = 0; i < 5; ++i) {
        const QByteArray n = QStringLiteral("Cmd_ToolBar(%1)").arg(i).toLatin1();
        // Buttons are 860 twips wide at a pitch of 900, leaving gaps of 40: the third one (i = 2)
        // starts at 1920.
        Cmd_ToolBar[i] = place(ui::commandButton(bar, n.constData(), QString::fromUtf8(toolCaptions[i]),
                                                 QString::fromUtf8(toolTips[i])),
                               120 + 900 * i, 140, 860, 360);
        connect(Cmd_ToolBar[i], &QPushButton::clicked, this, [this, i] { Cmd_ToolBar_Click(i); });
    }
    CMD_REFRESH = place(ui::commandButton(bar, "CMD_REFRESH", QStringLiteral("Ac&tu."), QStringLiteral("Actualiser l'affichage")),
                        5000, 140, 1000, 360);
    Cmd_Delete = place(ui::commandButton(bar, "Cmd_Delete", QStringLiteral("&Suppr."), QStringLiteral("Supprimer la fiche")),
                       6100, 140, 1000, 360);
    Cmd_Imprimer = place(ui::commandButton(bar, "Cmd_Imprimer", QStringLiteral("&Impr"),
                                           QStringLiteral("Impression fiche de travaux")),
                         7200, 140, 1000, 360);
    place(startup::addMacroBar(bar), 9300, 120, 615, 400);
    Cmd_Quitter = place(ui::commandButton(bar, "Cmd_Quitter", QStringLiteral("&Quit"), QString()), WidthTwips - 1300, 140, 1100, 360);
    startup::connectMacroButton(this);

    connect(CMD_REFRESH, &QPushButton::clicked, this, &FREL::CMD_REFRESH_Click);
    connect(Cmd_Delete, &QPushButton::clicked, this, &FREL::Cmd_Delete_Click);
    connect(Cmd_Imprimer, &QPushButton::clicked, this, &FREL::Cmd_Imprimer_Click);
    connect(Cmd_Quitter, &QPushButton::clicked, this, &QWidget::close);
    // Clicks in the three button columns run the row's command and stop there, so they do not
    // reach Marque_Colonne. Rows below 1 are ignored altogether.
    connect(DBG_Liste, &ui::BoundGrid::Click, this, [this](int col, int row) {
        if (row >= 1 && (col == ColAbandon || col == ColVoir || col == ColEnvoi)) {
            DBG_Liste_ButtonClicked(col, row);
            return;
        }
        if (row >= 1)
            services::Marque_Colonne(DBG_Liste);
    });
}

FREL::~FREL() = default;

// ---- Load, activation, closing --------------------------------------------------------------

void FREL::Form_Load()
{
    auto& a = app::applidev();
    ui::load(this);
    services::Calibre_Ecran(this, -1);
    services::Allumer_Menu(TaskButton);
    services::Init_Data(this, sys::toLocalPath(a.Rep_Devis + a.Mdb_Devis));
    // The database has to be set before Refresh reads from it. This part and the next are trapped
    // separately, so a list that fails to load does not prevent RS_Dev from being opened.
    step(QStringLiteral("Chargement"), [&] {
        DBD_REL->setDatabase(a.DB_Devis);
        DBD_REL->Refresh();
    });
    // RS_Dev is opened as a table because an index can only be chosen on that type of recordset.
    // If the open fails it stays null, which abandonRow and Cmd_Delete_Click test before using it.
    step(QStringLiteral("Chargement"), [&] {
        RS_Dev = a.DB_Devis->OpenRecordset(QString(data::TDEV::Table), db::dbOpenTable);
        RS_Dev->setIndex(QString(data::PrimaryKey));
        db::DBEngine::Idle(db::dbFreeLocks);
    });
    // Lowered on load; showDossier raises it just before it opens the dossier window.
    app::contexteDevis().Fl_RelDossier = false;
    QString caption = windowTitle() + QString(20, QLatin1Char(' ')) + a.Lib_Donnees;
    if (!a.Gl_Cal.isEmpty())
        caption += QStringLiteral(" (") + a.Gl_Cal + QLatin1Char(')');
    setWindowTitle(caption);
    services::Trace_Form(this, a.Mdb_Devis);
    startup::Affiche_Barre_Macro(this);
}

// Called by changeEvent each time the loaded window becomes active. With a salesman set the list
// is read again every time; without one it keeps the rows of its last read.
void FREL::Form_Activate()
{
    const auto& a = app::applidev();
    step(QStringLiteral("Form_Activate"), [&] {
        if (!a.Gl_Cal.isEmpty()) {
            DBD_REL->setRecordSource(remindersStatement(a.Gl_Cal));
            // The marks only cover rows read earlier. The coming Refresh takes the dates from the
            // database again, so they are dropped first.
            abandoned_.clear();
            DBD_REL->Refresh();
        }
        // Bof and Eof both true means the recordset is empty. The grid is then cut to zero rows,
        // as it is when there is no recordset.
        auto rs = DBD_REL->Recordset();
        if (!rs || (rs->Bof() && rs->Eof()))
            DBG_Liste->setMaxRows(0);
    });
}

// activating_ blocks re-entry: a message box shown by Form_Activate can take the activation and
// hand it back, which would otherwise start Form_Activate again from inside itself.
void FREL::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !activating_ && ui::isLoaded(this)) {
        activating_ = true;
        Form_Activate();
        activating_ = false;
    }
}

void FREL::closeEvent(QCloseEvent* event)
{
    // The flag is raised before the teardown, so a second close event, even one arriving during
    // the unload, is merely accepted and releases nothing twice.
    if (!unloaded_) {
        unloaded_ = true;
        services::Eteindre_Menu(TaskButton);
        RS_Dev.reset();
        ui::unload(this);
    }
    event->accept();
}

// ---- The rows -------------------------------------------------------------------------------

QString FREL::cell(int col, int row)
{
    // Reading moves the grid's current column and row to the requested cell and leaves them there.
    DBG_Liste->setCol(col);
    DBG_Liste->setRow(row);
    return DBG_Liste->Text();
}

// Called for each row the grid fills. It writes the button marks and contact details, and blanks
// the date of abandoned rows.
void FREL::fillRow(ui::RowFill& fill)
{
    fill.setValue(ColAbandon, QStringLiteral("X"));
    fill.setValue(ColVoir, QStringLiteral(">>"));
    fill.setValue(ColEnvoi, QStringLiteral("@"));
    const QString key = rowKey(textOrEmpty(fill.field(QString(data::TDEV::SOC))), textOrEmpty(fill.field(QString(data::TDEV::NUMDOSS))),
                               textOrEmpty(fill.field(QString(data::TDEV::NSEQ))));
    // The blank date is also what makes abandonRow ignore a second click on the same row.
    if (abandoned_.contains(key))
        fill.setValue(ColDatRel, QString());
    // The contact's details, from the customer's contacts, when the commercial database is open.
    const auto& a = app::applidev();
    // Blanked first, so the four columns are empty when there is no commercial database, no
    // matching contact or an error in the lookup.
    for (int c : {ColFonct, ColTel, ColPortable, ColMail})
        fill.setValue(c, QString());
    if (!a.DB_Com)
        return;
    step(QStringLiteral("Contact"), [&] {
        const auto details = contactOfDossier(*a.DB_Com, textOrEmpty(fill.field(QString(data::TDOS::CLIENT))),
                                              textOrEmpty(fill.field(QString(data::TDOS::CONTACT))));
        if (!details)
            return;
        fill.setValue(ColFonct, details->fonct);
        fill.setValue(ColTel, details->tel);
        fill.setValue(ColPortable, details->portab);
        fill.setValue(ColMail, details->mail);
    });
}

void FREL::DBG_Liste_ButtonClicked(int col, int row)
{
    // The cases must match the columns tested in the constructor's Click handler; a new button
    // column has to be added in both places.
    switch (col) {
    case ColAbandon:
        abandonRow(row);
        break;
    case ColVoir:
        showDossier(row);
        break;
    case ColEnvoi:
        mailRow(row);
        break;
    default:
        break;
    }
}

void FREL::abandonRow(int row)
{
    // No date means there is no reminder left to end, so the user is not even asked.
    if (cell(ColDatRel, row).trimmed().isEmpty())
        return;
    if (ui::MsgBox(TRAD(QStringLiteral("Confirmez l'abandon de cette relance")), ui::vbYesNo) != ui::vbYes)
        return;
    // The row's identity is read before refillRows rewrites the cells. The mark in abandoned_ has
    // to be inserted before that call too, since fillRow looks it up to blank the date.
    const QString soc = cell(ColSoc, row);
    const QString num = cell(ColDoss, row);
    abandoned_.insert(rowKey(soc, num, cell(ColDevis, row)));
    DBG_Liste->refillRows();
    step(QStringLiteral("Abandon de la relance"), [&] {
        if (RS_Dev)
            abandonReminder(*RS_Dev, soc, num.toLongLong());
    });
}

void FREL::showDossier(int row)
{
    const QString num = cell(ColDoss, row);
    if (num.trimmed().isEmpty())
        return;
    // The dossier number, company and flag are put in the shared context before the window opens,
    // so they are already there when FDEV loads.
    auto& ctx = app::contexteDevis();
    ctx.Dev_NumDoss = qint32(num.toLongLong());
    ctx.Dev_Soc = cell(ColSoc, row);
    ctx.Fl_RelDossier = true;
    ui::setMousePointer(ui::vbHourglass);
    step(QStringLiteral("Voir dossier"), [&] { startup::showWorkingWindow(QStringLiteral("FDEV"), startup::WindowMode::Modeless); });
}

void FREL::mailRow(int row)
{
    const QString address = cell(ColMail, row);
    if (address.trimmed().isEmpty())
        return;
    services::Affiche_Message(QStringLiteral("Péparation du mail en cours ..."));
    step(QStringLiteral("Mail"), [&] { startup::Envoi_Mail(address, QString()); });
    // Reached even when the mail fails, because step has trapped the error, so the waiting message
    // does not stay on screen.
    services::Affiche_Message(QString());
}

// ---- Commands -------------------------------------------------------------------------------

void FREL::Cmd_Delete_Click()
{
    const int row = DBG_Liste->ActiveRow();
    // An empty list, or no active row, leaves nothing to remove. The tests come before any cell is
    // read.
    if (DBG_Liste->MaxRows() == 0 || row < 1)
        return;
    const QString soc = cell(ColSoc, row);
    const qint64 num = cell(ColDoss, row).toLongLong();
    const int nseq = cell(ColDevis, row).toInt();
    step(QStringLiteral("Suppression"), [&] {
        // A missing RS_Dev and a version that could not be removed give the same message, and the
        // list is then left unread. Only a successful removal refreshes it.
        if (!RS_Dev || !removeVersionFromFollowUp(*RS_Dev, soc, num, nseq)) {
            ui::MsgBox(TRAD(QStringLiteral("Erreur interne, devis introuvable")), ui::vbOKOnly);
            return;
        }
        abandoned_.clear();
        DBD_REL->Refresh();
    });
}

void FREL::CMD_REFRESH_Click()
{
    startup::trapped(
        [&] {
            // The rows go first, so if Refresh fails the user sees an empty list and not outdated
            // rows.
            DBG_Liste->setMaxRows(0);
            abandoned_.clear();
            DBD_REL->Refresh();
        },
        [](const startup::ErrorInfo& e) { ui::MsgBox(QStringLiteral("Cmd_Refresh : ") + e.description, ui::vbOKOnly); });
}

void FREL::Cmd_Imprimer_Click()
{
    // A reference to the grid's own settings: the values are stored in the grid and must be set
    // before PrintSheet runs.
    auto& p = DBG_Liste->printSettings();
    p.border = true;
    p.colHeaders = true;
    p.gridLines = true;
    p.rowHeaders = false;
    p.color = false;
    p.shadows = false;
    p.orientation = 2;
    p.type = 0;
    step(QStringLiteral("Impression"), [&] { DBG_Liste->PrintSheet(); });
}

void FREL::Cmd_ToolBar_Click(int index)
{
    // The index is the button's position in the constructor's loop, so the order of the captions
    // there decides which action number each button sends.
    qint16 action = qint16(index);
    step(QStringLiteral("Outils"), [&] { services::Outils_Grille(action, DBG_Liste, DBD_REL); });
}

}  // namespace customers
