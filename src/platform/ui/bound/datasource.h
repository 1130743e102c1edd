// A data source of a working window (the DBD_... controls): a database, a record source (a table
// name or a statement, rewritten and re-read while the window runs) and the recordset it opened.
// Bound controls follow its current record; moving to another record first writes the pending
// input of the bound controls into the record it leaves, as the working windows expect.
//
// Events, as Qt signals raised on the windowing thread:
//  - Validate(action, save) before a move, an update or a refresh: *save tells whether bound input
//    is pending; setting *action to 0 cancels the operation, *save to false drops the input.
//  - Reposition() after every move (also after a refresh and after a find).
//  - Closing the source's window writes pending input as a move does.
//  - Error(number, description, response) when the source fails in an operation the program did
//    not call itself (the write of a grid's row, the implicit write on a move); *response is 1
//    on entry: left at 1 the source shows the description in a message box, 0 stays silent.
#pragma once

#include "platform/db/db.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace ui {

class BoundControl;

// The Validate actions (and the value that cancels).
enum DataAction : int {
    vbDataActionCancel = 0,
    vbDataActionMoveFirst = 1,
    vbDataActionMovePrevious = 2,
    vbDataActionMoveNext = 3,
    vbDataActionMoveLast = 4,
    vbDataActionAddNew = 5,
    vbDataActionUpdate = 6,
    vbDataActionDelete = 7,
    vbDataActionFind = 8,
    vbDataActionBookmark = 9,
    vbDataActionClose = 10,
    vbDataActionUnload = 11,
};

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr, const QString& name = QString());
    ~DataSource() override;

    // The database file. Setting a new name closes the recordset; the next Refresh opens the file
    // (shared with every other source of the same file opened through this call).
    QString DatabaseName() const { return databaseName_; }
    void setDatabaseName(const QString& path);
    // Uses a database the program already holds open (its name becomes DatabaseName).
    void setDatabase(db::DatabasePtr database);
    db::DatabasePtr Database() const { return database_; }

    // A table name, a saved query name or a statement in the suite's SQL dialect.
    QString RecordSource() const { return recordSource_; }
    void setRecordSource(const QString& source) { recordSource_ = source; }

    // db::dbOpenTable, dbOpenDynaset or dbOpenSnapshot; 0 lets the database choose (a table for a
    // table name, a dynaset for a statement).
    int RecordsetType() const { return recordsetType_; }
    void setRecordsetType(int type) { recordsetType_ = type; }
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }

    // Re-opens the record source and moves to its first record (when it has one). Pending bound
    // input is written first. Failures raise db::Error to the caller.
    void Refresh();
    // The open recordset; null before the first Refresh.
    db::RecordsetPtr Recordset() const { return recordset_; }

    // The recordset's edit mode, or db::dbEditInProgress while a bound control holds input that
    // is not written yet.
    int EditMode() const;
    // Writes the bound controls' pending input into the current record (Validate first).
    void UpdateRecord();
    // Cancels: drops pending input and an edit in progress, shows the current record again.
    void UpdateControls();

    // Moves that raise Validate before (pending input written) and Reposition after. A find
    // that matches nothing leaves the record where it was (NoMatch is set). Each returns false
    // when Validate cancelled the move.
    bool MoveFirst();
    bool MoveLast();
    bool MoveNext();
    bool MovePrevious();
    bool FindFirst(const QString& criteria);
    bool FindNext(const QString& criteria);
    bool setBookmark(const db::Bookmark& bookmark);
    bool setAbsolutePosition(int position);   // 0-based
    // Tells the bound controls the recordset was moved directly by the program.
    void notifyMoved();

    // Runs Validate and writes pending input; false when the move must not happen. Used by the
    // controls that move the recordset themselves (the bound grid).
    bool beforeMove(int action);

    // Reports an error of an operation the program did not call (the Error event, then a message
    // box unless a handler answered 0).
    void reportError(const db::Error& error);

    // A write refused because another workstation changed the record since this window read it
    // (error 3197): the window names the record in the sentence `setConflictText` gives (asked
    // when the refusal comes, e.g. "Le dossier 12 a été modifié par un autre poste depuis que
    // vous l'avez ouvert."), and the user chooses: Oui reads the record again, the input is
    // dropped; Non keeps the input on screen (a new save then writes it over the other
    // workstation's change, knowingly). Returns false, showing nothing, for any other error.
    // Implicit writes (a move) answer such a refusal the same way.
    void setConflictText(std::function<QString()> text) { conflictText_ = std::move(text); }
    bool resolveConflict(const db::Error& error);

    // Bound controls (they bind themselves through BoundControl::setDataSource).
    void attach(BoundControl* control);
    void detach(BoundControl* control);
    QList<BoundControl*> boundControls() const { return controls_; }
    bool hasPendingInput() const;

protected:
    // Closing the window the source belongs to writes the pending input first (Validate with
    // vbDataActionUnload); a cancelled Validate or a refused write keeps the window open.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void Reposition();
    void Validate(int* action, bool* save);
    void Error(int number, const QString& description, int* response);
    // The recordset was replaced (Refresh, new database): grids re-read their rows.
    void recordsetReplaced();

private:
    void writePending();
    void showCurrent();
    void closeRecordset();

    QString databaseName_;
    db::DatabasePtr database_;
    QString recordSource_;
    int recordsetType_ = 0;
    bool readOnly_ = false;
    QString tag_;
    QString caption_;
    db::RecordsetPtr recordset_;
    QList<BoundControl*> controls_;
    std::function<QString()> conflictText_;
};

}  // namespace ui
