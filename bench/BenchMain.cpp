// The main() of every benchmark: the databases need a Qt application object (a GUI one for those
// that paint, a widgets one for those that drive a window). With PHARMA_BENCH_STRICT set, a run
// that reports an error, or a filter that matches nothing, fails the program: that is how the
// references' equality checks run as tests.
#include "BenchDatabase.h"

#include <QCoreApplication>
#ifdef PHARMA_BENCH_GUI
#include <QGuiApplication>
#endif
#ifdef PHARMA_BENCH_WIDGETS
#include <QApplication>
#endif
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

// The console's report, counting the runs that ended in an error.
class CountingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred)
                ++errors;
        ConsoleReporter::ReportRuns(runs);
    }
    int errors = 0;
};

}  // namespace

int main(int argc, char** argv)
{
#if defined(PHARMA_BENCH_GUI) || defined(PHARMA_BENCH_WIDGETS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#if defined(PHARMA_BENCH_WIDGETS)
    QApplication app(argc, argv);
#elif defined(PHARMA_BENCH_GUI)
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    int status = 0;
    const bool strict = !qEnvironmentVariableIsEmpty("PHARMA_BENCH_STRICT");
    try {
        CountingReporter reporter;
        const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
        if (strict && (ran == 0 || reporter.errors > 0)) {
            std::fprintf(stderr, "benchmark check failed: %zu run, %d with errors\n", ran, reporter.errors);
            status = 1;
        }
    } catch (const std::exception& e) {
        // Caught here so the shared databases below are still removed.
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    benchmark::Shutdown();
    bench::releaseShared();
    return status;
}
