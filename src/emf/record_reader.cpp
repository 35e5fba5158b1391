/*
 * Walks the records of a metafile. The constructor checks the header and picks how many bytes to
 * iterate. Each next() reads the 8-byte type and size frame at m_offset, checks it against the
 * bytes left and steps past the record. On EMR_EOF or the first error it sets m_done and a status,
 * so every later call returns false.
 */
#include "emf/record_reader.h"

#include "emf/emf_header.h"
#include "emf/record_types.h"

namespace vistel::emf {

const char* RecordStatusText(RecordStatus status) noexcept {
    switch (status) {
    case RecordStatus::Ok: return "ok";
    case RecordStatus::NoHeader: return "no metafile header";
    case RecordStatus::BadFrame: return "bad record size";
    case RecordStatus::Truncated: return "record runs past the end of the data";
    case RecordStatus::MissingEof: return "no end-of-file record";
    }
    // Reached for a value outside the enumerators, such as an integer cast to RecordStatus.
    return "unknown";
}

RecordReader::RecordReader(std::span<const std::uint8_t> metafile) noexcept : m_data(metafile) {
    const HeaderResult header = ParseHeader(metafile);
    if (!header.ok()) {
        m_status = RecordStatus::NoHeader;
        m_done = true;
        return;
    }
    const std::uint32_t total = header.header.totalBytes;
    // An implausible total is ignored: totalBytes 5000 over 4096 bytes of data leaves all 4096 to
    // iterate.
    if (total >= header.header.headerSize && total <= metafile.size()) m_data = metafile.first(total);
}

bool RecordReader::next(Record& out) noexcept {
    if (m_done) return false;
    // m_offset never passes m_data.size(), because a record is consumed only once size <= left, so
    // this subtraction cannot wrap.
    const std::size_t left = m_data.size() - m_offset;
    if (left == 0) {
        m_status = RecordStatus::MissingEof;
        m_done = true;
        return false;
    }
    if (left < 8) {
        m_status = RecordStatus::Truncated;
        m_done = true;
        return false;
    }
    ByteReader in(m_data.subspan(m_offset, 8));
    const std::uint32_t type = in.u32le();
    const std::uint32_t size = in.u32le();
    // Without this check, a size of 0 would leave m_offset in place and return the same record
    // forever.
    if (size < 8 || size % 4 != 0) {
        m_status = RecordStatus::BadFrame;
        m_done = true;
        return false;
    }
    if (size > left) {
        m_status = RecordStatus::Truncated;
        m_done = true;
        return false;
    }
    out.type = type;
    out.size = size;
    out.offset = m_offset;
    out.bytes = m_data.subspan(m_offset, size);
    m_offset += size;
    ++m_count;
    if (type == static_cast<std::uint32_t>(RecordType::Eof)) {
        m_status = RecordStatus::Ok;
        m_done = true;
    }
    return true;
}

} // namespace vistel::emf
