/*
 * Tests EmfWriter by building metafiles through its object and drawing calls, finishing them, and
 * reading the bytes back at fixed offsets. test::Walk first checks framing, header totals and
 * handle use. The cases cover the header and description, handle slot reuse, the fields of pen,
 * brush and font records, and the choice between 16- and 32-bit point records. They also cover
 * bounds tracking, text and image records, and the exceptions thrown on misuse or after finish.
 */
#include "emf/emf_writer.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "emf_walk.h"

namespace vistel::emf {
namespace {

using test::I16;
using test::I32;
using test::U32;

// A 210 × 297 mm frame in hundredths of a millimetre, with matching millimetre and micrometre
// device sizes; only some tests pass a description.
EmfWriter::Header SmallHeader(std::u16string description = {}) {
    EmfWriter::Header h;
    h.frame = {0, 0, 21000, 29700};
    h.deviceWidth = 4960;
    h.deviceHeight = 7016;
    h.millimetersWidth = 210;
    h.millimetersHeight = 297;
    h.micrometersWidth = 210000;
    h.micrometersHeight = 297000;
    h.description = std::move(description);
    return h;
}

TEST(EmfWriter, EmptyPageHasHeaderAndEofOnly) {
    EmfWriter w(SmallHeader());
    const auto mf = w.finish();
    const auto b = mf.bytes();
    const auto recs = test::Walk(b);
    ASSERT_EQ(test::Types(recs), (std::vector<std::uint32_t>{test::kEmrHeader, test::kEmrEof}));
    // Without a description the header is exactly the 108-byte fixed part.
    EXPECT_EQ(U32(b, 4), 108u);
    // Nothing drawn: bounds are the empty rectangle (0, 0, -1, -1).
    EXPECT_EQ(I32(b, 8), 0);
    EXPECT_EQ(I32(b, 16), -1);
    EXPECT_EQ(I32(b, 20), -1);
    EXPECT_EQ(I32(b, 32), 21000);
    EXPECT_EQ(I32(b, 36), 29700);
    EXPECT_EQ(U32(b, 56), 1u) << "handle table holds only the reserved entry";
    EXPECT_EQ(I32(b, 72), 4960);
    EXPECT_EQ(I32(b, 84), 297);
    EXPECT_EQ(I32(b, 104), 297000);
}

TEST(EmfWriter, DescriptionFollowsTheFixedHeaderPaddedToFourBytes) {
    // The explicit length 13 keeps the embedded NUL. The writer adds a final NUL, giving 14
    // characters, 28 bytes and a 136-byte header.
    EmfWriter w(SmallHeader(std::u16string(u"Vistel\0Page 1", 13)));
    const auto mf = w.finish();
    const auto b = mf.bytes();
    test::Walk(b);
    EXPECT_EQ(U32(b, 60), 14u) << "characters including the final NUL";
    EXPECT_EQ(U32(b, 64), 108u);
    EXPECT_EQ(U32(b, 4), 108u + 28u);
    EXPECT_EQ(b[108], 'V');
    // Character 6 is the embedded NUL and character 7 the first letter after it.
    EXPECT_EQ(b[108 + 2 * 6], 0);
    EXPECT_EQ(b[108 + 2 * 7], 'P');
}

TEST(EmfWriter, FreedHandleSlotsAreReusedLowestFirst) {
    EmfWriter w(SmallHeader());
    EXPECT_EQ(w.createPen(PenStyle::Solid, 1, kBlack), 1u);
    EXPECT_EQ(w.createBrush(BrushStyle::Solid, kWhite), 2u);
    EXPECT_EQ(w.createPen(PenStyle::Dash, 1, kBlack), 3u);
    // Slots 1 and 2 are freed while slot 3 stays live.
    w.deleteObject(1);
    w.deleteObject(2);
    EXPECT_EQ(w.createFont({}), 1u);
    EXPECT_EQ(w.createBrush(BrushStyle::Cross, kBlack), 2u);
    // With 1, 2 and 3 taken, the next free slot is 4. The table size of 5 also counts slot 0.
    EXPECT_EQ(w.createBrush(BrushStyle::Clear, kBlack), 4u);
    const auto mf = w.finish();
    test::Walk(mf.bytes());
    EXPECT_EQ(U32(mf.bytes(), 56), 5u);
}

TEST(EmfWriter, ObjectRecordsCarryTheLogicalValues) {
    EmfWriter w(SmallHeader());
    w.createPen(PenStyle::DashDot, 3, MakeColor(1, 2, 3));
    w.createBrush(BrushStyle::DiagCross, MakeColor(9, 8, 7));
    EmfWriter::LogFont lf;
    lf.height = -83;
    lf.weight = 700;
    lf.italic = true;
    lf.strikeOut = true;
    lf.faceName = u"Times New Roman";
    w.createFont(lf);
    const auto recs = test::Walk(w.finish().bytes());
    const auto pen = test::OfType(recs, test::kEmrCreatePen).at(0);
    EXPECT_EQ(pen.bytes.size(), 28u);
    EXPECT_EQ(pen.u32(12), 3u);  // PS_DASHDOT
    EXPECT_EQ(pen.i32(16), 3);   // width
    // Colours are stored with red in the low byte, so MakeColor(1, 2, 3) becomes 0x030201.
    EXPECT_EQ(pen.u32(24), 0x030201u);
    const auto brush = test::OfType(recs, test::kEmrCreateBrushIndirect).at(0);
    EXPECT_EQ(brush.u32(12), 2u);  // BS_HATCHED
    EXPECT_EQ(brush.u32(16), 0x070809u);
    EXPECT_EQ(brush.u32(20), 5u);  // HS_DIAGCROSS
    const auto font = test::OfType(recs, test::kEmrExtCreateFontIndirectW).at(0);
    // The 104 bytes are 8 of record frame, 4 for the handle and a 92-byte LOGFONTW. Its face name
    // takes 32 UTF-16 slots from offset 40.
    EXPECT_EQ(font.bytes.size(), 104u);
    EXPECT_EQ(font.i32(12), -83);
    EXPECT_EQ(font.i32(28), 700);
    EXPECT_EQ(font.bytes[32], 1);  // italic
    EXPECT_EQ(font.bytes[33], 0);  // underline
    EXPECT_EQ(font.bytes[34], 1);  // strike-out
    EXPECT_EQ(font.bytes[35], 1);  // DEFAULT_CHARSET
    std::u16string face;
    // Reads UTF-16 units until a NUL unit or the end of the face name field.
    for (std::size_t i = 40; i < 104 && font.bytes[i] | font.bytes[i + 1]; i += 2)
        face.push_back(char16_t(font.bytes[i] | font.bytes[i + 1] << 8));
    EXPECT_EQ(face, u"Times New Roman");
}

TEST(EmfWriter, LongFaceNamesAreCutAndTerminated) {
    EmfWriter w(SmallHeader());
    EmfWriter::LogFont lf;
    lf.faceName = std::u16string(40, u'x');
    w.createFont(lf);
    const auto font = test::OfType(test::Walk(w.finish().bytes()), test::kEmrExtCreateFontIndirectW).at(0);
    // 40 characters are cut to 31 so that the 32nd slot holds the terminating NUL.
    EXPECT_EQ(font.bytes[40 + 2 * 30], 'x');
    EXPECT_EQ(font.bytes[40 + 2 * 31], 0);
}

TEST(EmfWriter, PolylinesUseSixteenBitPointsOnlyWhenAllFit) {
    struct Case {
        std::vector<Point> points;
        std::uint32_t type;
    };
    // 32767 and -32768 are the 16-bit limits; one past either forces 32-bit points.
    const Case cases[] = {
        {{{0, 0}, {100, -200}, {32767, -32768}}, test::kEmrPolyline16},
        {{{0, 0}, {32768, 5}}, test::kEmrPolyline},
        {{{0, -32769}, {1, 1}}, test::kEmrPolyline},
    };
    for (const auto& c : cases) {
        EmfWriter w(SmallHeader());
        w.polyline(c.points);
        const auto recs = test::Walk(w.finish().bytes());
        ASSERT_EQ(recs.size(), 3u);
        const auto& r = recs[1];
        ASSERT_EQ(r.type, c.type);
        // The point count sits at 24, after the bounds. Points start at 28, taking 4 bytes each as
        // 16-bit and 8 bytes as 32-bit.
        EXPECT_EQ(r.u32(24), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            if (c.type == test::kEmrPolyline16) {
                EXPECT_EQ(I16(r.bytes, 28 + 4 * i), c.points[i].x);
                EXPECT_EQ(I16(r.bytes, 30 + 4 * i), c.points[i].y);
            } else {
                EXPECT_EQ(r.i32(28 + 8 * i), c.points[i].x);
                EXPECT_EQ(r.i32(32 + 8 * i), c.points[i].y);
            }
        }
    }
}

TEST(EmfWriter, PolygonRecordsItsBounds) {
    EmfWriter w(SmallHeader());
    const Point pts[] = {{10, 50}, {-5, 20}, {30, 7}};
    w.polygon(pts);
    // All points fit 16 bits, so a Polygon16 is written. Its bounds are the minimum and maximum of
    // the points: (-5, 7) to (30, 50).
    const auto r = test::OfType(test::Walk(w.finish().bytes()), test::kEmrPolygon16).at(0);
    EXPECT_EQ(r.i32(8), -5);
    EXPECT_EQ(r.i32(12), 7);
    EXPECT_EQ(r.i32(16), 30);
    EXPECT_EQ(r.i32(20), 50);
}

TEST(EmfWriter, HeaderBoundsCoverEverythingDrawnWithThePenWidth) {
    EmfWriter w(SmallHeader());
    // A 10-wide pen widens the rectangle's bounds by 5 on each side, so its top 200 becomes 195.
    w.selectObject(w.createPen(PenStyle::Solid, 10, kBlack));
    w.rectangle({100, 200, 300, 400});
    w.selectStockObject(EmfWriter::StockObject::NullPen);
    w.ellipse({50, 250, 60, 260});
    w.moveTo({1000, 1000});
    w.lineTo({990, 1010}); // null pen: no widening
    const auto mf = w.finish();
    const auto b = mf.bytes();
    test::Walk(b);
    // Left 50 comes from the ellipse drawn with the null pen, right 1000 and bottom 1010 from the
    // line, and top 195 from the widened rectangle.
    EXPECT_EQ(I32(b, 8), 50);
    EXPECT_EQ(I32(b, 12), 195);
    EXPECT_EQ(I32(b, 16), 1000);
    EXPECT_EQ(I32(b, 20), 1010);
}

TEST(EmfWriter, ExtTextOutCarriesStringAndAdvances) {
    EmfWriter w(SmallHeader());
    const std::int32_t adv[] = {10, 11, 12};
    w.extTextOut({40, 60}, u"Abc", adv, {40, 60, 73, 80});
    const auto mf = w.finish();
    const auto r = test::OfType(test::Walk(mf.bytes()), test::kEmrExtTextOutW).at(0);
    EXPECT_EQ(r.i32(8), 40);
    // The clip rectangle's right 73 and bottom 80 are exclusive and are stored as 72 and 79.
    EXPECT_EQ(r.i32(16), 72) << "bounds are inclusive";
    EXPECT_EQ(r.i32(20), 79);
    EXPECT_EQ(r.u32(24), 1u); // GM_COMPATIBLE
    EXPECT_EQ(r.i32(36), 40);
    EXPECT_EQ(r.i32(40), 60);
    // The count is at 44, the string offset at 48, and the advance offset at 72, after the 16-byte
    // clip rectangle.
    const auto n = r.u32(44), offString = r.u32(48), offDx = r.u32(72);
    ASSERT_EQ(n, 3u);
    ASSERT_LE(offString + 2 * n, r.bytes.size());
    ASSERT_LE(offDx + 4 * n, r.bytes.size());
    EXPECT_EQ(offString % 4, 0u);
    EXPECT_EQ(offDx % 4, 0u);
    EXPECT_EQ(r.bytes[offString], 'A');
    // The text is UTF-16, so 'c', the third character, sits 4 bytes after 'A'.
    EXPECT_EQ(r.bytes[offString + 4], 'c');
    EXPECT_EQ(r.u32(offDx), 10u);
    EXPECT_EQ(r.u32(offDx + 8), 12u);
    EXPECT_EQ(I32(mf.bytes(), 16), 72) << "header bounds include the text";
}

TEST(EmfWriter, OpaqueImagesAreStretchDibitsTwentyFourBitBottomUp) {
    EmfWriter w(SmallHeader());
    // Pixels are 0xAARRGGBB, given top row first.
    Image img{3, 2, {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112}};
    w.drawImage({10, 20, 310, 220}, img);
    const auto r = test::OfType(test::Walk(w.finish().bytes()), test::kEmrStretchDiBits).at(0);
    EXPECT_EQ(r.i32(24), 10);  // xDest
    EXPECT_EQ(r.i32(28), 20);  // yDest
    EXPECT_EQ(r.i32(40), 3);   // cxSrc
    EXPECT_EQ(r.i32(44), 2);   // cySrc
    // SRCCOPY raster operation.
    EXPECT_EQ(r.u32(68), 0x00CC0020u);
    EXPECT_EQ(r.i32(72), 300); // cxDest
    EXPECT_EQ(r.i32(76), 200);
    const auto offBmi = r.u32(48), offBits = r.u32(56), cbBits = r.u32(60);
    EXPECT_EQ(r.u32(offBmi), 40u);
    EXPECT_EQ(r.i32(offBmi + 8), 2) << "positive height: bottom-up";
    EXPECT_EQ(r.u32(offBmi + 12) >> 16, 24u);
    // Each row holds 3 pixels of 3 bytes, 9 bytes in all, padded to 12.
    EXPECT_EQ(cbBits, 2u * 12u) << "rows padded to four bytes";
    ASSERT_LE(offBits + cbBits, r.bytes.size());
    // First stored row is the bottom image row, pixels as B, G, R.
    EXPECT_EQ(r.bytes[offBits + 0], 0x0C);
    EXPECT_EQ(r.bytes[offBits + 1], 0x0B);
    EXPECT_EQ(r.bytes[offBits + 2], 0x0A);
    // Offset 12 starts the second stored row, which is the top image row; its first pixel
    // 0xFF010203 begins with blue 0x03.
    EXPECT_EQ(r.bytes[offBits + 12], 0x03);
}

TEST(EmfWriter, TranslucentImagesAreAlphaBlendPremultiplied) {
    EmfWriter w(SmallHeader());
    Image img{1, 1, {0x80FF4000}};
    w.drawImage({0, 0, 8, 8}, img);
    const auto r = test::OfType(test::Walk(w.finish().bytes()), test::kEmrAlphaBlend).at(0);
    EXPECT_EQ(r.i32(32), 8); // cxDest
    // Blend function: source-over, constant alpha 255, and the per-pixel alpha flag in the high
    // byte.
    EXPECT_EQ(r.u32(40), 0x01FF0000u);
    // The bitmap offsets sit further in than in StretchDIBits because AlphaBlend carries a source
    // transform and background colour before them.
    const auto offBmi = r.u32(84), offBits = r.u32(92), cbBits = r.u32(96);
    EXPECT_EQ(r.u32(offBmi + 12) >> 16, 32u);
    ASSERT_EQ(cbBits, 4u);
    // 0x80FF4000 has alpha 0x80. Premultiplying scales red 0xFF to 0x80 and green 0x40 to 0x20,
    // stored as B, G, R, A.
    EXPECT_EQ(r.bytes[offBits + 0], 0x00);
    EXPECT_EQ(r.bytes[offBits + 1], 0x20);
    EXPECT_EQ(r.bytes[offBits + 2], 0x80);
    EXPECT_EQ(r.bytes[offBits + 3], 0x80);
    EXPECT_EQ(r.i32(100), 1); // cxSrc
}

TEST(EmfWriter, MisuseIsRefused) {
    EmfWriter w(SmallHeader());
    // Nothing has been created yet, so handle 1 is not live.
    EXPECT_THROW(w.selectObject(1), std::logic_error);
    // Slot 0 is reserved and can never be deleted.
    EXPECT_THROW(w.deleteObject(0), std::logic_error);
    const auto pen = w.createPen(PenStyle::Solid, 1, kBlack);
    w.deleteObject(pen);
    EXPECT_THROW(w.deleteObject(pen), std::logic_error);
    // Restoring needs a matching save. After one save, -2 is too deep and 0 is not a relative
    // level, while -1 is accepted.
    EXPECT_THROW(w.restoreDC(-1), std::logic_error);
    w.saveDC();
    EXPECT_THROW(w.restoreDC(-2), std::logic_error);
    EXPECT_THROW(w.restoreDC(0), std::logic_error);
    w.restoreDC(-1);
    // A 2 × 2 image needs four pixels, so three are refused.
    EXPECT_THROW(w.drawImage({0, 0, 1, 1}, Image{2, 2, {0, 0, 0}}), std::invalid_argument);
    const std::int32_t adv[] = {1};
    // Advances must match the text length; here there are two characters but one advance.
    EXPECT_THROW(w.extTextOut({0, 0}, u"ab", adv, {}), std::invalid_argument);
    const auto mf = w.finish();
    test::Walk(mf.bytes());
    // After finish the writer accepts no more drawing and cannot be finished again.
    EXPECT_THROW(w.rectangle({0, 0, 1, 1}), std::logic_error);
    EXPECT_THROW(w.finish(), std::logic_error);
}

} // namespace
} // namespace vistel::emf
