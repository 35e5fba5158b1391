#pragma once
// Names in settings files (INI sections and entries, key-store keys) compare
// without regard to ASCII case; other bytes compare as they are.

#include <algorithm>
#include <string_view>

namespace vistel::platform {

constexpr char AsciiLower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool SameAsciiName(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

} // namespace vistel::platform
