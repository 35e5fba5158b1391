/*
 * Reads and writes an INI profile as a list of text lines read fresh from disk on every call.
 * ReadString scans headers and keys line by line and ReadInteger parses what it returns.
 * WriteString edits the line list in memory, then writes it to a temporary file beside the target,
 * syncs it and renames it over the target. Section and key names compare byte by byte through
 * std::tolower; lines outside the edited spot are written back unchanged.
 */
#include "platform/ini_profile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistel::platform {
namespace {

// Profile files are small; a larger file is not ours and is not read whole.
constexpr std::uintmax_t kMaxFileSize = 4u << 20;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A missing, unreadable or oversize file reads as having no lines.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileSize) return lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// "[name]" → name; anything else → nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    // The bracket must end the trimmed line: "[a] ; note" is not a header.
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return Trim(line.substr(1, line.size() - 2));
}

// "key=value" → key; lines without '=' have none.
std::optional<std::string_view> KeyName(std::string_view line) {
    // Comment lines with '=' also yield a key: "; x=1" has the key "; x".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(0, eq));
}

} // namespace

IniProfile::IniProfile(std::string fileName) : m_path(ResolvePath(fileName)) {}

std::string IniProfile::ResolvePath(const std::string& fileName) {
    if (fileName.find('/') != std::string::npos) return fileName;
    std::string base;
    // XDG_CONFIG_HOME counts only when absolute; with neither it nor a non-empty HOME, files land
    // in /tmp.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
    else base = "/tmp";
    return base + "/" + fileName;
}

std::optional<std::int32_t> IniProfile::ParseInteger(std::string_view text) {
    text = Trim(text);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::uint32_t v = 0;
        const auto digits = text.substr(2);
        // from_chars must consume every digit and stay within 32 bits; values above 0x7FFFFFFF are
        // reinterpreted, so "0xFFFFFFFF" gives -1.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
        if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t v = 0;
    // Decimal text outside int32 makes from_chars fail, and the caller then uses its default.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<std::string> IniProfile::ReadString(std::string_view section, std::string_view key) const {
    bool inSection = false;
    // Lines before the first header belong to no section and never match; a section repeated later
    // is searched again.
    for (const auto& line : ReadLines(m_path)) {
        if (const auto s = SectionName(line)) {
            inSection = SameName(*s, section);
            continue;
        }
        if (!inSection) continue;
        if (const auto k = KeyName(line); k && SameName(*k, key))
            return std::string(Trim(std::string_view(line).substr(line.find('=') + 1)));
    }
    return std::nullopt;
}

std::int32_t IniProfile::ReadInteger(std::string_view section, std::string_view key,
                                     std::int32_t defaultValue) const {
    const auto text = ReadString(section, key);
    if (!text) return defaultValue;
    return ParseInteger(*text).value_or(defaultValue);
}

void IniProfile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniProfile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    auto lines = ReadLines(m_path);
    const std::string entry = std::string(key) + "=" + std::string(value);
    // Find the section; replace the key in it, or add the key at its end.
    std::optional<std::size_t> sectionAt, lastInSection, keyAt;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto s = SectionName(lines[i])) {
            // Only the first header with this name counts; a later repeat of the section is
            // treated as foreign lines.
            inSection = !sectionAt && SameName(*s, section);
            if (inSection) sectionAt = lastInSection = i;
            continue;
        }
        if (!inSection) continue;
        // New keys go after the last non-blank line of the section, ahead of blank lines before
        // the next header.
        if (!Trim(lines[i]).empty()) lastInSection = i;
        if (const auto k = KeyName(lines[i]); k && SameName(*k, key) && !keyAt) keyAt = i;
    }
    if (keyAt) {
        lines[*keyAt] = entry;
    } else if (sectionAt) {
        // lastInSection is set together with sectionAt, at the header at least.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*lastInSection + 1), entry);
    } else {
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    }
    std::string text;
    for (const auto& l : lines) text += l + "\n";

    const auto fail = [&](int error) {
        throw IniError("Cannot write " + m_path + ": " + std::strerror(error));
    };
    std::error_code ec;
    const auto folder = std::filesystem::path(m_path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    // Beside the target, so rename stays on one file system; mkstemp replaces the six X's with a
    // unique suffix.
    std::string temp = m_path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) fail(errno);
    // umask can only be read by setting it, so it is set to 0 and restored; fchmod then gives the
    // permissions 0666 would get under that mask instead of mkstemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            fail(e);
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // Keeps the first error among fsync, close and rename for the message; the temporary file is
    // removed after any of them.
    int e = ::fsync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0 && ::rename(temp.c_str(), m_path.c_str()) != 0) e = errno;
    if (e != 0) {
        ::unlink(temp.c_str());
        fail(e);
    }
}

} // namespace vistel::platform
