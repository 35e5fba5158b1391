#pragma once
// The EMF player: draws an enhanced metafile onto a QPainter, stretched into a
// target rectangle (the platform's Draw / StretchDraw). Damaged records are
// skipped with a warning; a framing error ends the page. Drawing never throws.

#include "emf/metafile.h"
#include "emf/record_reader.h"

#include <QRectF>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class QPainter;

namespace vistel::emf_qt {

struct PlayOptions {
    bool antialias = true;
};

struct PlayReport {
    bool headerOk = false;
    emf::RecordStatus framing = emf::RecordStatus::Ok;
    std::size_t framingOffset = 0;
    std::size_t records = 0;     // records visited
    std::size_t damaged = 0;     // records skipped because their contents were bad
    std::size_t unsupported = 0; // records of types the player does not draw
    std::vector<std::string> warnings; // the first few, "record 12 at 0x1c8: EMR_RESTOREDC: ..."

    // Drawn to the end: a header and no framing error. Damaged records do not
    // make a page fail; they are warnings.
    bool ok() const { return headerOk && framing == emf::RecordStatus::Ok; }
    std::string errorText() const;
};

PlayReport PlayMetafile(QPainter& painter, std::span<const std::uint8_t> metafile, const QRectF& target,
                        const PlayOptions& options = {});
inline PlayReport PlayMetafile(QPainter& painter, const emf::Metafile& metafile, const QRectF& target,
                               const PlayOptions& options = {}) {
    return PlayMetafile(painter, metafile.bytes(), target, options);
}

// How fully each record type is supported, one line each ("EMR_LINETO full").
std::string CoverageList();

} // namespace vistel::emf_qt
