/*
 * Supplies the preview tests with a scriptable PreviewPrinter whose pages are small, distinct byte
 * strings. The fields are public so a test can set page availability, a page that throws, the
 * state and setup answers, and then inspect what happened. Every page fetch is counted and
 * recorded. Attach, show, load, save, export, stretch, print and setup calls append a line to the
 * log, so tests check call order through it.
 */
#pragma once
// A report printer for the preview tests: pages are small byte strings, the
// page is A4, the scale is a 96 dpi screen, and every command is logged.

#include <QStringList>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "export/export_filter.h"
#include "preview/preview_printer.h"

namespace vistel::preview::test {

class FakePrinter : public PreviewPrinter {
public:
    // The default of three pages gives page-change tests room on both sides of a middle page.
    explicit FakePrinter(int pages = 3) { SetPages(pages); }

    void SetPages(int n) {
        pages.clear();
        // Page i holds eight bytes of value i, so no two pages compare equal.
        for (int i = 1; i <= n; ++i) pages.push_back(emf::Metafile(std::vector<std::uint8_t>(8, std::uint8_t(i))));
        available = n;
    }

    int PageTotal() const override { return static_cast<int>(pages.size()); }
    int PagesAvailable() const override { return available; }
    // Every call is counted and recorded before any check, including calls that throw or return
    // nothing.
    emf::Metafile PageImage(int n) override {
        ++fetches;
        fetched.push_back(n);
        // The damage check comes before the range check, so a damaged page throws even when it is
        // not yet available.
        if (n == damagedPage) throw std::runtime_error("page damaged");
        // Pages past the available count yield an empty metafile, which the preview treats as not
        // yet recorded.
        if (n < 1 || n > available || n > PageTotal()) return {};
        return pages[static_cast<std::size_t>(n - 1)];
    }
    PrinterState State() const override { return state; }
    int PageWidthTenths() const override { return widthTenths; }
    int PageLengthTenths() const override { return lengthTenths; }
    // Tenths of a millimetre times 96/254 give 96 dpi pixels: A4's 2100 becomes 793.7, rounded to
    // 794, and 2970 becomes 1122.5, rounded to 1123.
    int ToDeviceWidth(double t) const override { return static_cast<int>(std::nearbyint(t * scale)); }
    int ToDeviceHeight(double t) const override { return static_cast<int>(std::nearbyint(t * scale)); }
    QObject* AttachedWindow() const override { return attached; }
    void SetAttachedWindow(QObject* w) override { attached = w; }
    void SetShownInPreview(bool s) override {
        log << QStringLiteral("shown %1").arg(s);
        shown = s;
    }
    QString JobTitle() const override { return title; }
    void SetJobTitle(const QString& t) override { title = t; }
    QString FileName() const override { return fileName; }
    void SetFileName(const QString& f) override { fileName = f; }
    void LoadReportFile(const QString& path) override {
        log << "load " + path;
        // A failed load leaves the printer with no pages before throwing, so a preview cannot keep
        // showing the old report.
        if (loadFails) {
            SetPages(0);
            throw std::runtime_error("Cannot read report file " + path.toStdString());
        }
        // A successful load replaces the pages with loadPages pages, all available, and marks the
        // printer complete.
        SetPages(loadPages);
        state = PrinterState::Complete;
    }
    void SaveReportFile(const QString& path) override { log << "save " + path; }
    void RequestExport(exporter::TQRExportFilter& f) override {
        log << QString::fromStdString("export " + f.FilterName() + " " + f.FileName());
    }
    void SetStretchToPage(bool s) override { log << QStringLiteral("stretch %1").arg(s); }
    void PrintStoredPages() override { log << "print"; }
    bool RequestPrintSetup(QObject*) override {
        log << "setup request";
        return setupHook;
    }
    std::optional<bool> RunPrintSetupDialog() override {
        log << "setup dialog";
        return setupAccepted;
    }

    std::vector<emf::Metafile> pages;
    int available = 0;
    int fetches = 0;
    std::vector<int> fetched;
    int damagedPage = 0;
    PrinterState state = PrinterState::Complete;
    int widthTenths = 2100, lengthTenths = 2970;
    double scale = 96.0 / 254.0;
    QObject* attached = nullptr;
    bool shown = false;
    QString title = QStringLiteral("Bericht");
    QString fileName;
    bool loadFails = false;
    int loadPages = 5;
    bool setupHook = false;
    // Starts true, so the dialog reports acceptance unless a test sets otherwise.
    bool setupAccepted = true;
    QStringList log;
};

} // namespace vistel::preview::test
