/*
 * Drives RecordingCanvas through its drawing calls, finishes it, decodes the bytes with test::Walk
 * and checks records by type and by byte offset within each record. The canvas writes state only
 * when it changes: pens, brushes and fonts are created when first used, deleted when replaced, and
 * saved state travels through SaveDC and RestoreDC pairs that finish() closes. Text widths come
 * from the fixed-pitch measurer, whose advance is a per-mille share of the em. The last two tests
 * cover UTF-8 to UTF-16 conversion and the measurer itself.
 */
#include "emf/recording_canvas.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "emf/text_encoding.h"
#include "emf_walk.h"

namespace vistel::emf {
namespace {

using test::I32;
using test::U32;

// 600 pixels per inch on both axes; the last two fields are the device's pixel width and height,
// as the A4 test below shows.
constexpr ReferenceDevice k600{600, 600, 0, 0};

struct Fixture {
    // 500 thousandths of the em per character: at 10 pt and 600 dpi the em is 83 and each advance
    // 42.
    FixedPitchTextMeasurer measurer{500};
    RecordingCanvas canvas{4961, 7016, k600, measurer};
};

TEST(RecordingCanvas, A4PageFrameAndReferenceDevice) {
    FixedPitchTextMeasurer m;
    RecordingCanvas c(4961, 7016, {600, 600, 5100, 7200}, m);
    const auto mf = c.finish();
    const auto b = mf.bytes();
    test::Walk(b);
    EXPECT_EQ(I32(b, 32), 21002) << "4961 px at 600 dpi in 0.01 mm";
    // 7016 × 2540 / 600 = 29701.07, rounded to 29701.
    EXPECT_EQ(I32(b, 36), 29701);
    EXPECT_EQ(I32(b, 72), 5100);
    EXPECT_EQ(I32(b, 76), 7200);
    EXPECT_EQ(I32(b, 80), 216);   // 5100 px = 215.9 mm
    // Micrometres are exact: 5100 / 600 in × 25400 = 215900 and 7200 / 600 in × 25400 = 304800.
    EXPECT_EQ(I32(b, 100), 215900);
    EXPECT_EQ(I32(b, 104), 304800);
}

// Zero or negative page sides and a zero horizontal resolution are refused at construction.
TEST(RecordingCanvas, RejectsImpossibleSizes) {
    FixedPitchTextMeasurer m;
    EXPECT_THROW(RecordingCanvas(0, 10, k600, m), std::invalid_argument);
    EXPECT_THROW(RecordingCanvas(10, -1, k600, m), std::invalid_argument);
    EXPECT_THROW(RecordingCanvas(10, 10, {0, 600, 0, 0}, m), std::invalid_argument);
}

TEST(RecordingCanvas, FontFollowsTheReferenceResolution) {
    struct Case {
        std::int32_t size, ppi, height;
    };
    // The height is minus round(points × ppi / 72): 10 × 600 / 72 = 83.3 → −83, 8 × 96 / 72 = 10.7
    // → −11, 9 × 72 / 72 = 9 → −9.
    for (const auto& c : {Case{10, 600, -83}, Case{10, 96, -13}, Case{8, 96, -11}, Case{9, 72, -9}}) {
        FixedPitchTextMeasurer m;
        RecordingCanvas canvas(100, 100, {c.ppi, c.ppi, 0, 0}, m);
        Font f;
        f.size = c.size;
        f.pixelsPerInch = 1; // ignored: the canvas keeps its own resolution
        canvas.setFont(f);
        EXPECT_EQ(canvas.font().pixelsPerInch, c.ppi);
        EXPECT_EQ(canvas.font().height(), c.height) << c.size << " pt at " << c.ppi;
        canvas.textOut(0, 0, "x");
        const auto font = test::OfType(test::Walk(canvas.finish().bytes()), test::kEmrExtCreateFontIndirectW);
        ASSERT_EQ(font.size(), 1u);
        // Offset 12 is the height, after the 8-byte record header and the 4-byte object index.
        EXPECT_EQ(font[0].i32(12), c.height);
    }
}

TEST(RecordingCanvas, TextRecordsMeasuredAdvancesAndAnchoredBounds) {
    struct Case {
        TextAlign align;
        std::uint32_t flags;
        std::int32_t left;
    };
    // 10 pt at 600 dpi: em 83, advance round(83 × 0.5) = 42, "Hé!" is 126 wide.
    for (const auto& c : {Case{TextAlign::Left, 0, 1000}, Case{TextAlign::Right, 2, 874},
                          Case{TextAlign::Center, 6, 937}}) {
        Fixture f;
        f.canvas.setTextAlign(c.align);
        EXPECT_EQ(f.canvas.textWidth("Hé!"), 126);
        EXPECT_EQ(f.canvas.textHeight("Hé!"), 83);
        f.canvas.textOut(1000, 500, "Hé!");
        const auto recs = test::Walk(f.canvas.finish().bytes());
        // Right and center alignment are the platform flags 2 and 6; the bounds then start 126,
        // the full width, or 63, half of it, left of x = 1000.
        EXPECT_EQ(test::OfType(recs, test::kEmrSetTextAlign).at(0).u32(8), c.flags);
        const auto t = test::OfType(recs, test::kEmrExtTextOutW).at(0);
        // Bounds are inclusive, right = left + 126 − 1 and bottom = 500 + 83 − 1, while the
        // reference point at offset 36 stays at x = 1000 whatever the alignment.
        EXPECT_EQ(t.i32(8), c.left);
        EXPECT_EQ(t.i32(12), 500);
        EXPECT_EQ(t.i32(16), c.left + 125);
        EXPECT_EQ(t.i32(20), 500 + 82);
        EXPECT_EQ(t.i32(36), 1000);
        ASSERT_EQ(t.u32(44), 3u);
        const auto offString = t.u32(48), offDx = t.u32(72);
        // Both offsets count from the record start; the string's second UTF-16 unit is é.
        EXPECT_EQ(t.bytes[offString + 2], 0xE9) << "é as one UTF-16 unit";
        for (int i = 0; i < 3; ++i) EXPECT_EQ(t.u32(offDx + 4 * i), 42u);
    }
}

TEST(RecordingCanvas, TextStateIsWrittenOnlyWhenItChanges) {
    Fixture f;
    Font font;
    font.color = MakeColor(255, 0, 0);
    f.canvas.setFont(font);
    f.canvas.setBackgroundMode(BackgroundMode::Transparent);
    f.canvas.textOut(0, 0, "a");
    f.canvas.textOut(0, 100, "b");
    font.color = MakeColor(0, 0, 255);
    f.canvas.setFont(font); // only the colour changed: the font object stays
    f.canvas.textOut(0, 200, "c");
    const auto recs = test::Walk(f.canvas.finish().bytes());
    EXPECT_EQ(test::OfType(recs, test::kEmrExtCreateFontIndirectW).size(), 1u);
    const auto colors = test::OfType(recs, test::kEmrSetTextColor);
    ASSERT_EQ(colors.size(), 2u);
    // Colours keep red in the low byte: red is 0x0000FF, blue 0xFF0000.
    EXPECT_EQ(colors[0].u32(8), 0x0000FFu);
    EXPECT_EQ(colors[1].u32(8), 0xFF0000u);
    const auto modes = test::OfType(recs, test::kEmrSetBkMode);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].u32(8), 1u); // TRANSPARENT
    // Transparent text needs no background colour, so none is written.
    EXPECT_TRUE(test::OfType(recs, test::kEmrSetBkColor).empty());
}

TEST(RecordingCanvas, SolidBrushMakesTextBackgroundOpaqueInItsColour) {
    Fixture f;
    f.canvas.setBrush({MakeColor(0, 255, 0), BrushStyle::Solid});
    f.canvas.textOut(0, 0, "a");
    f.canvas.setBrush({kWhite, BrushStyle::Clear});
    f.canvas.textOut(0, 0, "b");
    const auto recs = test::Walk(f.canvas.finish().bytes());
    const auto modes = test::OfType(recs, test::kEmrSetBkMode);
    ASSERT_EQ(modes.size(), 2u);
    // A solid brush makes text opaque (2) with the brush colour behind it; a clear brush returns
    // to transparent (1).
    EXPECT_EQ(modes[0].u32(8), 2u);
    EXPECT_EQ(modes[1].u32(8), 1u);
    EXPECT_EQ(test::OfType(recs, test::kEmrSetBkColor).at(0).u32(8), 0x00FF00u);
}

TEST(RecordingCanvas, ChangingToolsReplacesObjectsAndLeavesNoneBehind) {
    Fixture f;
    for (int i = 0; i < 50; ++i) {
        // Width cycles 1 to 3 and font size 8 to 12, so nearly every pass replaces all three
        // objects.
        f.canvas.setPen({MakeColor(std::uint8_t(i), 0, 0), 1 + i % 3, PenStyle::Solid});
        f.canvas.setBrush({MakeColor(0, std::uint8_t(i), 0), BrushStyle::Solid});
        Font font;
        font.size = 8 + i % 5;
        f.canvas.setFont(font);
        f.canvas.rectangle({i, i, i + 10, i + 10});
        f.canvas.textOut(i, i, "t");
    }
    const auto mf = f.canvas.finish();
    const auto recs = test::Walk(mf.bytes());
    // Reserved entry, pen, brush and font, plus the one being created before
    // its predecessor is deleted: the table never grows past five.
    EXPECT_EQ(U32(mf.bytes(), 56), 5u);
    const auto created = test::OfType(recs, test::kEmrCreatePen).size() +
                         test::OfType(recs, test::kEmrCreateBrushIndirect).size() +
                         test::OfType(recs, test::kEmrExtCreateFontIndirectW).size();
    EXPECT_EQ(test::OfType(recs, test::kEmrDeleteObject).size(), created) << "every object deleted";
}

TEST(RecordingCanvas, SameToolsAreNotRecordedTwice) {
    Fixture f;
    f.canvas.setPen({kBlack, 2, PenStyle::Dot});
    f.canvas.rectangle({0, 0, 10, 10});
    f.canvas.setPen({kBlack, 2, PenStyle::Dot});
    f.canvas.ellipse({0, 0, 10, 10});
    f.canvas.lineTo(5, 5);
    const auto recs = test::Walk(f.canvas.finish().bytes());
    EXPECT_EQ(test::OfType(recs, test::kEmrCreatePen).size(), 1u);
    // The identical pen is kept, and one brush serves both filled shapes.
    EXPECT_EQ(test::OfType(recs, test::kEmrCreateBrushIndirect).size(), 1u);
}

TEST(RecordingCanvas, RestoreBringsBackToolsSelectedBeforeSave) {
    Fixture f;
    f.canvas.setPen({MakeColor(255, 0, 0), 1, PenStyle::Solid});
    f.canvas.rectangle({0, 0, 10, 10});
    f.canvas.save();
    f.canvas.setPen({MakeColor(0, 0, 255), 1, PenStyle::Solid});
    f.canvas.rectangle({0, 0, 10, 10});
    f.canvas.save();
    f.canvas.setPen({MakeColor(0, 255, 0), 1, PenStyle::Solid});
    f.canvas.rectangle({0, 0, 10, 10});
    f.canvas.restore();
    EXPECT_EQ(f.canvas.pen().color, MakeColor(0, 0, 255));
    f.canvas.restore();
    EXPECT_EQ(f.canvas.pen().color, MakeColor(255, 0, 0));
    f.canvas.rectangle({0, 0, 10, 10}); // red again, without a new pen
    f.canvas.restore();                 // unbalanced: ignored
    // Walk() fails if a saved pen was deleted while a RestoreDC still selects it.
    const auto recs = test::Walk(f.canvas.finish().bytes());
    // The restored red pen comes back from the saved state with no new pen; the fourth deletion is
    // the brush.
    EXPECT_EQ(test::OfType(recs, test::kEmrCreatePen).size(), 3u);
    EXPECT_EQ(test::OfType(recs, test::kEmrSaveDc).size(), 2u);
    EXPECT_EQ(test::OfType(recs, test::kEmrRestoreDc).size(), 2u);
    EXPECT_EQ(test::OfType(recs, test::kEmrDeleteObject).size(), 4u); // 3 pens and the brush
}

TEST(RecordingCanvas, FinishClosesOpenSaves) {
    Fixture f;
    f.canvas.save();
    f.canvas.save();
    f.canvas.setBrush({kBlack, BrushStyle::Cross});
    f.canvas.rectangle({0, 0, 5, 5});
    const auto recs = test::Walk(f.canvas.finish().bytes());
    EXPECT_EQ(test::OfType(recs, test::kEmrRestoreDc).size(), 2u);
}

TEST(RecordingCanvas, FillRectCoversExactlyTheRectangleWithoutOutline) {
    Fixture f;
    f.canvas.setPen({kBlack, 5, PenStyle::Solid});
    f.canvas.rectangle({0, 0, 1, 1}); // realises the pen
    f.canvas.setBrush({MakeColor(1, 1, 1), BrushStyle::Solid});
    f.canvas.fillRect({10, 20, 30, 40});
    f.canvas.fillRect({10, 20, 10, 40}); // empty: nothing
    f.canvas.setBrush({kBlack, BrushStyle::Clear});
    f.canvas.fillRect({10, 20, 30, 40}); // clear brush: nothing
    const auto recs = test::Walk(f.canvas.finish().bytes());
    const auto rects = test::OfType(recs, test::kEmrRectangle);
    ASSERT_EQ(rects.size(), 2u);
    // rects[0] is the 1×1 rectangle that realised the pen; the fill's box grows by one on the
    // right and bottom, 30 → 31 and 40 → 41.
    EXPECT_EQ(rects[1].i32(8), 10);
    EXPECT_EQ(rects[1].i32(16), 31);
    EXPECT_EQ(rects[1].i32(20), 41);
    // Null pen around the fill, then the canvas pen again.
    std::size_t i = 0;
    while (recs[i].offset != rects[1].offset) ++i;
    EXPECT_EQ(recs[i - 1].type, test::kEmrSelectObject);
    // 0x80000008 is the stock null pen; the reselected canvas pen is a table index, below the
    // stock-object bit 0x80000000.
    EXPECT_EQ(recs[i - 1].u32(8), 0x80000008u);
    EXPECT_EQ(recs[i + 1].type, test::kEmrSelectObject);
    EXPECT_LT(recs[i + 1].u32(8), 0x80000000u);
}

TEST(RecordingCanvas, ClippingReplacesAndClears) {
    Fixture f;
    f.canvas.setClipRect({1, 2, 3, 4});
    f.canvas.clearClip();
    const auto recs = test::Walk(f.canvas.finish().bytes());
    const std::vector<std::uint32_t> expected{test::kEmrHeader, test::kEmrExtSelectClipRgn,
                                              test::kEmrIntersectClipRect, test::kEmrExtSelectClipRgn, test::kEmrEof};
    EXPECT_EQ(test::Types(recs), expected);
    // Setting a clip first resets clipping, then intersects; clearing records one more reset.
    EXPECT_EQ(recs[1].u32(12), 5u); // RGN_COPY with no region: no clipping
    EXPECT_EQ(recs[2].i32(8), 1);
    // Offsets 8 and 20 are the clip box's left and bottom.
    EXPECT_EQ(recs[2].i32(20), 4);
}

TEST(RecordingCanvas, LinesAndPolygonsNeedTwoPoints) {
    Fixture f;
    const Point one[] = {{1, 1}};
    const Point three[] = {{1, 1}, {5, 1}, {5, 5}};
    f.canvas.polyline(one);
    f.canvas.polygon(one);
    f.canvas.polyline(three);
    f.canvas.polygon(three);
    f.canvas.moveTo(0, 0);
    f.canvas.lineTo(100000, 0);
    const auto recs = test::Walk(f.canvas.finish().bytes());
    // Single points are skipped; the three-point shapes use the 16-bit record forms, while LineTo
    // keeps the full x of 100000.
    EXPECT_EQ(test::OfType(recs, test::kEmrPolyline16).size(), 1u);
    EXPECT_EQ(test::OfType(recs, test::kEmrPolygon16).size(), 1u);
    EXPECT_EQ(test::OfType(recs, test::kEmrLineTo).at(0).i32(8), 100000);
}

TEST(RecordingCanvas, DrawingAfterFinishIsRefused) {
    Fixture f;
    const auto mf = f.canvas.finish();
    EXPECT_FALSE(mf.empty());
    EXPECT_TRUE(f.canvas.finished());
    EXPECT_THROW(f.canvas.textOut(0, 0, "x"), std::logic_error);
    EXPECT_THROW(f.canvas.rectangle({0, 0, 1, 1}), std::logic_error);
    EXPECT_THROW(f.canvas.finish(), std::logic_error);
    // Two advances of 42.
    EXPECT_EQ(f.canvas.textWidth("ab"), 84) << "measuring still works";
}

TEST(TextEncoding, Utf8ToUtf16) {
    struct Case {
        std::string in;
        std::u16string out;
    };
    // Invalid input turns each offending byte into U+FFFD: one for the lone lead byte, two for the
    // overlong C0 AF, three for the encoded surrogate; the four-byte emoji becomes a surrogate
    // pair.
    const Case cases[] = {
        {"", u""},
        {"Abc", u"Abc"},
        {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"},                    // truncated
        {"\xC0\xAF", u"\uFFFD\uFFFD"},          // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
}

TEST(FixedPitchTextMeasurer, SecondHalfOfASurrogatePairAdvancesNothing) {
    FixedPitchTextMeasurer m(600);
    Font f;
    f.pixelsPerInch = 72; // em 10
    // 600 thousandths of an em of 10 give 6; the low surrogate gets 0, so the list keeps one entry
    // per UTF-16 unit.
    EXPECT_EQ(m.advances(f, u"a\U0001F600b"), (std::vector<std::int32_t>{6, 6, 0, 6}));
    EXPECT_EQ(m.metrics(f).ascent, 8);
    EXPECT_EQ(m.metrics(f).height(), 10);
}

} // namespace
} // namespace vistel::emf
