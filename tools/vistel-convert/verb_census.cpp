// census: the record census of one or more EMF files (how many records of each
// type, their bytes, and whether the record stream is intact).
#include "emf/census.h"
#include "emf/emf_header.h"
#include "verb.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads each file whole, skips files that cannot be read or whose EMF header fails to parse, and
// prints one line per file from TakeCensus. Each file's counts are added to a running total
// printed as a table at the end. An unreadable file, a bad header or a damaged stream makes the
// exit status 1, but the other files are still counted.
int RunCensus(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: vistel-convert census FILE.emf...\n");
        return 2;
    }
    vistel::emf::Census all;
    int failures = 0;
    for (const auto& path : args) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "census: cannot read %s\n", path.c_str());
            ++failures;
            continue;
        }
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto header = vistel::emf::ParseHeader(bytes);
        if (!header.ok()) {
            std::fprintf(stderr, "census: %s: %s\n", path.c_str(), vistel::emf::HeaderStatusText(header.status));
            ++failures;
            continue;
        }
        const auto census = vistel::emf::TakeCensus(bytes);
        std::printf("%s: %llu records, %zu bytes, %s%s\n", path.c_str(),
                    static_cast<unsigned long long>(census.records), bytes.size(),
                    vistel::emf::RecordStatusText(census.status),
                    census.emfPlusComments ? ", with EMF+ records" : "");
        // A damaged record stream is reported with the offset where it stops, yet its counts are
        // still added to the total.
        if (census.status != vistel::emf::RecordStatus::Ok) {
            std::printf("  stream ends at byte %zu\n", census.endOffset);
            ++failures;
        }
        all.add(census);
    }
    std::printf("%10s %12s record\n", "records", "bytes");
    std::fputs(all.text().c_str(), stdout);
    // The total table covers only the files whose header parsed.
    return failures ? 1 : 0;
}

const vistel::convert::Verb kCensus{{"census", "census FILE.emf...", "count the records of metafiles by type",
                                     &RunCensus}};

} // namespace
