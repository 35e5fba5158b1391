#pragma once
// Writes standard enhanced-metafile bytes, record by record, from the public
// record layouts ([MS-EMF] 2.3). The writer keeps the header honest: bounds of
// everything drawn, the picture frame, the record and byte totals and the size
// of the object handle table (freed handle slots are reused, lowest first).
// Coordinates are logical units (device pixels of the reference device in
// the default mapping mode); sizes are checked so every record stays valid.
//
// Misuse (an unknown or freed handle, a RestoreDC past the saved states, a
// call after finish) throws std::logic_error: it is a bug in the caller.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emf/canvas.h"
#include "emf/metafile.h"

namespace vistel::emf {

class EmfWriter {
public:
    struct Header {
        Rect frame;                          // picture frame in 0.01 mm
        std::int32_t deviceWidth = 0;        // reference device in pixels
        std::int32_t deviceHeight = 0;
        std::int32_t millimetersWidth = 0;   // reference device in millimetres
        std::int32_t millimetersHeight = 0;
        std::int32_t micrometersWidth = 0;   // the same in micrometres (more exact)
        std::int32_t micrometersHeight = 0;
        std::u16string description;          // "app\0title\0" or empty; a final NUL is added
    };

    // The platform's logical font ([MS-EMF] 2.2.13 LogFont); faceName up to 31 units.
    struct LogFont {
        std::int32_t height = 0;
        std::int32_t width = 0;
        std::int32_t escapement = 0;
        std::int32_t orientation = 0;
        std::int32_t weight = 400;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        std::uint8_t charSet = 1;
        std::uint8_t outPrecision = 0;
        std::uint8_t clipPrecision = 0;
        std::uint8_t quality = 0;
        std::uint8_t pitchAndFamily = 0;
        std::u16string faceName;
    };

    enum class StockObject : std::uint32_t {
        WhiteBrush = 0, LightGrayBrush = 1, GrayBrush = 2, DarkGrayBrush = 3, BlackBrush = 4, NullBrush = 5,
        WhitePen = 6, BlackPen = 7, NullPen = 8, OemFixedFont = 10, AnsiFixedFont = 11, AnsiVarFont = 12,
        SystemFont = 13, DeviceDefaultFont = 14, DefaultPalette = 15, SystemFixedFont = 16, DefaultGuiFont = 17,
    };

    // Text alignment bits (TA_*), background modes, fill modes, ExtTextOut options.
    static constexpr std::uint32_t kTaLeft = 0, kTaRight = 2, kTaCenter = 6, kTaTop = 0, kTaBottom = 8,
                                   kTaBaseline = 24, kTaUpdateCp = 1;
    static constexpr std::uint32_t kTransparent = 1, kOpaque = 2;
    static constexpr std::uint32_t kAlternate = 1, kWinding = 2;
    static constexpr std::uint32_t kEtoOpaque = 0x2, kEtoClipped = 0x4;

    explicit EmfWriter(Header header);

    // Objects. Each create returns the handle-table index it used (from 1).
    std::uint32_t createPen(PenStyle style, std::int32_t width, Color color);
    std::uint32_t createBrush(BrushStyle style, Color color);
    std::uint32_t createFont(const LogFont& font);
    void selectObject(std::uint32_t handle);
    void selectStockObject(StockObject object);
    void deleteObject(std::uint32_t handle);

    // State.
    void setTextAlign(std::uint32_t flags);
    void setTextColor(Color color);
    void setBkColor(Color color);
    void setBkMode(std::uint32_t mode);
    void setPolyFillMode(std::uint32_t mode);
    void saveDC();
    void restoreDC(std::int32_t relative = -1); // negative: that many levels back
    void intersectClipRect(const Rect& r);
    void excludeClipRect(const Rect& r);
    void resetClip(); // back to no clipping
    std::int32_t saveDepth() const noexcept { return std::int32_t(m_states.size()) - 1; }

    // Drawing.
    void moveTo(Point p);
    void lineTo(Point p);
    void rectangle(const Rect& r);
    void ellipse(const Rect& r);
    void polyline(std::span<const Point> points); // 16-bit record when every point fits
    void polygon(std::span<const Point> points);
    // Text at ref with one advance per UTF-16 unit; bounds = the text's box.
    void extTextOut(Point ref, std::u16string_view text, std::span<const std::int32_t> advances,
                    const Rect& bounds, std::uint32_t options = 0, const Rect& clip = {});
    // A bitmap stretched over dest: opaque images as 24-bit StretchDIBits,
    // translucent ones as 32-bit premultiplied AlphaBlend.
    void drawImage(const Rect& dest, const Image& image);

    // Adds the end-of-file record, completes the header and hands over the bytes.
    Metafile finish();

    std::uint32_t recordCount() const noexcept { return m_records; }
    std::size_t byteCount() const noexcept { return m_bytes.size(); }

private:
    struct DcState {
        std::int32_t penWidth = 1; // of the selected pen, for bounds; 0 = null pen
        Point position;
    };
    struct Slot {
        bool used = false;
        bool pen = false;
        std::int32_t penWidth = 1;
    };

    std::size_t begin(std::uint32_t type);
    void end(std::size_t start);
    void put32(std::uint32_t v);
    void putI32(std::int32_t v) { put32(static_cast<std::uint32_t>(v)); }
    void putRect(const Rect& r);
    void putPoint(Point p) { putI32(p.x); putI32(p.y); }
    void simple(std::uint32_t type, std::initializer_list<std::uint32_t> values);
    std::uint32_t allocateHandle(bool pen, std::int32_t penWidth);
    void include(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
    void includeStroked(const Rect& r);
    void poly(std::uint32_t type32, std::uint32_t type16, std::span<const Point> points);
    void checkOpen() const;
    DcState& state() { return m_states.back(); }

    std::vector<std::uint8_t> m_bytes;
    std::vector<Slot> m_slots{Slot{true}}; // index 0 is reserved for the metafile itself
    std::vector<DcState> m_states{DcState{}};
    std::uint32_t m_records = 0;
    bool m_finished = false;
    bool m_anyBounds = false;
    float m_exScale = 0.0f; // 0.01 mm per logical unit, for text records
    float m_eyScale = 0.0f;
    std::int64_t m_bounds[4] = {0, 0, -1, -1};
};

} // namespace vistel::emf
