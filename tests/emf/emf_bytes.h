/*
 * The header words are assembled only in bytes(), so setters may be called in any order. The
 * totals then match the records added so far: byte count, and record count including the header
 * and the optional EOF. Records are kept as 32-bit words and written little-endian. The
 * description follows the 108-byte fixed header as UTF-16, with the header size rounded up to a
 * multiple of four.
 */
#pragma once
// Builds small metafiles byte by byte for the reader tests: a header record,
// arbitrary records and EMR_EOF, with the header's totals filled in.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vistel::emf::test {

class EmfBytes {
public:
    EmfBytes& frame(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        m_frame[0] = l, m_frame[1] = t, m_frame[2] = r, m_frame[3] = b;
        return *this;
    }
    // The text is stored as given: no terminating NUL is added, and its length in characters goes
    // into the header.
    EmfBytes& description(const std::u16string& text) {
        m_description = text;
        return *this;
    }
    // Reference device: size in pixels and millimetres.
    EmfBytes& device(std::int32_t cx, std::int32_t cy, std::int32_t mmx, std::int32_t mmy) {
        m_device[0] = cx, m_device[1] = cy, m_device[2] = mmx, m_device[3] = mmy;
        return *this;
    }
    // The reference device's size in micrometres (header extension 2); 1000 × mm by default.
    EmfBytes& micrometers(std::int32_t cx, std::int32_t cy) {
        m_microns[0] = cx, m_microns[1] = cy;
        return *this;
    }
    // A record of `type` with the given bytes as body (padded to 4 bytes).
    EmfBytes& raw(std::uint32_t type, const std::vector<std::uint8_t>& body) {
        // The size field counts the 8-byte type and size plus the body rounded up to four bytes. A
        // 5-byte body gives 16, and an empty body gives 8.
        std::vector<std::uint32_t> words{type, static_cast<std::uint32_t>(8 + (body.size() + 3) / 4 * 4)};
        for (std::size_t i = 0; i < body.size(); i += 4) {
            std::uint32_t w = 0;
            // Packs up to four body bytes little-endian into one word; a short last group stays
            // zero-padded.
            for (std::size_t k = 0; k < 4 && i + k < body.size(); ++k) w |= std::uint32_t(body[i + k]) << (8 * k);
            words.push_back(w);
        }
        m_records.push_back(words);
        return *this;
    }
    // A record of `type` with the given 32-bit fields as body.
    EmfBytes& record(std::uint32_t type, std::initializer_list<std::uint32_t> fields) {
        std::vector<std::uint32_t> words{type, static_cast<std::uint32_t>(8 + 4 * fields.size())};
        words.insert(words.end(), fields.begin(), fields.end());
        m_records.push_back(words);
        return *this;
    }
    // With withEof false, neither the EOF record nor its 20 bytes and one record are counted or
    // written.
    std::vector<std::uint8_t> bytes(bool withEof = true) const {
        std::vector<std::uint32_t> words;
        // 13 characters make 26 bytes, rounded up to 7 words, so the header grows from 108 to 136
        // bytes.
        const std::uint32_t descWords = static_cast<std::uint32_t>((m_description.size() * 2 + 3) / 4);
        const std::uint32_t headerSize = 108 + 4 * descWords;
        std::uint32_t total = headerSize;
        std::uint32_t count = 1;
        for (const auto& r : m_records) total += 4 * static_cast<std::uint32_t>(r.size()), ++count;
        if (withEof) total += 20, ++count;
        // Bounds are always (0, 0, 100, 100) and the handle count is 1. The description offset is
        // 108, or 0 when there is none. Negative micrometre fields fall back to 1000 × the
        // millimetre size, giving 320000 × 240000 by default.
        words = {1, headerSize, 0, 0, 100, 100,
                 static_cast<std::uint32_t>(m_frame[0]), static_cast<std::uint32_t>(m_frame[1]),
                 static_cast<std::uint32_t>(m_frame[2]), static_cast<std::uint32_t>(m_frame[3]),
                 0x464D4520, 0x10000, total, count, 1, // handles 1, reserved 0
                 static_cast<std::uint32_t>(m_description.size()), m_description.empty() ? 0u : 108u, 0,
                 static_cast<std::uint32_t>(m_device[0]), static_cast<std::uint32_t>(m_device[1]),
                 static_cast<std::uint32_t>(m_device[2]), static_cast<std::uint32_t>(m_device[3]), 0, 0, 0,
                 static_cast<std::uint32_t>(m_microns[0] >= 0 ? m_microns[0] : m_device[2] * 1000),
                 static_cast<std::uint32_t>(m_microns[1] >= 0 ? m_microns[1] : m_device[3] * 1000)};
        std::vector<std::uint8_t> out;
        auto put = [&out](std::uint32_t w) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
        };
        for (auto w : words) put(w);
        for (char16_t c : m_description) out.push_back(static_cast<std::uint8_t>(c)), out.push_back(static_cast<std::uint8_t>(c >> 8));
        while (out.size() < headerSize) out.push_back(0);
        for (const auto& r : m_records) for (auto w : r) put(w);
        // EMR_EOF with no palette entries; its last field repeats the record size 20.
        if (withEof) for (auto w : {14u, 20u, 0u, 0u, 20u}) put(w);
        return out;
    }

private:
    std::int32_t m_frame[4] = {0, 0, 21000, 29700};
    std::int32_t m_device[4] = {1024, 768, 320, 240};
    // -1 means unset, and bytes() then derives the micrometre size from m_device.
    std::int32_t m_microns[2] = {-1, -1};
    std::u16string m_description;
    std::vector<std::vector<std::uint32_t>> m_records;
};

} // namespace vistel::emf::test
