#pragma once
// The hierarchical key store: the settings registry of this program.
//
// Keys form a tree under a few root keys; a key exists with or without values,
// key and value names compare without regard to case, and values are strings,
// 32-bit integers or raw bytes. The tree lives per user in one text file
// (default `$XDG_CONFIG_HOME/vistel/registry`), read fresh for every operation
// and rewritten atomically (temporary file + rename) under an exclusive lock on
// a side file, so several programs can share it.
//
// `Registry` is the access object the windows use: it opens a current key and
// reads and writes values in it. Key paths use "\" between names; a path that
// starts with "\" is taken from the root key, any other from the current key.
//
// Plain C++: the fuzz target compiles this file without Qt.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vistel::platform {

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig, DynData };

// The name the store file uses for a root key ("HKEY_CURRENT_USER", ...).
std::string_view RootKeyName(RootKey root);
std::optional<RootKey> RootKeyFromName(std::string_view name);

enum class ValueType { String, Integer, Binary };

// A failure of the key store, with the text the user sees.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Case-insensitive (ASCII) ordering for key and value names.
struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

struct KeyValue {
    std::string name;   // as first written; "" is the key's default value
    std::variant<std::string, std::uint32_t, std::vector<std::uint8_t>> data;
    ValueType type() const noexcept { return static_cast<ValueType>(data.index()); }
};

struct KeyNode {
    std::string name;   // as first created
    std::map<std::string, KeyNode, NameLess> children;
    std::map<std::string, KeyValue, NameLess> values;
};

// The whole tree: one node per root key that has anything below it.
struct KeyTree {
    std::map<RootKey, KeyNode> roots;
    KeyNode& root(RootKey key);
    const KeyNode* find(RootKey key, const std::vector<std::string>& path) const;
    KeyNode* find(RootKey key, const std::vector<std::string>& path);
};

// The store file format, a readable text close to the usual registry export:
//   VISTEL-KEYSTORE 1
//   [HKEY_CURRENT_USER\SOFTWARE\NORVELL]
//   @="text"                  default value
//   "Name"=dword:00000001
//   "Blob"=hex:01,02,ff
// Strings escape '\' and '"' with '\'. Bad lines are skipped and counted.
struct ParseResult {
    KeyTree tree;
    std::size_t badLines = 0;
    bool headerOk = false;
};
ParseResult ParseKeyStore(std::string_view text);
std::string SerializeKeyStore(const KeyTree& tree);

// Splits "\A\B\\C" into {"A","B","C"} (empty components dropped).
std::vector<std::string> SplitKeyPath(std::string_view path);

// The store file and its lock. All operations are whole-file transactions.
class KeyStore {
public:
    explicit KeyStore(std::string filePath);
    // `$XDG_CONFIG_HOME/vistel/registry` (`~/.config` when unset).
    static std::string DefaultPath();
    static std::shared_ptr<KeyStore> Default();

    const std::string& path() const noexcept { return m_path; }

    // Reads the current tree (an absent file is an empty tree).
    KeyTree Load() const;
    // Read-modify-write under the lock; `change` returns false to write nothing.
    // Throws RegistryError(failureText) when the file cannot be written.
    template <class F> void Update(F&& change, const std::string& failureText);
    // True when the store could be written by us (full access).
    bool Writable() const;

private:
    void UpdateImpl(const std::function<bool(KeyTree&)>& change, const std::string& failureText);
    std::string m_path;
};

// The access object: one root key, one current key.
class Registry {
public:
    explicit Registry(RootKey root = RootKey::CurrentUser, std::shared_ptr<KeyStore> store = KeyStore::Default());

    RootKey RootKeyValue() const noexcept { return m_root; }
    void SetRootKey(RootKey root);
    const std::string& CurrentPath() const noexcept { return m_currentPath; }
    bool HasCurrentKey() const noexcept { return m_open; }

    // Opens `key` with full access; with `canCreate` missing keys are created.
    // Returns false when it does not exist or cannot be opened for writing.
    bool OpenKey(std::string_view key, bool canCreate);
    // Opens `key` for reading only (no creation, no write access needed).
    bool OpenKeyReadOnly(std::string_view key);
    void CloseKey();

    // Creates `key` and its missing parents; throws
    // "Erzeugung von Schlüssel %s misslungen" when that fails.
    bool CreateKey(std::string_view key);
    // Opens with full access and closes again.
    bool KeyExists(std::string_view key);
    // Deletes `key` with all keys below it; false when absent or not writable.
    bool DeleteKey(std::string_view key);
    std::vector<std::string> GetKeyNames();
    std::vector<std::string> GetValueNames();

    bool ValueExists(std::string_view name);
    std::optional<ValueType> GetDataType(std::string_view name);
    bool DeleteValue(std::string_view name);

    // Writes into the current key; throws "Konnte Daten für '%s' nicht setzen".
    void WriteString(std::string_view name, std::string_view value);
    void WriteInteger(std::string_view name, std::int32_t value);
    void WriteBinaryData(std::string_view name, const std::vector<std::uint8_t>& value);
    // Reads from the current key; throws "Konnte Daten für '%s' nicht holen"
    // when missing and "Ungültiger Datentyp für '%s'" for another type.
    std::string ReadString(std::string_view name);
    std::int32_t ReadInteger(std::string_view name);

private:
    std::vector<std::string> Resolve(std::string_view key) const;
    const KeyValue* FindValue(const KeyTree& tree, std::string_view name) const;
    void WriteValue(std::string_view name, KeyValue value);

    std::shared_ptr<KeyStore> m_store;
    RootKey m_root;
    bool m_open = false;
    bool m_readOnly = false;
    std::vector<std::string> m_current;
    std::string m_currentPath;
};

template <class F> void KeyStore::Update(F&& change, const std::string& failureText) {
    UpdateImpl(std::function<bool(KeyTree&)>(std::forward<F>(change)), failureText);
}

} // namespace vistel::platform
