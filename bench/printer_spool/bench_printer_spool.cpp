// Spooling a 1000-page report: PrintStoredPages fetches, decodes and plays
// each page into the PDF spool of a job, one page at a time. Reports report
// pages per second and the peak resident memory of the process, which must
// stay near that of one page, not of the whole report.
#include "platform/print_system.h"
#include "platform/printer.h"
#include "reportprinter/qr_printer.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sys/resource.h>

namespace {

using namespace vistel;

// A destination that takes the spooled PDF and only notes its size, so the
// measurement is the report printer's and the PDF writer's, not a server's.
class CountingPrintSystem final : public platform::PrintSystem {
public:
    std::uintmax_t lastBytes = 0;
    long lastPages = 0;
    std::vector<std::string> Destinations(int& defaultIndex) override {
        defaultIndex = 0;
        return {"Bench"};
    }
    std::optional<platform::DestinationInfo> Describe(const std::string& name) override {
        platform::DestinationInfo d;
        d.name = name;
        d.media = {{"iso_a4_210x297mm", 21000, 29700, 400, 400, 400, 400}};
        d.defaultMedia = "iso_a4_210x297mm";
        d.resolutionX = d.resolutionY = 600;
        d.maxCopies = 99;
        return d;
    }
    int Submit(const std::string&, const std::string& pdfPath, const platform::PrintJobOptions&) override {
        lastBytes = std::filesystem::file_size(pdfPath);
        // Count the page objects, so a run that lost pages shows it.
        std::ifstream in(pdfPath, std::ios::binary);
        const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        static const std::regex page(R"(/Type\s*/Page[^s])");
        lastPages = std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
        return 1;
    }
    int ActiveJobCount(const std::string&) override { return 0; }
};

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::shared_ptr<CountingPrintSystem> InstallSystem() {
    auto system = std::make_shared<CountingPrintSystem>();
    platform::SetCurrentPrintSystem(system);
    platform::ResetApplicationPrinter();
    return system;
}

// A 1000-page report of text pages (40 lines of Arial and a frame each),
// recorded once through the report printer.
const std::string& TextReport() {
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "vistel-bench-text-report.brp";
        reportprinter::TQRPrinter printer;
        printer.StartRecording();
        emf::Font font;
        font.name = "Arial";
        font.size = 10;
        for (int page = 1; page <= 1000; ++page) {
            printer.NewPage();
            emf::Canvas& c = *printer.Canvas();
            c.setFont(font);
            c.setBrush({emf::kWhite, emf::BrushStyle::Clear});
            for (int line = 0; line < 40; ++line) {
                const double y = 200 + line * 60;
                c.textOut(printer.ToDeviceX(200), printer.ToDeviceY(y),
                          "Seite " + std::to_string(page) + ", Zeile " + std::to_string(line + 1) +
                              ": Artikel 10-4711 Schrauben M4 verzinkt 500 Stück");
                c.moveTo(printer.ToDeviceX(200), printer.ToDeviceY(y + 55));
                c.lineTo(printer.ToDeviceX(1900), printer.ToDeviceY(y + 55));
            }
        }
        printer.FinishRecording();
        printer.SaveReportFile(file.string());
        return file.string();
    }();
    return path;
}

void Spool(benchmark::State& state, const std::string& file) {
    auto system = InstallSystem();
    const long before = PeakRssKiB();
    int pages = 0;
    for (auto _ : state) {
        reportprinter::TQRPrinter printer;
        printer.LoadReportFile(file);
        printer.SetStretchToPage(state.range(0) != 0);
        printer.PrintStoredPages();
        pages += printer.PageTotal();
    }
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["pdf_pages"] = double(system->lastPages);
    state.counters["pdf_MiB"] = double(system->lastBytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = double(PeakRssKiB()) / 1024.0;
    state.counters["report_MiB"] = double(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
    state.counters["rss_growth_MiB"] = double(PeakRssKiB() - before) / 1024.0;
}

// The 1000-page fixture: one small corpus drawing per page.
void BM_SpoolThousandSmallPages(benchmark::State& state) {
    Spool(state, std::string(VISTEL_FIXTURE_DIR) + "/thousand-pages.brp");
}
void BM_SpoolThousandTextPages(benchmark::State& state) {
    InstallSystem();
    Spool(state, TextReport());
}
BENCHMARK(BM_SpoolThousandSmallPages)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SpoolThousandTextPages)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
