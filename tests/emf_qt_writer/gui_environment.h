#pragma once
// One application object for the whole test program (Qt needs it for fonts),
// made before the first test.

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace vistel::emf_qt::test {

inline QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "emf_qt_writer_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { App(); }
};
inline ::testing::Environment* const kGuiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace vistel::emf_qt::test
