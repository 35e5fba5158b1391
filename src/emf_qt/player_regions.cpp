// Handlers that paint regions: FillRgn, PaintRgn, FrameRgn, InvertRgn. Region
// rectangles are device units, so these draw in device space.
#include "handlers.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace vistel::emf_qt::handlers {

static bool readRegion(Player& p, ByteReader& in, std::uint32_t cbRgnData, QPainterPath& region) {
    ByteReader rgn = in.take(cbRgnData);
    rgn.skip(8);
    const std::uint32_t count = rgn.u32le();
    rgn.skip(4 + 16);
    if (rgn.failed() || count > rgn.remaining() / 16) {
        p.damaged("region data out of range");
        return false;
    }
    region = ReadRegionRects(rgn, count);
    return true;
}

void FillRgn(Player& p, const Record&, ByteReader& in) {
    in.skip(16);
    const std::uint32_t cbRgnData = in.u32le(), brushIndex = in.u32le();
    if (TooShort(p, in)) return;
    QPainterPath region;
    if (!readRegion(p, in, cbRgnData, region)) return;
    const BrushSpec saved = p.dc().brush;
    const PenSpec savedPen = p.dc().pen;
    p.selectObject(brushIndex);
    p.dc().pen.style = 5;
    // Region rectangles are device units: draw them in device space.
    const QTransform world = p.dc().world;
    p.dc().world = p.pageTransform().inverted();
    p.drawPath(region, true, false);
    p.dc().world = world;
    p.dc().brush = saved;
    p.dc().pen = savedPen;
}

void PaintRgn(Player& p, const Record&, ByteReader& in) {
    in.skip(16);
    const std::uint32_t cbRgnData = in.u32le();
    if (TooShort(p, in)) return;
    QPainterPath region;
    if (!readRegion(p, in, cbRgnData, region)) return;
    const PenSpec savedPen = p.dc().pen;
    const QTransform world = p.dc().world;
    p.dc().pen.style = 5;
    p.dc().world = p.pageTransform().inverted();
    p.drawPath(region, true, false);
    p.dc().world = world;
    p.dc().pen = savedPen;
}

void FrameRgn(Player& p, const Record&, ByteReader& in) {
    in.skip(16);
    const std::uint32_t cbRgnData = in.u32le(), brushIndex = in.u32le();
    const double width = in.i32le(), height = in.i32le();
    if (TooShort(p, in)) return;
    QPainterPath region;
    if (!readRegion(p, in, cbRgnData, region)) return;
    // The frame is the region less the region shrunk by the stroke size, filled
    // with the brush (region units are device units).
    const BrushSpec saved = p.dc().brush;
    const PenSpec savedPen = p.dc().pen;
    const QTransform world = p.dc().world;
    p.selectObject(brushIndex);
    p.dc().pen.style = 5;
    p.dc().world = p.pageTransform().inverted();
    QPainterPathStroker stroker;
    stroker.setWidth(2 * std::max(1.0, std::max(std::abs(width), std::abs(height))));
    stroker.setJoinStyle(Qt::MiterJoin);
    p.drawPath(stroker.createStroke(region).intersected(region), true, false);
    p.dc().world = world;
    p.dc().brush = saved;
    p.dc().pen = savedPen;
}

void InvertRgn(Player& p, const Record&, ByteReader& in) {
    in.skip(16);
    const std::uint32_t cbRgnData = in.u32le();
    if (TooShort(p, in)) return;
    QPainterPath region;
    if (!readRegion(p, in, cbRgnData, region)) return;
    const PenSpec savedPen = p.dc().pen;
    const BrushSpec savedBrush = p.dc().brush;
    const QTransform world = p.dc().world;
    const std::uint32_t rop = p.dc().rop2;
    p.dc().pen.style = 5;
    p.dc().brush = SolidBrush(Qt::white);
    p.dc().rop2 = 7; // white XOR destination inverts it
    p.dc().world = p.pageTransform().inverted();
    p.drawPath(region, true, false);
    p.dc().world = world;
    p.dc().pen = savedPen;
    p.dc().brush = savedBrush;
    p.dc().rop2 = rop;
}

} // namespace vistel::emf_qt::handlers
