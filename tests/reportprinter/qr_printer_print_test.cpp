// Printing through the report printer on an in-memory print system: stored
// pages (fit or natural size, cancel, hooks) and reports drawn straight on the
// printer (one device page per report page, the bin switch, page ranges).
#include "report_test_support.h"

#include "platform/posted_message.h"
#include "platform/printer.h"
#include "support/files.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace vistel::reportprinter {
namespace {

using namespace vistel::reportprinter::test;

// Path of the named file in the test fixture directory.
std::string Fixture(const char* name) { return (vistel::test::FixtureDir() / name).string(); }

TEST(QRPrinterPrint, StoredPagesGoOutAsOneJobWithOnePdfPageEach) {
    OfficeRig rig;
    // Both the fitted and the natural-size print must produce one job each, carrying the title, A4
    // media and all three pages.
    for (bool stretch : {true, false}) {
        TQRPrinter printer;
        printer.LoadReportFile(Fixture("three-pages.brp"));
        printer.SetJobTitle("Drei Seiten");
        printer.SetStretchToPage(stretch);
        printer.PrintStoredPages();
    }
    const auto jobs = rig.system->Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    for (const auto& job : jobs) {
        EXPECT_EQ(job.options.title, "Drei Seiten");
        EXPECT_EQ(job.options.media, "iso_a4_210x297mm");
        EXPECT_EQ(PdfPageCount(job.pdf), 3);
    }
}

TEST(QRPrinterPrint, StoredPagesTakeTheChosenCopiesButNotThePaper) {
    OfficeRig rig;
    TQRPrinter printer;
    printer.LoadReportFile(Fixture("three-pages.brp"));
    printer.SetCopies(3);
    // Paper index 11 is chosen, yet the job still asks for A4. Stored pages take the copy count
    // but not the chosen paper.
    printer.SetPaperSize(11);
    printer.PrintStoredPages();
    const auto jobs = rig.system->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].options.copies, 3);
    EXPECT_EQ(jobs[0].options.media, "iso_a4_210x297mm");
}

TEST(QRPrinterPrint, NothingToPrintMeansNoJob) {
    OfficeRig rig;
    TQRPrinter idle;
    // Three cases with nothing to print: no pages at all, and a loaded zero-page file. In the
    // third, set below, a recorded page meets an OnPrintRequest hook, which is called once while
    // no job is submitted.
    idle.PrintStoredPages(); // nothing recorded or loaded
    TQRPrinter empty;
    empty.LoadReportFile(Fixture("zero-pages.brp"));
    empty.PrintStoredPages();
    TQRPrinter hooked;
    hooked.StartRecording();
    hooked.NewPage();
    hooked.FinishRecording();
    int calls = 0;
    hooked.OnPrintRequest = [&] { ++calls; };
    hooked.PrintStoredPages();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(rig.system->Jobs().empty());
}

// Answers any posted message by requesting cancel on the printer and passes other events to
// QObject, which mimics a cancel pressed while pages print.
class Canceller : public QObject {
public:
    TQRPrinter* printer = nullptr;
    bool event(QEvent* e) override {
        if (platform::AsPostedMessage(e)) {
            printer->RequestCancel();
            return true;
        }
        return QObject::event(e);
    }
};

TEST(QRPrinterPrint, ACancelBetweenPagesAbortsTheJob) {
    OfficeRig rig;
    TQRPrinter printer;
    printer.LoadReportFile(Fixture("three-pages.brp"));
    Canceller canceller;
    canceller.printer = &printer;
    platform::PostMessage(&canceller, platform::WM_USER, 0, 0); // handled while printing
    printer.PrintStoredPages();
    // The cancel drops the whole job and leaves the device printer no longer printing.
    EXPECT_TRUE(rig.system->Jobs().empty());
    EXPECT_FALSE(printer.DevicePrinter().Printing());

    printer.PrintStoredPages(); // the cancel ended with the print it stopped
    EXPECT_EQ(rig.system->Jobs().size(), 1u);
}

TEST(QRPrinterPrint, DirectPrintingMakesOneDevicePagePerReportPage) {
    OfficeRig rig;
    TQRPrinter printer;
    int finished = 0;
    printer.OnPrintFinished = [&](TQRPrinter*) { ++finished; };
    printer.SetOutputTarget(TQROutputTarget::ToPrinter);
    printer.SetCopies(2);
    printer.SetJobTitle("Direkt");
    RecordPages(printer, 3);
    EXPECT_EQ(finished, 1);
    const auto jobs = rig.system->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(PdfPageCount(jobs[0].pdf), 3);
    EXPECT_EQ(jobs[0].options.copies, 2);
    EXPECT_EQ(jobs[0].options.title, "Direkt");
    // Direct printing records at the printer's 600 dpi, so one 0.1 mm unit is 600/254 device
    // pixels, about 2.36.
    EXPECT_DOUBLE_EQ(printer.ScaleX(), 600 / 254.0);
}

TEST(QRPrinterPrint, DifferentBinsSplitTheRunIntoTwoJobs) {
    OfficeRig rig;
    TQRPrinter printer;
    printer.SetOutputTarget(TQROutputTarget::ToPrinter);
    printer.SetFirstPageBin(1);  // Upper: "top"
    printer.SetOtherPagesBin(2); // Lower: "bottom"
    RecordPages(printer, 3);
    const auto jobs = rig.system->Jobs();
    // Page one goes to the first bin and pages two and three to the other, giving a job of 1 page
    // followed by a job of 2.
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].options.mediaSource, "top");
    EXPECT_EQ(PdfPageCount(jobs[0].pdf), 1);
    EXPECT_EQ(jobs[1].options.mediaSource, "bottom");
    EXPECT_EQ(PdfPageCount(jobs[1].pdf), 2);
}

TEST(QRPrinterPrint, APageRangePrintsOnlyItsPagesWithoutEmptyOnes) {
    struct Case {
        int first, last, pages, jobPages;
    };
    // Each case gives first, last, the pages recorded and the pages expected in the job. {0,0}
    // prints both recorded pages, and {5,0} starts after the last of 3 pages, so no job is
    // submitted.
    const Case cases[] = {{1, 2, 3, 2}, {2, 3, 3, 2}, {2, 2, 3, 1}, {0, 0, 2, 2}, {5, 0, 3, 0}};
    for (const Case& c : cases) {
        OfficeRig rig;
        TQRPrinter printer;
        printer.SetOutputTarget(TQROutputTarget::ToPrinter);
        printer.SetRange(c.first, c.last);
        RecordPages(printer, c.pages);
        const auto jobs = rig.system->Jobs();
        if (c.jobPages == 0) {
            EXPECT_TRUE(jobs.empty()) << c.first << ".." << c.last;
            continue;
        }
        ASSERT_EQ(jobs.size(), 1u) << c.first << ".." << c.last;
        EXPECT_EQ(PdfPageCount(jobs[0].pdf), c.jobPages) << c.first << ".." << c.last;
    }
}

TEST(QRPrinterPrint, AbortingADirectPrintSubmitsNothing) {
    OfficeRig rig;
    TQRPrinter printer;
    printer.SetOutputTarget(TQROutputTarget::ToPrinter);
    printer.StartRecording();
    printer.NewPage();
    printer.NewPage();
    // Aborting after two opened pages still ends in Complete, but submits no job.
    printer.AbortRecording();
    EXPECT_EQ(printer.State(), TQRPrinterState::Complete);
    EXPECT_TRUE(rig.system->Jobs().empty());
}

TEST(QRPrinterPrint, ARefusedJobIsReportedAndTheRecordingStillEnds) {
    OfficeRig rig;
    TQRPrinter printer;
    printer.SetOutputTarget(TQROutputTarget::ToPrinter);
    // The fake system refuses the next job, so FinishRecording throws PrinterError yet still moves
    // the state to Complete.
    rig.system->RefuseNextJob();
    printer.StartRecording();
    printer.NewPage();
    EXPECT_THROW(printer.FinishRecording(), platform::PrinterError);
    EXPECT_EQ(printer.State(), TQRPrinterState::Complete);
}

} // namespace
} // namespace vistel::reportprinter
