/*
 * Tests TQRPrintDialog and RunPreviewPrinterSetup over an in-memory print system holding two
 * office printers, Office and Floor2. SetRunner replaces the dialog with a lambda that receives
 * the PrintDlgRecord built from the dialog's fields. The lambda copies the record for checking,
 * edits it as a user would and returns accept or cancel. The dialog then reads the answer back
 * into its fields and its printer object. TearDown passes an empty runner and removes the print
 * system. The last test instead runs the real QPrintDialog offscreen and accepts it from a timer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintDialog>
#include <QScreen>
#include <QTimer>

#include "platform/memory_print_system.h"
#include "platform/printer.h"
#include "print_dialogs/preview_printer_setup.h"
#include "print_dialogs/print_dialog.h"

namespace vistel::print {
namespace {

using platform::MemoryPrintSystem;

// Two office printers in memory, the second one selected by the application.
class PrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        system = std::make_shared<MemoryPrintSystem>();
        system->AddDestination(MemoryPrintSystem::OfficePrinter("Office"), true);
        system->AddDestination(MemoryPrintSystem::OfficePrinter("Floor2"));
        platform::SetCurrentPrintSystem(system);
        platform::ResetApplicationPrinter();
    }
    void TearDown() override {
        TQRPrintDialog::SetRunner({});
        platform::SetCurrentPrintSystem(nullptr);
        platform::ResetApplicationPrinter();
    }
    std::shared_ptr<MemoryPrintSystem> system;
};

// The fake target answers from its fields and records the printer index and copies it is given.
// The value -1 means it was never called.
struct Target : PreviewSetupTarget {
    bool available = true, finished = false;
    int pages = 0, selected = -1, copies = -1;
    bool PrinterAvailable() const override { return available; }
    bool HasFinishedReport() const override { return finished; }
    int PageTotal() const override { return pages; }
    void SelectPrinter(int index) override { selected = index; }
    void SetCopies(int c) override { copies = c; }
};

TEST_F(PrintDialogTest, OptionsBecomeRecordFlagsAndTheAnswerComesBack) {
    TQRPrintDialog dialog;
    dialog.Options.poPageNums = true;
    dialog.PrintRange = TPrintRange::prPageNums;
    dialog.Collate = true;
    dialog.FromPage = 2;
    // Worked number: 0x10005 cut to 16 bits is 0x0005, so the record carries 5.
    dialog.ToPage = 0x10005; // cut to 16 bits
    PrintDlgRecord seen;
    TQRPrintDialog::SetRunner([&](PrintDlgRecord& r, QWidget*, TQRPrintDialog&) {
        seen = r;
        // The runner drops PAGENUMS and COLLATE and adds SELECTION and PRINTTOFILE, so each flag
        // can be seen coming back into the dialog's fields.
        r.Flags = (r.Flags & ~PD_PAGENUMS & ~PD_COLLATE) | PD_SELECTION | PD_PRINTTOFILE;
        r.nFromPage = 3;
        r.nToPage = 4;
        r.nCopies = 7;
        r.Device = "Floor2";
        return true;
    });
    ASSERT_TRUE(dialog.Execute());
    // The record carries the page-number and collate options, both hooks, and the flags that hide
    // print-to-file, disable selection and suppress warnings.
    EXPECT_EQ(seen.Flags, PD_PAGENUMS | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK | PD_COLLATE | PD_HIDEPRINTTOFILE |
                              PD_NOSELECTION | PD_NOWARNING);
    EXPECT_EQ(seen.nToPage, 5);
    // Copies go out as 0 in the record while a device mode is attached, and the device is the
    // default Office.
    EXPECT_EQ(seen.nCopies, 0);
    EXPECT_EQ(seen.Device, "Office");
    ASSERT_TRUE(seen.DevMode);
    EXPECT_EQ(seen.Printers, (std::vector<std::string>{"Office", "Floor2"}));

    EXPECT_EQ(dialog.PrintRange, TPrintRange::prSelection);
    EXPECT_TRUE(dialog.PrintToFile);
    EXPECT_FALSE(dialog.Collate);
    EXPECT_EQ(dialog.FromPage, 3);
    EXPECT_EQ(dialog.ToPage, 4);
    EXPECT_EQ(dialog.Copies(), 7);
    // Accepting with Floor2 selects it in the dialog's printer object, and the 7 copies are set
    // there too.
    EXPECT_EQ(dialog.PrinterObject().SelectedName(), "Floor2");
    EXPECT_EQ(dialog.PrinterObject().Copies(), 7);
}

TEST_F(PrintDialogTest, ReturnedCopiesOfOneMeanThePrinterObjectsOwnCopies) {
    TQRPrintDialog dialog;
    TQRPrintDialog::SetRunner([](PrintDlgRecord& r, QWidget*, TQRPrintDialog&) {
        // A returned count of 1 means the copies are taken from the device mode, so Copies() reads
        // 4.
        r.DevMode->dmCopies = 4; // the driver kept the copies in its device mode
        r.nCopies = 1;
        return true;
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Copies(), 4);
}

TEST_F(PrintDialogTest, CancelLeavesEverythingAsItWas) {
    TQRPrintDialog dialog;
    dialog.FromPage = 1;
    // The runner edits the record but returns false. Execute then returns false, and neither
    // FromPage nor the selected printer changes.
    TQRPrintDialog::SetRunner([](PrintDlgRecord& r, QWidget*, TQRPrintDialog&) {
        r.nFromPage = 9;
        r.Device = "Floor2";
        return false;
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FromPage, 1);
    EXPECT_EQ(dialog.PrinterObject().SelectedName(), "Office");
}

TEST_F(PrintDialogTest, PreviewSetupOffersTheReportsPagesAndPassesPrinterAndCopies) {
    struct Case { bool finished; int pages; int min, max, from, to; };
    // A report that is not finished offers pages 0 to 9999 with from and to at 0. A finished
    // report of 5 pages offers 1 to 5 with the full range preselected.
    for (const Case& c : {Case{false, 0, 0, 9999, 0, 0}, Case{true, 5, 1, 5, 1, 5}}) {
        PrintDlgRecord seen;
        TQRPrintDialog::SetRunner([&](PrintDlgRecord& r, QWidget*, TQRPrintDialog&) {
            seen = r;
            r.Device = "Floor2";
            r.nCopies = 3;
            return true;
        });
        Target target;
        target.finished = c.finished;
        target.pages = c.pages;
        EXPECT_EQ(RunPreviewPrinterSetup(&target), std::optional<bool>(true));
        EXPECT_EQ(seen.nMinPage, c.min);
        EXPECT_EQ(seen.nMaxPage, c.max);
        EXPECT_EQ(seen.nFromPage, c.from);
        EXPECT_EQ(seen.nToPage, c.to);
        // None of the no-page-numbers, no-selection or no-warning flags are set for the preview
        // setup.
        EXPECT_EQ(seen.Flags & (PD_NOPAGENUMS | PD_NOSELECTION | PD_NOWARNING), 0u);
        // Floor2 is index 1, and its index and the 3 copies are handed to the target.
        EXPECT_EQ(target.selected, 1);
        EXPECT_EQ(target.copies, 3);
    }
    // The application's printer is not changed by the dialog.
    EXPECT_EQ(platform::ApplicationPrinter().SelectedName(), "Office");
}

TEST_F(PrintDialogTest, PreviewSetupCancelledOrWithoutPrintersChangesNothing) {
    TQRPrintDialog::SetRunner([](PrintDlgRecord&, QWidget*, TQRPrintDialog&) { return false; });
    Target target;
    // A cancelled dialog gives false and leaves the target untouched. A target without a printer,
    // or a null target, gives nullopt.
    EXPECT_EQ(RunPreviewPrinterSetup(&target), std::optional<bool>(false));
    EXPECT_EQ(target.selected, -1);
    EXPECT_EQ(target.copies, -1);
    target.available = false;
    EXPECT_EQ(RunPreviewPrinterSetup(&target), std::nullopt);
    EXPECT_EQ(RunPreviewPrinterSetup(nullptr), std::nullopt);
}

TEST(CommonDialog, PlacesTheDialogCentredOneThirdDown) {
    // Worked number: x = (1280 - 400) / 2 = 440 and y = (1024 - 300) / 3 = 241.33, which becomes
    // 241.
    EXPECT_EQ(TQRCommonDialog::CentredOneThirdDown(QRect(0, 0, 1280, 1024), QSize(400, 300)), QPoint(440, 241));
}

// The real QPrintDialog, offscreen: it opens centred one third down, fires
// the show and close events, and its OK comes back as an accepted Execute.
TEST(PrintDialogReal, RunsTheStandardDialogOffscreen) {
    TQRPrintDialog dialog;
    int shows = 0, closes = 0;
    dialog.OnShow = [&](TQRCommonDialog*) { ++shows; };
    dialog.OnClose = [&](TQRCommonDialog*) { ++closes; };
    QPoint pos, expected;
    // The timer fires while Execute runs the modal dialog. It reads the open dialog through
    // Handle, works out the expected position from that dialog's screen, and accepts it.
    QTimer::singleShot(200, [&] {
        auto* open = qobject_cast<QPrintDialog*>(dialog.Handle());
        ASSERT_NE(open, nullptr);
        pos = open->frameGeometry().topLeft();
        expected = TQRCommonDialog::CentredOneThirdDown(open->screen()->geometry(), open->frameGeometry().size());
        open->accept();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(pos, expected);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(closes, 1);
    // Once Execute returns, Handle is null again.
    EXPECT_EQ(dialog.Handle(), nullptr);
}

} // namespace
} // namespace vistel::print
