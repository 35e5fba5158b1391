/*
 * Tests how emf::Font values become Qt fonts and how they are measured: face substitution, Arial
 * advances and ascent/descent at a known em, the sign of the font height, surrogate pairs and zero
 * size, and the recording canvas's text width. A global environment creates the QGuiApplication
 * that Qt needs for fonts before any test runs. Tests that check exact metrics skip when
 * Liberation Sans is missing, because a fallback face gives other numbers.
 */
#include "emf_qt/qt_text_measurer.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "emf/recording_canvas.h"

namespace vistel::emf_qt {
namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    // Creates the application only when none exists, and m_app owns it so TearDown destroys it
    // after the last test; an application made elsewhere is left alone.
    void SetUp() override {
        if (!QGuiApplication::instance()) {
            static int argc = 1;
            static char name[] = "qt_text_measurer_test";
            static char* argv[] = {name, nullptr};
            m_app = std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_app;
};
// Registering during static initialization makes gtest run SetUp before the first test; gtest
// takes ownership of the environment.
[[maybe_unused]] auto* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// At 72 pixels per inch one point is one pixel, so ArialAt(100) is a 100-pixel em and height()
// comes out as -100.
emf::Font ArialAt(std::int32_t emPixels, bool bold = false) {
    emf::Font f;
    f.name = "Arial";
    f.size = emPixels; // at 72 pixels per inch one point is one pixel
    f.pixelsPerInch = 72;
    f.bold = bold;
    return f;
}

// Qt quietly substitutes another family for a missing face, so comparing the resolved family with
// the requested one tells whether the face is installed.
bool HaveLiberation() { return QFontInfo(QFont("Liberation Sans")).family() == "Liberation Sans"; }

TEST(MetricCompatibleFamily, SubstitutesTheCommonFacesOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"Arial", "Liberation Sans"},           {"ms sans serif", "Liberation Sans"},
        {" MS Sans Serif ", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},     {"DejaVu Sans", "DejaVu Sans"},
        {"Arial Black", "Arial Black"},
    };
    for (const auto& [face, family] : cases) EXPECT_EQ(MetricCompatibleFamily(face), family) << face;
}

TEST(QtTextMeasurer, MsSansSerifResolvesToTheMetricCompatibleFace) {
    if (!HaveLiberation()) GTEST_SKIP() << "fonts-liberation2 not installed";
    emf::Font f;
    f.name = "MS Sans Serif";
    EXPECT_EQ(QFontInfo(ToQFont(f)).family(), "Liberation Sans");
}

// Arial's advances in font units of a 2048 em: A 1366, W 1933, i 455, space 569.
TEST(QtTextMeasurer, ArialAdvancesMatchTheFaceMetrics) {
    if (!HaveLiberation()) GTEST_SKIP() << "fonts-liberation2 not installed";
    QtTextMeasurer m;
    const auto font = ArialAt(100);
    EXPECT_EQ(font.height(), -100);
    // Each advance is its font units × 100 / 2048, rounded to nearest: A 66.7 → 67, W 94.4 → 94, i
    // 22.2 → 22, space 27.8 → 28.
    EXPECT_EQ(m.advances(font, u"AWi "), (std::vector<std::int32_t>{67, 94, 22, 28}));
    const auto metrics = m.metrics(font);
    EXPECT_EQ(metrics.ascent, 91);  // 1854 / 2048 em, rounded up
    EXPECT_EQ(metrics.descent, 22); // 434 / 2048 em, rounded up
    EXPECT_NE(m.advances(ArialAt(100, true), u"i"), m.advances(font, u"i")) << "bold is measured as bold";
}

TEST(QtTextMeasurer, PositiveHeightIsTheCellHeight) {
    if (!HaveLiberation()) GTEST_SKIP() << "fonts-liberation2 not installed";
    QtTextMeasurer m;
    auto cell = ArialAt(-113); // size -113 pt at 72 ppi: height +113, the cell of a 100 px em
    EXPECT_EQ(cell.height(), 113);
    EXPECT_NEAR(m.metrics(cell).height(), 113, 2);
    EXPECT_NEAR(m.advances(cell, u"W")[0], 94, 1);
}

TEST(QtTextMeasurer, SurrogatePairsAndZeroHeight) {
    QtTextMeasurer m;
    // The emoji is one code point but two UTF-16 units, so three advances come back, and the
    // second unit of the pair gets 0.
    const auto adv = m.advances(ArialAt(40), u"a\U0001F600");
    ASSERT_EQ(adv.size(), 3u);
    EXPECT_EQ(adv[2], 0);
    EXPECT_EQ(m.advances(ArialAt(0), u"abc"), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(m.metrics(ArialAt(0)).height(), 0);
}

TEST(QtTextMeasurer, RecordingCanvasWidthsAreTheSumOfRecordedAdvances) {
    if (!HaveLiberation()) GTEST_SKIP() << "fonts-liberation2 not installed";
    QtTextMeasurer m;
    emf::RecordingCanvas canvas(4961, 7016, {600, 600, 0, 0}, m);
    emf::Font f;
    f.name = "Arial";
    f.size = 10; // 83 px at 600 dpi
    canvas.setFont(f);
    const auto adv = m.advances(canvas.font(), u"Hello, World");
    std::int32_t sum = 0;
    for (auto a : adv) sum += a;
    EXPECT_EQ(canvas.textWidth("Hello, World"), sum);
    // Arial 10 pt at 600 dpi: "W" is 1933/2048 × 83 = 78.3.
    EXPECT_EQ(canvas.textWidth("W"), 78);
    EXPECT_EQ(canvas.textHeight("W"), 76 + 18); // ceil(75.1) + ceil(17.6)
}

} // namespace
} // namespace vistel::emf_qt
