/*
 * Tests the report engine TBRReport: its defaults, building pages into a TQRPrinter, its hooks,
 * and the runs that preview, print or choose a printer. The suite makes one QApplication and
 * installs the standard preview. Each test gets its own in-memory print system with one
 * destination, and a temporary XDG_CONFIG_HOME. TearDown deletes leftover preview windows and
 * clears the print-dialog runner, so one test's windows or dialog stub do not reach the next.
 * Several tests read ReportPrinter and KeptPrinters to check when the engine replaces or frees its
 * printers.
 */
#include "engine/report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <cstdlib>

#include "platform/memory_print_system.h"
#include "platform/printer.h"
#include "preview/qr_printer_link.h"
#include "preview/standard_preview.h"
#include "print_dialogs/print_dialog.h"
#include "reportprinter/qr_printer.h"
#include "support/files.h"

namespace vistel::engine {
namespace {

using reportprinter::TQRPrinter;
using reportprinter::TQRPrinterState;

class Report : public ::testing::Test {
protected:
    // argc and argv are static because QApplication keeps references to them for as long as it
    // lives. The qApp check lets a later suite reuse the existing application.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "engine_tests";
        static char* argv[] = {name, nullptr};
        // XDG_RUNTIME_DIR is set only when it is absent, so a value from the environment is kept.
        if (!std::getenv("XDG_RUNTIME_DIR")) ::setenv("XDG_RUNTIME_DIR", "/tmp", 1);
        if (!qApp) new QApplication(argc, argv);
        preview::InstallStandardPreview();
    }
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);  // the preview keeps its placement there
        // A fresh MemoryPrintSystem per test means Jobs() starts empty for PrintReport's count of
        // one.
        system = std::make_shared<platform::MemoryPrintSystem>();
        system->AddDestination(platform::MemoryPrintSystem::OfficePrinter("Office"), true);
        // The new system is made current before the application printer is reset.
        platform::SetCurrentPrintSystem(system);
        platform::ResetApplicationPrinter();
    }
    void TearDown() override {
        // Deletes only standard preview windows; the OnPreview test then sees a screen free of
        // earlier previews.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<preview::TQRStandardPreview*>(w)) delete w;
        print::TQRPrintDialog::SetRunner(nullptr);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    vistel::test::TempDir config;
    std::shared_ptr<platform::MemoryPrintSystem> system;
};

TEST_F(Report, NewReportOptionsAndProperties) {
    TBRReport report;
    // Default options give the byte 3, and adding Compression gives 11, so Compression adds 8.
    EXPECT_EQ(report.Options.Byte(), 3);
    report.Options += TQRReportOption::Compression;
    EXPECT_EQ(report.Options.Byte(), 11);
    EXPECT_EQ(report.Font.name, "Arial");
    EXPECT_EQ(report.Font.size, 10);
    EXPECT_TRUE(report.CanRun());
    EXPECT_EQ(report.ReportPrinter(), nullptr);
    // Zoom values 0, -5 and 301 are ignored and the default 100 stays; 300 is accepted and also
    // reaches the page.
    for (const int ignored : {0, -5, 301}) {
        report.SetZoom(ignored);
        EXPECT_EQ(report.Zoom(), 100);
    }
    report.SetZoom(300);
    EXPECT_EQ(report.Zoom(), 300);
    EXPECT_EQ(report.Page().Zoom(), 300);
}

// A report with no bands still makes one blank page: start and end hooks each fire once and the
// printer ends Complete.
TEST_F(Report, BandlessRunMakesOneBlankPage) {
    TBRReport report;
    report.Options += TQRReportOption::Compression;
    int started = 0, ended = 0;
    report.OnStartPage = [&](TQRReport*) { ++started; };
    report.OnEndPage = [&](TQRReport*) { ++ended; };
    report.BuildPages();
    TQRPrinter* printer = report.ReportPrinter();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->State(), TQRPrinterState::Complete);
    EXPECT_EQ(printer->PageTotal(), 1);
    EXPECT_EQ(report.PageNumber(), 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(printer->PageImage(1).empty());
    EXPECT_TRUE(report.CanRun());
    // The page is the page size: A4 at the printer's resolution.
    EXPECT_EQ(printer->PageWidthTenths(), 2100);
    EXPECT_EQ(printer->PageLengthTenths(), 2970);
}

TEST_F(Report, TheReportFrameIsDrawnOnlyWhenSwitchedOn) {
    TBRReport plain, framed;
    framed.Frame().SetDrawTop(true);
    framed.Frame().SetDrawLeft(true);
    plain.BuildPages();
    framed.BuildPages();
    const auto blank = plain.ReportPrinter()->PageImage(1);
    const auto lines = framed.ReportPrinter()->PageImage(1);
    ASSERT_FALSE(blank.empty());
    // One-point lines at the printer's 600 dpi are 8 pixels thick: 16 lines of two records each.
    EXPECT_GE(lines.size(), blank.size() + 16 * 2 * 12);
}

// When BeforePrint clears its flag, a printer exists but stays Idle with 0 pages, and the report
// can run again.
TEST_F(Report, BeforePrintCanSkipTheRun) {
    TBRReport report;
    report.BeforePrint = [](TQRReport*, bool& print) { print = false; };
    report.BuildPages();
    ASSERT_NE(report.ReportPrinter(), nullptr);
    EXPECT_EQ(report.ReportPrinter()->State(), TQRPrinterState::Idle);
    EXPECT_EQ(report.ReportPrinter()->PageTotal(), 0);
    EXPECT_TRUE(report.CanRun());
}

// ReportTitle is passed on unchanged as the printer's job title. The print, setup and export
// request callbacks must be set even when the hook takes over the preview.
TEST_F(Report, PreviewHookGetsThePrinterWithItsTitle) {
    TBRReport report;
    report.ReportTitle = QStringLiteral("/tmp/some report.brp");
    TQRPrinter* seen = nullptr;
    std::string title;
    report.OnPreview = [&](TQRPrinter* sender) {
        seen = sender;
        title = sender->JobTitle();
    };
    report.PreviewReport();
    EXPECT_EQ(seen, report.ReportPrinter());
    EXPECT_EQ(title, "/tmp/some report.brp");
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<preview::TQRStandardPreview*>(w), nullptr) << "the hook replaces the standard window";
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->OnPrintRequest && seen->OnSetupRequest && seen->OnExportRequest);
}

TEST_F(Report, ReentrantRunsDoNothing) {
    TBRReport report;
    int nested = 0;
    // Inside page generation, PreviewReport and BuildPages must return without starting a run. The
    // printer is therefore the same object afterwards, nested ends at 1, and the outer run still
    // has 1 page.
    report.OnStartPage = [&](TQRReport* r) {
        TQRPrinter* during = r->ReportPrinter();
        r->PreviewReport();  // a second run while generating
        r->BuildPages();
        if (r->ReportPrinter() == during) ++nested;
    };
    report.BuildPages();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(report.ReportPrinter()->PageTotal(), 1);
}

TEST_F(Report, AFailedRunEndsTheRecordingAndLeavesTheReportUsable) {
    TBRReport report;
    bool fail = true;
    // An exception from OnEndPage leaves BuildPages. The printer must be Complete, not left
    // recording, and a second run with fail cleared gives 1 page.
    report.OnEndPage = [&](TQRReport*) {
        if (fail) throw std::runtime_error("band failed");
    };
    EXPECT_THROW(report.BuildPages(), std::runtime_error);
    EXPECT_EQ(report.ReportPrinter()->State(), TQRPrinterState::Complete) << "aborted, not left recording";
    EXPECT_TRUE(report.CanRun());
    fail = false;
    report.BuildPages();
    EXPECT_EQ(report.ReportPrinter()->PageTotal(), 1);
}

TEST_F(Report, ModalPreviewWaitsForItsWindowAndFreesThePrinters) {
    TBRReport report;
    report.BuildPages();
    preview::TQRStandardPreview* window = nullptr;
    bool saveVisible = true, openVisible = false;
    // The timer fires 50 ms later inside PreviewReportModal's event loop: it finds the visible
    // preview, reads its button states and closes it so the modal call can return. The ASSERT
    // inside the lambda only leaves the lambda.
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<preview::TQRStandardPreview*>(w); p && p->isVisible()) window = p;
        ASSERT_NE(window, nullptr);
        saveVisible = window->Button(QStringLiteral("Save"))->isVisible();
        openVisible = window->Button(QStringLiteral("Load"))->isVisible();
        window->close();
    });
    report.PreviewReportModal(false, true, true, true);
    EXPECT_NE(window, nullptr);
    EXPECT_FALSE(saveVisible);
    EXPECT_TRUE(openVisible);
    EXPECT_EQ(report.ReportPrinter(), nullptr);
    // Five rounds of deferred deletes and events let the closed window go away, after which
    // KeptPrinters must drop to 0.
    for (int i = 0; i < 5; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    EXPECT_EQ(report.KeptPrinters(), 0u) << "replaced printers are freed once no preview uses them";
}

TEST_F(Report, ReplacedPrintersDoNotPileUp) {
    TBRReport report;
    // Twenty builds in a row must keep no more than 2 old printers.
    for (int i = 0; i < 20; ++i) report.BuildPages();
    EXPECT_LE(report.KeptPrinters(), 2u);
}

TEST_F(Report, PrintReportSendsOneJobAndLetsGoOfItsPrinter) {
    TBRReport report;
    // With ShowProgress off, PrintReport must put exactly one job with a non-empty PDF into the
    // memory system and release its printer.
    report.ShowProgress = false;
    report.ReportTitle = QStringLiteral("Lieferliste");
    report.PrintReport();
    EXPECT_EQ(report.ReportPrinter(), nullptr);
    EXPECT_EQ(report.KeptPrinters(), 0u);
    ASSERT_EQ(system->Jobs().size(), 1u);
    EXPECT_FALSE(system->Jobs().front().pdf.empty());
    EXPECT_TRUE(report.CanRun());
}

TEST_F(Report, ChoosePrinterOffersTheFinishedPagesAndStoresTheChoice) {
    TBRReport report;
    int minPage = -1, maxPage = -1, fromPage = -1;
    bool accept = true;
    // The stub records the page range it is offered, then asks for page 1 only with 3 copies, and
    // returns accept as the dialog's result.
    print::TQRPrintDialog::SetRunner([&](print::PrintDlgRecord& record, QWidget*, print::TQRPrintDialog&) {
        minPage = record.nMinPage;
        maxPage = record.nMaxPage;
        fromPage = record.nFromPage;
        record.Flags |= print::PD_PAGENUMS;
        record.nFromPage = 1;
        record.nToPage = 1;
        record.nCopies = 3;
        return accept;
    });
    report.ChoosePrinter();
    // Before any build, the offered range is 0 to 9999; after the accepted dialog Tag is 0 and the
    // settings hold copies 3 and pages 1 to 1.
    EXPECT_EQ(minPage, 0);
    EXPECT_EQ(maxPage, 9999);
    EXPECT_EQ(report.Tag, 0);
    EXPECT_EQ(report.PrinterSettings.Copies, 3);
    EXPECT_EQ(report.PrinterSettings.FirstPage, 1);
    EXPECT_EQ(report.PrinterSettings.LastPage, 1);

    report.BuildPages();
    accept = false;
    report.ChoosePrinter();
    // After a one-page build the offered range is exactly 1 to 1, and the cancelled dialog leaves
    // Tag at 1.
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, 1);
    EXPECT_EQ(fromPage, 1);
    EXPECT_EQ(report.Tag, 1);
}

TEST_F(Report, MouseDownIsRaisedWithTheReportAsSender) {
    TBRReport report;
    report.SetDBName(QStringLiteral("db"));
    // Setting the same DBName twice must keep the value "db".
    report.SetDBName(QStringLiteral("db"));
    EXPECT_EQ(report.DBName(), "db");
    QObject* sender = nullptr;
    int x = -1;
    report.OnMouseDown = [&](QObject* s, Qt::MouseButton, Qt::KeyboardModifiers, int px, int) {
        sender = s;
        x = px;
    };
    // A left press at (7, 9) sent straight to the report must reach OnMouseDown with the report
    // itself as sender and x equal to 7.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, 9), QPointF(7, 9), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&report, &press);
    EXPECT_EQ(sender, &report);
    EXPECT_EQ(x, 7);
}

} // namespace
} // namespace vistel::engine
