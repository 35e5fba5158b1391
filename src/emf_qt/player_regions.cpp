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

// Fills a region path in device space with the pen off, after `setUp` has chosen
// the brush (and raster operation); the pen, brush, transform and raster
// operation of the device context are as before afterwards.
template <typename SetUp>
static void fillInDeviceSpace(Player& p, const QPainterPath& path, SetUp setUp) {
    DcState& d = p.dc();
    const PenSpec savedPen = d.pen;
    const BrushSpec savedBrush = d.brush;
    const QTransform savedWorld = d.world;
    const std::uint32_t savedRop = d.rop2;
    setUp();
    d.pen.style = 5;
    d.world = p.pageTransform().inverted();
    p.drawPath(path, true, false);
    d.world = savedWorld;
    d.pen = savedPen;
    d.brush = savedBrush;
    d.rop2 = savedRop;
}

void FillRgn(Player& p, const Record&, ByteReader& in) {
    in.skip(16);
    const std::uint32_t cbRgnData = in.u32le(), brushIndex = in.u32le();
    if (TooShort(p, in)) return;
    QPainterPath region;
    if (!readRegion(p, in, cbRgnData, region)) return;
    fillInDeviceSpace(p, region, [&] { p.selectObject(brushIndex); });
}

void PaintRgn(Player& p, const Record&, ByteReader& in) {
    in.skip(16);
    const std::uint32_t cbRgnData = in.u32le();
    if (TooShort(p, in)) return;
    QPainterPath region;
    if (!readRegion(p, in, cbRgnData, region)) return;
    fillInDeviceSpace(p, region, [] {});
}

void FrameRgn(Player& p, const Record&, ByteReader& in) {
    in.skip(16);
    const std::uint32_t cbRgnData = in.u32le(), brushIndex = in.u32le();
    const double width = in.i32le(), height = in.i32le();
    if (TooShort(p, in)) return;
    QPainterPath region;
    if (!readRegion(p, in, cbRgnData, region)) return;
    // The frame is the region less the region shrunk by the stroke size, filled
    // with the brush.
    QPainterPathStroker stroker;
    stroker.setWidth(2 * std::max(1.0, std::max(std::abs(width), std::abs(height))));
    stroker.setJoinStyle(Qt::MiterJoin);
    fillInDeviceSpace(p, stroker.createStroke(region).intersected(region), [&] { p.selectObject(brushIndex); });
}

void InvertRgn(Player& p, const Record&, ByteReader& in) {
    in.skip(16);
    const std::uint32_t cbRgnData = in.u32le();
    if (TooShort(p, in)) return;
    QPainterPath region;
    if (!readRegion(p, in, cbRgnData, region)) return;
    fillInDeviceSpace(p, region, [&] {
        p.dc().brush = SolidBrush(Qt::white);
        p.dc().rop2 = 7; // white XOR destination inverts it
    });
}

} // namespace vistel::emf_qt::handlers
