#pragma once
// The two program-wide folders: `ProgramPath` (where mails are prepared) and
// `WorkPath` (where saving starts). Both are the current directory at start
// plus "/", cut to their fixed capacities of 128 and 64 characters. Read
// before start sets them, they are taken from the current directory then.

#include <cstddef>
#include <string>
#include <string_view>

namespace vistel::platform {

constexpr std::size_t kProgramPathCapacity = 128;
constexpr std::size_t kWorkPathCapacity = 64;

const std::string& ProgramPath();
const std::string& WorkPath();

// Sets both from `currentDir` + "/" (always appended, as at start).
void SetProgramPaths(std::string_view currentDir);
// Sets both from the process's current directory.
void InitProgramPaths();

// Cuts `text` to at most `capacity` bytes without splitting a UTF-8 character.
std::string CutToCapacity(std::string_view text, std::size_t capacity);

} // namespace vistel::platform
