#pragma once
// TQRCompress: the adaptive splay-tree prefix code of report pages.
//
// Every byte is coded by its path in a binary tree with 256 leaves; after each
// byte the tree is semi-splayed so frequent bytes get short codes. Codes are
// packed from the least significant bit of each output byte upwards; a 1 bit
// means the right child. There is no table and no end marker: the decoder is
// told how many bytes to produce. Each page starts from a fresh tree.
//
// The coder works on memory: an encoder appends to a byte vector, a decoder
// reads from a span and yields zero bits past its end, remembering the
// overrun so the caller can reject a truncated page once, after decoding.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vistel::store {

class TQRCompress {
public:
    // An encoder appends to `out`; it must outlive the coder.
    explicit TQRCompress(std::vector<std::uint8_t>& out);
    // A decoder reads from `in`; the bytes must outlive the coder.
    explicit TQRCompress(std::span<const std::uint8_t> in);
    // An encoder flushes its partial last byte (unused high bits zero).
    ~TQRCompress();
    TQRCompress(const TQRCompress&) = delete;
    TQRCompress& operator=(const TQRCompress&) = delete;

    void EncodeByte(std::uint8_t value);
    std::uint8_t DecodeByte();

    // Bulk forms of the two operations above, with the same results.
    void Encode(std::span<const std::uint8_t> bytes);
    void Decode(std::uint8_t* out, std::size_t count);

    // Decoder: bytes of the input consumed so far (whole bytes started).
    std::size_t BytesConsumed() const noexcept { return m_inPos - m_accBits / 8; }
    // Decoder: true once a bit past the end of the input was needed.
    bool Overrun() const noexcept { return BytesConsumed() > m_in.size(); }

    // Whole-page helpers.
    static std::vector<std::uint8_t> EncodePage(std::span<const std::uint8_t> bytes);
    // Decodes `count` bytes; returns false when the code runs past `in`.
    static bool DecodePage(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t count,
                           std::size_t* consumed = nullptr);

private:
    void InitTree() noexcept;
    void Splay(unsigned value) noexcept;
    void Flush();

    // Tree: nodes 0..255 internal (0 is the root), node 256 + b is the leaf of byte b.
    std::uint16_t m_child[256][2]; // [node][0] left, [node][1] right
    std::uint8_t m_up[513];

    bool m_encoding;
    // Bits pending, least significant first: the encoder's unwritten bits, or
    // the decoder's loaded but unused bits.
    std::uint64_t m_acc = 0;
    unsigned m_accBits = 0;
    std::vector<std::uint8_t>* m_out = nullptr;
    // Decoder: input and the number of its bytes loaded into m_acc (past the
    // end of the input the loads are zeros and the count runs on).
    std::span<const std::uint8_t> m_in;
    std::size_t m_inPos = 0;
};

} // namespace vistel::store
