#pragma once
// One outgoing mail as both mail paths see it: the hand-off to the user's mail
// client and the SMTP submission build from the same message and answer with
// the same result codes, so the user sees the same texts either way.

#include <string>
#include <string_view>
#include <vector>

namespace vistel::platform {

// Outcome of handing a message on. The numbers are the classic mail-interface
// codes the result texts are keyed by; codes not listed here are never produced.
enum class MailResult : int {
    Success = 0,
    UserAbort = 1,          // also: no mail client / no mail route at all
    Failure = 2,
    LoginFailure = 3,
    InsufficientMemory = 5,
    TooManyFiles = 9,
    TooManyRecipients = 10,
    AttachmentNotFound = 11,
    AttachmentOpenFailure = 12,
    UnknownRecipient = 14,
    BadRecipientType = 15,
    TextTooLarge = 18,
    InvalidRecipients = 21,
};

// All texts are UTF-8. Attachments are paths of existing files; the file name
// the recipient sees is the last path component.
struct MailMessage {
    std::string subject;
    std::string body;              // lines separated by CR LF or LF
    std::string originatorName;    // may be empty
    std::string originatorAddress; // may be empty
    std::string recipientName;
    std::string recipientAddress;
    std::vector<std::string> attachments; // one or two paths
};

// Whether text looks like a mailbox address (local@domain, no blanks, no
// control characters, no angle brackets). A placeholder such as
// "Bitte auswählen!" is not one and is never given to anything that sends.
bool IsMailAddress(std::string_view text);

// The last component of a path ("/a/b/Angebot 17.BRP" → "Angebot 17.BRP").
std::string AttachmentFileName(std::string_view path);

// Checks the attachments before anything is handed on: no attachment or more
// than two → TooManyFiles / Failure, a missing one → AttachmentNotFound, one
// that cannot be read (or is not a regular file) → AttachmentOpenFailure.
MailResult CheckAttachments(const MailMessage& message);

} // namespace vistel::platform
