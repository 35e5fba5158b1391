/*
 * Builds an enhanced metafile in memory as a growing little-endian byte vector. The constructor
 * writes the header record with zero placeholders for its totals. Each state, object or drawing
 * call then appends one record, framed by begin() and end(). Drawing calls also grow a bounding
 * box, widened by half the current pen width. A slot table hands out object handles, and a stack
 * of states holds the pen width and current position, mirroring SaveDC and RestoreDC. finish()
 * appends EMR_EOF and patches the bounds, byte count, record count and handle count into the
 * header. Every call made after that throws through checkOpen.
 */
#include "emf/emf_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace vistel::emf {

namespace {

// Record types ([MS-EMF] 2.1.1).
constexpr std::uint32_t kHeader = 1, kPolygon = 3, kPolyline = 4, kEof = 14, kSetBkMode = 18,
                        kSetPolyFillMode = 19, kSetTextAlign = 22, kSetTextColor = 24, kSetBkColor = 25,
                        kMoveToEx = 27, kExcludeClipRect = 29, kIntersectClipRect = 30, kSaveDc = 33,
                        kRestoreDc = 34, kSelectObject = 37, kCreatePen = 38, kCreateBrushIndirect = 39,
                        kDeleteObject = 40, kEllipse = 42, kRectangle = 43, kLineTo = 54, kExtSelectClipRgn = 75,
                        kStretchDiBits = 81, kExtCreateFontIndirectW = 82, kExtTextOutW = 84, kPolygon16 = 86,
                        kPolyline16 = 87, kAlphaBlend = 114;
constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
constexpr std::uint32_t kHeaderFixedSize = 108;
constexpr std::uint32_t kRgnCopy = 5;
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint32_t kGmCompatible = 1;
constexpr std::uint32_t kStockFlag = 0x80000000u;
// Upper limit that the point, text and image size checks use for one record.
constexpr std::uint64_t kMaxRecordSize = 0x7FFFFFF0u;

// Copies the raw IEEE bits so float fields are written as ordinary 32-bit values.
std::uint32_t FloatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

bool Fits16(Point p) {
    return p.x >= std::numeric_limits<std::int16_t>::min() && p.x <= std::numeric_limits<std::int16_t>::max() &&
           p.y >= std::numeric_limits<std::int16_t>::min() && p.y <= std::numeric_limits<std::int16_t>::max();
}

// Rounds up to a multiple of 4: 6 becomes 8, and 8 stays 8.
std::uint32_t Pad4(std::uint64_t n) { return std::uint32_t((n + 3) & ~std::uint64_t(3)); }

// Any style other than Solid or Clear is written as hatched. HatchCode then supplies the pattern
// and gives 0 for styles that are not hatches.
std::uint32_t BrushStyleCode(BrushStyle s) {
    return s == BrushStyle::Solid ? 0 : s == BrushStyle::Clear ? 1 : 2; // BS_SOLID, BS_NULL, BS_HATCHED
}
std::uint32_t HatchCode(BrushStyle s) {
    switch (s) {
    case BrushStyle::Horizontal: return 0;
    case BrushStyle::Vertical: return 1;
    case BrushStyle::FDiagonal: return 2;
    case BrushStyle::BDiagonal: return 3;
    case BrushStyle::Cross: return 4;
    case BrushStyle::DiagCross: return 5;
    default: return 0;
    }
}

} // namespace

EmfWriter::EmfWriter(Header h) {
    std::u16string desc = std::move(h.description);
    // The description is stored NUL-terminated and at most 0x10000 UTF-16 units long, counting
    // that NUL.
    if (!desc.empty() && desc.back() != u'\0') desc.push_back(u'\0');
    if (desc.size() > 0x10000) throw std::invalid_argument("metafile description too long");
    const std::uint32_t descBytes = Pad4(desc.size() * 2);
    m_bytes.reserve(4096);
    const auto at = begin(kHeader);
    // These bounds stay as the empty rectangle {0,0,-1,-1} if nothing that extends the bounds is
    // ever drawn.
    putRect({0, 0, -1, -1}); // bounds: completed by finish()
    putRect(h.frame);
    put32(kSignature);
    put32(0x10000);
    put32(0); // nBytes
    put32(0); // nRecords
    put32(0); // nHandles (16 bits) and reserved
    put32(std::uint32_t(desc.size()));
    // The description sits right after the 108 fixed bytes; with no description the offset is 0.
    put32(desc.empty() ? 0 : kHeaderFixedSize);
    put32(0); // palette entries
    putI32(h.deviceWidth);
    putI32(h.deviceHeight);
    putI32(h.millimetersWidth);
    putI32(h.millimetersHeight);
    put32(0); // no pixel format
    put32(0);
    put32(0); // no OpenGL
    putI32(h.micrometersWidth);
    putI32(h.micrometersHeight);
    for (char16_t c : desc) {
        m_bytes.push_back(std::uint8_t(c & 0xFF));
        m_bytes.push_back(std::uint8_t(c >> 8));
    }
    // Pads the description to 4 bytes: 3 units including the NUL take 6 bytes, padded to 8, so the
    // record is 116 bytes.
    m_bytes.resize(at + kHeaderFixedSize + descBytes, 0);
    end(at);
    // Hundredths of a millimetre per device pixel, used as the ExtTextOut scales. Example: 320000
    // µm over 1280 px gives 25. A non-positive device size gives 0.
    m_exScale = h.deviceWidth > 0 ? float(h.micrometersWidth / 10.0 / h.deviceWidth) : 0.0f;
    m_eyScale = h.deviceHeight > 0 ? float(h.micrometersHeight / 10.0 / h.deviceHeight) : 0.0f;
}

// --- record framing -------------------------------------------------------

std::size_t EmfWriter::begin(std::uint32_t type) {
    // Returns the record's start offset; the size field is left 0 until end() fills it in.
    checkOpen();
    const auto at = m_bytes.size();
    put32(type);
    put32(0);
    return at;
}

void EmfWriter::end(std::size_t start) {
    // Pads the record with zeros to a multiple of 4 and writes its length at offset 4. Example: a
    // LineTo is 8 + 8 = 16 bytes. Every record counts toward nRecords, including the header and
    // EOF.
    m_bytes.resize(start + Pad4(m_bytes.size() - start), 0);
    const auto size = std::uint32_t(m_bytes.size() - start);
    for (int i = 0; i < 4; ++i) m_bytes[start + 4 + i] = std::uint8_t(size >> (8 * i));
    ++m_records;
}

void EmfWriter::put32(std::uint32_t v) {
    // Writes the value in little-endian byte order.
    const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    m_bytes.insert(m_bytes.end(), b, b + 4);
}

void EmfWriter::putRect(const Rect& r) {
    putI32(r.left);
    putI32(r.top);
    putI32(r.right);
    putI32(r.bottom);
}

// Writes a record made only of 32-bit values, in the given order.
void EmfWriter::simple(std::uint32_t type, std::initializer_list<std::uint32_t> values) {
    const auto at = begin(type);
    for (auto v : values) put32(v);
    end(at);
}

void EmfWriter::checkOpen() const {
    if (m_finished) throw std::logic_error("metafile already finished");
}

// --- bounds ---------------------------------------------------------------

void EmfWriter::include(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    // Edges are normalised first. The first call sets the box and later calls take the union.
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (!m_anyBounds) {
        m_bounds[0] = l, m_bounds[1] = t, m_bounds[2] = r, m_bounds[3] = b;
        m_anyBounds = true;
        return;
    }
    m_bounds[0] = std::min(m_bounds[0], l);
    m_bounds[1] = std::min(m_bounds[1], t);
    m_bounds[2] = std::max(m_bounds[2], r);
    m_bounds[3] = std::max(m_bounds[3], b);
}

// A shape whose right/bottom edges are exclusive, widened by half the pen.
void EmfWriter::includeStroked(const Rect& r) {
    // Converts exclusive right and bottom edges to inclusive ones and adds half the pen. Example:
    // {0,0,10,10} with a pen of width 3 adds (-1,-1,10,10).
    const std::int64_t half = state().penWidth / 2;
    std::int64_t l = r.left, t = r.top, rr = r.right, b = r.bottom;
    if (l > rr) std::swap(l, rr);
    if (t > b) std::swap(t, b);
    include(l - half, t - half, std::max(l, rr - 1) + half, std::max(t, b - 1) + half);
}

// --- objects --------------------------------------------------------------

std::uint32_t EmfWriter::allocateHandle(bool pen, std::int32_t penWidth) {
    // Picks the lowest free index from 1 upward, so slot 0 is never handed out and a deleted
    // handle is reused by the next create.
    std::size_t i = 1;
    while (i < m_slots.size() && m_slots[i].used) ++i;
    if (i == m_slots.size()) {
        // The limit comes from nHandles being a 16-bit field.
        if (m_slots.size() >= 0xFFFF) throw std::logic_error("metafile handle table full");
        m_slots.emplace_back();
    }
    m_slots[i] = Slot{true, pen, penWidth};
    return std::uint32_t(i);
}

std::uint32_t EmfWriter::createPen(PenStyle style, std::int32_t width, Color color) {
    checkOpen();
    const std::int32_t w = std::max(width, 0);
    // Width stored for bounds: 0 for a clear pen, otherwise at least 1 even when the record says
    // 0.
    const auto handle = allocateHandle(true, style == PenStyle::Clear ? 0 : std::max(w, 1));
    const auto at = begin(kCreatePen);
    put32(handle);
    put32(static_cast<std::uint32_t>(style)); // PS_* share the engine's order
    // The pen width goes in as the x of a point whose y is 0.
    putI32(w);
    put32(0);
    // Only the low 24 bits are kept, so the top byte of the colour is dropped; the same holds for
    // the other colour writes.
    put32(color & 0xFFFFFF);
    end(at);
    return handle;
}

std::uint32_t EmfWriter::createBrush(BrushStyle style, Color color) {
    checkOpen();
    const auto handle = allocateHandle(false, 0);
    const auto at = begin(kCreateBrushIndirect);
    put32(handle);
    put32(BrushStyleCode(style));
    put32(color & 0xFFFFFF);
    put32(HatchCode(style));
    end(at);
    return handle;
}

std::uint32_t EmfWriter::createFont(const LogFont& f) {
    checkOpen();
    const auto handle = allocateHandle(false, 0);
    const auto at = begin(kExtCreateFontIndirectW);
    put32(handle);
    putI32(f.height);
    putI32(f.width);
    putI32(f.escapement);
    putI32(f.orientation);
    putI32(f.weight);
    // Packs italic, underline, strikeOut and charSet into one 32-bit value, one byte each, lowest
    // byte first; the next line packs the other four byte fields the same way.
    put32(std::uint32_t(f.italic ? 1 : 0) | std::uint32_t(f.underline ? 1 : 0) << 8 |
          std::uint32_t(f.strikeOut ? 1 : 0) << 16 | std::uint32_t(f.charSet) << 24);
    put32(std::uint32_t(f.outPrecision) | std::uint32_t(f.clipPrecision) << 8 | std::uint32_t(f.quality) << 16 |
          std::uint32_t(f.pitchAndFamily) << 24);
    // Face name: 32 UTF-16 units, NUL-terminated and NUL-filled.
    for (std::size_t i = 0; i < 32; ++i) {
        // Index 31 is always NUL, so a face name is cut to 31 units.
        const char16_t c = i < 31 && i < f.faceName.size() ? f.faceName[i] : u'\0';
        m_bytes.push_back(std::uint8_t(c & 0xFF));
        m_bytes.push_back(std::uint8_t(c >> 8));
    }
    end(at);
    return handle;
}

void EmfWriter::selectObject(std::uint32_t handle) {
    checkOpen();
    if (handle == 0 || handle >= m_slots.size() || !m_slots[handle].used)
        throw std::logic_error("select of an unknown metafile object");
    // Only selecting a pen changes the tracked width; brushes and fonts leave it as it is.
    if (m_slots[handle].pen) state().penWidth = m_slots[handle].penWidth;
    simple(kSelectObject, {handle});
}

void EmfWriter::selectStockObject(StockObject object) {
    const auto n = static_cast<std::uint32_t>(object);
    // Stock objects other than these three pens leave the tracked width unchanged.
    if (object == StockObject::NullPen) state().penWidth = 0;
    if (object == StockObject::WhitePen || object == StockObject::BlackPen) state().penWidth = 1;
    // The high bit marks a stock object index instead of a handle.
    simple(kSelectObject, {kStockFlag | n});
}

void EmfWriter::deleteObject(std::uint32_t handle) {
    checkOpen();
    if (handle == 0 || handle >= m_slots.size() || !m_slots[handle].used)
        throw std::logic_error("delete of an unknown metafile object");
    simple(kDeleteObject, {handle});
    // The slot is freed only after the record has been written, so a failed write keeps the handle
    // in use.
    m_slots[handle].used = false;
}

// --- state ----------------------------------------------------------------

void EmfWriter::setTextAlign(std::uint32_t flags) { simple(kSetTextAlign, {flags}); }
void EmfWriter::setTextColor(Color color) { simple(kSetTextColor, {color & 0xFFFFFF}); }
void EmfWriter::setBkColor(Color color) { simple(kSetBkColor, {color & 0xFFFFFF}); }
void EmfWriter::setBkMode(std::uint32_t mode) { simple(kSetBkMode, {mode}); }
void EmfWriter::setPolyFillMode(std::uint32_t mode) { simple(kSetPolyFillMode, {mode}); }

void EmfWriter::saveDC() {
    simple(kSaveDc, {});
    // Pushes a copy of the current state, so restoreDC can drop back to it.
    m_states.push_back(state());
}

void EmfWriter::restoreDC(std::int32_t relative) {
    checkOpen();
    // Only negative, relative values are accepted: -2 undoes two saves and drops two stacked
    // states.
    if (relative >= 0 || -std::int64_t(relative) > saveDepth())
        throw std::logic_error("RestoreDC beyond the saved states");
    // The negative count is stored in two's complement.
    simple(kRestoreDc, {static_cast<std::uint32_t>(relative)});
    m_states.resize(m_states.size() - std::size_t(-std::int64_t(relative)));
}

void EmfWriter::intersectClipRect(const Rect& r) {
    const auto at = begin(kIntersectClipRect);
    putRect(r);
    end(at);
}

void EmfWriter::excludeClipRect(const Rect& r) {
    const auto at = begin(kExcludeClipRect);
    putRect(r);
    end(at);
}

// A region size of 0 with RGN_COPY resets the clip.
void EmfWriter::resetClip() { simple(kExtSelectClipRgn, {0, kRgnCopy}); }

// --- drawing --------------------------------------------------------------

void EmfWriter::moveTo(Point p) {
    simple(kMoveToEx, {static_cast<std::uint32_t>(p.x), static_cast<std::uint32_t>(p.y)});
    // The stored position is the starting point that lineTo uses for its bounds.
    state().position = p;
}

void EmfWriter::lineTo(Point p) {
    simple(kLineTo, {static_cast<std::uint32_t>(p.x), static_cast<std::uint32_t>(p.y)});
    const Point from = state().position;
    // Integer half of the pen: a width of 1 adds nothing and a width of 3 adds 1 on each side.
    const std::int64_t half = state().penWidth / 2;
    include(std::min(from.x, p.x) - half, std::min(from.y, p.y) - half, std::int64_t(std::max(from.x, p.x)) + half,
            std::int64_t(std::max(from.y, p.y)) + half);
    state().position = p;
}

void EmfWriter::rectangle(const Rect& r) {
    const auto at = begin(kRectangle);
    putRect(r);
    end(at);
    includeStroked(r);
}

void EmfWriter::ellipse(const Rect& r) {
    const auto at = begin(kEllipse);
    putRect(r);
    end(at);
    includeStroked(r);
}

void EmfWriter::poly(std::uint32_t type32, std::uint32_t type16, std::span<const Point> points) {
    checkOpen();
    // An empty list writes no record and leaves the bounds unchanged.
    if (points.empty()) return;
    // 28 bytes cover the record header, the bounds rectangle and the count, and each 32-bit point
    // takes 8 bytes.
    if (points.size() > (kMaxRecordSize - 28) / 8) throw std::invalid_argument("too many points for one record");
    std::int64_t l = points[0].x, t = points[0].y, r = l, b = t;
    bool small = true;
    for (const auto& p : points) {
        l = std::min<std::int64_t>(l, p.x), t = std::min<std::int64_t>(t, p.y);
        r = std::max<std::int64_t>(r, p.x), b = std::max<std::int64_t>(b, p.y);
        small = small && Fits16(p);
    }
    // Uses the 16-bit record variant only when every point fits in int16.
    const auto at = begin(small ? type16 : type32);
    // The record's own bounds are the bare point extents; only the metafile bounds are widened by
    // the pen.
    putRect({std::int32_t(l), std::int32_t(t), std::int32_t(r), std::int32_t(b)});
    put32(std::uint32_t(points.size()));
    for (const auto& p : points) {
        if (small) {
            // Each point packs into one word, x low and y high, in two's complement: (-1, 2)
            // becomes 0x0002FFFF.
            put32(std::uint32_t(std::uint16_t(p.x)) | std::uint32_t(std::uint16_t(p.y)) << 16);
        } else {
            putPoint(p);
        }
    }
    end(at);
    const std::int64_t half = state().penWidth / 2;
    include(l - half, t - half, r + half, b + half);
}

void EmfWriter::polyline(std::span<const Point> points) { poly(kPolyline, kPolyline16, points); }
void EmfWriter::polygon(std::span<const Point> points) { poly(kPolygon, kPolygon16, points); }

void EmfWriter::extTextOut(Point ref, std::u16string_view text, std::span<const std::int32_t> advances,
                           const Rect& bounds, std::uint32_t options, const Rect& clip) {
    checkOpen();
    // There must be exactly one advance per UTF-16 unit.
    if (advances.size() != text.size()) throw std::invalid_argument("one advance per text unit expected");
    // Each unit costs 6 bytes (2 for the text and 4 for the advance), on top of the fixed part and
    // its padding.
    if (text.size() > (kMaxRecordSize - 80) / 6) throw std::invalid_argument("text too long for one record");
    // 76 covers the 8-byte record header, the 16-byte bounds, the graphics mode and the two
    // scales, then the 40 bytes of text fields, so the string starts at offset 76.
    const std::uint32_t fixed = 76;
    const std::uint32_t stringBytes = Pad4(text.size() * 2);
    // Converts the exclusive right and bottom edges to inclusive ones, never letting them go below
    // left or top.
    const Rect inclusive{bounds.left, bounds.top, std::max(bounds.left, bounds.right - 1),
                         std::max(bounds.top, bounds.bottom - 1)};
    const auto at = begin(kExtTextOutW);
    putRect(inclusive);
    put32(kGmCompatible);
    put32(FloatBits(m_exScale));
    put32(FloatBits(m_eyScale));
    putPoint(ref);
    put32(std::uint32_t(text.size()));
    put32(fixed);                // offString
    put32(options);
    putRect(clip);
    put32(fixed + stringBytes); // offDx
    for (char16_t c : text) {
        m_bytes.push_back(std::uint8_t(c & 0xFF));
        m_bytes.push_back(std::uint8_t(c >> 8));
    }
    // Pads the string to 4 bytes so the advances start at offDx. Example: 3 units take 6 bytes,
    // padded to 8, so offDx is 84 and the record is 96 bytes.
    m_bytes.resize(at + fixed + stringBytes, 0);
    for (auto a : advances) putI32(a);
    end(at);
    // Empty text writes a record but does not extend the bounds.
    if (!text.empty()) include(inclusive.left, inclusive.top, inclusive.right, inclusive.bottom);
}

void EmfWriter::drawImage(const Rect& dest, const Image& image) {
    checkOpen();
    if (image.width <= 0 || image.height <= 0 ||
        std::uint64_t(image.width) * std::uint64_t(image.height) != image.pixels.size())
        throw std::invalid_argument("image size does not match its pixels");
    // An opaque image goes out as StretchDIBits at 24 bpp; any other image goes out as AlphaBlend
    // at 32 bpp.
    const bool opaque = image.opaque();
    // 24-bit rows are padded to 4 bytes: width 5 gives 15 bytes, so the stride is 16.
    const std::uint64_t stride = opaque ? (std::uint64_t(image.width) * 3 + 3) & ~std::uint64_t(3)
                                        : std::uint64_t(image.width) * 4;
    const std::uint64_t bitsSize = stride * std::uint64_t(image.height);
    const std::uint32_t fixed = opaque ? 80 : 108;
    // The 40-byte BITMAPINFOHEADER comes after the fixed fields, and the pixels start at fixed +
    // 40.
    if (bitsSize > kMaxRecordSize - fixed - 40) throw std::invalid_argument("image too large for one record");
    const std::int32_t cx = dest.right - dest.left, cy = dest.bottom - dest.top;
    // min and max handle a mirrored destination, and subtracting 1 makes right and bottom
    // inclusive.
    const Rect bounds{std::min(dest.left, dest.right), std::min(dest.top, dest.bottom),
                      std::max(dest.left, dest.right) - 1, std::max(dest.top, dest.bottom) - 1};

    const auto at = begin(opaque ? kStretchDiBits : kAlphaBlend);
    putRect(bounds);
    if (opaque) {
        putI32(dest.left);
        putI32(dest.top);
        put32(0); // xSrc, ySrc
        put32(0);
        putI32(image.width);
        putI32(image.height);
        put32(fixed);      // offBmiSrc
        put32(40);         // cbBmiSrc
        put32(fixed + 40); // offBitsSrc
        put32(std::uint32_t(bitsSize));
        put32(0); // DIB_RGB_COLORS
        put32(kSrcCopy);
        putI32(cx);
        putI32(cy);
    } else {
        putI32(dest.left);
        putI32(dest.top);
        putI32(cx);
        putI32(cy);
        put32(0x01FF0000u); // AC_SRC_OVER, constant alpha 255, AC_SRC_ALPHA
        put32(0);           // xSrc, ySrc
        put32(0);
        for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) put32(FloatBits(f)); // source transform
        put32(0);           // BkColorSrc
        put32(0);           // DIB_RGB_COLORS
        put32(fixed);
        put32(40);
        put32(fixed + 40);
        put32(std::uint32_t(bitsSize));
        putI32(image.width);
        putI32(image.height);
    }
    // BITMAPINFOHEADER: bottom-up, uncompressed.
    put32(40);
    putI32(image.width);
    putI32(image.height);
    // Writes biPlanes in the low 16 bits and biBitCount in the high 16 bits with one call.
    put32(1u | (opaque ? 24u : 32u) << 16);
    put32(0);
    put32(std::uint32_t(bitsSize));
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    const std::size_t bitsAt = m_bytes.size();
    m_bytes.resize(bitsAt + bitsSize, 0);
    std::uint8_t* out = m_bytes.data() + bitsAt;
    // Writes the last image row first, which makes the DIB bottom-up as its positive height
    // declares.
    for (std::int32_t row = image.height - 1; row >= 0; --row, out += stride) {
        const std::uint32_t* in = image.pixels.data() + std::size_t(row) * std::size_t(image.width);
        std::uint8_t* o = out;
        for (std::int32_t x = 0; x < image.width; ++x) {
            const std::uint32_t p = in[x];
            const std::uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Opaque pixels are written as B, G, R. Otherwise each channel is premultiplied with
            // rounding: blue 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            if (opaque) {
                *o++ = std::uint8_t(b), *o++ = std::uint8_t(g), *o++ = std::uint8_t(r);
            } else { // premultiplied, as AC_SRC_ALPHA asks
                *o++ = std::uint8_t((b * a + 127) / 255), *o++ = std::uint8_t((g * a + 127) / 255);
                *o++ = std::uint8_t((r * a + 127) / 255), *o++ = std::uint8_t(a);
            }
        }
    }
    end(at);
    // The inclusive destination rectangle extends the bounds; the pen width plays no part for
    // images.
    include(bounds.left, bounds.top, bounds.right, bounds.bottom);
}

// --- end ------------------------------------------------------------------

Metafile EmfWriter::finish() {
    // A 20-byte EOF record with an empty palette; SizeLast repeats that size.
    const auto at = begin(kEof);
    put32(0);  // no palette
    put32(16); // offPalEntries
    put32(20); // SizeLast
    end(at);
    // Set before the size check, so after any outcome here every later call that goes through
    // checkOpen throws.
    m_finished = true;
    if (m_bytes.size() > 0xFFFFFFFFu) throw std::length_error("metafile too large");
    auto patch = [this](std::size_t offset, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes[offset + i] = std::uint8_t(v >> (8 * i));
    };
    // Saturates to int32 and then reinterprets the result as an unsigned word for patching.
    auto clamp = [](std::int64_t v) {
        return static_cast<std::uint32_t>(std::int32_t(std::clamp<std::int64_t>(
            v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
    };
    // With nothing drawn, the {0,0,-1,-1} placeholder bounds stay in the header.
    if (m_anyBounds)
        for (int i = 0; i < 4; ++i) patch(8 + 4 * i, clamp(m_bounds[i]));
    // Header offsets: bounds at 8 to 23, nBytes at 48, nRecords at 52, nHandles at 56.
    patch(48, std::uint32_t(m_bytes.size()));
    patch(52, m_records);
    // The slot count includes index 0. Writing all 32 bits also stores zero in the reserved half,
    // and allocateHandle's limit keeps the count within 16 bits.
    patch(56, std::uint32_t(m_slots.size()));
    // The byte buffer is moved into the result, so the writer no longer holds the bytes.
    return Metafile(std::move(m_bytes));
}

} // namespace vistel::emf
