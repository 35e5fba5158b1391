#pragma once
// The one entry point of the mail layer: a message either goes to the user's
// mail client (compose window) or straight to the configured SMTP server.

#include "platform/mail_message.h"

#include <string>

namespace vistel::platform {

// showDialog: open the mail client's compose window (xdg-email); otherwise
// send over SMTP without asking (server from LoadSmtpSettings()).
MailResult SubmitMail(const MailMessage& message, bool showDialog, std::string* detail = nullptr);

// Whether mail can leave the program at all: xdg-email is present or an SMTP
// server is configured.
bool MailRouteAvailable();

} // namespace vistel::platform
