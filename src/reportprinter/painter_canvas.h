#pragma once
// PainterCanvas: the engine's Canvas drawing straight onto a QPainter, for
// reports printed directly on the printer. Coordinates are device pixels of
// the painter's device; fonts in points come out at the canvas's
// pixels-per-inch. Text is measured with the same measurer the recording
// canvas uses, so a report breaks its lines the same way on paper as in a
// recorded page.

#include "emf/canvas.h"
#include "emf/text_measurer.h"

#include <QPainter>

#include <vector>

namespace vistel::reportprinter {

class PainterCanvas final : public emf::Canvas {
public:
    // The painter and the measurer must outlive the canvas.
    PainterCanvas(QPainter& painter, emf::TextMeasurer& measurer, std::int32_t pixelsPerInch);

    // Selects font, pen and brush into the painter again (after a page break
    // the device starts a fresh page state).
    void refresh();
    void setFontPixelsPerInch(std::int32_t pixelsPerInch);

    void setFont(const emf::Font& font) override;
    const emf::Font& font() const override { return m_state.font; }
    void setPen(const emf::Pen& pen) override;
    const emf::Pen& pen() const override { return m_state.pen; }
    void setBrush(const emf::Brush& brush) override;
    const emf::Brush& brush() const override { return m_state.brush; }
    void setTextAlign(emf::TextAlign align) override { m_state.align = align; }
    void setBackgroundMode(emf::BackgroundMode mode) override { m_state.bkMode = mode; }
    void textOut(std::int32_t x, std::int32_t y, std::string_view text) override;
    std::int32_t textWidth(std::string_view text) override;
    std::int32_t textHeight(std::string_view text) override;
    void rectangle(const emf::Rect& r) override;
    void ellipse(const emf::Rect& r) override;
    void moveTo(std::int32_t x, std::int32_t y) override;
    void lineTo(std::int32_t x, std::int32_t y) override;
    void polyline(std::span<const emf::Point> points) override;
    void polygon(std::span<const emf::Point> points) override;
    void fillRect(const emf::Rect& r) override;
    void drawImage(const emf::Rect& dest, const emf::Image& image) override;
    void setClipRect(const emf::Rect& r) override;
    void clearClip() override;
    void save() override;
    void restore() override;

private:
    struct State {
        emf::Font font;
        emf::Pen pen;
        emf::Brush brush;
        emf::TextAlign align = emf::TextAlign::Left;
        emf::BackgroundMode bkMode = emf::BackgroundMode::Opaque;
        emf::Color bkColor = emf::kWhite;
        bool clipped = false;
        emf::Rect clip;
    };
    void applyPen();
    void applyBrush();
    void applyClip();

    QPainter& m_painter;
    emf::TextMeasurer& m_measurer;
    State m_state;
    std::vector<State> m_saved;
    emf::Point m_position;
};

} // namespace vistel::reportprinter
