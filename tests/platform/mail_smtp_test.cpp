/*
 * Sends real mail through an external SMTP sink named by VISTEL_TEST_SMTP and checks the stored
 * copy in the maildir named by VISTEL_TEST_MAILDIR; without both variables those tests are
 * skipped. Each fixture test puts a fresh token in the subject, and FindDelivered scans the
 * maildir for it to pick out that message or to prove none arrived. The MailConfig tests need no
 * server: they parse ini text, read an ini file found through XDG_CONFIG_HOME with environment
 * overrides, and choose a sender address.
 */
#include "mail_test_tools.h"
#include "platform/mail_config.h"
#include "platform/mail_mime.h"
#include "platform/mail_smtp.h"
#include "platform/mail_submit.h"

#include <gtest/gtest.h>

namespace vistel::platform {
namespace {

using test::ScopedEnv;
using test::TempDir;

// The message file in the sink's maildir whose text contains token.
std::filesystem::path FindDelivered(const std::string& token) {
    const char* maildir = std::getenv("VISTEL_TEST_MAILDIR");
    std::error_code ec;
    // Only called after SetUp has confirmed the variable is set; the error_code form makes an
    // absent or unreadable maildir yield an empty path instead of throwing.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(maildir, ec)) {
        if (entry.is_regular_file() && test::ReadText(entry.path()).find(token) != std::string::npos) return entry.path();
    }
    return {};
}

class MailSmtp : public ::testing::Test {
protected:
    void SetUp() override {
        const char* url = std::getenv("VISTEL_TEST_SMTP");
        // GTEST_SKIP ends SetUp, so no test body runs without a sink.
        if (!url || !std::getenv("VISTEL_TEST_MAILDIR")) GTEST_SKIP() << "no SMTP sink (VISTEL_TEST_SMTP)";
        // The sink stores into a maildir; one that exists without its three
        // subfolders makes it refuse every message.
        for (const char* sub : {"new", "cur", "tmp"}) {
            std::filesystem::create_directories(std::filesystem::path(std::getenv("VISTEL_TEST_MAILDIR")) / sub);
        }
        m_settings.url = url;
        m_settings.from = "vistel-test@example.org";
        m_settings.fromName = "Vistel Test";
        // The fresh 12-character token links each sent message to its delivered file.
        m_token = FreshToken(12);
    }
    SmtpSettings m_settings;
    std::string m_token;
};

TEST_F(MailSmtp, SinkReceivesHeadersBodyAndAttachmentBytes) {
    TempDir dir;
    std::vector<std::uint8_t> report(300'001);
    // 300,001 bytes of a varied pattern; this leaves one byte after the last full 3-byte group, so
    // the base64 ends with padding.
    for (std::size_t i = 0; i < report.size(); ++i) report[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    report[0] = '.'; // a line-leading dot must survive the SMTP data phase
    test::WriteBytes(dir / "Angebot 17.BRP", report);
    // The archive holds CRLF . CRLF, the sequence that ends the SMTP data phase, and must still
    // come back byte for byte.
    test::WriteText(dir / "BDVIEW.ZIP", "PK\x03\x04 archive\r\n.\r\nend");
    MailMessage message;
    message.subject = "Brindle Angebot 17.BRP " + m_token;
    // The body has a line made of a single dot, which must also survive the data phase; the reader
    // returns it with LF line ends.
    message.body = "Zeile eins ä\r\n.\r\nZeile drei";
    message.recipientName = "Empfänger";
    message.recipientAddress = "empfaenger@example.org";
    message.attachments = {(dir / "Angebot 17.BRP").string(), (dir / "BDVIEW.ZIP").string()};

    std::string detail;
    ASSERT_EQ(SendOverSmtp(message, m_settings, &detail), MailResult::Success) << detail;
    const auto delivered = FindDelivered(m_token);
    ASSERT_FALSE(delivered.empty());
    const std::string raw = test::ReadText(delivered);
    // The sink records the SMTP envelope recipient and sender as X-RcptTo and X-MailFrom lines,
    // separate from the To and From headers.
    EXPECT_NE(raw.find("X-RcptTo: empfaenger@example.org"), std::string::npos);
    EXPECT_NE(raw.find("X-MailFrom: vistel-test@example.org"), std::string::npos);

    std::filesystem::create_directory(dir / "parsed");
    const auto parsed = test::ParseMail(delivered, dir / "parsed");
    EXPECT_EQ(parsed.headers.at("Subject"), message.subject);
    EXPECT_EQ(parsed.headers.at("To"), "Empfänger <empfaenger@example.org>");
    EXPECT_EQ(parsed.headers.at("From"), "Vistel Test <vistel-test@example.org>");
    EXPECT_EQ(parsed.body, "Zeile eins ä\n.\nZeile drei");
    ASSERT_EQ(parsed.attachmentNames, (std::vector<std::string>{"Angebot 17.BRP", "BDVIEW.ZIP"}));
    EXPECT_EQ(test::ReadBytes(parsed.attachmentFiles[0]), report);
    EXPECT_EQ(test::ReadText(parsed.attachmentFiles[1]), "PK\x03\x04 archive\r\n.\r\nend");
}

TEST_F(MailSmtp, RefusalsMapToTheirResults) {
    TempDir dir;
    test::WriteText(dir / "r.brp", "x");
    MailMessage message;
    message.subject = m_token;
    message.recipientAddress = "a@example.org";
    message.attachments = {(dir / "r.brp").string()};

    SmtpSettings none;
    EXPECT_EQ(SendOverSmtp(message, none), MailResult::UserAbort);
    SmtpSettings wrongScheme = m_settings;
    wrongScheme.url = "file:///etc/passwd";
    EXPECT_EQ(SendOverSmtp(message, wrongScheme), MailResult::Failure);
    SmtpSettings closedPort = m_settings;
    closedPort.url = "smtp://127.0.0.1:1";
    std::string detail;
    EXPECT_EQ(SendOverSmtp(message, closedPort, &detail), MailResult::Failure);
    EXPECT_FALSE(detail.empty());

    MailMessage placeholder = message;
    placeholder.recipientName = placeholder.recipientAddress = "Bitte auswählen!";
    // The placeholder recipient gives InvalidRecipients and a missing second attachment gives
    // AttachmentNotFound; all these messages carry the same token, so finding nothing proves none
    // was sent.
    EXPECT_EQ(SendOverSmtp(placeholder, m_settings), MailResult::InvalidRecipients);
    MailMessage missing = message;
    missing.attachments.push_back((dir / "BDVIEW.ZIP").string());
    EXPECT_EQ(SendOverSmtp(missing, m_settings), MailResult::AttachmentNotFound);
    EXPECT_TRUE(FindDelivered(m_token).empty()); // nothing of the refused mails arrived
}

TEST_F(MailSmtp, SubmitWithoutDialogUsesTheConfiguredServer) {
    TempDir dir;
    test::WriteText(dir / "r.brp", "report");
    // The ini file is looked up under XDG_CONFIG_HOME, and removing VISTEL_SMTP_URL leaves the
    // server to the file.
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    ScopedEnv url("VISTEL_SMTP_URL", std::nullopt);
    // The mail section follows another section and has an indented key, spaces around '=' and a
    // CRLF line end, yet must still yield the URL and From.
    test::WriteText(dir / "_Brindle.ini", "[QRPreview]\nLeft=1\n\n[mail]\n  SmtpUrl = " + m_settings.url +
                                              "\r\nFrom=ini@example.org\n");
    MailMessage message;
    message.subject = m_token;
    message.recipientName = message.recipientAddress = "b@example.org";
    message.attachments = {(dir / "r.brp").string()};
    EXPECT_TRUE(MailRouteAvailable());
    std::string detail;
    ASSERT_EQ(SubmitMail(message, false, &detail), MailResult::Success) << detail;
    const std::string raw = test::ReadText(FindDelivered(m_token));
    EXPECT_NE(raw.find("X-MailFrom: ini@example.org"), std::string::npos);
    // The recipient name only repeats the address, so To holds the bracketed address alone; the
    // envelope sender comes from the ini From.
    EXPECT_NE(raw.find("\nTo: <b@example.org>\n"), std::string::npos); // a name that only repeats the address is left out
}

TEST(MailConfig, IniSectionKeysAndEnvironmentOverride) {
    // Section names match regardless of case and surrounding spaces, and keys regardless of case.
    // Values are trimmed at both ends but keep inner spaces. Keys in other sections and a line
    // without '=' are ignored, and a later section does not override From.
    const auto parsed = ParseSmtpSettings("; comment\n[Other]\nSmtpUrl=smtp://wrong\n[ MAIL ]\nsmtpurl= smtps://h:465 \n"
                                          "SmtpUser=u\nSmtpPassword= p w \nSmtpTls=required\nFrom=f@example.org\n"
                                          "FromName=Name\nbroken line\n[Next]\nFrom=x@example.org\n");
    EXPECT_EQ(parsed.url, "smtps://h:465");
    EXPECT_EQ(parsed.user, "u");
    EXPECT_EQ(parsed.password, "p w");
    EXPECT_EQ(parsed.tls, SmtpTls::Required);
    EXPECT_EQ(parsed.from, "f@example.org");
    EXPECT_EQ(parsed.fromName, "Name");
    // A key outside any section does not count, so the settings stay unconfigured; a last line
    // without a newline is still read.
    EXPECT_FALSE(ParseSmtpSettings("SmtpUrl=smtp://outside-any-section\n").configured());
    EXPECT_EQ(ParseSmtpSettings("[Mail]\nSmtpTls=off").tls, SmtpTls::Off);

    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    // VISTEL_SMTP_URL overrides the ini URL, while VISTEL_MAIL_FROM is removed so From still comes
    // from the file.
    ScopedEnv url("VISTEL_SMTP_URL", "smtp://from-env:25");
    ScopedEnv from("VISTEL_MAIL_FROM", std::nullopt);
    test::WriteText(dir / "_Brindle.ini", "[Mail]\nSmtpUrl=smtp://from-ini\nFrom=ini@example.org\n");
    EXPECT_EQ(BrindleIniPath(), dir / "_Brindle.ini");
    const auto loaded = LoadSmtpSettings();
    EXPECT_EQ(loaded.url, "smtp://from-env:25");
    EXPECT_EQ(loaded.from, "ini@example.org");
}

TEST(MailConfig, SenderFallsBackFromOriginatorToConfigToUserAtHost) {
    MailMessage message;
    SmtpSettings settings;
    // With neither an originator nor a configured sender, a well-formed address is still produced;
    // the configured sender beats that, and the message originator beats both.
    EXPECT_TRUE(IsMailAddress(SenderAddress(message, settings)));
    settings.from = "config@example.org";
    EXPECT_EQ(SenderAddress(message, settings), "config@example.org");
    message.originatorAddress = "orig@example.org";
    EXPECT_EQ(SenderAddress(message, settings), "orig@example.org");
}

} // namespace
} // namespace vistel::platform
