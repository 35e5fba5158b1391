#pragma once
// The application object the platform tests need for fonts, printing and
// posted messages: made once for the whole test program, unless one exists.

#include <QGuiApplication>

namespace vistel::platform {

inline void App() {
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QGuiApplication(argc, argv);
}

} // namespace vistel::platform
