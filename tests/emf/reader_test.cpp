/*
 * Checks the metafile reading layers from the bottom up: ByteReader's little-endian reads with
 * sticky failure and bounded sub-readers, ParseHeader's field extraction and rejection statuses,
 * RecordReader's walk with its framing errors, and TakeCensus's per-type counts and names. Inputs
 * come from the EmfBytes builder, whose pages here start with a header record and end with an EOF
 * record, so the record lists and counts below include those two. The last two tests run the
 * census over every file of the good and bad corpora.
 */
#include "emf/byte_reader.h"
#include "emf/census.h"
#include "emf/emf_header.h"
#include "emf/record_reader.h"
#include "emf/record_types.h"
#include "emf_bytes.h"
#include "support/files.h"

#include <gtest/gtest.h>

namespace vistel::emf {
namespace {

using test::EmfBytes;
using namespace std::string_literals;

TEST(ByteReader, ReadsLittleEndianAndFailsStickyPastTheEnd) {
    // The first four bytes read as 0x04030201, the next four hold 0x3F800000, the IEEE single 1.0,
    // and the lone 0xFF is left for the failing reads.
    const std::vector<std::uint8_t> data{0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x80, 0x3F, 0xFF};
    ByteReader in{std::span<const std::uint8_t>(data)};
    EXPECT_EQ(in.u32le(), 0x04030201u);
    EXPECT_EQ(in.f32le(), 1.0f);
    EXPECT_EQ(in.remaining(), 1u);
    EXPECT_EQ(in.u16le(), 0u); // one byte left: fails, yields 0
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(in.u8(), 0u); // stays failed even though nothing is read
    EXPECT_TRUE(in.failed());
}

TEST(ByteReader, ChildCannotReadIntoTheParentsNextBytes) {
    const std::vector<std::uint8_t> data{1, 0, 2, 0, 3, 0};
    ByteReader in{std::span<const std::uint8_t>(data)};
    // take(2) gives the child only the bytes 1, 0 and moves the parent past them, so the child's
    // overrun fails only the child and the parent next reads 2.
    ByteReader child = in.take(2);
    EXPECT_EQ(child.u16le(), 1u);
    EXPECT_EQ(child.u16le(), 0u);
    EXPECT_TRUE(child.failed());
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(in.u16le(), 2u);
    ByteReader tooLong = in.take(10);
    EXPECT_TRUE(tooLong.failed());
    EXPECT_TRUE(in.failed());
    // at(offset, length) is checked against the whole buffer: 4 + 3 exceeds its 6 bytes, while 4 +
    // 2 ends exactly at it and reads 3.
    EXPECT_TRUE(ByteReader{std::span<const std::uint8_t>(data)}.at(4, 3).failed());
    EXPECT_EQ(ByteReader{std::span<const std::uint8_t>(data)}.at(4, 2).u16le(), 3u);
    // The check must still fail when SIZE_MAX plus 2 wraps around.
    EXPECT_TRUE(ByteReader{std::span<const std::uint8_t>(data)}.at(SIZE_MAX, 2).failed());
}

TEST(EmfHeader, ReadsFieldsDescriptionAndReportedSize) {
    const auto bytes = EmfBytes{}.frame(0, 0, 21000, 29700).description(u"Vistel\0Page 1\0"s).bytes();
    const auto result = ParseHeader(bytes);
    ASSERT_TRUE(result.ok()) << HeaderStatusText(result.status);
    const EmfHeader& h = result.header;
    EXPECT_EQ(h.frame, (RectL{0, 0, 21000, 29700}));
    EXPECT_EQ(h.bounds, (RectL{0, 0, 100, 100}));
    EXPECT_EQ(h.totalBytes, bytes.size());
    // The builder's header and EOF records.
    EXPECT_EQ(h.recordCount, 2u);
    EXPECT_EQ(h.devicePixels, (SizeL{1024, 768}));
    EXPECT_EQ(h.deviceMillimeters, (SizeL{320, 240}));
    EXPECT_EQ(h.deviceMicrometers, (SizeL{320000, 240000}));
    EXPECT_EQ(DescriptionUtf8(h), "Vistel");
    // A4 frame at 96 dpi: 21000 × 96 / 2540 = 793.7 → 794, 29700 × 96 / 2540 = 1122.5 → 1123.
    EXPECT_EQ(ReportedSize(h, 96), (SizeL{794, 1123}));
    // At 600 dpi: 21000 × 600 / 2540 = 4960.6 → 4961 and 29700 × 600 / 2540 = 7015.7 → 7016.
    EXPECT_EQ(ReportedSize(h, 600), (SizeL{4961, 7016}));
}

TEST(EmfHeader, RejectsWhatIsNoMetafile) {
    auto good = EmfBytes{}.bytes();
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
        HeaderStatus expected;
    };
    // Offset 0 is the record type and offset 4 the low byte of the record size: 40 is below the
    // fixed part, 110 not a multiple of four, and writing 0x10 at offset 5 adds 4096 so the size
    // outruns the data.
    const Case cases[] = {
        {"type", 0, 2, HeaderStatus::NotHeader},
        {"size below base", 4, 40, HeaderStatus::BadSize},
        {"size not aligned", 4, 110, HeaderStatus::BadSize},
        {"size past data", 5, 0x10, HeaderStatus::BadSize},
        {"signature", 40, 'X', HeaderStatus::BadSignature},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        bytes[c.offset] = c.value;
        EXPECT_EQ(ParseHeader(bytes).status, c.expected) << c.name;
    }
    EXPECT_EQ(ParseHeader(std::span<const std::uint8_t>(good).first(50)).status, HeaderStatus::TooShort);
    EXPECT_EQ(ParseHeader({}).status, HeaderStatus::TooShort);
}

TEST(EmfHeader, DescriptionOutsideTheRecordIsIgnored) {
    auto bytes = EmfBytes{}.description(u"abcd").bytes();
    bytes[64] = 0xF0; // nDescription = 0x...F0: far more than the record holds
    bytes[65] = 0xFF;
    const auto result = ParseHeader(bytes);
    ASSERT_TRUE(result.ok());
    // An overrunning description count invalidates only the description; the header itself still
    // parses.
    EXPECT_FALSE(result.header.descriptionValid);
    EXPECT_TRUE(result.header.description.empty());
}

TEST(RecordReader, WalksRecordsToEofWithBodiesLimitedToTheirRecord) {
    const auto bytes = EmfBytes{}.record(54, {10, 20}).record(27, {}).bytes();
    RecordReader reader(bytes);
    Record r;
    std::vector<std::uint32_t> types;
    while (reader.next(r)) {
        types.push_back(r.type);
        if (r.type == 54) {
            // The body reader is bounded to LineTo's 8 bytes, so a third read fails instead of
            // reaching the next record.
            ByteReader body = r.body();
            EXPECT_EQ(body.i32le(), 10);
            EXPECT_EQ(body.i32le(), 20);
            body.u32le();
            EXPECT_TRUE(body.failed());
        }
    }
    // Header (1) and EOF (14) are returned as records too, and reaching EOF leaves the status Ok.
    EXPECT_EQ(types, (std::vector<std::uint32_t>{1, 54, 27, 14}));
    EXPECT_EQ(reader.status(), RecordStatus::Ok);
}

TEST(RecordReader, FramingErrorsEndThePageWithTheirOffset) {
    const auto good = EmfBytes{}.record(54, {10, 20}).bytes();
    // The default header record is 108 bytes long, so LineTo starts here and its size field lies 4
    // bytes further on.
    const std::size_t lineTo = 108;
    struct Case {
        const char* name;
        std::uint32_t size;
        RecordStatus expected;
    };
    // Sizes 0 and 7 are shorter than the 8 bytes of type and size, 18 is not a multiple of four,
    // and 0x7FFFFFF0 is well formed but runs past the data.
    const Case cases[] = {
        {"size zero", 0, RecordStatus::BadFrame},
        {"size 7", 7, RecordStatus::BadFrame},
        {"size odd", 18, RecordStatus::BadFrame},
        {"past end", 0x7FFFFFF0, RecordStatus::Truncated},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        for (int i = 0; i < 4; ++i) bytes[lineTo + 4 + i] = static_cast<std::uint8_t>(c.size >> (8 * i));
        RecordReader reader(bytes);
        Record r;
        int n = 0;
        while (reader.next(r)) ++n;
        // Only the header is returned, and the offset points at the start of the bad record.
        EXPECT_EQ(n, 1) << c.name;
        EXPECT_EQ(reader.status(), c.expected) << c.name;
        EXPECT_EQ(reader.offset(), lineTo) << c.name;
    }
}

TEST(RecordReader, TruncationAtEveryRecordBoundaryStopsCleanly) {
    const auto bytes = EmfBytes{}.record(54, {1, 2}).record(27, {3, 4}).bytes();
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        RecordReader reader(std::span<const std::uint8_t>(bytes).first(cut));
        Record r;
        std::size_t n = 0;
        while (reader.next(r)) ++n;
        // No cut reaches EOF, so the status is never Ok; at most the header and the two drawing
        // records fit.
        EXPECT_NE(reader.status(), RecordStatus::Ok) << cut;
        EXPECT_LE(n, 3u);
    }
}

TEST(Census, CountsRecordsByTypeAndNamesThem) {
    const auto bytes = EmfBytes{}.record(54, {1, 2}).record(54, {3, 4}).record(999, {}).bytes();
    const Census census = TakeCensus(bytes);
    // Header, two LineTo, type 999 and EOF; each LineTo is 8 framing bytes plus two 4-byte
    // coordinates, so 32 bytes.
    EXPECT_EQ(census.records, 5u);
    EXPECT_EQ(census.byType.at(54).records, 2u);
    EXPECT_EQ(census.byType.at(54).bytes, 32u);
    const std::string text = census.text();
    // The text's first line must name LineTo, the only type seen twice.
    EXPECT_EQ(text.substr(0, text.find('\n')).find("EMR_LINETO (54)") != std::string::npos, true) << text;
    EXPECT_NE(text.find("unknown (999)"), std::string::npos);
    EXPECT_EQ(RecordName(122), "EMR_CREATECOLORSPACEW");
    EXPECT_EQ(RecordName(84), "EMR_EXTTEXTOUTW");
    EXPECT_EQ(RecordName(69), "");
}

TEST(EmfCorpus, EveryGoodFileReadsToItsEof) {
    const auto files = vistel::test::CorpusFiles("emf");
    ASSERT_GT(files.size(), 100u);
    Census all;
    for (const auto& path : files) {
        const auto bytes = vistel::test::ReadBytes(path);
        const auto header = ParseHeader(bytes);
        ASSERT_TRUE(header.ok()) << path;
        const Census census = TakeCensus(bytes);
        EXPECT_EQ(census.status, RecordStatus::Ok) << path << ": " << RecordStatusText(census.status);
        // A good file's records must end exactly at the size its header states.
        EXPECT_EQ(census.endOffset, header.header.totalBytes) << path;
        all.add(census);
    }
    EXPECT_EQ(all.byType.at(1).records, files.size());
    EXPECT_EQ(all.byType.at(14).records, files.size());
}

TEST(EmfCorpus, EveryBadFileIsHandled) {
    const auto files = vistel::test::CorpusFiles("emf-bad");
    ASSERT_FALSE(files.empty());
    int broken = 0;
    for (const auto& path : files) {
        const auto bytes = vistel::test::ReadBytes(path);
        const Census census = TakeCensus(bytes);
        // The census never reports an end beyond the bytes it was given, and at least one file
        // must really fail.
        EXPECT_LE(census.endOffset, bytes.size()) << path;
        if (census.status != RecordStatus::Ok) ++broken;
    }
    EXPECT_GT(broken, 0);
}

} // namespace
} // namespace vistel::emf
