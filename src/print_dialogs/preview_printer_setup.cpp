/*
 * Runs the print dialog on a new printer object that starts at the application printer's index; on
 * OK only the chosen index and copies reach the target.
 */
#include "print_dialogs/preview_printer_setup.h"

#include <memory>

#include "platform/printer.h"
#include "print_dialogs/print_dialog.h"

namespace vistel::print {

std::optional<bool> RunPreviewPrinterSetup(PreviewSetupTarget* target) {
    TQRPrintDialog dialog;
    auto own = std::make_unique<platform::Printer>();
    own->SetPrinterIndex(platform::ApplicationPrinter().PrinterIndex());
    dialog.SetPrinterObject(std::move(own));
    dialog.MinPage = 0;
    dialog.MaxPage = 9999;
    // A finished report limits the range to its own pages; otherwise any page from 0 to 9999 is
    // allowed.
    if (target && target->HasFinishedReport()) {
        dialog.MinPage = 1;
        dialog.MaxPage = target->PageTotal();
        dialog.FromPage = 1;
        dialog.ToPage = target->PageTotal();
    }
    // No dialog runs without a target that has printers.
    if (!target || !target->PrinterAvailable()) return std::nullopt;
    dialog.Options = {};
    dialog.Options.poPageNums = true;
    dialog.Options.poSelection = true;
    dialog.Options.poWarning = true;
    if (!dialog.Execute()) return false;
    target->SelectPrinter(dialog.PrinterObject().PrinterIndex());
    target->SetCopies(dialog.Copies());
    return true;
}

} // namespace vistel::print
