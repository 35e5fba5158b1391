// The printer object against a real CUPS server with the PDF queues that
// scripts/services.sh sets up. Skips when the queues are not there.
#include "platform/printer.h"
#include "test_app.h"

#include "support/cups_output.h"
#include "support/files.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace vistel::platform {
namespace {

using vistel::test::Env;

// Waits for the queue to finish and for the backend to drop "<title>-job_<id>.pdf".
std::filesystem::path AwaitOutput(PrintSystem& system, const std::string& queue, const std::string& dir,
                                  const std::string& title, int job) {
    // The 1 and the lambda are handed to AwaitJobPdfs. The lambda polls the queue's active job
    // count.
    vistel::test::AwaitJobPdfs(dir, title, 1, [&] { return system.ActiveJobCount(queue) == 0; });
    // Example: title vistel_two_4242_1 with job 17 gives <dir>/vistel_two_4242_1-job_17.pdf.
    return std::filesystem::path(dir) / (title + "-job_" + std::to_string(job) + ".pdf");
}

// Wraps the helper's std::string output as a QString for the regex checks.
QString RunTool(const std::string& program, const std::vector<std::string>& args) {
    return QString::fromStdString(vistel::test::RunTool(program, args));
}

// The process id keeps titles from separate runs apart, and the counter keeps titles within one
// run apart, so output file names don't collide.
std::string UniqueTitle(const char* what) {
    static int n = 0;
    return std::string("vistel_") + what + "_" + std::to_string(getpid()) + "_" + std::to_string(++n);
}

// Finds the queue by its position in Printers(), selects it and returns that index. When the name
// is absent it returns -1 and leaves the selection unchanged.
int SelectQueue(Printer& printer, const std::string& queue) {
    const auto& names = printer.Printers();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == queue) {
            printer.SetPrinterIndex(static_cast<int>(i));
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST(CupsPrinter, PrintsTwoA4PagesWithTextToThePdfQueue) {
    // Both values come from the environment, but only an empty queue name skips the test.
    const std::string queue = Env("VISTEL_TEST_PRINTER"), dir = Env("VISTEL_TEST_PDF_DIR");
    if (queue.empty()) GTEST_SKIP() << "no CUPS queue (source scripts/services.sh && services_start)";
    App();
    auto system = MakeCupsPrintSystem();
    Printer printer(system);
    ASSERT_GE(SelectQueue(printer, queue), 0);
    // The PDF queue is expected to report 300 dpi.
    EXPECT_EQ(printer.PixelsPerInchX(), 300);
    EXPECT_FALSE(printer.PaperCodes().empty());
    std::string d, dr, p;
    DeviceModeHandle mode;
    printer.GetPrinter(d, dr, p, mode);
    // The third string filled by GetPrinter is expected to be cups-pdf:/ followed by the queue
    // name.
    EXPECT_EQ(p, "cups-pdf:/" + queue);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->dmPaperSize, 9); // the queue's default is A4

    const std::string title = UniqueTitle("two");
    printer.SetTitle(title);
    printer.BeginDoc();
    QFont font("Arial");
    font.setPixelSize(50);
    printer.Canvas()->setFont(font);
    printer.Canvas()->drawText(300, 300, "Erste Seite");
    // NewPage followed by StartPage must add exactly one page, since pdfinfo has to report two.
    printer.NewPage();
    printer.StartPage();
    printer.Canvas()->drawText(300, 300, "Zweite Seite");
    printer.EndDoc();
    // The job id read after EndDoc names the output file.
    const auto file = AwaitOutput(*system, queue, dir, title, printer.LastJobId());
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    const QString info = RunTool("pdfinfo", {file.string()});
    // The size regex accepts 595 or 595 with a fraction, by 841 or 842 points: A4 portrait
    // allowing for rounding.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]"))) << info.toStdString();
    const QString text = RunTool("pdftotext", {file.string(), "-"});
    EXPECT_TRUE(text.contains("Erste Seite"));
    EXPECT_TRUE(text.contains("Zweite Seite"));
    // Each output is removed so the shared PDF folder doesn't grow across runs.
    std::filesystem::remove(file);
}

// A landscape page comes out turned a quarter on the portrait sheet, at full
// size: text written near the landscape page's top-left corner lands near the
// sheet's bottom-left corner, standing upright along the long edge.
TEST(CupsPrinter, LandscapePagesAreTurnedOntoThePortraitSheet) {
    const std::string queue = Env("VISTEL_TEST_PRINTER"), dir = Env("VISTEL_TEST_PDF_DIR");
    if (queue.empty()) GTEST_SKIP() << "no CUPS queue";
    App();
    auto system = MakeCupsPrintSystem();
    Printer printer(system);
    ASSERT_GE(SelectQueue(printer, queue), 0);
    std::string d, dr, p;
    DeviceModeHandle mode;
    printer.GetPrinter(d, dr, p, mode);
    // The orientation is changed on the handle GetPrinter returned, and the next document is
    // expected to follow it.
    mode->dmOrientation = DMORIENT_LANDSCAPE;
    const std::string title = UniqueTitle("landscape");
    printer.SetTitle(title);
    printer.BeginDoc();
    printer.Canvas()->drawText(300, 300, "Quer");
    printer.Canvas()->drawRect(0, 0, printer.PageWidth() - 1, 600);
    printer.EndDoc();
    const auto file = AwaitOutput(*system, queue, dir, title, printer.LastJobId());
    ASSERT_TRUE(std::filesystem::exists(file));
    const QString info = RunTool("pdfinfo", {file.string()});
    // The sheet itself stays portrait A4 even though the page is landscape.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]"))) << info.toStdString();
    const QString boxes = RunTool("pdftotext", {"-bbox", file.string(), "-"});
    // pdftotext -bbox prints each word with its box. The four groups capture xMin, yMin, xMax and
    // yMax of the word Quer.
    const QRegularExpression word(R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">Quer<)re");
    const auto m = word.match(boxes);
    ASSERT_TRUE(m.hasMatch()) << boxes.toStdString();
    EXPECT_LT(m.captured(3).toDouble(), 100.0);          // near the left edge
    // These boxes measure y downward from the top, so a yMin above 700 on an 842-point sheet is
    // near the bottom.
    EXPECT_GT(m.captured(2).toDouble(), 700.0);          // near the bottom
    // A box taller than it is wide means the word is set along the long edge.
    EXPECT_GT(m.captured(4).toDouble() - m.captured(2).toDouble(),
              m.captured(3).toDouble() - m.captured(1).toDouble()); // running up the page
    std::filesystem::remove(file);
}

TEST(CupsPrinter, TheBinsQueueOffersItsInputSlots) {
    // The bins test uses its own queue variable, and an empty value skips it.
    const std::string queue = Env("VISTEL_TEST_PRINTER_BINS");
    if (queue.empty()) GTEST_SKIP() << "no CUPS queue with bins";
    App();
    Printer printer(MakeCupsPrintSystem());
    ASSERT_GE(SelectQueue(printer, queue), 0);
    std::vector<std::int16_t> codes;
    for (const auto& b : printer.Bins()) codes.push_back(b.code);
    // The order of the bin codes is checked as well as which codes appear.
    EXPECT_EQ(codes, (std::vector<std::int16_t>{DMBIN_UPPER, DMBIN_LOWER, DMBIN_MANUAL}));
    std::string d, dr, p;
    DeviceModeHandle mode;
    printer.GetPrinter(d, dr, p, mode);
    // When the queue has bins, the device mode must mark its default source field as set.
    EXPECT_TRUE(mode->dmFields & DM_DEFAULTSOURCE);
}

} // namespace
} // namespace vistel::platform
