#pragma once
// UTF-8 (the program's strings) to UTF-16 (the platform's wide text records).

#include <cstddef>
#include <string>
#include <string_view>

namespace vistel::emf {

// One UTF-8 sequence read at a position.
struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 1;  // bytes consumed; 1 for a malformed sequence
    bool valid = false;
};

// Decodes the sequence starting at `at` (< text.size()). Bad lead or
// continuation bytes, truncated and overlong forms, surrogates and values
// beyond U+10FFFF are malformed; decoding then resumes at the next byte.
Utf8Char DecodeUtf8At(std::string_view text, std::size_t at);

// Malformed sequences become U+FFFD, one per offending byte; never throws.
std::u16string Utf8ToUtf16(std::string_view utf8);

} // namespace vistel::emf
