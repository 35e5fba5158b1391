#include "platform/mail_handoff.h"

#include <cerrno>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vistel::platform {
namespace {

constexpr const char* kProgram = "xdg-email";
constexpr auto kPollInterval = std::chrono::milliseconds(20);

std::string WithLineFeeds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') continue;
            out += '\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

MailResult MapExitStatus(int status, std::string* detail) {
    if (WIFSIGNALED(status)) {
        if (detail) *detail = std::string(kProgram) + " ended by signal " + std::to_string(WTERMSIG(status));
        return MailResult::Failure;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (detail && code != 0) *detail = std::string(kProgram) + " exited with status " + std::to_string(code);
    switch (code) {
    case 0: return MailResult::Success;
    case 2: return MailResult::AttachmentNotFound;
    case 3: return MailResult::UserAbort;
    case 5: return MailResult::AttachmentOpenFailure;
    default: return MailResult::Failure;
    }
}

} // namespace

std::vector<std::string> HandOffArguments(const MailMessage& message) {
    std::vector<std::string> args{"--utf8"};
    // xdg-email refuses an empty value after an option, so empty texts are left out.
    if (!message.subject.empty()) args.insert(args.end(), {"--subject", message.subject});
    if (const std::string body = WithLineFeeds(message.body); !body.empty()) {
        args.insert(args.end(), {"--body", body});
    }
    // Absolute paths: xdg-email hands the path to readlink, which would take
    // a relative name starting with "-" for an option.
    for (const auto& path : message.attachments) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(path, ec);
        args.insert(args.end(), {"--attach", ec ? path : absolute.string()});
    }
    if (IsMailAddress(message.recipientAddress)) args.insert(args.end(), {"--to", message.recipientAddress});
    return args;
}

bool MailClientAvailable() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (true) {
        const auto colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + kProgram;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

MailResult HandOffToMailClient(const MailMessage& message, std::string* detail, std::chrono::milliseconds waitLimit) {
    if (const MailResult checked = CheckAttachments(message); checked != MailResult::Success) {
        if (detail) *detail = "attachment missing or unreadable";
        return checked;
    }
    std::vector<std::string> args = HandOffArguments(message);
    args.insert(args.begin(), kProgram);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, kProgram, nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        if (detail) *detail = std::string("cannot start ") + kProgram + ": " + std::strerror(spawned);
        return spawned == ENOENT || spawned == EACCES ? MailResult::UserAbort : MailResult::Failure;
    }
    const auto deadline = std::chrono::steady_clock::now() + waitLimit;
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return MapExitStatus(status, detail);
        if (done < 0 && errno != EINTR) {
            if (detail) *detail = std::string("lost ") + kProgram + ": " + std::strerror(errno);
            return MailResult::Failure;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    // The client keeps the hand-off open (a first client start that blocks
    // until the client ends): the compose window is up, so it counts as
    // handed over; reap the process whenever it ends.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (detail) *detail = std::string(kProgram) + " still running; treated as handed over";
    return MailResult::Success;
}

} // namespace vistel::platform
