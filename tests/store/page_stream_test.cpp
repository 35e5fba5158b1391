/*
 * Tests TQRStream in two modes: a buffered mode that keeps written bytes in memory until a write
 * takes the size past its threshold and then spills them to a file under TMPDIR, and a file view
 * over an existing file. TmpDirScope points TMPDIR at a private TempDir so spill files can be seen
 * and counted, and Content drains a stream through CopyTo. The tests check where the data lives
 * and that the content survives a spill. They also check that a failed spill loses nothing, the
 * size of copy blocks, and that spill files and file locks last only as long as the stream.
 */
#include "store/page_stream.h"

#include "store/store_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

#include "support/files.h"

using vistel::store::SeekOrigin;
using vistel::store::StoreError;
using vistel::store::TQRStream;
namespace test = vistel::test;

namespace {

// Points TMPDIR at a private folder for the life of the object.
class TmpDirScope {
public:
    // The old value is read before setenv so the destructor can restore it; an unset TMPDIR and an
    // empty one are both recorded as empty, and both end up unset afterwards.
    TmpDirScope() : m_old(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "") { ::setenv("TMPDIR", m_dir.path().c_str(), 1); }
    ~TmpDirScope() {
        if (m_old.empty()) ::unsetenv("TMPDIR");
        else ::setenv("TMPDIR", m_old.c_str(), 1);
    }
    std::vector<std::filesystem::path> Files() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(m_dir.path())) out.push_back(e.path());
        return out;
    }
    const std::filesystem::path& path() const { return m_dir.path(); }

private:
    test::TempDir m_dir;
    std::string m_old;
};

// Appends each block that CopyTo hands over, so the result is the stream's full content however it
// is split into blocks.
std::vector<std::uint8_t> Content(TQRStream& s) {
    std::vector<std::uint8_t> out;
    s.CopyTo([&](const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); });
    return out;
}

} // namespace

TEST(PageStream, SpillsOnTheFirstWriteBeyondTheThreshold) {
    TmpDirScope tmp;
    std::vector<std::uint8_t> data(150);
    std::iota(data.begin(), data.end(), 0);
    std::filesystem::path spill;
    {
        // Threshold 100: the writes of 60 and 40 bytes reach exactly 100, which must neither spill
        // nor create a file in the private TMPDIR; only the write that ends at 150 spills.
        auto s = TQRStream::CreateBuffered(100);
        s->Write(data.data(), 60);
        s->Write(data.data() + 60, 40); // exactly 100: stays in memory
        EXPECT_FALSE(s->OnDisk());
        EXPECT_TRUE(tmp.Files().empty());
        s->Write(data.data() + 100, 50);
        ASSERT_TRUE(s->OnDisk());
        EXPECT_EQ(s->Size(), 150);
        EXPECT_EQ(s->Position(), 150);
        spill = s->SpillFileName();
        EXPECT_EQ(spill.parent_path(), tmp.path());
        // rfind from position 0 can only match at the start, so this checks that the spill file
        // name begins with QRP.
        EXPECT_EQ(spill.filename().string().rfind("QRP", 0), 0u);
        EXPECT_EQ(Content(*s), data);
        // Still readable and writable in place after the spill.
        s->Seek(10, SeekOrigin::Begin);
        std::uint8_t b[4];
        EXPECT_EQ(s->Read(b, 4), 4);
        EXPECT_EQ(b[0], 10);
        s->Seek(-2, SeekOrigin::End);
        EXPECT_EQ(s->Read(b, 4), 2); // short read at the end
        EXPECT_TRUE(std::filesystem::exists(spill));
    }
    // Leaving the block destroys the stream, which must also delete its spill file.
    EXPECT_FALSE(std::filesystem::exists(spill));
}

TEST(PageStream, CopyOfEmptyAndOfLargeStreams) {
    auto empty = TQRStream::CreateBuffered(100);
    EXPECT_TRUE(Content(*empty).empty());
    TmpDirScope tmp;
    auto big = TQRStream::CreateBuffered(1000);
    std::vector<std::uint8_t> data(3 * TQRStream::kCopyBlock + 17);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31);
    big->Write(data.data(), static_cast<std::int32_t>(data.size()));
    std::vector<std::size_t> blocks;
    std::vector<std::uint8_t> out;
    big->CopyTo([&](const std::uint8_t* p, std::size_t n) {
        blocks.push_back(n);
        out.insert(out.end(), p, p + n);
    });
    EXPECT_EQ(out, data);
    // The data is three blocks plus 17 bytes, so with kCopyBlock at 10240 CopyTo must deliver
    // three full blocks and then the 17-byte remainder, even though the stream has spilled past
    // its 1000-byte threshold.
    EXPECT_EQ(blocks, (std::vector<std::size_t>{10240, 10240, 10240, 17}));
    EXPECT_EQ(big->Position(), big->Size());
}

TEST(PageStream, FileViewIsReadOnlyAndLeavesTheFile) {
    test::TempDir dir;
    const auto path = dir / "r.brp";
    test::WriteBytes(path, {1, 2, 3, 4, 5});
    {
        auto s = TQRStream::CreateForFile(path);
        EXPECT_TRUE(s->OnDisk());
        // A file view reports no threshold and no spill file name, since it reads the given file
        // rather than spilling to one.
        EXPECT_EQ(s->SpillThreshold(), 0);
        EXPECT_TRUE(s->SpillFileName().empty());
        EXPECT_EQ(s->Size(), 5);
        std::uint8_t b[8];
        EXPECT_EQ(s->Read(b, 8), 5);
        EXPECT_THROW(s->Write(b, 1), StoreError);
        EXPECT_THROW(TQRStream::CreateForFile(path), StoreError); // held without sharing
    }
    // Destroying the view must leave the file's bytes exactly as they were.
    EXPECT_EQ(test::ReadBytes(path), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_NO_THROW(TQRStream::CreateForFile(path)); // released with the stream
}

TEST(PageStream, FailedSpillKeepsTheDataInMemory) {
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", "/nonexistent/folder", 1);
    auto s = TQRStream::CreateBuffered(4);
    const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    s->Write(data, 4);
    // The spill fails because TMPDIR names a folder that does not exist; the write throws, and the
    // four bytes already buffered must stay in memory with the size unchanged.
    EXPECT_THROW(s->Write(data + 4, 4), StoreError);
    EXPECT_FALSE(s->OnDisk());
    EXPECT_EQ(s->Size(), 4);
    if (saved.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", saved.c_str(), 1);
    EXPECT_EQ(Content(*s), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}
