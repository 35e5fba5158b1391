/*
 * Decodes a device-independent bitmap, given as a header-and-colours block and a separate pixel
 * block, into 0xAARRGGBB pixels with the top row first. readLayout parses the core or info header,
 * the colour masks and the palette into a Layout. DecodeDib then checks size and depth and does
 * one of three things: it passes JPEG or PNG bytes through untouched, expands run-length data with
 * decodeRle, or converts each uncompressed row by its bit depth. Failures are reported in the
 * result's error text.
 */
#include "emf/dib.h"

#include "emf/byte_reader.h"

#include <algorithm>

namespace vistel::emf {

namespace {

// These are the compression codes of the bitmap info header.
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4, kBiPng = 5,
                        kBiAlphaBitfields = 6;

struct Layout {
    std::int32_t width = 0, height = 0;
    bool topDown = false;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::vector<std::uint32_t> palette; // 0xFFRRGGBB
};

// Counts trailing zero bits: 0x03E0 gives 5, and a zero mask gives 0.
int shiftOf(std::uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
}

// Scales a masked channel value to 0..255.
std::uint32_t channel(std::uint32_t value, std::uint32_t mask) {
    if (!mask) return 0;
    const int s = shiftOf(mask);
    const std::uint32_t m = mask >> s;
    const std::uint32_t v = (value & mask) >> s;
    // A 5-bit green mask 0x03E0 gives m = 31, and v = 16 scales to (16 × 255 + 15) / 31 = 132;
    // full 8-bit fields pass through unchanged.
    return m == 255 ? v : static_cast<std::uint32_t>((std::uint64_t(v) * 255 + m / 2) / m);
}

bool readLayout(ByteReader& in, DibColors colors, Layout& l, std::string& error) {
    const std::uint32_t headerSize = in.u32le();
    bool core = false;
    // A 12-byte core header holds a 16-bit width and height and no compression, masks or colour
    // count.
    if (headerSize == 12) {
        core = true;
        l.width = in.u16le();
        l.height = in.i16le();
        in.u16le(); // planes
        l.bitCount = in.u16le();
    } else if (headerSize >= 40 && headerSize <= in.size()) {
        l.width = in.i32le();
        const std::int32_t h = in.i32le();
        in.u16le();
        l.bitCount = in.u16le();
        l.compression = in.u32le();
        l.sizeImage = in.u32le();
        in.skip(8); // resolution
        std::uint32_t used = in.u32le();
        in.u32le(); // important
        // Negating INT32_MIN would overflow, so that value is rejected before the sign is taken to
        // mean top-down.
        if (h == INT32_MIN) return error = "bitmap height out of range", false;
        l.topDown = h < 0;
        l.height = h < 0 ? -h : h;
        if (headerSize >= 52) {
            // Headers of 52 bytes or more carry the red, green and blue masks inline, and headers
            // of 56 or more carry an alpha mask too.
            for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i) l.masks[i] = in.u32le();
        }
        in = in.at(headerSize, in.size() - std::min<std::size_t>(headerSize, in.size()));
        // With a 40-byte header, the masks follow the header instead of sitting inside it.
        if ((l.compression == kBiBitfields || l.compression == kBiAlphaBitfields) && headerSize == 40) {
            for (int i = 0; i < (l.compression == kBiAlphaBitfields ? 4 : 3); ++i) l.masks[i] = in.u32le();
        }
        if (l.bitCount <= 8 && l.bitCount > 0) {
            const std::uint32_t maxColors = 1u << l.bitCount;
            // A colour count of 0 or above 2^bitCount means the full table; the count is then cut
            // to the entries the block still holds.
            if (used == 0 || used > maxColors) used = maxColors;
            const std::size_t entry = colors == DibColors::Palette ? 2 : 4;
            used = static_cast<std::uint32_t>(std::min<std::size_t>(used, in.remaining() / entry));
            for (std::uint32_t i = 0; i < used; ++i) {
                if (colors == DibColors::Palette) {
                    // Palette indices: no palette of ours to look them up in; use grey levels.
                    const std::uint32_t g = (in.u16le() * 255u) / (maxColors - 1 ? maxColors - 1 : 1) & 0xFF;
                    l.palette.push_back(0xFF000000u | g << 16 | g << 8 | g);
                } else {
                    const std::uint32_t b = in.u8(), g = in.u8(), r = in.u8();
                    in.u8();
                    l.palette.push_back(0xFF000000u | r << 16 | g << 8 | b);
                }
            }
        }
        // The info-header path returns here; only the core path reaches the three-byte palette
        // below.
        return !in.failed() || (error = "bitmap header too short", false);
    } else {
        return error = "unknown bitmap header size", false;
    }
    if (core && l.bitCount <= 8 && l.bitCount > 0) {
        // Core palettes use three-byte blue, green, red entries, limited to what remains.
        const std::uint32_t count = std::min<std::uint32_t>(1u << l.bitCount, in.remaining() / 3);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t b = in.u8(), g = in.u8(), r = in.u8();
            l.palette.push_back(0xFF000000u | r << 16 | g << 8 | b);
        }
    }
    // Only a core header can still have a negative height here, from its signed 16-bit field.
    if (l.height < 0) return error = "bitmap height out of range", false;
    return !in.failed() || (error = "bitmap header too short", false);
}

std::uint32_t paletteColor(const Layout& l, std::uint32_t index) {
    if (index < l.palette.size()) return l.palette[index];
    // Indices beyond the palette become black, except a nonzero 1-bit index, which becomes white.
    if (l.bitCount == 1) return index ? 0xFFFFFFFFu : 0xFF000000u;
    return 0xFF000000u;
}

void decodeRle(const Layout& l, std::span<const std::uint8_t> bits, DibImage& out) {
    // Rows run bottom-up; pixels not written stay transparent-black as on the platform's
    // background, here white-transparent so they show what lies beneath.
    std::vector<std::uint8_t> index(std::size_t(l.width) * l.height, 0);
    std::vector<std::uint8_t> written(index.size(), 0);
    ByteReader in(bits);
    std::int64_t x = 0, y = 0; // y counts from the bottom row
    const bool four = l.compression == kBiRle4;
    // Out-of-range positions are dropped but still advance x, so a run past the right edge loses
    // only those pixels.
    auto put = [&](std::uint32_t v) {
        if (x >= 0 && x < l.width && y >= 0 && y < l.height) {
            // Bottom-up y maps to the top-first output row height − 1 − y.
            const std::size_t at = std::size_t(l.height - 1 - y) * l.width + std::size_t(x);
            index[at] = static_cast<std::uint8_t>(v);
            written[at] = 1;
        }
        ++x;
    };
    while (in.remaining() >= 2 && y < l.height) {
        const std::uint8_t count = in.u8(), value = in.u8();
        if (count > 0) {
            // In 4-bit mode a run alternates between the high and low nibble of the value byte,
            // high first.
            for (int i = 0; i < count; ++i) put(four ? (i % 2 ? value & 0xF : value >> 4) : value);
        } else if (value == 0) {
            x = 0, ++y; // end of line
        } else if (value == 1) {
            break; // end of bitmap
        } else if (value == 2) {
            x += in.u8();
            y += in.u8();
        } else {
            // This is an absolute run of n literal pixels, padded to an even byte count: for RLE4
            // with n = 5, that is 3 data bytes plus one pad byte.
            const int n = value;
            if (four) {
                for (int i = 0; i < n; i += 2) {
                    const std::uint8_t b = in.u8();
                    put(b >> 4);
                    if (i + 1 < n) put(b & 0xF);
                }
                const int bytes = (n + 1) / 2;
                if (bytes % 2) in.u8();
            } else {
                for (int i = 0; i < n; ++i) put(in.u8());
                if (n % 2) in.u8();
            }
        }
        if (in.failed()) break;
    }
    out.pixels.resize(index.size());
    // Pixels that no run reached become 0, which is fully transparent.
    for (std::size_t i = 0; i < index.size(); ++i) out.pixels[i] = written[i] ? paletteColor(l, index[i]) : 0u;
    out.runLength = true;
}

} // namespace

DibImage DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits, DibColors colors) {
    DibImage out;
    ByteReader in(info);
    Layout l;
    if (!readLayout(in, colors, l, out.error)) return out;
    if (l.width <= 0 || l.height <= 0) {
        out.error = "empty bitmap";
        return out;
    }
    // The pixel count is checked in 64 bits before any pixel buffer is allocated, so width ×
    // height cannot overflow.
    if (std::uint64_t(l.width) * std::uint64_t(l.height) > kMaxDibPixels) {
        out.error = "bitmap too large";
        return out;
    }
    out.width = l.width;
    out.height = l.height;
    if (l.compression == kBiJpeg || l.compression == kBiPng) {
        // Compressed image data is kept as given, together with the dimensions, for the caller to
        // decode.
        out.encoded.assign(bits.begin(), bits.end());
        if (out.encoded.empty()) out.error = "empty compressed bitmap";
        return out;
    }
    if (l.compression == kBiRle8 || l.compression == kBiRle4) {
        if ((l.compression == kBiRle8 && l.bitCount != 8) || (l.compression == kBiRle4 && l.bitCount != 4)) {
            out.error = "run-length bitmap with wrong depth";
            return out;
        }
        decodeRle(l, bits, out);
        return out;
    }
    const std::uint16_t bpp = l.bitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        out.error = "unsupported bits per pixel";
        return out;
    }
    if (l.compression != kBiRgb && l.compression != kBiBitfields && l.compression != kBiAlphaBitfields) {
        out.error = "unsupported bitmap compression";
        return out;
    }
    // Rows are padded to 4 bytes: 10 pixels at 24 bpp need 30 bytes but are stored in a 32-byte
    // stride, and only the last row may omit the padding.
    const std::uint64_t stride = ((std::uint64_t(l.width) * bpp + 31) / 32) * 4;
    // The last row needs only its pixels, not its padding.
    const std::uint64_t lastRow = (std::uint64_t(l.width) * bpp + 7) / 8;
    if (stride * (l.height - 1) + lastRow > bits.size()) {
        out.error = "bitmap bits shorter than its size";
        return out;
    }
    std::uint32_t masks[4] = {l.masks[0], l.masks[1], l.masks[2], l.masks[3]};
    const bool fields = l.compression != kBiRgb;
    // Without bitfields, 16 bpp means 5-5-5 red, green and blue.
    if (!fields && bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
    if (!fields && bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0;
    if (bpp == 1) {
        out.monochrome = true;
        out.indices.resize(std::size_t(l.width) * l.height);
    }
    out.pixels.resize(std::size_t(l.width) * l.height);
    bool anyAlpha = false;
    for (std::int32_t row = 0; row < l.height; ++row) {
        const std::int32_t outRow = l.topDown ? row : l.height - 1 - row;
        const std::uint8_t* src = bits.data() + stride * row;
        std::uint32_t* dst = out.pixels.data() + std::size_t(outRow) * l.width;
        for (std::int32_t x = 0; x < l.width; ++x) {
            std::uint32_t argb = 0xFF000000u;
            switch (bpp) {
            case 1: {
                // One-bit pixels run from the most significant bit, and their raw index is kept
                // alongside the colour.
                const std::uint32_t i = (src[x >> 3] >> (7 - (x & 7))) & 1;
                out.indices[std::size_t(outRow) * l.width + x] = static_cast<std::uint8_t>(i);
                argb = paletteColor(l, i);
                break;
            }
            case 4: argb = paletteColor(l, (src[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF); break;
            case 8: argb = paletteColor(l, src[x]); break;
            case 16: {
                const std::uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                argb = 0xFF000000u | channel(v, masks[0]) << 16 | channel(v, masks[1]) << 8 | channel(v, masks[2]);
                break;
            }
            case 24: argb = 0xFF000000u | src[3 * x + 2] << 16 | src[3 * x + 1] << 8 | src[3 * x]; break;
            case 32: {
                const std::uint32_t v = src[4 * x] | src[4 * x + 1] << 8 | src[4 * x + 2] << 16 |
                                        std::uint32_t(src[4 * x + 3]) << 24;
                if (!fields) {
                    argb = v; // alpha byte kept; callers decide whether it means anything
                    anyAlpha |= (v >> 24) != 0;
                } else {
                    argb = 0xFF000000u | channel(v, masks[0]) << 16 | channel(v, masks[1]) << 8 | channel(v, masks[2]);
                }
                break;
            }
            }
            dst[x] = argb;
        }
    }
    if (bpp == 32 && !fields) {
        // The alpha counts only when at least one pixel has a nonzero alpha byte.
        if (anyAlpha) out.hasAlpha = true;
        else for (auto& px : out.pixels) px |= 0xFF000000u; // an all-zero alpha byte means opaque
    }
    return out;
}

} // namespace vistel::emf
