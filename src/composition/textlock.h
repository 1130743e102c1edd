// The lock of a quote text being composed: a small file "<text>.korvanex-lock" beside the text's
// place, which the workstations of the suite share. It names the workstation and the process that
// compose the text, so that a second workstation neither composes nor saves over it. The office
// keeps lock files of its own beside an open document; they are not these and are never touched.
//
// A lock whose process no longer runs on the workstation that wrote it (a composition that ended
// without its closing, a program that was killed) is taken over, and so is a lock nobody can read
// (empty or damaged) once it is older than the few seconds its writer needs to fill it. A lock of
// another workstation cannot be checked from here: the user is told its file and its age and may
// take it over (takeOver) once he has made sure that workstation no longer composes the text.
//
// Taking over never removes a lock by name: the stale file is first renamed to a name of this
// taker's own, and the new lock is then created only when absent. Two takers of one stale lock
// cannot both hold it: only one of them can rename the stale file away, and a taker who finds he
// renamed a fresh lock instead puts it back.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace composition {

class TextLock {
public:
    // The workstation and process that hold a lock file (empty when unreadable).
    struct Holder {
        QString workstation;
        qint64 pid = 0;
        QString startMark;   // the process's start time, so that a reused number does not count
        QString user;
        QByteArray content;  // the lock file's bytes as read
        QDateTime written;   // the lock file's last change; invalid when there was no file
    };

    enum class Result { Taken, HeldElsewhere, Failed };

    TextLock() = default;
    ~TextLock();   // releases a lock it holds
    TextLock(const TextLock&) = delete;
    TextLock& operator=(const TextLock&) = delete;

    // The lock file that goes with a text's local path.
    static QString lockPathFor(const QString& textLocalPath);

    // Takes the lock of the text (local path). HeldElsewhere: another live process holds it
    // (holder() says which); Failed: the file could not be written (error() says why).
    Result take(const QString& textLocalPath);
    // Takes over the lock Seen (as take() reported it in holder()) after the user confirmed that
    // its holder no longer composes the text. HeldElsewhere when the lock changed meanwhile (a
    // new holder, or another taker was first).
    Result takeOver(const QString& textLocalPath, const Holder& seen);
    // Whether the lock file still names this process (nobody removed or took it meanwhile).
    bool stillHeld() const;
    // Removes the lock file when it is still this process's own.
    void release();

    bool held() const { return held_; }
    QString textPath() const { return text_; }
    const Holder& holder() const { return holder_; }
    QString error() const { return error_; }

    // This process as a holder, and whether a holder's process still runs (another workstation's
    // process always counts as running: it cannot be seen from here; an unreadable lock counts as
    // being written for kUnreadableGraceSeconds after its last change, then as stale).
    static Holder self();
    static bool holderAlive(const Holder& h);
    static Holder read(const QString& lockPath);
    // A holder whose process can be checked from here (this workstation's, readable).
    static bool checkableHere(const Holder& h);
    static constexpr int kUnreadableGraceSeconds = 5;

    // "3 min", "2 h 05 min", "12 s": how long ago a lock was last written, for messages.
    static QString ageText(const Holder& h);

private:
    // Moves the stale lock Seen out of the way and creates this process's lock in its place.
    Result replaceStale(const QString& path, const Holder& seen);
    Result create(const QString& path);

    QString text_;
    bool held_ = false;
    Holder holder_;
    QString error_;
};

}  // namespace composition
