#pragma once
// Private profile files (INI): integers in named sections, with the lookup
// rules of the desktop's profile service: section and key names compare
// without regard to case, a missing file or entry gives the default, and a
// file name without a folder lives in $XDG_CONFIG_HOME (~/.config when unset).
// Every write rewrites the file atomically (temporary file + rename).
//
// Plain C++, so it can be tested without a display.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vistel::platform {

class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniProfile {
public:
    explicit IniProfile(std::string fileName);

    // The file actually used (after resolving a bare name).
    const std::string& Path() const noexcept { return m_path; }

    // The entry's text, or nothing when the file, section or key is absent.
    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
    // Decimal, or hexadecimal after "0x"/"0X"; text that is not a number and
    // absent entries give `defaultValue`.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;

    // Writes decimal text. Raises IniError naming the file when it cannot be written.
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    static std::string ResolvePath(const std::string& fileName);
    // The number rule on its own: nothing when `text` is not a number.
    static std::optional<std::int32_t> ParseInteger(std::string_view text);

private:
    std::string m_path;
};

} // namespace vistel::platform
