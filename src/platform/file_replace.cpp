/*
 * Holds an exclusive flock for as long as a FileLock owns its descriptor, and replaces a file by
 * writing a synced temporary sibling and renaming it over the target.
 */
#include "platform/file_replace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vistel::platform {

FileLock::FileLock(const std::string& lockPath) : m_fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (m_fd >= 0) {
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {}
    }
}

FileLock::~FileLock() {
    if (m_fd >= 0) ::close(m_fd);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReplaceFile(const std::string& path, std::string_view text, mode_t mode) {
    // The process id keeps writers in different processes from sharing one temporary name.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // A failed close can mean lost data, so it is checked too; rename runs only after write, sync
    // and close all succeeded.
    if (::close(fd) != 0 || !ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace vistel::platform
