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
};

// Pixel size of a page at `dpi` (frame converted as the platform reports it).
QSize PageSizeAt(std::span<const std::uint8_t> metafile, double dpi);

// Draws the page onto a new image of its size at `dpi`; `background` fills first
// (transparent by default: pages carry no background).
QImage RenderImage(std::span<const std::uint8_t> metafile, double dpi, RenderResult* result = nullptr,
                   QColor background = Qt::white);

// Writes one file per call. PNG and SVG take one page; PDF takes pages in order.
RenderResult RenderPng(std::span<const std::uint8_t> metafile, const QString& path, double dpi);
RenderResult RenderSvg(std::span<const std::uint8_t> metafile, const QString& path);
RenderResult RenderPdf(const std::vector<std::span<const std::uint8_t>>& pages, const QString& path);

} // namespace vistel::emf_qt
