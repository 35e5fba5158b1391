#include "store/page_code.h"

#include <bit>
#include <cstring>

namespace vistel::store {

static_assert(std::endian::native == std::endian::little, "the decoder loads input words little-endian");

TQRCompress::TQRCompress(std::vector<std::uint8_t>& out) : m_encoding(true), m_out(&out) { InitTree(); }

TQRCompress::TQRCompress(std::span<const std::uint8_t> in) : m_encoding(false), m_in(in) { InitTree(); }

TQRCompress::~TQRCompress() {
    if (m_encoding) Flush();
}

// A heap-ordered complete tree: bytes 0..254 start with 8-bit codes, byte 255
// with a 9-bit code (node 512 is a leaf no byte uses).
void TQRCompress::InitTree() noexcept {
    m_up[0] = 0;
    for (unsigned i = 1; i <= 512; ++i) m_up[i] = static_cast<std::uint8_t>((i - 1) / 2);
    for (unsigned i = 0; i < 256; ++i) {
        m_child[i][0] = static_cast<std::uint16_t>(2 * i + 1);
        m_child[i][1] = static_cast<std::uint16_t>(2 * i + 2);
    }
}

// Semi-splay after every coded byte, on both sides: the leaf swaps places with
// the sibling of its parent, then the walk continues two levels up.
void TQRCompress::Splay(unsigned value) noexcept {
    unsigned a = value + 256;
    for (;;) {
        const unsigned c = m_up[a];
        if (c == 0) return;
        const unsigned d = m_up[c];
        unsigned b = m_child[d][0];
        if (b == c) {
            b = m_child[d][1];
            m_child[d][1] = static_cast<std::uint16_t>(a);
        } else {
            m_child[d][0] = static_cast<std::uint16_t>(a);
        }
        if (m_child[c][0] == a) m_child[c][0] = static_cast<std::uint16_t>(b);
        else m_child[c][1] = static_cast<std::uint16_t>(b);
        m_up[a] = static_cast<std::uint8_t>(d);
        m_up[b] = static_cast<std::uint8_t>(c);
        a = d;
        if (a == 0) return;
    }
}

void TQRCompress::EncodeByte(std::uint8_t value) { Encode(std::span<const std::uint8_t>(&value, 1)); }

// Encoding walks from the leaf to the root. Shifting each step's bit in from
// the right leaves the root's bit lowest, which is the order of emission
// (least significant bit of the output first), so short codes go out as one
// value. Codes longer than 56 bits (rare, up to 256) go out bit by bit.
void TQRCompress::Encode(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t>& out = *m_out;
    std::uint64_t acc = m_acc;
    unsigned accBits = m_accBits;
    std::uint8_t path[256];
    for (const std::uint8_t value : bytes) {
        unsigned a = value + 256u;
        unsigned length = 0;
        std::uint64_t code = 0;
        unsigned c;
        do {
            c = m_up[a];
            const unsigned bit = m_child[c][1] == a ? 1u : 0u;
            path[length++] = static_cast<std::uint8_t>(bit);
            code = (code << 1) | bit;
            a = c;
        } while (c != 0);

        if (accBits + length > 64) {
            while (accBits >= 8) {
                out.push_back(static_cast<std::uint8_t>(acc));
                acc >>= 8;
                accBits -= 8;
            }
        }
        if (length <= 56) {
            acc |= code << accBits;
            accBits += length;
        } else {
            for (unsigned i = length; i-- > 0;) {
                acc |= static_cast<std::uint64_t>(path[i]) << accBits;
                if (++accBits == 64) {
                    for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::uint8_t>(acc >> (8 * k)));
                    acc = 0;
                    accBits = 0;
                }
            }
        }
        Splay(value);
    }
    // Keep fewer than 8 bits pending so the flush writes at most one byte.
    while (accBits >= 8) {
        out.push_back(static_cast<std::uint8_t>(acc));
        acc >>= 8;
        accBits -= 8;
    }
    m_acc = acc;
    m_accBits = accBits;
}

void TQRCompress::Flush() {
    if (m_accBits > 0) m_out->push_back(static_cast<std::uint8_t>(m_acc));
    m_acc = 0;
    m_accBits = 0;
}

std::uint8_t TQRCompress::DecodeByte() {
    std::uint8_t value;
    Decode(&value, 1);
    return value;
}

// Decoding follows the bits from the root to a leaf. Input is taken in
// 64-bit loads; past the end of the input the loads are zero and m_inPos
// keeps counting, which is how an overrun shows.
void TQRCompress::Decode(std::uint8_t* out, std::size_t count) {
    const std::uint8_t* const data = m_in.data();
    const std::size_t size = m_in.size();
    std::uint64_t buf = m_acc;
    unsigned avail = m_accBits;
    std::size_t inPos = m_inPos;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned a = 0;
        do {
            if (avail == 0) {
                if (inPos + 8 <= size) {
                    std::memcpy(&buf, data + inPos, 8); // little-endian host
                } else {
                    buf = 0;
                    for (std::size_t k = 0; k < 8 && inPos + k < size; ++k)
                        buf |= static_cast<std::uint64_t>(data[inPos + k]) << (8 * k);
                }
                inPos += 8;
                avail = 64;
            }
            a = m_child[a][buf & 1u];
            buf >>= 1;
            --avail;
        } while (a < 256);
        out[i] = static_cast<std::uint8_t>(a - 256);
        Splay(a - 256);
    }
    m_acc = buf;
    m_accBits = avail;
    m_inPos = inPos;
}

std::vector<std::uint8_t> TQRCompress::EncodePage(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size() + bytes.size() / 8 + 16);
    {
        TQRCompress coder(out);
        coder.Encode(bytes);
    }
    return out;
}

bool TQRCompress::DecodePage(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t count,
                             std::size_t* consumed) {
    TQRCompress coder(in);
    coder.Decode(out, count);
    const std::size_t used = coder.BytesConsumed();
    if (consumed) *consumed = used;
    return used <= in.size();
}

} // namespace vistel::store
