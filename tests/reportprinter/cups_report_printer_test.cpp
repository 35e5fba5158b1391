// The report printer against the real CUPS queues of scripts/services.sh: a
// saved report is loaded and printed, and the PDF that arrives is checked; a
// direct print with two bins arrives as two jobs. Skips without the queues.
#include "report_test_support.h"

#include "platform/printer.h"
#include "support/cups_output.h"
#include "support/files.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace vistel::reportprinter {
namespace {

using namespace vistel::reportprinter::test;
namespace fs = std::filesystem;

using vistel::test::Env;

// Wraps the support RunTool so that pdfinfo and pdftotext output can be searched with QString and
// QRegularExpression.
QString RunTool(const std::string& program, const std::vector<std::string>& args) {
    return QString::fromStdString(vistel::test::RunTool(program, args));
}

// Selects the queue by its index in the device printer's list. It returns false when the name is
// not listed, so the caller can stop with ASSERT_TRUE.
bool SelectQueue(TQRPrinter& printer, const std::string& queue) {
    const auto& names = printer.DevicePrinter().Printers();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == queue) {
            printer.SelectPrinter(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// The PDFs that the queue's backend wrote for jobs titled title, once the queue is idle.
std::vector<fs::path> AwaitOutputs(const std::string& queue, const std::string& dir, const std::string& title,
                                   std::size_t expected) {
    auto system = platform::MakeCupsPrintSystem();
    // Collects the expected number of PDFs titled title in dir. The queue's active job count
    // dropping to zero is the sign that no more files will arrive.
    return vistel::test::AwaitJobPdfs(dir, title, expected, [&] { return system->ActiveJobCount(queue) == 0; });
}

// Adds the process id so that titles from separate runs never match each other's PDFs.
std::string Title(const char* what) { return std::string("vistel_rp_") + what + "_" + std::to_string(getpid()); }

TEST(CupsReportPrinter, ALoadedReportPrintsToThePdfQueue) {
    const std::string queue = Env("VISTEL_TEST_PRINTER"), dir = Env("VISTEL_TEST_PDF_DIR");
    if (queue.empty()) GTEST_SKIP() << "no CUPS queue (source scripts/services.sh && services_start)";
    App();
    vistel::test::TempDir temp;
    {
        TQRPrinter recorder;
        ASSERT_TRUE(SelectQueue(recorder, queue));
        RecordPages(recorder, 3);
        recorder.SaveReportFile((temp / "report.brp").string());
    }
    TQRPrinter printer;
    ASSERT_TRUE(SelectQueue(printer, queue));
    printer.LoadReportFile((temp / "report.brp").string());
    ASSERT_EQ(printer.PageTotal(), 3);
    const std::string title = Title("loaded");
    printer.SetJobTitle(title);
    // Stretching is switched on for this print, and the page size check below expects A4 in
    // points.
    printer.SetStretchToPage(true);
    printer.PrintStoredPages();

    const auto files = AwaitOutputs(queue, dir, title, 1);
    ASSERT_EQ(files.size(), 1u);
    const QString info = RunTool("pdfinfo", {files[0].string()});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
    // Allows a fraction on the width and either 841 or 842 for the height, so small rounding
    // differences in the PDF still pass.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]"))) << info.toStdString();
    const QString text = RunTool("pdftotext", {"-layout", files[0].string(), "-"});
    for (const char* page : {"Seite 1", "Seite 2", "Seite 3"}) EXPECT_TRUE(text.contains(page)) << page;
    fs::remove(files[0]);
}

TEST(CupsReportPrinter, TwoBinsGiveTwoJobs) {
    const std::string queue = Env("VISTEL_TEST_PRINTER_BINS"), dir = Env("VISTEL_TEST_BINS_DIR");
    if (queue.empty()) GTEST_SKIP() << "no CUPS queue with bins";
    App();
    TQRPrinter printer;
    ASSERT_TRUE(SelectQueue(printer, queue));
    printer.SetOutputTarget(TQROutputTarget::ToPrinter);
    // Different bins for page one and the other pages split the run, so two PDFs arrive whose page
    // counts must add up to three.
    printer.SetFirstPageBin(1);  // Upper
    printer.SetOtherPagesBin(4); // Manual
    const std::string title = Title("bins");
    printer.SetJobTitle(title);
    RecordPages(printer, 3);
    const auto files = AwaitOutputs(queue, dir, title, 2);
    ASSERT_EQ(files.size(), 2u);
    int pages = 0;
    for (const auto& f : files) {
        const QString info = RunTool("pdfinfo", {f.string()});
        const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
        // Sums each file's "Pages:" value before deleting the file, so the total checks the whole
        // run.
        pages += m.captured(1).toInt();
        fs::remove(f);
    }
    EXPECT_EQ(pages, 3);
}

} // namespace
} // namespace vistel::reportprinter
