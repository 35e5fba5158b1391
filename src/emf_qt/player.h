#pragma once
// Internals of the EMF player: the Player object with its device-context
// state, object table and the painter it draws on. Record handlers live in
// the player_*.cpp files and are found through the table in record_table.cpp.

#include "dc_state.h"
#include "emf/emf_header.h"
#include "emf/record_reader.h"
#include "emf_qt/emf_player.h"

#include <QPainter>
#include <QPolygonF>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vistel::emf_qt {

class Player;
using RecordHandler = void (*)(Player&, const emf::Record&, emf::ByteReader& body);

enum class Coverage { Full, Partial, Ignored };

struct HandlerEntry {
    std::uint32_t type = 0;
    RecordHandler handler = nullptr;
    Coverage coverage = Coverage::Ignored;
};

const HandlerEntry* FindHandler(std::uint32_t type) noexcept;
const std::vector<HandlerEntry>& HandlerTable();

class Player {
public:
    Player(QPainter& painter, const emf::EmfHeader& header, const QRectF& target, PlayReport& report);
    ~Player();

    void play(const emf::Record& record);

    // --- used by handlers ---
    DcState& dc() { return m_dc; }
    QPainter& painter() { return m_painter; }
    const emf::EmfHeader& header() const { return m_header; }
    void warn(const std::string& text);
    void damaged(const std::string& text); // the record is skipped

    // Transforms: logical → reference device, reference device → target.
    QTransform pageTransform() const;
    QTransform logicalToDevice() const { return m_dc.world * pageTransform(); }
    const QTransform& deviceToTarget() const { return m_deviceToTarget; }
    QTransform logicalToTarget() const { return logicalToDevice() * m_deviceToTarget; }
    bool transformUsable(const QTransform& t) const;

    // Drawing with the current pen and brush; inside a path bracket the shape
    // is added to the path instead.
    void drawPath(const QPainterPath& path, bool fill, bool stroke);
    void drawPolyline(const QPolygonF& points);
    void fillDeviceRect(const QRectF& deviceRect, const QColor& color);
    void drawImage(const QRectF& logicalDest, const QImage& image, const QRectF& source, std::uint32_t rop,
                   double alpha = 1.0);
    void applyClip();     // sets the painter's clip from the state
    void clipChanged() { m_clipDirty = true; }

    // Object table.
    void setObject(std::uint32_t index, GdiObject object);
    const GdiObject* object(std::uint32_t index);
    bool validIndex(std::uint32_t index) const { return index > 0 && index < m_objects.size(); }
    void selectObject(std::uint32_t index);
    void deleteObject(std::uint32_t index);

    void saveDc();
    void restoreDc(std::int32_t relative);

    // Reference-device size helpers.
    QSizeF devicePixels() const;
    QSizeF deviceMillimeters() const;

private:
    QPen makePen(const QTransform& toTarget) const;
    QBrush makeBrush(const QTransform& toTarget) const;
    QPen strokePen(const QTransform& toTarget, const QRectF& logicalBounds) const;
    bool ropSkips() const;
    QPainter::CompositionMode ropMode() const;
    void applyRop(); // the ROP2 mix for pens and fills, unsmoothed for bitwise mixes

    QPainter& m_painter;
    emf::EmfHeader m_header;
    PlayReport& m_report;
    QTransform m_deviceToTarget; // includes the caller's transform
    QTransform m_base;           // the caller's transform
    std::optional<QPainterPath> m_baseClip; // the caller's clip, in its coordinates
    DcState m_dc;
    std::vector<DcState> m_saved;
    std::size_t m_savedOverflow = 0;
    std::vector<GdiObject> m_objects;
    bool m_clipDirty = true;
    bool m_raster = false; // bitwise raster operations available
    bool m_smooth = false; // the caller asked for antialiased drawing
    std::size_t m_recordIndex = 0;
    std::size_t m_recordOffset = 0;
    std::uint32_t m_recordType = 0;
};

// Geometry readers shared by handlers (all bounds-checked through ByteReader).
QRectF ReadRectL(emf::ByteReader& in);    // inclusive-exclusive as QRectF from l,t,r,b
QPointF ReadPointL(emf::ByteReader& in);
QPointF ReadPointS(emf::ByteReader& in);
QTransform ReadXForm(emf::ByteReader& in);
// The rectangles of region data as one area. Regions of many rectangles are
// merged through QRegion (fast for the banded rectangles regions hold); past a
// fixed count their bounding box stands in, so a huge region cannot stall.
QPainterPath ReadRegionRects(emf::ByteReader& in, std::uint32_t count);
// True when the path is one axis-aligned rectangle (then *rect is it).
bool IsRectPath(const QPainterPath& path, QRectF* rect);

} // namespace vistel::emf_qt
