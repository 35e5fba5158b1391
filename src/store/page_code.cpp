#include "store/page_code.h"

#include <bit>
#include <cstring>

namespace vistel::store {

static_assert(std::endian::native == std::endian::little, "the decoder loads input words little-endian");

namespace {
// A code is at most 256 bits (the tree can degenerate into a chain); paths
// hold the root and one node per bit.
constexpr unsigned kMaxPath = 258;
} // namespace

TQRCompress::TQRCompress(std::vector<std::uint8_t>* out) : m_encoding(true), m_out(out) { InitTree(); }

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

// The semi-splay run after every coded byte, by encoder and decoder alike.
// nodes[0] is the root, nodes[depth] the leaf just coded, dirs[i] the side
// (1 = right) on which nodes[i] hangs under nodes[i-1]. Going up two levels at
// a time, the node a at i takes the place of the sibling of its parent c, and
// that sibling b takes a's place under c. Nodes above a rotation keep their
// places, so the recorded path stays valid all the way up; the walk stops
// when a's parent is the root or a is the root. The decoder never looks at
// parents, so it leaves them alone.
template <bool kKeepParents>
inline void TQRCompress::SplayPath(const std::uint16_t* nodes, const std::uint8_t* dirs, unsigned depth) noexcept {
    for (unsigned i = depth; i >= 2; i -= 2) {
        const unsigned a = nodes[i];
        const unsigned c = nodes[i - 1];
        const unsigned d = nodes[i - 2];
        const unsigned sibling = dirs[i - 1] ^ 1u;
        const unsigned b = m_child[d][sibling];
        m_child[d][sibling] = static_cast<std::uint16_t>(a);
        m_child[c][dirs[i]] = static_cast<std::uint16_t>(b);
        if constexpr (kKeepParents) {
            m_up[a] = static_cast<std::uint8_t>(d);
            m_up[b] = static_cast<std::uint8_t>(c);
        }
    }
}

void TQRCompress::EncodeByte(std::uint8_t value) { Encode(std::span<const std::uint8_t>(&value, 1)); }

// Encoding walks from the leaf up to the root. Shifting each step's bit in
// from the right leaves the root's bit lowest, which is the order of emission
// (least significant bit of the output first), so codes up to 56 bits go out
// as one value; longer ones (rare, up to 256 bits) go out bit by bit.
void TQRCompress::Encode(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t>& out = *m_out;
    std::uint64_t acc = m_acc;
    unsigned accBits = m_accBits;
    std::uint16_t up[kMaxPath];   // leaf first
    std::uint8_t upDirs[kMaxPath];
    std::uint16_t nodes[kMaxPath]; // root first, for SplayPath
    std::uint8_t dirs[kMaxPath];
    for (const std::uint8_t value : bytes) {
        unsigned a = value + 256u;
        unsigned length = 0;
        std::uint64_t code = 0;
        unsigned c;
        do {
            c = m_up[a];
            const unsigned bit = m_child[c][1] == a ? 1u : 0u;
            up[length] = static_cast<std::uint16_t>(a);
            upDirs[length] = static_cast<std::uint8_t>(bit);
            ++length;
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
                acc |= static_cast<std::uint64_t>(upDirs[i]) << accBits;
                if (++accBits == 64) {
                    for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::uint8_t>(acc >> (8 * k)));
                    acc = 0;
                    accBits = 0;
                }
            }
        }
        nodes[0] = 0;
        for (unsigned i = 1; i <= length; ++i) {
            nodes[i] = up[length - i];
            dirs[i] = upDirs[length - i];
        }
        SplayPath<true>(nodes, dirs, length);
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

// Tops the bit buffer up to at least 57 bits from the input. Bytes past the
// end of the input read as zero and still count, which is how an overrun
// shows in BytesConsumed(). A partly loaded byte is loaded again next time
// into the same bit positions, so the OR is harmless.
static inline void RefillBits(std::span<const std::uint8_t> in, std::size_t& inPos, std::uint64_t& buf,
                              unsigned& avail) noexcept {
    std::uint64_t word = 0;
    if (inPos + 8 <= in.size()) {
        std::memcpy(&word, in.data() + inPos, 8);
    } else {
        for (std::size_t k = 0; k < 8 && inPos + k < in.size(); ++k)
            word |= static_cast<std::uint64_t>(in[inPos + k]) << (8 * k);
    }
    buf |= word << avail;
    const unsigned whole = (63 - avail) >> 3;
    inPos += whole;
    avail += 8 * whole;
}

void TQRCompress::Refill() noexcept { RefillBits(m_in, m_inPos, m_acc, m_accBits); }

// Decoding follows the bits from the root to a leaf, recording the path for
// the splay. The buffer is topped up once per byte; only a code longer than
// what is left in it (rare) refills inside the walk. The bit state lives in
// locals: stores through `out` could alias members and force reloads.
void TQRCompress::Decode(std::uint8_t* out, std::size_t count) {
    std::uint16_t nodes[kMaxPath];
    std::uint8_t dirs[kMaxPath];
    nodes[0] = 0;
    const std::span<const std::uint8_t> in = m_in;
    std::size_t inPos = m_inPos;
    std::uint64_t buf = m_acc;
    unsigned avail = m_accBits;
    unsigned spareLeaf = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (avail < 57) RefillBits(in, inPos, buf, avail);
        unsigned a = 0;
        unsigned depth = 0;
        do {
            const unsigned dir = static_cast<unsigned>(buf & 1u);
            buf >>= 1;
            a = m_child[a][dir];
            ++depth;
            nodes[depth] = static_cast<std::uint16_t>(a);
            dirs[depth] = static_cast<std::uint8_t>(dir);
            if (--avail == 0 && a < 256) RefillBits(in, inPos, buf, avail);
        } while (a < 256);
        spareLeaf |= a >> 9; // only node 512 has bit 9 set
        out[i] = static_cast<std::uint8_t>(a - 256);
        SplayPath<false>(nodes, dirs, depth);
    }
    m_invalidCode = m_invalidCode || spareLeaf != 0;
    m_inPos = inPos;
    m_acc = buf;
    m_accBits = avail;
}

std::vector<std::uint8_t> TQRCompress::EncodePage(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size() + bytes.size() / 8 + 16);
    {
        TQRCompress coder(&out);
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
    return used <= in.size() && !coder.InvalidCode();
}

} // namespace vistel::store
