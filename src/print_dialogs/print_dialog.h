#pragma once
// The print dialog on a printer object chosen by the caller, so that picking
// a printer in it does not change the application's printer.
//
// TQRBasePrintDialog converts between the printer object and the dialog's
// record (device names and a copy of the device mode); TQRPrintDialog holds
// the published options and runs the dialog. The dialog itself is run by a
// replaceable runner: the standard one shows QPrintDialog, tests put in one
// that answers like a user would.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/device_mode.h"
#include "print_dialogs/common_dialog.h"

namespace vistel::platform {
class Printer;
}

namespace vistel::print {

// The PRINTDLG flag values.
inline constexpr std::uint32_t PD_ALLPAGES = 0x00000000;
inline constexpr std::uint32_t PD_SELECTION = 0x00000001;
inline constexpr std::uint32_t PD_PAGENUMS = 0x00000002;
inline constexpr std::uint32_t PD_NOSELECTION = 0x00000004;
inline constexpr std::uint32_t PD_NOPAGENUMS = 0x00000008;
inline constexpr std::uint32_t PD_COLLATE = 0x00000010;
inline constexpr std::uint32_t PD_PRINTTOFILE = 0x00000020;
inline constexpr std::uint32_t PD_NOWARNING = 0x00000080;
inline constexpr std::uint32_t PD_SHOWHELP = 0x00000800;
inline constexpr std::uint32_t PD_ENABLEPRINTHOOK = 0x00001000;
inline constexpr std::uint32_t PD_ENABLESETUPHOOK = 0x00002000;
inline constexpr std::uint32_t PD_DISABLEPRINTTOFILE = 0x00080000;
inline constexpr std::uint32_t PD_HIDEPRINTTOFILE = 0x00100000;

// The dialog's record: what it is given and what it hands back.
struct PrintDlgRecord {
    std::uint32_t Flags = 0;
    std::uint16_t nFromPage = 0, nToPage = 0, nMinPage = 0, nMaxPage = 0, nCopies = 0;
    // The device names block.
    std::string Device, Driver, Port;
    // A copy of the printer object's device mode (never its own block).
    platform::DeviceModeHandle DevMode;
    // The destinations to choose from (for the dialog's printer list).
    std::vector<std::string> Printers;
};

// Shows the dialog for `record` and fills in the answer; true when accepted.
using PrintDialogRunner = std::function<bool(PrintDlgRecord& record, QWidget* dialogHost, class TQRPrintDialog& dialog)>;

enum class TPrintDialogOption { poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile };
enum class TPrintRange { prAllPages, prSelection, prPageNums };

struct TPrintDialogOptions {
    bool poPrintToFile = false, poPageNums = false, poSelection = false, poWarning = false, poHelp = false,
         poDisablePrintToFile = false;
};

class TQRBasePrintDialog : public TQRCommonDialog {
    Q_OBJECT
public:
    explicit TQRBasePrintDialog(QObject* owner = nullptr);
    ~TQRBasePrintDialog() override;

    // The printer object worked on: the application's printer until
    // replaced; a replacement is owned by the dialog.
    platform::Printer& PrinterObject() const { return *m_printer; }
    void SetPrinterObject(std::unique_ptr<platform::Printer> printer);

protected:
    // Device names and a copy of the device mode into the record.
    void BuildDevNames(PrintDlgRecord& record);
    // The accepted answer back into the printer object.
    void TakeDevNames(const PrintDlgRecord& record);

private:
    platform::Printer* m_printer;
    std::unique_ptr<platform::Printer> m_owned;
    std::string m_device, m_driver, m_port; // 80 characters each
};

class TQRPrintDialog : public TQRBasePrintDialog {
    Q_OBJECT
public:
    explicit TQRPrintDialog(QObject* owner = nullptr);

    bool Collate = false;
    int Copies() const { return m_copies; }
    void SetCopies(int copies); // also the printer object's copies
    int FromPage = 0, ToPage = 0, MinPage = 0, MaxPage = 0;
    TPrintDialogOptions Options;
    bool PrintToFile = false;
    TPrintRange PrintRange = TPrintRange::prAllPages;

    bool Execute() override;

    // The runner of every dialog made later; null means the standard one.
    static void SetRunner(PrintDialogRunner runner);
    static PrintDialogRunner StandardRunner();

    // The record's flags for the current options (before running).
    std::uint32_t RecordFlags() const;
    // The last record handed to the runner (for tests).
    const PrintDlgRecord& LastRecord() const { return m_last; }

    // Lets the standard runner mark its dialog as this object's window.
    bool RunModalFor(QWidget* dialog, const std::function<bool()>& run) { return RunModal(dialog, run); }

private:
    int m_copies = 0;
    PrintDlgRecord m_last;
};

} // namespace vistel::print
