// Handlers that draw bitmaps: BitBlt, StretchBlt, StretchDIBits,
// SetDIBitsToDevice, AlphaBlend, TransparentBlt.
#include "dib_image.h"
#include "handlers.h"

#include <cmath>

namespace vistel::emf_qt::handlers {

namespace {

constexpr std::uint32_t kPatCopy = 0x00F00021, kBlackness = 0x00000042, kWhiteness = 0x00FF0062,
                        kPatInvert = 0x005A0049, kDstInvert = 0x00550009;

// A blit without a source bitmap: fills the destination with the brush or a fixed colour.
void patternBlit(Player& p, const QRectF& dest, std::uint32_t rop) {
    DcState& d = p.dc();
    const BrushSpec savedBrush = d.brush;
    const PenSpec savedPen = d.pen;
    if (rop == kBlackness) d.brush = SolidBrush(Qt::black);
    else if (rop == kWhiteness) d.brush = SolidBrush(Qt::white);
    else if (rop != kPatCopy) {
        if (rop != kPatInvert && rop != kDstInvert) p.warn("raster operation without a source drawn as a fill");
        if (rop == kPatInvert || rop == kDstInvert) return; // inversions need the destination
    }
    d.pen.style = 5;
    QPainterPath path;
    path.addRect(dest.normalized());
    const bool inPath = d.inPath;
    d.inPath = false;
    p.drawPath(path, true, false);
    d.inPath = inPath;
    d.brush = savedBrush;
    d.pen = savedPen;
}

// Source rectangle in bitmap pixels. DIB source coordinates count from the bottom
// row for bottom-up bitmaps as the image is stored; QImage rows run top-down, and
// the decoder already flipped them, so y is measured from the top here.
QRectF sourceRect(const QImage& image, double x, double y, double w, double h) {
    QRectF r(x, y, w, h);
    if (w == 0 || h == 0) r = QRectF(0, 0, image.width(), image.height());
    return r;
}

void blit(Player& p, const Record& rec, ByteReader& in, bool stretch) {
    in.skip(16); // bounds
    const double xDest = in.i32le(), yDest = in.i32le(), cxDest = in.i32le(), cyDest = in.i32le();
    const std::uint32_t rop = in.u32le();
    const double xSrc = in.i32le(), ySrc = in.i32le();
    in.skip(24); // source transform
    in.u32le();  // source background colour
    DibRef ref;
    ref.usage = in.u32le();
    ref.offBmi = in.u32le();
    ref.cbBmi = in.u32le();
    ref.offBits = in.u32le();
    ref.cbBits = in.u32le();
    double cxSrc = cxDest, cySrc = cyDest;
    if (stretch) {
        cxSrc = in.i32le();
        cySrc = in.i32le();
    }
    if (TooShort(p, in)) return;
    const QRectF dest(xDest, yDest, cxDest, cyDest);
    if (ref.cbBmi == 0) return patternBlit(p, dest, rop);
    std::string error;
    const QImage image = RecordMonoDib(rec, ref, p.dc().textColor, p.dc().bkColor, error);
    if (image.isNull()) return p.damaged("bitmap: " + error);
    p.drawImage(dest, image, sourceRect(image, xSrc, ySrc, cxSrc, cySrc), rop);
}

} // namespace

void BitBlt(Player& p, const Record& rec, ByteReader& in) { blit(p, rec, in, false); }
void StretchBlt(Player& p, const Record& rec, ByteReader& in) { blit(p, rec, in, true); }

void StretchDiBits(Player& p, const Record& rec, ByteReader& in) {
    in.skip(16);
    const double xDest = in.i32le(), yDest = in.i32le(), xSrc = in.i32le(), ySrc = in.i32le(),
                 cxSrc = in.i32le(), cySrc = in.i32le();
    DibRef ref;
    ref.offBmi = in.u32le();
    ref.cbBmi = in.u32le();
    ref.offBits = in.u32le();
    ref.cbBits = in.u32le();
    ref.usage = in.u32le();
    const std::uint32_t rop = in.u32le();
    const double cxDest = in.i32le(), cyDest = in.i32le();
    if (TooShort(p, in)) return;
    if (ref.cbBmi == 0) return patternBlit(p, QRectF(xDest, yDest, cxDest, cyDest), rop);
    std::string error;
    const QImage image = RecordDib(rec, ref, false, error);
    if (image.isNull()) return p.damaged("bitmap: " + error);
    // Source y counts from the bottom of the stored bitmap.
    const double top = image.height() - ySrc - cySrc;
    p.drawImage(QRectF(xDest, yDest, cxDest, cyDest), image,
                sourceRect(image, xSrc, cySrc != 0 ? top : 0, cxSrc, cySrc), rop);
}

void SetDiBitsToDevice(Player& p, const Record& rec, ByteReader& in) {
    in.skip(16);
    const double xDest = in.i32le(), yDest = in.i32le(), xSrc = in.i32le(), ySrc = in.i32le(),
                 cxSrc = in.i32le(), cySrc = in.i32le();
    DibRef ref;
    ref.offBmi = in.u32le();
    ref.cbBmi = in.u32le();
    ref.offBits = in.u32le();
    ref.cbBits = in.u32le();
    ref.usage = in.u32le();
    in.u32le(); // first scan line
    in.u32le(); // scan lines
    if (TooShort(p, in)) return;
    std::string error;
    const QImage image = RecordDib(rec, ref, false, error);
    if (image.isNull()) return p.damaged("bitmap: " + error);
    const double top = image.height() - ySrc - cySrc;
    p.drawImage(QRectF(xDest, yDest, cxSrc, cySrc), image, sourceRect(image, xSrc, top, cxSrc, cySrc), 0x00CC0020);
}

void AlphaBlend(Player& p, const Record& rec, ByteReader& in) {
    in.skip(16);
    const double xDest = in.i32le(), yDest = in.i32le(), cxDest = in.i32le(), cyDest = in.i32le();
    const std::uint32_t blend = in.u32le();
    const double xSrc = in.i32le(), ySrc = in.i32le();
    in.skip(24 + 4);
    DibRef ref;
    ref.usage = in.u32le();
    ref.offBmi = in.u32le();
    ref.cbBmi = in.u32le();
    ref.offBits = in.u32le();
    ref.cbBits = in.u32le();
    const double cxSrc = in.i32le(), cySrc = in.i32le();
    if (TooShort(p, in)) return;
    const double constantAlpha = ((blend >> 16) & 0xFF) / 255.0;
    const bool perPixel = (blend >> 24) & 0x01; // AC_SRC_ALPHA
    std::string error;
    const QImage image = RecordDib(rec, ref, perPixel, error);
    if (image.isNull()) return p.damaged("bitmap: " + error);
    p.drawImage(QRectF(xDest, yDest, cxDest, cyDest), image, sourceRect(image, xSrc, ySrc, cxSrc, cySrc),
                0x00CC0020, constantAlpha);
}

void TransparentBlt(Player& p, const Record& rec, ByteReader& in) {
    in.skip(16);
    const double xDest = in.i32le(), yDest = in.i32le(), cxDest = in.i32le(), cyDest = in.i32le();
    const std::uint32_t transparent = in.u32le();
    const double xSrc = in.i32le(), ySrc = in.i32le();
    in.skip(24 + 4);
    DibRef ref;
    ref.usage = in.u32le();
    ref.offBmi = in.u32le();
    ref.cbBmi = in.u32le();
    ref.offBits = in.u32le();
    ref.cbBits = in.u32le();
    const double cxSrc = in.i32le(), cySrc = in.i32le();
    if (TooShort(p, in)) return;
    std::string error;
    QImage image = RecordDib(rec, ref, false, error);
    if (image.isNull()) return p.damaged("bitmap: " + error);
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ColorRef(transparent).rgb() | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == key) line[x] = 0;
    }
    p.drawImage(QRectF(xDest, yDest, cxDest, cyDest), image, sourceRect(image, xSrc, ySrc, cxSrc, cySrc), 0x00CC0020);
}

} // namespace vistel::emf_qt::handlers
