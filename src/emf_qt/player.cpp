/*
 * Plays EMF records onto a QPainter while keeping the device-context state those records change.
 * play() looks up each record's handler and gives it a body reader. Handlers then use the helpers
 * here, which turn DcState into Qt pens, brushes, composition modes and clips. Logical coordinates
 * pass through the world and page transforms into reference-device pixels, and m_deviceToTarget
 * places those onto the caller's target on top of the caller's own transform. The clip is
 * re-applied only when marked dirty. The object table and SaveDC stack are capped, and bad input
 * becomes counted warnings.
 */
#include "player.h"

#include "emf/record_types.h"

#include <QPaintEngine>
#include <QRegion>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vistel::emf_qt {

namespace {

// Only the first 20 warning texts are kept; the damaged count keeps counting past that.
constexpr std::size_t kMaxWarnings = 20;
// Saves past this depth are only counted in m_savedOverflow, so at most 1024 DcState copies are
// held.
constexpr std::size_t kMaxSavedStates = 1024;
// setObject refuses indices at or above this value, so a record cannot grow the table past 65535
// slots.
constexpr std::uint32_t kMaxObjects = 65535;
// This bit set in an index names a stock object rather than a table slot.
constexpr std::uint32_t kStockFlag = 0x80000000;
constexpr std::uint32_t kHalftone = 4; // STRETCH_HALFTONE

// The frame of the picture in reference-device pixels: where the page's
// content lies, mapped onto the target rectangle.
QRectF frameInDevice(const emf::EmfHeader& h) {
    // The reference device's size in micrometres (header extension 2) is exact;
    // whole millimetres carry up to a 1 % rounding error on a screen-sized device.
    const bool microns = h.deviceMicrometers.cx > 0 && h.deviceMicrometers.cy > 0;
    const double mmX = microns ? h.deviceMicrometers.cx / 1000.0 : h.deviceMillimeters.cx;
    const double mmY = microns ? h.deviceMicrometers.cy / 1000.0 : h.deviceMillimeters.cy;
    // E.g. 1920 pixels over 508 mm gives about 3.78 px per mm. The frame is in hundredths of a
    // millimetre, hence the division by 100 below.
    const double pxPerMmX = mmX > 0 ? double(h.devicePixels.cx) / mmX : 0;
    const double pxPerMmY = mmY > 0 ? double(h.devicePixels.cy) / mmY : 0;
    QRectF frame(h.frame.left * pxPerMmX / 100.0, h.frame.top * pxPerMmY / 100.0,
                 double(h.frame.width()) * pxPerMmX / 100.0, double(h.frame.height()) * pxPerMmY / 100.0);
    // The negated test also catches NaN sizes, and infinite sizes fall back too.
    if (!(frame.width() > 0 && frame.height() > 0) || !std::isfinite(frame.width()) ||
        !std::isfinite(frame.height())) {
        // No usable frame: fall back to the bounds (inclusive).
        frame = QRectF(h.bounds.left, h.bounds.top, double(h.bounds.width()) + 1, double(h.bounds.height()) + 1);
        return frame;
    }
    // Some producers write a frame at the origin while everything they draw lies
    // elsewhere (the bounds say where). When most of the drawing would fall outside
    // the frame, the frame is moved onto the bounds, keeping its size.
    const QRectF bounds(h.bounds.left, h.bounds.top, double(h.bounds.width()) + 1, double(h.bounds.height()) + 1);
    // Degenerate bounds of one pixel or less leave the frame where it is.
    if (bounds.width() > 1 && bounds.height() > 1) {
        const QRectF inside = frame.intersected(bounds);
        // Overlap is the share of the bounds that lies inside the frame. Frame 0,0 100×100 and
        // bounds 50,50 200×200 share 50×50, which is 2500 / 40000 ≈ 6 %, so the frame moves to
        // 50,50.
        const double overlap = inside.isEmpty() ? 0 : inside.width() * inside.height() / (bounds.width() * bounds.height());
        if (overlap < 0.5) frame.moveTopLeft(bounds.topLeft());
    }
    return frame;
}

} // namespace

Player::Player(QPainter& painter, const emf::EmfHeader& header, const QRectF& target, PlayReport& report)
    : m_painter(painter), m_header(header), m_report(report) {
    const QRectF frame = frameInDevice(header);
    if (frame.width() > 0 && frame.height() > 0) {
        // Shift the frame to the origin, scale it to the target size, then move it to the target's
        // corner. E.g. a 100×50 frame at 10,10 drawn into a 200×100 target at 0,0 maps 10,10 to
        // 0,0 and 110,60 to 200,100.
        m_deviceToTarget = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                           QTransform::fromScale(target.width() / frame.width(), target.height() / frame.height()) *
                           QTransform::fromTranslate(target.left(), target.top());
    }
    // Whatever transform and clip the caller set (a zoomed preview, a printer's
    // margins, a paint event's region) stay in force beneath the metafile's own.
    m_base = painter.worldTransform();
    // Multiplied on the right, so in Qt's convention the caller's transform applies after the
    // mapping into target coordinates.
    m_deviceToTarget = m_deviceToTarget * m_base;
    // The caller's clip is saved as a path in the caller's coordinates and re-applied by
    // applyClip.
    if (painter.hasClipping()) m_baseClip = painter.clipPath();
    // At least one slot exists even for a zero handle count. Slot 0 stays empty because setObject
    // refuses index 0.
    m_objects.resize(std::max<std::uint32_t>(header.handleCount, 1));
    // Bitwise raster ops exist only on the raster engine; on other engines ropMode and drawImage
    // choose blend modes instead.
    m_raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    m_smooth = painter.testRenderHint(QPainter::Antialiasing);
    // Paired with the destructor's restore, so any painter state the handlers change is undone
    // when the Player ends.
    m_painter.save();
}

Player::~Player() { m_painter.restore(); }

void Player::warn(const std::string& text) {
    // Past the cap the text is dropped, while damaged() still increments its counter.
    if (m_report.warnings.size() >= kMaxWarnings) return;
    char where[96];
    const std::string_view name = emf::RecordName(m_recordType);
    std::snprintf(where, sizeof where, "record %zu at 0x%zx: %s: ", m_recordIndex, m_recordOffset,
                  name.empty() ? "unknown record" : std::string(name).c_str());
    m_report.warnings.push_back(where + text);
}

void Player::damaged(const std::string& text) {
    ++m_report.damaged;
    warn(text);
}

void Player::play(const emf::Record& record) {
    // Set before dispatch so that warn() calls made inside the handler can name this record.
    ++m_recordIndex;
    m_recordOffset = record.offset;
    m_recordType = record.type;
    const HandlerEntry* entry = FindHandler(record.type);
    // A known type with a null handler counts as unsupported, just like an unknown type.
    if (!entry || !entry->handler) {
        ++m_report.unsupported;
        return;
    }
    // Each record gets a fresh reader over its body, so a handler's reads stay inside that record.
    emf::ByteReader body = record.body();
    entry->handler(*this, record, body);
}

QSizeF Player::devicePixels() const {
    // Clamped to at least 1, so callers can divide by these sizes.
    return QSizeF(std::max(1, m_header.devicePixels.cx), std::max(1, m_header.devicePixels.cy));
}

QSizeF Player::deviceMillimeters() const {
    return QSizeF(std::max(1, m_header.deviceMillimeters.cx), std::max(1, m_header.deviceMillimeters.cy));
}

QTransform Player::pageTransform() const {
    const DcState& d = m_dc;
    double sx = 1, sy = 1;
    if (d.mapMode != MapMode::Text) {
        // A zero window extent gives scale 0, and the resulting zero determinant makes
        // transformUsable reject the transform.
        sx = d.windowExt.width() != 0 ? d.viewportExt.width() / d.windowExt.width() : 0;
        sy = d.windowExt.height() != 0 ? d.viewportExt.height() / d.windowExt.height() : 0;
        // Isotropic mode keeps each axis's sign but uses the smaller magnitude on both: sx 2 and
        // sy −0.5 become 0.5 and −0.5.
        if (d.mapMode == MapMode::Isotropic && sx != 0 && sy != 0) {
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
    }
    // device = (logical - windowOrg) × scale + viewportOrg
    return QTransform(sx, 0, 0, sy, d.viewportOrg.x() - d.windowOrg.x() * sx, d.viewportOrg.y() - d.windowOrg.y() * sy);
}

bool Player::transformUsable(const QTransform& t) const {
    // Rejects singular, NaN or infinite matrices and translations of 1e9 or more; drawing that
    // depends on such a transform is skipped.
    const double det = t.determinant();
    return std::isfinite(det) && det != 0 && std::isfinite(t.dx()) && std::isfinite(t.dy()) &&
           std::abs(t.dx()) < 1e9 && std::abs(t.dy()) < 1e9;
}

QPen Player::makePen(const QTransform& toTarget) const {
    const PenSpec& p = m_dc.pen;
    if (p.null()) return QPen(Qt::NoPen);
    QColor color = p.color;
    // R2_BLACK and R2_WHITE replace the pen colour; the other mixes are handled by ropMode.
    if (m_dc.rop2 == 1) color = Qt::black;      // R2_BLACK
    else if (m_dc.rop2 == 16) color = Qt::white; // R2_WHITE
    QPen pen(color);
    // Average linear scale: a transform that scales x by 4 and y by 1 gives 2.
    const double scale = std::sqrt(std::abs(toTarget.determinant()));
    // PS_GEOMETRIC: only geometric pens use the end-cap and join bits below.
    const bool geometric = (p.style & 0xF0000) == 0x10000;
    double width = p.width;
    // A pen narrower than one target pixel becomes cosmetic width 0; e.g. width 0.5 at scale 1.5
    // is 0.75 pixels and turns cosmetic.
    if (width == 0 || width * scale < 1.0) width = 0; // one device pixel: cosmetic
    pen.setWidthF(width);
    switch (p.style & 0xF) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    case 7:
        // A cosmetic width leaves no length to divide by, so user styles then draw solid.
        if (!p.dashes.isEmpty() && width > 0) {
            QVector<qreal> pattern;
            // Qt measures dashes in pen widths while the entries are logical units: entries 6,3 at
            // width 3 become 2,1. Zero entries become 0.01.
            for (qreal d : p.dashes) pattern.push_back(std::max<qreal>(d / width, 0.01));
            // Qt expects dash/gap pairs, so an odd count repeats its last entry: 2,1,1 becomes
            // 2,1,1,1.
            if (pattern.size() % 2) pattern.push_back(pattern.back());
            pen.setDashPattern(pattern);
        }
        break;
    case 8: pen.setStyle(Qt::DotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    if (geometric) {
        switch (p.style & 0xF00) {
        case 0x100: pen.setCapStyle(Qt::SquareCap); break;
        case 0x200: pen.setCapStyle(Qt::FlatCap); break;
        default: pen.setCapStyle(Qt::RoundCap); break;
        }
        switch (p.style & 0xF000) {
        case 0x1000: pen.setJoinStyle(Qt::BevelJoin); break;
        case 0x2000: pen.setJoinStyle(Qt::MiterJoin); pen.setMiterLimit(m_dc.miterLimit); break;
        default: pen.setJoinStyle(Qt::RoundJoin); break;
        }
    } else {
        pen.setCapStyle(width > 0 ? Qt::RoundCap : Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

// Dashes along a line that spans far beyond any page would be counted out one
// by one; such a line is drawn solid.
QPen Player::strokePen(const QTransform& toTarget, const QRectF& logicalBounds) const {
    QPen pen = makePen(toTarget);
    if (pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen) {
        const QRectF onTarget = toTarget.mapRect(logicalBounds);
        if (onTarget.width() + onTarget.height() > 1e5) pen.setStyle(Qt::SolidLine);
    }
    return pen;
}

QBrush Player::makeBrush(const QTransform& toTarget) const {
    const BrushSpec& b = m_dc.brush;
    switch (b.style) {
    case 0: return QBrush(b.color);
    case 2: {
        static const Qt::BrushStyle kHatch[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                               Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // Hatch index 6 or above fills solid in the brush colour.
        return QBrush(b.color, b.hatch < 6 ? kHatch[b.hatch] : Qt::SolidPattern);
    }
    case 3: case 5: case 6:
        if (!b.pattern.isNull()) {
            QBrush brush(b.pattern);
            // Patterns repeat in reference-device pixels, whatever the mapping.
            const double s = std::sqrt(std::abs((m_dc.world * pageTransform()).determinant()));
            if (s > 1e-9 && std::isfinite(s)) brush.setTransform(QTransform::fromScale(1.0 / s, 1.0 / s));
            return brush;
        }
        // A pattern brush with no image fills with its colour.
        return QBrush(b.color);
    default: return QBrush(Qt::NoBrush);
    }
}

bool Player::ropSkips() const { return m_dc.rop2 == 11; } // R2_NOP

QPainter::CompositionMode Player::ropMode() const {
    using M = QPainter::CompositionMode;
    // Raster devices get the exact bitwise mix; vector output (PDF, SVG) has none
    // and draws the pen as it is.
    if (!m_raster) return m_dc.rop2 == 9 ? M::CompositionMode_Multiply : M::CompositionMode_SourceOver;
    switch (m_dc.rop2) {
    case 2: return M::RasterOp_NotSourceAndNotDestination;  // R2_NOTMERGEPEN
    case 3: return M::RasterOp_NotSourceAndDestination;     // R2_MASKNOTPEN
    case 4: return M::RasterOp_NotSource;                   // R2_NOTCOPYPEN
    case 5: return M::RasterOp_SourceAndNotDestination;     // R2_MASKPENNOT
    case 6: return M::RasterOp_NotDestination;              // R2_NOT
    case 7: return M::RasterOp_SourceXorDestination;        // R2_XORPEN
    case 8: return M::RasterOp_NotSourceOrNotDestination;   // R2_NOTMASKPEN
    case 9: return M::RasterOp_SourceAndDestination;        // R2_MASKPEN
    case 10: return M::RasterOp_NotSourceXorDestination;    // R2_NOTXORPEN
    case 12: return M::RasterOp_NotSourceOrDestination;     // R2_MERGENOTPEN
    case 14: return M::RasterOp_SourceOrNotDestination;     // R2_MERGEPENNOT
    case 15: return M::RasterOp_SourceOrDestination;        // R2_MERGEPEN
    // R2_COPYPEN, R2_NOP, R2_BLACK and R2_WHITE arrive here. R2_NOP is skipped earlier through
    // ropSkips, and black and white are applied as the pen colour.
    default: return M::CompositionMode_SourceOver;
    }
}

// Bitwise mixes take no coverage: every pixel a smoothed edge touches would be
// mixed in full, widening lines and making XOR-ed crossings cancel in patterns.
// They are drawn unsmoothed, as the platform draws them.
void Player::applyRop() {
    const QPainter::CompositionMode mode = ropMode();
    m_painter.setCompositionMode(mode);
    // Relies on Qt's enum order, in which every RasterOp_* mode is at or above
    // RasterOp_SourceOrDestination and every ordinary composition mode is below it.
    m_painter.setRenderHint(QPainter::Antialiasing, m_smooth && mode < QPainter::RasterOp_SourceOrDestination);
}

void Player::applyClip() {
    if (!m_clipDirty) return;
    m_clipDirty = false;
    const auto& clip = m_dc.clip.path;
    const auto& meta = m_dc.meta.path;
    if (m_baseClip) {
        // setClipPath reads a path in the current painter transform, so the caller's clip is
        // re-applied under the caller's own transform.
        m_painter.setTransform(m_base);
        m_painter.setClipPath(*m_baseClip);
    }
    if (!clip && !meta) {
        // With a caller clip present, that clip alone stays in force.
        if (!m_baseClip) m_painter.setClipping(false);
        return;
    }
    // Clip and meta regions intersect when both exist. They are stored in reference-device
    // coordinates, hence the m_deviceToTarget transform below.
    QPainterPath area = clip ? *clip : *meta;
    if (clip && meta) area = clip->intersected(*meta);
    m_painter.setTransform(m_deviceToTarget);
    const Qt::ClipOperation op = m_baseClip ? Qt::IntersectClip : Qt::ReplaceClip;
    QRectF rect;
    // When IsRectPath finds a plain rectangle, a rectangle clip is set instead of a path clip.
    if (IsRectPath(area, &rect)) m_painter.setClipRect(rect, op);
    else m_painter.setClipPath(area, op);
}

void Player::drawPath(const QPainterPath& path, bool fill, bool stroke) {
    // Inside a path bracket the shape is only added to the DC path, and rop, clip and transform
    // are ignored until the path is used.
    if (m_dc.inPath) {
        m_dc.path.addPath(path);
        return;
    }
    if (ropSkips()) return;
    const QTransform t = logicalToTarget();
    if (!transformUsable(t)) return;
    // The clip comes first because applyClip can leave another transform on the painter, which the
    // next line replaces.
    applyClip();
    m_painter.setTransform(t);
    applyRop();
    m_painter.setPen(stroke ? strokePen(t, path.controlPointRect()) : QPen(Qt::NoPen));
    // In opaque background mode the gaps of a hatch are painted in the background colour first,
    // then the hatch is drawn over them.
    const bool opaqueHatch = fill && m_dc.brush.style == 2 && m_dc.bkOpaque;
    if (opaqueHatch) m_painter.fillPath(path, QBrush(m_dc.bkColor));
    m_painter.setBrush(fill ? makeBrush(t) : QBrush(Qt::NoBrush));
    m_painter.drawPath(path);
}

void Player::drawPolyline(const QPolygonF& points) {
    if (points.size() < 2) return;
    if (m_dc.inPath) {
        QPainterPath& path = m_dc.path;
        // A segment starting where the path ends continues the current subpath; any jump starts a
        // new subpath.
        if (path.elementCount() == 0 || path.currentPosition() != points.front()) path.moveTo(points.front());
        for (qsizetype i = 1; i < points.size(); ++i) path.lineTo(points[i]);
        return;
    }
    // A null pen draws nothing here, but inside a path bracket the points were still collected
    // above.
    if (ropSkips() || m_dc.pen.null()) return;
    const QTransform t = logicalToTarget();
    if (!transformUsable(t)) return;
    applyClip();
    m_painter.setTransform(t);
    applyRop();
    m_painter.setPen(strokePen(t, points.boundingRect()));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPolyline(points);
}

void Player::fillDeviceRect(const QRectF& deviceRect, const QColor& color) {
    applyClip();
    m_painter.setTransform(m_deviceToTarget);
    // Plain device-space fills ignore rop2 and always blend source-over.
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.setRenderHint(QPainter::Antialiasing, m_smooth);
    m_painter.fillRect(deviceRect, color);
}

void Player::drawImage(const QRectF& logicalDest, const QImage& image, const QRectF& source, std::uint32_t rop,
                       double alpha) {
    // Null images and zero-size destinations draw nothing; negative sizes mean a mirrored image
    // and are handled below.
    if (image.isNull() || logicalDest.width() == 0 || logicalDest.height() == 0) return;
    const QTransform t = logicalToTarget();
    if (!transformUsable(t)) return;
    QImage img = image;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    // Only these raster ops are mapped, and any other code draws as SRCCOPY. Engines without
    // bitwise ops get approximating blend modes.
    switch (rop) {
    case 0x00CC0020: break;                                                      // SRCCOPY
    case 0x008800C6: // SRCAND
        mode = m_raster ? QPainter::RasterOp_SourceAndDestination : QPainter::CompositionMode_Multiply;
        break;
    case 0x00EE0086: // SRCPAINT
        mode = m_raster ? QPainter::RasterOp_SourceOrDestination : QPainter::CompositionMode_Lighten;
        break;
    case 0x00660046: // SRCINVERT
        mode = m_raster ? QPainter::RasterOp_SourceXorDestination : QPainter::CompositionMode_Difference;
        break;
    case 0x00330008: img.invertPixels(); break;                                   // NOTSRCCOPY
    // An inverted source lightened onto the destination approximates OR with the inverted source.
    case 0x00BB0226: img.invertPixels(); mode = QPainter::CompositionMode_Lighten; break; // MERGEPAINT
    case 0x00AA0029: return;                                                     // destination unchanged
    default: break;
    }
    applyClip();
    QRectF dest = logicalDest;
    QTransform place = t;
    // Mirrored destinations flip the image instead of handing Qt a negative rectangle.
    if (dest.width() < 0 || dest.height() < 0) {
        const QRectF n = dest.normalized();
        const QPointF c = n.center();
        const double sx = dest.width() < 0 ? -1 : 1, sy = dest.height() < 0 ? -1 : 1;
        // Flips about the rectangle's centre in logical space before mapping. E.g. x 100 with
        // width −50 normalizes to 50–100 and is mirrored around x 75.
        place = QTransform::fromTranslate(-c.x(), -c.y()) * QTransform::fromScale(sx, sy) *
                QTransform::fromTranslate(c.x(), c.y()) * t;
        dest = n;
    }
    m_painter.setTransform(place);
    // The metafile's stretch mode decides: only HALFTONE averages source pixels;
    // the other modes pick pixels, enlarged or reduced. A page shown smaller than
    // its reference device (a zoomed-out preview, a printer page on screen) is
    // filtered as well, so that the view does not alias.
    const double viewScale = std::sqrt(std::abs(m_deviceToTarget.determinant()));
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform,
                            m_dc.stretchMode == kHalftone || viewScale < 0.999);
    m_painter.setCompositionMode(mode);
    m_painter.setRenderHint(QPainter::Antialiasing, m_smooth && mode < QPainter::RasterOp_SourceOrDestination);
    m_painter.setOpacity(alpha);
    m_painter.drawImage(dest, img, source);
    // Opacity is reset so that later drawing is not faded.
    m_painter.setOpacity(1.0);
}

void Player::setObject(std::uint32_t index, GdiObject object) {
    // Index 0 and stock-flagged indices name no table slot, so they are refused along with
    // anything at or above kMaxObjects.
    if (index == 0 || index >= kMaxObjects || (index & kStockFlag)) {
        damaged("object index out of range");
        return;
    }
    if (index >= m_objects.size()) {
        warn("object index beyond the header's handle count");
        // The table grows instead of refusing the index, bounded by kMaxObjects.
        m_objects.resize(index + 1);
    }
    m_objects[index] = std::move(object);
}

const GdiObject* Player::object(std::uint32_t index) {
    if (!validIndex(index)) return nullptr;
    return &m_objects[index];
}

void Player::selectObject(std::uint32_t index) {
    if (index & kStockFlag) {
        const std::uint32_t stock = index & ~kStockFlag;
        switch (stock) {
        case 0: m_dc.brush = SolidBrush(Qt::white); break;
        case 1: m_dc.brush = SolidBrush(QColor(192, 192, 192)); break;
        case 2: m_dc.brush = SolidBrush(QColor(128, 128, 128)); break;
        case 3: m_dc.brush = SolidBrush(QColor(64, 64, 64)); break;
        case 4: m_dc.brush = SolidBrush(Qt::black); break;
        // Style 1 is the null brush.
        case 5: m_dc.brush = [] { BrushSpec b; b.style = 1; return b; }(); break;
        // Fields in order are style, width, colour and dashes; style 5 is the null pen.
        case 6: m_dc.pen = PenSpec{0, 0, Qt::white, {}}; break;
        case 7: m_dc.pen = PenSpec{0, 0, Qt::black, {}}; break;
        case 8: m_dc.pen = PenSpec{5, 0, Qt::black, {}}; break;
        case 10: case 11: case 16: m_dc.font = FontSpec{}; m_dc.font.face = QStringLiteral("Courier New");
            m_dc.font.height = 16; break;
        case 12: case 13: case 14: case 17: m_dc.font = FontSpec{}; m_dc.font.face = QStringLiteral("MS Sans Serif");
            m_dc.font.height = 16; break;
        case 18: case 19: case 15: break; // DC brush/pen keep their defaults; palettes do not draw
        default: damaged("unknown stock object"); break;
        }
        return;
    }
    const GdiObject* obj = object(index);
    if (!obj || std::holds_alternative<std::monostate>(*obj)) {
        damaged("selects an object that does not exist");
        return;
    }
    // Palettes are accepted here but change nothing in the DC.
    if (auto* pen = std::get_if<PenSpec>(obj)) m_dc.pen = *pen;
    else if (auto* brush = std::get_if<BrushSpec>(obj)) m_dc.brush = *brush;
    else if (auto* font = std::get_if<FontSpec>(obj)) m_dc.font = *font;
}

void Player::deleteObject(std::uint32_t index) {
    if (!validIndex(index)) {
        damaged("deletes an object index out of range");
        return;
    }
    // The slot is emptied, but the DC keeps any spec already selected from it, because selection
    // copies the spec.
    m_objects[index] = std::monostate{};
}

void Player::saveDc() {
    if (m_saved.size() >= kMaxSavedStates) {
        // Only the depth is counted past the cap, so RestoreDC numbering still matches the
        // metafile's saves.
        ++m_savedOverflow;
        return;
    }
    m_saved.push_back(m_dc);
}

void Player::restoreDc(std::int32_t relative) {
    // Negative: that many levels back; positive: the level with that number.
    std::int64_t levels;
    // Depth includes saves lost past the cap, so level numbers match those the metafile uses.
    const std::int64_t depth = std::int64_t(m_saved.size()) + std::int64_t(m_savedOverflow);
    if (relative < 0) levels = -std::int64_t(relative);
    else levels = depth - std::int64_t(relative) + 1;
    if (relative == 0 || levels <= 0 || levels > depth) {
        damaged("restores a state that was never saved");
        return;
    }
    while (levels > 1 && m_savedOverflow > 0) --m_savedOverflow, --levels;
    if (levels == 1 && m_savedOverflow > 0) {
        --m_savedOverflow; // the state saved past the cap is lost: keep the current one
        return;
    }
    // E.g. 3 levels with no overflow: two saved states are dropped and the third becomes the DC.
    m_saved.resize(m_saved.size() - std::size_t(levels - 1));
    m_dc = std::move(m_saved.back());
    m_saved.pop_back();
    // The restored state may hold a different clip, so the painter clip is rebuilt on the next
    // draw.
    m_clipDirty = true;
}

} // namespace vistel::emf_qt
