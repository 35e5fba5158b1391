/*
 * Plays stored metafile pages onto a QPainter and works out a page's natural pixel size at a
 * device's resolution.
 */
#include "reportprinter/page_drawing.h"

#include "emf/emf_header.h"
#include "emf_qt/emf_player.h"

#include <QPainter>

namespace vistel::reportprinter {

void DrawMetafile(QPainter& painter, const emf::Metafile& page, const QRect& target) {
    if (page.empty() || target.isEmpty()) return;
    // Save and restore keep the state the player sets on the painter from leaking into the
    // caller's later drawing.
    painter.save();
    emf_qt::PlayMetafile(painter, page, QRectF(target));
    painter.restore();
}

QSize MetafileSizeAt(const emf::Metafile& page, int pixelsPerInchX, int pixelsPerInchY) {
    const emf::HeaderResult header = emf::ParseHeader(page.bytes());
    if (!header.ok() || pixelsPerInchX <= 0 || pixelsPerInchY <= 0) return {};
    // Width is taken at the X resolution and height at the Y resolution, so a device with unequal
    // resolutions gets each axis right.
    const emf::SizeL x = emf::ReportedSize(header.header, pixelsPerInchX);
    const emf::SizeL y = emf::ReportedSize(header.header, pixelsPerInchY);
    return QSize(x.cx, y.cy);
}

} // namespace vistel::reportprinter
