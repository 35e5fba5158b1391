/*
 * Reads little-endian integers and floats from a byte span, checking every read through need
 * against the bytes left. A shortfall moves the position to the end and sets the failed flag, so
 * all later reads on the same reader also return 0.
 */
#include "emf/byte_reader.h"

#include <cstring>

namespace vistel::emf {

bool ByteReader::need(std::size_t n) noexcept {
    if (n > remaining()) {
        m_pos = m_bytes.size();
        m_failed = true;
        return false;
    }
    return true;
}

std::uint8_t ByteReader::u8() noexcept {
    if (!need(1)) return 0;
    return m_bytes[m_pos++];
}

std::uint16_t ByteReader::u16le() noexcept {
    if (!need(2)) return 0;
    const auto* p = m_bytes.data() + m_pos;
    m_pos += 2;
    // Bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ByteReader::u32le() noexcept {
    if (!need(4)) return 0;
    const auto* p = m_bytes.data() + m_pos;
    m_pos += 4;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float ByteReader::f32le() noexcept {
    const std::uint32_t bits = u32le();
    float value;
    // The bits are copied unchanged, so a failed read gives 0.0f.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

ByteReader ByteReader::take(std::size_t n) noexcept {
    if (n > remaining()) {
        // The failed child still covers the remaining bytes, so a caller can still inspect them.
        ByteReader child(m_bytes.subspan(m_pos));
        child.m_failed = true;
        m_pos = m_bytes.size();
        m_failed = true;
        return child;
    }
    ByteReader child(m_bytes.subspan(m_pos, n));
    m_pos += n;
    return child;
}

void ByteReader::skip(std::size_t n) noexcept {
    if (need(n)) m_pos += n;
}

std::span<const std::uint8_t> ByteReader::peek(std::size_t n) const noexcept {
    if (n > remaining()) return {};
    return m_bytes.subspan(m_pos, n);
}

ByteReader ByteReader::at(std::size_t offset, std::size_t n) const noexcept {
    // The offset is checked first and then n against size minus offset, so offset + n is never
    // computed and cannot overflow.
    if (offset > m_bytes.size() || n > m_bytes.size() - offset) {
        ByteReader bad;
        bad.m_failed = true;
        return bad;
    }
    return ByteReader(m_bytes.subspan(offset, n));
}

} // namespace vistel::emf
