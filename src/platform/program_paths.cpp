/*
 * Holds the program and work folders in one function-local record, set from a directory plus a
 * slash and cut to each folder's capacity. Readers fill it from the current directory when nothing
 * set it first.
 */
#include "platform/program_paths.h"

#include <filesystem>

namespace vistel::platform {
namespace {
struct Paths {
    bool set = false;
    std::string program;
    std::string work;
};

Paths& Slot() {
    static Paths paths;
    return paths;
}

// Taken from the current directory on first use when start did not set them.
const Paths& Ready() {
    // The flag, not an empty path, marks the record as filled, so a failed current-directory
    // lookup still leaves both paths set to just "/".
    if (!Slot().set) InitProgramPaths();
    return Slot();
}
} // namespace

const std::string& ProgramPath() { return Ready().program; }
const std::string& WorkPath() { return Ready().work; }

std::string CutToCapacity(std::string_view text, std::size_t capacity) {
    if (text.size() <= capacity) return std::string(text);
    // Example: capacity 3 and "abé" (é is C3 A9, four bytes in all) gives text[3] = A9, a
    // continuation byte, so n drops to 2 and "ab" is kept.
    std::size_t n = capacity;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // text[n] starts the cut-off part
    return std::string(text.substr(0, n));
}

void SetProgramPaths(std::string_view currentDir) {
    const std::string withSlash = std::string(currentDir) + '/';
    Slot() = {true, CutToCapacity(withSlash, kProgramPathCapacity), CutToCapacity(withSlash, kWorkPathCapacity)};
}

void InitProgramPaths() {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    SetProgramPaths(ec ? std::string() : cwd.string());
}

} // namespace vistel::platform
