#pragma once
// Our own MIME writer for one MailMessage: a multipart/mixed message with a
// UTF-8 text part (quoted-printable) and one base64 part per attachment,
// carrying the attachment's file name. Attachments are read in chunks while
// the message is produced, so a large report is never held in memory twice.

#include "platform/mail_message.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vistel::platform {

// Envelope details the message itself does not carry. Empty fields get
// defaults: date = now, message id and boundary = fresh random values.
struct MimeEnvelope {
    std::string fromAddress; // the From header's address (empty: no From header)
    std::string fromName;
    std::string date;      // RFC 5322 date-time
    std::string messageId; // without angle brackets
    std::string boundary;
};

// Produces the message bytes on demand (pull model, for the SMTP upload).
class MimeStream {
public:
    MimeStream(MailMessage message, MimeEnvelope envelope);
    ~MimeStream();
    MimeStream(const MimeStream&) = delete;
    MimeStream& operator=(const MimeStream&) = delete;

    // Checks and opens the attachments; Success or the failure code.
    MailResult open();
    // Copies up to size bytes of the message into out; 0 at the end or on a
    // read error (then failed() is true).
    std::size_t read(char* out, std::size_t size);
    bool failed() const { return m_failed; }

private:
    struct Segment {
        std::string text; // literal bytes, or
        int fd = -1;      // an attachment to encode as base64 lines
    };
    bool refill();

    MailMessage m_message;
    MimeEnvelope m_envelope;
    std::vector<Segment> m_segments;
    std::size_t m_next = 0;
    std::string m_pending;
    std::size_t m_pendingPos = 0;
    std::vector<unsigned char> m_chunk;
    bool m_opened = false;
    bool m_failed = false;
};

// The whole message as one string (tests, small messages). result gets the
// outcome of opening the attachments; on failure the string is empty.
std::string RenderMime(const MailMessage& message, const MimeEnvelope& envelope, MailResult* result = nullptr);

// Pieces, exposed for tests and the benchmark.
std::string Base64Lines(std::string_view bytes);         // 76-character lines, each ended by CR LF
std::string QuotedPrintable(std::string_view text);      // line ends become CR LF
std::string EncodeHeaderText(std::string_view text, std::size_t used); // RFC 2047 where needed
std::string MailDate(std::time_t when);                  // "Sat, 12 Dec 2026 18:57:17 +0000"
std::string FreshToken(std::size_t hexDigits);           // random lowercase hex

} // namespace vistel::platform
