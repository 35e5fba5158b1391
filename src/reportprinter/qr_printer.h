#pragma once
// TQRPrinter, the report printer: through it a report's pages come into being
// and go out again. While a report is generated it hands out a canvas per page
// and records each finished page as an enhanced metafile into its page list,
// or, when the output goes straight to paper, draws on the printer. It
// converts report coordinates (0.1 mm) to device pixels, tells an attached
// window about pages that became available and about progress (posted
// messages), serves page images by number, loads and saves report files,
// prints stored pages, and forwards preview, export, print and print-setup
// requests to handlers its owner installs.

#include "emf/canvas.h"
#include "emf/metafile.h"
#include "emf/text_measurer.h"
#include "print/printer_settings.h"

#include <QPointer>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace vistel::platform {
class Printer;
}
namespace vistel::store {
class TQRPageList;
}
namespace vistel::exporter {
class TQRExportFilter;
}
namespace vistel::emf {
class RecordingCanvas;
}

namespace vistel::reportprinter {

class PainterCanvas;
class DiscardCanvas;

// The report engine's own error: misuse of the report printer.
class EQRError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TQROutputTarget { ToPages = 0, ToPrinter = 1 };
enum class TQRPrinterState { Idle = 0, Recording = 1, Complete = 2 };

class TQRPrinter;

// Handlers: a callable bound to its owner (see Bind); set when not empty.
using TQRNotifyEvent = std::function<void(TQRPrinter* sender)>;
using TQRPrintEvent = std::function<void()>;
using TQRExportEvent = std::function<void(exporter::TQRExportFilter* filter)>;

template <class Owner>
TQRNotifyEvent Bind(Owner* owner, void (Owner::*method)(TQRPrinter*)) {
    return [owner, method](TQRPrinter* sender) { (owner->*method)(sender); };
}

// Shows the standard preview window on a printer (installed by the preview
// module; without it RequestPreview shows nothing).
using TQRStandardPreviewFactory =
    std::function<void(TQRPrinter& printer, bool showExport, bool showOpen, bool showSetup, bool showMail)>;
void InstallStandardPreviewFactory(TQRStandardPreviewFactory factory);

// The posted messages to the attached window.
inline constexpr std::uint32_t kProgressMessage = 0x0400;       // WM_USER, wParam = percent
inline constexpr std::uint32_t kPagesAvailableMessage = 0x0401; // WM_USER + 1, wParam = page number

class TQRPrinter {
public:
    TQRPrinter();
    ~TQRPrinter();
    TQRPrinter(const TQRPrinter&) = delete;
    TQRPrinter& operator=(const TQRPrinter&) = delete;

    // Recording.
    void StartRecording();
    void NewPage();
    void FinishRecording();
    void AbortRecording();
    emf::Canvas* Canvas() noexcept { return m_canvas; } // null while no page is open
    // A new metafile for page n (1..PageTotal) in Recording or Complete; empty otherwise.
    emf::Metafile PageImage(int n);

    // Geometry (0.1 mm in, device pixels out; ties round to even).
    int PageWidthTenths() const noexcept;
    int PageLengthTenths() const noexcept;
    int ToDeviceX(double x) const noexcept;
    int ToDeviceY(double y) const noexcept;
    int ToDeviceWidth(double w) const noexcept;
    int ToDeviceHeight(double h) const noexcept;

    // Stored reports.
    void LoadReportFile(const std::string& fileName);
    void SaveReportFile(const std::string& fileName);
    void PrintStoredPages();

    // Requests.
    void RequestPreview(bool showExport, bool showOpen, bool showSetup, bool showMail);
    void RequestExport(exporter::TQRExportFilter* filter);
    bool RequestPrintSetup(TQRPrinter* sender);

    // Window link.
    void AnnouncePages(int n);
    void ReportProgress(int percent);
    void SetShownInPreview(bool shown);
    QObject* AttachedWindow() const noexcept { return m_window.data(); }
    void SetAttachedWindow(QObject* window) noexcept { m_window = window; }

    // Other.
    void RequestCancel() noexcept { m_cancelRequested = true; }
    void Reset();
    void SelectPrinter(int index);

    // Forwarders to the page list and the printer settings.
    void SetCompression(bool compressed);
    void SetOutputTarget(TQROutputTarget target) noexcept { m_target = target; }
    bool Landscape() const noexcept;
    int PaperSize() const noexcept { return m_settings.PaperSize; }
    int PaperWidthRaw() const noexcept { return m_settings.PaperWidth; }
    int PaperLengthRaw() const noexcept { return m_settings.PaperLength; }
    int LeftOffset() const noexcept { return m_settings.LeftOffset; }
    int TopOffset() const noexcept { return m_settings.TopOffset; }
    void SetBin(int bin) { m_settings.SetOutputBin(bin); }
    void SetFirstPageBin(int bin) { m_settings.SetFirstPageBin(bin); }
    void SetOtherPagesBin(int bin) { m_settings.SetSecondPageBin(bin); }
    void SetCopies(int copies) { m_settings.SetCopies(copies); }
    void SetCollate(bool collate) { m_settings.SetCollate(collate); }
    void SetOrientation(bool landscape);
    void SetPaperSize(int paper) { m_settings.SetPaperSize(paper); }
    void SetCustomPaperWidth(int tenths) { m_settings.SetPaperWidth(tenths); }
    void SetCustomPaperLength(int tenths) { m_settings.SetPaperLength(tenths); }

    // Fields.
    TQRPrinterState State() const noexcept { return m_state; }
    TQROutputTarget OutputTarget() const noexcept { return m_target; }
    int PageTotal() const noexcept { return m_pageTotal; }
    int CurrentPage() const noexcept { return m_currentPage; }
    int PagesAvailable() const noexcept { return m_pagesAvailable; }
    int Progress() const noexcept { return m_progress; }
    bool CancelRequested() const noexcept { return m_cancelRequested; }
    bool PrinterAvailable() const noexcept { return m_printerAvailable; }
    bool ShownInPreview() const noexcept { return m_shownInPreview; }
    double ScaleX() const noexcept { return m_scaleX; }
    double ScaleY() const noexcept { return m_scaleY; }
    int OriginX() const noexcept { return m_originX; }
    int OriginY() const noexcept { return m_originY; }
    const std::string& JobTitle() const noexcept { return m_jobTitle; }
    void SetJobTitle(std::string title) { m_jobTitle = std::move(title); }
    const std::string& FileName() const noexcept { return m_fileName; }
    void SetFileName(std::string name) { m_fileName = std::move(name); }
    bool StretchToPage() const noexcept { return m_stretchToPage; }
    void SetStretchToPage(bool stretch) noexcept { m_stretchToPage = stretch; }
    int RangeFirst() const noexcept { return m_rangeFirst; }
    int RangeLast() const noexcept { return m_rangeLast; }
    void SetRange(int first, int last) noexcept { m_rangeFirst = first, m_rangeLast = last; }

    print::TPrinterSettings& Settings() noexcept { return m_settings; }
    const print::TPrinterSettings& Settings() const noexcept { return m_settings; }
    platform::Printer& DevicePrinter() noexcept { return *m_device; }
    store::TQRPageList& PageList() noexcept { return *m_pages; }

    TQRNotifyEvent OnPrintFinished;
    TQRNotifyEvent OnPreviewReleased;
    TQRPrintEvent OnPrintRequest;
    TQRExportEvent OnExportRequest;
    TQRNotifyEvent OnPreviewRequest;
    TQRNotifyEvent OnSetupRequest;

private:
    bool PageInRange() const noexcept;
    void NewMetafilePage();
    void StartPrinterPage();
    void NextPrinterPage();
    void FinishMetafilePage(bool keep);
    void ReleasePrinterCanvas();
    void MatchPaperToFirstPage();
    void DrawStoredPage(int n);
    emf::TextMeasurer& Measurer();

    std::unique_ptr<platform::Printer> m_device;
    print::TPrinterSettings m_settings;
    std::unique_ptr<store::TQRPageList> m_pages;
    bool m_hasRecordingStream = false;
    int m_pagesAvailable = 0;
    bool m_cancelRequested = false;
    emf::Canvas* m_canvas = nullptr;
    std::unique_ptr<emf::RecordingCanvas> m_recording; // the current page image while it is drawn
    std::unique_ptr<PainterCanvas> m_printerCanvas;
    std::unique_ptr<DiscardCanvas> m_discard;
    std::unique_ptr<emf::TextMeasurer> m_measurer;
    TQROutputTarget m_target = TQROutputTarget::ToPages;
    int m_rangeFirst = 0;
    int m_rangeLast = 0;
    int m_originX = 0;
    int m_originY = 0;
    QPointer<QObject> m_window;
    int m_pageTotal = 0;
    int m_currentPage = 0;
    bool m_printerAvailable = false;
    int m_progress = 0;
    std::string m_jobTitle;
    bool m_shownInPreview = false;
    TQRPrinterState m_state = TQRPrinterState::Idle;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    std::string m_fileName;
    bool m_stretchToPage = false;
    int m_printerBreaks = 0;         // page breaks on the device in this run
    bool m_devicePageEnded = false;  // the device's current page is finished
};

// Pixels per inch of the screen (96 without a screen).
int ScreenPixelsPerInch();

} // namespace vistel::reportprinter
