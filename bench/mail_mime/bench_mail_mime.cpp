/*
 * Measures the mail MIME helpers: Base64 line encoding of random bytes, quoted-printable encoding
 * of a text body, and streaming a whole message with a file attachment. All input is built before
 * each timing loop. The attachment lives in its own temporary folder, which is removed when the
 * benchmark ends. The message benchmark opens a fresh stream each iteration, so every pass encodes
 * the whole message from the start.
 */
#include "platform/mail_mime.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using vistel::platform::MailMessage;
using vistel::platform::MailResult;
using vistel::platform::MimeStream;

// Fixed seed, so every run encodes the same bytes; each generator output keeps only its low 8
// bits.
std::string RandomBytes(std::size_t size) {
    std::mt19937 generator(42);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(generator());
    return bytes;
}

// A report-like file of the given size in a private folder, removed at the end.
class AttachmentFile {
public:
    explicit AttachmentFile(std::size_t size) {
        char pattern[] = "/tmp/vistel-bench-mail-XXXXXX";
        // mkdtemp fills in the X characters and creates the folder. The process aborts on failure,
        // since no benchmark can run without the folder.
        if (!::mkdtemp(pattern)) std::abort();
        m_dir = pattern;
        m_path = m_dir / "Angebot 17.BRP";
        std::ofstream(m_path, std::ios::binary) << RandomBytes(size);
    }
    // The error_code overload keeps the destructor from throwing if removal fails.
    ~AttachmentFile() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_dir, m_path;
};

void BM_Base64Lines(benchmark::State& state) {
    const std::string bytes = RandomBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(vistel::platform::Base64Lines(bytes));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64Lines)->Arg(64 << 10)->Arg(4 << 20);

void BM_QuotedPrintableBody(benchmark::State& state) {
    std::string body;
    while (body.size() < 64 * 1024) body += "Um die angehängte \".BRP\"-Datei zu öffnen, können Sie = installieren.\r\n";
    for (auto _ : state) benchmark::DoNotOptimize(vistel::platform::QuotedPrintable(body));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_QuotedPrintableBody);

// A whole message with one attachment of range(0) bytes, pulled in 16 KiB
// reads as the SMTP upload does.
void BM_MimeStreamMessage(benchmark::State& state) {
    const AttachmentFile file(static_cast<std::size_t>(state.range(0)));
    MailMessage message;
    message.subject = "Brindle Angebot 17.BRP 12.12.26 18:57:17";
    message.body = "Um die angehängte \".BRP\"-Datei zu öffnen,\r\nkönnen Sie den freien BDVisteler installieren.";
    message.recipientAddress = "kunde@example.org";
    message.attachments = {file.path()};
    std::string buffer(16 * 1024, '\0');
    std::size_t total = 0;
    for (auto _ : state) {
        MimeStream stream(message, {});
        if (stream.open() != MailResult::Success) {
            state.SkipWithError("attachment not readable");
            break;
        }
        // Drains the stream in 16 KiB reads until read returns 0; total adds up over all
        // iterations.
        for (std::size_t got; (got = stream.read(buffer.data(), buffer.size())) > 0;) total += got;
    }
    // Throughput counts attachment bytes only, while message_bytes gives the encoded size of one
    // whole message.
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["message_bytes"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MimeStreamMessage)->Arg(1 << 20)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
