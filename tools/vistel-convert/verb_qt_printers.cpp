// vistel-convert printers: the print destinations with their papers, bins and
// resolution, as the report printer sees them.
#include "verb.h"
#include "verb_qt_common.h"

#include "platform/printer.h"
#include "print/paper_tables.h"

#include <cstdio>
#include <memory>

namespace {

// Walks the printers by selecting each index in turn on one Printer object and reading the details
// for that selection; the index read before the loop marks which entry is labelled default.
int RunPrinters(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: vistel-convert printers\n");
        return 2;
    }
    const auto app = vistel::convert::EnsureGuiApplication();
    vistel::platform::Printer printer;
    const auto& names = printer.Printers();
    // With no printers the verb still succeeds, with exit status 0.
    if (names.empty()) {
        std::printf("no printers\n");
        return 0;
    }
    const int defaultIndex = printer.PrinterIndex();
    for (std::size_t i = 0; i < names.size(); ++i) {
        printer.SetPrinterIndex(static_cast<int>(i));
        std::string device, driver, port;
        vistel::platform::DeviceModeHandle mode;
        // GetPrinter fills the three strings and the device mode handle for the selected printer;
        // the mode may be empty, in which case the default-settings line is skipped.
        printer.GetPrinter(device, driver, port, mode);
        std::printf("%zu: %s%s\n", i, device.c_str(), static_cast<int>(i) == defaultIndex ? " (default)" : "");
        std::printf("  driver:     %s\n", driver.c_str());
        std::printf("  port:       %s\n", port.c_str());
        std::printf("  resolution: %d x %d dpi\n", printer.PixelsPerInchX(), printer.PixelsPerInchY());
        const QSize page = printer.PhysicalPageSize();
        const QPoint offset = printer.PrintingOffset();
        std::printf("  page:       %d x %d pixels, printable from %d,%d\n", page.width(), page.height(), offset.x(),
                    offset.y());
        if (mode) {
            std::printf("  default:    paper %d, bin %d, %d copies, %s\n", mode->dmPaperSize, mode->dmDefaultSource,
                        mode->dmCopies,
                        mode->dmOrientation == vistel::platform::DMORIENT_LANDSCAPE ? "landscape" : "portrait");
        }
        std::printf("  papers:\n");
        // Each paper code is printed with its display name from the paper tables.
        for (const std::int16_t code : printer.PaperCodes()) {
            std::printf("    %3d  %s\n", code, vistel::print::PaperDisplayName(code).c_str());
        }
        const auto bins = printer.Bins();
        // An empty bin list prints "bins: none" on a single line.
        std::printf("  bins:%s\n", bins.empty() ? " none" : "");
        for (const auto& bin : bins) {
            // Only bin codes up to 13 are looked up for a display name; other codes show just
            // their keyword.
            const std::string name = bin.code <= 13 ? vistel::print::BinDisplayName(bin.code) : std::string();
            std::printf("    %3d  %s%s%s\n", bin.code, bin.keyword.c_str(), name.empty() ? "" : " - ", name.c_str());
        }
    }
    return 0;
}

const vistel::convert::Verb kPrinters{
    {"printers", "printers", "list the printers with their papers, bins and resolution", &RunPrinters}};

} // namespace
