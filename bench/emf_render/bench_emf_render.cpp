// Rendering speed: every corpus page at 96 dpi (median per page reported as a
// counter), a synthetic A4 report page, and the plain record walk.
#include "emf/census.h"
#include "emf/emf_bytes.h"
#include "emf_qt/render.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads every entry of the corpus emf folder, whatever its extension, into one byte vector per
// file; a missing folder gives an empty list. Sorting keeps the page order the same from run to
// run.
std::vector<std::vector<std::uint8_t>> CorpusPages() {
    std::vector<std::filesystem::path> paths;
    const std::filesystem::path dir = std::filesystem::path(VISTEL_CORPUS_DIR) / "emf";
    if (std::filesystem::is_directory(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir)) paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<std::uint8_t>> pages;
    for (const auto& p : paths) {
        std::ifstream in(p, std::ios::binary);
        pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return pages;
}

// Function-local static: the corpus is read from disk once, on first use, and shared by the render
// and census benchmarks, so file reading is never timed.
const std::vector<std::vector<std::uint8_t>>& Corpus() {
    static const auto pages = CorpusPages();
    return pages;
}

// An A4 report page as a report run records it at 600 dpi: a title, 60 lines of
// text in columns with advances, rules between them and a frame.
std::vector<std::uint8_t> ReportPage() {
    using vistel::emf::test::EmfBytes;
    EmfBytes page = EmfBytes{}.frame(0, 0, 21000, 29700).device(4960, 7016, 210, 297);
    // Packs each value as four little-endian bytes, e.g. 0x12345678 becomes 78 56 34 12.
    auto words = [](std::initializer_list<std::uint32_t> w) {
        std::vector<std::uint8_t> out;
        for (auto v : w)
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return out;
    };
    std::vector<std::uint8_t> font = words({1, static_cast<std::uint32_t>(-83), 0, 0, 0, 400});
    font.insert(font.end(), 8, 0);
    for (char16_t c : std::u16string(u"Arial")) font.push_back(static_cast<std::uint8_t>(c)), font.push_back(0);
    // Pads the name field with zeros to 64 bytes: "Arial" takes 10 bytes as UTF-16, so 54 are
    // added.
    font.resize(font.size() + 64 - 10, 0);
    page.raw(82, font).record(37, {1}).record(18, {1}).record(22, {24});
    page.record(38, {2, 0, 4, 0, 0}).record(37, {2}).record(37, {0x80000005});
    page.record(43, {200, 200, 4760, 6816});
    const std::u16string cells[] = {u"Article 12345", u"Widget, blue, large", u"12", u"1.234,56 EUR"};
    const std::uint32_t columns[] = {300, 1400, 3200, 3900};
    for (int line = 0; line < 60; ++line) {
        const std::uint32_t y = 600 + line * 100;
        for (int c = 0; c < 4; ++c) {
            const auto& text = cells[c];
            const std::uint32_t n = static_cast<std::uint32_t>(text.size());
            // offString is the 68 bytes of the 17 words below plus 8, so both offsets count from 8
            // bytes before rec. offDx rounds the UTF-16 text up to whole words: "12" (n = 2) gives
            // 76 + 4 = 80, and "Article 12345" (n = 13) gives 76 + 28 = 104.
            const std::uint32_t offString = 8 + 16 + 12 + 40, offDx = offString + (n * 2 + 3) / 4 * 4;
            auto rec = words({0, 0, 0, 0, 1, 0, 0, columns[c], y, n, offString, 0, 0, 0, 0, 0, offDx});
            for (char16_t ch : text) rec.push_back(static_cast<std::uint8_t>(ch)), rec.push_back(0);
            while (rec.size() % 4) rec.push_back(0);
            // One advance word of 46 per character, n words in all.
            for (std::uint32_t i = 0; i < n; ++i)
                for (auto b : words({46})) rec.push_back(b);
            page.raw(84, rec);
        }
        page.record(27, {300, y + 95}).record(54, {4660, y + 95});
    }
    return page.bytes();
}

// Creates the process's only QGuiApplication on first call and never deletes it. argc and argv are
// static because Qt needs them valid for the application's lifetime. The offscreen platform is set
// only when the environment names none.
void EnsureApp() {
    static int argc = 1;
    static char name[] = "bench_emf_render";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

// All corpus pages once per iteration; the median page time is a counter.
void BM_RenderCorpusAt96Dpi(benchmark::State& state) {
    EnsureApp();
    const auto& pages = Corpus();
    if (pages.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    for (const auto& page : pages) vistel::emf_qt::RenderImage(page, 4); // fonts loaded, caches warm
    std::vector<double> perPage;
    int tooLarge = 0;
    // perPage and tooLarge are reset at the start of each pass, so the counters describe only the
    // last of the three passes.
    for (auto _ : state) {
        perPage.clear();
        tooLarge = 0;
        for (const auto& page : pages) {
            // Pages whose image would pass the renderer's size limit at 96 dpi (frames
            // of metres) are counted apart; their refusal costs nothing.
            const QSize size = vistel::emf_qt::PageSizeAt(page, 96);
            // The product is taken in double because an int width × height overflows for large
            // frames, e.g. 50000 × 50000 = 2.5e9.
            if (double(size.width()) * size.height() > 80e6) {
                ++tooLarge;
                continue;
            }
            const auto start = std::chrono::steady_clock::now();
            QImage image = vistel::emf_qt::RenderImage(page, 96);
            benchmark::DoNotOptimize(image.constBits());
            perPage.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    state.counters["too_large"] = tooLarge;
    // Sorted so percentiles are read by index: with 10 timed pages the median is perPage[5] and
    // the p90 is perPage[9].
    std::sort(perPage.begin(), perPage.end());
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["median_page_ms"] = perPage[perPage.size() / 2];
    state.counters["p90_page_ms"] = perPage[perPage.size() * 9 / 10];
    state.counters["max_page_ms"] = perPage.back();
}
BENCHMARK(BM_RenderCorpusAt96Dpi)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenderA4ReportPageAt96Dpi(benchmark::State& state) {
    EnsureApp();
    const auto page = ReportPage();
    for (auto _ : state) {
        QImage image = vistel::emf_qt::RenderImage(page, 96);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RenderA4ReportPageAt96Dpi)->Unit(benchmark::kMillisecond);

// Walks the records of every corpus page without rendering, so no Qt application is needed. The
// byte total is summed once outside the loop and multiplied by the iteration count to give
// throughput.
void BM_CensusOfCorpus(benchmark::State& state) {
    const auto& pages = Corpus();
    std::size_t bytes = 0;
    for (const auto& p : pages) bytes += p.size();
    for (auto _ : state)
        for (const auto& page : pages) benchmark::DoNotOptimize(vistel::emf::TakeCensus(page).records);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CensusOfCorpus)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
