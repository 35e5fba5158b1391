// Start-up of the viewer, as a user sees it: from process start to the start
// window painted, and from process start to page 1 of a report painted in the
// preview, for a 1-page and a 10,000-page report. The program runs offscreen
// with its start-up probe (VISTEL_STARTUP_PROBE=1), which ends it once the
// awaited paint has happened.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "emf/recording_canvas.h"
#include "emf/text_measurer.h"
#include "platform/key_store.h"
#include "store/page_list.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path Workspace() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("vistel-bench-startup-" + std::to_string(::getpid()));
        fs::create_directories(d / "config");
        fs::create_directories(d / "data");
        fs::create_directories(d / "runtime");
        fs::permissions(d / "runtime", fs::perms::owner_all);
        // Not a first run: the options key exists, so nothing is registered at start.
        vistel::platform::Registry reg(vistel::platform::RootKey::CurrentUser,
                                       std::make_shared<vistel::platform::KeyStore>((d / "config/vistel/registry").string()));
        reg.OpenKey("\\SOFTWARE\\NORVELL\\Brindle\\Diruzedezu", true);
        reg.WriteInteger("MailEXE", 0);
        return d;
    }();
    return dir;
}

// A report of `pages` small text pages, written with the store's own writer.
fs::path Report(int pages) {
    const fs::path file = Workspace() / ("report-" + std::to_string(pages) + ".brp");
    if (fs::exists(file)) return file;
    vistel::emf::FixedPitchTextMeasurer measurer;
    vistel::store::TQRPageList list;
    list.SetCompressed(true);
    for (int n = 1; n <= pages; ++n) {
        vistel::emf::RecordingCanvas c(1240, 1754, {150, 150, 0, 0}, measurer);
        c.textOut(100, 100, "Seite " + std::to_string(n) + " – Umsatzliste");
        c.moveTo(100, 160);
        c.lineTo(1140, 160);
        list.AppendPage(c.finish());
    }
    list.SealHeader();
    list.SaveCopy(file);
    return file;
}

// Runs the viewer until its probe ends it; returns false when it failed.
bool RunViewer(const std::vector<std::string>& args) {
    const fs::path ws = Workspace();
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "VISTEL_STARTUP_PROBE=1",
                                    "XDG_CONFIG_HOME=" + (ws / "config").string(), "XDG_DATA_HOME=" + (ws / "data").string(),
                                    "XDG_RUNTIME_DIR=" + (ws / "runtime").string(), "HOME=" + ws.string()};
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    std::vector<std::string> argv = {VISTEL_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Measure(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!RunViewer(args)) {
            state.SkipWithError("the viewer did not reach its first paint");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_StartWindowPainted(benchmark::State& state) { Measure(state, {}); }
BENCHMARK(BM_StartWindowPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstPagePainted(benchmark::State& state) {
    const fs::path report = Report(static_cast<int>(state.range(0)));
    Measure(state, {report.string()});
    state.counters["pages"] = double(state.range(0));
}
BENCHMARK(BM_FirstPagePainted)->Arg(1)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
