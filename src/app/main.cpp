// vistel [FILE]: the viewer. Shows the start window; a report file named as
// the first argument opens in a preview over it.
#include <QFont>

#include "app/error_display.h"
#include "app/start_window.h"
#include "app/startup_probe.h"
#include "app/program_start.h"

int main(int argc, char** argv) {
    vistel::app::TApplication app(argc, argv);
    vistel::app::InstallFontSubstitutes();
    vistel::app::StartProgramModules();
    QApplication::setApplicationName(QStringLiteral("vistel"));
    QApplication::setApplicationDisplayName(vistel::app::StartTexts::kCaption);
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    vistel::app::TVistel window(arguments);
    vistel::app::InstallStartupProbeIfAsked(window);
    window.show();
    const int result = QApplication::exec();
    window.CloseReports();
    vistel::app::EndProgramModules();
    return result;
}
