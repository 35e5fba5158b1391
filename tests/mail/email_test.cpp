/*
 * Tests the email component: the free and member ShortenAttachmentName, TEmail's defaults, its
 * property setters and logon flag bits, the mail route probe and the event dispatchers. The
 * probe's answer is process-wide and cached. So the probe test rebuilds it with
 * ResetMailProbeForTesting after each change to PATH or the config file, and once more at the end,
 * leaving no cached answer for later tests.
 */
#include "mail/email.h"
#include "mail_standin.h"

#include <gtest/gtest.h>

namespace vistel::mail {
namespace {

TEST(ShortenAttachmentName, KeepsTheTailAroundTheDot) {
    // Every case follows one rule: keep the last 12 characters and strip leading dots.
    // "Monatsbericht Mai.BRP" has 21 characters, so its last 12 are "icht Mai.BRP".
    // "AB...........X" keeps only dots and X, and stripping the dots leaves "X".
    const std::vector<std::pair<QString, QString>> cases = {
        {"ABCDEFGHIJKL.TXT", "EFGHIJKL.TXT"},   // 12 before the dot: last 8 of them and the extension
        {"ABCDEFGHIJKLM", "BCDEFGHIJKLM"},      // 13 without a dot: the last 12
        {"A.BCDEFGHIJKLMNOP", "EFGHIJKLMNOP"},  // dot at 2, 15 after it: the last 12
        {"KURZ.BRP", "KURZ.BRP"},               // at most 12: unchanged
        {"ABCDEFGH.BRP", "ABCDEFGH.BRP"},
        {"",  ""},
        {"Monatsbericht Mai.BRP", "icht Mai.BRP"},
        {"ABCDEFGHIJ.TOOLONGEXT", "J.TOOLONGEXT"},
        {"ABCDEFGHI.X.BRP", "DEFGHI.X.BRP"},
        {"ABCDEFGHIJKL.....X", "GHIJKL.....X"},
        {"AB...........X", "X"},                // leading dots dropped
        {".............", ""},                  // stripping stops at an empty name
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(ShortenAttachmentName(name), expected) << name.toStdString();
    }
    TEmail email;
    // The member function gives the same result as the free one.
    EXPECT_EQ(email.ShortenAttachmentName("ABCDEFGHIJKLM"), "BCDEFGHIJKLM");
}

TEST(TEmail, NewComponentValuesAndLogonFlags) {
    TEmail email;
    EXPECT_TRUE(email.Recipient().isEmpty() && email.CC().isEmpty() && email.Bcc().isEmpty());
    EXPECT_TRUE(email.Subject().isEmpty() && email.Text().isEmpty());
    // Six logon options start off and two start on, yet LogonFlags is 0.
    for (const char* off : {"ShowDialog", "Acknowledge", "UnreadOnly", "UseDefProfile", "DownLoadFirst", "NewSession"}) {
        EXPECT_FALSE(email.property(off).toBool()) << off;
    }
    EXPECT_TRUE(email.property("TruncAttFN").toBool());
    EXPECT_TRUE(email.property("UseLongMessageID").toBool());
    EXPECT_EQ(email.LogonFlags(), 0u);

    // The preview window's Email1.
    email.setProperty("DownLoadFirst", false);
    email.setProperty("NewSession", true);
    email.setProperty("ShowDialog", true);
    email.setProperty("UseDefProfile", true);
    // Of the four settings, only NewSession adds a bit, 0x2. ShowDialog and UseDefProfile stay set
    // through the next checks and never show in the value. DownLoadFirst adds 0x1000, giving
    // 0x1002, and clearing NewSession leaves 0x1000. The setters and setProperty change the same
    // state.
    EXPECT_EQ(email.LogonFlags(), 0x2u);
    email.SetDownLoadFirst(true);
    EXPECT_EQ(email.LogonFlags(), 0x1002u);
    email.SetNewSession(false);
    EXPECT_EQ(email.LogonFlags(), 0x1000u);

    // Subjects are cut to 255 characters.
    email.SetSubject(QString(300, QLatin1Char('s')));
    EXPECT_EQ(email.Subject().size(), 255);
    QStringList lines{"a@example.org"};
    // The check below shows that SetRecipient keeps its own list, unaffected by later changes to
    // lines.
    email.SetRecipient(lines);
    lines << "b@example.org";
    EXPECT_EQ(email.Recipient(), QStringList{"a@example.org"}); // assigning copies the lines
}

TEST(TEmail, ProbeFollowsTheMailRoute) {
    // The scoped variables leave an empty bin directory on PATH, a temporary config home and no
    // SMTP URL, so no mail route exists.
    test::TempDir dir;
    std::filesystem::create_directory(dir / "bin");
    test::ScopedEnv path("PATH", (dir / "bin").string());
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    test::ScopedEnv smtp("VISTEL_SMTP_URL", std::nullopt);

    ResetMailProbeForTesting();
    TEmail email;
    EXPECT_FALSE(email.MapiAvail());
    try {
        email.CheckMapi();
        ADD_FAILURE() << "CheckMapi passed without a mail route";
    } catch (const EMapiUnavailable& error) {
        EXPECT_STREQ(error.what(), "MAPI services are not available on this system");
    }
    // Logoff throws the same error while there is no route, and returns 0 once there is one.
    EXPECT_THROW(email.Logoff(), EMapiUnavailable);

    // The probe's answer is fixed once it ran.
    test::WriteScript(dir / "bin" / "xdg-email", "exit 0\n");
    // The probe has already run, so the new script changes nothing until the reset below.
    EXPECT_FALSE(email.MapiAvail());

    ResetMailProbeForTesting();
    EXPECT_TRUE(email.MapiAvail());
    EXPECT_NO_THROW(email.CheckMapi());
    EXPECT_EQ(email.Logoff(), 0);

    std::filesystem::remove(dir / "bin" / "xdg-email");
    // A config file naming an SMTP URL is also a route, found after the helper script is gone.
    test::WriteText(dir / "_Brindle.ini", "[Mail]\nSmtpUrl=smtp://127.0.0.1:25\n");
    ResetMailProbeForTesting();
    EXPECT_NO_THROW(RunMailProbe());
    EXPECT_TRUE(email.MapiAvail());
    // Clears the cached answer so later tests probe their own environment.
    ResetMailProbeForTesting();
}

TEST(TEmail, EventDispatchersCallTheirHandlers) {
    // The subclass only makes the protected dispatchers callable.
    struct Probe : TEmail {
        using TEmail::DoBeforeSendMail;
        using TEmail::DoMapiError;
    } email;
    QObject* seen = nullptr;
    std::uint32_t code = 0;
    email.DoBeforeSendMail(); // no handler: nothing happens
    email.OnBeforeSendMail = [&](QObject* sender) { seen = sender; };
    email.OnMapiError = [&](QObject*, std::uint32_t error) { code = error; };
    email.DoBeforeSendMail();
    email.DoMapiError(17);
    // The sender passed to the handler is the component itself.
    EXPECT_EQ(seen, &email);
    EXPECT_EQ(code, 17u);
}

} // namespace
} // namespace vistel::mail
