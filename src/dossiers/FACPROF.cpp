/*
 * Lets the user pick a quote version in a grid and start its pro-forma invoice. Two data sources
 * compute the same quote text name: DBD_ListeDoss fills the grid, and DBD_DEV is searched by the
 * name of the chosen row to find the version's amount. The constructor only builds the controls
 * and queries; Form_Load must follow it to load the data, and Form_Activate then narrows DBD_DEV
 * and marks the rows again at each activation. Closing goes through done, which lets go of Word
 * and the data sources before the window is unloaded.
 */
#include "dossiers/FACPROF.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "platform/db/db.h"
#include "platform/sys/paths.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/formats.h"
#include "services/grids/data_routines.h"
#include "services/workarea.h"
#include "startup/documents.h"
#include "startup/working_windows.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace dossiers {

namespace {

// The quote text name of a version, as the database computes it: five-digit dossier, "_",
// two-digit version, ".", company; a dossier without versions gives "00000_00.".
QString numDevis()
{
    // An SQL expression, not a value. Dossier 42 becomes '0000042', cut to '00042'; version 3
    // becomes '003', cut to '03'. The & operator takes Null as empty text, so a row without a
    // version still gets a name.
    return QStringLiteral("Right('00000' & %1, 5) & '_' & Right('00' & %2, 2) & '.' & %3")
        .arg(QLatin1String(data::TDEV::NUMDOSS), QLatin1String(data::TDEV::NSEQ), QLatin1String(data::TDEV::SOC));
}

// `kind` is the side of the join kept whole: "LEFT" keeps dossiers that have no version, "RIGHT"
// keeps versions that have no dossier. Rows match on number and company together, so the same
// number in two companies stays two dossiers.
QString jointure(const char* kind)
{
    return QStringLiteral("FROM %1 %2 JOIN %3 ON %1.%4 = %3.%5 AND %1.%6 = %3.%7")
        .arg(QLatin1String(data::TDOS::Table), QLatin1String(kind), QLatin1String(data::TDEV::Table),
             QLatin1String(data::TDOS::NUMDOSS), QLatin1String(data::TDEV::NUMDOSS), QLatin1String(data::TDOS::SOC),
             QLatin1String(data::TDEV::SOC));
}

// Columns of the list: field, header, width in characters (0: hidden).
struct Colonne {
    // Empty for a column bound to no field.
    const char* field;
    const char* header;
    double width;
};
// The order matters: grid column c shows entry c - 1. The quote name must stay in column 1, where
// the row hook and the invoice read it, and the date in column 2, which gets the date cell type.
const Colonne Colonnes[] = {
    {"NUMDEVIS", "N° devis", 12},       {data::TDEV::DATE, "Date", 9},        {data::TDEV::SOC, "Soc.", 4.5},
    {data::TDEV::NUMDOSS, "Doss", 5.12}, {data::TDEV::NSEQ, "Vers.", 5.5},    {data::TDOS::CAL, "Cal.", 0},
    // A customer's code shows whole (up to twelve capitals); the operation gives the room.
    {data::TDOS::CLIENT, "Client", 15.5}, {data::TDOS::CM, "CM", 10.87},     {data::TDOS::TYPE, "Type", 0},
    {data::TDOS::RESUME, "Opération", 15.12}, {data::TDOS::NATVEH, "Marque", 9.25}, {data::TDOS::IMMAT, "Immat.", 11.12},
    {data::TDOS::USER1, "Editée", 6.5},       {data::TDOS::USER2, "", 0},               {"", "", 0},
};
// Counted from 1 as the grid does: the entry of TDOS::USER1, whose database value the row hook
// replaces with 0 or 1.
constexpr int ColEditee = 13;

}  // namespace

// The version number drops out, so 00042_03.ABC and 00042_04.ABC share 00042ABC.PRF. The last
// three characters are the company only when its code has exactly three.
QString nomProforma(const QString& nomTexte) { return nomTexte.left(5) + nomTexte.right(3) + QStringLiteral(".PRF"); }

FACPROF::FACPROF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FACPROF"));
    setWindowTitle(QStringLiteral("KORVANEX: Factures PROFORMA"));
    setModal(true);
    resize(ui::twipsToPixels(11700), ui::twipsToPixels(7600));

    DBD_ListeDoss = new ui::DataSource(this, QStringLiteral("DBD_ListeDoss"));
    // The zero padding makes text order follow number order: 00042_10 comes before 00042_03, and
    // both before 00041_99. Dossiers without a version, named "00000_00.", come after the numbered
    // quotes.
    DBD_ListeDoss->setRecordSource(QStringLiteral("SELECT %1.*, %2.*, %3 AS NUMDEVIS %4 ORDER BY %3 DESC")
                                       .arg(QLatin1String(data::TDOS::Table), QLatin1String(data::TDEV::Table), numDevis(),
                                            jointure("LEFT")));
    DBD_ListeDoss->setRecordsetType(db::dbOpenSnapshot);
    DBD_DEV = new ui::DataSource(this, QStringLiteral("DBD_DEV"));
    // The alias NumDevis is what the invoice searches for with FindFirst; the query set in
    // Form_Activate must keep it.
    DBD_DEV->setRecordSource(QStringLiteral("SELECT %1.*, %2 AS NumDevis FROM %1 ORDER BY %3 DESC")
                                 .arg(QLatin1String(data::TDEV::Table), numDevis(), QLatin1String(data::TDEV::NUMDOSS)));
    DBD_DEV->setRecordsetType(db::dbOpenSnapshot);

    DBG_ListeDOSS = new ui::BoundGrid(this, QStringLiteral("DBG_ListeDOSS"));
    DBG_ListeDOSS->setToolTip(QStringLiteral("Liste des dossiers"));
    DBG_ListeDOSS->setMaxCols(15);
    for (int c = 1; c <= 15; ++c) {
        const Colonne& k = Colonnes[c - 1];
        if (*k.field)
            DBG_ListeDOSS->setDataField(c, QString::fromLatin1(k.field));
        DBG_ListeDOSS->setColHeaderText(c, QString::fromUtf8(k.header));
        // The widths in characters of the list's font, a little narrower than the grid's unit.
        DBG_ListeDOSS->setColWidth(c, k.width * 0.86);
        DBG_ListeDOSS->setColLocked(c, true);
    }
    DBG_ListeDOSS->setCellTypeOf(2, ui::CellTypeDate);
    // Whether the dossier's pro-forma document exists: a box ticked or not, as a user reads it.
    DBG_ListeDOSS->setCellTypeOf(ColEditee, ui::CellTypeCheckBox);
    DBG_ListeDOSS->setProtect(true);
    DBG_ListeDOSS->setDataSource(DBD_ListeDoss);
    ui::moveTwips(DBG_ListeDOSS, 120, 120, 11460, 6000);
    // Works from the files on disk rather than from the database, so the marks are only as fresh
    // as the last fill of the row.
    DBG_ListeDOSS->setRowFillHook([](ui::RowFill& f) {
        // The version's quote text and the dossier's pro-forma document, looked for where every
        // document is looked for.
        const QString q = f.value(1).toString();
        const QString textes = app::applidev().Rep_Devis;
        const bool texte = !q.isEmpty() && sys::pathExists(startup::Rech_Doc(textes, q));
        f.setForeColor(-1, texte ? QColor(0, 0, 255) : QColor(0, 0, 0));
        for (int c = 1; c <= 15; ++c)
            f.setBold(c, texte);
        // The name carries no version, so one 00042ABC.PRF ticks the rows of versions 03 and 04
        // alike.
        f.setValue(ColEditee, !q.isEmpty() && sys::pathExists(startup::Rech_Doc(textes, nomProforma(q))) ? 1 : 0);
    });

    CTL_TXTVA = ui::label(this, QStringLiteral("CTL_TXTVA"), QStringLiteral("Taux de TVA"));
    ui::moveTwips(CTL_TXTVA, 120, 6330, 1300, 285);
    CTX_TXTVA = ui::textBox(this, QStringLiteral("CTX_TXTVA"));
    ui::moveTwips(CTX_TXTVA, 1450, 6285, 900, 315);
    CTX_TXTVA->setAlignment(Qt::AlignRight);
    BXK_ImprDev = new QCheckBox(QStringLiteral("Imprimer le texte du devis"), this);
    BXK_ImprDev->setObjectName(QStringLiteral("BXK_ImprDev"));
    ui::moveTwips(BXK_ImprDev, 2700, 6300, 3400, 285);
    Cmd_Editer = ui::commandButton(this, QStringLiteral("Cmd_Editer"), QStringLiteral("E&diter"), QStringLiteral("Créer le document"));
    ui::moveTwips(Cmd_Editer, 8780, 6780, 1300, 450);
    Cmd_Quitter = ui::commandButton(this, QStringLiteral("Cmd_Quitter"), QStringLiteral("&Quit"));
    ui::moveTwips(Cmd_Quitter, 10280, 6780, 1300, 450);

    connect(Cmd_Editer, &QPushButton::clicked, this, &FACPROF::Cmd_Editer_Click);
    connect(Cmd_Quitter, &QPushButton::clicked, this, &FACPROF::Cmd_Quitter_Click);
    // Rows count from 1, so a double click above the first one is ignored. The row number is not
    // passed on: the invoice takes the grid's active row.
    connect(DBG_ListeDOSS, &ui::BoundGrid::DblClick, this, [this](int, int row) {
        if (row > 0)
            Cmd_Editer_Click();
    });
}

FACPROF::~FACPROF() = default;

void FACPROF::Form_Load()
{
    ui::load(this);
    services::centreInWorkArea(this);
    const auto& a = app::applidev();
    // The folder and file name are joined as they are, so Rep_Devis must end with its separator.
    services::Init_Data(this, sys::toLocalPath(a.Rep_Devis + a.Mdb_Devis));
    BXK_ImprDev->setChecked(true);
    // Built on the present title, so a second call on the same window would append the data name
    // again.
    QString caption = windowTitle() + QString(20, QLatin1Char(' ')) + a.Lib_Donnees;
    if (!a.Gl_Cal.isEmpty())
        caption += QStringLiteral(" (") + a.Gl_Cal + QStringLiteral(")");
    setWindowTitle(caption);
    DBD_ListeDoss->Refresh();
    DBD_DEV->Refresh();
}

void FACPROF::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Cleared before the timer is set: if a WindowActivate event comes before the event loop runs
    // the timer, event() sets the flag and the timer does nothing, which avoids a second
    // Form_Activate for the same showing.
    activatedSinceShow_ = false;
    // The platform may tell the activation itself; when it does not, the window is active now.
    QTimer::singleShot(0, this, [this] {
        if (!activatedSinceShow_)
            Form_Activate();
    });
}

bool FACPROF::event(QEvent* e)
{
    // An activation that arrives while the window is still hidden is left to the timer of
    // showEvent.
    if (e->type() == QEvent::WindowActivate && isVisible()) {
        activatedSinceShow_ = true;
        Form_Activate();
    }
    return QDialog::event(e);
}

void FACPROF::Form_Activate()
{
    // The message box below can make this window active again when it closes; closing_ stops that
    // second pass from showing the message once more.
    if (unloading_ || closing_)
        return;
    const auto& a = app::applidev();
    if (!a.Gl_Cal.isEmpty()) {
        // The salesman's versions alone: the version source only, the list keeps every dossier.
        DBD_DEV->setRecordSource(QStringLiteral("SELECT %1.*, %2.*, %3 AS NumDevis %4 WHERE %5 = %6 ORDER BY %7 DESC")
                                     .arg(QLatin1String(data::TDOS::Table), QLatin1String(data::TDEV::Table), numDevis(),
                                          jointure("RIGHT"), QLatin1String(data::TDOS::CAL), db::quoteText(a.Gl_Cal),
                                          QLatin1String(data::TDEV::NUMDOSS)));
        DBD_DEV->Refresh();
        auto rs = DBD_DEV->Recordset();
        if (!rs || rs->Eof()) {
            closing_ = true;
            ui::MsgBox(services::TRAD(QStringLiteral("Aucun devis n'a été trouvé ...")), ui::vbOKOnly);
            // Put off to the event loop, since this method may be running inside event(), which
            // still has to pass the activation to QDialog.
            QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
            return;
        }
    }
    CTX_TXTVA->setText(services::formatNumber(a.Gl_TvaDef, QStringLiteral("##0.00")));
    // The files may have come or gone since the rows were marked.
    DBG_ListeDOSS->refillRows();
}

void FACPROF::Cmd_Quitter_Click() { done(QDialog::Rejected); }

void FACPROF::done(int result)
{
    // Word and the row sources are released once only, even if done is called again while the
    // window is unloading.
    if (!unloading_) {
        // Word stays open with the user's documents.
        if (!Obj_Word.isNothing()) {
            // Word must be handed to the user while Obj_Word still refers to it; the empty object
            // assigned next drops that reference.
            Obj_Word.leaveToUser();
            Obj_Word = word::Application();
        }
        services::Libere_RowSource(this);
    }
    ui::closeAndUnload(this, unloading_, result);
}

void registerFACPROF()
{
    startup::registerWorkingWindow(QStringLiteral("FACPROF"), [] {
        // Each call builds a new window, owned by the main window through its Qt parent, and loads
        // it before handing it over.
        auto* w = new FACPROF(ui::mainWindow());
        w->Form_Load();
        return static_cast<QWidget*>(w);
    });
}

}  // namespace dossiers
