#pragma once
// Safe rewriting of small settings files: an exclusive lock for one
// read-modify-write, and replacing a file by writing its new text beside it
// and renaming it over the old one. Plain POSIX, no Qt (fuzz targets compile it).

#include <string>
#include <string_view>
#include <sys/types.h>

namespace vistel::platform {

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
