/*
 * Implements the engine's Canvas on a QPainter. The canvas state (font, pen, brush, alignment,
 * background and clip) is kept in a State value and pushed into the painter through applyPen,
 * applyBrush, applyClip and refresh. save and restore stack whole State copies, and restore
 * refreshes the painter from the popped state. Text is placed character by character at the
 * measurer's advances, so the drawn width equals textWidth. Rectangles arrive with exclusive right
 * and bottom edges and are narrowed before Qt draws them.
 */
#include "reportprinter/painter_canvas.h"

#include "emf/text_encoding.h"
#include "emf_qt/qt_text_measurer.h"

#include <QImage>
#include <QPolygon>

#include <numeric>

namespace vistel::reportprinter {

namespace {

// Only the red, green and blue parts are used, so the resulting QColor is fully opaque.
QColor ToQColor(emf::Color c) { return QColor(emf::RedOf(c), emf::GreenOf(c), emf::BlueOf(c)); }

Qt::PenStyle ToQtPenStyle(emf::PenStyle s) {
    switch (s) {
    case emf::PenStyle::Dash: return Qt::DashLine;
    case emf::PenStyle::Dot: return Qt::DotLine;
    case emf::PenStyle::DashDot: return Qt::DashDotLine;
    case emf::PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case emf::PenStyle::Clear: return Qt::NoPen;
    case emf::PenStyle::Solid:
    case emf::PenStyle::InsideFrame: return Qt::SolidLine;
    }
    // Reached only for a value outside the listed enumerators; it falls back to a solid line.
    return Qt::SolidLine;
}

Qt::BrushStyle ToQtBrushStyle(emf::BrushStyle s) {
    switch (s) {
    case emf::BrushStyle::Solid: return Qt::SolidPattern;
    case emf::BrushStyle::Clear: return Qt::NoBrush;
    case emf::BrushStyle::Horizontal: return Qt::HorPattern;
    case emf::BrushStyle::Vertical: return Qt::VerPattern;
    case emf::BrushStyle::FDiagonal: return Qt::FDiagPattern;
    case emf::BrushStyle::BDiagonal: return Qt::BDiagPattern;
    case emf::BrushStyle::Cross: return Qt::CrossPattern;
    case emf::BrushStyle::DiagCross: return Qt::DiagCrossPattern;
    }
    return Qt::SolidPattern;
}

// Right and bottom are exclusive, as the drawing calls take them.
QRect ToQRect(const emf::Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

} // namespace

PainterCanvas::PainterCanvas(QPainter& painter, emf::TextMeasurer& measurer, std::int32_t pixelsPerInch)
    : m_painter(painter), m_measurer(measurer) {
    // The resolution set here is the one every later setFont keeps, whatever resolution the
    // incoming font carries.
    m_state.font.pixelsPerInch = pixelsPerInch;
    // Pushes the default state into the painter, so drawing before any setter uses a known pen and
    // brush and no clip.
    refresh();
}

void PainterCanvas::refresh() {
    m_painter.setFont(emf_qt::ToQFont(m_state.font));
    applyPen();
    applyBrush();
    applyClip();
}

void PainterCanvas::setFontPixelsPerInch(std::int32_t pixelsPerInch) {
    m_state.font.pixelsPerInch = pixelsPerInch;
    m_painter.setFont(emf_qt::ToQFont(m_state.font));
}

void PainterCanvas::setFont(const emf::Font& font) {
    // The canvas resolution survives the copy: a font made at 96 ppi still comes out at 600 when
    // the canvas was built with 600.
    const std::int32_t ppi = m_state.font.pixelsPerInch;
    m_state.font = font;
    m_state.font.pixelsPerInch = ppi;
    m_painter.setFont(emf_qt::ToQFont(m_state.font));
}

void PainterCanvas::setPen(const emf::Pen& pen) {
    m_state.pen = pen;
    applyPen();
}

void PainterCanvas::setBrush(const emf::Brush& brush) {
    m_state.brush = brush;
    // A solid brush also makes text backgrounds opaque in the brush colour, and any other style
    // makes them transparent, overriding an earlier setBackgroundMode.
    m_state.bkColor = brush.color;
    m_state.bkMode = brush.style == emf::BrushStyle::Solid ? emf::BackgroundMode::Opaque
                                                           : emf::BackgroundMode::Transparent;
    applyBrush();
}

void PainterCanvas::applyPen() {
    QPen pen(ToQColor(m_state.pen.color));
    pen.setStyle(ToQtPenStyle(m_state.pen.style));
    // Widths 0 and 1 become Qt's cosmetic pen of one device pixel; widths of 2 or more are kept as
    // device pixels.
    pen.setWidth(m_state.pen.width <= 1 ? 0 : m_state.pen.width); // 0: one device pixel
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(pen);
}

void PainterCanvas::applyBrush() {
    QBrush brush(ToQColor(m_state.brush.color), ToQtBrushStyle(m_state.brush.style));
    m_painter.setBrush(brush);
}

void PainterCanvas::applyClip() {
    if (m_state.clipped) m_painter.setClipRect(ToQRect(m_state.clip));
    else m_painter.setClipping(false);
}

void PainterCanvas::textOut(std::int32_t x, std::int32_t y, std::string_view text) {
    const std::u16string wide = emf::Utf8ToUtf16(text);
    // Text that is empty after conversion draws nothing, not even an opaque background.
    if (wide.empty()) return;
    const auto advances = m_measurer.advances(m_state.font, wide);
    const std::int64_t width = std::accumulate(advances.begin(), advances.end(), std::int64_t(0));
    const emf::FontMetrics metrics = m_measurer.metrics(m_state.font);
    std::int64_t left = x;
    // With advances summing to 120 and x at 500, right alignment starts at 380 and centre
    // alignment at 440; any other alignment starts at x.
    if (m_state.align == emf::TextAlign::Right) left = x - width;
    else if (m_state.align == emf::TextAlign::Center) left = x - width / 2;
    if (m_state.bkMode == emf::BackgroundMode::Opaque) {
        // The background box spans the measured width and the font height downward from y, because
        // y is the top and the baseline lies ascent below it.
        m_painter.fillRect(QRect(int(left), y, int(width), metrics.height()), ToQColor(m_state.bkColor));
    }
    m_painter.save();
    // Text is drawn in the font colour; the surrounding save and restore give the canvas pen back
    // afterwards.
    m_painter.setPen(ToQColor(m_state.font.color));
    // Each character at its measured advance, so the line is as wide as measured.
    double pen = double(left);
    const int baseline = y + metrics.ascent;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        // A high surrogate followed by another unit is drawn as one pair and moves the pen by both
        // units' advances. A high surrogate at the very end falls through and is drawn alone.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
            const QChar pair[2] = {QChar(c), QChar(wide[i + 1])};
            m_painter.drawText(QPointF(pen, baseline), QString(pair, 2));
            pen += advances[i] + (i + 1 < advances.size() ? advances[i + 1] : 0);
            ++i;
            continue;
        }
        // Spaces are not drawn but still move the pen; a missing advance counts as zero.
        if (c != u' ') m_painter.drawText(QPointF(pen, baseline), QString(QChar(c)));
        pen += i < advances.size() ? advances[i] : 0;
    }
    m_painter.restore();
}

std::int32_t PainterCanvas::textWidth(std::string_view text) {
    const auto advances = m_measurer.advances(m_state.font, emf::Utf8ToUtf16(text));
    return std::int32_t(std::accumulate(advances.begin(), advances.end(), std::int64_t(0)));
}

std::int32_t PainterCanvas::textHeight(std::string_view) { return m_measurer.metrics(m_state.font).height(); }

void PainterCanvas::rectangle(const emf::Rect& r) {
    // Outline inside the rectangle's right/bottom exclusive edges.
    m_painter.drawRect(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
}

void PainterCanvas::ellipse(const emf::Rect& r) {
    // Uses the same narrowing as rectangle, so an ellipse and an outline of the same rectangle
    // share one box.
    m_painter.drawEllipse(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
}

void PainterCanvas::moveTo(std::int32_t x, std::int32_t y) { m_position = {x, y}; }

// Starts from the point set by moveTo or the previous lineTo; that position is not part of State,
// so save and restore leave it unchanged.
void PainterCanvas::lineTo(std::int32_t x, std::int32_t y) {
    m_painter.drawLine(QPoint(m_position.x, m_position.y), QPoint(x, y));
    m_position = {x, y};
}

void PainterCanvas::polyline(std::span<const emf::Point> points) {
    QPolygon poly;
    for (const auto& p : points) poly << QPoint(p.x, p.y);
    m_painter.drawPolyline(poly);
}

void PainterCanvas::polygon(std::span<const emf::Point> points) {
    QPolygon poly;
    for (const auto& p : points) poly << QPoint(p.x, p.y);
    m_painter.drawPolygon(poly);
}

void PainterCanvas::fillRect(const emf::Rect& r) {
    // Unlike rectangle, the full span is filled with the painter's current brush, so a 10 to 20
    // span fills 10 pixels.
    m_painter.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), m_painter.brush());
}

void PainterCanvas::drawImage(const emf::Rect& dest, const emf::Image& image) {
    // Images whose pixel count differs from width times height are skipped. QImage then reads rows
    // of width*4 bytes straight from the pixel buffer without copying it, so the buffer only has
    // to live through this call.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != std::size_t(image.width) * std::size_t(image.height)) {
        return;
    }
    const QImage q(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                   image.width * 4, QImage::Format_ARGB32);
    m_painter.drawImage(QRect(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top), q);
}

void PainterCanvas::setClipRect(const emf::Rect& r) {
    m_state.clipped = true;
    m_state.clip = r;
    applyClip();
}

void PainterCanvas::clearClip() {
    m_state.clipped = false;
    applyClip();
}

void PainterCanvas::save() { m_saved.push_back(m_state); }

void PainterCanvas::restore() {
    // A restore without a matching save is ignored.
    if (m_saved.empty()) return;
    m_state = m_saved.back();
    m_saved.pop_back();
    // Re-applies font, pen, brush and clip so the painter agrees with the state just popped.
    refresh();
}

} // namespace vistel::reportprinter
