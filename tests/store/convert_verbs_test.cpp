// Runs the built vistel-convert on report files: info, pack and unpack.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "support/files.h"

namespace test = vistel::test;

namespace {

struct Result {
    int status = -1;
    std::string out; // stdout and stderr
};

// Wraps the string in single quotes for the shell and turns each embedded quote into '\'' (close,
// escaped quote, reopen); for example, it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the tool through popen with stderr merged into stdout. status stays -1 if popen fails or
// the tool does not exit normally; otherwise it is the exit code.
Result RunTool(const std::vector<std::string>& args) {
    std::string cmd = Quote(std::string(VISTEL_BINARY_DIR) + "/tools/vistel-convert/vistel-convert");
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " 2>&1";
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string Emf(const char* name) { return (test::CorpusDir() / "emf" / name).string(); }

} // namespace

TEST(ConvertVerbs, PackMatchesTheIndependentWriterAndUnpackRestoresThePages) {
    test::TempDir dir;
    const auto out = (dir / "three.brp").string();
    const auto packed = RunTool({"pack", out, Emf("test-001.emf"), Emf("test-002.emf"), Emf("test-003.emf")});
    ASSERT_EQ(packed.status, 0) << packed.out;
    auto ours = test::ReadBytes(out);
    auto theirs = test::ReadBytes(test::FixtureDir() / "three-pages.brp");
    ASSERT_EQ(ours.size(), theirs.size());
    // Bytes 12 to 19 hold the creation date, which differs between runs, so both copies are zeroed
    // there before the comparison.
    std::fill(ours.begin() + 12, ours.begin() + 20, 0);
    std::fill(theirs.begin() + 12, theirs.begin() + 20, 0);
    EXPECT_EQ(ours, theirs);

    // Unpack writes one page-N.emf per page into the given folder. The first and last pages must
    // equal the source EMF files byte for byte.
    const auto unpacked = RunTool({"unpack", (test::FixtureDir() / "three-pages.brp").string(), (dir / "pages").string()});
    ASSERT_EQ(unpacked.status, 0) << unpacked.out;
    EXPECT_EQ(test::ReadBytes(dir / "pages/page-1.emf"), test::ReadBytes(Emf("test-001.emf")));
    EXPECT_EQ(test::ReadBytes(dir / "pages/page-3.emf"), test::ReadBytes(Emf("test-003.emf")));
}

TEST(ConvertVerbs, InfoDescribesHeaderAndPages) {
    // This fixture's header byte 21 is 0, yet the tool must still report its pages as coded.
    const auto r = RunTool({"info", (test::FixtureDir() / "coded-but-flag-zero.brp").string()});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("pages: 3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("date: 2026-"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("coded: yes (header byte 21 = 0)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("page 1: record at 124, 19606 bytes; EMF 46916 bytes, coded 19590 bytes\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("page 3: record at 41483,"), std::string::npos) << r.out;
}

TEST(ConvertVerbs, BadInputGivesAMessageAndNonZeroStatus) {
    test::TempDir dir;
    test::WriteBytes(dir / "junk.emf", std::vector<std::uint8_t>(200, 0x41));
    test::WriteBytes(dir / "short.brp", std::vector<std::uint8_t>(10, 0));
    // Wrong argument counts give status 2 and a usage text. Unreadable, missing or malformed files
    // give status 1 and a message that names the file or the problem.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* text;
    } cases[] = {
        {{"info"}, 2, "usage"},
        {{"pack", (dir / "x.brp").string()}, 2, "usage"},
        {{"unpack", "only-one"}, 2, "usage"},
        {{"info", (dir / "missing.brp").string()}, 1, "missing.brp"},
        {{"info", (dir / "short.brp").string()}, 1, "short.brp"},
        {{"pack", (dir / "x.brp").string(), (dir / "junk.emf").string()}, 1, "not an EMF file"},
        {{"pack", (dir / "x.brp").string(), (dir / "nothere.emf").string()}, 1, "nothere.emf"},
    };
    for (const auto& c : cases) {
        const auto r = RunTool(c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
    }
    // Both pack cases fail, and neither may leave x.brp behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.brp")); // nothing half-made
}
