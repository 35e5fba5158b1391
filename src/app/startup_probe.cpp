/*
 * Watches every paint event in the application. On the first paint that shows the expected screen,
 * it writes one marker line to standard error and closes the window. The filter only queues a
 * check; the check compares the painted object with the window or with the preview's first page,
 * and a latch makes the marker appear once.
 */
#include "app/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/start_window.h"
#include "preview/preview_image.h"
#include "preview/standard_preview.h"
#include "reportprinter/qr_printer.h"

namespace vistel::app {
namespace {

class StartupProbe : public QObject {
public:
    explicit StartupProbe(TVistel& window) : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The check is deferred by a zero timer so that it runs after this paint completes; the
        // QPointer skips it if the object was destroyed in the meantime.
        if (event->type() == QEvent::Paint && !m_done) QTimer::singleShot(0, this, [this, target = QPointer<QObject>(watched)] {
                if (target) Check(target);
            });
        return false;
    }

private:
    void Check(QObject* painted) {
        if (m_done) return;
        const bool wantsPage = !m_window.ParamFile().isEmpty();
        const char* what = nullptr;
        if (!wantsPage && painted == &m_window) {
            what = "start-window-painted";
        } else if (wantsPage) {
            auto* image = qobject_cast<preview::TQRPreviewImage*>(painted);
            const auto* form = m_window.PreviewForm();
            // The first page counts only once the status text ends with the full page total, for
            // example " of 12" for a 12-page report.
            if (image && form && form->QRPreview()->Image() == image && image->HasPage() && image->ShownPage() == 1 &&
                form->Status()->text().endsWith(QStringLiteral(" of %1").arg(m_window.Report()->ReportPrinter()->PageTotal())))
                what = "first-page-painted";
        }
        if (!what) return;
        m_done = true;
        std::fprintf(stderr, "vistel-probe: %s\n", what);
        std::fflush(stderr);
        m_window.close();
    }

    TVistel& m_window;
    bool m_done = false;
};

} // namespace

void InstallStartupProbeIfAsked(TVistel& window) {
    const char* probe = std::getenv("VISTEL_STARTUP_PROBE");
    if (!probe || std::strcmp(probe, "1") != 0) return;
    QCoreApplication::instance()->installEventFilter(new StartupProbe(window));
}

} // namespace vistel::app
