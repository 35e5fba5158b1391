/*
 * Finds the user's config folder, reads small settings files whole up to a size limit, and
 * replaces a file through a synced temporary file renamed over the old one. A FileLock held around
 * a read and its ReplaceFile keeps that read-modify-write apart from other holders of the same
 * lock file.
 */
#include "platform/settings_files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace vistel::platform {

std::string ConfigFolder() {
    // A relative or empty XDG_CONFIG_HOME is ignored and falls through to $HOME/.config.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
    return "/tmp";
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buf[65536];
    // read fails on the last, partial chunk but still sets gcount, so the second test keeps that
    // tail. A file of exactly maxBytes is accepted.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        if (text.size() + static_cast<std::size_t>(in.gcount()) > maxBytes) return std::nullopt;
        text.append(buf, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

FileLock::FileLock(const std::string& lockPath) : m_fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (m_fd >= 0) {
        // Retries only when a signal interrupts the wait. The lock is released when the destructor
        // closes the descriptor.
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
        // A zero-byte write counts as failure so the loop cannot spin.
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReplaceFile(const std::string& path, std::string_view text, mode_t mode) {
    // The process id in the name keeps two processes writing the same path from sharing one
    // temporary file.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // fsync before rename means the name never points at data not yet on disk. close is checked
    // too, since write errors may show up only there. Any failure removes the temporary file.
    if (::close(fd) != 0 || !ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace vistel::platform
