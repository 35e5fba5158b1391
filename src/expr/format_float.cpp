/*
 * Turns doubles into text, either in a general shortest form or through a mask. Both paths first
 * reduce the magnitude to a Decimal of at most 15 significant digits. Mask formatting then splits
 * the mask into sections and picks one by the value's sign and zeroness. It parses that section
 * into tokens and placeholder counts, has Layout round the digits and split them into integer,
 * fraction and exponent parts, and lets Writer walk the tokens to emit digits, separators and
 * literals. The sign is never among the digits: it comes from the section's text or is prefixed by
 * WithSign.
 */
#include "expr/format_float.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vistel::expr {

namespace {

// All rounding starts from this many significant digits.
constexpr int kPrecision = 15;
// Non-scientific masks give way to the general format once the decimal exponent exceeds this, that
// is from 10^18 up.
constexpr int kMaxIntegerDigits = 18;
constexpr int kMaxExponentDigits = 4;

// A non-negative value as decimal digits: value = 0.d1d2d3... x 10^exponent.
// No trailing zeros; zero has no digits.
struct Decimal {
    std::string digits;
    int exponent = 0;
    bool IsZero() const { return digits.empty(); }
};

// "%.*e" with precision 14 prints exactly 15 significant digits, already rounded by the C library.
// For 1234.5, "1.23450000000000e+03" becomes digits "12345" and exponent 3 + 1 = 4, i.e. 0.12345 x
// 10^4.
Decimal ToDecimal(double magnitude) {
    Decimal out;
    if (magnitude == 0.0) return out;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", kPrecision - 1, magnitude);
    // "d.dddddddddddddde+XX"
    out.digits += buffer[0];
    const char* p = buffer + 1;
    if (*p == '.') ++p;
    while (*p >= '0' && *p <= '9') out.digits += *p++;
    if (*p == 'e') out.exponent = std::atoi(p + 1) + 1;
    while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
    return out;
}

// Keeps `keep` leading digits, rounding half away from zero.
void RoundDigits(Decimal& d, int keep) {
    // keep counts significant digits; below zero the whole value lies past the last kept position,
    // so 0.0004 at two decimals (exponent -3, keep -1) becomes zero. keep 0 still rounds on the
    // first digit: 0.6 with no decimals becomes "1" with exponent 1, i.e. 1.
    if (d.IsZero() || keep >= static_cast<int>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') d.digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++d.digits[static_cast<std::size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

std::string SpecialText(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// One mask section, parsed.
struct Token {
    enum Kind { Literal, IntDigit, Point, FracDigit, Exponent } kind;
    std::string_view text; // literal text, or the exponent marker and sign ("E+")
    int index = 0;         // placeholder index; exponent: digit count
};

struct Section {
    std::vector<Token> tokens;
    int intCount = 0;
    int firstIntZero = -1; // index of the first '0' before the point
    int fracCount = 0;
    int fracZeros = 0;     // fraction digits always shown
    bool thousands = false;
    bool scientific = false;
    // Every integer placeholder from the first '0' onward is forced, so "#0#" always shows at
    // least 2 integer digits.
    int MandatoryInt() const { return firstIntZero < 0 ? 0 : intCount - firstIntZero; }
};

Section ParseSection(std::string_view mask) {
    Section s;
    bool point = false;
    for (std::size_t i = 0; i < mask.size();) {
        const char c = mask[i];
        // An unclosed quote makes the rest of the section literal text.
        if (c == '\'' || c == '"') {
            const std::size_t close = mask.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? mask.size() : close;
            s.tokens.push_back({Token::Literal, mask.substr(i + 1, end - i - 1)});
            i = close == std::string_view::npos ? mask.size() : close + 1;
        } else if (c == '0' || c == '#') {
            if (!point) {
                if (c == '0' && s.firstIntZero < 0) s.firstIntZero = s.intCount;
                s.tokens.push_back({Token::IntDigit, {}, s.intCount++});
            } else {
                s.tokens.push_back({Token::FracDigit, {}, s.fracCount++});
                // fracZeros becomes the position just after the latest '0', so a '#' before a
                // later '0', as in "0.#0", is always shown too.
                if (c == '0') s.fracZeros = s.fracCount;
            }
            ++i;
        } else if (c == '.') {
            // Only the first '.' emits a Point; later ones are dropped without output.
            if (!point) s.tokens.push_back({Token::Point, {}});
            point = true;
            ++i;
        } else if (c == ',') {
            // ',' emits no token, so where it stands in the section does not matter.
            s.thousands = true;
            ++i;
        } else if ((c == 'E' || c == 'e') && !s.scientific && i + 1 < mask.size() &&
                   (mask[i + 1] == '+' || mask[i + 1] == '-')) {
            // Only the first E+/E-/e+/e- starts the exponent; its marker text keeps the letter's
            // case and the sign for Writer. A later one, or an 'E' without a sign, falls to the
            // literal branch.
            s.scientific = true;
            std::size_t j = i + 2;
            int digits = 0;
            while (j < mask.size() && mask[j] == '0' && digits < kMaxExponentDigits) {
                ++digits;
                ++j;
            }
            s.tokens.push_back({Token::Exponent, mask.substr(i, 2), digits});
            i = j;
        } else {
            const std::size_t next = i + 1;
            s.tokens.push_back({Token::Literal, mask.substr(i, 1)});
            i = next;
        }
    }
    return s;
}

// A ';' inside quotes does not split. The result always has at least one section, and
// "0;(0);zero;x" gives "0", "(0)" and "zero;x".
std::vector<std::string_view> SplitSections(std::string_view mask) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(mask.substr(start, i - start));
            start = i + 1;
            if (sections.size() == 2) break; // a third section runs to the end
        }
    }
    sections.push_back(mask.substr(start));
    return sections;
}

// Digits of the formatted number before and after the point, and the
// exponent in scientific notation.
struct Parts {
    std::string integer;
    std::string fraction;
    int exponent = 0;
    bool zero = true;
};

Parts Layout(const Section& s, double magnitude) {
    Parts p;
    Decimal d = ToDecimal(magnitude);
    if (s.scientific) {
        // Rounds to as many significant digits as there are placeholders, at least one, before the
        // exponent is taken, because a carry can raise it. "0.00E+00" with 1234.5 keeps "123" with
        // exponent 4, giving integer "1", fraction "23" and exponent 4 - 1 = 3.
        RoundDigits(d, std::max(1, s.intCount + s.fracCount));
        p.zero = d.IsZero();
        if (!p.zero) p.exponent = d.exponent - s.intCount;
        std::string all = d.digits;
        if (static_cast<int>(all.size()) < s.intCount && !p.zero) all.append(static_cast<std::size_t>(s.intCount) - all.size(), '0');
        const std::size_t split = std::min(all.size(), static_cast<std::size_t>(s.intCount));
        p.integer = all.substr(0, split);
        p.fraction = all.substr(split);
    } else {
        // Rounds at fracCount decimals, since the first d.exponent digits are the integer ones.
        // For 1234.5 at two decimals, keep 6 exceeds "12345", so nothing changes, giving integer
        // "1234" and fraction "5".
        RoundDigits(d, d.exponent + s.fracCount);
        p.zero = d.IsZero();
        if (!p.zero && d.exponent > 0) {
            p.integer = d.digits.substr(0, std::min(d.digits.size(), static_cast<std::size_t>(d.exponent)));
            // Integer digits that run out are zeros: "12" with exponent 4 gives "1200".
            p.integer.append(static_cast<std::size_t>(d.exponent) - p.integer.size(), '0');
        }
        if (!p.zero) {
            // Below 1 the fraction starts with -exponent zeros: 0.0012 is "12" with exponent -2,
            // giving fraction "0012".
            if (d.exponent < 0) p.fraction.assign(static_cast<std::size_t>(-d.exponent), '0');
            if (static_cast<int>(d.digits.size()) > d.exponent) p.fraction += d.digits.substr(static_cast<std::size_t>(std::max(0, d.exponent)));
        }
    }
    while (!p.fraction.empty() && p.fraction.back() == '0') p.fraction.pop_back();
    // After trailing zeros are trimmed, the fraction is padded back to the always-shown count, so
    // "5" under "0.00" becomes "50".
    if (static_cast<int>(p.fraction.size()) < s.fracZeros) p.fraction.append(static_cast<std::size_t>(s.fracZeros) - p.fraction.size(), '0');
    const int mandatory = s.MandatoryInt();
    if (static_cast<int>(p.integer.size()) < mandatory) p.integer.insert(0, static_cast<std::size_t>(mandatory) - p.integer.size(), '0');
    return p;
}

// Holds references to the section and parts, which must outlive Run. Integer digits are emitted
// once, either by the IntDigit tokens or by FlushInteger at the first point, fraction digit or
// exponent, or at the end, whichever comes first. So a section without integer placeholders puts
// them there.
class Writer {
public:
    Writer(const Section& s, const Parts& p, const ExprLocale& locale) : m_s(s), m_p(p), m_locale(locale) {}

    std::string Run() {
        for (const Token& t : m_s.tokens) {
            switch (t.kind) {
            case Token::Literal: m_out.append(t.text); break;
            case Token::IntDigit: IntDigit(t.index); break;
            case Token::Point:
                FlushInteger();
                // The separator appears only when fraction digits follow, so "0.##" formats 3 as
                // "3".
                if (!m_p.fraction.empty() && m_s.fracCount > 0) m_out += m_locale.decimalSeparator;
                break;
            case Token::FracDigit:
                FlushInteger();
                if (t.index < static_cast<int>(m_p.fraction.size())) m_out += m_p.fraction[static_cast<std::size_t>(t.index)];
                break;
            case Token::Exponent: FlushInteger(); Exponent(t); break;
            }
        }
        FlushInteger();
        return std::move(m_out);
    }

private:
    void EmitIntegerDigit(std::size_t j) {
        m_out += m_p.integer[j];
        // left counts the digits to the right of this one; "1234567" with grouping gets separators
        // after '1' (left 6) and '4' (left 3).
        const std::size_t left = m_p.integer.size() - 1 - j;
        if (m_s.thousands && left > 0 && left % 3 == 0) m_out += m_locale.thousandSeparator;
    }

    // Placeholder k of n shows the digit aligned to it from the right; the
    // first placeholder also shows every digit that has no placeholder.
    void IntDigit(int k) {
        // Integer "12345" under "##0": at k = 0, j = 2, so digits 0 to 2 are emitted, and k = 1
        // and 2 add digits 3 and 4. Integer "5" under "##0": j is -2 and -1 for the first two
        // placeholders, which show nothing, and k = 2 shows '5'.
        const long long j = static_cast<long long>(m_p.integer.size()) - m_s.intCount + k;
        if (k == 0) {
            for (long long i = 0; i < j; ++i) EmitIntegerDigit(static_cast<std::size_t>(i));
        }
        if (j >= 0) EmitIntegerDigit(static_cast<std::size_t>(j));
        m_intDone = true;
    }

    void FlushInteger() {
        if (m_intDone) return;
        m_intDone = true;
        for (std::size_t i = 0; i < m_p.integer.size(); ++i) EmitIntegerDigit(i);
    }

    void Exponent(const Token& t) {
        m_out += t.text[0];
        // "E-" shows only a minus and "E+" also shows '+' for a non-negative exponent; digits are
        // zero-padded to the count, so exponent 3 under "E+00" gives "E+03".
        if (m_p.exponent < 0) {
            m_out += '-';
        } else if (t.text[1] == '+') {
            m_out += '+';
        }
        std::string digits = std::to_string(std::abs(m_p.exponent));
        if (static_cast<int>(digits.size()) < t.index) digits.insert(0, static_cast<std::size_t>(t.index) - digits.size(), '0');
        m_out += digits;
    }

    const Section& m_s;
    const Parts& m_p;
    const ExprLocale& m_locale;
    std::string m_out;
    bool m_intDone = false;
};

std::string WithSign(bool negative, std::string text) {
    return negative ? "-" + text : text;
}

} // namespace

// With value = 0.digits x 10^e, the printed exponent is e - 1, and plain text covers e from -3 to
// 15. Thus 0.00012 (digits "12", e = -3) gives "0.00012" and 1e-5 (e = -4) gives "1E-5". Negative
// zero returns "0" before any sign is added.
std::string FormatGeneral(double value, const ExprLocale& locale) {
    if (!std::isfinite(value)) return SpecialText(value);
    const Decimal d = ToDecimal(std::fabs(value));
    if (d.IsZero()) return "0";
    std::string out = std::signbit(value) ? "-" : "";
    const int e = d.exponent;
    if (e > kPrecision || e < -3) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += locale.decimalSeparator;
            out.append(d.digits, 1);
        }
        out += 'E';
        out += std::to_string(e - 1);
        return out;
    }
    if (e <= 0) {
        out += '0';
        out += locale.decimalSeparator;
        out.append(static_cast<std::size_t>(-e), '0');
        out += d.digits;
        return out;
    }
    // The first e digits form the integer part, padded with zeros: digits "12" with e = 4 give
    // "1200", and "125" with e = 2 gives "12.5".
    const std::size_t whole = static_cast<std::size_t>(e);
    out.append(d.digits, 0, std::min(whole, d.digits.size()));
    if (d.digits.size() < whole) out.append(whole - d.digits.size(), '0');
    if (d.digits.size() > whole) {
        out += locale.decimalSeparator;
        out.append(d.digits, whole);
    }
    return out;
}

std::string FormatFloat(std::string_view mask, double value, const ExprLocale& locale) {
    if (mask.empty() || !std::isfinite(value)) return FormatGeneral(value, locale);
    const std::vector<std::string_view> sections = SplitSections(mask);
    const std::string_view positive = sections[0];
    const std::string_view negative = sections.size() > 1 ? sections[1] : std::string_view{};
    const std::string_view zero = sections.size() > 2 ? sections[2] : std::string_view{};

    const double magnitude = std::fabs(value);
    const bool isNegative = value < 0;
    // A negative value with no negative section uses the positive one with a prefixed minus; a
    // negative section supplies its own sign text.
    std::string_view chosen = isNegative && !negative.empty() ? negative : positive;
    bool addMinus = isNegative && negative.empty();
    if (value == 0 && !zero.empty()) {
        chosen = zero;
        addMinus = false;
    }
    // An empty chosen section, as for a positive value under ";(0)", falls back to the general
    // format.
    if (chosen.empty()) return FormatGeneral(value, locale);

    Section s = ParseSection(chosen);
    if (!s.scientific && ToDecimal(magnitude).exponent > kMaxIntegerDigits) return FormatGeneral(value, locale);
    Parts p = Layout(s, magnitude);
    // A value that rounds to zero under the chosen section, such as -0.004 under "0.00", is shown
    // from the zero or positive section without a minus.
    if (p.zero && value != 0) {
        // Rounded to zero: the zero section if there is one, else the
        // positive one, and no minus.
        addMinus = false;
        const std::string_view instead = !zero.empty() ? zero : positive;
        // Sections are views at different offsets of the same mask, so comparing data() tells
        // whether the replacement is another section; when it is the same one, the zero layout
        // already computed is kept.
        if (instead.data() != chosen.data()) {
            s = ParseSection(instead);
            p = Layout(s, 0.0);
        }
    }
    return WithSign(addMinus, Writer(s, p, locale).Run());
}

} // namespace vistel::expr
