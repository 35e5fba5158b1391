/*
 * Turns metafile bytes into a page image or into PNG, SVG or PDF files. Each entry point first
 * parses the header with headerOf. The page size comes from frameMillimeters, is converted to
 * pixels by sizeAt and is bounded by sizeUsable. FittingDpi lowers the resolution when a raster
 * page would pass 80 million pixels or 30000 a side. Each page is drawn by one PlayMetafile call
 * through a QPainter on the image, SVG generator or PDF writer. File output goes through
 * QSaveFile, so the target is replaced only when commit succeeds, and errors are collected as text
 * in a RenderResult.
 */
#include "emf_qt/render.h"

#include "emf/emf_header.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vistel::emf_qt {

namespace {

constexpr int kMaxSide = 30000;                // pixels per side
constexpr double kMaxPixels = 80.0 * 1000 * 1000; // per image: larger pictures are refused, not allocated

// Frame size in millimetres; falls back to the bounds at the reference device's
// resolution when the frame is empty.
QSizeF frameMillimeters(const emf::EmfHeader& h) {
    // The frame is in 0.01 mm: a frame 21000 units wide is 210 mm.
    QSizeF mm(h.frame.width() / 100.0, h.frame.height() / 100.0);
    if (mm.width() <= 0 || mm.height() <= 0) {
        // Without a device size, 96 pixels per inch is assumed. Bounds are inclusive, hence the
        // +1: bounds 0..99 are 100 pixels, about 26.46 mm at 96 dpi.
        const double pxPerMmX = h.deviceMillimeters.cx > 0 ? double(h.devicePixels.cx) / h.deviceMillimeters.cx : 96 / 25.4;
        const double pxPerMmY = h.deviceMillimeters.cy > 0 ? double(h.devicePixels.cy) / h.deviceMillimeters.cy : 96 / 25.4;
        mm = QSizeF((h.bounds.width() + 1) / pxPerMmX, (h.bounds.height() + 1) / pxPerMmY);
    }
    return mm;
}

// On failure the error names the header status and header is left untouched.
bool headerOf(std::span<const std::uint8_t> metafile, emf::EmfHeader& header, std::string& error) {
    const auto parsed = emf::ParseHeader(metafile);
    if (!parsed.ok()) {
        error = std::string("not an enhanced metafile: ") + emf::HeaderStatusText(parsed.status);
        return false;
    }
    header = parsed.header;
    return true;
}

// An empty string means the play succeeded.
std::string playError(const PlayReport& report) { return report.ok() ? std::string() : report.errorText(); }

// The page's pixel size at `dpi`, not yet checked against any limit.
QSizeF sizeAt(const emf::EmfHeader& header, double dpi) {
    const QSizeF mm = frameMillimeters(header);
    // Worked example: 210 mm at 300 dpi is 210 / 25.4 * 300 = 2480.3, rounded to 2480.
    return QSizeF(std::round(mm.width() / 25.4 * dpi), std::round(mm.height() / 25.4 * dpi));
}

// Checks only the sides; the total pixel count is limited by FittingDpi and RenderImage.
bool sizeUsable(const QSizeF& size) {
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxSide && size.height() <= kMaxSide;
}

} // namespace

QSize PageSizeAt(std::span<const std::uint8_t> metafile, double dpi) {
    emf::EmfHeader header;
    std::string error;
    if (!headerOf(metafile, header, error)) return {};
    const QSizeF size = sizeAt(header, dpi);
    if (!sizeUsable(size)) return {};
    // The sides were already rounded in sizeAt, so the int casts lose nothing. A bad header or an
    // out-of-range size gives an empty QSize.
    return QSize(static_cast<int>(size.width()), static_cast<int>(size.height()));
}

double FittingDpi(std::span<const std::uint8_t> metafile, double dpi) {
    emf::EmfHeader header;
    std::string error;
    // !(dpi > 0) also catches NaN. In these cases and for unusable sizes the dpi comes back
    // unchanged, and RenderImage then fails at its PageSizeAt check.
    if (!headerOf(metafile, header, error) || !(dpi > 0)) return dpi;
    const QSizeF size = sizeAt(header, dpi);
    if (!(size.width() >= 1 && size.height() >= 1) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return dpi;
    const double pixels = size.width() * size.height();
    if (pixels <= kMaxPixels && sizeUsable(size)) return dpi;
    // Worked example: 1000 mm square at 600 dpi is 23622 px a side, about 558 million pixels.
    // sqrt(80e6 / 558e6) = 0.379 is below the side factor 30000 / 23622 = 1.27, so the fitted
    // resolution is about 227 dpi.
    double factor = std::min({std::sqrt(kMaxPixels / pixels), kMaxSide / size.width(), kMaxSide / size.height()});
    // Rounding of the sides may add a little: step down until the image fits.
    double fitted = dpi * factor;
    // Each step lowers the resolution by 0.1%, for at most 20 steps. A page still too large after
    // that is refused by RenderImage's own pixel check.
    for (int i = 0; i < 20; ++i) {
        const QSizeF s = sizeAt(header, fitted);
        if (s.width() * s.height() <= kMaxPixels && s.width() <= kMaxSide && s.height() <= kMaxSide) break;
        fitted *= 0.999;
    }
    return fitted;
}

QImage RenderImage(std::span<const std::uint8_t> metafile, double dpi, RenderResult* result, QColor background) {
    RenderResult local;
    RenderResult& r = result ? *result : local;
    emf::EmfHeader header;
    if (!headerOf(metafile, header, r.error)) return {};
    // A page too large for an image at this resolution is drawn smaller, within the limit.
    const double fitted = FittingDpi(metafile, dpi);
    // FittingDpi returns a lower value only when the page did not fit, so a note is written only
    // then.
    if (fitted < dpi) {
        const QSizeF asked = sizeAt(header, dpi);
        char note[160];
        std::snprintf(note, sizeof note, "page of %.0f x %.0f pixels at %g dpi exceeds the image limit; drawn at %.1f dpi",
                      asked.width(), asked.height(), dpi, fitted);
        r.note = note;
        dpi = fitted;
    }
    r.dpi = dpi;
    const QSize size = PageSizeAt(metafile, dpi);
    // A second check after fitting, because PageSizeAt rounds again and can still yield an empty
    // or oversized page.
    if (size.isEmpty() || double(size.width()) * size.height() > kMaxPixels) {
        r.error = "page size out of range";
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A null image here means the pixel buffer could not be allocated.
    if (image.isNull()) {
        r.error = "not enough memory for the page image";
        return {};
    }
    // Converts inches to metres: 300 dpi becomes 11811 dots per metre.
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    image.fill(background);
    QPainter painter(&image);
    // The painter is ended before the image is returned, so all drawing is finished. The image is
    // returned even when playback reported errors, with r.ok false.
    r.report = PlayMetafile(painter, metafile, QRectF(0, 0, size.width(), size.height()));
    painter.end();
    r.error = playError(r.report);
    r.ok = r.error.empty();
    return image;
}

RenderResult RenderPng(std::span<const std::uint8_t> metafile, const QString& path, double dpi) {
    RenderResult r;
    const QImage image = RenderImage(metafile, dpi, &r);
    // A null image means RenderImage already put the error in r.
    if (image.isNull()) return r;
    QSaveFile file(path);
    // A write failure replaces any playback error. If playback failed but the write succeeded, r
    // keeps RenderImage's error and r.ok stays false.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        r.ok = false;
        r.error = "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
    }
    return r;
}

RenderResult RenderSvg(std::span<const std::uint8_t> metafile, const QString& path) {
    RenderResult r;
    emf::EmfHeader header;
    if (!headerOf(metafile, header, r.error)) return r;
    // SVG is always sized at 96 dpi with no fitting step; only the per-side limit applies.
    const QSize size = PageSizeAt(metafile, 96);
    if (size.isEmpty()) {
        r.error = "page size out of range";
        return r;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        r.error = "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
        return r;
    }
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);
        QPainter painter(&svg);
        r.report = PlayMetafile(painter, metafile, QRectF(0, 0, size.width(), size.height()));
    }
    r.error = playError(r.report);
    // A commit failure overrides a playback error.
    if (!file.commit()) r.error = "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
    r.ok = r.error.empty();
    return r;
}

RenderResult RenderPdf(const std::vector<std::span<const std::uint8_t>>& pages, const QString& path) {
    RenderResult r;
    if (pages.empty()) {
        r.error = "no pages to write";
        return r;
    }
    // Every header is parsed before the file is opened, so a bad page leaves any existing file
    // unchanged. The reported page numbers are 1-based.
    std::vector<emf::EmfHeader> headers(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (!headerOf(pages[i], headers[i], r.error)) {
            r.error = "page " + std::to_string(i + 1) + ": " + r.error;
            return r;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        r.error = "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
        return r;
    }
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("Vistel"));
        auto layoutFor = [&](std::size_t i) {
            const QSizeF mm = frameMillimeters(headers[i]);
            // Page sides are clamped to 1..5000 mm, so an empty or huge frame still gives a valid
            // page size.
            const QSizeF safe(std::clamp(mm.width(), 1.0, 5000.0), std::clamp(mm.height(), 1.0, 5000.0));
            return QPageLayout(QPageSize(safe, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF());
        };
        // The first layout is set before the QPainter begins on the writer. Later pages set their
        // layout before newPage so that each new page takes its own size.
        pdf.setPageLayout(layoutFor(0));
        QPainter painter(&pdf);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                pdf.setPageLayout(layoutFor(i));
                pdf.newPage();
            }
            // At 600 dpi the target covers the whole page in device pixels, with no margins.
            const QRectF target(0, 0, pdf.width(), pdf.height());
            r.report = PlayMetafile(painter, pages[i], target);
            // Only the first failing page's error is kept, while r.report ends up holding the last
            // page's report.
            if (!r.report.ok() && r.error.empty()) r.error = "page " + std::to_string(i + 1) + ": " + r.report.errorText();
        }
    }
    if (!file.commit()) r.error = "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
    r.ok = r.error.empty();
    return r;
}

} // namespace vistel::emf_qt
