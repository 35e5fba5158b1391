#pragma once
// Number formatting for STR, FORMATNUMERIC and the masks of expression
// controls.
//
// General format: the shortest text with up to 15 significant digits; plain
// notation for decimal exponents from -4 to 14, otherwise d.dddE[-]x.
//
// Masks: up to three sections separated by ';' (positive; negative; zero).
// In a section: '0' a digit that is always shown, '#' a digit shown when
// significant, '.' the decimal point (first one counts), ',' anywhere turns
// on thousands grouping, "E+" "E-" "e+" "e-" followed by up to four '0'
// switch to scientific notation with that many exponent digits at least
// ("+" always shows the exponent's sign, "-" only a minus), text in '...'
// or "..." is copied literally, and any other character is copied as it is.
// An empty negative or zero section falls back to the positive one, which
// then shows a leading "-" for negative values; a value that rounds to zero
// uses the zero section, or the positive one when there is none. Digits of a
// section without placeholders follow its text. An empty mask, a value with
// more than 18 integer digits, infinity and NaN use the general format.
// Digits are rounded half away from zero on the 15-digit decimal form of the
// value.

#include <string>
#include <string_view>

#include "expr/expr_locale.h"

namespace vistel::expr {

std::string FormatGeneral(double value, const ExprLocale& locale);
std::string FormatFloat(std::string_view mask, double value, const ExprLocale& locale);

} // namespace vistel::expr
