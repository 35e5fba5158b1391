#pragma once
// TQRPageList: the pages of one report, kept in a TQRStream in the report file
// format, handed out one at a time.
//
// Report file (little-endian; offsets absolute):
//   header, 124 bytes: int16 3, int16 212, 4 reserved, int32 page count,
//     double local date/time (days since 1899-12-30), 1 reserved,
//     uint8 1 = pages coded / 0 = raw, 102 reserved (zero).
//   page records back to back from offset 124, record at R:
//     int32 page number (1-based), int32 offset of the next record (the file
//     length for the last), coded: int32 length N + the page code of N bytes
//     (TQRCompress), raw: the EMF bytes; then int32 R.
//
// Fetching a page seeks directly to page 1 or the last page, or hops record by
// record from the page fetched last, whichever is nearest. Damage in a file
// (links that leave the file or loop, pages that overrun their record,
// absurd sizes) raises StoreError(Corrupt) naming the file and page; the list
// stays usable for the other pages.
//
// Saving writes a temporary file beside the target and renames it into place,
// so a failed save never leaves a half-written report. Saving onto the file
// the list reads is refused and leaves that file intact.

#include "emf/metafile.h"
#include "store/page_stream.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vistel::store {

// The header fields as read from a report file.
struct ReportHeader {
    std::int16_t Magic1 = 0;    // 3
    std::int16_t Magic2 = 0;    // 212
    std::int32_t PageCount = 0; // offset 8
    double Date = 0;            // days since 30 December 1899, local time
    std::uint8_t CodedFlag = 0; // offset 21
};

// Where a page lives in the file and how big it is, without decoding it.
struct PageRecordInfo {
    std::int32_t PageNumber = 0;
    std::int64_t Offset = 0;      // record start R
    std::int64_t RecordLength = 0; // next-record offset − R
    std::int64_t PageSize = 0;    // metafile bytes of the page (N for a coded page)
    std::int64_t CodedSize = 0;   // bytes of page code (0 for a raw page)
};

class TQRPageList {
public:
    static constexpr std::int64_t kHeaderSize = 124;

    TQRPageList();
    ~TQRPageList();
    TQRPageList(const TQRPageList&) = delete;
    TQRPageList& operator=(const TQRPageList&) = delete;

    // Sets PagesStored to 0; the stream is left to the owner.
    void Reset();

    // Adds a page at the end. Without an attached stream the list starts an
    // in-memory one with the default spill threshold. All or nothing: on
    // failure the stream and the count are as before.
    void AppendPage(const emf::Metafile& page);
    // Rewrites the header with the final page count and the current time.
    void SealHeader();

    // The page's metafile, or an empty Metafile when n is not a stored page.
    emf::Metafile FetchPage(std::int32_t n);
    // Record position and sizes of page n (1 ≤ n ≤ PagesStored).
    PageRecordInfo RecordInfo(std::int32_t n);
    // Positions the stream at the start of record n and returns that offset.
    std::int64_t PositionAtPage(std::int32_t n);

    // Reads an existing report file (read-only, locked). The page count is
    // checked against what the file can hold.
    void OpenReportFile(const std::filesystem::path& fileName);
    // Reads a report held in an existing stream (e.g. bytes in memory); the
    // list takes ownership. `name` is used in messages.
    void OpenReportStream(std::unique_ptr<TQRStream> stream, const std::string& name);
    // Writes the whole stream to `fileName` (atomically, see above).
    void SaveCopy(const std::filesystem::path& fileName);

    // The header as it is in the stream now.
    ReportHeader Header();

    std::int32_t PagesStored() const;
    bool Compressed() const;
    void SetCompressed(bool compressed);

    void SetStream(std::unique_ptr<TQRStream> stream);
    TQRStream* Stream() const noexcept { return m_stream.get(); }
    std::unique_ptr<TQRStream> ReleaseStream();

private:
    struct RecordHead {
        std::int64_t Offset = 0;
        std::int32_t Number = 0;
        std::int64_t Next = 0;
    };

    void WriteHeader();
    RecordHead ReadRecordHead(std::int64_t offset, std::int32_t expected);
    RecordHead LastRecord();
    RecordHead Locate(std::int32_t n);
    void AttachForReading(std::unique_ptr<TQRStream> stream, const std::string& name);
    void CheckRecordTail(const RecordHead& head);
    [[noreturn]] void Damaged(std::int32_t page, const std::string& what) const;
    emf::Metafile ReadPage(const RecordHead& head);

    mutable std::recursive_mutex m_lock;
    std::unique_ptr<TQRStream> m_stream;
    bool m_compressed = true;
    std::int32_t m_pagesStored = 0;
    std::string m_name = "report";
    // The record of the page fetched last (Number 0: none).
    RecordHead m_cursor;
    std::vector<std::uint8_t> m_scratch;
};

} // namespace vistel::store
