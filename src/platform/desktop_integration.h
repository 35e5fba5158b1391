#pragma once
// Desktop integration of the report file type: what makes a desktop open
// `*.brp` files with the viewer. Installing writes, under the user's XDG
// folders,
//   $XDG_DATA_HOME/mime/packages/vistel-brindle-report.xml   the MIME type and its *.brp glob
//   $XDG_DATA_HOME/applications/vistel.desktop                 Exec=<program> %f
//   $XDG_DATA_HOME/icons/hicolor/scalable/apps/vistel.svg      the icon
//   $XDG_CONFIG_HOME/mimeapps.list                             the default application
// and refreshes the MIME and desktop databases where those tools exist.
// Removing takes all of it away again (a foreign default in mimeapps.list stays).
//
// Plain C++ (files and child processes only).

#include <string>
#include <string_view>

namespace vistel::platform {

constexpr std::string_view kReportMimeType = "application/x-brindle-report";
constexpr std::string_view kDesktopFileName = "vistel.desktop";

// The program's icon as SVG text (also the start window's icon).
std::string_view ProgramIconSvg();

// Quotes a program path for the Exec key of a desktop entry.
std::string DesktopExecArgument(std::string_view program);

class DesktopIntegration {
public:
    // Folders from XDG_DATA_HOME / XDG_CONFIG_HOME (or ~/.local/share, ~/.config).
    static DesktopIntegration FromEnvironment();
    DesktopIntegration(std::string dataHome, std::string configHome);

    // Installs everything for `program`; returns false with `error` set when a
    // file cannot be written (what was written stays, as with the key store).
    bool Install(std::string_view program, std::string* error = nullptr);
    // Removes what Install wrote; missing pieces are no error.
    void Uninstall();
    bool Installed() const;

    std::string DesktopFilePath() const;
    std::string MimePackagePath() const;
    std::string IconPath() const;
    std::string MimeAppsPath() const;

private:
    void RefreshDatabases() const;
    std::string m_dataHome;
    std::string m_configHome;
};

} // namespace vistel::platform
