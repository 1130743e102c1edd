/*
 * Runs a window where macros, kept as keystroke texts in a table, are created, changed, saved and
 * deleted. The data source DBD_LSTMAC feeds the list and the three input boxes from its current
 * record. Form_Load names the database and reads the list; after that, each activation of the
 * window locks or opens the boxes. creation_ marks a new macro from Cmd_ADD_Click until a save
 * succeeds or a cancel drops it, and leaving goes through done, which refuses while input is
 * pending.
 */
#include "settings/FMACRO.h"

#include "settings/common.h"

#include "data/names.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/grids/data_routines.h"
#include "services/workarea.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

namespace settings {

namespace {

QString field(const char* name) { return QString::fromLatin1(name); }

void paint(QWidget* w, bool enabled)
{
    w->setEnabled(enabled);
    // setColor without a colour group applies to the disabled state too, so a locked box shows the
    // button colour in place of white.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, enabled ? QColor(Qt::white) : w->palette().color(QPalette::Button));
    w->setPalette(p);
}

}  // namespace

// Each entry pairs the text written into a macro with the label shown for it. A row of DBG_AIDE
// finds its entry by position alone, row r being tokens()[r - 1], so the filling of the grid and
// the double-click both depend on this order: row 4 is {ENTER}.
const QVector<FMACRO::Token>& FMACRO::tokens()
{
    static const QVector<Token> list = {
        {QStringLiteral("%"), QStringLiteral("Alt.")},
        {QStringLiteral("^"), QStringLiteral("Ctrl.")},
        {QStringLiteral("+"), QStringLiteral("Majuscule")},
        {QStringLiteral("{ENTER}"), QStringLiteral("Entrée")},
        {QStringLiteral("{TAB}"), QStringLiteral("Tab.")},
        {QStringLiteral("{DEL}"), QStringLiteral("Suppr.")},
        {QStringLiteral("{BKSP}"), QStringLiteral("Retour")},
        {QStringLiteral("{HOME}"), QStringLiteral("Début")},
        {QStringLiteral("{RIGHT}"), QStringLiteral("  ->")},
        {QStringLiteral("{LEFT}"), QStringLiteral("  <-")},
        {QStringLiteral("{UP}"), QStringLiteral("Fl. Haut")},
        {QStringLiteral("{DOWN}"), QStringLiteral("Fl. Bas")},
        {QStringLiteral("{END}"), QStringLiteral("Fin")},
        {QStringLiteral("{ESC}"), QStringLiteral("Echap.")},
        {QStringLiteral("{CAPSLOCK}"), QStringLiteral("Verr.Maju.")},
        {QStringLiteral("{F2}"), QStringLiteral("  F2")},
        {QStringLiteral("{F4}"), QStringLiteral("  F4")},
        {QStringLiteral("{F5}"), QStringLiteral("  F5")},
        {QStringLiteral("{F6}"), QStringLiteral("  F6")},
        {QStringLiteral("{F7}"), QStringLiteral("  F7")},
        {QStringLiteral("{F8}"), QStringLiteral("  F8")},
        {QStringLiteral("{F9}"), QStringLiteral("  F9")},
        {QStringLiteral("{F10}"), QStringLiteral("  F10")},
        {QStringLiteral("{F11}"), QStringLiteral("  F11")},
        {QStringLiteral("{F12}"), QStringLiteral("  F12")},
        {QStringLiteral("{PRTSC}"), QStringLiteral("Imp. Ecran")},
        {QStringLiteral("[ImpEcran]"), QStringLiteral("Imp. Form")},
    };
    return list;
}

FMACRO::FMACRO(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FMACRO"));
    setWindowTitle(QStringLiteral("Création de macros"));
    setModal(true);

    DBD_LSTMAC = new ui::DataSource(this, QStringLiteral("DBD_LSTMAC"));
    DBD_LSTMAC->setRecordSource(field(data::TMACRO::Table));
    DBG_LSTMAC = new ui::BoundGrid(this, QStringLiteral("DBG_LSTMAC"));
    DBG_LSTMAC->setMaxCols(1);
    DBG_LSTMAC->setDataField(1, field(data::TMACRO::NomMacro));
    DBG_LSTMAC->setColHeaderText(1, QStringLiteral("Macros"));
    DBG_LSTMAC->setColWidth(1, 10);
    // The list only shows the names. A name is changed in CTX_NOMMACRO, which is bound to the same
    // field of the same source.
    DBG_LSTMAC->setColLocked(1, true);
    DBG_LSTMAC->setProtect(true);
    DBG_LSTMAC->setDataSource(DBD_LSTMAC);
    // The only column is as wide as the list the window's layout gives it, never wider.
    DBG_LSTMAC->horizontalHeader()->setStretchLastSection(true);

    auto* nameLabel = ui::label(this, QStringLiteral("Label2"), QStringLiteral("Nom de la macro :"));
    CTX_NOMMACRO = ui::boundTextBox(this, DBD_LSTMAC, QStringLiteral("CTX_NOMMACRO"), field(data::TMACRO::NomMacro), 50);
    auto* formLabel = ui::label(this, QStringLiteral("Label3"), QStringLiteral("Limitée au formulaire :"));
    CTX_FORNAME = ui::boundTextBox(this, DBD_LSTMAC, QStringLiteral("CTX_FORNAME"), field(data::TMACRO::Form), 50);
    CTL_CONSEIL = ui::label(this, QStringLiteral("CTL_CONSEIL"),
                            QStringLiteral("Le signe * signifie que la macro est applicable à tous les formulaires"));
    CTL_CONSEIL->setWordWrap(true);
    CTX_DETMACRO = new BoundMemo(this, QStringLiteral("CTX_DETMACRO"));
    CTX_DETMACRO->setDataField(field(data::TMACRO::Detail));
    CTX_DETMACRO->setDataSource(DBD_LSTMAC);
    CTX_DETMACRO->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    DBG_AIDE = new ui::BoundGrid(this, QStringLiteral("DBG_AIDE"));
    DBG_AIDE->setMaxCols(2);
    DBG_AIDE->setMaxRows(int(tokens().size()));
    DBG_AIDE->setColHeaderText(1, QStringLiteral("Touche"));
    DBG_AIDE->setColHeaderText(2, QStringLiteral("Libellé"));
    DBG_AIDE->setColWidth(1, 10);
    DBG_AIDE->setColWidth(2, 10);
    DBG_AIDE->setColLocked(1, true);
    DBG_AIDE->setColLocked(2, true);
    DBG_AIDE->setProtect(true);
    for (int r = 1; r <= int(tokens().size()); ++r) {
        DBG_AIDE->setRow(r);
        DBG_AIDE->setCol(1);
        DBG_AIDE->setText(tokens()[r - 1].token);
        DBG_AIDE->setCol(2);
        DBG_AIDE->setText(tokens()[r - 1].label);
    }
    // These fixed rows are no input of the user, so the grid must not count as changed once they
    // are filled in.
    DBG_AIDE->setChangeMade(false);
    Label1 = ui::label(this, QStringLiteral("Label1"),
                       QStringLiteral("Choisissez [Imp. Form] si vous souhaitez imprimer la fenêtre active au moment "
                                      "de l'execution."));
    Label1->setWordWrap(true);

    Cmd_ADD = ui::commandButton(this, QStringLiteral("Cmd_ADD"), QStringLiteral("&Créer"),
                                QStringLiteral("Saisir une nouvelle macro"));
    Cmd_Annul = ui::commandButton(this, QStringLiteral("Cmd_Annul"), QStringLiteral("A&nnul"),
                                  QStringLiteral("Annuler les modifications"));
    Cmd_Update = ui::commandButton(this, QStringLiteral("Cmd_Update"), QStringLiteral("&Enreg."),
                                   QStringLiteral("Enregistrer la saisie (F10)"));
    Cmd_Quitter = ui::commandButton(this, QStringLiteral("Cmd_Quitter"), QStringLiteral("&Quit"));

    auto* fields = new QGridLayout;
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(CTX_NOMMACRO, 0, 1);
    fields->addWidget(formLabel, 1, 0);
    fields->addWidget(CTX_FORNAME, 1, 1);
    fields->addWidget(CTL_CONSEIL, 2, 0, 1, 2);
    fields->addWidget(CTX_DETMACRO, 3, 0, 1, 2);
    fields->setRowStretch(3, 1);
    auto* help = new QVBoxLayout;
    help->addWidget(DBG_AIDE, 1);
    help->addWidget(Label1);
    auto* body = new QHBoxLayout;
    body->addWidget(DBG_LSTMAC, 2);
    body->addLayout(fields, 4);
    body->addLayout(help, 3);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {Cmd_ADD, Cmd_Annul, Cmd_Update})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(Cmd_Quitter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(bar);
    resize(ui::twipsToPixels(10500), ui::twipsToPixels(6200));

    connect(Cmd_ADD, &QPushButton::clicked, this, &FMACRO::Cmd_ADD_Click);
    connect(Cmd_Annul, &QPushButton::clicked, this, &FMACRO::Cmd_Annul_Click);
    connect(Cmd_Update, &QPushButton::clicked, this, &FMACRO::Cmd_Update_Click);
    connect(Cmd_Quitter, &QPushButton::clicked, this, &FMACRO::Cmd_Quitter_Click);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // With the window as context, F10 saves whichever box of the window has the focus.
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, &FMACRO::Cmd_Update_Click);
    connect(DBG_AIDE, &ui::BoundGrid::DblClick, this, [this](int, int row) { DBG_AIDE_DblClick(row); });
    connect(DBG_LSTMAC, &ui::BoundGrid::KeyDown, this, [this](int* key, int) {
        if (*key == 46) {
            *key = 0;
            // The deletion asks first and works on the current record of the data source; no row
            // number is passed from the grid.
            DBG_LSTMAC_Delete();
        }
    });
    // The keystroke text holds at most 255 characters.
    connect(CTX_DETMACRO, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText raises textChanged again; the nested call finds the text within the limit
        // and returns. The cursor is read beforehand because setPlainText sends it back to the
        // start. A character typed at position 10 of a full text makes 256: the last character is
        // cut and the cursor stays at 11.
        const QString text = CTX_DETMACRO->toPlainText();
        if (text.size() <= DetailLimit)
            return;
        QTextCursor cursor = CTX_DETMACRO->textCursor();
        const int at = qMin(cursor.position(), DetailLimit);
        CTX_DETMACRO->setPlainText(text.left(DetailLimit));
        cursor = CTX_DETMACRO->textCursor();
        cursor.setPosition(at);
        CTX_DETMACRO->setTextCursor(cursor);
        ui::Beep();
    });
    // CTX_DETMACRO is left out of the filter, so Enter still starts a new line there.
    for (QWidget* w : {static_cast<QWidget*>(CTX_NOMMACRO), static_cast<QWidget*>(CTX_FORNAME)})
        w->installEventFilter(this);
    connect(DBD_LSTMAC, &ui::DataSource::Error, this, [](int, const QString& description, int* response) {
        *response = 0;
        ui::MsgBox(QStringLiteral("DBD_LSTMAC : ") + description);
    });
}

void FMACRO::Form_Load()
{
    ui::load(this);
    services::centreInWorkArea(this);
    services::Init_Data(this, quoteDatabasePath());
    // A failed read is reported and the window stays open. If it leaves no recordset, rowCount
    // gives 0 and Form_Activate locks the boxes.
    try {
        DBD_LSTMAC->Refresh();
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBD_LSTMAC : ") + e.description());
    }
}

// A missing recordset and one that throws both count as 0 rows, so the event handlers that call
// this get a number and not an exception. A list that cannot be read is therefore treated like an
// empty one.
int FMACRO::rowCount() const
{
    const db::RecordsetPtr rs = DBD_LSTMAC->Recordset();
    try {
        return rs ? rs->RecordCount() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// True only while the recordset itself holds a new, unsaved row. creation_ is the wider mark: it
// stays set even when a refused write has dropped that row.
bool FMACRO::adding() const
{
    const db::RecordsetPtr rs = DBD_LSTMAC->Recordset();
    return rs && rs->EditMode() == db::dbEditAdd;
}

void FMACRO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void FMACRO::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange comes on losing the activation as well as on gaining it, and only the gain
    // matters here. It also comes when a message box closes, so Form_Activate runs again after a
    // box.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void FMACRO::Form_Activate()
{
    // A macro being created keeps its fields open whatever box has come and gone meanwhile,
    // the box of a save that was refused included: the input stays to be saved again.
    if (rowCount() == 0 && !adding() && !creation_)
        Verrouille_Saisie();
    else
        Active_Saisie();
}

// The help grid is locked with the boxes because a double-click in it writes into CTX_DETMACRO;
// DBG_AIDE_DblClick tests this same enabled state.
void FMACRO::Verrouille_Saisie()
{
    editMode_ = false;
    for (QWidget* w : {static_cast<QWidget*>(CTX_NOMMACRO), static_cast<QWidget*>(CTX_FORNAME),
                       static_cast<QWidget*>(CTX_DETMACRO), static_cast<QWidget*>(DBG_AIDE)})
        paint(w, false);
}

void FMACRO::Active_Saisie()
{
    editMode_ = true;
    for (QWidget* w : {static_cast<QWidget*>(CTX_NOMMACRO), static_cast<QWidget*>(CTX_FORNAME),
                       static_cast<QWidget*>(CTX_DETMACRO), static_cast<QWidget*>(DBG_AIDE)})
        paint(w, true);
}

void FMACRO::Cmd_ADD_Click()
{
    Active_Saisie();
    creation_ = true;
    ui::setMousePointer(ui::vbHourglass);
    try {
        const db::RecordsetPtr rs = DBD_LSTMAC->Recordset();
        // A missing recordset is thrown as a database error so that it ends in the same message
        // and the same lock as a failure of AddNew.
        if (!rs)
            throw db::Error(3420, QStringLiteral("Objet invalide ou n'est plus défini."));
        // A second click while a row is being added leaves that row and its input alone.
        if (rs->EditMode() != db::dbEditAdd) {
            // AddNew is called on the recordset directly, so the data source has to be asked
            // before the move and told after it.
            if (DBD_LSTMAC->beforeMove(ui::vbDataActionAddNew)) {
                rs->AddNew();
                DBD_LSTMAC->notifyMoved();
            }
            CTX_NOMMACRO->setFocus();
        }
    } catch (const std::exception& e) {
        const auto* dbError = dynamic_cast<const db::Error*>(&e);
        ui::MsgBox(QStringLiteral("Cmd_Add ") + (dbError ? dbError->description() : QString::fromUtf8(e.what())));
        Verrouille_Saisie();
    }
    ui::setMousePointer(ui::vbDefault);
}

void FMACRO::Cmd_Update_Click()
{
    // The name is kept before the write: the list is read again after a creation and the new
    // macro found by it.
    savedName_ = CTX_NOMMACRO->text();
    // A refused write drops the new row: it is entered again with the input kept, so that the
    // user can save it again.
    const auto keepNewRow = [this] {
        const db::RecordsetPtr rs = DBD_LSTMAC->Recordset();
        // Only a creation gets its row back, and only when the add state is gone: a refused change
        // to an existing macro must not turn into a new row.
        if (creation_ && rs && rs->EditMode() != db::dbEditAdd) {
            try {
                rs->AddNew();
            } catch (const std::exception&) {
                // The table itself is out of reach: the next save says so again.
            }
        }
    };
    try {
        DBD_LSTMAC->UpdateRecord();
    } catch (const db::Error& e) {
        // The input stays on screen, ready to be corrected or cancelled.
        keepNewRow();
        // The row is entered again before this box opens, because closing the box activates the
        // window and runs Form_Activate.
        ui::MsgBox(QStringLiteral("Cmd_Update : ") + e.description());
        return;
    } catch (const std::exception& e) {
        keepNewRow();
        ui::MsgBox(QStringLiteral("Cmd_Update : ") + QString::fromUtf8(e.what()));
        return;
    }
    if (creation_) {
        try {
            // Reading the list again does not keep the place of the new macro, so it is looked up
            // by the name saved above. FindFirst stops at the first match if several macros have
            // that name.
            DBD_LSTMAC->Refresh();
            DBD_LSTMAC->FindFirst(field(data::TMACRO::NomMacro) + QStringLiteral(" = ") + db::quoteText(savedName_));
        } catch (const std::exception&) {
            // The macro is written; only the row shown may differ.
        }
    }
    // Reached only after a successful write. The refusals above return with creation_ still set,
    // which keeps the boxes open and makes the next save count as a creation too.
    creation_ = false;
}

void FMACRO::Cmd_Annul_Click()
{
    // pendingInput is tested as well because the boxes can hold text with an empty list and no row
    // being added, as when the new row could not be entered again after a refused save.
    if (rowCount() == 0 && !adding() && !pendingInput())
        return;  // nothing to cancel
    try {
        DBD_LSTMAC->UpdateControls();
        DBD_LSTMAC->notifyMoved();
    } catch (const std::exception&) {
        // Cancelling reports nothing.
    }
    // The add state is read again after the cancel: if UpdateControls failed and the row is still
    // being added, creation_ stays set. Once the row is gone, an empty list locks the boxes, while
    // a list with rows leaves them open on an existing macro.
    if (!adding()) {
        // The macro being created is dropped.
        const bool dropped = creation_;
        creation_ = false;
        if (dropped && rowCount() == 0)
            Verrouille_Saisie();
    }
}

// The memo is asked on its own, in addition to what Dirty reports for the window. The const_cast
// lets this const method pass the window to Dirty.
bool FMACRO::pendingInput() const { return services::Dirty(const_cast<FMACRO*>(this)) || CTX_DETMACRO->DataChanged(); }

void FMACRO::Cmd_Quitter_Click() { done(QDialog::Rejected); }

// QDialog brings Escape and the title bar's close button here through reject, so these ways out
// meet the same check as Cmd_Quitter. A refusal returns before anything is unloaded and leaves the
// input on screen.
void FMACRO::done(int result)
{
    if (!closing_) {
        // The grids' change marks are not input of the macro: only the bound boxes count.
        DBG_LSTMAC->setChangeMade(false);
        DBG_AIDE->setChangeMade(false);
        if (pendingInput()) {
            ui::Beep();
            ui::MsgBox(services::TRAD(QStringLiteral("Veuillez d'abord enregistrer ou annuler vos modifications")),
                       ui::vbOKOnly);
            return;
        }
        // A creation started and left empty is dropped.
        if (adding()) {
            try {
                DBD_LSTMAC->UpdateControls();
            } catch (const std::exception&) {
            }
        }
        // Set before the unload, so that a call of done made in the course of it skips the check
        // and does not unload a second time.
        closing_ = true;
        ui::unload(this);
    }
    // If the window is already hidden by now, only the result is left to record.
    if (isVisible())
        QDialog::done(result);
    else
        setResult(result);
}

void FMACRO::DBG_AIDE_DblClick(int row)
{
    // The row is checked because it indexes the token list directly: row 0 would give entry -1.
    if (row < 1 || row > int(tokens().size()) || !DBG_AIDE->isEnabled())
        return;
    const QString k = tokens()[row - 1].token;
    const QString t = CTX_DETMACRO->toPlainText();
    // With a selection, the token goes in front of it and the selected text stays. With "^" in the
    // box and the cursor behind it, row 4 gives "^{ENTER}" and the cursor goes from 1 to 1 + 7 =
    // 8.
    const int c = qMin(CTX_DETMACRO->textCursor().selectionStart(), int(t.size()));
    CTX_DETMACRO->setPlainText(t.left(c) + k + t.mid(c));
    CTX_DETMACRO->setFocus();
    QTextCursor cursor = CTX_DETMACRO->textCursor();
    // The textChanged handler may have cut the text meanwhile: 253 characters and the 7 of {ENTER}
    // make 260, cut to 255. Qt refuses a cursor position beyond the end, hence the smaller of the
    // two values.
    cursor.setPosition(qMin(c + int(k.size()), int(CTX_DETMACRO->toPlainText().size())));
    CTX_DETMACRO->setTextCursor(cursor);
}

void FMACRO::DBG_LSTMAC_Delete()
{
    // The second button, No, is the preselected one, so Enter pressed out of habit deletes
    // nothing.
    if (ui::MsgBox(services::TRAD(QStringLiteral("Etes-vous sur de vouloir supprimer cette macro ?")),
                   ui::vbYesNo | ui::vbDefaultButton2)
        != ui::vbYes)
        return;
    try {
        DBG_LSTMAC->setMaxRows(0);
        // Input typed over the macro goes with it.
        DBD_LSTMAC->UpdateControls();
        const db::RecordsetPtr rs = DBD_LSTMAC->Recordset();
        // Only a stored current record can be deleted: a row still being added is not in the table
        // yet, and an empty list has no current record.
        if (rs && rs->EditMode() != db::dbEditAdd && !rs->Eof() && !rs->Bof())
            rs->Delete();
        DBD_LSTMAC->Refresh();
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBD_LSTMAC : ") + e.description());
    }
    // Runs after a failure too. When the last macro has gone, the count is 0 and the boxes are
    // locked, unless a creation is under way.
    Form_Activate();
}

bool FMACRO::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CTX_NOMMACRO || watched == CTX_FORNAME) {
        if (event->type() == QEvent::FocusIn) {
            static_cast<QLineEdit*>(watched)->selectAll();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter moves on like Tab and is consumed here; passed on, it would reach the
                // dialog, where Enter can press a default button.
                ui::Envoi_Touches(QStringLiteral("{TAB}"), false);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && watched == CTX_FORNAME && CTX_FORNAME->text().isEmpty()) {
            // A form name left empty becomes *, the sign that CTL_CONSEIL explains as every form,
            // so leaving the box blank means no restriction.
            setBoundText(CTX_FORNAME, QStringLiteral("*"));
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace settings
