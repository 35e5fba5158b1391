#pragma once
// The version-info block of a program file: fixed file information (versions,
// flags), a translation table and string tables, laid out as the public
// VS_VERSIONINFO documentation describes (16-bit lengths, UTF-16LE keys,
// 32-bit alignment). The build embeds such a block in the `vistel` program
// (section ".vistel_version"); this reader finds it in any file and answers the
// standard look-up paths "\", "\VarFileInfo\Translation" and
// "\StringFileInfo\<lang+codepage>\<key>".
//
// Plain C++: the fuzz target and the build-time generator compile this file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistel::platform {

constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr std::size_t kFixedFileInfoSize = 52;

// File flag bits of the fixed information.
enum FileFlag : std::uint32_t {
    kFlagDebug = 0x01,
    kFlagPreRelease = 0x02,
    kFlagPatched = 0x04,
    kFlagPrivateBuild = 0x08,
    kFlagInfoInferred = 0x10,
    kFlagSpecialBuild = 0x20,
};

struct FixedFileInfo {
    std::uint32_t fileVersionMS = 0, fileVersionLS = 0;
    std::uint32_t productVersionMS = 0, productVersionLS = 0;
    std::uint32_t fileFlagsMask = 0x3F, fileFlags = 0;
    std::uint32_t fileOS = 0x40004, fileType = 1, fileSubtype = 0;
    std::uint32_t fileDateMS = 0, fileDateLS = 0;
};

struct VersionStringTable {
    std::string langCharset;  // eight hex digits, e.g. "040704E4"
    std::vector<std::pair<std::string, std::string>> entries;  // UTF-8 key, value
};

struct VersionInfo {
    FixedFileInfo fixed;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;  // language, code page
    std::vector<VersionStringTable> tables;
};

// Produces the block bytes.
std::vector<std::uint8_t> BuildVersionBlock(const VersionInfo& info);

// The answer to one look-up: the value bytes and the length the look-up
// reports (bytes for binary values, characters including the terminating
// zero for text values).
struct VersionValue {
    std::span<const std::uint8_t> bytes;
    std::uint32_t length = 0;
    bool text = false;
    std::string Utf8() const;  // text values up to their terminating zero
};

// A parsed block; every node is bounds-checked against its parent.
class VersionBlock {
public:
    // Parses a block starting at the first byte of `bytes` (copied).
    static std::optional<VersionBlock> Parse(std::span<const std::uint8_t> bytes);
    std::optional<VersionValue> Query(std::string_view path) const;
    std::size_t size() const noexcept { return m_bytes.size(); }

private:
    struct Node {
        std::u16string key;
        std::size_t valueOffset = 0, valueSize = 0;
        std::uint16_t valueLength = 0;
        bool text = false;
        std::vector<Node> children;
    };
    static std::optional<Node> ParseNode(std::span<const std::uint8_t> all, std::size_t at, std::size_t end, int depth);
    std::vector<std::uint8_t> m_bytes;
    Node m_root;
};

// Finds the block inside a file image: the ".vistel_version" section of an
// ELF file, else the first place that parses as a block.
std::optional<VersionBlock> FindVersionBlock(std::span<const std::uint8_t> image);
// Reads the file at `path` and finds its block; nullopt when there is none or
// the file cannot be read.
std::optional<VersionBlock> ReadVersionBlock(const std::string& path);

// The path of the running program file.
std::string RunningProgramPath();

} // namespace vistel::platform
