#pragma once
// The printer object: the list of print destinations with a selected index,
// the selected destination's names and device mode, its capabilities (papers
// as paper codes, bins as bin codes, resolution, physical page size and
// printing offset in device pixels), and print jobs. A job's device context
// is a QPainter at the device resolution whose origin is the top-left corner
// of the printable area; its pages spool as vector PDF into a temporary file
// that is submitted as one job at EndDoc. Abort submits nothing.

#include "platform/device_mode.h"
#include "platform/print_system.h"

#include <QPoint>
#include <QSize>

#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace vistel::platform {

struct BinInfo {
    std::int16_t code;
    std::string keyword;
};

class Printer {
public:
    explicit Printer(std::shared_ptr<PrintSystem> system = CurrentPrintSystem());
    ~Printer(); // aborts a running job
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Destinations. PrinterIndex is the selected one; -1 selects the default
    // destination (the first one when none is marked default).
    const std::vector<std::string>& Printers() const noexcept { return m_names; }
    void Refresh(); // reads the destination list again
    int PrinterIndex() const noexcept;
    void SetPrinterIndex(int index); // out of range: ignored; -1 = default
    bool HasPrinters() const noexcept { return !m_names.empty(); }

    // Names and device mode of the selected destination. GetPrinter hands out
    // the current device-mode block, building the driver's defaults first when
    // there is none. SetPrinter selects the destination named device (when it
    // exists) and takes mode as the current block; an empty mode drops the
    // block, so the next GetPrinter builds the driver's defaults again.
    void GetPrinter(std::string& device, std::string& driver, std::string& port, DeviceModeHandle& mode);
    void SetPrinter(const std::string& device, const std::string& driver, const std::string& port,
                    DeviceModeHandle mode);
    DeviceModeHandle DefaultDeviceMode(); // a fresh block with the destination's defaults

    // Capabilities of the selected destination under the current device mode.
    std::vector<std::int16_t> PaperCodes();     // each offered paper once, in destination order
    std::vector<BinInfo> Bins();
    int PixelsPerInchX();
    int PixelsPerInchY();
    QSize PhysicalPageSize(); // device pixels, oriented
    QPoint PrintingOffset();  // device pixels, oriented
    int PageWidth();          // printable width in device pixels
    int PageHeight();
    int Copies();
    void SetCopies(int copies); // into the current device mode
    std::string DriverPath();

    // Jobs.
    const std::string& Title() const noexcept { return m_title; }
    void SetTitle(std::string title) { m_title = std::move(title); }
    void BeginDoc();      // opens page 1; throws PrinterError
    void NewPage();       // ends the open page and opens the next
    void StartPage();     // opens a page only when none is open
    void EndDoc();        // submits the job; throws PrinterError
    void Abort();         // discards the job
    bool Printing() const noexcept;
    int PageNumber() const noexcept;
    QPainter* Canvas();   // null when no job runs
    int LastJobId() const noexcept { return m_lastJobId; }
    const std::string& SelectedName() const;

private:
    struct Job;
    const DestinationInfo* Info();
    const MediaSize* CurrentMedia();
    void ResetInfo();
    void PreparePage();

    std::shared_ptr<PrintSystem> m_system;
    std::vector<std::string> m_names;
    int m_defaultIndex = -1;
    int m_index = -1;
    DeviceModeHandle m_mode;
    std::unique_ptr<DestinationInfo> m_info;
    bool m_infoRead = false;
    std::string m_title;
    std::unique_ptr<Job> m_job;
    int m_lastJobId = 0;
};

// The application's shared printer object (the one whose selection the
// print dialog and new report printers follow).
Printer& ApplicationPrinter();
// Drops the shared printer so the next ApplicationPrinter() reads the
// current print system afresh (after SetCurrentPrintSystem).
void ResetApplicationPrinter();

} // namespace vistel::platform
