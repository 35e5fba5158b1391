/*
 * Tests MailClick. It saves a copy of the report into a private "vistel-mail-" folder under TMPDIR
 * and hands it to the mail client, with a subject built from the attachment name and the context's
 * clock. It adds the start folder's BDVIEW.ZIP and the matching body text only when the mail
 * option is on and that archive exists. The context's callbacks supply the option, the save and
 * the time, and without an option callback the user's key store decides. The recipient text and
 * the held copies are process-wide, so each test clears them before and after.
 */
#include "mail/mail_click.h"
#include "mail_standin.h"
#include "platform/key_store.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include <map>

namespace vistel::mail {
namespace {

using test::StandInClient;
using test::TempDir;

// Every file of a folder with its bytes, to prove the folder is left as it was.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    // Directories map to "<dir>" and files to their contents, so comparing two snapshots catches
    // any file added, removed or changed.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        files[entry.path().string()] = entry.is_regular_file() ? test::ReadText(entry.path()) : "<dir>";
    }
    return files;
}

class MailClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The subject's timestamp follows the default QLocale, set to German here and back to C in
        // TearDown.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Clears the recipient text and any copies a previous test left held.
        ResetMailRecipient();
        RemoveMailCopiesStillHeld();
        std::filesystem::create_directory(m_tmp / "tmp");
        // TMPDIR points into the test's own directory, so FoldersInTmp sees only this command's
        // folders.
        m_tmpdir.emplace("TMPDIR", (m_tmp / "tmp").string());
        m_context.reportName = "Angebot 17";
        m_context.startFolder = QString::fromStdString(m_start.path().string());
        m_context.mailOption = [this] { return m_option; };
        m_context.saveReport = [this](const QString& path) {
            m_savedTo.push_back(path.toStdString());
            test::WriteText(path.toStdString(), "report copy");
        };
        m_context.now = [] { return QDateTime(QDate(2026, 12, 12), QTime(18, 57, 17)); };
        // A file of the user's under the attachment's own name in the start folder.
        test::WriteText(m_start / "Angebot 17.BRP", "the user's own file");
        test::WriteText(m_start / "andere.txt", "other");
    }
    void TearDown() override {
        RemoveMailCopiesStillHeld();
        QLocale::setDefault(QLocale::c());
    }
    // The mail command's private folders left in TMPDIR.
    std::size_t FoldersInTmp() const {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_tmp / "tmp")) {
            // rfind with position 0 only tests the prefix, and the bool adds 0 or 1.
            count += entry.path().filename().string().rfind("vistel-mail-", 0) == 0;
        }
        return count;
    }

    // Members are destroyed in reverse order, so TMPDIR is restored before the temporary
    // directories are removed.
    TempDir m_start, m_tmp;
    std::optional<test::ScopedEnv> m_tmpdir;
    MailClickContext m_context;
    // Returned by the default mailOption callback; tests change it per case.
    bool m_option = true;
    std::vector<std::string> m_savedTo;
};

TEST_F(MailClickTest, ReportGoesOutUnderItsNameAndTheStartFolderStaysAsItWas) {
    const auto before = Snapshot(m_start.path());
    StandInClient client;
    MailClick(m_context); // option on, but no archive in the start folder

    // Exactly one save, under the attachment name but outside the start folder, so the user's own
    // file of that name is left alone.
    ASSERT_EQ(m_savedTo.size(), 1u);
    EXPECT_EQ(std::filesystem::path(m_savedTo[0]).filename(), "Angebot 17.BRP");
    EXPECT_NE(std::filesystem::path(m_savedTo[0]).parent_path(), m_start.path());
    EXPECT_EQ(client.attachments(), std::vector<std::string>{std::filesystem::canonical(m_savedTo[0]).string()});
    EXPECT_EQ(client.field("subject"), "Brindle Angebot 17.BRP 12.12.26 18:57:17");
    EXPECT_EQ(client.field("body"), MailBodyWithDownload().toStdString());
    // No recipient is passed, and the recipient text becomes the placeholder.
    EXPECT_EQ(client.fields().count("to"), 0u);
    EXPECT_EQ(MailRecipientText(), "Bitte auswählen!");
    ASSERT_EQ(client.notices.size(), 1u);
    EXPECT_EQ(client.notices[0].second, "Erfolgreich übergeben! (überprüfen Sie den Postausgang!)");
    EXPECT_EQ(Snapshot(m_start.path()), before);
    // The command leaves the working directory at the start folder.
    EXPECT_EQ(QDir::currentPath().toStdString(), std::filesystem::canonical(m_start.path()).string());

    // The client may read the copy until it sends; then the folder goes.
    EXPECT_EQ(test::ReadText(m_savedTo[0]), "report copy");
    EXPECT_EQ(MailCopiesStillHeld(), 1);
    RemoveMailCopiesStillHeld();
    EXPECT_EQ(FoldersInTmp(), 0u);
}

TEST_F(MailClickTest, OptionAndArchiveDecideTextAndAttachments) {
    struct Case {
        bool option;
        bool archive;
        bool textA;
    };
    // Only the option on with the archive present attaches BDVIEW.ZIP and uses the archive body.
    // The other three combinations send the copy alone with the download body.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                         Case{false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.option) + "/" + std::to_string(c.archive));
        m_option = c.option;
        m_savedTo.clear();
        // Removes the previous pass's archive, so each case starts without one.
        std::filesystem::remove(m_start / "BDVIEW.ZIP");
        if (c.archive) test::WriteText(m_start / "BDVIEW.ZIP", "zip");
        StandInClient client;
        MailClick(m_context);
        ASSERT_EQ(m_savedTo.size(), 1u);
        std::vector<std::string> expected{std::filesystem::canonical(m_savedTo[0]).string()};
        if (c.textA) expected.push_back(std::filesystem::canonical(m_start / "BDVIEW.ZIP").string());
        EXPECT_EQ(client.attachments(), expected);
        EXPECT_EQ(client.field("body"), (c.textA ? MailBodyWithArchive() : MailBodyWithDownload()).toStdString());
        // Releases this pass's copy, so the next pass starts with none held.
        RemoveMailCopiesStillHeld();
    }
}

TEST_F(MailClickTest, BrokenOptionValueEndsTheCommandBeforeAnythingIsWritten) {
    // The option is read first: its error leaves no save, no client call, no notice and no folder.
    m_context.mailOption = [] () -> bool { throw std::runtime_error("Ungültiger Datentyp für 'MailEXE'"); };
    StandInClient client;
    EXPECT_THROW(MailClick(m_context), std::runtime_error);
    EXPECT_TRUE(m_savedTo.empty());
    EXPECT_FALSE(client.called());
    EXPECT_TRUE(client.notices.empty());
    EXPECT_EQ(FoldersInTmp(), 0u);
}

TEST_F(MailClickTest, UnfinishedReportIsReportedAsMissingFile) {
    // This save callback writes no file, so the command finds nothing to send, removes the folder
    // and shows the missing-file notice.
    m_context.saveReport = [this](const QString& path) { m_savedTo.push_back(path.toStdString()); };
    StandInClient client;
    MailClick(m_context);
    EXPECT_FALSE(client.called());
    ASSERT_EQ(client.notices.size(), 1u);
    EXPECT_EQ(client.notices[0].second, "Datei zum versenden nicht gefunden");
    EXPECT_EQ(MailCopiesStillHeld(), 0);
    EXPECT_EQ(FoldersInTmp(), 0u);
}

TEST_F(MailClickTest, FailedHandOffAndFailedSaveRemoveTheCopyAtOnce) {
    {
        // With the client built as StandInClient(1) the hand-off fails. The command shows the
        // unknown-error notice and removes the copy at once instead of holding it.
        StandInClient client(1);
        MailClick(m_context);
        ASSERT_EQ(client.notices.size(), 1u);
        EXPECT_EQ(client.notices[0].second, "Unbekannter Fehler.");
        EXPECT_EQ(MailCopiesStillHeld(), 0);
        EXPECT_EQ(FoldersInTmp(), 0u);
    }
    // This save writes part of the file and then throws. The exception reaches the caller, the
    // client is never called and the folder is still removed.
    m_context.saveReport = [](const QString& path) {
        test::WriteText(path.toStdString(), "half");
        throw std::runtime_error("Datenträger voll");
    };
    StandInClient client;
    EXPECT_THROW(MailClick(m_context), std::runtime_error);
    EXPECT_FALSE(client.called());
    EXPECT_EQ(FoldersInTmp(), 0u);
}

TEST_F(MailClickTest, EmptyReportNameDoesNothingAndAKnownRecipientStays) {
    // An empty report name ends the command at once, without a save or a client call. The
    // recipient text stays empty instead of becoming the placeholder.
    m_context.reportName.clear();
    StandInClient client;
    MailClick(m_context);
    EXPECT_TRUE(m_savedTo.empty());
    EXPECT_FALSE(client.called());
    EXPECT_EQ(MailRecipientText(), "");
}

TEST(MailOption, ReadFromTheKeyStoreWithItsErrors) {
    TempDir dir;
    // The key store file lives in the test's temporary directory.
    platform::Registry registry(platform::RootKey::CurrentUser,
                                std::make_shared<platform::KeyStore>((dir / "registry").string()));
    // With no option key the option is off and no error is raised. Once the key exists without a
    // value, reading it fails with the fetch error.
    EXPECT_FALSE(ReadMailOption(registry)); // no option key: off, no error
    ASSERT_TRUE(registry.CreateKey(kMailOptionKey));
    auto expectError = [&](const char* text) {
        try {
            ReadMailOption(registry);
            ADD_FAILURE() << "no error for " << text;
        } catch (const platform::RegistryError& error) {
            EXPECT_EQ(std::string(error.what()), text);
        }
    };
    expectError("Konnte Daten für 'MailEXE' nicht holen");
    // Reopens the existing key without creating it, writes an integer or a string depending on the
    // argument's type, and closes it again.
    auto write = [&](auto value) {
        registry.CloseKey();
        ASSERT_TRUE(registry.OpenKey(kMailOptionKey, false));
        if constexpr (std::is_integral_v<decltype(value)>) registry.WriteInteger("MailEXE", value);
        else registry.WriteString("MailEXE", value);
        registry.CloseKey();
    };
    write(0);
    EXPECT_FALSE(ReadMailOption(registry));
    write(5);
    // Any nonzero integer turns the option on, while a string value is a type error even when it
    // reads "1".
    EXPECT_TRUE(ReadMailOption(registry));
    write("1");
    expectError("Ungültiger Datentyp für 'MailEXE'");
}

TEST_F(MailClickTest, WithoutAReaderTheUsersKeyStoreDecides) {
    // With no mailOption callback, MailClick reads the option from the current user's key store,
    // which XDG_CONFIG_HOME places in the test's directory.
    test::ScopedEnv config("XDG_CONFIG_HOME", m_tmp.path().string());
    m_context.mailOption = nullptr;
    test::WriteText(m_start / "BDVIEW.ZIP", "zip");
    platform::Registry registry(platform::RootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey(kMailOptionKey, true));
    registry.WriteInteger("MailEXE", 1);
    registry.CloseKey();
    {
        StandInClient client;
        MailClick(m_context);
        // Integer 1 with the archive present sends both the copy and the archive.
        EXPECT_EQ(client.attachments().size(), 2u);
    }
    ASSERT_TRUE(registry.OpenKey(kMailOptionKey, false));
    registry.WriteString("MailEXE", "1");
    registry.CloseKey();
    m_savedTo.clear();
    StandInClient client;
    // The string value makes the read throw before anything is saved or sent.
    EXPECT_THROW(MailClick(m_context), platform::RegistryError);
    EXPECT_TRUE(m_savedTo.empty());
    EXPECT_FALSE(client.called());
}

TEST(MailClickNames, AttachmentNameAndSubject) {
    // Surrounding whitespace and the path are dropped and ".BRP" is appended. "Rechnung.2026"
    // stays as it is, while ".." and the empty name still get ".BRP".
    const std::vector<std::pair<QString, QString>> names = {
        {"Angebot 17", "Angebot 17.BRP"},
        {"Rechnung.2026", "Rechnung.2026"},
        {" \tAngebot 17 \r\n", "Angebot 17.BRP"},
        {"/home/anna/Berichte/Umsatz März", "Umsatz März.BRP"},
        {"..", "...BRP"},
        {"", ".BRP"},
    };
    for (const auto& [report, name] : names) EXPECT_EQ(MailAttachmentName(report), name) << report.toStdString();

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(MailSubject("Rechnung.2026", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
              "Brindle Rechnung.2026 02.01.26 03:04:05");
    QLocale::setDefault(QLocale::c());
    // The archive body has four CRLF line breaks and the download body two. The download body's
    // text, with two blanks before the link, is matched exactly.
    EXPECT_EQ(MailBodyWithArchive().count("\r\n"), 4);
    EXPECT_EQ(MailBodyWithDownload().count("\r\n"), 2);
    EXPECT_TRUE(MailBodyWithDownload().contains("Downloaden Sie den BDVisteler von  https://"));
}

} // namespace
} // namespace vistel::mail
