/*
 * Runs the print dialog on a record built from the printer object: BuildDevNames copies names and
 * device mode in, RecordFlags turns the options into flags, and the runner shows the dialog and
 * rewrites the record. On acceptance TakeDevNames writes the device and device mode back to the
 * printer object, and Execute reads flags, page range and copies into its fields. The runner lives
 * in one static slot used by every dialog, so tests can answer without a window.
 */
#include "print_dialogs/print_dialog.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/printer.h"

namespace vistel::print {
namespace {

constexpr std::size_t kNameCapacity = 79; // 80 characters with the terminating zero

PrintDialogRunner& RunnerSlot() {
    static PrintDialogRunner runner;
    return runner;
}

// Keeps the low 16 bits: 70000 becomes 4464 and -1 becomes 65535.
std::uint16_t Cut16(int v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFF); }

} // namespace

// ---- TQRBasePrintDialog --------------------------------------------------

TQRBasePrintDialog::TQRBasePrintDialog(QObject* owner)
    : TQRCommonDialog(owner), m_printer(&platform::ApplicationPrinter()) {}

TQRBasePrintDialog::~TQRBasePrintDialog() = default;

// A null object is ignored and the current one kept; a non-null one replaces any earlier owned
// object, which is then destroyed.
void TQRBasePrintDialog::SetPrinterObject(std::unique_ptr<platform::Printer> printer) {
    if (!printer) return;
    m_owned = std::move(printer);
    m_printer = m_owned.get();
}

// The cut names stay in members because TakeDevNames reuses driver and port from them. The printer
// list is filled even without a device mode, but then the names stay empty and DevMode null.
void TQRBasePrintDialog::BuildDevNames(PrintDlgRecord& record) {
    platform::DeviceModeHandle mode;
    m_printer->GetPrinter(m_device, m_driver, m_port, mode);
    m_device.resize(std::min(m_device.size(), kNameCapacity));
    m_driver.resize(std::min(m_driver.size(), kNameCapacity));
    m_port.resize(std::min(m_port.size(), kNameCapacity));
    record.Printers = m_printer->Printers();
    if (!mode) return; // no device mode: the dialog gets no names either
    record.Device = m_device;
    record.Driver = m_driver;
    record.Port = m_port;
    // The record gets a copy, so nothing the dialog changes reaches the printer object before
    // TakeDevNames.
    record.DevMode = std::make_shared<platform::DeviceMode>(*mode);
}

void TQRBasePrintDialog::TakeDevNames(const PrintDlgRecord& record) {
    // The device comes from the answer; driver and port from our buffers
    // (on this platform the port is the destination's own).
    m_printer->SetPrinter(record.Device, m_driver, m_port, record.DevMode);
}

// ---- TQRPrintDialog --------------------------------------------------------

TQRPrintDialog::TQRPrintDialog(QObject* owner) : TQRBasePrintDialog(owner) {}

void TQRPrintDialog::SetCopies(int copies) {
    m_copies = copies;
    PrinterObject().SetCopies(copies);
}

void TQRPrintDialog::SetRunner(PrintDialogRunner runner) { RunnerSlot() = std::move(runner); }

// Exactly one range bit, then both hook bits always; each option adds its bit where it forbids or
// asks. With all options off, all pages and no collation the flags are 0x0010308C.
std::uint32_t TQRPrintDialog::RecordFlags() const {
    std::uint32_t flags = PrintRange == TPrintRange::prSelection   ? PD_SELECTION
                          : PrintRange == TPrintRange::prPageNums ? PD_PAGENUMS
                                                                  : PD_ALLPAGES;
    flags |= PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK;
    if (Collate) flags |= PD_COLLATE;
    if (!Options.poPrintToFile) flags |= PD_HIDEPRINTTOFILE;
    if (!Options.poPageNums) flags |= PD_NOPAGENUMS;
    if (!Options.poSelection) flags |= PD_NOSELECTION;
    if (Options.poDisablePrintToFile) flags |= PD_DISABLEPRINTTOFILE;
    if (PrintToFile) flags |= PD_PRINTTOFILE;
    if (Options.poHelp) flags |= PD_SHOWHELP;
    if (!Options.poWarning) flags |= PD_NOWARNING;
    return flags;
}

bool TQRPrintDialog::Execute() {
    PrintDlgRecord record;
    BuildDevNames(record);
    record.Flags = RecordFlags();
    record.nFromPage = Cut16(FromPage);
    record.nToPage = Cut16(ToPage);
    record.nMinPage = Cut16(MinPage);
    record.nMaxPage = Cut16(MaxPage);
    record.nCopies = 0;
    // Copied before the runner, so it holds the request, not the answer.
    m_last = record;
    // The slot is read on each call, so a runner set later applies to the next Execute.
    const PrintDialogRunner runner = RunnerSlot() ? RunnerSlot() : StandardRunner();
    QWidget* host = QApplication::activeWindow();
    if (!runner(record, host, *this)) return false; // the copies are dropped with the record

    TakeDevNames(record);
    Collate = record.Flags & PD_COLLATE;
    PrintToFile = record.Flags & PD_PRINTTOFILE;
    PrintRange = (record.Flags & PD_SELECTION)  ? TPrintRange::prSelection
                 : (record.Flags & PD_PAGENUMS) ? TPrintRange::prPageNums
                                                : TPrintRange::prAllPages;
    FromPage = record.nFromPage;
    ToPage = record.nToPage;
    // An answer of 1 means the count travelled in the device mode, so it is read back from the
    // printer object, which is why TakeDevNames must come first; otherwise the record's count is
    // used.
    SetCopies(record.nCopies == 1 ? PrinterObject().Copies() : record.nCopies);
    return true;
}

// Maps the record onto a QPrinter, shows QPrintDialog on it, then writes the user's choices back
// into the record's flags, pages, device and device mode.
PrintDialogRunner TQRPrintDialog::StandardRunner() {
    return [](PrintDlgRecord& record, QWidget* host, TQRPrintDialog& owner) {
        QPrinter printer(QPrinter::HighResolution);
        // Our destinations are the system's print queues; Qt knows them by name.
        if (!record.Device.empty() && !QPrinterInfo::printerInfo(QString::fromStdString(record.Device)).isNull())
            printer.setPrinterName(QString::fromStdString(record.Device));
        if (record.DevMode) {
            printer.setCopyCount(std::max<int>(1, record.DevMode->dmCopies));
            printer.setCollateCopies(record.DevMode->dmCollate == 1);
        }
        // Collation stays on if either the device mode or the record flag asks for it.
        printer.setCollateCopies(printer.collateCopies() || (record.Flags & PD_COLLATE));
        printer.setFromTo(record.nFromPage, record.nToPage);
        printer.setPrintRange((record.Flags & PD_SELECTION)  ? QPrinter::Selection
                              : (record.Flags & PD_PAGENUMS) ? QPrinter::PageRange
                                                             : QPrinter::AllPages);
        QPrintDialog dialog(&printer, host);
        QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintCollateCopies |
                                                           QAbstractPrintDialog::PrintShowPageSize;
        // Print to file is offered only when neither hiding nor disabling was asked.
        if (!(record.Flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE))) options |= QAbstractPrintDialog::PrintToFile;
        if (!(record.Flags & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
        if (!(record.Flags & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
        dialog.setOptions(options);
        // The bounds are set only when they form a range; a pair like 1..0 leaves the dialog's
        // own.
        if (record.nMaxPage >= record.nMinPage) dialog.setMinMax(record.nMinPage, record.nMaxPage);

        // Through RunModalFor the dialog is placed, the other windows are disabled, and the show
        // and close events fire.
        const bool accepted = owner.RunModalFor(&dialog, [&] { return dialog.exec() == QDialog::Accepted; });
        if (!accepted) return false;

        // Only the answer bits are cleared; option and hook bits pass through unchanged.
        std::uint32_t flags = record.Flags & ~(PD_SELECTION | PD_PAGENUMS | PD_COLLATE | PD_PRINTTOFILE);
        if (printer.printRange() == QPrinter::Selection) flags |= PD_SELECTION;
        else if (printer.printRange() == QPrinter::PageRange) flags |= PD_PAGENUMS;
        if (printer.collateCopies()) flags |= PD_COLLATE;
        // Printing to file is reported only for PDF output that has a file name.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            flags |= PD_PRINTTOFILE;
        record.Flags = flags;
        record.nFromPage = Cut16(printer.fromPage());
        record.nToPage = Cut16(printer.toPage());
        // The device is replaced only for native output to a named queue; file output keeps the
        // device sent in.
        if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
            record.Device = printer.printerName().toStdString();
        // The copies travel in the device mode when the driver keeps them;
        // the record then says 1.
        if (record.DevMode && (record.DevMode->dmFields & platform::DM_COPIES)) {
            // The count is held to 1..9999 before it goes into the 16-bit field.
            record.DevMode->dmCopies = static_cast<std::int16_t>(std::clamp(printer.copyCount(), 1, 9999));
            record.DevMode->dmCollate = printer.collateCopies() ? 1 : 0;
            record.nCopies = 1;
        } else {
            record.nCopies = Cut16(printer.copyCount());
        }
        return true;
    };
}

} // namespace vistel::print
