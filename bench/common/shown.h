// The office as the program runs it, for the benchmarks of the composition and the office link.
//
// Two ways to run a benchmark program, named in its cases:
//   shown     the office with its windows on an X display, the text shown and placed as the
//             composition places it; each command timed until both the program and the office
//             are idle, the office's CPU counted with the program's. Chosen by
//             KORVANEX_BENCH_SHOWN=1 with DISPLAY set (Xvfb at 1280x1024 with a window manager):
//               Xvfb :17 -screen 0 1280x1024x24 & DISPLAY=:17 openbox &
//               KORVANEX_BENCH_SHOWN=1 DISPLAY=:17 build/bench/composition/bench_lines
//   headless  the office without any window and the texts loaded hidden (the default; the figures
//             of earlier runs were all taken so).
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace kxbench {

// True when this run shows the office (see above).
inline bool shownOffice()
{
    static const bool shown = qgetenv("KORVANEX_BENCH_SHOWN") == "1" && !qgetenv("DISPLAY").isEmpty();
    return shown;
}

// Qt and the office set for the run's way: on the display with the office's windows, or
// offscreen with a headless office. Called first in main, before any Qt object or office.
inline void chooseOfficeMode()
{
    if (shownOffice()) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("KORVANEX_OFFICE_HEADLESS", "0", 1);
    } else {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::setenv("KORVANEX_OFFICE_HEADLESS", "1", 1);
    }
}

// A case's name with the run's way: "BM_F5Line/shown" or "BM_F5Line/headless".
inline std::string modeName(const char* base)
{
    return std::string(base) + (shownOffice() ? "/shown" : "/headless");
}

// Cases whose iterations Google Benchmark counts itself (a call of a millisecond, thousands of
// times) run a fixed number of them when shown, each timed until idle.
inline void fixedWhenShown(benchmark::internal::Benchmark* b)
{
    if (shownOffice())
        b->Iterations(20);
}

// A process and every process under it, as they are now.
inline QVector<qint64> processTree(qint64 pid)
{
    QVector<qint64> tree, todo{pid};
    while (!todo.isEmpty()) {
        const qint64 p = todo.takeLast();
        tree << p;
        for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(p)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(p).arg(task));
            if (children.open(QIODevice::ReadOnly))
                for (const QByteArray& c : children.readAll().split(' '))
                    if (!c.trimmed().isEmpty())
                        todo << c.trimmed().toLongLong();
        }
    }
    return tree;
}

// CPU time (ms) used so far by a process, all its threads; 0 once it has gone.
inline double processCpuMs(qint64 pid)
{
    static const double tick = 1000.0 / double(::sysconf(_SC_CLK_TCK));
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    FILE* f = std::fopen(path, "r");
    if (f == nullptr)
        return 0;
    char line[1024];
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    const char* p = std::strrchr(line, ')');
    if (p == nullptr)
        return 0;
    // After the name: state is field 3, utime field 14 and stime field 15.
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return 0;
    return double(utime + stime) * tick;
}

inline double processCpuNowMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double threadCpuNowMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A command timed as the user lives it: from start() until the program (its events handled) and
// the office (whose CPU ticks stop) have both been idle for `settleMs`. The busy time ends at the
// last sign of work of either; the CPU is the program's and the office's together over that time,
// without the watching itself (whose own CPU is measured and left out).
class UntilIdle {
public:
    explicit UntilIdle(qint64 officePid, int settleMs = 500) : roots_{officePid}, settle_(settleMs) {}
    // The offices of both applications (a workbook imported into a text).
    explicit UntilIdle(const QVector<qint64>& officePids, int settleMs = 500) : roots_(officePids), settle_(settleMs) {}

    void start()
    {
        pids_.clear();
        for (qint64 r : roots_)
            pids_ += processTree(r);
        watching_ = 0;
        clock_.start();
        cpu0_ = processCpuNowMs() + officesCpuMs();
    }

    // Waits for idleness after the command returned; the busy time and CPU of this command.
    void waitIdle()
    {
        double lastBusy = double(clock_.nsecsElapsed()) / 1e6;
        double office = officesCpuMs();
        double own = processCpuNowMs() - watching_;
        double cpuAtLastBusy = own + office;
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const double w0 = threadCpuNowMs();
            QThread::msleep(5);
            const double now = double(clock_.nsecsElapsed()) / 1e6;
            const double o = officesCpuMs();
            watching_ += threadCpuNowMs() - w0;
            const double m = processCpuNowMs() - watching_;
            // Work: a tick of the office, or more than half a millisecond of the program's own
            // (its events handled, the office's callbacks on the bridge's threads).
            if (o != office || m - own > 0.5) {
                lastBusy = now;
                cpuAtLastBusy = o + m;
            }
            office = o;
            own = m;
            if (now - lastBusy >= settle_ || now > 120000)
                break;
        }
        busy_ << lastBusy;
        cpu_ << cpuAtLastBusy - cpu0_;
    }

    // "idle_ms" and "cpu_ms": the medians over the case's commands (none when none was waited for).
    void report(benchmark::State& state) const
    {
        if (busy_.isEmpty())
            return;
        state.counters["idle_ms"] = median(busy_);
        state.counters["cpu_ms"] = median(cpu_);
    }

    static double median(QVector<double> v)
    {
        if (v.isEmpty())
            return 0;
        std::sort(v.begin(), v.end());
        const int n = int(v.size());
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

private:
    double officesCpuMs() const
    {
        double total = 0;
        for (qint64 p : pids_)
            total += processCpuMs(p);
        return total;
    }

    QVector<qint64> roots_, pids_;
    int settle_;
    QElapsedTimer clock_;
    double cpu0_ = 0, watching_ = 0;
    QVector<double> busy_, cpu_;
};

}  // namespace kxbench
