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
    if (rop == 0x00AA0029) return; // destination unchanged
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

// The fields BitBlt, StretchBlt, AlphaBlend, TransparentBlt and MaskBlt share:
// bounds, destination, one operation word (raster operation, blend function or
// transparent colour), source origin, source transform and background colour,
// and the source bitmap.
struct BltHead {
    QRectF dest;
    std::uint32_t word = 0;
    double xSrc = 0, ySrc = 0;
    DibRef src;
};

BltHead readBltHead(ByteReader& in) {
    BltHead h;
    in.skip(16); // bounds
    const double xDest = in.i32le(), yDest = in.i32le(), cxDest = in.i32le(), cyDest = in.i32le();
    h.dest = QRectF(xDest, yDest, cxDest, cyDest);
    h.word = in.u32le();
    h.xSrc = in.i32le();
    h.ySrc = in.i32le();
    in.skip(24); // source transform
    in.u32le();  // source background colour
    h.src = ReadDibRefUsageFirst(in);
    return h;
}

void blit(Player& p, const Record& rec, ByteReader& in, bool stretch) {
    const BltHead h = readBltHead(in);
    double cxSrc = h.dest.width(), cySrc = h.dest.height();
    if (stretch) {
        cxSrc = in.i32le();
        cySrc = in.i32le();
    }
    if (TooShort(p, in)) return;
    if (h.src.cbBmi == 0) return patternBlit(p, h.dest, h.word);
    std::string error;
    const QImage image = RecordMonoDib(rec, h.src, p.dc().textColor, p.dc().bkColor, error);
    if (image.isNull()) return p.damaged("bitmap: " + error);
    p.drawImage(h.dest, image, sourceRect(image, h.xSrc, h.ySrc, cxSrc, cySrc), h.word);
}

} // namespace

void BitBlt(Player& p, const Record& rec, ByteReader& in) { blit(p, rec, in, false); }
void StretchBlt(Player& p, const Record& rec, ByteReader& in) { blit(p, rec, in, true); }

void StretchDiBits(Player& p, const Record& rec, ByteReader& in) {
    in.skip(16);
    const double xDest = in.i32le(), yDest = in.i32le(), xSrc = in.i32le(), ySrc = in.i32le(),
                 cxSrc = in.i32le(), cySrc = in.i32le();
    const DibRef ref = ReadDibRefUsageLast(in);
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
    const DibRef ref = ReadDibRefUsageLast(in);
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
    const BltHead h = readBltHead(in);
    const double cxSrc = in.i32le(), cySrc = in.i32le();
    if (TooShort(p, in)) return;
    const double constantAlpha = ((h.word >> 16) & 0xFF) / 255.0;
    const bool perPixel = (h.word >> 24) & 0x01; // AC_SRC_ALPHA
    std::string error;
    const QImage image = RecordDib(rec, h.src, perPixel, error);
    if (image.isNull()) return p.damaged("bitmap: " + error);
    p.drawImage(h.dest, image, sourceRect(image, h.xSrc, h.ySrc, cxSrc, cySrc), 0x00CC0020, constantAlpha);
}

void TransparentBlt(Player& p, const Record& rec, ByteReader& in) {
    const BltHead h = readBltHead(in);
    const double cxSrc = in.i32le(), cySrc = in.i32le();
    if (TooShort(p, in)) return;
    std::string error;
    QImage image = RecordDib(rec, h.src, false, error);
    if (image.isNull()) return p.damaged("bitmap: " + error);
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ColorRef(h.word).rgb() | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == key) line[x] = 0;
    }
    p.drawImage(h.dest, image, sourceRect(image, h.xSrc, h.ySrc, cxSrc, cySrc), 0x00CC0020);
}

void MaskBlt(Player& p, const Record& rec, ByteReader& in) {
    const BltHead h = readBltHead(in);
    const double xMask = in.i32le(), yMask = in.i32le();
    const DibRef mask = ReadDibRefUsageFirst(in);
    if (TooShort(p, in)) return;
    if (h.src.cbBmi == 0) return patternBlit(p, h.dest, h.word & 0x00FFFFFF);
    const double xSrc = h.xSrc, ySrc = h.ySrc;
    std::string error;
    QImage image = RecordDib(rec, h.src, false, error);
    if (image.isNull()) return p.damaged("bitmap: " + error);
    // Where the mask is 1 the source is drawn (the foreground operation); elsewhere
    // the destination stays, the usual use of the background operation.
    if (mask.cbBmi != 0) {
        const QImage bits = RecordMonoDib(rec, mask, Qt::black, Qt::white, error);
        if (!bits.isNull()) {
            image = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                const int my = y - static_cast<int>(ySrc) + static_cast<int>(yMask);
                for (int x = 0; x < image.width(); ++x) {
                    const int mx = x - static_cast<int>(xSrc) + static_cast<int>(xMask);
                    const bool on = my >= 0 && my < bits.height() && mx >= 0 && mx < bits.width() &&
                                    qRed(bits.pixel(mx, my)) > 127;
                    if (!on) line[x] = 0;
                }
            }
        }
    }
    p.drawImage(h.dest, image, sourceRect(image, xSrc, ySrc, h.dest.width(), h.dest.height()), 0x00CC0020);
}

} // namespace vistel::emf_qt::handlers
