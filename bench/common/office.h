// The office in the benchmarks that count its messages as well as time them: the word processor
// they work through, the messages of a measured part, and the median time of the parts.
#pragma once

#include "platform/office/counter.h"
#include "platform/office/office.h"
#include "platform/word/word.h"
#include "shown.h"

#include <QElapsedTimer>
#include <QVector>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace kxbench {

// The word processor, its office started once and kept from one case to the next, every message
// to it counted.
inline word::Application& writer()
{
    static word::Application a = [] {
        office::setMessageCounting(true);
        office::Process::shared(office::App::Writer)->setPinned(true);
        return word::Application::create();
    }();
    return a;
}

// The office messages sent since it was made; what must not count is taken out by moving start on.
struct MessageCount {
    quint64 start = office::messagesSent();
    quint64 elapsed() const { return office::messagesSent() - start; }
};

// Time of the measured part of each iteration, for the median the budgets are given in (the
// benchmark's own time is a mean, which one slow layout of the office's drags up).
struct Laps {
    QVector<double> ms;
    QElapsedTimer clock;
    void start() { clock.start(); }
    void stop() { ms << clock.nsecsElapsed() / 1e6; }
    // "median_ms": the median of the laps (the mean of the middle two for an even count).
    void report(benchmark::State& state) const
    {
        if (ms.isEmpty())
            return;
        auto sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const int n = int(sorted.size());
        state.counters["median_ms"] = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};

// The measured part of each iteration timed twice: to its return ("median_ms", as Laps) and until
// the program and the office are both idle ("idle_ms" and "cpu_ms", shown.h). The wait for
// idleness is out of the benchmark's time, and the messages sent meanwhile out of Count.
class Lap {
public:
    Lap(qint64 officePid, MessageCount& count) : idle_(officePid), count_(count) {}

    void start()
    {
        idle_.start();
        laps_.start();
    }
    // UntilIdle false: back to back, the next iteration starts at once (no "idle_ms" of it).
    void stop(benchmark::State& state, bool untilIdle = true)
    {
        laps_.stop();
        if (!untilIdle)
            return;
        state.PauseTiming();
        const quint64 before = office::messagesSent();
        idle_.waitIdle();
        count_.start += office::messagesSent() - before;
        state.ResumeTiming();
    }
    void report(benchmark::State& state) const
    {
        laps_.report(state);
        idle_.report(state);
    }

private:
    Laps laps_;
    UntilIdle idle_;
    MessageCount& count_;
};

// Waits until the office has done what came before a case (a text opened and laid out).
inline void waitOfficeIdle(qint64 officePid)
{
    UntilIdle idle(officePid);
    idle.start();
    idle.waitIdle();
}

}  // namespace kxbench
