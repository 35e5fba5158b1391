/*
 * Runs a report through report printers that it owns in m_printers. Preview, print and export each
 * make a report printer current and call Generate, which transfers the printer settings, starts
 * recording, opens the first page, lets the controller pull records through OnNeedData, closes the
 * last page and then keeps or drops the recording. m_canRun is false while Generate runs, so
 * starting another run is refused. A report printer is freed only when it is not current, not
 * recording, not shown in a preview and has no attached window.
 */
#include "engine/report.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "export/export_filter.h"
#include "platform/printer.h"
#include "print_dialogs/print_dialog.h"
#include "print_dialogs/progress_form.h"
#include "reportprinter/qr_printer.h"

namespace vistel::engine {

using reportprinter::TQROutputTarget;
using reportprinter::TQRPrinter;
using reportprinter::TQRPrinterState;

// The progress window reads the report printer through this.
class ReportPrinterProgress : public print::ProgressSource {
public:
    // Holds the printer by reference, so the printer must outlive it; both calls pass straight
    // through.
    explicit ReportPrinterProgress(TQRPrinter& printer) : m_printer(printer) {}
    int Progress() const override { return m_printer.Progress(); }
    void RequestCancel() override { m_printer.RequestCancel(); }

private:
    TQRPrinter& m_printer;
};

namespace {

// The progress window of a print or export run, attached to its printer.
struct ProgressWindow {
    // Members are built in order, so the source exists before the form takes its address. The form
    // is attached even when not shown, which keeps FreeUnusedPrinters from freeing this printer
    // while it is attached.
    ProgressWindow(TQRPrinter& printer, bool show) : source(printer), form(&source) {
        if (show) form.show();
        printer.SetAttachedWindow(&form);
    }
    ReportPrinterProgress source;
    print::TQRProgressForm form;
};

// The font as drawn on the screen at `pixelsPerInch`; none when its height
// comes to zero pixels there.
std::optional<QFont> ScreenFont(const emf::Font& font, int pixelsPerInch) {
    // The copy carries the screen resolution so height() gives pixels there; the sign of the
    // height is dropped.
    emf::Font screen = font;
    screen.pixelsPerInch = pixelsPerInch;
    const int pixels = std::abs(screen.height());
    if (pixels == 0) return std::nullopt;
    QFont f(QString::fromStdString(font.name));
    f.setPixelSize(pixels);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

} // namespace

// ---- panel and controller ------------------------------------------------------

TQRBasePanel::TQRBasePanel(QWidget* parent) : QWidget(parent), m_frame(this) {}

void TQRController::Prepare() {}

int TQRController::Execute() {
    // Records come from a data set or the record supply; with neither there
    // is nothing to print (the band-less run).
    int records = 0;
    // Only without a data set is the record supply asked: each call that sets `more` to true
    // counts one record, so a supply answering true, true, false yields 2. Events are processed
    // after each record so the progress window can ask to cancel, and a cancel request ends the
    // loop.
    if (!DataSet && OnNeedData) {
        bool more = true;
        while (more) {
            more = false;
            OnNeedData(m_report, more);
            if (!more) break;
            ++records;
            QCoreApplication::processEvents();
            if (m_report->ReportPrinter() && m_report->ReportPrinter()->CancelRequested()) break;
        }
    }
    return records;
}

// ---- construction ---------------------------------------------------------------

TQRReport::TQRReport(QObject* owner) : m_page(this), m_controller(this) {
    setAttribute(Qt::WA_DontShowOnScreen);
    // With a widget owner the report becomes its hidden child and is deleted with it; with the
    // application it is deleted on aboutToQuit; with any other object, when that object is
    // destroyed. Without an owner nothing here deletes it.
    if (auto* widget = qobject_cast<QWidget*>(owner)) {
        setParent(widget);
        hide();  // the viewer never shows the component
    } else if (auto* app = qobject_cast<QCoreApplication*>(owner)) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { delete this; });
    } else if (owner) {
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    move(0, 0);
    Font.name = "Arial";
    Font.size = 10;
    // The page takes the default printer's paper, read through a passing report printer.
    {
        TQRPrinter probe;
        const int paper = probe.PaperSize();
        // Only an index inside the paper table is used; any other value leaves the paper chosen by
        // the page's constructor.
        if (paper >= 0 && paper < print::kPaperSizeCount) m_page.SetPaperSize(static_cast<print::TQRPaperSize>(paper));
    }
}

TQRReport::~TQRReport() {
    // ExportWithFilter clears this pointer when it ends, so a caller's filter is not deleted here.
    delete m_exportFilter;
    m_exportFilter = nullptr;
    // Printers still shown by a preview go with the report only at program end.
}

void TQRReport::LayoutBands() {
    // Bands arrive with the band issue; the band-less report has nothing to lay out.
}

void TQRReport::SetUnits(TQRUnit unit) { m_page.SetUnits(unit); }

void TQRReport::SetZoom(int zoom) {
    if (zoom < 1 || zoom > 300) return;
    m_zoom = zoom;
    m_page.SetZoomValue(zoom);
    LayoutBands();
}

int TQRReport::TextHeight(const emf::Font& font) const {
    const auto f = ScreenFont(font, ScreenResolution());
    return f ? QFontMetrics(*f).height() : 0;
}

int TQRReport::TextWidth(const emf::Font& font, const std::string& text) const {
    const auto f = ScreenFont(font, ScreenResolution());
    // One pixel is added to the advance; a font too small for a pixel gives 0.
    return f ? QFontMetrics(*f).horizontalAdvance(QString::fromStdString(text)) + 1 : 0;
}

// ---- report printers ---------------------------------------------------------------

TQRPrinter* TQRReport::NewPrinter() {
    // The list owns the printer; the returned pointer stays valid until it is erased from the
    // list.
    m_printers.push_back(std::make_unique<TQRPrinter>());
    return m_printers.back().get();
}

void TQRReport::FreePrinter(TQRPrinter* printer) {
    std::erase_if(m_printers, [printer](const auto& p) { return p.get() == printer; });
}

// Frees the report printers that nothing uses any more: not the current one,
// not recording, no preview showing it and no window attached to it (a closed
// preview lets go of its printer only when it is destroyed).
void TQRReport::FreeUnusedPrinters() {
    std::erase_if(m_printers, [this](const std::unique_ptr<TQRPrinter>& p) {
        return p.get() != m_reportPrinter && !p->ShownInPreview() && p->AttachedWindow() == nullptr &&
               p->State() != TQRPrinterState::Recording;
    });
}

bool TQRReport::AcquireReportPrinter() {
    // Refused while Generate runs, since it clears m_canRun.
    if (!m_canRun) return false;
    QObject* window = m_reportPrinter ? m_reportPrinter->AttachedWindow() : nullptr;
    // Freeing runs while the old printer is still current, so that one survives this call and can
    // only go on a later one.
    FreeUnusedPrinters();
    TQRPrinter* printer = NewPrinter();
    m_reportPrinter = printer;
    printer->SetAttachedWindow(window);
    QPointer<TQRReport> self(this);
    // The QPointer turns every hook into a no-op once the report is gone. The purge never runs
    // inside the printer's own callback: it waits for the attached window's destruction and one
    // event-loop turn, or just one turn without a window.
    printer->OnPreviewReleased = [self](TQRPrinter* sender) {
        if (!self) return;
        if (self->AfterPreview) self->AfterPreview(self);
        // Free the printer once its preview has gone (the control lets go on destruction).
        const auto purge = [self] {
            if (self) self->FreeUnusedPrinters();
        };
        if (QObject* attached = sender->AttachedWindow()) {
            QObject::connect(attached, &QObject::destroyed, self, [purge] { QTimer::singleShot(0, purge); });
        } else {
            QTimer::singleShot(0, self, purge);
        }
    };
    printer->OnPrintFinished = [self](TQRPrinter*) {
        if (self && self->AfterPrint) self->AfterPrint(self);
    };
    return true;
}

// Print and setup hooks are installed only when asked; export always goes to ExportWithFilter, and
// OnPreview, when set, replaces the preview request.
void TQRReport::InstallPreviewHooks(bool withPrintAndSetup) {
    TQRPrinter& p = *m_reportPrinter;
    p.SetOutputTarget(TQROutputTarget::ToPages);
    QPointer<TQRReport> self(this);
    if (withPrintAndSetup) {
        p.OnPrintRequest = [self] {
            if (self) self->PrintReport();
        };
        p.OnSetupRequest = [self](TQRPrinter*) {
            if (self) self->ChoosePrinter();
        };
        p.SetJobTitle(ReportTitle.toStdString());
    }
    p.OnExportRequest = [self](exporter::TQRExportFilter* filter) {
        if (self) self->ExportWithFilter(filter);
    };
    if (OnPreview) p.OnPreviewRequest = OnPreview;
}

void TQRReport::BuildPages() {
    // Nothing is built while a run is in progress or when the current printer is already shown in
    // a preview.
    if (!AcquireReportPrinter() || m_reportPrinter->ShownInPreview()) return;
    InstallPreviewHooks(false);
    QCoreApplication::processEvents();
    Generate(false);
}

void TQRReport::SetupAndPreview(bool showSave, bool showOpen, bool showSetup, bool showMail) {
    // Hooks and the preview request come before Generate; OnReportCreated follows generation, even
    // when BeforePrint skipped it.
    InstallPreviewHooks(true);
    m_reportPrinter->RequestPreview(showSave, showOpen, showSetup, showMail);
    QCoreApplication::processEvents();
    Generate(false);
    if (OnReportCreated) OnReportCreated(this);
}

void TQRReport::PreviewReport() {
    if (!AcquireReportPrinter() || m_reportPrinter->ShownInPreview()) return;
    SetupAndPreview(false, false, false, false);
}

void TQRReport::PreviewReportModal(bool showSave, bool showOpen, bool showSetup, bool showMail) {
    if (!AcquireReportPrinter() || m_reportPrinter->ShownInPreview()) return;
    // On failure the printer stops being current, so a later FreeUnusedPrinters can release it,
    // and the error is passed on.
    try {
        SetupAndPreview(showSave, showOpen, showSetup, showMail);
    } catch (...) {
        m_reportPrinter = nullptr;
        throw;
    }
    TQRPrinter* shown = m_reportPrinter;
    // Wait in a nested loop until the preview lets go of the printer; quitting
    // the application ends every loop, this one included.
    if (shown->ShownInPreview()) {
        // A 50 ms poll ends the nested loop once the preview lets go of the printer or the
        // application is closing; aboutToQuit ends it too.
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!shown->ShownInPreview() || QCoreApplication::closingDown()) loop.quit();
        });
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
        poll.start();
        loop.exec();
    }
    // The printer is freed as soon as the closed window has gone (it still
    // touches the printer while it is destroyed).
    if (m_reportPrinter == shown) m_reportPrinter = nullptr;
    QTimer::singleShot(0, this, [this] { FreeUnusedPrinters(); });
}

void TQRReport::PrintReport() {
    if (!AcquireReportPrinter()) return;
    TQRPrinter* printer = m_reportPrinter;
    // A printed run's printer is always freed afterwards, on success and on failure alike.
    const auto release = [this, printer] {
        if (m_reportPrinter == printer) m_reportPrinter = nullptr;
        printer->SetAttachedWindow(nullptr);
        FreePrinter(printer);
    };
    // With no printer available the new printer is dropped at once and nothing is printed.
    if (!printer->PrinterAvailable()) {
        m_reportPrinter = nullptr;
        FreePrinter(printer);
        return;
    }
    try {
        printer->SetOutputTarget(TQROutputTarget::ToPrinter);
        ProgressWindow progress(*printer, ShowProgress);
        Generate(false);
        // The attachment is cleared before the progress window is destroyed at the end of this
        // block.
        printer->SetAttachedWindow(nullptr);
    } catch (...) {
        release();
        throw;
    }
    release();
}

void TQRReport::ChoosePrinter() {
    print::TQRPrintDialog dialog(qApp);
    auto device = std::make_unique<platform::Printer>();
    device->SetPrinterIndex(PrinterSettings.PrinterIndex());
    platform::Printer* dialogPrinter = device.get();
    dialog.SetPrinterObject(std::move(device));
    // The page range is 0..9999 unless the current printer has completed a run, then 1..PageTotal;
    // this is read before AcquireReportPrinter makes a new printer current.
    dialog.MinPage = 0;
    dialog.MaxPage = 9999;
    if (m_reportPrinter && m_reportPrinter->State() == TQRPrinterState::Complete) {
        dialog.MinPage = 1;
        dialog.MaxPage = m_reportPrinter->PageTotal();
        dialog.FromPage = 1;
        dialog.ToPage = m_reportPrinter->PageTotal();
    }
    // No dialog is shown while a run is in progress or without an available printer.
    if (!AcquireReportPrinter() || !m_reportPrinter->PrinterAvailable()) return;
    dialog.Options.poPageNums = dialog.Options.poSelection = dialog.Options.poWarning = true;
    std::string name, driver, port;
    platform::DeviceModeHandle mode;
    dialogPrinter->GetPrinter(name, driver, port, mode);
    // The page orientation is written into the device mode before the dialog opens.
    if (mode) {
        mode->dmOrientation = m_page.Orientation() == TPrinterOrientation::poLandscape ? platform::DMORIENT_LANDSCAPE
                                                                                      : platform::DMORIENT_PORTRAIT;
        dialogPrinter->SetPrinter(name, driver, port, mode);
    }
    dialog.SetCopies(PrinterSettings.Copies);
    // On acceptance copies, printer, orientation and page range come back from the dialog; a range
    // other than page numbers is stored as 0 to 0. Tag tells callers the outcome: 0 accepted, 1
    // cancelled.
    if (dialog.Execute()) {
        PrinterSettings.Copies = dialog.Copies();
        PrinterSettings.SetPrinterIndex(dialog.PrinterObject().PrinterIndex());
        dialog.PrinterObject().GetPrinter(name, driver, port, mode);
        if (mode)
            m_page.SetOrientation(mode->dmOrientation == platform::DMORIENT_LANDSCAPE ? TPrinterOrientation::poLandscape
                                                                                      : TPrinterOrientation::poPortrait);
        if (dialog.PrintRange == print::TPrintRange::prPageNums) {
            PrinterSettings.FirstPage = dialog.FromPage;
            PrinterSettings.LastPage = dialog.ToPage;
        } else {
            PrinterSettings.FirstPage = PrinterSettings.LastPage = 0;
        }
        Tag = 0;
    } else {
        Tag = 1;
    }
}

void TQRReport::ExportWithFilter(exporter::TQRExportFilter* filter) {
    // Exports through a temporary printer kept outside m_printers, so it is destroyed when this
    // returns. m_renderToPages is false meanwhile, so Generate drops the recording instead of
    // finishing it, and restore puts back the saved printer and flags whether generation succeeds
    // or throws.
    m_exportFilter = filter;
    m_exporting = filter != nullptr;
    m_renderToPages = false;
    TQRPrinter* saved = m_reportPrinter;
    auto temporary = std::make_unique<TQRPrinter>();
    temporary->SetOutputTarget(TQROutputTarget::ToPages);
    m_reportPrinter = temporary.get();
    const auto restore = [&] {
        temporary->SetAttachedWindow(nullptr);
        m_exportFilter = nullptr;  // the caller owns the filter
        m_exporting = false;
        m_renderToPages = true;
        m_reportPrinter = saved;
    };
    try {
        ProgressWindow progress(*temporary, ShowProgress);
        Generate(false);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// ---- generation ------------------------------------------------------------------------

void TQRReport::Generate(bool chained) {
    // A chained run adds to the current recording: it skips the settings transfer, StartRecording,
    // the first page and the finishing, and only resets the column.
    if (!m_canRun || !m_reportPrinter) return;
    m_canRun = false;
    m_finishing = m_forcedPageSeen = m_forcedColumnSeen = false;
    bool printReport = true;
    TQRPrinter& printer = *m_reportPrinter;
    try {
        m_dataSetList.clear();
        // BeforePrint may clear printReport; then nothing is recorded and the report unlocks.
        if (BeforePrint) BeforePrint(this, printReport);
        if (printReport) {
            const TQRUnit savedUnits = Units();
            try {
                // Native units make the page's getters, RightMargin in FinishPage among them,
                // return native values; the saved unit comes back on both paths.
                SetUnits(TQRUnit::Native);
                if (!chained) {
                    TransferPrinterSettings();
                    printer.SetJobTitle(ReportTitle.toStdString());
                    printer.SetCompression(Options.Has(TQRReportOption::Compression));
                    printer.StartRecording();
                    m_cursorY = RoundEven(m_page.NativeLength());
                    m_pageNumber = 0;
                    m_columnNumber = 1;
                    if (m_exporting && m_exportFilter) {
                        exporter::ExportFont font{Font.name, static_cast<double>(Font.size), Font.bold, Font.italic,
                                                  Font.underline, Font.strikeOut, Font.color};
                        // The filter gets the page size in native units, rounded, and the report
                        // font.
                        m_exportFilter->Start(RoundEven(m_page.NativeWidth()), RoundEven(m_page.NativeLength()), font);
                    }
                } else {
                    m_columnNumber = 1;
                }
                m_pageFooterSpace = 0;
                for (TQRBandLink* band : m_bandList) {
                    band->SetParentReport(this);
                    // Footer space is the sum of the heights of enabled page-footer bands.
                    if (band->BandType() == TQRBandType::rbPageFooter && band->Enabled())
                        m_pageFooterSpace += band->NativeHeight();
                }
                m_columnLeft = RoundEven(m_page.NativeLeftMargin());
                m_controller.Prepare();
                if (!chained) StartNewPage();
                m_controller.Execute();
                if (!chained) {
                    m_columnLeft = RoundEven(m_page.NativeLeftMargin());
                    m_finishing = true;
                    // A cancelled run does not finish its last page.
                    if (!printer.CancelRequested()) FinishPage();
                    if (m_exporting && m_exportFilter) m_exportFilter->Finish();
                }
                SetUnits(savedUnits);
            } catch (...) {
                SetUnits(savedUnits);
                // A chained run that fails without a cancel request leaves the recording as it is;
                // every other failure drops it.
                if (printer.CancelRequested() || !chained) printer.AbortRecording();
                throw;
            }
            if (printer.CancelRequested()) {
                printer.AbortRecording();
            } else if (!chained) {
                // ExportWithFilter clears m_renderToPages, so an export's recording is dropped
                // once the filter has its output.
                if (m_renderToPages) {
                    printer.FinishRecording();
                } else {
                    printer.AbortRecording();
                }
            }
        }
    } catch (...) {
        m_dataSetList.clear();
        m_canRun = true;  // a failed run must not lock the report for good
        throw;
    }
    m_dataSetList.clear();
    m_canRun = true;
}

void TQRReport::StartNewPage() {
    // Page 1 has no earlier page to close; later pages finish the previous one and tell the export
    // filter a new page starts.
    if (m_pageNumber > 0) {
        FinishPage();
        if (m_exporting && m_exportFilter) m_exportFilter->NewPage();
    }
    ++m_pageNumber;
    m_reportPrinter->NewPage();
    // Each page starts its cursor and first column at the top margin.
    m_cursorY = RoundEven(m_page.NativeTopMargin());
    m_columnTop = m_cursorY;
    if (OnStartPage) OnStartPage(this);
}

void TQRReport::FinishPage() {
    if (m_pageNumber <= 0) return;
    if (OnEndPage) OnEndPage(this);
    TQRPrinter& p = *m_reportPrinter;
    if (m_frame.AnyLine() && p.Canvas()) {
        // Frame corners are native page positions turned into device pixels: with width 2100 and
        // right margin 100 the right edge sits at 2000.
        const long double right = m_page.NativeWidth() - m_page.RightMargin();
        const long double bottom = m_page.NativeLength() - m_page.BottomMargin();
        const emf::Rect rect{p.ToDeviceX(static_cast<double>(m_page.NativeLeftMargin())),
                             p.ToDeviceY(static_cast<double>(m_page.NativeTopMargin())), p.ToDeviceX(static_cast<double>(right)),
                             p.ToDeviceY(static_cast<double>(bottom))};
        m_frame.Draw(*p.Canvas(), rect, p.ScaleX(), p.ScaleY());
    }
    if (m_exporting && m_exportFilter) m_exportFilter->EndPage();
}

void TQRReport::TransferPrinterSettings() {
    TQRPrinter& p = *m_reportPrinter;
    p.SelectPrinter(PrinterSettings.PrinterIndex());
    // A printer shown in a preview takes the page's paper; otherwise the settings' paper goes to
    // both the printer and the page.
    if (p.ShownInPreview()) {
        p.SetPaperSize(static_cast<int>(m_page.PaperSize()));
    } else {
        p.SetPaperSize(static_cast<int>(PrinterSettings.PaperSize));
        m_page.SetPaperSize(PrinterSettings.PaperSize);
    }
    // Custom paper sends the page's native width and length, rounded.
    if (p.PaperSize() == print::kCustomPaper) {
        p.SetCustomPaperWidth(RoundEven(m_page.NativeWidth()));
        p.SetCustomPaperLength(RoundEven(m_page.NativeLength()));
    }
    p.SetOrientation(m_page.Orientation() == TPrinterOrientation::poLandscape);
    p.SetCopies(PrinterSettings.Copies);
    p.SetCollate(PrinterSettings.Duplex);
    p.SetBin(static_cast<int>(PrinterSettings.OutputBin));
    p.SetFirstPageBin(static_cast<int>(PrinterSettings.FirstPageOutputBin));
    p.SetOtherPagesBin(static_cast<int>(PrinterSettings.SecoundPageOutputBin));
    p.SetRange(PrinterSettings.FirstPage, PrinterSettings.LastPage);
}

// ---- TBRReport ----------------------------------------------------------------------------

void TBRReport::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first, then OnMouseDown gets the button, modifiers and position
    // rounded to whole pixels.
    TQRReport::mousePressEvent(event);
    if (OnMouseDown) {
        const QPoint at = event->position().toPoint();
        OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
    }
}

} // namespace vistel::engine
