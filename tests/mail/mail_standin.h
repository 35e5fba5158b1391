/*
 * Fakes a mail client for tests. The constructor writes a shell script into a private temporary
 * folder, points MAILER at it, and swaps in a presenter that appends each notice to notices. The
 * script stores its first argument in a file named captured and exits with the chosen status. The
 * destructor puts the earlier presenter back. The accessors re-read and parse captured on every
 * call, so they see only what the script last wrote.
 */
#pragma once
// A stand-in mail client for the mail tests: xdg-email runs $MAILER with the
// mailto: URL, which the stand-in records. Results are captured through the
// presenter instead of message boxes.

#include "../platform/mail_test_tools.h"
#include "mail/send_mail.h"
#include "platform/mail_mime.h"

#include <sys/stat.h>

#include <utility>

namespace vistel::test {

// The shebang is put in front so the file can be run directly, and mode 0755 makes it executable.
inline void WriteScript(const std::filesystem::path& path, const std::string& text) {
    WriteText(path, "#!/bin/sh\n" + text);
    ::chmod(path.c_str(), 0755);
}

class StandInClient {
public:
    explicit StandInClient(int exitStatus = 0) {
        // printf '%s' writes $1 as is, with no added newline and no escape handling. The captured
        // path is single-quoted so spaces in the folder survive. With exitStatus 1 the script ends
        // in "exit 1".
        WriteScript(m_dir / "client", "printf '%s' \"$1\" > '" + (m_dir / "captured").string() + "'\nexit " +
                                          std::to_string(exitStatus) + "\n");
        m_mailer.emplace("MAILER", (m_dir / "client").string());
        // The lambda captures this, so the client must outlive every send that reports through it.
        // The presenter this replaces is kept for the destructor.
        m_previous = mail::SetMailPresenter([this](mail::MailNotice kind, const QString& text) {
            notices.emplace_back(kind, text);
        });
    }
    ~StandInClient() { mail::SetMailPresenter(std::move(m_previous)); }

    // Only a run of the script creates captured, so its existence tells whether the client was
    // launched.
    bool called() const { return std::filesystem::exists(m_dir / "captured"); }
    // to is handed on to MailtoFields. Without a captured URL the result is an empty map.
    std::multimap<std::string, std::string> fields(std::string* to = nullptr) const {
        return called() ? MailtoFields(ReadText(m_dir / "captured"), to) : std::multimap<std::string, std::string>{};
    }
    // attach may occur several times, and equal_range yields the entries in the order MailtoFields
    // inserted them.
    std::vector<std::string> attachments() const {
        std::vector<std::string> out;
        const auto all = fields();
        const auto [first, last] = all.equal_range("attach");
        for (auto it = first; it != last; ++it) out.push_back(it->second);
        return out;
    }
    // With repeated keys, find may return any one of them. A missing key gives an empty string.
    std::string field(const std::string& key) const {
        const auto all = fields();
        const auto it = all.find(key);
        return it == all.end() ? std::string() : it->second;
    }

    std::vector<std::pair<mail::MailNotice, QString>> notices;

private:
    TempDir m_dir;
    std::optional<ScopedEnv> m_mailer;
    mail::MailPresenter m_previous;
};

} // namespace vistel::test
