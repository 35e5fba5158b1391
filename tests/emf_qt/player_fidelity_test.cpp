// Drawing details where the platform's rules differ from a painter's defaults:
// premultiplied AlphaBlend sources, right/bottom-exclusive boxes, the stretch
// mode, micrometre device sizes, oversized pages and symbol fonts.
#include "../emf/emf_bytes.h"
#include "emf_qt/emf_player.h"
#include "player_harness.h"
#include "emf_qt/render.h"
#include "emf_qt/symbol_fonts.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>
#include <vector>

namespace vistel::emf_qt {
namespace {

using emf::test::EmfBytes;
using harness::App;
using harness::Bytes;
using harness::Draw;

// A 10 × 10 mm frame on a device of 10 pixels per mm: one logical unit is one
// device pixel and, drawn into 100 × 100 pixels, one target pixel.
EmfBytes Page() { return EmfBytes{}.frame(0, 0, 1000, 1000).device(100, 100, 10, 10); }

std::string FirstWarning(const PlayReport& r) { return r.warnings.empty() ? std::string() : r.warnings[0]; }

constexpr std::uint32_t kRed = 0x0000FF;

// A 32-bit bottom-up BITMAPINFOHEADER for w × h pixels.
std::vector<std::uint8_t> Info32(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> bmi = Bytes({40, w, h});
    bmi.insert(bmi.end(), {1, 0, 32, 0});
    for (auto b : Bytes({0, w * h * 4, 0, 0, 0, 0})) bmi.push_back(b);
    return bmi;
}

TEST(EmfPlayerFidelity, AlphaBlendSourcesArePremultiplied) {
    // Blue at half coverage, stored premultiplied (B = A = 128), with AC_SRC_ALPHA and
    // constant alpha 255, over white: (127, 127, 255), not the straight-alpha (128, 128, 192).
    const auto bmi = Info32(1, 1);
    const std::uint32_t offBmi = 8 + 100, offBits = offBmi + 40;
    auto body = Bytes({0, 0, 100, 100, 0, 0, 100, 100, 0x01FF0000, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0,
                       0, 0, offBmi, 40, offBits, 4, 1, 1});
    body.insert(body.end(), bmi.begin(), bmi.end());
    body.insert(body.end(), {128, 0, 0, 128});
    PlayReport report;
    const QImage image = Draw(Page().raw(114, body).bytes(), &report);
    EXPECT_EQ(report.damaged, 0u) << FirstWarning(report);
    const QColor c = image.pixelColor(50, 50);
    EXPECT_NEAR(c.red(), 127, 1);
    EXPECT_NEAR(c.green(), 127, 1);
    EXPECT_EQ(c.blue(), 255);
}

TEST(EmfPlayerFidelity, BoxShapesLeaveOutTheirRightAndBottomEdge) {
    // Each shape's box is (10,10)-(20,20) with the default one-pixel black pen and a red brush:
    // it covers pixels 10..19 both ways, pen included.
    struct Case {
        const char* name;
        std::uint32_t type;
        std::initializer_list<std::uint32_t> fields;
        int lastEdge; // the painter's aliased ellipse ends a pixel short of its box
    };
    const Case cases[] = {
        {"Rectangle", 43, {10, 10, 20, 20}, 19},
        {"Ellipse", 42, {10, 10, 20, 20}, 18},
        {"RoundRect", 44, {10, 10, 20, 20, 4, 4}, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto emf = Page().record(39, {1, 0, kRed, 0}).record(37, {1}).record(c.type, c.fields).bytes();
        const QImage image = Draw(emf);
        auto inked = [&](int x, int y) { return image.pixelColor(x, y) != QColor(Qt::white); };
        bool left = false, right = false, top = false, bottom = false, beyond = false;
        for (int i = 10; i < 20; ++i) {
            left |= inked(10, i), right |= inked(c.lastEdge, i), top |= inked(i, 10), bottom |= inked(i, c.lastEdge);
            beyond |= inked(20, i) || inked(i, 20) || inked(9, i) || inked(i, 9);
        }
        EXPECT_TRUE(left);
        EXPECT_TRUE(right);
        EXPECT_TRUE(top);
        EXPECT_TRUE(bottom);
        EXPECT_FALSE(beyond);
        EXPECT_EQ(image.pixelColor(15, 15), QColor(255, 0, 0));
    }
}

TEST(EmfPlayerFidelity, BitmapsAreSmoothedOnlyInHalftoneMode) {
    // Columns of black and white stretched by StretchDIBits, enlarged and reduced.
    // Picking pixels (the default modes) gives pure black and white; HALFTONE mixes greys.
    struct Case {
        std::uint32_t mode; // 0: none set (BLACKONWHITE)
        std::uint32_t srcWidth, destWidth;
        bool grey;
    };
    const Case cases[] = {{0, 2, 40, false}, {3, 2, 40, false}, {4, 2, 40, true},
                          {0, 8, 4, false},  {3, 8, 4, false},  {4, 8, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.srcWidth) + " -> " +
                     std::to_string(c.destWidth));
        const auto bmi = Info32(c.srcWidth, 1);
        const std::uint32_t offBmi = 8 + 72, offBits = offBmi + 40;
        auto body = Bytes({0, 0, 100, 100, 10, 10, 0, 0, c.srcWidth, 1, offBmi, 40, offBits, c.srcWidth * 4, 0,
                           0x00CC0020, c.destWidth, 10});
        body.insert(body.end(), bmi.begin(), bmi.end());
        for (std::uint32_t x = 0; x < c.srcWidth; ++x) {
            const std::uint8_t v = x % 2 ? 255 : 0;
            body.insert(body.end(), {v, v, v, 0});
        }
        EmfBytes page = Page();
        if (c.mode != 0) page.record(21, {c.mode});
        PlayReport report;
        const QImage image = Draw(page.raw(81, body).bytes(), &report);
        EXPECT_EQ(report.damaged, 0u) << FirstWarning(report);
        int greys = 0, blacks = 0;
        for (int x = 10; x < 10 + int(c.destWidth); ++x) {
            const int v = qGray(image.pixel(x, 15));
            greys += v > 20 && v < 235;
            blacks += v <= 20;
        }
        EXPECT_EQ(greys > 0, c.grey);
        EXPECT_GT(blacks + greys, 0);
    }
}

TEST(EmfPlayerFidelity, FrameMapsThroughTheDeviceMicrometres) {
    // 100 pixels of a 96-dpi device are 26.458 mm, stored rounded as 26 mm: through the
    // millimetres the 100-pixel frame would grow by 1.8 % and the drawing shrink. Drawn
    // 10× larger, a box over device pixels 0..99 reaches x = 990 only when the
    // micrometres are used (983 through the millimetres).
    const auto emf = EmfBytes{}
                         .frame(0, 0, 2646, 2646)
                         .device(100, 100, 26, 26)
                         .micrometers(26458, 26458)
                         .record(39, {1, 0, kRed, 0})
                         .record(37, {1})
                         .record(37, {0x80000008}) // NULL_PEN
                         .record(43, {0, 0, 100, 100})
                         .bytes();
    const QImage image = Draw(emf, nullptr, 1000);
    EXPECT_EQ(image.pixelColor(987, 500), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(993, 500), QColor(Qt::white));
    // Without micrometres (zero) the millimetres still serve.
    const auto old = EmfBytes{}.frame(0, 0, 2600, 2600).device(100, 100, 26, 26).micrometers(0, 0)
                         .record(39, {1, 0, kRed, 0}).record(37, {1}).record(37, {0x80000008})
                         .record(43, {0, 0, 100, 100}).bytes();
    EXPECT_EQ(Draw(old, nullptr, 1000).pixelColor(987, 500), QColor(255, 0, 0));
}

TEST(EmfRenderLimits, OversizedPagesAreDrawnAtALowerResolution) {
    App();
    // A 3 × 4 m frame: 188 million pixels at 96 dpi, beyond the 80-million-pixel cap.
    const auto emf = EmfBytes{}.frame(0, 0, 300000, 400000).device(1024, 768, 320, 240)
                         .record(39, {1, 0, kRed, 0}).record(37, {1}).record(37, {0x80000008})
                         .record(43, {0, 0, 1024, 768}).bytes();
    const double fitted = FittingDpi(emf, 96);
    EXPECT_LT(fitted, 96);
    EXPECT_GT(fitted, 60);
    RenderResult result;
    const QImage image = RenderImage(emf, 96, &result);
    ASSERT_FALSE(image.isNull()) << result.error;
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_LE(double(image.width()) * image.height(), 80e6);
    EXPECT_NEAR(double(image.width()) / image.height(), 0.75, 0.01);
    EXPECT_DOUBLE_EQ(result.dpi, fitted);
    EXPECT_NE(result.note.find("drawn at"), std::string::npos) << result.note;
    // A page that fits keeps the asked resolution and carries no note.
    RenderResult small;
    EXPECT_FALSE(RenderImage(Page().bytes(), 96, &small).isNull());
    EXPECT_EQ(small.dpi, 96);
    EXPECT_TRUE(small.note.empty());
}

TEST(SymbolFonts, CodesMapToTheCharactersTheyShow) {
    struct Case {
        const char* face;
        std::u16string in, out;
    };
    const Case cases[] = {
        {"Symbol", u"a b p S", u"\u03B1 \u03B2 \u03C0 \u03A3"},
        {"symbol", u"\uF061\uF0B3\uF0A5", u"\u03B1\u2265\u221E"},   // private-use forms
        {"Symbol", u"\u00D6\u00B1\u00B4", u"\u221A\u00B1\u00D7"},
        {"Wingdings", u"\u00FC\u00FB\u00FE\u006F\u00A8", u"\u2714\u2718\u2611\u25A1\u25FB"},
        {"Wingdings", u"\uF0E8\u00D8\u009F", u"\u21E8\u27A2\u2022"},
        {"Wingdings", u"B", u"B"},                                   // no counterpart: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const auto mapped = MapSymbolText(QString::fromLatin1(c.face), QString::fromStdU16String(c.in));
        ASSERT_TRUE(mapped.has_value());
        EXPECT_EQ(mapped->toStdU16String(), c.out);
    }
    EXPECT_FALSE(MapSymbolText(QStringLiteral("Arial"), QStringLiteral("a")).has_value());
}

// EXTCREATEFONTINDIRECTW with a height, charset and face.
std::vector<std::uint8_t> FontRecord(std::uint8_t charSet, const std::u16string& face) {
    std::vector<std::uint8_t> font = Bytes({1, static_cast<std::uint32_t>(-40), 0, 0, 0, 400});
    font.insert(font.end(), {0, 0, 0, charSet, 0, 0, 0, 0});
    for (int i = 0; i < 32; ++i) {
        const char16_t c = i < int(face.size()) ? face[i] : 0;
        font.push_back(static_cast<std::uint8_t>(c));
        font.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return font;
}

TEST(EmfPlayerFidelity, RasterOpLinesAreNotSmoothed) {
    // A white pen in R2_XORPEN turns the white page black along a one-pixel line. A smoothed
    // line would invert every pixel its edges touch in full (raster operations ignore
    // coverage), making the line about twice as wide and crossings cancel into patterns.
    App();
    const auto bytes = Page()
                           .record(20, {7})
                           .record(38, {1, 0, 1, 0, 0xFFFFFF})
                           .record(37, {1})
                           .record(27, {10, 10})
                           .record(54, {90, 70})
                           .bytes();
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    PlayMetafile(painter, bytes, QRectF(0, 0, 100, 100), PlayOptions{true});
    painter.end();
    int black = 0, grey = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const QRgb c = image.pixel(x, y);
            if (c == qRgb(0, 0, 0)) ++black;
            else if (c != qRgb(255, 255, 255)) ++grey;
        }
    EXPECT_GE(black, 80);
    EXPECT_LE(black, 82);
    EXPECT_EQ(grey, 0);
}

TEST(EmfPlayerFidelity, EscapementTurnsWithTheMappingsYDirection) {
    // The escapement is counted in logical coordinates: under a mapping whose y axis points
    // up, 270 degrees reads upward, as charts label their value axis. Text is "HHHH" in a
    // 40-pixel font from (50, 50), so the run lies above or below that point.
    struct Case {
        bool yUp;
        std::uint32_t escapement;
        bool upward;
    };
    for (const Case c : {Case{false, 900, true}, Case{false, 2700, false}, Case{true, 2700, true},
                         Case{true, 900, false}}) {
        auto font = Bytes({1, static_cast<std::uint32_t>(-40), 0, c.escapement, c.escapement, 400});
        font.insert(font.end(), {0, 0, 0, 0, 0, 0, 0, 0});
        for (char16_t ch : std::u16string(u"Arial")) font.insert(font.end(), {std::uint8_t(ch), 0});
        font.resize(4 + 92, 0);
        const std::uint32_t offString = 8 + 16 + 12 + 40, offDx = offString + 8;
        auto text = Bytes({0, 0, 0, 0, 1, 0, 0, 50, 50, 4, offString, 0, 0, 0, 0, 0, offDx});
        for (int i = 0; i < 4; ++i) text.insert(text.end(), {'H', 0});
        for (auto b : Bytes({10, 10, 10, 10})) text.push_back(b);
        EmfBytes page = Page();
        if (c.yUp) page.record(17, {8}).record(9, {100, static_cast<std::uint32_t>(-100)}).record(10, {0, 100}).record(11, {100, 100});
        PlayReport report;
        const QImage image = Draw(page.raw(82, font).record(37, {1}).raw(84, text).bytes(), &report);
        EXPECT_EQ(report.damaged, 0u) << FirstWarning(report);
        int above = 0, below = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (y < 48) ++above;
                    else if (y > 52) ++below;
                }
        const std::string where = std::string(c.yUp ? "y up, " : "y down, ") + std::to_string(c.escapement);
        if (c.upward) {
            EXPECT_GT(above, 50) << where;
            EXPECT_EQ(below, 0) << where;
        } else {
            EXPECT_GT(below, 50) << where;
            EXPECT_EQ(above, 0) << where;
        }
    }
}

// Text at (20, 20) with one advance, single-byte (type 83) or UTF-16 (type 84).
std::vector<std::uint8_t> TextRecord(char16_t ch, bool wide) {
    const std::uint32_t offString = 8 + 16 + 12 + 40, offDx = offString + 4;
    auto text = Bytes({0, 0, 0, 0, 1, 0, 0, 20, 20, 1, offString, 0, 0, 0, 0, 0, offDx});
    if (wide) text.insert(text.end(), {std::uint8_t(ch), std::uint8_t(ch >> 8), 0, 0});
    else text.insert(text.end(), {std::uint8_t(ch), 0, 0, 0});
    for (auto b : Bytes({40})) text.push_back(b);
    return text;
}

TEST(SymbolFonts, SymbolTextIsDrawnAsItsUnicodeCharacters) {
    // "a" in the Symbol font (single-byte and private-use forms) draws the same alpha as
    // U+03B1 in the face that stands in for symbol fonts; a Wingdings 0xFC draws a check mark.
    const std::u16string face = SymbolReplacementFace().toStdU16String();
    auto draw = [](const std::vector<std::uint8_t>& font, char16_t ch, bool wide) {
        PlayReport report;
        const QImage image =
            Draw(Page().raw(82, font).record(37, {1}).raw(wide ? 84 : 83, TextRecord(ch, wide)).bytes(), &report);
        EXPECT_EQ(report.damaged, 0u) << FirstWarning(report);
        return image;
    };
    const QImage alpha = draw(FontRecord(0, face), u'\u03B1', true);
    EXPECT_EQ(draw(FontRecord(2, u"Symbol"), u'a', false), alpha);
    EXPECT_EQ(draw(FontRecord(2, u"Symbol"), u'\uF061', true), alpha);
    EXPECT_NE(draw(FontRecord(0, u"Arial"), u'a', true), alpha);
    EXPECT_EQ(draw(FontRecord(2, u"Wingdings"), u'\u00FC', false), draw(FontRecord(0, face), u'\u2714', true));
}

} // namespace
} // namespace vistel::emf_qt

namespace vistel::emf_qt {
namespace {

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A 379-byte page (found by fuzzing) whose font height and stretch make each
// glyph tens of thousands of pixels big: drawn through the glyph cache it took
// over 4 GB. Such glyphs are filled as outlines now.
TEST(EmfPlayerLimits, HugeGlyphsDoNotAllocateTheirFullSize) {
    App();
    const auto bytes =
        vistel::test::ReadBytes(std::string(VISTEL_SOURCE_DIR) + "/fuzz/emf_player/seeds/regression-huge-glyphs.emf");
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const long before = PeakResidentKiB();
    {
        QPainter painter(&image);
        PlayMetafile(painter, std::span<const std::uint8_t>(bytes), QRectF(0, 0, 64, 64));
    }
    EXPECT_LT(PeakResidentKiB() - before, 512L * 1024);
}

} // namespace
} // namespace vistel::emf_qt
