#pragma once
// UTF-8 text helpers for expression strings. A character is one UTF-8
// sequence; a malformed byte counts as one character and is kept as it is.

#include <cstddef>
#include <string>
#include <string_view>

namespace vistel::expr {

// Byte index just past the character that starts at `at` (at < text.size()).
std::size_t NextChar(std::string_view text, std::size_t at);

std::size_t CharCount(std::string_view text);

// The first `chars` characters of text.
std::string_view CutToChars(std::string_view text, std::size_t chars);

// Up to `count` characters starting at the 0-based character `start`; empty
// when start lies at or beyond the end.
std::string_view CharSlice(std::string_view text, std::size_t start, std::size_t count);

// Case mapping by the Unicode simple case rules of the C library's UTF-8
// character tables (ASCII only if those tables are missing).
std::string ToUpperText(std::string_view text);
std::string ToLowerText(std::string_view text);

// First character upper case, the rest lower case.
std::string PrettyText(std::string_view text);

} // namespace vistel::expr
