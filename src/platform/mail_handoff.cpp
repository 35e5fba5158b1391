/*
 * Hands a message to xdg-email. It first builds a percent-encoded mailto: URL with CR LF line
 * breaks and resolved attachment paths, then starts the program with posix_spawnp from an argument
 * vector. It then polls waitpid every 20 ms until the process exits or waitLimit passes. An exit
 * status becomes a MailResult; a process still running at the deadline counts as success and is
 * reaped by a detached thread.
 */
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

// Passed to posix_spawnp so that xdg-email inherits this process's environment, including PATH and
// the desktop variables.
extern char** environ;

namespace vistel::platform {
namespace {

constexpr const char* kProgram = "xdg-email";
// With the default 20 s limit this gives about 1000 polls.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Each CR LF pair, lone CR or lone LF becomes a single CR LF; for example "a\nb\r\nc\r" gives
// "a\r\nb\r\nc\r\n".
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// Percent-encoding for mailto: fields; only unreserved characters, '/' and
// '@' stay as they are, so no byte of a name can change the URL's structure.
std::string MailtoEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '@';
        if (plain) {
            out += c;
        } else {
            // Each byte is encoded separately, so a space gives "%20" and the UTF-8 bytes C3 A9
            // give "%C3%A9".
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

// A status that shows neither an exit nor a signal gets code -1, which maps to Failure. detail is
// set only when the code is non-zero.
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

std::string MailtoUrl(const MailMessage& message) {
    std::string url = "mailto:";
    // The first field added gets '?', and every later field gets '&'.
    char separator = '?';
    auto add = [&](const char* key, const std::string& value) {
        url += separator;
        url += key;
        url += '=';
        url += MailtoEncode(value);
        separator = '&';
    };
    if (IsMailAddress(message.recipientAddress)) add("to", message.recipientAddress);
    if (!message.subject.empty()) add("subject", message.subject);
    if (!message.body.empty()) add("body", WithCrLf(message.body));
    for (const auto& path : message.attachments) {
        // Absolute and free of links, as a client resolving it later needs it.
        std::error_code ec;
        // canonical fails for a path that does not exist; absolute is tried next, and if that also
        // fails the path is passed on exactly as given.
        auto resolved = std::filesystem::canonical(path, ec);
        if (ec) resolved = std::filesystem::absolute(path, ec);
        add("attach", ec ? path : resolved.string());
    }
    return url;
}

std::vector<std::string> HandOffArguments(const MailMessage& message) { return {MailtoUrl(message)}; }

bool MailClientAvailable() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (true) {
        const auto colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        // An empty PATH entry means the current directory, as does an unset PATH, which is checked
        // once as ".".
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + kProgram;
        struct stat info {};
        // The candidate must be a regular file that this process may execute, so a directory named
        // xdg-email does not count.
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
    // argv[0] is the program name. The char pointers point into args, so args must stay alive
    // until the spawn call returns.
    args.insert(args.begin(), kProgram);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, kProgram, nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        if (detail) *detail = std::string("cannot start ") + kProgram + ": " + std::strerror(spawned);
        // A program that is not found or cannot be executed maps to UserAbort, like exit status 3;
        // any other spawn error maps to Failure.
        return spawned == ENOENT || spawned == EACCES ? MailResult::UserAbort : MailResult::Failure;
    }
    const auto deadline = std::chrono::steady_clock::now() + waitLimit;
    while (true) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child is still running, and the loop then
        // sleeps and tries again.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return MapExitStatus(status, detail);
        if (done < 0 && errno != EINTR) {
            if (detail) *detail = std::string("lost ") + kProgram + ": " + std::strerror(errno);
            return MailResult::Failure;
        }
        // The deadline is checked after each poll, so a child that ends just before the limit
        // still has its status mapped.
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    // The client keeps the hand-off open (a first client start that blocks
    // until the client ends): the compose window is up, so it counts as
    // handed over; reap the process whenever it ends.
    std::thread([pid] {
        // Waits until the child ends so it does not stay a zombie, retrying only when the wait is
        // interrupted by a signal.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (detail) *detail = std::string(kProgram) + " still running; treated as handed over";
    return MailResult::Success;
}

} // namespace vistel::platform
