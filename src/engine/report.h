#pragma once
// TQRReport: the report component. A container of bands laid out on a page
// that generates the report's pages into a report printer (TQRPrinter) and
// offers preview, print, printer setup and export. TBRReport is the
// product's subclass, the only one the viewer creates.
//
// The viewer's reports have no bands, so generation is the band-less run: one
// blank page of the page size. The band list and the controller are shaped so
// that bands, groups and controls join later without changing the run.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emf/canvas.h"
#include "engine/frame.h"
#include "engine/page_setup.h"
#include "print/qr_printer_settings.h"

namespace vistel::exporter {
class TQRExportFilter;
}
namespace vistel::reportprinter {
class TQRPrinter;
}

namespace vistel::engine {

class TQRReport;

enum class TQRReportOption : std::uint8_t { FirstPageHeader = 1, LastPageFooter = 2, onlyLastPageFooter = 4, Compression = 8 };

// A set of report options held in one byte.
class TQRReportOptions {
public:
    constexpr TQRReportOptions() = default;
    constexpr explicit TQRReportOptions(std::uint8_t bits) : m_bits(bits) {}
    bool Has(TQRReportOption o) const { return m_bits & static_cast<std::uint8_t>(o); }
    TQRReportOptions& operator+=(TQRReportOption o) {
        m_bits |= static_cast<std::uint8_t>(o);
        return *this;
    }
    TQRReportOptions& operator-=(TQRReportOption o) {
        m_bits &= static_cast<std::uint8_t>(~static_cast<std::uint8_t>(o));
        return *this;
    }
    std::uint8_t Byte() const { return m_bits; }
    bool operator==(const TQRReportOptions&) const = default;

private:
    std::uint8_t m_bits = 3;  // FirstPageHeader, LastPageFooter
};

// The kinds of band a report prints; bands arrive with the band issue.
enum class TQRBandType : std::uint8_t {
    rbTitle, rbPageHeader, rbDetail, rbPageFooter, rbSummary, rbGroupHeader, rbGroupFooter, rbSubDetail,
    rbColumnHeader, rbOverlay, rbChild
};

// The interface a band offers the generation loop.
class TQRBandLink {
public:
    virtual ~TQRBandLink() = default;
    virtual TQRBandType BandType() const = 0;
    virtual bool Enabled() const = 0;
    virtual long double NativeHeight() const = 0;
    virtual void SetParentReport(TQRReport* report) = 0;
};

// A panel of the report engine: it owns a frame and has a zoom.
class TQRBasePanel : public QWidget {
    Q_OBJECT
public:
    explicit TQRBasePanel(QWidget* parent = nullptr);
    TQRFrame& Frame() { return m_frame; }
    int PanelZoom() const { return m_zoom; }

protected:
    TQRFrame m_frame;
    int m_zoom = 100;
};

// Supplies the records of a run. Without a data set and without a record
// supply it prints nothing; data sets and sub-details join with the bands.
class TQRController {
public:
    explicit TQRController(TQRReport* report) : m_report(report) {}
    TQRReport* Report() const { return m_report; }
    TQRReport* Source() const { return m_report; }
    QObject* DataSet = nullptr;
    bool PrintIfEmpty = false;
    std::function<void(QObject* sender, bool& moreData)> OnNeedData;
    TQRBandLink* Detail = nullptr;
    TQRBandLink* Title = nullptr;
    TQRBandLink* Summary = nullptr;
    void Prepare();
    // The data loop; returns the number of records printed.
    int Execute();

private:
    TQRReport* m_report;
};

// Stands in for the report printer's progress source in the progress window.
class ReportPrinterProgress;

class TQRReport : public TQRBasePanel {
    Q_OBJECT
public:
    // `owner` frees the report (the application in the viewer).
    explicit TQRReport(QObject* owner = nullptr);
    ~TQRReport() override;

    // Events.
    std::function<void(QObject* sender)> AfterPrint;
    std::function<void(QObject* sender)> AfterPreview;
    std::function<void(TQRReport* sender, bool& printReport)> BeforePrint;
    std::function<void(TQRReport* sender)> OnEndPage;
    std::function<void(TQRReport* sender)> OnStartPage;
    std::function<void(reportprinter::TQRPrinter* sender)> OnPreview;
    std::function<void(QObject* sender)> OnReportCreated;
    std::function<void(QObject* sender)> OnProcessEnd;  // stored only
    void SetOnNeedData(std::function<void(QObject*, bool&)> handler) { m_controller.OnNeedData = std::move(handler); }

    // Published properties.
    QStringList Description;
    emf::Font Font;  // "Arial" 10
    TQRReportOptions Options;
    TQRPage& Page() { return m_page; }
    const TQRPage& Page() const { return m_page; }
    print::TQRPrinterSettings PrinterSettings;
    QString ReportTitle;
    bool ShowProgress = true;
    bool SnapToGrid = true;
    bool PrintIfEmpty() const { return m_controller.PrintIfEmpty; }
    void SetPrintIfEmpty(bool on) { m_controller.PrintIfEmpty = on; }
    TQRUnit Units() const { return m_page.Units(); }
    void SetUnits(TQRUnit unit);
    int Zoom() const { return m_zoom; }
    void SetZoom(int zoom);
    int Tag = 0;  // 0 after an accepted ChoosePrinter, 1 after a cancelled one

    // Operations.
    bool AcquireReportPrinter();
    void BuildPages();
    void PreviewReport();
    void PreviewReportModal(bool showSave, bool showOpen, bool showSetup, bool showMail);
    void PrintReport();
    void ChoosePrinter();
    void ExportWithFilter(exporter::TQRExportFilter* filter);
    void Generate(bool chained);
    void TransferPrinterSettings();
    void StartNewPage();
    void FinishPage();
    // Text measures in screen pixels (0 when measuring fails).
    int TextHeight(const emf::Font& font) const;
    int TextWidth(const emf::Font& font, const std::string& text) const;

    // State.
    reportprinter::TQRPrinter* ReportPrinter() const { return m_reportPrinter; }
    bool CanRun() const { return m_canRun; }
    int PageNumber() const { return m_pageNumber; }
    std::int32_t CursorY() const { return m_cursorY; }
    long double PageFooterSpace() const { return m_pageFooterSpace; }
    bool Exporting() const { return m_exporting; }
    bool RenderToPages() const { return m_renderToPages; }
    std::vector<TQRBandLink*>& BandList() { return m_bandList; }
    TQRController& Controller() { return m_controller; }
    // Report printers this report still keeps (the current one and those a preview shows).
    std::size_t KeptPrinters() const { return m_printers.size(); }
    int FontSize() const { return Font.size; }
    void LayoutBands();

private:
    reportprinter::TQRPrinter* NewPrinter();
    void FreePrinter(reportprinter::TQRPrinter* printer);
    void FreeUnusedPrinters();
    void InstallPreviewHooks(bool withPrintAndSetup);
    void SetupAndPreview(bool showSave, bool showOpen, bool showSetup, bool showMail);

    TQRPage m_page;
    TQRController m_controller;
    std::vector<TQRBandLink*> m_bandList;
    std::vector<std::unique_ptr<reportprinter::TQRPrinter>> m_printers;
    reportprinter::TQRPrinter* m_reportPrinter = nullptr;
    exporter::TQRExportFilter* m_exportFilter = nullptr;
    bool m_canRun = true;
    bool m_exporting = false;
    bool m_renderToPages = true;
    bool m_finishing = false;
    bool m_forcedPageSeen = false;
    bool m_forcedColumnSeen = false;
    int m_pageNumber = 0;
    std::int32_t m_cursorY = 0;
    std::int32_t m_columnLeft = 0;
    std::int32_t m_columnTop = 0;
    int m_columnNumber = 1;
    long double m_pageFooterSpace = 0;
    std::vector<QObject*> m_dataSetList;
    bool m_purgeQueued = false;
};

class TBRReport : public TQRReport {
    Q_OBJECT
public:
    explicit TBRReport(QObject* owner = nullptr) : TQRReport(owner) {}

    const QString& DBName() const { return m_dbName; }
    void SetDBName(const QString& name) {
        if (name != m_dbName) m_dbName = name;
    }
    const QString& Comment() const { return m_comment; }
    void SetComment(const QString& comment) {
        if (comment != m_comment) m_comment = comment;
    }
    QObject* VAccess() const { return m_vAccess; }
    void SetVAccess(QObject* access) {
        if (access != m_vAccess) m_vAccess = access;
    }
    std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_dbName, m_comment;
    QPointer<QObject> m_vAccess;
};

} // namespace vistel::engine
