// The painter canvas draws what the engine asks, measured like a recorded page.
#include "report_test_support.h"

#include "emf_qt/qt_text_measurer.h"
#include "reportprinter/painter_canvas.h"

#include <QImage>
#include <gtest/gtest.h>

namespace vistel::reportprinter {
namespace {

TEST(PainterCanvas, DrawsFramesFillsAndTextAtTheMeasuredWidth) {
    test::App();
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    emf_qt::QtTextMeasurer measurer;
    {
        QPainter painter(&image);
        // The 96 pixels per inch given here becomes the font's pixelsPerInch once setFont runs, as
        // the check below shows.
        PainterCanvas canvas(painter, measurer, 96);
        // A clear brush draws only the frame, so the inside of the rectangle stays white.
        canvas.setBrush({emf::kWhite, emf::BrushStyle::Clear});
        canvas.rectangle({10, 10, 50, 40}); // right and bottom exclusive
        canvas.setBrush({emf::MakeColor(255, 0, 0), emf::BrushStyle::Solid});
        canvas.fillRect({60, 10, 70, 20});
        canvas.save();
        canvas.setClipRect({0, 0, 5, 5});
        canvas.fillRect({100, 50, 110, 60}); // clipped away
        canvas.restore();
        emf::Font font;
        font.size = 12;
        canvas.setFont(font);
        EXPECT_EQ(canvas.font().pixelsPerInch, 96);
        // textWidth must equal the sum of the measurer's per-character advances for the same font.
        const std::int32_t width = canvas.textWidth("Summe");
        std::vector<std::int32_t> advances = measurer.advances(canvas.font(), u"Summe");
        std::int32_t sum = 0;
        for (auto a : advances) sum += a;
        EXPECT_EQ(width, sum);
        EXPECT_GT(canvas.textHeight("Summe"), 10);
        canvas.setBrush({emf::kWhite, emf::BrushStyle::Clear});
        canvas.textOut(10, 50, "Summe");
    }
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black));
    // With exclusive edges, the frame covers x 10 to 49 and y 10 to 39. So 49,39 is the last black
    // corner and 50,40 lies outside it.
    EXPECT_EQ(image.pixelColor(49, 39), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(50, 40), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(65, 15), QColor(Qt::red));
    // That fill fell outside the 0..5 clip, so it stays white. restore then drops the clip before
    // the text is drawn.
    EXPECT_EQ(image.pixelColor(105, 55), QColor(Qt::white));
    int dark = 0;
    // Counts dark pixels in the 50 by 20 area at the text origin rather than matching glyph
    // shapes, which vary with the font.
    for (int y = 50; y < 70; ++y)
        for (int x = 10; x < 60; ++x) dark += image.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 20); // the text is there
}

} // namespace
} // namespace vistel::reportprinter
