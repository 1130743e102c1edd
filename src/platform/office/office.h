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
// The office is the one installed with the build (LibreOffice's program folder), or the one whose
// program folder the environment variable KORVANEX_OFFICE_PROGRAM_DIR names.
//
// Every failure raises office::Error with a description a user can act on.
#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

namespace office {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& description);
    QString description() const { return description_; }

private:
    QString description_;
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

    // A pinned process is not ended by Quit when its last document closes (tests keep one office
    // for a whole test program).
    void setPinned(bool pinned);
    bool pinned() const;

    struct Impl;   // UNO side, see platform/office/uno.h
    Impl& impl() const { return *d; }

private:
    Process();
    std::unique_ptr<Impl> d;
};

// file:// URL of a local path, and back (UNO names files by URL).
QString toFileUrl(const QString& localPath);
QString fromFileUrl(const QString& url);

}   // namespace office
