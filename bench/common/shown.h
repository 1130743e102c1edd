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
#include <cstdlib>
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

// CPU time (ms) used so far by a process and every process under it; 0 when it has gone.
inline double treeCpuMs(qint64 pid)
{
    static const double tick = 1000.0 / double(::sysconf(_SC_CLK_TCK));
    double total = 0;
    QVector<qint64> todo{pid};
    while (!todo.isEmpty()) {
        const qint64 p = todo.takeLast();
        QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (f.size() > 12)
                total += (f[11].toDouble() + f[12].toDouble()) * tick;
        }
        for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(p)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(p).arg(task));
            if (children.open(QIODevice::ReadOnly))
                for (const QByteArray& c : children.readAll().split(' '))
                    if (!c.trimmed().isEmpty())
                        todo << c.trimmed().toLongLong();
        }
    }
    return total;
}

inline double ownCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A command timed as the user lives it: from start() until the program (its events handled) and
// the office (whose CPU ticks stop) have both been idle for `settleMs`. The busy time ends at the
// last sign of work of either; the CPU is the program's and the office's together over that time.
class UntilIdle {
public:
    explicit UntilIdle(qint64 officePid, int settleMs = 500) : pids_{officePid}, settle_(settleMs) {}
    // The offices of both applications (a workbook imported into a text).
    explicit UntilIdle(const QVector<qint64>& officePids, int settleMs = 500) : pids_(officePids), settle_(settleMs) {}

    void start()
    {
        clock_.start();
        cpu0_ = ownCpuMs() + officesCpuMs();
    }

    // Waits for idleness after the command returned; the busy time and CPU of this command.
    void waitIdle()
    {
        double lastBusy = double(clock_.nsecsElapsed()) / 1e6;
        double office = officesCpuMs();
        double own = ownCpuMs();
        double cpuAtLastBusy = own + office;
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::msleep(5);
            const double now = double(clock_.nsecsElapsed()) / 1e6;
            const double o = officesCpuMs();
            const double m = ownCpuMs();
            // The program's own polling costs a few microseconds a pass: more than 1 ms in a
            // pass is work (events handled, the office's callbacks).
            if (o != office || m - own > 1.0) {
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

    // "idle_ms" and "cpu_ms": the medians over the case's commands.
    void report(benchmark::State& state) const
    {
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
            total += treeCpuMs(p);
        return total;
    }

    QVector<qint64> pids_;
    int settle_;
    QElapsedTimer clock_;
    double cpu0_ = 0;
    QVector<double> busy_, cpu_;
};

}  // namespace kxbench
