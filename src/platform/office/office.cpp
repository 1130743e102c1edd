#include "platform/office/office.h"
#include "platform/office/uno.h"
#include "platform/office/counting.h"
#include "platform/sys/log.h"

#include <com/sun/star/awt/AsyncCallback.hpp>
#include <com/sun/star/awt/DeviceInfo.hpp>
#include <com/sun/star/awt/XCallback.hpp>
#include <com/sun/star/awt/PosSize.hpp>
#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/awt/XDevice.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/FrameAction.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFrameActionListener.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <com/sun/star/util/XCloseBroadcaster.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef LIBREOFFICE_PROGRAM_DIR
#define LIBREOFFICE_PROGRAM_DIR "/usr/lib/libreoffice/program"
#endif

namespace office {

css::beans::PropertyValue prop(const char* name, const Any& value)
{
    css::beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

bool headlessByDefault()
{
    const QByteArray flag = qgetenv("KORVANEX_OFFICE_HEADLESS");
    if (flag == "1")
        return true;
    if (flag == "0")
        return false;
    return qgetenv("QT_QPA_PLATFORM") == "offscreen";
}

QString toFileUrl(const QString& localPath)
{
    return QUrl::fromLocalFile(QFileInfo(localPath).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

QString fromFileUrl(const QString& url)
{
    return QUrl(url).toLocalFile();
}

namespace {

const char* appName(office::App app) { return app == office::App::Writer ? "text" : "spreadsheet"; }

// Whether the thread whose stat file this is has ended (a zombie, or gone).
bool threadEnded(const QString& statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    if (close <= 0 || close + 2 >= line.size())
        return line.isEmpty();
    return line[close + 2] == 'Z' || line[close + 2] == 'X';
}

}   // namespace

bool processRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    // An office this program started is its child: once ended it is reaped here (a child of
    // another program gives ECHILD and is only looked at).
    int status = 0;
    if (::waitpid(static_cast<pid_t>(pid), &status, WNOHANG) == static_cast<pid_t>(pid))
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return false;
    // A detached office is reparented; where nobody reaps it, a dead one stays a zombie. Its main
    // thread shows as one as soon as it has ended, while the office's other threads may still be
    // ending: the office has ended once they have too.
    if (!threadEnded(QStringLiteral("/proc/%1/stat").arg(pid)))
        return true;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!threadEnded(tasks.filePath(task + QStringLiteral("/stat"))))
            return true;
    return false;
}

namespace {

// Waits a while for an office asked to end, then kills it; waits for it to go.
void waitThenKill(qint64 pid, int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (processRunning(pid) && clock.elapsed() < waitMs)
        QThread::msleep(50);
    if (processRunning(pid))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    for (int i = 0; i < 100 && processRunning(pid); ++i)
        QThread::msleep(20);
}

// The program's own UNO environment, made once: it holds the bridge factory and the connector.
Reference<css::uno::XComponentContext> localContext()
{
    static std::once_flag once;
    static Reference<css::uno::XComponentContext> context;
    static QString failure;
    std::call_once(once, [] {
        // The URE finds its types and services through this bootstrap file; the program needs no
        // wrapper script to set it.
        // When the office dies, the bridge's next write to its pipe would raise SIGPIPE and end
        // the program: the write must fail instead, and the call report the office's end.
        struct sigaction current {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGPIPE, SIG_IGN);
        if (qEnvironmentVariableIsEmpty("URE_BOOTSTRAP"))
            qputenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" LIBREOFFICE_PROGRAM_DIR "/fundamentalrc");
        try {
            context = cppu::defaultBootstrap_InitialComponentContext();
        } catch (const css::uno::Exception& e) {
            failure = qs(e);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    });
    if (!context.is())
        throw Error(QStringLiteral("The office components could not be loaded (%1).").arg(failure));
    return context;
}

class BridgeListener : public cppu::WeakImplHelper1<css::lang::XEventListener> {
public:
    BridgeListener(std::shared_ptr<std::atomic<bool>> gone, std::function<void()> onGone)
        : gone_(std::move(gone)), onGone_(std::move(onGone)) {}
    void SAL_CALL disposing(const css::lang::EventObject&) override
    {
        if (gone_->exchange(true))
            return;
        if (onGone_)
            onGone_();
    }

private:
    std::shared_ptr<std::atomic<bool>> gone_;
    std::function<void()> onGone_;
};

// The office's start window (its "start centre") in a frame: a view without a document.
void closeIfStartWindow(const Reference<css::frame::XFrame>& frame)
{
    try {
        auto controller = frame->getController();
        if (!controller.is() || controller->getModel().is())
            return;
        Reference<css::util::XCloseable> closeable(frame, UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        else
            frame->dispose();
    } catch (const css::uno::Exception&) {
        // The office went, or the frame was closed meanwhile: there is no window left either way.
    }
}

// Closes the office's start window once the office is done with what brought it (its own close of
// the text): run as a callback the office makes from its event loop.
class StartWindowCloser : public cppu::WeakImplHelper1<css::awt::XCallback> {
public:
    void SAL_CALL notify(const Any& data) override
    {
        Reference<css::frame::XFrame> frame(data, UNO_QUERY);
        if (frame.is())
            closeIfStartWindow(frame);
    }
};

// When the user closes the last text in the office's window, the office puts its start window in
// that window's place instead of closing it. A kept office must show nothing of its own: the start
// window is closed as soon as the office has finished closing the text (closed while the office is
// still at it, the office's close would never end).
class StartWindowWatch : public cppu::WeakImplHelper1<css::frame::XFrameActionListener> {
public:
    explicit StartWindowWatch(std::weak_ptr<Process> process) : process_(std::move(process)) {}
    void SAL_CALL frameAction(const css::frame::FrameActionEvent& e) override
    {
        if (e.Action != css::frame::FrameAction_COMPONENT_REATTACHED &&
            e.Action != css::frame::FrameAction_COMPONENT_ATTACHED)
            return;
        auto p = process_.lock();
        if (!p || !p->pinned() || !e.Frame.is())
            return;
        try {
            auto later = css::awt::AsyncCallback::create(p->impl().remote);
            later->addCallback(new StartWindowCloser, Any(e.Frame));
        } catch (const css::uno::Exception&) {
            // The office is going: its windows go with it.
        }
    }
    void SAL_CALL disposing(const css::lang::EventObject&) override {}

private:
    std::weak_ptr<Process> process_;
};

// When the user closes the last document of an office that is not kept (the spreadsheet's, a test's
// own), the office ends, as Word and Excel ended when the user closed their last document:
// otherwise its start window would stay over the program. The office tells of the closing on a
// thread of its own, before the document has gone: the check is made a moment later, on a thread
// of its own too.
void endWhenUserLeftNothingOpen(const std::weak_ptr<Process>& weak, const std::shared_ptr<std::atomic<int>>& weighed)
{
    std::thread([weak, weighed] {
        QThread::msleep(300);
        [&weak] {
            auto p = weak.lock();
            if (!p || p->pinned() || !p->isAlive())
                return;
            if (p->documentCount() == 0)
                p->endLeftByUser();
        }();
        if (weighed)
            ++*weighed;
    }).detach();
}

class CloseWatch : public cppu::WeakImplHelper1<css::util::XCloseListener> {
public:
    CloseWatch(std::shared_ptr<DocumentWatch> w, std::weak_ptr<Process> process, std::shared_ptr<std::atomic<int>> open,
               std::shared_ptr<std::atomic<int>> weighed)
        : w_(std::move(w)), process_(std::move(process)), open_(std::move(open)), weighed_(std::move(weighed)) {}
    void SAL_CALL queryClosing(const css::lang::EventObject&, sal_Bool) override {}
    void SAL_CALL notifyClosing(const css::lang::EventObject&) override
    {
        gone();
        if (!w_->closing.load() && !process_.expired())
            endWhenUserLeftNothingOpen(process_, weighed_);
        else if (weighed_)
            ++*weighed_;   // the program's own close leaves its office as it is
    }
    void SAL_CALL disposing(const css::lang::EventObject&) override { gone(); }

private:
    void gone()
    {
        w_->closed.store(true);
        if (open_ && !counted_.exchange(true))
            --*open_;
    }
    std::shared_ptr<DocumentWatch> w_;
    std::weak_ptr<Process> process_;
    std::shared_ptr<std::atomic<int>> open_;
    std::shared_ptr<std::atomic<int>> weighed_;
    std::atomic<bool> counted_{false};
};

// Answers the office's questions while loading without any dialog: a file locked by another
// workstation or office opens read-only (approve), anything else is aborted and the load fails.
class QuietHandler : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
public:
    void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& request) override
    {
        if (!request.is())
            return;
        const auto continuations = request->getContinuations();
        Reference<css::task::XInteractionAbort> abort;
        for (const auto& c : continuations) {
            Reference<css::task::XInteractionApprove> approve(c, UNO_QUERY);
            if (approve.is()) {
                approve->select();
                return;
            }
            Reference<css::task::XInteractionAbort> a(c, UNO_QUERY);
            if (a.is())
                abort = a;
        }
        if (abort.is())
            abort->select();
    }
};

// The program's processes for texts and workbooks, and every office it started that may still
// run (a text left open for the user outlives the handles on its office), ended at the program's
// end.
struct Registry {
    std::mutex mutex;
    std::weak_ptr<Process> writer, calc;
    // The kept text office lives as long as the program, whoever holds it meanwhile.
    std::shared_ptr<Process> keptWriter;
    // Held while an application's process is being started (shared() waits on it, running() not).
    std::mutex writerStart, calcStart;
    std::function<void(App, bool)> stopNotice;
    struct Started {
        qint64 pid = 0;
        QString profile;
        std::weak_ptr<Process> process;
    };
    std::mutex startedMutex;   // apart: shared() holds the other while it starts an office
    std::vector<Started> started;
};
Registry& registry()
{
    static Registry* r = new Registry;   // used up to the program's last moment, never destroyed
    return *r;
}

// Tells the program that one of its offices stopped by itself, and starts a kept one again.
void stoppedByItself(App app, const std::weak_ptr<Process>& weak);

// Starts the office as a child of the program that dies with it, whatever way the program ends
// (a crash, a kill): the kernel ends it when the program's launching thread ends. That thread is
// one of the program's own, kept for its whole run, so that an office started from a short-lived
// thread does not die with that thread.
class Launcher {
public:
    static Launcher& instance()
    {
        static Launcher* l = new Launcher;   // lives as long as the program
        return *l;
    }

    pid_t spawn(const QString& program, const QStringList& args, const QProcessEnvironment& env)
    {
        // Everything the child needs is made before the fork: after it, only calls that are safe
        // in a copy of a program running several threads.
        Job job;
        job.program = QFile::encodeName(program);
        job.store.push_back(job.program);
        for (const QString& a : args)
            job.store.push_back(a.toLocal8Bit());
        const int argc = int(job.store.size());
        for (const QString& e : env.toStringList())
            job.store.push_back(e.toLocal8Bit());
        for (int i = 0; i < argc; ++i)
            job.argv.push_back(job.store[i].data());
        job.argv.push_back(nullptr);
        for (size_t i = argc; i < job.store.size(); ++i)
            job.envp.push_back(job.store[i].data());
        job.envp.push_back(nullptr);
        auto result = job.pid.get_future();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(&job);
        }
        wake_.notify_one();
        return result.get();
    }

private:
    struct Job {
        QByteArray program;
        std::vector<QByteArray> store;
        std::vector<char*> argv, envp;
        std::promise<pid_t> pid;
    };

    Launcher()
    {
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        for (;;) {
            Job* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return !jobs_.empty(); });
                job = jobs_.front();
                jobs_.pop_front();
            }
            job->pid.set_value(forkExec(*job));
        }
    }

    static pid_t forkExec(Job& job)
    {
        // A pipe closed by a successful exec tells the program whether the office's binary ran.
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0)
            return -1;
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child: ended by the kernel when the launching thread (the program) ends.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);   // the program ended before this line: nothing to run for
            ::setpgid(0, 0);    // the terminal's Ctrl+C goes to the program, which ends its office
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, 0);
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            // None of the program's files, sockets or locks (the work database's lock) goes along.
            const unsigned keep = unsigned(report[1]);
            if (keep > 3)
                ::syscall(SYS_close_range, 3u, keep - 1, 0u);
            ::syscall(SYS_close_range, keep + 1, ~0u, 0u);
            ::execve(job.program.constData(), job.argv.data(), job.envp.data());
            const int failure = errno;
            [[maybe_unused]] const auto written = ::write(report[1], &failure, sizeof failure);
            ::_exit(127);
        }
        ::close(report[1]);
        if (pid < 0) {
            ::close(report[0]);
            return -1;
        }
        int failure = 0;
        ssize_t got;
        do
            got = ::read(report[0], &failure, sizeof failure);
        while (got < 0 && errno == EINTR);
        ::close(report[0]);
        if (got > 0) {
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        return pid;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job*> jobs_;
};

// Private profiles are folders named after the program's run: korvanex-office-<pid>-<tag>.
const QLatin1String kProfilePrefix("korvanex-office-");

QString profileBase()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

// Whether a running process was started on the profile (its command line names it).
bool profileInUse(const QString& profile)
{
    const QByteArray url = toFileUrl(profile).toUtf8();
    const QByteArray path = QFile::encodeName(QFileInfo(profile).absoluteFilePath());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile f(proc.filePath(entry + QStringLiteral("/cmdline")));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray cmd = f.readAll();
        if (cmd.contains(url) || cmd.contains(path + '\0') || cmd.contains(path + '/'))
            return true;
    }
    return false;
}

// The settings a new private profile starts with: the office speaks French (its menus, its
// questions), and new texts are written in French (spelling, hyphenation). The formats of numbers
// and dates stay the system's: the spreadsheet reads the numbers the program enters by them.
void writeFrenchSettings(const QString& profile)
{
    const QString user = QDir(profile).filePath(QStringLiteral("user"));
    QDir().mkpath(user);
    QFile f(QDir(user).filePath(QStringLiteral("registrymodifications.xcu")));
    if (f.exists() || !f.open(QIODevice::WriteOnly))
        return;
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooLocale" oor:op="fuse"><value>fr</value></prop></item>
<item oor:path="/org.openoffice.Office.Linguistic/General"><prop oor:name="DefaultLocale" oor:op="fuse"><value>fr-FR</value></prop></item>
<item oor:path="/org.openoffice.Office.Linguistic/General"><prop oor:name="UILocale" oor:op="fuse"><value>fr</value></prop></item>
</oor:items>
)");
}

}   // namespace

int removeDeadProfiles()
{
    int removed = 0;
    const QDir base(profileBase());
    const QFileInfoList folders =
        base.entryInfoList({kProfilePrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    if (folders.isEmpty())
        return 0;
    for (const QFileInfo& folder : folders) {
        // The run that made it: still running (the office may not have started yet), it is left.
        const QString rest = folder.fileName().mid(kProfilePrefix.size());
        bool numeric = false;
        const qint64 owner = rest.section(QLatin1Char('-'), 0, 0).toLongLong(&numeric);
        if (numeric && owner == QCoreApplication::applicationPid())
            continue;
        if (numeric && processRunning(owner) && folder.lastModified().secsTo(QDateTime::currentDateTime()) < 24 * 3600)
            continue;
        if (profileInUse(folder.absoluteFilePath()))
            continue;
        if (QDir(folder.absoluteFilePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

QString programProfileOf(const QString& path)
{
    // The office names its user folder inside the profile ("<profile>/user") or the profile itself.
    QString p = QDir::cleanPath(path);
    for (int depth = 0; depth < 3 && p.size() > 1; ++depth) {
        if (QFileInfo(p).fileName().startsWith(kProfilePrefix))
            return p;
        p = QFileInfo(p).path();
    }
    return {};
}

bool isLiveProfile(const QString& profile)
{
    return profileInUse(profile);
}

bool isOwnProfile(const QString& profile)
{
    const QString mine = QFileInfo(profile).absoluteFilePath();
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.startedMutex);
    for (const auto& s : r.started)
        if (QFileInfo(s.profile).absoluteFilePath() == mine && processRunning(s.pid))
            return true;
    return false;
}

namespace {

// The office's program folder: the one the program was built against, unless the workstation's
// KORVANEX_OFFICE_PROGRAM_DIR names another installation.
QString programDir()
{
    const QString set = qEnvironmentVariable("KORVANEX_OFFICE_PROGRAM_DIR");
    return set.isEmpty() ? QStringLiteral(LIBREOFFICE_PROGRAM_DIR) : set;
}

QString sofficeBinary()
{
    const QString bin = programDir() + QStringLiteral("/soffice.bin");
    if (QFileInfo::exists(bin))
        return bin;
    return programDir() + QStringLiteral("/soffice");
}

}   // namespace

// ---------------------------------------------------------------------------------------------

void Process::Impl::check() const
{
    if (terminated.load())
        throw Error(QStringLiteral("The office was closed."));
    if (gone->load() || !processRunning(pid))
        throw Error(QStringLiteral("The office is no longer running: it was closed or stopped."));
}

Reference<css::uno::XInterface> Process::Impl::create(const char* service) const
{
    check();
    return factory->createInstanceWithContext(OUString::createFromAscii(service), remote);
}

Reference<css::lang::XComponent> Process::Impl::load(const QString& url,
                                                     QVector<css::beans::PropertyValue> props) const
{
    check();
    props.append(prop("InteractionHandler",
                      Reference<css::task::XInteractionHandler>(new QuietHandler)));
    Reference<css::frame::XComponentLoader> loader(desktop, UNO_QUERY_THROW);
    Sequence<css::beans::PropertyValue> args(props.size());
    auto* out = args.getArray();
    for (int i = 0; i < props.size(); ++i)
        out[i] = props[i];
    return loader->loadComponentFromURL(ou(url), "_blank", 0, args);
}

void Process::Impl::watch(const Reference<css::lang::XComponent>& doc,
                          const std::shared_ptr<DocumentWatch>& w, const std::shared_ptr<Process>& process)
{
    std::shared_ptr<std::atomic<int>> open, weighed;
    if (process) {
        open = process->impl().openDocuments;
        weighed = process->impl().closesWeighed;
        ++*open;
    }
    Reference<css::util::XCloseListener> listener(new CloseWatch(w, process, open, weighed));
    Reference<css::util::XCloseBroadcaster> broadcaster(doc, UNO_QUERY);
    if (broadcaster.is())
        broadcaster->addCloseListener(listener);
    doc->addEventListener(Reference<css::lang::XEventListener>(listener, UNO_QUERY));
    if (!process)
        return;
    Reference<css::frame::XModel> model(doc, UNO_QUERY);
    auto controller = model.is() ? model->getCurrentController() : Reference<css::frame::XController>();
    auto frame = controller.is() ? controller->getFrame() : Reference<css::frame::XFrame>();
    if (frame.is())
        frame->addFrameActionListener(new StartWindowWatch(process));
}

// ---------------------------------------------------------------------------------------------

Process::Process() : d(std::make_unique<Impl>()) {}

Process::~Process()
{
    try {
        // A text left open for the user outlives the program; an office with nothing open ends.
        if (!d->terminated.load() && processRunning(d->pid) && documentCount() == 0)
            terminate();
    } catch (const std::exception& e) {
        // An office that cannot be asked is left to the kernel, which ends it with the program.
        qCInfo(sys::lcOffice) << "office" << d->pid << "not ended at its release:" << e.what();
    } catch (const css::uno::Exception& e) {
        qCInfo(sys::lcOffice) << "office" << d->pid << "not ended at its release:" << qs(e);
    } catch (...) {
        // A destructor lets nothing through.
        qCInfo(sys::lcOffice) << "office" << d->pid << "not ended at its release";
    }
    // The profile of an office that ended (or was killed) is of no more use.
    if (!d->profile.isEmpty() && !processRunning(d->pid))
        QDir(d->profile).removeRecursively();
}

std::shared_ptr<Process> Process::start(App app, const StartOptions& options)
{
    const auto ctx = localContext();
    std::shared_ptr<Process> p(new Process());
    Impl& d = *p->d;
    d.app = app;
    d.headless = options.headless;
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(16);
    d.pipe = QStringLiteral("korvanex_%1_%2_%3")
                 .arg(app == App::Writer ? QStringLiteral("word") : QStringLiteral("excel"))
                 .arg(QCoreApplication::applicationPid())
                 .arg(tag);
    // The first office of a run clears the profiles that ended runs (a crash, a kill) left.
    static std::once_flag reaped;
    std::call_once(reaped, [] { removeDeadProfiles(); });
    d.profile = QDir(profileBase()).filePath(kProfilePrefix + QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(tag));
    QDir().mkpath(d.profile);
    writeFrenchSettings(d.profile);
    d.startedAtMs = QDateTime::currentMSecsSinceEpoch();

    QStringList args{QStringLiteral("--invisible"), QStringLiteral("--nologo"),
                     QStringLiteral("--norestore"), QStringLiteral("--nodefault"),
                     QStringLiteral("--nolockcheck"),
                     QStringLiteral("-env:UserInstallation=") + toFileUrl(d.profile),
                     QStringLiteral("--accept=pipe,name=%1;urp;").arg(d.pipe)};
    if (d.headless)
        args.prepend(QStringLiteral("--headless"));

    // The office is a program of its own: it must not inherit the program's sanitizer or test
    // settings, nor Qt's offscreen platform.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
                            "QT_QPA_PLATFORM", "URE_BOOTSTRAP"})
        env.remove(QString::fromLatin1(var));

    auto connector = css::connection::Connector::create(ctx);
    auto bridgeFactory = css::bridge::BridgeFactory::create(ctx);
    QElapsedTimer clock;
    clock.start();
    Reference<css::connection::XConnection> connection;
    // On its first start with a new profile the office builds the profile, then ends and asks to
    // be started again: start it again when it ends before answering (at most a few times).
    int starts = 0;
    for (;;) {
        if (!processRunning(d.pid)) {
            if (++starts > 4) {
                qCWarning(sys::lcOffice) << appName(app) << "office stopped while starting";
                QDir(d.profile).removeRecursively();
                throw Error(QStringLiteral("The office stopped while starting."));
            }
            const qint64 pid = Launcher::instance().spawn(sofficeBinary(), args, env);
            if (pid <= 0) {
                qCWarning(sys::lcOffice) << appName(app) << "office could not be started:" << sofficeBinary();
                QDir(d.profile).removeRecursively();
                throw Error(QStringLiteral("The office could not be started (%1).").arg(sofficeBinary()));
            }
            d.pid = pid;
            qCDebug(sys::lcOffice) << appName(app) << "office launched, pid" << pid << "pipe" << d.pipe;
        }
        try {
            connection = connector->connect(ou(QStringLiteral("pipe,name=") + d.pipe));
            break;
        } catch (const css::connection::NoConnectException&) {
        } catch (const css::uno::Exception&) {
        }
        if (clock.elapsed() > options.connectTimeoutMs) {
            qCWarning(sys::lcOffice) << appName(app) << "office" << d.pid << "did not answer within"
                                     << options.connectTimeoutMs << "ms";
            ::kill(static_cast<pid_t>(d.pid), SIGKILL);
            QDir(d.profile).removeRecursively();
            throw Error(QStringLiteral("The office did not answer within %1 seconds.")
                            .arg(options.connectTimeoutMs / 1000));
        }
        QThread::msleep(100);
    }
    try {
        auto bridge = bridgeFactory->createBridge("", "urp", countedConnection(connection), nullptr);
        d.bridge.set(bridge, UNO_QUERY_THROW);
        std::weak_ptr<Process> weak = p;
        d.bridge->addEventListener(new BridgeListener(d.gone, [weak, app] { stoppedByItself(app, weak); }));
        Reference<css::uno::XInterface> remote = bridge->getInstance("StarOffice.ComponentContext");
        d.remote.set(remote, UNO_QUERY_THROW);
        d.factory = d.remote->getServiceManager();
        d.desktop = css::frame::Desktop::create(d.remote);
    } catch (const css::uno::Exception& e) {
        qCWarning(sys::lcOffice) << appName(app) << "office" << d.pid << "refused the connection:" << qs(e);
        ::kill(static_cast<pid_t>(d.pid), SIGKILL);
        QDir(d.profile).removeRecursively();
        throw Error(QStringLiteral("The office did not accept the connection (%1).").arg(qs(e)));
    }
    qCInfo(sys::lcOffice) << appName(app) << "office started, pid" << d.pid << "in" << clock.elapsed() << "ms"
                          << (d.headless ? "(headless)" : "");
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.startedMutex);
        r.started.erase(std::remove_if(r.started.begin(), r.started.end(),
                                       [](const Registry::Started& s) { return !processRunning(s.pid); }),
                        r.started.end());
        r.started.push_back({d.pid, d.profile, p});
    }
    return p;
}

namespace {

void endKeptAtExit()
{
    endAll();
    Registry& r = registry();
    std::shared_ptr<Process> kept;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        kept.swap(r.keptWriter);
    }
    kept.reset();
}

std::shared_ptr<Process> sharedStarting(App app, bool afterStop)
{
    Registry& r = registry();
    // One start at a time for an application: a need that comes while the background start runs
    // waits only for what is left of it.
    std::lock_guard<std::mutex> starting(app == App::Writer ? r.writerStart : r.calcStart);
    std::weak_ptr<Process>& slot = app == App::Writer ? r.writer : r.calc;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (auto p = slot.lock()) {
            if (p->isAlive())
                return p;
        }
    }
    auto p = Process::start(app);
    p->impl().startedAfterStop = afterStop;
    std::lock_guard<std::mutex> lock(r.mutex);
    slot = p;
    if (app == App::Writer) {
        // The program's text office is kept warm for the program's whole run.
        p->setPinned(true);
        r.keptWriter = p;
        // It is ended before the program's statics go: its bridge threads still read the office
        // types, whose tables the runtime frees at exit (a program that returns from main without
        // ending its offices crashed there). Registered once the bridge has made those tables, so
        // that it runs before they are freed.
        static std::once_flag endAtExit;
        std::call_once(endAtExit, [] { std::atexit(endKeptAtExit); });
    }
    return p;
}

}   // namespace

std::shared_ptr<Process> Process::shared(App app)
{
    return sharedStarting(app, false);
}

void startInBackground(App app)
{
    if (Process::running(app))
        return;
    std::thread([app] {
        try {
            Process::shared(app);
        } catch (const std::exception& e) {
            // The next need starts it again and says why it cannot.
            qCWarning(sys::lcOffice) << appName(app) << "office could not be started in the background:" << e.what();
        }
    }).detach();
}

void setStopNotice(std::function<void(App, bool)> notice)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.stopNotice = std::move(notice);
}

namespace {

void stoppedByItself(App app, const std::weak_ptr<Process>& weak)
{
    // Told on the bridge's own thread, which must not wait on a new office.
    std::thread([app, weak] {
        auto p = weak.lock();
        if (!p || p->wasEnded())
            return;   // the program ended it
        qCWarning(sys::lcOffice) << appName(app) << "office" << p->pid() << "stopped by itself with"
                                 << p->impl().openDocuments->load() << "document(s) open";
        Registry& r = registry();
        std::function<void(App, bool)> notice;
        bool shared = false;
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            shared = (app == App::Writer ? r.writer : r.calc).lock() == p;
            notice = r.stopNotice;
        }
        if (!shared)
            return;   // a private office of a test, or one already replaced
        const bool lost = p->impl().openDocuments->load() > 0;
        // A kept office is started again at once, unless the one that stopped was itself such a
        // restart that could not run: then the next need starts it, and says why it cannot.
        const bool shortLived = QDateTime::currentMSecsSinceEpoch() - p->impl().startedAtMs < 10000;
        if (p->pinned() && !(p->impl().startedAfterStop && shortLived)) {
            try {
                const auto again = sharedStarting(app, true);
                qCInfo(sys::lcOffice) << appName(app) << "office started again, pid" << again->pid();
            } catch (const std::exception& e) {
                // The next need starts it again and says why it cannot.
                qCWarning(sys::lcOffice) << appName(app) << "office could not be started again:" << e.what();
            }
        }
        if (notice)
            notice(app, lost);
    }).detach();
}

}   // namespace

std::shared_ptr<Process> Process::running(App app)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::weak_ptr<Process>& slot = app == App::Writer ? r.writer : r.calc;
    auto p = slot.lock();
    return p && p->isAlive() ? p : nullptr;
}

App Process::app() const { return d->app; }
bool Process::headless() const { return d->headless; }
qint64 Process::pid() const { return d->pid; }
QString Process::pipeName() const { return d->pipe; }
QString Process::profileDir() const { return d->profile; }
void Process::setPinned(bool pinned) { d->pinned = pinned; }
bool Process::pinned() const { return d->pinned; }
bool Process::wasEnded() const { return d->terminated.load(); }

bool Process::isAlive() const
{
    return !d->terminated.load() && !d->gone->load() && processRunning(d->pid);
}

int Process::documentCount() const
{
    if (!isAlive())
        return 0;
    try {
        auto components = d->desktop->getComponents();
        if (!components.is())
            return 0;
        auto e = components->createEnumeration();
        int n = 0;
        while (e->hasMoreElements()) {
            Reference<css::frame::XModel> model(e->nextElement(), UNO_QUERY);
            if (model.is())
                ++n;
        }
        return n;
    } catch (const css::uno::Exception&) {
        return 0;
    }
}

void Process::endLeftByUser()
{
    // Called on a thread of its own while the program may be using the process: the bridge's
    // references are left as they are (the next call finds the office ended, and a new one starts).
    if (d->terminated.exchange(true))
        return;
    try {
        if (processRunning(d->pid) && !d->gone->load())
            d->desktop->terminate();
    } catch (const css::uno::Exception&) {
    }
    waitThenKill(d->pid, 10000);
    if (!d->profile.isEmpty() && !processRunning(d->pid))
        QDir(d->profile).removeRecursively();
}

void endAll()
{
    std::vector<Registry::Started> started;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.startedMutex);
        started.swap(r.started);
    }
    for (const auto& s : started) {
        if (auto p = s.process.lock()) {
            p->terminate();
            continue;
        }
        // Its handles are gone (a text left open for the user): asked to end, then killed.
        if (processRunning(s.pid)) {
            ::kill(static_cast<pid_t>(s.pid), SIGTERM);
            waitThenKill(s.pid, 5000);
        }
        if (!s.profile.isEmpty() && !processRunning(s.pid))
            QDir(s.profile).removeRecursively();
    }
}

void Process::terminate()
{
    if (d->terminated.exchange(true))
        return;
    if (processRunning(d->pid) && !d->gone->load()) {
        try {
            d->desktop->terminate();
        } catch (const css::uno::Exception&) {
            // The office may drop the bridge while answering: it is going either way.
        }
    }
    waitThenKill(d->pid, 10000);
    try {
        if (d->bridge.is())
            d->bridge->dispose();
    } catch (const css::uno::Exception&) {
    }
    d->desktop.clear();
    d->factory.clear();
    d->remote.clear();
    d->bridge.clear();
    if (!d->profile.isEmpty())
        QDir(d->profile).removeRecursively();
}

// ---------------------------------------------------------------------------------------------

void showSettled(const Reference<css::awt::XWindow>& window, bool visible)
{
    if (!window.is())
        return;
    window->setVisible(visible);
    if (!visible)
        return;
    css::awt::Rectangle last = window->getPosSize();
    int stable = 0;
    for (int i = 0; i < 40 && stable < 3; ++i) {
        QThread::msleep(25);
        const css::awt::Rectangle now = window->getPosSize();
        if (now.X == last.X && now.Y == last.Y && now.Width == last.Width && now.Height == last.Height)
            ++stable;
        else
            stable = 0;
        last = now;
    }
}

QString loadedFilter(const Reference<css::frame::XModel>& model)
{
    for (const auto& a : model->getArgs()) {
        if (a.Name == "FilterName") {
            OUString f;
            a.Value >>= f;
            return qs(f);
        }
    }
    return {};
}

QString documentFilterOfTemplate(const QString& filter)
{
    static const std::pair<const char*, const char*> templates[] = {
        {"MS Word 97 Vorlage", "MS Word 97"},
        {"MS Word 2007 XML Template", "MS Word 2007 XML"},
        {"MS Word 2007 XML Template VBA", "MS Word 2007 XML"},
        {"MS Word 2007 XML VBA", "MS Word 2007 XML"},
        {"writer8_template", "writer8"},
        {"MS Excel 97 Vorlage/Template", "MS Excel 97"},
        {"Calc MS Excel 2007 XML Template", "Calc MS Excel 2007 XML"},
        {"calc8_template", "calc8"},
    };
    for (const auto& [from, to] : templates)
        if (filter == QLatin1String(from))
            return QString::fromLatin1(to);
    return {};
}

Reference<css::awt::XWindow> containerWindow(const Reference<css::frame::XModel>& model)
{
    if (!model.is())
        return {};
    auto controller = model->getCurrentController();
    if (!controller.is())
        return {};
    auto frame = controller->getFrame();
    return frame.is() ? frame->getContainerWindow() : Reference<css::awt::XWindow>();
}

WindowState windowState(const Reference<css::awt::XWindow>& window)
{
    Reference<css::awt::XTopWindow2> top(window, UNO_QUERY);
    if (!top.is())
        return WindowState::Normal;
    if (top->getIsMinimized())
        return WindowState::Minimized;
    if (top->getIsMaximized())
        return WindowState::Maximized;
    return WindowState::Normal;
}

void setWindowState(const Reference<css::awt::XWindow>& window, WindowState state)
{
    Reference<css::awt::XTopWindow2> top(window, UNO_QUERY);
    if (!top.is())
        return;
    switch (state) {
    case WindowState::Maximized:
        top->setIsMinimized(false);
        top->setIsMaximized(true);
        break;
    case WindowState::Minimized:
        top->setIsMinimized(true);
        break;
    case WindowState::Normal:
        top->setIsMinimized(false);
        top->setIsMaximized(false);
        break;
    }
}

void storeWhole(const Reference<css::frame::XModel>& model, const QString& path, const QString& filter,
                bool asCopy, const QVector<css::beans::PropertyValue>& extra)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
    // A file marked read-only is never written over, whoever runs the program (as Word respects
    // the read-only mark of a file): its owner's write permission decides, as for the user.
    if (target.exists() && (!target.isWritable() || !(target.permissions() & QFileDevice::WriteOwner)))
        throw Error(QStringLiteral("The file %1 is read-only.").arg(QDir::toNativeSeparators(target.absoluteFilePath())));
    const QString temp = QDir(folder).filePath(
        QStringLiteral(".%1.%2.tmp").arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8)));

    Reference<css::frame::XStorable> storable(model, UNO_QUERY_THROW);
    Sequence<css::beans::PropertyValue> args(extra.size() + 2);
    auto* out = args.getArray();
    out[0] = prop("FilterName", ou(filter));
    out[1] = prop("Overwrite", true);
    for (int i = 0; i < extra.size(); ++i)
        out[i + 2] = extra[i];
    try {
        storable->storeToURL(ou(toFileUrl(temp)), args);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    if (!QFileInfo::exists(temp))
        throw Error(QStringLiteral("The office wrote nothing to %1.").arg(QDir::toNativeSeparators(path)));
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(temp);
        throw Error(QStringLiteral("The file %1 could not be written.").arg(QDir::toNativeSeparators(target.absoluteFilePath())));
    }
    if (!asCopy) {
        // The document takes its new name and place; the file on disk is already whole.
        storable->storeAsURL(ou(toFileUrl(target.absoluteFilePath())), args);
    }
}

}   // namespace office
