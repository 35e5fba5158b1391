#pragma once
// The drawing canvas that report pages and printable controls draw with.
// It offers what a GDI-style canvas offers the report engine: a font with
// pixels-per-inch, a pen, a brush, text out with anchoring and background
// mode, text metrics, rectangles, ellipses, lines, fills, images and
// clipping. Coordinates are integer device pixels of the output (for a
// recorded page: pixels of the reference device). Two implementations: the
// recording canvas (pages stored as EMF) and a QPainter canvas (direct
// printing).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vistel::emf {

// A colour as the platform stores it: 0x00BBGGRR (red in the low byte).
using Color = std::uint32_t;
constexpr Color MakeColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept {
    return Color(r) | (Color(g) << 8) | (Color(b) << 16);
}
constexpr std::uint8_t RedOf(Color c) noexcept { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t GreenOf(Color c) noexcept { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(Color c) noexcept { return std::uint8_t((c >> 16) & 0xFF); }
constexpr Color kBlack = 0x000000;
constexpr Color kWhite = 0xFFFFFF;

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// left/top inclusive, right/bottom exclusive, as the platform's drawing calls take them.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Same order as the report engine's pen styles (and the platform's PS_* values).
enum class PenStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };

// Same order as the report engine's brush styles.
enum class BrushStyle : std::uint8_t { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };

struct Pen {
    Color color = kBlack;
    std::int32_t width = 1; // device pixels; 0 and 1 are a one-pixel line
    PenStyle style = PenStyle::Solid;
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
    Color color = kWhite;
    BrushStyle style = BrushStyle::Solid;
    friend bool operator==(const Brush&, const Brush&) = default;
};

// A font as the report engine holds it: a face, a size in points and the
// resolution that turns points into pixels. `height` in pixels follows the
// platform's convention: negative = character height (em), positive = cell
// height (ascent + descent).
struct Font {
    std::string name = "Arial";
    std::int32_t size = 10; // points
    std::int32_t pixelsPerInch = 96;
    Color color = kBlack;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::int32_t orientation = 0; // tenths of a degree, counter-clockwise
    std::uint8_t charset = 1;     // DEFAULT_CHARSET

    // -round(size × pixelsPerInch / 72), rounded half away from zero as the
    // platform's MulDiv does.
    std::int32_t height() const noexcept {
        const std::int64_t num = std::int64_t(size) * pixelsPerInch;
        const std::int64_t q = (num >= 0 ? num + 36 : num - 36) / 72;
        return std::int32_t(-q);
    }
    friend bool operator==(const Font&, const Font&) = default;
};

// Horizontal anchor of text at the reference point; the vertical anchor is
// the top of the text cell (the platform's default).
enum class TextAlign : std::uint8_t { Left, Right, Center };
enum class BackgroundMode : std::uint8_t { Transparent, Opaque };

// An image in 8-bit BGRA, top row first, not premultiplied.
struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, width × height
    bool opaque() const noexcept {
        for (auto p : pixels)
            if ((p >> 24) != 0xFF) return false;
        return true;
    }
};

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void setFont(const Font& font) = 0;
    virtual const Font& font() const = 0;
    virtual void setPen(const Pen& pen) = 0;
    virtual const Pen& pen() const = 0;
    // Setting the brush also sets the text background as the engine's
    // canvas does: background colour = brush colour, mode opaque for a solid
    // brush and transparent otherwise. setBackgroundMode overrides until the
    // next brush change.
    virtual void setBrush(const Brush& brush) = 0;
    virtual const Brush& brush() const = 0;
    virtual void setTextAlign(TextAlign align) = 0;
    virtual void setBackgroundMode(BackgroundMode mode) = 0;

    // UTF-8 text with its cell's top at y, anchored at x by the text alignment.
    virtual void textOut(std::int32_t x, std::int32_t y, std::string_view text) = 0;
    // Width and height of a text in the current font, in device pixels.
    virtual std::int32_t textWidth(std::string_view text) = 0;
    virtual std::int32_t textHeight(std::string_view text) = 0;

    // Outlined with the pen, filled with the brush (right/bottom exclusive).
    virtual void rectangle(const Rect& r) = 0;
    virtual void ellipse(const Rect& r) = 0;
    virtual void moveTo(std::int32_t x, std::int32_t y) = 0;
    virtual void lineTo(std::int32_t x, std::int32_t y) = 0; // end point not drawn
    virtual void polyline(std::span<const Point> points) = 0;
    virtual void polygon(std::span<const Point> points) = 0;
    // Fills with the brush only, no outline; the whole rectangle (right/bottom exclusive).
    virtual void fillRect(const Rect& r) = 0;
    // Draws an image stretched over a rectangle; translucent pixels blend.
    virtual void drawImage(const Rect& dest, const Image& image) = 0;

    // Limits drawing to a rectangle (replacing any clip); clearClip lifts it.
    virtual void setClipRect(const Rect& r) = 0;
    virtual void clearClip() = 0;

    // Saves and restores pen, brush, font, alignment, background and clip.
    virtual void save() = 0;
    virtual void restore() = 0;
};

} // namespace vistel::emf
