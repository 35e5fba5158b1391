/*
 * Maps between standard paper codes and their sizes, and between bin keywords and device-mode bin
 * codes. PaperTableEntry reads a row of the size table by code. PaperCodeForSize searches the same
 * rows for a size match. BinCodesForKeywords looks each keyword up in the constant keyword table
 * and numbers the unmatched ones upward from DMBIN_USER. None of the functions keeps any state.
 */
#include "platform/paper_table.h"

#include "platform/device_mode.h"

#include <array>
#include <cmath>
#include <string_view>

namespace vistel::platform {

namespace {

// Rows 1..119 (index 0 is unused), width x length in millimetres.
constexpr std::array<PaperDimensions, 120> kPapers{{
    {0, 0},
    {215.9, 279.4}, {215.9, 279.4}, {279.4, 431.8}, {431.8, 279.4}, {215.9, 355.6},   // 1-5
    {139.7, 215.9}, {190.5, 254}, {297, 420}, {210, 297}, {210, 297},                 // 6-10
    {148, 210}, {250, 354}, {182, 257}, {215.9, 330.2}, {215, 275},                   // 11-15
    {254, 355.6}, {279.4, 431.8}, {215.9, 279}, {98.43, 225.4}, {104.8, 241.3},       // 16-20
    {114.3, 263.5}, {114.6, 279.4}, {127, 292.1}, {431.8, 558.8}, {558.8, 863.6},     // 21-25
    {863.6, 1117.6}, {110, 220}, {162, 229}, {324, 458}, {229, 324},                  // 26-30
    {114, 162}, {114, 229}, {250, 353}, {176, 250}, {176, 125},                       // 31-35
    {110, 230}, {98.43, 190.5}, {86.36, 165.1}, {356.2, 279.4}, {215.9, 304.8},       // 36-40
    {215.9, 330.2}, {250, 353}, {100, 148}, {228.6, 279.4}, {254, 279.4},             // 41-45
    {381, 279.4}, {220, 220}, {0, 0}, {0, 0}, {228.7, 304},                           // 46-50
    {228.7, 381}, {296.9, 457.2}, {235.46, 322.33}, {203.3, 279.4}, {210, 297},       // 51-55
    {228.7, 304.8}, {227, 356}, {305, 487}, {215.9, 322.33}, {210, 330},              // 56-60
    {148, 210}, {182, 257}, {322, 445}, {174, 235}, {201, 276},                       // 61-65
    {420, 594}, {297, 420}, {322, 445}, {200, 148}, {105, 148},                       // 66-70
    {176, 125}, {176, 125}, {176, 125}, {176, 125}, {279.4, 215.9},                   // 71-75
    {420, 297}, {297, 210}, {210, 148}, {364, 257}, {257, 182},                       // 76-80
    {148, 100}, {148, 200}, {148, 105}, {125, 176}, {125, 176},                       // 81-85
    {125, 176}, {125, 176}, {128, 182}, {182, 128}, {304.8, 279.4},                   // 86-90
    {182, 128}, {182, 128}, {146, 215}, {97, 151}, {97, 151},                         // 91-95
    {102, 165}, {102, 176}, {125, 176}, {110, 208}, {110, 220},                       // 96-100
    {120, 230}, {160, 230}, {120, 309}, {229, 324}, {324, 458},                       // 101-105
    {215, 146}, {151, 97}, {151, 97}, {165, 102}, {176, 102},                         // 106-110
    {176, 125}, {208, 110}, {220, 110}, {230, 120}, {230, 160},                       // 111-115
    {309, 120}, {324, 229}, {458, 324}, {458, 324},                                   // 116-119
}};

// One row of the keyword table: an exact, case-sensitive media-source keyword and the bin code it
// stands for.
struct BinKeyword {
    std::string_view keyword;
    std::int16_t code;
};

// Media-source keywords with a fixed bin; a few driver spellings map too.
constexpr std::array<BinKeyword, 14> kBinKeywords{{
    {"top", DMBIN_UPPER},
    {"upper", DMBIN_UPPER},
    {"bottom", DMBIN_LOWER},
    {"lower", DMBIN_LOWER},
    {"middle", DMBIN_MIDDLE},
    {"manual", DMBIN_MANUAL},
    {"envelope", DMBIN_ENVELOPE},
    {"manual-envelope", DMBIN_ENVMANUAL},
    {"auto", DMBIN_AUTO},
    {"tractor", DMBIN_TRACTOR},
    {"small-format", DMBIN_SMALLFMT},
    {"large-format", DMBIN_LARGEFMT},
    {"large-capacity", DMBIN_LARGECAPACITY},
    {"cassette", DMBIN_CASSETTE},
}};

} // namespace

PaperDimensions PaperTableEntry(int index) noexcept {
    // Index 0 and anything past 119 give {0, 0}. Codes 48 and 49 also give {0, 0}, straight from
    // their rows, so callers must test width > 0 as well as the range.
    if (index < kPaperTableFirst || index > kPaperTableLast) return {0, 0};
    return kPapers[static_cast<std::size_t>(index)];
}

std::optional<std::int16_t> PaperCodeForSize(int width, int length) noexcept {
    // Sizes come in 0.01 mm; destinations round their sizes from points or
    // inches, so a millimetre of slack still tells every table paper apart.
    constexpr double kSlack = 100.0;
    // Codes are scanned in ascending order and the first match is returned, so the lower code wins
    // when two rows hold the same size: 21000 x 29700 matches rows 9 and 10 and yields 9. Row 119
    // is never searched.
    for (int code = 1; code <= 118; ++code) {
        const PaperDimensions& p = kPapers[static_cast<std::size_t>(code)];
        if (p.width <= 0) continue;
        // Table millimetres are scaled to 0.01 mm before comparing, and both sides must be within
        // 100 hundredths. Sizes are not also tried rotated, so a size matches only a row listed in
        // the same orientation.
        if (std::fabs(p.width * 100.0 - width) <= kSlack && std::fabs(p.length * 100.0 - length) <= kSlack) {
            return static_cast<std::int16_t>(code);
        }
    }
    return std::nullopt;
}

std::vector<std::int16_t> BinCodesForKeywords(const std::vector<std::string>& keywords) {
    std::vector<std::int16_t> codes;
    codes.reserve(keywords.size());
    // Unmatched keywords start one above DMBIN_USER: {"top", "tray-a", "manual", "tray-b"} gives
    // DMBIN_UPPER, DMBIN_USER + 1, DMBIN_MANUAL, DMBIN_USER + 2.
    std::int16_t next = DMBIN_USER;
    for (const std::string& k : keywords) {
        std::int16_t code = 0;
        // The whole table is walked, and a code still 0 afterwards marks a keyword with no fixed
        // bin.
        for (const BinKeyword& b : kBinKeywords) {
            if (b.keyword == k) code = b.code;
        }
        // Each unmatched keyword gets a new code, so a keyword listed twice gets two codes. The
        // result always has one code per keyword, at the same position.
        if (code == 0) code = ++next;
        codes.push_back(code);
    }
    return codes;
}

} // namespace vistel::platform
