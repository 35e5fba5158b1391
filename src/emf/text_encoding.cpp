/*
 * Decodes UTF-8 one sequence at a time and re-encodes each code point as UTF-16. A malformed
 * sequence consumes exactly one byte and yields one U+FFFD, so the loop always advances.
 */
#include "emf/text_encoding.h"

#include <cstdint>

namespace vistel::emf {

Utf8Char DecodeUtf8At(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t len = 0;
    std::uint32_t cp = 0, min = 0;
    // The lead byte gives the sequence length, its payload bits and the smallest value that needs
    // that length. A continuation byte or 0xF8–0xFF leaves len at 0, which is malformed.
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    bool ok = len != 0 && len <= s.size() - i;
    for (std::size_t k = 1; ok && k < len; ++k) {
        const auto b = static_cast<std::uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80) ok = false;
        else cp = (cp << 6) | (b & 0x3F);
    }
    // E.g. C0 80 decodes to 0, below min 0x80, so this overlong form is rejected.
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) return {};
    return {cp, len, true};
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const Utf8Char c = DecodeUtf8At(s, i);
        i += c.length;
        if (!c.valid) {
            out.push_back(u'\uFFFD');
        } else if (c.codePoint >= 0x10000) {
            // E.g. U+1F600 gives v = 0xF600, then high unit 0xD83D and low unit 0xDE00.
            const char32_t v = c.codePoint - 0x10000;
            out.push_back(char16_t(0xD800 + (v >> 10)));
            out.push_back(char16_t(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(char16_t(c.codePoint));
        }
    }
    return out;
}

} // namespace vistel::emf
