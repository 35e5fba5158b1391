/*
 * Builds and reads the version-info block. BlockWriter lays out nested nodes, each a 16-bit
 * length, value length and type, a zero-ended UTF-16LE key and a value, all 32-bit aligned, and
 * patches each length in once the node's children are written. Reading copies the root's declared
 * bytes into a VersionBlock. ParseNode turns them into a tree of keys and value ranges, each
 * checked against its parent, and Query walks that tree by backslash-separated keys. The block is
 * found through a named ELF section when one exists, else by scanning the file for the UTF-16 root
 * key.
 */
#include "platform/version_info.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistel::platform {
namespace {

constexpr std::u16string_view kRootKey = u"VS_VERSION_INFO";
constexpr std::string_view kSectionName = ".vistel_version";
// Nesting limit for ParseNode. The standard look-up paths reach depth 3; any node deeper than this
// fails to parse.
constexpr int kMaxDepth = 8;
// Length, value length and type, 16 bits each, come before every key.
constexpr std::size_t kHeaderSize = 6;
// Files larger than 512 MiB are not read whole for the fallback scan.
constexpr std::uint64_t kMaxScanBytes = 512ull << 20;

// Little-endian reads. Callers must keep at plus the width inside b.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(U16(b, at)) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}
std::uint64_t U64(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint64_t>(U32(b, at)) | (static_cast<std::uint64_t>(U32(b, at + 4)) << 32);
}

// Rounds up to a multiple of 4: 7 becomes 8, 8 stays 8.
std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// Folds only ASCII letters, so Query ignores case for those alone.
char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// A lead byte without enough following bytes, or a stray continuation byte, becomes U+FFFD and
// uses up one byte. Example: F0 9F 98 80 decodes to U+1F600, which is split into the pair D83D
// DE00.
std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        std::size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu), n = 2;
        } else if ((c >> 4) == 14 && i + 2 < s.size()) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu), n = 3;
        } else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu), n = 4;
        }
        i += n;
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp);
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // A high surrogate followed by a low one combines into one code point. Any other surrogate
        // becomes U+FFFD.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// ---- writer ----------------------------------------------------------------

class BlockWriter {
public:
    // Writes a zero length that End later patches and returns the start offset End needs. The
    // padding before the node keeps each node 32-bit aligned, and the padding after the key aligns
    // the value.
    std::size_t Begin(std::u16string_view key, std::uint16_t valueLength, bool text) {
        Pad();
        const std::size_t start = m_out.size();
        Put16(0);
        Put16(valueLength);
        Put16(text ? 1 : 0);
        for (const char16_t c : key) Put16(c);
        Put16(0);
        Pad();
        return start;
    }
    void Value(std::span<const std::uint8_t> bytes) {
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
        Pad();
    }
    // The length covers everything written since start, children included, so End must run after
    // the node's last child. Only the low 16 bits are stored.
    void End(std::size_t start) {
        const std::size_t length = m_out.size() - start;
        m_out[start] = static_cast<std::uint8_t>(length);
        m_out[start + 1] = static_cast<std::uint8_t>(length >> 8);
    }
    // Stores the low 16 bits, low byte first.
    void Put16(std::uint32_t v) {
        m_out.push_back(static_cast<std::uint8_t>(v));
        m_out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Put32(std::uint32_t v) {
        Put16(v & 0xFFFF);
        Put16(v >> 16);
    }
    void Pad() {
        while (m_out.size() % 4) m_out.push_back(0);
    }
    std::vector<std::uint8_t>& bytes() { return m_out; }

private:
    std::vector<std::uint8_t> m_out;
};

// Thirteen 32-bit words make the 52 fixed bytes: the signature, the structure version word
// 0x00010000, then the fields in their fixed order.
std::vector<std::uint8_t> FixedBytes(const FixedFileInfo& f) {
    BlockWriter w;
    for (const std::uint32_t v : {kFixedFileInfoSignature, 0x00010000u, f.fileVersionMS, f.fileVersionLS, f.productVersionMS,
                                  f.productVersionLS, f.fileFlagsMask, f.fileFlags, f.fileOS, f.fileType, f.fileSubtype,
                                  f.fileDateMS, f.fileDateLS})
        w.Put32(v);
    return std::move(w.bytes());
}

// ---- ELF section lookup ----------------------------------------------------

// Looks for the version section in a 64-bit little-endian ELF image through
// `read(offset, size)`, which returns fewer bytes when the file is shorter.
template <class Read> std::optional<std::vector<std::uint8_t>> ElfSection(Read&& read) {
    const auto head = read(0, 64);
    // Byte 4 = 2 marks the 64-bit class and byte 5 = 1 little-endian. Any other image is not
    // searched here.
    if (head.size() < 64 || std::memcmp(head.data(), "\x7f" "ELF", 4) != 0 || head[4] != 2 || head[5] != 1) return std::nullopt;
    const std::span<const std::uint8_t> h(head);
    // Section header table offset, entry size, entry count and index of the name-table section,
    // read at their ELF64 header offsets.
    const std::uint64_t shoff = U64(h, 0x28);
    const std::uint16_t shentsize = U16(h, 0x3A), shnum = U16(h, 0x3C), shstrndx = U16(h, 0x3E);
    // Entries shorter than 64 bytes are refused because section() takes 64 bytes of each.
    if (shentsize < 64 || shnum == 0 || shstrndx >= shnum || shoff > UINT64_MAX / 2) return std::nullopt;
    const auto table = read(shoff, std::size_t{shentsize} * shnum);
    if (table.size() < std::size_t{shentsize} * shnum) return std::nullopt;
    const std::span<const std::uint8_t> t(table);
    const auto section = [&](std::size_t i) { return t.subspan(i * shentsize, 64); };
    // Reads the name table from its section's offset (0x18) and size (0x20), at most 1 MiB. A
    // short read only makes later names miss.
    const auto names = read(U64(section(shstrndx), 0x18), static_cast<std::size_t>(std::min<std::uint64_t>(U64(section(shstrndx), 0x20), 1u << 20)));
    for (std::size_t i = 0; i < shnum; ++i) {
        const auto s = section(i);
        const std::uint32_t nameAt = U32(s, 0);
        // The name must fit together with its terminating zero. The zero check stops a longer name
        // with the same start from matching, and the first matching section wins.
        if (nameAt >= names.size() || names.size() - nameAt < kSectionName.size() + 1) continue;
        if (std::memcmp(names.data() + nameAt, kSectionName.data(), kSectionName.size()) != 0 || names[nameAt + kSectionName.size()] != 0)
            continue;
        const std::uint64_t size = std::min<std::uint64_t>(U64(s, 0x20), 0x10000);  // a block's length is 16-bit
        return read(U64(s, 0x18), static_cast<std::size_t>(size));
    }
    return std::nullopt;
}

} // namespace

// Every Begin is closed by End in reverse order, so each length includes its children. A string's
// value length counts UTF-16 characters including the added zero, so "1.0" gives 4. The
// Translation value length counts bytes, four per pair.
std::vector<std::uint8_t> BuildVersionBlock(const VersionInfo& info) {
    BlockWriter w;
    const auto fixed = FixedBytes(info.fixed);
    // The root's value is the 52 fixed bytes, stored as binary.
    const std::size_t root = w.Begin(kRootKey, static_cast<std::uint16_t>(fixed.size()), false);
    w.Value(fixed);
    // An empty tables or translations list leaves out the whole StringFileInfo or VarFileInfo
    // node.
    if (!info.tables.empty()) {
        const std::size_t sfi = w.Begin(u"StringFileInfo", 0, true);
        for (const auto& table : info.tables) {
            const std::size_t st = w.Begin(ToUtf16(table.langCharset), 0, true);
            for (const auto& [key, value] : table.entries) {
                std::u16string v = ToUtf16(value);
                v += u'\0';
                const std::size_t s = w.Begin(ToUtf16(key), static_cast<std::uint16_t>(v.size()), true);
                std::vector<std::uint8_t> bytes;
                for (const char16_t c : v) {
                    bytes.push_back(static_cast<std::uint8_t>(c));
                    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
                }
                w.Value(bytes);
                w.End(s);
            }
            w.End(st);
        }
        w.End(sfi);
    }
    if (!info.translations.empty()) {
        const std::size_t vfi = w.Begin(u"VarFileInfo", 0, true);
        const std::size_t var = w.Begin(u"Translation", static_cast<std::uint16_t>(info.translations.size() * 4), false);
        // This second writer serves only as a byte buffer for the language and code page pairs.
        BlockWriter values;
        for (const auto& [lang, cp] : info.translations) {
            values.Put16(lang);
            values.Put16(cp);
        }
        w.Value(values.bytes());
        w.End(var);
        w.End(vfi);
    }
    w.End(root);
    return std::move(w.bytes());
}

// Reads at most length UTF-16 characters. It stops at the first zero or at an odd last byte.
std::string VersionValue::Utf8() const {
    std::u16string s;
    for (std::size_t i = 0; i + 1 < bytes.size() && s.size() < length; i += 2) {
        const auto c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0) break;
        s += c;
    }
    return ToUtf8(s);
}

std::optional<VersionBlock::Node> VersionBlock::ParseNode(std::span<const std::uint8_t> all, std::size_t at, std::size_t end,
                                                          int depth) {
    // Fails past the depth limit, when at lies beyond end, or when fewer than six bytes remain.
    if (depth > kMaxDepth || at > end || end - at < kHeaderSize) return std::nullopt;
    const std::size_t length = U16(all, at);
    // The declared length must hold the header and stay inside the parent, so every child range
    // lies within its parent's range.
    if (length < kHeaderSize || length > end - at) return std::nullopt;
    const std::size_t nodeEnd = at + length;
    Node node;
    const std::uint16_t valueLength = U16(all, at + 2);
    node.text = U16(all, at + 4) == 1;
    std::size_t pos = at + kHeaderSize;
    for (;;) {
        if (nodeEnd - pos < 2) return std::nullopt;  // the key has no terminating zero
        const char16_t c = static_cast<char16_t>(U16(all, pos));
        pos += 2;
        if (c == 0) break;
        node.key += c;
    }
    // Example: a node at 0 with key VS_VERSION_INFO (15 characters plus a zero, 32 bytes) ends its
    // key at 38, so its value starts at 40. A 52-byte value then brings pos to 92, where the
    // children begin.
    pos = std::min(Align4(pos), nodeEnd);
    node.valueLength = valueLength;
    node.valueOffset = pos;
    // Text value lengths count characters, two bytes each. The size is cut to what the node
    // actually holds.
    node.valueSize = std::min<std::size_t>(node.text ? std::size_t{valueLength} * 2 : valueLength, nodeEnd - pos);
    pos = Align4(pos + node.valueSize);
    while (pos + kHeaderSize <= nodeEnd) {
        auto child = ParseNode(all, pos, nodeEnd, depth + 1);
        if (!child) break;  // trailing bytes that are no node end the children
        // The child's length was already checked against nodeEnd, so stepping by it stays inside
        // this node.
        const std::size_t childLength = U16(all, pos);
        node.children.push_back(std::move(*child));
        pos = Align4(pos + childLength);
    }
    return node;
}

std::optional<VersionBlock> VersionBlock::Parse(std::span<const std::uint8_t> bytes) {
    // Only the root's declared length is copied, and trailing bytes are dropped. The root key must
    // match exactly, while Query compares keys ignoring ASCII case.
    if (bytes.size() < kHeaderSize) return std::nullopt;
    const std::size_t length = U16(bytes, 0);
    if (length < kHeaderSize || length > bytes.size()) return std::nullopt;
    VersionBlock block;
    block.m_bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    auto root = ParseNode(block.m_bytes, 0, block.m_bytes.size(), 0);
    if (!root || root->key != kRootKey) return std::nullopt;
    block.m_root = std::move(*root);
    return block;
}

// Empty path parts are skipped, so "\" and "" both name the root, and the first child whose key
// matches wins. The returned span points into m_bytes and is valid only while this block lives.
std::optional<VersionValue> VersionBlock::Query(std::string_view path) const {
    const Node* node = &m_root;
    while (!path.empty()) {
        const auto cut = path.find('\\');
        const std::u16string part = ToUtf16(path.substr(0, cut));
        path.remove_prefix(cut == std::string_view::npos ? path.size() : cut + 1);
        if (part.empty()) continue;
        const auto it = std::find_if(node->children.begin(), node->children.end(), [&](const Node& n) {
            return n.key.size() == part.size() &&
                   std::equal(n.key.begin(), n.key.end(), part.begin(), [](char16_t a, char16_t b) { return Fold(a) == Fold(b); });
        });
        if (it == node->children.end()) return std::nullopt;
        node = &*it;
    }
    if (node == &m_root && node->valueSize == 0) return std::nullopt;  // no fixed information
    VersionValue value;
    value.bytes = std::span<const std::uint8_t>(m_bytes).subspan(node->valueOffset, node->valueSize);
    value.text = node->text;
    // A text length is the stored character count, capped at what the value bytes hold. A binary
    // length is the byte count.
    value.length = node->text ? static_cast<std::uint32_t>(std::min<std::size_t>(node->valueLength, node->valueSize / 2))
                              : static_cast<std::uint32_t>(node->valueSize);
    return value;
}

std::optional<VersionBlock> FindVersionBlock(std::span<const std::uint8_t> image) {
    // Reads are clipped to the image, and an offset past its end gives no bytes, so ElfSection's
    // size checks reject a truncated image.
    const auto read = [&](std::uint64_t offset, std::size_t size) {
        if (offset >= image.size()) return std::vector<std::uint8_t>{};
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, image.size() - offset));
        return std::vector<std::uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(offset),
                                         image.begin() + static_cast<std::ptrdiff_t>(offset + n));
    };
    // When the section is found, its parse result is returned as it is. The scan below runs only
    // for images without such a section.
    if (auto section = ElfSection(read)) return VersionBlock::Parse(*section);
    // Anywhere else: the root key in UTF-16 six bytes after a 32-bit boundary.
    static constexpr std::array<std::uint8_t, 8> kKeyStart{'V', 0, 'S', 0, '_', 0, 'V', 0};
    // Starting at six leaves room for the header before the key, and after each miss the search
    // resumes two bytes past the hit. A hit counts only when its header starts on a 32-bit
    // boundary and the block parses.
    for (std::size_t at = kHeaderSize; at + kKeyStart.size() <= image.size(); at += 2) {
        const auto hit = std::search(image.begin() + static_cast<std::ptrdiff_t>(at), image.end(), kKeyStart.begin(), kKeyStart.end());
        if (hit == image.end()) break;
        const auto found = static_cast<std::size_t>(hit - image.begin());
        if (found >= kHeaderSize && (found - kHeaderSize) % 4 == 0)
            if (auto block = VersionBlock::Parse(image.subspan(found - kHeaderSize))) return block;
        at = found;
    }
    return std::nullopt;
}

std::optional<VersionBlock> ReadVersionBlock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<VersionBlock> result;
    // Only regular files are read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const auto fileSize = static_cast<std::uint64_t>(st.st_size);
        const auto read = [&](std::uint64_t offset, std::size_t size) {
            std::vector<std::uint8_t> out;
            if (offset >= fileSize) return out;
            out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, fileSize - offset)));
            std::size_t got = 0;
            while (got < out.size()) {
                // Short reads continue. An error or end of file stops the loop, and the bytes read
                // so far are returned.
                const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            out.resize(got);
            return out;
        };
        if (auto section = ElfSection(read)) {
            result = VersionBlock::Parse(*section);
        } else if (fileSize <= kMaxScanBytes) {
            const auto image = read(0, static_cast<std::size_t>(fileSize));
            result = FindVersionBlock(image);
        }
    }
    ::close(fd);
    return result;
}

std::string RunningProgramPath() {
    std::array<char, PATH_MAX> buf{};
    // readlink adds no terminating zero, so the string is bounded by the count n. A failure gives
    // an empty string.
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
}

} // namespace vistel::platform
