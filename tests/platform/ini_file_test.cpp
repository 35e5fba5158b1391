/*
 * Tests ParseProfileInteger and IniFile. Number parsing is checked against a table, then files are
 * read, changed and compared byte for byte after each write. The cases fix how section and key
 * names match regardless of case, where new keys and sections are placed, and which foreign lines
 * survive. They also cover where bare file names resolve, and that a failed write throws
 * IniFileError while the earlier value still reads back.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "support/files.h"

namespace vistel::platform {
namespace {

std::string ReadText(const std::string& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Hex text is read as 32 bits and reinterpreted as signed, so 0xFFFFFFFF gives -1 while
// 0x100000000 fails. Decimal text must fit the signed range, so 2147483648 fails but -2147483648
// gives INT32_MIN. Surrounding spaces and a leading plus are allowed, but trailing letters or a
// bare 0x reject the text.
TEST(ProfileInteger, ParsesLikeTheProfileReader) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"100", 100},       {" -7 ", -7},        {"+3", 3},          {"0x64", 100},     {"0X1f", 31},
        {"0x", std::nullopt}, {"0xg1", std::nullopt}, {"12a", std::nullopt}, {"", std::nullopt},
        {"2147483647", 2147483647}, {"2147483648", std::nullopt}, {"-2147483648", INT32_MIN},
        {"0xFFFFFFFF", -1}, {"0x100000000", std::nullopt}, {"99999999999999", std::nullopt},
        {"99999999999", std::nullopt}, {" 42 ", 42},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseProfileInteger(c.text), c.value) << c.text;
}

TEST(IniFile, WritesReadsAndKeepsForeignLines) {
    test::TempDir dir;
    const std::string path = (dir / "sub/_Brindle.ini").string();
    {
        std::filesystem::create_directories(dir / "sub");
        // The seed mixes a comment, a CRLF line end, a spaced key = value, a blank line and a
        // non-numeric value.
        std::ofstream(path) << "; kept comment\r\n[Other]\nx = 1\n\n[QRPreview]\nPosiFlags=0x64\nJunk=abc\n";
    }
    IniFile ini(path);
    // Lower-case names find the mixed-case section and key, and 0x64 reads as 100.
    EXPECT_EQ(ini.ReadInteger("qrpreview", "posiflags", 0), 100);
    EXPECT_EQ(ini.ReadInteger("QRPreview", "Junk", 7), 7) << "text that is not a number gives the default";
    EXPECT_EQ(ini.ReadInteger("QRPreview", "Missing", 1), 1);
    ini.WriteInteger("QRPreview", "PosiShowCmd", 2);
    ini.WriteInteger("Other", "X", -5);
    // A newline in a written string comes back as a space, keeping the value on one line.
    ini.WriteString("New", "Name", "two\nlines");
    EXPECT_EQ(ini.ReadInteger("QRPreview", "PosiShowCmd", 0), 2);
    EXPECT_EQ(ini.ReadString("other", "x", ""), "-5");
    // In the expected text the CRLF has become LF, and "x = 1" is replaced in place, spelled X as
    // in the write call. New keys go at the end of their section, and a new section follows a
    // blank line.
    EXPECT_EQ(ReadText(path),
              "; kept comment\n[Other]\nX=-5\n\n[QRPreview]\nPosiFlags=0x64\nJunk=abc\nPosiShowCmd=2\n\n[New]\nName=two lines\n");
    // Sections are listed in file order.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Other", "QRPreview", "New"}));
    ini.EraseSection("QRPreview");
    EXPECT_FALSE(ini.SectionExists("QRPreview"));
    ini.DeleteKey("Other", "x");
    EXPECT_FALSE(ini.ValueExists("Other", "X"));
}

TEST(IniFile, ReadsCaseInsensitivelyAndRewritesInPlace) {
    test::TempDir dir;
    const std::string path = (dir / "p.ini").string();
    std::ofstream(path) << "[a]\nX=1\n[B]\ny=2\n";
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("A", "x", 9), 1);
    EXPECT_EQ(ini.ReadInteger("b", "Y", 9), 2);
    EXPECT_EQ(ini.ReadInteger("b", "z", 9), 9);
    ini.WriteInteger("A", "x", -5);
    ini.WriteInteger("A", "new", 7);
    ini.WriteInteger("C", "z", 3);
    // Existing section headers keep their case, while the rewritten key takes the spelling from
    // the call, x.
    EXPECT_EQ(ReadText(path), "[a]\nx=-5\nnew=7\n[B]\ny=2\n\n[C]\nz=3\n");
}

TEST(IniFile, MissingFileReadsDefaultsAndBareNamesGoToTheConfigFolder) {
    test::TempDir dir;
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // A name without a folder is placed in XDG_CONFIG_HOME.
    IniFile ini("_Brindle.ini");
    EXPECT_EQ(ini.FileName(), (dir / "_Brindle.ini").string());
    EXPECT_EQ(ini.ReadInteger("QRPreview", "PosiShowCmd", 1), 1);
    // Reading a missing file must not create it.
    EXPECT_FALSE(std::filesystem::exists(ini.FileName()));
    ini.WriteInteger("QRPreview", "PosiShowCmd", 1);
    EXPECT_EQ(ReadText(ini.FileName()), "[QRPreview]\nPosiShowCmd=1\n");
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(IniFile, UnwritableFolderRaisesAndKeepsTheOldFile) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "ro");
    const std::string path = (dir / "ro/a.ini").string();
    std::ofstream(path) << "[S]\nA=1\n";
    ::chmod((dir / "ro").c_str(), 0555);
    IniFile ini(path);
    if (::access((dir / "ro").c_str(), W_OK) == 0) {
        // Root ignores folder permissions; a path under a file fails for anyone.
        IniFile blocked(path + "/x.ini");
        EXPECT_THROW(blocked.WriteInteger("S", "A", 2), IniFileError);
    } else {
        EXPECT_THROW(ini.WriteInteger("S", "A", 2), IniFileError);
    }
    // After the throw, the earlier value still reads as 1.
    EXPECT_EQ(ini.ReadInteger("S", "A", 0), 1);
    ::chmod((dir / "ro").c_str(), 0755);
}

} // namespace
} // namespace vistel::platform
