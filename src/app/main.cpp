// vistel [FILE]: the viewer. Shows the start window; a report file named as
// the first argument opens in a preview over it.
#include <QFont>

#include "app/error_display.h"
#include "app/start_window.h"

int main(int argc, char** argv) {
    vistel::app::TApplication app(argc, argv);
    vistel::app::InstallFontSubstitutes();
    QApplication::setApplicationName(QStringLiteral("vistel"));
    QApplication::setApplicationDisplayName(vistel::app::StartTexts::kCaption);
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    vistel::app::TVistel window(arguments);
    window.show();
    return QApplication::exec();
}
