#pragma once
// Builds small metafiles byte by byte for the reader tests: a header record,
// arbitrary records and EMR_EOF, with the header's totals filled in.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vistel::emf::test {

class EmfBytes {
public:
    EmfBytes& frame(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        m_frame[0] = l, m_frame[1] = t, m_frame[2] = r, m_frame[3] = b;
        return *this;
    }
    EmfBytes& description(const std::u16string& text) {
        m_description = text;
        return *this;
    }
    // A record of `type` with the given 32-bit fields as body.
    EmfBytes& record(std::uint32_t type, std::initializer_list<std::uint32_t> fields) {
        std::vector<std::uint32_t> words{type, static_cast<std::uint32_t>(8 + 4 * fields.size())};
        words.insert(words.end(), fields.begin(), fields.end());
        m_records.push_back(words);
        return *this;
    }
    std::vector<std::uint8_t> bytes(bool withEof = true) const {
        std::vector<std::uint32_t> words;
        const std::uint32_t descWords = static_cast<std::uint32_t>((m_description.size() * 2 + 3) / 4);
        const std::uint32_t headerSize = 108 + 4 * descWords;
        std::uint32_t total = headerSize;
        std::uint32_t count = 1;
        for (const auto& r : m_records) total += 4 * static_cast<std::uint32_t>(r.size()), ++count;
        if (withEof) total += 20, ++count;
        words = {1, headerSize, 0, 0, 100, 100,
                 static_cast<std::uint32_t>(m_frame[0]), static_cast<std::uint32_t>(m_frame[1]),
                 static_cast<std::uint32_t>(m_frame[2]), static_cast<std::uint32_t>(m_frame[3]),
                 0x464D4520, 0x10000, total, count, 1, // handles 1, reserved 0
                 static_cast<std::uint32_t>(m_description.size()), m_description.empty() ? 0u : 108u, 0,
                 1024, 768, 320, 240, 0, 0, 0, 320000, 240000};
        std::vector<std::uint8_t> out;
        auto put = [&out](std::uint32_t w) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
        };
        for (auto w : words) put(w);
        for (char16_t c : m_description) out.push_back(static_cast<std::uint8_t>(c)), out.push_back(static_cast<std::uint8_t>(c >> 8));
        while (out.size() < headerSize) out.push_back(0);
        for (const auto& r : m_records) for (auto w : r) put(w);
        if (withEof) for (auto w : {14u, 20u, 0u, 0u, 20u}) put(w);
        return out;
    }

private:
    std::int32_t m_frame[4] = {0, 0, 21000, 29700};
    std::u16string m_description;
    std::vector<std::vector<std::uint32_t>> m_records;
};

} // namespace vistel::emf::test
