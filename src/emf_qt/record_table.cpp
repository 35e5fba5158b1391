// The one table of record handlers: which function draws each record type and
// how fully it is supported. CoverageList() prints it.
#include "emf/record_types.h"
#include "handlers.h"

#include <array>

namespace vistel::emf_qt {

namespace {

using emf::RecordType;
namespace h = handlers;

// Single-letter aliases keep each table row short.
constexpr Coverage F = Coverage::Full, P = Coverage::Partial, I = Coverage::Ignored;

// Each row pairs a numeric record type with its handler and coverage level. The vector is a
// function-local static built on the first call, so the reference stays valid for the rest of the
// program. index() stores each row at a[type], so every type listed must be at most
// emf::kMaxRecordType. If a type appeared twice, the later row would win the lookup.
const std::vector<HandlerEntry>& table() {
    static const std::vector<HandlerEntry> entries = {
        {1, h::Header, F}, {14, h::Eof, F},
        // State
        {17, h::SetMapMode, F}, {9, h::SetWindowExtEx, F}, {10, h::SetWindowOrgEx, F},
        {11, h::SetViewportExtEx, F}, {12, h::SetViewportOrgEx, F}, {31, h::ScaleViewportExtEx, F},
        {32, h::ScaleWindowExtEx, F}, {35, h::SetWorldTransform, F}, {36, h::ModifyWorldTransform, F},
        {18, h::SetBkMode, F}, {25, h::SetBkColor, F}, {24, h::SetTextColor, F}, {22, h::SetTextAlign, F},
        {19, h::SetPolyFillMode, F}, {20, h::SetRop2, P}, {21, h::SetStretchBltMode, F},
        {57, h::SetArcDirection, F}, {58, h::SetMiterLimit, F}, {33, h::SaveDc, F}, {34, h::RestoreDc, F},
        {30, h::IntersectClipRect, F}, {29, h::ExcludeClipRect, F}, {26, h::OffsetClipRgn, F},
        {75, h::ExtSelectClipRgn, F}, {28, h::SetMetaRgn, F}, {67, h::SelectClipPath, F}, {27, h::MoveToEx, F},
        // Objects
        {38, h::CreatePen, F}, {95, h::ExtCreatePen, P}, {39, h::CreateBrushIndirect, F},
        {94, h::CreateDibPatternBrushPt, F}, {93, h::CreateMonoBrush, F}, {82, h::ExtCreateFontIndirectW, P},
        {49, h::CreatePalette, P}, {37, h::SelectObject, F}, {40, h::DeleteObject, F},
        // Shapes and paths
        {54, h::LineTo, F}, {4, h::Polyline, F}, {87, h::Polyline16, F}, {6, h::PolylineTo, F},
        {89, h::PolylineTo16, F}, {3, h::Polygon, F}, {86, h::Polygon16, F}, {2, h::PolyBezier, F},
        {85, h::PolyBezier16, F}, {5, h::PolyBezierTo, F}, {88, h::PolyBezierTo16, F}, {7, h::PolyPolyline, F},
        {90, h::PolyPolyline16, F}, {8, h::PolyPolygon, F}, {91, h::PolyPolygon16, F}, {43, h::Rectangle, F},
        {44, h::RoundRect, F}, {42, h::Ellipse, F}, {45, h::Arc, F}, {55, h::ArcTo, F}, {46, h::Chord, F},
        {47, h::Pie, F}, {41, h::AngleArc, F}, {15, h::SetPixelV, F}, {59, h::BeginPath, F},
        {60, h::EndPath, F}, {61, h::CloseFigure, F}, {68, h::AbortPath, F}, {62, h::FillPath, F},
        {64, h::StrokePath, F}, {63, h::StrokeAndFillPath, F}, {65, h::FlattenPath, F},
        {118, h::GradientFill, P}, {71, h::FillRgn, F}, {74, h::PaintRgn, F}, {72, h::FrameRgn, P},
        {73, h::InvertRgn, P}, {56, h::PolyDraw, F}, {92, h::PolyDraw16, F},
        // Text
        {84, h::ExtTextOutW, P}, {83, h::ExtTextOutA, P}, {108, h::SmallTextOut, P},
        // Bitmaps
        {76, h::BitBlt, P}, {77, h::StretchBlt, P}, {81, h::StretchDiBits, P}, {80, h::SetDiBitsToDevice, F},
        {114, h::AlphaBlend, F}, {116, h::TransparentBlt, F}, {78, h::MaskBlt, P},
        // Records that change nothing we draw: comments (EMF+ data: the GDI records that
        // follow draw the same picture), palettes, colour management, layout hints.
        {70, h::Ignore, I}, {48, h::Ignore, I}, {50, h::Ignore, I}, {51, h::Ignore, I}, {52, h::Ignore, I},
        {98, h::Ignore, I}, {13, h::Ignore, I}, {16, h::Ignore, I}, {115, h::Ignore, I}, {23, h::Ignore, I},
        {99, h::Ignore, I}, {100, h::Ignore, I}, {101, h::Ignore, I}, {122, h::Ignore, I}, {111, h::Ignore, I},
        {112, h::Ignore, I}, {113, h::Ignore, I}, {109, h::Ignore, I}, {119, h::Ignore, I},
        {120, h::Ignore, I}, {104, h::Ignore, I},
    };
    return entries;
}

// Builds, once, an array with one slot per record type that points at that type's row, or is null
// where there is no row. The pointers into the vector stay valid because the vector is const and
// never changes after construction.
const std::array<const HandlerEntry*, emf::kMaxRecordType + 1>& index() {
    static const auto lookup = [] {
        std::array<const HandlerEntry*, emf::kMaxRecordType + 1> a{};
        for (const auto& e : table()) a[e.type] = &e;
        return a;
    }();
    return lookup;
}

} // namespace

// Exposes the rows in table order, for callers that walk every handler.
const std::vector<HandlerEntry>& HandlerTable() { return table(); }

// The bounds check comes first, so a record type read from a file that is above the maximum gives
// null instead of indexing past the array.
const HandlerEntry* FindHandler(std::uint32_t type) noexcept {
    return type <= emf::kMaxRecordType ? index()[type] : nullptr;
}

// Walks types 1 through kMaxRecordType, skips any type RecordName leaves empty, and writes one
// "name coverage" line per type. A named type with no row prints "not drawn"; for example, type 20
// prints its name followed by "partial".
std::string CoverageList() {
    std::string out;
    for (std::uint32_t type = 1; type <= emf::kMaxRecordType; ++type) {
        const auto name = emf::RecordName(type);
        if (name.empty()) continue;
        const HandlerEntry* e = FindHandler(type);
        const char* how = !e ? "not drawn" : e->coverage == Coverage::Full ? "full"
                                           : e->coverage == Coverage::Partial ? "partial" : "ignored";
        out += std::string(name) + " " + how + "\n";
    }
    return out;
}

} // namespace vistel::emf_qt
