#pragma once
// The paper and bin enumerations of the report engine and their tables: the
// device-mode code of every paper and bin, the size of every standard paper,
// and the German display names kept in the engine's string table.

#include <cstdint>
#include <string>

namespace vistel::print {

enum class TQRPaperSize : std::uint8_t {
    Default = 0, Letter, LetterSmall, Tabloid, Ledger, Legal, Statement, Executive, A3, A4, A4Small, A5, B4, B5,
    Folio, Quarto, qr10X14, qr11X17, Note, Env9, Env10, Env11, Env12, Env14, CSheet, DSheet, ESheet, EnvDL,
    EnvC5, EnvC3, EnvC4, EnvC6, EnvC65, EnvB4, EnvB5, EnvB6, EnvItaly, EnvMonarch, EnvPersonal, FanUS,
    FanStdGerman, FanLglGerman, PAPER_ISO_B4, PAPER_JAPANESE_POSTCARD, PAPER_9X11, PAPER_10X11, PAPER_15X11,
    PAPER_ENV_INVITE, PAPER_RESERVED_48, PAPER_RESERVED_49, PAPER_LETTER_EXTRA, PAPER_LEGAL_EXTRA,
    PAPER_TABLOID_EXTRA, PAPER_A4_EXTRA, PAPER_LETTER_TRANSVERSE, PAPER_A4_TRANSVERSE,
    PAPER_LETTER_EXTRA_TRANSVERSE, PAPER_A_PLUS, PAPER_B_PLUS, PAPER_LETTER_PLUS, PAPER_A4_PLUS,
    PAPER_A5_TRANSVERSE, PAPER_B5_TRANSVERSE, PAPER_A3_EXTRA, PAPER_A5_EXTRA, PAPER_B5_EXTRA, PAPER_A2,
    PAPER_A3_TRANSVERSE, PAPER_A3_EXTRA_TRANSVERSE, PAPER_DBL_JAPANESE_POSTCARD, PAPER_A6, PAPER_JENV_KAKU2,
    PAPER_JENV_KAKU3, PAPER_JENV_CHOU3, PAPER_JENV_CHOU4, PAPER_LETTER_ROTATED, PAPER_A3_ROTATED,
    PAPER_A4_ROTATED, PAPER_A5_ROTATED, PAPER_B4_JIS_ROTATED, PAPER_B5_JIS_ROTATED,
    PAPER_JAPANESE_POSTCARD_ROTATED, PAPER_DBL_JAPANESE_POSTCARD_ROTATED, PAPER_A6_ROTATED,
    PAPER_JENV_KAKU2_ROTATED, PAPER_JENV_KAKU3_ROTATED, PAPER_JENV_CHOU3_ROTATED, PAPER_JENV_CHOU4_ROTATED,
    PAPER_B6_JIS, PAPER_B6_JIS_ROTATED, PAPER_12X11, PAPER_JENV_YOU4, PAPER_JENV_YOU4_ROTATED, PAPER_P16K,
    PAPER_P32K, PAPER_P32KBIG, PAPER_PENV_1, PAPER_PENV_2, PAPER_PENV_3, PAPER_PENV_4, PAPER_PENV_5,
    PAPER_PENV_6, PAPER_PENV_7, PAPER_PENV_8, PAPER_PENV_9, PAPER_PENV_10, PAPER_P16K_ROTATED,
    PAPER_P32K_ROTATED, PAPER_P32KBIG_ROTATED, PAPER_PENV_1_ROTATED, PAPER_PENV_2_ROTATED,
    PAPER_PENV_3_ROTATED, PAPER_PENV_4_ROTATED, PAPER_PENV_5_ROTATED, PAPER_PENV_6_ROTATED,
    PAPER_PENV_7_ROTATED, PAPER_PENV_8_ROTATED, PAPER_PENV_9_ROTATED, PAPER_PENV_10_ROTATED, PAPER_LAST,
    Custom
};

inline constexpr int kPaperSizeCount = 121; // indexes 0..120
inline constexpr int kCustomPaper = 120;

// Bins 13..299 have no names of their own (s13 .. s299); cast the number.
enum class TQRBin : std::uint16_t {
    First = 0, Upper, Lower, Middle, Manual, Envelope, EnvManual, Auto, Tractor, SmallFormat, LargeFormat,
    LargeCapacity, Cassette, Last = 300
};

inline constexpr int kBinCount = 301; // indexes 0..300

// dmPaperSize of a paper index: i for 1..118, 1 for Default, 118 for
// PAPER_LAST, 256 for Custom; 0 outside 0..120.
std::int16_t PaperCode(int index) noexcept;
// dmDefaultSource of a bin index: i for 1..300, 1 for First; 0 outside 0..300.
std::int16_t BinCode(int index) noexcept;

// Paper size of a table index 1..119 in millimetres; {0, 0} for Default,
// Custom and anything outside the table.
double PaperWidthMm(int index) noexcept;
double PaperLengthMm(int index) noexcept;

// String table ids of the display names.
inline constexpr int kPaperNameId = 36003; // + paper index 0..120
inline constexpr int kBinNameId = 36300;   // + bin index 0..13

// German display name of a paper (0..120) or a bin (0..13); "" otherwise.
std::string PaperDisplayName(int index);
std::string BinDisplayName(int index);

// The engine's string table: paper and bin names and the few engine texts
// shown to users. Unknown ids give "".
std::string LoadStr(int id);

} // namespace vistel::print
