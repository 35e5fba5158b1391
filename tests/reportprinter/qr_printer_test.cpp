// The report printer: recording, states and errors, page images, the window
// link, loading with paper matching, saving, and the request hooks.
#include "report_test_support.h"

#include "emf/recording_canvas.h"
#include "platform/posted_message.h"
#include "store/page_list.h"
#include "store/store_error.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace vistel::reportprinter {
namespace {

using namespace vistel::reportprinter::test;
namespace fs = std::filesystem;

// Reads the 32-bit count at byte offset 8 of a saved report, in host byte order. Files shorter
// than 12 bytes give 0.
std::int32_t HeaderCount(const std::vector<std::uint8_t>& file) {
    std::int32_t n = 0;
    if (file.size() >= 12) std::memcpy(&n, file.data() + 8, 4);
    return n;
}

// A report file whose pages are blank pages of the given sizes in 0.1 mm.
void WriteReport(const fs::path& path, const std::vector<std::pair<int, int>>& pageSizes) {
    emf::FixedPitchTextMeasurer measurer;
    store::TQRPageList list;
    list.SetStream(store::TQRStream::CreateBuffered());
    for (const auto& [w, h] : pageSizes) {
        emf::ReferenceDevice device{254, 254, 0, 0}; // one pixel per 0.1 mm
        // An empty canvas for each size, so finish yields a blank page of exactly w by h tenths.
        emf::RecordingCanvas canvas(w, h, device, measurer);
        list.AppendPage(canvas.finish());
    }
    // Seals the header once all pages are appended, then saves a copy to path.
    list.SealHeader();
    list.SaveCopy(path);
}

TEST(QRPrinter, RecordsPagesToThePageListAndAnnouncesThem) {
    OfficeRig rig;
    TQRPrinter printer;
    MessageWindow window;
    // The attached window receives posted messages: WM_USER+1 with the page number for each new
    // page, and WM_USER with the progress value.
    printer.SetAttachedWindow(&window);
    EXPECT_EQ(printer.State(), TQRPrinterState::Idle);
    EXPECT_TRUE(printer.PrinterAvailable());
    RecordPages(printer, 3);
    printer.ReportProgress(45);
    EXPECT_TRUE(window.messages.empty()); // posted, not sent
    // Delivers the posted messages so that the window records them in order.
    platform::ProcessMessages();

    EXPECT_EQ(printer.State(), TQRPrinterState::Complete);
    EXPECT_EQ(printer.PageTotal(), 3);
    EXPECT_EQ(printer.PageList().PagesStored(), 3);
    EXPECT_EQ(printer.PageList().Header().PageCount, 3);
    // One message per page, numbered 1 to 3, and the single progress report of 45.
    EXPECT_EQ(window.Params(platform::WM_USER + 1), (std::vector<std::intptr_t>{1, 2, 3}));
    EXPECT_EQ(window.Params(platform::WM_USER), (std::vector<std::intptr_t>{45}));
    EXPECT_EQ(printer.Progress(), 45);
    // Recorded at the printer's resolution: A4 at 600 dpi.
    EXPECT_DOUBLE_EQ(printer.ScaleX(), 600 / 254.0);
    EXPECT_FALSE(printer.PageImage(2).empty());
    // Page images are numbered from 1 to PageTotal. 0, 4 and -1 fall outside that range and give
    // an empty image.
    for (int n : {0, 4, -1}) EXPECT_TRUE(printer.PageImage(n).empty()) << n;
}

TEST(QRPrinter, MisplacedCallsRaiseTheEngineError) {
    OfficeRig rig;
    TQRPrinter printer;
    try {
        // NewPage before StartRecording is refused, with the engine's message text as what().
        printer.NewPage();
        FAIL() << "NewPage before StartRecording";
    } catch (const EQRError& e) {
        EXPECT_STREQ(e.what(), "Illegal call to NewPage");
    }
    printer.StartRecording();
    printer.NewPage();
    emf::Canvas* page1 = printer.Canvas();
    try {
        // A second StartRecording while a page is open is refused, and the open canvas stays
        // current.
        printer.StartRecording();
        FAIL() << "StartRecording twice";
    } catch (const EQRError& e) {
        EXPECT_STREQ(e.what(), "QRPrinter not ready");
    }
    EXPECT_EQ(printer.Canvas(), page1); // the open page survives the refused call
    printer.FinishRecording();
    EXPECT_EQ(printer.PageTotal(), 1);
}

TEST(QRPrinter, AnAbortedRecordingKeepsTheHeaderOfItsFirstPage) {
    OfficeRig rig;
    vistel::test::TempDir dir;
    TQRPrinter printer;
    // Saving before anything is recorded writes no file.
    printer.SaveReportFile((dir / "early.brp").string());
    EXPECT_FALSE(fs::exists(dir / "early.brp")); // nothing recorded: nothing written

    MessageWindow window;
    printer.SetAttachedWindow(&window);
    printer.StartRecording();
    printer.NewPage();
    printer.NewPage();
    printer.AbortRecording();
    EXPECT_EQ(printer.State(), TQRPrinterState::Complete);
    printer.SaveReportFile((dir / "aborted.brp").string());
    const auto bytes = vistel::test::ReadBytes(dir / "aborted.brp");
    // Two pages were opened, yet the saved header counts 1, the count it had after the first page.
    EXPECT_EQ(HeaderCount(bytes), 1);
    platform::ProcessMessages();
    EXPECT_EQ(window.Params(platform::WM_USER + 1), (std::vector<std::intptr_t>{1})); // none for the abort
}

TEST(QRPrinter, LoadsAReportFileAndSavesItByteForByte) {
    OfficeRig rig;
    vistel::test::TempDir dir;
    TQRPrinter printer;
    // Loading a file clears the print, setup and export hooks, as the checks below show, but keeps
    // the preview hook.
    printer.OnPrintRequest = [] {};
    printer.OnSetupRequest = [](TQRPrinter*) {};
    printer.OnExportRequest = [](exporter::TQRExportFilter*) {};
    int previews = 0;
    printer.OnPreviewRequest = [&](TQRPrinter*) { ++previews; };
    const fs::path fixture = vistel::test::FixtureDir() / "three-pages.brp";
    printer.LoadReportFile(fixture.string());

    EXPECT_EQ(printer.State(), TQRPrinterState::Complete);
    EXPECT_EQ(printer.PageTotal(), 3);
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(printer.PageImage(n).empty()) << n;
    EXPECT_TRUE(printer.PageImage(0).empty());
    EXPECT_TRUE(printer.PageImage(4).empty());
    // Loaded pages are scaled for the screen, not the printer: screen pixels per inch divided by
    // 254 tenths of a millimetre per inch.
    EXPECT_DOUBLE_EQ(printer.ScaleX(), ScreenPixelsPerInch() / 254.0);
    EXPECT_FALSE(printer.OnPrintRequest);
    EXPECT_FALSE(printer.OnSetupRequest);
    EXPECT_FALSE(printer.OnExportRequest);
    // With the setup hook cleared, RequestPrintSetup returns false.
    EXPECT_FALSE(printer.RequestPrintSetup(&printer));
    printer.RequestPreview(true, true, true, true);
    EXPECT_EQ(previews, 1); // the preview hook stays

    printer.SaveReportFile((dir / "copy.brp").string());
    // The saved copy must be byte-identical to the fixture it was loaded from.
    EXPECT_EQ(vistel::test::ReadBytes(dir / "copy.brp"), vistel::test::ReadBytes(fixture));

    // Loading again replaces the pages.
    printer.LoadReportFile((vistel::test::FixtureDir() / "zero-pages.brp").string());
    EXPECT_EQ(printer.PageTotal(), 0);
    EXPECT_TRUE(printer.PageImage(1).empty());
}

TEST(QRPrinter, AFailedLoadLeavesAnIdleEmptyPrinter) {
    OfficeRig rig;
    vistel::test::TempDir dir;
    TQRPrinter printer;
    RecordPages(printer, 2);
    // A missing file throws StoreError and also drops the two recorded pages, returning the
    // printer to Idle.
    EXPECT_THROW(printer.LoadReportFile((dir / "missing.brp").string()), store::StoreError);
    EXPECT_EQ(printer.State(), TQRPrinterState::Idle);
    EXPECT_EQ(printer.PageList().PagesStored(), 0);
    EXPECT_TRUE(printer.PageImage(1).empty());
    printer.SaveReportFile((dir / "nothing.brp").string());
    // An empty printer writes no file on save.
    EXPECT_FALSE(fs::exists(dir / "nothing.brp"));
}

// One paper-matching case: the size of page one goes in, and the paper index and orientation
// expected after loading come out.
struct PaperCase {
    const char* what;
    int width, height;  // page 1 in 0.1 mm
    int paper;          // expected paper index afterwards
    bool landscape;     // expected orientation afterwards
};

TEST(QRPrinter, LoadingMatchesThePaperToPageOne) {
    const PaperCase cases[] = {
        {"A4 portrait", 2100, 2970, 9, false},
        {"A4 landscape", 2970, 2100, 9, true},
        // Sizes go through screen pixels and are cut to 4 mm steps, so a
        // frame a little over the paper matches where the exact one may not.
        {"A5 landscape", 2110, 1490, 11, true},
        {"A3 portrait", 2980, 4210, 8, false},
        {"Letter: its code reads back as Default, so A4 stays", 2159, 2794, 9, false},
        {"no table paper: nothing changes", 1000, 1000, 11, true},
    };
    OfficeRig rig;
    vistel::test::TempDir dir;
    for (const PaperCase& c : cases) {
        TQRPrinter printer;
        // The last case starts from paper 11 in landscape, so an unmatched size can be seen to
        // change nothing.
        if (std::string(c.what).rfind("no table", 0) == 0) {
            printer.SetPaperSize(11);
            printer.SetOrientation(true);
        }
        // Page two is a 10 mm square, so only page one drives the match.
        WriteReport(dir / "paper.brp", {{c.width, c.height}, {100, 100}});
        printer.LoadReportFile((dir / "paper.brp").string());
        EXPECT_EQ(printer.PaperSize(), c.paper) << c.what;
        EXPECT_EQ(printer.Landscape(), c.landscape) << c.what;
    }
}

TEST(QRPrinter, AZeroPageReportLeavesThePaperAlone) {
    OfficeRig rig;
    TQRPrinter printer;
    printer.SetPaperSize(11);
    printer.LoadReportFile((vistel::test::FixtureDir() / "zero-pages.brp").string());
    EXPECT_EQ(printer.PaperSize(), 11);
    EXPECT_EQ(printer.State(), TQRPrinterState::Complete);
}

TEST(QRPrinter, GeometryRoundsHalfToEven) {
    OfficeRig rig;
    TQRPrinter printer;
    ASSERT_DOUBLE_EQ(printer.ScaleX(), 1.0);
    EXPECT_EQ(printer.OriginX(), 40); // the office printer's 4 mm margin
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
    EXPECT_EQ(printer.ToDeviceWidth(2.5), 2);
    EXPECT_EQ(printer.ToDeviceWidth(3.5), 4);
    EXPECT_EQ(printer.ToDeviceHeight(-2.5), -2);
    // X subtracts the origin first: 42.5 - 40 = 2.5, which rounds to 2, and Y 40 maps to 0.
    EXPECT_EQ(printer.ToDeviceX(42.5), 2);
    EXPECT_EQ(printer.ToDeviceY(40), 0);
    EXPECT_EQ(printer.PageWidthTenths(), 2100);
    EXPECT_EQ(printer.PageLengthTenths(), 2970);
    printer.SetOrientation(true);
    // Landscape swaps width and length, so the 2100 by 2970 page now reads 2970 wide.
    EXPECT_EQ(printer.PageWidthTenths(), 2970);
}

TEST(QRPrinter, ClosingThePreviewWhileRecordingRequestsCancel) {
    OfficeRig rig;
    TQRPrinter printer;
    int released = 0;
    // The handler throws, to show that the shown flag and the cancel request are still set when
    // the handler fails.
    printer.OnPreviewReleased = [&](TQRPrinter* sender) {
        EXPECT_EQ(sender, &printer);
        ++released;
        throw std::runtime_error("handler failed");
    };
    printer.SetShownInPreview(true);
    printer.StartRecording();
    printer.NewPage();
    EXPECT_THROW(printer.SetShownInPreview(false), std::runtime_error);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(printer.ShownInPreview()); // recorded although the handler raised
    EXPECT_TRUE(printer.CancelRequested());
    printer.SetShownInPreview(false); // not shown: no second release
    EXPECT_EQ(released, 1);

    // Reset returns the printer to Idle and drops its page even while a recording is open.
    printer.Reset();
    EXPECT_EQ(printer.State(), TQRPrinterState::Idle);
    EXPECT_TRUE(printer.PageImage(1).empty());
    RecordPages(printer, 1); // usable again after the reset
    EXPECT_EQ(printer.PageTotal(), 1);
}

TEST(QRPrinter, RequestsGoToTheirHooks) {
    OfficeRig rig;
    TQRPrinter printer;
    // With no setup hook, RequestPrintSetup returns false. Once a hook is set, it calls the hook
    // with the sender and returns true.
    EXPECT_FALSE(printer.RequestPrintSetup(&printer));
    TQRPrinter* seen = nullptr;
    printer.OnSetupRequest = [&](TQRPrinter* sender) { seen = sender; };
    EXPECT_TRUE(printer.RequestPrintSetup(&printer));
    EXPECT_EQ(seen, &printer);
    // Any distinct pointer will do here, because the hooks only pass it on and compare it.
    exporter::TQRExportFilter* filter = reinterpret_cast<exporter::TQRExportFilter*>(&seen);
    exporter::TQRExportFilter* got = nullptr;
    printer.RequestExport(filter); // unset: nothing happens
    printer.OnExportRequest = [&](exporter::TQRExportFilter* f) { got = f; };
    printer.RequestExport(filter);
    EXPECT_EQ(got, filter);

    bool flags[4] = {};
    // The standard preview factory receives the four flags in order. It is set back to nullptr
    // afterwards, so this lambda is not left in place.
    InstallStandardPreviewFactory([&](TQRPrinter&, bool e, bool o, bool s, bool m) {
        flags[0] = e, flags[1] = o, flags[2] = s, flags[3] = m;
    });
    printer.RequestPreview(true, false, true, false);
    InstallStandardPreviewFactory(nullptr);
    EXPECT_TRUE(flags[0] && !flags[1] && flags[2] && !flags[3]);

    struct Owner {
        int calls = 0;
        void Finished(TQRPrinter*) { ++calls; }
    } owner;
    // Bind turns an object and a member function into a hook, so calling the hook calls
    // owner.Finished.
    printer.OnPrintFinished = Bind(&owner, &Owner::Finished);
    printer.OnPrintFinished(&printer);
    EXPECT_EQ(owner.calls, 1);
}

TEST(QRPrinter, WithoutPrintersReportsStillRecordAtScreenResolution) {
    App();
    // An empty memory print system means there is no printer, so recording falls back to screen
    // resolution.
    ScopedPrintSystem none(std::make_shared<platform::MemoryPrintSystem>());
    TQRPrinter printer;
    EXPECT_FALSE(printer.PrinterAvailable());
    // Selecting index 0 with no printers listed must not throw.
    printer.SelectPrinter(0);
    RecordPages(printer, 2);
    EXPECT_EQ(printer.PageTotal(), 2);
    EXPECT_DOUBLE_EQ(printer.ScaleY(), ScreenPixelsPerInch() / 254.0);
    EXPECT_FALSE(printer.PageImage(1).empty());
    printer.PrintStoredPages(); // nothing to print on, nothing happens

    // Straight to a printer that is not there: the page cannot open, the
    // report still runs on a canvas that draws nowhere.
    TQRPrinter direct;
    direct.SetOutputTarget(TQROutputTarget::ToPrinter);
    direct.StartRecording();
    direct.NewPage();
    // Each NewPage still yields a canvas, so report code can draw without checking whether a
    // device page opened.
    ASSERT_NE(direct.Canvas(), nullptr);
    direct.Canvas()->textOut(10, 10, "nirgends");
    direct.NewPage();
    ASSERT_NE(direct.Canvas(), nullptr);
    direct.FinishRecording();
    EXPECT_EQ(direct.State(), TQRPrinterState::Complete);
    EXPECT_EQ(direct.PageTotal(), 2);
}

} // namespace
} // namespace vistel::reportprinter
