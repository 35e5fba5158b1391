#pragma once
// What the preview needs of the report printer it shows: page count, pages,
// page geometry, the window link, and the commands of the preview window.
// The report printer is reached through this narrow face so that the
// control and the window can be driven in tests by a printer of their own.

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "emf/metafile.h"

namespace vistel::exporter {
class TQRExportFilter;
}

namespace vistel::preview {

enum class PrinterState { Idle = 0, Recording = 1, Complete = 2 };

class PreviewPrinter {
public:
    virtual ~PreviewPrinter() = default;

    // Pages.
    virtual int PageTotal() const = 0;
    virtual int PagesAvailable() const = 0;
    // The page's metafile; empty when the page is not (yet) available.
    virtual emf::Metafile PageImage(int n) = 0;
    virtual PrinterState State() const = 0;

    // Geometry, in tenths of a millimetre and device pixels.
    virtual int PageWidthTenths() const = 0;
    virtual int PageLengthTenths() const = 0;
    virtual int ToDeviceWidth(double tenths) const = 0;
    virtual int ToDeviceHeight(double tenths) const = 0;

    // The window that receives the posted page and progress messages.
    virtual QObject* AttachedWindow() const = 0;
    virtual void SetAttachedWindow(QObject* window) = 0;
    virtual void SetShownInPreview(bool shown) = 0;

    // Commands of the preview window.
    virtual QString JobTitle() const = 0;
    virtual void SetJobTitle(const QString& title) = 0;
    virtual QString FileName() const = 0;
    virtual void SetFileName(const QString& path) = 0;
    virtual void LoadReportFile(const QString& path) = 0;
    virtual void SaveReportFile(const QString& path) = 0;
    virtual void RequestExport(exporter::TQRExportFilter& filter) = 0;
    virtual void SetStretchToPage(bool stretch) = 0;
    virtual void PrintStoredPages() = 0;
    // True when the printer's own setup handler ran.
    virtual bool RequestPrintSetup(QObject* sender) = 0;
    // The preview printer-setup routine (print dialog, then switching the
    // printer and copies): true accepted, false cancelled, nothing when no
    // dialog could run (no printers).
    virtual std::optional<bool> RunPrintSetupDialog() = 0;
};

} // namespace vistel::preview
