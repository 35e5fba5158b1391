// Recording a dense A4 page at 600 dpi with real text metrics (Qt font
// engine, metric-compatible faces): what a report page costs the engine.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "emf/recording_canvas.h"
#include "emf_qt/qt_text_measurer.h"

namespace {

using namespace vistel::emf;

void BM_RecordTablePageQtMetrics(benchmark::State& state) {
    vistel::emf_qt::QtTextMeasurer measurer;
    const char* cells[6] = {"10042", "Müller & Söhne GmbH", "Hauptstraße 12", "12.03.2026", "1.234,56", "EUR"};
    std::size_t bytes = 0;
    for (auto _ : state) {
        RecordingCanvas c(4961, 7016, {600, 600, 0, 0}, measurer);
        Font body;
        body.size = 9;
        for (int row = 0; row < 60; ++row) {
            const std::int32_t y = 600 + row * 100;
            body.bold = row % 10 == 0;
            c.setFont(body);
            c.setBackgroundMode(BackgroundMode::Transparent);
            for (int col = 0; col < 6; ++col) {
                // The engine measures before it draws (word wrap, alignment).
                benchmark::DoNotOptimize(c.textWidth(cells[col]));
                c.textOut(260 + col * 740, y + 10, cells[col]);
            }
            c.moveTo(236, y + 100);
            c.lineTo(4725, y + 100);
        }
        bytes = c.finish().size();
    }
    state.counters["page_bytes"] = double(bytes);
}
BENCHMARK(BM_RecordTablePageQtMetrics)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
