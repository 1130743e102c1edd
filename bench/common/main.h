// The main of a benchmark: Google Benchmark run on the command line's options, with the Qt
// application object and the set-up the measured cases need made before any clock starts.
//
//   int main(int argc, char** argv)
//   {
//       return kxbench::run<QApplication>(argc, argv, [] { suite(); });
//   }
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>

namespace kxbench {

// Runs the benchmarks the command line names; 1 when it holds an option nobody knows (a mistyped
// --benchmark_filter would otherwise run every case).
inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Qt on the offscreen platform unless one is chosen, App (QApplication or QCoreApplication) made
// from the command line, Prepare run before any clock starts (the data and quotes the cases work
// on; an exception stops the program with 1), the benchmarks run, then Finish while App still
// stands (the office's release).
template <class App>
int run(int argc, char** argv, const std::function<void()>& prepare = {}, const std::function<void()>& finish = {})
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    App app(argc, argv);
    try {
        if (prepare)
            prepare();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "set-up failed: %s\n", e.what());
        return 1;
    }
    const int status = runBenchmarks(argc, argv);
    if (finish)
        finish();
    return status;
}

}  // namespace kxbench
