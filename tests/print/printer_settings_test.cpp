// Printer settings over an in-memory print system: reading, the silent
// refusals of the setters, applying, page sizes per orientation, and the tables.
#include "print/printer_settings.h"
#include "print/qr_printer_settings.h"

#include "platform/memory_print_system.h"
#include "platform/printer.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace vistel::print {
namespace {

using platform::DeviceModeHandle;
using platform::MemoryPrintSystem;

// One QGuiApplication is made per process and never deleted. argc and argv are static because Qt
// keeps using them for the application's whole life.
void App() {
    static int argc = 1;
    static char name[] = "print_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QGuiApplication(argc, argv);
}

// A Rig holds an in-memory system with the given destination as default, plus a second printer
// named "Second". Second has an A3 default and no media sources. A Printer is built over the
// system, and the settings are attached to it, which reads the driver values in.
struct Rig {
    std::shared_ptr<MemoryPrintSystem> system = std::make_shared<MemoryPrintSystem>();
    std::unique_ptr<platform::Printer> printer;
    TPrinterSettings settings;

    explicit Rig(platform::DestinationInfo info = MemoryPrintSystem::OfficePrinter("Office")) {
        App();
        system->AddDestination(std::move(info), true);
        auto second = MemoryPrintSystem::OfficePrinter("Second");
        second.defaultMedia = "iso_a3_297x420mm";
        // Clearing the media sources gives Second no bins, which the setter test uses when it
        // switches printers.
        second.mediaSources.clear();
        system->AddDestination(second);
        printer = std::make_unique<platform::Printer>(system);
        settings.AttachDevicePrinter(printer.get());
    }
};

TEST(QRPrinterSettings, NewValues) {
    const TQRPrinterSettings s;
    EXPECT_EQ(s.Copies, 1);
    EXPECT_EQ(s.PaperSize, TQRPaperSize::A4);
    EXPECT_EQ(s.OutputBin, TQRBin::First);
    EXPECT_EQ(s.FirstPageOutputBin, TQRBin::First);
    EXPECT_EQ(s.SecoundPageOutputBin, TQRBin::First);
    EXPECT_FALSE(s.Duplex);
    EXPECT_EQ(s.FirstPage, 0);
    EXPECT_EQ(s.LastPage, 0);
    EXPECT_EQ(s.PrinterIndex(), -1);
}

TEST(PaperTables, CodesSizesAndNames) {
    // PaperCode maps a paper index to a driver code. Here 0 gives 1, 9 stays 9, 119 gives 118 and
    // the custom index 120 gives 256. BinCode keeps 12 and 300 but turns 0 into 1.
    EXPECT_EQ(PaperCode(0), 1);
    EXPECT_EQ(PaperCode(9), 9);
    EXPECT_EQ(PaperCode(119), 118);
    EXPECT_EQ(PaperCode(120), 256);
    EXPECT_EQ(BinCode(0), 1);
    EXPECT_EQ(BinCode(12), 12);
    EXPECT_EQ(BinCode(300), 300);
    EXPECT_EQ(static_cast<int>(TQRPaperSize::PAPER_PENV_10_ROTATED), 118);
    EXPECT_EQ(static_cast<int>(TQRPaperSize::Custom), 120);
    EXPECT_DOUBLE_EQ(PaperWidthMm(53), 235.46);
    EXPECT_DOUBLE_EQ(PaperLengthMm(26), 1117.6);
    EXPECT_EQ(LoadStr(36003), "automatisch");
    EXPECT_EQ(LoadStr(36012), "A4 210 x 297 mm");
    EXPECT_EQ(LoadStr(36013), "A4 Klein 210 x 297 mm");
    EXPECT_EQ(LoadStr(36122), "Paper_Last");
    EXPECT_EQ(LoadStr(36123), "Custom Size");
    EXPECT_EQ(LoadStr(36300), "erster Schacht");
    EXPECT_EQ(LoadStr(36311), "Kapazität");
    EXPECT_EQ(LoadStr(36313), "unterer Schacht");
    EXPECT_EQ(LoadStr(36314), "");
    EXPECT_EQ(LoadStr(36166), "QRPrinter not ready");
    // Every paper index up to kPaperSizeCount must have a display name.
    for (int i = 0; i < kPaperSizeCount; ++i) EXPECT_FALSE(PaperDisplayName(i).empty()) << i;
}

TEST(PrinterSettings, ReadsTheDriverValuesInTenthsOfAMillimetre) {
    Rig rig;
    const TPrinterSettings& s = rig.settings;
    EXPECT_EQ(s.DeviceName, "Office");
    EXPECT_EQ(s.DriverName, "Office.ppd");
    EXPECT_EQ(s.PortName, "socket://office.invalid:9100");
    EXPECT_EQ(s.PixelsPerInchX, 600);
    EXPECT_EQ(s.Copies, 1);
    EXPECT_EQ(s.OutputBin, 0); // "top" has bin code 1, which reads back as First
    EXPECT_EQ(s.PaperSize, 9);
    // Worked number: 94 pixels at 600 dpi is 94 / 600 x 25.4 = 3.98 mm, which rounds to 40 tenths.
    EXPECT_EQ(s.LeftOffset, 40); // 94 pixels at 600 dpi
    EXPECT_EQ(s.TopOffset, 40);
    EXPECT_EQ(s.PaperWidth, 2100);
    EXPECT_EQ(s.PaperLength, 2970);
    EXPECT_TRUE(s.PaperSupported[9]);
    EXPECT_TRUE(s.PaperSupported[8]);
    EXPECT_TRUE(s.PaperSupported[0]);  // Letter's code 1 flags Default ...
    EXPECT_FALSE(s.PaperSupported[1]); // ... never Letter itself
    EXPECT_FALSE(s.PaperSupported[66]);
}

TEST(PrinterSettings, ALetterDriverReadsBackAsDefaultAndRefusesLetter) {
    auto info = MemoryPrintSystem::OfficePrinter("Letter");
    info.defaultMedia = "na_letter_8.5x11in";
    Rig rig(info);
    EXPECT_EQ(rig.settings.PaperSize, 0);
    // A refused setter returns false and leaves PaperSize as it was. 2159 tenths is the Letter
    // width read from the driver.
    EXPECT_FALSE(rig.settings.SetPaperSize(1));
    EXPECT_EQ(rig.settings.PaperSize, 0);
    EXPECT_EQ(rig.settings.PaperWidth, 2159);
}

TEST(PrinterSettings, SettersRefuseWhatTheDriverDoesNotOffer) {
    Rig rig;
    TPrinterSettings& s = rig.settings;
    EXPECT_TRUE(s.SetPaperSize(0));
    EXPECT_EQ(s.PaperSize, 0);
    // Each refused setter returns false and keeps the old value. Index 121 lies past the custom
    // index 120. Width and length are only accepted once the custom paper is selected.
    EXPECT_FALSE(s.SetPaperSize(66)); // A2 is not offered
    EXPECT_EQ(s.PaperSize, 0);
    EXPECT_FALSE(s.SetPaperSize(121));
    EXPECT_TRUE(s.SetPaperSize(11));
    EXPECT_FALSE(s.SetPaperWidth(1000));
    EXPECT_FALSE(s.SetPaperLength(1000));
    // Custom paper is marked as supported by hand so the custom setters can be tested.
    s.PaperSupported[kCustomPaper] = true;
    ASSERT_TRUE(s.SetPaperSize(kCustomPaper));
    EXPECT_TRUE(s.SetPaperWidth(1000));
    EXPECT_TRUE(s.SetPaperLength(1500));
    EXPECT_EQ(s.PaperWidthValue(), 1000);
    EXPECT_TRUE(s.SetCopies(4));
    EXPECT_TRUE(s.SetOutputBin(2));

    rig.printer->SetPrinterIndex(1); // a printer without bins
    // After switching to Second, ReadFromPrinter reloads its values: paper 8, and with no bins
    // SetOutputBin is refused and OutputBin reads 0. SetFirstPageBin returns nothing and stores
    // the value as given.
    s.ReadFromPrinter();
    EXPECT_EQ(s.PaperSize, 8);
    EXPECT_FALSE(s.SetOutputBin(2));
    EXPECT_EQ(s.OutputBin, 0);
    EXPECT_TRUE(s.SetCollate(true));
    s.SetFirstPageBin(3);
    EXPECT_EQ(s.FirstPageBin, 3);
}

TEST(PrinterSettings, PageSizeFollowsTheOrientation) {
    Rig rig;
    TPrinterSettings& s = rig.settings;
    // In landscape the paper's width and length trade places: PageLength is the A4 width of 2100
    // and PageWidth its length of 2970.
    ASSERT_TRUE(s.SetOrientation(TPrinterOrientation::poLandscape));
    EXPECT_EQ(s.PageLength(), 2100);
    EXPECT_EQ(s.PageWidth(), 2970);
    // Index 0 uses the measured PaperWidth and PaperLength fields, which are swapped the same way
    // in landscape.
    s.SetPaperSize(0); // the measured size, swapped the same way
    s.PaperWidth = 2159;
    s.PaperLength = 2794;
    EXPECT_EQ(s.PageWidth(), 2794);
    EXPECT_EQ(s.PageLength(), 2159);
    s.PaperSize = 19; // 98.43 mm rounds to 984
    s.Orientation = TPrinterOrientation::poPortrait;
    EXPECT_EQ(s.PageWidth(), 984);
}

TEST(PrinterSettings, ApplyingWritesTheDeviceMode) {
    Rig rig;
    TPrinterSettings& s = rig.settings;
    s.SetCopies(3);
    s.SetCollate(false);
    s.SetPaperSize(11);
    s.SetOutputBin(2);
    s.SetOrientation(TPrinterOrientation::poLandscape);
    // The collate flag is cleared by hand so the check below shows that ApplyToPrinter sets it
    // again itself.
    s.DeviceMode->dmFields &= ~platform::DM_COLLATE;
    s.ApplyToPrinter();

    std::string d, dr, p;
    DeviceModeHandle mode;
    // GetPrinter hands back the printer's device mode. The later ApplyToPrinter is checked through
    // this same handle without fetching it again.
    rig.printer->GetPrinter(d, dr, p, mode);
    ASSERT_TRUE(mode);
    EXPECT_TRUE(mode->dmFields & platform::DM_COLLATE); // marked without a support test
    EXPECT_EQ(mode->dmCollate, 0);
    EXPECT_EQ(mode->dmCopies, 3);
    EXPECT_EQ(mode->dmPaperSize, 11);
    EXPECT_EQ(mode->dmDefaultSource, 2);
    EXPECT_EQ(mode->dmOrientation, platform::DMORIENT_LANDSCAPE);
    EXPECT_TRUE(s.SupportsField(platform::DM_COLLATE));

    // Custom paper goes out in width and length.
    s.PaperSupported[kCustomPaper] = true;
    s.SetPaperSize(kCustomPaper);
    s.SetPaperWidth(1000);
    s.SetPaperLength(1200);
    s.ApplyToPrinter();
    // The custom index 120 is written as paper code 256, with width and length in tenths of a
    // millimetre.
    EXPECT_EQ(mode->dmPaperSize, 256);
    EXPECT_EQ(mode->dmPaperWidth, 1000);
    EXPECT_EQ(mode->dmPaperLength, 1200);
}

TEST(PrinterSettings, SelectingAPrinterResetsItsDeviceModeToTheDefaults) {
    Rig rig;
    TPrinterSettings& s = rig.settings;
    s.SetCopies(5);
    s.ApplyToPrinter();
    EXPECT_EQ(rig.printer->Copies(), 5);
    // Selecting a printer rereads its defaults. Selecting Office again brings copies back to 1 in
    // both the settings and the printer, which undoes the 5 applied before.
    s.SelectPrinter(1);
    EXPECT_EQ(s.DeviceName, "Second");
    EXPECT_EQ(s.PaperSize, 8);
    s.SelectPrinter(0);
    EXPECT_EQ(s.Copies, 1);
    EXPECT_EQ(rig.printer->Copies(), 1);
}

TEST(PrinterSettings, TheBinRuleSwitchesOnlyForDifferentBins) {
    Rig rig;
    TPrinterSettings& s = rig.settings;
    s.SetFirstPageBin(1);
    s.SetSecondPageBin(1);
    // A second job is needed only when the first-page and second-page bins differ. PrepareFirstJob
    // and PrepareSecondJob each put their own bin into dmDefaultSource.
    EXPECT_FALSE(s.SecondJobNeeded());
    s.SetSecondPageBin(2);
    ASSERT_TRUE(s.SecondJobNeeded());
    s.PrepareFirstJob();
    EXPECT_EQ(s.DeviceMode->dmDefaultSource, 1);
    s.PrepareSecondJob();
    EXPECT_EQ(s.DeviceMode->dmDefaultSource, 2);
}

TEST(PrinterSettings, WithoutPrintersNothingIsReadOrSupported) {
    App();
    // With an empty system, nothing is read: the name stays empty and PaperSize keeps 9. No field
    // is supported and SetCopies is refused. SelectPrinter and ApplyToPrinter leave DeviceMode
    // null, yet SetPaperSize(0) is still accepted.
    platform::Printer printer(std::make_shared<MemoryPrintSystem>());
    TPrinterSettings s;
    s.AttachDevicePrinter(&printer);
    EXPECT_EQ(s.DeviceName, "");
    EXPECT_EQ(s.PaperSize, 9);
    EXPECT_FALSE(s.SupportsField(platform::DM_COPIES));
    EXPECT_FALSE(s.SetCopies(2));
    s.SelectPrinter(0);
    s.ApplyToPrinter();
    EXPECT_EQ(s.DeviceMode, nullptr);
    EXPECT_TRUE(s.SetPaperSize(0));
}

} // namespace
} // namespace vistel::print
