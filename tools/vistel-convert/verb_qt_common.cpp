/*
 * Creates a QGuiApplication only when no Qt application exists yet, picking the offscreen platform
 * when there is no display. argc and argv are static because QGuiApplication keeps references to
 * them.
 */
#include "verb_qt_common.h"

namespace vistel::convert {

std::unique_ptr<QGuiApplication> EnsureGuiApplication() {
    if (QCoreApplication::instance()) return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vistel-convert";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace vistel::convert
