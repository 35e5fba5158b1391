// Opening reports from the start window: the report named on the command line
// (a stay-on-top preview over the start window) and the empty preview of
// "Reportansicht starten", in which the user opens a file with Open.
#include <QApplication>
#include <QFileInfo>

#include "app/start_window.h"
#include "engine/report.h"
#include "mail/mail_click.h"
#include "preview/qr_printer_link.h"
#include "preview/standard_preview.h"
#include "reportprinter/qr_printer.h"

namespace vistel::app {

engine::TBRReport* TVistel::NewReport() {
    m_reports.push_back(std::make_unique<engine::TBRReport>());
    return m_reports.back().get();
}

void TVistel::OpenCommandLineReport() {
    if (m_arguments.isEmpty()) return;
    m_paramFile = m_arguments.front();
    // A name that is no existing file (relative names against the current folder) is ignored quietly.
    if (!QFileInfo(m_paramFile).isFile()) return;
    m_report = NewReport();
    m_report->ReportTitle = m_paramFile;
    m_report->Options += engine::TQRReportOption::Compression;
    m_report->OnPreview = [this](reportprinter::TQRPrinter* printer) { ShowPreviewWindow(printer); };
    m_report->BuildPages();
    m_report->PreviewReport();
    // The preview shows the blank page of the run until the posted page notice
    // arrives; by then the printer holds the file's pages.
    reportprinter::TQRPrinter* printer = m_report->ReportPrinter();
    if (!printer) return;
    printer->SetFileName(m_paramFile.toStdString());
    printer->LoadReportFile(m_paramFile.toStdString());
}

void TVistel::ShowPreviewWindow(reportprinter::TQRPrinter* printer) {
    if (!printer) return;
    mail::ResetMailRecipient();
    preview::TQRStandardPreview* form = preview::CreateStandardPreview(*printer, false, true, true, true);
    form->setWindowTitle(QString::fromStdString(printer->JobTitle()));
    m_previewForm = form;
    form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    form->ShowPreview();
}

void TVistel::Button1Click() {
    engine::TBRReport* report = NewReport();
    m_report = report;
    report->Options += engine::TQRReportOption::Compression;
    report->BuildPages();
    report->Page().SetZoomValue(100);  // the page's own zoom, without a new layout
    report->PreviewReportModal(false, true, true, true);
}

preview::TQRStandardPreview* TVistel::PreviewForm() const {
    return qobject_cast<preview::TQRStandardPreview*>(m_previewForm.data());
}

void TVistel::CloseReports() {
    // Preview windows use the reports' printers up to their destruction: they go first.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (qobject_cast<preview::TQRStandardPreview*>(w)) w->close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<preview::TQRStandardPreview*>(w)) delete w;
    m_reports.clear();
    m_report = nullptr;
}

} // namespace vistel::app
