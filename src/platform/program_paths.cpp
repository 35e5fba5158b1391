#include "platform/program_paths.h"

#include <filesystem>

namespace vistel::platform {
namespace {
std::string& ProgramPathStorage() {
    static std::string path;
    return path;
}
std::string& WorkPathStorage() {
    static std::string path;
    return path;
}
} // namespace

const std::string& ProgramPath() { return ProgramPathStorage(); }
const std::string& WorkPath() { return WorkPathStorage(); }

std::string CutToCapacity(std::string_view text, std::size_t capacity) {
    if (text.size() <= capacity) return std::string(text);
    std::size_t n = capacity;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // text[n] starts the cut-off part
    return std::string(text.substr(0, n));
}

void SetProgramPaths(std::string_view currentDir) {
    const std::string withSlash = std::string(currentDir) + '/';
    ProgramPathStorage() = CutToCapacity(withSlash, kProgramPathCapacity);
    WorkPathStorage() = CutToCapacity(withSlash, kWorkPathCapacity);
}

void InitProgramPaths() {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    SetProgramPaths(ec ? std::string() : cwd.string());
}

} // namespace vistel::platform
