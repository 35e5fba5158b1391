// Recording speed of the metafile canvas: a dense A4 report page at 600 dpi
// (a table of 60 rows × 6 columns of text with frame lines, band fills and a
// few font changes), and a page of shapes only. The fixed-pitch measurer keeps
// font-engine time out, so this measures the canvas and the writer.

#include <benchmark/benchmark.h>

#include <string>

#include "emf/recording_canvas.h"

namespace {

using namespace vistel::emf;

constexpr std::int32_t kWidth = 4961, kHeight = 7016; // A4 at 600 dpi

Metafile RecordTablePage(TextMeasurer& measurer) {
    RecordingCanvas c(kWidth, kHeight, {600, 600, 0, 0}, measurer);
    Font title;
    title.size = 16;
    title.bold = true;
    c.setFont(title);
    c.setBackgroundMode(BackgroundMode::Transparent);
    c.textOut(236, 236, "Umsatzliste nach Kunden und Monaten");
    Font body;
    body.size = 9;
    const char* cells[6] = {"10042", "Müller & Söhne GmbH", "Hauptstraße 12", "12.03.2026", "1.234,56", "EUR"};
    for (int row = 0; row < 60; ++row) {
        const std::int32_t y = 600 + row * 100;
        if (row % 2 == 0) {
            c.setBrush({MakeColor(0xF0, 0xF0, 0xF0), BrushStyle::Solid});
            c.fillRect({236, y, kWidth - 236, y + 100});
        }
        body.bold = row % 10 == 0;
        c.setFont(body);
        c.setBackgroundMode(BackgroundMode::Transparent);
        for (int col = 0; col < 6; ++col) {
            c.setTextAlign(col == 4 ? TextAlign::Right : TextAlign::Left);
            c.textOut(260 + col * 740 + (col == 4 ? 700 : 0), y + 10, cells[col]);
        }
        c.setPen({kBlack, 2, PenStyle::Solid});
        c.moveTo(236, y + 100);
        c.lineTo(kWidth - 236, y + 100);
    }
    return c.finish();
}

void BM_RecordTablePage(benchmark::State& state) {
    FixedPitchTextMeasurer measurer;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto mf = RecordTablePage(measurer);
        bytes = mf.size();
        benchmark::DoNotOptimize(mf);
    }
    state.counters["page_bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordTablePage)->Unit(benchmark::kMicrosecond);

void BM_RecordShapes(benchmark::State& state) {
    FixedPitchTextMeasurer measurer;
    const auto n = state.range(0);
    for (auto _ : state) {
        RecordingCanvas c(kWidth, kHeight, {600, 600, 0, 0}, measurer);
        for (std::int64_t i = 0; i < n; ++i) {
            const auto x = std::int32_t(i % 4000), y = std::int32_t(i % 6000);
            c.setPen({MakeColor(std::uint8_t(i), 0, 0), 1 + std::int32_t(i % 3), PenStyle::Solid});
            c.rectangle({x, y, x + 50, y + 50});
            c.ellipse({x, y, x + 40, y + 30});
        }
        benchmark::DoNotOptimize(c.finish());
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_RecordShapes)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
