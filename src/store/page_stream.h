#pragma once
// TQRStream: the byte stream that holds a report's pages, in the report file
// format. While recording it lives in memory and moves itself to a "QRP"
// temporary file once it grows past its threshold; opened on a saved report it
// is a read-only view of that file.
//
// "Without sharing" is an exclusive advisory lock (flock) on the opened file:
// another of our streams cannot open the file, and saving over a file that one
// of our streams holds is refused (see TQRPageList::SaveCopy).
//
// Every operation takes the stream's re-entrant lock.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vistel::store {

enum class SeekOrigin { Begin, Current, End };

// Identifies a file independent of its name (device and inode).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class TQRStream {
public:
    // The report printer records with this threshold.
    static constexpr std::int32_t kDefaultSpillThreshold = 100000;
    // CopyTo moves the content in blocks of this size.
    static constexpr std::size_t kCopyBlock = 10240;

    // An empty stream in memory that spills past `threshold` bytes.
    static std::unique_ptr<TQRStream> CreateBuffered(std::int32_t threshold = kDefaultSpillThreshold);
    // A read-only view of an existing file, locked against our other streams.
    // Throws StoreError(FileOpen) when the file cannot be opened or is in use.
    static std::unique_ptr<TQRStream> CreateForFile(const std::filesystem::path& fileName);

    ~TQRStream(); // a spilled stream deletes its temporary file
    TQRStream(const TQRStream&) = delete;
    TQRStream& operator=(const TQRStream&) = delete;

    // Moves up to `count` bytes; a short read at the end is not an error.
    // Writes are all or nothing: on failure the stream is as it was and
    // StoreError is thrown.
    std::int32_t Read(void* buffer, std::int32_t count);
    std::int32_t Write(const void* buffer, std::int32_t count);
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin);
    std::int64_t Position() const;
    std::int64_t Size() const;
    void SetSize(std::int64_t size);

    // Reads at an absolute offset without moving the position.
    std::int32_t ReadAt(std::int64_t offset, void* buffer, std::int32_t count);

    // Copies the whole content from position 0 to `sink` in kCopyBlock blocks
    // read through Read(); the position ends at the end.
    void CopyTo(const std::function<void(const std::uint8_t* data, std::size_t size)>& sink);

    bool OnDisk() const noexcept { return m_onDisk; }
    bool ReadOnly() const noexcept { return m_readOnly; }
    std::int32_t SpillThreshold() const noexcept { return m_spillThreshold; }
    const std::filesystem::path& SpillFileName() const noexcept { return m_spillFileName; }
    // The file behind an on-disk stream (the report file or the spill file).
    const std::filesystem::path& FileName() const noexcept { return m_fileName; }
    std::optional<FileIdentity> Identity() const;

    std::recursive_mutex& Mutex() const noexcept { return m_lock; }

private:
    TQRStream() = default;
    void Spill();
    std::int32_t ReadLocked(std::int64_t offset, void* buffer, std::int32_t count);
    void WriteFile(std::int64_t offset, const void* buffer, std::size_t count);

    mutable std::recursive_mutex m_lock;
    std::vector<std::uint8_t> m_memory;
    std::filesystem::path m_spillFileName;
    std::filesystem::path m_fileName;
    int m_fd = -1;
    std::int64_t m_fileSize = 0;
    std::int64_t m_position = 0;
    bool m_onDisk = false;
    bool m_readOnly = false;
    std::int32_t m_spillThreshold = 0;
};

} // namespace vistel::store
