/*
 * Runs a modal window that browses and edits one whole table through a single data source, shared
 * by the field boxes, the list and the navigation bar. A derived window passes its configuration
 * to the constructor, makes its boxes, then calls finish, which lays everything out and connects
 * the events; Form_Load opens the table afterwards. Moves, saves and closing go through the
 * source, whose Validate handler checks the input and whose Reposition handler updates the
 * position shown. The flag newPending_ is shared by these paths: it remembers a new row that is
 * not written yet, even when the recordset has left its add mode.
 */
#include "settings/reftable.h"

#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/grids/data_routines.h"
#include "services/workarea.h"
#include "settings/common.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace settings {

// Only creates the widgets and names the table; nothing is laid out, connected or read yet.
// Cmd_Liste stays null unless the configuration asks for it, so later code tests it before use.
RefTableWindow::RefTableWindow(const Config& config, QWidget* parent) : QDialog(parent), config_(config)
{
    setObjectName(config.name);
    setWindowTitle(config.caption);
    setModal(true);

    DBD = new ui::DataSource(this, config.dataName);
    DBD->setRecordSource(config.table);
    DBG = new ui::BoundGrid(this, config.gridName);

    navFirst = new QToolButton(this);
    navPrevious = new QToolButton(this);
    navNext = new QToolButton(this);
    navLast = new QToolButton(this);
    navFirst->setText(QStringLiteral("|<"));
    navPrevious->setText(QStringLiteral("<"));
    navNext->setText(QStringLiteral(">"));
    navLast->setText(QStringLiteral(">|"));
    navCaption = new QLabel(this);
    navCaption->setObjectName(config.dataName + QStringLiteral("_Caption"));

    Cmd_ADD = ui::commandButton(this, "Cmd_ADD", QStringLiteral("&Créer"), QStringLiteral("Saisir une nouvelle fiche"));
    Cmd_Update = ui::commandButton(this, "Cmd_Update", QStringLiteral("&Enreg."), QStringLiteral("Enregistrer la saisie (F10)"));
    Cmd_Annul = ui::commandButton(this, "Cmd_Annul", QStringLiteral("A&nnul"), QStringLiteral("Annuler les modifications"));
    Cmd_Delete = ui::commandButton(this, "Cmd_Delete", QStringLiteral("&Suppr."), QStringLiteral("Supprimer la fiche"));
    CMD_REFRESH = ui::commandButton(this, "CMD_REFRESH", QStringLiteral("Ac&tu."), QStringLiteral("Actualiser l'affichage"));
    Cmd_Quitter = ui::commandButton(this, "Cmd_Quitter", QStringLiteral("&Quit"), QString());
    if (config.withListButton)
        Cmd_Liste = ui::commandButton(this, "Cmd_Liste", QStringLiteral("&Liste"), config.listTooltip);
}

void RefTableWindow::finish(QWidget* codeField, QWidget* fieldsPanel, int listColumns)
{
    code_ = codeField;
    // The filter lets eventFilter see the code field gain the focus and call Code_GotFocus.
    code_->installEventFilter(this);
    // The text is built when a conflict occurs, so it names the code then in the box. A code field
    // that is not a QLineEdit leaves the code out.
    DBD->setConflictText([this] {
        const auto* code = qobject_cast<const QLineEdit*>(code_);
        return services::TRAD(QStringLiteral("La fiche ")) + (code ? code->text() : QString())
               + services::TRAD(QStringLiteral(" a été modifiée par un autre poste depuis que vous l'avez ouverte."));
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fieldsPanel);
    auto* nav = new QHBoxLayout;
    nav->addWidget(navFirst);
    nav->addWidget(navPrevious);
    nav->addWidget(navCaption, 1);
    nav->addWidget(navNext);
    nav->addWidget(navLast);
    layout->addLayout(nav);
    layout->addWidget(DBG, 1);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {Cmd_ADD, Cmd_Update, Cmd_Annul, Cmd_Delete, CMD_REFRESH})
        bar->addWidget(b);
    if (Cmd_Liste)
        bar->addWidget(Cmd_Liste);
    // An empty slot between the common buttons and the stretch, where a derived window can add its
    // own buttons.
    extraButtons_ = new QHBoxLayout;
    bar->addLayout(extraButtons_);
    bar->addStretch(1);
    bar->addWidget(Cmd_Quitter);
    layout->addLayout(bar);

    // The list shows the rows; it is never edited in place.
    DBG->setMaxCols(listColumns);
    for (int c = 1; c <= listColumns; ++c)
        DBG->setColLocked(c, true);
    DBG->setProtect(true);
    DBG->setDataSource(DBD);

    connect(Cmd_ADD, &QPushButton::clicked, this, &RefTableWindow::Cmd_ADD_Click);
    connect(Cmd_Update, &QPushButton::clicked, this, &RefTableWindow::Cmd_Update_Click);
    connect(Cmd_Annul, &QPushButton::clicked, this, &RefTableWindow::Cmd_Annul_Click);
    connect(Cmd_Delete, &QPushButton::clicked, this, &RefTableWindow::Cmd_Delete_Click);
    connect(CMD_REFRESH, &QPushButton::clicked, this, &RefTableWindow::CMD_REFRESH_Click);
    connect(Cmd_Quitter, &QPushButton::clicked, this, &RefTableWindow::Cmd_Quitter_Click);
    if (Cmd_Liste)
        connect(Cmd_Liste, &QPushButton::clicked, this, &RefTableWindow::Cmd_Liste_Click);
    connect(navFirst, &QToolButton::clicked, DBD, [this] { DBD->MoveFirst(); });
    connect(navPrevious, &QToolButton::clicked, DBD, [this] {
        // The navigation bar stops on the first row instead of leaving the table.
        if (DBD->MovePrevious() && DBD->Recordset()->Bof())
            DBD->MoveFirst();
    });
    // Stepping past the last row leaves the recordset at Eof with no current row, so the last row
    // is taken again. When MoveNext returns false the end is not tested.
    connect(navNext, &QToolButton::clicked, DBD, [this] {
        if (DBD->MoveNext() && DBD->Recordset()->Eof())
            DBD->MoveLast();
    });
    connect(navLast, &QToolButton::clicked, DBD, [this] { DBD->MoveLast(); });

    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, &RefTableWindow::Cmd_Update_Click);

    // Events of the data source.
    connect(DBD, &ui::DataSource::Validate, this, [this](int* action, bool* save) {
        // Moving or closing writes the input as saving does, with the same check.
        if (*save && !acceptInput()) {
            *action = ui::vbDataActionCancel;
            return;
        }
        ui::setMousePointer(ui::vbHourglass);
        // A new row whose first write was refused is still a new row: the next write must add
        // it, never put the typed input over the row that was current before.
        auto rs = DBD->Recordset();
        if (newPending_ && *save && rs && rs->EditMode() != db::dbEditAdd)
            rs->AddNew();
    });
    connect(DBD, &ui::DataSource::Reposition, this, [this] {
        ui::setMousePointer(ui::vbDefault);
        auto rs = DBD->Recordset();
        // After AddNew the recordset is in add mode, so a Reposition then keeps the flag; arriving
        // on an existing row clears it.
        if (rs && rs->EditMode() != db::dbEditAdd)
            newPending_ = false;
        updateNavigation();
    });
    connect(DBD, &ui::DataSource::Error, this, [this](int, const QString& description, int* response) {
        *response = 0;
        ui::MsgBox(config_.dataName + QStringLiteral(" : ") + description);
        // Validate may have set the hourglass, and a failed write may bring no Reposition to take
        // it away.
        ui::setMousePointer(ui::vbDefault);
    });
}

void RefTableWindow::updateNavigation()
{
    int position = 0;
    int count = 0;
    try {
        auto rs = DBD->Recordset();
        if (rs) {
            count = rs->RecordCount();
            // AbsolutePosition counts from 0, so the third of 12 rows shows "3 / 12". A new row,
            // or no current row, shows 0 as its position.
            if (rs->EditMode() != db::dbEditAdd && !rs->Eof() && !rs->Bof())
                position = rs->AbsolutePosition() + 1;
        }
    } catch (const std::exception&) {
        // The position is only shown: a failure to read it changes nothing else.
    }
    navigationText_ = QStringLiteral("Enregistrement: %1 / %2").arg(position).arg(count);
    navCaption->setText(navigationText_);
}

// Either sign is enough: the edit mode tells of an AddNew in progress, the flag of a new row whose
// write was refused.
bool RefTableWindow::newRowPending() const
{
    auto rs = DBD->Recordset();
    return newPending_ || (rs && rs->EditMode() == db::dbEditAdd);
}

void RefTableWindow::Form_Load()
{
    ui::load(this);
    services::centreInWorkArea(this);
    services::Init_Data(this, quoteDatabasePath());
    // Comes after Init_Data, which receives the quote database path, so that a derived window's
    // own choice of source is the last one made, and before Refresh opens the table.
    pointDataSource();
    // Set again at each load, so the first focus on the code field counts the rows anew.
    premierFocus_ = true;
    appendDataLabel(this);
    try {
        DBD->Refresh();
    } catch (const db::Error& e) {
        // A table that cannot be opened is reported and loading goes on; the navigation bar copes
        // with a missing recordset and shows 0 / 0.
        ui::MsgBox(config_.dataName + QStringLiteral(" : ") + e.description());
    }
    refreshList();
    updateNavigation();
}

void RefTableWindow::refreshList()
{
    // Rows added or deleted through the source: the list reads them again and follows the source.
    emit DBD->recordsetReplaced();
    DBD->notifyMoved();
}

void RefTableWindow::showError(const QString& prefix, const db::Error& e)
{
    ui::MsgBox(prefix + e.description());
}

void RefTableWindow::showError(const QString& prefix, const std::exception& e)
{
    ui::MsgBox(prefix + QString::fromUtf8(e.what()));
}

void RefTableWindow::Code_GotFocus()
{
    auto rs = DBD->Recordset();
    if (!rs)
        return;
    // In an empty table there is no row to edit, so the focus goes to the create button, unless a
    // new row is already being typed.
    if (rs->RecordCount() == 0 && !newRowPending()) {
        Cmd_ADD->setFocus();
        return;
    }
    if (premierFocus_) {
        premierFocus_ = false;
        // Going to the last row and back makes the whole table known to the navigation bar; a
        // new row being typed is never left for it.
        if (newRowPending())
            return;
        try {
            DBD->MoveLast();
            DBD->MoveFirst();
        } catch (const db::Error&) {
            // Only the count shown could be late.
        }
    }
}

void RefTableWindow::Cmd_ADD_Click()
{
    try {
        auto rs = DBD->Recordset();
        if (!rs)
            throw db::Error(3420, QStringLiteral("Objet invalide ou n'est plus défini."));
        // A second click while a new row is pending starts no other row and only returns the focus
        // to the code field.
        if (!newRowPending()) {
            // The input of the row being left is settled first; if that is refused, no new row is
            // started. The flag is set only once AddNew has succeeded.
            if (!DBD->beforeMove(ui::vbDataActionAddNew))
                return;
            rs->AddNew();
            newPending_ = true;
            DBD->notifyMoved();
        }
    } catch (const db::Error& e) {
        showError(QStringLiteral("Cmd_Add : "), e);
        if (config_.addErrorEnds)
            return;
    }
    code_->setFocus();
}

void RefTableWindow::Cmd_Update_Click()
{
    // Read before the save, which clears the pending state; the end of the method needs it to
    // choose the focus.
    bool adding = newRowPending();
    bool written = false;
    try {
        if (!acceptInput()) {
            code_->setFocus();
            return;
        }
        DBD->UpdateRecord();
        written = true;
    } catch (const db::Error& e) {
        // When the source has settled the conflict itself, no further message is shown.
        if (!DBD->resolveConflict(e))
            showError(QStringLiteral("Cmd_Update : "), e);
    } catch (const std::exception& e) {
        showError(QStringLiteral("Cmd_Update : "), e);
    }
    try {
        // The row just written stays the current one (the source moved onto an added row).
        auto rs = DBD->Recordset();
        // The pending flag falls only if the write went through and no edit is still open;
        // otherwise the input still counts as unsaved.
        if (written && rs && rs->EditMode() == db::dbEditNone) {
            newPending_ = false;
            refreshList();
        }
    } catch (const db::Error& e) {
        showError(QStringLiteral("Cmd_Update : "), e);
    }
    // After a new row is written the focus goes to the create button, ready for the next one.
    // After a change to an existing row, or a failure, it returns to the code field.
    if (adding && !newRowPending())
        Cmd_ADD->setFocus();
    else
        code_->setFocus();
}

void RefTableWindow::Cmd_Annul_Click()
{
    try {
        // Dropped before the boxes are reloaded and the source notified, so handlers that run then
        // no longer take the row for a new one.
        newPending_ = false;
        DBD->UpdateControls();
        DBD->notifyMoved();
    } catch (const std::exception&) {
        // Cancelling reports nothing.
    }
    code_->setFocus();
}

void RefTableWindow::Cmd_Delete_Click()
{
    if (ui::MsgBox(services::TRAD(QStringLiteral("Confirmer la suppression")), ui::vbYesNo) == ui::vbNo) {
        code_->setFocus();
        return;
    }
    try {
        auto rs = DBD->Recordset();
        if (rs && newRowPending()) {
            // What the user sees is the new row not written yet: deleting it drops it, and the
            // row that was current before is left alone.
            newPending_ = false;
            DBD->UpdateControls();
            DBD->notifyMoved();
            code_->setFocus();
            return;
        }
        if (rs && rs->RecordCount() > 0) {
            rs->Delete();
            // A deleted row stays current until the recordset moves. With rows A, B, C, deleting B
            // shows C; deleting C reaches Eof and falls back to B.
            rs->MoveNext();
            if (rs->Eof() && rs->RecordCount() > 0)
                rs->MoveLast();
            refreshList();
            code_->setFocus();
        } else {
            Cmd_ADD->setFocus();
        }
    } catch (const db::Error& e) {
        showError(config_.deletePrefix, e);
        // The deletion was refused, so the list is read again to agree with the table.
        refreshList();
    }
    // Tested again after success and failure alike: deleting the only row leaves an empty table,
    // and the focus set on the code field above moves to the create button.
    auto rs = DBD->Recordset();
    if (rs && rs->RecordCount() == 0)
        Cmd_ADD->setFocus();
}

void RefTableWindow::CMD_REFRESH_Click()
{
    try {
        newPending_ = false;
        DBD->Refresh();
    } catch (const db::Error& e) {
        ui::MsgBox(config_.dataName + QStringLiteral(" : ") + e.description());
    }
    code_->setFocus();
}

void RefTableWindow::Cmd_Quitter_Click()
{
    services::Libere_RowSource(this);
    // For a visible dialog, close() reaches done() through reject(), and pending input that is
    // refused keeps the window open. The pointer is reset in both cases.
    close();
    ui::setMousePointer(ui::vbDefault);
}

void RefTableWindow::Cmd_Liste_Click()
{
    auto rs = DBD->Recordset();
    if (!rs || rs->RecordCount() == 0) {
        Cmd_ADD->setFocus();
        return;
    }
    // Shown before it is given the focus, because a derived window may have hidden the list and a
    // hidden widget cannot take the keyboard.
    DBG->setVisible(true);
    DBG->setFocus();
}

void RefTableWindow::done(int result)
{
    if (!closing_) {
        // Closing writes the pending input of the current row, as leaving the row does; input
        // the database refused (the source said why) keeps the window open, so nothing is lost.
        if (DBD->Recordset() && !DBD->beforeMove(ui::vbDataActionUnload))
            return;
        // Set before unload, so a call that comes back here during unloading neither checks the
        // input nor unloads a second time.
        closing_ = true;
        ui::unload(this);
    }
    // A window that is not on screen has nothing to close, so only its result is recorded.
    if (isVisible())
        QDialog::done(result);
    else
        setResult(result);
}

bool RefTableWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed here and still goes on to the base class.
    if (watched == code_ && event->type() == QEvent::FocusIn)
        Code_GotFocus();
    return QDialog::eventFilter(watched, event);
}

}  // namespace settings
