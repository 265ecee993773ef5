// Main of the benchmark programs: an offscreen Qt application, then Google Benchmark.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/FirmData.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    trovela::bench::RunBenchEnd();
    return 0;
}
