#pragma once
// SMTP submission of a MailMessage with libcurl: STARTTLS when the server
// offers it (or as configured), the MIME bytes streamed from our writer.

#include "platform/mail_config.h"
#include "platform/mail_message.h"

#include <string>

namespace vistel::platform {

// Sends the message to its one recipient. No server configured → UserAbort;
// a recipient that is not an address → InvalidRecipients; attachments are
// checked first (AttachmentNotFound / AttachmentOpenFailure); refused log-in →
// LoginFailure; a refused recipient → UnknownRecipient; a message over the
// server's size limit → TextTooLarge; anything else → Failure. detail, when
// given, gets the server's or libcurl's explanation.
MailResult SendOverSmtp(const MailMessage& message, const SmtpSettings& settings, std::string* detail = nullptr);

// The envelope sender used for a message: the originator's address, else the
// configured From, else user@host.
std::string SenderAddress(const MailMessage& message, const SmtpSettings& settings);

// Whether the libcurl in use speaks SMTP at all.
bool SmtpSupported();

} // namespace vistel::platform
