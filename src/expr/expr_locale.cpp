/*
 * Resolves number and time conventions from locale names. Each name loses its codeset and
 * modifier, is tried against the C library's installed locales through newlocale and
 * nl_langinfo_l, and is otherwise matched against a small built-in table; when neither knows it,
 * the struct's defaults stay. The numeric and time halves are resolved independently, so a name
 * known for only one category changes only that category's fields. One process-wide ExprLocale is
 * built lazily from the environment and can be replaced wholesale; references returned earlier see
 * the replacement.
 */
#include "expr/expr_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cstdlib>
#include <optional>

namespace vistel::expr {

namespace {

// One row of fallback conventions; the time and date fields are strftime patterns, as FormatMoment
// expects.
struct KnownLocale {
    std::string_view name; // language_TERRITORY
    std::string_view decimal;
    std::string_view thousands;
    std::string_view time;
    std::string_view date;
};

// Conventions of common locales for systems that do not have them installed.
constexpr std::array kKnownLocales{
    KnownLocale{"en_US", ".", ",", "%I:%M:%S %p", "%m/%d/%Y"},
    KnownLocale{"en_GB", ".", ",", "%H:%M:%S", "%d/%m/%Y"},
    KnownLocale{"de_DE", ",", ".", "%H:%M:%S", "%d.%m.%Y"},
    KnownLocale{"de_AT", ",", ".", "%H:%M:%S", "%d.%m.%Y"},
    KnownLocale{"de_CH", ".", "'", "%H:%M:%S", "%d.%m.%Y"},
    KnownLocale{"fr_FR", ",", "\u202f", "%H:%M:%S", "%d/%m/%Y"},
    KnownLocale{"it_IT", ",", ".", "%H:%M:%S", "%d/%m/%Y"},
    KnownLocale{"es_ES", ",", ".", "%H:%M:%S", "%d/%m/%Y"},
    KnownLocale{"nl_NL", ",", ".", "%H:%M:%S", "%d-%m-%Y"},
    KnownLocale{"pt_BR", ",", ".", "%H:%M:%S", "%d/%m/%Y"},
};

// "de_DE.UTF-8@euro" -> "de_DE".
std::string_view BaseName(std::string_view name) {
    const auto cut = name.find_first_of(".@");
    return cut == std::string_view::npos ? name : name.substr(0, cut);
}

// An exact base-name match wins; otherwise the first row with the same language part is used, so
// "de_LU" and a bare "de" both get the de_DE row. A name that starts with '.' or '@' has an empty
// base and finds nothing.
std::optional<KnownLocale> FindKnown(std::string_view name) {
    const std::string_view base = BaseName(name);
    if (base.empty()) return std::nullopt;
    for (const auto& known : kKnownLocales) {
        if (known.name == base) return known;
    }
    const std::string_view language = base.substr(0, base.find('_'));
    for (const auto& known : kKnownLocales) {
        if (known.name.substr(0, known.name.find('_')) == language) return known;
    }
    return std::nullopt;
}

// "C.UTF-8" counts as the default through its base name, so it keeps the built-in defaults and
// never reaches the C library.
bool IsDefaultName(std::string_view name) {
    return name.empty() || name == "C" || name == "POSIX" || BaseName(name) == "C";
}

// A thousands separator is needed for the "," of number masks; locales
// that have none get the one that does not clash with the decimal point.
std::string ThousandsFor(std::string thousands, const std::string& decimal) {
    if (!thousands.empty()) return thousands;
    return decimal == "," ? "." : ",";
}

void ApplyNumeric(ExprLocale& out, std::string_view name) {
    if (IsDefaultName(name)) return;
    const std::string owned(name);
    // A null base makes newlocale build a fresh object, which must be released with freelocale
    // once the strings have been read.
    locale_t loc = newlocale(LC_NUMERIC_MASK, owned.c_str(), static_cast<locale_t>(nullptr));
    if (loc != static_cast<locale_t>(nullptr)) {
        // Both strings are copied into std::string before freelocale, since nl_langinfo_l returns
        // storage that belongs to loc.
        out.decimalSeparator = nl_langinfo_l(RADIXCHAR, loc);
        out.thousandSeparator = ThousandsFor(nl_langinfo_l(THOUSEP, loc), out.decimalSeparator);
        freelocale(loc);
        // An empty radix falls back to "."; the thousands separator was already derived from the
        // empty value and is therefore ",".
        if (out.decimalSeparator.empty()) out.decimalSeparator = ".";
        return;
    }
    if (const auto known = FindKnown(name)) {
        out.decimalSeparator = known->decimal;
        out.thousandSeparator = known->thousands;
    }
}

void ApplyTime(ExprLocale& out, std::string_view name) {
    if (IsDefaultName(name)) return;
    const std::string owned(name);
    locale_t loc = newlocale(LC_TIME_MASK, owned.c_str(), static_cast<locale_t>(nullptr));
    if (loc != static_cast<locale_t>(nullptr)) {
        const std::string time = nl_langinfo_l(T_FMT, loc);
        const std::string date = nl_langinfo_l(D_FMT, loc);
        freelocale(loc);
        // Empty patterns from the C library leave the defaults in place.
        if (!time.empty()) out.timeFormat = time;
        if (!date.empty()) out.shortDateFormat = date;
        return;
    }
    if (const auto known = FindKnown(name)) {
        out.timeFormat = known->time;
        out.shortDateFormat = known->date;
    }
}

std::string_view EnvironmentName(const char* category) {
    // LC_ALL overrides the category variable, which overrides LANG; a variable set to an empty
    // string counts as unset. No value gives an empty name, which Named treats as the default.
    for (const char* variable : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

ExprLocale& Current() {
    // A function-local static is initialized on the first call, so the environment is read then
    // rather than at program start, and the language runs that initialization only once.
    static ExprLocale current = ExprLocale::FromEnvironment();
    return current;
}

} // namespace

ExprLocale ExprLocale::Named(std::string_view numericName, std::string_view timeName) {
    ExprLocale out;
    ApplyNumeric(out, numericName);
    ApplyTime(out, timeName);
    return out;
}

ExprLocale ExprLocale::FromEnvironment() {
    return Named(EnvironmentName("LC_NUMERIC"), EnvironmentName("LC_TIME"));
}

const ExprLocale& CurrentLocale() { return Current(); }

void SetCurrentLocale(ExprLocale locale) { Current() = std::move(locale); }

std::string FormatMoment(const std::tm& moment, std::string_view pattern) {
    // Empty patterns and patterns over 200 characters give an empty string without calling
    // strftime.
    if (pattern.empty() || pattern.size() > 200) return {};
    const std::string owned(pattern);
    char buffer[512];
    // Formatting uses the "C" conventions for names (AM/PM); the patterns
    // carry the locale's order and separators.
    const std::size_t n = std::strftime(buffer, sizeof buffer, owned.c_str(), &moment);
    // strftime returns 0 when the result does not fit in the buffer or expands to nothing; both
    // cases yield an empty string.
    return std::string(buffer, n);
}

} // namespace vistel::expr
