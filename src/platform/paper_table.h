#pragma once
// The standard papers by paper code: width and length in millimetres of the
// papers 1..119 (code 119 is the last entry and repeats 118), as the
// desktop's paper list defines them. Codes 48 and 49 are reserved and have
// no size. The printer object maps a destination's media to these codes by
// size, and the printer settings compute page sizes from them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vistel::platform {

struct PaperDimensions {
    double width;  // mm
    double length; // mm
};

inline constexpr int kPaperTableFirst = 1;
inline constexpr int kPaperTableLast = 119;

// Dimensions of table entry index (1..119); {0, 0} outside the table.
PaperDimensions PaperTableEntry(int index) noexcept;

// The first standard paper code (1..118) whose portrait size is within one
// millimetre of width x length (given in 0.01 mm); nullopt when none is.
std::optional<std::int16_t> PaperCodeForSize(int width, int length) noexcept;

// Bin keywords of the print system ("top", "manual", ...) and the bin codes
// of the device mode. Keywords without a fixed code get DMBIN_USER + 1, + 2,
// ... in the order the destination lists them.
std::vector<std::int16_t> BinCodesForKeywords(const std::vector<std::string>& keywords);

} // namespace vistel::platform
