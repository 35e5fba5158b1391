#pragma once
// Small settings files: where they live, reading them whole with a size
// limit, an exclusive lock for one read-modify-write, and replacing a file by
// writing its new text beside it and renaming it over the old one.
// Plain POSIX, no Qt (fuzz targets compile it).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vistel::platform {

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config, else /tmp.
std::string ConfigFolder();

// The whole file; nothing when it cannot be opened or is larger than `maxBytes`.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t maxBytes);

// An exclusive flock on `lockPath` (created when missing) for its lifetime.
class FileLock {
public:
    explicit FileLock(const std::string& lockPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // False when the lock file could not be opened (then nothing is locked).
    bool ok() const noexcept { return m_fd >= 0; }

private:
    int m_fd;
};

// Writes all of `data` to `fd`, retrying short and interrupted writes.
bool WriteAll(int fd, std::string_view data);

// Writes `text` to "<path>.tmp.<pid>" (mode `mode`), syncs it and renames it
// over `path`: the old file stays whole until the new one is complete on
// disk. On failure the temporary file is removed and false returned.
bool ReplaceFile(const std::string& path, std::string_view text, mode_t mode);

} // namespace vistel::platform
