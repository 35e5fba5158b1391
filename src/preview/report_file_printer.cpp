/*
 * Serves a stored report file as a preview printer. LoadReportFile replaces the page list, counts
 * the stored pages and reads the paper size from the frame in page 1's header. Pages are handed
 * out only once loading has finished. The screen DPI fixed at construction converts tenths of a
 * millimetre to pixels.
 */
#include "preview/report_file_printer.h"

#include <cmath>

#include "emf/emf_header.h"
#include "store/page_list.h"

namespace vistel::preview {

ReportFilePrinter::ReportFilePrinter(double screenDpi)
    : m_pages(std::make_unique<store::TQRPageList>()), m_scale(screenDpi / 254.0) {}

ReportFilePrinter::~ReportFilePrinter() = default;

int ReportFilePrinter::ToDeviceWidth(double tenths) const {
    return static_cast<int>(std::nearbyint(tenths * m_scale));
}

int ReportFilePrinter::ToDeviceHeight(double tenths) const {
    return static_cast<int>(std::nearbyint(tenths * m_scale));
}

emf::Metafile ReportFilePrinter::PageImage(int n) {
    // Before a completed load, or for a page outside 1..total, the result is an empty metafile.
    if (m_state != PrinterState::Complete || n < 1 || n > m_total) return {};
    return m_pages->FetchPage(n);
}

void ReportFilePrinter::LoadReportFile(const QString& path) {
    m_pages = std::make_unique<store::TQRPageList>();
    m_total = 0;
    // Idle stays in force until the open succeeds, so a throwing open leaves zero pages and an
    // Idle printer.
    m_state = PrinterState::Idle;
    m_pages->OpenReportFile(path.toStdString());
    m_total = m_pages->PagesStored();
    m_state = PrinterState::Complete;
    if (m_total <= 0) return;
    // The paper is the frame of page 1 (0.01 mm, inclusive), in 0.1 mm.
    try {
        const auto page = m_pages->FetchPage(1);
        const auto header = emf::ParseHeader(page.bytes());
        if (header.ok()) {
            const auto& f = header.header.frame;
            // The frame is inclusive in 0.01 mm, hence the +1. Right 20999 and left 0 give
            // 21000/10 = 2100 tenths.
            const double w = (double(f.right) - f.left + 1) / 10.0, h = (double(f.bottom) - f.top + 1) / 10.0;
            // Sizes outside 1 mm..10 m are rejected, and the current paper size is kept.
            if (w >= 10 && h >= 10 && w <= 100000 && h <= 100000) {
                m_widthTenths = static_cast<int>(std::nearbyint(w));
                m_lengthTenths = static_cast<int>(std::nearbyint(h));
            }
        }
    } catch (const std::exception&) {
        // A damaged page 1 keeps the default paper; it shows as blank.
    }
}

void ReportFilePrinter::SaveReportFile(const QString& path) {
    if (m_state == PrinterState::Complete) m_pages->SaveCopy(path.toStdString());
}

} // namespace vistel::preview
