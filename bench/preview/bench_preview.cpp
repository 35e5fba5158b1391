// Page-change latency and repaint cost of the preview control at 100 % and
// 400 % on corpus pages. A report of corpus pages (a few large ones and a
// few ordinary ones) is packed into a temporary report file first; the
// control shows it offscreen in a 900 x 700 view.
//   BM_PageChange: going to the next page (fetch, decode, render the view).
//   BM_Repaint: repainting the unchanged view (kept rendering).
//   BM_ScrollStep: one wheel step (100 px) down, then back, with repaint.
//   BM_RepaintUncached: repainting with the kept rendering dropped first,
//     i.e. what every repaint would cost without it.
#include <QApplication>
#include <QScrollBar>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "preview/preview_control.h"
#include "preview/report_file_printer.h"
#include "store/page_list.h"

namespace {

using namespace vistel;

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The corpus pages used: the largest few and some ordinary ones.
std::string PackReport() {
    const std::filesystem::path corpus = std::filesystem::path(VISTEL_CORPUS_DIR) / "emf";
    const char* names[] = {"test-164.emf", "test-181.emf", "test-031.emf", "test-001.emf",
                           "test-002.emf", "test-003.emf", "test-030.emf", "test-105.emf"};
    store::TQRPageList list;
    list.SetStream(store::TQRStream::CreateBuffered());
    for (const char* name : names) {
        const auto bytes = ReadFile(corpus / name);
        if (!bytes.empty()) list.AppendPage(emf::Metafile(bytes));
    }
    list.SealHeader();
    const auto path = std::filesystem::temp_directory_path() / "vistel-bench-preview.brp";
    list.SaveCopy(path);
    return path.string();
}

struct View {
    preview::ReportFilePrinter printer{96};
    preview::TQRPreview control;
    View(const std::string& file, int zoom) {
        printer.LoadReportFile(QString::fromStdString(file));
        control.resize(900, 700);
        control.show();
        for (int i = 0; i < 100 && !(control.windowHandle() && control.windowHandle()->isExposed()); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        control.AttachPrinter(&printer);
        control.SetZoom(zoom);
        control.Image()->repaint();
    }
    int pages() const { return printer.PageTotal(); }
};

std::string& ReportFile() {
    static std::string file = PackReport();
    return file;
}

void BM_PageChange(benchmark::State& state) {
    View view(ReportFile(), static_cast<int>(state.range(0)));
    int page = 1;
    for (auto _ : state) {
        page = page % view.pages() + 1;
        view.control.SetPageNumber(page);
        view.control.Image()->repaint();
    }
    state.counters["pages"] = view.pages();
    state.counters["renders"] = view.control.Image()->RenderCount();
}

void BM_Repaint(benchmark::State& state) {
    View view(ReportFile(), static_cast<int>(state.range(0)));
    view.control.SetPageNumber(1);
    for (auto _ : state) view.control.Image()->repaint();
    state.counters["renders"] = view.control.Image()->RenderCount();
}

void BM_ScrollStep(benchmark::State& state) {
    View view(ReportFile(), static_cast<int>(state.range(0)));
    auto* bar = view.control.verticalScrollBar();
    bool down = true;
    for (auto _ : state) {
        bar->setValue(bar->value() + (down ? 100 : -100));
        down = !down;
        view.control.Image()->repaint();
    }
    state.counters["renders"] = view.control.Image()->RenderCount();
}

void BM_RepaintUncached(benchmark::State& state) {
    View view(ReportFile(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        view.control.Image()->DropRendering();
        view.control.Image()->repaint();
    }
}

BENCHMARK(BM_PageChange)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollStep)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintUncached)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove(std::filesystem::temp_directory_path() / "vistel-bench-preview.brp", ec);
    return 0;
}
