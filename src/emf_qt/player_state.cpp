// Handlers for the device-context state: mapping, transforms, modes, colours,
// save/restore and clipping.
#include "handlers.h"

#include <cmath>

namespace vistel::emf_qt::handlers {

namespace {

// Fixed mapping modes: window and viewport extents from the reference device.
void setFixedExtents(Player& p, double unitsPerMm) {
    // The window extent is the reference device's size in mapping units, the viewport its size in
    // pixels with y negated, so logical y grows upward. Example: HiMetric on a 200 mm wide device
    // gives a window 20000 units wide.
    DcState& d = p.dc();
    const QSizeF mm = p.deviceMillimeters(), px = p.devicePixels();
    d.windowExt = QSizeF(mm.width() * unitsPerMm, mm.height() * unitsPerMm);
    d.viewportExt = QSizeF(px.width(), -px.height());
}

// Intersects (or subtracts) a logical rectangle with the clip, in device space.
void combineClip(Player& p, const QRectF& logical, bool exclude) {
    // The clip is kept in device coordinates, so the logical rectangle is mapped first; an
    // unusable mapping leaves the clip as it is.
    const QTransform t = p.logicalToDevice();
    if (!p.transformUsable(t)) return;
    QPainterPath area;
    area.addPolygon(t.map(QPolygonF(logical.normalized())));
    area.closeSubpath();
    auto& clip = p.dc().clip.path;
    if (exclude) {
        QPainterPath everything;
        // With no clip, exclusion subtracts from a square 2e7 units wide centred on the origin.
        everything.addRect(QRectF(-1e7, -1e7, 2e7, 2e7));
        clip = (clip ? *clip : everything).subtracted(area);
    } else {
        QRectF a, b;
        // When both shapes are plain rectangles the result is rebuilt as one rectangle, keeping
        // the clip a simple rectangle path.
        if (clip && IsRectPath(*clip, &a) && IsRectPath(area, &b)) {
            QPainterPath r;
            r.addRect(a.intersected(b));
            clip = r;
        } else {
            clip = clip ? clip->intersected(area) : area;
        }
    }
    p.clipChanged();
}

// RGN_AND 1, RGN_OR 2, RGN_XOR 3, RGN_DIFF 4, RGN_COPY 5.
void combineRegion(Player& p, const QPainterPath& region, std::uint32_t mode) {
    auto& clip = p.dc().clip.path;
    QPainterPath everything;
    everything.addRect(QRectF(-1e7, -1e7, 2e7, 2e7));
    // An absent clip counts as the whole square, so AND gives the region itself and DIFF subtracts
    // from everything.
    const QPainterPath current = clip ? *clip : everything;
    switch (mode) {
    case 1: clip = current.intersected(region); break;
    // OR with no clip stays the whole square.
    case 2: clip = clip ? current.united(region) : everything; break;
    // XOR is the symmetric difference, built from two subtractions.
    case 3: clip = current.subtracted(region).united(region.subtracted(current)); break;
    case 4: clip = current.subtracted(region); break;
    case 5: clip = region; break;
    // Unknown modes leave the clip untouched and skip clipChanged.
    default: p.damaged("unknown region mode"); return;
    }
    p.clipChanged();
}

} // namespace

void Header(Player&, const Record&, ByteReader&) {}
void Eof(Player&, const Record&, ByteReader&) {}
void Ignore(Player&, const Record&, ByteReader&) {}

void SetMapMode(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t mode = in.u32le();
    if (TooShort(p, in)) return;
    // Only modes 1 to 8 are accepted; a rejected record keeps the previous mode and extents.
    if (mode < 1 || mode > 8) return p.damaged("unknown mapping mode");
    DcState& d = p.dc();
    const MapMode previous = d.mapMode;
    d.mapMode = static_cast<MapMode>(mode);
    switch (d.mapMode) {
    case MapMode::Text: d.windowExt = d.viewportExt = QSizeF(1, 1); break;
    // Fixed modes pass units per millimetre: 10 for tenths, 100 for hundredths of a millimetre,
    // and per-inch counts divided by 25.4.
    case MapMode::LoMetric: setFixedExtents(p, 10); break;
    case MapMode::HiMetric: setFixedExtents(p, 100); break;
    case MapMode::LoEnglish: setFixedExtents(p, 100 / 25.4); break;
    case MapMode::HiEnglish: setFixedExtents(p, 1000 / 25.4); break;
    case MapMode::Twips: setFixedExtents(p, 1440 / 25.4); break;
    case MapMode::Isotropic:
        // From a fixed mode the extents stay; from text mode they start as one to one.
        if (previous == MapMode::Text) d.windowExt = d.viewportExt = QSizeF(1, 1);
        else if (previous != MapMode::Isotropic && previous != MapMode::Anisotropic) setFixedExtents(p, 10);
        break;
    // Anisotropic keeps extents left by fixed or isotropic modes and resets them only after text
    // mode.
    case MapMode::Anisotropic:
        if (previous == MapMode::Text) d.windowExt = d.viewportExt = QSizeF(1, 1);
        break;
    }
}

static bool extentMode(Player& p) {
    return p.dc().mapMode == MapMode::Isotropic || p.dc().mapMode == MapMode::Anisotropic;
}

// Zero extents are reported in every mode; nonzero ones take effect only under isotropic or
// anisotropic mapping.
void SetWindowExtEx(Player& p, const Record&, ByteReader& in) {
    const double cx = in.i32le(), cy = in.i32le();
    if (TooShort(p, in)) return;
    if (cx == 0 || cy == 0) return p.damaged("zero window extent");
    if (extentMode(p)) p.dc().windowExt = QSizeF(cx, cy);
}

void SetViewportExtEx(Player& p, const Record&, ByteReader& in) {
    const double cx = in.i32le(), cy = in.i32le();
    if (TooShort(p, in)) return;
    if (cx == 0 || cy == 0) return p.damaged("zero viewport extent");
    if (extentMode(p)) p.dc().viewportExt = QSizeF(cx, cy);
}

// Origins apply in every mapping mode.
void SetWindowOrgEx(Player& p, const Record&, ByteReader& in) {
    const QPointF org = ReadPointL(in);
    if (TooShort(p, in)) return;
    p.dc().windowOrg = org;
}

void SetViewportOrgEx(Player& p, const Record&, ByteReader& in) {
    const QPointF org = ReadPointL(in);
    if (TooShort(p, in)) return;
    p.dc().viewportOrg = org;
}

// Each extent is multiplied by num/den, e.g. 1000 with 3/2 becomes 1500; a zero anywhere is
// rejected before it can divide or collapse the extent.
static void scaleExtent(Player& p, ByteReader& in, QSizeF& ext) {
    const double xNum = in.i32le(), xDen = in.i32le(), yNum = in.i32le(), yDen = in.i32le();
    if (TooShort(p, in)) return;
    if (xDen == 0 || yDen == 0 || xNum == 0 || yNum == 0) return p.damaged("zero scale factor");
    if (extentMode(p)) ext = QSizeF(ext.width() * xNum / xDen, ext.height() * yNum / yDen);
}

void ScaleViewportExtEx(Player& p, const Record&, ByteReader& in) { scaleExtent(p, in, p.dc().viewportExt); }
void ScaleWindowExtEx(Player& p, const Record&, ByteReader& in) { scaleExtent(p, in, p.dc().windowExt); }

void SetWorldTransform(Player& p, const Record&, ByteReader& in) {
    const QTransform xf = ReadXForm(in);
    if (TooShort(p, in)) return;
    if (!p.transformUsable(xf)) return p.damaged("degenerate world transform");
    // Setting a world transform switches on advanced graphics, which also stops platformBox
    // trimming box edges.
    p.dc().world = xf;
    p.dc().advancedGraphics = true;
}

void ModifyWorldTransform(Player& p, const Record&, ByteReader& in) {
    const QTransform xf = ReadXForm(in);
    const std::uint32_t mode = in.u32le();
    if (TooShort(p, in)) return;
    QTransform& world = p.dc().world;
    // The identity case returns before advancedGraphics is set.
    switch (mode) {
    case 1: world.reset(); return;                 // MWT_IDENTITY
    case 2: world = xf * world; break;             // MWT_LEFTMULTIPLY: xf applies first
    case 3: world = world * xf; break;             // MWT_RIGHTMULTIPLY
    case 4: world = xf; break;                     // MWT_SET
    default: return p.damaged("unknown world transform mode");
    }
    // A product that is no longer usable falls back to identity rather than keeping the bad
    // matrix.
    if (!p.transformUsable(world)) {
        world.reset();
        p.damaged("degenerate world transform");
    }
    p.dc().advancedGraphics = true;
}

void SetBkMode(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t mode = in.u32le();
    if (TooShort(p, in)) return;
    // Any value other than 2 counts as transparent.
    p.dc().bkOpaque = mode == 2; // TRANSPARENT 1, OPAQUE 2
}

void SetBkColor(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t c = in.u32le();
    if (TooShort(p, in)) return;
    p.dc().bkColor = ColorRef(c);
}

void SetTextColor(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t c = in.u32le();
    if (TooShort(p, in)) return;
    p.dc().textColor = ColorRef(c);
}

void SetTextAlign(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t align = in.u32le();
    if (TooShort(p, in)) return;
    p.dc().textAlign = align;
}

void SetPolyFillMode(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t mode = in.u32le();
    if (TooShort(p, in)) return;
    // 2 selects winding fill; any other value selects even-odd.
    p.dc().windingFill = mode == 2;
}

void SetRop2(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t rop = in.u32le();
    if (TooShort(p, in)) return;
    // Values outside 1..16 are reported and leave the previous mode.
    if (rop < 1 || rop > 16) return p.damaged("unknown ROP2");
    p.dc().rop2 = rop;
}

void SetStretchBltMode(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t mode = in.u32le();
    if (TooShort(p, in)) return;
    p.dc().stretchMode = mode;
}

void SetArcDirection(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t dir = in.u32le();
    if (TooShort(p, in)) return;
    p.dc().arcClockwise = dir == 2;
}

void SetMiterLimit(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t limit = in.u32le();
    if (TooShort(p, in)) return;
    // Limits outside 1..999 are ignored without a report.
    if (limit >= 1 && limit < 1000) p.dc().miterLimit = limit;
}

void SaveDc(Player& p, const Record&, ByteReader&) { p.saveDc(); }

void RestoreDc(Player& p, const Record&, ByteReader& in) {
    const std::int32_t which = in.i32le();
    if (TooShort(p, in)) return;
    p.restoreDc(which);
}

void IntersectClipRect(Player& p, const Record&, ByteReader& in) {
    const QRectF r = ReadRectL(in);
    if (TooShort(p, in)) return;
    combineClip(p, r, false);
}

void ExcludeClipRect(Player& p, const Record&, ByteReader& in) {
    const QRectF r = ReadRectL(in);
    if (TooShort(p, in)) return;
    combineClip(p, r, true);
}

void OffsetClipRgn(Player& p, const Record&, ByteReader& in) {
    const QPointF offset = ReadPointL(in);
    if (TooShort(p, in)) return;
    auto& clip = p.dc().clip.path;
    if (!clip) return;
    // The offset is logical; move by its device length.
    const QTransform t = p.logicalToDevice();
    // Subtracting the mapped origin drops the mapping's translation and keeps its scale: at scale
    // 2 an offset of (5,0) moves the clip 10 device units.
    const QPointF d = t.map(offset) - t.map(QPointF(0, 0));
    clip->translate(d);
    p.clipChanged();
}

void ExtSelectClipRgn(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t cbRgnData = in.u32le();
    const std::uint32_t mode = in.u32le();
    if (TooShort(p, in)) return;
    // An empty region matters only for RGN_COPY, where it removes clipping; other modes ignore it.
    if (cbRgnData == 0) {
        if (mode == 5) {
            p.dc().clip.path.reset(); // RGN_COPY with no region: no clipping
            p.clipChanged();
        }
        return;
    }
    // Region bytes are read through their own reader taken from the record body.
    ByteReader rgn = in.take(cbRgnData);
    // RGNDATAHEADER: dwSize, iType, nCount, nRgnSize, rclBounds; then nCount RectL (device units).
    rgn.u32le();
    rgn.u32le();
    const std::uint32_t count = rgn.u32le();
    rgn.u32le();
    rgn.skip(16);
    // The header reads are checked once; the rectangle count is bounded by division so it cannot
    // overflow.
    if (rgn.failed() || count > rgn.remaining() / 16) return p.damaged("region data out of range");
    QPainterPath region;
    region.setFillRule(Qt::WindingFill);
    for (std::uint32_t i = 0; i < count; ++i) region.addRect(ReadRectL(rgn).normalized());
    // Several rectangles are merged into one outline; under the winding rule overlaps count once.
    if (count > 1) region = region.simplified();
    combineRegion(p, region, mode);
}

void SetMetaRgn(Player& p, const Record&, ByteReader&) {
    DcState& d = p.dc();
    if (d.clip.path) {
        // The clip folds into the meta region by intersection and is then cleared; clipChanged
        // runs even when there was no clip.
        d.meta.path = d.meta.path ? d.meta.path->intersected(*d.clip.path) : *d.clip.path;
        d.clip.path.reset();
    }
    p.clipChanged();
}

void SelectClipPath(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t mode = in.u32le();
    if (TooShort(p, in)) return;
    DcState& d = p.dc();
    // Only a finished path qualifies: an open bracket leaves pathClosed false.
    if (!d.pathClosed) return p.damaged("no closed path to clip with");
    const QTransform t = p.logicalToDevice();
    if (p.transformUsable(t)) {
        // The path is mapped to device space like every clip and takes the current fill rule.
        QPainterPath area = t.map(d.path);
        area.setFillRule(d.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
        combineRegion(p, area, mode);
    }
    // The path is consumed even when the mapping is unusable and no clip changes.
    d.path = QPainterPath();
    d.pathClosed = false;
}

void MoveToEx(Player& p, const Record&, ByteReader& in) {
    const QPointF pt = ReadPointL(in);
    if (TooShort(p, in)) return;
    DcState& d = p.dc();
    d.current = pt;
    // Inside a path bracket the move starts a new figure.
    if (d.inPath) d.path.moveTo(pt);
}

} // namespace vistel::emf_qt::handlers
