#pragma once
// A canvas that keeps its state and measures text but draws nowhere. The
// report printer hands it out when a page could not be opened, so the report
// goes on with a canvas that is valid (never a released one) and the failed
// page stays empty.

#include "emf/canvas.h"
#include "emf/text_encoding.h"
#include "emf/text_measurer.h"

#include <numeric>

namespace vistel::reportprinter {

class DiscardCanvas final : public emf::Canvas {
public:
    explicit DiscardCanvas(emf::TextMeasurer& measurer) : m_measurer(measurer) {}

    void setFont(const emf::Font& font) override { m_font = font; }
    const emf::Font& font() const override { return m_font; }
    void setPen(const emf::Pen& pen) override { m_pen = pen; }
    const emf::Pen& pen() const override { return m_pen; }
    void setBrush(const emf::Brush& brush) override { m_brush = brush; }
    const emf::Brush& brush() const override { return m_brush; }
    void setTextAlign(emf::TextAlign) override {}
    void setBackgroundMode(emf::BackgroundMode) override {}
    void textOut(std::int32_t, std::int32_t, std::string_view) override {}
    std::int32_t textWidth(std::string_view text) override {
        const auto a = m_measurer.advances(m_font, emf::Utf8ToUtf16(text));
        return std::int32_t(std::accumulate(a.begin(), a.end(), std::int64_t(0)));
    }
    std::int32_t textHeight(std::string_view) override { return m_measurer.metrics(m_font).height(); }
    void rectangle(const emf::Rect&) override {}
    void ellipse(const emf::Rect&) override {}
    void moveTo(std::int32_t, std::int32_t) override {}
    void lineTo(std::int32_t, std::int32_t) override {}
    void polyline(std::span<const emf::Point>) override {}
    void polygon(std::span<const emf::Point>) override {}
    void fillRect(const emf::Rect&) override {}
    void drawImage(const emf::Rect&, const emf::Image&) override {}
    void setClipRect(const emf::Rect&) override {}
    void clearClip() override {}
    void save() override {}
    void restore() override {}

private:
    emf::TextMeasurer& m_measurer;
    emf::Font m_font;
    emf::Pen m_pen;
    emf::Brush m_brush;
};

} // namespace vistel::reportprinter
