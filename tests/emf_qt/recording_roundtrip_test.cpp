// Pages recorded with the recording canvas play back as the same picture as
// the same operations drawn directly with QPainter (with the platform's pixel
// rules: right and bottom edges exclusive, line end points not drawn).

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "emf/recording_canvas.h"
#include "emf_qt/emf_player.h"
#include "emf_qt/qt_text_measurer.h"

namespace vistel::emf_qt {
namespace {

// Same setup as the measurer test: creates the application only when none exists and owns it until
// TearDown.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QGuiApplication::instance()) {
            static int argc = 1;
            static char name[] = "recording_roundtrip_test";
            static char* argv[] = {name, nullptr};
            m_app = std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_app;
};
[[maybe_unused]] auto* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Canvas and target are both 240 × 160 pixels and the canvas works at 96 dpi, so recorded
// coordinates should land on the pixels the direct drawing uses.
constexpr int kW = 240, kH = 160;

QColor Q(emf::Color c) { return QColor(emf::RedOf(c), emf::GreenOf(c), emf::BlueOf(c)); }

QImage Blank() {
    QImage img(kW, kH, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

// Antialiasing is off to match the aliased direct drawing; any error, damaged record or warning
// fails the calling test, but the image is still returned for comparison.
QImage Play(const emf::Metafile& page) {
    QImage img = Blank();
    QPainter p(&img);
    PlayOptions options;
    options.antialias = false;
    const auto report = PlayMetafile(p, page, QRectF(0, 0, kW, kH), options);
    EXPECT_TRUE(report.ok()) << report.errorText();
    EXPECT_EQ(report.damaged, 0u);
    for (const auto& w : report.warnings) ADD_FAILURE() << w;
    return img;
}

// A per-channel tolerance of 40 absorbs colour rounding while still keeping, for example, red
// (220, 30, 30) apart from white.
bool Close(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 40 && std::abs(qGreen(a) - qGreen(b)) <= 40 &&
           std::abs(qBlue(a) - qBlue(b)) <= 40;
}

// Pixels of `a` with no close colour in `b` at the same place or one pixel
// away. The tolerance of one pixel leaves the rasteriser's edge rules to the
// player's own tests; what is compared here is that every shape, colour and
// bitmap the canvas recorded comes back where it was drawn.
int Unmatched(const QImage& a, const QImage& b, QRect* where) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    found = xx >= 0 && yy >= 0 && xx < kW && yy < kH && Close(a.pixel(x, y), b.pixel(xx, yy));
                }
            // Each unmatched pixel grows the bounding rectangle in where, so a failure message
            // shows the area that differs.
            if (!found) ++n, *where |= QRect(x, y, 1, 1);
        }
    return n;
}

TEST(RecordingRoundTrip, ShapesFillsAndLinesMatchDirectDrawing) {
    QtTextMeasurer measurer;
    emf::RecordingCanvas c(kW, kH, {96, 96, 0, 0}, measurer);
    QImage direct = Blank();
    QPainter p(&direct);
    p.setRenderHint(QPainter::Antialiasing, false);

    const emf::Color red = emf::MakeColor(220, 30, 30), blue = emf::MakeColor(30, 60, 200);
    c.setBrush({red, emf::BrushStyle::Solid});
    c.fillRect({10, 10, 60, 40});
    // The canvas rectangle's right and bottom edges are exclusive: {10, 10, 60, 40} covers 50 × 30
    // pixels, the rectangle filled directly.
    p.fillRect(QRect(10, 10, 50, 30), Q(red));

    c.setPen({emf::kBlack, 1, emf::PenStyle::Solid});
    c.setBrush({blue, emf::BrushStyle::Solid});
    c.rectangle({70, 10, 120, 50});
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Q(blue));
    // The outlined rectangle {70, 10, 120, 50} covers x 70..119 and y 10..49; QPainter's drawRect
    // with a cosmetic pen covers width + 1 pixels, hence 49 × 39.
    p.drawRect(QRect(70, 10, 49, 39));

    c.setBrush({blue, emf::BrushStyle::Clear});
    c.rectangle({130, 10, 230, 30});
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(130, 10, 99, 19));

    c.moveTo(10, 70);
    c.lineTo(110, 70);
    // The recorded line leaves out its end point, so the direct line stops one pixel short, at
    // 109.
    p.drawLine(10, 70, 109, 70);
    c.moveTo(120, 60);
    c.lineTo(120, 100);
    p.drawLine(120, 60, 120, 99);

    const emf::Point tri[] = {{140, 60}, {220, 60}, {180, 100}};
    c.setPen({emf::kBlack, 1, emf::PenStyle::Clear});
    c.setBrush({emf::MakeColor(0, 160, 0), emf::BrushStyle::Solid});
    c.polygon(tri);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 160, 0));
    p.drawPolygon(QPolygon({QPoint(140, 60), QPoint(220, 60), QPoint(180, 100)}));

    // With exclusive clip edges, the fill is cut to x 10..39 and y 110..149, the 30 × 40 rectangle
    // filled directly.
    c.setClipRect({10, 110, 40, 150});
    c.setBrush({blue, emf::BrushStyle::Solid});
    c.fillRect({0, 100, 100, 160});
    c.clearClip();
    p.fillRect(QRect(10, 110, 30, 40), Q(blue));

    emf::Image img{40, 40, {}};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) img.pixels.push_back(y < 20 ? (x < 20 ? 0xFFFF0000 : 0xFF00FF00) : (x < 20 ? 0xFF0000FF : 0xFFFFFF00));
    // The 40 × 40 image, whose rows run top-down as red/green over blue/yellow, is drawn at its
    // own size, so each quadrant covers a 20 × 20 square.
    c.drawImage({60, 110, 100, 150}, img);
    p.fillRect(QRect(60, 110, 20, 20), Qt::red);
    p.fillRect(QRect(80, 110, 20, 20), Qt::green);
    p.fillRect(QRect(60, 130, 20, 20), Qt::blue);
    p.fillRect(QRect(80, 130, 20, 20), Qt::yellow);
    p.end();

    const QImage played = Play(c.finish());
    QRect where;
    EXPECT_EQ(Unmatched(played, direct, &where), 0) << "around " << where.x() << "," << where.y() << " "
                                                    << where.width() << "x" << where.height();
    // Checking in both directions catches extra ink as well as missing ink.
    EXPECT_EQ(Unmatched(direct, played, &where), 0) << "around " << where.x() << "," << where.y() << " "
                                                    << where.width() << "x" << where.height();
}

TEST(RecordingRoundTrip, TextLandsWhereTheMeasurerPutIt) {
    QtTextMeasurer measurer;
    emf::RecordingCanvas c(kW, kH, {96, 96, 0, 0}, measurer);
    emf::Font f;
    f.name = "Arial";
    f.size = 14;
    c.setFont(f);
    c.setBackgroundMode(emf::BackgroundMode::Transparent);
    const struct {
        emf::TextAlign align;
        int x, y;
    } runs[] = {{emf::TextAlign::Left, 20, 10}, {emf::TextAlign::Right, 220, 60}, {emf::TextAlign::Center, 120, 110}};
    // Width and height are measured with the same font before drawing, so they describe the cell
    // that each textOut fills.
    const std::int32_t width = c.textWidth("Hexagon"), height = c.textHeight("Hexagon");
    for (const auto& r : runs) {
        c.setTextAlign(r.align);
        c.textOut(r.x, r.y, "Hexagon");
    }
    const QImage played = Play(c.finish());
    for (const auto& r : runs) {
        // Left alignment starts the cell at x, Right ends it at x, and Center puts half the width
        // on each side.
        const int left = r.align == emf::TextAlign::Left ? r.x : r.align == emf::TextAlign::Right ? r.x - width
                                                                                                  : r.x - width / 2;
        QRect ink;
        // Scans ten rows beyond the cell on each side across the full width, so ink that lands
        // outside the measured cell widens the box and fails the bounds below.
        for (int y = r.y - 10; y < r.y + height + 10; ++y)
            for (int x = 0; x < kW; ++x)
                if (qGray(played.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        // Ink inside the cell the canvas measured, filling most of its width.
        EXPECT_GE(ink.left(), left - 1);
        EXPECT_LE(ink.right(), left + width);
        // Requiring at least 80% of the measured width keeps text drawn much smaller than measured
        // from passing.
        EXPECT_GE(ink.width(), width * 8 / 10);
        EXPECT_GE(ink.top(), r.y);
        EXPECT_LE(ink.bottom(), r.y + height);
    }
}

} // namespace
} // namespace vistel::emf_qt
