/*
 * Writes an export into a temporary file created beside the target and replaces the target by
 * rename only on Commit. Any failure closes and unlinks the temporary file before throwing
 * ExportError, and the destructor does the same for an uncommitted stream.
 */
#include "export/export_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "export/export_filter.h"

namespace vistel::exporter {

FileExportStream::FileExportStream(std::string fileName) : m_fileName(std::move(fileName)) {
    if (m_fileName.empty()) throw ExportError("Cannot create an export file without a name");
    std::error_code ec;
    // The error_code form returns false instead of throwing when the path cannot be examined.
    if (std::filesystem::is_directory(m_fileName, ec))
        throw ExportError("Cannot create file " + m_fileName + ": it is a folder");
    // The temporary file lives in the target's folder so the final rename
    // stays on one file system and is atomic.
    std::vector<char> templ(m_fileName.begin(), m_fileName.end());
    const char suffix[] = ".vistel-XXXXXX";
    // sizeof counts the terminating zero, which mkstemp needs at the end of its template.
    templ.insert(templ.end(), suffix, suffix + sizeof suffix); // with the terminating zero
    m_fd = ::mkstemp(templ.data());
    if (m_fd < 0) Fail("create", errno);
    m_tempName.assign(templ.data());
    // mkstemp makes the file 0600; an export gets ordinary permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_fd, 0666 & ~mask);
}

FileExportStream::~FileExportStream() { Discard(); }

void FileExportStream::Discard() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempName.empty()) {
        ::unlink(m_tempName.c_str());
        m_tempName.clear();
    }
}

void FileExportStream::Fail(const char* what, int error) {
    Discard();
    throw ExportError(std::string("Cannot ") + what + " file " + m_fileName + ": " + std::strerror(error));
}

void FileExportStream::Write(std::string_view bytes) {
    if (m_fd < 0) throw ExportError("Cannot write file " + m_fileName + ": it is closed");
    // write may take only part of the buffer, so the loop continues with the rest and retries an
    // interrupted call.
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("write", errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void FileExportStream::Commit() {
    if (m_fd < 0) throw ExportError("Cannot write file " + m_fileName + ": it is closed");
    // Syncing first makes the data durable before the rename makes it visible under the target
    // name.
    if (::fsync(m_fd) != 0) Fail("write", errno);
    const int fd = m_fd;
    // Clearing the descriptor before close keeps Discard from closing it a second time if close
    // fails.
    m_fd = -1;
    if (::close(fd) != 0) Fail("write", errno);
    if (::rename(m_tempName.c_str(), m_fileName.c_str()) != 0) Fail("replace", errno);
    // Clearing the name keeps the destructor from unlinking the file that now holds the export.
    m_tempName.clear();
}

} // namespace vistel::exporter
