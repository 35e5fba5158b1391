#pragma once
// A PreviewPrinter that shows a report file by itself, straight from its
// page list: the page size comes from the frame of page 1, the scale is the
// screen's. It serves the preview where no report printer is at hand (tools,
// benchmarks, tests on real files); printing and setup are not offered.

#include <memory>

#include "preview/preview_printer.h"

namespace vistel::store {
class TQRPageList;
}

namespace vistel::preview {

class ReportFilePrinter : public PreviewPrinter {
public:
    explicit ReportFilePrinter(double screenDpi = 96);
    ~ReportFilePrinter() override;

    int PageTotal() const override { return m_total; }
    int PagesAvailable() const override { return m_total; }
    emf::Metafile PageImage(int n) override;
    PrinterState State() const override { return m_state; }
    int PageWidthTenths() const override { return m_widthTenths; }
    int PageLengthTenths() const override { return m_lengthTenths; }
    int ToDeviceWidth(double tenths) const override;
    int ToDeviceHeight(double tenths) const override;
    QObject* AttachedWindow() const override { return m_window; }
    void SetAttachedWindow(QObject* window) override { m_window = window; }
    void SetShownInPreview(bool shown) override { m_shown = shown; }
    bool ShownInPreview() const { return m_shown; }
    QString JobTitle() const override { return m_title; }
    void SetJobTitle(const QString& title) override { m_title = title; }
    QString FileName() const override { return m_fileName; }
    void SetFileName(const QString& path) override { m_fileName = path; }
    // Raises the store's error (naming the file) when the file is unreadable.
    void LoadReportFile(const QString& path) override;
    void SaveReportFile(const QString& path) override;
    void RequestExport(exporter::TQRExportFilter&) override {}
    void SetStretchToPage(bool) override {}
    void PrintStoredPages() override {}
    bool RequestPrintSetup(QObject*) override { return false; }
    std::optional<bool> RunPrintSetupDialog() override { return std::nullopt; }

private:
    std::unique_ptr<store::TQRPageList> m_pages;
    int m_total = 0;
    PrinterState m_state = PrinterState::Idle;
    double m_scale;
    int m_widthTenths = 2100, m_lengthTenths = 2970; // A4 until a page says otherwise
    QObject* m_window = nullptr;
    bool m_shown = false;
    QString m_title, m_fileName;
};

} // namespace vistel::preview
