// Opening reports from the start window: the command-line file and the empty
// preview of "Reportansicht starten".
#include <QFileInfo>

#include "app/start_window.h"

namespace vistel::app {

void TVistel::OpenCommandLineReport() {
    if (m_arguments.isEmpty()) return;
    m_paramFile = m_arguments.front();
    if (!QFileInfo(m_paramFile).isFile()) return;
}

void TVistel::Button1Click() {}

preview::TQRStandardPreview* TVistel::PreviewForm() const { return nullptr; }

void TVistel::ShowPreviewWindow(reportprinter::TQRPrinter*) {}

} // namespace vistel::app
