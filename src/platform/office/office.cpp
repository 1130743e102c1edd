#include "platform/office/office.h"
#include "platform/office/uno.h"
#include "platform/office/counting.h"

#include <com/sun/star/awt/DeviceInfo.hpp>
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
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <com/sun/star/util/XCloseBroadcaster.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>

#include <QCoreApplication>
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

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <sys/types.h>
#include <unistd.h>

#ifndef LIBREOFFICE_PROGRAM_DIR
#define LIBREOFFICE_PROGRAM_DIR "/usr/lib/libreoffice/program"
#endif

namespace office {

Error::Error(const QString& description)
    : std::runtime_error(description.toStdString()), description_(description) {}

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

bool processRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return false;
    // A detached office is reparented; where nobody reaps it, a dead one stays a zombie.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        if (close > 0 && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X'))
            return false;
    }
    return true;
}

namespace {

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
    explicit BridgeListener(std::shared_ptr<std::atomic<bool>> gone) : gone_(std::move(gone)) {}
    void SAL_CALL disposing(const css::lang::EventObject&) override { gone_->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> gone_;
};

class CloseWatch : public cppu::WeakImplHelper1<css::util::XCloseListener> {
public:
    explicit CloseWatch(std::shared_ptr<DocumentWatch> w) : w_(std::move(w)) {}
    void SAL_CALL queryClosing(const css::lang::EventObject&, sal_Bool) override {}
    void SAL_CALL notifyClosing(const css::lang::EventObject&) override { w_->closed.store(true); }
    void SAL_CALL disposing(const css::lang::EventObject&) override { w_->closed.store(true); }

private:
    std::shared_ptr<DocumentWatch> w_;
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

// Both bridges share one gone-flag per process; kept here so the listener can outlive Impl.
struct Registry {
    std::mutex mutex;
    std::weak_ptr<Process> writer, calc;
};
Registry& registry()
{
    static Registry r;
    return r;
}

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
                          const std::shared_ptr<DocumentWatch>& w)
{
    Reference<css::util::XCloseListener> listener(new CloseWatch(w));
    Reference<css::util::XCloseBroadcaster> broadcaster(doc, UNO_QUERY);
    if (broadcaster.is())
        broadcaster->addCloseListener(listener);
    doc->addEventListener(Reference<css::lang::XEventListener>(listener, UNO_QUERY));
}

// ---------------------------------------------------------------------------------------------

Process::Process() : d(std::make_unique<Impl>()) {}

Process::~Process()
{
    try {
        // A text left open for the user outlives the program; an office with nothing open ends.
        if (!d->terminated.load() && processRunning(d->pid) && documentCount() == 0)
            terminate();
    } catch (...) {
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
    QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    d.profile = QDir(base).filePath(QStringLiteral("korvanex-office-") + tag);
    QDir().mkpath(d.profile);

    QStringList args{QStringLiteral("--invisible"), QStringLiteral("--nologo"),
                     QStringLiteral("--norestore"), QStringLiteral("--nodefault"),
                     QStringLiteral("--nolockcheck"),
                     QStringLiteral("-env:UserInstallation=") + toFileUrl(d.profile),
                     QStringLiteral("--accept=pipe,name=%1;urp;").arg(d.pipe)};
    if (d.headless)
        args.prepend(QStringLiteral("--headless"));

    QProcess proc;
    proc.setProgram(sofficeBinary());
    proc.setArguments(args);
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.setStandardOutputFile(QProcess::nullDevice());
    proc.setStandardErrorFile(QProcess::nullDevice());
    // The office is a program of its own: it must not inherit the program's sanitizer or test
    // settings, nor Qt's offscreen platform.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
                            "QT_QPA_PLATFORM", "URE_BOOTSTRAP"})
        env.remove(QString::fromLatin1(var));
    proc.setProcessEnvironment(env);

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
                QDir(d.profile).removeRecursively();
                throw Error(QStringLiteral("The office stopped while starting."));
            }
            qint64 pid = 0;
            if (!proc.startDetached(&pid) || pid <= 0) {
                QDir(d.profile).removeRecursively();
                throw Error(QStringLiteral("The office could not be started (%1).").arg(sofficeBinary()));
            }
            d.pid = pid;
        }
        try {
            connection = connector->connect(ou(QStringLiteral("pipe,name=") + d.pipe));
            break;
        } catch (const css::connection::NoConnectException&) {
        } catch (const css::uno::Exception&) {
        }
        if (clock.elapsed() > options.connectTimeoutMs) {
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
        d.bridge->addEventListener(new BridgeListener(d.gone));
        Reference<css::uno::XInterface> remote = bridge->getInstance("StarOffice.ComponentContext");
        d.remote.set(remote, UNO_QUERY_THROW);
        d.factory = d.remote->getServiceManager();
        d.desktop = css::frame::Desktop::create(d.remote);
    } catch (const css::uno::Exception& e) {
        ::kill(static_cast<pid_t>(d.pid), SIGKILL);
        QDir(d.profile).removeRecursively();
        throw Error(QStringLiteral("The office did not accept the connection (%1).").arg(qs(e)));
    }
    return p;
}

std::shared_ptr<Process> Process::shared(App app)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::weak_ptr<Process>& slot = app == App::Writer ? r.writer : r.calc;
    if (auto p = slot.lock()) {
        if (p->isAlive())
            return p;
    }
    auto p = start(app);
    slot = p;
    return p;
}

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
    QElapsedTimer clock;
    clock.start();
    while (processRunning(d->pid) && clock.elapsed() < 10000)
        QThread::msleep(50);
    if (processRunning(d->pid))
        ::kill(static_cast<pid_t>(d->pid), SIGKILL);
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

double pixelsPerPoint(const Reference<css::awt::XWindow>& w)
{
    Reference<css::awt::XDevice> dev(w, UNO_QUERY);
    if (dev.is()) {
        const auto info = dev->getInfo();
        if (info.PixelPerMeterX > 0)
            return info.PixelPerMeterX * 0.0254 / 72.0;
    }
    return 96.0 / 72.0;
}

PointRect windowPoints(const Reference<css::awt::XWindow>& w)
{
    const double ppp = pixelsPerPoint(w);
    const auto r = w->getPosSize();
    return {r.X / ppp, r.Y / ppp, r.Width / ppp, r.Height / ppp};
}

void placeWindow(const Reference<css::awt::XWindow>& w, std::optional<double> l, std::optional<double> t,
                 std::optional<double> wd, std::optional<double> h)
{
    const double ppp = pixelsPerPoint(w);
    short flags = 0;
    if (l || t)
        flags |= css::awt::PosSize::POS;
    if (wd || h)
        flags |= css::awt::PosSize::SIZE;
    if (!flags)
        return;
    const auto r = w->getPosSize();
    const int x = l ? qRound(*l * ppp) : r.X, y = t ? qRound(*t * ppp) : r.Y;
    const int cx = wd ? qRound(*wd * ppp) : r.Width, cy = h ? qRound(*h * ppp) : r.Height;
    auto holds = [&] {
        const auto n = w->getPosSize();
        const int tol = 2;
        return (!(flags & css::awt::PosSize::POS) || (std::abs(n.X - x) <= tol && std::abs(n.Y - y) <= tol)) &&
               (!(flags & css::awt::PosSize::SIZE) || (std::abs(n.Width - cx) <= tol && std::abs(n.Height - cy) <= tol));
    };
    w->setPosSize(x, y, cx, cy, flags);
    // The place must read back, and keep reading back a little while: a window manager still
    // busy with an earlier request (a restore, the mapping) may put the old place back just after.
    QElapsedTimer clock;
    clock.start();
    qint64 asked = 0;
    int held = 0;
    while (held < 4 && clock.elapsed() < 3000) {
        QThread::msleep(20);
        if (holds()) {
            ++held;
            continue;
        }
        held = 0;
        if (clock.elapsed() - asked >= 200) {
            asked = clock.elapsed();
            w->setPosSize(x, y, cx, cy, flags);
        }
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

QString userMessage(const OUString& message, const QString& whenEmpty, const QString& whenInternal)
{
    const QString m = qs(message).trimmed();
    if (m.isEmpty())
        return whenEmpty;
    static const QRegularExpression internal(QStringLiteral("^at [./\\w]+:\\d+$"));
    if (internal.match(m).hasMatch() || m.contains(QLatin1String("/source/")))
        return whenInternal.arg(m.section(QLatin1Char('/'), -1));
    return m;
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
