#pragma once
// The EMR_HEADER record ([MS-EMF] 2.3.4.2): the first record of every enhanced
// metafile. Gives the picture's bounds in device units, its frame in 0.01 mm,
// the reference device's size in pixels and millimetres, and the totals.

#include "emf/byte_reader.h"
#include "emf/geometry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vistel::emf {

constexpr std::uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr std::size_t kHeaderBaseSize = 88;         // without the optional extensions

enum class HeaderStatus {
    Ok,
    TooShort,     // fewer bytes than a header record
    NotHeader,    // first record type is not EMR_HEADER
    BadSize,      // record size below 88, not a multiple of 4, or past the data
    BadSignature, // the " EMF" signature is missing
};

struct EmfHeader {
    RectL bounds;                    // rclBounds, device units, inclusive
    RectL frame;                     // rclFrame, 0.01 mm, inclusive
    std::uint32_t version = 0;
    std::uint32_t totalBytes = 0;    // nBytes: size of the whole metafile
    std::uint32_t recordCount = 0;   // nRecords
    std::uint16_t handleCount = 0;   // nHandles: object table size, including index 0
    std::uint32_t paletteEntries = 0;
    SizeL devicePixels;              // szlDevice: reference device in pixels
    SizeL deviceMillimeters;         // szlMillimeters: reference device in mm
    SizeL deviceMicrometers;         // szlMicrometers when the header has it, else 1000 × mm
    std::uint32_t headerSize = 0;    // size of the header record itself
    std::u16string description;      // empty when absent or out of range
    bool descriptionValid = true;    // false when the description fields point outside the record
};

struct HeaderResult {
    HeaderStatus status = HeaderStatus::TooShort;
    EmfHeader header;
    bool ok() const noexcept { return status == HeaderStatus::Ok; }
};

// Parses the header record at the start of `bytes`.
HeaderResult ParseHeader(std::span<const std::uint8_t> bytes) noexcept;

// A short English text for a status, for messages.
const char* HeaderStatusText(HeaderStatus status) noexcept;

// The size of the picture as the platform reports it for a metafile: the frame
// rectangle (0.01 mm) converted to pixels at `pixelsPerInch`, that is
// (right - left) × ppi / 2540, rounded to nearest with halves away from zero
// (the platform's MulDiv). Used for paper matching and page layout.
SizeL ReportedSize(const EmfHeader& header, int pixelsPerInch) noexcept;

// The frame's size in 0.01 mm (right - left, bottom - top) as the platform
// reports it for the metafile's millimetre width and height.
SizeL FrameSize(const EmfHeader& header) noexcept;

// The description as UTF-8 (first part, the producing application).
std::string DescriptionUtf8(const EmfHeader& header);

} // namespace vistel::emf
