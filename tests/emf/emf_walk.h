/*
 * Walk reads the header fields it checks, then steps record by record by each record's size. It
 * copies each record into a Record and tracks two pieces of state: the set of live object handles
 * and the SaveDC nesting depth. Failures go through ADD_FAILURE or EXPECT, so the walk continues
 * where it can and stops only on a broken record frame. OfType and Types then filter or reduce the
 * returned records for assertions.
 */
#pragma once
// A small, strict EMF checker for the writer's tests: walks the records of a
// metafile and checks what another EMF reader relies on (record framing,
// header totals, handle-table use), independently of the writer's code.

#include <cstdint>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vistel::emf::test {

// Reads little-endian. Past the end it records a failure and returns 0 instead of reading outside
// the buffer.
inline std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 4 > b.size()) {
        ADD_FAILURE() << "read past the end at " << at;
        return 0;
    }
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
inline std::int32_t I32(std::span<const std::uint8_t> b, std::size_t at) { return std::int32_t(U32(b, at)); }
inline std::int16_t I16(std::span<const std::uint8_t> b, std::size_t at) {
    // Converting through int16 makes 0x8000 read as -32768.
    return std::int16_t(std::uint16_t(b[at] | b[at + 1] << 8));
}

struct Record {
    std::uint32_t type = 0;
    std::size_t offset = 0; // of the record in the file
    std::vector<std::uint8_t> bytes; // the whole record, type and size included
    std::uint32_t u32(std::size_t at) const { return U32(bytes, at); }
    std::int32_t i32(std::size_t at) const { return I32(bytes, at); }
};

// Record types used by the tests ([MS-EMF] 2.1.1).
enum : std::uint32_t {
    kEmrHeader = 1, kEmrPolygon = 3, kEmrPolyline = 4, kEmrEof = 14, kEmrSetBkMode = 18, kEmrSetTextAlign = 22,
    kEmrSetTextColor = 24, kEmrSetBkColor = 25, kEmrMoveToEx = 27, kEmrIntersectClipRect = 30, kEmrSaveDc = 33,
    kEmrRestoreDc = 34, kEmrSelectObject = 37, kEmrCreatePen = 38, kEmrCreateBrushIndirect = 39,
    kEmrDeleteObject = 40, kEmrEllipse = 42, kEmrRectangle = 43, kEmrLineTo = 54, kEmrExtSelectClipRgn = 75,
    kEmrStretchDiBits = 81, kEmrExtCreateFontIndirectW = 82, kEmrExtTextOutW = 84, kEmrPolygon16 = 86,
    kEmrPolyline16 = 87, kEmrAlphaBlend = 114,
};

// Walks and checks the whole file; any violation is a test failure.
inline std::vector<Record> Walk(std::span<const std::uint8_t> b) {
    std::vector<Record> out;
    // 108 bytes is the fixed header. Anything shorter, or not starting with type 1, yields no
    // records.
    if (b.size() < 108 || U32(b, 0) != kEmrHeader) {
        ADD_FAILURE() << "no EMF header";
        return out;
    }
    EXPECT_EQ(U32(b, 40), 0x464D4520u) << "signature";
    EXPECT_EQ(U32(b, 44), 0x10000u) << "version";
    EXPECT_EQ(U32(b, 48), b.size()) << "nBytes";
    // The handle count is the low 16 bits of the word at 56; the high half is reserved and must be
    // 0.
    const std::uint32_t nHandles = U32(b, 56) & 0xFFFF;
    EXPECT_EQ(U32(b, 56) >> 16, 0u) << "reserved";
    const std::uint32_t nDesc = U32(b, 60), offDesc = U32(b, 64);
    // The description, nDesc UTF-16 characters from offDesc, must end within the header size
    // stored at offset 4.
    if (nDesc) EXPECT_LE(std::uint64_t(offDesc) + 2ull * nDesc, U32(b, 4)) << "description inside the header";

    std::set<std::uint32_t> live;
    std::int64_t depth = 0;
    std::size_t at = 0;
    while (at < b.size()) {
        if (b.size() - at < 8) { ADD_FAILURE() << "trailing bytes at " << at; break; }
        const auto type = U32(b, at), size = U32(b, at + 4);
        // A size under 8, not a multiple of 4, or running past the buffer ends the walk, since no
        // later record can be located.
        if (size < 8 || size % 4 != 0 || size > b.size() - at) {
            ADD_FAILURE() << "bad record frame at " << at << " type " << type << " size " << size;
            break;
        }
        Record r{type, at, std::vector<std::uint8_t>(b.begin() + at, b.begin() + at + size)};
        auto handleArg = [&] { return r.u32(8); };
        switch (type) {
        case kEmrCreatePen: case kEmrCreateBrushIndirect: case kEmrExtCreateFontIndirectW: {
            const auto h = handleArg();
            // Slot 0 is reserved, so valid handles run from 1 to nHandles - 1. With nHandles 5,
            // handle 4 is the highest.
            EXPECT_TRUE(h >= 1 && h < nHandles) << "handle " << h << " outside the table of " << nHandles;
            EXPECT_FALSE(live.count(h)) << "handle " << h << " created while in use";
            live.insert(h);
            break;
        }
        case kEmrSelectObject: {
            const auto h = handleArg();
            // Handles with the high bit set are stock objects and are not tracked.
            if (!(h & 0x80000000u)) EXPECT_TRUE(live.count(h)) << "select of dead handle " << h << " at " << at;
            break;
        }
        case kEmrDeleteObject: {
            const auto h = handleArg();
            EXPECT_TRUE(live.count(h)) << "delete of dead handle " << h;
            live.erase(h);
            break;
        }
        case kEmrSaveDc: ++depth; break;
        // RestoreDC carries a negative relative level, so adding it undoes saves. After two
        // SaveDC, RestoreDC -1 leaves depth 1.
        case kEmrRestoreDc: depth += r.i32(8); EXPECT_GE(depth, 0) << "RestoreDC underflow"; break;
        default: break;
        }
        out.push_back(std::move(r));
        at += size;
    }
    // The header's record count includes the header and the EOF record, so it is compared with
    // every walked record.
    EXPECT_EQ(U32(b, 52), out.size()) << "nRecords";
    if (!out.empty()) {
        EXPECT_EQ(out.back().type, kEmrEof) << "last record";
        EXPECT_EQ(out.back().bytes.size(), 20u);
        // SizeLast at offset 16 must repeat the record's own 20-byte size.
        EXPECT_EQ(out.back().u32(16), 20u) << "SizeLast";
    }
    return out;
}

inline std::vector<Record> OfType(const std::vector<Record>& all, std::uint32_t type) {
    std::vector<Record> out;
    for (const auto& r : all)
        if (r.type == type) out.push_back(r);
    return out;
}

inline std::vector<std::uint32_t> Types(const std::vector<Record>& all) {
    std::vector<std::uint32_t> out;
    for (const auto& r : all) out.push_back(r.type);
    return out;
}

} // namespace vistel::emf::test
