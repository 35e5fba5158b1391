/*
 * Tests TQRPageList, which keeps pages as linked records after a 124-byte header. Each record
 * holds its page number, the offset of the next record and the page length, then the coded or raw
 * page, then a 4-byte offset back to the record's start. Files are built with AppendPage,
 * SealHeader and SaveCopy, opened with OpenReportFile or OpenReportStream, and read with
 * FetchPage. The tests check the layout, fetching in any order, agreement with fixtures, locking,
 * saves that leave targets intact, and Corrupt errors that name the file and page.
 */
#include "store/page_list.h"

#include "store/page_code.h"
#include "store/store_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "support/files.h"

using vistel::emf::Metafile;
using vistel::store::StoreError;
using vistel::store::TQRPageList;
using vistel::store::TQRStream;
namespace test = vistel::test;

namespace {

// Reads a 32-bit integer in native byte order at any offset; memcpy avoids an unaligned access.
std::int32_t I32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void PutI32At(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A small EMF-shaped page: header record with the total size at offset 48,
// then filler that differs per page.
Metafile MakePage(int seed, std::size_t size = 200) {
    // The filler depends on the seed so every page's bytes differ; the fixed header fields are
    // written over it afterwards.
    std::vector<std::uint8_t> b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>((i * 7 + seed * 13) % 251);
    PutI32At(b, 0, 1);
    PutI32At(b, 4, 108);
    PutI32At(b, 40, 0x464D4520);
    PutI32At(b, 48, static_cast<std::int32_t>(size));
    return Metafile(std::move(b));
}

std::vector<std::uint8_t> Bytes(const Metafile& m) { return {m.bytes().begin(), m.bytes().end()}; }

std::vector<std::uint8_t> SaveToBytes(TQRPageList& list, const test::TempDir& dir) {
    list.SaveCopy(dir / "out.brp");
    return test::ReadBytes(dir / "out.brp");
}


// The bytes go into a buffered stream with an INT32_MAX limit and are opened under the name
// "test.brp", which error messages are expected to contain.
void OpenBytes(TQRPageList& list, const std::vector<std::uint8_t>& bytes) {
    auto stream = TQRStream::CreateBuffered(INT32_MAX);
    stream->Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    list.OpenReportStream(std::move(stream), "test.brp");
}

// Page i is MakePage(i, 150 + 10 × i), so pages 1 to 5 are 160 to 200 bytes long; later tests
// compare against these sizes.
std::vector<std::uint8_t> Report(int pages, bool coded = true) {
    TQRPageList list;
    list.SetCompressed(coded);
    for (int i = 1; i <= pages; ++i) list.AppendPage(MakePage(i, 150 + 10 * i));
    list.SealHeader();
    test::TempDir dir;
    return SaveToBytes(list, dir);
}

} // namespace

TEST(PageList, OnePageRecordLayout) {
    const auto file = Report(1);
    // The header word at 0 is checked as two 16-bit halves. Offset 8 holds the page count, and
    // byte 21 is 1 for a coded report.
    EXPECT_EQ(I32At(file, 0) & 0xFFFF, 3);
    EXPECT_EQ(I32At(file, 0) >> 16, 212);
    EXPECT_EQ(I32At(file, 8), 1);
    EXPECT_EQ(file[21], 1);
    // The only record starts right after the header. Its next offset equals the file size because
    // it is the last record, and its page length is the raw 160 bytes.
    EXPECT_EQ(I32At(file, 124), 1);
    EXPECT_EQ(I32At(file, 128), static_cast<std::int32_t>(file.size()));
    EXPECT_EQ(I32At(file, 132), 160);
    EXPECT_EQ(I32At(file, file.size() - 4), 124);
    const auto code = vistel::store::TQRCompress::EncodePage(Bytes(MakePage(1, 160)));
    // A record takes 12 bytes of fields, the coded page, and the 4-byte back offset; for example,
    // a 100-byte code gives a file of 124 + 12 + 100 + 4 = 240 bytes.
    EXPECT_EQ(file.size(), 124 + 12 + code.size() + 4);
    EXPECT_TRUE(std::equal(code.begin(), code.end(), file.begin() + 136));
    double date;
    std::memcpy(&date, file.data() + 12, 8);
    EXPECT_GT(date, 45000.0); // after 2023
}

TEST(PageList, RecordsLinkBothWays) {
    for (bool coded : {true, false}) {
        const auto file = Report(5, coded);
        // Follows the forward links from 124. At each record, the 4 bytes just before the next
        // record must point back to it, and after record 5 the walk must end exactly at the file
        // size.
        std::size_t r = 124;
        for (int n = 1; n <= 5; ++n) {
            ASSERT_EQ(I32At(file, r), n);
            const auto next = static_cast<std::size_t>(I32At(file, r + 4));
            ASSERT_EQ(I32At(file, next - 4), static_cast<std::int32_t>(r));
            r = next;
        }
        EXPECT_EQ(r, file.size());
        EXPECT_EQ(file[21], coded ? 1 : 0);
    }
}

TEST(PageList, FetchesInAnyOrderFromRecordingAndFromFile) {
    TQRPageList rec;
    // 40 pages of 101 to 140 bytes exceed the 1000-byte limit, so the stream is on disk by the
    // time the header is sealed.
    rec.SetStream(TQRStream::CreateBuffered(1000)); // spills to a file on the way
    for (int i = 1; i <= 40; ++i) rec.AppendPage(MakePage(i, 100 + i));
    rec.SealHeader();
    EXPECT_TRUE(rec.Stream()->OnDisk());
    test::TempDir dir;
    rec.SaveCopy(dir / "r.brp");
    TQRPageList read;
    read.OpenReportFile(dir / "r.brp");
    EXPECT_EQ(read.PagesStored(), 40);
    for (TQRPageList* list : {&rec, &read}) {
        // The order mixes both ends, neighbours, a repeated 38 and a return to 1, and runs against
        // both the recording list and the list read from the saved file.
        for (int n : {1, 40, 2, 39, 20, 21, 19, 3, 38, 38, 1, 25, 10}) {
            EXPECT_EQ(Bytes(list->FetchPage(n)), Bytes(MakePage(n, 100 + n))) << n;
        }
        // Page numbers outside 1 to 40 give an empty page rather than an error.
        EXPECT_TRUE(list->FetchPage(41).empty());
        EXPECT_TRUE(list->FetchPage(0).empty());
        // PageSize is the raw page length, 100 + 3 = 103.
        EXPECT_EQ(list->RecordInfo(3).PageSize, 103);
    }
}

TEST(PageList, RawPagesRoundTripAndAreReadRawAgain) {
    const auto file = Report(3, false);
    TQRPageList list;
    OpenBytes(list, file);
    EXPECT_FALSE(list.Compressed());
    for (int n : {3, 1, 2}) EXPECT_EQ(Bytes(list.FetchPage(n)), Bytes(MakePage(n, 150 + 10 * n)));
}

TEST(PageList, ZeroPageFixtureAndHeaderOnly) {
    TQRPageList list;
    list.OpenReportFile(test::FixtureDir() / "zero-pages.brp");
    EXPECT_EQ(list.PagesStored(), 0);
    EXPECT_TRUE(list.FetchPage(1).empty());
}

TEST(PageList, ReadsTheIndependentWritersFiles) {
    const std::vector<std::string> names = {"test-001.emf", "test-002.emf", "test-003.emf"};
    // coded-but-flag-zero.brp has coded pages while its header byte 21 is 0, and must still decode
    // to the same corpus pages.
    for (const char* fixture : {"three-pages.brp", "coded-but-flag-zero.brp"}) {
        TQRPageList list;
        list.OpenReportFile(test::FixtureDir() / fixture);
        ASSERT_EQ(list.PagesStored(), 3);
        for (int n : {2, 3, 1}) {
            EXPECT_EQ(Bytes(list.FetchPage(n)), test::ReadBytes(test::CorpusDir() / "emf" / names[n - 1]))
                << fixture << " page " << n;
        }
    }
    TQRPageList big;
    big.OpenReportFile(test::FixtureDir() / "thousand-pages.brp");
    ASSERT_EQ(big.PagesStored(), 1000);
    const auto page = test::ReadBytes(test::CorpusDir() / "emf" / "test-030.emf");
    // Every page of this fixture is the same corpus file; fetching both ends and the middle
    // exercises the 1000-record chain.
    for (int n : {1, 1000, 2, 999, 500, 501, 499}) EXPECT_EQ(Bytes(big.FetchPage(n)), page) << n;
}

// Packing the same three corpus pages must reproduce the fixture byte for byte, apart from the
// date.
TEST(PageList, PackingCorpusPagesMatchesTheIndependentWriter) {
    TQRPageList list;
    for (const char* name : {"test-001.emf", "test-002.emf", "test-003.emf"}) {
        list.AppendPage(Metafile(test::ReadBytes(test::CorpusDir() / "emf" / name)));
    }
    list.SealHeader();
    test::TempDir dir;
    auto ours = SaveToBytes(list, dir);
    auto theirs = test::ReadBytes(test::FixtureDir() / "three-pages.brp");
    ASSERT_EQ(ours.size(), theirs.size());
    std::fill(ours.begin() + 12, ours.begin() + 20, 0); // the header date
    std::fill(theirs.begin() + 12, theirs.begin() + 20, 0);
    EXPECT_EQ(ours, theirs);
}

TEST(PageList, SavingAndReopeningACopyGivesIdenticalBytes) {
    test::TempDir dir;
    const auto fixture = test::FixtureDir() / "three-pages.brp";
    TQRPageList list;
    list.OpenReportFile(fixture);
    // A page is fetched before saving, and the copy must still equal the source file.
    list.FetchPage(2);
    list.SaveCopy(dir / "copy.brp");
    EXPECT_EQ(test::ReadBytes(dir / "copy.brp"), test::ReadBytes(fixture));
    TQRPageList again;
    again.OpenReportFile(dir / "copy.brp");
    EXPECT_EQ(Bytes(again.FetchPage(3)), Bytes(list.FetchPage(3)));
    // Saving over an existing other file replaces it whole.
    test::WriteBytes(dir / "old.brp", std::vector<std::uint8_t>(100000, 7));
    // old.brp is longer than the report, so an equal result shows the old content did not survive
    // past the new end.
    list.SaveCopy(dir / "old.brp");
    EXPECT_EQ(test::ReadBytes(dir / "old.brp"), test::ReadBytes(fixture));
}

TEST(PageList, SavingOntoItsOwnFileFailsAndLeavesItIntact) {
    test::TempDir dir;
    const auto path = dir / "r.brp";
    test::WriteBytes(path, Report(4));
    const auto before = test::ReadBytes(path);
    TQRPageList list;
    list.OpenReportFile(path);
    try {
        // Saving onto the file this list has open must throw a FileCreate error whose message
        // contains the path.
        list.SaveCopy(path);
        FAIL() << "saved onto its own file";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::FileCreate);
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos);
    }
    // Also through another name for the same file.
    std::filesystem::create_hard_link(path, dir / "alias.brp");
    // The hard link reaches the same file under another name; this save must be refused too, the
    // file must keep its bytes, and its pages must still read.
    EXPECT_THROW(list.SaveCopy(dir / "alias.brp"), StoreError);
    EXPECT_EQ(test::ReadBytes(path), before);
    EXPECT_EQ(Bytes(list.FetchPage(4)), Bytes(MakePage(4, 190)));
    // No temporary files left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(PageList, AnOpenReportIsLockedAgainstOurOtherStreams) {
    test::TempDir dir;
    const auto path = dir / "r.brp";
    test::WriteBytes(path, Report(2));
    TQRPageList first;
    first.OpenReportFile(path);
    TQRPageList second;
    // While first has the file open, both a second open and a save onto it from another list must
    // throw. first still reads its pages afterwards.
    EXPECT_THROW(second.OpenReportFile(path), StoreError);
    TQRPageList other;
    other.AppendPage(MakePage(9));
    EXPECT_THROW(other.SaveCopy(path), StoreError);
    EXPECT_EQ(first.PagesStored(), 2);
    EXPECT_EQ(Bytes(first.FetchPage(2)), Bytes(MakePage(2, 170)));
}

TEST(PageList, FailedSaveLeavesTheTargetAlone) {
    test::TempDir dir;
    TQRPageList list;
    list.AppendPage(MakePage(1));
    // A missing parent folder and a folder as the target both throw.
    EXPECT_THROW(list.SaveCopy(dir / "missing-folder" / "r.brp"), StoreError);
    EXPECT_THROW(list.SaveCopy(dir.path()), StoreError); // a folder
    if (::access("/dev/full", W_OK) == 0) {
        // /dev/full is not a regular file: refused before anything is written.
        EXPECT_THROW(list.SaveCopy("/dev/full"), StoreError);
    }
    TQRPageList empty;
    // A list with no pages cannot be saved.
    EXPECT_THROW(empty.SaveCopy(dir / "x.brp"), StoreError);
}

TEST(PageList, MissingOrNonReportFilesGiveClearErrors) {
    test::TempDir dir;
    TQRPageList list;
    try {
        // A missing file gives a FileOpen error naming the file. A 50-byte file, shorter than the
        // 124-byte header, is also refused, as is a folder.
        list.OpenReportFile(dir / "nope.brp");
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::FileOpen);
        EXPECT_NE(std::string(e.what()).find("nope.brp"), std::string::npos);
    }
    test::WriteBytes(dir / "short.brp", std::vector<std::uint8_t>(50, 0));
    EXPECT_THROW(list.OpenReportFile(dir / "short.brp"), StoreError);
    EXPECT_THROW(list.OpenReportFile(dir.path()), StoreError);
}

// Each damaged file keeps the other pages readable and names the bad page.
TEST(PageList, DamagedFilesGiveErrorsNamingThePage) {
    const auto good = Report(5);
    // r2 and r3 are the start offsets of records 2 and 3, read from the next links of records 1
    // and 2.
    const std::size_t r2 = static_cast<std::size_t>(I32At(good, 128));
    const std::size_t r3 = static_cast<std::size_t>(I32At(good, r2 + 4));
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        int badPage;
    };
    // In the first case the record's code length is its span minus 12 field bytes and 4
    // back-offset bytes, and the page length is set to one more than 8 times that. The other cases
    // break one field each of record 2 or 3.
    const std::vector<Case> cases = {
        {"page length beyond 8 x code", [&](auto& b) { PutI32At(b, r3 + 8, 8 * (I32At(b, r3 + 4) - int(r3) - 16) + 1); }, 3},
        {"page code past its record", [&](auto& b) { PutI32At(b, r3 + 8, I32At(b, r3 + 8) + 400); }, 3},
        {"negative page length", [&](auto& b) { PutI32At(b, r3 + 8, -5); }, 3},
        {"next offset loops back", [&](auto& b) { PutI32At(b, r2 + 4, int(r2)); }, 2},
        {"next offset leaves the file", [&](auto& b) { PutI32At(b, r2 + 4, 0x7fffff00); }, 2},
        {"wrong page number", [&](auto& b) { PutI32At(b, r3, 7); }, 3},
        {"trailing start offset wrong", [&](auto& b) { PutI32At(b, I32At(b, r3 + 4) - 4, 124); }, 3},
    };
    // Page 1 must still read after every case. Page 5 must still read even when page 2's forward
    // link is broken.
    for (const auto& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        TQRPageList list;
        OpenBytes(list, bytes);
        try {
            // Walk there from page 1 so links before the page are used.
            for (int n = 1; n <= c.badPage; ++n) list.FetchPage(n);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::Corrupt) << c.what;
            EXPECT_NE(std::string(e.what()).find("test.brp"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("page " + std::to_string(c.badPage)), std::string::npos)
                << c.what << ": " << e.what();
        }
        EXPECT_EQ(Bytes(list.FetchPage(1)), Bytes(MakePage(1, 160))) << c.what;
        EXPECT_EQ(Bytes(list.FetchPage(5)), Bytes(MakePage(5, 200))) << c.what;
    }
}

TEST(PageList, TruncatedFilesAndAbsurdCountsAreCaught) {
    const auto good = Report(4);
    // Cuts the file every 37 bytes from just past the header. Each cut either fails on open, or
    // every fetch succeeds or throws a Corrupt error; any other exception fails the test.
    for (std::size_t cut = 125; cut < good.size(); cut += 37) {
        auto bytes = good;
        bytes.resize(cut);
        TQRPageList list;
        try {
            OpenBytes(list, bytes);
        } catch (const StoreError&) {
            continue; // the count no longer fits: reported on open
        }
        for (int n : {1, 4, 2, 3}) {
            try {
                list.FetchPage(n);
            } catch (const StoreError& e) {
                EXPECT_EQ(e.kind(), StoreError::Kind::Corrupt);
            }
        }
    }
    // A negative count, a count of a million and the largest count are all refused at open.
    for (std::int32_t count : {-1, 1000000, INT32_MAX}) {
        auto bytes = good;
        PutI32At(bytes, 8, count);
        TQRPageList list;
        EXPECT_THROW(OpenBytes(list, bytes), StoreError) << count;
    }
    // A count below the records present simply hides the rest.
    auto bytes = good;
    // With the count at 2, page 2's record is taken as the last one.
    PutI32At(bytes, 8, 2);
    TQRPageList list;
    OpenBytes(list, bytes);
    EXPECT_EQ(Bytes(list.FetchPage(1)), Bytes(MakePage(1, 160)));
    EXPECT_THROW(list.FetchPage(2), StoreError); // the last record is not where the file ends
}

TEST(PageList, CycleInBackwardLinksIsCaught) {
    auto bytes = Report(6);
    // Make page 4's trailing offset point at itself: walking back from the end loops.
    std::size_t r = 124;
    // Three forward steps from page 1's record reach page 4's record.
    for (int n = 1; n < 4; ++n) r = static_cast<std::size_t>(I32At(bytes, r + 4));
    // next4 is the start of record 5, so the 4 bytes before it are record 4's back offset.
    const auto next4 = static_cast<std::size_t>(I32At(bytes, r + 4));
    PutI32At(bytes, next4 - 4, I32At(bytes, next4 + 4) - 0); // points at record 5's next
    TQRPageList list;
    OpenBytes(list, bytes);
    EXPECT_THROW(list.FetchPage(4), StoreError);
    EXPECT_EQ(Bytes(list.FetchPage(6)), Bytes(MakePage(6, 210)));
}

TEST(PageList, FailedAppendLeavesTheReportAsItWas) {
    TQRPageList list;
    list.AppendPage(MakePage(1));
    // An empty Metafile is refused with a StoreError. The count stays 1, so the next append
    // becomes page 2 with MakePage's default size of 200.
    EXPECT_THROW(list.AppendPage(Metafile()), StoreError);
    EXPECT_EQ(list.PagesStored(), 1);
    list.AppendPage(MakePage(2));
    EXPECT_EQ(Bytes(list.FetchPage(2)), Bytes(MakePage(2)));
}
