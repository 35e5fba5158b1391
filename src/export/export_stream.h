#pragma once
// Output streams of the export filters. A file stream writes into a fresh
// temporary file beside the target and renames it over the target only when
// committed, so an export that fails or is abandoned leaves the old file as
// it was and no half-written file behind.

#include <string>
#include <string_view>

namespace vistel::exporter {

class ExportStream {
public:
    virtual ~ExportStream() = default;
    virtual void Write(std::string_view bytes) = 0;
    // Makes the written bytes the result; after it, writes are errors.
    virtual void Commit() = 0;
};

class FileExportStream final : public ExportStream {
public:
    // Raises ExportError when the temporary file cannot be created.
    explicit FileExportStream(std::string fileName);
    ~FileExportStream() override; // not committed: the temporary file is removed
    FileExportStream(const FileExportStream&) = delete;
    FileExportStream& operator=(const FileExportStream&) = delete;

    void Write(std::string_view bytes) override;
    void Commit() override;
    const std::string& FileName() const { return m_fileName; }

private:
    void Discard() noexcept;
    [[noreturn]] void Fail(const char* what, int error);

    std::string m_fileName;
    std::string m_tempName;
    int m_fd = -1;
};

// Collects the bytes in memory (for filters that write a page only after
// they have seen all of it).
class MemoryExportStream final : public ExportStream {
public:
    void Write(std::string_view bytes) override { m_bytes.append(bytes); }
    void Commit() override {}
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace vistel::exporter
