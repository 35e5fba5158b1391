/*
 * Implements the report byte stream in two modes: an in-memory vector that moves itself into a
 * temporary file once a growing write passes the spill threshold, and a read-only, flock-locked
 * view of an existing file. Reads on disk use pread at absolute offsets, so Read and ReadAt share
 * ReadLocked and never depend on the descriptor's own offset. Every public method takes the
 * recursive mutex, which lets CopyTo call Read while holding it. A failed write puts the previous
 * size back.
 */
#include "store/page_stream.h"

#include "store/store_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistel::store {

namespace {

std::string Quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// An unset or empty TMPDIR falls back to /tmp; Spill creates its file in the directory returned
// here.
std::filesystem::path TempDirectory() {
    const char* dir = std::getenv("TMPDIR");
    if (dir && *dir) return dir;
    return "/tmp";
}

} // namespace

std::unique_ptr<TQRStream> TQRStream::CreateBuffered(std::int32_t threshold) {
    std::unique_ptr<TQRStream> s(new TQRStream());
    // A negative threshold is clamped to 0, so the first write that grows the stream spills it to
    // disk.
    s->m_spillThreshold = std::max<std::int32_t>(threshold, 0);
    return s;
}

std::unique_ptr<TQRStream> TQRStream::CreateForFile(const std::filesystem::path& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw StoreError(StoreError::Kind::FileOpen,
                         "Cannot open file " + Quoted(fileName) + ": " + std::strerror(errno));
    }
    struct stat st {};
    // Directories and devices are refused here so that Size can take the stream length straight
    // from st_size.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw StoreError(StoreError::Kind::FileOpen, "Cannot open file " + Quoted(fileName) + ": not a regular file");
    }
    // LOCK_NB makes the call fail at once instead of waiting; EWOULDBLOCK then means another
    // descriptor holds the lock, and the message says the report is in use.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        throw StoreError(StoreError::Kind::FileOpen,
                         "Cannot open file " + Quoted(fileName) + ": " +
                             (err == EWOULDBLOCK ? std::string("it is in use by another report") : std::strerror(err)));
    }
    std::unique_ptr<TQRStream> s(new TQRStream());
    s->m_fd = fd;
    s->m_fileName = fileName;
    s->m_fileSize = st.st_size;
    s->m_onDisk = true;
    s->m_readOnly = true;
    s->m_spillThreshold = 0;
    return s;
}

TQRStream::~TQRStream() {
    std::lock_guard guard(m_lock);
    if (m_fd >= 0) ::close(m_fd); // closing drops the advisory lock too
    // Only a spilled stream has a spill name; a report file opened with CreateForFile is closed
    // but kept.
    if (!m_spillFileName.empty()) ::unlink(m_spillFileName.c_str());
}

std::int64_t TQRStream::Position() const {
    std::lock_guard guard(m_lock);
    return m_position;
}

std::int64_t TQRStream::Size() const {
    std::lock_guard guard(m_lock);
    return m_onDisk ? m_fileSize : static_cast<std::int64_t>(m_memory.size());
}

std::optional<FileIdentity> TQRStream::Identity() const {
    std::lock_guard guard(m_lock);
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::int64_t TQRStream::Seek(std::int64_t offset, SeekOrigin origin) {
    std::lock_guard guard(m_lock);
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current) base = m_position;
    if (origin == SeekOrigin::End) base = Size();
    // Rejects results that would overflow int64 or land before 0; a position past the end is
    // allowed, and reads there return 0. Example: Size 100, Seek(-120, End) gives -20 and throws,
    // Seek(50, End) gives 150.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) {
        throw StoreError(StoreError::Kind::Usage, "Seek outside the report stream");
    }
    m_position = base + offset;
    return m_position;
}

std::int32_t TQRStream::ReadLocked(std::int64_t offset, void* buffer, std::int32_t count) {
    if (count <= 0) return 0;
    const std::int64_t size = Size();
    if (offset >= size) return 0;
    // Clamps the count to the bytes left: size 100, offset 90, count 20 reads 10.
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(count, size - offset));
    if (!m_onDisk) {
        std::memcpy(buffer, m_memory.data() + offset, static_cast<std::size_t>(n));
        return n;
    }
    std::int32_t done = 0;
    while (done < n) {
        // pread may return fewer bytes than asked, so the loop continues from where it stopped;
        // EINTR retries the same chunk.
        const ssize_t got = ::pread(m_fd, static_cast<std::uint8_t*>(buffer) + done, static_cast<std::size_t>(n - done),
                                    offset + done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            throw StoreError(StoreError::Kind::FileIo,
                             "Cannot read file " + Quoted(m_fileName) + ": " + std::strerror(errno));
        }
        if (got == 0) break; // the file shrank under us: a short read
        done += static_cast<std::int32_t>(got);
    }
    return done;
}

std::int32_t TQRStream::Read(void* buffer, std::int32_t count) {
    std::lock_guard guard(m_lock);
    const std::int32_t n = ReadLocked(m_position, buffer, count);
    m_position += n;
    return n;
}

std::int32_t TQRStream::ReadAt(std::int64_t offset, void* buffer, std::int32_t count) {
    std::lock_guard guard(m_lock);
    if (offset < 0) return 0;
    return ReadLocked(offset, buffer, count);
}

void TQRStream::WriteFile(std::int64_t offset, const void* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::pwrite(m_fd, static_cast<const std::uint8_t*>(buffer) + done, count - done,
                                     offset + static_cast<std::int64_t>(done));
        if (put < 0 && errno == EINTR) continue;
        // A write that stores zero bytes would loop forever, so it is reported with the text of
        // ENOSPC, as a full disk.
        if (put <= 0) {
            throw StoreError(StoreError::Kind::FileIo,
                             "Cannot write file " + Quoted(m_fileName) + ": " + std::strerror(put < 0 ? errno : ENOSPC));
        }
        done += static_cast<std::size_t>(put);
    }
}

std::int32_t TQRStream::Write(const void* buffer, std::int32_t count) {
    std::lock_guard guard(m_lock);
    if (m_readOnly) {
        throw StoreError(StoreError::Kind::Usage, "The report file " + Quoted(m_fileName) + " is open for reading only");
    }
    if (count <= 0) return 0;
    const std::int64_t end = m_position + count;
    if (m_onDisk) {
        const std::int64_t oldSize = m_fileSize;
        try {
            WriteFile(m_position, buffer, static_cast<std::size_t>(count));
        } catch (...) {
            // A failed write that would have extended the file truncates it back to the size
            // recorded before the write, so m_fileSize still matches the file.
            if (end > oldSize && ::ftruncate(m_fd, oldSize) != 0) {
                // Nothing more we can do; the size we report stays the old one.
            }
            throw;
        }
        m_fileSize = std::max(m_fileSize, end);
        m_position = end;
        return count;
    }

    const std::size_t oldSize = m_memory.size();
    const std::size_t pos = static_cast<std::size_t>(m_position);
    // Keeps the bytes this write replaces so a failed spill can put them back; writing past the
    // end zero-fills the gap through resize.
    std::vector<std::uint8_t> overwritten;
    if (pos < oldSize) {
        overwritten.assign(m_memory.begin() + static_cast<std::ptrdiff_t>(pos),
                           m_memory.begin() + static_cast<std::ptrdiff_t>(std::min(oldSize, pos + count)));
    }
    if (static_cast<std::size_t>(end) > oldSize) m_memory.resize(static_cast<std::size_t>(end));
    std::memcpy(m_memory.data() + pos, buffer, static_cast<std::size_t>(count));
    // Spills only when the write grew the buffer past the threshold: with 100000, a 99990-byte
    // buffer taking a 20-byte append reaches 100010 and moves to disk; an overwrite that does not
    // grow the buffer never spills.
    if (static_cast<std::int64_t>(m_memory.size()) > m_spillThreshold && m_memory.size() > oldSize) {
        try {
            Spill();
        } catch (...) {
            // Shrinking first and then copying the saved bytes back returns the buffer to exactly
            // its contents before the write.
            m_memory.resize(oldSize);
            std::copy(overwritten.begin(), overwritten.end(), m_memory.begin() + static_cast<std::ptrdiff_t>(pos));
            throw;
        }
    }
    m_position = end;
    return count;
}

// Moves the memory buffer into a new "QRP" file in the temporary directory.
void TQRStream::Spill() {
    std::string name = (TempDirectory() / "QRPXXXXXX.tmp").string();
    // mkstemps replaces the six X characters, keeps the 4-character .tmp suffix and creates the
    // file exclusively.
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) {
        throw StoreError(StoreError::Kind::FileCreate,
                         "Cannot create temporary file in " + Quoted(TempDirectory()) + ": " + std::strerror(errno));
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The descriptor and name are set before writing so WriteFile can use them and name the new
    // file in its messages; on failure both are cleared and the file removed, leaving the stream
    // in memory.
    m_fd = fd;
    m_fileName = name;
    try {
        WriteFile(0, m_memory.data(), m_memory.size());
    } catch (...) {
        ::close(fd);
        ::unlink(name.c_str());
        m_fd = -1;
        m_fileName.clear();
        throw;
    }
    m_spillFileName = name;
    m_fileSize = static_cast<std::int64_t>(m_memory.size());
    std::vector<std::uint8_t>().swap(m_memory);
    m_onDisk = true;
}

void TQRStream::SetSize(std::int64_t size) {
    std::lock_guard guard(m_lock);
    if (m_readOnly) {
        throw StoreError(StoreError::Kind::Usage, "The report file " + Quoted(m_fileName) + " is open for reading only");
    }
    // A negative size is treated as 0; the position is pulled back so it never lies beyond the new
    // end.
    if (size < 0) size = 0;
    if (m_onDisk) {
        if (::ftruncate(m_fd, size) != 0) {
            throw StoreError(StoreError::Kind::FileIo,
                             "Cannot resize file " + Quoted(m_fileName) + ": " + std::strerror(errno));
        }
        m_fileSize = size;
    } else {
        m_memory.resize(static_cast<std::size_t>(size));
    }
    m_position = std::min(m_position, size);
}

void TQRStream::CopyTo(const std::function<void(const std::uint8_t*, std::size_t)>& sink) {
    std::lock_guard guard(m_lock);
    std::uint8_t block[kCopyBlock];
    // Starts from position 0 and reads through Read, so the position ends at the end; the
    // recursive mutex lets Read lock again while this lock is held.
    m_position = 0;
    for (;;) {
        const std::int32_t n = Read(block, static_cast<std::int32_t>(kCopyBlock));
        if (n <= 0) break;
        sink(block, static_cast<std::size_t>(n));
    }
}

} // namespace vistel::store
