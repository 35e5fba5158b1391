/*
 * Tests MailResultText and SendMailWithAttachments against StandInClient. Each case builds a
 * client before the call, so MAILER and the presenter are in place, then checks the captured
 * mailto fields and the collected notices. Dialog mode hands the files to xdg-email. Non-dialog
 * mode sends over SMTP and runs only when the environment names a sink URL and its maildir. Blocks
 * scope each client so its presenter is restored before the next one is made.
 */
#include "mail_standin.h"

#include <gtest/gtest.h>

namespace vistel::mail {
namespace {

using test::StandInClient;
using test::TempDir;

// Only the listed codes have a text. Every code in the silent list, including -1, must give an
// empty optional.
TEST(SendMailTexts, EachResultShowsItsGermanTextAndOthersNothing) {
    const std::vector<std::pair<int, const char*>> texts = {
        {0, "Erfolgreich übergeben! (überprüfen Sie den Postausgang!)"},
        {1, "Benutzer hat Senden abgebrochen oder MAPI nicht installiert."},
        {2, "Unbekannter Fehler."},
        {3, "Benutzerlogin (z.B. bei Outlook) fehlgeschlagen."},
        {5, "Nicht genug Speicher."},
        {9, "Zu viele Dateien zum Anhängen."},
        {10, "Zu viele Empfänger angegeben."},
        {11, "Datei zum versenden nicht gefunden"},
        {12, "Datei zum versenden konnte nicht geöffnet werden."},
        {14, "Empfänger im Adressbuch nicht gefunden. "},
        {15, "Empfängertyp nicht MAPI_TO, MAPI_CC oder MAPI_BCC."},
        {18, "Text zu groß."},
        {21, "Emailadresse nicht angegeben!)"},
    };
    // Streaming the code labels a failing case with its number.
    for (const auto& [code, text] : texts) EXPECT_EQ(MailResultText(code), QString::fromUtf8(text)) << code;
    for (const int silent : {4, 6, 7, 8, 13, 16, 17, 19, 20, 22, -1}) EXPECT_FALSE(MailResultText(silent)) << silent;
}

TEST(SendMail, DialogHandsOneOrTwoFilesToTheClientAndReportsSuccess) {
    TempDir dir;
    test::WriteText(dir / "a.brp", "a");
    test::WriteText(dir / "b.zip", "b");
    const QString a = QString::fromStdString((dir / "a.brp").string());
    const QString b = QString::fromStdString((dir / "b.zip").string());
    {
        StandInClient client;
        // Dialog mode accepts the placeholder recipient that the SMTP path rejects at the end of
        // the last test. One attachment goes out as one attach field.
        SendMailWithAttachments("Betreff", "Text", "", "", "Bitte auswählen!", "Bitte auswählen!", a, "", true);
        EXPECT_EQ(client.attachments(), std::vector<std::string>{a.toStdString()});
        EXPECT_EQ(client.field("subject"), "Betreff");
        // Exactly one notice, an Information carrying code 0's text, marks success.
        ASSERT_EQ(client.notices.size(), 1u);
        EXPECT_EQ(client.notices[0].first, MailNotice::Information);
        EXPECT_EQ(client.notices[0].second, *MailResultText(0));
    }
    {
        StandInClient client;
        // A second file adds a second attach field after the first one.
        SendMailWithAttachments("s", "t", "", "", "x@example.org", "x@example.org", a, b, true);
        EXPECT_EQ(client.attachments(), (std::vector<std::string>{a.toStdString(), b.toStdString()}));
        EXPECT_EQ(client.field("to"), "x@example.org");
    }
}

TEST(SendMail, FailuresShowTheirErrorTexts) {
    TempDir dir;
    test::WriteText(dir / "a.brp", "a");
    const QString a = QString::fromStdString((dir / "a.brp").string());
    const QString missing = QString::fromStdString((dir / "gone.brp").string());
    {
        StandInClient client;
        // A missing attachment is caught before anything is launched, so the script never runs.
        EXPECT_EQ(SendMailWithAttachments("s", "t", "", "", "r", "r", missing, "", true),
                  platform::MailResult::AttachmentNotFound);
        EXPECT_FALSE(client.called());
        ASSERT_EQ(client.notices.size(), 1u);
        EXPECT_EQ(client.notices[0].first, MailNotice::Error);
        EXPECT_EQ(client.notices[0].second, "Datei zum versenden nicht gefunden");
    }
    {
        StandInClient client;
        std::filesystem::create_directory(dir / "bin");
        // The expected text is the one listed for code 1.
        test::ScopedEnv path("PATH", (dir / "bin").string()); // no xdg-email: no mail client
        SendMailWithAttachments("s", "t", "", "", "r", "r", a, "", true);
        ASSERT_EQ(client.notices.size(), 1u);
        EXPECT_EQ(client.notices[0].second, "Benutzer hat Senden abgebrochen oder MAPI nicht installiert.");
    }
    {
        // The script exits with status 1, and the expected notice is code 2's text.
        StandInClient client(1);
        SendMailWithAttachments("s", "t", "", "", "r", "r", a, "", true);
        ASSERT_EQ(client.notices.size(), 1u);
        EXPECT_EQ(client.notices[0].second, "Unbekannter Fehler.");
    }
}

TEST(SendMail, WithoutDialogTheMessageGoesOverSmtp) {
    const char* url = std::getenv("VISTEL_TEST_SMTP");
    const char* maildir = std::getenv("VISTEL_TEST_MAILDIR");
    // Both the SMTP URL and the maildir its sink delivers into are needed, or the test is skipped.
    if (!url || !maildir) GTEST_SKIP() << "no SMTP sink (VISTEL_TEST_SMTP)";
    // A maildir needs its new, cur and tmp subfolders.
    for (const char* sub : {"new", "cur", "tmp"}) std::filesystem::create_directories(std::filesystem::path(maildir) / sub);
    TempDir dir;
    test::WriteText(dir / "a.brp", "report bytes");
    const QString a = QString::fromStdString((dir / "a.brp").string());
    test::ScopedEnv smtp("VISTEL_SMTP_URL", url);
    // XDG_CONFIG_HOME points at the temporary folder for this test.
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    StandInClient client;

    // A fresh token as the subject lets the test pick out this exact message among others in the
    // maildir.
    const QString token = QString::fromStdString(platform::FreshToken(12));
    EXPECT_EQ(SendMailWithAttachments(token, "t", "Absender", "absender@example.org", "Kunde", "kunde@example.org", a,
                                      "", false),
              platform::MailResult::Success);
    // Non-dialog sending must not start the mail client.
    EXPECT_FALSE(client.called());
    bool found = false;
    // Any file containing the token counts as the message. Its envelope headers must show the
    // given sender and recipient addresses.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(maildir)) {
        const std::string text = entry.is_regular_file() ? test::ReadText(entry.path()) : "";
        if (text.find(token.toStdString()) == std::string::npos) continue;
        found = true;
        EXPECT_NE(text.find("X-MailFrom: absender@example.org"), std::string::npos);
        EXPECT_NE(text.find("X-RcptTo: kunde@example.org"), std::string::npos);
    }
    EXPECT_TRUE(found);

    // The placeholder recipient is refused on the SMTP path, which adds the second notice.
    SendMailWithAttachments("s", "t", "", "", "Bitte auswählen!", "Bitte auswählen!", a, "", false);
    ASSERT_EQ(client.notices.size(), 2u);
    EXPECT_EQ(client.notices[1].second, "Emailadresse nicht angegeben!)");
}

} // namespace
} // namespace vistel::mail
