// The main() of every benchmark: the databases need a Qt application object (a GUI one for those
// that paint, a widgets one for those that drive a window).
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
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        // Caught here so the shared databases below are still removed.
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    benchmark::Shutdown();
    bench::releaseShared();
    return status;
}
