// The preview tests need one QApplication for the whole run; it is made
// before the tests start (gtest_main links a plain main otherwise unused).
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
struct AppEnvironment : ::testing::Environment {
    void SetUp() override {
        static int argc = 1;
        static char name[] = "preview_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) app = new QApplication(argc, argv);
    }
    QApplication* app = nullptr;
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new AppEnvironment);
} // namespace
