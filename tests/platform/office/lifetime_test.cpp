// No office outlives the program, nor a user's last document; no profile or lock outlives its
// office; the office's own words reach the user without its source locations.
#include "platform/office/document.h"
#include "platform/office/office.h"
#include "platform/office/uno.h"

#include <com/sun/star/util/XCloseable.hpp>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>
#include <mutex>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using namespace office;

namespace {

// Waits for a condition, a minute at most (offices start slowly on a loaded machine).
bool waitFor(const std::function<bool()>& condition, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

QString tempBase()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

qint64 endedPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// Why a profile that should have gone stays: an office still runs on it, and what is left in it.
std::string whyKept(const QString& profile)
{
    const QStringList left = QDir(profile).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return QStringLiteral("in use: %1; left: %2")
        .arg(isLiveProfile(profile) ? QStringLiteral("yes") : QStringLiteral("no"), left.join(u','))
        .toStdString();
}

// The closes whose outcome the office's lifetime watcher has settled (kept, or ended).
int closesWeighed(const Process& p)
{
    return p.impl().closesWeighed->load();
}

// One office kept for the cases that only need one running (its profile, its locks, a pinned
// office's documents), started at the first need and ended with the program's cases; the cases
// about an office's own end start theirs.
class KeptOffice : public ::testing::Environment {
public:
    static std::shared_ptr<Process> get()
    {
        if (!kept || !kept->isAlive()) {   // endAll ends it too
            kept = Process::start(App::Writer, {true});
            kept->setPinned(true);
        }
        return kept;
    }
    void TearDown() override
    {
        if (kept)
            kept->terminate();
        kept.reset();
    }

private:
    static inline std::shared_ptr<Process> kept;
};

auto* const keptOffice = ::testing::AddGlobalTestEnvironment(new KeptOffice);

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

}   // namespace

// The child run of the test below: starts an office, says which, and waits to be killed.
TEST(OfficeChild, StartsAnOfficeAndWaitsToBeKilled)
{
    const QString report = qEnvironmentVariable("KORVANEX_OFFICE_CHILD_REPORT");
    if (report.isEmpty())
        GTEST_SKIP() << "run by TheOfficeEndsWhenTheProgramIsKilled";
    auto p = Process::shared(App::Writer);
    QFile f(report + QStringLiteral(".part"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(p->pid()) + '\n' + p->profileDir().toUtf8() + '\n');
    f.close();
    QFile::rename(report + QStringLiteral(".part"), report);
    for (;;)
        QThread::sleep(1);
}

TEST(OfficeLifetime, TheOfficeEndsWhenTheProgramIsKilled)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("office.txt"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANEX_OFFICE_CHILD_REPORT"), report);
    child.setProcessEnvironment(env);
    child.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    child.setArguments({QStringLiteral("--gtest_filter=OfficeChild.*")});
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(report) || child.state() == QProcess::NotRunning; }, 180000));
    ASSERT_TRUE(QFileInfo::exists(report)) << "the child ended before starting its office";
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    const qint64 officePid = lines.value(0).toLongLong();
    const QString profile = QString::fromUtf8(lines.value(1));
    ASSERT_GT(officePid, 0);
    ASSERT_TRUE(processRunning(officePid));
    ASSERT_TRUE(QFileInfo(profile).isDir());

    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(30000);
    EXPECT_TRUE(waitFor([&] { return !processRunning(officePid); }, 30000)) << "the office outlived the program";
    if (processRunning(officePid))
        ::kill(static_cast<pid_t>(officePid), SIGKILL);

    // The killed run's profile goes at the next start-up (one that comes once the dying office has
    // let go of it: a start-up while it is still being torn down leaves it to the next).
    EXPECT_TRUE(QFileInfo(profile).isDir());
    const bool removed = waitFor([&] {
        removeDeadProfiles();
        return !QFileInfo::exists(profile);
    }, 30000);
    EXPECT_TRUE(removed) << whyKept(profile);
}

TEST(OfficeLifetime, AStartUpRemovesTheProfilesOfEndedRunsOnly)
{
    const QDir base(tempBase());
    const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString dead = base.filePath(QStringLiteral("korvanex-office-%1-dead%2").arg(endedPid()).arg(tag));
    const QString mine = base.filePath(QStringLiteral("korvanex-office-%1-mine%2").arg(::getpid()).arg(tag));
    const QString other = base.filePath(QStringLiteral("korvanex-other-%1").arg(tag));
    for (const QString& d : {dead, mine, other})
        ASSERT_TRUE(QDir().mkpath(d + QStringLiteral("/user")));
    EXPECT_GE(removeDeadProfiles(), 1);
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo(mine).isDir());    // a run still going (its office may not have started)
    EXPECT_TRUE(QFileInfo(other).isDir());   // not an office profile
    QDir(mine).removeRecursively();
    QDir(other).removeRecursively();

    // A profile an office runs on stays, whoever started it.
    auto p = KeptOffice::get();
    removeDeadProfiles();
    EXPECT_TRUE(QFileInfo(p->profileDir()).isDir());
}

TEST(OfficeLifetime, TheOfficeEndsWhenTheUserClosesItsLastDocument)
{
    auto p = Process::start(App::Writer, {true});
    auto load = [&] {
        auto doc = p->impl().load(QStringLiteral("private:factory/swriter"), {prop("Hidden", true)});
        auto watch = std::make_shared<DocumentWatch>();
        Process::Impl::watch(doc, watch, p);
        return std::make_pair(doc, watch);
    };
    // Closed by the program: the office stays for the next document.
    auto [first, firstWatch] = load();
    firstWatch->closing = true;
    Reference<css::util::XCloseable>(first, UNO_QUERY_THROW)->close(true);
    EXPECT_TRUE(waitFor([&] { return closesWeighed(*p) == 1; }));
    EXPECT_TRUE(p->isAlive());

    // Closed by the user, one of two: the office stays; the last one: it ends.
    auto [a, aWatch] = load();
    auto [b, bWatch] = load();
    Reference<css::util::XCloseable>(a, UNO_QUERY_THROW)->close(true);
    EXPECT_TRUE(waitFor([&] { return closesWeighed(*p) == 2; }));
    EXPECT_TRUE(p->isAlive());
    const qint64 pid = p->pid();
    const QString profile = p->profileDir();
    Reference<css::util::XCloseable>(b, UNO_QUERY_THROW)->close(true);
    EXPECT_TRUE(waitFor([&] { return closesWeighed(*p) == 3; }));
    EXPECT_TRUE(waitFor([&] { return !p->isAlive() && !processRunning(pid); }, 30000));
    EXPECT_TRUE(p->wasEnded());
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(profile); }, 10000));

    // A pinned office (kept by a test program) stays.
    auto q = KeptOffice::get();
    ASSERT_TRUE(q->pinned());
    const int weighed = closesWeighed(*q);
    auto doc = q->impl().load(QStringLiteral("private:factory/swriter"), {prop("Hidden", true)});
    Process::Impl::watch(doc, std::make_shared<DocumentWatch>(), q);
    Reference<css::util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
    EXPECT_TRUE(waitFor([&] { return closesWeighed(*q) == weighed + 1; }));
    EXPECT_TRUE(q->isAlive());
}

TEST(OfficeLifetime, TheProgramsTextOfficeIsStartedAheadKeptAndStartedAgainWhenItStops)
{
    std::mutex m;
    std::vector<std::pair<App, bool>> notices;
    setStopNotice([&](App app, bool lost) {
        std::lock_guard<std::mutex> lock(m);
        notices.emplace_back(app, lost);
    });
    const auto told = [&] {
        std::lock_guard<std::mutex> lock(m);
        return notices;
    };

    // Started in the background: the first need finds it running, or waits for the rest of its start.
    startInBackground(App::Writer);
    auto p = Process::shared(App::Writer);
    EXPECT_EQ(p, Process::running(App::Writer));
    EXPECT_TRUE(p->pinned()) << "the program's text office is kept for its whole run";
    startInBackground(App::Writer);   // one runs: nothing more is started
    EXPECT_EQ(Process::shared(App::Writer)->pid(), p->pid());

    // Texts opened and closed, by the program or by the user, leave it ready for the next.
    auto load = [&] {
        auto doc = p->impl().load(QStringLiteral("private:factory/swriter"), {prop("Hidden", true)});
        auto watch = std::make_shared<DocumentWatch>();
        Process::Impl::watch(doc, watch, p);
        return std::make_pair(doc, watch);
    };
    {
        auto [doc, watch] = load();
        Reference<css::util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);   // the user's close
        EXPECT_TRUE(waitFor([&] { return watch->closed.load(); }));
    }
    auto [kept, keptWatch] = load();   // the same office takes the next text
    EXPECT_TRUE(p->isAlive());
    EXPECT_FALSE(p->wasEnded());
    EXPECT_EQ(p->documentCount(), 1);

    // Stopped by itself with a text open: a new office is started at once, without waiting for the
    // next need, and the program is told once that the text went with it.
    const qint64 first = p->pid();
    ::kill(static_cast<pid_t>(first), SIGKILL);
    EXPECT_TRUE(waitFor([&] {
        auto now = Process::running(App::Writer);
        return now && now->pid() != first;
    }, 180000));
    EXPECT_TRUE(waitFor([&] { return !told().empty(); }));
    const auto all = told();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].first, App::Writer);
    EXPECT_TRUE(all[0].second);
    auto second = Process::shared(App::Writer);
    EXPECT_NE(second->pid(), first);
    EXPECT_TRUE(second->pinned());

    // Ended by the program: nothing is told, and nothing started again.
    second->terminate();
    EXPECT_EQ(Process::running(App::Writer), nullptr);
    EXPECT_EQ(told().size(), 1u);
    setStopNotice(nullptr);
}

TEST(OfficeLifetime, EndAllEndsEveryOfficeTheProgramStarted)
{
    auto p = Process::start(App::Writer, {true});
    // A text left open for the user: its office outlives the handles on it, not the program.
    p->impl().load(QStringLiteral("private:factory/swriter"), {prop("Hidden", true)});
    const qint64 pid = p->pid();
    const QString profile = p->profileDir();
    p.reset();
    ASSERT_TRUE(processRunning(pid));
    endAll();
    EXPECT_FALSE(processRunning(pid));
    EXPECT_FALSE(QFileInfo::exists(profile));
}

TEST(OfficeLocks, ALockOfAStoppedOfficeOfTheProgramIsRemovedAndAnotherUsersIsReported)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("00012_00.SOC"));
    writeFile(text, "x");
    const QString lock = dir.filePath(QStringLiteral(".~lock.00012_00.SOC#"));
    const QString host = QSysInfo::machineHostName();
    const QString deadProfile = toFileUrl(tempBase() + QStringLiteral("/korvanex-office-%1-gone/user").arg(endedPid()));

    EXPECT_EQ(documentHolder(text), QString());   // no lock: free

    struct Case {
        const char* what;
        QString content;
        QString holder;
        bool lockStays;
    } cases[] = {
        {"stopped office of the program here", QStringLiteral(",jean,%1,17.12.2026 10:00,%2;").arg(host, deadProfile), {}, false},
        {"another workstation's office", QStringLiteral(",jean,poste-2,17.12.2026 10:00,%1;").arg(deadProfile), "jean", true},
        {"a named user's own office here", QStringLiteral("Marie Dupont,marie,%1,17.12.2026 10:00,file:///home/marie/.config/libreoffice/4;").arg(host),
         "Marie Dupont", true},
        {"escaped name", QStringLiteral("Dupont\\, Marie,marie,poste-3,17.12.2026 10:00,file:///x;"), "Dupont, Marie", true},
    };
    for (const auto& c : cases) {
        writeFile(lock, c.content.toUtf8());
        EXPECT_EQ(documentHolder(text), c.holder) << c.what;
        EXPECT_EQ(QFileInfo::exists(lock), c.lockStays) << c.what;
        QFile::remove(lock);
    }

    // The program's own running office holds it: nobody else does, and its lock stays.
    auto p = KeptOffice::get();
    writeFile(lock, QStringLiteral(",jean,%1,17.12.2026 10:00,%2;").arg(host, toFileUrl(p->profileDir() + "/user")).toUtf8());
    EXPECT_EQ(documentHolder(text), QString());
    EXPECT_TRUE(QFileInfo::exists(lock));
}

TEST(OfficeErrors, TheOfficesSourceLocationsNeverReachTheUser)
{
    const QString empty = QStringLiteral("EMPTY"), internal = QStringLiteral("INTERNAL");
    const struct {
        const char* message;
        QString expected;
    } cases[] = {
        {"", empty},
        {"   ", empty},
        {"at /build/libreoffice-7.4.7/sc/source/ui/unoobj/nameuno.cxx:487", internal},
        {"at sw/source/core/unocore/unotbl.cxx:1234", internal},
        {"The table cannot be split at its first row. at /build/lo/sw/source/core/unocore/unotbl.cxx:2210",
         QStringLiteral("The table cannot be split at its first row.")},
        {"Illegal name: at /build/lo/sc/source/ui/unoobj/nameuno.cxx:487", QStringLiteral("Illegal name")},
        {"The name is already in use.", QStringLiteral("The name is already in use.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(userMessage(OUString::createFromAscii(c.message), empty, internal), c.expected) << c.message;
}
