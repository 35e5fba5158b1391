#pragma once
// The metafile value: the bytes of one enhanced metafile (one report page),
// shared and immutable, so copies are cheap and pages can be handed between
// the page list, the report printer and the preview without copying.
// Parsing, sizing and drawing live beside it in the EMF layer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vistel::emf {

class Metafile {
public:
    Metafile() = default; // empty: no page
    explicit Metafile(std::vector<std::uint8_t> bytes)
        : m_bytes(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))) {}

    bool empty() const noexcept { return !m_bytes || m_bytes->empty(); }
    std::size_t size() const noexcept { return m_bytes ? m_bytes->size() : 0; }
    std::span<const std::uint8_t> bytes() const noexcept {
        return m_bytes ? std::span<const std::uint8_t>(*m_bytes) : std::span<const std::uint8_t>();
    }
    // Two values are the same page when they share one buffer.
    bool sharesBytesWith(const Metafile& other) const noexcept { return m_bytes && m_bytes == other.m_bytes; }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> m_bytes;
};

} // namespace vistel::emf
