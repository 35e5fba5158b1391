/*
 * Implements the scrollable preview control. It sizes and centres the page image from the
 * printer's page size and a zoom percentage, and it derives the two automatic zooms from the
 * viewport size. Every layout path ends in LayoutPage, which resizes the image, resets scrolling
 * and tells the image the zoom. Attaching a printer links it to this window in both directions and
 * shows page 1. Messages the printer posts to the window come back through event() and are
 * forwarded to the two callbacks.
 */
#include "preview/preview_control.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "platform/posted_message.h"
#include "preview/preview_printer.h"

namespace vistel::preview {
namespace {

// Rounding to nearest with ties to even (the default floating-point mode).
int RoundEven(double v) {
    // std::nearbyint follows the current rounding mode: 2.5 gives 2 and 3.5 gives 4. Results
    // beyond ±1e9 are clamped to avoid an overflowing int cast. NaN also fails the range test and
    // becomes -1000000000.
    const double r = std::nearbyint(v);
    if (!(r > -1e9 && r < 1e9)) return r > 0 ? 1000000000 : -1000000000;
    return static_cast<int>(r);
}

// Widgets cannot be larger than this.
constexpr int kMaxSide = QWIDGETSIZE_MAX;

} // namespace

TQRPreview::TQRPreview(QWidget* parent) : QScrollArea(parent) {
    resize(250, 250);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_surface = new QWidget;
    m_surface->setAutoFillBackground(false);
    m_image = new TQRPreviewImage(m_surface);
    m_image->move(0, 0);
    setWidget(m_surface);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
}

TQRPreview::~TQRPreview() {
    try {
        Detach();
    } catch (...) {
        // A release handler that fails cannot stop the control going away.
    }
}

void TQRPreview::Detach() {
    // The printer's link is cleared only when it points at this control, so detaching never
    // unhooks a printer that another window has taken over. The local pointers are cleared either
    // way.
    if (m_printer && m_printer->AttachedWindow() == this) {
        PreviewPrinter* old = m_printer;
        m_printer = nullptr;
        m_image->SetPrinter(nullptr);
        old->SetAttachedWindow(nullptr);
        old->SetShownInPreview(false);
    }
    m_printer = nullptr;
    m_image->SetPrinter(nullptr);
}

void TQRPreview::AttachPrinter(PreviewPrinter* printer) {
    Detach();
    if (printer) {
        m_printer = printer;
        m_image->SetPrinter(printer);
        printer->SetAttachedWindow(this);
        printer->SetShownInPreview(true);
    }
    // Page 1 is shown again; when GoToPage already fetched it, once is enough.
    if (!GoToPage(1)) m_image->ShowPage(1);
    update();
}

void TQRPreview::ResetScrollBars() {
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

bool TQRPreview::GoToPage(int n) {
    // When the same page is already fetched, nothing is reloaded. A current page whose fetch gave
    // no page is tried again.
    if (n == m_pageNumber && m_image->HasPage()) return false;
    if (n <= 0 || !m_printer || n > m_printer->PageTotal()) return false;
    // The scroll bars go back first, so the new page is rendered once, for
    // the place where it will be seen.
    ResetScrollBars();
    m_image->ShowPage(n);
    m_pageNumber = n;
    return true;
}

void TQRPreview::ShowPageAgain(int n) { m_image->ShowPage(n); }

void TQRPreview::LayoutPage() {
    int w = 0, h = 0;
    if (m_printer) {
        // The page size in tenths of a millimetre is scaled by zoom/100, and 4 pixels are added
        // for the frame and the shadow. Without a printer, 215.9 by 279.4 is used, so zoom 100
        // gives 216+4 by 279+4, that is 220×283.
        w = m_printer->ToDeviceWidth(m_printer->PageWidthTenths() * 0.01 * m_zoom) + 4;
        h = m_printer->ToDeviceHeight(m_printer->PageLengthTenths() * 0.01 * m_zoom) + 4;
    } else {
        w = RoundEven(215.9 * 0.01 * m_zoom) + 4;
        h = RoundEven(279.4 * 0.01 * m_zoom) + 4;
    }
    // Half the widget maximum keeps left + w within the limit: left is nonzero only when w is
    // narrower than the control. For example, width 500 and w 220 give left 140, so the surface is
    // 360 wide.
    w = std::clamp(w, 4, kMaxSide / 2);
    h = std::clamp(h, 4, kMaxSide / 2);
    const int left = w < width() ? (width() - w) / 2 : 0;
    const int top = h < height() ? (height() - h) / 2 : 0;
    m_image->setGeometry(left, top, w, h);
    m_surface->resize(left + w, top + h);
    ResetScrollBars();
    m_image->SetLayoutZoom(m_zoom);
}

void TQRPreview::ChangeZoom(int z) {
    // Values outside 2..2000 are ignored, and the zoom and the mode then stay as they were. This
    // covers the 0 that the fit zooms produce for a page without size.
    if (z < 2 || z > 2000) return;
    m_zoomMode = ZoomMode::FixedZoom;
    m_zoom = z;
    LayoutPage();
}

void TQRPreview::FitPageZoom() {
    int zw = 0, zh = 0;
    if (m_printer) {
        const int pw = m_printer->ToDeviceWidth(m_printer->PageWidthTenths());
        const int ph = m_printer->ToDeviceHeight(m_printer->PageLengthTenths());
        // A page without size has no zoom that fits; the zoom then stays.
        zw = pw > 0 ? RoundEven(double(width()) / pw * 95) : 0;
        zh = ph > 0 ? RoundEven(double(height()) / ph * 95) : 0;
    } else {
        zw = RoundEven(width() / 215.9 * 95);
        zh = RoundEven(height() / 279.4 * 95);
    }
    ChangeZoom(std::min(zw, zh));
    // The mode is set after ChangeZoom, because ChangeZoom switches it to FixedZoom.
    m_zoomMode = ZoomMode::FitPage;
}

void TQRPreview::FitWidthZoom() {
    int z = 0;
    if (m_printer) {
        const int pw = m_printer->ToDeviceWidth(m_printer->PageWidthTenths());
        z = pw > 0 ? RoundEven(double(width()) / pw * 90) : 0;
    } else {
        z = RoundEven(width() / 215.9 * 95);
    }
    ChangeZoom(z);
    LayoutPage();
    m_zoomMode = ZoomMode::FitWidth;
}

void TQRPreview::ApplyZoomMode() {
    if (m_zoomMode == ZoomMode::FitPage) FitPageZoom();
    else if (m_zoomMode == ZoomMode::FitWidth) FitWidthZoom();
    LayoutPage();
}

void TQRPreview::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Resizing re-applies FitPage or FitWidth, so the automatic zooms track the viewport size.
    // FixedZoom only re-centres the page.
    ApplyZoomMode();
}

bool TQRPreview::event(QEvent* e) {
    if (const auto* msg = platform::AsPostedMessage(e)) {
        // Only the low 16 bits of wParam count, read as unsigned, so the page or progress value
        // lies in 0..65535.
        const int param = static_cast<int>(static_cast<std::uint16_t>(msg->wParam() & 0xFFFF));
        if (msg->message() == platform::WM_USER + 1) {
            // The current page arrived after it was first shown as missing: the page width is
            // fitted and the page is fetched again.
            if (param == m_pageNumber && m_printer && !m_image->HasPage() &&
                m_image->ShownPage() <= m_printer->PagesAvailable()) {
                FitWidthZoom();
                m_image->ShowPage(m_image->ShownPage());
            }
            if (OnPageAvailable) OnPageAvailable(this, param);
            return true;
        }
        if (msg->message() == platform::WM_USER) {
            if (OnProgressUpdate) OnProgressUpdate(this, param);
            return true;
        }
        // Posted messages other than these two are reported unhandled and never reach
        // QScrollArea::event.
        return false;
    }
    return QScrollArea::event(e);
}

} // namespace vistel::preview
