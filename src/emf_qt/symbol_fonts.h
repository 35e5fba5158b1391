#pragma once
// Text in the symbol fonts that report pages use for Greek letters, maths and
// check boxes ("Symbol", "Wingdings"). Those fonts are absent on Linux and their
// character codes are not Unicode: the codes are turned into the Unicode
// characters they show, drawn with a face that has them.

#include <QString>

#include <optional>

namespace vistel::emf_qt {

// The face that symbol-font text is drawn with after mapping.
QString SymbolReplacementFace();

// True when `face` is a symbol font whose codes this module maps.
bool IsMappedSymbolFace(const QString& face);

// The text as Unicode when `face` is a mapped symbol font, else nothing.
// Codes 0x20..0xFF and their private-use forms U+F020..U+F0FF are mapped;
// codes the table does not know stay as they are.
std::optional<QString> MapSymbolText(const QString& face, const QString& text);

} // namespace vistel::emf_qt
