/*
 * Declares one free function per EMF record type, all with the same signature, so play() can
 * dispatch to whichever handler FindHandler returns for a record type. A handler receives the
 * player, the whole record and a reader over the record's body. TooShort lets a handler test,
 * after reading, whether any of its reads ran past the body. The signature macro exists only
 * inside this header and is undefined at its end.
 */
#pragma once
// Declarations of the record handlers, one per EMF record type, grouped by
// the file that holds them. Each reads its record through the body reader and
// changes the player's state or draws.

#include "player.h"

namespace vistel::emf_qt::handlers {

using emf::ByteReader;
using emf::Record;

// A record whose fields ran past its end: counted and skipped.
inline bool TooShort(Player& p, const ByteReader& in) {
    // A true result has already counted one damaged record and added a warning through
    // Player::damaged.
    if (!in.failed()) return false;
    p.damaged("record too short for its fields");
    return true;
}

// `in` is non-const, so a handler advances it as it reads fields.
#define VISTEL_EMF_HANDLER(name) void name(Player& p, const Record& rec, ByteReader& in)

// player_state.cpp
VISTEL_EMF_HANDLER(Header);
VISTEL_EMF_HANDLER(Eof);
VISTEL_EMF_HANDLER(SetMapMode);
VISTEL_EMF_HANDLER(SetWindowExtEx);
VISTEL_EMF_HANDLER(SetWindowOrgEx);
VISTEL_EMF_HANDLER(SetViewportExtEx);
VISTEL_EMF_HANDLER(SetViewportOrgEx);
VISTEL_EMF_HANDLER(ScaleViewportExtEx);
VISTEL_EMF_HANDLER(ScaleWindowExtEx);
VISTEL_EMF_HANDLER(SetWorldTransform);
VISTEL_EMF_HANDLER(ModifyWorldTransform);
VISTEL_EMF_HANDLER(SetBkMode);
VISTEL_EMF_HANDLER(SetBkColor);
VISTEL_EMF_HANDLER(SetTextColor);
VISTEL_EMF_HANDLER(SetTextAlign);
VISTEL_EMF_HANDLER(SetPolyFillMode);
VISTEL_EMF_HANDLER(SetRop2);
VISTEL_EMF_HANDLER(SetStretchBltMode);
VISTEL_EMF_HANDLER(SetArcDirection);
VISTEL_EMF_HANDLER(SetMiterLimit);
VISTEL_EMF_HANDLER(SaveDc);
VISTEL_EMF_HANDLER(RestoreDc);
VISTEL_EMF_HANDLER(IntersectClipRect);
VISTEL_EMF_HANDLER(ExcludeClipRect);
VISTEL_EMF_HANDLER(OffsetClipRgn);
VISTEL_EMF_HANDLER(ExtSelectClipRgn);
VISTEL_EMF_HANDLER(SetMetaRgn);
VISTEL_EMF_HANDLER(SelectClipPath);
VISTEL_EMF_HANDLER(MoveToEx);
// Records dispatched to Ignore have a handler, so play() does not count them as unsupported.
VISTEL_EMF_HANDLER(Ignore);

// player_objects.cpp
VISTEL_EMF_HANDLER(CreatePen);
VISTEL_EMF_HANDLER(ExtCreatePen);
VISTEL_EMF_HANDLER(CreateBrushIndirect);
VISTEL_EMF_HANDLER(CreateDibPatternBrushPt);
VISTEL_EMF_HANDLER(CreateMonoBrush);
VISTEL_EMF_HANDLER(ExtCreateFontIndirectW);
VISTEL_EMF_HANDLER(CreatePalette);
VISTEL_EMF_HANDLER(SelectObject);
VISTEL_EMF_HANDLER(DeleteObject);

// player_shapes.cpp
VISTEL_EMF_HANDLER(LineTo);
VISTEL_EMF_HANDLER(Polyline);
VISTEL_EMF_HANDLER(Polyline16);
VISTEL_EMF_HANDLER(PolylineTo);
VISTEL_EMF_HANDLER(PolylineTo16);
VISTEL_EMF_HANDLER(Polygon);
VISTEL_EMF_HANDLER(Polygon16);
VISTEL_EMF_HANDLER(PolyBezier);
VISTEL_EMF_HANDLER(PolyBezier16);
VISTEL_EMF_HANDLER(PolyBezierTo);
VISTEL_EMF_HANDLER(PolyBezierTo16);
VISTEL_EMF_HANDLER(PolyPolyline);
VISTEL_EMF_HANDLER(PolyPolyline16);
VISTEL_EMF_HANDLER(PolyPolygon);
VISTEL_EMF_HANDLER(PolyPolygon16);
VISTEL_EMF_HANDLER(Rectangle);
VISTEL_EMF_HANDLER(RoundRect);
VISTEL_EMF_HANDLER(Ellipse);
VISTEL_EMF_HANDLER(Arc);
VISTEL_EMF_HANDLER(ArcTo);
VISTEL_EMF_HANDLER(Chord);
VISTEL_EMF_HANDLER(Pie);
VISTEL_EMF_HANDLER(AngleArc);
VISTEL_EMF_HANDLER(SetPixelV);
// While DcState::inPath is set, Player::drawPath and drawPolyline add geometry to the DC path in
// logical units instead of drawing it.
VISTEL_EMF_HANDLER(BeginPath);
VISTEL_EMF_HANDLER(EndPath);
VISTEL_EMF_HANDLER(CloseFigure);
VISTEL_EMF_HANDLER(AbortPath);
VISTEL_EMF_HANDLER(FillPath);
VISTEL_EMF_HANDLER(StrokePath);
VISTEL_EMF_HANDLER(StrokeAndFillPath);
VISTEL_EMF_HANDLER(FlattenPath);
VISTEL_EMF_HANDLER(GradientFill);
VISTEL_EMF_HANDLER(FillRgn);
VISTEL_EMF_HANDLER(PaintRgn);

// player_text.cpp
VISTEL_EMF_HANDLER(ExtTextOutW);
VISTEL_EMF_HANDLER(ExtTextOutA);
VISTEL_EMF_HANDLER(SmallTextOut);

// player_bitmaps.cpp
VISTEL_EMF_HANDLER(BitBlt);
VISTEL_EMF_HANDLER(StretchBlt);
VISTEL_EMF_HANDLER(StretchDiBits);
VISTEL_EMF_HANDLER(SetDiBitsToDevice);
VISTEL_EMF_HANDLER(AlphaBlend);
VISTEL_EMF_HANDLER(TransparentBlt);

#undef VISTEL_EMF_HANDLER

} // namespace vistel::emf_qt::handlers
