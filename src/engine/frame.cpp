/*
 * Holds a frame's colour, pen style, point width and four side switches; each setter stores its
 * value and repaints the owning widget when there is one. Draw strokes every enabled side as a
 * stack of one-pixel lines, as many as Thickness gives for that direction.
 */
#include "engine/frame.h"

#include <QWidget>

#include "engine/units.h"

namespace vistel::engine {

void TQRFrame::Changed() {
    if (m_owner) m_owner->update();
}

void TQRFrame::SetColor(emf::Color color) {
    m_color = color;
    Changed();
}

void TQRFrame::SetDraw(int index, bool on) {
    m_draw[index] = on;
    Changed();
}

void TQRFrame::SetStyle(TPenStyle style) {
    m_style = style;
    Changed();
}

void TQRFrame::SetWidth(int points) {
    m_width = points;
    Changed();
}

int TQRFrame::Thickness(double factor) const {
    // Points become native units by ×254/72 and then pixels by the factor: width 2 at factor 0.1
    // gives about 0.71, which rounds to 1.
    int n = RoundEven(static_cast<long double>(factor) * (1.0L / 72.0L) * 254.0L * m_width);
    // A positive width never vanishes and width -1 always draws one pixel; width 0 gives 0, so the
    // loops in Draw draw nothing.
    if ((n <= 0 && m_width > 0) || m_width == -1) n = 1;
    return n;
}

void TQRFrame::Draw(emf::Canvas& canvas, const emf::Rect& rect, double fx, double fy) const {
    const int n = Thickness(fx), m = Thickness(fy);
    const auto [left, top, right, bottom] = rect;
    canvas.setPen(emf::Pen{m_color, 1, static_cast<emf::PenStyle>(m_style)});
    canvas.setBrush(emf::Brush{m_color, emf::BrushStyle::Solid});
    const auto line = [&](int x1, int y1, int x2, int y2) {
        canvas.moveTo(x1, y1);
        canvas.lineTo(x2, y2);
    };
    // Lines grow inward from each edge: with m = 3 the top lines sit at top, top+1 and top+2.
    if (DrawTop())
        for (int i = 0; i < m; ++i) line(left, top + i, right, top + i);
    if (DrawBottom())
        for (int i = 0; i < m; ++i) line(left, bottom - i, right, bottom - i);
    if (DrawLeft())
        for (int i = 0; i < n; ++i) line(left + i, top, left + i, bottom);
    if (DrawRight())
        for (int i = 0; i < n; ++i) line(right - i, top, right - i, bottom);
    // Leaves the brush clear so later shapes on the canvas are not filled in the frame colour.
    canvas.setBrush(emf::Brush{m_color, emf::BrushStyle::Clear});
}

} // namespace vistel::engine
