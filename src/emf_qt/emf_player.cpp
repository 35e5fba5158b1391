// PlayMetafile: header check, the record loop, and the report of what happened.
#include "emf_qt/emf_player.h"

#include "player.h"

#include <QPainter>

#include <cstdio>

namespace vistel::emf_qt {

std::string PlayReport::errorText() const {
    // A header failure takes precedence over framing. A framing error reports the byte offset
    // where the record reader stopped.
    if (!headerOk) return "not an enhanced metafile (no valid header record)";
    if (framing != emf::RecordStatus::Ok) {
        char text[160];
        // snprintf truncates at 159 characters, so an overlong status text is cut short rather
        // than overrunning the buffer.
        std::snprintf(text, sizeof text, "metafile damaged at byte %zu: %s", framingOffset,
                      emf::RecordStatusText(framing));
        return text;
    }
    return {};
}

PlayReport PlayMetafile(QPainter& painter, std::span<const std::uint8_t> metafile, const QRectF& target,
                        const PlayOptions& options) {
    PlayReport report;
    const emf::HeaderResult header = emf::ParseHeader(metafile);
    if (!header.ok()) {
        report.framing = emf::RecordStatus::NoHeader;
        return report;
    }
    report.headerOk = true;
    // An inactive painter still gets a report with headerOk set and zero records.
    if (!painter.isActive()) return report;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, options.antialias);
    painter.setRenderHint(QPainter::TextAntialiasing, options.antialias);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    {
        Player player(painter, header.header, target, report);
        emf::RecordReader reader(metafile);
        emf::Record record;
        while (reader.next(record)) {
            ++report.records;
            player.play(record);
        }
        // Taken after the loop ends: status() and offset() say why and where next() stopped.
        report.framing = reader.status();
        report.framingOffset = reader.offset();
    }
    painter.restore();
    return report;
}

} // namespace vistel::emf_qt
