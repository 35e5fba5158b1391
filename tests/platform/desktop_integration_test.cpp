/*
 * Tests desktop integration. First, quoting of the program path for the Exec line. Then a full
 * install and uninstall inside a temporary XDG tree, and finally an install that has to fail.
 * Checks that need update-mime-database or xdg-mime run only when those tools exist in /usr/bin.
 * The install test points every XDG variable at the temporary folder and unsets them at the end.
 */
#include "platform/desktop_integration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support/files.h"

namespace vistel::platform {
namespace {

// Reads a whole file, and a missing file gives an empty string.
std::string ReadText(const std::string& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool HaveXdgMime() { return ::access("/usr/bin/xdg-mime", X_OK) == 0; }

// Runs xdg-mime in the test's XDG folders (inherited through the environment).
std::string QueryDefault() {
    // stderr is discarded, and a failed popen leaves the output empty, so a missing association
    // reads as "".
    FILE* p = ::popen("xdg-mime query default application/x-brindle-report 2>/dev/null", "r");
    std::string out;
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    if (p) ::pclose(p);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(DesktopExec, QuotesOnlyWhatNeedsQuoting) {
    // Expected escaping: a plain path stays bare, and a space forces double quotes. Inside quotes,
    // a quote or dollar gets a backslash that is itself doubled. A percent sign is doubled even
    // without quotes.
    EXPECT_EQ(DesktopExecArgument("/usr/bin/vistel"), "/usr/bin/vistel");
    EXPECT_EQ(DesktopExecArgument("/opt/my programs/vistel"), "\"/opt/my programs/vistel\"");
    EXPECT_EQ(DesktopExecArgument("/opt/a\"b$c/vistel"), "\"/opt/a\\\\\"b\\\\$c/vistel\"");
    EXPECT_EQ(DesktopExecArgument("/opt/100%/vistel"), "/opt/100%%/vistel");
}

TEST(DesktopIntegration, RegisteringMakesUsTheDefaultAndUnregisteringUndoesIt) {
    test::TempDir dir;
    const std::string data = (dir / "data").string(), config = (dir / "config").string();
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", data.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", config.c_str(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    // The program path contains a space, so the Exec line checked below must quote it.
    std::filesystem::create_directories(dir / "my programs");
    const std::string program = (dir / "my programs/vistel").string();
    std::ofstream(program) << "#!/bin/sh\n";
    ::chmod(program.c_str(), 0755);
    std::filesystem::create_directories(config);
    // A foreign default is seeded so that uninstall can be shown to leave the file exactly as it
    // was.
    std::ofstream(config + "/mimeapps.list") << "[Default Applications]\ntext/plain=other.desktop\n";

    // FromEnvironment picks up the XDG variables set above, so the desktop file lands under
    // XDG_DATA_HOME/applications.
    DesktopIntegration desktop = DesktopIntegration::FromEnvironment();
    EXPECT_EQ(desktop.DesktopFilePath(), data + "/applications/vistel.desktop");
    std::string error;
    ASSERT_TRUE(desktop.Install(program, &error)) << error;
    EXPECT_TRUE(desktop.Installed());
    // %f after the quoted program is the desktop-entry field code for a single file argument.
    EXPECT_NE(ReadText(desktop.DesktopFilePath()).find("Exec=\"" + program + "\" %f\n"), std::string::npos);
    EXPECT_NE(ReadText(desktop.MimePackagePath()).find("<glob pattern=\"*.brp\"/>"), std::string::npos);
    // globs2 exists only after update-mime-database has rebuilt the cache, so this check depends
    // on the tool.
    if (::access("/usr/bin/update-mime-database", X_OK) == 0) {
        EXPECT_NE(ReadText(data + "/mime/globs2").find("application/x-brindle-report:*.brp"), std::string::npos);
    }
    if (HaveXdgMime()) {
        EXPECT_EQ(QueryDefault(), "vistel.desktop");
    }

    desktop.Uninstall();
    EXPECT_FALSE(desktop.Installed());
    EXPECT_FALSE(std::filesystem::exists(desktop.IconPath()));
    // Uninstall must leave mimeapps.list with exactly its seeded text.
    EXPECT_EQ(ReadText(desktop.MimeAppsPath()), "[Default Applications]\ntext/plain=other.desktop\n");
    if (HaveXdgMime()) {
        EXPECT_EQ(QueryDefault(), "");
    }
    for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) ::unsetenv(v);
}

TEST(DesktopIntegration, UnwritableFolderReportsTheFile) {
    test::TempDir dir;
    std::ofstream((dir / "file").string()) << "x";
    // Both paths lie beneath a regular file, so no folder can be created under them.
    DesktopIntegration desktop((dir / "file").string(), (dir / "file").string());  // folders below a plain file
    std::string error;
    EXPECT_FALSE(desktop.Install("/usr/bin/vistel", &error));
    // The error has to contain the German phrase for "cannot be written".
    EXPECT_NE(error.find("kann nicht geschrieben werden"), std::string::npos) << error;
    desktop.Uninstall();  // nothing there: no error
}

} // namespace
} // namespace vistel::platform
