// The lock of a quote text being composed: a small file "<text>.korvanex-lock" beside the text's
// place, which the workstations of the suite share. It names the workstation and the process that
// compose the text, so that a second workstation neither composes nor saves over it. The office
// keeps lock files of its own beside an open document; they are not these and are never touched.
//
// A lock whose process no longer runs on the workstation that wrote it (a composition that ended
// without its closing, a program that was killed) is taken over.
#pragma once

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
    // Whether the lock file still names this process (nobody removed or took it meanwhile).
    bool stillHeld() const;
    // Removes the lock file when it is still this process's own.
    void release();

    bool held() const { return held_; }
    QString textPath() const { return text_; }
    const Holder& holder() const { return holder_; }
    QString error() const { return error_; }

    // This process as a holder, and whether a holder's process still runs (another workstation's
    // process always counts as running: it cannot be seen from here).
    static Holder self();
    static bool holderAlive(const Holder& h);
    static Holder read(const QString& lockPath);

private:
    QString text_;
    bool held_ = false;
    Holder holder_;
    QString error_;
};

}  // namespace composition
