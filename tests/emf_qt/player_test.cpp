#include "../emf/emf_bytes.h"
#include "emf/emf_header.h"
#include "emf_qt/emf_player.h"
#include "player_harness.h"
#include "emf_qt/render.h"
#include "support/files.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace vistel::emf_qt {
namespace {

using emf::test::EmfBytes;
using harness::App;
using harness::Bytes;
using harness::Draw;

// Pictures in these tests: a 100 × 100 mm frame on a device of 10 pixels per mm,
// drawn into 100 × 100 target pixels, so 10 logical (device) units make one pixel.
EmfBytes Page() { return EmfBytes{}.frame(0, 0, 10000, 10000).device(1000, 1000, 100, 100); }

int CountPixels(const QImage& image, const std::function<bool(QColor)>& test) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

bool IsRed(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool IsBlue(QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }
bool IsDark(QColor c) { return c.lightness() < 100; }

constexpr std::uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

TEST(EmfPlayer, RestoreDcBringsBackTheSavedPen) {
    const auto emf = Page()
                         .record(38, {1, 0, 30, 0, kRed}) // CreatePen 1: solid red, width 30 units (3 px)
                         .record(37, {1})
                         .record(33, {})                  // SaveDC
                         .record(38, {2, 0, 30, 0, kBlue})
                         .record(37, {2})
                         .record(34, {0xFFFFFFFF})        // RestoreDC -1
                         .record(27, {100, 500})
                         .record(54, {900, 500})
                         .bytes();
    PlayReport report;
    const QImage image = Draw(emf, &report);
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(report.damaged, 0u);
    EXPECT_TRUE(IsRed(image.pixelColor(50, 50)));
    EXPECT_EQ(CountPixels(image, IsBlue), 0);
}

TEST(EmfPlayer, AnisotropicMappingScalesAndFlips) {
    // Window 0..100 × 0..100 on viewport 0..1000 × 1000..0: logical y grows upwards.
    const auto emf = Page()
                         .record(17, {8})
                         .record(9, {100, 100})
                         .record(11, {1000, static_cast<std::uint32_t>(-1000)})
                         .record(12, {0, 1000})
                         .record(39, {1, 0, kGreen, 0}) // solid green brush
                         .record(37, {1})
                         .record(37, {0x80000008})      // NULL_PEN
                         .record(43, {0, 0, 50, 20})    // bottom-left quarter width, 20% height
                         .bytes();
    const QImage image = Draw(emf);
    EXPECT_EQ(image.pixelColor(25, 90), QColor(0, 255, 0));  // near the bottom
    EXPECT_EQ(image.pixelColor(25, 10), QColor(Qt::white));  // not at the top
    EXPECT_EQ(image.pixelColor(75, 90), QColor(Qt::white));  // not right of x = 50
}

TEST(EmfPlayer, StretchDibitsDrawsBottomUpRowsTheRightWayUp) {
    // A 2 × 2 24-bit bottom-up bitmap: bottom row red, red; top row blue, blue.
    std::vector<std::uint8_t> bmi = Bytes({40, 2, 2});
    bmi.insert(bmi.end(), {1, 0, 24, 0});
    for (auto w : Bytes({0, 16, 0, 0, 0, 0})) bmi.push_back(w);
    const std::vector<std::uint8_t> bits = {0, 0, 255, 0, 0, 255, 0, 0,  // bottom row: red, red, padding
                                           255, 0, 0, 255, 0, 0, 0, 0}; // top row: blue, blue
    // Record fields after the 8-byte frame: bounds 16, 6 × i32, 4 × u32 offsets, usage, rop, cx, cy = 72 bytes.
    const std::uint32_t offBmi = 8 + 72, offBits = offBmi + 40;
    auto body = Bytes({0, 0, 1000, 1000, 0, 0, 0, 0, 2, 2, offBmi, 40, offBits, 16, 0, 0x00CC0020, 1000, 1000});
    body.insert(body.end(), bmi.begin(), bmi.end());
    body.insert(body.end(), bits.begin(), bits.end());
    const auto emf = Page().raw(81, body).bytes();
    PlayReport report;
    const QImage image = Draw(emf, &report);
    EXPECT_EQ(report.damaged, 0u) << (report.warnings.empty() ? "" : report.warnings[0]);
    EXPECT_TRUE(IsBlue(image.pixelColor(50, 20)));
    EXPECT_TRUE(IsRed(image.pixelColor(50, 80)));
}

TEST(EmfPlayer, AlphaBlendMixesWithConstantAlpha) {
    // A 1 × 1 32-bit red bitmap blended at alpha 128 over the white page: pink.
    std::vector<std::uint8_t> bmi = Bytes({40, 1, 1});
    bmi.insert(bmi.end(), {1, 0, 32, 0});
    for (auto b : Bytes({0, 4, 0, 0, 0, 0})) bmi.push_back(b);
    const std::uint32_t offBmi = 8 + 100, offBits = offBmi + 40;
    auto body = Bytes({0, 0, 1000, 1000, 0, 0, 1000, 1000, 0x00800000, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0,
                       0, 0, offBmi, 40, offBits, 4, 1, 1});
    body.insert(body.end(), bmi.begin(), bmi.end());
    body.insert(body.end(), {0, 0, 255, 0});
    PlayReport report;
    const QImage image = Draw(Page().raw(114, body).bytes(), &report);
    EXPECT_EQ(report.damaged, 0u) << (report.warnings.empty() ? "" : report.warnings[0]);
    const QColor c = image.pixelColor(50, 50);
    EXPECT_GT(c.red(), 240);
    EXPECT_NEAR(c.green(), 127, 6);
    EXPECT_NEAR(c.blue(), 127, 6);
}

TEST(EmfPlayer, TextIsDrawnAtItsReferencePointWithTheGivenAdvances) {
    // Font: 100 units (10 px) high Arial; text "II" left-top aligned at (200, 200) with advances 400.
    std::vector<std::uint8_t> font = Bytes({1, static_cast<std::uint32_t>(-100), 0, 0, 0, 700});
    font.insert(font.end(), {0, 0, 0, 0, 0, 0, 0, 0});
    const std::u16string face = u"Arial";
    for (int i = 0; i < 32; ++i) {
        const char16_t c = i < int(face.size()) ? face[i] : 0;
        font.push_back(static_cast<std::uint8_t>(c));
        font.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // EXTTEXTOUTW: bounds 16, mode, exScale, eyScale, then EMRTEXT: ref, n, offString, options, rect, offDx.
    const std::uint32_t offString = 8 + 16 + 12 + 40, offDx = offString + 4;
    auto text = Bytes({0, 0, 0, 0, 1, 0, 0, 200, 200, 2, offString, 0, 0, 0, 0, 0, offDx});
    text.insert(text.end(), {'I', 0, 'I', 0});
    for (auto b : Bytes({400, 400})) text.push_back(b);
    const auto emf = Page().raw(82, font).record(37, {1}).record(18, {1}).raw(84, text).bytes();
    PlayReport report;
    const QImage image = Draw(emf, &report);
    EXPECT_EQ(report.damaged, 0u);
    // Glyphs below and right of (20, 20) px, the second one 40 px further right.
    auto darkIn = [&](int x0, int x1) {
        int n = 0;
        for (int y = 20; y < 32; ++y)
            for (int x = x0; x < x1; ++x) n += IsDark(image.pixelColor(x, y));
        return n;
    };
    EXPECT_GT(darkIn(19, 26), 5);
    EXPECT_GT(darkIn(59, 66), 5);
    EXPECT_EQ(darkIn(30, 55), 0);
    EXPECT_EQ(CountPixels(image, IsDark), darkIn(0, 100)); // nothing above or below the line
}

TEST(EmfPlayer, PolyDrawFollowsItsPointTypesAndClosesFigures) {
    // Move to (100,100), line to (900,100), line to (500,900) closing the figure.
    const auto emf = Page()
                         .record(38, {1, 0, 30, 0, kRed})
                         .record(37, {1})
                         .record(56, {0, 0, 0, 0, 3, 100, 100, 900, 100, 500, 900, 0x00030206})
                         .bytes();
    PlayReport report;
    const QImage image = Draw(emf, &report);
    EXPECT_EQ(report.damaged, 0u);
    EXPECT_TRUE(IsRed(image.pixelColor(50, 10)));  // first edge
    EXPECT_TRUE(IsRed(image.pixelColor(30, 50)));  // the closing edge back to the start
    EXPECT_FALSE(IsRed(image.pixelColor(50, 50))); // not filled
}

TEST(EmfPlayer, CallersTransformAndClipStayInForce) {
    // A page filled red, drawn through a painter scaled by one half and clipped
    // to its left half (as a zoomed preview paints): only the top-left quarter's
    // left half turns red.
    const auto emf = Page()
                         .record(39, {1, 0, kRed, 0})
                         .record(37, {1})
                         .record(37, {0x80000008})
                         .record(30, {0, 0, 1000, 1000}) // a clip of its own
                         .record(43, {0, 0, 1000, 1000})
                         .bytes();
    App();
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(QRect(0, 0, 25, 100));
    painter.scale(0.5, 0.5);
    const PlayReport report = PlayMetafile(painter, emf, QRectF(0, 0, 100, 100), PlayOptions{false});
    EXPECT_EQ(painter.worldTransform(), QTransform::fromScale(0.5, 0.5)); // handed back as it was
    painter.end();
    EXPECT_TRUE(report.ok());
    EXPECT_TRUE(IsRed(image.pixelColor(10, 40)));
    EXPECT_FALSE(IsRed(image.pixelColor(40, 40))); // outside the caller's clip
    EXPECT_FALSE(IsRed(image.pixelColor(10, 60))); // outside the scaled page
}

TEST(EmfPlayer, DamagedRecordsAreSkippedAndCounted) {
    const auto emf = Page()
                         .record(37, {77})           // select a handle that was never created
                         .record(34, {0xFFFFFFFE})   // restore two levels that were never saved
                         .record(38, {0x8000, 0, 1, 0, 0}) // create into an index beyond any table
                         .record(87, {0, 0, 0, 0, 1000000}) // POLYLINE16 with a huge count
                         .record(9, {0, 0})          // zero window extent
                         .record(39, {1, 0, kRed, 0})
                         .record(37, {1})
                         .record(43, {0, 0, 1000, 1000}) // and drawing goes on
                         .bytes();
    PlayReport report;
    const QImage image = Draw(emf, &report);
    EXPECT_TRUE(report.ok());
    EXPECT_GE(report.damaged, 4u);
    EXPECT_TRUE(IsRed(image.pixelColor(50, 50)));
}

TEST(EmfPlayer, DeepSaveNestingHugeCoordinatesAndZeroFontsStayHarmless) {
    EmfBytes page = Page();
    for (int i = 0; i < 5000; ++i) page.record(33, {});
    page.record(35, {0x7F7FFFFF, 0, 0, 0x7F7FFFFF, 0, 0}); // world transform of huge scale
    page.record(27, {0x7FFFFFFF, 0x80000000}).record(54, {0x80000000, 0x7FFFFFFF});
    page.record(36, {0, 0, 0, 0, 0, 0, 4});               // degenerate transform: refused
    std::vector<std::uint8_t> font = Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    page.raw(82, font).record(37, {1});
    for (int i = 0; i < 6000; ++i) page.record(34, {0xFFFFFFFF});
    page.record(42, {static_cast<std::uint32_t>(-2000000000), 0, 2000000000, 5});
    PlayReport report;
    Draw(page.bytes(), &report);
    EXPECT_TRUE(report.ok());
    EXPECT_GE(report.damaged, 1000u); // the restores beyond what was saved
}

TEST(EmfPlayer, TruncationAtEveryByteEndsThePageCleanly) {
    const auto emf = Page().record(38, {1, 0, 30, 0, kRed}).record(37, {1}).record(27, {0, 0}).record(54, {500, 500})
                         .record(87, {0, 0, 0, 0, 2, 0, 0x00100010}).bytes();
    for (std::size_t cut = 0; cut < emf.size(); cut += 3) {
        std::vector<std::uint8_t> part(emf.begin(), emf.begin() + cut);
        PlayReport report;
        Draw(part, &report, 10);
        EXPECT_FALSE(report.ok()) << cut;
    }
}

TEST(EmfPlayer, NotAMetafileIsReported) {
    PlayReport report;
    Draw({'h', 'e', 'l', 'l', 'o'}, &report);
    EXPECT_FALSE(report.headerOk);
    EXPECT_EQ(report.errorText(), "not an enhanced metafile (no valid header record)");
}

TEST(EmfPlayerCorpus, EveryGoodFilePlaysToItsEnd) {
    App();
    int blank = 0;
    for (const auto& path : test::CorpusFiles("emf")) {
        const auto bytes = test::ReadBytes(path);
        RenderResult result;
        const QImage image = RenderImage(bytes, 12, &result);
        EXPECT_TRUE(result.ok) << path << ": " << result.error;
        ASSERT_FALSE(image.isNull()) << path;
        const QRgb first = image.pixel(0, 0);
        bool uniform = true;
        for (int y = 0; y < image.height() && uniform; ++y)
            for (int x = 0; x < image.width() && uniform; ++x) uniform = image.pixel(x, y) == first;
        if (uniform) {
            ++blank;
            const std::string name = path.filename().string();
            // Only SELECTOBJECT records; EMF+ records with no GDI drawing; only glyph-index text.
            EXPECT_TRUE(name == "test-030.emf" || name == "test-038.emf" || name == "test-185.emf")
                << name << " drew nothing";
        }
    }
    EXPECT_LE(blank, 3);
}

TEST(EmfPlayerCorpus, EveryBadFileIsHandledWithoutCrash) {
    App();
    int refused = 0;
    for (const auto& path : test::CorpusFiles("emf-bad")) {
        const auto bytes = test::ReadBytes(path);
        RenderResult result;
        RenderImage(bytes, 12, &result);
        if (!result.ok) {
            ++refused;
            EXPECT_FALSE(result.error.empty()) << path;
        }
    }
    EXPECT_GE(refused, 4); // the files whose record framing is broken
}

TEST(EmfPlayerCorpus, KnownPicturesShowTheirContent) {
    App();
    const auto dir = test::CorpusDir() / "emf";
    // test-065: a box with both diagonals: the centre and the corners' diagonals are dark.
    {
        const QImage image = RenderImage(test::ReadBytes(dir / "test-065.emf"), 48);
        ASSERT_FALSE(image.isNull());
        const int cx = image.width() / 2, cy = image.height() / 2;
        int dark = 0;
        for (int d = -2; d <= 2; ++d)
            for (int e = -2; e <= 2; ++e) dark += IsDark(image.pixelColor(cx + d, cy + e));
        EXPECT_GT(dark, 3);
        EXPECT_FALSE(IsDark(image.pixelColor(cx, image.height() / 4)));
    }
    // test-000: a bar chart with red and blue bars.
    {
        const QImage image = RenderImage(test::ReadBytes(dir / "test-000.emf"), 96);
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(CountPixels(image, [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; }), 500);
        EXPECT_GT(CountPixels(image, [](QColor c) { return c.blue() > 150 && c.red() < 120; }), 100);
    }
    // test-012: a yellow sun.
    {
        const QImage image = RenderImage(test::ReadBytes(dir / "test-012.emf"), 48);
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(CountPixels(image, [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; }),
                  image.width() * image.height() / 20);
    }
}

TEST(EmfRender, PngSvgAndPdfFilesAreWritten) {
    App();
    test::TempDir dir;
    const auto bytes = test::ReadBytes(test::CorpusDir() / "emf" / "test-065.emf");
    EXPECT_TRUE(RenderPng(bytes, QString::fromStdString((dir / "a.png").string()), 30).ok);
    EXPECT_TRUE(RenderSvg(bytes, QString::fromStdString((dir / "a.svg").string())).ok);
    EXPECT_TRUE(RenderPdf({bytes, bytes}, QString::fromStdString((dir / "a.pdf").string())).ok);
    EXPECT_FALSE(QImage(QString::fromStdString((dir / "a.png").string())).isNull());
    const auto pdf = test::ReadBytes(dir / "a.pdf");
    ASSERT_GT(pdf.size(), 100u);
    EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");
    const auto svg = test::ReadBytes(dir / "a.svg");
    EXPECT_NE(std::string(svg.begin(), svg.end()).find("<svg"), std::string::npos);
    // A picture of 3 × 4 metres at 96 dpi would need 188 million pixels: drawn at a lower resolution.
    const double fitted = FittingDpi(test::ReadBytes(test::CorpusDir() / "emf" / "test-158.emf"), 96);
    EXPECT_LT(fitted, 96);
    EXPECT_GT(fitted, 30);
    // A bad path fails with a message and leaves nothing behind.
    const auto bad = RenderPng(bytes, QString::fromStdString((dir / "no" / "such" / "a.png").string()), 30);
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("cannot write"), std::string::npos);
}

TEST(EmfPlayer, CoverageListNamesEveryDrawnRecord) {
    const std::string list = CoverageList();
    EXPECT_NE(list.find("EMR_EXTTEXTOUTW partial"), std::string::npos);
    EXPECT_NE(list.find("EMR_LINETO full"), std::string::npos);
    EXPECT_NE(list.find("EMR_PLGBLT not drawn"), std::string::npos);
}

} // namespace
} // namespace vistel::emf_qt

namespace vistel::emf_qt {
namespace {

// Corpus pages damaged in fixed, repeatable ways (bytes overwritten with extreme
// values, cut short) must play without crashing or hanging.
TEST(EmfPlayerCorpus, DamagedCorpusPagesPlayWithoutCrash) {
    App();
    const auto files = test::CorpusFiles("emf");
    std::uint32_t rng = 12345;
    auto next = [&rng] { return rng = rng * 1664525u + 1013904223u; };
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    for (std::size_t f = 0; f < files.size(); f += 7) {
        const auto original = test::ReadBytes(files[f]);
        if (original.size() > 400000) continue;
        for (int round = 0; round < 12; ++round) {
            auto bytes = original;
            const int edits = 1 + static_cast<int>(next() % 8);
            for (int e = 0; e < edits; ++e) {
                const std::size_t at = next() % bytes.size();
                static const std::uint8_t kValues[] = {0x00, 0xFF, 0x7F, 0x80, 0x01};
                bytes[at] = kValues[next() % 5];
            }
            if (round % 4 == 3) bytes.resize(next() % bytes.size());
            image.fill(Qt::white);
            QPainter painter(&image);
            const PlayReport report = PlayMetafile(painter, bytes, QRectF(0, 0, 48, 48));
            EXPECT_LE(report.records, bytes.size() / 8 + 1);
        }
    }
}

} // namespace
} // namespace vistel::emf_qt
