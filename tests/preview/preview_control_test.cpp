/*
 * Exercises the preview control and its page image against FakePrinter: zoom limits and fit modes
 * derived from the control size, page selection and refetching, and posted page and progress
 * messages. It also checks detaching on printer change and destruction, exact frame and shadow
 * pixels, and reuse of a rendered page across repaints and small scrolls. CountingRenderer swaps
 * the global page renderer for the scope of a test, so painting needs no real metafile and its
 * calls can be counted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "fake_printer.h"
#include "platform/posted_message.h"
#include "preview/page_renderer.h"
#include "preview/preview_control.h"

namespace vistel::preview {
namespace {

using test::FakePrinter;

// Draws a page as a solid colour over its target, counting the calls.
struct CountingRenderer {
    CountingRenderer() {
        SetPageRenderer([this](QPainter& p, const emf::Metafile&, const QRectF& target) {
            ++calls;
            // Insets the fill by 20 pixels on each side, so the paper's edges stay white around
            // it.
            p.fillRect(target.adjusted(20, 20, -20, -20), QColor(200, 0, 0));
        });
    }
    // Puts back the renderer captured before the swap, so other tests see the normal one.
    ~CountingRenderer() { SetPageRenderer(previous); }
    // Initialised before the constructor body runs, so it captures the renderer in place before
    // the swap.
    PageRenderer previous = CurrentPageRenderer();
    int calls = 0;
};

// Delivers queued events without running the full loop, so only the posted messages are handled.
void Deliver() { QCoreApplication::sendPostedEvents(); }

TEST(PreviewControl, LayoutAtZoom100GivesTheScreenSizeOfA4PlusTheFrame) {
    FakePrinter printer;
    TQRPreview control;
    control.resize(400, 300);
    control.AttachPrinter(&printer);
    control.SetZoom(100);
    // 794 x 1123 page pixels plus 4 for frame and shadow.
    EXPECT_EQ(control.Image()->size(), QSize(798, 1127));
    EXPECT_EQ(control.Image()->pos(), QPoint(0, 0)); // larger than the control: no centring
    control.SetZoom(20);                              // 159+4 x 225+4, centred
    EXPECT_EQ(control.Image()->size(), QSize(163, 229));
    EXPECT_EQ(control.Image()->pos(), QPoint((400 - 163) / 2, (300 - 229) / 2));
}

TEST(PreviewControl, ZoomOutsideTwoToTwoThousandIsIgnored) {
    TQRPreview control;
    // Out-of-range values leave the default 100 in place; the limits 2 and 2000 themselves are
    // accepted.
    for (const auto& [z, expect] : std::vector<std::pair<int, int>>{{1, 100}, {2001, 100}, {2, 2}, {2000, 2000}}) {
        control.SetZoom(z);
        EXPECT_EQ(control.Zoom(), expect) << z;
    }
    EXPECT_EQ(control.Mode(), ZoomMode::FixedZoom);
}

TEST(PreviewControl, FitZoomsFollowTheControlSize) {
    TQRPreview bare;
    bare.resize(500, 700);
    bare.FitPageZoom();
    EXPECT_EQ(bare.Zoom(), 220); // the smaller of 220 and 238
    EXPECT_EQ(bare.Mode(), ZoomMode::FitPage);

    FakePrinter printer;
    TQRPreview control;
    control.resize(600, 400);
    // Without show, the later resize would not reach the handler that reapplies the fit mode.
    control.show(); // resize events reach shown widgets only
    control.AttachPrinter(&printer);
    control.FitWidthZoom();
    // 600 / 794 * 90 = 68.01, rounded to 68; after the resize, 1000 / 794 * 90 = 113.35 gives 113.
    EXPECT_EQ(control.Zoom(), 68); // round(600 / 794 * 90)
    EXPECT_EQ(control.Mode(), ZoomMode::FitWidth);
    control.resize(1000, 400); // the resize handler re-applies the mode
    EXPECT_EQ(control.Zoom(), 113);
    EXPECT_EQ(control.Mode(), ZoomMode::FitWidth);
    control.FitPageZoom();
    // 1000/794*95 = 119.6 gives 120 and 400/1123*95 = 33.8 gives 34, so the height limits the
    // zoom.
    EXPECT_EQ(control.Zoom(), 34); // min(round(1000/794*95), round(400/1123*95))
}

TEST(PreviewControl, PageNumbersOutOfRangeAreIgnoredAndTheSamePageIsNotFetchedTwice) {
    FakePrinter printer(3);
    TQRPreview control;
    control.AttachPrinter(&printer);
    EXPECT_EQ(printer.attached, &control);
    EXPECT_TRUE(printer.shown);
    // Attaching sets the back link, marks the printer shown and fetches page 1 once.
    EXPECT_EQ(printer.fetches, 1);
    for (int n : {0, -1, 4}) {
        control.SetPageNumber(n);
        EXPECT_EQ(control.PageNumber(), 1);
    }
    // Selecting the page already shown does not fetch it again.
    control.SetPageNumber(1);
    EXPECT_EQ(printer.fetches, 1);
    control.SetPageNumber(3);
    EXPECT_EQ(control.PageNumber(), 3);
    EXPECT_EQ(printer.fetched.back(), 3);
}

TEST(PreviewControl, PageChangeResetsTheScrollBars) {
    FakePrinter printer(3);
    TQRPreview control;
    control.resize(300, 300);
    control.AttachPrinter(&printer);
    control.SetZoom(200);
    control.verticalScrollBar()->setValue(500);
    control.horizontalScrollBar()->setValue(100);
    control.SetPageNumber(2);
    EXPECT_EQ(control.verticalScrollBar()->value(), 0);
    EXPECT_EQ(control.horizontalScrollBar()->value(), 0);
}

TEST(PreviewControl, AMissingPageIsFetchedWhenItArrivesFittedToTheWidth) {
    FakePrinter printer(3);
    printer.available = 0; // still being recorded
    TQRPreview control;
    control.resize(600, 400);
    int announced = -1;
    control.OnPageAvailable = [&](TQRPreview*, int n) { announced = n; };
    control.AttachPrinter(&printer);
    EXPECT_FALSE(control.Image()->HasPage());
    // Here the current page is reselected, but its image is empty, so it is fetched once more.
    control.SetPageNumber(1); // empty image: fetched again
    EXPECT_EQ(printer.fetches, 2);

    printer.available = 2;
    // Page 2 is not the current page, so the message only raises OnPageAvailable.
    platform::PostMessage(&control, platform::WM_USER + 1, 2, 0); // another page: only the event
    Deliver();
    EXPECT_EQ(announced, 2);
    EXPECT_FALSE(control.Image()->HasPage());
    EXPECT_EQ(control.Mode(), ZoomMode::FixedZoom);

    // The upper bits are ignored: 0x10001 names page 1, the current page, so it is fetched and the
    // zoom switches to fit width.
    platform::PostMessage(&control, platform::WM_USER + 1, 0x10001, 0); // low 16 bits: page 1
    Deliver();
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(control.Image()->HasPage());
    EXPECT_EQ(control.Mode(), ZoomMode::FitWidth);

    int progress = -1;
    control.OnProgressUpdate = [&](TQRPreview*, int p) { progress = p; };
    // WM_USER carries progress in wParam to OnProgressUpdate.
    platform::PostMessage(&control, platform::WM_USER, 45, 0);
    Deliver();
    EXPECT_EQ(progress, 45);
}

TEST(PreviewControl, DetachingTellsThePrinterAndDestructionDetaches) {
    FakePrinter a, b;
    {
        TQRPreview control;
        control.AttachPrinter(&a);
        // Attaching a second printer first detaches the first: its back link is cleared and it is
        // marked not shown.
        control.AttachPrinter(&b);
        EXPECT_EQ(a.attached, nullptr);
        EXPECT_FALSE(a.shown);
        EXPECT_EQ(b.attached, &control);
    }
    EXPECT_EQ(b.attached, nullptr);
    EXPECT_FALSE(b.shown);
}

// Pixels of the painted image: paper, frame, shadow, and the background
// that shows through at the two free corners.
TEST(PreviewImage, PaintsPaperFrameAndShadowExactly) {
    QImage img(40, 30, QImage::Format_ARGB32);
    img.fill(QColor(0, 255, 0));
    QPainter p(&img);
    emf::Metafile none;
    // Paper spans W-2 x H-2 from the origin with a black frame, and a 2-pixel black shadow is
    // offset by 2 to the right and down. This leaves the top-right and bottom-left 2 x 2 corners
    // showing the background.
    TQRPreviewImage::PaintPage(p, img.size(), &none, true);
    p.end();
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), bg = qRgb(0, 255, 0);
    const int W = 40, H = 30;
    struct Px { int x, y; QRgb c; };
    for (const Px& px : std::vector<Px>{{0, 0, black}, {W - 3, 0, black}, {0, H - 3, black}, {W - 3, H - 3, black},
                                        {1, 1, white}, {W - 4, H - 4, white}, {W - 2, 0, bg}, {W - 1, 1, bg},
                                        {W - 2, 2, black}, {W - 1, H - 1, black}, {0, H - 2, bg}, {1, H - 1, bg},
                                        {2, H - 2, black}, {W - 2, H - 3, black}})
        EXPECT_EQ(img.pixel(px.x, px.y), px.c) << px.x << "," << px.y;
}

TEST(PreviewImage, WithoutAPageNothingIsPainted) {
    QImage img(20, 20, QImage::Format_ARGB32);
    img.fill(QColor(0, 255, 0));
    QPainter p(&img);
    TQRPreviewImage::PaintPage(p, img.size(), nullptr, false);
    p.end();
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 255, 0));
}

TEST(PreviewImage, RepaintAndSmallScrollsReuseTheRenderingAndAPageChangeReplays) {
    CountingRenderer renderer;
    FakePrinter printer(3);
    TQRPreview control;
    control.resize(400, 300);
    control.AttachPrinter(&printer);
    control.SetZoom(300);
    control.show();
    // Painting only happens once the window is exposed; without this wait the render count could
    // stay at zero.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    auto* image = control.Image();
    image->repaint();
    const int first = image->RenderCount();
    EXPECT_GE(first, 1);
    image->repaint();
    image->update();
    QApplication::processEvents();
    // A 100-pixel scroll stays inside the part already rendered, so the count does not change.
    control.verticalScrollBar()->setValue(100);
    QApplication::processEvents();
    image->repaint();
    EXPECT_EQ(image->RenderCount(), first);
    // Scrolling beyond the kept part renders once more.
    control.verticalScrollBar()->setValue(2000); // far outside the kept part
    image->repaint();
    EXPECT_EQ(image->RenderCount(), first + 1);
    const int fetches = printer.fetches;
    control.SetPageNumber(2);
    // A page change fetches exactly one page and forces a new rendering.
    EXPECT_EQ(printer.fetches, fetches + 1);
    image->repaint();
    EXPECT_EQ(image->RenderCount(), first + 2);
    // Zooming stretches the same page: no new fetch.
    control.SetZoom(50);
    image->repaint();
    EXPECT_EQ(printer.fetches, fetches + 1);
    EXPECT_GT(renderer.calls, 0);
}

TEST(PreviewImage, ADamagedPageShowsAsBlankPaperAndOtherPagesStillShow) {
    CountingRenderer renderer;
    FakePrinter printer(3);
    // Fetching page 2 throws; the control still moves to it and marks the image damaged.
    printer.damagedPage = 2;
    TQRPreview control;
    control.resize(300, 300);
    control.AttachPrinter(&printer);
    control.SetZoom(20);
    control.SetPageNumber(2);
    EXPECT_EQ(control.PageNumber(), 2);
    EXPECT_TRUE(control.Image()->Damaged());
    const QImage shot = control.Image()->grab().toImage();
    // The page is painted as empty paper, so its centre stays white.
    EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2), qRgb(255, 255, 255));
    control.SetPageNumber(3);
    EXPECT_FALSE(control.Image()->Damaged());
    const QImage page3 = control.Image()->grab().toImage();
    // The renderer's red fill shows that page 3 is drawn normally after the damaged one.
    EXPECT_EQ(page3.pixel(page3.width() / 2, page3.height() / 2), qRgb(200, 0, 0));
}

} // namespace
} // namespace vistel::preview
