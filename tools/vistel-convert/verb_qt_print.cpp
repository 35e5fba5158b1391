// vistel-convert print: prints the stored pages of a report file through the
// report printer, on the default printer or the one named.
#include "verb.h"
#include "verb_qt_common.h"

#include "platform/printer.h"
#include "reportprinter/qr_printer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: vistel-convert print FILE.brp [PRINTER] [--printer NAME] [--fit] [--copies N]\n");
    return 2;
}

// Options may come in any order. The first bare argument is the file, and a second one sets the
// printer only while no name is set; a later --printer NAME overwrites it. An unknown option or a
// third bare argument prints usage.
int RunPrint(const std::vector<std::string>& args) {
    std::string file, printerName;
    bool fit = false;
    int copies = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--fit") {
            fit = true;
        } else if (a == "--printer" && i + 1 < args.size()) {
            printerName = args[++i];
        } else if (a == "--copies" && i + 1 < args.size()) {
            char* end = nullptr;
            const long n = std::strtol(args[++i].c_str(), &end, 10);
            // strtol must consume the whole argument and give a value from 1 to 9999, so "3x" or
            // "0" prints usage.
            if (end == nullptr || *end != '\0' || n < 1 || n > 9999) return Usage();
            copies = static_cast<int>(n);
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else if (file.empty()) {
            file = a;
        } else if (printerName.empty()) {
            printerName = a;
        } else {
            return Usage();
        }
    }
    if (file.empty()) return Usage();
    // The application object must exist before the printer is built, and app keeps it alive until
    // the verb returns; it is null when an application already runs.
    const auto app = vistel::convert::EnsureGuiApplication();

    vistel::reportprinter::TQRPrinter printer;
    if (!printer.PrinterAvailable()) {
        std::fprintf(stderr, "vistel-convert print: no printer is installed\n");
        return 1;
    }
    if (!printerName.empty()) {
        const auto& names = printer.DevicePrinter().Printers();
        int index = -1;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Printer names must match exactly; with duplicate names the last match wins.
            if (names[i] == printerName) index = static_cast<int>(i);
        }
        if (index < 0) {
            std::fprintf(stderr, "vistel-convert print: no printer named \"%s\"\n", printerName.c_str());
            return 1;
        }
        printer.SelectPrinter(index);
    }
    printer.LoadReportFile(file);
    // copies stays 0 without --copies, which leaves the printer's own copy count untouched.
    if (copies > 0) printer.SetCopies(copies);
    // The job is titled after the file, as the preview window titles it.
    std::string title = std::filesystem::path(file).filename().string();
    // Everything from the first dot is dropped, so "q1.final.brp" becomes the job title "q1".
    if (const auto dot = title.find('.'); dot != std::string::npos) title.erase(dot);
    printer.SetJobTitle(title);
    printer.SetStretchToPage(fit);
    printer.PrintStoredPages();
    if (printer.PageTotal() == 0) {
        std::printf("%s: no pages, nothing printed\n", file.c_str());
    } else {
        std::printf("%s: %d pages sent to %s as job %d\n", file.c_str(), printer.PageTotal(),
                    printer.DevicePrinter().SelectedName().c_str(), printer.DevicePrinter().LastJobId());
    }
    return 0;
}

const vistel::convert::Verb kPrint{
    {"print", "print FILE.brp [PRINTER] [--printer NAME] [--fit] [--copies N]",
     "print the pages of a report (--fit: stretch each over the printable page)", &RunPrint}};

} // namespace
