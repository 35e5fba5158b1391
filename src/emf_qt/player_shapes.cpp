// Handlers that draw lines, polygons, curves, rectangles, ellipses, arcs, and
// build and use paths.
#include "handlers.h"

#include <QLinearGradient>
#include <QPainterPathStroker>

#include <cmath>

namespace vistel::emf_qt::handlers {

namespace {

// Reads `count` points (32-bit or 16-bit) after a bounds rectangle already read.
bool readPoints(Player& p, ByteReader& in, std::uint32_t count, bool small, QPolygonF& out) {
    // Points are 8 bytes as 32-bit pairs or 4 bytes as 16-bit pairs. Dividing the remaining bytes
    // keeps a huge count from overflowing the test: with 20 bytes left, at most 2 large points
    // pass.
    const std::size_t each = small ? 4 : 8;
    if (count > in.remaining() / each) {
        p.damaged("point count beyond the record");
        return false;
    }
    out.reserve(static_cast<qsizetype>(count));
    for (std::uint32_t i = 0; i < count; ++i) out.push_back(small ? ReadPointS(in) : ReadPointL(in));
    return true;
}

// Bounds, count, points.
bool readPolyRecord(Player& p, ByteReader& in, bool small, QPolygonF& out) {
    in.skip(16);
    const std::uint32_t count = in.u32le();
    // TooShort is asked once after the unchecked reads, so a cut-off header stops the record
    // before its count is used.
    if (TooShort(p, in)) return false;
    return readPoints(p, in, count, small, out);
}

// The rectangle a box-shaped record covers. In the compatible graphics mode the
// platform leaves out the right and bottom edge of rectangles, ellipses and
// round rectangles (pen included): a box (0,0)-(10,10) covers device pixels 0..9.
// The box is therefore pulled in by one device pixel at its right and bottom.
// With a world transform in use (advanced mode) boxes include both edges.
QRectF platformBox(Player& p, const QRectF& box) {
    if (p.dc().advancedGraphics) return box;
    const QTransform t = p.logicalToDevice();
    // Only an axis-aligned, usable mapping is trimmed; under rotation or shear the right and
    // bottom edges are not pixel columns and rows.
    if (t.m12() != 0 || t.m21() != 0 || !p.transformUsable(t)) return box;
    QRectF device = t.mapRect(box);
    // Only spans of at least one device pixel are trimmed, so a thin box cannot turn inside out.
    // Example: (0,0)-(10,10) under a pure scale of 2 maps to 0..20, becomes 0..19, and returns as
    // 0..9.5.
    if (device.width() >= 1) device.setRight(device.right() - 1);
    if (device.height() >= 1) device.setBottom(device.bottom() - 1);
    // Mapping back lets the caller draw the trimmed box through the usual transform; an empty
    // result falls back to the untrimmed box.
    const QRectF logical = t.inverted().mapRect(device);
    return logical.isValid() ? logical : box;
}

Qt::FillRule fillRule(Player& p) { return p.dc().windingFill ? Qt::WindingFill : Qt::OddEvenFill; }

void polyline(Player& p, ByteReader& in, bool small) {
    QPolygonF pts;
    if (!readPolyRecord(p, in, small, pts)) return;
    // Inside a path bracket a plain polyline starts a new figure at its first point rather than
    // joining the current position.
    if (p.dc().inPath) {
        if (!pts.isEmpty()) p.dc().path.moveTo(pts.front());
    }
    p.drawPolyline(pts);
}

void polylineTo(Player& p, ByteReader& in, bool small) {
    QPolygonF pts;
    if (!readPolyRecord(p, in, small, pts) || pts.isEmpty()) return;
    // The chain starts at the current position and its last point becomes the new one. Example:
    // current (0,0) and points (5,0),(5,5) draw (0,0)-(5,0)-(5,5) and leave (5,5).
    pts.prepend(p.dc().current);
    p.drawPolyline(pts);
    p.dc().current = pts.back();
}

void polygon(Player& p, ByteReader& in, bool small) {
    QPolygonF pts;
    if (!readPolyRecord(p, in, small, pts) || pts.size() < 2) return;
    QPainterPath path;
    path.setFillRule(fillRule(p));
    path.addPolygon(pts);
    path.closeSubpath();
    p.drawPath(path, true, true);
}

void bezier(Player& p, ByteReader& in, bool small, bool to) {
    QPolygonF pts;
    if (!readPolyRecord(p, in, small, pts)) return;
    QPainterPath path;
    qsizetype i = 0;
    if (to) {
        path.moveTo(p.dc().current);
    } else {
        if (pts.isEmpty()) return;
        path.moveTo(pts[0]);
        i = 1;
    }
    // Each curve takes two control points and an end point; leftovers short of a triple are
    // dropped. Example: PolyBezier with 8 points starts at pts[0], draws pts 1-3 and 4-6, and
    // ignores pts 7.
    for (; i + 2 < pts.size(); i += 3) path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    // The current position moves to the last point even when that point was dropped as part of an
    // incomplete triple.
    if (to && !pts.isEmpty()) p.dc().current = pts.back();
    if (p.dc().inPath) {
        QPainterPath& target = p.dc().path;
        // Moving only when the recorded path does not already end at the curve's start keeps a
        // continuing curve joined: connectPath then adds a zero-length line.
        if (target.elementCount() == 0 || target.currentPosition() != path.elementAt(0)) {
            target.moveTo(path.elementAt(0));
        }
        target.connectPath(path);
        return;
    }
    p.drawPath(path, false, true);
}

void polyPoly(Player& p, ByteReader& in, bool small, bool closed) {
    in.skip(16);
    const std::uint32_t polys = in.u32le();
    const std::uint32_t total = in.u32le();
    if (TooShort(p, in)) return;
    if (polys > in.remaining() / 4) return p.damaged("polygon count beyond the record");
    std::vector<std::uint32_t> counts(polys);
    std::uint64_t sum = 0;
    for (auto& c : counts) sum += (c = in.u32le());
    // A mismatch with the stated total is only warned about; the per-polygon counts decide how
    // many points are read.
    if (sum != total) p.warn("point counts do not add up to the total");
    QPolygonF pts;
    // The 64-bit sum is clamped to 32 bits; readPoints then rejects any count the remaining bytes
    // cannot hold.
    if (!readPoints(p, in, static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, UINT32_MAX)), small, pts)) return;
    QPainterPath path;
    path.setFillRule(fillRule(p));
    qsizetype at = 0;
    for (std::uint32_t c : counts) {
        if (c == 0) continue;
        const QPolygonF part = pts.mid(at, c);
        at += c;
        if (closed) {
            path.addPolygon(part);
            path.closeSubpath();
        } else {
            path.moveTo(part.front());
            for (qsizetype i = 1; i < part.size(); ++i) path.lineTo(part[i]);
        }
    }
    p.drawPath(path, closed, true);
}

// Angle (degrees, counter-clockwise as Qt counts) of a point on an ellipse's radial.
double angleOf(const QRectF& box, const QPointF& pt) {
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    if (rx == 0 || ry == 0) return 0;
    // Dividing by the radii puts the point on the unit circle, giving the ellipse's parametric
    // angle; y is negated because it grows downward. Example: box (0,0,20,10), point (10,0) gives
    // atan2(1,0) = 90 degrees.
    return std::atan2(-(pt.y() - c.y()) / ry, (pt.x() - c.x()) / rx) * 180.0 / M_PI;
}

// The arc of `box` from the radial through `start` to the radial through `end`.
struct ArcGeometry {
    double startAngle = 0, sweep = 0;
};

ArcGeometry arcGeometry(Player& p, const QRectF& box, const QPointF& start, const QPointF& end) {
    ArcGeometry g;
    g.startAngle = angleOf(box, start);
    double endAngle = angleOf(box, end);
    double sweep = endAngle - g.startAngle;
    // The sweep is forced into (0,360] counter-clockwise or [-360,0) clockwise, so equal radials
    // give a full ellipse. Example: start 90, end 0, counter-clockwise: -90 becomes 270.
    if (p.dc().arcClockwise) {
        while (sweep >= 0) sweep -= 360;
    } else {
        while (sweep <= 0) sweep += 360;
    }
    g.sweep = sweep;
    return g;
}

enum class ArcKind { Arc, ArcTo, Chord, Pie };

void arc(Player& p, ByteReader& in, ArcKind kind) {
    const QRectF box = ReadRectL(in).normalized();
    const QPointF start = ReadPointL(in), end = ReadPointL(in);
    if (TooShort(p, in)) return;
    const ArcGeometry g = arcGeometry(p, box, start, end);
    QPainterPath path;
    // Arc starts on the ellipse with no lead-in line; ArcTo lines from the current position to the
    // arc and moves it to the arc's end; Chord closes with a straight chord; Pie runs from the
    // centre and back.
    switch (kind) {
    case ArcKind::Arc:
        path.arcMoveTo(box, g.startAngle);
        path.arcTo(box, g.startAngle, g.sweep);
        break;
    case ArcKind::ArcTo:
        path.moveTo(p.dc().current);
        path.arcTo(box, g.startAngle, g.sweep);
        p.dc().current = path.currentPosition();
        break;
    case ArcKind::Chord:
        path.arcMoveTo(box, g.startAngle);
        path.arcTo(box, g.startAngle, g.sweep);
        path.closeSubpath();
        break;
    case ArcKind::Pie:
        path.moveTo(box.center());
        path.arcTo(box, g.startAngle, g.sweep);
        path.closeSubpath();
        break;
    }
    const bool filled = kind == ArcKind::Chord || kind == ArcKind::Pie;
    if (kind == ArcKind::ArcTo && p.dc().inPath) {
        QPainterPath& target = p.dc().path;
        // An empty recorded path first moves to the arc's first point, the current position, so
        // connectPath adds no line from the origin.
        if (target.elementCount() == 0) target.moveTo(path.elementAt(0));
        target.connectPath(path);
        return;
    }
    p.drawPath(path, filled, true);
}

} // namespace

void LineTo(Player& p, const Record&, ByteReader& in) {
    const QPointF pt = ReadPointL(in);
    if (TooShort(p, in)) return;
    p.drawPolyline(QPolygonF({p.dc().current, pt}));
    p.dc().current = pt;
}

void Polyline(Player& p, const Record&, ByteReader& in) { polyline(p, in, false); }
void Polyline16(Player& p, const Record&, ByteReader& in) { polyline(p, in, true); }
void PolylineTo(Player& p, const Record&, ByteReader& in) { polylineTo(p, in, false); }
void PolylineTo16(Player& p, const Record&, ByteReader& in) { polylineTo(p, in, true); }
void Polygon(Player& p, const Record&, ByteReader& in) { polygon(p, in, false); }
void Polygon16(Player& p, const Record&, ByteReader& in) { polygon(p, in, true); }
void PolyBezier(Player& p, const Record&, ByteReader& in) { bezier(p, in, false, false); }
void PolyBezier16(Player& p, const Record&, ByteReader& in) { bezier(p, in, true, false); }
void PolyBezierTo(Player& p, const Record&, ByteReader& in) { bezier(p, in, false, true); }
void PolyBezierTo16(Player& p, const Record&, ByteReader& in) { bezier(p, in, true, true); }
void PolyPolyline(Player& p, const Record&, ByteReader& in) { polyPoly(p, in, false, false); }
void PolyPolyline16(Player& p, const Record&, ByteReader& in) { polyPoly(p, in, true, false); }
void PolyPolygon(Player& p, const Record&, ByteReader& in) { polyPoly(p, in, false, true); }
void PolyPolygon16(Player& p, const Record&, ByteReader& in) { polyPoly(p, in, true, true); }

void Rectangle(Player& p, const Record&, ByteReader& in) {
    const QRectF r = platformBox(p, ReadRectL(in).normalized());
    if (TooShort(p, in)) return;
    QPainterPath path;
    path.addRect(r);
    p.drawPath(path, true, true);
}

void RoundRect(Player& p, const Record&, ByteReader& in) {
    const QRectF r = platformBox(p, ReadRectL(in).normalized());
    const double cx = in.i32le(), cy = in.i32le();
    if (TooShort(p, in)) return;
    QPainterPath path;
    // The record gives the corner ellipse's width and height; halves become radii, clamped to half
    // the box. Example: box 100x40 with 60 and 80 gives radii 30 and 20.
    path.addRoundedRect(r, std::min(std::abs(cx) / 2, r.width() / 2), std::min(std::abs(cy) / 2, r.height() / 2));
    p.drawPath(path, true, true);
}

void Ellipse(Player& p, const Record&, ByteReader& in) {
    const QRectF r = platformBox(p, ReadRectL(in).normalized());
    if (TooShort(p, in)) return;
    QPainterPath path;
    path.addEllipse(r);
    p.drawPath(path, true, true);
}

void Arc(Player& p, const Record&, ByteReader& in) { arc(p, in, ArcKind::Arc); }
void ArcTo(Player& p, const Record&, ByteReader& in) { arc(p, in, ArcKind::ArcTo); }
void Chord(Player& p, const Record&, ByteReader& in) { arc(p, in, ArcKind::Chord); }
void Pie(Player& p, const Record&, ByteReader& in) { arc(p, in, ArcKind::Pie); }

void AngleArc(Player& p, const Record&, ByteReader& in) {
    const QPointF c = ReadPointL(in);
    const double r = in.u32le();
    const double start = in.f32le(), sweep = in.f32le();
    if (TooShort(p, in)) return;
    if (!std::isfinite(start) || !std::isfinite(sweep)) return p.damaged("angle not a number");
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    QPainterPath path;
    path.moveTo(p.dc().current);
    // arcTo adds a line from the current position to the arc's start. fmod keeps the sign and cuts
    // the sweep below 720 degrees, e.g. 1000 becomes 280.
    path.arcTo(box, start, std::fmod(sweep, 720.0));
    p.dc().current = path.currentPosition();
    p.drawPath(path, false, true);
}

void SetPixelV(Player& p, const Record&, ByteReader& in) {
    const QPointF pt = ReadPointL(in);
    const std::uint32_t color = in.u32le();
    if (TooShort(p, in)) return;
    const QTransform t = p.logicalToDevice();
    if (!p.transformUsable(t)) return;
    const QPointF d = t.map(pt);
    // The pixel is filled in device space at the floored mapped point, one device pixel whatever
    // the mapping's scale.
    p.fillDeviceRect(QRectF(std::floor(d.x()), std::floor(d.y()), 1, 1), ColorRef(color));
}

void BeginPath(Player& p, const Record&, ByteReader&) {
    DcState& d = p.dc();
    d.inPath = true;
    d.pathClosed = false;
    d.path = QPainterPath();
    d.path.moveTo(d.current);
}

void EndPath(Player& p, const Record&, ByteReader&) {
    DcState& d = p.dc();
    if (!d.inPath) return p.damaged("end of a path that was not begun");
    d.inPath = false;
    // pathClosed marks a finished path that FillPath, StrokePath, StrokeAndFillPath or
    // SelectClipPath may consume.
    d.pathClosed = true;
}

void CloseFigure(Player& p, const Record&, ByteReader&) {
    if (p.dc().inPath) p.dc().path.closeSubpath();
}

void AbortPath(Player& p, const Record&, ByteReader&) {
    DcState& d = p.dc();
    d.inPath = false;
    d.pathClosed = false;
    d.path = QPainterPath();
}

static void usePath(Player& p, bool fill, bool stroke) {
    DcState& d = p.dc();
    if (d.inPath) d.inPath = false; // an open bracket is closed by its use
    else if (!d.pathClosed) return; // nothing to draw, as on the platform
    QPainterPath path = d.path;
    path.setFillRule(d.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    // The path is consumed: a second FillPath after one use finds neither flag set and draws
    // nothing.
    d.path = QPainterPath();
    d.pathClosed = false;
    p.drawPath(path, fill, stroke);
}

void FillPath(Player& p, const Record&, ByteReader&) { usePath(p, true, false); }
void StrokePath(Player& p, const Record&, ByteReader&) { usePath(p, false, true); }
void StrokeAndFillPath(Player& p, const Record&, ByteReader&) { usePath(p, true, true); }
void FlattenPath(Player& p, const Record&, ByteReader&) {
    // Qt draws curves exactly; a flattened path draws the same.
}

void GradientFill(Player& p, const Record&, ByteReader& in) {
    // Layout: 16-byte bounds, vertex count, count of triangles or rectangles, then mode; each
    // vertex takes 16 bytes.
    in.skip(16);
    const std::uint32_t nVer = in.u32le(), nTri = in.u32le(), mode = in.u32le();
    if (TooShort(p, in)) return;
    if (nVer > in.remaining() / 16) return p.damaged("vertex count beyond the record");
    struct Vertex {
        QPointF pt;
        QColor color;
    };
    std::vector<Vertex> v(nVer);
    for (auto& vert : v) {
        vert.pt = ReadPointL(in);
        // Each 16-bit channel keeps its high byte, e.g. 0xFF00 gives 255; the fourth channel is
        // read and ignored.
        const int r = in.u16le() >> 8, g = in.u16le() >> 8, b = in.u16le() >> 8;
        in.u16le();
        vert.color = QColor(r, g, b);
    }
    // Mode 2 entries are three 32-bit vertex indices forming a triangle; other modes use two, a
    // rectangle's opposite corners.
    const std::size_t each = mode == 2 ? 12 : 8;
    if (nTri > in.remaining() / each) return p.damaged("gradient count beyond the record");
    // Brush and pen are changed while entries are drawn and put back after the loop; the pen style
    // becomes 5 meanwhile.
    const BrushSpec saved = p.dc().brush;
    const PenSpec savedPen = p.dc().pen;
    p.dc().pen.style = 5;
    for (std::uint32_t i = 0; i < nTri; ++i) {
        if (mode == 2) {
            const std::uint32_t a = in.u32le(), b = in.u32le(), c = in.u32le();
            // An out-of-range index skips just this entry; its indices are already consumed, so
            // later entries stay aligned.
            if (a >= nVer || b >= nVer || c >= nVer) continue;
            // Triangles fill with the mean colour of their corners.
            QColor mean((v[a].color.red() + v[b].color.red() + v[c].color.red()) / 3,
                        (v[a].color.green() + v[b].color.green() + v[c].color.green()) / 3,
                        (v[a].color.blue() + v[b].color.blue() + v[c].color.blue()) / 3);
            p.dc().brush = SolidBrush(mean);
            QPainterPath path;
            path.addPolygon(QPolygonF({v[a].pt, v[b].pt, v[c].pt}));
            path.closeSubpath();
            p.drawPath(path, true, false);
        } else {
            const std::uint32_t a = in.u32le(), b = in.u32le();
            if (a >= nVer || b >= nVer) continue;
            const QRectF r = QRectF(v[a].pt, v[b].pt).normalized();
            // Mode 0 ends the gradient at b's x on a's row, so colour varies horizontally; other
            // modes end at a's x on b's row, varying vertically.
            QLinearGradient grad(v[a].pt, mode == 0 ? QPointF(v[b].pt.x(), v[a].pt.y()) : QPointF(v[a].pt.x(), v[b].pt.y()));
            grad.setColorAt(0, v[a].color);
            grad.setColorAt(1, v[b].color);
            const QTransform t = p.logicalToTarget();
            if (!p.transformUsable(t)) continue;
            p.applyClip();
            p.painter().setTransform(t);
            p.painter().fillRect(r, QBrush(grad));
        }
    }
    p.dc().brush = saved;
    p.dc().pen = savedPen;
}

static void polyDraw(Player& p, ByteReader& in, bool small) {
    in.skip(16);
    const std::uint32_t count = in.u32le();
    if (TooShort(p, in)) return;
    QPolygonF pts;
    if (!readPoints(p, in, count, small, pts)) return;
    if (count > in.remaining()) return p.damaged("point types beyond the record");
    // PT_CLOSEFIGURE 1, PT_LINETO 2, PT_BEZIERTO 4, PT_MOVETO 6.
    QPainterPath path;
    path.moveTo(p.dc().current);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t type = in.u8();
        // Bits 1 and 2 pick the kind of point; bit 0 closes the figure after it.
        switch (type & 0x6) {
        case 6: path.moveTo(pts[i]); break;
        case 2: path.lineTo(pts[i]); break;
        case 4:
            // A Bezier uses this point and the next two; the middle type byte is skipped and only
            // the third's close bit counts. With fewer than three left, the point becomes a plain
            // line.
            if (i + 2 < count) {
                path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
                in.u8();
                const std::uint8_t last = in.u8();
                i += 2;
                if (last & 1) path.closeSubpath();
                continue;
            }
            path.lineTo(pts[i]);
            break;
        // A type with neither kind bit aborts the record: nothing is drawn and the current
        // position is unchanged.
        default: return p.damaged("unknown point type");
        }
        if (type & 1) path.closeSubpath();
    }
    if (!pts.isEmpty()) p.dc().current = pts.back();
    if (p.dc().inPath) {
        // connectPath adds a line from the recorded path's end to the current position, where this
        // drawing begins.
        p.dc().path.connectPath(path);
        return;
    }
    p.drawPath(path, false, true);
}

void PolyDraw(Player& p, const Record&, ByteReader& in) { polyDraw(p, in, false); }
void PolyDraw16(Player& p, const Record&, ByteReader& in) { polyDraw(p, in, true); }

} // namespace vistel::emf_qt::handlers
