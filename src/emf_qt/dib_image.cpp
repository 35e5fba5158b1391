/*
 * Turns the bitmap that a record points to into a QImage. decode() slices the header and bits out
 * of the record and runs the plain layer's DIB decoder. RecordDib then either hands an embedded
 * JPEG/PNG to Qt's readers after a pixel-count check, or copies the decoded 32-bit pixels row by
 * row, forcing them opaque or capping premultiplied channels. RecordMonoDib paints 1-bit indices
 * in two caller-chosen colours and passes any other depth to RecordDib. Failures come back as a
 * null image with the `error` string set.
 */
#include "dib_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace vistel::emf_qt {

namespace {

// A zero header size is refused before slicing. Both slices are bounds-checked against the record,
// and usage 1 selects palette-index colours while any other value selects RGB.
emf::DibImage decode(const emf::Record& record, const DibRef& ref, std::string& error) {
    emf::DibImage dib;
    if (ref.cbBmi == 0) {
        error = "no bitmap in the record";
        return dib;
    }
    const emf::ByteReader info = record.at(ref.offBmi, ref.cbBmi);
    const emf::ByteReader bits = record.at(ref.offBits, ref.cbBits);
    if (info.failed() || bits.failed()) {
        error = "bitmap offsets outside the record";
        return dib;
    }
    dib = emf::DecodeDib(info.whole(), bits.whole(),
                         ref.usage == 1 ? emf::DibColors::Palette : emf::DibColors::Rgb);
    if (!dib.ok()) error = dib.error;
    return dib;
}

} // namespace

DibRef ReadDibRefUsageFirst(emf::ByteReader& in) {
    DibRef ref;
    ref.usage = in.u32le();
    ref.offBmi = in.u32le();
    ref.cbBmi = in.u32le();
    ref.offBits = in.u32le();
    ref.cbBits = in.u32le();
    return ref;
}

DibRef ReadDibRefUsageLast(emf::ByteReader& in) {
    DibRef ref;
    ref.offBmi = in.u32le();
    ref.cbBmi = in.u32le();
    ref.offBits = in.u32le();
    ref.cbBits = in.u32le();
    ref.usage = in.u32le();
    return ref;
}

// A JPEG or PNG payload states its own size, which may be far beyond its bytes:
// the size is checked against the same pixel cap as plain bitmaps before the
// decoder allocates anything.
static QImage DecodeEmbeddedImage(const std::vector<std::uint8_t>& encoded, std::string& error) {
    // fromRawData wraps the vector's bytes without copying them, so `encoded` must outlive the
    // buffer and reader, which live only inside this function.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(encoded.data()),
                                               static_cast<qsizetype>(encoded.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // QImageReader::size() reads only the image header, so the pixel cap is checked before any
    // pixel buffer exists.
    const QSize size = reader.size();
    if (!size.isValid()) {
        error = "embedded JPEG/PNG bitmap does not decode";
        return {};
    }
    // The product is taken in 64 bits: e.g. 70000 × 70000 is 4.9e9, which would wrap in 32 bits.
    if (static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()) > emf::kMaxDibPixels) {
        error = "embedded JPEG/PNG bitmap too large";
        return {};
    }
    QImage image = reader.read();
    if (image.isNull()) error = "embedded JPEG/PNG bitmap does not decode";
    return image;
}

QImage RecordDib(const emf::Record& record, const DibRef& ref, bool keepAlpha, std::string& error) {
    emf::DibImage dib = decode(record, ref, error);
    if (!dib.ok() || !error.empty()) return {};
    if (!dib.encoded.empty()) return DecodeEmbeddedImage(dib.encoded, error);
    // 32-bit alpha bytes count only for AlphaBlend, whose source pixels are already
    // multiplied by their alpha; run-length gaps (all zero) leave the destination alone.
    const bool premultiplied = dib.hasAlpha && keepAlpha;
    // Run-length bitmaps get the premultiplied format even without keepAlpha, because in that
    // format an all-zero pixel is fully transparent.
    const bool alpha = premultiplied || dib.runLength;
    QImage image(dib.width, dib.height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) {
        error = "bitmap too large for memory";
        return {};
    }
    for (int y = 0; y < dib.height; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        // dib.pixels holds width 32-bit values per row, so row y starts at y × width and is copied
        // into that row's scanline.
        std::memcpy(line, dib.pixels.data() + std::size_t(y) * dib.width, std::size_t(dib.width) * 4);
        if (!alpha) {
            // RGB32 expects 0xFF in the top byte; this sets it whatever the source stored there.
            for (int x = 0; x < dib.width; ++x) line[x] |= 0xFF000000u;
        } else if (premultiplied) {
            // A colour channel above its alpha is not a valid premultiplied pixel and
            // would overflow when blended: such channels are capped at the alpha.
            for (int x = 0; x < dib.width; ++x) {
                const std::uint32_t v = line[x], a = v >> 24;
                // E.g. 0x80FF4020 becomes 0x80804020: red 0xFF is capped at alpha 0x80.
                const std::uint32_t r = std::min((v >> 16) & 0xFF, a), g = std::min((v >> 8) & 0xFF, a),
                                    b = std::min(v & 0xFF, a);
                line[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
    return image;
}

QImage RecordMonoDib(const emf::Record& record, const DibRef& ref, const QColor& zero, const QColor& one,
                     std::string& error) {
    emf::DibImage dib = decode(record, ref, error);
    if (!error.empty()) return {};
    // Other depths are decoded a second time through RecordDib, with alpha dropped.
    if (!dib.monochrome) return RecordDib(record, ref, false, error);
    QImage image(dib.width, dib.height, QImage::Format_RGB32);
    if (image.isNull()) {
        error = "bitmap too large for memory";
        return {};
    }
    const QRgb c0 = zero.rgb(), c1 = one.rgb();
    for (int y = 0; y < dib.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Any non-zero index takes `one`. QColor::rgb() always carries full alpha, so both colours
        // draw opaque.
        for (int x = 0; x < dib.width; ++x) line[x] = dib.indices[std::size_t(y) * dib.width + x] ? c1 : c0;
    }
    return image;
}

} // namespace vistel::emf_qt
