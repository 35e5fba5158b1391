#pragma once
// The number and time conventions expressions format with: decimal and
// thousands separators for numbers, time and short date patterns (strftime
// conversions) for TIME and DATE. Read from LC_ALL / LC_NUMERIC / LC_TIME /
// LANG; tests set one explicitly.

#include <ctime>
#include <string>
#include <string_view>

namespace vistel::expr {

struct ExprLocale {
    std::string decimalSeparator = ".";
    std::string thousandSeparator = ",";
    std::string timeFormat = "%H:%M:%S";
    std::string shortDateFormat = "%m/%d/%y";

    // Conventions of the named locales ("de_DE.UTF-8", "en_US", "C"): from the
    // C library when that locale is installed, else from a built-in table of
    // common locales, else those of "C".
    static ExprLocale Named(std::string_view numericName, std::string_view timeName);
    // Named() with the names the environment gives for LC_NUMERIC and LC_TIME.
    static ExprLocale FromEnvironment();
};

// The conventions in force; read from the environment on first use.
const ExprLocale& CurrentLocale();
void SetCurrentLocale(ExprLocale locale);

// Renders a moment with a strftime pattern; empty for an unusable pattern.
std::string FormatMoment(const std::tm& moment, std::string_view pattern);

} // namespace vistel::expr
