#pragma once
// A QApplication for the whole test program and private XDG folders per test.
#include <QApplication>
#include <cstdlib>
#include <string>

#include "support/files.h"

namespace vistel::app::test {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (!std::getenv("XDG_RUNTIME_DIR")) {
            static std::string runtime = "/tmp/xrt-app-tests-" + std::to_string(::getpid());
            std::filesystem::create_directories(runtime);
            std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Points the key store, INI files and desktop integration at a fresh folder.
class XdgSandbox {
public:
    XdgSandbox() {
        ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (m_dir / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (m_dir / "config").c_str(), 1);
    }
    ~XdgSandbox() {
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) ::unsetenv(v);
    }
    const std::filesystem::path& path() const { return m_dir.path(); }
    std::filesystem::path operator/(const std::string& name) const { return m_dir / name; }

private:
    vistel::test::TempDir m_dir;
};

} // namespace vistel::app::test
