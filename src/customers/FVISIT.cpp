// The visits follow-up window. The grid is filled from the data source's recordset and each row
// the user changed is written when the user leaves it, so that a new visit is written only once it
// has a customer, and the list tools still work on the data source's statement.
#include "customers/FVISIT.h"

#include "app/APPLIDEV.h"
#include "customers/FCLIDEV_parts.h"
#include "customers/customers.h"
#include "customers/followup.h"
#include "data/names.h"
#include "platform/sys/dates.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/calibration.h"
#include "services/grids/F_CALENDAR.h"
#include "services/grids/Outils_Grille.h"
#include "services/grids/data_routines.h"
#include "services/values.h"
#include "startup/macros.h"
#include "startup/trap.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace customers {

using fclidev::place;
using fclidev::typedVisitDate;
using fclidev::visitsDatabase;
using services::textOrEmpty;

namespace {

// The layout is given in twips, 1440 to the inch, so the window is 12000 / 1440 = 8.33 inches wide
// and 8400 / 1440 = 5.83 high. The positions below are computed from these two numbers, so
// changing one moves the bars with it.
constexpr int WidthTwips = 12000;
constexpr int HeightTwips = 8400;

// A null date becomes empty text, which colourOf takes as "not done" or "not planned". The
// day/month/year form is also the one used for the reminder date.
QString dateText(const QVariant& v) { return v.isNull() ? QString() : v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")); }

// The realisation date wins over the planned one: any text in it gives blue. Otherwise a planned
// date of today or earlier gives red, and a later, blank or unreadable one gives black. A visit
// planned for yesterday is red until a realisation date is entered, then turns blue.
QColor colourOf(const QString& planned, const QString& done)
{
    if (!done.trimmed().isEmpty())
        return QColor(0, 0, 255);
    const std::optional<QDate> p = sys::readDate(planned);
    if (p && *p <= QDate::currentDate())
        return QColor(255, 0, 0);
    return QColor(0, 0, 0);
}

}  // namespace

// Builds the controls and connects them, but no data source has a database yet: that comes in
// Form_Load. The handlers connected here must therefore cope with an empty grid and a missing
// recordset.
FVISIT::FVISIT(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FVISIT"));
    setWindowTitle(QStringLiteral("KORVANEX: Suivi des visites"));
    // The window object outlives its closing, so whoever created it keeps ownership and the
    // members stay readable after closeEvent.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(ui::twipsToPixels(WidthTwips), ui::twipsToPixels(HeightTwips));

    DBD_TVIS = new ui::DataSource(this, QStringLiteral("DBD_TVIS"));
    DBD_TVIS->setRecordSource(visitsInitialStatement());
    DBD_TCLI = new ui::DataSource(this, QStringLiteral("DBD_TCLI"));
    DBD_TCLI->setRecordSource(QStringLiteral("select TCLI_Code, TCLI_RS, TCLI_CODP, TCLI_CATEG, TCLI_USER1, TCLI_USER2 from TCLI "
                                             "order by TCLI_Code"));
    DBD_TCLI->setReadOnly(true);

    // The grid ends at 60 + 8400 - 1580 = 6880 twips, above the option row that starts at 7000 and
    // the button bar at 7640.
    DBG_VISIT = place(new ui::BoundGrid(this, QStringLiteral("DBG_VISIT")), 60, 60, WidthTwips - 120, HeightTwips - 1580);
    DBG_VISIT->setToolTip(QStringLiteral("Suivi des visites"));
    struct Col { const char* header; const char* field; double width; int type; };
    // The order of this table gives the grid's column numbers, counted from 1, and must agree with
    // the Col... constants used by the other methods. A width of 0 marks a hidden column, and a
    // null field one that no database field fills.
    const Col cols[13] = {
        {"NumAuto", data::TVIS::NumLig, 0, ui::CellTypeEdit},       {"Client", data::TVIS::CodCli, 10.75, ui::CellTypeEdit},
        {"Cod P.", data::TCLI::CODP, 6.12, ui::CellTypeEdit},        {"Categ.", data::TCLI::Categ, 4.75, ui::CellTypeEdit},
        {"", data::TCLI::USER1, 0, ui::CellTypeEdit},               {"", data::TCLI::USER2, 0, ui::CellTypeEdit},
        {"Date prévue", data::TVIS::DatePrev, 9.5, ui::CellTypeDate}, {"Motif", data::TVIS::Resume, 30.25, ui::CellTypeEdit},
        {"Date de réalisation", data::TVIS::DateRea, 11.5, ui::CellTypeDate}, {"Qui ?", data::TVIS::Cal, 4.87, ui::CellTypeEdit},
        {"Contact(s)", data::TVIS::Contact, 14.12, ui::CellTypeEdit}, {"Détail", nullptr, 4.25, ui::CellTypeEdit},
        {"", data::TCLI::CODE, 0, ui::CellTypeEdit},
    };
    DBG_VISIT->setMaxCols(13);
    for (int c = 1; c <= 13; ++c) {
        const Col& col = cols[c - 1];
        DBG_VISIT->setDataField(c, col.field ? QString::fromLatin1(col.field) : QString());
        DBG_VISIT->setColHeaderText(c, QString::fromUtf8(col.header));
        DBG_VISIT->setCellTypeOf(c, col.type);
        if (col.width > 0)
            DBG_VISIT->setColWidth(c, col.width);
        else
            DBG_VISIT->setColHidden(c, true);
    }
    // The first four hold values copied from the customer record by fillGrid or Affiche_InfosCli,
    // and writeRow does not save them. The last is a button of sorts: a click on it opens the
    // detail box.
    for (int c : {ColCodP, ColCateg, ColUser1, ColUser2, ColDetail})
        DBG_VISIT->setColLocked(c, true);
    DBG_VISIT->setProtect(true);
    // A visit is chosen for its sheet by its row header, by the mouse dragged over its cells or
    // by Shift with the arrows: the grid keeps blocks of cells.
    DBG_VISIT->setSelectionMode(QAbstractItemView::ContiguousSelection);
    DBG_VISIT->setMaxRows(0);
    DBG_VISIT->installEventFilter(this);

    CTX_DETAIL = place(new QPlainTextEdit(this), 3000, 1200, 6000, 3000);
    CTX_DETAIL->setObjectName(QStringLiteral("CTX_DETAIL"));
    CTX_DETAIL->setVisible(false);
    // The filter saves and hides the box on Escape or when it loses the focus, see eventFilter.
    CTX_DETAIL->installEventFilter(this);

    FRM_CLI = place(ui::frame(this, "FRM_CLI", QStringLiteral("Liste des clients")), 600, 600, 10800, 5200);
    DBG_CLI = place(new ui::BoundGrid(FRM_CLI, QStringLiteral("DBG_CLI")), 60, 260, 10680, 4300);
    const std::pair<const char*, double> cliCols[6] = {{data::TCLI::CODE, 14.37}, {data::TCLI::RS, 36.35}, {data::TCLI::CODP, 8.5},
                                                       {data::TCLI::Categ, 8},  {data::TCLI::USER1, 13.12}, {data::TCLI::USER2, 15.5}};
    DBG_CLI->setMaxCols(6);
    for (int c = 1; c <= 6; ++c) {
        DBG_CLI->setDataField(c, QString::fromLatin1(cliCols[c - 1].first));
        DBG_CLI->setColHeaderText(c, QString::fromLatin1(cliCols[c - 1].first));
        DBG_CLI->setColWidth(c, cliCols[c - 1].second);
        DBG_CLI->setColLocked(c, true);
    }
    DBG_CLI->setProtect(true);
    // Unlike the visits grid, this one is bound to its data source, so the chosen line is the
    // current record of DBD_TCLI. RechCli places that record and pickCustomer reads it.
    DBG_CLI->setDataSource(DBD_TCLI);
    Cmd_FermerCli = place(ui::commandButton(FRM_CLI, "Cmd_FermerCli", QStringLiteral("&Fermer"), QStringLiteral("Fermer la fenêtre")),
                          10800 - 1300, 4640, 1200, 380);
    FRM_CLI->setVisible(false);

    const int barTop = HeightTwips - 1400;
    CHK_RELANCES = place(new QCheckBox(QStringLiteral("&Limiter la liste aux relances"), this), 120, barTop, 3200, 300);
    CHK_RELANCES->setObjectName(QStringLiteral("CHK_RELANCES"));
    CTL_DATEREL = place(ui::label(this, "CTL_DATEREL", QStringLiteral("Date")), 3400, barTop + 30, 500, 255);
    CTX_DATEREL = place(ui::textBox(this, "CTX_DATEREL"), 3950, barTop, 1200, 300);
    CTX_DATEREL->setToolTip(QStringLiteral("En retard par rapport à"));
    CTX_DATEREL->installEventFilter(this);
    // The date and its label appear when the reminders box is ticked, see CHK_RELANCES_Click.
    CTL_DATEREL->setVisible(false);
    CTX_DATEREL->setVisible(false);
    Label1 = place(ui::label(this, "Label1",
                             QStringLiteral("Pour imprimer une seule fiche de visite, la sélectionner préalablement (sinon toutes "
                                            "les fiches visibles à l'écran seront imprimées)")),
                   5300, barTop - 60, 6600, 520);
    Label1->setWordWrap(true);

    auto* bar = place(ui::frame(this, "Frm_Boutons_Barre", QString()), 0, HeightTwips - 760, WidthTwips, 760);
    const char* const toolCaptions[5] = {"Sél.", "Rech.", "Tri", "Impr.", "Excel"};
    const char* const toolTips[5] = {"Sélection de lignes", "Recherche", "Classement", "Impression de la liste",
                                     "Exportation vers Excel"};
    for (int i = 0; i < 5; ++i) {
        // The name is kept in a local variable because constData points into it: taken from a
        // temporary, the pointer would be dead by the time the button is made.
        const QByteArray n = QStringLiteral("Cmd_ToolBar(%1)").arg(i).toLatin1();
        Cmd_ToolBar[i] = place(ui::commandButton(bar, n.constData(), QString::fromUtf8(toolCaptions[i]), QString::fromUtf8(toolTips[i])),
                               120 + 800 * i, 180, 760, 380);
        // The index is captured by value, since the loop variable no longer exists when the button
        // is clicked. It is also the tool number given to Outils_Grille, so the captions must stay
        // in the order of the tools.
        connect(Cmd_ToolBar[i], &QPushButton::clicked, this, [this, i] { Cmd_ToolBar_Click(i); });
    }
    const char* const captions[3] = {"&Aperçu", "&Impr", "I&mpr/chx"};
    const char* const tips[3] = {"Aperçu", "Impression par défaut", "Impression avec choix"};
    for (int i = 0; i < 3; ++i) {
        const QByteArray n = QStringLiteral("Cmd_Imprimer(%1)").arg(i).toLatin1();
        Cmd_Imprimer[i] = place(ui::commandButton(bar, n.constData(), QString::fromUtf8(captions[i]), QString::fromUtf8(tips[i])),
                                4300 + 1150 * i, 180, 1100, 380);
        // The index becomes the output mode of the report: 0 for the preview, 1 for the default
        // print, 2 for the print with choice.
        connect(Cmd_Imprimer[i], &QPushButton::clicked, this, [this, i] { Cmd_Imprimer_Click(i); });
    }
    CMD_CLIENT = place(ui::commandButton(bar, "CMD_CLIENT", QStringLiteral("Client"), QStringLiteral("Consultation de la fiche clients")),
                       7900, 180, 1000, 380);
    place(startup::addMacroBar(bar), 9100, 170, 615, 400);
    Cmd_Quitter = place(ui::commandButton(bar, "Cmd_Quitter", QStringLiteral("&Quit"), QString()), WidthTwips - 1300, 180, 1100, 380);

    connect(Cmd_Quitter, &QPushButton::clicked, this, &QWidget::close);
    connect(CHK_RELANCES, &QCheckBox::clicked, this, &FVISIT::CHK_RELANCES_Click);
    connect(Cmd_FermerCli, &QPushButton::clicked, this, &FVISIT::closeCustomers);
    connect(DBG_VISIT, &ui::BoundGrid::Change, this, &FVISIT::DBG_VISIT_Change);
    connect(DBG_VISIT, &ui::BoundGrid::Click, this, &FVISIT::DBG_VISIT_Click);
    connect(DBG_VISIT, &ui::BoundGrid::KeyDown, this, [this](int* key, int) { DBG_VISIT_KeyDown(key); });
    // Setting the key to 0 cancels it, so nothing can be typed in the customer's own columns. The
    // test is a range, which relies on the columns from ColCodP to ColUser2 being next to each
    // other.
    connect(DBG_VISIT, &ui::BoundGrid::KeyPress, this, [this](int* key) {
        const int col = DBG_VISIT->ActiveCol();
        if (col >= ColCodP && col <= ColUser2)
            *key = 0;
    });
    // DBG_VISIT_KeyDown only raises the flag on F4 in a date column. The calendar opens here, when
    // the key is released.
    connect(DBG_VISIT, &ui::BoundGrid::KeyUp, this, [](int, int) {
        if (services::calendrier().Fl_Calendrier)
            services::Affiche_Calendrier();
    });
    // An empty list gets one blank row as soon as the grid is entered, otherwise there would be no
    // cell in which to type the first visit.
    connect(DBG_VISIT, &ui::BoundGrid::GotFocus, this, [this] {
        if (DBG_VISIT->MaxRows() == 0)
            addEmptyRow();
    });
    // A move along the same row writes nothing: a row is saved as a whole when the active cell
    // goes to another row. Moves made while the grid is being filled are ignored.
    connect(DBG_VISIT, &ui::BoundGrid::LeaveCell, this, [this](int, int row, int, int newRow, bool*) {
        if (filling_ || newRow == row)
            return;
        if (changed_.contains(row))
            writeRow(row);
        // A new row left without a customer is dropped.
        if (row == DBG_VISIT->MaxRows() && newRow != row && !FRM_CLI->isVisible() && visitNumber(row) == 0
            && cell(ColCodCli, row).trimmed().isEmpty())
            QMetaObject::invokeMethod(this, [this, row] { removeRow(row); }, Qt::QueuedConnection);
    });
    connect(DBG_CLI, &ui::BoundGrid::KeyDown, this, [this](int* key, int) {
        if (*key == 13) {
            *key = 0;
            pickCustomer();
        } else if (*key == 27) {
            *key = 0;
            closeCustomers();
        }
    });
    // A double click does the same as Enter in the customer list.
    connect(DBG_CLI, &ui::BoundGrid::DblClick, this, [this](int, int) { pickCustomer(); });
    // The list tools rewrite and re-read the data source: the grid shows its rows again, and a
    // search moves the grid to the visit found.
    connect(DBD_TVIS, &ui::DataSource::recordsetReplaced, this, [this] {
        if (!filling_)
            fillGrid();
    });
    // AbsolutePosition counts from 0 and grid rows from 1, so the record at position 4 is on row
    // 5. This holds because fillGrid lays the rows out in recordset order and new rows are added
    // after them.
    connect(DBD_TVIS, &ui::DataSource::Reposition, this, [this] {
        auto rs = DBD_TVIS->Recordset();
        if (filling_ || !rs || rs->Eof() || rs->Bof())
            return;
        // A position beyond the rows shown is ignored, and the column is kept at 1 or more so that
        // a valid cell is activated.
        const int row = rs->AbsolutePosition() + 1;
        if (row >= 1 && row <= DBG_VISIT->MaxRows())
            DBG_VISIT->SetActiveCell(std::max(1, DBG_VISIT->ActiveCol()), row);
    });
}

FVISIT::~FVISIT() = default;

// ---- Load, activation, closing --------------------------------------------------------------

void FVISIT::Form_Load()
{
    const auto& a = app::applidev();
    ui::load(this);
    // The next activation is treated as the first one, which puts the cursor in the first customer
    // cell.
    firstActivation_ = true;
    services::Calibre_Ecran(this, -1);
    services::Init_Data(this, sys::toLocalPath(a.Rep_Com + a.Mdb_Com));
    // Without the commercial database the window opens empty.
    if (const db::DatabasePtr base = visitsDatabase()) {
        startup::trapped(
            [&] {
                // The visits grid is not filled here directly: the refresh of DBD_TVIS replaces
                // its recordset, and that signal calls fillGrid.
                DBD_TCLI->setDatabase(base);
                DBD_TCLI->Refresh();
                DBD_TVIS->setDatabase(base);
                DBD_TVIS->Refresh();
            },
            [](const startup::ErrorInfo& e) { ui::MsgBox(QStringLiteral("Form_Load : ") + e.description); });
    }
    setWindowTitle(windowTitle() + QString(17, QLatin1Char(' ')) + a.Lib_Donnees);
}

// The cursor is placed on the first activation after a load only. Coming back from another window
// leaves the user on the cell where he was.
void FVISIT::Form_Activate()
{
    if (firstActivation_) {
        firstActivation_ = false;
        // The focus is given before the rows are counted, because entering an empty grid adds a
        // blank row, which can then receive the cursor.
        DBG_VISIT->setFocus();
        if (DBG_VISIT->MaxRows() > 0)
            DBG_VISIT->SetActiveCell(ColCodCli, 1);
    }
    CMD_CLIENT->setVisible(false);
}

// Qt sends ActivationChange both when the window gains and when it loses activation, hence the
// isActiveWindow test. activating_ stops Form_Activate from being entered again through the focus
// changes it makes itself, and isLoaded leaves out activations outside the loaded state.
void FVISIT::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !activating_ && ui::isLoaded(this)) {
        activating_ = true;
        Form_Activate();
        activating_ = false;
    }
}

// The work is done once: unloaded_ is set before ui::unload, so a further close event is simply
// accepted.
void FVISIT::closeEvent(QCloseEvent* event)
{
    if (!unloaded_) {
        // Leaving the window writes the visit being typed, as leaving its row does.
        hideDetail();
        writePendingRows();
        unloaded_ = true;
        ui::unload(this);
    }
    event->accept();
}

// ---- The list -------------------------------------------------------------------------------

QString FVISIT::cell(int col, int row)
{
    // Reading a cell moves the grid's current Col and Row. A caller that needs its own position
    // must set it after its last call to cell, as colourRow does.
    DBG_VISIT->setCol(col);
    DBG_VISIT->setRow(row);
    return DBG_VISIT->Text();
}

// Moves the grid's current cell like cell does, and does not mark the row as changed. fillGrid,
// addEmptyRow and writeRow hold filling_ around it so that their own values are not taken for
// typing.
void FVISIT::setCell(int col, int row, const QString& text)
{
    DBG_VISIT->setCol(col);
    DBG_VISIT->setRow(row);
    DBG_VISIT->setText(text);
}

// numbers_ runs parallel to the grid rows, from 0 where they start at 1: row 3 is numbers_[2]. The
// result 0 means "not in the database", either a new row or a row outside the list, so callers
// need no range check of their own.
int FVISIT::visitNumber(int row) const { return row >= 1 && row <= numbers_.size() ? numbers_[row - 1] : 0; }

// The two dates are read first because cell moves the grid's position. Column -1 then makes the
// colour apply to the whole row.
void FVISIT::colourRow(int row)
{
    const QColor colour = colourOf(cell(ColDatePrev, row), cell(ColDateRea, row));
    DBG_VISIT->setRow(row);
    DBG_VISIT->setCol(-1);
    DBG_VISIT->setForeColor(colour);
}

// Rebuilds the rows, numbers_ and changed_ together from the current recordset. Typing not yet
// written is forgotten, which is why rebuildList, deleteSelected and Cmd_ToolBar_Click call
// writePendingRows before anything is re-read.
void FVISIT::fillGrid()
{
    filling_ = true;
    const bool redraw = DBG_VISIT->Redraw();
    DBG_VISIT->setRedraw(false);
    DBG_VISIT->setMaxRows(0);
    numbers_.clear();
    changed_.clear();
    auto rs = DBD_TVIS->Recordset();
    // Bof and Eof true together mean an empty recordset, on which MoveFirst must not be called.
    if (rs && !(rs->Bof() && rs->Eof())) {
        // The loop below walks the data source's own recordset, so its current record is noted
        // here and restored at the end. Nothing is noted when it stands on no record.
        const db::Bookmark at = rs->Eof() || rs->Bof() ? db::Bookmark() : rs->getBookmark();
        rs->MoveFirst();
        for (int row = 1; !rs->Eof(); ++row, rs->MoveNext()) {
            DBG_VISIT->setMaxRows(row);
            // One number is appended for each row created, which keeps numbers_ in step with the
            // grid.
            numbers_.append(rs->value(QString(data::TVIS::NumLig)).toInt());
            const std::pair<int, const char*> texts[] = {
                {ColNumLig, data::TVIS::NumLig}, {ColCodCli, data::TVIS::CodCli}, {ColCodP, data::TCLI::CODP},
                {ColCateg, data::TCLI::Categ},   {ColUser1, data::TCLI::USER1},   {ColUser2, data::TCLI::USER2},
                {ColResume, data::TVIS::Resume}, {ColCal, data::TVIS::Cal},       {ColContact, data::TVIS::Contact},
                {ColCode, data::TCLI::CODE}};
            for (const auto& [col, field] : texts)
                setCell(col, row, textOrEmpty(rs->value(QLatin1String(field))));
            setCell(ColDatePrev, row, dateText(rs->value(QString(data::TVIS::DatePrev))));
            setCell(ColDateRea, row, dateText(rs->value(QString(data::TVIS::DateRea))));
            setCell(ColDetail, row, QStringLiteral("..."));
            colourRow(row);
        }
        // Restored while filling_ is still true, so that a Reposition raised by it does not move
        // the active cell.
        if (!at.isEmpty())
            rs->setBookmark(at);
    }
    DBG_VISIT->setRedraw(redraw);
    filling_ = false;
}

// The new row has number 0 and is not put in changed_, so it is not written unless the user types
// in it. With 5 rows shown, it becomes row 6 and numbers_[5] is 0.
void FVISIT::addEmptyRow()
{
    const int row = DBG_VISIT->MaxRows() + 1;
    filling_ = true;
    DBG_VISIT->setMaxRows(row);
    numbers_.resize(row);
    numbers_[row - 1] = 0;
    setCell(ColDetail, row, QStringLiteral("..."));
    filling_ = false;
}

// Called through the event queue, after the grid has finished leaving the row, so the conditions
// are tested again: meanwhile the row may have been given a customer or a number. Only the last
// row is taken off the grid, which keeps the later numbers from shifting.
void FVISIT::removeRow(int row)
{
    if (row < 1 || row > DBG_VISIT->MaxRows() || visitNumber(row) != 0 || !cell(ColCodCli, row).trimmed().isEmpty())
        return;
    changed_.remove(row);
    if (row == DBG_VISIT->MaxRows()) {
        filling_ = true;
        DBG_VISIT->setMaxRows(row - 1);
        numbers_.resize(row - 1);
        filling_ = false;
    }
}

// Adds or updates the visit of one row, depending on whether it has a number. True also covers the
// cases with nothing to write: no database, an unchanged row, or a new row still without customer.
// An error shows its message and leaves the row in changed_, so the next write tries again.
bool FVISIT::writeRow(int row)
{
    const db::DatabasePtr base = visitsDatabase();
    if (!base || !changed_.contains(row))
        return true;
    const QString code = cell(ColCodCli, row);
    if (visitNumber(row) == 0 && code.trimmed().isEmpty())
        return true;   // a row without customer is no visit: it is dropped when left
    return startup::trapped(
        [&] {
            Visit v;
            v.codCli = code;
            v.datePrev = typedVisitDate(cell(ColDatePrev, row), data::TVIS::DatePrev);
            v.resume = cell(ColResume, row);
            v.dateRea = typedVisitDate(cell(ColDateRea, row), data::TVIS::DateRea);
            v.cal = cell(ColCal, row);
            v.contact = cell(ColContact, row);
            if (visitNumber(row) == 0) {
                const int number = addVisit(*base, v);
                // Stored at once, so the next write of this row updates the visit instead of
                // adding a second one.
                numbers_[row - 1] = number;
                filling_ = true;
                setCell(ColNumLig, row, QString::number(number));
                filling_ = false;
            } else {
                updateVisit(*base, visitNumber(row), v);
            }
            // Reached after the database call has succeeded. The colour is worked out again
            // because either date may have changed.
            changed_.remove(row);
            colourRow(row);
        },
        [](const startup::ErrorInfo& e) { ui::MsgBox(QStringLiteral("Enregistrement de la visite : ") + e.description); });
}

// values() gives a copy, needed because writeRow removes rows from changed_ during the loop.
// writeRow stands before "&& ok" so that the remaining rows are still tried after one has failed.
bool FVISIT::writePendingRows()
{
    bool ok = true;
    for (int row : changed_.values())
        ok = writeRow(row) && ok;
    return ok;
}

// Marks the row for writing whatever the column, then looks the customer up when its code was the
// cell edited. A code found completes the row; any other opens the customer list near it.
void FVISIT::DBG_VISIT_Change(int col, int row)
{
    if (filling_)
        return;
    changed_.insert(row);
    DBG_VISIT->setChangeMade(true);
    if (col != ColCodCli)
        return;
    const QString code = cell(ColCodCli, row);
    if (code.trimmed().isEmpty())
        return;
    startup::trapped(
        [&] {
            auto rs = DBD_TCLI->Recordset();
            if (!rs || rs->RecordCount() == 0)
                return;
            // Searches for the first code equal to or after the one typed. With DUBOIS and DUPONT
            // in the list, typing DUP stops on DUPONT; the comparison below then fails and the
            // list opens on that customer.
            DBD_TCLI->FindFirst(QString(data::TCLI::CODE) + QStringLiteral(" >= ") + db::quoteText(code));
            db::DBEngine::Idle(db::dbFreeLocks);
            // Case is ignored here, so dupont is accepted for DUPONT.
            if (!rs->NoMatch() && textOrEmpty(rs->value(QString(data::TCLI::CODE))).compare(code, Qt::CaseInsensitive) == 0)
                Affiche_InfosCli();
            else
                RechCli(1, code);
        },
        [](const startup::ErrorInfo& e) { ui::MsgBox(QStringLiteral("(Rech. Cli): ") + e.description, ui::vbOKOnly | ui::vbCritical); });
}

// Places the customer list on the code, or on the nearest one after it, and decides whether to
// show it. Mode 1 shows it in all cases; mode 0 shows it when the record reached does not bear
// exactly this code.
void FVISIT::RechCli(int mode, const QString& code)
{
    startup::trapped(
        [&] {
            auto rs = DBD_TCLI->Recordset();
            if (!rs || rs->RecordCount() == 0)
                return;
            // A list already on the right customer is not searched again.
            const bool onCode = !rs->Eof() && !rs->Bof() && textOrEmpty(rs->value(QString(data::TCLI::CODE))) == code;
            if (!onCode) {
                DBD_TCLI->FindFirst(QString(data::TCLI::CODE) + QStringLiteral(" >= ") + db::quoteText(code));
                db::DBEngine::Idle(db::dbFreeLocks);
                // No code at or after the one asked for: the list stands on its last customer
                // rather than on no record.
                if (rs->NoMatch())
                    DBD_TCLI->MoveLast();
            }
            if (mode == 1 || textOrEmpty(rs->value(QString(data::TCLI::CODE))) != code) {
                FRM_CLI->raise();
                FRM_CLI->setVisible(true);
                DBG_CLI->setFocus();
            } else {
                FRM_CLI->lower();
            }
        },
        [](const startup::ErrorInfo& e) { ui::MsgBox(QStringLiteral("(Rech. Cli): ") + e.description, ui::vbOKOnly | ui::vbCritical); });
}

// Copies the current customer of DBD_TCLI into the active row, so the caller must have placed that
// record first. It does not touch the code itself, then moves the cursor on to the planned date,
// the next thing to enter.
void FVISIT::Affiche_InfosCli()
{
    auto rs = DBD_TCLI->Recordset();
    const int row = DBG_VISIT->ActiveRow();
    if (!rs || rs->Eof() || rs->Bof() || row < 1)
        return;
    const std::pair<int, const char*> fields[] = {
        {ColCodP, data::TCLI::CODP}, {ColCateg, data::TCLI::Categ}, {ColUser1, data::TCLI::USER1}, {ColUser2, data::TCLI::USER2}};
    for (const auto& [col, field] : fields)
        setCell(col, row, textOrEmpty(rs->value(QLatin1String(field))));
    // Marked here as well, so that the row is written when left even if the code was picked from
    // the list and not typed.
    changed_.insert(row);
    DBG_VISIT->setChangeMade(true);
    DBG_VISIT->setFocus();
    DBG_VISIT->SetActiveCell(ColDatePrev, row);
}

// The code is put in before Affiche_InfosCli, which fills in the other customer columns and takes
// the focus back to the grid. Without a current customer or an active row, nothing happens and the
// list stays open.
void FVISIT::pickCustomer()
{
    auto rs = DBD_TCLI->Recordset();
    const int row = DBG_VISIT->ActiveRow();
    if (!rs || rs->Eof() || rs->Bof() || row < 1)
        return;
    setCell(ColCodCli, row, textOrEmpty(rs->value(QString(data::TCLI::CODE))));
    FRM_CLI->setVisible(false);
    Affiche_InfosCli();
}

// Leaves the list without choosing: the row is not changed and the cursor returns to its customer
// cell.
void FVISIT::closeCustomers()
{
    FRM_CLI->setVisible(false);
    DBG_VISIT->setFocus();
    if (DBG_VISIT->ActiveRow() >= 1)
        DBG_VISIT->SetActiveCell(ColCodCli, DBG_VISIT->ActiveRow());
}

// An open detail is saved before anything else, since showDetail would replace its text and row.
// Column 0 is the row header and a row below 1 the column headers.
void FVISIT::DBG_VISIT_Click(int col, int row)
{
    hideDetail();
    if (row < 1)
        return;
    if (col == ColDetail) {
        showDetail(row);
        return;
    }
    if (col == 0) {
        // A row header selects the whole row.
        DBG_VISIT->setEditModePermanent(false);
        // The block runs from column 1 to the last one on a single row, which is the form of
        // selection that the Delete key and the single sheet print look for.
        DBG_VISIT->setCol(1);
        DBG_VISIT->setRow(row);
        DBG_VISIT->setCol2(DBG_VISIT->MaxCols());
        DBG_VISIT->setRow2(row);
        DBG_VISIT->setAction(2);
        return;
    }
    // A click in an ordinary cell ends an earlier block, so that a later print or deletion does
    // not apply to rows the user has left.
    if (DBG_VISIT->IsBlockSelected())
        clearBlock();
    DBG_VISIT->setEditModePermanent(true);
    services::Marque_Colonne(DBG_VISIT);
}

void FVISIT::clearBlock()
{
    DBG_VISIT->setAction(14);
    DBG_VISIT->setSelectionMode(QAbstractItemView::ContiguousSelection);
}

// The block's limits are read first, because clearing it and re-reading the list lose them. Rows
// not yet in the database have no number and are skipped; they disappear with the refresh.
void FVISIT::deleteSelected()
{
    const db::DatabasePtr base = visitsDatabase();
    const int row = DBG_VISIT->SelBlockRow();
    const int last = std::max(row, DBG_VISIT->SelBlockRow2());
    startup::trapped(
        [&] {
            // Done before the loop so that other rows keep their typing through the refresh, and
            // so that a new row within the block has its number when its turn comes.
            writePendingRows();
            for (int r = row; r <= last; ++r)
                if (base && visitNumber(r) != 0)
                    deleteVisit(*base, visitNumber(r));
            clearBlock();
            DBD_TVIS->Refresh();
            const int rows = DBG_VISIT->MaxRows();
            // The cursor stays at the same height where possible. Deleting rows 9 and 10 of 10
            // leaves 8 rows, and min(9, 8) puts it on row 8; deleting 4 to 6 leaves 7, and it
            // stays on row 4.
            if (rows > 0)
                DBG_VISIT->SetActiveCell(ColCodCli, std::min(row, rows));
        },
        [](const startup::ErrorInfo& e) { ui::MsgBox(QStringLiteral("Suppression de la visite : ") + e.description); });
}

// The codes are those of Windows: 13 is Enter, 46 Delete and 115 F4. Setting the code to 0 tells
// the grid that the key has been dealt with; the keys left alone keep their usual effect.
void FVISIT::DBG_VISIT_KeyDown(int* keyCode)
{
    const int col = DBG_VISIT->ActiveCol();
    const int row = DBG_VISIT->ActiveRow();
    switch (*keyCode) {
    case 13:
        // Enter in the contact column ends the visit: it is written and the cursor goes to the
        // customer of the next row. From row 7 of 7, row 8 is added first, since the cell to
        // activate must exist.
        if (col == ColContact) {
            *keyCode = 0;
            if (changed_.contains(row))
                writeRow(row);
            if (row == DBG_VISIT->MaxRows())
                addEmptyRow();
            DBG_VISIT->SetActiveCell(ColCodCli, row + 1);
        }
        break;
    case 46:
        // Whole rows selected (by their headers): their visits go. Cells dragged over are the
        // cells' own editing.
        if (DBG_VISIT->SelBlockWholeRows()) {
            *keyCode = 0;
            deleteSelected();
        }
        break;
    case 115:
        if (col == ColDatePrev || col == ColDateRea) {
            *keyCode = 0;
            // The cell leaves edit mode before the calendar is asked for. The calendar itself
            // opens on KeyUp.
            DBG_VISIT->setEditMode(false);
            services::calendrier().Fl_Calendrier = true;
        } else if (col == ColCodCli) {
            *keyCode = 0;
            const QString code = cell(ColCodCli, row);
            // With a code present the list opens even if the code is right, so that another
            // customer can be chosen.
            RechCli(code.isEmpty() ? 0 : 1, code);
        }
        break;
    default:
        break;
    }
}

// ---- Detail ---------------------------------------------------------------------------------

void FVISIT::showDetail(int row)
{
    const db::DatabasePtr base = visitsDatabase();
    if (!base)
        return;
    // The detail is stored under the visit's number, so a row being typed has to be written first.
    // If that fails, its message has been shown and the box stays closed.
    if (changed_.contains(row) && !writeRow(row))
        return;
    if (visitNumber(row) == 0)
        return;   // a row without customer has no visit to detail yet
    startup::trapped(
        [&] {
            // The row is remembered because the active row may be another one by the time
            // hideDetail saves the text. detailShown_ keeps the text as read, to tell whether it
            // was edited.
            detailRow_ = row;
            detailShown_ = visitDetail(*base, visitNumber(row));
            CTX_DETAIL->setPlainText(detailShown_);
            CTX_DETAIL->raise();
            CTX_DETAIL->setVisible(true);
            CTX_DETAIL->setFocus();
        },
        [](const startup::ErrorInfo& e) { ui::MsgBox(QStringLiteral("Détail : ") + e.description); });
}

// Closes the box and writes its text if it differs from the one shown. It returns at once when the
// box is hidden, so clicks, Escape, loss of focus and closing can all call it without checking.
void FVISIT::hideDetail()
{
    if (!CTX_DETAIL->isVisible())
        return;
    CTX_DETAIL->setVisible(false);
    const QString text = CTX_DETAIL->toPlainText();
    const db::DatabasePtr base = visitsDatabase();
    if (!base || text == detailShown_ || visitNumber(detailRow_) == 0)
        return;
    startup::trapped([&] { updateVisitDetail(*base, visitNumber(detailRow_), text); },
                     [](const startup::ErrorInfo& e) { ui::MsgBox(QStringLiteral("Détail : ") + e.description); });
    detailShown_ = text;
}

// ---- Reminder filter ------------------------------------------------------------------------

void FVISIT::rebuildList(bool late)
{
    // The list tools' kept condition and order count only when they were made on this list:
    // another window's condition names fields this list does not have.
    const auto& o = services::outilsGrille();
    // The kept condition and order are used when the list tools last worked on this very grid;
    // otherwise both are passed empty.
    const bool own = o.Grille_SQL.data() == DBG_VISIT;
    std::optional<QDate> lateAt;
    // Read before any row is written or the statement replaced, so lateAt is settled first. Left
    // unset, it asks for the list without the reminder limit.
    if (late)
        lateAt = ui::parseTyped(CTX_DATEREL->text(), db::dbDate, QString()).toDateTime().date();
    // The refresh below rebuilds the grid and empties changed_, so the typing must be in the
    // database by then.
    writePendingRows();
    DBD_TVIS->setRecordSource(visitsStatement(lateAt, own ? o.SQL_Where : QString(), own ? o.SQL_Order : QString()));
    DBG_VISIT->setMaxRows(0);
    DBD_TVIS->Refresh();
}

// Ticking the box does not filter yet: it proposes today's date, selected for overtyping, and the
// list is rebuilt when Enter is pressed in that field. Unticking hides the date and brings back
// the unlimited list at once.
void FVISIT::CHK_RELANCES_Click()
{
    if (CHK_RELANCES->isChecked()) {
        CTX_DATEREL->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        CTL_DATEREL->setVisible(true);
        CTX_DATEREL->setVisible(true);
        CTX_DATEREL->setFocus();
        CTX_DATEREL->selectAll();
        return;
    }
    CTX_DATEREL->clear();
    CTX_DATEREL->setVisible(false);
    CTL_DATEREL->setVisible(false);
    startup::trapped([&] { rebuildList(false); },
                     [](const startup::ErrorInfo& e) {
                         ui::MsgBox(QStringLiteral("Proc. CHK_RELANCES_Click : Erreur ") + QString::number(e.number)
                                    + QLatin1Char(' ') + e.description);
                     });
}

// A blank date leaves the list as it is. Otherwise the date is written back in full, so the user
// sees how his entry was understood, and rebuildList reads it again from the field.
void FVISIT::CTX_DATEREL_Enter()
{
    if (CTX_DATEREL->text().trimmed().isEmpty())
        return;
    startup::trapped(
        [&] {
            const QDate d = ui::parseTyped(CTX_DATEREL->text(), db::dbDate, QString()).toDateTime().date();
            CTX_DATEREL->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
            rebuildList(true);
        },
        [](const startup::ErrorInfo& e) {
            ui::MsgBox(QStringLiteral("Proc. CTX_DATEREL_KeyDown : Erreur ") + QString::number(e.number) + QLatin1Char(' ')
                       + e.description);
        });
}

// Returning true stops the key there: Enter in the reminder date applies the filter, and Escape in
// the detail box saves and closes it. Focus events are acted on but still passed to the base
// class.
bool FVISIT::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (watched == CTX_DATEREL && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            CTX_DATEREL_Enter();
            return true;
        }
        if (watched == CTX_DETAIL && ke->key() == Qt::Key_Escape) {
            hideDetail();
            DBG_VISIT->setFocus();
            return true;
        }
    }
    // Queued because a mouse click gives the focus first and then places the cursor, which would
    // undo a selection made immediately.
    if (event->type() == QEvent::FocusIn && watched == CTX_DATEREL)
        QMetaObject::invokeMethod(CTX_DATEREL, &QLineEdit::selectAll, Qt::QueuedConnection);
    // A popup, such as the box's own context menu, also takes the focus; the detail must stay open
    // for it.
    if (event->type() == QEvent::FocusOut && watched == CTX_DETAIL
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !isAncestorOf(QApplication::activeModalWidget()))
        hideDetail();
    return QWidget::eventFilter(watched, event);
}

// ---- Printing and list tools ----------------------------------------------------------------

void FVISIT::Cmd_Imprimer_Click(int index)
{
    const auto& a = app::applidev();
    // The visit of the first row selected, however it was selected; none: every visit shown.
    const int number = visitNumber(DBG_VISIT->SelBlockRow());
    startup::trapped(
        [&] {
            // What the sheets show is what the list holds: the visit being typed is written first.
            if (!writePendingRows())
                return;
            ReportPrint print;
            print.prefix = QStringLiteral("IMPVISIT");
            print.base1 = sys::toLocalPath(a.Rep_Com + a.Mdb_Com);
            print.mode = index;
            // The report receives the statement behind the list, with the conditions and order it
            // now has.
            print.view = DBD_TVIS->RecordSource();
            if (number > 0)
                print.selection = QStringLiteral("{RImpVis.TVIS_NumLig}= ") + QString::number(number);
            printReport(print);
        },
        [](const startup::ErrorInfo& e) {
            ui::MsgBox(QStringLiteral("Proc. FVISIT/cmd_imprimer_click : ") + e.description + QStringLiteral(" (")
                       + QString::number(e.number) + QLatin1Char(')'));
        });
}

// Pending rows are written first because a tool may re-read the data source, and fillGrid would
// then drop them. The focus returns to the grid afterwards, so the user can go on from the
// keyboard.
void FVISIT::Cmd_ToolBar_Click(int index)
{
    writePendingRows();
    // numbers_ has one entry for each row, so when it is empty there is no list to print.
    if (index == services::OutilImpression && numbers_.isEmpty()) {
        DBG_VISIT->setFocus();
        return;
    }
    qint16 action = qint16(index);
    startup::trapped([&] { services::Outils_Grille(action, DBG_VISIT, DBD_TVIS); },
                     [](const startup::ErrorInfo& e) { ui::MsgBox(QStringLiteral("Outils : ") + e.description); });
    DBG_VISIT->setFocus();
}

}  // namespace customers
