// vistel-convert unpack FILE.brp OUTDIR: each page's EMF bytes as page-N.emf.
#include "store/page_list.h"
#include "store/store_error.h"
#include "verb.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Writes to a ".part" file beside path and renames it into place only after the stream closes
// without error, so a failed write leaves no partial file under the final name. On failure the
// temporary file is removed and a runtime_error names the target.
void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const auto temp = path.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            throw std::runtime_error("cannot write \"" + path.string() + "\"");
        }
    }
    std::filesystem::rename(temp, path);
}

int RunUnpack(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vistel-convert unpack FILE.brp OUTDIR\n");
        return 2;
    }
    vistel::store::TQRPageList list;
    list.OpenReportFile(args[0]);
    const std::filesystem::path dir = args[1];
    // Creates OUTDIR and any missing parents, and a directory that already exists is accepted.
    std::filesystem::create_directories(dir);
    int failed = 0;
    for (std::int32_t n = 1; n <= list.PagesStored(); ++n) {
        try {
            const auto page = list.FetchPage(n);
            WriteFile(dir / ("page-" + std::to_string(n) + ".emf"), page.bytes());
        } catch (const vistel::store::StoreError& e) {
            // A damaged page is reported; the others are still written.
            std::fprintf(stderr, "vistel-convert unpack: %s\n", e.what());
            ++failed;
        }
    }
    // The count written is the stored pages minus those that raised StoreError.
    std::printf("%s: %d pages written to %s\n", args[0].c_str(), list.PagesStored() - failed, dir.c_str());
    // Exits with 1 if any page was skipped, even though the rest were written.
    return failed == 0 ? 0 : 1;
}

// Binds the verb name, its usage line and its summary to RunUnpack.
const vistel::convert::Verb kUnpack{{"unpack", "unpack FILE.brp OUTDIR", "write each page as OUTDIR/page-N.emf",
                                     &RunUnpack}};

} // namespace
