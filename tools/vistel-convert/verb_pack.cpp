// vistel-convert pack OUT.brp PAGE.emf...: a coded report file from EMF pages.
#include "store/page_list.h"
#include "verb.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Reads a little-endian 32-bit value; the caller must make sure that at + 3 is inside the vector.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Reads an EMF file whole; refuses files without an EMF header record
// ([MS-EMF] 2.3.4.2: type 1, signature " EMF" at 40, total size at 48).
std::vector<std::uint8_t> ReadEmf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open \"" + path + "\": " + std::strerror(errno));
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read \"" + path + "\"");
    // The size test comes first, so the reads at 40 and 48 cannot run past a short file.
    if (bytes.size() < 88 || U32At(bytes, 0) != 1 || U32At(bytes, 40) != 0x464D4520) {
        throw std::runtime_error("\"" + path + "\" is not an EMF file");
    }
    // A header size larger than the file means truncation; a smaller one is accepted, and the
    // whole file is still returned.
    if (U32At(bytes, 48) > bytes.size()) {
        throw std::runtime_error("\"" + path + "\" is truncated: its header gives " + std::to_string(U32At(bytes, 48)) +
                                 " bytes, the file has " + std::to_string(bytes.size()));
    }
    return bytes;
}

int RunPack(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: vistel-convert pack OUT.brp PAGE.emf...\n");
        return 2;
    }
    vistel::store::TQRPageList list;
    // args[0] is the output, so pages start at index 1 and keep the order given; a bad page throws
    // before anything is written.
    for (std::size_t i = 1; i < args.size(); ++i) list.AppendPage(vistel::emf::Metafile(ReadEmf(args[i])));
    // The header is sealed only after every page has been appended, and the copy is saved after
    // that.
    list.SealHeader();
    list.SaveCopy(args[0]);
    std::printf("%s: %d pages\n", args[0].c_str(), list.PagesStored());
    return 0;
}

const vistel::convert::Verb kPack{{"pack", "pack OUT.brp PAGE.emf...", "build a coded report file from EMF pages",
                                   &RunPack}};

} // namespace
