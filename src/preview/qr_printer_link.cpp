/*
 * Adapts the report printer TQRPrinter to the three faces the preview uses: page access and
 * commands, progress, and printer setup. Every method forwards to the referenced printer. The link
 * converts Qt strings to std::string and passes pointers where the printer expects them. It also
 * registers a factory with the report printer, so that a preview request builds a standard preview
 * window around a new QRPrinterLink and shows it.
 */
#include "preview/qr_printer_link.h"

#include "export/export_filter.h"
#include "preview/standard_preview.h"
#include "reportprinter/qr_printer.h"

namespace vistel::preview {

using reportprinter::TQRPrinter;

int QRPrinterLink::PageTotal() const { return m_printer.PageTotal(); }
int QRPrinterLink::PagesAvailable() const { return m_printer.PagesAvailable(); }
emf::Metafile QRPrinterLink::PageImage(int n) { return m_printer.PageImage(n); }
// The cast keeps the numeric value, so the printer's state maps to PrinterState by number: 0 Idle,
// 1 Recording, 2 Complete.
PrinterState QRPrinterLink::State() const { return static_cast<PrinterState>(m_printer.State()); }
int QRPrinterLink::PageWidthTenths() const { return m_printer.PageWidthTenths(); }
int QRPrinterLink::PageLengthTenths() const { return m_printer.PageLengthTenths(); }
int QRPrinterLink::ToDeviceWidth(double t) const { return m_printer.ToDeviceWidth(t); }
int QRPrinterLink::ToDeviceHeight(double t) const { return m_printer.ToDeviceHeight(t); }
QObject* QRPrinterLink::AttachedWindow() const { return m_printer.AttachedWindow(); }
void QRPrinterLink::SetAttachedWindow(QObject* window) { m_printer.SetAttachedWindow(window); }
void QRPrinterLink::SetShownInPreview(bool shown) { m_printer.SetShownInPreview(shown); }
QString QRPrinterLink::JobTitle() const { return QString::fromStdString(m_printer.JobTitle()); }
void QRPrinterLink::SetJobTitle(const QString& t) { m_printer.SetJobTitle(t.toStdString()); }
QString QRPrinterLink::FileName() const { return QString::fromStdString(m_printer.FileName()); }
void QRPrinterLink::SetFileName(const QString& p) { m_printer.SetFileName(p.toStdString()); }
void QRPrinterLink::LoadReportFile(const QString& p) { m_printer.LoadReportFile(p.toStdString()); }
void QRPrinterLink::SaveReportFile(const QString& p) { m_printer.SaveReportFile(p.toStdString()); }
void QRPrinterLink::RequestExport(exporter::TQRExportFilter& f) { m_printer.RequestExport(&f); }
void QRPrinterLink::SetStretchToPage(bool s) { m_printer.SetStretchToPage(s); }
void QRPrinterLink::PrintStoredPages() { m_printer.PrintStoredPages(); }
// The sender argument is ignored; the printer itself is passed as the sender.
bool QRPrinterLink::RequestPrintSetup(QObject*) { return m_printer.RequestPrintSetup(&m_printer); }

std::optional<bool> QRPrinterLink::RunPrintSetupDialog() {
    // The setup target lives on the stack only for this call, so the setup routine works on it
    // while it runs and must not keep it.
    QRPrinterSetupTarget target(m_printer);
    return print::RunPreviewPrinterSetup(&target);
}

int QRPrinterProgress::Progress() const { return m_printer.Progress(); }
void QRPrinterProgress::RequestCancel() { m_printer.RequestCancel(); }

bool QRPrinterSetupTarget::PrinterAvailable() const { return m_printer.PrinterAvailable(); }
// A report counts as finished only in the Complete state, not while it is still recording.
bool QRPrinterSetupTarget::HasFinishedReport() const {
    return m_printer.State() == reportprinter::TQRPrinterState::Complete;
}
int QRPrinterSetupTarget::PageTotal() const { return m_printer.PageTotal(); }
void QRPrinterSetupTarget::SelectPrinter(int index) { m_printer.SelectPrinter(index); }
void QRPrinterSetupTarget::SetCopies(int copies) { m_printer.SetCopies(copies); }

TQRStandardPreview* CreateStandardPreview(TQRPrinter& printer, bool showExport, bool showOpen, bool showSetup,
                                          bool showMail) {
    // The window gets no parent and owns its link through the unique_ptr, while the printer stays
    // the caller's.
    return new TQRStandardPreview(nullptr, std::make_unique<QRPrinterLink>(printer), showExport, showOpen,
                                  showSetup, showMail);
}

void InstallStandardPreview() {
    reportprinter::InstallStandardPreviewFactory(
        [](TQRPrinter& printer, bool showExport, bool showOpen, bool showSetup, bool showMail) {
            // The factory shows the new window at once and keeps no pointer to it.
            CreateStandardPreview(printer, showExport, showOpen, showSetup, showMail)->ShowPreview();
        });
}

} // namespace vistel::preview
