#include "reportprinter/qr_printer.h"

#include "emf/emf_header.h"
#include "emf/recording_canvas.h"
#include "emf_qt/qt_text_measurer.h"
#include "platform/posted_message.h"
#include "platform/printer.h"
#include "print/paper_tables.h"
#include "reportprinter/discard_canvas.h"
#include "reportprinter/page_drawing.h"
#include "reportprinter/painter_canvas.h"
#include "store/page_list.h"
#include "store/page_stream.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <exception>

namespace vistel::reportprinter {

namespace {

TQRStandardPreviewFactory& PreviewFactory() {
    static TQRStandardPreviewFactory factory;
    return factory;
}

int RoundEven(double v) {
    const double r = std::nearbyint(v);
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
}

// Runs a cleanup at scope exit, also while an exception passes.
template <class F>
struct Finally {
    F f;
    ~Finally() { f(); }
};
template <class F>
Finally(F) -> Finally<F>;

} // namespace

void InstallStandardPreviewFactory(TQRStandardPreviewFactory factory) { PreviewFactory() = std::move(factory); }

int ScreenPixelsPerInch() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
            if (dpi > 0) return dpi;
        }
    }
    return 96;
}

TQRPrinter::TQRPrinter() : m_pages(std::make_unique<store::TQRPageList>()) {
    m_device = std::make_unique<platform::Printer>();
    m_printerAvailable = m_device->HasPrinters();
    if (m_printerAvailable) {
        // Follow the application's printer choice, then read that printer.
        const int appIndex = platform::ApplicationPrinter().PrinterIndex();
        if (appIndex >= 0 && appIndex < static_cast<int>(m_device->Printers().size())) {
            m_device->SetPrinterIndex(appIndex);
        }
        m_settings.AttachDevicePrinter(m_device.get());
    } else {
        m_settings.AttachDevicePrinter(m_device.get()); // reads nothing without printers
    }
    m_originY = m_settings.TopOffset;
    m_originX = m_settings.LeftOffset;
}

TQRPrinter::~TQRPrinter() {
    if (m_state != TQRPrinterState::Idle) {
        try {
            Reset();
        } catch (...) {
            // Nothing may escape a destructor; the page list goes with the printer anyway.
        }
    }
}

emf::TextMeasurer& TQRPrinter::Measurer() {
    if (!m_measurer) m_measurer = std::make_unique<emf_qt::QtTextMeasurer>();
    return *m_measurer;
}

// ---- geometry ---------------------------------------------------------------

int TQRPrinter::PageWidthTenths() const noexcept { return m_settings.PageWidth(); }
int TQRPrinter::PageLengthTenths() const noexcept { return m_settings.PageLength(); }
int TQRPrinter::ToDeviceX(double x) const noexcept { return RoundEven((x - m_originX) * m_scaleX); }
int TQRPrinter::ToDeviceY(double y) const noexcept { return RoundEven((y - m_originY) * m_scaleY); }
int TQRPrinter::ToDeviceWidth(double w) const noexcept { return RoundEven(w * m_scaleX); }
int TQRPrinter::ToDeviceHeight(double h) const noexcept { return RoundEven(h * m_scaleY); }

bool TQRPrinter::Landscape() const noexcept {
    return m_settings.Orientation == print::TPrinterOrientation::poLandscape;
}

void TQRPrinter::SetOrientation(bool landscape) {
    m_settings.SetOrientation(landscape ? print::TPrinterOrientation::poLandscape
                                        : print::TPrinterOrientation::poPortrait);
}

void TQRPrinter::SetCompression(bool compressed) { m_pages->SetCompressed(compressed); }

// ---- recording --------------------------------------------------------------

void TQRPrinter::StartRecording() {
    // Refused before anything changes, so a misplaced call cannot drop the
    // page being recorded.
    if (m_state != TQRPrinterState::Idle) throw EQRError(print::LoadStr(36166));
    m_canvas = nullptr;
    m_recording.reset();
    m_pagesAvailable = 0;
    m_cancelRequested = false;
    if (m_target == TQROutputTarget::ToPrinter) m_settings.PrepareFirstJob();
    m_originY = m_settings.TopOffset;
    m_originX = m_settings.LeftOffset;
    m_currentPage = 0;
    m_pageTotal = 0;
    m_printerBreaks = 0;
    m_devicePageEnded = false;
    m_state = TQRPrinterState::Recording;

    // Without a printer the page still needs a resolution: the screen's.
    const int ppiX = m_settings.PixelsPerInchX > 0 ? m_settings.PixelsPerInchX : ScreenPixelsPerInch();
    const int ppiY = m_settings.PixelsPerInchY > 0 ? m_settings.PixelsPerInchY : ScreenPixelsPerInch();
    if (m_target == TQROutputTarget::ToPages) {
        m_pages->SetStream(store::TQRStream::CreateBuffered(100000));
        m_hasRecordingStream = true;
        m_scaleY = ppiY / 254.0;
        m_scaleX = m_scaleY;
    } else {
        m_scaleX = ppiX / 254.0;
        m_scaleY = ppiY / 254.0;
    }
}

bool TQRPrinter::PageInRange() const noexcept {
    return (m_rangeFirst <= 0 || m_pageTotal >= m_rangeFirst) && (m_rangeLast <= 0 || m_pageTotal <= m_rangeLast);
}

void TQRPrinter::FinishMetafilePage(bool keep) {
    m_canvas = nullptr;
    if (!m_recording) return;
    std::unique_ptr<emf::RecordingCanvas> page = std::move(m_recording);
    const emf::Metafile metafile = page->finish();
    if (keep) m_pages->AppendPage(metafile);
}

void TQRPrinter::ReleasePrinterCanvas() {
    m_canvas = nullptr;
    m_printerCanvas.reset();
}

void TQRPrinter::NewPage() {
    if (m_state != TQRPrinterState::Recording) throw EQRError(print::LoadStr(36165));
    if (m_currentPage > 0) {
        if (m_target == TQROutputTarget::ToPages) {
            FinishMetafilePage(true);
        } else if (PageInRange()) {
            NextPrinterPage();
        } else {
            FinishMetafilePage(false); // the scratch page is thrown away
        }
        AnnouncePages(m_pagesAvailable + 1);
    }
    ++m_pageTotal;
    ++m_currentPage;
    try {
        if (m_target == TQROutputTarget::ToPages || !PageInRange()) NewMetafilePage();
        else StartPrinterPage();
    } catch (const std::exception&) {
        // Opening the page failed; the report goes on, drawing into nothing
        // rather than into the canvas of the page that was just released.
        m_recording.reset();
        ReleasePrinterCanvas();
        if (!m_discard) m_discard = std::make_unique<DiscardCanvas>(Measurer());
        m_canvas = m_discard.get();
    }
}

void TQRPrinter::NewMetafilePage() {
    const int width = ToDeviceWidth(PageWidthTenths());
    const int height = ToDeviceHeight(PageLengthTenths());
    emf::ReferenceDevice device;
    device.pixelsPerInchX = m_settings.PixelsPerInchX > 0 ? m_settings.PixelsPerInchX : ScreenPixelsPerInch();
    device.pixelsPerInchY = m_settings.PixelsPerInchY > 0 ? m_settings.PixelsPerInchY : ScreenPixelsPerInch();
    if (m_printerAvailable) {
        const QSize physical = m_device->PhysicalPageSize();
        device.widthPixels = physical.width();
        device.heightPixels = physical.height();
    }
    m_recording = std::make_unique<emf::RecordingCanvas>(std::max(1, width), std::max(1, height), device,
                                                          Measurer());
    m_recording->setFontPixelsPerInch(device.pixelsPerInchY);
    m_canvas = m_recording.get();
}

void TQRPrinter::StartPrinterPage() {
    if (!m_device->Printing()) {
        m_device->SetTitle(m_jobTitle);
        m_device->BeginDoc();
    } else if (m_devicePageEnded) {
        m_device->NewPage();
    }
    m_devicePageEnded = false;
    if (!m_printerCanvas) {
        m_printerCanvas = std::make_unique<PainterCanvas>(*m_device->Canvas(), Measurer(), m_device->PixelsPerInchY());
    }
    m_printerCanvas->refresh();
    m_canvas = m_printerCanvas.get();
}

void TQRPrinter::NextPrinterPage() {
    m_canvas = nullptr;
    if (!m_device->Printing()) return;
    ++m_printerBreaks;
    if (m_printerBreaks == 1 && m_settings.SecondJobNeeded()) {
        // The remaining pages form a second job, fed from the other bin.
        ReleasePrinterCanvas();
        m_device->EndDoc();
        m_settings.PrepareSecondJob();
        return; // the next printed page begins the new job
    }
    // The device page break itself waits until the next page is really
    // printed, so a run never ends with an empty device page.
    m_devicePageEnded = true;
}

void TQRPrinter::FinishRecording() {
    std::exception_ptr failure;
    if (m_target == TQROutputTarget::ToPrinter) {
        FinishMetafilePage(false);
        ReleasePrinterCanvas();
        try {
            if (m_device->Printing()) m_device->EndDoc();
        } catch (...) {
            failure = std::current_exception();
        }
    } else if (m_pageTotal > 0) {
        FinishMetafilePage(true);
    }
    m_canvas = nullptr;
    AnnouncePages(m_pagesAvailable + 1);
    m_state = TQRPrinterState::Complete;
    if (m_target == TQROutputTarget::ToPages) {
        if (m_hasRecordingStream) m_pages->SealHeader();
    } else if (OnPrintFinished) {
        OnPrintFinished(this);
    }
    if (failure) std::rethrow_exception(failure);
}

void TQRPrinter::AbortRecording() {
    if (m_target == TQROutputTarget::ToPrinter) {
        m_recording.reset();
        ReleasePrinterCanvas();
        m_device->Abort();
    } else if (m_recording) {
        FinishMetafilePage(true);
    }
    m_canvas = nullptr;
    m_state = TQRPrinterState::Complete;
}

emf::Metafile TQRPrinter::PageImage(int n) {
    if (m_state == TQRPrinterState::Idle) return {};
    if (n < 1 || n > m_pageTotal) return {};
    return m_pages->FetchPage(n);
}

// ---- window link ------------------------------------------------------------

void TQRPrinter::AnnouncePages(int n) {
    m_pagesAvailable = n;
    if (m_window) platform::PostMessage(m_window.data(), kPagesAvailableMessage, n, 0);
}

void TQRPrinter::ReportProgress(int percent) {
    m_progress = percent;
    if (m_window) platform::PostMessage(m_window.data(), kProgressMessage, percent, 0);
}

void TQRPrinter::SetShownInPreview(bool shown) {
    Finally record{[&] { m_shownInPreview = shown; }};
    if (m_shownInPreview && !shown) {
        if (m_state == TQRPrinterState::Recording) m_cancelRequested = true;
        if (OnPreviewReleased) OnPreviewReleased(this);
    }
}

// ---- other ------------------------------------------------------------------

void TQRPrinter::Reset() {
    if (m_state == TQRPrinterState::Recording) m_cancelRequested = true;
    // An unfinished page or direct print job goes with the reset.
    m_canvas = nullptr;
    m_recording.reset();
    ReleasePrinterCanvas();
    if (m_device->Printing()) m_device->Abort();
    if (m_hasRecordingStream || m_pages->Stream() != nullptr) {
        m_pages->ReleaseStream();
        m_hasRecordingStream = false;
    }
    m_pages->Reset();
    m_state = TQRPrinterState::Idle;
}

void TQRPrinter::SelectPrinter(int index) {
    if (!m_printerAvailable) return;
    m_settings.SelectPrinter(index);
}

// ---- requests ---------------------------------------------------------------

void TQRPrinter::RequestPreview(bool showExport, bool showOpen, bool showSetup, bool showMail) {
    if (OnPreviewRequest) {
        OnPreviewRequest(this);
    } else if (PreviewFactory()) {
        PreviewFactory()(*this, showExport, showOpen, showSetup, showMail);
    }
}

void TQRPrinter::RequestExport(exporter::TQRExportFilter* filter) {
    if (OnExportRequest) OnExportRequest(filter);
}

bool TQRPrinter::RequestPrintSetup(TQRPrinter* sender) {
    if (!OnSetupRequest) return false;
    OnSetupRequest(sender);
    return true;
}

// ---- stored reports ---------------------------------------------------------

void TQRPrinter::LoadReportFile(const std::string& fileName) {
    if (m_state != TQRPrinterState::Idle) Reset();
    m_pages = std::make_unique<store::TQRPageList>();
    m_hasRecordingStream = false;
    m_pageTotal = 0;
    try {
        m_pages->OpenReportFile(fileName);
    } catch (...) {
        m_pages = std::make_unique<store::TQRPageList>();
        m_state = TQRPrinterState::Idle;
        throw;
    }
    m_pageTotal = m_pages->PagesStored();
    m_scaleX = m_scaleY = ScreenPixelsPerInch() / 254.0;
    if (m_pageTotal > 0) MatchPaperToFirstPage();
    m_hasRecordingStream = true;
    m_state = TQRPrinterState::Complete;
    OnPrintRequest = nullptr;
    OnSetupRequest = nullptr;
    OnExportRequest = nullptr;
}

void TQRPrinter::MatchPaperToFirstPage() {
    emf::Metafile first;
    try {
        first = m_pages->FetchPage(1);
    } catch (const std::exception&) {
        return; // a damaged first page leaves the paper as it is; the page itself reports its damage when shown
    }
    const emf::HeaderResult header = emf::ParseHeader(first.bytes());
    if (!header.ok()) return;
    const int ppi = ScreenPixelsPerInch();
    const emf::SizeL size = emf::ReportedSize(header.header, ppi);
    // Units of 4 mm, truncated.
    const int w4 = static_cast<int>(std::trunc(size.cx / m_scaleX * 0.025));
    const int h4 = static_cast<int>(std::trunc(size.cy / m_scaleX * 0.025));
    // Later matches override earlier ones. The orientation comes from the
    // last matching paper that the settings took: taking it from a paper the
    // printer does not have would turn every A4 portrait report sideways
    // (A4 rotated, 297 x 210, matches it turned). When the printer has none
    // of the matching papers, the page's own shape decides.
    bool matched = false;
    bool oriented = false;
    for (int i = 1; i <= 119; ++i) {
        const int tw = static_cast<int>(std::trunc(print::PaperWidthMm(i) * 0.25));
        const int tl = static_cast<int>(std::trunc(print::PaperLengthMm(i) * 0.25));
        if (tw == w4 && tl == h4) {
            matched = true;
            if (m_settings.SetPaperSize(i)) {
                oriented = m_settings.SetOrientation(print::TPrinterOrientation::poPortrait) || oriented;
            }
        }
        if (tw == h4 && tl == w4) {
            matched = true;
            if (m_settings.SetPaperSize(i)) {
                oriented = m_settings.SetOrientation(print::TPrinterOrientation::poLandscape) || oriented;
            }
        }
    }
    if (matched && !oriented) {
        m_settings.SetOrientation(w4 > h4 ? print::TPrinterOrientation::poLandscape
                                          : print::TPrinterOrientation::poPortrait);
    }
}

void TQRPrinter::SaveReportFile(const std::string& fileName) {
    if (m_state != TQRPrinterState::Complete) return;
    m_pages->SaveCopy(fileName);
}

void TQRPrinter::DrawStoredPage(int n) {
    const emf::Metafile page = PageImage(n);
    if (page.empty()) return;
    QPainter& painter = *m_device->Canvas();
    if (m_stretchToPage) {
        DrawMetafile(painter, page, QRect(0, 0, m_device->PageWidth(), m_device->PageHeight()));
    } else {
        const QSize natural = MetafileSizeAt(page, m_device->PixelsPerInchX(), m_device->PixelsPerInchY());
        if (!natural.isEmpty()) DrawMetafile(painter, page, QRect(QPoint(0, 0), natural));
    }
}

void TQRPrinter::PrintStoredPages() {
    if (OnPrintRequest) {
        OnPrintRequest();
        return;
    }
    // Nothing to print: no job at all rather than an empty sheet.
    if (m_state != TQRPrinterState::Complete || !m_printerAvailable || m_pageTotal <= 0) return;
    m_cancelRequested = false; // a cancel belongs to the print it stopped
    // The job runs with the device's own paper, bin and collation; only the
    // number of copies chosen for this report (print setup) goes along, so a
    // choice the user made is not silently dropped.
    if (m_settings.SupportsField(platform::DM_COPIES) && m_settings.Copies > 0) m_device->SetCopies(m_settings.Copies);
    m_device->SetTitle(m_jobTitle);
    if (m_device->Printing()) m_device->Abort();
    m_device->BeginDoc();
    try {
        for (int i = 1; i <= m_pageTotal; ++i) {
            platform::ProcessMessages();
            if (m_cancelRequested) break;
            DrawStoredPage(i);
            if (i < m_pageTotal) m_device->NewPage();
            if (m_cancelRequested) break;
        }
    } catch (...) {
        try {
            if (m_device->Printing()) m_device->EndDoc();
        } catch (...) {
            // The drawing failure is the one to report.
        }
        throw;
    }
    if (m_cancelRequested) m_device->Abort();
    else if (m_device->Printing()) m_device->EndDoc();
}

} // namespace vistel::reportprinter
