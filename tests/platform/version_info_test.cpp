/*
 * Builds a version-resource block from a sample, parses it back and queries it by backslash paths:
 * the fixed-info root, the translation list and string values per language key. It also checks
 * that a block embedded in a larger file is found past a decoy root key. Every truncated prefix
 * must fail to parse, and a damaged length must never let a query answer with more bytes than the
 * block holds.
 */
#include "platform/version_info.h"

#include <gtest/gtest.h>

#include "support/files.h"

namespace vistel::platform {
namespace {

VersionInfo Sample() {
    VersionInfo info;
    info.fixed.fileVersionMS = 0x00010001;
    info.fixed.fileVersionLS = 0x0000000D;
    info.fixed.fileFlags = kFlagDebug | kFlagPrivateBuild;
    // Two translations are listed but only the first has a string table, so queries under the
    // second must fail.
    info.translations = {{0x0407, 0x04E4}, {0x0409, 0x04B0}};
    info.tables = {{"040704E4", {{"FileVersion", "1.1.0.13"}, {"ProductName", "Brindle® Vistel"}, {"Empty", ""}}}};
    return info;
}

TEST(VersionInfo, StandardPathsAnswerWhatWasWritten) {
    const auto bytes = BuildVersionBlock(Sample());
    ASSERT_EQ(bytes.size() % 4, 0u);
    const auto block = VersionBlock::Parse(bytes);
    ASSERT_TRUE(block);
    const auto fixed = block->Query("\\");
    ASSERT_TRUE(fixed);
    ASSERT_EQ(fixed->length, kFixedFileInfoSize);
    // The first double word, read little-endian, is the fixed-info signature constant.
    EXPECT_EQ(fixed->bytes[0] | fixed->bytes[1] << 8 | fixed->bytes[2] << 16 | fixed->bytes[3] << 24, int(0xFEEF04BD));
    EXPECT_EQ(fixed->bytes[28], kFlagDebug | kFlagPrivateBuild) << "dwFileFlags is the eighth double word";

    const auto translation = block->Query("\\VarFileInfo\\Translation");
    ASSERT_TRUE(translation);
    // Two translation pairs of two 16-bit words each make 8 bytes.
    EXPECT_EQ(translation->length, 8u);
    // The first pair, 0x0407 and 0x04E4, stored little-endian.
    EXPECT_EQ(std::vector<std::uint8_t>(translation->bytes.begin(), translation->bytes.begin() + 4),
              (std::vector<std::uint8_t>{0x07, 0x04, 0xE4, 0x04}));

    // Both the language key and the value name are matched without regard to case.
    const auto version = block->Query("\\StringFileInfo\\040704e4\\fileversion");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->length, 9u) << "characters with the terminating zero";
    EXPECT_EQ(version->Utf8(), "1.1.0.13");
    EXPECT_EQ(block->Query("\\StringFileInfo\\040704E4\\ProductName")->Utf8(), "Brindle® Vistel");
    // An empty string still has its terminating zero, so its length is 1.
    EXPECT_EQ(block->Query("\\StringFileInfo\\040704E4\\Empty")->length, 1u);
    EXPECT_FALSE(block->Query("\\StringFileInfo\\040904B0\\FileVersion"));
    EXPECT_FALSE(block->Query("\\StringFileInfo\\040704E4\\Nope"));
}

TEST(VersionInfo, FoundInsideAFileAndAbsentFromOthers) {
    test::TempDir dir;
    auto image = std::vector<std::uint8_t>(1000, 0x55);
    // A decoy: the root key without a valid frame before it.
    const char16_t decoy[] = u"VS_VERSION_INFO";
    // The key's characters go into the low bytes only, at an offset well before the real block.
    for (std::size_t i = 0; i < 15; ++i) image[102 + 2 * i] = static_cast<std::uint8_t>(decoy[i]);
    const auto block = BuildVersionBlock(Sample());
    // The real block is inserted at offset 400, a multiple of four.
    image.insert(image.begin() + 400, block.begin(), block.end());
    test::WriteBytes(dir / "prog", image);
    const auto found = ReadVersionBlock((dir / "prog").string());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Query("\\StringFileInfo\\040704E4\\FileVersion")->Utf8(), "1.1.0.13");

    test::WriteBytes(dir / "plain", std::vector<std::uint8_t>(100, 0));
    EXPECT_FALSE(ReadVersionBlock((dir / "plain").string()));
    EXPECT_FALSE(ReadVersionBlock((dir / "missing").string()));
    EXPECT_FALSE(ReadVersionBlock(dir.path().string())) << "a folder is no program file";
}

TEST(VersionInfo, TruncatedOrCorruptBlocksNeverReadPastTheirEnd) {
    const auto bytes = BuildVersionBlock(Sample());
    // Every prefix shorter than the whole block, including the empty one, must be rejected.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        if (const auto block = VersionBlock::Parse(part)) ADD_FAILURE() << "a cut block parsed at " << cut;
    }
    // Lengths that claim more than their node holds are clamped to it.
    const auto damaged = bytes;
    for (std::size_t i = 0; i + 4 <= damaged.size(); i += 4) {
        auto copy = damaged;
        // Puts 0x7FFF, little-endian, into the second 16-bit word of each four-byte word; where a
        // node header starts there, that word is its value length.
        copy[i + 2] = 0xFF;
        copy[i + 3] = 0x7F;
        if (const auto b = VersionBlock::Parse(copy)) {
            for (const char* path : {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040704E4\\FileVersion"}) {
                if (const auto v = b->Query(path)) {
                    // Parsing may accept the damage, but any answer must fit inside the block.
                    EXPECT_LE(v->length, b->size());
                }
            }
        }
    }
}

} // namespace
} // namespace vistel::platform
