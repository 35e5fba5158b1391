#pragma once
// Draws a stored page (an enhanced metafile) onto a painter, and the page's
// own size in pixels of a device, as the printing of stored pages needs them.

#include "emf/metafile.h"

#include <QRect>
#include <QSize>

class QPainter;

namespace vistel::reportprinter {

// Plays the page into target (device pixels); damaged records are skipped.
void DrawMetafile(QPainter& painter, const emf::Metafile& page, const QRect& target);

// The page's frame in pixels at the given resolutions; empty for bytes that
// are no metafile.
QSize MetafileSizeAt(const emf::Metafile& page, int pixelsPerInchX, int pixelsPerInchY);

} // namespace vistel::reportprinter
