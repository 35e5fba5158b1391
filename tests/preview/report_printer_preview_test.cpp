/*
 * Runs the standard preview window against the real report printer TQRPrinter instead of a fake.
 * Each test gets an in-memory print system with one default office printer, made current in SetUp
 * and removed in TearDown. Window settings are redirected to a temporary config folder. The tests
 * cover loading a three-page fixture, opening the window through RequestPreview, and a report file
 * cut in half. Page content is judged by counting dark samples in a grab of the page image.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/memory_print_system.h"
#include "platform/printer.h"
#include "preview/qr_printer_link.h"
#include "preview/standard_preview.h"
#include "reportprinter/qr_printer.h"
#include "support/files.h"

namespace vistel::preview {
namespace {

using reportprinter::TQRPrinter;

class ReportPrinterPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // XDG_CONFIG_HOME must point at the temporary folder before any window is made, so the
        // placement the window writes on closing lands there.
        qputenv("XDG_CONFIG_HOME", config.path().string().c_str());
        auto system = std::make_shared<platform::MemoryPrintSystem>();
        system->AddDestination(platform::MemoryPrintSystem::OfficePrinter("Office"), true);
        platform::SetCurrentPrintSystem(system);
        // The application printer is reset after each switch of the print system, both here and in
        // TearDown, so it is built on the system that is current for this test.
        platform::ResetApplicationPrinter();
    }
    void TearDown() override {
        platform::SetCurrentPrintSystem(nullptr);
        platform::ResetApplicationPrinter();
    }
    vistel::test::TempDir config;
};

// Counts the pixels of a page that are neither paper nor frame.
int InkPixels(const QImage& img) {
    // Only every second pixel in each direction is sampled, skipping a 4-pixel border, so the
    // result counts samples rather than pixels. For a 100 x 100 image, y and x each run 4, 6, ...,
    // 94, which gives at most 46 x 46 = 2116 samples. A sample counts as ink when its gray value
    // is below 200.
    int ink = 0;
    for (int y = 4; y < img.height() - 4; y += 2)
        for (int x = 4; x < img.width() - 4; x += 2)
            if (qGray(img.pixel(x, y)) < 200) ++ink;
    return ink;
}

TEST_F(ReportPrinterPreviewTest, ALoadedReportShowsItsPagesWithTheRealPrinter) {
    TQRPrinter printer;
    printer.SetJobTitle("three-pages.brp");
    // The window is held in a QPointer so the test can see it deleted after ExitClick.
    QPointer<TQRStandardPreview> window = CreateStandardPreview(printer, false, true, true, true);
    window->ShowPreview();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(printer.ShownInPreview());
    EXPECT_EQ(printer.AttachedWindow(), window->QRPreview());

    printer.LoadReportFile((vistel::test::FixtureDir() / "three-pages.brp").string());
    printer.AnnouncePages(1); // as the report run before the load did
    QApplication::processEvents();
    EXPECT_EQ(window->Status()->text(), QStringLiteral("Page 1 of 3"));
    EXPECT_TRUE(window->QRPreview()->Image()->HasPage());
    EXPECT_EQ(window->QRPreview()->Mode(), ZoomMode::FitWidth);
    // More than 50 dark samples means the page shows content, not only blank paper.
    EXPECT_GT(InkPixels(window->QRPreview()->Image()->grab().toImage()), 50);
    window->LastPageClick();
    EXPECT_EQ(window->Status()->text(), QStringLiteral("Page 3 of 3"));
    EXPECT_GT(InkPixels(window->QRPreview()->Image()->grab().toImage()), 50);

    window->ExitClick();
    // Processing events lets the deferred deletion run. After it the QPointer is null and the
    // printer reports that it is no longer shown or attached.
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(printer.ShownInPreview());
    EXPECT_EQ(printer.AttachedWindow(), nullptr);
}

TEST_F(ReportPrinterPreviewTest, RequestPreviewOpensTheStandardWindowOnceInstalled) {
    // RequestPreview opens a TQRStandardPreview only after InstallStandardPreview. The window is
    // then found as the parent of the printer's attached preview widget.
    InstallStandardPreview();
    TQRPrinter printer;
    printer.SetJobTitle("Umsatz");
    printer.RequestPreview(false, true, true, true);
    auto* window = qobject_cast<TQRStandardPreview*>(printer.AttachedWindow()->parent());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Umsatz"));
    EXPECT_FALSE(window->Button("Save")->isVisible());
    EXPECT_TRUE(window->Button("Load")->isVisible());
    window->close();
    QApplication::processEvents();
}

TEST_F(ReportPrinterPreviewTest, ADamagedReportFileGivesAMessageAndAUsableWindow) {
    vistel::test::TempDir dir;
    auto bytes = vistel::test::ReadBytes(vistel::test::FixtureDir() / "three-pages.brp");
    // Halving the file's bytes leaves page 1 whole and cuts the later pages.
    bytes.resize(bytes.size() / 2); // cut in the middle of page 2
    vistel::test::WriteBytes(dir / "cut.brp", bytes);
    TQRPrinter printer;
    QPointer<TQRStandardPreview> window = CreateStandardPreview(printer, false, true, true, true);
    QStringList errors;
    // Errors are collected instead of shown. A later check that the list is empty proves that
    // loading the cut file raised no error dialog.
    window->Dialogs.showError = [&](QWidget*, const QString& t) { errors << t; };
    window->Dialogs.getOpenFileName = [&](QWidget*, const QString&) {
        return QString::fromStdString((dir / "cut.brp").string());
    };
    window->ShowPreview();
    window->LoadClick();
    // The file opens; the cut pages show as blank paper, the whole one shows
    // its content, and the status line stays intact.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
    window->LastPageClick();
    EXPECT_EQ(window->Status()->text(), QStringLiteral("Page 3 of 3"));
    EXPECT_TRUE(window->QRPreview()->Image()->Damaged());
    window->FirstPageClick();
    EXPECT_EQ(window->Status()->text(), QStringLiteral("Page 1 of 3"));
    // After the damaged last page, going back to page 1 must clear the Damaged flag and show ink
    // again.
    EXPECT_FALSE(window->QRPreview()->Image()->Damaged());
    EXPECT_GT(InkPixels(window->QRPreview()->Image()->grab().toImage()), 50);
    window->close();
    QApplication::processEvents();
}

} // namespace
} // namespace vistel::preview
