/*
 * Implements the tests' file helpers: whole-file byte reads and writes that throw on failure, and
 * folders made with mkdtemp under TMPDIR or /tmp. It also gives the corpus and fixture locations
 * compiled in as VISTEL_CORPUS_DIR and VISTEL_FIXTURE_DIR. FixtureDir copies the fixtures once per
 * process into a private folder, which an atexit handler removes, and TempDir owns a folder for
 * its own lifetime.
 */
#include "support/files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vistel::test {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked only after the write, so a failure to open and a failure to
    // write report the same error.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path CorpusDir() { return VISTEL_CORPUS_DIR; }
namespace {

std::filesystem::path MakeTempFolder(const char* stem) {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X characters in place,
    // so the pattern needs a writable, null-terminated buffer.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    return buffer.data();
}

std::filesystem::path g_fixtureCopy;

void RemoveFixtureCopy() {
    std::error_code ec;
    std::filesystem::remove_all(g_fixtureCopy, ec);
}

} // namespace

// Report files are opened with an exclusive lock, as the viewer holds them, so
// test programs running in parallel would refuse each other's fixtures. Each
// process therefore reads its own copy, made on first use.
std::filesystem::path FixtureDir() {
    // The static local runs the lambda once, on the first call; every later call returns the same
    // path.
    static const std::filesystem::path copy = [] {
        g_fixtureCopy = MakeTempFolder("vistel-fixtures");
        std::filesystem::copy(VISTEL_FIXTURE_DIR, g_fixtureCopy, std::filesystem::copy_options::recursive);
        for (const auto& entry : std::filesystem::directory_iterator(g_fixtureCopy)) {
            // Adds owner read and write to each top-level entry of the copy, so the tests can open
            // the copied fixtures even when the sources are read-only.
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        }
        // The path is kept in g_fixtureCopy because this handler takes no arguments and must still
        // know which folder to remove.
        std::atexit(RemoveFixtureCopy);
        return g_fixtureCopy;
    }();
    return copy;
}

std::vector<std::filesystem::path> CorpusFiles(const std::string& subfolder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusDir() / subfolder, ec)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TempDir::TempDir() : m_path(MakeTempFolder("vistel-test")) {}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

} // namespace vistel::test
