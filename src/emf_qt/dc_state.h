#pragma once
// The device-context state of the EMF player: everything that SaveDC copies
// and RestoreDC brings back, in one value type, plus the GDI objects that a
// metafile creates into its object table.

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QVector>

#include <cstdint>
#include <optional>
#include <variant>

namespace vistel::emf_qt {

// A COLORREF (0x00BBGGRR) as a colour.
inline QColor ColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

struct PenSpec {
    std::uint32_t style = 0;   // PS_* with end-cap, join and type bits
    double width = 0;          // logical units; 0 = one device pixel
    QColor color = Qt::black;
    QVector<qreal> dashes;     // PS_USERSTYLE entries, logical units
    bool null() const { return (style & 0xF) == 5; }
};

struct BrushSpec {
    std::uint32_t style = 0;   // BS_SOLID 0, BS_NULL 1, BS_HATCHED 2, patterns 3/5/6
    QColor color = Qt::white;
    std::uint32_t hatch = 0;   // HS_*
    QImage pattern;            // pattern brushes
    bool null() const { return style == 1; }
};

inline BrushSpec SolidBrush(const QColor& color) {
    BrushSpec b;
    b.style = 0;
    b.color = color;
    return b;
}

struct FontSpec {
    std::int32_t height = 0;   // lfHeight: < 0 character height, > 0 cell height, 0 default
    std::int32_t width = 0;    // lfWidth: average character width, 0 natural
    std::int32_t escapement = 0; // tenths of a degree, counter-clockwise
    std::int32_t weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    std::uint8_t charSet = 0;
    std::uint8_t pitchAndFamily = 0;
    QString face;
};

struct PaletteSpec {
    QVector<QColor> entries;
};

using GdiObject = std::variant<std::monostate, PenSpec, BrushSpec, FontSpec, PaletteSpec>;

enum class MapMode : std::uint32_t {
    Text = 1, LoMetric = 2, HiMetric = 3, LoEnglish = 4, HiEnglish = 5, Twips = 6, Isotropic = 7, Anisotropic = 8,
};

// A clip area in reference-device coordinates; none = no clipping.
struct ClipArea {
    std::optional<QPainterPath> path;
};

struct DcState {
    MapMode mapMode = MapMode::Text;
    QPointF windowOrg{0, 0}, viewportOrg{0, 0};
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    QTransform world;              // logical → page space
    bool advancedGraphics = false; // GM_ADVANCED seen (world transform set)

    PenSpec pen;
    BrushSpec brush;
    FontSpec font;

    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    bool bkOpaque = true;          // OPAQUE is the default background mode
    std::uint32_t textAlign = 0;   // TA_* flags
    bool windingFill = false;      // ALTERNATE is the default
    std::uint32_t rop2 = 13;       // R2_COPYPEN
    bool arcClockwise = false;     // AD_COUNTERCLOCKWISE is the default
    double miterLimit = 10;
    std::uint32_t stretchMode = 1;

    QPointF current{0, 0};         // current position, logical units

    ClipArea clip;                 // the clip region
    ClipArea meta;                 // the meta region (SetMetaRgn)

    // The path bracket: BeginPath … EndPath collects geometry instead of drawing.
    bool inPath = false;
    QPainterPath path;             // logical units
    bool pathClosed = false;       // EndPath seen: path ready for fill/stroke/clip
};

} // namespace vistel::emf_qt
