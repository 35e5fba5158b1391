// Shows the preview window on a report file and saves screenshots of it at
// fit-width, fit-page and 400 %, for looking at it as a user would.
//   preview_look FILE.brp OUTDIR [PAGE]
// Offscreen it grabs the window; under a real display (Xvfb) it grabs the
// screen, frame included.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <cstdio>

#include "preview/report_file_printer.h"
#include "preview/standard_preview.h"

using namespace vistel::preview;

// The steps run in a fixed order. The window is shown and exposed before the file is loaded. The
// page is chosen before the status is refreshed. Each zoom step comes right before the shot it is
// meant to appear in.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: preview_look FILE.brp OUTDIR [PAGE]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    // The printer takes the primary screen's vertical logical DPI. The QApplication made above
    // must exist before primaryScreen can be asked.
    auto printer = std::make_unique<ReportFilePrinter>(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    printer->SetJobTitle(QFileInfo(file).fileName());
    auto* window = new TQRStandardPreview(nullptr, std::move(printer), false, true, true, true);
    // The window's placement is written to an ini file inside OUTDIR, so a run stores its settings
    // next to its screenshots.
    window->FormPosition1()->IniFileName = out + "/_look.ini";
    // The open-file dialog is replaced by a lambda that always answers FILE, so LoadClick below
    // loads the report without any user input.
    window->Dialogs.getOpenFileName = [&](QWidget*, const QString&) { return file; };
    window->ShowPreview();
    // This only warns; the shots are still taken.
    if (!QTest::qWaitForWindowExposed(window)) std::fprintf(stderr, "window not exposed\n");
    window->LoadClick();
    // PAGE goes through toInt, so text that is not a number gives page 0.
    if (argc > 3) window->QRPreview()->SetPageNumber(QString::fromLocal8Bit(argv[3]).toInt());
    window->UpdateStatus();
    const bool offscreen = QGuiApplication::platformName() == "offscreen";
    const auto shot = [&](const char* name) {
        // qWait keeps processing events for 150 ms, so pending layout and repaints from the last
        // zoom or page step are done before the grab.
        QTest::qWait(150);
        // The offscreen platform has no screen to copy from, so the widget paints itself. Under a
        // display, the screen area covered by the frame geometry is copied, title bar included.
        const QPixmap pm = offscreen ? window->grab()
                                     : window->screen()->grabWindow(0, window->frameGeometry().x(),
                                                                    window->frameGeometry().y(),
                                                                    window->frameGeometry().width(),
                                                                    window->frameGeometry().height());
        pm.save(out + "/" + name + ".png");
        std::printf("%s: zoom %d, status \"%s\"\n", name, window->QRPreview()->Zoom(),
                    window->Status()->text().toLocal8Bit().constData());
    };
    window->ZoomToWidthClick();
    shot("fit-width");
    window->ZoomToFitClick();
    shot("fit-page");
    window->QRPreview()->SetZoom(400);
    // At 400 % the page is taller than the view; scrolling 300 pixels down moves the shot away
    // from the page's top edge.
    window->QRPreview()->verticalScrollBar()->setValue(300);
    shot("zoom-400");
    window->NextPageClick();
    // Fit-width is applied again after the page change, so this last shot shows the next page at
    // the same mode as the first shot.
    window->ZoomToWidthClick();
    shot("next-page");
    window->close();
    return 0;
}
