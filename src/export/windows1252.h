#pragma once
// Conversion between UTF-8 (the program's internal text) and Windows-1252,
// the 8-bit character set of export files.

#include <string>
#include <string_view>

namespace vistel::exporter {

// Characters without a Windows-1252 code, and malformed UTF-8 sequences,
// become '?'.
std::string Utf8ToWindows1252(std::string_view utf8);
// The five undefined codes 81, 8D, 8F, 90, 9D map to the C1 controls of the
// same value, so every byte string converts.
std::string Windows1252ToUtf8(std::string_view bytes);

} // namespace vistel::exporter
