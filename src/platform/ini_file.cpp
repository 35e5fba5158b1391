/*
 * Keeps an INI file as the list of its original lines, each tagged with its section and, for value
 * lines, its name, so edits touch only matching lines and Serialize writes everything else back as
 * it was. IniFile loads the whole file into an IniDocument for every query. Every write goes
 * through Change, which takes a lock file, reloads under the lock, applies one edit and replaces
 * the file only when the edit reports a change. ParseProfileInteger turns stored text into 32-bit
 * integers for the integer and bool readers.
 */
#include "platform/ini_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ascii_names.h"
#include "platform/settings_files.h"

namespace vistel::platform {
namespace {

// 16 MiB: the limit handed to ReadSmallFile, and the size above which Change refuses to rewrite a
// file.
constexpr std::size_t kMaxIniBytes = 16u << 20;

std::string_view Trim(std::string_view s) noexcept {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string_view ValueOf(std::string_view line) {
    const auto eq = line.find('=');
    // Everything after the first '=' is the value, so "a=b=c" reads as "b=c".
    std::string_view v = Trim(line.substr(eq + 1));
    // A value in matching quotes reads without them.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return v;
}

} // namespace

IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument doc;
    std::string section;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // A last line without a newline takes the rest of the text; a text ending in a newline
        // yields no extra empty line, so Serialize gives LF files back byte for byte.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Serialize writes LF only, so any rewrite converts a CRLF file.
        if (raw.ends_with('\r')) raw.remove_suffix(1);
        // Blank and comment lines are kept too; the section starts as the one in force before this
        // line.
        Line line{std::string(raw), section, {}, false};
        const std::string_view t = Trim(raw);
        if (t.starts_with('[')) {
            const auto close = t.find(']');
            if (close != std::string_view::npos) {
                // Text after the closing bracket is ignored: "[ Main ] ; note" opens section
                // "Main". A '[' line without ']' stays an unnamed plain line and leaves the
                // section unchanged.
                section = std::string(Trim(t.substr(1, close - 1)));
                line.section = section;
                line.header = true;
            }
        } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
            const auto eq = t.find('=');
            // A leading '=' gives no name, so "=x" can never be found by name.
            if (eq != std::string_view::npos && eq > 0) line.name = std::string(Trim(t.substr(0, eq)));
        }
        doc.m_lines.push_back(std::move(line));
    }
    return doc;
}

std::string IniDocument::Serialize() const {
    std::string out;
    for (const auto& l : m_lines) {
        out += l.text;
        out += '\n';
    }
    return out;
}

// The first matching line wins when a name or its section appears more than once.
std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view name) const {
    for (const auto& l : m_lines)
        if (!l.header && !l.name.empty() && SameAsciiName(l.section, section) && SameAsciiName(l.name, name)) return std::string(ValueOf(l.text));
    return std::nullopt;
}

void IniDocument::SetValue(std::string_view section, std::string_view name, std::string_view value) {
    // A replaced line takes the caller's spelling and loses its own spacing, quotes and trailing
    // comment.
    const std::string text = std::string(name) + '=' + std::string(value);
    std::optional<std::size_t> lastInSection;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Line& l = m_lines[i];
        // For the empty section, "[]" headers are skipped so they neither match nor mark the
        // insertion point.
        if (!SameAsciiName(l.section, section) || (section.empty() && l.header)) continue;
        if (!l.header && !l.name.empty() && SameAsciiName(l.name, name)) {
            l.text = text;
            return;
        }
        // Remembers the header or last non-blank line, so a new entry lands before the blank lines
        // that separate sections: in "[a]", "x=1", "", "[b]", setting a/y to 2 inserts "y=2" after
        // "x=1".
        if (l.header || !Trim(l.text).empty()) lastInSection = i;
    }
    Line line{text, std::string(section), std::string(name), false};
    if (lastInSection) {
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(*lastInSection) + 1, std::move(line));
        return;
    }
    // The blank separator takes the previous line's section, so it stays with the section it
    // follows.
    if (!m_lines.empty() && !Trim(m_lines.back().text).empty()) m_lines.push_back(Line{"", m_lines.back().section, {}, false});
    m_lines.push_back(Line{"[" + std::string(section) + "]", std::string(section), {}, true});
    m_lines.push_back(std::move(line));
}

bool IniDocument::SectionExists(std::string_view section) const {
    return std::any_of(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.header && SameAsciiName(l.section, section); });
}

std::vector<std::string> IniDocument::Sections() const {
    std::vector<std::string> out;
    for (const auto& l : m_lines)
        if (l.header && std::none_of(out.begin(), out.end(), [&](const std::string& s) { return SameAsciiName(s, l.section); }))
            out.push_back(l.section);
    return out;
}

std::vector<std::string> IniDocument::Names(std::string_view section) const {
    std::vector<std::string> out;
    for (const auto& l : m_lines)
        if (!l.header && !l.name.empty() && SameAsciiName(l.section, section) &&
            std::none_of(out.begin(), out.end(), [&](const std::string& s) { return SameAsciiName(s, l.name); }))
            out.push_back(l.name);
    return out;
}

bool IniDocument::EraseSection(std::string_view section) {
    const auto before = m_lines.size();
    // Before the first header only the value lines are dropped: comments stay.
    std::erase_if(m_lines, [&](const Line& l) { return SameAsciiName(l.section, section) && (l.header || !section.empty() || !l.name.empty()); });
    // True when any line went, which tells Change whether to rewrite the file.
    return m_lines.size() != before;
}

bool IniDocument::DeleteName(std::string_view section, std::string_view name) {
    const auto before = m_lines.size();
    // Every matching line goes, duplicates included; nearby comments stay.
    std::erase_if(m_lines, [&](const Line& l) { return !l.header && !l.name.empty() && SameAsciiName(l.section, section) && SameAsciiName(l.name, name); });
    return m_lines.size() != before;
}

std::optional<std::int32_t> ParseProfileInteger(std::string_view text) {
    text = Trim(text);
    // A lone "0x" is too short for this branch and then fails as decimal on the 'x'.
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
        std::string_view digits = text.substr(2);
        // At most eight hex digits fit 32 bits; the result is reinterpreted, so "0xFFFFFFFF" gives
        // -1.
        if (digits.size() > 8) return std::nullopt;
        std::uint32_t v = 0;
        for (const char c : digits) {
            const int d = (c >= '0' && c <= '9') ? c - '0' : (AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f') ? AsciiLower(c) - 'a' + 10 : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        return static_cast<std::int32_t>(v);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Eleven digits cannot overflow the 64-bit sum; the range test then accepts "-2147483648" and
    // rejects "2147483648".
    if (text.empty() || text.size() > 11) return std::nullopt;
    std::int64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

IniFile::IniFile(std::string_view fileName) : m_path(ResolvePath(fileName)) {}

std::string IniFile::ResolvePath(std::string_view fileName) {
    // Any slash, even in a relative name like "sub/a.ini", makes the name a path used as it is.
    if (fileName.find('/') != std::string_view::npos) return std::string(fileName);
    return ConfigFolder() + '/' + std::string(fileName);
}

IniDocument IniFile::Load() const {
    const auto text = ReadSmallFile(m_path, kMaxIniBytes);
    return text ? IniDocument::Parse(*text) : IniDocument{};
}

template <class F> void IniFile::Change(F&& change) {
    const std::string failure = "INI-Datei " + m_path + " kann nicht geschrieben werden";
    std::error_code ec;
    const auto dir = std::filesystem::path(m_path).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    // For a missing file, file_size sets ec and returns its error value, so only an existing
    // oversize file throws.
    if (std::filesystem::file_size(m_path, ec) > kMaxIniBytes && !ec) throw IniFileError(failure);  // too big to rewrite safely
    bool ok = true;
    {
        // Without a lock file (read-only folder) the write is still tried; it
        // then fails on its own and is reported.
        const FileLock lock(m_path + ".lock");
        // Loading while the lock is held keeps another writer taking the same lock from slipping
        // an edit in between read and write.
        IniDocument doc = Load();
        // An edit that reports no change leaves the file untouched, so deleting a missing entry
        // never rewrites it.
        if (change(doc)) ok = ReplaceFile(m_path, doc.Serialize(), 0644);
    }
    // The lock was scoped to the block above, so it is released before throwing.
    if (!ok) throw IniFileError(failure);
}

std::string IniFile::ReadString(std::string_view section, std::string_view name, std::string_view fallback) const {
    auto v = Load().Value(section, name);
    return v ? *v : std::string(fallback);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view name, std::int32_t fallback) const {
    const auto v = Load().Value(section, name);
    if (!v) return fallback;
    // A missing entry and text that is not a profile integer both give the fallback.
    return ParseProfileInteger(*v).value_or(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view name, bool fallback) const {
    // Any nonzero integer reads as true; "yes" or other text gives the fallback.
    return ReadInteger(section, name, fallback ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const { return Load().SectionExists(section); }
bool IniFile::ValueExists(std::string_view section, std::string_view name) const { return Load().Value(section, name).has_value(); }
std::vector<std::string> IniFile::ReadSections() const { return Load().Sections(); }
std::vector<std::string> IniFile::ReadSection(std::string_view section) const { return Load().Names(section); }

void IniFile::WriteString(std::string_view section, std::string_view name, std::string_view value) {
    // One line per value: line breaks would split it into other entries.
    std::string clean(value);
    std::replace_if(clean.begin(), clean.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    Change([&](IniDocument& doc) {
        doc.SetValue(section, name, clean);
        return true;
    });
}

void IniFile::WriteInteger(std::string_view section, std::string_view name, std::int32_t value) {
    WriteString(section, name, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view name, bool value) { WriteInteger(section, name, value ? 1 : 0); }

void IniFile::EraseSection(std::string_view section) {
    Change([&](IniDocument& doc) { return doc.EraseSection(section); });
}

void IniFile::DeleteKey(std::string_view section, std::string_view name) {
    Change([&](IniDocument& doc) { return doc.DeleteName(section, name); });
}

} // namespace vistel::platform
