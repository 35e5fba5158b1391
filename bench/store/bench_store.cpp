// Speed and memory of the report store:
//  - page code throughput (MB/s of EMF data) on the corpus pages;
//  - fetching page 1, the last page, the next and the previous page of a
//    10,000-page report, against decoding one page;
//  - resident memory while recording and reading back a big report
//    (VISTEL_BENCH_REPORT_MB, default 1024).
#include "store/page_code.h"
#include "store/page_list.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using vistel::emf::Metafile;
using vistel::store::TQRCompress;
using vistel::store::TQRPageList;
using vistel::store::TQRStream;

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<std::vector<std::uint8_t>>& CorpusPages() {
    static const auto pages = [] {
        std::vector<std::vector<std::uint8_t>> out;
        const std::filesystem::path dir = std::filesystem::path(VISTEL_CORPUS_DIR) / "emf";
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".emf") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) out.push_back(ReadFile(f));
        return out;
    }();
    return pages;
}

void BM_PageEncode(benchmark::State& state) {
    const auto& pages = CorpusPages();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const auto& page : pages) {
            auto code = TQRCompress::EncodePage(page);
            benchmark::DoNotOptimize(code.data());
            bytes += static_cast<std::int64_t>(page.size());
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PageEncode)->Unit(benchmark::kMillisecond);

void BM_PageDecode(benchmark::State& state) {
    const auto& pages = CorpusPages();
    std::vector<std::vector<std::uint8_t>> codes;
    for (const auto& page : pages) codes.push_back(TQRCompress::EncodePage(page));
    std::vector<std::uint8_t> out;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            out.resize(pages[i].size());
            TQRCompress::DecodePage(codes[i], out.data(), out.size());
            benchmark::DoNotOptimize(out.data());
            bytes += static_cast<std::int64_t>(out.size());
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PageDecode)->Unit(benchmark::kMillisecond);

// A 10,000-page report of one small corpus page, saved to a file and opened.
constexpr int kPages = 10000;
const std::vector<std::uint8_t>& SmallPage() {
    static const auto page = ReadFile(std::filesystem::path(VISTEL_CORPUS_DIR) / "emf" / "test-009.emf");
    return page;
}

TQRPageList& BigList() {
    static TQRPageList* list = [] {
        const auto path = std::filesystem::temp_directory_path() / ("vistel-bench-" + std::to_string(::getpid()) + ".brp");
        {
            TQRPageList rec;
            const Metafile page{std::vector<std::uint8_t>(SmallPage())};
            for (int i = 0; i < kPages; ++i) rec.AppendPage(page);
            rec.SealHeader();
            rec.SaveCopy(path);
        }
        auto* l = new TQRPageList();
        l->OpenReportFile(path);
        std::filesystem::remove(path); // the open stream keeps the data
        return l;
    }();
    return *list;
}

void BM_DecodeOnePage(benchmark::State& state) {
    const auto code = TQRCompress::EncodePage(SmallPage());
    std::vector<std::uint8_t> out(SmallPage().size());
    for (auto _ : state) {
        TQRCompress::DecodePage(code, out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DecodeOnePage);

void BM_FetchFirst(benchmark::State& state) {
    auto& list = BigList();
    list.FetchPage(kPages / 2); // the cursor is far from page 1
    for (auto _ : state) benchmark::DoNotOptimize(list.FetchPage(1).bytes().data());
}
BENCHMARK(BM_FetchFirst);

void BM_FetchLast(benchmark::State& state) {
    auto& list = BigList();
    list.FetchPage(kPages / 2);
    for (auto _ : state) benchmark::DoNotOptimize(list.FetchPage(kPages).bytes().data());
}
BENCHMARK(BM_FetchLast);

void BM_FetchNext(benchmark::State& state) {
    auto& list = BigList();
    int n = 2;
    list.FetchPage(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.FetchPage(n).bytes().data());
        n = n == kPages ? 2 : n + 1;
        if (n == 2) {
            state.PauseTiming();
            list.FetchPage(1);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FetchNext);

void BM_FetchPrevious(benchmark::State& state) {
    auto& list = BigList();
    int n = kPages - 1;
    list.FetchPage(kPages);
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.FetchPage(n).bytes().data());
        n = n == 1 ? kPages - 1 : n - 1;
        if (n == kPages - 1) {
            state.PauseTiming();
            list.FetchPage(kPages);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FetchPrevious);

// VmRSS (now) or VmHWM (peak since ResetPeak) from /proc/self/status.
long StatusKiB(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == field) {
            long kib = 0;
            in >> kib;
            return kib;
        }
        std::getline(in, key);
    }
    return 0;
}

long ResidentKiB() { return StatusKiB("VmRSS:"); }

// Starts a new peak: writing 5 to clear_refs resets VmHWM to the current RSS.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
long PeakKiB() { return StatusKiB("VmHWM:"); }

// Records a report of VISTEL_BENCH_REPORT_MB megabytes of page data (a large
// corpus page over and over), then reads every page back, and reports how far
// resident memory rose above where it started (a 1.1 MB page: the rise should
// stay near the 100000-byte spill threshold plus a page or two).
void BM_BigReportMemory(benchmark::State& state) {
    const char* env = std::getenv("VISTEL_BENCH_REPORT_MB");
    const std::int64_t megabytes = env ? std::atoll(env) : 1024;
    const Metafile page{ReadFile(std::filesystem::path(VISTEL_CORPUS_DIR) / "emf" / "test-105.emf")};
    const std::int64_t pages = std::max<std::int64_t>(1, megabytes * 1000000 / static_cast<std::int64_t>(page.size()));
    long recordPeak = 0, readPeak = 0, base = 0, start = 0;
    for (auto _ : state) {
        const auto path = std::filesystem::temp_directory_path() / ("vistel-bench-big-" + std::to_string(::getpid()) + ".brp");
        base = start = ResidentKiB();
        ResetPeak();
        {
            TQRPageList rec;
            for (std::int64_t i = 0; i < pages; ++i) rec.AppendPage(page);
            rec.SealHeader();
            rec.SaveCopy(path);
        }
        recordPeak = PeakKiB() - base;
        base = ResidentKiB();
        ResetPeak();
        {
            TQRPageList read;
            read.OpenReportFile(path);
            for (std::int32_t n = 1; n <= read.PagesStored(); ++n) {
                benchmark::DoNotOptimize(read.FetchPage(n).bytes().data());
            }
        }
        readPeak = PeakKiB() - base;
        std::filesystem::remove(path);
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["page_KB"] = static_cast<double>(page.size()) / 1000.0;
    // Run alone (--benchmark_filter=BigReport) for a clean rise: memory freed by
    // the benchmarks before it is reused without showing as a rise.
    state.counters["start_rss_KB"] = static_cast<double>(start);
    state.counters["record_rss_rise_KB"] = static_cast<double>(recordPeak);
    state.counters["read_rss_rise_KB"] = static_cast<double>(readPeak);
    state.SetBytesProcessed(pages * static_cast<std::int64_t>(page.size()) * 2);
}
BENCHMARK(BM_BigReportMemory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
