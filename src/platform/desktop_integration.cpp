/*
 * Registers the report file type with freedesktop desktops: it writes a MIME package, a desktop
 * entry and an icon under the data folder, sets a default in mimeapps.list under the config
 * folder, then runs the database tools. Each file is written to a temporary file and renamed into
 * place, while mimeapps.list is edited through IniFile. Uninstall deletes the three files and
 * removes the default only when it still names this entry. All paths derive from the two folders
 * given at construction.
 */
#include "platform/desktop_integration.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/ini_file.h"

// Passed to posix_spawnp so the tools inherit this process's environment.
extern char** environ;

namespace vistel::platform {
namespace {

constexpr std::string_view kMimePackageName = "vistel-brindle-report.xml";
constexpr std::string_view kDefaultsSection = "Default Applications";

// Written out as the icon file and also returned by ProgramIconSvg.
constexpr std::string_view kIconSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <rect x="5" y="2" width="20" height="26" rx="1.5" fill="#ffffff" stroke="#1f3a5f" stroke-width="1.5"/>
  <path d="M20 2 v6 h5" fill="#dfe7f1" stroke="#1f3a5f" stroke-width="1.2"/>
  <rect x="8" y="11" width="12" height="2" fill="#1f3a5f"/>
  <rect x="8" y="15" width="9" height="1.5" fill="#7d8fa6"/>
  <rect x="8" y="18" width="11" height="1.5" fill="#7d8fa6"/>
  <circle cx="21" cy="23" r="6.5" fill="#c0392b"/>
  <path d="M17.2 23 q3.8 -4.5 7.6 0 q-3.8 4.5 -7.6 0z" fill="#ffffff"/>
  <circle cx="21" cy="23" r="1.6" fill="#1f3a5f"/>
</svg>
)";

std::string HomeFolder(const char* variable, std::string_view fallback) {
    // The XDG variable is used only when it holds an absolute path; otherwise HOME plus the
    // fallback is used, with /tmp when HOME is empty. Example: XDG_DATA_HOME unset and
    // HOME=/home/u give /home/u/.local/share.
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + '/' + std::string(fallback);
}

bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error) {
    std::error_code ec;
    // Errors are ignored here; a missing folder then shows up as a write or rename failure below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The pid in the name keeps two processes from sharing a temp file; rename then swaps the
    // whole file in one step.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::filesystem::remove(tmp, ec);
            if (error) *error = "Datei " + path + " kann nicht geschrieben werden";
            return false;
        }
    }
    // On failure the previous file at path stays as it was and the temp file is removed.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::filesystem::remove(tmp, ec);
        if (error) *error = "Datei " + path + " kann nicht geschrieben werden";
        return false;
    }
    return true;
}

// Runs a tool found on PATH with `args`, quietly, and waits for it.
void RunTool(const std::string& tool, const std::vector<std::string>& args) {
    // argv needs mutable char pointers, so the name and arguments are copied into locals that
    // outlive the spawn.
    std::vector<char*> argv;
    std::string name = tool;
    argv.push_back(name.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tools' output and errors go to /dev/null so they never reach the viewer's terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp searches PATH; a tool that is not installed makes the spawn fail and nothing is
    // waited for. waitpid is retried when a signal interrupts it.
    if (posix_spawnp(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    posix_spawn_file_actions_destroy(&actions);
}

} // namespace

std::string_view ProgramIconSvg() { return kIconSvg; }

std::string DesktopExecArgument(std::string_view program) {
    // Desktop entries: arguments with reserved characters go in double quotes
    // with '"', '`', '$' and '\' escaped; the value itself then escapes '\'
    // once more, and a literal '%' is doubled.
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string arg;
    // Quoting happens only when a reserved character occurs. Example: /opt/my app/v becomes
    // "/opt/my app/v", and /opt/a$b becomes "/opt/a\\$b" after both passes.
    const bool quote = program.find_first_of(kReserved) != std::string_view::npos;
    for (const char c : program) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) arg += '\\';
        arg += c;
    }
    if (quote) arg = '"' + arg + '"';
    std::string value;
    for (const char c : arg) {
        if (c == '\\') value += '\\';
        // A percent sign is doubled even in an unquoted path, so /opt/a%b becomes /opt/a%%b.
        if (c == '%') value += '%';
        value += c;
    }
    return value;
}

DesktopIntegration DesktopIntegration::FromEnvironment() {
    return DesktopIntegration(HomeFolder("XDG_DATA_HOME", ".local/share"), HomeFolder("XDG_CONFIG_HOME", ".config"));
}

DesktopIntegration::DesktopIntegration(std::string dataHome, std::string configHome)
    : m_dataHome(std::move(dataHome)), m_configHome(std::move(configHome)) {}

std::string DesktopIntegration::DesktopFilePath() const { return m_dataHome + "/applications/" + std::string(kDesktopFileName); }
std::string DesktopIntegration::MimePackagePath() const { return m_dataHome + "/mime/packages/" + std::string(kMimePackageName); }
std::string DesktopIntegration::IconPath() const { return m_dataHome + "/icons/hicolor/scalable/apps/vistel.svg"; }
std::string DesktopIntegration::MimeAppsPath() const { return m_configHome + "/mimeapps.list"; }

bool DesktopIntegration::Install(std::string_view program, std::string* error) {
    const std::string mime = std::string(kReportMimeType);
    const std::string package =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" + mime + "\">\n"
        "    <comment>Brindle-Report</comment>\n"
        "    <comment xml:lang=\"de\">Brindle®-Report</comment>\n"
        "    <icon name=\"vistel\"/>\n"
        "    <glob pattern=\"*.brp\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    const std::string desktop =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Vistel\n"
        "GenericName=Reportbetrachter\n"
        "Comment=Brindle®-Reportdateien ansehen, drucken und versenden\n"
        "Exec=" + DesktopExecArgument(program) + " %f\n"
        "Icon=vistel\n"
        "Terminal=false\n"
        "Categories=Office;Viewer;\n"
        "MimeType=" + mime + ";\n";
    // The files are written in this order and writing stops at the first failure; files already
    // written stay.
    if (!WriteFileAtomically(MimePackagePath(), package, error) || !WriteFileAtomically(IconPath(), kIconSvg, error) ||
        !WriteFileAtomically(DesktopFilePath(), desktop, error))
        return false;
    try {
        IniFile(MimeAppsPath()).WriteString(kDefaultsSection, kReportMimeType, kDesktopFileName);
    } catch (const IniFileError& e) {
        // An IniFileError while updating mimeapps.list becomes the returned error text.
        if (error) *error = e.what();
        return false;
    }
    // The databases are refreshed only after every write has succeeded.
    RefreshDatabases();
    return true;
}

void DesktopIntegration::Uninstall() {
    std::error_code ec;
    // The error_code overload means a missing file neither throws nor stops the remaining
    // removals.
    for (const auto& path : {DesktopFilePath(), MimePackagePath(), IconPath()}) std::filesystem::remove(path, ec);
    try {
        IniFile apps(MimeAppsPath());
        // Only a default that still names this entry is deleted, so another application's default
        // stays.
        if (apps.ReadString(kDefaultsSection, kReportMimeType, "") == kDesktopFileName)
            apps.DeleteKey(kDefaultsSection, kReportMimeType);
    } catch (const IniFileError&) {
        // A mimeapps.list we cannot rewrite keeps its line; the entry it names is gone.
    }
    RefreshDatabases();
}

bool DesktopIntegration::Installed() const {
    std::error_code ec;
    // Only the desktop entry and the MIME package are checked; the icon and the mimeapps.list
    // default are not.
    return std::filesystem::exists(DesktopFilePath(), ec) && std::filesystem::exists(MimePackagePath(), ec);
}

void DesktopIntegration::RefreshDatabases() const {
    // Each tool's exit status is ignored, and a missing tool is skipped silently.
    RunTool("update-mime-database", {m_dataHome + "/mime"});
    RunTool("update-desktop-database", {m_dataHome + "/applications"});
}

} // namespace vistel::platform
