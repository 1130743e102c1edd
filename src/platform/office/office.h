// The link to the office suite that plays Word and Excel: starts a LibreOffice process of its own
// (private profile, unique pipe name), connects to it over UNO with retries, notices when it has
// gone, and ends it. Shared by platform/word and platform/excel; the program itself never reaches
// it directly.
//
// One process per application, as Word and Excel were separate programs: quitting the spreadsheet
// must never close the quote text. Process::shared(App::Writer) and Process::shared(App::Calc) are
// the two processes of the running program; each is started on first use and started again after
// it died.
//
// The text office is kept warm: the program starts it in the background once its main window is up
// (startInBackground), and it stays for the program's whole run, with no window of its own, whatever
// texts are opened and closed in it (starting it takes seconds, opening a text in it a fraction of
// one). When it stops by itself (killed, crashed), a new one is started in the background at once
// and the program is told (setStopNotice), so that the next text opens as fast as before.
//
// The offices run in French: their menus and questions, and the language of new texts.
//
// No office outlives the program: each is started as a child that the kernel ends with the program
// (a crash or a kill included), the program's end ends them (endAll), and their private profile
// folders go with them; a run's first office start removes the profiles that ended runs left.
//
// The office is the one installed with the build (LibreOffice's program folder), or the one whose
// program folder the environment variable KORVANEX_OFFICE_PROGRAM_DIR names.
//
// Every failure raises office::Error with a description a user can act on.
#pragma once

#include "platform/sys/error.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace office {

// The office link's failure (the office cannot be started, stopped, answers no more); number 429,
// the platform's "cannot create the object".
class Error : public sys::PlatformError {
public:
    explicit Error(const QString& description) : sys::PlatformError(429, description) {}
};

enum class App { Writer, Calc };

// Whether new office processes run without any window: true when KORVANEX_OFFICE_HEADLESS=1, or
// when Qt runs on the offscreen platform (QT_QPA_PLATFORM=offscreen) and KORVANEX_OFFICE_HEADLESS
// is not 0.
bool headlessByDefault();

struct StartOptions {
    bool headless = headlessByDefault();
    int connectTimeoutMs = 90000;   // a first start with a new profile takes several seconds
};

class Process {
public:
    // The program's process for this application: started on first use, restarted when the one
    // kept has died or was ended.
    static std::shared_ptr<Process> shared(App app);
    // The program's process for this application when one is running; never starts one.
    static std::shared_ptr<Process> running(App app);
    // A private process, for tests that need their own office.
    static std::shared_ptr<Process> start(App app, const StartOptions& options = {});

    ~Process();   // ends the process
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    App app() const;
    bool headless() const;
    qint64 pid() const;
    QString pipeName() const;
    QString profileDir() const;

    // True while the process runs and the bridge answers.
    bool isAlive() const;
    // Number of documents (texts, workbooks) open in this office, the user's own included; 0 when
    // the office has gone.
    int documentCount() const;

    // Ends the office: asks it to terminate, then kills it when it does not within a few seconds.
    void terminate();
    // True once the program ended the office (terminate, or the user leaving nothing open in it),
    // false while it runs or when it stopped by itself (killed, crashed).
    bool wasEnded() const;
    // Ends the office after the user closed the last document open in it (any thread).
    void endLeftByUser();

    // A pinned process is not ended by Quit when its last document closes, nor when the user closes
    // it in the office's window (its start window is closed instead): the program's text office,
    // and the one office a test program keeps for all its cases.
    void setPinned(bool pinned);
    bool pinned() const;

    struct Impl;   // UNO side, see platform/office/uno.h
    Impl& impl() const { return *d; }

private:
    Process();
    std::unique_ptr<Impl> d;
};

// Starts the program's process for this application on a thread of its own, unless one runs or is
// starting: the first need (Process::shared) then waits only for what is left of its start. Nothing
// of the office is shown.
void startInBackground(App app);

// What the program does when one of its shared processes stopped by itself (killed, crashed): called
// once per stop, on a thread of the office link, after a new process was asked for in the
// background. documentsLost: texts or workbooks were open in it (their windows tell the user of
// them). Null: nothing is done beyond the new start.
void setStopNotice(std::function<void(App app, bool documentsLost)> notice);

// Ends every office the program started that still runs, and removes their profiles: called when
// the program ends. An office also dies with the program when the program is killed or crashes.
void endAll();

// Removes the private profile folders that runs of the program which have ended (killed, crashed)
// left behind, leaving those of running programs and offices; returns how many went. The first
// office a run starts calls it.
int removeDeadProfiles();

// The private profile of an office of this program (of any run) that a path lies in ("" when it
// lies in none); whether an office runs on a profile, and whether it is one of this run's offices.
QString programProfileOf(const QString& path);
bool isLiveProfile(const QString& profile);
bool isOwnProfile(const QString& profile);

// file:// URL of a local path, and back (UNO names files by URL).
QString toFileUrl(const QString& localPath);
QString fromFileUrl(const QString& url);

}   // namespace office
