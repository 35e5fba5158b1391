#pragma once
// The preview's link to the report printer TQRPrinter: the PreviewPrinter
// face the control and the window use, the progress source of the progress
// window, and the target of the preview printer-setup routine. Also
// InstallStandardPreview, which makes TQRPrinter::RequestPreview open the
// standard preview window.

#include "preview/preview_printer.h"
#include "print_dialogs/preview_printer_setup.h"
#include "print_dialogs/progress_form.h"

namespace vistel::reportprinter {
class TQRPrinter;
}

namespace vistel::preview {

class TQRStandardPreview;

class QRPrinterLink final : public PreviewPrinter {
public:
    explicit QRPrinterLink(reportprinter::TQRPrinter& printer) : m_printer(printer) {}
    reportprinter::TQRPrinter& Target() const { return m_printer; }

    int PageTotal() const override;
    int PagesAvailable() const override;
    emf::Metafile PageImage(int n) override;
    PrinterState State() const override;
    int PageWidthTenths() const override;
    int PageLengthTenths() const override;
    int ToDeviceWidth(double tenths) const override;
    int ToDeviceHeight(double tenths) const override;
    QObject* AttachedWindow() const override;
    void SetAttachedWindow(QObject* window) override;
    void SetShownInPreview(bool shown) override;
    QString JobTitle() const override;
    void SetJobTitle(const QString& title) override;
    QString FileName() const override;
    void SetFileName(const QString& path) override;
    void LoadReportFile(const QString& path) override;
    void SaveReportFile(const QString& path) override;
    void RequestExport(exporter::TQRExportFilter& filter) override;
    void SetStretchToPage(bool stretch) override;
    void PrintStoredPages() override;
    bool RequestPrintSetup(QObject* sender) override;
    std::optional<bool> RunPrintSetupDialog() override;

private:
    reportprinter::TQRPrinter& m_printer;
};

class QRPrinterProgress final : public print::ProgressSource {
public:
    explicit QRPrinterProgress(reportprinter::TQRPrinter& printer) : m_printer(printer) {}
    int Progress() const override;
    void RequestCancel() override;

private:
    reportprinter::TQRPrinter& m_printer;
};

class QRPrinterSetupTarget final : public print::PreviewSetupTarget {
public:
    explicit QRPrinterSetupTarget(reportprinter::TQRPrinter& printer) : m_printer(printer) {}
    bool PrinterAvailable() const override;
    bool HasFinishedReport() const override;
    int PageTotal() const override;
    void SelectPrinter(int index) override;
    void SetCopies(int copies) override;

private:
    reportprinter::TQRPrinter& m_printer;
};

// A standard preview window bound to `printer` (not owned; it must outlive
// the window). The caller shows it with ShowPreview.
TQRStandardPreview* CreateStandardPreview(reportprinter::TQRPrinter& printer, bool showExport, bool showOpen,
                                          bool showSetup, bool showMail);

// Makes TQRPrinter::RequestPreview open a standard preview window.
void InstallStandardPreview();

} // namespace vistel::preview
