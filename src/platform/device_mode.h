#pragma once
// Our own device-mode record: the printer settings a job is printed with,
// laid out after the desktop DEVMODE fields that the report printer reads and
// writes. dmFields says which fields the destination really supports; the
// flag values and the paper, bin and orientation codes are the public ones.

#include <cstdint>
#include <memory>
#include <string>

namespace vistel::platform {

// dmFields bits.
inline constexpr std::uint32_t DM_ORIENTATION = 0x00000001;
inline constexpr std::uint32_t DM_PAPERSIZE = 0x00000002;
inline constexpr std::uint32_t DM_PAPERLENGTH = 0x00000004;
inline constexpr std::uint32_t DM_PAPERWIDTH = 0x00000008;
inline constexpr std::uint32_t DM_SCALE = 0x00000010;
inline constexpr std::uint32_t DM_COPIES = 0x00000100;
inline constexpr std::uint32_t DM_DEFAULTSOURCE = 0x00000200;
inline constexpr std::uint32_t DM_PRINTQUALITY = 0x00000400;
inline constexpr std::uint32_t DM_COLOR = 0x00000800;
inline constexpr std::uint32_t DM_DUPLEX = 0x00001000;
inline constexpr std::uint32_t DM_YRESOLUTION = 0x00002000;
inline constexpr std::uint32_t DM_TTOPTION = 0x00004000;
inline constexpr std::uint32_t DM_COLLATE = 0x00008000;

// dmOrientation values.
inline constexpr std::int16_t DMORIENT_PORTRAIT = 1;
inline constexpr std::int16_t DMORIENT_LANDSCAPE = 2;

// dmPaperSize: 1..118 are the standard papers, DMPAPER_USER a size given by
// dmPaperWidth and dmPaperLength.
inline constexpr std::int16_t DMPAPER_LETTER = 1;
inline constexpr std::int16_t DMPAPER_A4 = 9;
inline constexpr std::int16_t DMPAPER_USER = 256;

// dmDefaultSource values with a fixed meaning; DMBIN_USER and above are the
// destination's own further bins.
inline constexpr std::int16_t DMBIN_UPPER = 1;
inline constexpr std::int16_t DMBIN_LOWER = 2;
inline constexpr std::int16_t DMBIN_MIDDLE = 3;
inline constexpr std::int16_t DMBIN_MANUAL = 4;
inline constexpr std::int16_t DMBIN_ENVELOPE = 5;
inline constexpr std::int16_t DMBIN_ENVMANUAL = 6;
inline constexpr std::int16_t DMBIN_AUTO = 7;
inline constexpr std::int16_t DMBIN_TRACTOR = 8;
inline constexpr std::int16_t DMBIN_SMALLFMT = 9;
inline constexpr std::int16_t DMBIN_LARGEFMT = 10;
inline constexpr std::int16_t DMBIN_LARGECAPACITY = 11;
inline constexpr std::int16_t DMBIN_CASSETTE = 14;
inline constexpr std::int16_t DMBIN_FORMSOURCE = 15;
inline constexpr std::int16_t DMBIN_USER = 256;

struct DeviceMode {
    std::string dmDeviceName;
    std::uint32_t dmFields = 0;
    std::int16_t dmOrientation = DMORIENT_PORTRAIT;
    std::int16_t dmPaperSize = 0;
    std::int16_t dmPaperLength = 0; // 0.1 mm, for DMPAPER_USER
    std::int16_t dmPaperWidth = 0;  // 0.1 mm, for DMPAPER_USER
    std::int16_t dmCopies = 1;
    std::int16_t dmDefaultSource = 0;
    std::int16_t dmPrintQuality = 0; // horizontal resolution in dots per inch
    std::int16_t dmYResolution = 0;  // vertical resolution in dots per inch
    std::int16_t dmCollate = 0;      // 1 = collate copies

    bool operator==(const DeviceMode&) const = default;
};

// The device-mode block that the printer object hands out and takes back.
// Empty means "none": the printer object then builds the driver's defaults.
using DeviceModeHandle = std::shared_ptr<DeviceMode>;

} // namespace vistel::platform
