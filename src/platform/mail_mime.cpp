/*
 * Turns a MailMessage into MIME bytes in two stages. MimeStream::open checks the attachments and
 * fills in missing envelope defaults. It renders the headers and text part up front, opens one
 * descriptor per attachment, and records everything as an ordered list of literal and file
 * segments. read then pulls bytes in that order, with refill moving in the next literal segment or
 * base64-encoding the next chunk of a file. Segments are consumed once, and nothing is read unless
 * open succeeded.
 */
#include "platform/mail_mime.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace vistel::platform {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::size_t kLineBytes = 57;               // 57 bytes → one 76-character base64 line
// Because this is a multiple of 57, each full chunk ends on a line boundary. Encoding chunk by
// chunk therefore yields the same lines as encoding the whole file, and padding only appears after
// the file's last bytes.
constexpr std::size_t kChunkBytes = kLineBytes * 1024; // attachment bytes encoded per refill
// With the 12 characters of "=?UTF-8?B?" and "?=", a full word is 64 characters, short enough for
// a folded header line.
constexpr std::size_t kWordBytes = 39;               // raw bytes per encoded word (52 base64 characters)

void AppendBase64Lines(std::string& out, const unsigned char* data, std::size_t size) {
    out.reserve(out.size() + (size + 2) / 3 * 4 + (size / kLineBytes + 1) * 2);
    while (size > 0) {
        const std::size_t line = size < kLineBytes ? size : kLineBytes;
        std::size_t i = 0;
        for (; i + 3 <= line; i += 3) {
            const unsigned v = unsigned(data[i]) << 16 | unsigned(data[i + 1]) << 8 | data[i + 2];
            out += kBase64[v >> 18];
            out += kBase64[(v >> 12) & 63];
            out += kBase64[(v >> 6) & 63];
            out += kBase64[v & 63];
        }
        // A 1-byte tail gives 2 characters and "==", and a 2-byte tail gives 3 characters and "=".
        // Only the last line can have a tail, since each full line is 57 = 19 × 3 bytes.
        if (i < line) {
            const unsigned v = unsigned(data[i]) << 16 | (i + 1 < line ? unsigned(data[i + 1]) << 8 : 0u);
            out += kBase64[v >> 18];
            out += kBase64[(v >> 12) & 63];
            out += i + 1 < line ? kBase64[(v >> 6) & 63] : '=';
            out += '=';
        }
        out += "\r\n";
        data += line;
        size -= line;
    }
}

std::string Base64(std::string_view bytes) {
    std::string lines;
    AppendBase64Lines(lines, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string out;
    for (const char c : lines) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

// Header values never carry line breaks or other control characters of the
// caller: a subject with a CR LF inside must not start a header of its own.
std::string HeaderSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? ' ' : c;
    }
    return out;
}

bool PrintableAscii(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f) return false;
    }
    return true;
}

std::string EncodedWords(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t take = text.size() - pos < kWordBytes ? text.size() - pos : kWordBytes;
        // Never split a UTF-8 sequence between two words.
        for (int back = 0; back < 3 && pos + take < text.size() &&
                           (static_cast<unsigned char>(text[pos + take]) & 0xC0) == 0x80;
             ++back) {
            // Up to 3 bytes are given back while the byte just after the word is a UTF-8
            // continuation byte (10xxxxxx). For example, a 2-byte letter at offsets 38–39 makes
            // take drop from 39 to 38, so the letter starts the next word.
            --take;
        }
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(text.substr(pos, take)) + "?=";
        pos += take;
    }
    return out;
}

std::string Mailbox(std::string_view name, std::string_view address) {
    const std::string safeAddress = HeaderSafe(address);
    const std::string safeName = HeaderSafe(name);
    // The name takes one of three forms: none when it is empty or equal to the address, a quoted
    // string with '"' and '\\' escaped when it is plain ASCII, or encoded words otherwise. The
    // address itself is never encoded.
    if (safeName.empty() || safeName == safeAddress) return "<" + safeAddress + ">";
    if (PrintableAscii(safeName)) {
        std::string quoted = "\"";
        for (const char c : safeName) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return quoted + "\" <" + safeAddress + ">";
    }
    return EncodedWords(safeName) + " <" + safeAddress + ">";
}

bool Rfc2231Plain(char c) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return true;
    return std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos;
}

// A MIME parameter carrying a file name: quoted when it is short plain ASCII,
// otherwise RFC 2231 (UTF-8, percent-encoded) on a line of its own.
std::string FileNameParameter(std::string_view key, std::string_view name) {
    // A name is quoted only when it has at most 60 printable ASCII characters and no '"' or '\\'.
    // Otherwise, e.g. "März.pdf" becomes filename*=UTF-8''M%C3%A4rz.pdf, with every byte outside
    // Rfc2231Plain percent-encoded.
    bool plain = name.size() <= 60 && PrintableAscii(name);
    for (const char c : name) plain = plain && c != '"' && c != '\\';
    if (plain) return "; " + std::string(key) + "=\"" + std::string(name) + "\"";
    std::string out = ";\r\n " + std::string(key) + "*=UTF-8''";
    for (const char c : name) {
        if (Rfc2231Plain(c)) {
            out += c;
        } else {
            const auto u = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

std::string ContentType(std::string_view name) {
    const auto dot = name.rfind('.');
    std::string ext;
    if (dot != std::string_view::npos) {
        // Only the text after the last dot counts, folded to lower case, so "Bericht.PDF" is
        // application/pdf and a name without a dot is application/octet-stream.
        for (const char c : name.substr(dot + 1)) ext += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (ext == "zip") return "application/zip";
    if (ext == "pdf") return "application/pdf";
    return "application/octet-stream";
}

std::string DomainOf(std::string_view address) {
    const auto at = address.rfind('@');
    if (at == std::string_view::npos || at + 1 >= address.size()) return "localhost";
    return HeaderSafe(address.substr(at + 1));
}

} // namespace

std::string Base64Lines(std::string_view bytes) {
    std::string out;
    AppendBase64Lines(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return out;
}

std::string QuotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t lineLength = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CR LF pair, a lone CR and a lone LF each become one CR LF and reset the line length.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
            lineLength = 0;
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        // Space and tab stay literal unless they come right before a line end or the end of the
        // text. There they become =20 or =09, so trailing blanks survive.
        const bool atLineEnd = i + 1 == text.size() || text[i + 1] == '\r' || text[i + 1] == '\n';
        const bool literal = (u >= 33 && u <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atLineEnd);
        const std::size_t width = literal ? 1 : 3;
        // A line holds at most 75 encoded characters, so with the "=" of a soft break it stays
        // within 76. A 3-character escape is never split across a break.
        if (lineLength + width > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        if (literal) {
            out += c;
        } else {
            out += '=';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
        lineLength += width;
    }
    return out;
}

std::string EncodeHeaderText(std::string_view text, std::size_t used) {
    const std::string safe = HeaderSafe(text);
    // used is the width already taken on the line, e.g. 9 for "Subject: ". Plain text that fits
    // within 78 characters together with it comes back unchanged.
    if (PrintableAscii(safe) && used + safe.size() <= 78) return safe;
    if (PrintableAscii(safe)) {
        // Plain text folded at blanks; a word longer than a line stays whole.
        std::string out;
        std::size_t lineLength = used;
        std::size_t pos = 0;
        while (pos < safe.size()) {
            // Each word after the first begins with the blank before it, and a break goes only
            // before such a word. Each continuation line therefore starts with that blank, as
            // header folding needs.
            std::size_t end = safe.find(' ', pos + 1);
            if (end == std::string::npos) end = safe.size();
            const std::string_view word(safe.data() + pos, end - pos);
            if (lineLength + word.size() > 78 && pos > 0 && word.front() == ' ') {
                out += "\r\n";
                lineLength = 0;
            }
            out += word;
            lineLength += word.size();
            pos = end;
        }
        return out;
    }
    // A single non-ASCII character sends the whole text to encoded words, whatever its length.
    return EncodedWords(safe);
}

std::string MailDate(std::time_t when) {
    static constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&when, &local);
    // tm_gmtoff is in seconds east of UTC, so -19800 s gives an offset of -330 and the suffix
    // "-0530".
    const long offset = local.tm_gmtoff / 60;
    const long absOffset = offset < 0 ? -offset : offset;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday % 7],
                  local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60);
    return buffer;
}

std::string FreshToken(std::size_t hexDigits) {
    // Each thread has one generator, seeded once from std::random_device. Each hex digit uses the
    // low 4 bits of one draw.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::string out;
    while (out.size() < hexDigits) out += "0123456789abcdef"[generator() & 15];
    return out;
}

MimeStream::MimeStream(MailMessage message, MimeEnvelope envelope)
    : m_message(std::move(message)), m_envelope(std::move(envelope)) {}

MimeStream::~MimeStream() {
    // Closes descriptors still open after a failed open or an unfinished read. refill sets fd to
    // -1 for any descriptor it has closed itself.
    for (auto& segment : m_segments) {
        if (segment.fd >= 0) ::close(segment.fd);
    }
}

MailResult MimeStream::open() {
    const MailResult checked = CheckAttachments(m_message);
    if (checked != MailResult::Success) return checked;
    if (m_envelope.date.empty()) m_envelope.date = MailDate(std::time(nullptr));
    // The "=_" start cannot occur in quoted-printable or base64 output, since neither writes '='
    // followed by '_'. A boundary line therefore never collides with part content.
    if (m_envelope.boundary.empty()) m_envelope.boundary = "=_vistel_" + FreshToken(24);
    if (m_envelope.messageId.empty()) {
        m_envelope.messageId = FreshToken(16) + "." + FreshToken(8) + "@" + DomainOf(m_envelope.fromAddress);
    }
    const std::string& boundary = m_envelope.boundary;

    std::string head;
    if (!m_envelope.fromAddress.empty()) head += "From: " + Mailbox(m_envelope.fromName, m_envelope.fromAddress) + "\r\n";
    head += "To: " + Mailbox(m_message.recipientName, m_message.recipientAddress) + "\r\n";
    head += "Subject: " + EncodeHeaderText(m_message.subject, 9) + "\r\n";
    head += "Date: " + HeaderSafe(m_envelope.date) + "\r\n";
    head += "Message-ID: <" + HeaderSafe(m_envelope.messageId) + ">\r\n";
    head += "MIME-Version: 1.0\r\n";
    head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    head += "This is a message in MIME format.\r\n\r\n";
    head += "--" + boundary + "\r\n";
    head += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    head += QuotedPrintable(m_message.body) + "\r\n";
    m_segments.push_back({std::move(head)});

    for (const auto& path : m_message.attachments) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The file may have gone since CheckAttachments. Descriptors already opened stay in
        // m_segments for the destructor, and m_opened stays false, so read yields nothing.
        if (fd < 0) return errno == ENOENT ? MailResult::AttachmentNotFound : MailResult::AttachmentOpenFailure;
        const std::string name = AttachmentFileName(path);
        std::string part = "--" + boundary + "\r\n";
        part += "Content-Type: " + ContentType(name) + FileNameParameter("name", name) + "\r\n";
        part += "Content-Disposition: attachment" + FileNameParameter("filename", name) + "\r\n";
        part += "Content-Transfer-Encoding: base64\r\n\r\n";
        // Each attachment adds two segments, its part header as text and then its descriptor, so
        // the order of m_segments is the order of the output.
        m_segments.push_back({std::move(part)});
        m_segments.push_back({{}, fd});
    }
    m_segments.push_back({"--" + boundary + "--\r\n"});
    m_opened = true;
    return MailResult::Success;
}

bool MimeStream::refill() {
    m_pending.clear();
    m_pendingPos = 0;
    // Loops until it has bytes or runs out of segments, so an empty literal segment or an empty
    // file is skipped instead of ending the stream early.
    while (m_pending.empty() && m_next < m_segments.size()) {
        Segment& segment = m_segments[m_next];
        if (segment.fd < 0) {
            // Swapping moves the text out and leaves the segment empty, so the stream can be read
            // only once.
            m_pending.swap(segment.text);
            ++m_next;
            continue;
        }
        m_chunk.resize(kChunkBytes);
        std::size_t filled = 0;
        while (filled < kChunkBytes) {
            const ssize_t got = ::read(segment.fd, m_chunk.data() + filled, kChunkBytes - filled);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                m_failed = true;
                return false;
            }
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        AppendBase64Lines(m_pending, m_chunk.data(), filled);
        // A short chunk means end of file. When the file size is an exact multiple of kChunkBytes,
        // the file ends one refill later, when read returns 0 and nothing is appended.
        if (filled < kChunkBytes) {
            ::close(segment.fd);
            segment.fd = -1;
            ++m_next;
        }
    }
    return !m_pending.empty();
}

std::size_t MimeStream::read(char* out, std::size_t size) {
    if (!m_opened || m_failed) return 0;
    std::size_t copied = 0;
    while (copied < size) {
        // The loop refills only once the pending bytes are used up. It stops early only at the end
        // of the message or on a read error, so a short count means no more data.
        if (m_pendingPos == m_pending.size() && !refill()) break;
        const std::size_t take = std::min(size - copied, m_pending.size() - m_pendingPos);
        m_pending.copy(out + copied, take, m_pendingPos);
        m_pendingPos += take;
        copied += take;
    }
    return copied;
}

std::string RenderMime(const MailMessage& message, const MimeEnvelope& envelope, MailResult* result) {
    MimeStream stream(message, envelope);
    const MailResult opened = stream.open();
    if (result) *result = opened;
    if (opened != MailResult::Success) return {};
    std::string out;
    char buffer[1 << 16];
    for (std::size_t got; (got = stream.read(buffer, sizeof buffer)) > 0;) out.append(buffer, got);
    if (stream.failed()) {
        if (result) *result = MailResult::AttachmentOpenFailure;
        return {};
    }
    return out;
}

} // namespace vistel::platform
