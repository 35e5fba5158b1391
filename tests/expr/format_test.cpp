// Number masks, the general number format, locales and UTF-8 text helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "expr/expr_locale.h"
#include "expr/format_float.h"
#include "expr/text.h"
#include "expr_test_util.h"

namespace vistel::expr {
namespace {

// One mask and value, with the exact text FormatFloat or FormatGeneral must produce.
struct MaskCase {
    const char* mask;
    double value;
    const char* text;
};

TEST(FormatFloat, MaskLanguage) {
    // The default ExprLocale uses '.' and ',' as separators.
    const ExprLocale c;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3 under "0". "E-" prints the
    // exponent sign only when it is negative, so 12345 under "0.00E-00" gives "1.23E04". Sections
    // split by ';' are positive;negative;zero. -0.04 under "0.0" rounds to zero, so it takes the
    // third section when there is one and otherwise prints "0.0" without brackets.
    const MaskCase cases[] = {
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0", -1234, "-1,234"},
        {"#,##0", 12, "12"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"0.0", 0.15, "0.2"},
        {"0.00", 0.125, "0.13"},
        {"0.00", 9.999, "10.00"},
        {"#.##", 0.5, ".5"},
        {"0.###", 1.5, "1.5"},
        {"0.###", 2, "2"},
        {".00", 12.5, "12.50"},
        {"000", 7, "007"},
        {"#", 0, ""},
        {"0.0", 1e-20, "0.0"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E-00", 0.00012, "1.20E-04"},
        {"0.00E-00", 12345, "1.23E04"},
        {"0.0e+0", 12345, "1.2e+4"},
        {"00.0E+0", 12345, "12.3E+3"},
        {"0.00E+00", 0, "0.00E+00"},
        {"'$'#,##0", 1234567, "$1,234,567"},
        {"\"x;y\"0", 5, "x;y5"},
        {"0 'kg'", 5, "5 kg"},
        {"0%", 5, "5%"},
        {"0;(0)", -5, "(5)"},
        {"0;(0)", 5, "5"},
        {"0;;'zero'", -5, "-5"},
        {"0;(0);'zero'", 0, "zero"},
        {"0.0;(0.0);'zero'", -0.04, "zero"},
        {"0.0;(0.0)", -0.04, "0.0"},
        {"", 1.5, "1.5"},
        {"0", 1e20, "1E20"},
        {"0", std::numeric_limits<double>::infinity(), "INF"},
    };
    // Named c2 because c already holds the locale.
    for (const auto& c2 : cases) EXPECT_EQ(FormatFloat(c2.mask, c2.value, c), c2.text) << c2.mask << " " << c2.value;
}

// Separators come only from the locale, also inside exponent masks and the general format. The
// thousand separator can be a multi-byte UTF-8 sequence, here the narrow no-break space, and
// 1234567.25 rounds to .3 at one decimal.
TEST(FormatFloat, UsesTheLocalesSeparators) {
    const ExprLocale german = test::GermanLocale();
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, german), "1.234,50");
    EXPECT_EQ(FormatFloat("0.00E+00", 12345, german), "1,23E+04");
    EXPECT_EQ(FormatGeneral(3.5, german), "3,5");
    ExprLocale french;
    french.decimalSeparator = ",";
    french.thousandSeparator = "\u202f";
    EXPECT_EQ(FormatFloat("#,##0.0", 1234567.25, french), "1\u202f234\u202f567,3");
}

TEST(FormatFloat, GeneralFormat) {
    const ExprLocale c;
    const MaskCase cases[] = {
        {"", 0, "0"},
        {"", 1, "1"},
        {"", -2.5, "-2.5"},
        {"", 1.0 / 3, "0.333333333333333"},
        {"", 2.0 / 3, "0.666666666666667"},
        {"", 0.1 + 0.2, "0.3"},
        {"", 123456.789, "123456.789"},
        {"", 999999999999999, "999999999999999"},
        {"", 1e15, "1E15"},
        {"", 1.5e20, "1.5E20"},
        {"", 0.0001, "0.0001"},
        {"", 1e-5, "1E-5"},
        {"", -1.5e-7, "-1.5E-7"},
        {"", std::nan(""), "NAN"},
        {"", -std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& g : cases) EXPECT_EQ(FormatGeneral(g.value, c), g.text) << g.value;
}

// Output grows with the mask and no further. 100000 zeros print 1 padded to 100000 characters, and
// "0." plus 100000 zeros prints 1.5 as "1." followed by 100000 decimals, two characters more. A
// value too large for a plain mask falls back to "1E300", and an unclosed quote makes the rest of
// the mask literal text.
TEST(FormatFloat, LongMasksAndHugeValuesStayBounded) {
    const ExprLocale c;
    const std::string many(100000, '0');
    EXPECT_EQ(FormatFloat(many, 1, c).size(), many.size());
    EXPECT_EQ(FormatFloat("0." + many, 1.5, c).size(), many.size() + 2);
    EXPECT_EQ(FormatFloat("#,##0", 1e300, c), "1E300");
    EXPECT_EQ(FormatFloat("0.0000E+0000", 1e300, c), "1.0000E+0300");
    EXPECT_EQ(FormatFloat("'unterminated", 1, c), "unterminated1");
}

TEST(ExprLocale, NamedLocalesAndTheEnvironment) {
    const ExprLocale german = ExprLocale::Named("de_DE.UTF-8", "de_DE.UTF-8");
    EXPECT_EQ(german.decimalSeparator, ",");
    EXPECT_EQ(german.thousandSeparator, ".");
    std::tm moment{};
    // tm_year counts years from 1900 and tm_mon from zero, as std::tm defines them.
    moment.tm_year = 126;
    moment.tm_mon = 2;
    moment.tm_mday = 4;
    moment.tm_hour = 13;
    moment.tm_min = 5;
    moment.tm_sec = 9;
    EXPECT_EQ(FormatMoment(moment, german.shortDateFormat), "04.03.2026");
    EXPECT_EQ(FormatMoment(moment, german.timeFormat), "13:05:09");

    // An unknown locale name falls back to '.' and ',' and a short date with a two-digit year.
    const ExprLocale unknown = ExprLocale::Named("xx_YY", "");
    EXPECT_EQ(unknown.decimalSeparator, ".");
    EXPECT_EQ(unknown.thousandSeparator, ",");
    EXPECT_EQ(FormatMoment(moment, unknown.shortDateFormat), "03/04/26");

    // LC_ALL wins over LC_NUMERIC; without it each category has its own.
    const char* saved = std::getenv("LC_ALL");
    // The text is copied at once because setenv and unsetenv may invalidate the pointer getenv
    // returned. LC_ALL, LC_NUMERIC and LC_TIME are restored or removed at the end, so later tests
    // see the original environment.
    const std::string savedAll = saved ? saved : "";
    unsetenv("LC_ALL");
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    setenv("LC_TIME", "en_GB.UTF-8", 1);
    // With LC_ALL unset, the numeric and time categories are read separately, giving a decimal
    // comma together with a day-first slash date.
    const ExprLocale mixed = ExprLocale::FromEnvironment();
    EXPECT_EQ(mixed.decimalSeparator, ",");
    EXPECT_EQ(FormatMoment(moment, mixed.shortDateFormat), "04/03/2026");
    setenv("LC_ALL", "C", 1);
    // Once LC_ALL is set it overrides LC_NUMERIC.
    EXPECT_EQ(ExprLocale::FromEnvironment().decimalSeparator, ".");
    unsetenv("LC_NUMERIC");
    unsetenv("LC_TIME");
    if (saved) {
        setenv("LC_ALL", savedAll.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

TEST(ExprText, Utf8CharactersAndMalformedBytes) {
    // Each malformed byte counts as one character, so three invalid bytes give 3. CutToChars keeps
    // whole characters: 2 of three two-byte characters is 4 bytes. A start past the end gives an
    // empty slice, and case mapping leaves invalid bytes as they are.
    EXPECT_EQ(CharCount("a\xC3\xA4\xE2\x82\xAC"), 3u);
    EXPECT_EQ(CharCount("\xFF\x80\xC3"), 3u);
    EXPECT_EQ(CutToChars("\xC3\xA4\xC3\xB6\xC3\xBC", 2), "\xC3\xA4\xC3\xB6");
    EXPECT_EQ(CharSlice("abc", 5, 1), "");
    EXPECT_EQ(ToUpperText("stra\xC3\x9F" "e\xFF"), "STRA\xC3\x9F" "E\xFF");
    EXPECT_EQ(PrettyText("\xFF" "AB"), "\xFF" "ab");
}

} // namespace
} // namespace vistel::expr
