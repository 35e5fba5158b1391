/*
 * Stores report pages as records in one stream: a header of kHeaderSize bytes at offset 0, then
 * one record per page holding its page number, the offset where the record ends, the payload (a
 * 4-byte page length plus coded bytes, or raw metafile bytes) and, as its last 4 bytes, its own
 * start offset. The record end leads forward and the closing start offset leads back, so Locate
 * can walk either way from page 1, the last page or the cursor left by the previous lookup. Each
 * read checks the links and reports damage through Damaged as a Corrupt StoreError. Public methods
 * take m_lock, and the stream's mutex while they touch the stream. AttachForReading adopts an
 * existing report, and SaveCopy writes the stream to a temporary file that then replaces the
 * target.
 */
#include "store/page_list.h"

#include "store/page_code.h"
#include "store/store_error.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistel::store {

namespace {

// Smallest possible record, 16 bytes. It bounds record offsets, the page count a file of a given
// size can claim, and each hop of a walk.
constexpr std::int64_t kMinRecord = 16;         // number, next, (length or data), start
constexpr std::uint32_t kEmrHeader = 1;         // [MS-EMF] EMR_HEADER record type
constexpr std::uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr std::size_t kEmfHeaderMin = 88;       // [MS-EMF] 2.3.4.2 header record without extensions

// Reads a little-endian 32-bit value on any host; bytes 01 00 00 00 give 1.
std::int32_t GetI32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<std::int32_t>(v);
}

// Keeps only the low 32 bits, so callers must keep offsets within INT32_MAX; AppendPage checks the
// record end before writing it.
void PutI32(std::uint8_t* p, std::int64_t value) {
    const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so January and February belong to the year before and the leap day
    // falls last. Tracing 1970-01-01 gives y = 1969, era 4, yoe 369, doy 306, doe 135080, and
    // 584388 + 135080 − 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Local date and time now as days since 30 December 1899, to the millisecond.
double HeaderDateNow() {
    // The whole day count comes from subtracting the day number of 1899-12-30, and the time of day
    // becomes a fraction: noon adds 43200000 / 86400000 = 0.5.
    timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    tm lt {};
    ::localtime_r(&ts.tv_sec, &lt);
    const std::int64_t days = DaysFromCivil(lt.tm_year + 1900, static_cast<unsigned>(lt.tm_mon + 1),
                                            static_cast<unsigned>(lt.tm_mday)) -
                              DaysFromCivil(1899, 12, 30);
    const std::int64_t ms = (lt.tm_hour * 3600LL + lt.tm_min * 60LL + lt.tm_sec) * 1000 + ts.tv_nsec / 1000000;
    return static_cast<double>(days) + static_cast<double>(ms) / 86400000.0;
}

// Accepts only a buffer large enough for a base header whose record type at offset 0 is the header
// type and whose offset 40 holds the signature.
bool LooksLikeEmfHeader(const std::uint8_t* p, std::size_t size) {
    return size >= kEmfHeaderMin && static_cast<std::uint32_t>(GetI32(p)) == kEmrHeader &&
           static_cast<std::uint32_t>(GetI32(p + 40)) == kEmfSignature;
}

} // namespace

TQRPageList::TQRPageList() = default;
TQRPageList::~TQRPageList() = default;

// Forgets the page count and the cursor but keeps the stream, its name and the coding flag.
void TQRPageList::Reset() {
    std::lock_guard guard(m_lock);
    m_pagesStored = 0;
    m_cursor = {};
}

std::int32_t TQRPageList::PagesStored() const {
    std::lock_guard guard(m_lock);
    return m_pagesStored;
}

bool TQRPageList::Compressed() const {
    std::lock_guard guard(m_lock);
    return m_compressed;
}

void TQRPageList::SetCompressed(bool compressed) {
    std::lock_guard guard(m_lock);
    m_compressed = compressed;
}

void TQRPageList::SetStream(std::unique_ptr<TQRStream> stream) {
    std::lock_guard guard(m_lock);
    m_stream = std::move(stream);
    m_cursor = {};
    // Error texts name the stream's file only when it has a file name and no spill file; otherwise
    // they say "report".
    m_name = m_stream && !m_stream->FileName().empty() && m_stream->SpillFileName().empty()
                 ? m_stream->FileName().string()
                 : "report";
}

std::unique_ptr<TQRStream> TQRPageList::ReleaseStream() {
    std::lock_guard guard(m_lock);
    m_cursor = {};
    return std::move(m_stream);
}

// Always throws. A page number of 0 or less leaves out the page part of the text.
void TQRPageList::Damaged(std::int32_t page, const std::string& what) const {
    std::string text = "Report file " + Quoted(m_name) + " is damaged: ";
    if (page > 0) text += "page " + std::to_string(page) + ": ";
    throw StoreError(StoreError::Kind::Corrupt, text + what);
}

// Fills the page count at offset 8, the creation time as a host-order double at offset 12 and the
// coding flag at offset 21; all other bytes stay zero. Each call rewrites the header at offset 0.
void TQRPageList::WriteHeader() {
    std::uint8_t header[kHeaderSize] = {};
    header[0] = 3;
    header[2] = 212;
    PutI32(header + 8, m_pagesStored);
    const double date = HeaderDateNow();
    std::memcpy(header + 12, &date, sizeof date); // little-endian host, as the page code requires
    header[21] = m_compressed ? 1 : 0;
    m_stream->Seek(0, SeekOrigin::Begin);
    m_stream->Write(header, static_cast<std::int32_t>(kHeaderSize));
}

void TQRPageList::AppendPage(const emf::Metafile& page) {
    std::lock_guard guard(m_lock);
    if (page.empty()) throw StoreError(StoreError::Kind::Usage, "An empty page cannot be stored");
    if (!m_stream) SetStream(TQRStream::CreateBuffered());
    std::lock_guard streamGuard(m_stream->Mutex());

    // The count is raised before the header is written, so the header written for page 1 already
    // says 1. The catch block below undoes the raise.
    const std::int32_t number = m_pagesStored + 1;
    const std::int64_t oldSize = m_stream->Size();
    const std::int32_t oldCount = m_pagesStored;
    m_pagesStored = number;
    try {
        if (number == 1) WriteHeader();
        // Records start wherever the stream ends, which is just past the header for page 1.
        const std::int64_t start = m_stream->Size();

        // The whole record is built in memory and written in one piece.
        std::vector<std::uint8_t> record(m_compressed ? 12 : 8);
        const auto bytes = page.bytes();
        if (m_compressed) {
            if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) throw StoreError(StoreError::Kind::Usage, "Page too large");
            record.reserve(12 + bytes.size() + bytes.size() / 8 + 8);
            PutI32(record.data() + 8, static_cast<std::int64_t>(bytes.size()));
            // The coder appends to the record after the first 12 bytes. Its destructor runs at the
            // end of this branch and flushes the last partial byte before the closing offset is
            // added.
            TQRCompress coder(record);
            coder.Encode(bytes);
        } else {
            record.insert(record.end(), bytes.begin(), bytes.end());
        }
        // Four zero bytes reserve the closing start offset. For example, a raw 200-byte page
        // starting at offset 100 makes a record of 8 + 200 + 4 = 212 bytes, with 312 as its end
        // and 100 as its last field.
        record.resize(record.size() + 4);
        const std::int64_t end = start + static_cast<std::int64_t>(record.size());
        if (end > INT32_MAX) {
            throw StoreError(StoreError::Kind::Usage,
                             "The report is too large: report files are limited to 2 GiB");
        }
        PutI32(record.data(), number);
        PutI32(record.data() + 4, end);
        PutI32(record.data() + record.size() - 4, start);
        m_stream->Seek(start, SeekOrigin::Begin);
        m_stream->Write(record.data(), static_cast<std::int32_t>(record.size()));
    } catch (...) {
        // On any failure the count goes back and the stream is cut to its old length, so no
        // half-written record stays. A failing truncation is ignored so that the original
        // exception is the one rethrown.
        m_pagesStored = oldCount;
        try {
            if (m_stream->Size() != oldSize) m_stream->SetSize(oldSize);
        } catch (...) {
        }
        throw;
    }
}

// Rewrites the header so the stored page count and the time match the pages appended so far.
void TQRPageList::SealHeader() {
    std::lock_guard guard(m_lock);
    if (!m_stream) SetStream(TQRStream::CreateBuffered());
    WriteHeader();
}

ReportHeader TQRPageList::Header() {
    std::lock_guard guard(m_lock);
    ReportHeader h;
    std::uint8_t b[kHeaderSize] = {};
    // A missing stream or a short read yields a default-constructed header instead of an error.
    if (!m_stream || m_stream->ReadAt(0, b, static_cast<std::int32_t>(kHeaderSize)) != kHeaderSize) return h;
    h.Magic1 = static_cast<std::int16_t>(b[0] | (b[1] << 8));
    h.Magic2 = static_cast<std::int16_t>(b[2] | (b[3] << 8));
    h.PageCount = GetI32(b + 8);
    std::memcpy(&h.Date, b + 12, sizeof h.Date);
    h.CodedFlag = b[21];
    return h;
}

// Reads the number and next-offset of the record at `offset`, which must be
// page `expected`, and checks that the record lies inside the stream.
TQRPageList::RecordHead TQRPageList::ReadRecordHead(std::int64_t offset, std::int32_t expected) {
    const std::int64_t size = m_stream->Size();
    // The record must start after the header and leave room for a minimal record before the end of
    // the stream.
    if (offset < kHeaderSize || offset > size - kMinRecord) {
        Damaged(expected, "its record offset " + std::to_string(offset) + " lies outside the file");
    }
    std::uint8_t b[8];
    if (m_stream->ReadAt(offset, b, 8) != 8) Damaged(expected, "its record cannot be read");
    RecordHead head{offset, GetI32(b), GetI32(b + 4)};
    if (head.Number != expected) {
        Damaged(expected, "the record at offset " + std::to_string(offset) + " carries page number " +
                              std::to_string(head.Number));
    }
    // The end must lie at least one minimal record past the start and no further than the stream's
    // end, so a forward hop always moves ahead.
    if (head.Next < offset + kMinRecord || head.Next > size) {
        Damaged(expected, "its next-record offset " + std::to_string(head.Next) + " is out of place");
    }
    return head;
}

TQRPageList::RecordHead TQRPageList::LastRecord() {
    const std::int64_t size = m_stream->Size();
    std::uint8_t b[4];
    // The last 4 bytes of the stream are the closing start offset of the last page's record.
    if (size < kHeaderSize + kMinRecord || m_stream->ReadAt(size - 4, b, 4) != 4) {
        Damaged(m_pagesStored, "the file ends before its last page");
    }
    const RecordHead head = ReadRecordHead(GetI32(b), m_pagesStored);
    // The last record must end exactly at the end of the stream.
    if (head.Next != size) Damaged(m_pagesStored, "the last record does not end at the end of the file");
    return head;
}

void TQRPageList::CheckRecordTail(const RecordHead& head) {
    std::uint8_t b[4];
    // The record's closing field must point back to its own start, which proves the two links
    // agree.
    if (m_stream->ReadAt(head.Next - 4, b, 4) != 4 || GetI32(b) != head.Offset) {
        Damaged(head.Number, "the record's closing start offset does not match");
    }
}

// Finds record n from the nearest known place: page 1, the last page or the
// page fetched last. Every hop must move the right way by at least a minimal
// record, and no walk is longer than the page count.
TQRPageList::RecordHead TQRPageList::Locate(std::int32_t n) {
    const std::int32_t last = m_pagesStored;
    RecordHead head;
    const std::int64_t fromFirst = n - 1;
    const std::int64_t fromLast = last - n;
    const std::int64_t fromCursor = m_cursor.Number > 0 ? std::abs(static_cast<std::int64_t>(n) - m_cursor.Number)
                                                        : INT64_MAX;
    // Takes the cursor only when it is strictly nearer than both ends, and on a tie between the
    // ends takes page 1. With 100 pages, the cursor at 60 and n = 58, the distances are 57, 42 and
    // 2, so the walk starts at the cursor.
    if (fromCursor < fromFirst && fromCursor < fromLast) head = m_cursor;
    else if (fromFirst <= fromLast) head = ReadRecordHead(kHeaderSize, 1);
    else head = LastRecord();

    std::int64_t hops = 0;
    while (head.Number != n) {
        // More hops than there are pages can only mean the links form a cycle.
        if (++hops > last) Damaged(n, "the page links run in a loop");
        if (n > head.Number) {
            head = ReadRecordHead(head.Next, head.Number + 1);
        } else {
            std::uint8_t b[4];
            // A backward hop reads the closing start offset of the previous record, which sits
            // just before the current one.
            if (m_stream->ReadAt(head.Offset - 4, b, 4) != 4) Damaged(head.Number - 1, "its record cannot be read");
            const std::int64_t previous = GetI32(b);
            if (previous >= head.Offset) Damaged(head.Number - 1, "its start offset does not lie before the next page");
            const RecordHead prev = ReadRecordHead(previous, head.Number - 1);
            // The previous record must end exactly where the current one starts, or the two chains
            // disagree.
            if (prev.Next != head.Offset) Damaged(prev.Number, "its next-record offset does not lead to the next page");
            head = prev;
        }
    }
    return head;
}

std::int64_t TQRPageList::PositionAtPage(std::int32_t n) {
    std::lock_guard guard(m_lock);
    // Out-of-range pages throw a Usage error here, while FetchPage returns an empty metafile for
    // them.
    if (!m_stream || n < 1 || n > m_pagesStored) {
        throw StoreError(StoreError::Kind::Usage, "Page " + std::to_string(n) + " is not in " + Quoted(m_name));
    }
    std::lock_guard streamGuard(m_stream->Mutex());
    try {
        m_cursor = Locate(n);
    } catch (...) {
        // A failed search clears the cursor so no later walk starts from a place that was never
        // checked.
        m_cursor = {};
        throw;
    }
    m_stream->Seek(m_cursor.Offset, SeekOrigin::Begin);
    return m_cursor.Offset;
}

emf::Metafile TQRPageList::ReadPage(const RecordHead& head) {
    CheckRecordTail(head);
    // Payload is the record less its 8-byte head and 4-byte closing offset.
    const std::int64_t payload = head.Next - head.Offset - 12; // between the record head and its start offset
    if (m_compressed) {
        std::uint8_t b[4];
        if (m_stream->ReadAt(head.Offset + 8, b, 4) != 4) Damaged(head.Number, "its length cannot be read");
        const std::int64_t length = GetI32(b);
        const std::int64_t coded = payload - 4;
        if (length <= 0) Damaged(head.Number, "its page length " + std::to_string(length) + " is invalid");
        // Each byte's code is at least one bit long, so n coded bytes can yield at most 8n page
        // bytes. For example, 10 coded bytes allow a length of at most 80; a larger claim would
        // otherwise allocate without limit.
        if (length > 8 * coded) {
            Damaged(head.Number, "its page length " + std::to_string(length) + " is more than " +
                                     std::to_string(coded) + " coded bytes can hold");
        }
        m_scratch.resize(static_cast<std::size_t>(coded));
        if (m_stream->ReadAt(head.Offset + 12, m_scratch.data(), static_cast<std::int32_t>(coded)) != coded) {
            Damaged(head.Number, "its record cannot be read");
        }
        std::vector<std::uint8_t> page(static_cast<std::size_t>(length));
        // A false result means the decoder needed bits past the record, so the page is truncated
        // or corrupt.
        if (!TQRCompress::DecodePage(m_scratch, page.data(), page.size())) {
            Damaged(head.Number, "its page code runs past the end of its record");
        }
        return emf::Metafile(std::move(page));
    }
    std::vector<std::uint8_t> page(static_cast<std::size_t>(payload));
    if (m_stream->ReadAt(head.Offset + 8, page.data(), static_cast<std::int32_t>(payload)) != payload) {
        Damaged(head.Number, "its record cannot be read");
    }
    // A raw page is delimited by the total size in its metafile header.
    if (!LooksLikeEmfHeader(page.data(), page.size())) Damaged(head.Number, "it holds no metafile");
    // Offset 48 of the metafile header gives the metafile's total size, and any bytes after it are
    // cut off by the resize.
    const std::uint32_t total = static_cast<std::uint32_t>(GetI32(page.data() + 48));
    if (total < kEmfHeaderMin || total > page.size()) {
        Damaged(head.Number, "its metafile size " + std::to_string(total) + " does not fit its record");
    }
    page.resize(total);
    return emf::Metafile(std::move(page));
}

emf::Metafile TQRPageList::FetchPage(std::int32_t n) {
    std::lock_guard guard(m_lock);
    if (!m_stream || n < 1 || n > m_pagesStored) return {};
    std::lock_guard streamGuard(m_stream->Mutex());
    try {
        const RecordHead head = Locate(n);
        emf::Metafile page = ReadPage(head);
        // The cursor moves only after a fully checked read, and the stream is left at the start of
        // the next record.
        m_cursor = head;
        m_stream->Seek(head.Next, SeekOrigin::Begin);
        return page;
    } catch (...) {
        m_cursor = {};
        throw;
    }
}

PageRecordInfo TQRPageList::RecordInfo(std::int32_t n) {
    std::lock_guard guard(m_lock);
    // PositionAtPage throws for an invalid page and leaves m_cursor at the located record.
    PositionAtPage(n);
    const RecordHead head = m_cursor;
    try {
        CheckRecordTail(head);
    } catch (...) {
        m_cursor = {};
        throw;
    }
    PageRecordInfo info;
    info.PageNumber = n;
    info.Offset = head.Offset;
    info.RecordLength = head.Next - head.Offset;
    if (m_compressed) {
        std::uint8_t b[4] = {};
        m_stream->ReadAt(head.Offset + 8, b, 4);
        info.PageSize = GetI32(b);
        // The coded size is the record length minus number, end, page length and closing offset (4
        // × 4 bytes).
        info.CodedSize = info.RecordLength - 16;
    } else {
        std::uint8_t b[52] = {};
        // The raw page size is read from the metafile header at offset 48 of the payload. It stays
        // 0 when those bytes cannot be read, and in the coded case a short read leaves zero bytes.
        if (m_stream->ReadAt(head.Offset + 8, b, 52) == 52) info.PageSize = static_cast<std::uint32_t>(GetI32(b + 48));
    }
    return info;
}

void TQRPageList::OpenReportFile(const std::filesystem::path& fileName) {
    AttachForReading(TQRStream::CreateForFile(fileName), fileName.string());
}

void TQRPageList::OpenReportStream(std::unique_ptr<TQRStream> stream, const std::string& name) {
    AttachForReading(std::move(stream), name);
}

// Takes the page count from the header and checks that the file can hold that
// many records. The old stream is kept when the new one is refused.
void TQRPageList::AttachForReading(std::unique_ptr<TQRStream> stream, const std::string& name) {
    std::lock_guard guard(m_lock);
    const std::string oldName = m_name;
    // The new name is set first so error texts name the rejected file, and it is set back before
    // each throw.
    m_name = name;
    const std::int64_t size = stream->Size();
    std::uint8_t header[kHeaderSize];
    if (size < kHeaderSize || stream->ReadAt(0, header, static_cast<std::int32_t>(kHeaderSize)) != kHeaderSize) {
        const std::string text = "Report file " + Quoted(name) + " is damaged: it is too short for a report file (" +
                                 std::to_string(size) + " bytes)";
        m_name = oldName;
        throw StoreError(StoreError::Kind::Corrupt, text);
    }
    const std::int32_t count = GetI32(header + 8);
    // Each page needs at least a minimal record, so 160 bytes past the header allow at most 10
    // pages.
    const std::int64_t room = (size - kHeaderSize) / kMinRecord;
    if (count < 0 || count > room) {
        const std::string text = "Report file " + Quoted(name) + " is damaged: its header claims " +
                                 std::to_string(count) + " pages, the file can hold at most " + std::to_string(room);
        m_name = oldName;
        throw StoreError(StoreError::Kind::Corrupt, text);
    }
    // Pages are read as coded, whatever header byte 21 says (files with the
    // byte at 0 and coded pages exist). Only a file that says raw and whose
    // first record holds a plain metafile of exactly the record's size is read raw.
    bool coded = true;
    if (header[21] == 0 && count > 0) {
        std::uint8_t b[8 + kEmfHeaderMin] = {};
        if (stream->ReadAt(kHeaderSize, b, sizeof b) == static_cast<std::int32_t>(sizeof b) &&
            LooksLikeEmfHeader(b + 8, kEmfHeaderMin) && GetI32(b + 8 + 48) == GetI32(b + 4) - kHeaderSize - 12) {
            coded = false;
        }
    }
    // The stream and its state are replaced only after every check has passed.
    m_stream = std::move(stream);
    m_compressed = coded;
    m_pagesStored = count;
    m_cursor = {};
    // Leaves the stream positioned at the first record.
    m_stream->Seek(kHeaderSize, SeekOrigin::Begin);
}

void TQRPageList::SaveCopy(const std::filesystem::path& fileName) {
    std::lock_guard guard(m_lock);
    const std::string target = fileName.string();
    auto fail = [&](StoreError::Kind kind, const std::string& why) {
        throw StoreError(kind, "Cannot create file " + Quoted(target) + ": " + why);
    };
    if (!m_stream) throw StoreError(StoreError::Kind::Usage, "There is no report to save");
    std::lock_guard streamGuard(m_stream->Mutex());

    // Follow a symbolic link so the link stays and its target is replaced.
    std::error_code ec;
    std::filesystem::path path = fileName;
    // With the link resolved, the rename replaces the link's target and the link itself stays.
    if (std::filesystem::is_symlink(path, ec)) path = std::filesystem::weakly_canonical(path, ec);
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        const auto own = m_stream->Identity();
        // A copy onto the file this stream reads from is refused, since the identical device and
        // inode would be replaced under it.
        if (own && own->device == static_cast<std::uint64_t>(st.st_dev) &&
            own->inode == static_cast<std::uint64_t>(st.st_ino)) {
            fail(StoreError::Kind::FileCreate, "the report is open from this file");
        }
        if (!S_ISREG(st.st_mode)) fail(StoreError::Kind::FileCreate, "not a regular file");
    }

    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    // The hidden temporary file lies in the target's directory, so the rename stays on one file
    // system and replaces the target in one step.
    std::string temp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) fail(StoreError::Kind::FileCreate, std::strerror(errno));
    int lockFd = -1;
    try {
        m_stream->CopyTo([&](const std::uint8_t* data, std::size_t size) {
            while (size > 0) {
                const ssize_t put = ::write(fd, data, size);
                if (put < 0 && errno == EINTR) continue;
                // A write of zero bytes is reported as ENOSPC, since it gives no errno of its own.
                if (put <= 0) fail(StoreError::Kind::FileIo, std::strerror(put < 0 ? errno : ENOSPC));
                data += put;
                size -= static_cast<std::size_t>(put);
            }
        });
        mode_t mode;
        if (exists) {
            // An existing target keeps its permission bits. A new file gets 0666 less the umask,
            // which is read by setting it and at once restoring it.
            mode = st.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::fchmod(fd, mode);
        // The data reaches the disk before the rename, so a crash leaves either the old file or
        // the complete copy.
        if (::fsync(fd) != 0) fail(StoreError::Kind::FileIo, std::strerror(errno));
        if (::close(fd) != 0) {
            const int err = errno;
            ::unlink(temp.c_str());
            fail(StoreError::Kind::FileIo, std::strerror(err));
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    try {
        // A file that another of our report streams holds is not replaced.
        if (exists) {
            lockFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            // Only an exclusive lock that would block, held by another report stream, refuses the
            // save. A failed open or any other lock error lets the rename go ahead.
            if (lockFd >= 0 && ::flock(lockFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
                fail(StoreError::Kind::FileCreate, "it is in use by another report");
            }
        }
        if (::rename(temp.c_str(), path.c_str()) != 0) fail(StoreError::Kind::FileCreate, std::strerror(errno));
    } catch (...) {
        if (lockFd >= 0) ::close(lockFd);
        ::unlink(temp.c_str());
        throw;
    }
    // The lock is held through the rename and released after it.
    if (lockFd >= 0) ::close(lockFd);
    // Syncing the directory makes the rename itself durable; a failure to open the directory is
    // ignored.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace vistel::store
