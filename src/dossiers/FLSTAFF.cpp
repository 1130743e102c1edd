/*
 * Shows job costs in a read-only grid, with averages in labels beneath it. openFLSTAFF finds or
 * builds the window, runs Form_Load once on a new one, then calls showAndCompute. That call and
 * later activations caught by changeEvent lead to Form_Activate, which reads the period and type
 * from the dossier window and hands them to computeFor. computeFor runs the calculation and points
 * the grid's data source at its result table. The private flags and the timer are shared by
 * showAndCompute, changeEvent and closeEvent to keep one opening or one message box from starting
 * a second computation.
 */
#include "dossiers/FLSTAFF.h"

#include "data/names.h"
#include "app/APPLIDEV.h"
#include "dossiers/FDEV.h"
#include "dossiers/FDEV_parts.h"
#include "platform/sys/dates.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/formats.h"
#include "services/grids/data_routines.h"
#include "services/values.h"
#include "startup/trap.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace dossiers {

using fdev::place;
using services::TRAD;

namespace {

constexpr int WidthTwips = 10800;
constexpr int HeightTwips = 6600;
const QString Mask = QStringLiteral("# ### ##0.00");

QString fileOf(const QString& folder, const QString& file)
{
    // A sibling database counts as configured when its folder is known.
    return folder.isEmpty() ? QString() : sys::toLocalPath(folder + file);
}

// A day of the period as the dossier window holds it: a text that is no longer a date stops the
// computation with its description.
QDate periodDay(const QString& text)
{
    // The year may be left out of the text; what readDate cannot read becomes an error that
    // computeFor shows in its box.
    const std::optional<QDate> d = sys::readDate(text, {.yearOptional = true});
    if (!d)
        throw db::Error(3075, QStringLiteral("Date incorrecte : ") + text);
    return *d;
}

}  // namespace

FLSTAFF::FLSTAFF(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FLSTAFF"));
    setWindowTitle(QStringLiteral("KORVANEX: Statistique PDR"));
    // An instance built directly survives its close; openFLSTAFF turns deletion on for the one it
    // makes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(ui::twipsToPixels(WidthTwips), ui::twipsToPixels(HeightTwips));

    DBD_AFF = new ui::DataSource(this, QStringLiteral("DBD_AFF"));
    DBD_AFF->setRecordSource(QString(data::TMP_STATAFF::Table));
    DBD_AFF->setReadOnly(true);

    DBG_LstAff = place(new ui::BoundGrid(this, QStringLiteral("DBG_LstAff")), 60, 60, WidthTwips - 120, HeightTwips - 1300);
    struct Col { const char* header; double width; };
    const Col cols[8] = {{"Client", 12.25}, {"DateAff", 10.62}, {"NumAff", 6},     {"PDRMAG", 10.5},
                         {"PDRFOU", 11.37}, {"PDRMDO", 12.12},  {"MtFACT", 11.25}, {"Marge", 11.37}};
    DBG_LstAff->setMaxCols(8);
    for (int c = 1; c <= 8; ++c) {
        // The header text is also the field name in the table, so changing a caption here would
        // unbind its column.
        DBG_LstAff->setDataField(c, QString::fromLatin1(cols[c - 1].header));
        DBG_LstAff->setColHeaderText(c, QString::fromLatin1(cols[c - 1].header));
        DBG_LstAff->setColWidth(c, cols[c - 1].width);
        DBG_LstAff->setColLocked(c, true);
        // Columns 4 to 8 hold the amounts; 1 to 3 identify the job.
        if (c >= 4) {
            DBG_LstAff->setCellTypeOf(c, ui::CellTypeFloat);
            DBG_LstAff->setTypeFloatDecimalPlaces(c, 2);
        }
    }
    DBG_LstAff->setCellTypeOf(2, ui::CellTypeDate);
    DBG_LstAff->setProtect(true);
    DBG_LstAff->setDataSource(DBD_AFF);
    // Escape pressed in the grid closes the window. The key is cleared first, through the pointer
    // the grid passed.
    connect(DBG_LstAff, &ui::BoundGrid::KeyDown, this, [this](int* key, int) {
        if (*key == 27) {
            *key = 0;
            CmdClose_Click();
        }
    });

    // The averages stand under the columns they average.
    const int top = HeightTwips - 1180;
    CTL_Moyenne = place(ui::label(this, "CTL_Moyenne", QStringLiteral("Moyennes")), 60, top, 2000, 255);
    auto average = [this, top](const char* name, int left, int width) {
        auto* l = place(ui::label(this, name, QString()), left, top, width, 255);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // Twips per unit of grid column width. The widths below repeat those of the cols table and
    // must change with them. The first label starts at 60 + 3514 + 300 = 3874, since 28.87 *
    // 121.75 is cut to 3514; the next one starts 1278 further, at 5152.
    const double unit = 121.75;
    int left = 60 + int((12.25 + 10.62 + 6) * unit) + 300;
    CTL_MoyMag = average("CTL_MoyMag", left, int(10.5 * unit));
    left += int(10.5 * unit);
    CTL_MoyFou = average("CTL_MoyFou", left, int(11.37 * unit));
    left += int(11.37 * unit);
    CTL_MoyMdO = average("CTL_MoyMdO", left, int(12.12 * unit));
    left += int(12.12 * unit);
    CTL_MoyFac = average("CTL_MoyFac", left, int(11.25 * unit));
    left += int(11.25 * unit);
    CTL_MoyMarge = average("CTL_MoyMarge", left, int(11.37 * unit));

    auto* buttons = place(ui::frame(this, "frm_boutons_Fermer", QString()), WidthTwips - 1500, HeightTwips - 760, 1400, 640);
    CmdClose = place(ui::commandButton(buttons, "CmdClose", QStringLiteral("&Fermer"), QStringLiteral("Fermer la fenêtre")),
                     100, 140, 1200, 360);
    connect(CmdClose, &QPushButton::clicked, this, &FLSTAFF::CmdClose_Click);
}

FLSTAFF::~FLSTAFF() = default;

void FLSTAFF::Form_Load()
{
    const auto& a = app::applidev();
    ui::load(this);
    ui::centreWindow(this, a.Haut_Menu, a.Haut_Zone);
    // Until the first computation the list shows the quote database's empty table.
    if (a.DB_Devis)
        DBD_AFF->setDatabase(a.DB_Devis);
    // The label is appended to the current title, so a second call on the same window would add it
    // twice.
    setWindowTitle(windowTitle() + QString(20, QLatin1Char(' ')) + a.Lib_Donnees);
}

// Without a dossier window, empty texts are passed on and computeFor deals with them.
void FLSTAFF::Form_Activate()
{
    FDEV* fdev = dossierWindow();
    const QVariant type = fdev ? fdev->DBC_TYP->BoundText() : QVariant();
    computeFor(fdev ? fdev->CTX_DateStats[0]->text() : QString(), fdev ? fdev->CTX_DateStats[1]->text() : QString(),
               services::textOrEmpty(type));
}

void FLSTAFF::computeFor(const QString& firstDay, const QString& lastDay, const QString& type)
{
    const auto& a = app::applidev();
    // Carries the empty result out of the lambda, whose return leaves the lambda but not
    // computeFor. It stays false after an error, so the window then remains open.
    bool none = false;
    ui::setMousePointer(ui::vbHourglass);
    startup::trapped(
        [&] {
            // The dates are read before the databases are checked, so a bad date is the first
            // error reported.
            const QDate first = periodDay(firstDay);
            const QDate last = periodDay(lastDay);
            const JobStatsFiles files{fileOf(a.Rep_Com, a.Mdb_Com), fileOf(a.Rep_Prod, a.Mdb_Prod),
                                      fileOf(a.Rep_Achat, a.Mdb_Achat), fileOf(a.Rep_Stock, a.Mdb_Stock)};
            if (!a.DB_Loc || !a.DB_Devis)
                throw db::Error(3420, QStringLiteral("Base de travail non ouverte"));
            const JobStatsTotals t = computeJobStatistics(*a.DB_Loc, *a.DB_Devis, first, last, type, files);
            if (t.jobs == 0) {
                none = true;
                return;
            }
            // Form_Load may have left the source on the quote database; it must move to the work
            // database before the refresh, because the computed rows are read from there.
            DBD_AFF->setDatabase(a.DB_Loc);
            DBD_AFF->setRecordSource(QStringLiteral("select * from TMP_STATAFF"));
            DBD_AFF->Refresh();
            DBG_LstAff->setFocus();
            CTL_MoyMdO->setText(services::formatNumber(t.average(t.labour), Mask));
            CTL_MoyMag->setText(services::formatNumber(t.average(t.stockIssues), Mask));
            CTL_MoyFou->setText(services::formatNumber(t.average(t.purchases), Mask));
            CTL_MoyFac->setText(services::formatNumber(t.average(t.invoiced), Mask));
            // Nothing invoiced: no margin to average, and none left from an earlier period.
            CTL_MoyMarge->setText(t.hasMargin() ? services::formatNumber(t.averageMargin(), Mask) : QString());
        },
        [&](const startup::ErrorInfo& e) {
            // The pointer is restored before the box opens, otherwise the user would face an
            // hourglass while the box waits.
            ui::setMousePointer(ui::vbDefault);
            ui::MsgBox(QStringLiteral("Form Activate : ") + e.description, ui::vbOKOnly);
        });
    ui::setMousePointer(ui::vbDefault);
    if (none) {
        ui::MsgBox(TRAD(QStringLiteral("Aucune affaire trouvée pour la sélection.")), ui::vbOKOnly);
        CmdClose_Click();
    }
}

void FLSTAFF::CmdClose_Click()
{
    services::Libere_RowSource(this);
    close();
}

// ActivationChange arrives both when the window gains and when it loses activation. Losing it
// records whether one of the window's own boxes took over; gaining it computes, unless a guard
// below says otherwise.
void FLSTAFF::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // It computes once the dossier window's OK has shown it.
    if (event->type() != QEvent::ActivationChange || !ui::isLoaded(this) || unloaded_ || !opened_)
        return;
    if (!isActiveWindow()) {
        // Coming back from a box of its own is no return from another window.
        toOwnBox_ = false;
        // Climbs from the active modal box through its parents; reaching this window means the box
        // belongs to it.
        for (QWidget* w = QApplication::activeModalWidget(); w; w = w->parentWidget())
            if (w == this)
                toOwnBox_ = true;
        return;
    }
    // computing_ stops re-entry while a computation is still running, for instance when it shows a
    // message. The timer covers the second after showAndCompute: an activation 400 ms later is
    // skipped, one 1500 ms later computes. Clearing toOwnBox_ lets the next return from elsewhere
    // compute.
    if (computing_ || toOwnBox_ || (computedAt_.isValid() && computedAt_.elapsed() < 1000)) {
        // The activation that follows an opening or a bringing forward already computed.
        toOwnBox_ = false;
        return;
    }
    computing_ = true;
    Form_Activate();
    computing_ = false;
}

void FLSTAFF::closeEvent(QCloseEvent* event)
{
    if (!unloaded_) {
        // Set before the unload, so that a repeated close event does not unload again and
        // activation changes during it compute nothing.
        unloaded_ = true;
        ui::unload(this);
    }
    event->accept();
}

void FLSTAFF::showAndCompute()
{
    // Both flags must be set before show and activateWindow, which can raise an activation change
    // at once; changeEvent would otherwise compute in addition to the explicit call below.
    computing_ = true;
    opened_ = true;
    show();
    raise();
    activateWindow();
    Form_Activate();
    computing_ = false;
    // Started after the computation, so that a long one does not use up the delay before a late
    // activation event arrives.
    computedAt_.start();
}

FLSTAFF* openFLSTAFF()
{
    // The search relies on the object name set in the constructor.
    auto* w = qobject_cast<FLSTAFF*>(ui::findWindow(QStringLiteral("FLSTAFF")));
    if (!w) {
        w = new FLSTAFF;
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->Form_Load();
    }
    // Shown or brought forward, it computes anew.
    QPointer<FLSTAFF> guard(w);
    // The computation can close the window when no job is found. Deletion on close is deferred by
    // Qt, so the pointer may still be set for a closed window; hence the isLoaded test beside the
    // guard.
    w->showAndCompute();
    return guard && ui::isLoaded(guard) ? guard.data() : nullptr;
}

}  // namespace dossiers
