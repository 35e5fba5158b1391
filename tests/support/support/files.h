#pragma once
// Small file helpers shared by the tests: whole-file reads and writes, a
// private temporary folder, and the paths of the shared test data.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vistel::test {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// The third-party EMF corpus (good files under emf/, damaged under emf-bad/)
// and the report files of an independent writer.
std::filesystem::path CorpusDir();
std::filesystem::path FixtureDir();
std::vector<std::filesystem::path> CorpusFiles(const std::string& subfolder); // sorted

// A fresh folder under the temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace vistel::test
