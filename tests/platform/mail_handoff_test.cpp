#include "mail_test_tools.h"
#include "platform/mail_handoff.h"
#include "platform/mail_submit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vistel::platform {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Prepends a /bin/sh shebang and makes the file executable, so it can run by path or by PATH
// lookup; calling it again overwrites an existing script.
void WriteScript(const std::filesystem::path& path, const std::string& text) {
    test::WriteText(path, "#!/bin/sh\n" + text);
    ::chmod(path.c_str(), 0755);
}

// A stand-in mail client: xdg-email runs $MAILER with the mailto: URL, which
// the stand-in writes to a capture file.
class MailHandOff : public ::testing::Test {
protected:
    void SetUp() override {
        // printf '%s' stores the first argument verbatim, with no trailing newline and no
        // interpretation of backslashes or percent signs in the URL.
        WriteScript(m_dir / "client", "printf '%s' \"$1\" > '" + (m_dir / "captured").string() + "'\nexit 0\n");
        m_mailer.emplace("MAILER", (m_dir / "client").string());
    }
    // Empty when the client never ran, which lets tests assert that nothing reached it.
    std::string Captured() {
        return std::filesystem::exists(m_dir / "captured") ? test::ReadText(m_dir / "captured") : std::string();
    }
    TempDir m_dir;
    // Held in an optional so it can be set in SetUp after the script exists; it restores MAILER
    // when the fixture is destroyed.
    std::optional<ScopedEnv> m_mailer;
};

TEST_F(MailHandOff, ClientGetsSubjectBodyAndAttachmentsUnchanged) {
    // Mixes quotes, command substitutions, shell operators, non-ASCII text, backslashes, a
    // percent-escape look-alike and the URL delimiters ? # =, so any layer that quotes or encodes
    // badly alters the text or runs a command.
    const std::string tricky = "O'Brien \"Q4\" $(touch PWNED) `touch PWNED2`; & | * ä \\c\\n%41=?#.BRP";
    test::WriteText(m_dir / tricky, "report");
    test::WriteText(m_dir / "BDVIEW.ZIP", "zip");
    MailMessage message;
    message.subject = "Brindle " + tricky + " 12.12.26 18:57:17";
    message.body = "Um die angehängte \".BRP\"-Datei zu öffnen,\r\nkönnen Sie $HOME `id` \\t installieren.";
    // The placeholder goes into both name and address; it is not a mail address, so the URL must
    // carry no recipient at all.
    message.recipientName = message.recipientAddress = "Bitte auswählen!";
    message.attachments = {(m_dir / tricky).string(), (m_dir / "BDVIEW.ZIP").string()};

    std::string detail;
    ASSERT_EQ(HandOffToMailClient(message, &detail), MailResult::Success) << detail;
    std::string to;
    const auto fields = test::MailtoFields(Captured(), &to);
    EXPECT_EQ(to, "");
    EXPECT_EQ(fields.count("to"), 0u); // the placeholder is never an address
    EXPECT_EQ(fields.find("subject")->second, message.subject);
    EXPECT_EQ(fields.find("body")->second, message.body);
    const auto [first, last] = fields.equal_range("attach");
    std::vector<std::string> attached;
    for (auto it = first; it != last; ++it) attached.push_back(it->second);
    // Attachments arrive as canonical absolute paths, in the order given, one attach field each.
    EXPECT_EQ(attached, (std::vector<std::string>{std::filesystem::canonical(m_dir / tricky).string(),
                                                  std::filesystem::canonical(m_dir / "BDVIEW.ZIP").string()}));
    // Neither marker file may exist in the temp dir or in the working directory, showing that no
    // part of the text was run by a shell.
    for (const char* planted : {"PWNED", "PWNED2"}) {
        EXPECT_FALSE(std::filesystem::exists(m_dir / planted));
        EXPECT_FALSE(std::filesystem::exists(planted));
    }
}

TEST_F(MailHandOff, RealAddressFillsTheToField) {
    test::WriteText(m_dir / "r.brp", "x");
    MailMessage message;
    message.subject = "s";
    message.recipientName = "Kunde";
    message.recipientAddress = "kunde@example.org";
    message.attachments = {(m_dir / "r.brp").string()};
    ASSERT_EQ(HandOffToMailClient(message), MailResult::Success);
    const auto fields = test::MailtoFields(Captured());
    ASSERT_EQ(fields.count("to"), 1u);
    EXPECT_EQ(fields.find("to")->second, "kunde@example.org");
    EXPECT_EQ(fields.count("attach"), 1u);
}

TEST_F(MailHandOff, MissingAttachmentNeverReachesTheClient) {
    MailMessage message;
    message.attachments = {(m_dir / "gone.brp").string()};
    EXPECT_EQ(HandOffToMailClient(message), MailResult::AttachmentNotFound);
    EXPECT_EQ(Captured(), "");
}

TEST_F(MailHandOff, FailingClientIsAFailure) {
    // Overwrites the fixture's client with one that exits 1, so SubmitMail with true reports
    // Failure.
    WriteScript(m_dir / "client", "exit 1\n");
    test::WriteText(m_dir / "r.brp", "x");
    MailMessage message;
    message.attachments = {(m_dir / "r.brp").string()};
    EXPECT_EQ(SubmitMail(message, true), MailResult::Failure);
}

TEST(MailHandOffProgram, MissingProgramAndExitStatusesMapToResults) {
    TempDir dir;
    test::WriteText(dir / "r.brp", "x");
    MailMessage message;
    message.attachments = {(dir / "r.brp").string()};
    std::filesystem::create_directory(dir / "bin");
    // PATH holds only the empty bin dir, so xdg-email cannot be found; a missing program maps to
    // UserAbort, not Failure.
    ScopedEnv path("PATH", (dir / "bin").string());
    EXPECT_FALSE(MailClientAvailable());
    EXPECT_EQ(HandOffToMailClient(message), MailResult::UserAbort);

    // Each script stands in for xdg-email with one exit status: 0, 2, 3 and 5 map to distinct
    // results, while 1, 4 and death by SIGKILL all map to Failure.
    const std::vector<std::pair<std::string, MailResult>> cases = {
        {"exit 0", MailResult::Success},
        {"exit 1", MailResult::Failure},
        {"exit 2", MailResult::AttachmentNotFound},
        {"exit 3", MailResult::UserAbort},
        {"exit 4", MailResult::Failure},
        {"exit 5", MailResult::AttachmentOpenFailure},
        {"kill -9 $$", MailResult::Failure},
    };
    for (const auto& [script, expected] : cases) {
        WriteScript(dir / "bin" / "xdg-email", script + "\n");
        EXPECT_TRUE(MailClientAvailable());
        std::string detail;
        EXPECT_EQ(HandOffToMailClient(message, &detail), expected) << script << ": " << detail;
    }
}

TEST(MailHandOffProgram, ClientThatKeepsTheHandOffOpenCountsAsHandedOver) {
    TempDir dir;
    test::WriteText(dir / "r.brp", "x");
    std::filesystem::create_directory(dir / "bin");
    WriteScript(dir / "bin" / "xdg-email", "sleep 2\ntouch '" + (dir / "finished").string() + "' 2>/dev/null\n");
    // /usr/bin and /bin stay on PATH so the script finds sleep and touch.
    ScopedEnv path("PATH", (dir / "bin").string() + ":/usr/bin:/bin");
    MailMessage message;
    message.attachments = {(dir / "r.brp").string()};
    EXPECT_EQ(HandOffToMailClient(message, nullptr, std::chrono::milliseconds(100)), MailResult::Success);
    EXPECT_FALSE(std::filesystem::exists(dir / "finished"));
}

TEST(MailHandOffProgram, UrlLeavesOutEmptyTextsAndEncodesEverythingElse) {
    MailMessage message;
    // CR, LF and CRLF each become %0D%0A, and & and = are encoded so they cannot split the query.
    message.body = "a\r\nb\rc\nd&e=f";
    // The empty subject and recipient are left out of the URL, and the relative name starting with
    // '-' comes out prefixed with the working directory.
    message.attachments = {"-x.brp"};
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(HandOffArguments(message),
              std::vector<std::string>{"mailto:?body=a%0D%0Ab%0D%0Ac%0D%0Ad%26e%3Df&attach=" + cwd + "/-x.brp"});
    message.recipientAddress = "kunde@example.org";
    message.subject = "Größe 1+1";
    // The 66 characters end right after body=; the to address keeps its '@', while ö, ß, space and
    // + become UTF-8 percent escapes.
    EXPECT_EQ(MailtoUrl(message).substr(0, 66), "mailto:?to=kunde@example.org&subject=Gr%C3%B6%C3%9Fe%201%2B1&body=");
}

} // namespace
} // namespace vistel::platform
