#pragma once
// A record census of one metafile: how many records of each type it holds and
// how many bytes they take, with the framing status. For diagnostics
// (`vistel-convert census`) and for choosing what the player covers first.

#include "emf/record_reader.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace vistel::emf {

struct CensusEntry {
    std::uint64_t records = 0;
    std::uint64_t bytes = 0;
};

struct Census {
    std::map<std::uint32_t, CensusEntry> byType;
    std::uint64_t records = 0;
    std::uint64_t emfPlusComments = 0; // EMR_COMMENT records carrying EMF+ data
    RecordStatus status = RecordStatus::Ok;
    std::size_t endOffset = 0;

    // Adds another census (for a census over many files).
    void add(const Census& other);
    // One line per type, most frequent first: "   123  4567 EMR_LINETO (54)".
    std::string text() const;
};

Census TakeCensus(std::span<const std::uint8_t> metafile);

} // namespace vistel::emf
