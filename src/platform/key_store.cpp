/*
 * Keeps a tree of keys and typed values in one text file. ParseKeyStore and SerializeKeyStore
 * convert between a KeyTree of KeyNodes and the file's text: a header line followed by
 * "[ROOT\path]" blocks of value lines. KeyStore loads a fresh tree for each read and applies each
 * write under a lock file through UpdateImpl. Registry holds a root key and an optional open key
 * path, resolves relative key names against that path, and turns each call into one load or one
 * locked update of the store.
 */
#include "platform/key_store.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/ascii_names.h"
#include "platform/settings_files.h"

namespace vistel::platform {
namespace {

// It must be the first line exactly; ParseKeyStore only records whether it was.
constexpr std::string_view kHeader = "VISTEL-KEYSTORE 1";
constexpr std::size_t kMaxStoreBytes = 64u << 20;  // a settings file is small; refuse monsters
// Bounds key nesting in parsed files and in Registry paths, which also bounds the recursion in
// SerializeNode for trees built through them.
constexpr std::size_t kMaxDepth = 512;
constexpr std::size_t kMaxKeyName = 255;

struct RootName {
    RootKey key;
    std::string_view name;
};
constexpr std::array<RootName, 6> kRoots{{
    {RootKey::ClassesRoot, "HKEY_CLASSES_ROOT"},
    {RootKey::CurrentUser, "HKEY_CURRENT_USER"},
    {RootKey::LocalMachine, "HKEY_LOCAL_MACHINE"},
    {RootKey::Users, "HKEY_USERS"},
    {RootKey::CurrentConfig, "HKEY_CURRENT_CONFIG"},
    {RootKey::DynData, "HKEY_DYN_DATA"},
}};

// Only the first "%s" is replaced; a pattern without one comes back unchanged.
std::string Format(std::string_view pattern, std::string_view arg) {
    std::string out(pattern);
    if (const auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, arg);
    return out;
}

// A key name has 1 to 255 bytes and no control byte; a backslash cannot occur because paths are
// split on it first.
bool ValidKeyName(std::string_view name) noexcept {
    if (name.empty() || name.size() > kMaxKeyName) return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Backslash, quote, CR and LF are escaped and other control bytes become \xHH, so a tab is written
// as \x09; bytes from 0x20 up, non-ASCII included, pass unchanged. ReadQuoted reverses every form.
void AppendEscaped(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

int HexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted string at `pos`; leaves `pos` after the closing quote.
std::optional<std::string> ReadQuoted(std::string_view line, std::size_t& pos) {
    if (pos >= line.size() || line[pos] != '"') return std::nullopt;
    std::string out;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character leaves the string unterminated.
        if (++pos >= line.size()) return std::nullopt;
        switch (line[pos]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // Two hex digits must follow: "\x41" gives 'A', while "\x4" followed by the closing
            // quote fails.
            if (pos + 2 >= line.size()) return std::nullopt;
            const int hi = HexDigit(line[pos + 1]), lo = HexDigit(line[pos + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default: out += line[pos]; break;
        }
    }
    // No closing quote before the end of the line rejects it.
    return std::nullopt;
}

std::optional<KeyValue> ParseValueLine(std::string_view line) {
    KeyValue value;
    std::size_t pos = 0;
    // '@' marks the unnamed default value, stored with an empty name.
    if (line.starts_with('@')) {
        pos = 1;
    } else {
        auto name = ReadQuoted(line, pos);
        if (!name) return std::nullopt;
        value.name = std::move(*name);
    }
    if (pos >= line.size() || line[pos] != '=') return std::nullopt;
    const std::string_view data = line.substr(pos + 1);
    if (data.starts_with('"')) {
        std::size_t at = 0;
        auto text = ReadQuoted(data, at);
        // The closing quote must end the line; trailing text rejects it.
        if (!text || at != data.size()) return std::nullopt;
        value.data = std::move(*text);
    } else if (data.starts_with("dword:")) {
        const std::string_view digits = data.substr(6);
        // One to eight hex digits, so the value always fits in 32 bits.
        if (digits.empty() || digits.size() > 8) return std::nullopt;
        std::uint32_t v = 0;
        for (const char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        value.data = v;
    } else if (data.starts_with("hex:")) {
        std::vector<std::uint8_t> bytes;
        std::string_view rest = data.substr(4);
        // Bytes are two hex digits each, separated by commas: "hex:0a,ff" gives 0x0a and 0xff;
        // "hex:" alone gives no bytes.
        while (!rest.empty()) {
            if (rest.size() < 2) return std::nullopt;
            const int hi = HexDigit(rest[0]), lo = HexDigit(rest[1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
            rest.remove_prefix(2);
            if (!rest.empty()) {
                if (rest[0] != ',') return std::nullopt;
                rest.remove_prefix(1);
            }
        }
        value.data = std::move(bytes);
    } else {
        return std::nullopt;
    }
    return value;
}

// Writes the node's header with its full path, its values and a blank line, then each child
// depth-first, so every key, even one without values, gets a header and is recreated on load.
void SerializeNode(std::string& out, const std::string& path, const KeyNode& node) {
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& [_, v] : node.values) {
        if (v.name.empty()) {
            out += '@';
        } else {
            AppendEscaped(out, v.name);
        }
        out += '=';
        if (const auto* s = std::get_if<std::string>(&v.data)) {
            AppendEscaped(out, *s);
        } else if (const auto* n = std::get_if<std::uint32_t>(&v.data)) {
            char buf[24];
            // Always eight hex digits: 255 is written as dword:000000ff.
            std::snprintf(buf, sizeof buf, "dword:%08x", *n);
            out += buf;
        } else {
            out += "hex:";
            const auto& bytes = std::get<std::vector<std::uint8_t>>(v.data);
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                char buf[4];
                std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", bytes[i]);
                out += buf;
            }
        }
        out += '\n';
    }
    out += '\n';
    for (const auto& [_, child] : node.children) SerializeNode(out, path + '\\' + child.name, child);
}

} // namespace

std::string_view RootKeyName(RootKey root) {
    for (const auto& r : kRoots)
        if (r.key == root) return r.name;
    // A RootKey missing from the table is named as the current user root.
    return "HKEY_CURRENT_USER";
}

std::optional<RootKey> RootKeyFromName(std::string_view name) {
    for (const auto& r : kRoots)
        if (SameAsciiName(r.name, name)) return r.key;
    return std::nullopt;
}

// Compares bytes with ASCII letters lowered, so "ABC" and "abc" are neither less than the other.
bool NameLess::operator()(std::string_view a, std::string_view b) const noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return AsciiLower(x) < AsciiLower(y); });
}

// roots[key] creates the root on first use; naming it then gives SerializeKeyStore a header for
// it.
KeyNode& KeyTree::root(RootKey key) {
    KeyNode& node = roots[key];
    if (node.name.empty()) node.name = std::string(RootKeyName(key));
    return node;
}

// Never creates anything: a missing root or any missing part gives nullptr, and an empty path
// gives the root node itself.
const KeyNode* KeyTree::find(RootKey key, const std::vector<std::string>& path) const {
    const auto it = roots.find(key);
    if (it == roots.end()) return nullptr;
    const KeyNode* node = &it->second;
    for (const auto& part : path) {
        const auto child = node->children.find(part);
        if (child == node->children.end()) return nullptr;
        node = &child->second;
    }
    return node;
}

KeyNode* KeyTree::find(RootKey key, const std::vector<std::string>& path) {
    // The cast only removes the const that the const overload added to this non-const tree.
    return const_cast<KeyNode*>(std::as_const(*this).find(key, path));
}

// Empty parts are skipped, so leading, trailing and doubled backslashes yield no empty names.
std::vector<std::string> SplitKeyPath(std::string_view path) {
    std::vector<std::string> parts;
    while (!path.empty()) {
        const auto cut = path.find('\\');
        const std::string_view part = path.substr(0, cut);
        if (!part.empty()) parts.emplace_back(part);
        if (cut == std::string_view::npos) break;
        path.remove_prefix(cut + 1);
    }
    return parts;
}

// Creates a node for each valid header path and stores the value lines that follow it in that
// node; a line that fails only raises badLines and parsing continues.
ParseResult ParseKeyStore(std::string_view text) {
    ParseResult result;
    KeyNode* current = nullptr;
    bool first = true;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Only the first line is compared with the header; when it differs it is parsed like any
        // other line.
        if (first) {
            first = false;
            if (line == kHeader) {
                result.headerOk = true;
                continue;
            }
        }
        if (line.empty() || line.starts_with(';')) continue;
        if (line.starts_with('[')) {
            // Cleared before validating, so value lines under a rejected header count as bad
            // instead of landing in the previous key.
            current = nullptr;
            const auto close = line.rfind(']');
            if (close == std::string_view::npos || close == 0) {
                ++result.badLines;
                continue;
            }
            auto parts = SplitKeyPath(line.substr(1, close - 1));
            // The first part names the root; the rest are key names below it.
            const auto root = parts.empty() ? std::nullopt : RootKeyFromName(parts.front());
            if (!root || parts.size() > kMaxDepth ||
                !std::all_of(parts.begin() + 1, parts.end(), [](const std::string& p) { return ValidKeyName(p); })) {
                ++result.badLines;
                continue;
            }
            KeyNode* node = &result.tree.root(*root);
            for (auto p = parts.begin() + 1; p != parts.end(); ++p) {
                // Repeated headers for one key reuse the node made the first time.
                auto [it, inserted] = node->children.try_emplace(*p);
                if (inserted) it->second.name = *p;
                node = &it->second;
            }
            current = node;
            continue;
        }
        auto value = current ? ParseValueLine(line) : std::nullopt;
        if (!value) {
            ++result.badLines;
            continue;
        }
        std::string name = value->name;
        // A value named twice in one key keeps the later line's data.
        current->values.insert_or_assign(std::move(name), std::move(*value));
    }
    return result;
}

std::string SerializeKeyStore(const KeyTree& tree) {
    std::string out(kHeader);
    out += "\n\n";
    for (const auto& [_, root] : tree.roots) SerializeNode(out, root.name, root);
    return out;
}

// ---- the store file --------------------------------------------------------

KeyStore::KeyStore(std::string filePath) : m_path(std::move(filePath)) {}

std::string KeyStore::DefaultPath() { return ConfigFolder() + "/vistel/registry"; }

std::shared_ptr<KeyStore> KeyStore::Default() { return std::make_shared<KeyStore>(DefaultPath()); }

KeyTree KeyStore::Load() const {
    const auto text = ReadSmallFile(m_path, kMaxStoreBytes);
    return text ? ParseKeyStore(*text).tree : KeyTree{};
}

// An existing file needs the owner write bit and access(); a missing one needs both on the nearest
// existing folder above it, such as a for a/b/file when b does not exist yet.
bool KeyStore::Writable() const {
    struct stat st {};
    if (::stat(m_path.c_str(), &st) == 0) return (st.st_mode & S_IWUSR) && ::access(m_path.c_str(), W_OK) == 0;
    // Not there yet: writable when the nearest existing folder is.
    std::filesystem::path dir = std::filesystem::path(m_path).parent_path();
    while (!dir.empty() && ::stat(dir.c_str(), &st) != 0) dir = dir.parent_path();
    return !dir.empty() && S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) && ::access(dir.c_str(), W_OK) == 0;
}

// An unwritable store throws before any folder is created. The lock is taken before loading, so
// writers sharing the lock see each other's changes. The file is rewritten only when change
// returns true, and the lock is held until the function returns.
void KeyStore::UpdateImpl(const std::function<bool(KeyTree&)>& change, const std::string& failureText) {
    if (!Writable()) throw RegistryError(failureText);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), ec);
    FileLock lock(m_path + ".lock");
    if (!lock.ok()) throw RegistryError(failureText);
    KeyTree tree = Load();
    if (!change(tree)) return;
    if (!ReplaceFile(m_path, SerializeKeyStore(tree), 0600)) throw RegistryError(failureText);
}

// ---- the access object -----------------------------------------------------

Registry::Registry(RootKey root, std::shared_ptr<KeyStore> store) : m_store(std::move(store)), m_root(root) {}

// The open key belonged to the old root, so it is closed.
void Registry::SetRootKey(RootKey root) {
    CloseKey();
    m_root = root;
}

// A leading backslash makes the key absolute from the root; otherwise it extends the open key.
// With Software\App open, "Sub" gives Software, App, Sub and "\Other" gives just Other.
std::vector<std::string> Registry::Resolve(std::string_view key) const {
    std::vector<std::string> path;
    if (!key.starts_with('\\') && m_open) path = m_current;
    for (auto& part : SplitKeyPath(key)) path.push_back(std::move(part));
    return path;
}

namespace {
std::string JoinPath(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += '\\';
        out += p;
    }
    return out;
}
bool ValidPath(const std::vector<std::string>& parts) {
    return parts.size() <= kMaxDepth && std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return ValidKeyName(p); });
}
} // namespace

bool Registry::OpenKey(std::string_view key, bool canCreate) {
    auto path = Resolve(key);
    if (!ValidPath(path)) return false;
    if (canCreate && !path.empty()) {
        try {
            // Passed as absolute, so CreateKey does not prepend the open key a second time.
            CreateKey("\\" + JoinPath(path));
        } catch (const RegistryError&) {
            return false;
        }
    }
    // An empty path opens the root itself and needs no lookup.
    if (!m_store->Writable() || (!path.empty() && !m_store->Load().find(m_root, path))) return false;
    m_current = std::move(path);
    m_currentPath = JoinPath(m_current);
    m_open = true;
    m_readOnly = false;
    return true;
}

bool Registry::OpenKeyReadOnly(std::string_view key) {
    auto path = Resolve(key);
    if (!ValidPath(path) || (!path.empty() && !m_store->Load().find(m_root, path))) return false;
    m_current = std::move(path);
    m_currentPath = JoinPath(m_current);
    m_open = true;
    m_readOnly = true;
    return true;
}

void Registry::CloseKey() {
    m_open = false;
    m_readOnly = false;
    m_current.clear();
    m_currentPath.clear();
}

bool Registry::CreateKey(std::string_view key) {
    const auto path = Resolve(key);
    const std::string failure = Format("Erzeugung von Schlüssel %s misslungen", key);
    // Reached only for an empty resolved path: an empty key with nothing open succeeds without a
    // change, while a key of only backslashes throws.
    if (path.empty()) {
        if (key.empty()) return true;
        throw RegistryError(failure);
    }
    if (!ValidPath(path)) throw RegistryError(failure);
    m_store->Update(
        [&](KeyTree& tree) {
            // Returning false reports that nothing changed.
            if (tree.find(m_root, path)) return false;
            KeyNode* node = &tree.root(m_root);
            for (const auto& part : path) {
                auto [it, inserted] = node->children.try_emplace(part);
                if (inserted) it->second.name = part;
                node = &it->second;
            }
            return true;
        },
        failure);
    return true;
}

bool Registry::KeyExists(std::string_view key) {
    const auto path = Resolve(key);
    return ValidPath(path) && m_store->Writable() && (path.empty() || m_store->Load().find(m_root, path) != nullptr);
}

bool Registry::DeleteKey(std::string_view key) {
    const auto path = Resolve(key);
    if (path.empty() || !ValidPath(path)) return false;
    bool deleted = false;
    try {
        m_store->Update(
            [&](KeyTree& tree) {
                // The key leaves its parent's children along with its whole subtree; for a
                // top-level key the parent is the root, looked up without creating it.
                std::vector<std::string> parentPath(path.begin(), path.end() - 1);
                KeyNode* parent = parentPath.empty() ? (tree.roots.count(m_root) ? &tree.roots[m_root] : nullptr)
                                                     : tree.find(m_root, parentPath);
                deleted = parent && parent->children.erase(path.back()) > 0;
                return deleted;
            },
            "");
    } catch (const RegistryError&) {
        return false;
    }
    // Closes the open key when it is the deleted key or lies beneath it.
    if (deleted && m_open && m_current.size() >= path.size() &&
        std::equal(path.begin(), path.end(), m_current.begin(), [](const auto& a, const auto& b) { return SameAsciiName(a, b); }))
        CloseKey();
    return deleted;
}

std::vector<std::string> Registry::GetKeyNames() {
    std::vector<std::string> names;
    const KeyTree tree = m_store->Load();
    // With no key open there is nothing to list.
    if (const KeyNode* node = m_open ? tree.find(m_root, m_current) : nullptr)
        for (const auto& [_, child] : node->children) names.push_back(child.name);
    return names;
}

std::vector<std::string> Registry::GetValueNames() {
    std::vector<std::string> names;
    const KeyTree tree = m_store->Load();
    if (const KeyNode* node = m_open ? tree.find(m_root, m_current) : nullptr)
        for (const auto& [_, v] : node->values) names.push_back(v.name);
    return names;
}

// Returns a pointer into tree, so the caller must keep that tree alive while using it; the readers
// below hold theirs in a local.
const KeyValue* Registry::FindValue(const KeyTree& tree, std::string_view name) const {
    if (!m_open) return nullptr;
    const KeyNode* node = tree.find(m_root, m_current);
    if (!node) return nullptr;
    const auto it = node->values.find(name);
    return it == node->values.end() ? nullptr : &it->second;
}

bool Registry::ValueExists(std::string_view name) { return FindValue(m_store->Load(), name) != nullptr; }

std::optional<ValueType> Registry::GetDataType(std::string_view name) {
    const KeyTree tree = m_store->Load();
    const KeyValue* v = FindValue(tree, name);
    return v ? std::optional<ValueType>(v->type()) : std::nullopt;
}

bool Registry::DeleteValue(std::string_view name) {
    // A closed or read-only key refuses deletion with false rather than throwing.
    if (!m_open || m_readOnly) return false;
    bool deleted = false;
    try {
        m_store->Update(
            [&](KeyTree& tree) {
                KeyNode* node = tree.find(m_root, m_current);
                if (!node) return false;
                const auto it = node->values.find(name);
                deleted = it != node->values.end();
                if (deleted) node->values.erase(it);
                return deleted;
            },
            "");
    } catch (const RegistryError&) {
        return false;
    }
    return deleted;
}

void Registry::WriteValue(std::string_view name, KeyValue value) {
    const std::string failure = Format("Konnte Daten für '%s' nicht setzen", name);
    if (!m_open || m_readOnly) throw RegistryError(failure);
    value.name = std::string(name);
    m_store->Update(
        [&](KeyTree& tree) {
            // The root is created on demand, but a subkey removed since opening is not recreated.
            KeyNode* node = m_current.empty() ? &tree.root(m_root) : tree.find(m_root, m_current);
            if (!node) throw RegistryError(failure);  // deleted behind our back
            if (const auto it = node->values.find(name); it != node->values.end()) {
                value.name = it->second.name;  // the first spelling of a name stays
                it->second = value;
            } else {
                node->values.emplace(std::string(name), value);
            }
            return true;
        },
        failure);
}

void Registry::WriteString(std::string_view name, std::string_view value) {
    WriteValue(name, KeyValue{{}, std::string(value)});
}

void Registry::WriteInteger(std::string_view name, std::int32_t value) {
    // Stored as its 32-bit pattern: -1 is written as dword:ffffffff and ReadInteger turns it back
    // into -1.
    WriteValue(name, KeyValue{{}, static_cast<std::uint32_t>(value)});
}

void Registry::WriteBinaryData(std::string_view name, const std::vector<std::uint8_t>& value) {
    WriteValue(name, KeyValue{{}, value});
}

std::string Registry::ReadString(std::string_view name) {
    const KeyTree tree = m_store->Load();
    const KeyValue* v = FindValue(tree, name);
    if (!v) throw RegistryError(Format("Konnte Daten für '%s' nicht holen", name));
    // A value of another type is an error, never converted.
    if (v->type() != ValueType::String) throw RegistryError(Format("Ungültiger Datentyp für '%s'", name));
    return std::get<std::string>(v->data);
}

std::int32_t Registry::ReadInteger(std::string_view name) {
    const KeyTree tree = m_store->Load();
    const KeyValue* v = FindValue(tree, name);
    if (!v) throw RegistryError(Format("Konnte Daten für '%s' nicht holen", name));
    if (v->type() != ValueType::Integer) throw RegistryError(Format("Ungültiger Datentyp für '%s'", name));
    return static_cast<std::int32_t>(std::get<std::uint32_t>(v->data));
}

} // namespace vistel::platform
