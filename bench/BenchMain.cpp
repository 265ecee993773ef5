// Main of the benchmark programs: an offscreen Qt application, then Google Benchmark.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/FirmData.h"
#include "core/System.h"
#include "core/UiHelpers.h"
#include "core/forms/PaintingStyle.h"

namespace {
// The offscreen platform writes a warning at every popup shown (it can neither raise a window nor
// grab the keyboard, which the desktop's platforms do): a click that opens a list would be timed
// writing those lines.
QtMessageHandler g_nextHandler = nullptr;
void SkipOffscreenPlatformNotices(QtMsgType type, const QMessageLogContext& context,
                                  const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (g_nextHandler) g_nextHandler(type, context, text);
}
}  // namespace

int main(int argc, char** argv) {
    trovela::ShareOneHeap();  // before the first thread, as the program does
    trovela::ReadLocalTimeZoneOnce();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        g_nextHandler = qInstallMessageHandler(SkipOffscreenPlatformNotices);
    trovela::KeepPaintingOnOneThread();  // as the program does
    trovela::UsePaintingStyle();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    trovela::bench::RunBenchEnd();
    return 0;
}
