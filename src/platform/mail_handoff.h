#pragma once
// Hands a MailMessage to the user's mail client with xdg-email, which opens
// the client's compose window with subject, body and attachments filled in.
// The program is started from an argument vector, never through a shell, so
// file names with blanks, quotes or shell characters arrive unchanged.

#include "platform/mail_message.h"

#include <chrono>
#include <string>
#include <vector>

namespace vistel::platform {

// The message as one mailto: URL (to, subject, body, one attach field per
// file), every field percent-encoded by us: xdg-email's own encoding runs
// names through the shell's echo, which turns backslash sequences in a file
// name into other characters. Line breaks in the body become CR LF. The
// recipient is given only when it is a mail address: a placeholder such as
// "Bitte auswählen!" leaves the compose window's To field empty for the user
// to fill, so the client can never send to it. Attachment paths are absolute.
std::string MailtoUrl(const MailMessage& message);

// The arguments after the program name: the mailto: URL.
std::vector<std::string> HandOffArguments(const MailMessage& message);

// Whether an executable xdg-email is on PATH.
bool MailClientAvailable();

// Checks the attachments (AttachmentNotFound / AttachmentOpenFailure), runs
// xdg-email and maps its exit status: program missing or no mail client (3) →
// UserAbort, attachment missing (2) → AttachmentNotFound, attachment not
// readable (5) → AttachmentOpenFailure, anything else → Failure. A client that
// keeps xdg-email waiting longer than waitLimit counts as handed over; the
// process is then reaped in the background.
MailResult HandOffToMailClient(const MailMessage& message, std::string* detail = nullptr,
                               std::chrono::milliseconds waitLimit = std::chrono::seconds(20));

} // namespace vistel::platform
