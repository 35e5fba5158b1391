/*
 * Tests the engine's measuring code: conversions between native units and millimetres, inches,
 * pixels and characters; RoundEven; page defaults under the metric and US measure systems; and
 * band, control and frame sizes. The checks show that the native unit is a tenth of a millimetre:
 * 254 native is one inch and 2100 native is 210 mm. Tests that switch the global measure system
 * call ResetUsMeasure at their end so later tests get the default.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "engine/frame.h"
#include "engine/page_setup.h"

namespace vistel::engine {
namespace {

using print::TQRPaperSize;

TEST(Units, ConversionsFromNative) {
    TQRUnitBase u;
    u.SetResolution(96);
    // 254 native is 25.4 mm, one inch; at 96 dpi the same length is 96 pixels.
    EXPECT_DOUBLE_EQ(double(u.FromNative(TQRUnit::Inches, true, 254)), 1.0);
    EXPECT_DOUBLE_EQ(double(u.FromNative(TQRUnit::MM, true, 2100)), 210.0);
    EXPECT_DOUBLE_EQ(double(u.FromNative(TQRUnit::Pixels, true, 254)), 96.0);
    EXPECT_DOUBLE_EQ(double(u.FromNative(TQRUnit::Native, false, 17)), 17.0);
    // Without a report the character unit assumes the 10-point default font.
    EXPECT_NEAR(double(u.FromNative(TQRUnit::Characters, true, 254)), 8.06, 0.005);
    // The same 254 native gives fewer character units vertically (4.44) than horizontally (8.06).
    EXPECT_NEAR(double(u.FromNative(TQRUnit::Characters, false, 254)), 4.44, 0.005);
    for (const TQRUnit unit : {TQRUnit::MM, TQRUnit::Inches, TQRUnit::Pixels, TQRUnit::Characters, TQRUnit::Native})
        for (const bool horizontal : {true, false})
            EXPECT_NEAR(double(u.ToNative(unit, horizontal, u.FromNative(unit, horizontal, 1234.5L))), 1234.5, 1e-9);
    u.SetZoomValue(200);
    // Zoom 200 doubles pixel values: one inch becomes 192 pixels instead of 96.
    EXPECT_DOUBLE_EQ(double(u.FromNative(TQRUnit::Pixels, true, 254)), 192.0);
}

TEST(Units, RoundingTiesToEven) {
    EXPECT_EQ(RoundEven(2.5L), 2);
    EXPECT_EQ(RoundEven(3.5L), 4);
    EXPECT_EQ(RoundEven(-2.5L), -2);
    // Values beyond the int range are clamped to INT32_MAX instead of overflowing.
    EXPECT_EQ(RoundEven(1e30L), INT32_MAX);
}

TEST(PageSetup, NewPagesFollowTheMeasureSystem) {
    // Metric pages default to A4 in millimetres with 10 mm top and bottom margins; US pages
    // default to Letter in inches with a 0.5 inch left margin.
    SetUsMeasure(false);
    TQRPage metric;
    EXPECT_EQ(metric.PaperSize(), TQRPaperSize::A4);
    EXPECT_EQ(metric.Units(), TQRUnit::MM);
    EXPECT_DOUBLE_EQ(double(metric.Width()), 210.0);
    EXPECT_DOUBLE_EQ(double(metric.Length()), 297.0);
    EXPECT_DOUBLE_EQ(double(metric.TopMargin()), 10.0);
    EXPECT_DOUBLE_EQ(double(metric.BottomMargin()), 10.0);
    SetUsMeasure(true);
    TQRPage us;
    EXPECT_EQ(us.PaperSize(), TQRPaperSize::Letter);
    EXPECT_EQ(us.Units(), TQRUnit::Inches);
    EXPECT_DOUBLE_EQ(double(us.LeftMargin()), 0.5);
    EXPECT_NEAR(double(us.Width()), 8.5, 0.01);
    ResetUsMeasure();
}

TEST(PageSetup, PaperOrientationAndCustomSizes) {
    SetUsMeasure(false);
    TQRPage page;
    // On a standard paper size SetWidth is ignored; landscape swaps width and length, 297 by 210.
    page.SetWidth(100);
    EXPECT_DOUBLE_EQ(double(page.Width()), 210.0) << "a standard paper keeps its width";
    page.SetOrientation(TPrinterOrientation::poLandscape);
    EXPECT_DOUBLE_EQ(double(page.Width()), 297.0);
    EXPECT_DOUBLE_EQ(double(page.Length()), 210.0);
    page.SetOrientation(TPrinterOrientation::poPortrait);
    EXPECT_DOUBLE_EQ(double(page.Width()), 210.0);
    page.SetPaperSize(TQRPaperSize::Default);
    EXPECT_DOUBLE_EQ(double(page.Length()), 297.0) << "Default keeps the size";
    // Only Custom paper takes a set width: 100 mm is stored as 1000 native.
    page.SetPaperSize(TQRPaperSize::Custom);
    page.SetWidth(100);
    EXPECT_DOUBLE_EQ(double(page.Width()), 100.0);
    EXPECT_DOUBLE_EQ(double(page.NativeWidth()), 1000.0);
    // Columns of 0 or -1 are ignored and the default 1 stays; 3 is accepted.
    page.SetColumns(0);
    page.SetColumns(-1);
    EXPECT_EQ(page.Columns(), 1);
    page.SetColumns(3);
    EXPECT_EQ(page.Columns(), 3);
    const auto values = page.WriteValues();
    ASSERT_EQ(values.size(), 7u);
    EXPECT_DOUBLE_EQ(double(values[1]), 2970.0) << "Length is the second stored value";
    ResetUsMeasure();
}

TEST(PageSetup, SizeObjectsStoreNativeValues) {
    TQRBandSize band;
    // A new band's default height is 20 native, 2 mm; 12.5 mm is stored as 125 native.
    EXPECT_DOUBLE_EQ(double(band.NativeHeight()), 20.0);
    band.SetUnits(TQRUnit::MM);
    band.SetHeight(12.5);
    EXPECT_EQ(band.WriteValues(), (std::vector<long double>{125, 40}));
    TQRPrintableSize control;
    control.SetResolution(96);
    control.SetUnits(TQRUnit::Pixels);
    // With parent zoom 50, a width set in pixels is stored as if at zoom 100 (96 px at 96 dpi is
    // 254 native). Reading it back in pixels applies the zoom, 48.
    control.SetParentZoom(50);
    control.SetWidth(96);  // one inch at zoom 100
    EXPECT_DOUBLE_EQ(double(control.WriteValues()[3]), 254.0);
    EXPECT_DOUBLE_EQ(double(control.Width()), 48.0) << "pixel reads follow the parent's zoom";
}

TEST(Frame, LineThickness) {
    TQRFrame frame;
    // The argument is pixels per native unit. The default width gives 8 pixels at 600 dpi and 1 at
    // 96 dpi; width 0 gives 0 and width -1 gives 1.
    EXPECT_EQ(frame.Thickness(600.0 / 254), 8);
    EXPECT_EQ(frame.Thickness(96.0 / 254), 1);
    frame.SetWidth(0);
    EXPECT_EQ(frame.Thickness(600.0 / 254), 0);
    frame.SetWidth(-1);
    EXPECT_EQ(frame.Thickness(600.0 / 254), 1);
    // AnyLine is false until one side is switched on.
    EXPECT_FALSE(frame.AnyLine());
    frame.SetDrawLeft(true);
    EXPECT_TRUE(frame.AnyLine());
}

} // namespace
} // namespace vistel::engine
