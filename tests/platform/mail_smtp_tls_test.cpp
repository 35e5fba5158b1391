#include "mail_test_tools.h"
#include "platform/mail_mime.h"
#include "platform/mail_smtp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// posix_spawn is given this block so the sink inherits the test's environment.
extern char** environ;

namespace vistel::platform {
namespace {

using test::TempDir;

// Binding to port 0 lets the kernel pick an unused loopback port; the socket is closed again, and
// 0 is returned if binding or reading the port back fails.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(s);
    return port;
}

// True once something listens on the loopback port; used to wait for the sink to start and to
// check it is still up.
bool Accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

// A sink of our own for this test: STARTTLS with a fresh self-signed
// certificate, required before any mail, and a small size limit.
class TlsSink {
public:
    explicit TlsSink(const std::filesystem::path& dir) : m_dir(dir) {
        const std::string openssl = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                    "-addext subjectAltName=IP:127.0.0.1 -keyout '" + (dir / "key.pem").string() +
                                    "' -out '" + (dir / "cert.pem").string() + "' >/dev/null 2>&1";
        // Without a certificate the pid stays 0, so running() reports false and the test skips.
        if (std::system(openssl.c_str()) != 0) return;
        m_port = FreePort();
        // -s 20000 limits messages to 20,000 bytes, which the 40,000-byte attachment later
        // exceeds; the Mailbox handler stores mail in the maildir argument.
        std::vector<std::string> args = {"/usr/bin/python3", "-m", "aiosmtpd", "-n", "-l",
                                         "127.0.0.1:" + std::to_string(m_port), "-c", "aiosmtpd.handlers.Mailbox",
                                         "-s", "20000", "--tlscert", (dir / "cert.pem").string(), "--tlskey",
                                         (dir / "key.pem").string(), (dir / "maildir").string()};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The sink's own log (it reports the refused handshakes) goes to a file.
        const std::string log = (dir / "sink.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 1 opens the log file, and dup2 copies it onto 2 so stderr goes there too.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int spawned = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            m_pid = 0;
            return;
        }
        // Waits up to 100 tries of 50 ms, about 5 s, for the port to accept connections.
        for (int i = 0; i < 100 && !Accepts(m_port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~TlsSink() {
        // SIGTERM, then waitpid, so the child is reaped before the temp dir is removed.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    bool running() const { return m_pid > 0 && Accepts(m_port); }
    std::string url() const { return "smtp://127.0.0.1:" + std::to_string(m_port); }
    std::string cert() const { return (m_dir / "cert.pem").string(); }
    bool delivered(const std::string& token) const {
        std::error_code ec;
        // The error_code form lets an absent maildir count as nothing delivered.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir / "maildir", ec)) {
            if (entry.is_regular_file() && test::ReadText(entry.path()).find(token) != std::string::npos) return true;
        }
        return false;
    }

private:
    std::filesystem::path m_dir;
    int m_port = 0;
    pid_t m_pid = 0;
};

TEST(MailSmtpTls, StartTlsWhenOfferedRefusedWithoutTrustAndSizeLimit) {
    TempDir dir;
    TlsSink sink(dir.path());
    if (!sink.running()) GTEST_SKIP() << "no openssl or aiosmtpd for a TLS sink";
    test::WriteText(dir / "r.brp", "report");
    MailMessage message;
    message.recipientAddress = "a@example.org";
    message.attachments = {(dir / "r.brp").string()};
    SmtpSettings settings;
    settings.url = sink.url();
    settings.from = "vistel@example.org";
    settings.caFile = sink.cert();

    message.subject = FreshToken(12);
    std::string detail;
    EXPECT_EQ(SendOverSmtp(message, settings, &detail), MailResult::Success) << detail;
    EXPECT_TRUE(sink.delivered(message.subject));

    // The certificate is not trusted without the CA file: TLS really is in use.
    SmtpSettings untrusted = settings;
    untrusted.caFile.clear();
    message.subject = FreshToken(12);
    EXPECT_EQ(SendOverSmtp(message, untrusted), MailResult::Failure);
    // The server wants TLS; switched off, the mail is refused.
    SmtpSettings plain = settings;
    plain.tls = SmtpTls::Off;
    // Only inequality to Success is checked; delivered() then confirms that nothing with this
    // token arrived.
    EXPECT_NE(SendOverSmtp(message, plain), MailResult::Success);
    EXPECT_FALSE(sink.delivered(message.subject));

    // 40,000 bytes exceed the 20,000-byte limit even before base64 adds about a third, so the
    // result is TextTooLarge and nothing is stored.
    test::WriteText(dir / "big.brp", std::string(40'000, 'x'));
    message.attachments = {(dir / "big.brp").string()};
    message.subject = FreshToken(12);
    EXPECT_EQ(SendOverSmtp(message, settings, &detail), MailResult::TextTooLarge) << detail;
    EXPECT_FALSE(sink.delivered(message.subject));
}

} // namespace
} // namespace vistel::platform
