#pragma once
// The one bounds-checked reader for untrusted file bytes. It never reads past
// its end: past the end every read yields 0 and the reader remembers that it
// failed (sticky), so callers check once per record instead of per field.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vistel::emf {

class ByteReader {
public:
    ByteReader() noexcept = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) noexcept : m_bytes(bytes) {}
    explicit ByteReader(std::span<const std::byte> bytes) noexcept
        : m_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) {}

    std::uint8_t u8() noexcept;
    std::uint16_t u16le() noexcept;
    std::uint32_t u32le() noexcept;
    std::int16_t i16le() noexcept { return static_cast<std::int16_t>(u16le()); }
    std::int32_t i32le() noexcept { return static_cast<std::int32_t>(u32le()); }
    float f32le() noexcept;

    // A child limited to the next n bytes; the parent moves past them. Asking
    // for more than remains fails the parent and yields a child over what is left
    // marked failed as well.
    ByteReader take(std::size_t n) noexcept;
    // Moves past n bytes (fails when fewer remain).
    void skip(std::size_t n) noexcept;
    // A view of the next n bytes without moving; empty when fewer remain.
    std::span<const std::uint8_t> peek(std::size_t n) const noexcept;
    // A reader over [offset, offset + n) of this reader's whole range, independent
    // of the current position (for the offset fields of EMF records, which count
    // from the start of the record). Fails (empty, failed) when out of range.
    ByteReader at(std::size_t offset, std::size_t n) const noexcept;

    std::size_t remaining() const noexcept { return m_bytes.size() - m_pos; }
    std::size_t position() const noexcept { return m_pos; }
    std::size_t size() const noexcept { return m_bytes.size(); }
    bool failed() const noexcept { return m_failed; }
    void fail() noexcept { m_failed = true; }
    std::span<const std::uint8_t> whole() const noexcept { return m_bytes; }

private:
    bool need(std::size_t n) noexcept;

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

} // namespace vistel::emf
