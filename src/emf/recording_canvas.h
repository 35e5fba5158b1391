#pragma once
// The metafile canvas: a Canvas that records one page as an enhanced
// metafile. It is created with the page size in pixels of a reference device
// (the printer) and that device's resolution; everything drawn is recorded in
// the reference device's pixels, and text carries the advances measured for
// that device, so the page lays out as it was recorded wherever it is played.
// finish() completes the page and yields its metafile; drawing afterwards is
// a programmer error (std::logic_error).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "emf/canvas.h"
#include "emf/emf_writer.h"
#include "emf/metafile.h"
#include "emf/text_measurer.h"

namespace vistel::emf {

struct ReferenceDevice {
    std::int32_t pixelsPerInchX = 600;
    std::int32_t pixelsPerInchY = 600;
    // Size of the device's surface in pixels; 0 means "the page size".
    std::int32_t widthPixels = 0;
    std::int32_t heightPixels = 0;
};

class RecordingCanvas final : public Canvas {
public:
    // A page of width × height reference-device pixels (both at least 1). The
    // frame of the metafile is that size in 0.01 mm at the device's
    // resolution. The canvas font's pixels-per-inch is the device's vertical
    // resolution. The measurer must outlive the canvas.
    RecordingCanvas(std::int32_t width, std::int32_t height, const ReferenceDevice& device,
                    TextMeasurer& measurer, std::u16string description = {});

    // Takes face, size, style and colour; the pixels-per-inch stays the
    // canvas's own (see setFontPixelsPerInch), so a font in points comes out
    // at the reference device's size.
    void setFont(const Font& font) override;
    void setFontPixelsPerInch(std::int32_t pixelsPerInch);
    const Font& font() const override { return m_font; }
    void setPen(const Pen& pen) override;
    const Pen& pen() const override { return m_pen; }
    void setBrush(const Brush& brush) override;
    const Brush& brush() const override { return m_brush; }
    void setTextAlign(TextAlign align) override { m_state.align = align; }
    void setBackgroundMode(BackgroundMode mode) override { m_state.bkMode = mode; }

    void textOut(std::int32_t x, std::int32_t y, std::string_view text) override;
    std::int32_t textWidth(std::string_view text) override;
    std::int32_t textHeight(std::string_view text) override;

    void rectangle(const Rect& r) override;
    void ellipse(const Rect& r) override;
    void moveTo(std::int32_t x, std::int32_t y) override;
    void lineTo(std::int32_t x, std::int32_t y) override;
    void polyline(std::span<const Point> points) override;
    void polygon(std::span<const Point> points) override;
    void fillRect(const Rect& r) override;
    void drawImage(const Rect& dest, const Image& image) override;

    void setClipRect(const Rect& r) override;
    void clearClip() override;
    void save() override;
    void restore() override;

    std::int32_t width() const noexcept { return m_width; }
    std::int32_t height() const noexcept { return m_height; }
    const ReferenceDevice& device() const noexcept { return m_device; }
    bool finished() const noexcept { return m_finished; }

    // Completes the recording (restoring any open saves) and returns the page.
    Metafile finish();

private:
    // What the canvas wants (m_state) versus what the recorded DC has
    // (m_dc); records are written lazily, just before a drawing call needs them.
    struct Wanted {
        TextAlign align = TextAlign::Left;
        BackgroundMode bkMode = BackgroundMode::Opaque;
        Color bkColor = kWhite;
    };
    struct Recorded {
        std::uint32_t pen = 0, brush = 0, font = 0; // handle-table indexes, 0 = stock default
        std::optional<Pen> penValue;
        std::optional<Brush> brushValue;
        std::optional<Font> fontValue;
        std::optional<std::uint32_t> align;
        std::optional<std::uint32_t> bkMode;
        std::optional<Color> bkColor;
        std::optional<Color> textColor;
    };
    struct Saved {
        Font font;
        Pen pen;
        Brush brush;
        Wanted state;
        Recorded dc;
    };

    void checkOpen() const;
    void realizePen();
    void realizeBrush();
    void realizeFont();
    void realizeText();
    void replaceObject(std::uint32_t& slot, std::uint32_t created);
    bool referencedBySaved(std::uint32_t handle) const;

    EmfWriter m_writer;
    TextMeasurer& m_measurer;
    ReferenceDevice m_device;
    std::int32_t m_width;
    std::int32_t m_height;
    Font m_font;
    Pen m_pen;
    Brush m_brush;
    Wanted m_state;
    Recorded m_dc;
    std::vector<Saved> m_saved;
    bool m_finished = false;
};

} // namespace vistel::emf
