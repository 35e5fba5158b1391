#include "preview/preview_image.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include "emf_qt/emf_player.h"
#include "preview/page_renderer.h"
#include "preview/preview_printer.h"

namespace vistel::preview {
namespace {

// The kept rendering reaches this far beyond the visible part, so scrolling
// by a few wheel steps stays inside it.
constexpr int kMargin = 384;
// A rendering larger than this many pixels is not kept.
constexpr qint64 kMaxCachePixels = 24LL * 1024 * 1024;

PageRenderer& RendererSlot() {
    // The EMF player draws the pages; it never throws and skips damaged
    // records, so a damaged page shows what could be drawn.
    static PageRenderer renderer = [](QPainter& painter, const emf::Metafile& page, const QRectF& target) {
        emf_qt::PlayMetafile(painter, page, target);
    };
    return renderer;
}

} // namespace

const PageRenderer& CurrentPageRenderer() { return RendererSlot(); }
void SetPageRenderer(PageRenderer renderer) { RendererSlot() = std::move(renderer); }

TQRPreviewImage::TQRPreviewImage(QWidget* parent) : QWidget(parent) {
    resize(100, 50);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TQRPreviewImage::ShowPage(int n) {
    m_shownPage = n;
    m_page = emf::Metafile();
    m_hasPage = false;
    m_damaged = false;
    DropRendering();
    if (m_printer) {
        try {
            m_page = m_printer->PageImage(n);
            m_hasPage = !m_page.empty();
        } catch (const std::exception&) {
            // A page that cannot be read shows as blank paper; the other
            // pages and the status line stay usable.
            m_hasPage = true;
            m_damaged = true;
        }
    }
    repaint();
}

void TQRPreviewImage::DropRendering() {
    m_cache = QImage();
    m_cacheRect = QRect();
}

void TQRPreviewImage::resizeEvent(QResizeEvent*) { DropRendering(); }

void TQRPreviewImage::PaintPage(QPainter& p, QSize size, const emf::Metafile* page, bool paper) {
    const int w = size.width(), h = size.height();
    if (!paper) return;
    // Rectangles include their left and top edge and exclude the right and
    // bottom one: the paper is (1, 1)..(W - 3, H - 3).
    p.fillRect(QRect(1, 1, w - 4, h - 4), Qt::white);
    if (page && !page->empty()) {
        if (const auto& render = CurrentPageRenderer()) {
            p.save();
            try {
                render(p, *page, QRectF(0, 0, w, h));
            } catch (const std::exception&) {
                // What was drawn stays; a broken record ends the page.
            }
            p.restore();
        }
    }
    // Frame (0, 0)-(W - 3, H - 3), both corners included, then the shadow
    // (W - 2, 2, W, H) and (2, H - 2, W, H).
    p.fillRect(QRect(0, 0, w - 2, 1), Qt::black);
    p.fillRect(QRect(0, 0, 1, h - 2), Qt::black);
    p.fillRect(QRect(0, h - 3, w - 2, 1), Qt::black);
    p.fillRect(QRect(w - 3, 0, 1, h - 2), Qt::black);
    p.fillRect(QRect(w - 2, 2, 2, h - 2), Qt::black);
    p.fillRect(QRect(2, h - 2, w - 2, 2), Qt::black);
}

QRect TQRPreviewImage::VisibleRect() const {
    QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty()) visible = rect();
    return visible;
}

void TQRPreviewImage::Render(const QRect& area) {
    m_cacheRect = area;
    const qreal dpr = devicePixelRatioF();
    m_cache = QImage((area.size() * dpr), QImage::Format_ARGB32_Premultiplied);
    m_cache.setDevicePixelRatio(dpr);
    m_cache.fill(Qt::transparent);
    QPainter p(&m_cache);
    p.translate(-area.topLeft());
    p.setClipRect(area);
    PaintPage(p, size(), m_damaged ? nullptr : &m_page, m_hasPage);
    ++m_renderCount;
}

void TQRPreviewImage::paintEvent(QPaintEvent* event) {
    // An image without a page paints nothing: the control's background shows.
    if (!m_hasPage) return;
    const QRect wanted = event->rect();
    QPainter p(this);
    if (m_cache.isNull() || !m_cacheRect.contains(wanted)) {
        QRect area = VisibleRect().united(wanted).adjusted(-kMargin, -kMargin, kMargin, kMargin) & rect();
        if (qint64(area.width()) * area.height() > kMaxCachePixels) area = wanted;
        Render(area);
    }
    p.drawImage(m_cacheRect.topLeft(), m_cache);
}

} // namespace vistel::preview
