#pragma once
// Bitmaps of EMF records as QImage: the DIB decoder of the plain layer plus
// JPEG/PNG payloads through Qt's image readers.

#include "emf/byte_reader.h"
#include "emf/dib.h"
#include "emf/record_reader.h"

#include <QColor>
#include <QImage>

#include <cstdint>
#include <string>

namespace vistel::emf_qt {

struct DibRef {
    std::uint32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0, usage = 0;
};

// The five bitmap fields as the blit and pattern-brush records store them:
// usage first, then the header and bits offsets and sizes.
DibRef ReadDibRefUsageFirst(emf::ByteReader& in);
// ... and as the DIB-bits records store them: offsets and sizes, usage last.
DibRef ReadDibRefUsageLast(emf::ByteReader& in);

// The bitmap a record carries at the given offsets (counted from the record's
// start). `keepAlpha`: 32-bit pixels keep their alpha byte (AlphaBlend); other
// records draw them opaque. Null image and `error` set on failure.
QImage RecordDib(const emf::Record& record, const DibRef& ref, bool keepAlpha, std::string& error);

// A 1-bit bitmap drawn the way the platform draws monochrome sources onto a
// colour device: bit 0 in `zero`, bit 1 in `one`.
QImage RecordMonoDib(const emf::Record& record, const DibRef& ref, const QColor& zero, const QColor& one,
                     std::string& error);

} // namespace vistel::emf_qt
