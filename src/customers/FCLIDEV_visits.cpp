// The customer window: the visits planned and made at the customer shown, listed by a filter,
// coloured by their dates, typed in place, with their detail.
//
// The list is filled by the window and each row it changed is written when the user leaves it:
// a visit typed in this panel always belongs to the customer shown.
#include "customers/FCLIDEV.h"
#include "customers/FCLIDEV_parts.h"
#include "data/names.h"

#include "customers/customers.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "services/TRAD.h"
#include "services/grids/F_CALENDAR.h"
#include "services/grids/data_routines.h"
#include "services/values.h"

#include <QButtonGroup>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace customers {

using namespace fclidev;
using services::TRAD;

namespace {

// Columns of the list.
enum VisitColumn : int {
    // Columns count from 1 and must stay in the order of the cols table in buildVisits, where
    // column c is described by entry c - 1: ColDatePrev, 7, is cols[6], "Date prévue".
    ColNumLig = 1,
    ColCodCli = 2,
    ColCodP = 3,
    ColCateg = 4,
    ColUser1 = 5,
    ColUser2 = 6,
    ColDatePrev = 7,
    ColResume = 8,
    ColDateRea = 9,
    ColCal = 10,
    ColContact = 11,
    ColDetail = 12,
    // Hidden, and holds the customer's code a second time. It is also the right edge of the block
    // when a row is deleted, so it has to remain the last column.
    ColLast = 13,
};

}  // namespace

// Builds the visits panel empty and hidden; Cmd_Suivis_Click fills and shows it. The grid is not
// bound to a data source: fillVisits loads it, visitCellChanged marks the rows touched and
// writeVisitRow stores them.
void FCLIDEV::buildVisits()
{
    FRM_Visites = place(ui::frame(this, "FRM_Visites", QStringLiteral("Liste des Visites")), DesignWidthTwips - 200 - 9900, 120,
                        9900, DesignHeightTwips - 940);
    // 8400 - 940 gives 7460. The grid then runs from 260 to 6820 and the button bar from 6860 to
    // 7460, so they do not overlap.
    const int h = DesignHeightTwips - 940;
    DBG_VISITES = place(new ui::BoundGrid(FRM_Visites, QStringLiteral("DBG_VISITES")), 60, 260, 9780, h - 900);
    // Lies over the grid, inside the same frame, and stays hidden until visitButtonClicked opens
    // it on a visit.
    CTX_DETAIL = place(new QPlainTextEdit(FRM_Visites), 3000, 900, 6000, 3000);
    CTX_DETAIL->setObjectName(QStringLiteral("CTX_DETAIL"));
    CTX_DETAIL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CTX_DETAIL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CTX_DETAIL->setLineWrapMode(QPlainTextEdit::NoWrap);
    CTX_DETAIL->setVisible(false);
    CTX_DETAIL->installEventFilter(this);

    auto* bar = place(ui::frame(FRM_Visites, "Frm_boutons_Visites", QString()), 0, h - 600, 9900, 600);
    place(ui::label(bar, "CTL_Limiter", QStringLiteral("Limiter la liste")), 120, 90, 1500, 255);
    const char* options[3] = {"Tout", "A effectuer", "Déjà effectuées"};
    auto* group = new QButtonGroup(this);
    // The index i is at once the button's place, its group id and the option that fillVisits casts
    // to VisitFilter, so the order of the labels must follow that enum.
    for (int i = 0; i < 3; ++i) {
        OPT_Visites[i] = place(ui::optionButton(bar, "OPT_Visites", i, QString::fromUtf8(options[i])), 1700 + 1700 * i, 60,
                               1650, 285);
        group->addButton(OPT_Visites[i], i);
        // The clicked signal is not emitted by setChecked, so the code can set an option without
        // loading the list again.
        connect(OPT_Visites[i], &QRadioButton::clicked, this, [this, i] { OPT_Visites_Click(i); });
    }
    OPT_Visites[0]->setChecked(true);
    CMD_FermerVisites = place(ui::commandButton(bar, "CMD_FermerVisites", QStringLiteral("&Fermer"), QStringLiteral("Fermer la fenêtre")),
                              9900 - 1300, 120, 1180, 360);
    connect(CMD_FermerVisites, &QPushButton::clicked, this, &FCLIDEV::CMD_FermerVisites_Click);

    struct Col {
        const char* header;
        double width;
        int type;
        int length;
    };
    // A width of 0 marks a hidden column: the loop below hides it instead of sizing it. These
    // columns keep the visit's number and the customer's data on the row without showing them.
    const Col cols[13] = {{"NumAuto", 0, ui::CellTypeEdit, 0},      {"Client", 0, ui::CellTypeEdit, 12},
                          {"Cod P.", 0, ui::CellTypeEdit, 5},       {"Categ.", 0, ui::CellTypeEdit, 3},
                          {"", 0, ui::CellTypeEdit, 0},             {"", 0, ui::CellTypeEdit, 15},
                          {"Date prévue", 9.5, ui::CellTypeDate, 10}, {"Motif", 29.62, ui::CellTypeEdit, 60},
                          {"Réalisée le", 9.5, ui::CellTypeDate, 10}, {"Qui ?", 6, ui::CellTypeEdit, 20},
                          {"Contact(s)", 14.12, ui::CellTypeEdit, 60}, {"Détail", 5, ui::CellTypeEdit, 0},
                          {"", 0, ui::CellTypeEdit, 0}};
    DBG_VISITES->setMaxCols(13);
    for (int c = 1; c <= 13; ++c) {
        const Col& col = cols[c - 1];
        DBG_VISITES->setColHeaderText(c, QString::fromUtf8(col.header));
        DBG_VISITES->setCellTypeOf(c, col.type);
        if (col.width > 0)
            DBG_VISITES->setColWidth(c, col.width);
        else
            DBG_VISITES->setColHidden(c, true);
    }
    // This column shows only "..." and acts as a button; the text itself is typed in CTX_DETAIL.
    DBG_VISITES->setColLocked(ColDetail, true);
    DBG_VISITES->setProtect(true);
    DBG_VISITES->setMaxRows(0);
    DBG_VISITES->installEventFilter(this);
    FRM_Visites->setVisible(false);

    connect(DBG_VISITES, &ui::BoundGrid::Change, this, &FCLIDEV::visitCellChanged);
    // The detail column is handled first because visitButtonClicked writes the clicked row itself
    // when it has changed.
    connect(DBG_VISITES, &ui::BoundGrid::Click, this, [this](int col, int row) {
        if (col == ColDetail) {
            visitButtonClicked(col, row);
            return;
        }
        // Leaving for another cell writes the visit being typed.
        const int active = DBG_VISITES->ActiveRow();
        if (active != row && changedVisits_.contains(active))
            writeVisitRow(active);
        CTX_DETAIL->setVisible(false);
    });
    // Moving within a row writes nothing, so a visit's dates and texts go to the table together.
    // Click does the same check; whichever handler runs first takes the row out of changedVisits_
    // once it is written, which leaves the other nothing to do.
    connect(DBG_VISITES, &ui::BoundGrid::LeaveCell, this, [this](int, int row, int, int newRow, bool*) {
        if (newRow != row && changedVisits_.contains(row))
            writeVisitRow(row);
    });
    connect(DBG_VISITES, &ui::BoundGrid::KeyDown, this, [this](int* key, int) { DBG_VISITES_KeyDown(key); });
}

// A visit made is blue whatever its planned date. One not made is red from the planned day itself
// onwards, and black when it is planned for later or has no date.
QColor FCLIDEV::visitColour(const QVariant& planned, const QVariant& done)
{
    if (!done.isNull())
        return QColor(0, 0, 255);
    if (!planned.isNull() && planned.toDateTime().date() <= QDate::currentDate())
        return QColor(255, 0, 0);
    return QColor(0, 0, 0);
}

// Turns a grid row, counted from 1, into the stored visit's number, kept at index row - 1. The
// result is 0 for a row not stored yet or out of range, and callers take 0 as "no visit in the
// table".
int FCLIDEV::visitNumber(int row) const
{
    return row >= 1 && row <= visitNumbers_.size() ? visitNumbers_[row - 1] : 0;
}

void FCLIDEV::hideVisitsPanel()
{
    CTX_DETAIL->setVisible(false);
    FRM_Visites->setVisible(false);
}

// Loads the visits of the customer shown through the chosen filter. Without a visits database or a
// customer code the list is simply left empty. Database errors are not caught here: both callers
// show them.
void FCLIDEV::fillVisits(int option)
{
    visitOption_ = option;
    // The rows, their numbers and the set of changed rows are cleared together, since all three
    // are matched by row position.
    DBG_VISITES->setMaxRows(0);
    visitNumbers_.clear();
    changedVisits_.clear();
    const db::DatabasePtr base = visitsDatabase();
    const QString code = currentCode();
    if (base && !code.isEmpty()) {
        auto rs = openVisits(*base, code, VisitFilter(option));
        // The former redraw state is kept and put back after the loop, rather than redraw being
        // switched on regardless.
        const bool redraw = DBG_VISITES->Redraw();
        DBG_VISITES->setRedraw(false);
        for (int row = 1; !rs->Eof(); ++row, rs->MoveNext()) {
            DBG_VISITES->setMaxRows(row);
            // One number is appended per row, in the same order, so the visit on row 3 is found at
            // index 2.
            visitNumbers_.append(rs->value(QString::fromLatin1(data::TVIS::NumLig)).toInt());
            // The postal code, category and user columns are fields of the customer, so the query
            // of openVisits has to return them beside the visit's own.
            const std::pair<int, const char*> fields[] = {
                {ColNumLig, data::TVIS::NumLig}, {ColCodCli, data::TVIS::CodCli},     {ColCodP, data::TCLI::CODP},
                {ColCateg, data::TCLI::Categ},   {ColUser1, data::TCLI::USER1},       {ColUser2, data::TCLI::USER2},
                {ColResume, data::TVIS::Resume}, {ColCal, data::TVIS::Cal},           {ColContact, data::TVIS::Contact},
                {ColLast, data::TVIS::CodCli}};
            DBG_VISITES->setRow(row);
            for (const auto& [col, field] : fields) {
                DBG_VISITES->setCol(col);
                DBG_VISITES->setText(services::textOrEmpty(rs->value(QLatin1String(field))));
            }
            const QVariant planned = rs->value(QString::fromLatin1(data::TVIS::DatePrev));
            const QVariant done = rs->value(QString::fromLatin1(data::TVIS::DateRea));
            DBG_VISITES->setCol(ColDatePrev);
            // Only the day is shown, without its time. writeVisitRow later reads this same text
            // back through typedVisitDate.
            DBG_VISITES->setText(planned.isNull() ? QString() : planned.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
            DBG_VISITES->setCol(ColDateRea);
            DBG_VISITES->setText(done.isNull() ? QString() : done.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
            DBG_VISITES->setCol(ColDetail);
            DBG_VISITES->setText(QStringLiteral("..."));
            DBG_VISITES->setCol(-1);
            DBG_VISITES->setForeColor(visitColour(planned, done));
        }
        DBG_VISITES->setRedraw(redraw);
    }
    // Filling the list is not input from the user, so the grid must not be left marked as changed.
    DBG_VISITES->setChangeMade(false);
}

// Opens the panel when it is hidden and closes it when it is shown; CMD_FermerVisites_Click relies
// on the second case.
void FCLIDEV::Cmd_Suivis_Click()
{
    placePanel(FRM_Visites, 200);
    DBG_VISITES->setChangeMade(false);
    CTX_DETAIL->setVisible(false);
    if (FRM_Visites->isVisible()) {
        hideVisitsPanel();
        FCLI_CODE->setFocus();
        return;
    }
    // Unsaved input on the card has to be saved or cancelled before the visits open. With no
    // customer in the list the check is skipped.
    if (!customerListEmpty() && services::Dirty(this)) {
        ui::MsgBox(TRAD(QStringLiteral("Enregistrez ou annulez d'abord votre saisie.")));
        ui::Beep();
        return;
    }
    const QString code = currentCode();
    if (!code.isEmpty()) {
        try {
            fillVisits(0);
        } catch (const db::Error& e) {
            ui::MsgBox(QStringLiteral("Filtre VISITES : Erreur ") + QString::number(e.number()) + QLatin1Char(' ') +
                       e.description());
        }
        FRM_Visites->setVisible(true);
        FRM_Visites->raise();
        DBG_VISITES->setFocus();
    }
    // The list was filled with option 0, so the button and the remembered option are brought back
    // in line with it.
    OPT_Visites[0]->setChecked(true);
    visitOption_ = 0;
}

// CMD_FermerVisites_Click also calls this directly, without a click on the button, which is why
// the option is checked here.
void FCLIDEV::OPT_Visites_Click(int index)
{
    OPT_Visites[index]->setChecked(true);
    try {
        fillVisits(index);
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("Filtre VISITES : Erreur ") + QString::number(e.number()) + QLatin1Char(' ') +
                   e.description());
        return;
    }
    DBG_VISITES->setFocus();
}

void FCLIDEV::CMD_FermerVisites_Click()
{
    // The whole list again when another option was chosen, then the panel goes.
    if (visitOption_ != 0)
        OPT_Visites_Click(0);
    OPT_Visites[0]->setChecked(true);
    // Cmd_Suivis_Click would open a hidden panel, so it is called only while the panel is visible.
    if (FRM_Visites->isVisible())
        Cmd_Suivis_Click();
}

void FCLIDEV::visitsGotFocus()
{
    // An empty list gets a row for the first visit.
    if (FRM_Visites->isVisible() && DBG_VISITES->MaxRows() == 0) {
        DBG_VISITES->setMaxRows(1);
        // The added entry is 0, so writeVisitRow will insert the row as a new visit.
        visitNumbers_.resize(1);
    }
}

// Marks a row as changed after typing or a date picked in the calendar, and fills its hidden cells
// from the customer shown. Nothing is stored yet: the row waits in changedVisits_ until it is
// left. Row numbers under 1 are not visits.
void FCLIDEV::visitCellChanged(int, int row)
{
    if (row < 1)
        return;
    auto rs = DBD_CLI->Recordset();
    const QString code = currentCode();
    DBG_VISITES->setRow(row);
    DBG_VISITES->setCol(ColCodCli);
    DBG_VISITES->setText(code);
    DBG_VISITES->setCol(ColLast);
    DBG_VISITES->setText(code);
    if (rs && !code.isEmpty()) {
        DBG_VISITES->setCol(ColCodP);
        DBG_VISITES->setText(services::textOrEmpty(rs->value(QString(data::TCLI::CODP))));
        DBG_VISITES->setCol(ColCateg);
        DBG_VISITES->setText(services::textOrEmpty(rs->value(QString::fromLatin1(data::TCLI::Categ))));
    }
    // Rows the grid has gained since the last fill get number 0, which marks them as not stored.
    if (visitNumbers_.size() < DBG_VISITES->MaxRows())
        visitNumbers_.resize(DBG_VISITES->MaxRows());
    changedVisits_.insert(row);
    DBG_VISITES->setChangeMade(true);
}

// Stores one row, as an update when it has a number and as an insert when it has none. True only
// once it is written; false without a database or customer, for a row out of range, or after an
// error has been shown.
bool FCLIDEV::writeVisitRow(int row)
{
    const db::DatabasePtr base = visitsDatabase();
    if (!base || row < 1 || row > DBG_VISITES->MaxRows())
        return false;
    // Reading a cell moves the grid's current row and column, so the writes further down set both
    // again first.
    auto cell = [this, row](int col) {
        DBG_VISITES->setRow(row);
        DBG_VISITES->setCol(col);
        return DBG_VISITES->Text();
    };
    try {
        Visit v;
        // The code comes from the card, not from the hidden cell, which ties the visit to the
        // customer shown.
        v.codCli = currentCode();
        // typedVisitDate throws for a date outside its limits, such as 31/12/1989. Both dates are
        // read before the table is touched, so a refused one leaves the stored visit as it was.
        v.datePrev = typedVisitDate(cell(ColDatePrev), data::TVIS::DatePrev);
        v.resume = cell(ColResume);
        v.dateRea = typedVisitDate(cell(ColDateRea), data::TVIS::DateRea);
        v.cal = cell(ColCal);
        v.contact = cell(ColContact);
        if (v.codCli.isEmpty())
            return false;
        int number = visitNumber(row);
        if (number > 0) {
            updateVisit(*base, number, v);
        } else {
            number = addVisit(*base, v);
            if (visitNumbers_.size() < row)
                visitNumbers_.resize(row);
            // Keeping the new number makes the next change to this row an update; without it the
            // same visit would be inserted twice.
            visitNumbers_[row - 1] = number;
            DBG_VISITES->setRow(row);
            DBG_VISITES->setCol(ColNumLig);
            DBG_VISITES->setText(QString::number(number));
            DBG_VISITES->setCol(ColDetail);
            DBG_VISITES->setText(QStringLiteral("..."));
        }
        // The colour follows the dates just stored: an overdue visit turns from red to blue once
        // its "Réalisée le" is filled.
        DBG_VISITES->setRow(row);
        DBG_VISITES->setCol(-1);
        DBG_VISITES->setForeColor(visitColour(v.datePrev, v.dateRea));
    } catch (const db::Error& e) {
        // The input stays on the row for the user to mend.
        ui::MsgBox(QStringLiteral("DBG_VISITES : ") + e.description());
        return false;
    }
    // Reached only after a successful write. With rows 2 and 4 changed, writing row 2 leaves 4 in
    // the set and the grid stays marked as changed until that one is written too.
    changedVisits_.remove(row);
    if (changedVisits_.isEmpty())
        DBG_VISITES->setChangeMade(false);
    return true;
}

// Opens the detail text of the clicked visit. A row without a planned date is not treated as a
// visit yet and opens nothing.
void FCLIDEV::visitButtonClicked(int col, int row)
{
    if (col != ColDetail || DBG_VISITES->MaxRows() == 0 || row < 1)
        return;
    DBG_VISITES->setRow(row);
    DBG_VISITES->setCol(ColDatePrev);
    if (DBG_VISITES->Text().isEmpty())
        return;
    // The detail belongs to a written visit.
    if (changedVisits_.contains(row) && !writeVisitRow(row))
        return;
    const db::DatabasePtr base = visitsDatabase();
    // Read after the write above, because a new visit gets its number only there.
    const int number = visitNumber(row);
    if (!base || number <= 0)
        return;
    try {
        // The text as loaded is kept so that detailLeft can tell whether the user changed it.
        detailOf_ = visitDetail(*base, number);
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBG_VISITES : ") + e.description());
        return;
    }
    detailRow_ = row;
    CTX_DETAIL->setPlainText(detailOf_);
    CTX_DETAIL->raise();
    CTX_DETAIL->setVisible(true);
    CTX_DETAIL->setFocus();
}

// Writes the detail back to the visit it was opened from, and only if it differs from the text
// loaded.
void FCLIDEV::detailLeft()
{
    const QString text = CTX_DETAIL->toPlainText();
    if (detailRow_ < 1 || text == detailOf_)
        return;
    const db::DatabasePtr base = visitsDatabase();
    const int number = visitNumber(detailRow_);
    if (!base || number <= 0)
        return;
    try {
        updateVisitDetail(*base, number, text);
        // Updated only after the write succeeds, so a text that failed to save still counts as
        // changed the next time.
        detailOf_ = text;
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBG_VISITES : ") + e.description());
    }
}

// Handles three keys of the grid and sets the code to 0 for the caller when it has used one. Other
// keys, or these in other columns or states, pass through unchanged.
void FCLIDEV::DBG_VISITES_KeyDown(int* keyCode)
{
    const int col = DBG_VISITES->ActiveCol();
    const int row = DBG_VISITES->ActiveRow();
    if (*keyCode == 13 && col == ColContact) {
        *keyCode = 0;
        DBG_VISITES->setEditMode(false);
        // If the row cannot be written the user stays on it instead of moving on.
        if (changedVisits_.contains(row) && !writeVisitRow(row))
            return;
        // On row 5 of 5 the list grows to 6 rows, with number 0 for the new one, and typing goes
        // on at its planned date.
        if (row == DBG_VISITES->MaxRows()) {
            DBG_VISITES->setMaxRows(row + 1);
            visitNumbers_.resize(row + 1);
        }
        DBG_VISITES->SetActiveCell(ColDatePrev, row + 1);
    } else if (*keyCode == 115 && (col == ColDatePrev || col == ColDateRea)) {
        *keyCode = 0;
        DBG_VISITES->setEditMode(false);
        DBG_VISITES->setRow(row);
        DBG_VISITES->setCol(col);
        // The text before and after the calendar is compared, and visitCellChanged is called by
        // hand if they differ, so a picked date marks the row just as a typed one does.
        const QString before = DBG_VISITES->Text();
        services::calendrier().Fl_Calendrier = true;
        services::Affiche_Calendrier();
        // Set again because the calendar may have moved the grid's current cell.
        DBG_VISITES->setRow(row);
        DBG_VISITES->setCol(col);
        if (DBG_VISITES->Text() != before)
            visitCellChanged(col, row);
    } else if (*keyCode == 46 && DBG_VISITES->IsBlockSelected() && !DBG_VISITES->EditMode()) {
        // The selected visit goes from the table as from the list, without a question.
        *keyCode = 0;
        // A row with number 0 exists only in the list, so the table is not touched. If the table
        // refuses the deletion, the row stays in the list as well.
        const int number = visitNumber(row);
        if (const db::DatabasePtr base = visitsDatabase(); base && number > 0) {
            try {
                deleteVisit(*base, number);
            } catch (const db::Error& e) {
                ui::MsgBox(QStringLiteral("DBG_VISITES : ") + e.description());
                return;
            }
        }
        DBG_VISITES->setCol(ColNumLig);
        DBG_VISITES->setCol2(ColLast);
        DBG_VISITES->setRow(row);
        DBG_VISITES->setRow2(row);
        DBG_VISITES->setAction(5);
        if (row >= 1 && row <= visitNumbers_.size())
            visitNumbers_.remove(row - 1);
        // Rows below the deleted one move up by one, and their marks must follow or the wrong
        // visits would be written. Deleting row 3 with {2, 3, 5} changed leaves {2, 4}.
        QSet<int> moved;
        for (int r : std::as_const(changedVisits_))
            if (r != row)
                moved.insert(r > row ? r - 1 : r);
        changedVisits_ = moved;
        DBG_VISITES->setAction(14);
        // The active cell stays at the same position, or goes to the new last row when the deleted
        // one was at the end; an empty list has no cell to select.
        const int target = std::min(row, DBG_VISITES->MaxRows());
        if (target >= 1)
            DBG_VISITES->SetActiveCell(ColDatePrev, target);
        DBG_VISITES->setFocus();
    }
}

}  // namespace customers
