/*
 * Maps paper and bin indexes to printer codes, millimetre sizes from the platform table, and
 * German display names. LoadStr serves these names, together with three engine messages, by
 * numeric id. Names live in fixed arrays indexed from 0, and each name lookup checks its range and
 * returns an empty string outside it.
 */
#include "print/paper_tables.h"

#include "platform/paper_table.h"

#include <array>

namespace vistel::print {

namespace {

// German names of the papers, by paper index 0..120.
constexpr std::array<const char*, kPaperSizeCount> kPaperNames{{
    "automatisch",
    "Letter 8 1/2 x 11 Zoll",
    "Letter Klein 8 1/2 x 11 Zoll",
    "Tabloid 11 x 17 Zoll",
    "Ledger 17 x 11 Zoll",
    "Legal 8 1/2 x 14 Zoll",
    "Statement 5 1/2 x 8 1/2 Zoll",
    "Executive 7 1/4 x 10 1/2 Zoll",
    "A3 297 x 420 mm",
    "A4 210 x 297 mm",
    "A4 Klein 210 x 297 mm",
    "A5 148 x 210 mm",
    "B4 (JIS) 250 x 354 mm",
    "B5 (JIS) 182 x 257 mm",
    "Folio 8 1/2 x 13 Zoll",
    "Quarto 215 x 275 mm",
    "10 x 14 Zoll",
    "11 x 17 Zoll",
    "Notiz 8 1/2 x 11 Zoll",
    "Umschlag #9 3 7/8 x 8 7/8 Zoll",
    "Umschlag #10 4 1/8 x 9 1/2 Zoll",
    "Umschlag #11 4 1/2 x 10 3/8 Zoll",
    "Umschlag #12 4 3/4 x 11 Zoll",
    "Umschlag #14 5 x 11 1/2 Zoll",
    "C-Bogen 17 x 22 Zoll",
    "D-Bogen 22 x 34 Zoll",
    "E-Bogen 34 x 44 Zoll",
    "Umschlag DL 110 x 220 mm",
    "Umschlag C5 162 x 229 mm",
    "Umschlag C3 324 x 458 mm",
    "Umschlag C4 229 x 324 mm",
    "Umschlag C6 114 x 162 mm",
    "Umschlag C65 114 x 229 mm",
    "Umschlag B4 250 x 353 mm",
    "Umschlag B5 176 x 250 mm",
    "Umschlag B6 176 x 125 mm",
    "Umschlag Italien 110 x 230 mm",
    "Umschlag Monarch 3 7/8 x 7 1/2 Zoll",
    "Umschlag 6 3/4 3 5/8 x 6 1/2 Zoll",
    "US-Endlospapier 14 7/8 x 11 Zoll",
    "Deutsches Endlospapier 8 1/2 x 12 Zoll",
    "Deutsches Endlospapier Legal 8 1/2 x 13 Zoll",
    "B4 (ISO) 250 x 353 mm",
    "Japanische Postkarte 100 x 148 mm",
    "9 x 11 Zoll",
    "10 x 11 Zoll",
    "15 x 11 Zoll",
    "Umschlag Einladung 220 x 220 mm",
    "reserviert 48",
    "reserviert 49",
    "Letter Extra 9 1/2 x 12 Zoll",
    "Legal Extra 9 1/2 x 15 Zoll",
    "Tabloid Extra 11,69 x 18 Zoll",
    "A4 Extra 235 x 322 mm",
    "Letter quer 8 1/2 x 11 Zoll",
    "A4 quer 210 x 297 mm",
    "Letter Extra quer 9 1/2 x 12 Zoll",
    "Super A 227 x 356 mm",
    "Super B 305 x 487 mm",
    "Letter Plus 8 1/2 x 12,69 Zoll",
    "A4 Plus 210 x 330 mm",
    "A5 quer 148 x 210 mm",
    "B5 (JIS) quer 182 x 257 mm",
    "A3 Extra 322 x 445 mm",
    "A5 Extra 174 x 235 mm",
    "B5 (ISO) Extra 201 x 276 mm",
    "A2 420 x 594 mm",
    "A3 quer 297 x 420 mm",
    "A3 Extra quer 322 x 445 mm",
    "Japanische Doppelpostkarte 200 x 148 mm",
    "A6 105 x 148 mm",
    "Japanischer Umschlag Kaku #2",
    "Japanischer Umschlag Kaku #3",
    "Japanischer Umschlag Chou #3",
    "Japanischer Umschlag Chou #4",
    "Letter gedreht 11 x 8 1/2 Zoll",
    "A3 gedreht 420 x 297 mm",
    "A4 gedreht 297 x 210 mm",
    "A5 gedreht 210 x 148 mm",
    "B4 (JIS) gedreht 364 x 257 mm",
    "B5 (JIS) gedreht 257 x 182 mm",
    "Japanische Postkarte gedreht 148 x 100 mm",
    "Japanische Doppelpostkarte gedreht 148 x 200 mm",
    "A6 gedreht 148 x 105 mm",
    "Japanischer Umschlag Kaku #2 gedreht",
    "Japanischer Umschlag Kaku #3 gedreht",
    "Japanischer Umschlag Chou #3 gedreht",
    "Japanischer Umschlag Chou #4 gedreht",
    "B6 (JIS) 128 x 182 mm",
    "B6 (JIS) gedreht 182 x 128 mm",
    "12 x 11 Zoll",
    "Japanischer Umschlag You #4",
    "Japanischer Umschlag You #4 gedreht",
    "PRC 16K 146 x 215 mm",
    "PRC 32K 97 x 151 mm",
    "PRC 32K groß 97 x 151 mm",
    "PRC Umschlag #1 102 x 165 mm",
    "PRC Umschlag #2 102 x 176 mm",
    "PRC Umschlag #3 125 x 176 mm",
    "PRC Umschlag #4 110 x 208 mm",
    "PRC Umschlag #5 110 x 220 mm",
    "PRC Umschlag #6 120 x 230 mm",
    "PRC Umschlag #7 160 x 230 mm",
    "PRC Umschlag #8 120 x 309 mm",
    "PRC Umschlag #9 229 x 324 mm",
    "PRC Umschlag #10 324 x 458 mm",
    "PRC 16K gedreht 215 x 146 mm",
    "PRC 32K gedreht 151 x 97 mm",
    "PRC 32K groß gedreht 151 x 97 mm",
    "PRC Umschlag #1 gedreht 165 x 102 mm",
    "PRC Umschlag #2 gedreht 176 x 102 mm",
    "PRC Umschlag #3 gedreht 176 x 125 mm",
    "PRC Umschlag #4 gedreht 208 x 110 mm",
    "PRC Umschlag #5 gedreht 220 x 110 mm",
    "PRC Umschlag #6 gedreht 230 x 120 mm",
    "PRC Umschlag #7 gedreht 230 x 160 mm",
    "PRC Umschlag #8 gedreht 309 x 120 mm",
    "PRC Umschlag #9 gedreht 324 x 229 mm",
    "PRC Umschlag #10 gedreht 458 x 324 mm",
    "Paper_Last",
    "Custom Size",
}};

// Bin names by bin index 0..13; the text of index 13 repeats that of index 2.
constexpr std::array<const char*, 14> kBinNames{{
    "erster Schacht", "oberer Schacht", "unterer Schacht", "mittlerer Schacht", "manueller Einzug",
    "Briefeinzug", "manueller Brief", "automatischer Einzug", "Traktor Einzug", "schmaler Schacht",
    "breiter Schacht", "Kapazität", "Kassette", "unterer Schacht",
}};

// Pairs a fixed id with its text; LoadStr searches these pairs linearly.
struct EngineText {
    int id;
    const char* text;
};

// Looked up by exact id, only after the paper and bin ranges have missed.
constexpr std::array<EngineText, 3> kEngineTexts{{
    {36165, "Illegal call to NewPage"},
    {36166, "QRPrinter not ready"},
    {36247, " erstellt"},
}};

} // namespace

// Index 0 becomes code 1, 1..118 keep their number, 119 becomes 118 and kCustomPaper becomes 256.
// Every other index gives 0, so 9 gives 9 and -1 gives 0.
std::int16_t PaperCode(int index) noexcept {
    if (index == 0) return 1;
    if (index >= 1 && index <= 118) return static_cast<std::int16_t>(index);
    if (index == 119) return 118;
    if (index == kCustomPaper) return 256;
    return 0;
}

// Bins follow the same scheme: 0 becomes 1, 1..300 pass through, and anything else gives 0. The
// code range is far wider than the 14 names, so a code can exist without a display name.
std::int16_t BinCode(int index) noexcept {
    if (index == 0) return 1;
    if (index >= 1 && index <= 300) return static_cast<std::int16_t>(index);
    return 0;
}

// No range check is made here; the index goes straight to the platform table.
double PaperWidthMm(int index) noexcept { return platform::PaperTableEntry(index).width; }
double PaperLengthMm(int index) noexcept { return platform::PaperTableEntry(index).length; }

// Bounds come from kPaperSizeCount, the array's declared size, so the check and the table cannot
// disagree.
std::string PaperDisplayName(int index) {
    if (index < 0 || index >= kPaperSizeCount) return {};
    return kPaperNames[static_cast<std::size_t>(index)];
}

// An index outside 0..13 gives an empty name.
std::string BinDisplayName(int index) {
    if (index < 0 || index >= static_cast<int>(kBinNames.size())) return {};
    return kBinNames[static_cast<std::size_t>(index)];
}

// Tests the paper range first, then the bin range, then the engine table, and returns the first
// hit. An id that matches none gives an empty string. For example, kPaperNameId + 9 gives the A4
// name.
std::string LoadStr(int id) {
    if (id >= kPaperNameId && id < kPaperNameId + kPaperSizeCount) return PaperDisplayName(id - kPaperNameId);
    if (id >= kBinNameId && id < kBinNameId + static_cast<int>(kBinNames.size())) return BinDisplayName(id - kBinNameId);
    for (const EngineText& t : kEngineTexts) {
        if (t.id == id) return t.text;
    }
    return {};
}

} // namespace vistel::print
