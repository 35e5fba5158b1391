/*
 * Walks a metafile's records once with RecordReader, counting records and bytes per type and the
 * comment records that carry EMF+ data. The reader's final status and offset show where framing
 * stopped. Censuses of several files can be summed and printed as a table.
 */
#include "emf/census.h"

#include "emf/record_types.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vistel::emf {

namespace {
constexpr std::uint32_t kEmfPlusSignature = 0x2B464D45; // "EMF+"
}

Census TakeCensus(std::span<const std::uint8_t> metafile) {
    Census census;
    RecordReader reader(metafile);
    Record record;
    while (reader.next(record)) {
        auto& entry = census.byType[record.type];
        ++entry.records;
        entry.bytes += record.size;
        ++census.records;
        if (record.type == static_cast<std::uint32_t>(RecordType::Comment)) {
            ByteReader body = record.body();
            // The first field is skipped because the signature follows it; a comment too short to
            // hold the signature is not counted.
            body.u32le(); // cbData
            if (body.u32le() == kEmfPlusSignature && !body.failed()) ++census.emfPlusComments;
        }
    }
    census.status = reader.status();
    census.endOffset = reader.offset();
    return census;
}

// Only the counts are summed; status and endOffset keep this census's own values.
void Census::add(const Census& other) {
    for (const auto& [type, entry] : other.byType) {
        auto& mine = byType[type];
        mine.records += entry.records;
        mine.bytes += entry.bytes;
    }
    records += other.records;
    emfPlusComments += other.emfPlusComments;
}

std::string Census::text() const {
    std::vector<std::pair<std::uint32_t, CensusEntry>> rows(byType.begin(), byType.end());
    // The stable sort keeps ties in the map's ascending type order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.second.records > b.second.records; });
    std::string out;
    char line[128];
    for (const auto& [type, entry] : rows) {
        const std::string_view name = RecordName(type);
        std::snprintf(line, sizeof line, "%10llu %12llu %s (%u)\n", static_cast<unsigned long long>(entry.records),
                      static_cast<unsigned long long>(entry.bytes),
                      name.empty() ? "unknown" : std::string(name).c_str(), type);
        out += line;
    }
    return out;
}

} // namespace vistel::emf
