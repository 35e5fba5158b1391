// The printer object over an in-memory print system: device-mode defaults,
// capabilities in device pixels, and jobs that spool PDF pages.
#include "platform/memory_print_system.h"
#include "platform/paper_table.h"
#include "platform/printer.h"
#include "test_app.h"

#include <QGuiApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include <regex>

namespace vistel::platform {
namespace {

// Counts page objects in the spooled PDF text; the trailing [^s] keeps the "/Type /Pages" tree
// node out of the count.
int PdfPageCount(const std::vector<std::uint8_t>& pdf) {
    const std::string text(pdf.begin(), pdf.end());
    static const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

// Two destinations: "Office" is the default and keeps every feature, while "Plain" has no media
// sources, allows one copy and has no custom sizes, so its device mode must leave those fields
// out.
struct Office {
    std::shared_ptr<MemoryPrintSystem> system = std::make_shared<MemoryPrintSystem>();
    Office() {
        App();
        system->AddDestination(MemoryPrintSystem::OfficePrinter("Office"), true);
        auto plain = MemoryPrintSystem::OfficePrinter("Plain");
        plain.mediaSources.clear();
        plain.maxCopies = 1;
        plain.customSizes = false;
        system->AddDestination(plain);
    }
};

TEST(PaperTable, SizesMapToTheFirstMatchingCode) {
    // Sizes are in hundredths of a millimetre, so 21590 x 27940 is 215.9 x 279.4 mm; when two
    // codes share a size, the lower code wins.
    EXPECT_EQ(PaperCodeForSize(21590, 27940), 1);   // Letter, never LetterSmall
    // 20990 x 29704 is within the match tolerance of 21000 x 29700.
    EXPECT_EQ(PaperCodeForSize(20990, 29704), 9);   // A4 as a destination rounds it from points
    EXPECT_EQ(PaperCodeForSize(29700, 21000), 77);  // A4 turned
    EXPECT_EQ(PaperCodeForSize(12345, 12345), std::nullopt);
    // Codes without a paper size report width 0 rather than failing.
    EXPECT_EQ(PaperTableEntry(48).width, 0);
    EXPECT_EQ(PaperTableEntry(120).width, 0);
    EXPECT_DOUBLE_EQ(PaperTableEntry(119).length, 324);
}

TEST(PaperTable, BinKeywordsMapToFixedCodesOrUserCodes) {
    // The three named trays get fixed bins; every other keyword gets DMBIN_USER plus its position
    // among the unnamed ones, starting at 1.
    EXPECT_EQ(BinCodesForKeywords({"top", "bottom", "manual", "tray-1", "tray-2"}),
              (std::vector<std::int16_t>{DMBIN_UPPER, DMBIN_LOWER, DMBIN_MANUAL, DMBIN_USER + 1, DMBIN_USER + 2}));
}

TEST(Printer, DefaultDeviceModeSaysWhatTheDestinationSupports) {
    Office o;
    Printer printer(o.system);
    ASSERT_EQ(printer.Printers().size(), 2u);
    // Index 0 is the destination added as default.
    EXPECT_EQ(printer.PrinterIndex(), 0);
    std::string device, driver, port;
    DeviceModeHandle mode;
    printer.GetPrinter(device, driver, port, mode);
    ASSERT_TRUE(mode);
    EXPECT_EQ(device, "Office");
    EXPECT_EQ(driver, "/etc/cups/ppd/Office.ppd");
    EXPECT_EQ(port, "socket://office.invalid:9100");
    EXPECT_EQ(mode->dmFields & (DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                                DM_DEFAULTSOURCE | DM_COLLATE),
              DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE | DM_COLLATE);
    EXPECT_EQ(mode->dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(mode->dmDefaultSource, DMBIN_UPPER);
    EXPECT_EQ(mode->dmOrientation, DMORIENT_PORTRAIT);

    printer.SetPrinterIndex(1);
    printer.GetPrinter(device, driver, port, mode);
    EXPECT_EQ(device, "Plain");
    // Plain's missing sources, single copy and absent custom sizes clear exactly these field bits.
    EXPECT_EQ(mode->dmFields & (DM_COPIES | DM_DEFAULTSOURCE | DM_PAPERWIDTH), 0u);
    EXPECT_TRUE(printer.Bins().empty());
}

TEST(Printer, CapabilitiesAreInDevicePixelsAndFollowOrientation) {
    Office o;
    Printer printer(o.system);
    // These are the destination's supported sizes as device-mode paper codes, A4 first.
    EXPECT_EQ(printer.PaperCodes(), (std::vector<std::int16_t>{9, 1, 8, 11, 5}));
    ASSERT_EQ(printer.Bins().size(), 2u);
    EXPECT_EQ(printer.Bins()[1].code, DMBIN_LOWER);
    EXPECT_EQ(printer.PixelsPerInchX(), 600);
    // 210 mm / 25.4 * 600 = 4960.6, rounded to 4961; 297 mm gives 7015.7, rounded to 7016.
    EXPECT_EQ(printer.PhysicalPageSize(), QSize(4961, 7016)); // 210 x 297 mm at 600 dpi
    // 4 mm / 25.4 * 600 = 94.5, which rounds down to 94.
    EXPECT_EQ(printer.PrintingOffset(), QPoint(94, 94));      // 4 mm
    // The two margins are rounded together: 8 mm gives 188.98, rounded to 189, not 2 * 94.
    EXPECT_EQ(printer.PageWidth(), 4961 - 189);

    std::string d, dr, p;
    DeviceModeHandle mode;
    printer.GetPrinter(d, dr, p, mode);
    // The handle from GetPrinter stays live, so edits through it change what the printer reports
    // without a SetPrinter call.
    mode->dmOrientation = DMORIENT_LANDSCAPE;
    mode->dmPaperSize = 8; // A3
    // A3 is 420 x 297 mm, and landscape swaps the sides: 420 mm gives 9921 and 297 mm gives 7016.
    EXPECT_EQ(printer.PhysicalPageSize(), QSize(9921, 7016));
}

TEST(Printer, SettingAnEmptyDeviceModeRestoresTheDriverDefaults) {
    Office o;
    Printer printer(o.system);
    printer.SetCopies(7);
    EXPECT_EQ(printer.Copies(), 7);
    std::string d, dr, p;
    DeviceModeHandle mode;
    printer.GetPrinter(d, dr, p, mode);
    // A null mode discards the edited copy count and rebuilds the mode from the destination's
    // defaults.
    printer.SetPrinter(d, dr, p, nullptr);
    EXPECT_EQ(printer.Copies(), 1);
}

TEST(Printer, AJobSpoolsOnePdfPagePerPageAndSubmitsItsOptions) {
    Office o;
    Printer printer(o.system);
    std::string d, dr, p;
    DeviceModeHandle mode;
    printer.GetPrinter(d, dr, p, mode);
    mode->dmCopies = 3;
    mode->dmCollate = 1;
    // DMBIN_LOWER must come back out as the "bottom" keyword in the job options, the reverse of
    // BinCodesForKeywords.
    mode->dmDefaultSource = DMBIN_LOWER;
    mode->dmPaperSize = 11; // A5
    printer.SetTitle("Umsatz 2026");
    printer.BeginDoc();
    ASSERT_TRUE(printer.Printing());
    printer.Canvas()->drawText(100, 100, "Seite 1");
    printer.NewPage();
    printer.StartPage(); // after the new-page step: no extra page
    printer.Canvas()->drawText(100, 100, "Seite 2");
    EXPECT_EQ(printer.PageNumber(), 2);
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());

    const auto jobs = o.system->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].destination, "Office");
    EXPECT_EQ(jobs[0].options.title, "Umsatz 2026");
    EXPECT_EQ(jobs[0].options.copies, 3);
    EXPECT_TRUE(jobs[0].options.collate);
    // Paper code 11 is turned back into the destination's media keyword.
    EXPECT_EQ(jobs[0].options.media, "iso_a5_148x210mm");
    EXPECT_EQ(jobs[0].options.mediaSource, "bottom");
    EXPECT_FALSE(jobs[0].options.landscape);
    // Two pages prove that StartPage after NewPage did not open a third, empty page.
    EXPECT_EQ(PdfPageCount(jobs[0].pdf), 2);
}

TEST(Printer, AbortSubmitsNothingAndARefusedJobIsReported) {
    Office o;
    Printer printer(o.system);
    printer.BeginDoc();
    printer.NewPage();
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    EXPECT_TRUE(o.system->Jobs().empty());

    // The refusal is raised from EndDoc, at submit time; BeginDoc still succeeds.
    o.system->RefuseNextJob();
    printer.BeginDoc();
    EXPECT_THROW(printer.EndDoc(), PrinterError);
    EXPECT_FALSE(printer.Printing());
    printer.BeginDoc(); // the printer is usable again
    // A second BeginDoc while a job is open is refused and leaves the open job alone, so the
    // following EndDoc submits it.
    EXPECT_THROW(printer.BeginDoc(), PrinterError);
    printer.EndDoc();
    EXPECT_EQ(o.system->Jobs().size(), 1u);
}

TEST(Printer, WithoutDestinationsNothingPrintsAndNothingCrashes) {
    App();
    Printer printer(std::make_shared<MemoryPrintSystem>());
    EXPECT_FALSE(printer.HasPrinters());
    EXPECT_EQ(printer.PrinterIndex(), -1);
    // With no destinations the index stays -1, so an index of 0 is ignored.
    printer.SetPrinterIndex(0);
    std::string d = "x", dr, p;
    DeviceModeHandle mode = std::make_shared<DeviceMode>();
    // Outputs are cleared and the mode handle reset, not left holding the caller's previous
    // values.
    printer.GetPrinter(d, dr, p, mode);
    EXPECT_EQ(d, "");
    EXPECT_FALSE(mode);
    EXPECT_TRUE(printer.PaperCodes().empty());
    EXPECT_EQ(printer.PhysicalPageSize(), QSize());
    // Only BeginDoc reports the missing destination; NewPage and EndDoc after it do nothing.
    EXPECT_THROW(printer.BeginDoc(), PrinterError);
    printer.NewPage();
    printer.EndDoc();
    EXPECT_EQ(printer.Canvas(), nullptr);
}

} // namespace
} // namespace vistel::platform
