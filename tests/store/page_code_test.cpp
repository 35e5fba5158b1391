/*
 * Tests the page coder, which has two paths each way. EncodePage codes a whole page, while a
 * TQRCompress built over an output vector codes one byte per call. DecodePage decodes a whole
 * page, while a TQRCompress built over coded bytes decodes one byte per call. The tests check
 * worked sizes, that decoding reads exactly the coded bytes, that the bulk and byte-wise paths
 * agree, and that short code is reported.
 */
#include "store/page_code.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/files.h"

using vistel::store::TQRCompress;

namespace {

std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& in) { return TQRCompress::EncodePage(in); }

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Encodes one byte at a time through EncodeByte, as a stream coder would.
std::vector<std::uint8_t> EncodeByteWise(const std::vector<std::uint8_t>& in) {
    std::vector<std::uint8_t> out;
    {
        // The coder lives in its own scope so it is destroyed before out is returned. The result
        // can only equal EncodePage's output, including the last partial byte, once the coder has
        // ended.
        TQRCompress coder(out);
        for (auto b : in) coder.EncodeByte(b);
    }
    return out;
}

} // namespace

TEST(PageCode, WorkedValues) {
    EXPECT_EQ(Encode(Bytes("abc")), (std::vector<std::uint8_t>{0x46, 0x3D, 0x01}));
    EXPECT_EQ(Encode(Bytes("a")), (std::vector<std::uint8_t>{0x46}));
    EXPECT_TRUE(Encode({}).empty()); // no flush byte for an empty page
    EXPECT_EQ(Encode({255}).size(), 2u); // 9 bits
    // Byte 0 costs 8, 4 and 2 bits for its first three occurrences, then 1:
    // 1011 bits, 127 bytes.
    EXPECT_EQ(Encode(std::vector<std::uint8_t>(1000, 0)).size(), 127u);
    // 8 bits exactly: no flush byte.
    EXPECT_EQ(Encode({0}).size(), 1u);
}

TEST(PageCode, DecodeConsumesExactlyTheCodedBytes) {
    for (const auto& input : {Bytes("abc"), std::vector<std::uint8_t>(1000, 0), std::vector<std::uint8_t>{255},
                              Bytes("the quick brown fox jumps over the lazy dog")}) {
        const auto code = Encode(input);
        auto padded = code;
        // Three extra bytes follow the code, so used must equal the code length rather than the
        // buffer length; this shows decoding stops at the end of the page.
        padded.insert(padded.end(), {0xAA, 0xBB, 0xCC});
        std::vector<std::uint8_t> out(input.size());
        std::size_t used = 0;
        ASSERT_TRUE(TQRCompress::DecodePage(padded, out.data(), out.size(), &used));
        EXPECT_EQ(out, input);
        EXPECT_EQ(used, code.size());
    }
}

TEST(PageCode, RoundTripsRandomAndSkewedDataByteWiseAndInBulk) {
    std::mt19937 rng(7);
    for (std::size_t size : {1u, 2u, 7u, 8u, 9u, 63u, 64u, 65u, 1000u, 70000u}) {
        for (int skew : {0, 1, 2}) {
            std::vector<std::uint8_t> in(size);
            for (auto& b : in) {
                const auto r = rng();
                // skew 0 gives uniform bytes, skew 1 gives only 0, 85 and 170, and skew 2 gives
                // only 254 and 255. The coder therefore sees both spread and concentrated data.
                b = skew == 0 ? static_cast<std::uint8_t>(r) : skew == 1 ? static_cast<std::uint8_t>(r % 3 * 85)
                                                                         : static_cast<std::uint8_t>(255 - r % 2);
            }
            const auto code = Encode(in);
            ASSERT_EQ(EncodeByteWise(in), code) << size;
            std::vector<std::uint8_t> out(size);
            ASSERT_TRUE(TQRCompress::DecodePage(code, out.data(), size));
            ASSERT_EQ(out, in) << size << " " << skew;
            // Byte-wise decoding gives the same.
            TQRCompress decoder(code);
            for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(decoder.DecodeByte(), in[i]) << i;
            EXPECT_FALSE(decoder.Overrun());
        }
    }
}

TEST(PageCode, LongCodesRoundTrip) {
    // Alternating rare bytes after a long run drive code lengths well past 56 bits.
    std::vector<std::uint8_t> in(5000, 0);
    for (int i = 0; i < 256; ++i) in.push_back(static_cast<std::uint8_t>(i));
    for (int i = 255; i >= 0; --i) in.push_back(static_cast<std::uint8_t>(i));
    const auto code = Encode(in);
    std::vector<std::uint8_t> out(in.size());
    ASSERT_TRUE(TQRCompress::DecodePage(code, out.data(), out.size()));
    EXPECT_EQ(out, in);
    EXPECT_EQ(EncodeByteWise(in), code);
}

TEST(PageCode, TruncatedCodeIsReportedAsOverrun) {
    const auto in = Bytes("a page of report text, long enough to need several bytes of code");
    auto code = Encode(in);
    // Dropping the last coded byte must make DecodePage fail, and asking for one byte from empty
    // code fails too.
    code.pop_back();
    std::vector<std::uint8_t> out(in.size());
    EXPECT_FALSE(TQRCompress::DecodePage(code, out.data(), out.size()));
    EXPECT_FALSE(TQRCompress::DecodePage({}, out.data(), 1));
}

TEST(PageCode, CorpusPagesRoundTrip) {
    const auto files = vistel::test::CorpusFiles("emf");
    ASSERT_FALSE(files.empty());
    // Uses every fifth corpus file, starting with the first, and each must come out smaller once
    // coded.
    for (std::size_t i = 0; i < files.size(); i += 5) {
        const auto in = vistel::test::ReadBytes(files[i]);
        const auto code = Encode(in);
        EXPECT_LT(code.size(), in.size()) << files[i];
        std::vector<std::uint8_t> out(in.size());
        ASSERT_TRUE(TQRCompress::DecodePage(code, out.data(), out.size()));
        EXPECT_EQ(out, in) << files[i];
    }
}
