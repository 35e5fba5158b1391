#pragma once
// Rendering whole metafiles: to a QImage at a resolution, and to PNG, SVG and
// PDF files. The page size comes from the metafile's frame (0.01 mm).

#include "emf_qt/emf_player.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vistel::emf_qt {

struct RenderResult {
    bool ok = false;
    std::string error;       // what failed, for the user
    PlayReport report;       // of the (last) page
    double dpi = 0;          // resolution an image was drawn at
    std::string note;        // set when the image was drawn at a lower resolution than asked
};

// Pixel size of a page at `dpi` (frame converted as the platform reports it).
QSize PageSizeAt(std::span<const std::uint8_t> metafile, double dpi);

// The resolution at which the page's image stays within the limits (80 million
// pixels, 30000 pixels a side): `dpi` itself when it fits, else lower.
double FittingDpi(std::span<const std::uint8_t> metafile, double dpi);
// Draws the page onto a new image of its size at `dpi`, filled with `background`
// first. A page that would exceed the image limits at `dpi` is drawn at
// FittingDpi instead; `result->dpi` and `result->note` say so.
QImage RenderImage(std::span<const std::uint8_t> metafile, double dpi, RenderResult* result = nullptr,
                   QColor background = Qt::white);

// Writes one file per call. PNG and SVG take one page; PDF takes pages in order.
RenderResult RenderPng(std::span<const std::uint8_t> metafile, const QString& path, double dpi);
RenderResult RenderSvg(std::span<const std::uint8_t> metafile, const QString& path);
RenderResult RenderPdf(const std::vector<std::span<const std::uint8_t>>& pages, const QString& path);

} // namespace vistel::emf_qt
