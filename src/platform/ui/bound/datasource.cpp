/*
 * Moves a recordset from record to record and keeps a list of bound controls in step with it, in
 * both directions. Before a move, a refresh or the closing of the window, control passes through
 * beforeMove, which raises Validate and then writes the changed controls through writePending.
 * Afterwards showCurrent fills the controls from the record now current, and Reposition is raised
 * last, so its handlers find them up to date. Errors take two routes: implicit writes end in
 * resolveConflict or reportError, while Refresh and UpdateRecord let errors from their own
 * database calls reach the caller.
 */
#include "platform/ui/bound/datasource.h"

#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/dialogs.h"

#include <QEvent>
#include <QFileInfo>
#include <QWidget>
#include <QHash>

#include <memory>

namespace ui {

namespace {

// The sources of one file share one connection, as the windows of the program share the
// database they were given.
db::DatabasePtr openShared(const QString& path)
{
    // Weak pointers let a database go once its last user releases it. The key is the absolute
    // path, so a relative and a full spelling of one file share a connection.
    static QHash<QString, std::weak_ptr<db::Database>> open;
    const QString key = QFileInfo(path).absoluteFilePath();
    if (auto db = open.value(key).lock(); db && db->isOpen())
        return db;
    auto db = db::DBEngine::OpenDatabase(path);
    open.insert(key, db);
    return db;
}

}  // namespace

DataSource::DataSource(QObject* parent, const QString& name) : QObject(parent)
{
    setObjectName(name);
    // The window is looked up once, here. A source whose parent is not a widget gets no write on
    // closing.
    if (auto* w = qobject_cast<QWidget*>(parent))
        w->window()->installEventFilter(this);
}

bool DataSource::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && recordset_ && !beforeMove(vbDataActionUnload)) {
        // Ignoring the event keeps the window open, and returning true stops the event from
        // reaching the window's own close handling.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

DataSource::~DataSource()
{
    // Unbinding removes each control from the list: walk a copy.
    const QList<BoundControl*> controls = controls_;
    for (BoundControl* c : controls)
        c->setDataSource(nullptr);
}

void DataSource::setDatabaseName(const QString& path)
{
    // Naming the same file again keeps the recordset and its position, provided a database is
    // held.
    if (path == databaseName_ && database_)
        return;
    closeRecordset();
    databaseName_ = path;
    database_.reset();
}

void DataSource::setDatabase(db::DatabasePtr database)
{
    closeRecordset();
    database_ = std::move(database);
    databaseName_ = database_ ? database_->Name() : QString();
}

void DataSource::closeRecordset()
{
    if (recordset_) {
        // Raised after the reset, so listeners that ask for Recordset() get null rather than the
        // old rows.
        recordset_.reset();
        emit recordsetReplaced();
    }
}

void DataSource::Refresh()
{
    // A cancelled Validate or a refused write ends the refresh quietly, with the old recordset
    // still in place.
    if (recordset_ && !beforeMove(vbDataActionMoveFirst))
        return;
    if (!database_) {
        if (databaseName_.isEmpty())
            throw db::Error(3024, tr("Aucune base de données n'est indiquée pour %1.").arg(objectName()));
        database_ = openShared(databaseName_);
    }
    int options = readOnly_ ? db::dbReadOnly : 0;
    // Opened into a local first: if this throws, the previous recordset and its current record
    // stay usable.
    db::RecordsetPtr rs = database_->OpenRecordset(recordSource_, recordsetType_, options);
    recordset_ = std::move(rs);
    // Bof and Eof both true means no rows, and a move to the first record needs one.
    if (!(recordset_->Bof() && recordset_->Eof()))
        recordset_->MoveFirst();
    emit recordsetReplaced();
    showCurrent();
    emit Reposition();
}

int DataSource::EditMode() const
{
    int mode = recordset_ ? recordset_->EditMode() : db::dbEditNone;
    if (mode == db::dbEditNone && hasPendingInput())
        mode = db::dbEditInProgress;
    return mode;
}

bool DataSource::hasPendingInput() const
{
    for (BoundControl* c : controls_)
        if (c->DataChanged() && !c->DataField().isEmpty())
            return true;
    return false;
}

void DataSource::writePending()
{
    if (!recordset_ || !hasPendingInput())
        return;
    // Noted before Update, which ends the add mode; the bookmark step at the end depends on it.
    const bool adding = recordset_->EditMode() == db::dbEditAdd;
    if (!adding && (recordset_->Eof() || recordset_->Bof()))
        return;
    // An Edit or AddNew already begun by the program is carried on, and the Update below completes
    // it together with the controls' values.
    if (recordset_->EditMode() == db::dbEditNone)
        recordset_->Edit();
    try {
        for (BoundControl* c : std::as_const(controls_)) {
            if (!c->DataChanged() || c->DataField().isEmpty())
                continue;
            auto f = recordset_->Fields(c->DataField());
            recordset_->setValue(c->DataField(), c->valueFor(f.Type()));
        }
        recordset_->Update();
    } catch (...) {
        // The record stays as it was; the input stays in the controls for a new try.
        if (recordset_->EditMode() != db::dbEditNone)
            recordset_->CancelUpdate();
        throw;
    }
    // Cleared only once Update has succeeded, otherwise a failed write would no longer count as
    // pending.
    for (BoundControl* c : std::as_const(controls_))
        c->setDataChanged(false);
    if (adding) {
        // The record just added becomes the current one, as the windows expect.
        recordset_->setBookmark(recordset_->LastModified());
    }
}

bool DataSource::beforeMove(int action)
{
    int act = action;
    bool save = hasPendingInput();
    emit Validate(&act, &save);
    if (act == vbDataActionCancel)
        return false;
    // The input is given up but the move goes on; the old text remains on screen until showCurrent
    // next runs.
    if (!save) {
        for (BoundControl* c : std::as_const(controls_))
            c->setDataChanged(false);
        return true;
    }
    try {
        writePending();
    } catch (const db::Error& e) {
        // True from resolveConflict means the user has already been asked, so no second message
        // appears. The move is refused either way, even after Oui.
        if (!resolveConflict(e))
            reportError(e);
        return false;
    }
    return true;
}

bool DataSource::resolveConflict(const db::Error& error)
{
    if (error.number() != 3197 || !recordset_)
        return false;
    QString text = conflictText_ ? conflictText_() : QString();
    if (text.isEmpty())
        text = tr("L'enregistrement a été modifié par un autre poste depuis que vous l'avez ouvert.");
    const int answer = MsgBox(text + QStringLiteral("\r\n")
                                  + tr("Voulez-vous relire les données enregistrées ? (Oui : votre saisie est abandonnée ; "
                                       "Non : elle reste à l'écran.)"),
                              vbYesNo | vbExclamation);
    if (answer != vbYes)
        return true;
    // The refusal left the recordset on the record as the file holds it now.
    if (recordset_->EditMode() != db::dbEditNone)
        recordset_->CancelUpdate();
    for (BoundControl* c : std::as_const(controls_))
        c->setDataChanged(false);
    notifyMoved();
    return true;
}

void DataSource::reportError(const db::Error& error)
{
    int response = 1;
    emit Error(error.number(), error.description(), &response);
    if (response != 0)
        MsgBox(error.description(), vbOKOnly | vbExclamation);
}

void DataSource::UpdateRecord()
{
    if (!recordset_)
        return;
    int act = vbDataActionUpdate;
    bool save = true;
    // Handlers see save as true here even when nothing is pending; writePending then returns
    // without opening an edit.
    emit Validate(&act, &save);
    if (act == vbDataActionCancel || !save)
        return;
    writePending();   // the program asked: its error goes to the program
}

void DataSource::UpdateControls()
{
    if (recordset_ && recordset_->EditMode() != db::dbEditNone)
        recordset_->CancelUpdate();
    showCurrent();
}

void DataSource::showCurrent()
{
    // With no current record, as in an empty recordset or past either end, the bound controls are
    // shown Null.
    const bool current = recordset_ && !recordset_->Eof() && !recordset_->Bof();
    for (BoundControl* c : std::as_const(controls_)) {
        if (c->DataField().isEmpty())
            continue;
        if (current && recordset_->hasField(c->DataField())) {
            auto f = recordset_->Fields(c->DataField());
            c->showValue(f.Value(), f.Type());
        } else {
            c->showValue(QVariant(), db::dbText);
        }
    }
}

void DataSource::notifyMoved()
{
    showCurrent();
    emit Reposition();
}

// Each expansion is a whole function body, and its call runs only after beforeMove has agreed.
// True means the move was carried out, not that a record was reached: MoveNext on the last record
// arrives at Eof, blanks the controls and still returns true. Errors from the call itself go to
// the caller.
#define KX_MOVE(action, call)                 \
    if (!recordset_ || !beforeMove(action))   \
        return false;                         \
    call;                                     \
    notifyMoved();                            \
    return true;

bool DataSource::MoveFirst() { KX_MOVE(vbDataActionMoveFirst, recordset_->MoveFirst()) }
bool DataSource::MoveLast() { KX_MOVE(vbDataActionMoveLast, recordset_->MoveLast()) }
bool DataSource::MoveNext() { KX_MOVE(vbDataActionMoveNext, recordset_->MoveNext()) }
bool DataSource::MovePrevious() { KX_MOVE(vbDataActionMovePrevious, recordset_->MovePrevious()) }
bool DataSource::FindFirst(const QString& criteria) { KX_MOVE(vbDataActionFind, recordset_->FindFirst(criteria)) }
bool DataSource::FindNext(const QString& criteria) { KX_MOVE(vbDataActionFind, recordset_->FindNext(criteria)) }
bool DataSource::setBookmark(const db::Bookmark& bookmark) { KX_MOVE(vbDataActionBookmark, recordset_->setBookmark(bookmark)) }
// Validate handlers receive 9 here, the same code as for setBookmark.
bool DataSource::setAbsolutePosition(int position) { KX_MOVE(vbDataActionBookmark, recordset_->setAbsolutePosition(position)) }

#undef KX_MOVE

void DataSource::attach(BoundControl* control)
{
    // A control listed twice would be written and shown twice on each pass.
    if (!controls_.contains(control))
        controls_.append(control);
}

void DataSource::detach(BoundControl* control)
{
    controls_.removeAll(control);
}

}  // namespace ui
