#pragma once
// Device-independent bitmaps as EMF records carry them ([MS-WMF] 2.2.2.3
// BitmapInfoHeader, 2.2.2.2 BitmapCoreHeader): 1/4/8/16/24/32 bits per pixel,
// bottom-up and top-down, RLE4/RLE8, BI_BITFIELDS; JPEG and PNG payloads are
// handed back undecoded. Every size is checked against the bytes present and a
// fixed pixel limit, so a damaged record cannot make us allocate without bound.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vistel::emf {

constexpr std::uint64_t kMaxDibPixels = 32ull * 1024 * 1024;

struct DibImage {
    std::int32_t width = 0;
    std::int32_t height = 0;               // rows top-down in `pixels`
    std::vector<std::uint32_t> pixels;     // 0xAARRGGBB, width × height
    bool hasAlpha = false;                 // 32 bpp with a non-zero alpha somewhere
    bool runLength = false;                // RLE: pixels never written are 0 (transparent)
    bool monochrome = false;               // 1 bpp: pixels hold 0 (colour 0) or 1 (colour 1) in `indices`
    std::vector<std::uint8_t> indices;     // 1 bpp only: 0 or 1 per pixel, for mono brushes/blits
    std::vector<std::uint8_t> encoded;     // JPEG or PNG payload instead of pixels
    std::string error;                     // why decoding failed; empty when it worked
    bool ok() const { return error.empty(); }
};

enum class DibColors { Rgb, Palette }; // DIB_RGB_COLORS 0, DIB_PAL_COLORS 1

// Decodes a bitmap from its header-and-colour-table bytes and its pixel bytes.
DibImage DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                   DibColors colors = DibColors::Rgb);

} // namespace vistel::emf
