// Writes the seed corpora of the reportfile and pagecode fuzz targets with our
// own writer, from small synthetic pages (no third-party files).
// Usage: fuzz_make_seeds FUZZ_DIR
#include "store/page_code.h"
#include "store/page_list.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using vistel::emf::Metafile;
using vistel::store::TQRCompress;
using vistel::store::TQRPageList;

// Writes in host order and doesn't grow the buffer: at + 4 must already be within b.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A minimal EMF: header record (88 bytes) and, per line, a small filler record
// (EMR_MOVETOEX), then EMR_EOF.
Metafile SmallEmf(int lines) {
    // The 88-byte header carries type 1, its own size, the signature word at 40 and the word
    // 0x10000 at 44.
    std::vector<std::uint8_t> b(88);
    Put32(b, 0, 1);
    Put32(b, 4, 88);
    Put32(b, 40, 0x464D4520);
    Put32(b, 44, 0x10000);
    // Each line appends a 16-byte type-27 record with the point (10i, 20i).
    for (int i = 0; i < lines; ++i) {
        const std::size_t at = b.size();
        b.resize(at + 16);
        Put32(b, at, 27);
        Put32(b, at + 4, 16);
        Put32(b, at + 8, static_cast<std::uint32_t>(10 * i));
        Put32(b, at + 12, static_cast<std::uint32_t>(20 * i));
    }
    // The final record is type 14, 20 bytes long, with its size repeated in its last word.
    const std::size_t at = b.size();
    b.resize(at + 20);
    Put32(b, at, 14);
    Put32(b, at + 4, 20);
    Put32(b, at + 16, 20);
    // Total size is 88 + 16 × lines + 20, e.g. 140 for two lines; the record count adds 2 for the
    // header and the final record.
    Put32(b, 48, static_cast<std::uint32_t>(b.size()));
    Put32(b, 52, static_cast<std::uint32_t>(lines + 2));
    return Metafile(std::move(b));
}

// The stream state is not checked, so a failed write goes unreported.
void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Compression is set before any page is appended, and the header is sealed before the copy is
// saved.
void Report(const std::filesystem::path& path, const std::vector<int>& pages, bool coded) {
    TQRPageList list;
    list.SetCompressed(coded);
    for (int lines : pages) list.AppendPage(SmallEmf(lines));
    list.SealHeader();
    list.SaveCopy(path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds FUZZ_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const auto reports = root / "reportfile" / "seeds";
    const auto codes = root / "pagecode" / "seeds";
    std::filesystem::create_directories(reports);
    std::filesystem::create_directories(codes);

    Report(reports / "one-page.brp", {1}, true);
    Report(reports / "three-pages.brp", {2, 5, 3}, true);
    Report(reports / "raw-two-pages.brp", {1, 4}, false);
    // Page sizes 0 through 11 cover a page with no filler records up to one with eleven.
    Report(reports / "twelve-pages.brp", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true);
    {
        // A report with no pages at all, sealed and saved like the others.
        TQRPageList empty;
        empty.SealHeader();
        empty.SaveCopy(reports / "zero-pages.brp");
    }

    // Page-code inputs: short text, a long run of zeros, a single 255 byte and a real page.
    const std::vector<std::vector<std::uint8_t>> texts = {
        {'a', 'b', 'c'},
        std::vector<std::uint8_t>(1000, 0),
        {255},
        [] {
            const auto page = SmallEmf(6);
            return std::vector<std::uint8_t>(page.bytes().begin(), page.bytes().end());
        }(),
    };
    int i = 0;
    for (const auto& text : texts) {
        // Same layout the pagecode target reads: a 4-byte byte count, then the coded bytes.
        std::vector<std::uint8_t> seed(4);
        Put32(seed, 0, static_cast<std::uint32_t>(text.size()));
        const auto code = TQRCompress::EncodePage(text);
        seed.insert(seed.end(), code.begin(), code.end());
        // ++i comes first, so the files are named code-1.bin through code-4.bin.
        Write(codes / ("code-" + std::to_string(++i) + ".bin"), seed);
    }
    return 0;
}
