#pragma once
// The one exception type of the report store. Its text is what a user sees in
// the error box, so it always names the file and, for damage, the page.

#include <stdexcept>
#include <string>

namespace vistel::store {

class StoreError : public std::runtime_error {
public:
    enum class Kind {
        FileOpen,   // the file cannot be opened (missing, no permission, in use)
        FileCreate, // the file cannot be created or replaced
        FileIo,     // reading or writing failed (disk full, I/O error)
        Corrupt,    // the report file's structure is damaged
        Usage,      // the store was used in a way it does not support
    };

    StoreError(Kind kind, const std::string& message) : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

} // namespace vistel::store
