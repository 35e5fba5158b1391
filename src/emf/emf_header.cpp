/*
 * Parses the EMR_HEADER record at the start of a metafile's bytes into an EmfHeader and a status,
 * and derives values from it. ParseHeader checks the record type and size, reads the fixed fields,
 * and then reads the optional micrometre extension and the UTF-16 description. Bad description
 * fields only clear descriptionValid; they do not change the status. FrameSize, ReportedSize and
 * DescriptionUtf8 work only on a header that ParseHeader has already filled.
 */
#include "emf/emf_header.h"

#include "emf/record_types.h"

#include <algorithm>
#include <limits>

namespace vistel::emf {

namespace {

// Reads four little-endian int32 values in left, top, right, bottom order, so each call moves the
// reader 16 bytes forward.
RectL readRect(ByteReader& in) {
    RectL r;
    r.left = in.i32le();
    r.top = in.i32le();
    r.right = in.i32le();
    r.bottom = in.i32le();
    return r;
}

SizeL readSize(ByteReader& in) {
    SizeL s;
    s.cx = in.i32le();
    s.cy = in.i32le();
    return s;
}

// a × b / c rounded half away from zero, clamped to int32; c > 0.
std::int32_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    const std::int64_t product = a * b; // |a| < 2^33, |b| < 2^31: no overflow
    const bool negative = product < 0;
    const std::int64_t magnitude = negative ? -product : product;
    // Rounding works on the magnitude and then restores the sign, so halves go away from zero: a
    // product of 1270 with c 2540 gives 1, and -1270 gives -1.
    std::int64_t q = (magnitude + c / 2) / c;
    if (negative) q = -q;
    if (q > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (q < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(q);
}

// Saturates to the int32 range instead of wrapping.
std::int32_t clamp32(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

} // namespace

HeaderResult ParseHeader(std::span<const std::uint8_t> bytes) noexcept {
    HeaderResult result;
    ByteReader in(bytes);
    // With fewer than 8 bytes the status stays at its default, TooShort.
    if (in.remaining() < 8) return result;
    const std::uint32_t type = in.u32le();
    const std::uint32_t size = in.u32le();
    if (type != static_cast<std::uint32_t>(RecordType::Header)) {
        result.status = HeaderStatus::NotHeader;
        return result;
    }
    // A buffer shorter than 88 bytes reports TooShort. Any other size problem reports BadSize, for
    // example a 100-byte buffer whose record claims 104 bytes.
    if (size < kHeaderBaseSize || size % 4 != 0 || size > bytes.size()) {
        result.status = bytes.size() < kHeaderBaseSize ? HeaderStatus::TooShort : HeaderStatus::BadSize;
        return result;
    }
    // This reader covers only the declared record bytes; skip(8) passes over the type and size
    // that were already read.
    ByteReader rec(bytes.first(size));
    rec.skip(8);
    EmfHeader& h = result.header;
    h.headerSize = size;
    h.bounds = readRect(rec);
    h.frame = readRect(rec);
    const std::uint32_t signature = rec.u32le();
    h.version = rec.u32le();
    h.totalBytes = rec.u32le();
    h.recordCount = rec.u32le();
    h.handleCount = rec.u16le();
    rec.u16le(); // reserved
    const std::uint32_t nDescription = rec.u32le();
    const std::uint32_t offDescription = rec.u32le();
    h.paletteEntries = rec.u32le();
    h.devicePixels = readSize(rec);
    h.deviceMillimeters = readSize(rec);
    // Fallback for when the record has no extension 2: 320 mm becomes 320000 µm, saturated to
    // int32.
    h.deviceMicrometers = {clamp32(std::int64_t(h.deviceMillimeters.cx) * 1000),
                           clamp32(std::int64_t(h.deviceMillimeters.cy) * 1000)};
    // Extension 2 (szlMicrometers) follows extension 1 (pixel format, 12 bytes)
    // when the record is long enough and no description or pixel format sits there.
    if (size >= 108) {
        // Extension 1 takes bytes 88 to 99 and extension 2 takes bytes 100 to 107, which is why
        // 108 bytes are needed.
        const std::uint32_t cbPixelFormat = rec.u32le();
        const std::uint32_t offPixelFormat = rec.u32le();
        rec.u32le(); // bOpenGL
        // If a description or pixel format starts before byte 108, those bytes may belong to it.
        // In that case the 1000 × mm fallback is kept, for example when offDescription is 100.
        const bool clear = (offDescription == 0 || offDescription >= 108) &&
                           (cbPixelFormat == 0 || offPixelFormat >= 108);
        if (clear) h.deviceMicrometers = readSize(rec);
    }
    // The signature is checked after the fields are read, so a header with BadSignature still
    // holds every field read above.
    if (signature != kEmfSignature) {
        result.status = HeaderStatus::BadSignature;
        return result;
    }
    if (nDescription > 0) {
        // UTF-16 characters inside the header record, at least after the base fields.
        if (offDescription < kHeaderBaseSize || nDescription > (size - std::min<std::uint32_t>(offDescription, size)) / 2) {
            h.descriptionValid = false;
        } else {
            // The offset counts from the start of the record, which is also the start of `bytes`.
            ByteReader text = ByteReader(bytes.first(size)).at(offDescription, std::size_t(nDescription) * 2);
            h.description.reserve(nDescription);
            for (std::uint32_t i = 0; i < nDescription; ++i) h.description.push_back(static_cast<char16_t>(text.u16le()));
        }
    }
    result.status = HeaderStatus::Ok;
    return result;
}

const char* HeaderStatusText(HeaderStatus status) noexcept {
    switch (status) {
    case HeaderStatus::Ok: return "ok";
    case HeaderStatus::TooShort: return "too short for a metafile header";
    case HeaderStatus::NotHeader: return "first record is not a metafile header";
    case HeaderStatus::BadSize: return "bad header record size";
    case HeaderStatus::BadSignature: return "metafile signature missing";
    }
    return "unknown";
}

// The width and height come from the RectL helpers and are saturated to int32.
SizeL FrameSize(const EmfHeader& header) noexcept {
    return {clamp32(header.frame.width()), clamp32(header.frame.height())};
}

// Example: a frame 21000 wide at 96 ppi gives 2016000 / 2540 = 793.7, so the width is 794.
SizeL ReportedSize(const EmfHeader& header, int pixelsPerInch) noexcept {
    const SizeL mm100 = FrameSize(header);
    return {mulDiv(mm100.cx, pixelsPerInch, 2540), mulDiv(mm100.cy, pixelsPerInch, 2540)};
}

std::string DescriptionUtf8(const EmfHeader& header) {
    std::string out;
    for (std::size_t i = 0; i < header.description.size(); ++i) {
        std::uint32_t c = header.description[i];
        // The text stops at the first NUL, so only the first of the NUL-separated parts is
        // returned.
        if (c == 0) break;
        // A high surrogate followed by a low one forms one code point: D83D then DE00 gives
        // 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < header.description.size()) {
            const std::uint32_t low = header.description[i + 1];
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A surrogate left without its pair becomes U+FFFD, so the output stays valid UTF-8.
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
        // The output uses 1, 2, 3 or 4 bytes depending on whether the code point is below 0x80,
        // 0x800 or 0x10000, or above.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace vistel::emf
