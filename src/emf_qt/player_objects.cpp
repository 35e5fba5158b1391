// Handlers that create, select and delete GDI objects: pens, brushes, fonts,
// palettes.
#include "dib_image.h"
#include "handlers.h"

namespace vistel::emf_qt::handlers {

// Reads the slot index, style, width x, colour; TooShort runs before setObject, so a truncated
// record leaves the object table unchanged.
void CreatePen(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t index = in.u32le();
    PenSpec pen;
    pen.style = in.u32le();
    pen.width = in.i32le();
    in.i32le(); // y of the width point: unused
    pen.color = ColorRef(in.u32le());
    if (TooShort(p, in)) return;
    // A negative width is taken by magnitude, e.g. -3 becomes 3.
    if (pen.width < 0) pen.width = -pen.width;
    p.setObject(index, pen);
}

void ExtCreatePen(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t index = in.u32le();
    in.skip(16); // offBmi, cbBmi, offBits, cbBits: pattern pens draw in their colour
    PenSpec pen;
    pen.style = in.u32le();
    pen.width = in.u32le();
    const std::uint32_t brushStyle = in.u32le();
    pen.color = ColorRef(in.u32le());
    in.u32le(); // hatch
    const std::uint32_t entries = in.u32le();
    if (TooShort(p, in)) return;
    // Keeps every bit above the low four and sets style 5, e.g. 0x00010000 becomes 0x00010005.
    if (brushStyle == 1) pen.style = (pen.style & ~0xFu) | 5; // BS_NULL: draws nothing
    // The count is checked against the bytes left (4 per entry) before any are read, so an
    // oversized count is reported as damage rather than read past the record.
    if (entries > in.remaining() / 4) return p.damaged("style entry count beyond the record");
    // At most 16 dash entries are kept; the rest are left unread.
    for (std::uint32_t i = 0; i < entries && i < 16; ++i) pen.dashes.push_back(in.u32le());
    // Caps the unsigned width at 1e6.
    if (pen.width > 1e6) pen.width = 1e6;
    p.setObject(index, pen);
}

void CreateBrushIndirect(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t index = in.u32le();
    BrushSpec brush;
    brush.style = in.u32le();
    brush.color = ColorRef(in.u32le());
    brush.hatch = in.u32le();
    if (TooShort(p, in)) return;
    // Brush styles other than 0, 1 and 2 fall back to style 0 with the record's colour.
    if (brush.style != 0 && brush.style != 1 && brush.style != 2) brush.style = 0;
    p.setObject(index, brush);
}

// Usage 2 or a mono record decodes through RecordMonoDib with usage forced to 0, colouring by the
// current text and background colours at creation time; later colour changes do not alter it.
static void patternBrush(Player& p, const Record& rec, ByteReader& in, bool mono) {
    const std::uint32_t index = in.u32le();
    const DibRef ref = ReadDibRefUsageFirst(in);
    if (TooShort(p, in)) return;
    std::string error;
    BrushSpec brush;
    brush.style = 3;
    // Monochrome patterns take the text colour for 0 bits and the background colour for 1 bits.
    brush.pattern = mono || ref.usage == 2
                        ? RecordMonoDib(rec, DibRef{ref.offBmi, ref.cbBmi, ref.offBits, ref.cbBits, 0},
                                        p.dc().textColor, p.dc().bkColor, error)
                        : RecordDib(rec, ref, false, error);
    // On a failed decode the slot still receives a gray style 0 brush, so later selects of this
    // index find an object.
    if (brush.pattern.isNull()) {
        p.damaged("pattern brush bitmap: " + error);
        brush.style = 0;
        brush.color = Qt::gray;
    }
    p.setObject(index, brush);
}

void CreateDibPatternBrushPt(Player& p, const Record& rec, ByteReader& in) { patternBrush(p, rec, in, false); }
void CreateMonoBrush(Player& p, const Record& rec, ByteReader& in) { patternBrush(p, rec, in, true); }

void ExtCreateFontIndirectW(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t index = in.u32le();
    FontSpec font;
    font.height = in.i32le();
    font.width = in.i32le();
    font.escapement = in.i32le();
    in.i32le(); // orientation
    font.weight = in.i32le();
    font.italic = in.u8() != 0;
    font.underline = in.u8() != 0;
    font.strikeOut = in.u8() != 0;
    font.charSet = in.u8();
    in.skip(3); // precision, clip precision, quality
    font.pitchAndFamily = in.u8();
    if (TooShort(p, in)) return;
    char16_t face[32];
    int length = 0;
    // Reads up to 32 UTF-16 units, stopping at a zero unit or when fewer than two bytes remain;
    // the terminator is not counted in length.
    for (; length < 32 && in.remaining() >= 2; ++length) {
        face[length] = static_cast<char16_t>(in.u16le());
        if (face[length] == 0) break;
    }
    font.face = QString::fromUtf16(face, length);
    p.setObject(index, font);
}

void CreatePalette(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t index = in.u32le();
    if (TooShort(p, in)) return;
    // Palette entries are not read; an empty PaletteSpec only occupies the slot.
    p.setObject(index, PaletteSpec{});
}

void SelectObject(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t index = in.u32le();
    if (TooShort(p, in)) return;
    p.selectObject(index);
}

void DeleteObject(Player& p, const Record&, ByteReader& in) {
    const std::uint32_t index = in.u32le();
    if (TooShort(p, in)) return;
    p.deleteObject(index);
}

} // namespace vistel::emf_qt::handlers
