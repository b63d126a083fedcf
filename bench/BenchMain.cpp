// The main() of every benchmark: the databases need a Qt application object.
#include "BenchDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
