// The page code on arbitrary input. Input: a 4-byte little-endian byte count,
// then code bytes. Decoding must stay inside its input and report overruns;
// encoding any bytes and decoding the result must give them back exactly, and
// byte-wise coding must agree with bulk coding.
#include "store/page_code.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using vistel::store::TQRCompress;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t count;
    std::memcpy(&count, data, 4);
    const std::span<const std::uint8_t> code(data + 4, size - 4);
    // As the page list does: a page may need at most 8 bytes per code byte.
    count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 8 * code.size() + 1));

    std::vector<std::uint8_t> decoded(count);
    std::size_t used = 0;
    const bool inside = TQRCompress::DecodePage(code, decoded.data(), decoded.size(), &used);
    if (inside != (used <= code.size())) __builtin_trap();

    // Whatever was decoded must survive a round trip.
    const auto again = TQRCompress::EncodePage(decoded);
    std::vector<std::uint8_t> back(decoded.size());
    std::size_t againUsed = 0;
    if (!TQRCompress::DecodePage(again, back.data(), back.size(), &againUsed)) __builtin_trap();
    if (back != decoded || againUsed != again.size()) __builtin_trap();
    // A decode that stayed inside reproduces the input's code bytes when re-encoded.
    if (inside && !std::equal(again.begin(), again.end(), code.begin())) {
        // Only the final byte's unused high bits may differ from the input.
        if (again.size() != used || !std::equal(again.begin(), again.end() - 1, code.begin())) __builtin_trap();
    }

    // Byte-wise and bulk encoding of the raw input agree.
    const auto bulk = TQRCompress::EncodePage(code);
    std::vector<std::uint8_t> bytewise;
    {
        TQRCompress coder(bytewise);
        for (std::uint8_t b : code) coder.EncodeByte(b);
    }
    if (bulk != bytewise) __builtin_trap();
    return 0;
}
