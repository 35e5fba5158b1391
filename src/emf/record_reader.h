#pragma once
// Bounds-checked iteration over the records of an enhanced metafile. The frame
// (type, size) decides where the next record starts; a record's body is a
// child reader that cannot reach into the next record. A framing error ends
// the page: iteration stops and status() says why and where.

#include "emf/byte_reader.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vistel::emf {

enum class RecordStatus {
    Ok,          // ended at EMR_EOF
    NoHeader,    // the first record is not a valid EMR_HEADER
    BadFrame,    // a record size below 8 or not a multiple of 4
    Truncated,   // a record runs past the end of the data
    MissingEof,  // the data ended on a record boundary without EMR_EOF
};

const char* RecordStatusText(RecordStatus status) noexcept;

struct Record {
    std::uint32_t type = 0;
    std::uint32_t size = 0;             // whole record including type and size
    std::size_t offset = 0;             // of the record in the metafile
    std::span<const std::uint8_t> bytes; // the whole record

    // The record after its type and size fields.
    ByteReader body() const noexcept { return ByteReader(bytes.subspan(8)); }
    // A reader over [offset, offset + n) counted from the record's start, as the
    // offset fields inside records count (offBmi, offBits, offString, ...).
    ByteReader at(std::size_t off, std::size_t n) const noexcept { return ByteReader(bytes).at(off, n); }
};

class RecordReader {
public:
    // The data is iterated up to the header's total byte count when that is
    // plausible (at least the header, at most the data), else to the data's end.
    explicit RecordReader(std::span<const std::uint8_t> metafile) noexcept;

    // The next record, EMR_HEADER and EMR_EOF included; false after EMR_EOF or
    // at a framing error.
    bool next(Record& out) noexcept;

    RecordStatus status() const noexcept { return m_status; }
    // Where the framing failed (byte offset), or where iteration ended.
    std::size_t offset() const noexcept { return m_offset; }
    std::size_t recordsRead() const noexcept { return m_count; }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_offset = 0;
    std::size_t m_count = 0;
    RecordStatus m_status = RecordStatus::Ok;
    bool m_done = false;
};

} // namespace vistel::emf
