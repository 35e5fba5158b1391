#pragma once
// The preview's printer-setup routine: the print dialog on a printer object
// of its own, and on OK the report printer switches to the chosen printer
// and takes the chosen number of copies. The dialog's page range, collation
// and print-to-file choices are not passed on.

#include <optional>

namespace vistel::print {

// What the routine needs of the report printer.
class PreviewSetupTarget {
public:
    virtual ~PreviewSetupTarget() = default;
    virtual bool PrinterAvailable() const = 0;  // printers existed at its creation
    virtual bool HasFinishedReport() const = 0; // state Complete
    virtual int PageTotal() const = 0;
    virtual void SelectPrinter(int index) = 0;  // resets its device mode, re-reads the settings
    virtual void SetCopies(int copies) = 0;     // on its settings record
};

// True when accepted, false when cancelled, nothing when no dialog ran
// (no report printer, or no printers). The preview window's Tag follows:
// 0 accepted, 1 cancelled.
std::optional<bool> RunPreviewPrinterSetup(PreviewSetupTarget* target);

} // namespace vistel::print
