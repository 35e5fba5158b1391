/*
 * Treats UTF-8 byte strings character by character. NextChar is the single step: one lead byte
 * plus at most the continuation bytes that lead announces, so counting, cutting and slicing all
 * agree on where characters end. Case mapping takes the same steps. It decodes each step to a code
 * point, maps it (ASCII by hand, the rest through a C.UTF-8 locale) and encodes it again. Steps
 * that fail to decode are copied byte for byte.
 */
#include "expr/text.h"

#include <locale.h>
#include <wctype.h>

namespace vistel::expr {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// 0xC0, 0xC1, leads above 0xF4 and stray continuation bytes cannot start a valid sequence, so each
// counts as a one-byte character.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// Decodes the character at `at`; returns false for a malformed sequence.
bool Decode(std::string_view text, std::size_t at, std::size_t end, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t len = end - at;
    // A one-byte step decodes only if it is ASCII; a lone non-ASCII byte, such as a lead whose
    // continuation is missing, is malformed.
    if (len == 1) {
        cp = lead;
        return lead < 0x80;
    }
    // A step that NextChar ended early, because a continuation byte is missing, is shorter than
    // its lead announces and fails here.
    if (len != SequenceLength(lead)) return false;
    // 0x7F >> len keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4. For
    // example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    cp = lead & (0x7F >> len);
    for (std::size_t i = at + 1; i < end; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    // Overlong forms and surrogates are malformed.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by sequence length. E0 80 80 decodes to 0, which is below 0x800, so it is
    // rejected as overlong.
    return cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Expects a valid code point, as Decode or the case tables produce, and picks the shortest form
// from the value range.
void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

locale_t CaseLocale() {
    // Created once. It stays nullptr when the locale is missing, and MapCase then leaves non-ASCII
    // characters unchanged.
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

char32_t MapCase(char32_t cp, bool upper) {
    // ASCII letters are mapped by hand, so they change case even when the locale is unavailable.
    if (cp < 0x80) {
        if (upper && cp >= 'a' && cp <= 'z') return cp - 32;
        if (!upper && cp >= 'A' && cp <= 'Z') return cp + 32;
        return cp;
    }
    const locale_t loc = CaseLocale();
    if (loc == static_cast<locale_t>(nullptr)) return cp;
    // These are simple one-to-one mappings; a character without a mapping comes back unchanged.
    const wint_t mapped = upper ? towupper_l(static_cast<wint_t>(cp), loc) : towlower_l(static_cast<wint_t>(cp), loc);
    return static_cast<char32_t>(mapped);
}

void AppendMapped(std::string_view text, std::size_t from, std::size_t to, bool upper, std::string& out) {
    for (std::size_t at = from; at < to;) {
        const std::size_t next = NextChar(text, at);
        char32_t cp = 0;
        if (Decode(text, at, next, cp)) {
            Encode(MapCase(cp, upper), out);
        } else {
            out.append(text.substr(at, next - at));
        }
        at = next;
    }
}

} // namespace

std::size_t NextChar(std::string_view text, std::size_t at) {
    // Stops at the first byte that is not a continuation byte, so in C3 41 the step is one byte
    // and 'A' starts its own character. A lead at the very end also advances by one byte.
    const std::size_t len = SequenceLength(static_cast<unsigned char>(text[at]));
    std::size_t next = at + 1;
    while (next < text.size() && next - at < len && IsContinuation(static_cast<unsigned char>(text[next]))) ++next;
    return next;
}

std::size_t CharCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at = NextChar(text, at)) ++count;
    return count;
}

std::string_view CutToChars(std::string_view text, std::size_t chars) {
    // A text of at most `chars` bytes cannot hold more than `chars` characters, so it is returned
    // without scanning.
    if (text.size() <= chars) return text; // at most one byte per character
    std::size_t at = 0;
    for (std::size_t n = 0; n < chars && at < text.size(); ++n) at = NextChar(text, at);
    return text.substr(0, at);
}

std::string_view CharSlice(std::string_view text, std::size_t start, std::size_t count) {
    std::size_t at = 0;
    // If the text runs out before `start` characters are skipped, `at` equals the size and the
    // result is empty.
    for (std::size_t n = 0; n < start && at < text.size(); ++n) at = NextChar(text, at);
    return CutToChars(text.substr(at), count);
}

std::string ToUpperText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendMapped(text, 0, text.size(), true, out);
    return out;
}

std::string ToLowerText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendMapped(text, 0, text.size(), false, out);
    return out;
}

std::string PrettyText(std::string_view text) {
    std::string out;
    if (text.empty()) return out;
    out.reserve(text.size());
    // Only the first step is upper-cased, so "éCOLE" becomes "École".
    const std::size_t first = NextChar(text, 0);
    AppendMapped(text, 0, first, true, out);
    AppendMapped(text, first, text.size(), false, out);
    return out;
}

} // namespace vistel::expr
