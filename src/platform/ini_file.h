#pragma once
// INI profile files: sections of "name=value" lines, read and written by
// section and name (both compared without regard to case). Every write reads
// the file fresh, changes one line and replaces the file atomically, keeping
// comments, order and unknown lines as they were.
//
// A file name without a folder resolves to `$XDG_CONFIG_HOME` (`~/.config`).
// Plain C++: the fuzz target compiles this file without Qt.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vistel::platform {

class IniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The lines of one INI file with lookups by section and name.
class IniDocument {
public:
    static IniDocument Parse(std::string_view text);
    std::string Serialize() const;

    std::optional<std::string> Value(std::string_view section, std::string_view name) const;
    void SetValue(std::string_view section, std::string_view name, std::string_view value);
    bool SectionExists(std::string_view section) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> Names(std::string_view section) const;
    bool EraseSection(std::string_view section);
    bool DeleteName(std::string_view section, std::string_view name);

private:
    struct Line {
        std::string text;
        std::string section;  // the section this line belongs to ("" before the first)
        std::string name;     // set for "name=value" lines
        bool header = false;  // a "[section]" line
    };
    std::vector<Line> m_lines;
};

// Profile integers: decimal text with an optional sign, or "0x"/"0X" followed
// by hexadecimal digits; anything else (or out of 32-bit range) is nullopt.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);

class IniFile {
public:
    explicit IniFile(std::string_view fileName);
    static std::string ResolvePath(std::string_view fileName);
    const std::string& FileName() const noexcept { return m_path; }

    std::string ReadString(std::string_view section, std::string_view name, std::string_view fallback) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view name, std::int32_t fallback) const;
    bool ReadBool(std::string_view section, std::string_view name, bool fallback) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view name) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(std::string_view section) const;

    // Throw IniFileError "INI-Datei %s kann nicht geschrieben werden".
    void WriteString(std::string_view section, std::string_view name, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view name, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view name, bool value);
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view name);

private:
    IniDocument Load() const;
    template <class F> void Change(F&& change);
    std::string m_path;
};

} // namespace vistel::platform
