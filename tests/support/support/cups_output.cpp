/*
 * Runs external tools and waits for job PDFs for the printing tests. RunTool forks and runs the
 * program with its standard output on a pipe and its standard error on /dev/null. It reads the
 * pipe until end of file or a 30-second deadline, and kills the child when the deadline passes.
 * JobPdfs lists the PDFs named after a job title, and AwaitJobPdfs polls it every 100 ms for up to
 * 300 rounds until enough PDFs have appeared and the caller's idle check agrees.
 */
#include "support/cups_output.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vistel::test {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string RunTool(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    // O_CLOEXEC keeps both pipe ends from leaking into the executed program; the dup2 copy on
    // standard output is not close-on-exec, so the child still writes there.
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {};
    }
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char buf[4096];
    for (;;) {
        // The time left is recomputed each round, so interruptions and partial reads cannot
        // stretch the 30-second limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;  // timeout: the deadline check ends the loop
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // End of file, when the child has closed its output, or a read error ends the loop.
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // Reaps the child, retrying when a signal interrupts waitpid, so no zombie is left, also after
    // a SIGKILL.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    return text;
}

std::vector<std::filesystem::path> JobPdfs(const std::filesystem::path& dir, const std::string& title) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    // The error_code overload makes a missing or unreadable folder give an empty list instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(title + "-job_", 0) == 0 && entry.path().extension() == ".pdf") found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::filesystem::path> AwaitJobPdfs(const std::filesystem::path& dir, const std::string& title,
                                                std::size_t expected, const std::function<bool()>& queueIdle) {
    std::vector<std::filesystem::path> found;
    for (int i = 0; i < 300; ++i) {
        found = JobPdfs(dir, title);
        // Both conditions must hold at the same poll; if they never do, the last listing is
        // returned after about 30 seconds.
        if (found.size() >= expected && queueIdle()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return found;
}

} // namespace vistel::test
