/*
 * Runs one test case again in a child process and kills it just before a chosen disk sync. The
 * parent, in runKilledAtSync, passes its plan through environment variables and spawns its own
 * executable with a filter for that case. In the child, the fsync and fdatasync defined here count
 * each call in beforeSync, which either sends SIGKILL or lets the real function run. A child that
 * exits normally writes its count to a file, which the parent reads after waiting.
 */
#include "support/sync_kill.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <atomic>
#include <vector>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace {

constexpr const char* kKillAt = "KX_SYNC_KILL_AT";
constexpr const char* kCountFile = "KX_SYNC_COUNT_FILE";
constexpr const char* kArgument = "KX_SYNC_ARGUMENT";

// One count for both functions, atomic because syncs can come from several threads.
std::atomic<int> g_syncs{0};

int killAt()
{
    // Read from the environment once. An unset variable gives 0, which never kills, so an ordinary
    // test run syncs as usual.
    static const int at = [] {
        const char* v = std::getenv(kKillAt);
        return v ? std::atoi(v) : 0;
    }();
    return at;
}

// The count is written when the child ends normally, for the parent to plan its kills.
void writeCount()
{
    const char* file = std::getenv(kCountFile);
    if (!file || !*file)
        return;
    if (FILE* f = std::fopen(file, "w")) {
        std::fprintf(f, "%d\n", g_syncs.load());
        std::fclose(f);
    }
}

void beforeSync()
{
    // Registers the exit handler at the first sync only. SIGKILL runs no exit handlers, so a
    // killed child leaves the count file empty and the parent reads 0 syncs.
    static const bool registered = [] {
        if (std::getenv(kCountFile))
            std::atexit(writeCount);
        return true;
    }();
    (void)registered;
    const int n = ++g_syncs;
    // With a kill at 3, the first two syncs reach the disk and the third call dies before its real
    // sync.
    if (killAt() > 0 && n == killAt())
        ::kill(::getpid(), SIGKILL);
}

template <typename F>
F realCall(const char* name)
{
    // RTLD_NEXT finds the definition after this one in the library search order. A plain lookup
    // could return the function above and recurse without end.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// The test program's own fsync and fdatasync: the database engine's library and the file layer
// reach these before the system's.
extern "C" int fsync(int fd)
{
    beforeSync();
    static auto real = realCall<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    beforeSync();
    static auto real = realCall<int (*)(int)>("fdatasync");
    return real(fd);
}

namespace kxtest {

// Tests that the variable is present, so a counting run with 0 is also a sync run.
bool inSyncRun() { return std::getenv(kKillAt) != nullptr; }

QString syncRunArgument() { return QString::fromLocal8Bit(qgetenv(kArgument)); }

SyncRun runKilledAtSync(const char* testName, int at, const QString& argument)
{
    SyncRun run;
    QTemporaryFile countFile;
    // Opening creates the file and fixes its name; the child then writes to it by that name.
    countFile.open();
    countFile.close();

    QByteArray self(4096, '\0');
    // readlink adds no NUL, so the length it returns sets the end of the path.
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), size_t(self.size() - 1));
    if (n <= 0)
        return run;
    self.truncate(n);
    const QByteArray filter = QByteArray("--gtest_filter=") + testName;
    char* argv[] = {self.data(), const_cast<char*>(filter.constData()), nullptr};

    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e) {
        const QByteArray kv(*e);
        // Drops values inherited from the parent before new ones are added, and the report
        // settings, so that the child doesn't write over the parent's test report.
        if (kv.startsWith(kKillAt) || kv.startsWith(kCountFile) || kv.startsWith(kArgument)
            || kv.startsWith("GTEST_OUTPUT") || kv.startsWith("XML_OUTPUT_FILE"))
            continue;
        env.push_back(kv);
    }
    env.push_back(QByteArray(kKillAt) + '=' + QByteArray::number(at));
    env.push_back(QByteArray(kCountFile) + '=' + QFile::encodeName(countFile.fileName()));
    env.push_back(QByteArray(kArgument) + '=' + argument.toLocal8Bit());
    std::vector<char*> envp;
    // Pointers are taken only once env is complete: they point into its arrays, which must stay
    // unchanged until the spawn.
    for (QByteArray& kv : env)
        envp.push_back(kv.data());
    envp.push_back(nullptr);

    // The child's report goes to a log beside the count, shown when it fails.
    QTemporaryFile log;
    log.open();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray logName = QFile::encodeName(log.fileName());
    posix_spawn_file_actions_addopen(&actions, 1, logName.constData(), O_WRONLY | O_TRUNC, 0600);
    // Standard error follows standard output into the same log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, self.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return run;
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so it is repeated.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A planned kill is not a failure; any other abnormal end is, and it shows the child's log.
    if (!run.killed && run.exitCode != 0)
        ADD_FAILURE() << "the child run of " << testName << " failed:\n" << log.readAll().toStdString();
    QFile count(countFile.fileName());
    if (count.open(QIODevice::ReadOnly))
        run.syncs = count.readAll().trimmed().toInt();
    return run;
}

}  // namespace kxtest
