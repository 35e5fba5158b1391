// Geometry values read from record bodies, and region data as one area.
#include "player.h"

#include <QRegion>

namespace vistel::emf_qt {

// Accepts a path that is an axis-aligned rectangle: 4 or 5 elements (open or closed), every point
// on an edge of the bounding box by exact comparison, and every element after the first a line-to.
// The box is written to rect only when rect is non-null.
bool IsRectPath(const QPainterPath& path, QRectF* rect) {
    const int n = path.elementCount();
    if (n != 5 && n != 4) return false;
    const QRectF box = path.boundingRect();
    for (int i = 0; i < n; ++i) {
        const auto e = path.elementAt(i);
        if ((e.x != box.left() && e.x != box.right()) || (e.y != box.top() && e.y != box.bottom())) return false;
        if (i > 0 && !e.isLineTo()) return false;
    }
    if (rect) *rect = box;
    return true;
}

// A single rectangle is added as is. Larger counts are united in a QRegion, which rounds each
// rectangle to whole pixels. Above 5000 rectangles only their bounding box is used, yet every
// rectangle is still read, so the reader always advances by count rectangles.
QPainterPath ReadRegionRects(emf::ByteReader& in, std::uint32_t count) {
    constexpr std::uint32_t kMaxRects = 5000;
    QPainterPath area;
    if (count == 1) {
        area.addRect(ReadRectL(in).normalized());
        return area;
    }
    QRegion region;
    QRectF box;
    for (std::uint32_t i = 0; i < count; ++i) {
        const QRectF r = ReadRectL(in).normalized();
        box = box.united(r);
        if (count <= kMaxRects) region += r.toAlignedRect();
    }
    if (count <= kMaxRects) area.addRegion(region);
    else area.addRect(box);
    return area;
}

// Reads left, top, right and bottom as signed 32-bit values and builds the rect from two corners,
// so its width is r - l with no inclusive +1. It may be inverted, and callers normalize it.
QRectF ReadRectL(emf::ByteReader& in) {
    const double l = in.i32le(), t = in.i32le(), r = in.i32le(), b = in.i32le();
    return QRectF(QPointF(l, t), QPointF(r, b));
}

QPointF ReadPointL(emf::ByteReader& in) {
    const double x = in.i32le();
    const double y = in.i32le();
    return {x, y};
}

QPointF ReadPointS(emf::ByteReader& in) {
    const double x = in.i16le();
    const double y = in.i16le();
    return {x, y};
}

// Six little-endian floats in the order m11, m12, m21, m22, dx, dy, which is the order
// QTransform's constructor takes.
QTransform ReadXForm(emf::ByteReader& in) {
    const double m11 = in.f32le(), m12 = in.f32le(), m21 = in.f32le(), m22 = in.f32le(), dx = in.f32le(),
                 dy = in.f32le();
    return QTransform(m11, m12, m21, m22, dx, dy);
}

} // namespace vistel::emf_qt
